// The camera script file: the view fitted to the display's aspect (one view size per aspect class,
// the application surface sized to it), the per-frame camera step that follows the players and
// publishes the view's centre and safety area, the zoom by zoom points, and the pseudo-cutscene step
// records with the angle normalisation they use.
#include <cmath>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/SettingsFile.h"

namespace game {

// Keeps the size, position and zoom of one view camera in step through globals that the functions
// here write and read back. global_scr_camera gives most of them starting values and binds the
// functions. camera_update first lets camera_set_responsividade_de_tela refit the view if the
// display or resolution code changed; the fit stores an unzoomed size in cam_w and cam_h, which
// zoom_camera multiplies by cam_zoom. Both refresh xMAX, yMAX and their halves, from which the
// next camera_update places the view. The pseudo-cutscene functions build step records and reset
// the playback globals, without moving the view themselves.
Global cam_x("cam_x"), cam_y("cam_y"), xMAX("xMAX"), yMAX("yMAX"), xMEIO("xMEIO"), yMEIO("yMEIO");
// Edges of a rectangle in room coordinates, three view widths or heights out from the view's
// centre, so it grows and shrinks with the zoom.
Global borda_left("borda_seguranca_camera_left"), borda_top("borda_seguranca_camera_top");
Global borda_right("borda_seguranca_camera_right"), borda_bottom("borda_seguranca_camera_bottom");

namespace camera {

// cam_zoom is a factor on the view size: 2 takes in twice the width and height of room, so things
// look smaller, and 1 is the fitted view.
Global resolucao("resolucao"), cam_angle("cam_angle"), cam_zoom("cam_zoom");
Global ps_ativo("pseudo_cutscene_ativo"), ps_array("pseudo_cutscene_array"), ps_step("pseudo_cutscene_step");
Global ps_timer("pseudo_cutscene_timer"), ps_instancias("pseudo_cutscene_instancias");
Global multiplayer_n_jogadores("multiplayer_n_jogadores"), g_player_get_instancia("player_get_instancia");
Global g_periodo_agora("linha_do_tempo_get_periodo_do_dia_agora"), fps_multiplicador("fps_multiplicador");
Global g_create_step("pseudo_cutscene_create_step"), g_create_step_path("pseudo_cutscene_create_step_path");
Global g_init("pseudo_cutscene_init"), g_start("pseudo_cutscene_start"), g_responsividade("camera_set_responsividade_de_tela");
Global g_camera_update("camera_update"), g_set_resolucao("set_resolucao"), g_zoom_camera("zoom_camera");
Global g_gradiente("CalcularGradiente"), g_gradiente2("CalcularGradienteMetodo2"), g_gradiente1("CalcularGradienteMetodo1");
Global g_angle_180("angle_180");

Builtin b_window_get_width("window_get_width"), b_window_get_height("window_get_height");
Builtin b_view_get_camera("view_get_camera"), b_camera_set_view_size("camera_set_view_size");
Builtin b_camera_get_view_width("camera_get_view_width"), b_camera_get_view_height("camera_get_view_height");
Builtin b_camera_set_view_pos("camera_set_view_pos"), b_camera_get_view_x("camera_get_view_x");
Builtin b_camera_get_view_y("camera_get_view_y"), b_surface_resize("surface_resize"), b_instance_exists("instance_exists");
Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_length("array_length");
Builtin b_array_union("array_union"), b_point_distance("point_distance"), b_gamepad_axis_value("gamepad_axis_value");
Builtin b_instance_number("instance_number"), b_instance_find("instance_find"), b_draw_set_colour("draw_set_colour");
Builtin b_draw_circle("draw_circle"), b_path_get_x("path_get_x"), b_path_get_y("path_get_y");
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_struct_get("struct_get"), b_struct_set("struct_set");

Variable v_room("room"), v_room_width("room_width"), v_room_height("room_height"), v_view_camera("view_camera");
Variable v_application_surface("application_surface"), v_x("x"), v_y("y"), v_id("id"), v_alarm("alarm");
// The display size and code of the last fit, kept so that an unchanged display costs no refit.
OwnVariable v_display_w("display_w"), v_display_h("display_h"), v_resolucao_previa("resolucao_previa");
// cam_w and cam_h hold the fitted size before zoom. They must stay unzoomed, because zoom_camera
// multiplies them afresh on each call.
OwnVariable v_cam_w("cam_w"), v_cam_h("cam_h"), v_x_visual("x_visual"), v_y_visual("y_visual");
OwnVariable v_zoom_manual_debug("zoom_manual_debug"), v_zoom_pontos("zoom_pontos"), v_follow("follow");
OwnVariable v_ZOOM_AQUI("ZOOM_AQUI"), v_obj_ponto("obj_camera_ponto_de_zoom"), v_own_cam_angle("cam_angle");
OwnVariable v_show("show_esta_pseudo_cutscene"), v_minha("pseudo_cutscene_array_minha"), v_ac("ac_pseudo_cutscene");
OwnVariable v_obj_paralaxe("obj_paralaxe"), v_path_get_direction("path_get_direction");

namespace k {
const Const resolucao{"resolucao"}, padrao{"1100"};
const Const x_destino{"x_destino"}, y_destino{"y_destino"}, zoom_destino{"zoom_destino"};
const Const zoom_no_destino{"zoom_no_destino"}, angle_destino{"angle_destino"}, ac_para_chegar{"ac_para_chegar"};
const Const ac_zoom_no_lugar{"ac_zoom_no_lugar"}, timer_para_chegar{"timer_para_chegar"};
const Const timer_no_destino{"timer_no_destino"}, path{"path"}, angle_path_add{"angle_path_add"}, is_path{"is_path"};
// Fields of the points CalcularGradienteMetodo1 reads. CalcularGradienteMetodo2 takes its points
// as arrays of x, y and value instead, so the two cannot share a list.
const Const X{"X"}, Y{"Y"}, referencia{"referencia"};
}  // namespace k

// A flag argument or variable: true only when it holds a true number, a boolean or an integer of
// either width (absent or unset reads false).
bool Flag(const RValue& v)
{
    // The kind is checked before Real runs, so text, objects and undefined are never converted. A
    // number of exactly 0.5 is false.
    const auto kind = RValue_Kind(&v);
    return (kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64) && Real(v) > 0.5;
}

// Calls a method value (a global's or an instance's) with the arguments given.
RValue CallMethod(CInstance* self, const RValue& method, std::initializer_list<Arg> args = {})
{
    // Room for four arguments, with no check on the count: a caller that needs more must have both
    // arrays enlarged first.
    RValue values[4], result, m = method;
    RValue* ptrs[4];
    int n = 0;
    for (const Arg& a : args) {
        // The call gets pointers into values, which stays alive until the method has returned.
        values[n] = a.v;
        ptrs[n] = &values[n];
        ++n;
    }
    VM_CallMethod(self, nullptr, &result, n, &m, ptrs);
    return result;
}

RValue View0(CInstance* self) { return Call(self, nullptr, b_view_get_camera, {0}); }

// The display size a resolution code names; false for a code outside the table. The code is compared
// with each one as values are compared, so a text that reads as a code's number names it, and so does
// an integer of any width.
bool FixedDisplay(const RValue& code, double& w, double& h)
{
    // 1100 is in the table with no size of its own: the lookup succeeds with 0 by 0, which the
    // caller takes as a request for the window's size.
    static constexpr double kSizes[][3] = {{1000, 3840, 2160}, {1001, 3440, 1440}, {1002, 1720, 720},
                                           {1003, 2560, 1440}, {1004, 1920, 1080}, {1005, 1280, 720},
                                           {1006, 2560, 1600}, {1007, 1440, 900},  {1100, 0, 0}};
    for (const auto& row : kSizes) {
        RValue number;
        RValue_SetReal(&number, row[0]);
        if (Equal(code, number)) {
            w = row[1];
            h = row[2];
            return true;
        }
    }
    return false;
}

// Points a target asks to be followed at: its x and y, or what its x_visual and y_visual answer. A
// target without those methods (one standing in for a character not built yet) is followed by x, y.
void TargetPosition(CInstance* self, int32_t target, bool exact, double& x, double& y)
{
    // Read first as the fallback for each axis, so a target with just one of the two methods still
    // gets a full position.
    x = GetRealOn(target, v_x);
    y = GetRealOn(target, v_y);
    if (exact) return;
    RValue mx = GetOn(target, v_x_visual), my = GetOn(target, v_y_visual);
    if (RValue_Kind(&mx) == VALUE_OBJECT) x = Real(CallMethod(self, mx));
    if (RValue_Kind(&my) == VALUE_OBJECT) y = Real(CallMethod(self, my));
}

}  // namespace camera

using namespace camera;

// Fits view 0 to the display's aspect and stores the unzoomed size. A true first argument also
// moves the instance to the middle of a view whose corner is at 0, 0; camera_update passes none,
// so a refit during play leaves the instance where it is.
RValue& camera_set_responsividade_de_tela(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    double w = 0, h = 0;
    // An unknown code is replaced by 1100 and leaves w at 0, so the window's size is used in this
    // same call.
    if (!FixedDisplay(GetGlobal(resolucao), w, h)) SetGlobal(resolucao, 1100);
    if (w == 0) {
        w = CallReal(self, other, b_window_get_width);
        h = CallReal(self, other, b_window_get_height);
    }
    // A minimised window reports no size: keep the view it had until it has one again.
    if (!(w > 0 && h > 0)) return result;
    // Read again after the possible replacement, so the code remembered below is the one in force.
    const RValue code = GetGlobal(resolucao);
    // Leaving here also keeps the zoomed view size and xMAX, yMAX as zoom_camera left them.
    // Without this exit each frame would set the view back to its unzoomed size and resize the
    // surface.
    if (Equal(GetReal(self, v_display_h), h) && Equal(GetReal(self, v_display_w), w) &&
        Equal(Get(self, v_resolucao_previa), code))
        return result;
    Set(self, v_display_h, h);
    Set(self, v_display_w, w);
    Set(self, v_resolucao_previa, code);

    // The shorter side relative to 16:9 is held and the other grows. 3440 by 1440 gives a = 2.389
    // and a view of 3440 by 1440; 1440 by 900 gives a = 1.6 and 2560 by 1600; 1920 by 1080 keeps
    // 2560 by 1440.
    const double a = w / h, wide = 16.0 / 9.0;
    double vw = 2560, vh = 1440;
    if (Greater(a, wide)) vw = 1440 * a;
    else if (Less(a, wide)) vh = 2560 / a;
    const RValue cam = View0(self);
    Call(self, other, b_camera_set_view_size, {cam, vw, vh});
    double cw = CallReal(self, other, b_camera_get_view_width, {cam});
    double ch = CallReal(self, other, b_camera_get_view_height, {cam});
    // Limit for very wide displays: 3840 by 1080 asks for a width of 5120 and gets 3440 by 1440.
    // The height is already 1440 whenever the width has grown, so this limit and the next cannot
    // both apply.
    if (cw > 3440) {
        Call(self, other, b_camera_set_view_size, {cam, 3440, 1440});
        cw = 3440;
    }
    // Limit for tall displays: 1080 by 1920 asks for a height of about 4551 and gets 2560 by 2560.
    if (ch > 2560) {
        Call(self, other, b_camera_set_view_size, {cam, 2560, 2560});
        ch = 2560;
    }
    Set(self, v_cam_w, cw);
    Set(self, v_cam_h, ch);
    // The surface takes the unzoomed size, and zoom_camera does not resize it: zooming fits more
    // or less of the room into the same pixels.
    Call(self, other, b_surface_resize, {Get(self, v_application_surface), cw, ch});
    // cam_zoom is not applied here, so after a refit these hold the unzoomed size until
    // zoom_camera runs again.
    SetGlobal(xMAX, CallReal(self, other, b_camera_get_view_width, {cam}));
    SetGlobal(yMAX, CallReal(self, other, b_camera_get_view_height, {cam}));
    if (Flag(Param(argc, args, 0))) {
        Set(self, v_x, cw / 2);
        Set(self, v_y, ch / 2);
    }
    // The halves come last because they are taken from the two globals just written.
    SetGlobal(xMEIO, GetGlobalReal(xMAX) / 2);
    SetGlobal(yMEIO, GetGlobalReal(yMAX) / 2);
    return result;
}

// Moves the instance to what it follows, centres the view on the instance, then publishes the
// result. In a room other than the two named here the instance's own position is used as it
// stands. A true first argument follows the raw x and y instead of the visual position.
RValue& camera_update(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const bool exact = Flag(Param(argc, args, 0));
    // Done first so that the half sizes used below match the current display. It gets no
    // arguments, so it does not recentre the instance.
    camera_set_responsividade_de_tela(self, other, result, 0, nullptr);
    const double room = GetReal(self, v_room);
    const bool camp = room == int(rooms::rm_acampamento);
    if (camp) {
        // The object's position is read only when an instance of it exists; otherwise the camera
        // instance stays put.
        if (CallReal(self, other, b_instance_exists, {int(objects::obj_player_acampamento)}) > 0.5) {
            double x, y;
            TargetPosition(self, objects::obj_player_acampamento, exact, x, y);
            Set(self, v_x, x);
            Set(self, v_y, y);
        }
    } else if (room == int(rooms::rm_peleja)) {
        const int n = int(std::trunc(GetGlobalReal(multiplayer_n_jogadores)));
        // With no players there is no mean to follow: the camera stays where it is.
        if (n > 0) {
            const RValue getInstance = GetGlobal(g_player_get_instancia), periodNow = GetGlobal(g_periodo_agora);
            // The period is asked once, before the loop, so that all the players are looked up for
            // the same one. It stays undefined while the global holds no method.
            const RValue period = RValue_Kind(&periodNow) == VALUE_OBJECT ? CallMethod(self, periodNow) : RValue{};
            double sx = 0, sy = 0;
            for (int i = 0; i < n; ++i) {
                const RValue player = CallMethod(self, getInstance, {i, period});
                double x, y;
                TargetPosition(self, int32_t(Real(player)), exact, x, y);
                sx += x;
                sy += y;
            }
            // The mean of the players' positions: two players at x 100 and 500 put the camera at
            // 300.
            Set(self, v_x, sx / n);
            Set(self, v_y, sy / n);
        }
    }
    const RValue cam = GetAt(self, v_view_camera, 0);
    const double half_w = GetGlobalReal(xMEIO), half_h = GetGlobalReal(yMEIO);
    // The view is placed by its top left corner, hence the half sizes taken off: an instance at x
    // 2000 with a half width of 1280 puts the corner at 720.
    Call(self, other, b_camera_set_view_pos, {cam, GetReal(self, v_x) - half_w, GetReal(self, v_y) - half_h});
    double vx = CallReal(self, other, b_camera_get_view_x, {cam}), vy = CallReal(self, other, b_camera_get_view_y, {cam});
    const double w = GetGlobalReal(xMAX), h = GetGlobalReal(yMAX);
    if (camp) {
        // Keeps the corner used for the published centre inside the room; the view itself is not
        // moved again. With a room 4000 wide and a view of 2560, vx stays within 0 to 1440 and
        // cam_x within 1280 to 2720.
        vx = std::min(GetReal(self, v_room_width) - w, std::max(0.0, vx));
        vy = std::min(GetReal(self, v_room_height) - h, std::max(0.0, vy));
    }
    const double cx = vx + half_w, cy = vy + half_h;
    SetGlobal(cam_x, cx);
    SetGlobal(cam_y, cy);
    // With a centre at 1280 and a view 2560 wide, the left edge is -6400 and the right edge 8960.
    SetGlobal(borda_left, cx - 3 * w);
    SetGlobal(borda_top, cy - 3 * h);
    SetGlobal(borda_right, cx + 3 * w);
    SetGlobal(borda_bottom, cy + 3 * h);
    return result;
}

// Stores the code without checking it or touching the view; the next
// camera_set_responsividade_de_tela sees that it differs from resolucao_previa and refits. A true
// second argument also writes it to the settings file, for global_scr_camera to read at the next
// start.
RValue& set_resolucao(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetGlobal(resolucao, Param(argc, args, 0));
    if (Flag(Param(argc, args, 1))) Config_WriteString(self, config::imagem, k::resolucao, GetGlobal(resolucao));
    return result;
}

// ---- Zoom ----

RValue& CalcularGradienteMetodo2(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // An average in which each point weighs 1 over its distance, so near points dominate. A value
    // of 1 at distance 100 and 2 at distance 300 weigh 0.01 and 0.00333, giving 1.25. Each point
    // is an array of x, y and value.
    const RValue& points = Param(argc, args, 0);
    const RValue &x = Param(argc, args, 1), &y = Param(argc, args, 2);
    const int32_t n = RValue_Kind(&points) == VALUE_ARRAY ? int32_t(CallReal(self, other, b_array_length, {points})) : 0;
    double weighted = 0, weights = 0;
    for (int32_t i = 0; i < n; ++i) {
        const RValue p = ElementOf(points, i);
        const double d = CallReal(self, other, b_point_distance, {x, y, ElementOf(p, 0), ElementOf(p, 1)});
        // Standing on a point gives that point's value outright, which also keeps 1 / d from
        // dividing by zero. If several points share the spot, the first in the list wins.
        if (Equal(d, 0)) {
            result = ElementOf(p, 2);
            return result;
        }
        // The point's weight first, then the value times it: dividing the value by the distance
        // instead rounds differently in the last bit.
        const double w = 1 / d;
        weighted += Real(ElementOf(p, 2)) * w;
        weights += w;
    }
    // With no points, or something other than an array, there are no weights and the answer is 1,
    // the unzoomed view.
    RValue_SetReal(&result, weights != 0 ? weighted / weights : 1);
    return result;
}

// The method zoom_camera goes through; changing which gradient is used means changing this call,
// and the layout of the points with it.
RValue& CalcularGradiente(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return CalcularGradienteMetodo2(self, other, result, argc, args);
}

// Blends the values of the two nearest points by distance and draws a marker on both. For exactly
// two points the formula agrees with CalcularGradienteMetodo2, rounding aside; with more, the
// farther ones have no say here.
RValue& CalcularGradienteMetodo1(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& points = Param(argc, args, 0);
    const RValue &x = Param(argc, args, 1), &y = Param(argc, args, 2);
    struct Near {
        double x = 0, y = 0, value = 1, d = 100000;
    } first, second;
    const int32_t n = RValue_Kind(&points) == VALUE_ARRAY ? int32_t(CallReal(self, other, b_array_length, {points})) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const RValue p = ElementOf(points, i);
        const Near q{Real(Call(self, other, b_struct_get, {p, k::X})), Real(Call(self, other, b_struct_get, {p, k::Y})),
                     Real(Call(self, other, b_struct_get, {p, k::referencia})), 0};
        const double d = CallReal(self, other, b_point_distance, {x, y, q.x, q.y});
        if (d < first.d) {
            // The old nearest moves down to second before it is overwritten; the other order would
            // lose it.
            second = first;
            first = q;
            first.d = d;
        } else if (d < second.d) {
            second = q;
            second.d = d;
        }
    }
    // Marks the nearest point with a filled green circle and the second with a smaller purple one.
    // The draw colour is left purple for whatever draws next.
    Call(self, other, b_draw_set_colour, {0x008000});
    Call(self, other, b_draw_circle, {first.x, first.y, 30, false});
    Call(self, other, b_draw_set_colour, {0x800080});
    Call(self, other, b_draw_circle, {second.x, second.y, 20, false});
    // The share of the way from the first point to the second: distances 100 and 300 give 0.25, so
    // values 1 and 2 blend to 1.25.
    const double t = first.d / (first.d + second.d);
    RValue_SetReal(&result, first.value + (second.value - first.value) * t);
    return result;
}

