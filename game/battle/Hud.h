// What the battle HUD's units share with their tests.
#pragma once

namespace game {

// The stopwatch dial's drawn rotation, in degrees, for a period's elapsed time and length (any
// unit): 720 at a day's start, 540 at its end and at a night's start, 360 at a night's end; the
// dial rests at the period's end once the time has run out.
double Cronometro_Rotacao(bool day, double elapsed, double length);

}  // namespace game
