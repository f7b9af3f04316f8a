// Scripts of the battle map and its pickups that the battle's actors call before that area lands.
#pragma once

#include <vector>

#include "runner/code/VM_Entry.h"

namespace game {

// coletavel_dropar(x, y, id): drops collectible `id` at (x, y); the result is the new pickup.
RValue& coletavel_dropar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// The drops asked for so far, in order, each as x, y and collectible id.
struct ProvisionalDrop {
    double x, y, id;
};
std::vector<ProvisionalDrop>& Provisional_Drops();

}  // namespace game