// Updates cam_zoom and applies it to view 0. A true first argument keeps cam_zoom as it is and
// just applies it, for a caller that sets the zoom itself. It needs cam_w and cam_h from an
// earlier fit.
RValue& zoom_camera(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const bool keep = Flag(Param(argc, args, 0));
    if (Flag(Get(self, v_zoom_manual_debug)) && !keep) {
        // Past half its travel either way, the axis moves the zoom by 0.01 per call, a step that
        // is not scaled by fps_multiplicador as the automatic zoom is.
        if (CallReal(self, other, b_gamepad_axis_value, {0, 32788}) > 0.5) SetGlobal(cam_zoom, GetGlobalReal(cam_zoom) + 0.01);
        if (CallReal(self, other, b_gamepad_axis_value, {0, 32788}) < -0.5) SetGlobal(cam_zoom, GetGlobalReal(cam_zoom) - 0.01);
    } else if (!keep) {
        RValue points = Get(self, v_zoom_pontos);
        // A list with two or more entries is used as it is, so zoom points created or moved after
        // that are not picked up.
        if (CallReal(self, other, b_array_length, {points}) < 2) {
            const double rw = GetReal(self, v_room_width), rh = GetReal(self, v_room_height);
            // The room's corners all carry zoom 1, which draws the view back to normal size away
            // from the zoom points.
            const double corners[4][2] = {{0, 0}, {rw, rh}, {rw, 0}, {0, rh}};
            // Builds a point in the x, y, value order that CalcularGradienteMetodo2 reads by
            // index.
            auto push = [&](double px, double py, const RValue& zoom) {
                RValue p = Call(self, other, b_array_create, {0});
                SetElement(p, 0, px);
                SetElement(p, 1, py);
                SetElement(p, 2, zoom);
                Call(self, other, b_array_push, {points, p});
            };
            RValue one;
            RValue_SetReal(&one, 1);
            for (const auto& c : corners) push(c[0], c[1], one);
            const RValue object = Get(self, v_obj_ponto);
            for (int i = 0; i < CallReal(self, other, b_instance_number, {object}); ++i) {
                const RValue inst = Call(self, other, b_instance_find, {object, i});
                if (CallReal(self, other, b_instance_exists, {inst}) > 0.5) {
                    const int32_t id = int32_t(Real(inst));
                    push(GetRealOn(id, v_x), GetRealOn(id, v_y), GetOn(id, v_ZOOM_AQUI));
                }
            }
        }
        const int32_t follow = int32_t(GetReal(self, v_follow));
        RValue wanted;
        RValue px, py;
        RValue_SetReal(&px, GetRealOn(follow, v_x));
        RValue_SetReal(&py, GetRealOn(follow, v_y));
        RValue* gargs[] = {&points, &px, &py};
        CalcularGradiente(self, other, wanted, 3, gargs);
        const double z = GetGlobalReal(cam_zoom);
        // Covers a fortieth of the remaining gap per call, scaled by fps_multiplicador. With that
        // at 1, going from 1 towards 2 gives 1.025, then 1.049375: quick at first, then ever
        // slower.
        double zoom = z + (Real(wanted) - z) * (0.025 * GetGlobalReal(fps_multiplicador));
        // A NaN kept in cam_zoom would carry into each later blend, so the zoom restarts from 1
        // instead.
        if (std::isnan(zoom)) zoom = 1;
        SetGlobal(cam_zoom, zoom);
    }
    const RValue cam = View0(self);
    const double z = GetGlobalReal(cam_zoom);
    // Scales the fitted size, not the view's current one, so repeated calls do not compound: a
    // width of 2560 at zoom 1.5 is 3840 however often this runs.
    Call(self, other, b_camera_set_view_size, {cam, z * GetReal(self, v_cam_w), z * GetReal(self, v_cam_h)});
    // The next camera_update centres with these sizes, so they must follow the zoom or the view
    // would drift off its target.
    SetGlobal(xMAX, CallReal(self, other, b_camera_get_view_width, {cam}));
    SetGlobal(yMAX, CallReal(self, other, b_camera_get_view_height, {cam}));
    SetGlobal(xMEIO, GetGlobalReal(xMAX) / 2);
    SetGlobal(yMEIO, GetGlobalReal(yMAX) / 2);
    return result;
}

