// What the battle's players and enemies agree on about damage.
#pragma once
#include <vector>

#include "game/core/Contract.h"

namespace game {

// A damage of exactly this (within the runtime's comparison epsilon) kills whatever the life left.
constexpr double kDanoMorteInstantanea = -314159.265359;

// Whether an enemy's hit list (`array_instancias_que_deram_dano`) holds a source: array_contains's
// answer, read in place. Every overlapping projectile asks it of every enemy it touches each step,
// several times: two instance references, the ids a list holds, are compared by their bits here,
// which is the runtime's answer for them, and any other pair goes through its comparison.
inline bool HitListHolds(const RValue& hits, const RValue& source)
{
    int32_t n;
    const RValue* element = ElementsOf(hits, &n);
    const bool ref = RValue_Kind(&source) == VALUE_REF;
    for (int32_t i = 0; i < n; ++i) {
        if (ref && RValue_Kind(&element[i]) == VALUE_REF) {
            if (element[i].v64 == source.v64) return true;
        } else if (Equal(element[i], source)) {
            return true;
        }
    }
    return false;
}

// Which enemies have counted a hit of a damage source (hold its id in their hit lists): noted by the
// enemy as it takes the hit, so that a projectile releasing the enemies it has left visits those
// alone instead of every enemy. A note may name more enemies than the lists do (a list changed
// elsewhere, an enemy gone or deactivated): whoever reads the notes reads each list again. Notes
// of sources gone from the game are dropped from time to time.
void HitNotes_Add(const RValue& source, int32_t enemy);
// The enemies noted for a source (null: none); valid until the next HitNotes_Add.
std::vector<int32_t>* HitNotes_Of(const RValue& source);

}  // namespace game
