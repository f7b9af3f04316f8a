// atributos: the attribute engine on one player. The set-up resets the three accumulators, makes a
// plain obj_player_peleja instance of character PE000 in its day form (the fields the player set-up
// copies from the characters table) and a plain obj_arma instance with weapon AR000's level-1
// values, then switches on an item change (+30 maximum life) and a modifier change (x1.25 weapon
// damage) for slot 0 by day. Over room 0's black backdrop it draws, one line each in white, the
// thirty final values (the weapon's for the weapon functions, slot 0 for the slot counts) and the
// change texts of both records; the console gets the same lines once.
#include <iterator>
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace atributos_scenario {

Builtin fn_layer_get_id("layer_get_id"), fn_layer_script_end("layer_script_end"), fn_instance_create_depth("instance_create_depth");
Builtin fn_draw_set_font("draw_set_font"), fn_draw_set_colour("draw_set_colour"), fn_draw_set_halign("draw_set_halign");
Builtin fn_draw_text("draw_text"), fn_string("string"), fn_show_debug_message("show_debug_message");
Builtin fn_array_create("array_create"), fn_array_push("array_push"), fn_array_set("array_set");
Variable v_player_n("player_n"), v_periodo_do_dia("periodo_do_dia"), v_pontos("pontos_de_bencao_mult_bonus_personagem");

namespace k {
const Const dia{"Dia"}, pe000{"PE000"}, ar000{"AR000"}, it000{"IT000"}, mo000{"MO000"};
}

// A field of the new player and the characters-table getter it is copied from (the day form's).
struct Copied {
    Variable field;
    CompiledScriptFn getter;
};
Copied g_playerFields[] = {
    {Variable("personagem_id"), &conteudo_personagens_jogaveis_get_id},
    {Variable("nome"), &conteudo_personagens_jogaveis_get_nome},
    {Variable("txt_id_nome_dia"), &conteudo_personagens_jogaveis_get_txt_id_nome_dia},
    {Variable("txt_id_nome_noite"), &conteudo_personagens_jogaveis_get_txt_id_nome_noite},
    {Variable("atributos_benzedeira"), &conteudo_personagens_jogaveis_get_dados_benzedeira},
    {Variable("cura_base"), &conteudo_personagens_jogaveis_get_atributo_dia_cura},
    {Variable("velocidade_base"), &conteudo_personagens_jogaveis_get_atributo_dia_velocidade_movimento},
    {Variable("armadura_base"), &conteudo_personagens_jogaveis_get_atributo_dia_armadura},
    {Variable("recarga_ataque_mult_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_recarga_ataque},
    {Variable("dano_mult_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_dano},
    {Variable("numero_projeteis_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_numero_projeteis},
    {Variable("velocidade_projeteis_mult_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_velocidade_projeteis},
    {Variable("area_ataques_mult_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_area_ataque},
    {Variable("duracao_armas_mult_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_duracao_armas},
    {Variable("chance_critico_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_frequencia_criticos},
    {Variable("area_de_coleta_mult_bonus_personagem"), &conteudo_personagens_jogaveis_get_atributo_dia_area_coleta},
};
// A field of the weapon and the weapons-table getter of its level-1 value.
Copied g_weaponFields[] = {
    {Variable("atributos_dano"), &conteudo_armas_get_atributos_dano},
    {Variable("atributos_especial_dano"), &conteudo_armas_get_atributos_dano_especial},
    {Variable("atributos_projeteis"), &conteudo_armas_get_atributos_projeteis},
    {Variable("atributos_velocidade_projeteis"), &conteudo_armas_get_atributos_velocidade_projeteis},
    {Variable("atributos_duracao"), &conteudo_armas_get_atributos_duracao},
    {Variable("atributos_especial_duracao"), &conteudo_armas_get_atributos_duracao_especial},
    {Variable("atributos_critico"), &conteudo_armas_get_atributos_critico},
    {Variable("atributos_area"), &conteudo_armas_get_atributos_area},
};

int32_t g_player = -4, g_weapon = -4;

// How each final-value function is called here, in the list's order: P the player, W the player
// and its weapon, S slot 0, N nothing (the réis gain then covers all local players).
constexpr char kArgs[] = "PPPPWWWWWWWWPPPNPNPNSSNPSSSSSS";
struct Shown {
    const char* name;
    CompiledScriptFn fn;
};
#define KZ_SCENARIO_SHOWN(fn) {#fn, &fn},
const Shown g_shown[] = {KZ_ATTRIBUTE_FINAL_VALUES(KZ_SCENARIO_SHOWN)};
#undef KZ_SCENARIO_SHOWN
static_assert(std::size(g_shown) + 1 == sizeof kArgs);

// Appends [source, value] to an accumulator's list of slot 0's day half for one identifier, then
// refolds the slot, as a writer does.
void SwitchOn(CInstance* self, int accumulator, CompiledScriptFn update, int32_t id, const Const& source, double value)
{
    RValue day = ElementOf(ElementOf(GetGlobal(*attributes::g_lists[accumulator]), 0), 0);
    RValue list = ElementOf(day, id);
    if (RValue_Kind(&list) != VALUE_ARRAY) {
        list = Call(self, nullptr, fn_array_create, {0});
        Call(self, nullptr, fn_array_set, {day, id, list});
    }
    RValue record = Call(self, nullptr, fn_array_create, {2});
    SetElement(record, 0, source);
    SetElement(record, 1, value);
    Call(self, nullptr, fn_array_push, {list, record});
    CallFn(self, nullptr, update, {0});
}

std::vector<std::string> Lines(CInstance* self)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < std::size(g_shown); ++i) {
        const Shown& s = g_shown[i];
        RValue v;
        switch (kArgs[i]) {
        case 'P': v = CallFn(self, nullptr, s.fn, {g_player}); break;
        case 'W': v = CallFn(self, nullptr, s.fn, {g_player, g_weapon}); break;
        case 'S': v = CallFn(self, nullptr, s.fn, {0}); break;
        default: v = CallFn(self, nullptr, s.fn); break;
        }
        lines.push_back(std::string(s.name) + " = " + Text(Call(self, nullptr, fn_string, {v})));
    }
    const RValue item = CallFn(self, nullptr, &atributo_get_alteracao_valor_em_string, {30, ATRIBUTO_VIDA_MAXIMA});
    const RValue modifier = CallFn(self, nullptr, &atributo_get_alteracao_valor_em_string, {1.25, ATRIBUTO_DANO});
    lines.push_back(std::string("item IT000, vida maxima +30: ") + Text(item));
    lines.push_back(std::string("modificador MO000, dano x1.25: ") + Text(modifier));
    return lines;
}

// Drawn in the normal Draw pass only.
RValue& DrawSheet(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (!Scenario_InNormalDraw()) return result;
    Call(self, other, fn_draw_set_font, {int(fonts::fnt_texto)});
    Call(self, other, fn_draw_set_halign, {0});
    Call(self, other, fn_draw_set_colour, {0xFFFFFF});
    const std::vector<std::string> lines = Lines(self);
    for (size_t i = 0; i < lines.size(); ++i) Call(self, other, fn_draw_text, {40, 24 + 42 * int(i), lines[i].c_str()});
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace atributos_scenario

void Scenario_atributos()
{
    using namespace atributos_scenario;
    for (CompiledScriptFn reset : {&itens_atributos_reset, &modificadores_atributos_reset, &efeitos_temp_atributos_reset})
        CallFn(nullptr, nullptr, reset);
    g_player = int32_t(CallReal(nullptr, nullptr, fn_instance_create_depth, {0, 0, 0, int(objects::obj_player_peleja)}));
    for (const Copied& c : g_playerFields) SetOn(g_player, c.field, CallFn(nullptr, nullptr, c.getter, {k::pe000}));
    SetOn(g_player, v_player_n, 0);
    SetOn(g_player, v_periodo_do_dia, k::dia);
    SetOn(g_player, v_pontos, 1.0);
    g_weapon = int32_t(CallReal(nullptr, nullptr, fn_instance_create_depth, {0, 0, 0, int(objects::obj_arma)}));
    for (const Copied& c : g_weaponFields) SetOn(g_weapon, c.field, CallFn(nullptr, nullptr, c.getter, {k::ar000, 1}));

    SwitchOn(nullptr, attributes::itens, &itens_atributos_valor_final_update, ATRIBUTO_VIDA_MAXIMA, k::it000, 30);
    SwitchOn(nullptr, attributes::modificadores, &modificadores_atributos_valor_final_update, ATRIBUTO_DANO, k::mo000, 1.25);

    for (const std::string& line : Lines(nullptr)) Call(nullptr, nullptr, fn_show_debug_message, {line.c_str()});
    RValue layer = Call(nullptr, nullptr, fn_layer_get_id, {layers::Instances});
    Call(nullptr, nullptr, fn_layer_script_end, {layer, Method(&DrawSheet)});
}

}  // namespace game
