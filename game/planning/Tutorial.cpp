// The first-planning tutorial: a panel that slides down over the planning screen in the first turn
// of a time line, holds the screen's popup slot (everything else is blurred and ignores input) and
// closes when its single button is confirmed, which it refuses for its first two seconds.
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
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace planning_tutorial {
namespace {

Builtin b_instance_destroy("instance_destroy"), b_draw_sprite_ext("draw_sprite_ext"), b_draw_self("draw_self");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed");
Variable v_id("id"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_x("x"), v_y("y"), v_ystart("ystart");
Variable v_bbox_left("bbox_left"), v_bbox_right("bbox_right"), v_bbox_top("bbox_top"), v_bbox_bottom("bbox_bottom");
OwnVariable v_botao_id("botao_id"), v_timer("timer_para_dispensar"), v_entrada_y("entrada_y");
Variable v_em_popup_de("em_popup_de");
Variable v_mouse_moveu("mouse_moveu");
Global g_ram_texture_size("ram_texture_size");

namespace k {
const Const titulo{"TUTORIAL_PLANEJAMENTO_TITULO"}, texto1{"TUTORIAL_PLANEJAMENTO_TEXTO_01"};
const Const texto2{"TUTORIAL_PLANEJAMENTO_TEXTO_02"}, botao{"TUTORIAL_PLANEJAMENTO_BOTAO"};
}  // namespace k

const int32_t kController = objects::obj_planejamento_controller;
constexpr double kOwnId = 30, kAccept = 17, kNoone = -4, kLock = 2000000;
constexpr double kTextColour = 987415, kOutline = 4233445, kWhite = 16777215;
constexpr int32_t kButtonSprite = 1018, kPanel2x = 1019, kPanel1x = 1020, kTitleFont = 4, kBodyFont = 3;
// The commands that bring the focus back to the button, in the order they are tested.
constexpr int kRefocus[] = {1, 0, 2, 3, 8, 7};

void MarkUsed() { SetGlobal(ui_clicou_nesse_step, true); }

}  // namespace
}  // namespace planning_tutorial

using namespace planning_tutorial;

void obj_tutorial_planejamento_inicio_create(CInstance* self, CInstance* other)
{
    if (GetGlobalReal(linha_do_tempo_turno_atual) != 0) {
        Call(self, other, b_instance_destroy);
        return;
    }
    Set(self, v_botao_id, kOwnId);
    SetOn(kController, v_em_popup_de, Get(self, v_id));
    planning::Planning_SetFocus(kOwnId);
    CallFn(self, other, &texture_size_init, {kButtonSprite});
    Set(self, v_timer, kLock);
    Set(self, v_entrada_y, -GetGlobalReal(yMAX));
}

void obj_tutorial_planejamento_inicio_step(CInstance* self, CInstance* other)
{
    const double timer = GetReal(self, v_timer);
    if (timer > 0) {
        planning::Planning_SetFocus(0);
        Set(self, v_timer, timer - GetGlobalReal(delta_time_corrigido));
        if (GetReal(self, v_timer) <= 0) planning::Planning_SetFocus(kOwnId);
        return;
    }
    const RValue p = GetGlobal(player_interacted);
    const bool blocked = planning::Planning_IsBlocked(self, other, Get(self, v_id));
    if (Truthy(GetGlobal(ui_clicou_nesse_step)) || Truthy(GetGlobal(in_pause_any)) || blocked) {
        if (planning::Planning_Focus() == kOwnId && !Truthy(GetGlobal(ui_clicou_nesse_step))) planning::Planning_SetFocus(0), MarkUsed();
        return;
    }
    auto check = [&](int c, int mode) { return planning::Planning_Command(self, other, c, mode); };
    if (Equal(p, CallFn(self, other, &comando_player_clicked)) && Truthy(GetOn(kController, v_mouse_moveu))) {
        const double mx = GetReal(self, v_mouse_x), my = GetReal(self, v_mouse_y);
        const bool inside = GetReal(self, v_bbox_left) < mx && mx < GetReal(self, v_bbox_right) && GetReal(self, v_bbox_top) < my &&
                            my < GetReal(self, v_bbox_bottom);
        if (inside) planning::Planning_SetFocus(kOwnId), MarkUsed();
        else if (planning::Planning_Focus() == kOwnId) planning::Planning_SetFocus(0), MarkUsed();
    }
    if (planning::Planning_Focus() == kOwnId && (check(4, 2) || check(5, 2))) {
        planning::Planning_SetFocus(kAccept);
        SetOn(kController, v_em_popup_de, kNoone);
        MarkUsed();
        Call(self, other, b_instance_destroy);
        // The panel is gone: a direction pressed in this step must not hand the focus to it again.
        return;
    }
    if (planning::Planning_Focus() == kOwnId) return;
    for (int c : kRefocus) {
        if (!check(c, 1)) continue;
        planning::Planning_SetFocus(kOwnId);
        MarkUsed();
        break;
    }
}

void obj_tutorial_planejamento_inicio_draw(CInstance* self, CInstance* other)
{
    const double ram = GetGlobalReal(g_ram_texture_size);
    const double s = ram == 0 ? 2 : 1;
    const double ey = Real(CallFn(self, other, &lerp_delta_time, {GetReal(self, v_entrada_y), 0, 1.0}));
    Set(self, v_entrada_y, ey);
    Set(self, v_y, GetReal(self, v_ystart) + ey);
    Call(self, other, b_draw_sprite_ext, {ram == 0 ? kPanel2x : kPanel1x, 0, 924, ey, s, s, 0, kWhite, 1});
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, kTextColour});
    Call(self, other, b_draw_text_ext_transformed,
         {1720, 900 + ey, CallFn(self, other, &txt, {k::titulo}), 130, 1355 / 0.35, 0.35, 0.35, 0});
    CallFn(self, other, &draw_set_text, {kBodyFont, 0, 0, kTextColour});
    Call(self, other, b_draw_text_ext_transformed,
         {1060, 1020 + ey, CallFn(self, other, &txt, {k::texto1}), 140, 1300 / 0.45, 0.45, 0.45, 0});
    Call(self, other, b_draw_text_ext_transformed,
         {1060, 1200 + ey, CallFn(self, other, &txt, {k::texto2}), 140, 1150 / 0.45, 0.45, 0.45, 0});
    CallFn(self, other, &texture_size_update);
    if (planning::Planning_Focus() != GetReal(self, v_botao_id)) Call(self, other, b_draw_self);
    else CallFn(self, other, &draw_self_selected, {kOutline, 10, 15});
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, kTextColour});
    CallFn(self, other, &draw_text_stretched,
           {GetReal(self, v_x) + 130, GetReal(self, v_y) + 90, CallFn(self, other, &txt, {k::botao}), 120, 120});
}

}  // namespace game
