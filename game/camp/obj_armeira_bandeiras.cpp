// The gunsmith screen's form flags and form switch. On the first page the day flag (focus 2) opens
// the day form's list and the night flag (focus 3) the night form's; on the second page the switch
// (focus 6) toggles between the two lists and shows the starting weapon of the form it leads to.
// Each element runs its input in the controller's context, and the first element that handles an
// input claims the step (ui_clicou_nesse_step), so one input acts once.
#include "game/camp/Gunsmith.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace armeira_bandeiras {

// Turns pointer hits and key presses on the flags and the switch into focus changes and page
// openings. Each Step enters the controller through With, copies the element into an Element, then
// tests hover, activation and keys in that order, reading the focus again at each test so that an
// earlier move counts. Focus and open page live on the controller; the place used for hit tests is
// the one the last Draw, or Create, left on the element. The switch's two weapon sprites are
// filled at creation and again whenever armeira_switch_definir_armas is called.
Builtin b_event_inherited("event_inherited"), b_draw_self("draw_self"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_point_in_rectangle("point_in_rectangle");
Variable v_x("x"), v_y("y"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_image_index("image_index");
Variable v_image_number("image_number"), v_image_xscale("image_xscale"), v_image_yscale("image_yscale");
OwnVariable v_botao_selecionado("botao_selecionado"), v_segunda_tela_aberta("segunda_tela_aberta");
OwnVariable v_ystart("ystart"), v_botao_id("botao_id");
OwnVariable v_spr_arma_dia("spr_arma_dia"), v_spr_arma_noite("spr_arma_noite"), v_definir_armas("definir_armas");
OwnVariable v_arma_selecionada("arma_selecionada"), v_array_armas("array_armas");

constexpr double kWhite = 16777215;
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kMouse = 5, kNext = 7, kPrevious = 8;
constexpr int kPressed = 1, kReleased = 2;
constexpr int32_t kController = objects::obj_armeira_controle;

// One element's input frame: the controller (c), the element (e) and its copied place and id.
struct Element {
    CInstance* c;
    CInstance* e;
    double x, y, id;
    RValue player;
};

bool Check(const Element& f, int command, int check)
{
    return Truthy(CallFn(f.c, f.e, &comando_check, {f.player, command, check}));
}
bool Pressed(const Element& f, int command) { return Check(f, command, kPressed); }
bool Selected(const Element& f) { return Screens_Is(Get(f.c, v_botao_selecionado), f.id); }
// Moves the focus and claims the step together, so an element that runs later stops at InputOpen.
// The caller itself carries on, because the rules test InputOpen only on entry.
void Select(const Element& f, int id)
{
    Set(f.c, v_botao_selecionado, Gunsmith_Id(id));
    SetGlobal(ui_clicou_nesse_step, true);
}
bool InputOpen() { return !Truthy(GetGlobal(ui_clicou_nesse_step)) && !Truthy(GetGlobal(in_pause_any)); }

// Place, id and player are copied once per step, but the focus is not: Selected asks the
// controller each time, so it sees a Select made one line earlier.
Element Begin(CInstance* c, CInstance* e)
{
    return {c, e, GetReal(e, v_x), GetReal(e, v_y), Real(Get(e, v_botao_id)), GetGlobal(player_interacted)};
}

// The hover rule over the rectangle (x1, y1)-(x2, y2): the mouse's player only, while the mouse is
// in use (moved since the last frame's end, or its button pressed, held or released).
void Hover(const Element& f, double x1, double y1, double x2, double y2)
{
    if (!Screens_Is(CallFn(f.c, f.e, &comando_player_clicked), Real(f.player))) return;
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    if (!Gunsmith_MouseUsed(f.c, f.e, f.player)) return;
    // Leaving the rectangle clears the focus only when this element holds it; without that test
    // the night flag would wipe a focus the day flag had just taken.
    if (CallReal(f.c, f.e, b_point_in_rectangle, {mx, my, x1, y1, x2, y2}) > 0.5) Select(f, int(f.id));
    else if (Selected(f)) Select(f, kGunsmithNone);
}

// Callers run Hover first, so the mouse player's release is judged against a fresh focus: over the
// element it activates, outside it the focus is already gone.
bool Activated(const Element& f) { return Selected(f) && (Pressed(f, kConfirm) || Check(f, kMouse, kReleased)); }

void FlagRules(CInstance* c, CInstance* e)
{
    if (!InputOpen() || !Screens_Is(Get(c, v_segunda_tela_aberta), 0)) return;
    const Element f = Begin(c, e);
    // The hit area is relative to the drawn place: the day flag at (431, 480) answers from x 661
    // to 1331 and y 500 to 1980, and it moves with the flag while the page slides.
    Hover(f, f.x + 230, f.y + 20, f.x + 900, f.y + 1500);
    if (Activated(f)) {
        // The focus is cleared here, so the return below matters: without it the same confirm
        // press would reach the no-focus rule and put the focus back on the day flag.
        Set(c, v_botao_selecionado, Gunsmith_Id(kGunsmithNone));
        // A flag's id doubles as its page number: 2 opens the day form's list and 3 the night
        // form's.
        Gunsmith_OpenPage(c, e, int(f.id));
        SetGlobal(ui_clicou_nesse_step, true);
        return;
    }
    // With nothing focused the first key only wakes the focus, and only the day flag answers, so
    // the two flags do not compete. Returning at once keeps that key from also moving the focus;
    // Down would otherwise select the flag and drop it again.
    if (Screens_Is(Get(c, v_botao_selecionado), kGunsmithNone) && Screens_Is(f.id, kGunsmithDayFlag)) {
        for (int command : {kDown, kUp, kLeft, kRight, kConfirm, kPrevious, kNext}) {
            if (!Pressed(f, command)) continue;
            Select(f, kGunsmithDayFlag);
            return;
        }
    }
    const bool day = Screens_Is(f.id, kGunsmithDayFlag);
    // Sideways the focus runs in a ring: close, day, night, close. Each test asks Selected again,
    // so once the focus has moved the remaining lines do nothing.
    if (Selected(f) && Pressed(f, kDown)) Select(f, kGunsmithNone);
    if (Selected(f) && Pressed(f, kUp)) Select(f, kGunsmithClose);
    if (Selected(f) && (Pressed(f, kRight) || Pressed(f, kNext))) Select(f, day ? kGunsmithNightFlag : kGunsmithClose);
    if (Selected(f) && (Pressed(f, kLeft) || Pressed(f, kPrevious))) Select(f, day ? kGunsmithClose : kGunsmithDayFlag);
}

// The other form's page: 3 from 2, 2 from anything else.
void Toggle(CInstance* c, CInstance* e)
{
    Gunsmith_OpenPage(c, e, Screens_Is(Get(c, v_segunda_tela_aberta), 2) ? 3 : 2);
    SetGlobal(ui_clicou_nesse_step, true);
}

void SwitchRules(CInstance* c, CInstance* e)
{
    if (!InputOpen() || Screens_Is(Get(c, v_segunda_tela_aberta), 0)) return;
    const Element f = Begin(c, e);
    Hover(f, f.x + 80, f.y + 300, f.x + 550, f.y + 700);
    if (Activated(f)) Toggle(c, e);
    if (Selected(f) && Pressed(f, kDown)) Select(f, kGunsmithNone);
    if (Selected(f) && Pressed(f, kUp)) Select(f, kGunsmithClose);
    // The list takes the focus only when it has a card to give it to; with none the switch keeps
    // it, since no element of an empty list answers the keyboard.
    if (Selected(f) && (Pressed(f, kRight) || Pressed(f, kNext))) {
        const RValue cards = GetOn(int(objects::obj_armeira_controle_armas), v_array_armas);
        if (LengthOf(cards) > 0) {
            Select(f, kGunsmithList);
            // Focus and index have to be set together: the list resets its index to -1 while it is
            // not focused, and a card counts as selected only when the index matches it.
            SetOn(int(objects::obj_armeira_controle_armas), v_arma_selecionada, 0.0);
        } else {
            SetGlobal(ui_clicou_nesse_step, true);
        }
    }
    if (Selected(f) && (Pressed(f, kLeft) || Pressed(f, kPrevious))) Select(f, kGunsmithClose);
    // Without a focus, Next and Previous flip the form directly. When the switch held the focus,
    // the lines above have already used those keys to move to the list or the close button, or
    // kept the focus, so this test fails.
    if (Screens_Is(Get(c, v_botao_selecionado), kGunsmithNone) && Pressed(f, kNext)) Toggle(c, e);
    if (Screens_Is(Get(c, v_botao_selecionado), kGunsmithNone) && Pressed(f, kPrevious)) Toggle(c, e);
}

}  // namespace armeira_bandeiras
using namespace armeira_bandeiras;

// The first argument is the day form's weapon and the second the night form's; each is turned into
// its card sprite once here, so Draw does no lookup.
RValue& armeira_switch_definir_armas(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetValue(self, v_spr_arma_dia, CallFn(self, other, &conteudo_armas_get_sprite_carta, {Param(argc, args, 0)}));
    SetValue(self, v_spr_arma_noite, CallFn(self, other, &conteudo_armas_get_sprite_carta, {Param(argc, args, 1)}));
    return result;
}

void obj_armeira_bandeiras_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    // This is a default. Create picks sprite and place from the id, so an instance that is to be
    // the night flag must have its id replaced before Create runs.
    SetValue(self, v_botao_id, Gunsmith_Id(kGunsmithDayFlag));
}