// ---- Pseudo-cutscene steps ----

// Whole turns off, one at a time. An angle so large that taking 360 off no longer changes it (or an
// infinite one) would never come into range: its whole turns go at once first (an infinite angle
// becomes NaN), so the answer always comes. A NaN is above 180 to the comparison and stays NaN
// whatever is taken off: it is the answer as it is.
double Angle180(double a)
{
    // Up to a million the loops need at most about 2778 turns, so only larger angles go through
    // fmod. 540 becomes 180 and -190 becomes 170; 180 and -180 are both in range and stay as they
    // are.
    if (std::fabs(a) > 1e6) a = std::fmod(a, 360.0);
    if (std::isnan(a)) return a;
    while (Greater(a, 180)) a -= 360;
    while (Less(a, -180)) a += 360;
    return a;
}

namespace camera {

// The angle of a value: undefined (an angle left out) is never above 180 nor below -180, so it comes
// back as it is; any other value is taken as a number.
RValue Angle180Of(const RValue& a)
{
    if (RValue_Kind(&a) == VALUE_UNDEFINED) return a;
    RValue r;
    RValue_SetReal(&r, Angle180(Real(a)));
    return r;
}

}  // namespace camera

RValue& angle_180(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    result = Angle180Of(Param(argc, args, 0));
    return result;
}

