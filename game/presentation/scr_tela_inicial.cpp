// The title screen: scenery on three room layers that turns about one pivot by half a turn whenever
// the travelling sun (or moon) reaches the end of its path, clouds riding on the turning scenery,
// and the two menu buttons (start, settings) chosen by pointer or by the first player's commands.
#include <cmath>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/content/Content.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace tela_inicial {

Global g_gira_cenario("gira_cenario"), g_girar_nuvem("girar_nuvem");
Global g_acao_do_botao_tela_inicial("acao_do_botao_tela_inicial");

Builtin b_layer_get_all_elements("layer_get_all_elements"), b_layer_sprite_get_x("layer_sprite_get_x");
Builtin b_layer_sprite_get_y("layer_sprite_get_y"), b_layer_sprite_get_angle("layer_sprite_get_angle");
Builtin b_layer_sprite_angle("layer_sprite_angle"), b_layer_sprite_x("layer_sprite_x"), b_layer_sprite_y("layer_sprite_y");
Builtin b_point_distance("point_distance"), b_point_direction("point_direction"), b_lengthdir_x("lengthdir_x");
Builtin b_lengthdir_y("lengthdir_y"), b_irandom("irandom"), b_path_start("path_start"), b_draw_self("draw_self");
Builtin b_show_debug_message("show_debug_message"), b_room_goto("room_goto"), b_string("string");
Variable v_x("x"), v_y("y"), v_image_angle("image_angle"), v_path_position("path_position"), v_path_speed("path_speed");
Variable v_current_time("current_time");
// v_switch_cenario is true while a turn runs. v_switch_cenario_angulo counts the degrees turned so
// far and may finish above 180, because only the step is trimmed and not this sum.
OwnVariable v_is_dia("is_dia"), v_switch_cenario("switch_cenario"), v_switch_cenario_angulo("switch_cenario_angulo");
OwnVariable v_x_ponto_ref("x_ponto_ref"), v_y_ponto_ref("y_ponto_ref");
// Polar coordinates of the four satellites as seen from the pivot: one radius shared by all of
// them and a start angle for each, measured once in the controller's create.
OwnVariable v_raio("start_dist_ponto_ref_fundo_aux"), v_dia_esq("start_angulo_ponto_ref_fundo_aux_dia_esq");
OwnVariable v_dia_dir("start_angulo_ponto_ref_fundo_aux_dia_dir"), v_noite_dir("start_angulo_ponto_ref_fundo_aux_noite_dir");
OwnVariable v_noite_esq("start_angulo_ponto_ref_fundo_aux_noite_esq"), v_submenu_visivel("submenu_visivel");
// The selection uses the same numbers as a button's v_tipo (1 start, 2 settings), so a button can
// store its type here directly; 0 means that nothing is selected.
OwnVariable v_botao_selecionado("botao_selecionado"), v_botao_clicado_submenu("botao_clicado_submenu");
// On a cloud, v_start_dist and v_start_angulo hold its created place relative to the pivot. They
// are never updated, so each turn is worked out from them afresh.
OwnVariable v_sprite_list("sprite_list"), v_random_index("random_index"), v_start_dist("start_dist_ponto_ref");
OwnVariable v_start_angulo("start_angulo_ponto_ref"), v_velocidade("velocidade"), v_deslocamento("velocidade_deslocamento");

