// The faith-healer's blessing screen: its controller (the focus, the side submenu and its category,
// keyboard and pad navigation, the submenu's backdrop and the blur behind it) and its buttons (the
// close button, the row of three categories and the submenu's four entries), which answer the
// pointer and taps themselves. The focus codes are the buttons' `tipo`: 0 none, 1 close, 2-4 the
// row (day, night, neutral), 5-7 the submenu's categories, 8 the panel's reset-all button, 9 the
// panel's list, 10 the submenu's close entry.
#include "game/camp/BlessingScreen.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace tela_benzedeira {

Builtin b_event_inherited("event_inherited"), b_instance_create_layer("instance_create_layer"), b_struct_set("struct_set");
Builtin b_layer_get_fx("layer_get_fx"), b_fx_get_parameter("fx_get_parameter"), b_fx_set_parameter("fx_set_parameter");
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_draw_self("draw_self"), b_point_in_rectangle("point_in_rectangle");
Variable v_botao_selecionado("botao_selecionado"), v_botao_clicado_submenu("botao_clicado_submenu");
Variable v_submenu_visivel("submenu_visivel"), v_bencao_selecionada("bencao_selecionada"), v_tipo("tipo");
Variable v_spr_normal("spr_normal"), v_spr_selecionado("spr_selecionado"), v_mouse_x_prev("mouse_x_prev");
Variable v_mouse_y_prev("mouse_y_prev"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_x("x"), v_y("y");
Variable v_xstart("xstart"), v_ystart("ystart"), v_bbox_left("bbox_left"), v_bbox_top("bbox_top");
Variable v_bbox_right("bbox_right"), v_bbox_bottom("bbox_bottom");
Global ram_texture_size("ram_texture_size");

namespace k {
const Const tipo{"tipo"}, ui{"UI"}, submenu{"Submenu_lateral"}, blur{"Blur_UI"}, radius{"g_Radius"};
}

constexpr int32_t kControle = objects::obj_controle_tela_benzedeira, kBotao = objects::obj_botao_benzedeira;
constexpr int32_t kPainel = objects::obj_painel_bencaos_tela_benzedeira;
constexpr int kNone = 0, kClose = 1, kDay = 2, kNight = 3, kNeutral = 4, kSubDay = 5, kSubNight = 6, kSubNeutral = 7;
constexpr int kList = 9, kSubClose = 10;
constexpr double kWhite = 16777215, kOutline = 3774599;
constexpr int kBackdrop[] = {1092, 1093};
constexpr double kBlurOpen = 20;

double Focus() { return GetRealOn(kControle, v_botao_selecionado); }
bool SubmenuOpen() { return Truthy(GetOn(kControle, v_submenu_visivel)); }
bool Pressed(CInstance* self, int command) { return Blessing_Command(self, command, kPressed); }

// The focus after a move with the submenu closed (the row 2-4 wraps, the close button sits above it);
// -1 for no move.
int ClosedMove(int focus, int command)
{
    static const int up[] = {1, 1, 1, 1, 1}, down[] = {2, 2, -1, -1, -1};
    static const int right[] = {4, -1, 3, 4, 2}, left[] = {3, -1, 4, 2, 3};
    if (focus < kNone || focus > kNeutral) return -1;
    switch (command) {
    case kCmdUp: return up[focus];
    case kCmdDown: return down[focus];
    case kCmdRight: return right[focus];
    case kCmdLeft: return left[focus];
    }
    return -1;
}

// The submenu's entries from top to bottom; up and down walk them round, and every entry but the
// close one also shows its category.
void OpenMove(int focus, bool down)
{
    static const int order[] = {kSubClose, kSubDay, kSubNight, kSubNeutral};
    int at = -1;
    for (int i = 0; i < 4; ++i)
        if (order[i] == focus) at = i;
    if (at < 0) return;
    const int next = order[(at + (down ? 1 : 3)) % 4];
    SetOn(kControle, v_botao_selecionado, next);
    if (next != kSubClose) SetOn(kControle, v_botao_clicado_submenu, next);
}

// A focus code the controller's commands answer (confirm also leaves out "nothing").
bool Navigable(int focus, bool confirm)
{
    if (focus == kNone) return !confirm;
    return (focus >= kClose && focus <= kSubNeutral) || focus == kSubClose;
}

// The button kinds: pictures (1k asset of each pair), whether they act with the submenu open, and
// the label (pair, offsets; no label when its pair is 0).
struct Kind {
    int tipo, normal, selected;
    bool open;
    int label;
    double dx, dy;
};
const Kind kKinds[] = {
    {kClose, 1098, 1098, false, 0, 0, 0},       {kDay, 1106, 1106, false, 1102, 128, 43},
    {kNight, 1108, 1108, false, 1084, 128, 38}, {kNeutral, 1110, 1110, false, 1104, 118, 33},
    {kSubClose, 1058, 1066, true, 1100, 84, 33}, {kSubDay, 1060, 1068, true, 1102, 95, 33},
    {kSubNight, 1062, 1070, true, 1084, 95, 33}, {kSubNeutral, 1064, 1072, true, 1104, 90, 38},
};
const Kind kOther = {-1, 1106, 1106, false, 0, 0, 0};
const Kind& KindOf(const RValue& tipo)
{
    for (const Kind& kind : kKinds)
        if (Screens_Is(tipo, kind.tipo)) return kind;
    return kOther;
}
// Whether a button answers in the current submenu state: the row and close button while it is
// closed, the submenu's entries while it is open, any other kind always.
bool Active(const Kind& kind)
{
    if (kind.tipo < 0) return true;
    return kind.open == SubmenuOpen();
}

}  // namespace tela_benzedeira
using namespace tela_benzedeira;