namespace camera {

// A step record from its destination, angle, zooms, channels, times and path.
RValue NewStep(CInstance* self, const RValue& x, const RValue& y, const RValue& angle, std::initializer_list<Arg> rest,
               const Arg& path, const Arg& angleAdd, bool isPath)
{
    RValue step;
    VM_NewStruct(&step);
    auto set = [&](const Const& name, const Arg& value) { Call(self, nullptr, b_struct_set, {step, name, value}); };
    set(k::x_destino, x);
    set(k::y_destino, y);
    set(k::angle_destino, Angle180Of(angle));
    // The order here is the contract with the callers: rest is matched to these names by position
    // alone, and must hold no more than six values. A shorter list would leave the last fields out
    // of the record.
    const Const* names[] = {&k::zoom_destino, &k::zoom_no_destino, &k::ac_para_chegar, &k::ac_zoom_no_lugar,
                            &k::timer_para_chegar, &k::timer_no_destino};
    int i = 0;
    for (const Arg& a : rest) set(*names[i++], a);
    set(k::path, path);
    set(k::angle_path_add, angleAdd);
    set(k::is_path, isPath);
    return step;
}

}  // namespace camera

RValue& pseudo_cutscene_create_step(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    auto p = [&](int i) { return Param(argc, args, i); };
    // A step to a fixed place: x, y and angle, then the six values in NewStep's order. It has no
    // path, so that field holds -4 and is_path is false.
    result = NewStep(self, p(0), p(1), p(2), {p(3), p(4), p(5), p(6), p(7), p(8)}, -4, 0, false);
    return result;
}

