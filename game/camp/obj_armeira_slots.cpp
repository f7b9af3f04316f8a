// The gunsmith screen's chosen-weapon slots: one per form (focus 4 the day form's, 5 the night
// form's), each showing its form's starting weapon (picture, title, class chips, description). A
// slot waits outside the view on the left and drops in from above while its form's list is open.
// The slots also own the page switch (definir_dia) that the flags, the switch and the list call,
// and the class chip routine they share with the weapon cards.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/camp/Gunsmith.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace armeira_slots {

// Eases the weapon slots in and out of the view and paints a starting weapon on each. Create
// caches the weapon's picture, class list and text ids on the slot, and Draw reads them back every
// frame, so a later definir_arma shows at the next draw. The open page is held by
// obj_armeira_controle: definir_dia writes it there and Draw reads it to choose where the slot
// heads. Chips are measured, laid out and drawn before the description, because the height of
// their rows moves it. The grid, chip layout and text scale helpers work on their arguments alone
// and touch no instance.
Builtin b_event_inherited("event_inherited"), b_draw_self("draw_self"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_draw_sprite_stretched_ext("draw_sprite_stretched_ext"), b_draw_text_transformed("draw_text_transformed");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed"), b_string_width("string_width");
Builtin b_string_height_ext("string_height_ext");
Variable v_x("x"), v_y("y"), v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
OwnVariable v_botao_id("botao_id"), v_segunda_tela_aberta("segunda_tela_aberta"), v_spr_arma("spr_arma");
OwnVariable v_class("class"), v_txt_id_titulo("txt_id_titulo"), v_txt_id_texto("txt_id_texto");
OwnVariable v_definir_dia("definir_dia"), v_definir_arma("definir_arma"), v_arma_draw_class("arma_draw_class");
Global ram_texture_size("ram_texture_size");

constexpr int kTextFont = fonts::fnt_texto, kTitleFont = fonts::fnt_titulo;
constexpr double kCream = 13626879, kBrown = 987415, kWhite = 16777215;
constexpr int kChip[] = {sprites::spr_carta_classe_1k, sprites::spr_carta_classe_2k};
// Rows lie 63 apart for chips 50 high, which leaves a gap of 13. kTextScale sizes the label and
// also converts its measured width, so the box keeps fitting the text.
constexpr double kChipHeight = 50, kChipRow = 63, kChipLimit = 350, kTextScale = 0.2;
constexpr int32_t kController = objects::obj_armeira_controle;

double ViewLeft() { return GetGlobalReal(cam_x) - GetGlobalReal(xMEIO); }

// The slot's page: 2 for the day slot, 3 for the night slot.
bool IsOwnPage(CInstance* self, double page)
{
    const RValue id = Get(self, v_botao_id);
    return (Screens_Is(page, 2) && Screens_Is(id, kGunsmithDaySlot)) || (Screens_Is(page, 3) && Screens_Is(id, kGunsmithNightSlot));
}

}  // namespace armeira_slots
using namespace armeira_slots;

// Caches what Draw needs for one weapon. The title and description hang on the weapon's card, so
// the card id is looked up first; text ids are stored instead of strings, and Draw resolves them
// through txt.
RValue& armeira_slots_definir_arma(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& weapon = Param(argc, args, 0);
    SetValue(self, v_spr_arma, CallFn(self, other, &conteudo_armas_get_sprite_carta, {weapon}));
    SetValue(self, v_class, CallFn(self, other, &conteudo_armas_get_class, {weapon, false}));
    const RValue card = CallFn(self, other, &conteudo_armas_get_relacao_carta_id, {weapon});
    SetValue(self, v_txt_id_titulo, CallFn(self, other, &conteudo_cartas_get_titulo_id, {card}));
    SetValue(self, v_txt_id_texto, CallFn(self, other, &conteudo_cartas_get_texto_id, {card}));
    return result;
}

// Splits the width into columns of 600 and halves the remainder as the margin: 2000 gives 3
// columns and a margin of 100. A width under 600 still gives one column.
GunsmithGrid Gunsmith_Grid(double width)
{
    const int columns = std::max(1, int(std::floor(width / 600)));
    return {columns, std::fmod(width, 600) / 2};
}

