// The gunsmith's screen, where the player who talked to the gunsmith chooses the starting weapon of
// each of the character's two forms. Two pages stacked vertically: the first with the background,
// the character preview and the two form flags; the second, which drops in when a flag is used, with
// the open form's chosen-weapon slot, the list of unlocked weapons and the form switch. The close
// button stays in the view's corner on both.
//
// Every element has a focus id (its `botao_id`); the screen's controller holds the focused id and
// the open page, and each element reads and writes them through the controller instance.
#pragma once

#include <functional>
#include <vector>

#include "game/core/Contract.h"

namespace game {

// Focus ids, and the pages (`segunda_tela_aberta`): 0 the first page, 2 the day (animal) form's
// list, 3 the night (human) form's list.
enum GunsmithFocus : int {
    kGunsmithNone = 0, kGunsmithClose = 1, kGunsmithDayFlag = 2, kGunsmithNightFlag = 3,
    kGunsmithDaySlot = 4, kGunsmithNightSlot = 5, kGunsmithSwitch = 6, kGunsmithList = 7,
};

// The weapon list's grid over a list area `width` units wide: cells 600 wide, at least one column
// (a view narrower than one cell would otherwise give none), the rest split as the left margin.
struct GunsmithGrid {
    int columns;
    double margin;
};
GunsmithGrid Gunsmith_Grid(double width);

// The class chips' rows, from each chip's advance (text width plus gap): the counting pass leaves a
// chip that crosses `limit` on the row it crossed and gives the extra height h (63 per row past the
// first); the drawing pass opens a new row before a chip that would cross it, starting at -h. rowY
// holds each chip's drawn row offset and runX its left offset.
struct GunsmithChips {
    double h;
    std::vector<double> rowY, runX;
};
GunsmithChips Gunsmith_ChipLayout(const std::vector<double>& advances, double limit);

// The slot description's scale: 0.22, then each smaller step in turn while the text's wrapped
// height at the scale reached is 160 units or more; 0.1 is the floor. heightAt(d) is the text's
// unscaled height when wrapped at 340 / d.
double Gunsmith_DescriptionScale(const std::function<double(double)>& heightAt);

// The slots' method that opens a page, called on one slot: sets the page and drops the slot in when
// the page is its form's. The flags, the switch and the list call it on every slot.
RValue& armeira_slots_definir_dia(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The slots' method that shows a weapon (its picture, classes, title and description).
RValue& armeira_slots_definir_arma(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The switch's method definir_armas(day weapon, night weapon): the two forms' card pictures.
RValue& armeira_switch_definir_armas(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// The chip of a class (the card's and the slot's `arma_draw_class`, one routine bound to each):
// (class name, x, y, measure only = false) -> the chip's advance; draws it unless measuring.
RValue& armeira_arma_draw_class(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// A focus id or page as the screen stores it: a 64-bit integer.
RValue Gunsmith_Id(int64_t id);
// Whether the pointer is in use this frame: moved since `holder`'s mouse_x_prev / mouse_y_prev, or
// the left button (command 5 of `player`) pressed, held or released, tested in that order.
bool Gunsmith_MouseUsed(CInstance* holder, CInstance* other, const RValue& player);

// Calls definir_dia(page) on every slot.
void Gunsmith_OpenPage(CInstance* self, CInstance* other, int page);
// Self's class chips (its `class` array) in rows from (x, y) within `limit`: measured, laid out and
// drawn; returns the counting pass's extra height h, which places the description.
double Gunsmith_DrawChips(CInstance* self, CInstance* other, double x, double y, double limit);

}  // namespace game