RValue& pseudo_cutscene_create_step_path(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    auto p = [&](int i) { return Param(argc, args, i); };
    const RValue path = p(0);
    // Position 1 is the end of the path, so the step's destination is where the path stops. The
    // arguments therefore start with the path and the added angle, where the plain step has x, y
    // and angle.
    const RValue ex = Call(self, other, b_path_get_x, {path, 1}), ey = Call(self, other, b_path_get_y, {path, 1});
    const double direction = Real(CallMethod(self, Get(self, v_path_get_direction), {path, 1}));
    RValue angle;
    // The view turns against the path's final direction: an added angle of 30 and a direction of
    // 270 give -240, which NewStep brings to 120. The added angle is also stored unchanged in the
    // record.
    RValue_SetReal(&angle, Real(p(1)) - direction);
    result = NewStep(self, ex, ey, angle, {p(2), p(3), p(4), p(5), p(6), p(7)}, path, p(1), true);
    return result;
}

// Gives the instance an empty step list and registers it. Call it once per instance, before adding
// steps: a second call would empty the list and register the instance again. The global list must
// already exist, as global_scr_camera makes it.
RValue& pseudo_cutscene_init(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Set(self, v_show, false);
    Set(self, v_minha, Call(self, other, b_array_create, {0}));
    Call(self, other, b_array_push, {GetGlobal(ps_instancias), Get(self, v_id)});
    return result;
}

