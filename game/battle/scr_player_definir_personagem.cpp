// The players' characters and their instances: which character each player plays (saved with the
// game), the instances of a battle's two forms and of the camp, filled from the character's row, and
// the table that finds them again.
#include "game/attributes/Attributes.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {

Global instance_players("instance_players");

namespace {

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_PLAYER_CHARACTERS(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Global ram_texture_size("ram_texture_size");
Builtin b_array_create("array_create"), b_instance_create_layer("instance_create_layer"), b_instance_exists("instance_exists");
Variable v_id("id"), v_x("x"), v_y("y"), v_room_width("room_width"), v_room_height("room_height"), v_mask_index("mask_index");
OwnVariable v_player_n("player_n"), v_periodo_do_dia("periodo_do_dia"), v_vida_base("vida_base"), v_vida("vida");
OwnVariable v_spr_parado("spr_parado"), v_spr_mask_dano("spr_mask_dano");

constexpr int kNoone = -4;

namespace k {
const Const dia{"Dia"}, noite{"Noite"}, acampamento{"Acampamento"}, pe000{"PE000"}, player{"Player"};
}

// The three forms a player instance is made for, as the columns of the characters' table differ.
enum Form { kDia, kNoite, kAcampamento };

// A field copied from the character's row, with the getter of each form (null: not written).
struct Field {
    OwnVariable var;
    CompiledScriptFn dia, noite, acampamento;
};

#define KZ_PJ(column) &conteudo_personagens_jogaveis_get_##column
// Before the life: the values the maximum life is computed from.
Field g_identity[] = {
    {OwnVariable("personagem_id"), KZ_PJ(id), KZ_PJ(id), KZ_PJ(id)},
    {OwnVariable("nome"), KZ_PJ(nome), KZ_PJ(nome), KZ_PJ(nome)},
    {OwnVariable("txt_id_nome_dia"), KZ_PJ(txt_id_nome_dia), nullptr, KZ_PJ(txt_id_nome_dia)},
    {OwnVariable("txt_id_nome_noite"), KZ_PJ(txt_id_nome_noite), nullptr, KZ_PJ(txt_id_nome_noite)},
    {OwnVariable("atributos_benzedeira"), KZ_PJ(dados_benzedeira), KZ_PJ(dados_benzedeira), KZ_PJ(dados_benzedeira)},
};
// After the life: the form's base values, bonuses, sprites and masks. The camp has no damage mask:
// its movement mask serves as both.
Field g_form[] = {
    {OwnVariable("cura_base"), KZ_PJ(atributo_dia_cura), KZ_PJ(atributo_noite_cura), KZ_PJ(atributo_dia_cura)},
    {OwnVariable("armadura_base"), KZ_PJ(atributo_dia_armadura), KZ_PJ(atributo_noite_armadura), KZ_PJ(atributo_dia_armadura)},
    {OwnVariable("velocidade_base"), KZ_PJ(atributo_dia_velocidade_movimento), KZ_PJ(atributo_noite_velocidade_movimento),
     KZ_PJ(atributo_dia_velocidade_movimento)},
    {OwnVariable("recarga_ataque_mult_bonus_personagem"), KZ_PJ(atributo_dia_recarga_ataque), KZ_PJ(atributo_noite_recarga_ataque),
     KZ_PJ(atributo_dia_recarga_ataque)},
    {OwnVariable("dano_mult_bonus_personagem"), KZ_PJ(atributo_dia_dano), KZ_PJ(atributo_noite_dano), KZ_PJ(atributo_dia_dano)},
    {OwnVariable("numero_projeteis_bonus_personagem"), KZ_PJ(atributo_dia_numero_projeteis), KZ_PJ(atributo_noite_numero_projeteis),
     KZ_PJ(atributo_dia_numero_projeteis)},
    {OwnVariable("velocidade_projeteis_mult_bonus_personagem"), KZ_PJ(atributo_dia_velocidade_projeteis),
     KZ_PJ(atributo_noite_velocidade_projeteis), KZ_PJ(atributo_dia_velocidade_projeteis)},
    {OwnVariable("duracao_armas_mult_bonus_personagem"), KZ_PJ(atributo_dia_duracao_armas), KZ_PJ(atributo_noite_duracao_armas),
     KZ_PJ(atributo_dia_duracao_armas)},
    {OwnVariable("chance_critico_bonus_personagem"), KZ_PJ(atributo_dia_frequencia_criticos),
     KZ_PJ(atributo_noite_frequencia_criticos), KZ_PJ(atributo_dia_frequencia_criticos)},
    {OwnVariable("area_ataques_mult_bonus_personagem"), KZ_PJ(atributo_dia_area_ataque), KZ_PJ(atributo_noite_area_ataque),
     KZ_PJ(atributo_dia_area_ataque)},
    {OwnVariable("area_de_coleta_mult_bonus_personagem"), KZ_PJ(atributo_dia_area_coleta), KZ_PJ(atributo_noite_area_coleta),
     KZ_PJ(atributo_dia_area_coleta)},
    {OwnVariable("spr_parado"), KZ_PJ(spr_dia_parado), KZ_PJ(spr_noite_parado), KZ_PJ(spr_acamp_parado)},
    {OwnVariable("spr_andando"), KZ_PJ(spr_dia_andando), KZ_PJ(spr_noite_andando), KZ_PJ(spr_acamp_andando)},
    {OwnVariable("spr_correndo"), KZ_PJ(spr_dia_correndo), KZ_PJ(spr_noite_correndo), KZ_PJ(spr_acamp_correndo)},
    {OwnVariable("spr_mask_dano"), KZ_PJ(spr_dia_mask_dano), KZ_PJ(spr_noite_mask_dano), KZ_PJ(spr_acamp_mask_movimento)},
    {OwnVariable("spr_mask_movimento"), KZ_PJ(spr_dia_mask_movimento), KZ_PJ(spr_noite_mask_movimento),
     KZ_PJ(spr_acamp_mask_movimento)},
};
#undef KZ_PJ

void Copy(CInstance* self, CInstance* other, const Field* fields, size_t count, Form form, const RValue& character)
{
    for (size_t i = 0; i < count; ++i) {
        const Field& f = fields[i];
        const CompiledScriptFn getter = form == kDia ? f.dia : form == kNoite ? f.noite : f.acampamento;
        if (getter) Set(self, f.var, CallFn(self, other, getter, {character}));
    }
}

int FormIndex(const RValue& period) { return Equal(period, k::noite) ? 1 : 0; }

// The pair instance_players[player], made [noone, noone] for a player number the table has no pair
// for (the table starts with four).
RValue PairOf(CInstance* self, CInstance* other, int32_t player)
{
    RValue pair = GetGlobalAt(instance_players, player);
    if (RValue_Kind(&pair) != VALUE_ARRAY) {
        pair = Call(self, other, b_array_create, {2, kNoone});
        SetGlobalAt(instance_players, player, pair);
    }
    return pair;
}

}  // namespace

RValue& player_personagem_jogavel_definir(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetGlobalAt(personagem_jogador, ScriptIndex(Real(Param(argc, args, 0))), Param(argc, args, 1));
    CallFn(self, other, &save_game, {GetGlobal(saving_atual), RValue()});
    return result;
}

// The new instance stands where the camera object stands; a room without one (or whose camera is
// made after the battle set-up) puts it at the room's centre, where the battle room's camera is.
RValue& player_criar_instancia(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const int32_t player = ScriptIndex(Real(Param(argc, args, 0)));
    const RValue& period = Param(argc, args, 1);
    Form form;
    if (Equal(period, k::dia)) form = kDia;
    else if (Equal(period, k::acampamento)) form = kAcampamento;
    else if (Equal(period, k::noite)) form = kNoite;
    else return result;
    const RValue character = GetGlobalAt(personagem_jogador, player);
    double x = GetReal(self, v_room_width) / 2, y = GetReal(self, v_room_height) / 2;
    if (CallReal(self, other, b_instance_exists, {int(objects::obj_camera)}) > 0.5) {
        x = GetRealOn(objects::obj_camera, v_x);
        y = GetRealOn(objects::obj_camera, v_y);
    }
    const int object = form == kAcampamento ? int(objects::obj_player_acampamento) : int(objects::obj_player_peleja);
    result = Call(self, other, b_instance_create_layer, {x, y, k::player, object});
    With(self, other, result, [&](CInstance* s, CInstance* o) {
        Set(s, v_player_n, player);
        Set(s, v_periodo_do_dia, form == kNoite ? k::noite : k::dia);
        Copy(s, o, g_identity, std::size(g_identity), form, character);
        // The maximum life from the character, the blessings and the difficulty only (true): no
        // item, modifier or effect is equipped on a new form.
        const RValue life = CallFn(s, o, &atributo_get_valor_final_vida_maxima, {Get(s, v_id), true});
        Set(s, v_vida_base, life);
        Set(s, v_vida, life);
        Copy(s, o, g_form, std::size(g_form), form, character);
        CallFn(s, o, &sprite_peleja_init, {Get(s, v_spr_parado)});
        const RValue masks = ElementOf(Get(s, v_spr_mask_dano), form == kNoite ? 1 : 0);
        Set(s, v_mask_index, ElementOf(masks, ScriptIndex(GetGlobalReal(ram_texture_size))));
    });
    RValue pair = PairOf(self, other, player);
    SetElement(pair, form == kNoite ? 1 : 0, result);
    return result;
}

// A player or form without an instance (no battle yet, a number outside the table) answers noone.
RValue& player_get_instancia(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetReal(&result, kNoone);
    const RValue players = GetGlobal(instance_players);
    const RValue* pair = ElementAt(players, ScriptIndex(Real(Param(argc, args, 0))));
    if (!pair) return result;
    const RValue* instance = ElementAt(*pair, FormIndex(Param(argc, args, 1)));
    if (instance) result = *instance;
    return result;
}

// Every player plays the first character until a save or the camp chooses another; no player has
// an instance before the first battle or camp.
RValue& global_scr_player_definir_personagem(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    for (int32_t i = 0; i < 4; ++i) SetGlobalAt(personagem_jogador, i, k::pe000);
    for (int32_t i = 0; i < 4; ++i) SetGlobalAt(instance_players, i, Call(self, other, b_array_create, {2, kNoone}));
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_PLAYER_CHARACTERS(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
