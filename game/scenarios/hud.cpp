// hud: the battle scenario with a day and night of 40 s (a 20 s day) and, from the battle's third
// frame, two 30 s effects of player 0's day form, a good one (ET005) and a bad one (ET011), so the
// whole battle screen shows: the stopwatch, the time-line strip, the effects column and the life
// bars. Until the effect instances keep their own time, the scenario counts their timers down
// from the battle's clock. Player 0 plays without the mouse, so the pointer only hovers.
#include "game/attributes/Equipment.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/input/Comandos.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace hud_scenario {

Builtin fn_call_later("call_later"), fn_instance_exists("instance_exists");
OwnVariable v_timer("timer"), v_duracao("duracao");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr double kEffect = 30000000, kCycle = 40000000;

namespace k {
const Const dia{"Dia"}, et005{"ET005"}, et011{"ET011"};
}

int32_t g_effects[2] = {-4, -4};
double g_started = 0;

// Each effect's time left, from the battle time passed since it started.
RValue& CountDown(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    const double left = kEffect - (GetGlobalReal(cronometro_time_atual) - g_started);
    for (int32_t e : g_effects)
        if (CallReal(nullptr, nullptr, fn_instance_exists, {e}) > 0.5) SetOn(e, v_timer, left);
    return result;
}

RValue& StartEffects(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    With(nullptr, nullptr, int(objects::obj_controle_geral), [](CInstance* s, CInstance* o) {
        g_effects[0] = int32_t(Real(CallFn(s, o, &efeito_temp_ativar, {k::et005, k::dia, 0})));
        g_effects[1] = int32_t(Real(CallFn(s, o, &efeito_temp_ativar, {k::et011, k::dia, 0})));
    });
    for (int32_t e : g_effects) {
        SetOn(e, v_duracao, kEffect);
        SetOn(e, v_timer, kEffect);
    }
    g_started = GetGlobalReal(cronometro_time_atual);
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&CountDown), true});
    return result;
}

}  // namespace hud_scenario

void Scenario_hud()
{
    using namespace hud_scenario;
    Scenario_BattleWith(nullptr);
    SetGlobal(cronometro_duracao_dia_e_noite, kCycle);
    CallFn(nullptr, nullptr, &input_player_set, {0, 5});
    Call(nullptr, nullptr, fn_call_later, {3, kFramesUnit, Method(&StartEffects)});
}

}  // namespace game