RValue& pseudo_cutscene_start(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    // A start while the flag is still set does nothing, so calling this each frame does not
    // restart the sequence. The flag is not cleared here; pseudo_cutscene_init sets it false.
    if (Flag(Get(self, v_show))) return result;
    Set(self, v_show, true);
    SetGlobal(ps_ativo, true);
    SetGlobal(ps_step, 1);
    SetGlobal(ps_timer, 0);
    // The list is replaced here, before anything below can stop the start with an error, and each
    // step goes into the global list as it is made.
    RValue list = Call(self, other, b_array_create, {0});
    SetGlobal(ps_array, list);
    const RValue paralaxe = Get(self, v_obj_paralaxe);
    if (CallReal(self, other, b_instance_exists, {paralaxe}) > 0.5) SetOnAt(int32_t(Real(paralaxe)), v_alarm, 0, 2);
    const RValue curve = Get(self, v_ac);
    const RValue channel0 = Call(self, other, b_animcurve_get_channel, {curve, 0});
    Call(self, other, b_animcurve_get_channel, {curve, 1});
    Call(self, other, b_animcurve_get_channel, {curve, 2});
    const int32_t camera = objects::obj_camera;
    // Records the camera's position, angle and zoom at the moment of the call. It is used for the
    // first and the last record, so the list opens and closes on where the camera stands now.
    auto cameraStep = [&] {
        const RValue zoom = GetGlobal(cam_zoom);
        return NewStep(self, GetOn(camera, v_x), GetOn(camera, v_y), GetOn(camera, v_own_cam_angle),
                       {zoom, zoom, channel0, channel0, 2, 0.04}, -4, 0, false);
    };
    Call(self, other, b_array_push, {list, cameraStep()});
    // array_union returns a new array and leaves the instance's own list unchanged, so the steps
    // can be used again. The same record listed twice goes in once.
    list = Call(self, other, b_array_union, {list, Get(self, v_minha)});
    // The global still holds the earlier array with just the opening record, so it has to be
    // pointed at the joined one.
    SetGlobal(ps_array, list);
    Call(self, other, b_array_push, {list, cameraStep()});
    return result;
}