Builtin b_event_inherited("event_inherited"), b_sprite_get_width("sprite_get_width"), b_sprite_get_height("sprite_get_height");
Builtin b_sprite_get_bbox_left("sprite_get_bbox_left"), b_sprite_get_bbox_right("sprite_get_bbox_right");
Builtin b_sprite_get_bbox_top("sprite_get_bbox_top"), b_sprite_get_bbox_bottom("sprite_get_bbox_bottom");
Builtin b_point_in_rectangle("point_in_rectangle"), b_asset_get_index("asset_get_index");
Variable v_sprite_index("sprite_index"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_sprite_width("sprite_width");
Variable v_sprite_height("sprite_height");
OwnVariable v_tipo("tipo"), v_spr_normal("spr_normal");

namespace k {
const Const bt_startgame{"BT_STARTGAME"}, botao_iniciar{"spr_ui_inicial_botao_2k"}, botao_config{"spr_ui_inicial_botao_config_2k"};
const Const fundo{"Fundo"}, cenario_fundo{"Cenario_fundo"}, cenario_frente{"Cenario_frente"};
const Const sol{"spr_ui_inicial_sol"}, lua{"spr_ui_inicial_lua"}, comecar{"AÇÃO -- COMECAR JOGO"};
const Const configuracoes{"AÇÃO -- CONFIGURACOES"};
const Const nuvens[] = {Const("spr_ui_inicial_nuvem_001"), Const("spr_ui_inicial_nuvem_002"), Const("spr_ui_inicial_nuvem_003"),
                        Const("spr_ui_inicial_nuvem_004"), Const("spr_ui_inicial_nuvem_005")};
}  // namespace k

constexpr int32_t kControle = objects::obj_tela_inicial_controle;
constexpr double kOutline = 4233445, kLabel = 987415;
constexpr int kButtonFont = fonts::fnt_titulo;
// Half a turn at 300 degrees a second lasts about 180 / 300 = 0.6 seconds, whatever the frame
// rate.
constexpr double kTurn = 180, kDegreesPerSecond = 300, kPathEnd = 0.99;


RValue Elements(CInstance* self, CInstance* other, const Const& layer)
{
    return Call(self, other, b_layer_get_all_elements, {layer});
}
// Hands out a reference, so the array has to outlive its use. Callers keep the result of Elements
// in a local for this reason.
const RValue& Element(const RValue& elements, int32_t i) { return CheckedElement(elements, i); }
double ElementX(CInstance* self, CInstance* other, const RValue& e) { return CallReal(self, other, b_layer_sprite_get_x, {e}); }
double ElementY(CInstance* self, CInstance* other, const RValue& e) { return CallReal(self, other, b_layer_sprite_get_y, {e}); }
// The angle in degrees from the first point towards the second, counter-clockwise from the right.
// Swapping the points gives an angle 180 degrees away, so callers that measure an orbit pass the
// pivot first.
double Direction(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    return CallReal(self, other, b_point_direction, {x1, y1, x2, y2});
}
double Distance(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    return CallReal(self, other, b_point_distance, {x1, y1, x2, y2});
}

// Places a satellite of the pivot on its orbit and turns it to the angle of its disc.
void PlaceSatellite(CInstance* self, CInstance* other, const RValue& e, double startAngle, double angle)
{
    // The start angle is added to the disc's absolute angle, not to the last step: a start of 90
    // with the disc at -12 gives direction 78. The place therefore never depends on the previous
    // one and rounding errors do not pile up. It also means that an orbit continues from the
    // created place only if the disc's angle was 0 at that time.
    const double r = GetReal(self, v_raio), dir = startAngle + angle;
    // Only the position is set here; gira_cenario sets the sprite's own angle in a separate call
    // with the same disc angle.
    Call(self, other, b_layer_sprite_x, {e, GetReal(self, v_x_ponto_ref) + CallReal(self, other, b_lengthdir_x, {r, dir})});
    Call(self, other, b_layer_sprite_y, {e, GetReal(self, v_y_ponto_ref) + CallReal(self, other, b_lengthdir_y, {r, dir})});
}

// The first player's command released in this step.
bool Released(CInstance* self, CInstance* other, int command) { return Truthy(CallFn(self, other, &comando_check, {0, command, 2})); }

// The selection after a direction, from none (0), start (1) or settings (2); other values stay.
double Navigate(int command, double selected)
{
    // Up (2) and right (1) lead to settings, down (3) and left (0) to start. There is no
    // wrap-around: down on start stays on start.
    const bool toSettingsSide = command == 2 || command == 1;
    // With nothing selected, any direction lands on start, even one that would otherwise lead to
    // settings.
    if (Screens_Is(selected, 0)) return 1;
    if (Screens_Is(selected, 1) || Screens_Is(selected, 2)) return toSettingsSide ? 2 : 1;
    return selected;
}

}  // namespace tela_inicial
using namespace tela_inicial;

