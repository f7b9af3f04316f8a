// The blessing screen's list panel: the three lists of entries (the character's day and night forms
// and the general blessings), one open at a time in a two-column grid inside an off-screen surface
// that scrolls (wheel, drag with inertia and elastic bounds, following the selection), masked to the
// window; hover, clicks and keys select and buy entries; a reset-all button refunds the open list;
// the money shows at the right. Input and drawing run together in the Draw event, in a fixed order.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/camp/BlessingScreen.h"
#include "game/camp/Blessings.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"

namespace game {
namespace painel_bencaos {

Builtin b_instance_create_layer("instance_create_layer"), b_struct_set("struct_set"), b_array_create("array_create");
Builtin b_surface_create("surface_create"), b_surface_exists("surface_exists"), b_surface_free("surface_free");
Builtin b_surface_set_target("surface_set_target"), b_surface_reset_target("surface_reset_target");
Builtin b_draw_surface("draw_surface"), b_draw_clear_alpha("draw_clear_alpha"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_gpu_set_blendmode_ext("gpu_set_blendmode_ext"), b_gpu_set_blendmode("gpu_set_blendmode");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed"), b_draw_text_transformed("draw_text_transformed");
Builtin b_string_width("string_width"), b_string_replace_all("string_replace_all"), b_point_in_rectangle("point_in_rectangle");
Builtin b_mouse_wheel_up("mouse_wheel_up"), b_mouse_wheel_down("mouse_wheel_down");
Variable v_surface_w("surface_w"), v_surface_h("surface_h"), v_surface_x("surface_x"), v_surface_y("surface_y");
Variable v_surface_scroll("surface_scroll"), v_atributos_geral("atributos_geral");
Variable v_atributos_dia("atributos_persongem_dia"), v_atributos_noite("atributos_persongem_noite");
Variable v_bencao_selecionada("bencao_selecionada"), v_mouse_x_prev("mouse_x_prev"), v_mouse_y_prev("mouse_y_prev");
Variable v_txt_id_nome_dia("txt_id_nome_dia"), v_txt_id_nome_noite("txt_id_nome_noite"), v_txt_id_nome_geral("txt_id_nome_geral");
Variable v_scroll_y_min("scroll_y_min"), v_scroll_y_max("scroll_y_max"), v_y_scroll("y_scroll"), v_scroll_vel("scroll_vel");
Variable v_scroll_friction("scroll_friction"), v_scroll_sensibilidade("scroll_sensibilidade");
Variable v_scroll_elasticidade("scroll_elasticidade"), v_scroll_drag_y("scroll_drag_y"), v_scroll_drag_ativo("scroll_drag_ativo");
Variable v_botao_selecionado("botao_selecionado"), v_botao_clicado_submenu("botao_clicado_submenu");
Variable v_submenu_visivel("submenu_visivel"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
Variable v_spr_ui("spr_ui"), v_numero_upgrades("numero_upgrades"), v_atributo_level_atual("atributo_level_atual");
Variable v_txt_id_nome("txt_id_nome"), v_custo_upgrade("custo_upgrade");
// Zero selects the first sprite of each pair and a doubled scale. Other values select the second
// at scale 1, so both cover the same area on the screen.
Global ram_texture_size("ram_texture_size");

namespace k {
const Const ui{"UI"}, geral{"PERSONAGEM_GERAL"}, vazio{""}, dia{"Dia"}, noite{"Noite"}, max{"BENZEDEIRA_ATRIBUTO_MAX"};
const Const atributo{"atributo_relacionado"}, index{"index"}, submenu{"submenu"};
const Const name_day{"{#NAME_DAY}"}, name_night{"{#NAME_NIGHT}"};
}  // namespace k

constexpr int32_t kControle = objects::obj_controle_tela_benzedeira, kEntry = objects::obj_bencao_tela_benzedeira;
constexpr int32_t kPainel = objects::obj_painel_bencaos_tela_benzedeira;
// These codes name what holds the focus, and 0 means nothing does. The codes 5 to 7 serve a second
// time as the value of botao_clicado_submenu, which is why SwitchList can store one number both as
// the open category and as the focus.
constexpr int kDay = 5, kNight = 6, kGeneral = 7, kResetAll = 8, kList = 9, kSubClose = 10;
constexpr double kText = 987415, kOutline = 3774599, kWindow = 16776960, kWhite = 16777215;
constexpr int kTitleFont = 4, kTextFont = 3;
// Cards are laid out 335 apart, while the scroll bounds and the follow targets count 340 a row.
// Two columns of 1100 fill the 2200 width of the surface.
constexpr double kRowPitch = 335, kScrollRow = 340, kColumnPitch = 1100;
// Sprite pairs [1k, 2k].
constexpr int kTrack[] = {1082, 1083}, kPipOn[] = {1076, 1077}, kPipOff[] = {1078, 1079}, kMarker[] = {1086, 1087};
constexpr int kBuy[] = {1074, 1075}, kWindowArt[] = {1092, 1093}, kResetArt[] = {1096, 1097};
constexpr int kMoneyPanel[] = {1090, 1091}, kMoneyIcon[] = {1088, 1089}, kOrnament[] = {1094, 1095};
constexpr double kMoneyX = 2568, kMoneyY = 650;

// The pips' x offsets by the number of levels (1 to 5).
const double kPips[5][5] = {{503}, {385, 617}, {339, 503, 667}, {323, 443, 563, 683}, {270, 386, 502, 618, 734}};

// The scroll variables each hold an array with one element per list, so reads and writes name a
// slot as well as a variable. The slot order is the one OpenOf gives.
double At(CInstance* self, const Variable& var, int32_t slot) { return Real(ElementOf(Get(self, var), slot)); }
void Put(CInstance* self, const Variable& var, int32_t slot, const Arg& value) { StoreElement(Get(self, var), slot, value); }
double Lerp(CInstance* self, double from, double to, double time)
{
    return Real(CallFn(self, nullptr, &lerp_delta_time, {from, to, time}));
}

// One flag lets a single handler act per step. A handler that acts calls Consume, and the handlers
// that start later in the same Draw see the flag here and return. The flag is tested only on
// entry, so a handler already running goes on through its remaining tests.
bool InputBlocked() { return Truthy(GetGlobal(ui_clicou_nesse_step)) || Truthy(GetGlobal(in_pause_any)); }
void Consume() { SetGlobal(ui_clicou_nesse_step, true); }
// The focus lives in the screen's controller rather than in the panel, so the submenu entries and
// this panel share one value.
double Focus() { return GetRealOn(kControle, v_botao_selecionado); }
void SetFocus(double code) { SetOn(kControle, v_botao_selecionado, code); }

// The category after a list switch (7 next, 8 previous), and the focus on its submenu entry.
void SwitchList(CInstance* self, bool next)
{
    const double shown = GetRealOn(kControle, v_botao_clicado_submenu);
    double to = shown;
    // Next goes day, night, general and back to day; previous goes the other way round. From day,
    // 5, next gives 6 and previous gives 7. A shown value outside the three stays as it is.
    if (Screens_Is(shown, kDay)) to = next ? kNight : kGeneral;
    else if (Screens_Is(shown, kNight)) to = next ? kGeneral : kDay;
    else if (Screens_Is(shown, kGeneral)) to = next ? kDay : kNight;
    SetOn(kControle, v_botao_clicado_submenu, to);
    SetFocus(to);
    // The selection is an index into the list that was open, so it must not carry over to the new
    // one, which may be shorter.
    Set(self, v_bencao_selecionada, -1);
}

// The open list, its heading and its slot by the shown category.
struct Open {
    RValue list;
    RValue heading;
    // Index into the scroll arrays: 0 day, 1 night, 2 general. Create fills the bounds through its
    // lists array in this same order, so the two must change together.
    int32_t slot;
};
Open OpenOf(CInstance* self)
{
    const double shown = GetRealOn(kControle, v_botao_clicado_submenu);
    if (Screens_Is(shown, kDay)) return {Get(self, v_atributos_dia), Get(self, v_txt_id_nome_dia), 0};
    if (Screens_Is(shown, kNight)) return {Get(self, v_atributos_noite), Get(self, v_txt_id_nome_noite), 1};
    if (Screens_Is(shown, kGeneral)) return {Get(self, v_atributos_geral), Get(self, v_txt_id_nome_geral), 2};
    // With no category shown, callers still get an array of length 0, an empty heading and a valid
    // slot, so their loops and slot reads need no special case.
    RValue empty = Call(self, nullptr, b_array_create, {0});
    return {empty, RValue(Arg(k::vazio).v), 0};
}

// Builds the fields first and hands them to the creation call, so that the entry has them when its
// own Create runs. A negative index leaves the index field out altogether, which is how the day
// and night entries are made; the general ones carry their position in the list.
RValue NewEntry(CInstance* self, int atributo, int index, int submenu)
{
    RValue fields;
    VM_NewStruct(&fields);
    Call(self, nullptr, b_struct_set, {fields, k::atributo, atributo});
    if (index >= 0) Call(self, nullptr, b_struct_set, {fields, k::index, index});
    RValue code;
    RValue_SetInt64(&code, submenu);
    Call(self, nullptr, b_struct_set, {fields, k::submenu, code});
    return Call(self, nullptr, b_instance_create_layer, {GetGlobal(cam_x), GetGlobal(cam_y), k::ui, kEntry, fields});
}
void Append(CInstance* self, const Variable& list, const RValue& entry)
{
    const RValue array = Get(self, list);
    // Storing at the current length grows the array by one, so entries keep the order in which
    // they were appended.
    StoreElement(array, LengthOf(array), entry);
}

int Size() { return GetGlobalReal(ram_texture_size) == 0 ? 0 : 1; }
double Scale() { return Size() == 0 ? 2 : 1; }
void Sprite(CInstance* self, const int pair[2], int frame, double x, double y, double colour = kWhite)
{
    Call(self, nullptr, b_draw_sprite_ext, {pair[Size()], frame, x, y, Scale(), Scale(), 0, colour, 1});
}
// Texts may hold placeholders for the names of the two forms. The second replacement works on the
// result of the first, so a text may hold both.
RValue WithNames(CInstance* self, const RValue& text)
{
    RValue out = Call(self, nullptr, b_string_replace_all, {text, k::name_day, CallFn(self, nullptr, &txt, {Get(self, v_txt_id_nome_dia)})});
    return Call(self, nullptr, b_string_replace_all, {out, k::name_night, CallFn(self, nullptr, &txt, {Get(self, v_txt_id_nome_noite)})});
}

// One entry's card, levels, texts and buy button in the surface at its cell (cx, cy).
void DrawEntry(CInstance* self, CInstance* entry, int32_t i, double cx, double cy)
{
    const int size = Size();
    const double s = Scale();
    const RValue cards = Get(entry, v_spr_ui);
    Call(self, nullptr, b_draw_sprite_ext, {ElementOf(cards, size), 0, cx, cy + 20, s, s, 0, kWhite, 1});
    Sprite(self, kTrack, 0, cx + 247, cy + 243);
    const int levels = int(GetReal(entry, v_numero_upgrades));
    const double level = GetReal(entry, v_atributo_level_atual);
    // The offset table has rows for 1 to 5 levels only; this test keeps other counts from reading
    // outside it, and such an entry shows no pips.
    if (levels >= 1 && levels <= 5)
        for (int j = 0; j < levels; ++j) {
            // Pips below the level are lit, and the marker sits on the next one to buy. With 4
            // levels and level 2, pips 0 and 1 are lit, 2 and 3 are not, and the marker is drawn
            // at cx + 563 + 11. At the full level j never equals the level, so there is no marker.
            Sprite(self, j >= level ? kPipOff : kPipOn, 0, cx + kPips[levels - 1][j], cy + 222);
            if (Screens_Is(level, j)) Sprite(self, kMarker, 0, cx + kPips[levels - 1][j] + 11, cy + 235);
        }
    CallFn(self, nullptr, &draw_set_text, {kTitleFont, 0, 0, kText});
    const RValue title = WithNames(self, CallFn(self, nullptr, &txt, {Get(entry, v_txt_id_nome)}));
    CallFn(self, nullptr, &draw_text_stretched, {cx + 270, cy, title, 782, 77});
    CallFn(self, nullptr, &draw_set_text, {kTextFont, 0, 0, kText});
    const RValue description = WithNames(self, CallFn(entry, nullptr, &obj_bencao_get_descricao));
    Call(self, nullptr, b_draw_text_ext_transformed, {cx + 270, cy + 77, description, 140, 1742.857142857143, 0.35, 0.35, 0});
    const double price = GetReal(entry, v_custo_upgrade);
    const bool top = !(level < levels);
    // Frame 1 shows a price the player cannot pay. An entry at its top level keeps frame 0
    // whatever the money, since its button carries the maximum label and not a price.
    const int frame = (GetGlobalReal(reis) < price && !top) ? 1 : 0;
    // The button's place in the cell is worked out again in EntryInput; move both together, or the
    // pointer will hit beside the picture.
    const double bx = cx + 850, by = cy + 180;
    if (Screens_Is(Get(self, v_bencao_selecionada), i))
        CallFn(self, nullptr, &draw_sprite_ext_selected, {kBuy[size], frame, bx, by, s, s, 0, kWhite, 1, kOutline, 10, 18});
    Sprite(self, kBuy, frame, bx, by);
    CallFn(self, nullptr, &draw_set_text, {kTitleFont, 1, 1, kText});
    const RValue label = top ? CallFn(self, nullptr, &txt, {k::max}) : CallFn(self, nullptr, &numero_encurtado, {price});
    CallFn(self, nullptr, &draw_text_stretched, {bx + 105, by + 70, label, 144, 60});
}

// The input rules of entry i of a list of n at its cell (cx, cy).
void EntryInput(CInstance* self, CInstance* entry, int32_t i, int32_t n, double cx, double cy, bool mouseUsed)
{
    // Entries are handled in list order within one frame, so this test stops a press from running
    // down the list. Down on entry 0 selects entry 2, whose turn comes later in the same loop;
    // without the flag it would read the same press and pass the selection on to entry 4.
    if (InputBlocked()) return;
    // Both lambdas read the current state at each call, so a block below sees what an earlier
    // block has just changed. A pointer release can therefore select an entry and buy it in one
    // pass.
    auto selected = [&] { return Screens_Is(Get(self, v_bencao_selecionada), i); };
    auto focused = [] { return Screens_Is(Focus(), kList); };
    if (Blessing_PointerIsTheOpeners(self) && mouseUsed) {
        const double bx = cx + 850, by = cy + 180;
        // The card is drawn in the surface's own coordinates, so the pointer is brought into them
        // by taking off the surface's place on the screen.
        const double mx = Real(GetBuiltinGlobal(v_mouse_x)) - GetReal(self, v_surface_x);
        const double my = Real(GetBuiltinGlobal(v_mouse_y)) - GetReal(self, v_surface_y);
        if (Truthy(Call(self, nullptr, b_point_in_rectangle, {mx, my, bx, by - 50, bx + 220, by + 130}))) {
            SetFocus(kList);
            Set(self, v_bencao_selecionada, i);
            Consume();
        } else if (focused() && selected()) {
            // Only the entry that holds the selection clears it when the pointer is off its
            // button; the others leave it alone.
            SetFocus(0);
            Set(self, v_bencao_selecionada, -1);
            Consume();
        }
    }
    if (focused() && selected() && (Blessing_Command(self, kCmdConfirm, kPressed) || Blessing_Command(self, kCmdPointer, kReleased))) {
        CallFn(entry, nullptr, &obj_bencao_upgradear);
        Consume();
    }
    // Holds a move inside the list. With 5 entries, down from 3 asks for 5 and gets 4, the last
    // one, and down from 4 stays on 4.
    auto clampTo = [&](int32_t v) { return std::min(std::max(v, 0), n - 1); };
    if (focused() && selected() && Blessing_Command(self, kCmdDown, kPressed)) {
        Set(self, v_bencao_selecionada, clampTo(i + 2));
        Consume();
    }
    if (focused() && selected() && Blessing_Command(self, kCmdUp, kPressed)) {
        Set(self, v_bencao_selecionada, i - 2);
        // Entries 0 and 1 form the top row, so going up from either leaves the list for the
        // reset-all button above it.
        if (i - 2 < 0) {
            Set(self, v_bencao_selecionada, -1);
            SetFocus(kResetAll);
        }
        Consume();
    }
    if (focused() && selected() && Blessing_Command(self, kCmdRight, kPressed)) {
        Set(self, v_bencao_selecionada, clampTo(i + 1));
        Consume();
    }
    if (focused() && selected() && Blessing_Command(self, kCmdLeft, kPressed)) {
        // Odd indices are the right column and step to their left neighbour. Even ones are at the
        // left edge, so the focus goes out to the submenu entry of the open category.
        if (i % 2 == 1) Set(self, v_bencao_selecionada, clampTo(i - 1));
        else {
            SetFocus(GetRealOn(kControle, v_botao_clicado_submenu));
            Set(self, v_bencao_selecionada, -1);
        }
        Consume();
    }
    // After a switch the focus is the category's code and no longer the list, so the second pass
    // of this loop cannot switch back in the same step.
    for (bool next : {true, false})
        if (focused() && selected() && Blessing_Command(self, next ? kCmdNext : kCmdPrevious, kPressed)) {
            SwitchList(self, next);
            Consume();
        }
}

// The reset-all button's input; w is the heading's drawn width, which places the button.
void ResetAllInput(CInstance* self, const RValue& list, double w, bool mouseUsed)
{
    // This runs after the entries, and the flag matters here too: up from entry 0 has just moved
    // the focus to this button, and the same press must not be taken as a second move.
    if (InputBlocked()) return;
    const int32_t n = LengthOf(list);
    if (Blessing_PointerIsTheOpeners(self) && mouseUsed) {
        // The hit area lies inside the picture drawn at (rx, ry) in Draw: x1 is rx + 40 and y1 is
        // ry + 100, because ry is the surface's top less 265. A change to the button's place has
        // to be made in both.
        const double x1 = GetReal(self, v_surface_x) + 50 + w + 40, y1 = GetReal(self, v_surface_y) - 25 - 140;
        if (Truthy(Call(self, nullptr, b_point_in_rectangle,
                        {GetBuiltinGlobal(v_mouse_x), GetBuiltinGlobal(v_mouse_y), x1, y1, x1 + 200, y1 + 150}))) {
            SetFocus(kResetAll);
            Set(self, v_bencao_selecionada, -1);
            Consume();
        } else if (Screens_Is(Focus(), kResetAll)) {
            SetFocus(0);
            Consume();
        }
    }
    auto on = [] { return Screens_Is(Focus(), kResetAll); };
    if (on() && (Blessing_Command(self, kCmdConfirm, kPressed) || Blessing_Command(self, kCmdPointer, kReleased))) {
        // Covers the open list only; entries of the other two categories keep their levels.
        for (int32_t i = 0; i < n; ++i)
            With(self, nullptr, ElementOf(list, i), [](CInstance* e, CInstance*) { CallFn(e, nullptr, &obj_bencao_reset); });
        Consume();
    }
    // Down and right enter the list at its first entry or the one beside it, as far as the list
    // reaches; an empty list keeps the focus here.
    for (int command : {kCmdDown, kCmdRight}) {
        if (!on() || !Blessing_Command(self, command, kPressed)) continue;
        if (n > 0) {
            SetFocus(kList);
            // For a list of one entry, right asks for index 1 and the bound n - 1 brings it to 0.
            Set(self, v_bencao_selecionada, std::min(command == kCmdDown ? 0 : 1, n - 1));
        }
        Consume();
    }
    // Nothing lies above the button, so the press is used up without moving the focus.
    if (on() && Blessing_Command(self, kCmdUp, kPressed)) Consume();
    if (on() && Blessing_Command(self, kCmdLeft, kPressed)) {
        SetFocus(kSubClose);
        Consume();
    }
    for (bool next : {true, false})
        if (on() && Blessing_Command(self, next ? kCmdNext : kCmdPrevious, kPressed)) {
            SwitchList(self, next);
            Consume();
        }
}

// Holds slot k at its top with no drag.
void Rest(CInstance* self, int32_t k)
{
    Put(self, v_y_scroll, k, At(self, v_scroll_y_min, k));
    Put(self, v_scroll_drag_y, k, 0);
    Put(self, v_scroll_drag_ativo, k, false);
}

// The wheel, the drag and the inertia of the open slot s, with its elastic bounds.
void Scroll(CInstance* self, int32_t s, bool inside)
{
    // The scroll value is how far the content has moved up: Draw starts the first row at its
    // negative. The steps run in the order wheel, press, hold, release, inertia, so a release
    // starts its glide in the same step.
    const double lo = At(self, v_scroll_y_min, s), hi = At(self, v_scroll_y_max, s);
    const double sens = GetReal(self, v_scroll_sensibilidade), elastic = GetReal(self, v_scroll_elasticidade);
    const RValue my = GetBuiltinGlobal(v_mouse_y);
    for (bool up : {true, false})
        if (inside && Blessing_PointerIsTheOpeners(self) && Truthy(Call(self, nullptr, up ? b_mouse_wheel_up : b_mouse_wheel_down))) {
            // The wheel moves 50 pixels times the sensitivity and is cut off hard at the bounds,
            // unlike the drag and the glide, which ease back to them.
            const double v = At(self, v_y_scroll, s) + (up ? -50 : 50) * sens;
            Put(self, v_y_scroll, s, std::min(hi, std::max(lo, v)));
        }
    // A drag must begin inside the window, but holding and releasing do not test for that, so it
    // goes on when the pointer leaves the window. Zeroing the speed stops a glide still under way.
    if (inside && Blessing_Command(self, kCmdPointer, kPressed)) {
        Put(self, v_scroll_drag_ativo, s, true);
        Put(self, v_scroll_drag_y, s, my);
        Put(self, v_scroll_vel, s, 0);
    }
    if (Truthy(ElementOf(Get(self, v_scroll_drag_ativo), s)) && Blessing_Command(self, kCmdPointer, kHeld)) {
        // The pointer's travel since the last step is subtracted: moving from 500 to 530 at
        // sensitivity 1 takes the scroll from 200 to 170, and the cards follow the pointer 30
        // pixels down. Past a bound, the value is first eased toward that bound, which gives the
        // pull its resistance.
        const double d = (Real(my) - At(self, v_scroll_drag_y, s)) * sens;
        Put(self, v_scroll_drag_y, s, my);
        double y = At(self, v_y_scroll, s);
        if (y - d < lo) y = Lerp(self, y, lo, elastic);
        else if (y - d > hi) y = Lerp(self, y, hi, elastic);
        Put(self, v_y_scroll, s, y - d);
    }
    if (Truthy(ElementOf(Get(self, v_scroll_drag_ativo), s)) && Blessing_Command(self, kCmdPointer, kReleased)) {
        Put(self, v_scroll_drag_ativo, s, false);
        // The last stretch of pointer travel becomes the glide's speed, with its sign turned as in
        // the drag.
        Put(self, v_scroll_vel, s, -(Real(my) - At(self, v_scroll_drag_y, s)));
    }
    // While the list is held, the pointer alone moves it; the glide and the return to the bounds
    // wait for the release.
    if (Truthy(ElementOf(Get(self, v_scroll_drag_ativo), s))) return;
    double y = At(self, v_y_scroll, s) + At(self, v_scroll_vel, s);
    // The speed shrinks by the friction factor each step: at 0.85 a speed of 30 becomes 25.5, then
    // 21.675, and falls under the 0.1 cut-off below after 36 steps.
    double vel = At(self, v_scroll_vel, s) * GetReal(self, v_scroll_friction);
    if (y < lo) {
        y = Lerp(self, y, lo, elastic);
        vel = 0;
    }
    if (y > hi) {
        y = Lerp(self, y, hi, elastic);
        vel = 0;
    }
    if (std::fabs(vel) < 0.1) vel = 0;
    Put(self, v_y_scroll, s, y);
    Put(self, v_scroll_vel, s, vel);
}

}  // namespace painel_bencaos
using namespace painel_bencaos;

RValue BlessingPanel_OpenList(CInstance* self)
{
    // Stays as the answer when no panel instance exists, because the block below then never runs;
    // callers get an empty list.
    RValue list = Call(self, nullptr, b_array_create, {0});
    With(self, nullptr, kPainel, [&](CInstance* panel, CInstance*) { list = OpenOf(panel).list; });
    return list;
}
int32_t BlessingPanel_OpenCount(CInstance* self) { return LengthOf(BlessingPanel_OpenList(self)); }

void obj_painel_bencaos_tela_benzedeira_create(CInstance* self, CInstance* other)
{
    Set(self, v_surface_w, 2200);
    Set(self, v_surface_h, 1100);
    Set(self, v_surface_x, 820);
    Set(self, v_surface_y, 847);
    SetValue(self, v_surface_scroll, Call(self, other, b_surface_create, {2200, 1100}));
    for (const Variable* list : {&v_atributos_geral, &v_atributos_dia, &v_atributos_noite})
        SetValue(self, *list, Call(self, other, b_array_create, {0}));
    Set(self, v_bencao_selecionada, -1);
    // Starting from the present position keeps the first Draw from taking the pointer as moved.
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    SetValue(self, v_txt_id_nome_dia, CallFn(self, other, &conteudo_personagens_jogaveis_get_txt_id_nome_dia, {Blessing_Character()}));
    SetValue(self, v_txt_id_nome_noite, CallFn(self, other, &conteudo_personagens_jogaveis_get_txt_id_nome_noite, {Blessing_Character()}));
    SetValue(self, v_txt_id_nome_geral, k::geral);
    // The general blessing 12 is left off this screen: only 0 to 11 are listed.
    for (int i = 0; i < 12; ++i)
        if (Truthy(CallFn(self, other, &benzedeira_check_upgradar_atributo_geral, {i})))
            Append(self, v_atributos_geral, NewEntry(self, i, LengthOf(Get(self, v_atributos_geral)), kGeneral));
    // Character blessings are numbered from 1 to 12, unlike the general ones, which start at 0.
    // One number can yield a day entry, a night entry, both or neither.
    for (int i = 1; i <= 12; ++i) {
        if (Truthy(CallFn(self, other, &benzedeira_check_upgradar_atributo_personagem, {Blessing_Character(), i, k::dia})))
            Append(self, v_atributos_dia, NewEntry(self, i, -1, kDay));
        if (Truthy(CallFn(self, other, &benzedeira_check_upgradar_atributo_personagem, {Blessing_Character(), i, k::noite})))
            Append(self, v_atributos_noite, NewEntry(self, i, -1, kNight));
    }
    const Variable* lists[] = {&v_atributos_dia, &v_atributos_noite, &v_atributos_geral};
    for (const Variable* array : {&v_scroll_y_min, &v_scroll_y_max, &v_y_scroll, &v_scroll_vel, &v_scroll_drag_y, &v_scroll_drag_ativo})
        SetValue(self, *array, Call(self, other, b_array_create, {3, 0}));
    for (int32_t k = 0; k < 3; ++k) {
        Put(self, v_scroll_y_min, k, -25);
        // The lists must be filled before this, as the bound comes from their length. Three rows
        // count as visible: 12 entries make 6 rows and a bound of 3 * 340 = 1020, and 7 entries
        // make 4 rows and a bound of 340.
        Put(self, v_scroll_y_max, k, (std::ceil(LengthOf(Get(self, *lists[k])) * 0.5) - 3) * kScrollRow);
        Put(self, v_y_scroll, k, -25);
        Put(self, v_scroll_drag_ativo, k, false);
    }
    Set(self, v_scroll_friction, 0.85);
    Set(self, v_scroll_sensibilidade, 1);
    Set(self, v_scroll_elasticidade, 0.5);
}

void obj_painel_bencaos_tela_benzedeira_draw(CInstance* self, CInstance* other)
{
    // With the submenu hidden there is neither input nor drawing, and putting the slots back means
    // that a list shows from its top when it is opened again.
    if (!Truthy(GetOn(kControle, v_submenu_visivel))) {
        for (int32_t k = 0; k < 3; ++k) Rest(self, k);
        return;
    }
    const Open open = OpenOf(self);
    const int32_t s = open.slot, n = LengthOf(open.list);
    // The closed lists are reset on each frame, so switching to one starts it at its top.
    for (int32_t k = 0; k < 3; ++k)
        if (k != s) Rest(self, k);
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    const double sx = GetReal(self, v_surface_x), sy = GetReal(self, v_surface_y);
    const double sw = GetReal(self, v_surface_w), sh = GetReal(self, v_surface_h);
    const bool inside = Truthy(Call(self, other, b_point_in_rectangle, {mx, my, sx, sy, sx + sw, sy + sh}));
    // Scrolling comes before the cards are placed, so that this frame already shows the new
    // position.
    Scroll(self, s, inside);
    // The comparison has to come before the previous position is overwritten below.
    const bool moved = !Equal(mx, Get(self, v_mouse_x_prev)) || !Equal(my, Get(self, v_mouse_y_prev));
    const bool mouseUsed = Blessing_PointerUsed(self, moved);
    Set(self, v_mouse_x_prev, mx);
    Set(self, v_mouse_y_prev, my);

    // The system may discard a surface at any time, for example when the graphics device is lost,
    // so its existence is tested before each use and a new one is made at the same size.
    if (!Truthy(Call(self, other, b_surface_exists, {Get(self, v_surface_scroll)}))) {
        Call(self, other, b_surface_free, {Get(self, v_surface_scroll)});
        SetValue(self, v_surface_scroll, Call(self, other, b_surface_create, {sw, sh}));
    }
    Call(self, other, b_surface_set_target, {Get(self, v_surface_scroll)});
    Call(self, other, b_draw_clear_alpha, {0, 0});
    // At rest the scroll is -25, which leaves a gap of 25 pixels above the first row.
    double cx = 0, cy = -At(self, v_y_scroll, s);
    const double elastic = GetReal(self, v_scroll_elasticidade);
    for (int32_t i = 0; i < n; ++i) {
        With(self, other, ElementOf(open.list, i), [&](CInstance* entry, CInstance*) {
            DrawEntry(self, entry, i, cx, cy);
            EntryInput(self, entry, i, n, cx, cy, mouseUsed);
        });
        if (Screens_Is(Get(self, v_bencao_selecionada), i)) {
            bool follow = false;
            double target = 0;
            // Brings a selected card that is too near an edge back into view. Near the top, entry
            // 0 aims for max(0 - 60, -25) = -25. Near the bottom, from cy 700 on, entry 8 in row 4
            // aims for 2 * 340 + 60 = 740. The scroll eases toward the target over several frames,
            // and the change shows from the next frame, as cy is already set for this one.
            if (cy < 60) {
                target = std::max(std::floor(i / 2.0) * kScrollRow - 60, At(self, v_scroll_y_min, s));
                follow = true;
            } else if (cy >= sh - kScrollRow - 60) {
                target = (std::floor(i / 2.0) - 2) * kScrollRow + 60;
                follow = true;
            }
            if (follow) Put(self, v_y_scroll, s, Lerp(self, At(self, v_y_scroll, s), target, elastic));
        }
        cx += kColumnPitch;
        if (cx >= 2200) {
            cx = 0;
            cy += kRowPitch;
        }
    }
    // The window's mask keeps the list only where the window is; its frame goes over the list and
    // again over the screen.
    const double s2 = Scale();
    // The special blend mode is for the mask alone and must follow the last card. Mode 0 comes
    // back before the frame is drawn, or the frame would act as a mask too.
    Call(self, other, b_gpu_set_blendmode_ext, {1, 5});
    Call(self, other, b_draw_sprite_ext, {kWindowArt[Size()], 1, -43, -847, s2, s2, 0, kWindow, 1});
    Call(self, other, b_gpu_set_blendmode, {0});
    Call(self, other, b_draw_sprite_ext, {kWindowArt[Size()], 2, -43, -847, s2, s2, 0, kWindow, 1});
    // From here on, coordinates are those of the screen again. The surface cannot be drawn while
    // it is still the target.
    Call(self, other, b_surface_reset_target);
    Call(self, other, b_draw_surface, {Get(self, v_surface_scroll), sx, sy});
    Call(self, other, b_draw_sprite_ext, {kWindowArt[Size()], 2, sx - 43, sy - 847, s2, s2, 0, kWindow, 1});

    CallFn(self, other, &draw_set_text, {kTitleFont, 0, 2, kText});
    const RValue heading = CallFn(self, other, &txt, {open.heading});
    Call(self, other, b_draw_text_transformed, {sx, sy - 25, heading, 0.4, 0.4, 0});
    // The width is measured in the font set just above and comes unscaled, so it takes the same
    // 0.4 as the drawn text. A heading measured at 1000 gives 400 and puts the reset button at x =
    // 820 + 50 + 400 = 1270.
    const double w = CallReal(self, other, b_string_width, {heading}) * 0.4;
    const double rx = sx + 50 + w, ry = sy - 265;
    if (Screens_Is(Focus(), kResetAll))
        CallFn(self, other, &draw_sprite_ext_selected, {kResetArt[Size()], 1, rx, ry, s2, s2, 0, kWhite, 1, kOutline, 10, 18});
    else Sprite(self, kResetArt, 1, rx, ry);
    ResetAllInput(self, open.list, w, mouseUsed);

    Sprite(self, kMoneyPanel, 0, kMoneyX, kMoneyY);
    Sprite(self, kMoneyIcon, 0, kMoneyX + 19, kMoneyY + 33);
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, kText});
    CallFn(self, other, &draw_text_stretched,
           {kMoneyX + 255, kMoneyY + 80, CallFn(self, other, &numero_encurtado, {GetGlobal(reis)}), 220, 100});
    Sprite(self, kOrnament, 0, 2900, 608);
}

// The list's surface is the panel's alone: it goes with the panel (about 9.7 MB per visit).
void obj_painel_bencaos_tela_benzedeira_cleanup(CInstance* self, CInstance* other)
{
    const RValue surface = Get(self, v_surface_scroll);
    // The surface may already have been lost by now, hence the test before it is freed.
    if (Truthy(Call(self, other, b_surface_exists, {surface}))) Call(self, other, b_surface_free, {surface});
}

}  // namespace game
