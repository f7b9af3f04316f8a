// The frame rate: one of nine fixed rates, or an automatic mode that steps down the list when the
// machine cannot hold the rate and back up while its ceiling allows, deciding at most once a second
// when called once a frame. fps_multiplicador scales per-frame amounts tuned at 60 frames a second.
#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "game/presentation/SettingsFile.h"

namespace game {
namespace fps {

Global fps_atual("fps_atual"), fps_multiplicador("fps_multiplicador"), fps_auto_cooldown("fps_auto_cooldown");
Global fps_auto_teto_in_room("fps_auto_teto_in_room"), fps_auto("fps_auto"), g_fps_set("fps_set");
Builtin b_game_set_speed("game_set_speed");
Variable v_fps("fps");

namespace k {
const Const fps{"fps"};
}

// The rates from the fastest down; each steps down to the next and up to the previous.
constexpr double kRates[] = {240, 165, 144, 120, 90, 60, 40, 30, 25};
constexpr int kCount = 9;

int IndexOf(double rate)
{
    for (int i = 0; i < kCount; ++i)
        if (Equal(rate, kRates[i])) return i;
    return -1;
}

// The rate a value names, compared as values are compared: a numeric text names its number, and
// any value that names no rate (undefined, a word, an array) asks for the automatic mode.
int IndexOfValue(const RValue& rate)
{
    for (int i = 0; i < kCount; ++i) {
        RValue r;
        RValue_SetReal(&r, kRates[i]);
        if (Equal(rate, r)) return i;
    }
    return -1;
}

void Apply(int index)
{
    SetGlobal(fps_atual, kRates[index]);
    SetGlobal(fps_multiplicador, 60 / kRates[index]);
}

}  // namespace fps

using namespace fps;

RValue& fps_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double previous = GetGlobalReal(fps_atual);
    SetGlobal(fps_auto, false);
    if (const int chosen = IndexOfValue(Param(argc, args, 0)); chosen >= 0) {
        Apply(chosen);
    } else {
        SetGlobal(fps_auto, true);
        const int at = IndexOf(previous);
        if (Greater(GetGlobalReal(fps_auto_cooldown), previous) && at >= 0) {
            const double target = GetReal(self, v_fps) * 1.2;
            if (Less(target, kRates[at])) {
                const int down = at + 1 < kCount ? at + 1 : at;
                Apply(down);
                SetGlobal(fps_auto_teto_in_room, kRates[down]);
            } else if (at > 0 && Greater(GetGlobalReal(fps_auto_teto_in_room), kRates[at - 1])) {
                Apply(at - 1);
            }
        }
    }
    const double now = GetGlobalReal(fps_atual);
    if (!Equal(now, previous)) {
        SetGlobal(fps_auto_cooldown, 0);
        Call(self, other, b_game_set_speed, {now, 0});
    } else if (Less(GetGlobalReal(fps_auto_cooldown), 500)) {
        SetGlobal(fps_auto_cooldown, GetGlobalReal(fps_auto_cooldown) + 1);
    }
    if (RValue_Kind(&Param(argc, args, 1)) != VALUE_UNDEFINED && Real(Param(argc, args, 1)) > 0.5)
        Config_WriteReal(self, config::fps, k::fps, GetGlobalReal(fps_auto) > 0.5 ? -1 : now);
    return result;
}

// The file's initialiser: the rate the settings file holds, applied.
RValue& global_scr_fps(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(fps_atual, 60);
    SetGlobal(fps_multiplicador, 1);
    SetGlobal(fps_auto_cooldown, 0);
    SetGlobal(fps_auto_teto_in_room, 240);
    BindGlobal(g_fps_set, &fps_set);
    CallFn(self, other, &fps_set, {Config_ReadReal(self, config::fps, k::fps, 60)});
    return result;
}

}  // namespace game
