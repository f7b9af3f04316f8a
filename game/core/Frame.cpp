// The global per-frame services: the controller's boot and combined pause flag, the corrected frame
// time, the shared animation phases of the selection effects, the per-step input refresh, and the
// camera's placement.
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {

// in_pause_any is derived: obj_controle_geral_step rewrites it from the other three flags, so a
// value written to it directly lasts only until that step. To pause, set one of the source flags
// instead.
Global in_pause_any("in_pause_any"), in_screen_pause("in_screen_pause"), in_popup_ui("in_popup_ui");
// The corrected time is written in the begin step and read in the normal step, so readers in one
// frame share one value.
Global in_vezmora_get("in_vezmora_get"), delta_time_corrigido("delta_time_corrigido");
// Lowered at each begin step, so a claimed click holds at most until the next one.
Global ui_clicou_nesse_step("ui_clicou_nesse_step");

namespace {

Builtin fn_room_goto("room_goto"), fn_game_end("game_end"), fn_os_is_paused("os_is_paused");
Builtin fn_window_has_focus("window_has_focus");
// The runtime's own variables go through Variable; the names the instances store themselves go
// through OwnVariable.
Variable v_delta_time("delta_time"), v_sprite_index("sprite_index");
OwnVariable v_display_w("display_w"), v_display_h("display_h"), v_resolucao_previa("resolucao_previa");
OwnVariable v_contorno_step("contorno_selecionado_step"), v_contorno_update("contorno_selecionado_update_step");
// -1 in both coordinates means the hand has no position.
OwnVariable v_maozinha_x("maozinha_x"), v_maozinha_y("maozinha_y"), v_maozinha_step("maozinha_selecionado_step");
OwnVariable v_maozinha_update("maozinha_selecionado_update_step"), v_maozinha_cooldown("maozinha_cooldown");
OwnVariable v_maozinha_desenhou("maozinha_desenhou_nesse_step"), v_DT_MAX("DT_MAX");

namespace k {
const Const boot_intro{"boot_intro.mp4"};
}


// The end of the boot video: on to the welcome page.
RValue& GoToWelcome(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, fn_room_goto, {int(rooms::rm_vezmora_boas_vindas_1)});
    return result;
}

// Advances a phase by rate per second of corrected time when its drawing ran in the last step,
// wrapping back into [0, 1).
void AdvancePhase(CInstance* self, const OwnVariable& phase, const OwnVariable& updated, double rate, double dt)
{
    // Written as a negated test so that a value that is not a number also counts as false.
    if (!(GetReal(self, updated) > 0.5)) return;
    // Lowered here and raised again only by a drawing, so the phase of an effect that is no longer
    // drawn stands still and later resumes where it stopped.
    Set(self, updated, false);
    Set(self, phase, Effect_AdvancePhase(GetReal(self, phase), rate, dt));
}

}  // namespace

// For example, phase 0.995 at rate 0.78 over 16667 microseconds gains about 0.013 and wraps from
// 1.008 to 0.008.
double Effect_AdvancePhase(double phase, double ratePerSecond, double dtMicroseconds)
{
    phase += ratePerSecond / 1000000.0 * dtMicroseconds;
    // One subtraction is enough only while a single advance stays below a whole cycle: at the
    // 40000 microsecond limit, rate 0.78 adds 0.0312. A phase of exactly 1 is kept.
    if (phase > 1) phase -= 1;
    return phase;
}

// A plain function of its arguments, so it can be tested without the runtime. With dtMax 40000, a
// dt of 16667 passes unchanged and one of 100000 becomes 40000.
double Frame_CorrectedTime(double dt, double dtMax, bool paused, bool focused)
{
    if (paused || !focused) return 0;
    // The limit keeps one long frame from turning into a large jump in whatever is scaled by this
    // time.
    return dt > dtMax ? dtMax : dt;
}

// The flags are set before anything else, so the first step finds them defined; the groups are
// requested before the video, whose end callback leads to the welcome page.
void obj_controle_geral_create(CInstance* self, CInstance* other)
{
    for (const Global* g : {&in_pause_any, &in_screen_pause, &in_popup_ui, &in_vezmora_get}) SetGlobal(*g, false);
    for (int group : {1, 3, 0}) CallFn(self, other, &ram_grupo_load, {group});
    // The callback is bound to the controller, so room_goto later runs with this instance as self.
    RValue onEnd = Method(&GoToWelcome, self);
    CallFn(self, other, &cutscene_play, {k::boot_intro, onEnd, RValue()});
}

