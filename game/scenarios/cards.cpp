// cards: a battle of player 0 as in `battle`, then, from its third frame, a hand for player 0 made
// by the card creation (a weapon card for the accordion, a passive item, a bad temporary effect, a
// special card and a legendary good modifier), which the hand's sort lays out special first. Each
// frame the hand is drawn along the view's bottom at a third of its size with the price shown; the
// card under the mouse is selected (its price outline pulses) and opens its jaw. Number key k
// plays the hand's card k for player 0 in the current period: the weapon card (the second) equips
// the accordion, which starts fighting; the others are applied or, as the special card, just go.
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/presentation/Camera.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace cards_scenario {

Builtin fn_call_later("call_later"), fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end");
Builtin fn_keyboard_check_pressed("keyboard_check_pressed");
Variable v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_ativar("ativar_carta");

constexpr int kFramesUnit = 1;
constexpr double kScale = 0.3, kWidth = 605 * kScale, kHeight = 858 * kScale, kGap = 40, kMargin = 30;
constexpr int kKey1 = '1';

const char* const kHand[] = {"CA002", "CA005", "CA052", "CA064", "CA027"};

RValue& Draw(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (!Scenario_InNormalDraw()) return result;
    const RValue hand = GetGlobalAt(cartas_em_maos, 0);
    const int32_t n = LengthOf(hand);
    for (int32_t k = 0; k < n && k < 9; ++k) {
        if (CallReal(self, other, fn_keyboard_check_pressed, {kKey1 + k}) > 0.5) {
            const RValue card = ElementOf(hand, k);
            With(self, other, card, [](CInstance* c, CInstance* o) {
                RValue method = Get(c, v_ativar), ignored;
                RValue period = CallFn(c, o, &linha_do_tempo_get_periodo_do_dia_agora), player;
                RValue_SetReal(&player, 0);
                RValue* args[] = {&player, &period};
                VM_CallMethod(c, o, &ignored, 2, &method, args);
            });
            return result;  // the hand changed: it is drawn anew next frame
        }
    }
    const double total = n * kWidth + (n - 1) * kGap;
    const double left = GetGlobalReal(cam_x) - total / 2;
    const double top = GetGlobalReal(cam_y) + GetGlobalReal(yMEIO) - kHeight - kMargin;
    const double mx = Real(GetBuiltinGlobal(v_mouse_x)), my = Real(GetBuiltinGlobal(v_mouse_y));
    for (int32_t k = 0; k < n; ++k) {
        const double x = left + k * (kWidth + kGap);
        const bool under = mx >= x && mx < x + kWidth && my >= top && my < top + kHeight;
        CallFn(self, other, &carta_draw, {ElementOf(hand, k), x, top - (under ? kMargin : 0), kScale, 0, under, true, under});
    }
    return result;
}

RValue& MakeHand(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    for (const char* id : kHand) CallFn(nullptr, nullptr, &carta_criar_para_mao, {id, 0});
    RValue layer = Call(nullptr, nullptr, fn_layer_get_id, {layers::UI});
    Call(nullptr, nullptr, fn_layer_script_end, {layer, Method(&Draw)});
    return result;
}

}  // namespace cards_scenario

void Scenario_cards()
{
    using namespace cards_scenario;
    Scenario_BattleWith(nullptr);
    Call(nullptr, nullptr, fn_call_later, {3, kFramesUnit, Method(&MakeHand)});
}

}  // namespace game