GunsmithChips Gunsmith_ChipLayout(const std::vector<double>& advances, double limit)
{
    // First pass: h grows by one row each time the running width passes the limit. Advances 200
    // and 200 with a limit of 350 give h = 63.
    GunsmithChips out{0, {}, {}};
    double run = 0;
    for (double a : advances) {
        run += a;
        if (run > limit) {
            run = 0;
            out.h += kChipRow;
        }
    }
    run = 0;
    // Rows start h above the given y and go down from there, so extra rows push the first one up.
    // With 200 and 200 the chips land at (0, -63) and (0, 0).
    double row = -out.h;
    for (double a : advances) {
        // Tested before the chip is added, so a chip that would cross the limit moves whole to the
        // next row.
        if (run + a > limit) {
            run = 0;
            row += kChipRow;
        }
        out.rowY.push_back(row);
        out.runX.push_back(run);
        run += a;
    }
    return out;
}

// Heights come unscaled, so comparing with 160 / d caps the drawn height at 160. A height of 750
// at 0.22 exceeds 727 and steps to 0.2, where the cap is 800. Once a scale fits, d stays and the
// later tests repeat the same answer; 0.1 is taken without a test of its own.
double Gunsmith_DescriptionScale(const std::function<double(double)>& heightAt)
{
    double d = 0.22;
    for (double next : {0.2, 0.19, 0.18, 0.17, 0.15, 0.1})
        if (heightAt(d) >= 160 / d) d = next;
    return d;
}

RValue& armeira_arma_draw_class(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // Must precede string_width, which measures in the current font.
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kCream, 1, 0});
    // The name as string("TXT_CLASSE_{0}", name) writes it: a name that is no text in its text form.
    const std::string id = std::string("TXT_CLASSE_") + TextForm(self, Param(argc, args, 0));
    const RValue label = CallFn(self, other, &txt, {id.c_str()});
    const double w = CallReal(self, other, b_string_width, {label}) * kTextScale;
    const RValue& measure = Param(argc, args, 3);
    // A missing fourth argument means draw; true only measures.
    if (RValue_Kind(&measure) == VALUE_UNDEFINED || !Truthy(measure)) {
        const double x = Real(Param(argc, args, 1)), y = Real(Param(argc, args, 2));
        const int sprite = kChip[variants::SizeIndex() == 0 ? 0 : 1];
        Call(self, other, b_draw_sprite_stretched_ext, {sprite, 0, x, y, w + 40, kChipHeight, kBrown, 1});
        Call(self, other, b_draw_text_transformed, {x + 20, y + kChipHeight / 2, label, kTextScale, kTextScale, 0});
    }
    // The advance is the box's w + 40 plus a gap of 10: a label 500 wide unscaled gives w = 100, a
    // box of 140 and an advance of 150.
    RValue_SetReal(&result, w + 50);
    return result;
}

// The chips of self's `class` array in rows from (x, y) within `limit`: measured, laid out, drawn.
// Returns the counting pass's extra height, which centres the description.
double Gunsmith_DrawChips(CInstance* self, CInstance* other, double x, double y, double limit)
{
    const RValue classes = Get(self, v_class);
    std::vector<double> advances;
    for (int32_t i = 0; i < LengthOf(classes); ++i)
        advances.push_back(Real(CallFn(self, other, &armeira_arma_draw_class, {ElementOf(classes, i), 0, 0, true})));
    // Positions come back in the order of the advances, so index i means the same class in both
    // loops.
    const GunsmithChips chips = Gunsmith_ChipLayout(advances, limit);
    for (int32_t i = 0; i < LengthOf(classes); ++i)
        CallFn(self, other, &armeira_arma_draw_class, {ElementOf(classes, i), x + chips.runX[size_t(i)], y + chips.rowY[size_t(i)]});
    return chips.h;
}

RValue& armeira_slots_definir_dia(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& page = Param(argc, args, 0);
    // Stored whether or not the page is this slot's own, so a slot whose page closed sees it in
    // Draw and slides back left.
    SetOn(kController, v_segunda_tela_aberta, page);
    if (IsOwnPage(self, Real(page))) {
        // x jumps straight to its open place and only y is left to ease, which makes the slot drop
        // instead of sliding in from the side. Calling again with the same page restarts the drop.
        Set(self, v_x, ViewLeft() + 150);
        Set(self, v_y, -2560);
    }
    return result;
}

