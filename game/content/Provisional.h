// Routines of the content tables that the game's core calls before the content area lands.
#pragma once

#include "game/core/Contract.h"

namespace game {

// The weapons and cards tables (arrays of rows), set by the content loaders.
extern Global conteudo_armas, conteudo_cartas;

// conteudo_armas_get_id(row), conteudo_cartas_get_id(row): the id text of a row of the global table.
RValue& conteudo_armas_get_id(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& conteudo_cartas_get_id(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// conteudo_cartas_get_desbloqueio_inicial(row): whether the card is in the deck from the start.
RValue& conteudo_cartas_get_desbloqueio_inicial(CInstance* self, CInstance* other, RValue& result, int argc,
                                                RValue** args);

}  // namespace game
