// The gunsmith screen's controller, the character preview and the close button. The controller
// holds what every element reads (the focused id, the open page, the mouse position at the end of
// the previous frame), eases the first page away while the second is open and draws the
// background. The close button is the only way off the screen: on the second page it goes back to
// the first, on the first it leaves for the camp.
#include "game/camp/Gunsmith.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace armeira_controle {

// Keeps the focus, the page and the previous mouse position that the screen's elements share, and
// supplies the two helpers that write ids and detect mouse use. Elements read and change this
// state during Step; End Step then records the mouse and eases the controller's y, which is an
// offset that the background and the first page's elements add when they draw. The close button
// stays outside that slide by placing itself from the camera.
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_draw_self("draw_self"), b_point_in_rectangle("point_in_rectangle");
Builtin b_room_goto("room_goto");
Variable v_x("x"), v_y("y"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
OwnVariable v_botao_selecionado("botao_selecionado"), v_segunda_tela_aberta("segunda_tela_aberta");
OwnVariable v_mouse_x_prev("mouse_x_prev"), v_mouse_y_prev("mouse_y_prev"), v_ystart("ystart"), v_botao_id("botao_id");

constexpr int kBackground[] = {sprites::spr_armeira_fundo_1k, sprites::spr_armeira_fundo_2k};
constexpr double kWhite = 16777215;
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kMouse = 5, kNext = 7, kPrevious = 8;
constexpr int kHeld = 0, kPressed = 1, kReleased = 2;
constexpr int32_t kController = objects::obj_armeira_controle;

bool Check(CInstance* self, CInstance* other, const RValue& player, int command, int check)
{
    return Truthy(CallFn(self, other, &comando_check, {player, command, check}));
}

// Other elements test this flag on entry, so whatever runs after the claim leaves the input alone.
void Consume() { SetGlobal(ui_clicou_nesse_step, true); }

// The close button's place: 10 units inside the view's top-left corner.
void FollowCorner(CInstance* self)
{
    // The camera position is the view's centre and xMEIO half its width, so the difference is the
    // left edge.
    Set(self, v_x, GetGlobalReal(cam_x) - GetGlobalReal(xMEIO) + 10);
    Set(self, v_y, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO) + 10);
}

// The close button's rules, run in the controller's context (c) for the button (b).
void CloseRules(CInstance* c, CInstance* b)
{
    if (Truthy(GetGlobal(ui_clicou_nesse_step)) || Truthy(GetGlobal(in_pause_any))) return;
    const RValue p = GetGlobal(player_interacted);
    const double bx = GetReal(b, v_x), by = GetReal(b, v_y), id = Real(Get(b, v_botao_id));
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    const bool used = Gunsmith_MouseUsed(c, b, p);
    // Reads the controller on every call, so after a focus change the later branches see that the
    // button no longer holds it and one key cannot move twice.
    const auto focused = [&] { return Screens_Is(Get(c, v_botao_selecionado), id); };
    const auto focus = [&](double to) {
        Set(c, v_botao_selecionado, Gunsmith_Id(int64_t(to)));
        Consume();
    };
    if (Screens_Is(CallFn(c, b, &comando_player_clicked), Real(p)) && used) {
        if (CallReal(c, b, b_point_in_rectangle, {mx, my, bx, by, bx + 200, by + 170}) > 0.5) focus(id);
        else if (focused()) focus(kGunsmithNone);
    }
    const bool firstPage = Screens_Is(Get(c, v_segunda_tela_aberta), 0);
    if (focused() && (Check(c, b, p, kConfirm, kPressed) || Check(c, b, p, kMouse, kReleased))) {
        // In GameMaker the room changes only after the current event, so the rest of this function
        // still runs. On the second page the button keeps the focus, and another confirm then
        // leaves the screen.
        if (firstPage) Call(c, b, b_room_goto, {int(rooms::rm_acampamento)});
        else Set(c, v_segunda_tela_aberta, Gunsmith_Id(0));
        Consume();
    }
    // Read again because the branch above may have just closed the second page; the old value
    // would send the focus to a switch that no longer answers.
    const bool onFirst = Screens_Is(Get(c, v_segunda_tela_aberta), 0);
    if (focused() && Check(c, b, p, kDown, kPressed)) focus(onFirst ? kGunsmithDayFlag : kGunsmithSwitch);
    // Nothing lies above the button, so Up keeps the focus and only claims the press.
    if (focused() && Check(c, b, p, kUp, kPressed)) Consume();
    if (focused() && (Check(c, b, p, kRight, kPressed) || Check(c, b, p, kNext, kPressed)))
        focus(onFirst ? kGunsmithDayFlag : kGunsmithSwitch);
    // Left enters the first page's ring from its far end, the night flag, while Right enters at
    // the day flag. On the second page both lead to the switch.
    if (focused() && (Check(c, b, p, kLeft, kPressed) || Check(c, b, p, kPrevious, kPressed)))
        focus(onFirst ? kGunsmithNightFlag : kGunsmithSwitch);
}

}  // namespace armeira_controle
using namespace armeira_controle;

