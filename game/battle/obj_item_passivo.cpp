// One equipped passive item: the item's row as equipping copies it and its two switches. Equipping
// switches it on; destroying it (the battle's end, a cleared backpack) switches it off and takes it
// out of its player's item lists. It outlives the room changes between the battle and planning (a
// persistent object). The defaults its Create stores say on the debug console that they do nothing.
#include "game/attributes/Equipment.h"
#include "game/core/Units.h"

namespace game {
namespace item_passivo_objeto {

Builtin b_array_create("array_create");
Variable v_id("id");
OwnVariable v_item_id("item_id"), v_nome("nome"), v_atributo_melhorado("atributo_melhorado");
OwnVariable v_valor_da_melhoria("valor_da_melhoria"), v_relacao_carta_id("relacao_carta_id");
OwnVariable v_class_raridade("class_raridade"), v_class("class"), v_spr_carta("spr_carta");
OwnVariable v_spr_planejamento("spr_planejamento"), v_periodo_do_dia("periodo_do_dia"), v_personagem_id("personagem_id");
OwnVariable v_player_instance("player_instance"), v_player_n("player_n");
OwnVariable v_funcao_ligar("funcao_ligar"), v_funcao_desligar("funcao_desligar");

namespace k {
const Const vazio{""}, it000{"IT000"};
const Const ligando{"Ligando item padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"};
const Const desligando{"Desligando item padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"};
}  // namespace k

constexpr double kNoone = -4;

}  // namespace item_passivo_objeto

using namespace item_passivo_objeto;

void obj_item_passivo_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_item_id, k::it000);
    SetValue(self, v_nome, k::vazio);
    Set(self, v_atributo_melhorado, 0);
    Set(self, v_valor_da_melhoria, 0);
    SetValue(self, v_relacao_carta_id, k::vazio);
    SetValue(self, v_class_raridade, k::vazio);
    SetValue(self, v_class, Call(self, other, b_array_create, {1, k::vazio}));
    SetValue(self, v_spr_carta, equipment::NoSpritePair(self));
    SetValue(self, v_spr_planejamento, equipment::NoSpritePair(self));
    SetValue(self, v_periodo_do_dia, k::vazio);
    SetValue(self, v_personagem_id, k::vazio);
    Set(self, v_player_instance, kNoone);
    Set(self, v_player_n, 0);
    SetValue(self, v_funcao_ligar, Method(&equipment::DefaultBehaviour<k::ligando>, self));
    SetValue(self, v_funcao_desligar, Method(&equipment::DefaultBehaviour<k::desligando>, self));
}

// Switched off first, so the switch still finds the item where it was.
void obj_item_passivo_destroy(CInstance* self, CInstance* other)
{
    equipment::CallOnSelf(self, other, Get(self, v_funcao_desligar));
    equipment::RemoveFromForms(self, mochila_equipados_itens, Get(self, v_player_n), Get(self, v_id));
}

}  // namespace game
