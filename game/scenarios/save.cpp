// save: the progression saved into the save area and loaded back in room 0. The set-up gives the
// player slots and the camp what later areas would (two camp characters joined), saves through the
// current save and loads it again, which prints the five camp characters' loaded status.
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/RunFlow.h"
#include "game/core/Files.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace save_scenario {

Builtin fn_array_create("array_create");

namespace k {
const Const pe000{"PE000"}, ar000{"AR000"}, ar001{"AR001"}, armas{"conteudos/ARMAS.zkordi"}, cartas{"conteudos/CARTAS.zkordi"};
}  // namespace k

}  // namespace save_scenario

void Scenario_GiveProgression()
{
    using namespace save_scenario;
    SetGlobal(conteudo_armas, CallFn(nullptr, nullptr, &array_from_json_file_carregar, {k::armas}));
    SetGlobal(conteudo_cartas, CallFn(nullptr, nullptr, &array_from_json_file_carregar, {k::cartas}));
    SetGlobal(personagem_jogador, Call(nullptr, nullptr, fn_array_create, {4, k::pe000}));
    SetGlobal(arma_inicial_animal, Call(nullptr, nullptr, fn_array_create, {4, k::ar001}));
    SetGlobal(arma_inicial_humano, Call(nullptr, nullptr, fn_array_create, {4, k::ar000}));
    SetGlobal(armeira_armas_desbloqueadas, Call(nullptr, nullptr, fn_array_create, {0}));
    SetGlobal(baralho_player, Call(nullptr, nullptr, fn_array_create, {0}));
    SetGlobal(reis, 0);
}

void Scenario_save()
{
    Scenario_GiveProgression();
    SetGlobalAt(status_npc, 1, true);
    SetGlobalAt(status_npc, 3, true);
    CallFn(nullptr, nullptr, &save_game, {});
    CallFn(nullptr, nullptr, &load_game, {GetGlobal(saving_atual)});
}

}  // namespace game
