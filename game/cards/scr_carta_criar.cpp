// Card creation: a card instance made from a row of the cards table, its classes and display values
// taken from the weapon, item, modifier or temporary effect it names; and the two wrappers that put
// the new card in a hand or in the planning offer.
#include "game/attributes/Attributes.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {
namespace carta_criar {
namespace {

// Builds a card in a fixed order, which both wrappers reach through CreateInto and
// carta_criar_instancia. Creating the object puts the defaults of obj_carta_create in place; Fill
// then copies the table row and derives classes and display values from the ids just copied, and
// carta_configurar builds the look from the finished fields. Only then is the place mark set, and
// the hand or offer list gets the card last, fully built. Changing that order would feed later
// steps the blank defaults.
Builtin b_instance_create_depth("instance_create_depth"), b_array_create("array_create"), b_string_digits("string_digits");
Builtin b_real("real"), b_string("string");
Variable v_depth("depth");
OwnVariable v_player_n("player_n"), v_carta_id("carta_id"), v_nome("nome"), v_tipo("tipo_de_carta");
OwnVariable v_titulo("txt_titulo_id"), v_texto("txt_texto_id"), v_preco_base("preco_base"), v_mult_preco("mult_preco_por_ciclo");
OwnVariable v_arma_id("arma_id"), v_item_id("item_id"), v_modificador_id("modificador_id"), v_efeito_temp_id("efeito_temp_id");
OwnVariable v_raridade("class_raridade"), v_class("class"), v_valor_a("txt_valor_numerico_a"), v_valor_b("txt_valor_numerico_b");
OwnVariable v_tempo("txt_tempo_efeitos_temp"), v_onde("onde_esta_essa_carta");

// The global's name is the function's own, and KZ_GAME_CARTA_CRIAR is expanded again at the end to
// bind the same set.
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_CARTA_CRIAR(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF

constexpr double kMicro = 1000000;

struct Copied {
    const OwnVariable* field;
    CompiledScriptFn getter;
};
// Each getter takes only the row, so the order within the table is free; a new plain column needs
// one more entry here.
const Copied kRowFields[] = {
    {&v_nome, &conteudo_cartas_get_nome},
    {&v_tipo, &conteudo_cartas_get_tipo},
    {&v_titulo, &conteudo_cartas_get_titulo_id},
    {&v_texto, &conteudo_cartas_get_texto_id},
    {&v_preco_base, &conteudo_cartas_get_preco_base},
    {&v_mult_preco, &conteudo_cartas_get_mult_preco_por_ciclo},
    {&v_arma_id, &conteudo_cartas_get_arma_id},
    {&v_item_id, &conteudo_cartas_get_item_id},
    {&v_modificador_id, &conteudo_cartas_get_modificador_id},
    {&v_efeito_temp_id, &conteudo_cartas_get_efeito_temporario_id},
    {&v_raridade, &conteudo_cartas_get_class_raridade},
};

// The text of an attribute change.
RValue Change(CInstance* self, const RValue& value, const RValue& attribute)
{
    return CallFn(self, nullptr, &atributo_get_alteracao_valor_em_string, {value, attribute});
}

// self is the creator and only makes the calls; card is the instance that receives the values.
void Fill(CInstance* self, CInstance* card, const RValue& row, const RValue& player)
{
    Set(card, v_player_n, player);
    Set(card, v_carta_id, row);
    for (const Copied& c : kRowFields) SetValue(card, *c.field, CallFn(self, nullptr, c.getter, {row}));
    const double tipo = GetReal(card, v_tipo);
    // The empty list matters for types 3 to 8: the blank entry set at creation would otherwise be
    // drawn as a class badge of its own. A type outside 0 to 8 keeps that entry.
    if (tipo == 0 || tipo == 1) SetValue(card, v_class, CallFn(self, nullptr, &conteudo_armas_get_class, {Get(card, v_arma_id), false}));
    else if (tipo == 2) SetValue(card, v_class, CallFn(self, nullptr, &conteudo_itens_get_class, {Get(card, v_item_id), false}));
    else if (tipo >= 3 && tipo <= 8) SetValue(card, v_class, Call(self, nullptr, b_array_create, {0}));
    // Weapons and types 5 and 8 match no branch and keep the "0" texts from creation.
    if (tipo == 2) {
        const RValue item = Get(card, v_item_id);
        SetValue(card, v_valor_a, Change(self, CallFn(self, nullptr, &conteudo_itens_get_valor_da_melhoria, {item}),
                                         CallFn(self, nullptr, &conteudo_itens_get_atributo_melhorado, {item})));
    } else if (tipo == 3 || tipo == 6) {
        const RValue mod = Get(card, v_modificador_id);
        SetValue(card, v_valor_a, Change(self, CallFn(self, nullptr, &conteudo_modificadores_get_efeito_valor_numerico_a, {mod}),
                                         CallFn(self, nullptr, &conteudo_modificadores_get_efeito_valor_string_a, {mod})));
        // The second value is a plain number turned to text, while the first is worded as a change
        // of the attribute named beside it.
        SetValue(card, v_valor_b, Call(self, nullptr, b_string, {CallFn(self, nullptr, &conteudo_modificadores_get_efeito_valor_numerico_b, {mod})}));
    } else if (tipo == 4 || tipo == 7) {
        const RValue efeito = Get(card, v_efeito_temp_id);
        SetValue(card, v_valor_a, Change(self, CallFn(self, nullptr, &conteudo_efeitos_temp_get_valor_auxiliar_real_a, {efeito}),
                                         CallFn(self, nullptr, &conteudo_efeitos_temp_get_valor_auxiliar_string_a, {efeito})));
        SetValue(card, v_valor_b, Change(self, CallFn(self, nullptr, &conteudo_efeitos_temp_get_valor_auxiliar_real_b, {efeito}),
                                         CallFn(self, nullptr, &conteudo_efeitos_temp_get_valor_auxiliar_string_b, {efeito})));
        // The duration is divided by a million for display: 2500000 becomes 2.5.
        Set(card, v_tempo, Real(CallFn(self, nullptr, &conteudo_efeitos_temp_get_efeito_duracao, {efeito})) / kMicro);
    }
}

// The new card placed somewhere (1 the hand, 2 the offer) and handed to that list.
RValue CreateInto(CInstance* self, CInstance* other, int argc, RValue** args, double where)
{
    RValue card;
    carta_criar_instancia(self, other, card, argc, args);
    // Replaces the 0 of creation before either wrapper hands the card to its list, so code run by
    // that call already finds the place set.
    SetOn(int32_t(Real(card)), v_onde, where);
    return card;
}

}  // namespace
}  // namespace carta_criar

using namespace carta_criar;

// (card row or id text, player): the card's id; the card is in no list yet.
RValue& carta_criar_instancia(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    // Works on a copy, so the caller's argument stays as it was; a text such as "carta_12" becomes
    // row 12.
    RValue row = Param(argc, args, 0);
    if (RValue_Kind(&row) == VALUE_STRING) row = Call(self, other, b_real, {Call(self, other, b_string_digits, {row})});
    // With no calling instance the depth falls back to 0.
    const double depth = self ? GetReal(self, v_depth) : 0;
    // The Create event runs inside this call, so the fields hold their defaults before Fill
    // overwrites them.
    result = Call(self, other, b_instance_create_depth, {0, 0, depth, int(objects::obj_carta)});
    const RValue player = Param(argc, args, 1);
    With(self, other, result, [&](CInstance* card, CInstance*) {
        Fill(self, card, row, player);
        // Runs with the card as self, and after Fill, whose type, rarity and ids it reads.
        CallFn(card, card, &carta_configurar);
    });
    return result;
}

RValue& carta_criar_para_mao(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = CreateInto(self, other, argc, args, 1);
    RValue none;
    CallFn(self, other, &cartas_em_maos_add_inst, {result, Param(argc, args, 1), none});
    return result;
}

RValue& carta_criar_para_oferta_planejamento(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = CreateInto(self, other, argc, args, 2);
    CallFn(self, other, &cartas_ofertadas_no_planejamento_add_inst, {result, Param(argc, args, 1)});
    return result;
}

RValue& global_scr_carta_criar(CInstance*, CInstance*, RValue& result, int, RValue**)
{
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_CARTA_CRIAR(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
