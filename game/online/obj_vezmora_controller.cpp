// obj_vezmora_controller: keeps the last 50 moments of play for a feedback report. Three times a
// second (unless the game is paused, as it is while the form is open) it copies the application
// surface at a third of its size into the next slot of a ring of surfaces; the form's package
// saves the ring oldest first. F opens the form.
#include <cmath>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/online/Online.h"

namespace game {
namespace vezmora_controller {

Builtin b_game_get_speed("game_get_speed"), b_surface_create("surface_create"), b_surface_exists("surface_exists");
Builtin b_surface_free("surface_free"), b_surface_get_width("surface_get_width"), b_surface_get_height("surface_get_height");
Builtin b_surface_set_target("surface_set_target"), b_surface_reset_target("surface_reset_target");
Builtin b_draw_clear("draw_clear"), b_draw_surface_ext("draw_surface_ext"), b_show_debug_message("show_debug_message");
Builtin b_array_create("array_create");
Variable v_fps("fps"), v_fps_real("fps_real"), v_application_surface("application_surface"), v_alarm("alarm"), v_id("id");
OwnVariable v_max_frames("max_frames"), v_count_frame("count_frame"), v_resolucao_print("resolucao_print");
OwnVariable v_array_surfaces("array_surfaces"), v_create_surfaces("create_surfaces");
OwnVariable v_get_fps("get_fps"), v_get_fps_real("get_fps_real");

namespace k {
const Const log_reset{"obj_vezmora_controller >> reset surfaces gif"};
}  // namespace k

constexpr double kWhite = 16777215;

void NoteFrameRates(CInstance* self)
{
    Set(self, v_get_fps, Get(self, v_fps));
    Set(self, v_get_fps_real, Get(self, v_fps_real));
}

double GameSpeed(CInstance* self) { return CallReal(self, nullptr, b_game_get_speed, {0}); }

void ArmAlarm(CInstance* self, double value) { SetOnAt(int32_t(GetReal(self, v_id)), v_alarm, 0, value); }

// The capture size: the application surface over the divisor, rounded down; 0 while there is no
// application surface (before the first frame draws, or in a run that steps without drawing).
void CaptureSize(CInstance* self, double& w, double& h)
{
    const RValue app = GetBuiltinGlobal(v_application_surface);
    w = h = 0;
    if (CallReal(self, nullptr, b_surface_exists, {app}) < 0.5) return;
    const double scale = GetReal(self, v_resolucao_print);
    w = std::floor(CallReal(self, nullptr, b_surface_get_width, {app}) / scale);
    h = std::floor(CallReal(self, nullptr, b_surface_get_height, {app}) / scale);
}

}  // namespace vezmora_controller
using namespace vezmora_controller;

// Rebuilds the whole ring at the capture size: every capture held is lost.
RValue& vezmora_controller_create_surfaces(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, nullptr, b_show_debug_message, {k::log_reset});
    double w = 0, h = 0;
    CaptureSize(self, w, h);
    const RValue ring = Get(self, v_array_surfaces);
    const int32_t frames = int32_t(GetReal(self, v_max_frames));
    for (int32_t i = 0; i < frames; ++i) {
        if (LengthOf(ring) > i) {
            const RValue old = ElementOf(ring, i);
            if (CallReal(self, nullptr, b_surface_exists, {old}) > 0.5) Call(self, nullptr, b_surface_free, {old});
        }
        StoreElement(ring, i, Call(self, nullptr, b_surface_create, {w, h}));
    }
    return result;
}

void obj_vezmora_controller_create(CInstance* self, CInstance*)
{
    NoteFrameRates(self);
    Set(self, v_count_frame, 0);
    Set(self, v_max_frames, 50);
    ArmAlarm(self, GameSpeed(self) / 10);
    Set(self, v_resolucao_print, 3);
    RValue ring = Call(self, nullptr, b_array_create, {1});
    StoreElement(ring, 0, Call(self, nullptr, b_surface_create, {10, 10}));
    SetValue(self, v_array_surfaces, ring);
    SetValue(self, v_create_surfaces, Method(&vezmora_controller_create_surfaces, self));
}

// One capture: the application surface as the last frame left it, scaled into the next slot.
void obj_vezmora_controller_alarm_0(CInstance* self, CInstance* other)
{
    const double period = GameSpeed(self) / 3;
    if (Truthy(GetGlobal(in_pause_any))) {
        ArmAlarm(self, period);
        return;
    }
    NoteFrameRates(self);
    double w = 0, h = 0;
    CaptureSize(self, w, h);
    // No application surface to copy yet.
    if (w < 1 || h < 1) {
        ArmAlarm(self, period);
        return;
    }
    RValue ring = Get(self, v_array_surfaces);
    const RValue first = ElementOf(ring, 0);
    if (CallReal(self, other, b_surface_get_width, {first}) != w || CallReal(self, other, b_surface_get_height, {first}) != h) {
        CallFn(self, other, &vezmora_controller_create_surfaces);
        ring = Get(self, v_array_surfaces);
    }
    const double slot = GetReal(self, v_count_frame);
    const double scale = 1 / GetReal(self, v_resolucao_print);
    Call(self, other, b_surface_set_target, {ElementOf(ring, int32_t(slot))});
    Call(self, other, b_draw_clear, {0});
    Call(self, other, b_draw_surface_ext, {GetBuiltinGlobal(v_application_surface), 0, 0, scale, scale, 0, kWhite, 1});
    Call(self, other, b_surface_reset_target);
    double next = slot + 1;
    if (next >= GetReal(self, v_max_frames)) next = 0;
    Set(self, v_count_frame, next);
    ArmAlarm(self, period);
}

void obj_vezmora_controller_key_f(CInstance* self, CInstance* other) { CallFn(self, other, &vezmora_start_vezmo); }

}  // namespace game
