// PROVISIONAL: stands in for the pickups' drop until the battle map and its pickups land. It makes
// no pickup: it records each drop asked for (the tests read the record) and reports it.
#include "game/map/Provisional.h"

#include "game/core/Contract.h"

namespace game {
namespace {

Builtin b_show_debug_message("show_debug_message");
namespace k {
const Const dropar{"coletavel_dropar: coletavel {0} em ({1}, {2})"};
}

}  // namespace

std::vector<ProvisionalDrop>& Provisional_Drops()
{
    static std::vector<ProvisionalDrop> drops;
    return drops;
}

RValue& coletavel_dropar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue &x = Param(argc, args, 0), &y = Param(argc, args, 1), &id = Param(argc, args, 2);
    Provisional_Drops().push_back({Real(x), Real(y), Real(id)});
    Call(self, other, b_show_debug_message, {k::dropar, id, x, y});
    RValue_SetReal(&result, -4);  // no pickup instance
    return result;
}

}  // namespace game
