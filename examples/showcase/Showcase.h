// The showcase game's entry points for its executable and its benchmarks.
#pragma once

class CInstance;

namespace showcase {

// Registers the showcase's compiled-code link (its units and references); before the game loads.
void Showcase_RegisterLink();
// The attract mode: the ship is flown by the game's own pilot instead of the keyboard.
void Showcase_SetAutoplay(bool on);
// Benchmarks: keeps at least `enemies` chasers and `particles` particles alive around the ship and
// the ship unhittable. `game` is the controller's instance (obj_game).
void Showcase_Crowd(CInstance* game, int enemies, int particles);

}  // namespace showcase