void obj_armeira_bandeiras_create(CInstance* self, CInstance* other)
{
    if (Screens_Is(Get(self, v_botao_id), kGunsmithDayFlag)) {
        CallFn(self, other, &texture_size_init, {int(sprites::spr_armeira_bandeira_dia_2k)});
        Set(self, v_x, 431);
        Set(self, v_y, 480);
        // The day flag starts one fifth into its animation, frame 2 of 10 for example, while the
        // night flag's frame is left alone.
        Set(self, v_image_index, GetReal(self, v_image_number) / 5);
    } else {
        CallFn(self, other, &texture_size_init, {int(sprites::spr_armeira_bandeira_noite_2k)});
        Set(self, v_x, 2011);
        Set(self, v_y, 480);
    }
    // Has to follow the branch above: Draw rebuilds y from this value every frame.
    Set(self, v_ystart, GetReal(self, v_y));
}

void obj_armeira_bandeiras_step(CInstance* self, CInstance* other)
{
    With(self, other, int(kController), [](CInstance* c, CInstance* e) { FlagRules(c, e); });
}

void obj_armeira_bandeiras_draw(CInstance* self, CInstance* other)
{
    // Computed from the fixed ystart rather than added to y, so the offset never accumulates: with
    // the controller at -2560 a flag at 480 is drawn at -2080.
    Set(self, v_y, GetReal(self, v_ystart) + GetRealOn(kController, v_y));
    CallFn(self, other, &texture_size_update);
    Call(self, other, b_draw_self);
    if (Equal(GetOn(kController, v_botao_selecionado), Get(self, v_botao_id)))
        CallFn(self, other, &draw_maozinha_selected, {GetReal(self, v_x) + 770, GetReal(self, v_y) + 310});
}