// One step of the half turn, called by the controller's step while v_switch_cenario is set.
// Elements 0 and 3 of the Fundo layer are the two discs, with satellites 1 and 2 on the first and
// 4 and 5 on the second. The indexes are fixed, so the order of elements in the three layers is
// part of the contract: the code needs six in Fundo, one in Cenario_fundo and two in
// Cenario_frente.
RValue& gira_cenario(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue fundo = Elements(self, other, k::fundo);
    const RValue cenarioFundo = Elements(self, other, k::cenario_fundo);
    const RValue frente = Elements(self, other, k::cenario_frente);
    // The discs' current angles live in the layer sprites themselves. Only these two are read
    // back; everything else is set from them, so parts of one disc cannot drift apart.
    const double a0 = CallReal(self, other, b_layer_sprite_get_angle, {Element(fundo, 0)});
    const double a3 = CallReal(self, other, b_layer_sprite_get_angle, {Element(fundo, 3)});
    // The frame time is in microseconds, hence the division: a 40 ms frame gives 300 / 1000000 *
    // 40000 = 12 degrees.
    double passo = kDegreesPerSecond / 1000000 * GetGlobalReal(delta_time_corrigido);
    // The last step is cut so that the turn totals exactly 180. With 35 ms frames (10.5 degrees)
    // the 17th step reaches 178.5 and the 18th 189; the excess of 9 is taken off and the scenery
    // moves only 1.5.
    const double turned = GetReal(self, v_switch_cenario_angulo) + passo;
    Set(self, v_switch_cenario_angulo, turned);
    // Both tests compare as scripts do, within the epsilon: 15 steps of 40 ms add up to a rounding
    // error short of 180, which is 180 (the turn ends there rather than with a 16th, empty step).
    if (Greater(turned, kTurn)) passo -= turned - kTurn;
    // The remainder keeps the dividend's sign: angles below 0 stay negative.
    const double e = std::fmod(a0 - passo, 360.0), d = std::fmod(a3 - passo, 360.0);
    // From here on, e is the angle of the first disc and d that of the second; each front or back
    // piece takes the angle of the disc it belongs to.
    for (const RValue* el : {&Element(fundo, 0), &Element(frente, 0)}) Call(self, other, b_layer_sprite_angle, {*el, e});
    for (const RValue* el : {&Element(fundo, 3), &Element(cenarioFundo, 0), &Element(frente, 1)})
        Call(self, other, b_layer_sprite_angle, {*el, d});
    // Runs girar_nuvem with each cloud as self, because the distance and start angle it reads
    // belong to the cloud. Clouds follow the first disc's angle in both halves of the cycle.
    With(self, other, int(objects::obj_tela_inicial_nuvem), [&](CInstance* s, CInstance* o) { CallFn(s, o, &girar_nuvem, {e}); });
    // The pairing of element and start angle must match the create event: 1 with dia_esq, 2 with
    // dia_dir, 4 with noite_dir, 5 with noite_esq. A swapped pair would make two satellites trade
    // places on the first step of a turn.
    PlaceSatellite(self, other, Element(fundo, 1), GetReal(self, v_dia_esq), e);
    PlaceSatellite(self, other, Element(fundo, 2), GetReal(self, v_dia_dir), e);
    for (int32_t i : {1, 2}) Call(self, other, b_layer_sprite_angle, {Element(fundo, i), e});
    PlaceSatellite(self, other, Element(fundo, 4), GetReal(self, v_noite_dir), d);
    PlaceSatellite(self, other, Element(fundo, 5), GetReal(self, v_noite_esq), d);
    for (int32_t i : {4, 5}) Call(self, other, b_layer_sprite_angle, {Element(fundo, i), d});
    // Day and night change over only here, at the end of the turn, so v_is_dia still names the old
    // half while the scenery moves.
    if (GreaterEq(GetReal(self, v_switch_cenario_angulo), kTurn)) {
        Set(self, v_switch_cenario, false);
        Set(self, v_is_dia, !Truthy(Get(self, v_is_dia)));
    }
    return result;
}

// Expects a cloud as self and the disc's absolute angle as argument. An angle of 0 puts the cloud
// back on its created place, and image_angle tilts it along with the scenery.
RValue& girar_nuvem(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double angulo = Real(Param(argc, args, 0));
    const double r = GetReal(self, v_start_dist), dir = GetReal(self, v_start_angulo) + angulo;
    Set(self, v_x, GetReal(self, v_x_ponto_ref) + CallReal(self, other, b_lengthdir_x, {r, dir}));
    Set(self, v_y, GetReal(self, v_y_ponto_ref) + CallReal(self, other, b_lengthdir_y, {r, dir}));
    Set(self, v_image_angle, angulo);
    return result;
}

