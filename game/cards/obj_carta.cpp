// The card instance: its fields and defaults, its look by type and rarity, the classes it
// highlights, and its planning rules (price, slot needs, activation). Each card owns a render
// surface for its body, freed when the card goes.
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"

namespace game {
namespace carta {
namespace {

// Keeps a card's state in instance variables and answers the planning code's questions from them.
// obj_carta_create writes placeholders and binds the methods; creation code then fills in type,
// rarity and ids, and carta_configurar turns those into sprite pairs, text colours and jaw limits,
// so it has to run after they are set. Later, carta_requer_slot_arma and carta_ativar share
// WeaponList, WeaponNumber and CanLevel, which keeps the slot answer in step with what activation
// does. Activation ends by destroying the card, and obj_carta_cleanup releases its surface and
// what the drawing code kept for it.
Builtin b_surface_create("surface_create"), b_surface_free("surface_free"), b_array_create("array_create");
Builtin b_array_push("array_push"), b_instance_destroy("instance_destroy"), b_string_digits("string_digits");
Builtin b_real("real"), b_floor("floor");

Variable v_id("id");
OwnVariable v_carta_surface("carta_surface"), v_onde("onde_esta_essa_carta"), v_player_n("player_n");
OwnVariable v_carta_id("carta_id"), v_nome("nome"), v_tipo("tipo_de_carta"), v_titulo("txt_titulo_id");
OwnVariable v_texto("txt_texto_id"), v_valor_a("txt_valor_numerico_a"), v_valor_b("txt_valor_numerico_b");
OwnVariable v_valor_c("txt_valor_numerico_c"), v_tempo("txt_tempo_efeitos_temp"), v_preco_base("preco_base");
OwnVariable v_mult_preco("mult_preco_por_ciclo"), v_raridade("class_raridade"), v_class("class");
OwnVariable v_interajo("classes_que_interajo"), v_arma_id("arma_id"), v_item_id("item_id");
OwnVariable v_modificador_id("modificador_id"), v_efeito_temp_id("efeito_temp_id");
OwnVariable v_spr_background("spr_background"), v_spr_ilustracao("spr_ilustracao"), v_spr_boca_cima("spr_boca_cima");
OwnVariable v_spr_boca_baixo("spr_boca_baixo"), v_spr_moldura("spr_moldura"), v_spr_bandeira("spr_bandeira_raridade");
OwnVariable v_spr_icon("spr_icon_bandeira"), v_y_boca_max("y_boca_max"), v_y_boca_min("y_boca_min");
OwnVariable v_y_boca_atual("y_boca_atual"), v_c_titulo("c_titulo"), v_c_texto("c_texto");
OwnVariable v_draw_x("draw_x"), v_draw_y("draw_y"), v_draw_scale("draw_scale"), v_draw_rot("draw_rot");
// KZ_GAME_CARTA_METHODS is expanded here for the field handles and again in obj_carta_create for
// the bindings, so an entry added to it gets both.
#define KZ_GAME_METHOD_FIELD(fn, field) OwnVariable m_##field(#field);
KZ_GAME_CARTA_METHODS(KZ_GAME_METHOD_FIELD)
#undef KZ_GAME_METHOD_FIELD
// Fields of other objects: an equipped weapon and a planning slot.
Variable v_arma_arma_id("arma_id"), v_nivel("nivel"), v_arma_nivel_max("arma_nivel_max"), v_update_atributos("update_atributos");
Variable v_carta_encaixada("carta_encaixada"), v_desselecionar("acao_do_botao_planejamento_desselecionar_carta");

namespace k {
const Const empty{""}, zero{"0"}, raro{"Raro"}, epico{"Épico"}, lendario{"Lendário"}, dia{"Dia"};
}

constexpr double kTitleDark = 987415, kTextCream = 13626879;
constexpr int32_t kWeaponTopLevel = 5;

// Makes the two-element array the drawing code indexes by texture size: element 0 is the reduced
// sprite, drawn at twice the scale, element 1 the full one. The push order fixes which is which.
RValue Pair(CInstance* self, double reduced, double full)
{
    RValue pair = Call(self, nullptr, b_array_create, {0});
    Call(self, nullptr, b_array_push, {pair, reduced});
    Call(self, nullptr, b_array_push, {pair, full});
    return pair;
}
RValue Empty(CInstance* self) { return Call(self, nullptr, b_array_create, {0}); }

// The look of a card type: jaws, type icon, jaw limits (-1 keeps the default), whether the texts go
// cream, and which content getter gives the illustration (null: none).
struct Look {
    // The three sprite numbers are the reduced ones; carta_configurar pairs each with its
    // successor, so 308 becomes {308, 309}.
    double cima, baixo, icon, yMax, yMin;
    bool cream;
    CompiledScriptFn ilustracao;
    // Points at a field handle, so the id is read from the card being configured. Must be set
    // wherever ilustracao is, because it is dereferenced without a check.
    const OwnVariable* ilustracaoId;
    bool interajo;
};
// Row order is the type number: 0 and 1 weapons, 2 items, 3 and 6 modifiers, 4 and 7 temporary
// effects, 5 and 8 without illustration. Type 6, for example, gets jaws {440, 441} and {438, 439},
// limits 530 and 70, and keeps the dark text.
const Look kLooks[9] = {
    {308, 306, 442, 560, -1, true, &conteudo_armas_get_sprite_carta, &v_arma_id, false},
    {308, 306, 444, 560, -1, true, &conteudo_armas_get_sprite_carta, &v_arma_id, false},
    {308, 306, 446, 560, -1, true, &conteudo_itens_get_sprite_carta, &v_item_id, false},
    {308, 306, 450, 560, -1, true, &conteudo_modificadores_get_sprite_carta, &v_modificador_id, true},
    {308, 306, 454, 560, -1, true, &conteudo_efeitos_temp_get_sprite_carta, &v_efeito_temp_id, false},
    {440, 438, 446, 530, 70, false, nullptr, nullptr, false},
    {440, 438, 452, 530, 70, false, &conteudo_modificadores_get_sprite_carta, &v_modificador_id, true},
    {440, 438, 454, 530, 70, false, &conteudo_efeitos_temp_get_sprite_carta, &v_efeito_temp_id, false},
    {324, 322, 448, 530, -1, false, nullptr, nullptr, false},
};

// The card's type as an index of the tables above, or -1 outside 0 to 8.
int32_t TypeOf(CInstance* self)
{
    const double t = GetReal(self, v_tipo);
    // The range test stands before the integer conversion, so a huge value or NaN is never cast. A
    // type of 2.5 gives -1, as does the -1 of a card not yet filled in.
    return t >= 0 && t <= 8 && t == double(int32_t(t)) ? int32_t(t) : -1;
}

// The player's weapons of the period's form: the day list for "Dia", the night list otherwise.
RValue WeaponList(const RValue& player, const RValue& period)
{
    const RValue lists = GetGlobalAt(mochila_equipados_armas, RValue_ToInt32(&player));
    return ElementOf(lists, equipment::FormOf(period));
}

bool CanLevel(const RValue& weapon)
{
    const int32_t w = int32_t(Real(weapon));
    // A weapon at level 4 may still gain one; at level 5, or with its maximum flag set, it may
    // not.
    return GetRealOn(w, v_nivel) < kWeaponTopLevel && !Truthy(GetOn(w, v_arma_nivel_max));
}

RValue& Done(RValue& result)
{
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace
}  // namespace carta

namespace cards {

// Brings ids to one form before they are compared: numbers pass unchanged, texts keep only their
// digits, so "arma_12" becomes 12. A text needs at least one digit for real to have something to
// convert.
RValue WeaponNumber(CInstance* self, const RValue& id)
{
    if (RValue_Kind(&id) != VALUE_STRING) return id;
    return Call(self, nullptr, carta::b_real, {Call(self, nullptr, carta::b_string_digits, {id})});
}

}  // namespace cards

using namespace carta;
using cards::WeaponNumber;

RValue& carta_configurar(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    // Common values go in first and a recognised rarity overwrites them, so any other rarity keeps
    // background {328, 329} and flag {296, 297}. Only k::lendario changes the background too.
    SetValue(self, v_spr_background, Pair(self, 328, 329));
    SetValue(self, v_spr_bandeira, Pair(self, 296, 297));
    const RValue raridade = Get(self, v_raridade);
    if (Equal(raridade, k::raro)) SetValue(self, v_spr_bandeira, Pair(self, 302, 303));
    if (Equal(raridade, k::epico)) SetValue(self, v_spr_bandeira, Pair(self, 298, 299));
    if (Equal(raridade, k::lendario)) {
        SetValue(self, v_spr_background, Pair(self, 330, 331));
        SetValue(self, v_spr_bandeira, Pair(self, 300, 301));
    }
    const int32_t tipo = TypeOf(self);
    if (tipo >= 0) {
        const Look& look = kLooks[tipo];
        SetValue(self, v_spr_boca_cima, Pair(self, look.cima, look.cima + 1));
        SetValue(self, v_spr_boca_baixo, Pair(self, look.baixo, look.baixo + 1));
        SetValue(self, v_spr_icon, Pair(self, look.icon, look.icon + 1));
        Set(self, v_y_boca_max, look.yMax);
        if (look.yMin >= 0) Set(self, v_y_boca_min, look.yMin);
        if (look.cream) {
            Set(self, v_c_titulo, kTextCream);
            Set(self, v_c_texto, kTextCream);
        }
        // Without a getter the pair {-1, -2} still lets the drawing code pick an element by
        // texture size; neither names a sprite, so its sprite_exists test skips the illustration.
        if (look.ilustracao) SetValue(self, v_spr_ilustracao, CallFn(self, nullptr, look.ilustracao, {Get(self, *look.ilustracaoId)}));
        else SetValue(self, v_spr_ilustracao, Pair(self, -1, -2));
        if (look.interajo) {
            RValue list = Empty(self);
            Call(self, nullptr, b_array_push, {list, CallFn(self, nullptr, &conteudo_modificadores_get_efeito_valor_string_b, {Get(self, v_modificador_id)})});
            SetValue(self, v_interajo, list);
        }
    }
    // Starts the jaw at the place carta_draw eases toward when it isn't raised. Left at the 560
    // from creation, a card with a limit of 530 would slide 30 units once drawn.
    Set(self, v_y_boca_atual, GetReal(self, v_y_boca_max));
    return Done(result);
}

// Publishes the card's classes as the highlighted set, replacing the previous one.
RValue& carta_destacar_classes(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue none;
    // The number passed along goes with the kind of card: 1 weapons, 2 items, 3 modifiers.
    // Modifiers send the classes they interact with, since creation leaves their own class list
    // empty. Other types leave the current highlight as it is.
    switch (TypeOf(self)) {
    case 0:
    case 1: CallFn(self, other, &classes_em_destaque_add, {Get(self, v_class), 1, none}); break;
    case 2: CallFn(self, other, &classes_em_destaque_add, {Get(self, v_class), 2, none}); break;
    case 3:
    case 6: CallFn(self, other, &classes_em_destaque_add, {Get(self, v_interajo), 3, none}); break;
    default: break;
    }
    return Done(result);
}

// The price now: the base grows by its per-turn factor over the time line's turns, times the
// difficulty's price factor, rounded down.
RValue& carta_requer_mana(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const double turno = Real(GetGlobal(linha_do_tempo_turno_atual));
    const RValue efeitos = GetGlobalAt(dificuldades_efeitos, ScriptIndex(GetGlobalReal(dificuldade_atual)));
    const double base = GetReal(self, v_preco_base);
    // Growth is linear, not compounded, and rounding comes once, after the difficulty factor. With
    // base 10, growth 0.25, turn 2 and factor 1.5 the price is 10 + 5 = 15, then 22.5, and 22 is
    // returned.
    double preco = base + base * turno * GetReal(self, v_mult_preco);
    preco *= Real(ElementOf(efeitos, 1));
    RValue_SetReal(&result, CallReal(self, nullptr, b_floor, {preco}));
    return result;
}

// Whether playing the card in that period equips a new weapon. A weapon of the same id equipped in
// that form needs no slot only while it can still level: activation equips a new weapon when every
// match is at the top level, and that one needs a free slot like any other.
RValue& carta_requer_slot_arma(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    double needs = 0;
    if (TypeOf(self) == 0) {
        // A slot is needed until a weapon that can take the level turns up, so an empty list
        // answers 1. With matches at levels 5 and 3, the first is passed over and the second
        // brings the answer to 0.
        needs = 1;
        const RValue id = WeaponNumber(self, Get(self, v_arma_id));
        const RValue list = WeaponList(Param(argc, args, 0), Param(argc, args, 1));
        for (int32_t i = 0, n = LengthOf(list); i < n; ++i) {
            const RValue w = ElementOf(list, i);
            if (Equal(WeaponNumber(self, GetOn(int32_t(Real(w)), v_arma_arma_id)), id) && CanLevel(w)) {
                needs = 0;
                break;
            }
        }
    }
    RValue_SetReal(&result, needs);
    return result;
}

// Each expansion tests only the card's type; whether a slot is free is not looked at.
#define KZ_GAME_CARTA_SLOT(fn, type)                                                     \
    RValue& fn(CInstance* self, CInstance*, RValue& result, int, RValue**)             \
    {                                                                                  \
        RValue_SetReal(&result, GetReal(self, v_tipo) == (type) ? 1 : 0);              \
        return result;                                                                 \
    }
KZ_GAME_CARTA_SLOT(carta_requer_slot_item, 2)
KZ_GAME_CARTA_SLOT(carta_requer_slot_modificadores_bons, 3)
KZ_GAME_CARTA_SLOT(carta_requer_slot_modificadores_ruins, 6)
#undef KZ_GAME_CARTA_SLOT

// Applies the card to a player in a period, then takes it out of the hand and any planning slot and
// destroys it.
RValue& carta_ativar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& player = Param(argc, args, 0);
    const RValue& period = Param(argc, args, 1);
    RValue none;
    // Types 1, 5 and 8 apply nothing here, yet the card is still taken out and destroyed below.
    switch (TypeOf(self)) {
    case 0: {
        bool levelled = false;
        const RValue id = WeaponNumber(self, Get(self, v_arma_id));
        const RValue list = WeaponList(player, period);
        // There is no break: every match with room gains a level, whereas carta_requer_slot_arma
        // can stop at the first because one settles its answer.
        for (int32_t i = 0, n = LengthOf(list); i < n; ++i) {
            const RValue w = ElementOf(list, i);
            const int32_t wid = int32_t(Real(w));
            if (!Equal(WeaponNumber(self, GetOn(wid, v_arma_arma_id)), id) || !CanLevel(w)) continue;
            const double nivel = GetRealOn(wid, v_nivel) + 1;
            SetOn(wid, v_nivel, nivel);
            armas::CallMember(self, other, w, v_update_atributos, {nivel});
            levelled = true;
        }
        // Reached when no match exists or each is at its top, the same cases in which
        // carta_requer_slot_arma answers 1.
        if (!levelled) CallFn(self, other, &arma_equipar, {Get(self, v_arma_id), period, player, none});
        break;
    }
    case 2: CallFn(self, other, &item_equipar, {Get(self, v_item_id), period, player, none}); break;
    case 3:
    case 6: CallFn(self, other, &modificador_equipar, {Get(self, v_modificador_id), period, player, none}); break;
    case 4:
    case 7: CallFn(self, other, &efeito_temp_ativar, {Get(self, v_efeito_temp_id), period, player}); break;
    default: break;
    }
    const RValue id = Get(self, v_id);
    CallFn(self, other, &array_remove, {GetGlobalAt(cartas_em_maos, RValue_ToInt32(&player)), id});
    // A slot holding this card runs its own deselect method, with the slot as self. This comes
    // before the destroy, so the slot is not left with a dead card's id.
    With(self, other, int(objects::obj_planejamento_ativar_carta), [&](CInstance* slot, CInstance*) {
        if (Equal(Get(slot, v_carta_encaixada), id)) armas::CallMethodValue(slot, slot, Get(slot, v_desselecionar));
    });
    Call(self, other, b_instance_destroy, {id});
    return Done(result);
}

void obj_carta_create(CInstance* self, CInstance*)
{
    // The size has to match the drawing code, which lays the body out for 605 x 858 and remakes a
    // lost surface at that size.
    SetValue(self, v_carta_surface, Call(self, nullptr, b_surface_create, {605, 858}));
    // 0 means in no list; the creation wrappers change it to 1 for the hand or 2 for the offer.
    Set(self, v_onde, 0);
    Set(self, v_player_n, -1);
    SetValue(self, v_carta_id, k::empty);
    SetValue(self, v_nome, k::empty);
    Set(self, v_tipo, -1);
    SetValue(self, v_titulo, k::empty);
    SetValue(self, v_texto, k::empty);
    for (const OwnVariable* v : {&v_valor_a, &v_valor_b, &v_valor_c, &v_tempo}) SetValue(self, *v, k::zero);
    Set(self, v_preco_base, -1);
    Set(self, v_mult_preco, -1);
    SetValue(self, v_raridade, k::empty);
    // A list even when blank, since drawing joins it to the rarity and makes a badge from each
    // entry.
    RValue classes = Empty(self);
    Call(self, nullptr, b_array_push, {classes, k::empty});
    SetValue(self, v_class, classes);
    SetValue(self, v_interajo, Empty(self));
    for (const OwnVariable* v : {&v_arma_id, &v_item_id, &v_modificador_id, &v_efeito_temp_id}) SetValue(self, *v, k::empty);
    for (const OwnVariable* v : {&v_spr_background, &v_spr_ilustracao, &v_spr_boca_cima, &v_spr_boca_baixo}) SetValue(self, *v, Empty(self));
    SetValue(self, v_spr_moldura, Pair(self, 434, 435));
    SetValue(self, v_spr_bandeira, Empty(self));
    SetValue(self, v_spr_icon, Empty(self));
    Set(self, v_y_boca_max, 560);
    Set(self, v_y_boca_min, 90);
    Set(self, v_y_boca_atual, 560);
    Set(self, v_c_titulo, kTitleDark);
    Set(self, v_c_texto, kTitleDark);
    // These hold -1 until carta_draw first records where the card was drawn.
    for (const OwnVariable* v : {&v_draw_x, &v_draw_y, &v_draw_scale, &v_draw_rot}) Set(self, *v, -1);
#define KZ_GAME_BIND_METHOD(fn, field) SetValue(self, m_##field, Method(&fn, self));
    KZ_GAME_CARTA_METHODS(KZ_GAME_BIND_METHOD)
#undef KZ_GAME_BIND_METHOD
}

void obj_carta_cleanup(CInstance* self, CInstance*)
{
    // Surfaces aren't garbage collected: without this each destroyed card would leave its surface
    // allocated.
    Call(self, nullptr, b_surface_free, {Get(self, v_carta_surface)});
    // Drops the look and the price-badge outline kept under this card's id, the outline's surface
    // included.
    cards::ForgetBody(self, int32_t(Real(Get(self, v_id))));
}

}  // namespace game
