// Full-screen videos: cutscene_play opens a video through a loader object; once the runner says the
// playback started, the game moves to the cutscene room, whose player object draws the frames fitted
// to the view, skips on a held command, pauses with the game, and at the end runs the caller's end
// function and hands over to the fade back from black.
#include <string>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Sound.h"

namespace game {

Global cutscene_file("cutscene_file"), cutscene_acao_no_fim("cutscene_acao_no_fim");
Global cutscene_retorno_suave("cutscene_retorno_suave");

namespace cutscenes {

Global g_cutscene_play("cutscene_play"), g_draw_surface_aspect_fit("draw_surface_aspect_fit");
Global fps_multiplicador("fps_multiplicador");

Builtin b_video_open("video_open"), b_video_set_volume("video_set_volume"), b_video_get_status("video_get_status");
Builtin b_video_draw("video_draw"), b_video_pause("video_pause"), b_video_resume("video_resume");
Builtin b_video_close("video_close"), b_instance_create_depth("instance_create_depth"), b_room_goto("room_goto");
Builtin b_instance_destroy("instance_destroy"), b_instance_exists("instance_exists"), b_surface_exists("surface_exists");
Builtin b_surface_get_width("surface_get_width"), b_surface_get_height("surface_get_height");
Builtin b_draw_surface_ext("draw_surface_ext"), b_draw_set_colour("draw_set_colour"), b_draw_set_alpha("draw_set_alpha");
Builtin b_draw_rectangle("draw_rectangle"), b_ds_map_find_value("ds_map_find_value");
Builtin b_show_debug_message("show_debug_message");
Variable v_async_load("async_load"), v_alarm("alarm"), v_id("id");
OwnVariable v_display_video("display_video"), v_pausado("pausado"), v_pular_timer("pular_timer"), v_alpha("alpha");

namespace k {
const Const videos{"videos/"}, boot{"videos/boot_intro.mp4"}, type{"type"}, video_start{"video_start"};
const Const video_end{"video_end"}, cannot_open{"cutscene: the video cannot be opened: "}, vazio{""};
}

constexpr double kWhite = 16777215, kBlack = 0, kBootGain = 0.3, kSkipAt = 100;
constexpr int kStatusClosed = 0, kStatusPlaying = 2, kStatusPaused = 3;
// The skip commands, tested in this order: confirm, mouse click, left and right shoulder.
constexpr int kSkipCommands[] = {4, 5, 8, 7};

// The end function of a cutscene no caller has given one.
RValue& NoEnd(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}
double Status(CInstance* self, CInstance* other) { return CallReal(self, other, b_video_get_status); }
bool EventIs(CInstance* self, CInstance* other, const Const& type)
{
    return Equal(Call(self, other, b_ds_map_find_value, {Get(self, v_async_load), k::type}), type);
}
void SetAlarm(CInstance* self, int alarm, double steps) { SetOnAt(int32_t(GetReal(self, v_id)), v_alarm, alarm, steps); }

// The end function, with self as its self.
void RunEndFunction(CInstance* self, CInstance* other)
{
    RValue fn = GetGlobal(cutscene_acao_no_fim), ignored;
    if (RValue_Kind(&fn) == VALUE_OBJECT) VM_CallMethod(self, other, &ignored, 0, &fn, nullptr);
}

// What both ways out of a cutscene share after the video is closed: the fade when asked for, the end
// function, and the caller's own removal.
void Finish(CInstance* self, CInstance* other)
{
    if (Truthy(GetGlobal(cutscene_retorno_suave)))
        Call(self, other, b_instance_create_depth, {0, 0, -1000, int(objects::obj_cutscene_retorno_suave)});
    RunEndFunction(self, other);
    Call(self, other, b_instance_destroy);
}

void EndCutscene(CInstance* self, CInstance* other)
{
    Set(self, v_display_video, false);
    Call(self, other, b_video_close);
    Finish(self, other);
}

bool SkipHeld(CInstance* self, CInstance* other)
{
    for (int command : kSkipCommands)
        if (Truthy(CallFn(self, other, &comando_check, {0, command}))) return true;
    return false;
}

}  // namespace cutscenes
using namespace cutscenes;

RValue& cutscene_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const std::string file = std::string(k::videos.Text()) + Text(Param(argc, args, 0));
    SetGlobal(cutscene_file, Arg(file.c_str()));
    SetGlobal(cutscene_acao_no_fim, Param(argc, args, 1));
    const RValue& smooth = Param(argc, args, 2);
    SetGlobal(cutscene_retorno_suave, RValue_Kind(&smooth) == VALUE_UNDEFINED ? true : Truthy(smooth));
    Call(self, other, b_instance_create_depth, {0, 0, 0, int(objects::obj_cutscene_load)});
    return result;
}