bool Blessing_Command(CInstance* self, int command, int mode)
{
    return Truthy(CallFn(self, nullptr, &comando_check, {GetGlobal(player_interacted), command, mode}));
}
bool Blessing_PointerUsed(CInstance* self, bool moved)
{
    return moved || Blessing_Command(self, kCmdPointer, kPressed) || Blessing_Command(self, kCmdPointer, kHeld) ||
           Blessing_Command(self, kCmdPointer, kReleased);
}
bool Blessing_PointerIsTheOpeners(CInstance* self)
{
    return Equal(CallFn(self, nullptr, &comando_player_clicked), GetGlobal(player_interacted));
}
RValue Blessing_Character() { return GetGlobalAt(personagem_jogador, ScriptIndex(GetGlobalReal(player_interacted))); }

void obj_controle_tela_benzedeira_create(CInstance* self, CInstance* other)
{
    Set(self, v_botao_selecionado, Truthy(GetGlobal(is_mobile_device)) ? kNone : kNeutral);
    Set(self, v_botao_clicado_submenu, kSubClose);
    struct Placed {
        double x, y;
        const Const& layer;
        int tipo;
    };
    const Placed buttons[] = {{GetGlobalReal(cam_x), GetGlobalReal(cam_y), k::ui, kClose}, {482, 687, k::submenu, kSubClose},
                              {482, 948, k::submenu, kSubDay}, {482, 1209, k::submenu, kSubNight},
                              {482, 1470, k::submenu, kSubNeutral}};
    for (const Placed& b : buttons) {
        RValue fields;
        VM_NewStruct(&fields);
        Call(self, other, b_struct_set, {fields, k::tipo, b.tipo});
        Call(self, other, b_instance_create_layer, {b.x, b.y, b.layer, kBotao, fields});
    }
    Set(self, v_submenu_visivel, false);
}

// Keyboard and pad: at most one command acts per step (up, down, right, left, confirm in that
// order), and one that acts takes the step's input from the pointer's handlers.
void obj_controle_tela_benzedeira_step(CInstance* self, CInstance* other)
{
    const bool open = Truthy(Get(self, v_submenu_visivel));
    const int commands[] = {kCmdUp, kCmdDown, kCmdRight, kCmdLeft, kCmdConfirm};
    for (int command : commands) {
        bool pressed = Pressed(self, command);
        if (command == kCmdUp) pressed = pressed || Pressed(self, kCmdPrevious);
        if (command == kCmdDown) pressed = pressed || Pressed(self, kCmdNext);
        if (!pressed || Truthy(GetGlobal(ui_clicou_nesse_step))) continue;
        const int focus = int(GetReal(self, v_botao_selecionado));
        if (!Navigable(focus, command == kCmdConfirm)) continue;
        SetGlobal(ui_clicou_nesse_step, true);
        if (command == kCmdConfirm) {
            CallFn(self, other, &acao_do_botao_benzedeira, {focus});
        } else if (!open) {
            const int next = ClosedMove(focus, command);
            if (next >= 0) Set(self, v_botao_selecionado, next);
        } else if (command == kCmdUp || command == kCmdDown) {
            OpenMove(focus, command == kCmdDown);
        } else if (command == kCmdRight) {
            // The list takes the focus on its first entry; an empty list has none to take it.
            if (BlessingPanel_OpenCount(self) > 0) {
                Set(self, v_botao_selecionado, kList);
                SetOn(kPainel, v_bencao_selecionada, 0);
            }
        }
    }
}

void obj_controle_tela_benzedeira_draw(CInstance* self, CInstance* other)
{
    if (!Truthy(Get(self, v_submenu_visivel))) return;
    const int size = int(GetGlobalReal(ram_texture_size));
    const double scale = size == 0 ? 2 : 1;
    Call(self, other, b_draw_sprite_ext, {kBackdrop[size == 0 ? 0 : 1], 0, 777, 0, scale, scale, 0, kWhite, 1});
}