// The file's initialiser: the resolution setting, the camera's globals and the file's scripts.
RValue& global_scr_camera(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    // The saved code may come back as text while the default is a number; FixedDisplay accepts
    // either.
    SetGlobal(resolucao, Config_ReadString(self, config::imagem, k::resolucao, 1100));
    // xMAX, yMAX and their halves are not set here: they get their first values from the first fit
    // that finds a display size.
    for (const Global* g : {&cam_x, &cam_y, &cam_angle, &borda_left, &borda_top, &borda_right, &borda_bottom})
        SetGlobal(*g, 0);
    // Must not start at 0: the view size is multiplied by it.
    SetGlobal(cam_zoom, 1);
    SetGlobal(ps_ativo, false);
    SetGlobal(ps_array, Call(self, other, b_array_create, {0}));
    SetGlobal(ps_step, 0);
    SetGlobal(ps_timer, 0);
    // Made before any instance can call pseudo_cutscene_init, which pushes into it.
    SetGlobal(ps_instancias, Call(self, other, b_array_create, {0}));
    BindGlobal(g_create_step, &pseudo_cutscene_create_step);
    BindGlobal(g_create_step_path, &pseudo_cutscene_create_step_path);
    BindGlobal(g_init, &pseudo_cutscene_init);
    BindGlobal(g_start, &pseudo_cutscene_start);
    BindGlobal(g_responsividade, &camera_set_responsividade_de_tela);
    BindGlobal(g_camera_update, &camera_update);
    BindGlobal(g_set_resolucao, &set_resolucao);
    BindGlobal(g_zoom_camera, &zoom_camera);
    BindGlobal(g_gradiente, &CalcularGradiente);
    BindGlobal(g_gradiente2, &CalcularGradienteMetodo2);
    BindGlobal(g_gradiente1, &CalcularGradienteMetodo1);
    BindGlobal(g_angle_180, &angle_180);
    return result;
}

}  // namespace game