RValue& draw_surface_aspect_fit(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& surface = Param(argc, args, 0);
    const double x = Real(Param(argc, args, 1)), y = Real(Param(argc, args, 2));
    const double w = Real(Param(argc, args, 3)), h = Real(Param(argc, args, 4));
    const RValue& angleArg = Param(argc, args, 5);
    const RValue& coverArg = Param(argc, args, 6);
    const double angle = RValue_Kind(&angleArg) == VALUE_UNDEFINED ? 0 : Real(angleArg);
    const bool cover = RValue_Kind(&coverArg) == VALUE_UNDEFINED ? true : Truthy(coverArg);
    const double sw = CallReal(self, other, b_surface_get_width, {surface});
    const double sh = CallReal(self, other, b_surface_get_height, {surface});
    const double sx = w / sw, sy = h / sh;
    const double scale = cover ? (sx > sy ? sx : sy) : (sx < sy ? sx : sy);
    const double dw = sw * scale, dh = sh * scale;
    Call(self, other, b_draw_surface_ext, {surface, x + (w - dw) / 2, y + (h - dh) / 2, scale, scale, angle, kWhite, 1});
    return result;
}

RValue& global_scr_cutscenes(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(cutscene_file, k::vazio);
    SetGlobal(cutscene_acao_no_fim, Method(&NoEnd));
    SetGlobal(cutscene_retorno_suave, true);
    BindGlobal(g_cutscene_play, &cutscene_play);
    BindGlobal(g_draw_surface_aspect_fit, &draw_surface_aspect_fit);
    return result;
}

// The open is synchronous: a video the runner could not open is closed at once and would never say
// it started, so the loader ends the cutscene itself rather than wait in the calling room for ever.
void obj_cutscene_load_create(CInstance* self, CInstance* other)
{
    const RValue file = GetGlobal(cutscene_file);
    Call(self, other, b_video_open, {file});
    if (Status(self, other) == kStatusClosed) {
        std::string line = std::string(k::cannot_open.Text()) + Text(file);
        Call(self, other, b_show_debug_message, {line.c_str()});
        Finish(self, other);
        return;
    }
    double gain = GetGlobalReal(sound::som_cutscene_gain_global);
    if (Equal(file, k::boot)) gain *= kBootGain;
    Call(self, other, b_video_set_volume, {gain});
}

void obj_cutscene_load_alarm_0(CInstance* self, CInstance* other) { Call(self, other, b_room_goto, {int(rooms::rm_cutscene)}); }

void obj_cutscene_load_alarm_1(CInstance* self, CInstance* other) { Call(self, other, b_instance_destroy); }

void obj_cutscene_load_async_social(CInstance* self, CInstance* other)
{
    if (!EventIs(self, other, k::video_start)) return;
    SetAlarm(self, 0, 5);
    SetAlarm(self, 1, 7);
}

void obj_cutscene_play_create(CInstance* self, CInstance*)
{
    Set(self, v_display_video, true);
    Set(self, v_pausado, false);
    Set(self, v_pular_timer, 0);
}

