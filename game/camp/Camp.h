// The camp: the avatar a local player walks with, the objects and NPCs a player uses by standing
// near them, the HUD with the money and the nearby NPC's name, the expedition launcher and the
// scenery props.
#pragma once

#include <string>

#include "game/core/Contract.h"

namespace game {

// The avatar's visual centre stands this far above its feet; the camera follows it.
constexpr double Camp_kAvatarVisualHeight = 80;

// Whether the avatar shows its running set: it moved this step (speedPerStep pixels in a step of
// dtMicroseconds) faster than half its target speed in pixels per second.
bool Camp_ShowsRunning(double speedPerStep, double dtMicroseconds, double target);

// The camp HUD's name plate of an NPC object: the plate's left x and width and the label's centre x,
// each relative to the view centre; null for an object that has none.
struct CampNamePlate {
    int32_t object;
    const char* label;
    double plateX, plateWidth, labelX;
    const Const* text;  // the label's string value as the HUD controller draws it
};
const CampNamePlate* Camp_NamePlate(int32_t object);

// The launcher's keyboard navigation: the button selected after a command pressed on button
// `selected` (1 back arrow, 2 start, 3-6 the difficulties); 0 when the command does not move it.
int Camp_LauncherNavigation(int selected, int command);
// The launcher's notes: each placeholder "{#I}", "{#C}", "{#V}", "{#R}" replaced by its factor's
// distance from 1 as a whole percentage without sign.
std::string Camp_LauncherNotes(std::string notes, const double factors[4]);

}  // namespace game
