// The game's entry points for its executable, its tests and its benchmarks.
#pragma once
#include <cstdint>

namespace game {

// Registers the game's compiled-code link (its units and their references); before the game loads.
void Game_RegisterLink();

// The link's unit table, in the data file's code order (tests compare it with the code entries).
struct UnitInfo {
    const char* name;
    bool built;  // false: a unit not built yet, whose code entry runs nothing
};
int32_t Game_UnitCount();
UnitInfo Game_Unit(int32_t index);

}  // namespace game
