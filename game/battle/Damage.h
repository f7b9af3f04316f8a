// What the battle's players and enemies agree on about damage.
#pragma once
#include "game/core/Contract.h"

namespace game {

// A damage of exactly this (within the runtime's 1e-05) kills whatever the life left.
constexpr double kDanoMorteInstantanea = -314159.265359;

// Whether an enemy's hit list (`array_instancias_que_deram_dano`) holds a source: array_contains's
// answer, read in place. Every overlapping projectile asks it of every enemy it touches each step.
inline bool HitListHolds(const RValue& hits, const RValue& source)
{
    const int32_t n = LengthOf(hits);
    for (int32_t i = 0; i < n; ++i)
        if (Equal(*ElementAt(hits, i), source)) return true;
    return false;
}

}  // namespace game
