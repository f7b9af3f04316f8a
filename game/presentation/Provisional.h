// Scripts of later areas that the presentation's screens call before those areas land.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// vezmora_start_vezmo(): opens the feedback form.
RValue& vezmora_start_vezmo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// How many times the feedback form was asked for.
int Provisional_FeedbackFormOpens();

}  // namespace game

// PROVISIONAL until the outline and highlight scripts land (see Provisional.cpp).
namespace game {
RValue& draw_self_selected(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& draw_maozinha_selected(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& draw_text_stretched_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& draw_text_ext_transformed_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
}  // namespace game
