// cachaca: the battle scenario (player 0 as PE000, ten melee enemies closing in) with the drink's
// effect ET006 activated for player 0 by day and 37 blessing points collected in the battle's third
// frame. The effect instance starts the drink in its first step; the room's distortion and blur
// filters then sway and smear the whole picture, at full strength from the 20th frame on, and the
// HUD's counter shows the 37 points.
#include "game/attributes/Equipment.h"
#include "game/battle/Currencies.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace cachaca_scenario {

Builtin fn_call_later("call_later");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kBattleFrame = 3;
constexpr double kPoints = 37;

namespace k {
const Const dia{"Dia"}, et006{"ET006"};
}

RValue& Drink(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    CallFn(nullptr, nullptr, &efeito_temp_ativar, {k::et006, k::dia, 0});
    CallFn(nullptr, nullptr, &pontos_de_bencao_add, {kPoints});
    return result;
}

}  // namespace cachaca_scenario

void Scenario_cachaca()
{
    using namespace cachaca_scenario;
    Scenario_battle();
    Call(nullptr, nullptr, fn_call_later, {kBattleFrame, kFramesUnit, Method(&Drink)});
}

}  // namespace game