void obj_cutscene_play_step(CInstance* self, CInstance* other)
{
    const bool paused = Truthy(GetGlobal(in_pause_any));
    if (!paused && SkipHeld(self, other)) {
        Set(self, v_pular_timer, GetReal(self, v_pular_timer) + GetGlobalReal(fps_multiplicador));
        // "At least 100" as scripts compare, within the epsilon: at 165 steps a second the count
        // adds 60/165 a step and stands a rounding error short of 100 after the 275th step.
        if (GreaterEq(GetReal(self, v_pular_timer), kSkipAt)) {
            EndCutscene(self, other);
            return;
        }
    } else {
        Set(self, v_pular_timer, 0);
    }
    const bool pausado = GetReal(self, v_pausado) > 0.5;
    if (paused && !pausado && Status(self, other) == kStatusPlaying) {
        Set(self, v_pausado, true);
        Call(self, other, b_video_pause);
    }
    if (!paused && pausado && Status(self, other) == kStatusPaused) {
        Set(self, v_pausado, false);
        Call(self, other, b_video_resume);
    }
}

void obj_cutscene_play_async_social(CInstance* self, CInstance* other)
{
    if (EventIs(self, other, k::video_end)) EndCutscene(self, other);
}

void obj_cutscene_play_room_end(CInstance* self, CInstance* other) { Call(self, other, b_video_close); }

void obj_cutscene_play_draw(CInstance* self, CInstance* other)
{
    const double status = Status(self, other);
    if ((status == kStatusPlaying || status == kStatusPaused) && GetReal(self, v_display_video) > 0.5 &&
        CallReal(self, other, b_instance_exists, {int(objects::obj_camera)}) > 0.5) {
        const RValue frame = Call(self, other, b_video_draw);
        const RValue surface = ElementOf(frame, 1);
        if (Real(ElementOf(frame, 0)) == 0 && CallReal(self, other, b_surface_exists, {surface}) > 0.5) {
            CallFn(self, other, &draw_surface_aspect_fit,
                   {surface, GetGlobalReal(cam_x) - GetGlobalReal(xMEIO), GetGlobalReal(cam_y) - GetGlobalReal(yMEIO),
                    GetGlobalReal(xMAX), GetGlobalReal(yMAX), 0, false});
        }
    }
    const double timer = GetReal(self, v_pular_timer);
    if (timer > 0) {
        Call(self, other, b_draw_set_colour, {kWhite});
        const double bottom = GetGlobalReal(cam_y) + GetGlobalReal(yMEIO);
        Call(self, other, b_draw_rectangle, {-1, bottom - 20, (GetGlobalReal(cam_x) + GetGlobalReal(xMEIO)) * timer / 100, bottom, false});
    }
}

void obj_cutscene_retorno_suave_create(CInstance* self, CInstance*) { Set(self, v_alpha, 1); }

void obj_cutscene_retorno_suave_draw_gui(CInstance* self, CInstance* other)
{
    const double step = 0.0000005 * GetGlobalReal(delta_time_corrigido);
    const double alpha = GetReal(self, v_alpha) - (step < 0.02 ? step : 0.02);
    Set(self, v_alpha, alpha);
    // "0 or less" as scripts compare, within the epsilon: at 40 frames a second the cover loses
    // 0.0125 a frame and stands a rounding error above 0 after the 80th frame.
    if (LessEq(alpha, 0)) Call(self, other, b_instance_destroy);
    Call(self, other, b_draw_set_alpha, {alpha});
    Call(self, other, b_draw_set_colour, {kBlack});
    const double cx = GetGlobalReal(cam_x), cy = GetGlobalReal(cam_y), w = GetGlobalReal(xMAX), h = GetGlobalReal(yMAX);
    Call(self, other, b_draw_rectangle, {cx - w, cy - h, cx + w, cy + h, false});
    Call(self, other, b_draw_set_alpha, {1});
}

}  // namespace game