// Works on globals only, so the instances are not needed. A source flag raised after this step
// shows in in_pause_any one step later.
void obj_controle_geral_step(CInstance*, CInstance*)
{
    bool any = Truthy(GetGlobal(in_screen_pause)) || Truthy(GetGlobal(in_popup_ui)) || Truthy(GetGlobal(in_vezmora_get));
    SetGlobal(in_pause_any, any);
}

// Escape ends the game, except while the feedback form is open: there it closes the form only.
void obj_controle_geral_escape(CInstance* self, CInstance* other)
{
    // Only the form's flag is tested: Escape still ends the game during the other two kinds of
    // pause. The form has its own Escape event in the unit list.
    if (Truthy(GetGlobal(in_vezmora_get))) return;
    Call(self, other, fn_game_end);
}

// One empty body serves many rows of the unit list: those events need a code entry at their
// position even though they do nothing.
void obj_controle_geral_nothing(CInstance*, CInstance*) {}

// Both update flags start false, so no phase moves until a drawing has asked for it.
void obj_efeitos_controle_create(CInstance* self, CInstance*)
{
    Set(self, v_contorno_step, 0);
    Set(self, v_contorno_update, false);
    Set(self, v_maozinha_x, -1);
    Set(self, v_maozinha_y, -1);
    Set(self, v_maozinha_step, 0);
    Set(self, v_maozinha_update, false);
    Set(self, v_maozinha_cooldown, 0);
    Set(self, v_maozinha_desenhou, false);
}

void obj_efeitos_controle_step(CInstance* self, CInstance*)
{
    // This time is 0 when the system pauses the game or the window loses focus, which freezes both
    // phases. in_pause_any is not consulted, so the effects keep moving under a pause screen.
    double dt = GetGlobalReal(delta_time_corrigido);
    // 0.78 cycles per second is a cycle of about 1.28 seconds; the hand's 0.6 below is about 1.67
    // seconds.
    AdvancePhase(self, v_contorno_step, v_contorno_update, 0.78, dt);
    AdvancePhase(self, v_maozinha_step, v_maozinha_update, 0.6, dt);
    // When no drawing of the hand was reported since the last step, its position is forgotten.
    if (!(GetReal(self, v_maozinha_desenhou) > 0.5)) {
        Set(self, v_maozinha_x, -1);
        Set(self, v_maozinha_y, -1);
    }
    // Must follow the test above, which reads what was reported since the last step; clearing it
    // first would drop the position every time.
    Set(self, v_maozinha_desenhou, false);
}

void obj_fps_delta_time_create(CInstance* self, CInstance*)
{
    SetGlobal(delta_time_corrigido, 0);
    // In microseconds: 0.04 seconds, the frame time at 25 frames per second. Below that rate, game
    // time runs slower than real time.
    Set(self, v_DT_MAX, 40000);
}

// Runs in the begin step so that the normal steps of the same frame already read the new value.
void obj_fps_delta_time_begin_step(CInstance* self, CInstance* other)
{
    double dt = GetReal(self, v_delta_time);
    // The focus is asked only when the system has not paused the game.
    bool paused = CallReal(self, other, fn_os_is_paused) > 0.5;
    // While paused, focused is set true without asking; this does not matter, because
    // Frame_CorrectedTime returns 0 for paused alone.
    bool focused = paused || CallReal(self, other, fn_window_has_focus) > 0.5;
    SetGlobal(delta_time_corrigido, Frame_CorrectedTime(dt, GetReal(self, v_DT_MAX), paused, focused));
}

void obj_inputs_controle_create(CInstance*, CInstance*) { SetGlobal(ui_clicou_nesse_step, false); }

void obj_inputs_controle_begin_step(CInstance* self, CInstance* other)
{
    // Joystick presses are refreshed before the normal steps that read them.
    CallFn(self, other, &comando_joystick_check_pressed_update);
    SetGlobal(ui_clicou_nesse_step, false);
}

void obj_camera_create(CInstance* self, CInstance* other)
{
    Set(self, v_sprite_index, -1);
    Set(self, v_display_w, 0);
    Set(self, v_display_h, 0);
    Set(self, v_resolucao_previa, 0);
    // The variables above are set first because camera_update runs on this same instance. Only
    // this first call passes true; the end step passes no argument.
    CallFn(self, other, &camera_update, {true});
}

// The end step comes after the normal steps, so the camera is placed from the positions reached in
// this frame.
void obj_camera_end_step(CInstance* self, CInstance* other) { CallFn(self, other, &camera_update); }

}  // namespace game
