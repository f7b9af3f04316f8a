// The expedition launcher: the slingshot in the camp leads to the launcher's room, where a board
// slides down over the view with the current map, four difficulties with their effects in percent,
// a start button and a back arrow. The panel has no Step: drawing and input run together in its
// Draw, in a fixed order, once per frame.
#include <cmath>
#include <cstdio>
#include <string>

#include "game/camp/Camp.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"
#include "game/presentation/Outline.h"
#include "runner/value/ValueConvert.h"

namespace game {
namespace badogue {

Builtin b_event_inherited("event_inherited"), b_room_goto("room_goto"), b_instance_destroy("instance_destroy");
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_animcurve_channel_evaluate("animcurve_channel_evaluate");
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_draw_set_colour("draw_set_colour"), b_draw_rectangle("draw_rectangle");
Builtin b_draw_text_transformed("draw_text_transformed"), b_point_in_rectangle("point_in_rectangle");
Builtin b_point_in_circle("point_in_circle"), b_string_format("string_format"), b_string_replace_all("string_replace_all");
Builtin b_new_array("@@NewVXLArray@@");
Variable v_depth("depth"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
Global ram_texture_size("ram_texture_size");
OwnVariable v_interact_action("interact_action"), v_evolucao_painel("evolucao_painel"), v_painel_y("painel_y");
OwnVariable v_subetapa("subetapa"), v_botao_selecionado("botao_selecionado"), v_mouse_x_prev("mouse_x_prev");
OwnVariable v_mouse_y_prev("mouse_y_prev"), v_spr_anim_mapa("spr_anim_mapa");

namespace k {
const Const badogue{"spr_acamp_badogue"}, caatinga{"MAPA_CAATINGA"}, canudos{"MAPA_CANUDOS"};
const Const iniciar{"BT_INICIAR_PELEJA"};
const Const labels[] = {Const("DIFICULDADE_DE_BOA"), Const("DIFICULDADE_NO_GRAU"), Const("DIFICULDADE_BARRIL"),
                        Const("DIFICULDADE_BARRIL_DOBRADO")};
const Const placeholders[] = {Const("{#I}"), Const("{#C}"), Const("{#V}"), Const("{#R}")};
}  // namespace k

constexpr double kCream = 13626879, kBrown = 987415, kWhite = 16777215, kSlideRate = 0.0000005;
constexpr int kTitleFont = 4, kTextFont = 3;
constexpr int kNone = 0, kBack = 1, kStart = 2, kFirstDifficulty = 3;
// Sprite pairs [1k, 2k]: background, map picture, difficulty board, notes board, back arrow.
constexpr int kBackground[] = {211, 213}, kMap[] = {207, 208}, kBoard[] = {218, 219}, kNotes[] = {205, 206}, kArrow[] = {209, 210};
// Commands of comando_check, and its checks.
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kMouse = 5, kExtraR = 7, kExtraL = 8;
constexpr int kHeld = 0, kPressed = 1, kReleased = 2;


// A button's pointer area (a rectangle or a circle) and where the hand points at it, relative to
// the frame origin (ox) and to the board (py) or the frame (oy).
struct Button {
    int id;
    bool circle, onBoard;
    double x, y, w, h;  // rectangle x, y, width, height; circle centre x, y and radius w
    double handX, handY;
};
const Button kBackButton{kBack, true, true, 550, 650, 80, 0, 593, 657};
const Button kStartButton{kStart, true, false, 2405, 1785, 150, 0, 2565, 1800};
const Button kDifficultyButtons[] = {
    {3, false, true, 1658, 667, 967, 124, 2585, 760},
    {4, false, true, 1658, 796, 967, 115, 2585, 872},
    {5, false, true, 1658, 917, 967, 115, 2585, 992},
    {6, false, true, 1658, 1040, 967, 122, 2585, 1097},
};
const double kLabelY[] = {735, 855, 970, 1080};

// What one frame of the panel works with.
struct Frame {
    CInstance* self;
    CInstance* other;
    double ox, oy, py, s;
    double handX, handY;
    bool pointerActive;
    RValue player;
};

bool Check(Frame& f, int command, int check) { return Truthy(CallFn(f.self, f.other, &comando_check, {f.player, command, check})); }
double Selected(const Frame& f) { return GetReal(f.self, v_botao_selecionado); }
void Select(Frame& f, double id)
{
    Set(f.self, v_botao_selecionado, id);
    SetGlobal(ui_clicou_nesse_step, true);
}
void HideHand(Frame& f)
{
    f.handX -= 10000;
    f.handY -= 10000;
}

bool PointerOver(Frame& f, const Button& b)
{
    const double mx = Real(GetBuiltinGlobal(v_mouse_x)), my = Real(GetBuiltinGlobal(v_mouse_y));
    const double x = f.ox + b.x, y = (b.onBoard ? f.py : f.oy) + b.y;
    if (b.circle) return CallReal(f.self, f.other, b_point_in_circle, {mx, my, x, y, b.w}) > 0.5;
    return CallReal(f.self, f.other, b_point_in_rectangle, {mx, my, x, y, x + b.w, y + b.h}) > 0.5;
}

}  // namespace badogue

int Camp_LauncherNavigation(int selected, int command)
{
    using namespace badogue;
    // Rows: the selected button; columns: down, up, right, left, 7, 8 (0: no change).
    static const int table[7][6] = {
        {0, 0, 0, 0, 0, 0}, {3, 2, 3, 0, 2, 2}, {0, 6, 0, 1, 0, 0}, {4, 1, 2, 1, 2, 1},
        {5, 3, 2, 1, 2, 1}, {6, 4, 2, 1, 2, 1}, {2, 5, 2, 1, 2, 1},
    };
    static const int columns[] = {kDown, kUp, kRight, kLeft, kExtraR, kExtraL};
    if (selected < 0 || selected > 6) return 0;
    for (int c = 0; c < 6; ++c)
        if (columns[c] == command) return table[selected][c];
    return 0;
}

namespace badogue {

void Activate(Frame& f, const Button& b)
{
    if (b.id >= kFirstDifficulty) {
        SetGlobal(dificuldade_atual, b.id - kFirstDifficulty);
        SetGlobal(ui_clicou_nesse_step, true);
    } else if (b.id == kStart) {
        CallFn(f.self, f.other, &peleja_start, {RValue(), RValue()});
        Set(f.self, v_subetapa, 1);
        SetGlobal(ui_clicou_nesse_step, true);
    } else {
        Call(f.self, f.other, b_room_goto, {int(rooms::rm_acampamento)});
        Call(f.self, f.other, b_instance_destroy);
        SetGlobal(ui_clicou_nesse_step, true);
    }
}

// One button's input: pointer, activation, the start button's wake-up, navigation. It runs only
// while nothing took this step's input, nothing pauses and the board is open; once begun it runs
// to its end.
void InputBlock(Frame& f, const Button& b)
{
    if (Truthy(GetGlobal(ui_clicou_nesse_step)) || Truthy(GetGlobal(in_pause_any)) || GetReal(f.self, v_subetapa) != 0) return;
    if (Screens_Is(CallFn(f.self, f.other, &comando_player_clicked), Real(f.player)) && f.pointerActive) {
        if (PointerOver(f, b)) Select(f, b.id);
        else if (Screens_Is(Selected(f), b.id)) {
            Select(f, kNone);
            if (b.id == kBack) HideHand(f);
        }
    }
    if (Screens_Is(Selected(f), b.id) && (Check(f, kConfirm, kPressed) || Check(f, kMouse, kReleased))) Activate(f, b);
    if (b.id == kStart && Screens_Is(Selected(f), kNone)) {
        for (int command : {kDown, kUp, kLeft, kRight, kConfirm, kExtraL, kExtraR}) {
            if (!Check(f, command, kPressed)) continue;
            Select(f, kStart);
            break;
        }
    }
    for (int command : {kDown, kUp, kRight, kLeft, kExtraR, kExtraL}) {
        if (!Screens_Is(Selected(f), b.id) || !Check(f, command, kPressed)) continue;
        const int target = Camp_LauncherNavigation(b.id, command);
        if (target == 0) continue;
        Select(f, target);
        if (b.id == kBack) HideHand(f);
    }
}

void PointHandAt(Frame& f, const Button& b)
{
    if (!Screens_Is(Selected(f), b.id)) return;
    f.handX = f.ox + b.handX;
    f.handY = (b.onBoard ? f.py : f.oy) + b.handY;
}

int Pair(const int (&pair)[2]) { return pair[ScriptIndex(GetGlobalReal(ram_texture_size)) == 0 ? 0 : 1]; }

void DrawSprite(Frame& f, int sprite, double frame, double x, double y, double scale, double alpha)
{
    Call(f.self, f.other, b_draw_sprite_ext, {sprite, frame, x, y, scale, scale, 0, kWhite, alpha});
}

// The progress of the slide along one channel of the panel's curve.
double CurveValue(CInstance* self, CInstance* other, int channel, double progress)
{
    const RValue c = Call(self, other, b_animcurve_get_channel, {int(curves::ac_painel_badogue), channel});
    return CallReal(self, other, b_animcurve_channel_evaluate, {c, progress < 0 ? 0.0 : progress > 1 ? 1.0 : progress});
}

// The current map as an index of the two map names. Any other value (a hand-edited save) stops the
// event with the bounds error of the names' list, as the list's own read would.
int32_t MapIndex(CInstance* self, CInstance* other)
{
    const RValue map = GetGlobal(mapa_atual);
    const int32_t index = RValue_ToInt32(&map);
    if (index == 0 || index == 1) return index;
    const RValue names = Call(self, other, b_new_array, {k::caatinga, k::canudos});
    CheckedElement(names, index);
    return 1;  // only when script errors do not stop the event
}

// The current difficulty as an index of the four labels. Any other value (a save edited by hand
// holds what it likes) stops the event with the script error of the labels' list read out of its
// bounds, as the list's own read would.
int32_t DifficultyIndex(CInstance* self, CInstance* other)
{
    const RValue difficulty = GetGlobal(dificuldade_atual);
    const int32_t index = RValue_ToInt32(&difficulty);
    if (index >= 0 && index < 4) return index;
    const RValue labels = Call(self, other, b_new_array, {k::labels[0], k::labels[1], k::labels[2], k::labels[3]});
    CheckedElement(labels, index);
    return 0;  // only when script errors do not stop the event: the first difficulty's notes
}

RValue& LauncherAction(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_room_goto, {int(rooms::rm_badogue)});
    return result;
}

}  // namespace badogue
using namespace badogue;

std::string Camp_LauncherNotes(std::string notes, const double factors[4])
{
    static const char* const placeholders[] = {"{#I}", "{#C}", "{#V}", "{#R}"};
    for (int i = 0; i < 4; ++i) {
        // As string_format(value, 1, 0) writes it: printf's rounding (an exact half goes to the even
        // neighbour, so 12.5 shows 12), and any size or a value that is no number without trouble.
        char percent[400];
        std::snprintf(percent, sizeof percent, "%1.0f", std::fabs(factors[i] - 1) * 100);
        const std::string value = percent, key = placeholders[i];
        for (size_t at = notes.find(key); at != std::string::npos; at = notes.find(key, at + value.size()))
            notes.replace(at, key.size(), value);
    }
    return notes;
}

void obj_badogue_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    CallFn(self, other, &texture_size_init, {k::badogue});
    SetValue(self, v_interact_action, Method(&LauncherAction, self));
}

