// Scripts of later areas that the presentation's screens call before those areas land.
#pragma once

#include "runner/code/VM_Entry.h"

namespace game {

// vezmora_start_vezmo(): opens the feedback form.
RValue& vezmora_start_vezmo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// How many times the feedback form was asked for.
int Provisional_FeedbackFormOpens();

}  // namespace game

