// One equipped modifier: the modifier's row as equipping copies it and its behaviours. Equipping
// runs its start and turn-change behaviours, every change of turn runs the turn-change one again,
// and destroying it (the battle's end, a cleared backpack) runs its end behaviour and takes it out
// of its player's four modifier lists. It outlives the room changes between the battle and planning
// (a persistent object). The defaults its Create stores say on the debug console that they do
// nothing.
#include "game/attributes/Equipment.h"
#include "game/core/Units.h"

namespace game {
namespace modificador_objeto {

Variable v_id("id");
OwnVariable v_tipo("tipo"), v_raridade("raridade"), v_periodo_do_dia("periodo_do_dia");
OwnVariable v_numerico_a("valor_numerico_a"), v_numerico_b("valor_numerico_b"), v_numerico_c("valor_numerico_c");
OwnVariable v_string_a("valor_string_a"), v_string_b("valor_string_b"), v_string_c("valor_string_c");
OwnVariable v_modificador_id("modificador_id"), v_nome("nome"), v_player_instance("player_instance");
OwnVariable v_player_n("player_n"), v_personagem_id("personagem_id");
OwnVariable v_funcao_inicial("funcao_inicial"), v_funcao_update("funcao_update"), v_funcao_final("funcao_final");
OwnVariable v_spr_carta("spr_carta"), v_spr_planejamento("spr_planejamento");

namespace k {
const Const vazio{""};
const Const ligando{"Ligando modificador padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"};
const Const update{"Fun\xC3\xA7\xC3\xA3o de update rodando"};
const Const desligando{"Desligando modificador padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"};
}  // namespace k

constexpr double kNoone = -4;

}  // namespace modificador_objeto

using namespace modificador_objeto;

void obj_modificador_create(CInstance* self, CInstance*)
{
    Set(self, v_tipo, 0);
    for (const OwnVariable* v : {&v_numerico_a, &v_numerico_b, &v_numerico_c}) Set(self, *v, 0);
    for (const OwnVariable* v : {&v_string_a, &v_string_b, &v_string_c}) SetValue(self, *v, k::vazio);
    SetValue(self, v_raridade, k::vazio);
    SetValue(self, v_periodo_do_dia, k::vazio);
    SetValue(self, v_modificador_id, k::vazio);
    SetValue(self, v_nome, k::vazio);
    Set(self, v_player_instance, kNoone);
    Set(self, v_player_n, 0);
    SetValue(self, v_personagem_id, k::vazio);
    SetValue(self, v_funcao_inicial, Method(&equipment::DefaultBehaviour<k::ligando>, self));
    SetValue(self, v_funcao_update, Method(&equipment::DefaultBehaviour<k::update>, self));
    SetValue(self, v_funcao_final, Method(&equipment::DefaultBehaviour<k::desligando>, self));
    SetValue(self, v_spr_carta, equipment::NoSpritePair(self));
    SetValue(self, v_spr_planejamento, equipment::NoSpritePair(self));
}

// The end behaviour first, so it still finds the modifier in its list.
void obj_modificador_destroy(CInstance* self, CInstance* other)
{
    equipment::CallOnSelf(self, other, Get(self, v_funcao_final));
    const RValue player = Get(self, v_player_n), id = Get(self, v_id);
    equipment::RemoveFromForms(self, mochila_equipados_mod_bons, player, id);
    equipment::RemoveFromForms(self, mochila_equipados_mod_ruins, player, id);
}

}  // namespace game
