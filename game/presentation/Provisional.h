// Scripts of later areas that the presentation's screens call before those areas land.
#pragma once

#include "game/online/Online.h"

namespace game {

// How many times the feedback form was asked for.
int Provisional_FeedbackFormOpens();

}  // namespace game

