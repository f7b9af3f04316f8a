// PROVISIONAL: these stand in for the video player and the render-state scripts until those parts
// of the presentation area land; each does the least its callers need.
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

namespace {
Builtin b_gpu_set_blendenable("gpu_set_blendenable"), b_gpu_set_alphatestenable("gpu_set_alphatestenable");
Builtin b_gpu_set_alphatestref("gpu_set_alphatestref");

RValue& Forward(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args, const Builtin& to)
{
    Call(self, other, to, {Param(argc, args, 0)});
    RValue_SetUndefined(&result);
    return result;
}
}  // namespace

RValue& draw_enable_alphablend(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_blendenable);
}
RValue& draw_set_alpha_test(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_alphatestenable);
}
RValue& draw_set_alpha_test_ref_value(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_alphatestref);
}

}  // namespace game