// Stores ids and page numbers as 64-bit integers. The focus and the close button's botao_id are
// both made here before Draw compares them with Equal.
RValue Gunsmith_Id(int64_t id)
{
    RValue v;
    RValue_SetInt64(&v, id);
    return v;
}

// The holder supplies the previous position. The elements pass the controller in Step, but the
// weapon list runs in Draw, after End Step has overwritten the controller's pair, so it passes
// itself and keeps its own. A motionless mouse still counts while its button is held.
bool Gunsmith_MouseUsed(CInstance* holder, CInstance* other, const RValue& player)
{
    return !Equal(GetBuiltinGlobal(v_mouse_x), Get(holder, v_mouse_x_prev)) || !Equal(GetBuiltinGlobal(v_mouse_y), Get(holder, v_mouse_y_prev)) ||
           Check(holder, other, player, kMouse, kPressed) || Check(holder, other, player, kMouse, kHeld) ||
           Check(holder, other, player, kMouse, kReleased);
}

void obj_armeira_controle_create(CInstance* self, CInstance*)
{
    SetValue(self, v_botao_selecionado, Gunsmith_Id(kGunsmithNone));
    // Seeding with the current position keeps a resting mouse from counting as movement on the
    // first step.
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    SetValue(self, v_segunda_tela_aberta, Gunsmith_Id(0));
    Set(self, v_y, 0);
}

void obj_armeira_controle_end_step(CInstance* self, CInstance* other)
{
    // Must stay after the elements' Step: stored any earlier, the pair would equal the current
    // position and movement would go unnoticed.
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    const bool firstPage = Screens_Is(Get(self, v_segunda_tela_aberta), 0);
    // Opening the second page sends the offset to -2560, carrying what hangs on it off the top;
    // closing brings it back to 0. The time argument is 2 on the way out and 1 on the way back.
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), firstPage ? 0 : -2560, firstPage ? 1 : 2}));
}

void obj_armeira_controle_draw(CInstance* self, CInstance* other)
{
    const int size = variants::SizeIndex();
    const double s = size == 0 ? 2 : 1;
    // Subimage -1 means the instance's current frame. The 1k art is drawn at scale 2 to cover what
    // the 2k art covers at 1.
    Call(self, other, b_draw_sprite_ext, {kBackground[size == 0 ? 0 : 1], -1, 0, GetReal(self, v_y), s, s, 0, kWhite, 1});
}

void obj_armeira_personagem_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init, {int(sprites::spr_armeira_personagem_2k)});
    Set(self, v_x, 1022);
    Set(self, v_y, 772);
    Set(self, v_ystart, 772);
}

void obj_armeira_personagem_draw(CInstance* self, CInstance* other)
{
    // Follows the first page's slide: 772 at rest, -1788 when the offset reaches -2560.
    Set(self, v_y, GetReal(self, v_ystart) + GetRealOn(kController, v_y));
    CallFn(self, other, &texture_size_update);
    Call(self, other, b_draw_self);
}

void obj_armeira_fechar_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_botao_id, Gunsmith_Id(kGunsmithClose));
    CallFn(self, other, &texture_size_init, {int(sprites::spr_armeira_fechar_2k)});
    FollowCorner(self);
}

void obj_armeira_fechar_step(CInstance* self, CInstance* other)
{
    With(self, other, int(kController), [](CInstance* c, CInstance* b) { CloseRules(c, b); });
}

void obj_armeira_fechar_draw(CInstance* self, CInstance* other)
{
    // Placed again before drawing so the button keeps to the corner when the camera moves, on
    // either page; the next Step hit-tests this place.
    FollowCorner(self);
    CallFn(self, other, &texture_size_update);
    Call(self, other, b_draw_self);
    if (Equal(GetOn(kController, v_botao_selecionado), Get(self, v_botao_id)))
        CallFn(self, other, &draw_maozinha_selected, {GetReal(self, v_x) + 150, GetReal(self, v_y) + 55, 0.6, 0.65, -40});
}

}  // namespace game
