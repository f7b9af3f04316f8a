// One active temporary effect: the effect's row as the activation copies it, and the three
// behaviours it schedules. It acts only in the battle room during its own period and counts its time
// down only in that period, so outside it (the other period, planning) it waits with its time kept.
// It outlives the room changes between the battle and planning (a persistent object). Its end takes
// it out of its player's four lists of active effects before the end behaviour runs, so that
// behaviour already sees the lists without it.
#include "game/attributes/Equipment.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"

namespace game {
namespace efeito_temp_objeto {

Builtin b_show_debug_message("show_debug_message"), b_instance_destroy("instance_destroy");
Variable v_id("id"), v_room("room");
OwnVariable v_inicializou("inicializou"), v_efeito_temp_id("efeito_temp_id"), v_nome("nome");
OwnVariable v_txt_descricao_id("txt_descricao_id"), v_player_instance("player_instance"), v_personagem_id("personagem_id");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_player_n("player_n"), v_carta_id("carta_id"), v_raridade("raridade");
OwnVariable v_tipo("tipo"), v_duracao("duracao"), v_timer("timer");
OwnVariable v_real_a("valor_auxiliar_real_a"), v_real_b("valor_auxiliar_real_b"), v_real_c("valor_auxiliar_real_c");
OwnVariable v_string_a("valor_auxiliar_string_a"), v_string_b("valor_auxiliar_string_b"), v_string_c("valor_auxiliar_string_c");
OwnVariable v_funcao_inicial("funcao_inicial"), v_funcao_update("funcao_update"), v_funcao_final("funcao_final");
OwnVariable v_spr_hud("spr_hud"), v_spr_carta("spr_carta"), v_y_draw_offset("y_draw_offset");

namespace k {
const Const vazio{""}, desligando{"DESLIGANDO"};
}

constexpr double kNoone = -4;

RValue& Nada(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

// Whether the effect is in its own period now (the room is not part of it).
bool InPeriod(CInstance* self) { return Equal(Get(self, v_periodo_do_dia), LinhaDoTempo_PeriodoAgora()); }

}  // namespace efeito_temp_objeto

using namespace efeito_temp_objeto;

void obj_efeito_temp_create(CInstance* self, CInstance*)
{
    Set(self, v_inicializou, false);
    SetValue(self, v_efeito_temp_id, k::vazio);
    SetValue(self, v_nome, k::vazio);
    SetValue(self, v_txt_descricao_id, k::vazio);
    Set(self, v_player_instance, kNoone);
    SetValue(self, v_personagem_id, k::vazio);
    SetValue(self, v_periodo_do_dia, k::vazio);
    Set(self, v_player_n, 0);
    SetValue(self, v_carta_id, k::vazio);
    SetValue(self, v_raridade, k::vazio);
    Set(self, v_tipo, 0);
    Set(self, v_duracao, 0);
    Set(self, v_timer, GetReal(self, v_duracao));
    for (const OwnVariable* v : {&v_real_a, &v_real_b, &v_real_c}) Set(self, *v, 0);
    for (const OwnVariable* v : {&v_string_a, &v_string_b, &v_string_c}) SetValue(self, *v, k::vazio);
    for (const OwnVariable* v : {&v_funcao_inicial, &v_funcao_update, &v_funcao_final}) SetValue(self, *v, Method(&Nada, self));
    SetValue(self, v_spr_hud, equipment::NoSpritePair(self));
    SetValue(self, v_spr_carta, equipment::NoSpritePair(self));
    Set(self, v_y_draw_offset, 0);
}

// Start (once), update, countdown, each only in the effect's period; start and update only in the
// battle room. A timer of 0 lives one more step: the effect ends below 0, in the step that takes it
// there, so an effect of no duration still starts, updates and ends once.
void obj_efeito_temp_step(CInstance* self, CInstance* other)
{
    if (Truthy(GetGlobal(in_pause_any))) return;
    const bool inBattle = Real(GetBuiltinGlobal(v_room)) == int(rooms::rm_peleja);
    if (!Truthy(Get(self, v_inicializou)) && inBattle && InPeriod(self)) {
        equipment::CallOnSelf(self, other, Get(self, v_funcao_inicial));
        Set(self, v_inicializou, true);
    }
    if (Truthy(Get(self, v_inicializou)) && inBattle && InPeriod(self)) equipment::CallOnSelf(self, other, Get(self, v_funcao_update));
    if (!InPeriod(self)) return;
    const double timer = GetReal(self, v_timer) - GetGlobalReal(delta_time_corrigido);
    Set(self, v_timer, timer);
    // Below 0 as the runtime compares: a duration of content seconds (2.01 s is a hair under
    // 2010000 microseconds) that its steps bring to within the tolerance of 0 has one more step.
    if (Less(timer, 0.0)) Call(self, other, b_instance_destroy);
}

void obj_efeito_temp_destroy(CInstance* self, CInstance* other)
{
    Call(self, other, b_show_debug_message, {k::desligando});
    const RValue player = Get(self, v_player_n), id = Get(self, v_id);
    equipment::RemoveFromForms(self, efeitos_temp_ativos_bons, player, id);
    equipment::RemoveFromForms(self, efeitos_temp_ativos_ruins, player, id);
    equipment::CallOnSelf(self, other, Get(self, v_funcao_final));
}

}  // namespace game
