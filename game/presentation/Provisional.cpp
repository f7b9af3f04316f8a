// PROVISIONAL: stands in for the video player until that part of the presentation area lands; it
// does the least its callers need.
#include "game/presentation/Provisional.h"

#include "game/core/Contract.h"

namespace game {

// Plays nothing: the end action runs at once.
RValue& cutscene_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue onEnd = Param(argc, args, 1);
    RValue ignored;
    if (RValue_Kind(&onEnd) == VALUE_OBJECT) VM_CallMethod(self, other, &ignored, 0, &onEnd, nullptr);
    return result;
}

}  // namespace game
