// A player's form in a battle: its character's base values (written by player_criar_instancia right
// after the Create), its life methods, which weapons, enemies, pickups and the HUD call, its motion
// from its player's input, continuous healing, damage through armour, resurrections within the
// run's allowance, and the end of the battle when a form dies with none left. Only the form of the
// current period is active; the time line swaps them.
#include <algorithm>

#include "game/attributes/Attributes.h"
#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {
namespace player_peleja {

Builtin b_event_inherited("event_inherited"), b_array_create("array_create"), b_merge_colour("merge_colour");
Builtin b_draw_self("draw_self"), b_draw_set_font("draw_set_font"), b_draw_text("draw_text");
Builtin b_string_format("string_format");
Variable v_id("id"), v_room("room"), v_image_blend("image_blend");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
BuiltinNumber<kRealFieldHSpeed> v_hspeed("hspeed");
Variable v_image_alpha("image_alpha"), v_image_xscale("image_xscale");
OwnVariable v_player_n("player_n"), v_periodo_do_dia("periodo_do_dia"), v_vida("vida"), v_vida_base("vida_base");
OwnVariable v_ressureicoes_gastas("ressureicoes_gastas"), v_virar_piao("virar_piao"), v_anima_moveu("anima_moveu");
OwnVariable v_var_de_controle_cor_dano("var_de_controle_cor_dano");
OwnVariable v_spr_parado("spr_parado"), v_spr_andando("spr_andando"), v_spr_correndo("spr_correndo");
OwnVariable v_x_visual("x_visual"), v_y_visual("y_visual"), v_vida_add("vida_add");
OwnVariable v_vida_get_porcetagem("vida_get_porcetagem"), v_vida_sofrer_dano("vida_sofrer_dano");

constexpr double kWhite = 16777215, kDamageRed = 4274122, kDamageTint = 0.8, kVisualHeight = 70;
constexpr int kNoone = -4, kDebugFont = 0;

namespace k {
const Const dia{"Dia"}, noite{"Noite"}, vazio{""};
}

RValue Id(CInstance* self) { return Get(self, v_id); }
double PerStep(double perSecond) { return perSecond / 1000000 * GetGlobalReal(delta_time_corrigido); }
double MaxLife(CInstance* self, CInstance* other) { return Real(CallFn(self, other, &atributo_get_valor_final_vida_maxima, {Id(self)})); }
bool InBattleRoom(CInstance* self) { return GetReal(self, v_room) == int(rooms::rm_peleja); }

// The fields the Create gives a form before its character's are written, in order: numbers, then
// the empty lists.
struct Initial {
    OwnVariable var;
    double value;
};
Initial g_numbers[] = {
    {OwnVariable("atributos_benzedeira"), 0}, {OwnVariable("vida_base"), 0}, {OwnVariable("cura_base"), 0},
    {OwnVariable("armadura_base"), 0}, {OwnVariable("ressureicoes_gastas"), 0}, {OwnVariable("velocidade_base"), 0},
    {OwnVariable("recarga_ataque_mult_bonus_personagem"), 1}, {OwnVariable("dano_mult_bonus_personagem"), 1},
    {OwnVariable("numero_projeteis_bonus_personagem"), 0}, {OwnVariable("velocidade_projeteis_mult_bonus_personagem"), 1},
    {OwnVariable("duracao_armas_mult_bonus_personagem"), 1}, {OwnVariable("chance_critico_bonus_personagem"), 0},
    {OwnVariable("area_ataques_mult_bonus_personagem"), 1}, {OwnVariable("area_de_coleta_mult_bonus_personagem"), 0},
    {OwnVariable("pontos_de_bencao_mult_bonus_personagem"), 1},
};
OwnVariable g_lists[] = {
    OwnVariable("spr_parado"), OwnVariable("spr_andando"), OwnVariable("spr_correndo"), OwnVariable("spr_mask_dano"),
    OwnVariable("spr_mask_movimento"),
};
OwnVariable g_unusedLists[] = {OwnVariable("equipaveis_itens"), OwnVariable("equipaveis_armas"), OwnVariable("equipaveis_modificadores")};
OwnVariable v_personagem_id("personagem_id"), v_nome("nome"), v_txt_id_nome_dia("txt_id_nome_dia");
OwnVariable v_txt_id_nome_noite("txt_id_nome_noite"), v_piao_inst("piao_inst"), v_direcao_olhando("direcao_olhando");
OwnVariable v_debug_modificador("debug_modificador_pra_testar"), v_debug_index("debug_index_modificador_para_testar");

// A form's part of the resurrections spent: what it spent beyond its character's own extra ones,
// never below -1 for the form that is dying (it may still spend an extra one) nor below 0 for the
// other.
double SpentBeyondExtras(CInstance* self, CInstance* other, const RValue& form, bool dying)
{
    const double spent = GetRealOn(int32_t(Real(form)), v_ressureicoes_gastas);
    const double extras = Real(CallFn(self, other, &atributo_get_valor_final_de_numero_max_ressureicoes_extras_do_personagem, {form}));
    return std::max(spent - extras, dying ? -1.0 : 0.0);
}

}  // namespace player_peleja

