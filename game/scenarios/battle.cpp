// battle: a battle as the run starts one, from room 0 with player 0 playing PE000: peleja_start goes
// to the battle room, whose controller makes both forms and starts the day. In the battle's first
// frame turn 0's enemy list becomes ten of the first melee enemy of the caatinga (the table's own
// turn-0 frequencies aside), so the spawner places melee enemies from its first tick on. The day
// form walks from its player's input (a recording in the picture test: right for three seconds,
// then up and left), the camera following it.
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace battle_scenario {

Builtin fn_array_create("array_create"), fn_call_later("call_later");
Global g_enemies("inimigos_por_turno_array");
Variable v_len("len_inimigos_por_turno_array");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kEnemies = 10;
constexpr int kColumnType = 3, kColumnMap = 4, kColumnBehaviour = 18;

namespace k {
const Const pe000{"PE000"}, melee{"INIMIGO_MELEE"}, caatinga{"MAPA_CAATINGA"};
}

// The first common enemy of the caatinga that fights in melee (row 0 when none does).
int32_t MeleeRow()
{
    const RValue rows = GetGlobal(conteudo_inimigos);
    for (int32_t r = 0; r < LengthOf(rows); ++r) {
        const RValue* row = ElementAt(rows, r);
        const RValue *type = ElementAt(*row, kColumnType), *map = ElementAt(*row, kColumnMap), *name = ElementAt(*row, kColumnBehaviour);
        if (type && map && name && Real(*type) == 0 && Equal(*map, k::caatinga) && Equal(*name, k::melee)) return r;
    }
    return 0;
}

RValue& FillTurnZero(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue list = Call(nullptr, nullptr, fn_array_create, {kEnemies, MeleeRow()});
    SetGlobalAt(g_enemies, 0, list);
    With(nullptr, nullptr, int(objects::obj_spawn_inimigo_controller), [](CInstance* s, CInstance*) { Set(s, v_len, kEnemies); });
    return result;
}

RValue& StartBattle(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    With(nullptr, nullptr, int(objects::obj_controle_geral), [](CInstance* s, CInstance* o) { CallFn(s, o, &peleja_start); });
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&FillTurnZero)});
    return result;
}

}  // namespace battle_scenario

void Scenario_battle() { Scenario_BattleWith(nullptr); }

void Scenario_BattleWith(const char* animalWeapon)
{
    using namespace battle_scenario;
    Scenario_GiveProgression();
    SetGlobalAt(personagem_jogador, 0, k::pe000);
    if (animalWeapon) SetGlobalAt(arma_inicial_animal, 0, CallFn(nullptr, nullptr, &conteudo_armas_get_id, {animalWeapon}));
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&StartBattle)});
}

}  // namespace game
