// The first-planning tutorial: a panel that slides down over the planning screen in the first turn
// of a time line, holds the screen's popup slot (everything else is blurred and ignores input) and
// closes when its single button is confirmed, which it refuses for its first two seconds. The panel
// routine is shared with the battle confirmation popup (TutorialPanel.h).
#include "game/battle/Weapons.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/planning/Planning.h"
#include "game/planning/TutorialPanel.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace planning_tutorial {
namespace {

// Runs a one-button modal panel through open, step and draw routines that take their ids and lock
// time from a TutorialPanel, with the tutorial's three events as thin callers. Open has to run
// first, because it sets the focus id, timer and slide offset that the other two read. Step moves
// the focus held by the controller, and Draw picks the button's look from it. Draw also moves the
// button with the slide, so the pointer test in Step follows the last drawn position. Step does
// nothing with input when ui_clicou_nesse_step is already set, and sets it when it acts itself.
Builtin b_instance_destroy("instance_destroy"), b_draw_sprite_ext("draw_sprite_ext"), b_draw_self("draw_self");
Builtin b_instance_exists("instance_exists");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed");
Variable v_id("id"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_x("x"), v_y("y"), v_ystart("ystart");
Variable v_bbox_left("bbox_left"), v_bbox_right("bbox_right"), v_bbox_top("bbox_top"), v_bbox_bottom("bbox_bottom");
OwnVariable v_botao_id("botao_id"), v_timer("timer_para_dispensar"), v_entrada_y("entrada_y");
Variable v_em_popup_de("em_popup_de"), v_botao_selecionado("botao_selecionado"), v_check_block_pupup("check_block_pupup");
Variable v_mouse_moveu("mouse_moveu");
Global g_ram_texture_size("ram_texture_size");

namespace k {
const Const titulo{"TUTORIAL_PLANEJAMENTO_TITULO"}, texto1{"TUTORIAL_PLANEJAMENTO_TEXTO_01"};
const Const texto2{"TUTORIAL_PLANEJAMENTO_TEXTO_02"}, botao{"TUTORIAL_PLANEJAMENTO_BOTAO"};
}  // namespace k

constexpr double kNoone = -4;
constexpr double kTextColour = 987415, kOutline = 4233445, kWhite = 16777215;
constexpr int32_t kButtonSprite = 1018, kPanel2x = 1019, kPanel1x = 1020, kTitleFont = 4, kBodyFont = 3;
// The commands that bring the focus back to the button, in the order they are tested.
constexpr int kRefocus[] = {1, 0, 2, 3, 8, 7};

// Own focus id 30, focus 17 handed over on closing, and a lock counted down by
// delta_time_corrigido: at 16667 a step, 2000000 runs out on the 120th step.
const TutorialPanel kTutorial{objects::obj_planejamento_controller, 30, 17, 2000000};

void MarkUsed() { SetGlobal(ui_clicou_nesse_step, true); }

// The controller's values; with no instance of it the focus is none, the gate open, the mouse
// still, and writes go nowhere.
bool Present(CInstance* self, CInstance* other, const TutorialPanel& p)
{
    return CallReal(self, other, b_instance_exists, {p.controller}) > 0.5;
}
double Focus(CInstance* self, CInstance* other, const TutorialPanel& p)
{
    // 0 doubles as the "no focus" value, so a panel's ownId must not be 0.
    return Present(self, other, p) ? GetRealOn(p.controller, v_botao_selecionado) : 0;
}
void SetFocus(CInstance* self, CInstance* other, const TutorialPanel& p, double id)
{
    if (Present(self, other, p)) SetOn(p.controller, v_botao_selecionado, id);
}
void SetPopupOwner(CInstance* self, CInstance* other, const TutorialPanel& p, const Arg& owner)
{
    if (Present(self, other, p)) SetOn(p.controller, v_em_popup_de, owner);
}
bool Blocked(CInstance* self, CInstance* other, const TutorialPanel& p)
{
    // Presence is tested first, so the gate method is never fetched from a controller that has no
    // instance.
    return Present(self, other, p) &&
           Truthy(armas::CallMethodValue(self, other, GetOn(p.controller, v_check_block_pupup), {Get(self, v_id)}));
}
bool MouseMoved(CInstance* self, CInstance* other, const TutorialPanel& p)
{
    return Present(self, other, p) && Truthy(GetOn(p.controller, v_mouse_moveu));
}

}  // namespace
}  // namespace planning_tutorial

using namespace planning_tutorial;

void TutorialPanel_Open(CInstance* self, CInstance* other, const TutorialPanel& p)
{
    // The panel's focus id is a 64-bit integer, as the other elements' ids of the loadout view.
    RValue ownId;
    RValue_SetInt64(&ownId, int64_t(p.ownId));
    Set(self, v_botao_id, ownId);
    SetPopupOwner(self, other, p, Get(self, v_id));
    SetFocus(self, other, p, p.ownId);
    CallFn(self, other, &texture_size_init, {kButtonSprite});
    Set(self, v_timer, p.lock);
    Set(self, v_entrada_y, -GetGlobalReal(yMAX));
}

