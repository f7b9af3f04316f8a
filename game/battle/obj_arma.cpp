// The live form of one equipped weapon: its level and per-level values from the weapons table, and
// in each step of a battle turn of its own period the attack cooldown, which calls the weapon's
// attack function each time it passes below zero. The overshoot carries into the next wait, and the
// wait left when the period ends carries into the weapon's next period. Destroying the weapon takes
// it out of both of its player's backpack lists.
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"

namespace game {
namespace arma_objeto {

Builtin b_show_debug_message("show_debug_message"), b_array_create("array_create");
Variable v_id("id"), v_virar_piao("virar_piao");
OwnVariable v_arma_id("arma_id"), v_nome("nome"), v_arma_nivel_max("arma_nivel_max");
OwnVariable v_original_id("arma_nivel_max_arma_orginal_id"), v_nivel("nivel"), v_atributos_dano("atributos_dano");
OwnVariable v_atributos_recarga("atributos_recarga"), v_atributos_projeteis("atributos_projeteis");
OwnVariable v_atributos_velocidade("atributos_velocidade_projeteis"), v_atributos_critico("atributos_critico");
OwnVariable v_atributos_duracao("atributos_duracao"), v_atributos_area("atributos_area");
OwnVariable v_atributos_especial_dano("atributos_especial_dano"), v_atributos_especial_duracao("atributos_especial_duracao");
OwnVariable v_update_atributos("update_atributos"), v_class_raridade("class_raridade"), v_class("class");
OwnVariable v_relacao_carta_id("relacao_carta_id"), v_spr_carta("spr_carta"), v_spr_planejamento("spr_planejamento");
OwnVariable v_spr_ataque("spr_ataque"), v_periodo_do_dia("periodo_do_dia"), v_personagem_id("personagem_id");
OwnVariable v_player_instance("player_instance"), v_cooldown_ataque("cooldown_ataque"), v_player_n("player_n");
OwnVariable v_funcao_ataque("funcao_ataque"), v_funcao_dano_projetil("funcao_dano_projetil");

namespace k {
const Const ar000{"AR000"}, vazio{""};
const Const ataque_padrao{"Ataque padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"};
const Const dano_padrao{"Dano padr\xC3\xA3o: Nenhuma a\xC3\xA7\xC3\xA3o definida!"};
}  // namespace k

// The per-level values, each with its getter, in the order they are loaded.
struct PerLevel {
    const OwnVariable* field;
    CompiledScriptFn getter;
};
const PerLevel kPerLevel[] = {
    {&v_atributos_dano, &conteudo_armas_get_atributos_dano},
    {&v_atributos_recarga, &conteudo_armas_get_atributos_recarga},
    {&v_atributos_projeteis, &conteudo_armas_get_atributos_projeteis},
    {&v_atributos_velocidade, &conteudo_armas_get_atributos_velocidade_projeteis},
    {&v_atributos_critico, &conteudo_armas_get_atributos_critico},
    {&v_atributos_duracao, &conteudo_armas_get_atributos_duracao},
    {&v_atributos_area, &conteudo_armas_get_atributos_area},
    {&v_atributos_especial_dano, &conteudo_armas_get_atributos_dano_especial},
    {&v_atributos_especial_duracao, &conteudo_armas_get_atributos_duracao_especial},
};


}  // namespace arma_objeto

using namespace arma_objeto;

// update_atributos(nivel): the level, then the nine values of that level (an absent level reads as
// level 1 in the getters). The cooldown is left as it is.
RValue& arma_update_atributos(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetValue(self, v_nivel, Param(argc, args, 0));
    const RValue id = Get(self, v_arma_id), nivel = Get(self, v_nivel);
    for (const PerLevel& p : kPerLevel) SetValue(self, *p.field, CallFn(self, other, p.getter, {id, nivel}));
    return result;
}

RValue& arma_funcao_ataque_padrao(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_show_debug_message, {k::ataque_padrao});
    return result;
}

RValue& arma_funcao_dano_padrao(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_show_debug_message, {k::dano_padrao});
    return result;
}

void obj_arma_create(CInstance* self, CInstance* other)
{
    auto pair = [&] {
        RValue sprites = Call(self, other, b_array_create, {2, -1});
        StoreElement(sprites, 1, -2);
        return sprites;
    };
    SetValue(self, v_arma_id, k::ar000);
    SetValue(self, v_nome, k::vazio);
    Set(self, v_arma_nivel_max, false);
    SetValue(self, v_original_id, k::vazio);
    Set(self, v_nivel, 1);
    for (const PerLevel& p : kPerLevel) Set(self, *p.field, 0);
    SetValue(self, v_update_atributos, Method(&arma_update_atributos, self));
    SetValue(self, v_class_raridade, k::vazio);
    SetValue(self, v_class, Call(self, other, b_array_create, {1, k::vazio}));
    SetValue(self, v_relacao_carta_id, k::vazio);
    SetValue(self, v_spr_carta, pair());
    SetValue(self, v_spr_planejamento, pair());
    SetValue(self, v_spr_ataque, pair());
    SetValue(self, v_periodo_do_dia, k::vazio);
    SetValue(self, v_personagem_id, k::vazio);
    Set(self, v_player_instance, armas::kNoone);
    Set(self, v_cooldown_ataque, 0);
    Set(self, v_player_n, 0);
    SetValue(self, v_funcao_ataque, Method(&arma_funcao_ataque_padrao, self));
    SetValue(self, v_funcao_dano_projetil, Method(&arma_funcao_dano_padrao, self));
}

void obj_arma_destroy(CInstance* self, CInstance* other)
{
    const RValue forms = ElementOf(GetGlobal(mochila_equipados_armas), ScriptIndex(GetReal(self, v_player_n)));
    const RValue id = Get(self, v_id);
    for (int32_t f = 0; f < 2; ++f) {
        const RValue list = ElementOf(forms, f);
        if (LengthOf(list) > 0) CallFn(self, other, &array_remove, {list, id});
    }
}

// At most one attack a step, and only in a battle turn of the weapon's period, outside planning and
// pauses, while its player is not a spinning top. A zero step time or reload factor never attacks
// from a cooldown of 0, as 0 is not below 0.
void obj_arma_step(CInstance* self, CInstance* other)
{
    if (Truthy(GetGlobal(in_planejamento)) || Truthy(GetGlobal(in_pause_any))) return;
    RValue periodo;
    linha_do_tempo_get_periodo_do_dia_agora(self, other, periodo, 0, nullptr);
    if (!Equal(Get(self, v_periodo_do_dia), periodo)) return;
    const RValue player = Get(self, v_player_instance);
    // A weapon whose player form is gone has no one to attack for.
    if (!armas::Exists(self, other, player) || Truthy(GetOn(int32_t(Real(player)), v_virar_piao))) return;
    const double fator = Real(CallFn(self, other, &atributo_get_valor_final_de_recarga_arma_aceleracao, {player}));
    double cooldown = GetReal(self, v_cooldown_ataque) - GetGlobalReal(delta_time_corrigido) * fator;
    Set(self, v_cooldown_ataque, cooldown);
    // Below 0 as the runtime compares: a reload of content seconds (2.01 s is a hair under 2010000
    // microseconds) that the steps run down to within the tolerance of 0 waits one more step.
    if (Less(cooldown, 0.0)) {
        cooldown += GetReal(self, v_atributos_recarga) * armas::kMicro;
        Set(self, v_cooldown_ataque, cooldown);
        armas::CallMethodValue(self, self, Get(self, v_funcao_ataque), {Get(self, v_id)});
    }
}

}  // namespace game
