// What the battle's players and enemies agree on about damage.
#pragma once

namespace game {

// A damage of exactly this (within the runtime's 1e-05) kills whatever the life left.
constexpr double kDanoMorteInstantanea = -314159.265359;

}  // namespace game
