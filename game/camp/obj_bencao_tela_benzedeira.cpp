// One blessing as the blessing screen lists and sells it: the entry caches its blessing's texts,
// pictures, levels, price and values, fills its description's value tokens, buys the next level and
// refunds every level bought. It draws nothing: the panel draws the list from the cached values and
// calls the methods through the entry.
#include <algorithm>

#include "game/camp/BlessingScreen.h"
#include "game/camp/Blessings.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/presentation/Screens.h"

namespace game {
namespace bencao {

Builtin b_event_inherited("event_inherited"), b_array_create("array_create"), b_string("string");
Builtin b_string_replace_all("string_replace_all");
Variable v_submenu("submenu"), v_atributo_relacionado("atributo_relacionado"), v_index("index");
Variable v_txt_id_nome("txt_id_nome"), v_txt_id_descricao("txt_id_descricao"), v_spr_ui("spr_ui");
Variable v_numero_upgrades("numero_upgrades"), v_atributo_level_atual("atributo_level_atual");
Variable v_custo_upgrade("custo_upgrade"), v_atributo_valor_atual("atributo_valor_atual");
Variable v_atributo_valor_upgrade("atributo_valor_upgrade"), v_atualizar_valores("atualizar_valores");
Variable v_get_descricao("get_descricao"), v_upgradear("upgradear"), v_reset("reset");

namespace k {
const Const dia{"Dia"}, noite{"Noite"}, vazio{""}, percent{"{0}%"}, zeros{".00"}, menos{"-"};
const Const a{"{#A}"}, b{"{#B}"}, a_pct{"{#A%}"}, b_pct{"{#B%}"}, a_rel{"{#A-1%}"}, b_rel{"{#B-1%}"};
}  // namespace k

constexpr int kDay = 5, kNight = 6, kGeneral = 7;

// The entry's family: 5 and 6 a form of the character's, 7 the general blessings, 0 none.
int Family(CInstance* self)
{
    const RValue submenu = Get(self, v_submenu);
    for (int f : {kDay, kNight, kGeneral})
        if (Screens_Is(submenu, f)) return f;
    return 0;
}
const Const& FormWord(int family) { return family == kDay ? k::dia : k::noite; }

// The blessing record the entry stands for, as the table holds it.
RValue Record(CInstance* self, int family)
{
    const int32_t index = int32_t(GetReal(self, v_atributo_relacionado));
    if (family == kGeneral) return CheckedElement(GetGlobal(benzedeira_atributos_gerais), index);
    const RValue data = CallFn(self, nullptr, &conteudo_personagens_jogaveis_get_dados_benzedeira, {Blessing_Character()});
    return CheckedElement(CheckedElement(data, family == kDay ? 0 : 1), index);
}

// Sets the blessing's level in the table without saving: the entry's caller saves once, with the
// money that moved.
void SetLevel(CInstance* self, int family, double level)
{
    const RValue index = Get(self, v_atributo_relacionado);
    if (family == kGeneral) CallFn(self, nullptr, &benzedeira_set_level_atributo_geral, {index, level, false});
    else CallFn(self, nullptr, &benzedeira_set_level_atributo_personagem, {Blessing_Character(), index, FormWord(family), level, false});
}

void SaveGame(CInstance* self) { CallFn(self, nullptr, &save_game); }

RValue Replace(CInstance* self, const RValue& text, const Const& token, const Arg& by)
{
    return Call(self, nullptr, b_string_replace_all, {text, token, by});
}
RValue Percent(CInstance* self, double value) { return Call(self, nullptr, b_string, {k::percent, value * 100}); }

}  // namespace bencao
using namespace bencao;

RValue& obj_bencao_atualizar_valores(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const int family = Family(self);
    if (family == 0) return result;
    const RValue index = Get(self, v_atributo_relacionado);
    struct Cached {
        const Variable& var;
        CompiledScriptFn general, character;
    };
    static const Cached cached[] = {
        {v_txt_id_nome, &benzedeira_get_titulo_geral, &benzedeira_get_titulo_personagem},
        {v_txt_id_descricao, &benzedeira_get_descricao_geral, &benzedeira_get_descricao_personagem},
        {v_spr_ui, &benzedeira_get_sprite_ui_geral, &benzedeira_get_sprite_ui_personagem},
        {v_numero_upgrades, &benzedeira_get_level_max_atributo_geral, &benzedeira_get_level_max_atributo_personagem},
        {v_atributo_level_atual, &benzedeira_get_level_atributo_geral, &benzedeira_get_level_atributo_personagem},
        {v_custo_upgrade, &benzedeira_get_custo_upgrade_atributo_geral, &benzedeira_get_custo_upgrade_atributo_personagem},
    };
    const RValue character = Blessing_Character();
    for (const Cached& c : cached)
        SetValue(self, c.var,
                 family == kGeneral ? CallFn(self, nullptr, c.general, {index})
                                    : CallFn(self, nullptr, c.character, {character, index, FormWord(family)}));
    if (family == kGeneral) {
        SetValue(self, v_atributo_valor_atual, CallFn(self, nullptr, &benzedeira_get_valor_atributo_geral, {index}));
        SetValue(self, v_atributo_valor_upgrade, CallFn(self, nullptr, &benzedeira_get_valor_atributo_geral, {index, 1, true}));
    } else {
        const RValue data = CallFn(self, nullptr, &conteudo_personagens_jogaveis_get_dados_benzedeira, {character});
        const Const& form = FormWord(family);
        SetValue(self, v_atributo_valor_atual, CallFn(self, nullptr, &benzedeira_get_valor_atributo_personagem, {data, index, form}));
        SetValue(self, v_atributo_valor_upgrade,
                 CallFn(self, nullptr, &benzedeira_get_valor_atributo_personagem, {data, index, form, 1, true}));
    }
    return result;
}

// The description with its value tokens filled: A the current value, B the next level's ("-" at
// the top level), each as it is, as a percentage (%) or as the percentage above 1 (-1%).
RValue& obj_bencao_get_descricao(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue text = CallFn(self, nullptr, &txt, {Get(self, v_txt_id_descricao)});
    const double now = GetReal(self, v_atributo_valor_atual), next = GetReal(self, v_atributo_valor_upgrade);
    const bool more = GetReal(self, v_atributo_level_atual) < GetReal(self, v_numero_upgrades);
    const RValue dash = RValue(Arg(k::menos).v);
    text = Replace(self, text, k::a, now);
    text = Replace(self, text, k::b, more ? RValue(Arg(next).v) : dash);
    text = Replace(self, text, k::a_pct, Percent(self, now));
    text = Replace(self, text, k::b_pct, more ? Percent(self, next) : dash);
    text = Replace(self, text, k::a_rel, Percent(self, now - 1));
    text = Replace(self, text, k::b_rel, more ? Percent(self, next - 1) : dash);
    result = Replace(self, text, k::zeros, k::vazio);
    return result;
}

// Buys the next level when the money covers its price and a higher level exists; a blessing whose
// steps have no price at all (-1) is not for sale. One save writes the new level and the money.
RValue& obj_bencao_upgradear(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double price = GetReal(self, v_custo_upgrade), level = GetReal(self, v_atributo_level_atual);
    if (GetGlobalReal(reis) < price || price < 0 || !(level < GetReal(self, v_numero_upgrades))) return result;
    const int family = Family(self);
    if (family != 0) SetLevel(self, family, level + 1);
    SetGlobal(reis, GetGlobalReal(reis) - price);
    CallFn(self, nullptr, &obj_bencao_atualizar_valores);
    SaveGame(self);
    return result;
}

// Refunds every level bought, each step at the price its purchase charged, and sets the level to 0.
RValue& obj_bencao_reset(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const int family = Family(self);
    const int32_t levels = int32_t(GetReal(self, v_atributo_level_atual));
    if (family != 0) {
        const RValue record = Record(self, family);
        double refund = 0;
        for (int32_t step = 0; step < levels; ++step) refund += std::max(0.0, Blessing_StepPrice(record, step));
        SetGlobal(reis, GetGlobalReal(reis) + refund);
        SetLevel(self, family, 0);
    }
    CallFn(self, nullptr, &obj_bencao_atualizar_valores);
    SaveGame(self);
    return result;
}

void obj_bencao_tela_benzedeira_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_submenu, 0);
    Set(self, v_atributo_relacionado, 0);
    Set(self, v_index, 0);
}

void obj_bencao_tela_benzedeira_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_txt_id_nome, k::vazio);
    SetValue(self, v_txt_id_descricao, k::vazio);
    SetValue(self, v_spr_ui, Call(self, other, b_array_create, {2, -1}));
    Set(self, v_numero_upgrades, 0);
    Set(self, v_atributo_level_atual, 1);
    Set(self, v_custo_upgrade, -1);
    Set(self, v_atributo_valor_atual, 0);
    Set(self, v_atributo_valor_upgrade, 0);
    SetValue(self, v_atualizar_valores, Method(&obj_bencao_atualizar_valores, self));
    CallFn(self, other, &obj_bencao_atualizar_valores);
    SetValue(self, v_get_descricao, Method(&obj_bencao_get_descricao, self));
    SetValue(self, v_upgradear, Method(&obj_bencao_upgradear, self));
    SetValue(self, v_reset, Method(&obj_bencao_reset, self));
}

// The panel draws the entries; the entry itself draws nothing.
void obj_bencao_tela_benzedeira_draw(CInstance*, CInstance*) {}

}  // namespace game