RValue& global_scr_tela_inicial(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_gira_cenario, &gira_cenario);
    BindGlobal(g_girar_nuvem, &girar_nuvem);
    return result;
}

RValue& acao_do_botao_tela_inicial(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& botao = Param(argc, args, 0);
    // A selection of 0 matches neither branch, so confirming with nothing selected does nothing.
    if (Screens_Is(botao, 1)) {
        CallFn(self, other, &load_game, {GetGlobal(saving_atual)});
        // The room changes only after the running event ends, so the calls below still run in the
        // title room.
        Call(self, other, b_room_goto, {int(rooms::rm_badogue)});
        // Both group calls come before the load notice: by then ram_atual lists group 2 and no
        // longer group 0, so ram_check_is_loaded waits for the new screen's textures and not for
        // the title's.
        CallFn(self, other, &ram_grupo_load, {2});
        CallFn(self, other, &ram_grupo_unload, {0});
        CallFn(self, other, &ram_load_screen__temp);
        Call(self, other, b_show_debug_message, {k::comecar});
    } else if (Screens_Is(botao, 2)) {
        Call(self, other, b_show_debug_message, {k::configuracoes});
    }
    return result;
}

RValue& global_scr_botoes_tela_inicial(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_acao_do_botao_tela_inicial, &acao_do_botao_tela_inicial);
    return result;
}

void obj_tela_inicial_controle_create(CInstance* self, CInstance* other)
{
    Set(self, v_is_dia, true);
    Set(self, v_switch_cenario, false);
    Set(self, v_switch_cenario_angulo, 0);
    const RValue fundo = Elements(self, other, k::fundo);
    // The first Fundo element's position is the pivot for the whole scenery; the clouds read the
    // same one.
    const double px = ElementX(self, other, Element(fundo, 0)), py = ElementY(self, other, Element(fundo, 0));
    Set(self, v_x_ponto_ref, px);
    Set(self, v_y_ponto_ref, py);
    // Indexed by element number for readability; slots 0 and 3, the discs, are neither filled nor
    // read.
    double ex[6], ey[6];
    for (int32_t i : {1, 2, 4, 5}) {
        ex[i] = ElementX(self, other, Element(fundo, i));
        ey[i] = ElementY(self, other, Element(fundo, i));
    }
    // Measured on element 1 alone and used for all four satellites. The room must place the others
    // at the same distance from the pivot, or they jump to this radius when the first turn begins.
    Set(self, v_raio, Distance(self, other, ex[1], ey[1], px, py));
    Set(self, v_dia_esq, Direction(self, other, px, py, ex[1], ey[1]));
    Set(self, v_noite_esq, Direction(self, other, px, py, ex[5], ey[5]));
    Set(self, v_dia_dir, Direction(self, other, px, py, ex[2], ey[2]));
    Set(self, v_noite_dir, Direction(self, other, px, py, ex[4], ey[4]));
    Set(self, v_submenu_visivel, false);
    Set(self, v_botao_selecionado, 0);
    Set(self, v_botao_clicado_submenu, 0);
}

