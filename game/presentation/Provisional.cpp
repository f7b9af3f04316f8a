// PROVISIONAL: these stand in for the texture-memory manager and the video player until
// those parts of the presentation area land; each does the least its callers need.
#include "game/presentation/Provisional.h"

#include "game/core/Contract.h"

namespace game {
namespace {

Builtin show_debug_message("show_debug_message");
namespace k {
const Const carregando{"carregando grupo ram: {0}"};
}

}  // namespace

// Reports the group it was asked for; loads nothing.
RValue& ram_grupo_load(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Call(self, other, show_debug_message, {k::carregando, Param(argc, args, 0)});
    return result;
}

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
