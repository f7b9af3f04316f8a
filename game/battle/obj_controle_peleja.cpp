// The battle controller: its Create prepares a battle each time the battle room is entered fresh
// (a return from planning finds the room kept and runs nothing). It resets what a run gathers
// between battles (the hand, the time line, the blessing points, the backpack, the active temporary
// effects, the three attribute accumulators, the bans and rerolls), makes both forms of every local
// player and equips their starting weapons (the animal form's for the day, the human form's for the
// night), and starts the first turn, which activates the form of its period.
//
// The order matters twice: the accumulators are cleared before any player or weapon exists, as
// equipping feeds them; and a player's weapons are equipped once both of its forms exist, as a
// weapon goes to the form its player number and period find.
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Players.h"
#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"

namespace game {
namespace controle_peleja {

Global pontos_de_bencao("pontos_de_bencao");
Builtin b_array_create("array_create");

namespace k {
const Const dia{"Dia"}, noite{"Noite"};
}

}  // namespace controle_peleja

using namespace controle_peleja;

void obj_controle_peleja_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &cartas_em_maos_limpar);
    CallFn(self, other, &linha_do_tempo_set);
    SetGlobal(pontos_de_bencao, Call(self, other, b_array_create, {4, 0}));
    CallFn(self, other, &mochila_limpar_equipados);
    CallFn(self, other, &efeito_temp_limpar_todos);
    CallFn(self, other, &itens_atributos_reset);
    CallFn(self, other, &modificadores_atributos_reset);
    CallFn(self, other, &efeitos_temp_atributos_reset);
    CallFn(self, other, &cartas_banidas_reset);
    CallFn(self, other, &rerolls_reset);
    // The count as every loop over the players takes it: truncated, none for one that is no number.
    const int32_t players = ScriptIndex(Real(GetGlobal(multiplayer_n_jogadores)));
    for (int32_t i = 0; i < players; ++i) {
        CallFn(self, other, &player_criar_instancia, {i, k::dia});
        CallFn(self, other, &player_criar_instancia, {i, k::noite});
        CallFn(self, other, &arma_equipar, {GetGlobalAt(arma_inicial_animal, i), k::dia, i});
        CallFn(self, other, &arma_equipar, {GetGlobalAt(arma_inicial_humano, i), k::noite, i});
    }
    CallFn(self, other, &linha_do_tempo_start);
}

}  // namespace game