// Runs definir_dia on each slot: all store the same page, and only the slot it belongs to jumps
// above the view.
void Gunsmith_OpenPage(CInstance* self, CInstance* other, int page)
{
    With(self, other, int(objects::obj_armeira_slots), [&](CInstance* slot, CInstance* o) {
        CallFn(slot, o, &armeira_slots_definir_dia, {page});
    });
}

// Create picks the weapon by botao_id, so a value has to exist before it runs.
void obj_armeira_slots_pre_create(CInstance* self, CInstance*) { SetValue(self, v_botao_id, Gunsmith_Id(kGunsmithDaySlot)); }

void obj_armeira_slots_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_definir_dia, Method(&armeira_slots_definir_dia, self));
    SetValue(self, v_definir_arma, Method(&armeira_slots_definir_arma, self));
    // The same resting place Draw eases a closed slot towards, so nothing moves until a page
    // opens.
    Set(self, v_x, ViewLeft() - 700);
    Set(self, v_y, GetGlobalReal(cam_y) - 720);
    Set(self, v_image_xscale, 0.9);
    Set(self, v_image_yscale, 0.9);
    const RValue player = GetGlobal(player_interacted);
    if (Screens_Is(Get(self, v_botao_id), kGunsmithDaySlot)) {
        CallFn(self, other, &texture_size_init, {int(sprites::spr_armeira_slot_dia_2k)});
        CallFn(self, other, &armeira_slots_definir_arma, {ElementOf(GetGlobal(arma_inicial_animal), int32_t(Real(player)))});
    } else {
        CallFn(self, other, &texture_size_init, {int(sprites::spr_armeira_slot_noite_2k)});
        CallFn(self, other, &armeira_slots_definir_arma, {ElementOf(GetGlobal(arma_inicial_humano), int32_t(Real(player)))});
    }
    SetValue(self, v_arma_draw_class, Method(&armeira_arma_draw_class, self));
}

void obj_armeira_slots_draw(CInstance* self, CInstance* other)
{
    const double left = ViewLeft(), parkedY = GetGlobalReal(cam_y) - 720;
    const bool active = IsOwnPage(self, GetRealOn(kController, v_segunda_tela_aberta));
    Set(self, v_x, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_x), active ? left + 150 : left - 700, 1}));
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), parkedY, 1}));
    CallFn(self, other, &texture_size_update);
    Call(self, other, b_draw_self);
    // Read after the easing, so the contents move with the frame. The scale s doubles pictures at
    // size index 0, where the smaller sprites are in use.
    const double x = GetReal(self, v_x), y = GetReal(self, v_y), s = variants::SizeIndex() == 0 ? 2 : 1;
    const RValue picture = variants::VariantOf(Get(self, v_spr_arma));
    Call(self, other, b_draw_sprite_ext, {picture, 0, x + 180, y + 350, s * 0.4, s * 0.4, 0, kWhite, 1});
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, kBrown});
    CallFn(self, other, &draw_text_stretched, {x + 300, y + 673, CallFn(self, other, &txt, {Get(self, v_txt_id_titulo)}), 350, 60});
    const double h = Gunsmith_DrawChips(self, other, x + 125, y + 855, kChipLimit);
    // Drawing chips leaves the text left-aligned and cream, so the font, alignment and colour are
    // set again before the description is measured and drawn.
    CallFn(self, other, &draw_set_text, {kTextFont, 1, 1, kBrown});
    const RValue text = CallFn(self, other, &txt, {Get(self, v_txt_id_texto)});
    // The wrap width is divided by the scale so that lines stay 340 wide on screen: 1700 unscaled
    // at 0.2. Line spacing 130 and this width must match the draw call below, or the measured
    // height would not be the drawn one.
    const double d = Gunsmith_DescriptionScale([&](double scale) {
        return CallReal(self, other, b_string_height_ext, {text, 130, 340 / scale});
    });
    // Midpoint of the space above the chips: y + 770 with one row, y + 738.5 when h is 63.
    const double ty = ((y + 710) + (y + 830 - h)) / 2;
    Call(self, other, b_draw_text_ext_transformed, {x + 300, ty, text, 130, 340 / d, d, d, 0});
}

}  // namespace game
