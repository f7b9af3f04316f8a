// The equipped-thing information popup (obj_popup_equipados.cpp): where its class badges go and
// which count line a modifier shows, and the texts it draws in a frame, looked up and measured.
#pragma once

#include <vector>

#include "game/core/Contract.h"

namespace game {

// A badge's corner relative to the block's origin (the popup's x + 65, y + 666).
struct BadgePlace {
    double dx, dy;
};
// The badges' places from their widths (each the room a badge takes: its label's width plus 50).
// A first pass counts the extra rows of a run that passes 640 (the overflowing badge not carried
// over) and lifts the block by 100 per extra row; the second places the badges, starting a new row
// 100 lower before any badge that would take the run past 640. The two passes may disagree, in
// which case the last rows lie below the origin.
std::vector<BadgePlace> InfoPopup_BadgePlaces(const std::vector<double>& widths);

// The text id of a modifier's count line for the number of the player's pieces of its class.
const char* InfoPopup_CountLineId(double count);

// The popup's room for a badge of a label this wide (in the font's units, drawn at 0.35).
constexpr double InfoPopup_BadgeRoom(double labelWidth) { return labelWidth * 0.35 + 50; }

// A popup's texts of this frame: its kind (0 for none of the three), title, type line, card text
// (its numbers filled in for modifiers and items) and, for modifiers, the count line; the first
// three lines' heights on screen; for items and weapons the badges' labels and the room each takes.
struct InfoPopupTexts {
    int kind = 0;
    RValue lines[4];
    double heights[3] = {};
    std::vector<RValue> labels;
    std::vector<double> rooms;
};
// Looks the texts up, fills and measures them, leaving the text state as the badge labels or the
// text lines want it.
void InfoPopup_Texts(CInstance* self, CInstance* other, InfoPopupTexts& out);

}  // namespace game
