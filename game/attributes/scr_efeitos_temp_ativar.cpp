// Temporary effects: the activation makes one obj_efeito_temp for a player and a period with the
// effect's row copied onto it and files it in the player's good (type 1) or bad (any other type)
// list of active effects. It runs no behaviour: the instance's own events start it, count its time
// down and end it.
#include "game/attributes/Equipment.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {

Global efeitos_temp_ativos_bons("efeitos_temp_ativos_bons"), efeitos_temp_ativos_ruins("efeitos_temp_ativos_ruins");

namespace efeitos_temp_ativar_file {

Global g_efeito_temp_ativar("efeito_temp_ativar"), g_efeito_temp_limpar_todos("efeito_temp_limpar_todos");
Builtin b_instance_create_depth("instance_create_depth");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_player_instance("player_instance"), v_personagem_id("personagem_id");
OwnVariable v_player_n("player_n"), v_efeito_temp_id("efeito_temp_id"), v_tipo("tipo"), v_duracao("duracao");
OwnVariable v_timer("timer");

constexpr int32_t kSlots = 4;

using equipment::Copied;
// The row's fields before the timer, then those after it, in the order they are set.
Copied g_head[] = {
    {OwnVariable("nome"), &conteudo_efeitos_temp_get_nome},
    {OwnVariable("txt_descricao_id"), &conteudo_efeitos_temp_get_descricao_id},
    {OwnVariable("carta_id"), &conteudo_efeitos_temp_get_relacao_carta_id},
    {OwnVariable("raridade"), &conteudo_efeitos_temp_get_class_raridade},
    {OwnVariable("tipo"), &conteudo_efeitos_temp_get_efeito_tipo},
    {OwnVariable("duracao"), &conteudo_efeitos_temp_get_efeito_duracao},
};
Copied g_tail[] = {
    {OwnVariable("valor_auxiliar_real_a"), &conteudo_efeitos_temp_get_valor_auxiliar_real_a},
    {OwnVariable("valor_auxiliar_real_b"), &conteudo_efeitos_temp_get_valor_auxiliar_real_b},
    {OwnVariable("valor_auxiliar_real_c"), &conteudo_efeitos_temp_get_valor_auxiliar_real_c},
    {OwnVariable("valor_auxiliar_string_a"), &conteudo_efeitos_temp_get_valor_auxiliar_string_a},
    {OwnVariable("valor_auxiliar_string_b"), &conteudo_efeitos_temp_get_valor_auxiliar_string_b},
    {OwnVariable("valor_auxiliar_string_c"), &conteudo_efeitos_temp_get_valor_auxiliar_string_c},
    {OwnVariable("spr_hud"), &conteudo_efeitos_temp_get_sprite_icone_hud},
    {OwnVariable("spr_carta"), &conteudo_efeitos_temp_get_sprite_carta},
};
// The behaviours, set with the instance as self.
Copied g_behaviours[] = {
    {OwnVariable("funcao_inicial"), &conteudo_efeitos_temp_get_funcao_inicial},
    {OwnVariable("funcao_update"), &conteudo_efeitos_temp_get_funcao_update},
    {OwnVariable("funcao_final"), &conteudo_efeitos_temp_get_funcao_final},
};

}  // namespace efeitos_temp_ativar_file

using namespace efeitos_temp_ativar_file;

// efeito_temp_ativar(efeito, periodo, player): the new effect instance.
RValue& efeito_temp_ativar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue efeito = equipment::RowOf(self, Param(argc, args, 0));
    const RValue& periodo = Param(argc, args, 1);
    const RValue& player = Param(argc, args, 2);

    const RValue instance = Call(self, other, b_instance_create_depth, {0, 0, 0, int(objects::obj_efeito_temp)});
    const int32_t target = RValue_ToInt32(&instance);
    SetOn(target, v_periodo_do_dia, periodo);
    const RValue character = CallFn(self, other, &player_get_instancia, {player, periodo});
    SetOn(target, v_player_instance, character);
    SetOn(target, v_personagem_id, GetOn(RValue_ToInt32(&character), v_personagem_id));
    SetOn(target, v_player_n, player);
    SetOn(target, v_efeito_temp_id, efeito);
    equipment::CopyRow(self, target, efeito, g_head);
    SetOn(target, v_timer, GetOn(target, v_duracao));
    equipment::CopyRow(self, target, efeito, g_tail);
    With(self, other, instance, [&](CInstance* s, CInstance* o) {
        for (const Copied& c : g_behaviours) Set(s, c.field, CallFn(s, o, c.getter, {efeito}));
    });

    const RValue tipo = GetOn(target, v_tipo);
    equipment::Append(self, Equal(tipo, Arg(1).v) ? efeitos_temp_ativos_bons : efeitos_temp_ativos_ruins, player,
                      equipment::FormOf(periodo), instance);
    result = instance;
    return result;
}

// Every slot's good and bad lists emptied; running effect instances are left alone.
RValue& efeito_temp_limpar_todos(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    for (int32_t p = 0; p < kSlots; ++p) {
        SetGlobalAt(efeitos_temp_ativos_bons, p, equipment::NewPair(self));
        SetGlobalAt(efeitos_temp_ativos_ruins, p, equipment::NewPair(self));
    }
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_efeitos_temp_ativar(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    efeito_temp_limpar_todos(self, other, result, 0, nullptr);
    BindGlobal(g_efeito_temp_ativar, &efeito_temp_ativar);
    BindGlobal(g_efeito_temp_limpar_todos, &efeito_temp_limpar_todos);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