using namespace player_peleja;

// ---- the methods ----

RValue& obj_player_peleja_x_visual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, GetReal(self, v_x));
    return result;
}

// The visual centre stands 70 pixels above the feet.
RValue& obj_player_peleja_y_visual(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetReal(&result, GetReal(self, v_y) - kVisualHeight);
    return result;
}

// Life up to the final maximum; a negative amount lowers it with no floor and no death.
RValue& obj_player_peleja_vida_add(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Set(self, v_vida, std::min(GetReal(self, v_vida) + Real(Param(argc, args, 0)), MaxLife(self, other)));
    return result;
}

// The life as a fraction of the final maximum; 0 for a maximum of 0, whose fraction the bars would
// otherwise mix colours with as a NaN.
RValue& obj_player_peleja_vida_get_porcetagem(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    const double max = MaxLife(self, other);
    RValue_SetReal(&result, max == 0 ? 0 : GetReal(self, v_vida) / max);
    return result;
}

// Damage through the final armour, every call in full. A form brought to 0 (or hit by the instant
// kill) spends a resurrection when the run has one left for it and comes back at full life;
// otherwise the battle ends for everybody.
RValue& obj_player_peleja_vida_sofrer_dano(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue reason = Param(argc, args, 1);
    if (RValue_Kind(&reason) == VALUE_UNDEFINED) RValue_SetReal(&reason, 1);
    if (Truthy(Get(self, v_virar_piao))) return result;
    Set(self, v_var_de_controle_cor_dano, kDamageTint);
    const RValue& damage = Param(argc, args, 0);
    const double dano = Real(damage);
    const double armour = Real(CallFn(self, other, &atributo_get_valor_final_armadura, {Id(self)}));
    Set(self, v_vida, GetReal(self, v_vida) - (dano - dano * armour));
    RValue life = Get(self, v_vida), zero, instantKill;
    RValue_SetReal(&zero, 0);
    RValue_SetReal(&instantKill, kDanoMorteInstantanea);
    if (!(Less(life, zero) || Equal(life, zero) || Equal(damage, instantKill))) return result;

    const RValue player = Get(self, v_player_n), period = Get(self, v_periodo_do_dia);
    const RValue day = CallFn(self, other, &player_get_instancia, {player, k::dia});
    const RValue night = CallFn(self, other, &player_get_instancia, {player, k::noite});
    const double spent = SpentBeyondExtras(self, other, day, Equal(period, k::dia)) +
                         SpentBeyondExtras(self, other, night, Equal(period, k::noite));
    if (spent < Real(CallFn(self, other, &atributo_get_valor_final_de_numero_max_ressureicoes_geral))) {
        Set(self, v_ressureicoes_gastas, GetReal(self, v_ressureicoes_gastas) + 1);
        Set(self, v_vida, MaxLife(self, other));
        return result;
    }
    Set(self, v_vida, 0);
    CallFn(self, other, &peleja_end, {reason});
    return result;
}

// ---- the events ----

