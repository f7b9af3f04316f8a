// runflow: one period of a battle run from room 0, standing in for the battle set-up. The set-up
// gives the run what the earlier areas would (the progression, the currency, an empty enemy list
// per turn); then, a few frames apart: peleja_start goes to the battle room, where the player's two
// forms and five depth-sorted placeholders are made and the time line starts by day;
// planejamento_start saves and opens planning; planejamento_end goes back, where the planning
// controller turns the battle to night. Each step prints the room it runs in. The last frame shows
// the battle room at night: the "Background" layer under the night tint and the placeholders,
// overlapping, drawn from the top one down, with the joystick a touch holds (the picture test's
// recorded drag).
#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/input/Comandos.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace runflow_scenario {

Builtin fn_array_create("array_create"), fn_call_later("call_later"), fn_show_debug_message("show_debug_message");
Builtin fn_instance_create_layer("instance_create_layer");
Variable v_room("room"), v_sprite_index("sprite_index");
Global g_players("multiplayer_n_jogadores"), g_enemies("inimigos_por_turno_array");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kStepFrames = 3;  // a room change lands at the end of the frame that asks for it

namespace k {
const Const dia{"Dia"}, noite{"Noite"}, player{"Player"}, room{"runflow: {0} in room {1}"};
}  // namespace k

// The steps run as the global controller, which every room keeps.
template <class F>
void AsController(F&& step)
{
    With(nullptr, nullptr, int(objects::obj_controle_geral), std::forward<F>(step));
}

void Report(CInstance* self, const char* step)
{
    Call(self, nullptr, fn_show_debug_message, {k::room, step, Get(self, v_room)});
}

void Later(CompiledScriptFn next) { Call(nullptr, nullptr, fn_call_later, {kStepFrames, kFramesUnit, Method(next)}); }

RValue& EndPlanning(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    AsController([](CInstance* self, CInstance* other) {
        Report(self, "planejamento_end");
        CallFn(self, other, &planejamento_end);
    });
    return result;
}

// In the battle room: the forms, the placeholders (each 300 x 200, 120 apart downwards and 150 to
// the right, around the view's centre where the camera follows the player), the time line by day,
// and the period's end.
RValue& InBattle(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    AsController([](CInstance* self, CInstance* other) {
        Report(self, "peleja_start");
        CallFn(self, other, &player_criar_instancia, {0, k::dia});
        CallFn(self, other, &player_criar_instancia, {0, k::noite});
        SetGlobal(g_players, 1);
        // Made out of their drawing order, so only the depth sort puts them in it.
        for (int i : {3, 0, 4, 1, 2}) {
            const RValue id = Call(self, other, fn_instance_create_layer,
                                   {14700 + 150 * i, 14760 + 120 * i, k::player, int(objects::obj_pai_depth)});
            SetOn(int32_t(Real(id)), v_sprite_index, int(sprites::spr_planejamento_popup_2k));
        }
        CallFn(self, other, &linha_do_tempo_set);
        CallFn(self, other, &linha_do_tempo_start);
        Report(self, "planejamento_start");
        CallFn(self, other, &planejamento_start);
    });
    Later(&EndPlanning);
    return result;
}

RValue& StartBattle(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    AsController([](CInstance* self, CInstance* other) { CallFn(self, other, &peleja_start); });
    Later(&InBattle);
    return result;
}

}  // namespace runflow_scenario

void Scenario_runflow()
{
    using namespace runflow_scenario;
    Scenario_GiveProgression();
    SetGlobal(reis, 0);
    SetGlobal(g_enemies, Call(nullptr, nullptr, fn_array_create, {kTurns, 0}));
    SetGlobal(g_players, 0);  // no player is followed before the battle makes one
    // A keyboard player without the mouse: the recorded drag moves the on-screen joystick only, and
    // the forms stay where they are made.
    CallFn(nullptr, nullptr, &input_player_set, {0, 5});
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&StartBattle)});
}

}  // namespace game
