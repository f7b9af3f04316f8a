// The back button of an open character banner (3 for the day banner's, 6 for the night's): it
// waits above the room at the view's left edge and glides down while its banner is open. Releasing
// confirm on it closes the banner; it is also where keyboard navigation enters the open banner,
// leading on into the weapons row.
#include <algorithm>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/loadout/Loadout.h"
#include "game/loadout/LoadoutRow.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace banner_voltar {

Builtin b_draw_self("draw_self");
Variable v_x("x"), v_y("y"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_bbox_left("bbox_left");
Variable v_bbox_right("bbox_right"), v_bbox_top("bbox_top"), v_bbox_bottom("bbox_bottom");
OwnVariable v_pai("pai"), v_botao_id("botao_id"), v_estou_grande("estou_grande"), v_inst_armas("inst_armas");
OwnVariable v_arma_selecionada("arma_selecionada"), v_em_popup_de("em_popup_de");
Global ui_clicou_nesse_step("ui_clicou_nesse_step"), in_pause_any("in_pause_any");

constexpr double kNoone = -4, kOutline = 4233445;

// pai is the banner's instance id, handed over in the creation struct, so this is meaningful from
// Create on.
int32_t Banner(CInstance* self) { return int32_t(GetReal(self, v_pai)); }
// Reads the flag on the banner itself, with no copy kept here. A change made earlier in the same
// step, by this button or by the banner, shows at once.
bool BannerOpen(CInstance* self) { return Truthy(GetOn(Banner(self), v_estou_grande)); }
bool IsDayButton(CInstance* self) { return Screens_Is(Get(self, v_botao_id), loadout_ids::kDayBack); }

// The selection sits on one of the two banners' rows.
bool OnARow()
{
    const double focus = planning::Planning_Focus();
    // The range test relies on the row ids lying together between these two, so an id added among
    // them would count as a row. The last condition accepts whole numbers alone: 12.5 is cast to
    // 12, differs and is refused.
    return focus >= loadout_ids::kDayWeapons && focus <= loadout_ids::kNightModifiers && focus == double(int64_t(focus));
}

}  // namespace banner_voltar
using namespace banner_voltar;

void obj_planejamento_botao_banner_voltar_pre_create(CInstance* self, CInstance*) { Set(self, v_pai, kNoone); }

void obj_planejamento_botao_banner_voltar_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init, {int(sprites::spr_planejamento_botao_voltar_2k)});
    // The button takes its form from the banner's focus id, not from a form of its own. Any id
    // other than the day banner's makes it the night button.
    const bool day = Screens_Is(GetOn(Banner(self), v_botao_id), loadout_ids::kDayBanner);
    Set(self, v_botao_id, Loadout_Id(day ? loadout_ids::kDayBack : loadout_ids::kNightBack));
    // Starts well left of the camera's position: with cam_x at 2000 it begins at 850. Its height
    // is already the hidden target used in Draw, so it stays up there until the banner opens.
    Set(self, v_x, GetGlobalReal(cam_x) - 450 - 700);
    Set(self, v_y, -250);
}

