// What the loadout view's objects share inside game/loadout: the planning screen's focus (the
// controller's `botao_selecionado`), the command reads for the interacting player and the per-step
// input latch.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"

namespace game {

constexpr int32_t kLoadoutController = objects::obj_planejamento_controller;
// Commands and their modes (comando_check).
constexpr int kCmdLeft = 0, kCmdRight = 1, kCmdUp = 2, kCmdDown = 3, kCmdConfirm = 4, kCmdMouse = 5, kCmdNext = 7,
              kCmdPrevious = 8;
constexpr int kLoadoutHeld = 0, kLoadoutPressed = 1, kLoadoutReleased = 2;

RValue LoadoutRow_Focus();
// Whether the controller's selection equals self's `botao_id`.
bool LoadoutRow_HasFocus(CInstance* self);
void LoadoutRow_SetFocus(const Arg& id);
bool LoadoutRow_Check(CInstance* self, CInstance* other, int command, int mode);
// The interacting player owns the mouse and the mouse is in use this step.
bool LoadoutRow_MouseInUse(CInstance* self, CInstance* other);
// Marks this step's input as used.
void LoadoutRow_Claim();
// Neither an earlier element used this step's input nor is a pause open.
bool LoadoutRow_InputFree();
// Calls a method value (a variable holding one) with the arguments given; anything else is not
// called and gives undefined.
RValue LoadoutRow_CallMethod(CInstance* self, const RValue& method, std::initializer_list<Arg> args = {});
// A variable of the instance an id value names.
RValue LoadoutRow_Field(const RValue& instance, const Variable& var);

}  // namespace game
