// PROVISIONAL: these stand in for the texture-memory manager and the video player until
// those parts of the presentation area land; each does the least its callers need.
#include "game/presentation/Provisional.h"

#include "game/core/Contract.h"

namespace game {
namespace {

Builtin show_debug_message("show_debug_message");
namespace k {
const Const carregando{"carregando grupo ram: {0}"}, descarregando{"descarregando grupo ram: {0}"};
}

}  // namespace

// Reports the group it was asked for; loads nothing.
RValue& ram_grupo_load(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Call(self, other, show_debug_message, {k::carregando, Param(argc, args, 0)});
    return result;
}

// Reports the group it was asked to free; frees nothing.
RValue& ram_grupo_unload(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Call(self, other, show_debug_message, {k::descarregando, Param(argc, args, 0)});
    return result;
}

// Nothing is ever loading, so no loading notice is needed.
RValue& ram_load_screen__temp(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

// Every group counts as loaded.
RValue& ram_check_is_loaded(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetBool(&result, true);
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