void obj_armeira_switch_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_botao_id, Gunsmith_Id(kGunsmithSwitch));
    Set(self, v_x, GetGlobalReal(cam_x) - GetGlobalReal(xMEIO) + 150);
    // Starts at the view's bottom edge, which is also where Draw sends the switch while the first
    // page is open.
    Set(self, v_y, GetGlobalReal(cam_y) + GetGlobalReal(yMEIO));
    Set(self, v_image_xscale, 0.9);
    Set(self, v_image_yscale, 0.9);
    CallFn(self, other, &texture_size_init, {int(sprites::spr_armeira_switch_dia_2k)});
    SetValue(self, v_definir_armas, Method(&armeira_switch_definir_armas, self));
    const int32_t player = int32_t(GetGlobalReal(player_interacted));
    // Fills both sprites before the first Draw. The order is animal then human, matching the day
    // and night arguments.
    CallFn(self, other, &armeira_switch_definir_armas, {ElementOf(GetGlobal(arma_inicial_animal), player), ElementOf(GetGlobal(arma_inicial_humano), player)});
}

void obj_armeira_switch_step(CInstance* self, CInstance* other)
{
    With(self, other, int(kController), [](CInstance* c, CInstance* e) { SwitchRules(c, e); });
}

void obj_armeira_switch_draw(CInstance* self, CInstance* other)
{
    const double page = GetRealOn(kController, v_segunda_tela_aberta);
    const bool shown = !Screens_Is(page, 0);
    const double left = GetGlobalReal(cam_x) - GetGlobalReal(xMEIO), cy = GetGlobalReal(cam_y);
    // The target is recomputed from the camera each frame, so the switch eases after a moving
    // view. SwitchRules hit-tests this eased place, not the final one.
    Set(self, v_x, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_x), left + 150, 1.0}));
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), shown ? cy - 32 : cy + GetGlobalReal(yMEIO), 1.0}));
    RValue weapon;
    // Page 2 lists the day form's weapons, so the switch wears its day sprite but carries the
    // night form's weapon, the one a toggle leads to. Page 3 is the mirror of this.
    if (Screens_Is(page, 2)) {
        CallFn(self, other, &texture_size_set_sprite, {int(sprites::spr_armeira_switch_dia_2k)});
        weapon = Get(self, v_spr_arma_noite);
    } else if (Screens_Is(page, 3)) {
        CallFn(self, other, &texture_size_set_sprite, {int(sprites::spr_armeira_switch_noite_2k)});
        weapon = Get(self, v_spr_arma_dia);
    }
    CallFn(self, other, &texture_size_update);
    Call(self, other, b_draw_self);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    if (shown) {
        // Size 0 uses half-size art, so its scale is doubled: 0.5 there against 0.25 otherwise
        // gives the same size on screen.
        const double k = variants::SizeIndex() == 0 ? 2 : 1;
        Call(self, other, b_draw_sprite_ext, {variants::VariantOf(weapon), 0, x + 240, y + 504, 0.25 * k, 0.25 * k, 0, kWhite, 1});
    }
    if (Equal(GetOn(kController, v_botao_selecionado), Get(self, v_botao_id)))
        CallFn(self, other, &draw_maozinha_selected, {x + 440, y + 345});
}

}  // namespace game
