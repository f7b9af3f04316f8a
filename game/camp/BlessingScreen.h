// What the blessing screen's controller, buttons, entries and panel share: the input commands they
// ask for, and the panel's open list.
#pragma once

#include <cstdint>

#include "game/core/Contract.h"

class CInstance;
struct RValue;

namespace game {

// The commands of comando_check the screen answers (7 and 8 switch lists), and its modes.
constexpr int kCmdLeft = 0, kCmdRight = 1, kCmdUp = 2, kCmdDown = 3, kCmdConfirm = 4, kCmdPointer = 5, kCmdNext = 7,
              kCmdPrevious = 8;
constexpr int kHeld = 0, kPressed = 1, kReleased = 2;

// Whether the player who opened the screen gave the command in the mode this step.
bool Blessing_Command(CInstance* self, int command, int mode);
// Whether the pointer was used this step: moved, or its button pressed, held or released.
bool Blessing_PointerUsed(CInstance* self, bool moved);
// Whether the player who holds the pointer is the one who opened the screen.
bool Blessing_PointerIsTheOpeners(CInstance* self);
// The character of the player who opened the screen.
RValue Blessing_Character();

// The panel's open list (by the controller's category: 5 day, 6 night, 7 general; empty for any
// other) and its length; an empty array when no panel exists.
RValue BlessingPanel_OpenList(CInstance* self);
int32_t BlessingPanel_OpenCount(CInstance* self);

// The blessing entry's methods, called on the entry: its cached values refreshed, its description
// with the values filled in, the purchase of the next level and the refund of every level.
RValue& obj_bencao_atualizar_valores(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& obj_bencao_get_descricao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& obj_bencao_upgradear(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& obj_bencao_reset(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

}  // namespace game