// The blur behind the open submenu; once closed, the radius is written back to 0 only once.
void obj_controle_tela_benzedeira_draw_gui(CInstance* self, CInstance* other)
{
    const RValue fx = Call(self, other, b_layer_get_fx, {k::blur});
    if (Screens_Is(fx, -1)) return;
    if (Truthy(Get(self, v_submenu_visivel))) {
        Call(self, other, b_fx_set_parameter, {fx, k::radius, kBlurOpen});
        return;
    }
    if (!Screens_Is(Call(self, other, b_fx_get_parameter, {fx, k::radius}), 0)) Call(self, other, b_fx_set_parameter, {fx, k::radius, 0});
}

void obj_botao_benzedeira_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_tipo, kNeutral);
}

void obj_botao_benzedeira_create(CInstance* self, CInstance* other)
{
    Set(self, v_spr_normal, -4);
    Set(self, v_spr_selecionado, -4);
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    const Kind& kind = KindOf(Get(self, v_tipo));
    Set(self, v_spr_normal, kind.normal);
    Set(self, v_spr_selecionado, kind.selected);
    CallFn(self, other, &texture_size_init, {Get(self, v_spr_normal)});
}

void obj_botao_benzedeira_step(CInstance* self, CInstance* other)
{
    const RValue tipo = Get(self, v_tipo);
    const Kind& kind = KindOf(tipo);
    if (kind.tipo == kClose) {
        Set(self, v_x, GetGlobalReal(cam_x) + GetGlobalReal(xMEIO) - 350);
        Set(self, v_y, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO));
    } else if (kind.open) {
        const bool shown = SubmenuOpen();
        Set(self, v_x, shown ? Get(self, v_xstart) : RValue(Arg(-1000).v));
        Set(self, v_y, shown ? Get(self, v_ystart) : RValue(Arg(-1000).v));
    }
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    // The pointer drops the focus of a button it is not over, but only when it was used this step
    // by the player who opened the screen.
    if (!Truthy(GetGlobal(ui_clicou_nesse_step)) && !Truthy(GetGlobal(in_pause_any))) {
        const bool moved = !Equal(mx, Get(self, v_mouse_x_prev)) || !Equal(my, Get(self, v_mouse_y_prev));
        if (Blessing_PointerUsed(self, moved) && Blessing_PointerIsTheOpeners(self)) {
            const bool over = Truthy(Call(self, other, b_point_in_rectangle,
                                          {mx, my, Get(self, v_bbox_left), Get(self, v_bbox_top), Get(self, v_bbox_right),
                                           Get(self, v_bbox_bottom)}));
            if (!over && Equal(GetOn(kControle, v_botao_selecionado), tipo)) {
                SetOn(kControle, v_botao_selecionado, kNone);
                SetGlobal(ui_clicou_nesse_step, true);
            }
        }
    }
    Set(self, v_mouse_x_prev, mx);
    Set(self, v_mouse_y_prev, my);
}

void obj_botao_benzedeira_mouse_enter(CInstance* self, CInstance*)
{
    const RValue tipo = Get(self, v_tipo);
    if (Active(KindOf(tipo))) SetOn(kControle, v_botao_selecionado, tipo);
}

void obj_botao_benzedeira_tap(CInstance* self, CInstance* other)
{
    const RValue tipo = Get(self, v_tipo);
    if (!Active(KindOf(tipo))) return;
    if (!Blessing_PointerIsTheOpeners(self)) return;
    SetOn(kControle, SubmenuOpen() ? v_botao_clicado_submenu : v_botao_selecionado, tipo);
    CallFn(self, other, &acao_do_botao_benzedeira, {tipo});
}

void obj_botao_benzedeira_draw(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_update);
    const RValue tipo = Get(self, v_tipo);
    const Kind& kind = KindOf(tipo);
    const bool open = SubmenuOpen();
    const RValue shown = GetOn(kControle, open ? v_botao_clicado_submenu : v_botao_selecionado);
    const bool highlighted = Equal(tipo, shown);
    CallFn(self, other, &texture_size_set_sprite, {Get(self, highlighted ? v_spr_selecionado : v_spr_normal)});
    if (Equal(tipo, GetOn(kControle, v_botao_selecionado))) CallFn(self, other, &draw_self_selected, {kOutline, 10, 18, 32});
    else Call(self, other, b_draw_self);
    if (kind.label == 0) return;
    const int size = int(GetGlobalReal(ram_texture_size));
    const double scale = size == 0 ? 2 : 1;
    // A submenu entry's label moves left while its category is shown.
    const bool shift = kind.open && Equal(tipo, GetOn(kControle, v_botao_clicado_submenu));
    Call(self, other, b_draw_sprite_ext,
         {kind.label + (size == 0 ? 0 : 1), 1, GetReal(self, v_x) + kind.dx - (shift ? 15 : 0), GetReal(self, v_y) + kind.dy, scale,
          scale, 0, kWhite, 1});
}

}  // namespace game
