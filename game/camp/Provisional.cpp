// PROVISIONAL: these stand in for the faith-healer's routines until the camp area lands. No blessing
// levels are saved before it, so there is nothing to write into the open ini or to read back from
// it; the blessing values are read from the records as the camp area will read them.
#include "game/camp/Provisional.h"

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"
#include "runner/value/ValueConvert.h"

namespace game {
namespace benzedeira_provisional {

namespace k {
const Const dia{"Dia"};
}
constexpr double kNoLevel = -314;  // a level pair's value that marks a level the blessing lacks
constexpr int32_t kFirstPair = 5, kLevels = 6;

// The neutral value argument: 1 when not given.
double Neutral(int argc, RValue** args, int i)
{
    const RValue& v = Param(argc, args, i);
    return RValue_Kind(&v) == VALUE_UNDEFINED ? 1 : Real(v);
}

// One less than the first level whose value is marked missing; the last level when none is.
int32_t MaxLevel(const RValue& entry)
{
    for (int32_t level = 0; level < kLevels; ++level)
        if (Real(CheckedElement(CheckedElement(entry, kFirstPair + level), 1)) == kNoLevel) return level - 1;
    return kLevels - 1;
}

double Direct(const RValue& entry, double neutral, bool next)
{
    int32_t level = int32_t(Real(CheckedElement(entry, 0)));
    if (next && level < MaxLevel(entry)) ++level;
    for (; level >= 0; --level) {
        const double value = Real(CheckedElement(CheckedElement(entry, kFirstPair + level), 1));
        if (value != kNoLevel) return value;
    }
    return neutral;
}

bool Next(int argc, RValue** args, int i)
{
    const RValue& v = Param(argc, args, i);
    return RValue_Kind(&v) != VALUE_UNDEFINED && RValue_ToBool(&v);
}

}  // namespace benzedeira_provisional
using namespace benzedeira_provisional;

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

RValue& benzedeira_get_valor_atributo_direto(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, Direct(Param(argc, args, 0), Neutral(argc, args, 1), Next(argc, args, 2)));
    return result;
}

RValue& benzedeira_get_valor_atributo_personagem(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& form = CheckedElement(Param(argc, args, 0), Equal(Param(argc, args, 2), k::dia) ? 0 : 1);
    const RValue& entry = CheckedElement(form, RValue_ToInt32(&Param(argc, args, 1)));
    RValue_SetReal(&result, Direct(entry, Neutral(argc, args, 3), Next(argc, args, 4)));
    return result;
}

RValue& benzedeira_get_valor_atributo_geral(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue entry = CheckedElement(GetGlobal(benzedeira_atributos_gerais), RValue_ToInt32(&Param(argc, args, 0)));
    RValue_SetReal(&result, Direct(entry, Neutral(argc, args, 1), Next(argc, args, 2)));
    return result;
}

}  // namespace game
