// The frame services' globals and rules, shared with the game's other units and its tests.
#pragma once

#include "game/core/Contract.h"

namespace game {

// Pause sources and their combination, the corrected frame time (microseconds) and the click claim.
extern Global in_pause_any, in_screen_pause, in_popup_ui, in_vezmora_get, delta_time_corrigido;
extern Global ui_clicou_nesse_step;

// The corrected frame time: 0 while paused or unfocused, else dt limited to dtMax.
double Frame_CorrectedTime(double dt, double dtMax, bool paused, bool focused);
// An animation phase advanced by rate cycles per second over dt microseconds, kept in [0, 1].
double Effect_AdvancePhase(double phase, double ratePerSecond, double dtMicroseconds);

}  // namespace game
