// Stands in for the faith-healer's save routines until the camp area lands: no blessing levels
// exist before it, so there is nothing to write into the open ini or to read back from it.
#include "game/camp/Provisional.h"

#include "runner/value/RValue.h"

namespace game {

RValue& benzedeira_salvar_upgrades_gerais(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

RValue& benzedeira_load_upgrades_gerais(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
