// Routines of the camp area that the game's core calls before that area lands.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// benzedeira_salvar_upgrades_gerais(), benzedeira_load_upgrades_gerais(): the faith-healer's blessing
// levels written into and read from the open ini.
RValue& benzedeira_salvar_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& benzedeira_load_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// The faith-healer's blessing values as the final attribute values read them.
// benzedeira_get_valor_atributo_direto(entry, neutral = 1, next level = false): the value of a blessing
// entry at its current level (or the next one, up to its maximum level); a level marked -314 takes
// the value of the nearest level below it that has one, none at all the neutral value.
RValue& benzedeira_get_valor_atributo_direto(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// benzedeira_get_valor_atributo_personagem(records, identifier, period, neutral = 1, next level =
// false): the entry of a character's blessing records for the "Dia" form or (any other period) the
// night form.
RValue& benzedeira_get_valor_atributo_personagem(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// benzedeira_get_valor_atributo_geral(index, neutral = 1, next level = false): a general blessing's
// entry, from the faith-healer's table.
RValue& benzedeira_get_valor_atributo_geral(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