void TutorialPanel_Step(CInstance* self, CInstance* other, const TutorialPanel& p)
{
    const double timer = GetReal(self, v_timer);
    if (timer > 0) {
        // Repeated every locked step, so focus given to the button meanwhile, by Open or by other
        // code, does not last.
        SetFocus(self, other, p, 0);
        Set(self, v_timer, timer - GetGlobalReal(delta_time_corrigido));
        // The timer is read again after the subtraction, so the button gets its focus in the very
        // step the lock ends; the return below still puts off any confirm to the next step.
        if (GetReal(self, v_timer) <= 0) SetFocus(self, other, p, p.ownId);
        return;
    }
    const RValue player = GetGlobal(player_interacted);
    // Evaluated ahead of the test, so the gate method runs even when the click flag is already
    // set; moved into the condition it would be skipped in those steps.
    const bool blocked = Blocked(self, other, p);
    if (Truthy(GetGlobal(ui_clicou_nesse_step)) || Truthy(GetGlobal(in_pause_any)) || blocked) {
        // Under a pause or a closed gate the button loses its focus and the step is marked used.
        // If the step was already used, the focus stays as it is.
        if (Focus(self, other, p) == p.ownId && !Truthy(GetGlobal(ui_clicou_nesse_step))) SetFocus(self, other, p, 0), MarkUsed();
        return;
    }
    auto check = [&](int c, int mode) { return planning::Planning_Command(self, other, c, mode); };
    // The pointer counts only when it has moved, so one lying still over the button or beside it
    // does not override focus set by the other commands.
    if (Equal(player, CallFn(self, other, &comando_player_clicked)) && MouseMoved(self, other, p)) {
        const double mx = GetReal(self, v_mouse_x), my = GetReal(self, v_mouse_y);
        // The comparisons are strict: with bbox_left at 100, a pointer at 100 is outside and one
        // at 101 is inside.
        const bool inside = GetReal(self, v_bbox_left) < mx && mx < GetReal(self, v_bbox_right) && GetReal(self, v_bbox_top) < my &&
                            my < GetReal(self, v_bbox_bottom);
        if (inside) SetFocus(self, other, p, p.ownId), MarkUsed();
        else if (Focus(self, other, p) == p.ownId) SetFocus(self, other, p, 0), MarkUsed();
    }
    // The click flag is not tested again here, so a pointer that enters the button can confirm it
    // in the same step.
    if (Focus(self, other, p) == p.ownId && (check(4, 2) || check(5, 2))) {
        SetFocus(self, other, p, p.closeFocus);
        SetPopupOwner(self, other, p, kNoone);
        MarkUsed();
        Call(self, other, b_instance_destroy);
        // The panel is gone: a direction pressed in this step must not hand the focus to it again.
        return;
    }
    // With the button focused the commands below have nothing to change, and leaving here keeps
    // the step from being marked used.
    if (Focus(self, other, p) == p.ownId) return;
    for (int c : kRefocus) {
        if (!check(c, 1)) continue;
        SetFocus(self, other, p, p.ownId);
        MarkUsed();
        break;
    }
}

void TutorialPanel_Draw(CInstance* self, CInstance* other, const TutorialPanel& p, bool slide, double slideTime,
                        const RValue& title, std::initializer_list<TutorialParagraph> body, const RValue& label)
{
    const double ram = GetGlobalReal(g_ram_texture_size);
    const double s = ram == 0 ? 2 : 1;
    double ey = GetReal(self, v_entrada_y);
    if (slide) {
        // The eased offset is stored back, so each draw continues from the last one, from minus
        // the view height toward 0.
        ey = Real(CallFn(self, other, &lerp_delta_time, {ey, 0, slideTime}));
        Set(self, v_entrada_y, ey);
    }
    // Built from ystart rather than the current y; adding to y would pile the offset up draw after
    // draw.
    Set(self, v_y, GetReal(self, v_ystart) + ey);
    Call(self, other, b_draw_sprite_ext, {ram == 0 ? kPanel2x : kPanel1x, 0, 924, ey, s, s, 0, kWhite, 1});
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, kTextColour});
    // The wrapping width applies before scaling, so it is divided by the scale: 1355 / 0.35 is
    // about 3871, which shows as 1355 on screen.
    Call(self, other, b_draw_text_ext_transformed, {1720, 900 + ey, title, 130, 1355 / 0.35, 0.35, 0.35, 0});
    CallFn(self, other, &draw_set_text, {kBodyFont, 0, 0, kTextColour});
    for (const TutorialParagraph& para : body)
        Call(self, other, b_draw_text_ext_transformed, {1060, para.y + ey, para.text, 140, para.width / 0.45, 0.45, 0.45, 0});
    CallFn(self, other, &texture_size_update);
    // During the lock Step keeps the focus at 0, so the button is drawn without its outline.
    if (Focus(self, other, p) != GetReal(self, v_botao_id)) Call(self, other, b_draw_self);
    else CallFn(self, other, &draw_self_selected, {kOutline, 10, 15});
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, kTextColour});
    CallFn(self, other, &draw_text_stretched, {GetReal(self, v_x) + 130, GetReal(self, v_y) + 90, label, 120, 120});
}

void obj_tutorial_planejamento_inicio_create(CInstance* self, CInstance* other)
{
    if (GetGlobalReal(linha_do_tempo_turno_atual) != 0) {
        Call(self, other, b_instance_destroy);
        // Destroying the instance does not end this function; without the return the panel would
        // still take the popup slot and the focus.
        return;
    }
    TutorialPanel_Open(self, other, kTutorial);
}

void obj_tutorial_planejamento_inicio_step(CInstance* self, CInstance* other) { TutorialPanel_Step(self, other, kTutorial); }

void obj_tutorial_planejamento_inicio_draw(CInstance* self, CInstance* other)
{
    const auto text = [&](const Const& id) { return CallFn(self, other, &txt, {id}); };
    TutorialPanel_Draw(self, other, kTutorial, true, 1.0, text(k::titulo), {{text(k::texto1), 1020, 1300}, {text(k::texto2), 1200, 1150}},
                       text(k::botao));
}

}  // namespace game
