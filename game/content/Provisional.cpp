// Stands in for the content tables' getters until the content area lands: only the row-number form
// the save needs (a column of a row of the global table); the real getters also take an id text and
// report rows out of range.
#include "game/content/Provisional.h"

#include "game/core/Contract.h"

namespace game {
Global conteudo_armas("conteudo_armas"), conteudo_cartas("conteudo_cartas");

namespace content_provisional {

constexpr int32_t kId = 0, kCardInitialUnlock = 13;

RValue& Column(const Global& table, int32_t column, RValue& result, int argc, RValue** args)
{
    result = ElementOf(GetGlobalAt(table, int32_t(Real(Param(argc, args, 0)))), column);
    return result;
}

}  // namespace content_provisional

using namespace content_provisional;

RValue& conteudo_armas_get_id(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    return Column(conteudo_armas, kId, result, argc, args);
}

RValue& conteudo_cartas_get_id(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    return Column(conteudo_cartas, kId, result, argc, args);
}

RValue& conteudo_cartas_get_desbloqueio_inicial(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    return Column(conteudo_cartas, kCardInitialUnlock, result, argc, args);
}

}  // namespace game