void obj_player_peleja_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_player_n, 0);
    Set(self, v_periodo_do_dia, k::dia);
    for (const OwnVariable* v : {&v_personagem_id, &v_nome, &v_txt_id_nome_dia, &v_txt_id_nome_noite}) Set(self, *v, k::vazio);
    for (const Initial& n : g_numbers) Set(self, n.var, n.value);
    Set(self, v_virar_piao, false);
    Set(self, v_piao_inst, kNoone);
    for (const OwnVariable& list : g_lists) SetValue(self, list, Call(self, other, b_array_create, {0}));
    Set(self, v_anima_moveu, false);
    for (const OwnVariable& list : g_unusedLists) SetValue(self, list, Call(self, other, b_array_create, {0}));
    Set(self, v_direcao_olhando, 0);
    SetValue(self, v_x_visual, Method(&obj_player_peleja_x_visual, self));
    SetValue(self, v_y_visual, Method(&obj_player_peleja_y_visual, self));
    Set(self, v_vida, GetReal(self, v_vida_base));
    Set(self, v_var_de_controle_cor_dano, 0);
    SetValue(self, v_vida_add, Method(&obj_player_peleja_vida_add, self));
    SetValue(self, v_vida_get_porcetagem, Method(&obj_player_peleja_vida_get_porcetagem, self));
    SetValue(self, v_vida_sofrer_dano, Method(&obj_player_peleja_vida_sofrer_dano, self));
    Set(self, v_debug_modificador, kNoone);
    Set(self, v_debug_index, 0);
    CallFn(self, other, &player_set_sounds);
}

// Outside the battle room (planning keeps it in memory) and while paused, a form does nothing. The
// movement attribute is in pixels per second; the walking sprite shows a partial stick push, the
// running one a full push or the keys.
void obj_player_peleja_step(CInstance* self, CInstance* other)
{
    if (!InBattleRoom(self) || Truthy(GetGlobal(in_pause_any))) return;
    const double speed = Real(CallFn(self, other, &atributo_get_valor_final_de_velocidade_de_movimento, {Id(self)}));
    const RValue moved = CallFn(self, other, &player_movimento, {Get(self, v_player_n), speed});
    Set(self, v_anima_moveu, moved);
    Set(self, v_image_alpha, Truthy(Get(self, v_virar_piao)) ? 0 : 1);
    RValue stepSpeed, shown;
    RValue_SetReal(&stepSpeed, PerStep(speed));
    RValue_SetReal(&shown, GetReal(self, v_speed));
    const OwnVariable& sprite = !Truthy(moved) ? v_spr_parado : Less(shown, stepSpeed) ? v_spr_andando : v_spr_correndo;
    CallFn(self, other, &sprite_peleja_set_sprite, {Get(self, sprite)});
    RValue ignored, heal;
    RValue_SetReal(&heal, PerStep(Real(CallFn(self, other, &atributo_get_valor_final_cura, {Id(self)}))));
    RValue* healArgs[] = {&heal};
    obj_player_peleja_vida_add(self, other, ignored, 1, healArgs);
    CallFn(self, other, &player_set_sounds);
}

// A hit tints the frame drawn after it towards red; a form faces the way it moves. The current
// motion speed is written at the room's corner for the developers.
void obj_player_peleja_draw(CInstance* self, CInstance* other)
{
    if (!InBattleRoom(self)) return;
    Set(self, v_image_blend, Call(self, other, b_merge_colour, {kWhite, kDamageRed, GetReal(self, v_var_de_controle_cor_dano)}));
    Set(self, v_var_de_controle_cor_dano, 0);
    const double hspeed = GetReal(self, v_hspeed), xscale = GetReal(self, v_image_xscale);
    if (Truthy(Get(self, v_anima_moveu)) && hspeed != 0 && ((hspeed > 0 && xscale < 0) || (hspeed < 0 && xscale > 0)))
        Set(self, v_image_xscale, -xscale);
    CallFn(self, other, &sprite_peleja_update);
    Call(self, other, b_draw_self);
    Call(self, other, b_draw_set_font, {kDebugFont});
    Call(self, other, b_draw_text, {10, 10, Call(self, other, b_string_format, {GetReal(self, v_speed), 2, 10})});
}

}  // namespace game