void obj_tela_inicial_controle_step(CInstance* self, CInstance* other)
{
    // The scenery: a sun or moon at the end of its path starts half a turn.
    const int32_t sunMoon = objects::obj_tela_inicial_sol_lua;
    // Below 0.99 as scripts compare, within the epsilon: a position a rounding error short of 0.99
    // is the end of the path too.
    const double position = Less(GetRealOn(sunMoon, v_path_position), kPathEnd) ? GetRealOn(sunMoon, v_path_position) : 1;
    if (position == 1) {
        // Read before the turn, so it tells which half is ending: at the end of the day the
        // traveller becomes the moon.
        const bool day = Truthy(Get(self, v_is_dia));
        Set(self, v_switch_cenario, true);
        // The last turn left 180 or more here. Without the reset, a stored 189 plus a step of 12
        // would make 201, and the trim would turn the scenery back by 9 degrees.
        Set(self, v_switch_cenario_angulo, 0);
        // Sends the traveller back to the start of its path. Left at the end, it would restart the
        // turn on the next step.
        SetOn(sunMoon, v_path_position, 0);
        const Const& next = day ? k::lua : k::sol;
        With(self, other, sunMoon, [&](CInstance* s, CInstance* o) { CallFn(s, o, &texture_size_set_sprite, {next}); });
    }
    // Comes after the block above, so a turn makes its first move in the very step that starts it.
    if (Truthy(Get(self, v_switch_cenario))) CallFn(self, other, &gira_cenario);

    // The menu: the first of up, down, right, left and confirm released in this step acts, unless
    // another element took this step's input.
    for (int command : {2, 3, 1, 0, 4}) {
        // The flag set below also blocks the rest of this loop. If up and confirm are released in
        // the same step, up moves the selection and confirm is dropped.
        if (!Released(self, other, command) || Truthy(GetGlobal(ui_clicou_nesse_step))) continue;
        SetGlobal(ui_clicou_nesse_step, true);
        if (command == 4) CallFn(self, other, &acao_do_botao_tela_inicial, {Get(self, v_botao_selecionado)});
        else Set(self, v_botao_selecionado, Navigate(command, GetReal(self, v_botao_selecionado)));
    }
}

void obj_tela_inicial_nuvem_create(CInstance* self, CInstance* other)
{
    RValue list;
    // The bound of 5 must match the number of names in k::nuvens; the random pick below follows
    // the list's length by itself.
    for (int32_t i = 0; i < 5; ++i) SetElement(list, i, k::nuvens[i]);
    SetValue(self, v_sprite_list, list);
    // irandom includes its upper bound, so length minus one gives 0 to 4.
    const double index = CallReal(self, other, b_irandom, {LengthOf(list) - 1});
    Set(self, v_random_index, index);
    CallFn(self, other, &texture_size_init, {CheckedElement(list, int32_t(index))});
    const RValue fundo = Elements(self, other, k::fundo);
    // The pivot is read from the layer and not from the controller, so it does not matter which of
    // the two is created first.
    const double px = ElementX(self, other, Element(fundo, 0)), py = ElementY(self, other, Element(fundo, 0));
    Set(self, v_x_ponto_ref, px);
    Set(self, v_y_ponto_ref, py);
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    Set(self, v_start_dist, Distance(self, other, x, y, px, py));
    Set(self, v_start_angulo, Direction(self, other, px, py, x, y));
}

// Clouds and the sun/moon draw themselves and follow the texture size.
void obj_tela_inicial_nuvem_draw(CInstance* self, CInstance* other)
{
    Call(self, other, b_draw_self);
    CallFn(self, other, &texture_size_update);
}

void obj_tela_inicial_sol_lua_create(CInstance* self, CInstance* other)
{
    // 1200 is in pixels per second and 25 in pixels per step. The second is only the opening
    // speed, which the step event later replaces.
    Set(self, v_velocidade, 1200);
    Set(self, v_deslocamento, 25);
    const RValue speed = Call(self, other, b_string, {Get(self, v_deslocamento)});
    const std::string line = "velocidade_deslocamento: " + std::string(Text(speed));
    Call(self, other, b_show_debug_message, {line.c_str()});
    Call(self, other, b_path_start, {int(paths::pth_sol_lua), GetReal(self, v_deslocamento), 1, true});
    CallFn(self, other, &texture_size_init, {k::sol});
}

void obj_tela_inicial_sol_lua_step(CInstance* self, CInstance*)
{
    // current_time counts milliseconds from the start of the game, not of this screen. The opening
    // speed thus holds only in the first half second of a run; on a later visit the corrected
    // speed applies from the first step.
    if (!(Real(GetBuiltinGlobal(v_current_time)) > 500)) return;
    // Turns pixels per second into pixels for this frame: 1200 / 1000000 * 40000 = 48 for a 40 ms
    // frame.
    const double speed = GetReal(self, v_velocidade) / 1000000 * GetGlobalReal(delta_time_corrigido);
    Set(self, v_deslocamento, speed);
    Set(self, v_path_speed, speed);
}

void obj_tela_inicial_sol_lua_draw(CInstance* self, CInstance* other) { obj_tela_inicial_nuvem_draw(self, other); }

