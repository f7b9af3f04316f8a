// PROVISIONAL: this stands in for the feedback form until the feedback area lands; it does the
// least its callers need: it counts the request and opens nothing.
#include "game/presentation/Provisional.h"

#include "game/content/Content.h"
#include "game/core/Contract.h"

namespace game {
namespace {
int g_opens = 0;
}

RValue& vezmora_start_vezmo(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    ++g_opens;
    RValue_SetUndefined(&result);
    return result;
}

int Provisional_FeedbackFormOpens() { return g_opens; }

}  // namespace game

// PROVISIONAL: the outline and highlight scripts stand in here until their area lands: the
// selected sprite and the outlined texts are drawn plainly, the pointing hand not at all.
namespace game {
namespace {
Builtin b_draw_self("draw_self"), b_draw_text_ext_transformed("draw_text_ext_transformed");
RValue& Undefined(RValue& result)
{
    RValue_SetUndefined(&result);
    return result;
}
}  // namespace

RValue& draw_self_selected(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    Call(self, other, b_draw_self);
    return Undefined(result);
}

RValue& draw_maozinha_selected(CInstance*, CInstance*, RValue& result, int, RValue**) { return Undefined(result); }

RValue& draw_text_stretched_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    draw_text_stretched(self, other, result, argc < 6 ? argc : 5, args);
    return Undefined(result);
}

RValue& draw_text_ext_transformed_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    Call(self, other, b_draw_text_ext_transformed,
         {Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2), Param(argc, args, 3), Param(argc, args, 4),
          Param(argc, args, 5), Param(argc, args, 6), Param(argc, args, 7)});
    return Undefined(result);
}

}  // namespace game