void obj_planejamento_botao_banner_voltar_step(CInstance* self, CInstance* other)
{
    using namespace loadout_ids;
    // Kept because it is needed twice. When another element has used this step, the button does
    // nothing at all, not even drop its selection, as the focus may just have been set by that
    // element.
    const bool used = Truthy(GetGlobal(ui_clicou_nesse_step));
    if (used || Truthy(GetGlobal(in_pause_any)) ||
        planning::Planning_IsBlocked(self, other, Get(self, v_pai))) {
        // Another popup took over: the button lets its selection go.
        if (planning::PlanningButton_Selected(self) && !used) {
            LoadoutRow_SetFocus(Loadout_Id(kNone));
            LoadoutRow_Claim();
        }
        return;
    }
    if (LoadoutRow_MouseInUse(self, other)) {
        const double mx = Real(GetBuiltinGlobal(v_mouse_x)), my = Real(GetBuiltinGlobal(v_mouse_y));
        // The bounding box moves with the sprite, so the button can be hovered while it is still
        // gliding.
        if (GetReal(self, v_bbox_left) < mx && mx < GetReal(self, v_bbox_right) && GetReal(self, v_bbox_top) < my &&
            my < GetReal(self, v_bbox_bottom)) {
            LoadoutRow_SetFocus(Get(self, v_botao_id));
            LoadoutRow_Claim();
        } else if (planning::PlanningButton_Selected(self)) {
            LoadoutRow_SetFocus(Loadout_Id(kNone));
            LoadoutRow_Claim();
        }
    }
    // True as soon as one of the listed commands was pressed in this step; the rest are then not
    // asked.
    const auto pressed = [&](std::initializer_list<int> commands) {
        for (int c : commands)
            if (planning::Planning_Command(self, other, c, planning::kPressed)) return true;
        return false;
    };
    const int32_t banner = Banner(self);
    if (planning::PlanningButton_Selected(self) &&
        (planning::Planning_Command(self, other, planning::kConfirm, planning::kReleased) || planning::Planning_Command(self, other, planning::kMouse, planning::kReleased))) {
        // The focus goes to the closed banner's id, so keyboard navigation continues from the
        // banner that was just left.
        LoadoutRow_SetFocus(GetOn(banner, v_botao_id));
        // Cleared before the navigation checks below, which ask BannerOpen again. A direction
        // pressed in the same step therefore cannot bring the focus back to the button of a closed
        // banner.
        SetOn(banner, v_estou_grande, false);
        // Draw compares this field with pai, so clearing it is what sends the button back above
        // the room.
        SetOn(planning::kController, v_em_popup_de, kNoone);
        LoadoutRow_Claim();
    }
    // Inside an open banner, any move takes the focus here unless a row holds it.
    if (!OnARow() && !planning::PlanningButton_Selected(self) && pressed({planning::kRight, planning::kLeft, planning::kUp, planning::kDown, planning::kPrevious, planning::kNext}) &&
        BannerOpen(self)) {
        LoadoutRow_SetFocus(Get(self, v_botao_id));
        LoadoutRow_Claim();
        // Without this return the same press would go on to the next check: right would select the
        // button and at once pass on to the weapons row, skipping the button as a stop.
        return;
    }
    if (planning::PlanningButton_Selected(self) && pressed({planning::kRight, planning::kDown, planning::kNext}) && BannerOpen(self)) {
        LoadoutRow_SetFocus(Loadout_Id(IsDayButton(self) ? kDayWeapons : kNightWeapons));
        // The weapons row is entered at its first weapon. Its instance is read from the banner
        // now, since the banner creates the button before the rows.
        SetOn(int32_t(Real(GetOn(banner, v_inst_armas))), v_arma_selecionada, 0);
        LoadoutRow_Claim();
    }
    if (planning::PlanningButton_Selected(self) && pressed({planning::kLeft, planning::kUp, planning::kPrevious}) && BannerOpen(self)) {
        // Moving backwards has no stop before the button, so the selection is dropped. The next
        // direction pressed finds no row in focus and comes back here.
        LoadoutRow_SetFocus(Loadout_Id(kNone));
        LoadoutRow_Claim();
    }
}

// The movement is done in Draw, so the button keeps gliding during steps in which Step returns
// early.
void obj_planejamento_botao_banner_voltar_draw(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_update);
    const double tx = GetGlobalReal(cam_x) - GetGlobalReal(xMEIO);
    // Goes by the popup's owner rather than the banner's open flag; opening and closing set both
    // together.
    const bool shown = Equal(GetOn(planning::kController, v_em_popup_de), Get(self, v_pai));
    // Ten units above the view's top edge, but not higher than 380. With cam_y 1500 and yMEIO 1000
    // the target is 490; with cam_y 1200 it would be 190, so 380 is used.
    const double ty = shown ? std::max(380.0, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO) - 10) : -250;
    Set(self, v_x, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_x), tx, 1}));
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), ty, 1}));
    if (planning::PlanningButton_Selected(self)) CallFn(self, other, &draw_self_selected, {kOutline, 10, 15});
    else Call(self, other, b_draw_self);
}

}  // namespace game