void obj_botao_tela_inicial_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    RValue start;
    RValue_SetInt64(&start, 1);
    // The default type is start. Create picks the sprite from v_tipo, so a settings button needs
    // its 2 in place before create runs.
    SetValue(self, v_tipo, start);
}

void obj_botao_tela_inicial_create(CInstance* self, CInstance* other)
{
    // Kept for a type other than 1 or 2, and then handed to texture_size_init as it is.
    Set(self, v_spr_normal, -4);
    const RValue tipo = Get(self, v_tipo);
    if (Screens_Is(tipo, 1)) Set(self, v_spr_normal, Call(self, other, b_asset_get_index, {k::botao_iniciar}));
    else if (Screens_Is(tipo, 2)) Set(self, v_spr_normal, Call(self, other, b_asset_get_index, {k::botao_config}));
    CallFn(self, other, &texture_size_init, {Get(self, v_spr_normal)});
}

// The settings button stays invisible at the view's top right; the start button selects itself
// under the pointer, shows the selection outline and its label.
void obj_botao_tela_inicial_draw(CInstance* self, CInstance* other)
{
    const RValue tipo = Get(self, v_tipo);
    if (Screens_Is(tipo, 2)) {
        // Set again each frame, so the button follows the camera. With cam_x and xMEIO both 960, x
        // is 960 + 960 - 400 = 1520.
        Set(self, v_x, GetGlobalReal(cam_x) + GetGlobalReal(xMEIO) - 400);
        Set(self, v_y, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO));
        return;
    }
    // Must run before the sprite index is read, so that the pointer box is measured on the sprite
    // that is then drawn.
    CallFn(self, other, &texture_size_update);
    const RValue sprite = Get(self, v_sprite_index);
    // Finds the picture's top left corner, which holds for a sprite with a centred origin.
    // Bounding box values count from that corner: a sprite 400 wide at x 1000 starts at 800, and a
    // bbox_left of 20 puts the box's left side at 820.
    const double x = GetReal(self, v_x) - CallReal(self, other, b_sprite_get_width, {sprite}) / 2;
    const double y = GetReal(self, v_y) - CallReal(self, other, b_sprite_get_height, {sprite}) / 2;
    const double left = x + CallReal(self, other, b_sprite_get_bbox_left, {sprite});
    const double right = x + CallReal(self, other, b_sprite_get_bbox_right, {sprite});
    const double top = y + CallReal(self, other, b_sprite_get_bbox_top, {sprite});
    const double bottom = y + CallReal(self, other, b_sprite_get_bbox_bottom, {sprite});
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    // Leaving the button does not clear the selection. While the pointer rests on it, each draw
    // selects it again, so a move to settings by command lasts only until the next draw.
    if (CallReal(self, other, b_point_in_rectangle, {mx, my, left, top, right, bottom}) > 0.5) SetOn(kControle, v_botao_selecionado, tipo);
    // Compared after the pointer test, so a button just entered is outlined in the same frame. The
    // width pulses between 13 and 25, with 32 copies in place of the default 20.
    if (Equal(tipo, GetOn(kControle, v_botao_selecionado))) CallFn(self, other, &draw_self_selected, {kOutline, 13, 25, 32});
    else Call(self, other, b_draw_self);
    if (!Screens_Is(tipo, 1)) return;
    CallFn(self, other, &draw_set_text, {kButtonFont, 1, 1, kLabel});
    // sprite_width and sprite_height include the instance's scale, unlike the sprite_get_ sizes
    // used for the pointer box.
    CallFn(self, other, &draw_text_stretched_with_outline,
           {GetReal(self, v_x) - 15, GetReal(self, v_y) - 15, CallFn(self, other, &txt, {k::bt_startgame}),
            GetReal(self, v_sprite_width) / 2, GetReal(self, v_sprite_height) / 2, kOutline, 1});
}

// A tap on a button selects it and acts at once.
void obj_botao_tela_inicial_tap(CInstance* self, CInstance* other)
{
    const RValue tipo = Get(self, v_tipo);
    SetOn(kControle, v_botao_selecionado, tipo);
    // Passes the button's own type and does not read the selection back, so a tap works even if
    // the pointer test never selected this button.
    CallFn(self, other, &acao_do_botao_tela_inicial, {tipo});
}

}  // namespace game