void obj_badogue_draw(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    CallFn(self, other, &texture_size_update);
}

void obj_badogue_controle_create(CInstance* self, CInstance* other)
{
    Set(self, v_evolucao_painel, 0);
    Set(self, v_painel_y, -2560);
    Set(self, v_subetapa, 0);
    Set(self, v_depth, -100000);
    RValue selected;
    RValue_SetInt64(&selected, kStart);
    SetValue(self, v_botao_selecionado, selected);
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    SetValue(self, v_spr_anim_mapa, CallFn(self, other, &anim_create, {kMap[1]}));
}

void obj_badogue_controle_draw(CInstance* self, CInstance* other)
{
    // 1. The slide: in while open, out along the second channel after the start.
    const double step = kSlideRate * GetGlobalReal(delta_time_corrigido);
    const bool closing = GetReal(self, v_subetapa) == 1;
    double progress = GetReal(self, v_evolucao_painel);
    if (!closing && progress < 1) {
        progress += step;
        Set(self, v_evolucao_painel, progress);
        Set(self, v_painel_y, -CurveValue(self, other, 0, progress));
    } else if (closing && progress > 0) {
        progress -= step;
        Set(self, v_evolucao_painel, progress);
        Set(self, v_painel_y, -CurveValue(self, other, 1, progress));
        if (progress <= 0) {
            CallFn(self, other, &ram_grupo_unload, {2});
            Call(self, other, b_instance_destroy);
            return;
        }
    }
    // 2-4. The frame, the pointer's activity and the fading alpha.
    Frame f{self, other, 0, 0, 0, 0, 0, 0, false, GetGlobal(player_interacted)};
    f.ox = GetGlobalReal(cam_x) - 1720;
    f.oy = GetGlobalReal(cam_y) - 1280;
    f.py = f.oy + GetReal(self, v_painel_y);
    f.s = GetGlobalReal(ram_texture_size) == 0 ? 2 : 1;
    f.handX = f.ox - 10000;
    f.handY = f.oy - 10000;
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    f.pointerActive = !Equal(Get(self, v_mouse_x_prev), mx) || !Equal(Get(self, v_mouse_y_prev), my) ||
                      Check(f, kMouse, kPressed) || Check(f, kMouse, kHeld) || Check(f, kMouse, kReleased);
    Set(self, v_mouse_x_prev, mx);
    Set(self, v_mouse_y_prev, my);
    const double alpha = closing ? 3 * GetReal(self, v_evolucao_painel) : 1;
    // 5-7. Background, map area and, for the first map, its picture playing backwards.
    DrawSprite(f, Pair(kBackground), 0, GetGlobalReal(cam_x), GetGlobalReal(cam_y), f.s, alpha);
    Call(self, other, b_draw_set_colour, {kCream});
    Call(self, other, b_draw_rectangle, {f.ox + 744, f.py + 622, f.ox + 744 + 1128, f.py + 622 + 569, false});
    const double map = GetGlobalReal(mapa_atual);
    if (map == 0) {
        RValue anim = CallFn(self, other, &anim_set_sprite, {Get(self, v_spr_anim_mapa), Pair(kMap), false});
        const double frame = std::floor(Real(CallFn(self, other, &anim_get_index, {anim})));
        CallFn(self, other, &anim_set_speed, {anim, frame == 0 || frame == 14 ? -0.01 : -1});
        anim = CallFn(self, other, &anim_update, {anim});
        SetValue(self, v_spr_anim_mapa, anim);
        const double shown = std::floor(Real(CallFn(self, other, &anim_get_index, {anim})));
        DrawSprite(f, Pair(kMap), shown, f.ox + 644, f.py + 537, f.s * 1.05, alpha);
    }
    // 8. The map's name.
    CallFn(self, other, &draw_set_text, {kTitleFont, 0, 0, kBrown});
    const RValue name = CallFn(self, other, &txt, {MapIndex(self, other) == 0 ? k::caatinga : k::canudos});
    CallFn(self, other, &draw_text_ext_transformed_with_outline,
           {f.ox + 845, f.py + 675, name, 1, 10000, 0.25, 0.25, 0, kCream, 10, 15});
    // 9-10. The difficulty board (its frame the difficulty as it stands) and the four buttons.
    DrawSprite(f, Pair(kBoard), GetGlobalReal(dificuldade_atual), f.ox + 1383, f.py + 478, f.s, 1);
    for (int i = 0; i < 4; ++i) {
        const Button& b = kDifficultyButtons[i];
        PointHandAt(f, b);
        CallFn(self, other, &draw_set_text, {kTextFont, 0, 1, kBrown});
        Call(self, other, b_draw_text_transformed, {f.ox + 1740, f.py + kLabelY[i], CallFn(self, other, &txt, {k::labels[i]}), 0.45, 0.45, 0});
        InputBlock(f, b);
    }
    // 11. The notes of the current difficulty (read again: a confirm above may have changed it).
    DrawSprite(f, Pair(kNotes), 0, f.ox, f.py, f.s, 1);
    CallFn(self, other, &draw_set_text, {kTextFont, 0, 0, kBrown});
    const int32_t current = DifficultyIndex(self, other);
    const std::string notesId = std::string(k::labels[current].Text()) + "_NOTAS";
    const RValue effects = GetGlobalAt(dificuldades_efeitos, current);
    double factors[4];
    for (int i = 0; i < 4; ++i) factors[i] = Real(CheckedElement(effects, i));
    const RValue notesText = CallFn(self, other, &txt, {notesId.c_str()});
    const std::string notes = Camp_LauncherNotes(Text(notesText), factors);
    Call(self, other, b_draw_text_transformed, {f.ox + 1720, f.py + 1190, notes.c_str(), 0.4, 0.4, 0});
    // 12-13. The start label and button.
    CallFn(self, other, &draw_set_text, {kTitleFont, 1, 1, kCream, alpha});
    CallFn(self, other, &draw_text_stretched, {f.ox + 2405, f.oy + 1785, CallFn(self, other, &txt, {k::iniciar}), 250, 165, -33.724});
    CallFn(self, other, &draw_set_text_reset);
    PointHandAt(f, kStartButton);
    InputBlock(f, kStartButton);
    // 14. The back arrow.
    DrawSprite(f, Pair(kArrow), 0, f.ox + 455, f.py + 575, f.s, 1);
    PointHandAt(f, kBackButton);
    InputBlock(f, kBackButton);
    // 15. The hand, while the board is open.
    if (GetReal(self, v_subetapa) == 0) {
        if (Screens_Is(Selected(f), kBack)) CallFn(self, other, &draw_maozinha_selected, {f.handX, f.handY, 0.6, 0.65, -40});
        else CallFn(self, other, &draw_maozinha_selected, {f.handX, f.handY});
    }
}

}  // namespace game
