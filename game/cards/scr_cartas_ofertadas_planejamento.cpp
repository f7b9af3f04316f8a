// The planning offers: per player, the card instances currently offered, in creation order. A card
// on offer has `onde_esta_essa_carta` 2; accepting the offer moves its cards into the hand (1),
// which keeps them from the clearing that follows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"

namespace game {

Global cartas_ofertadas_no_planejamento("cartas_ofertadas_no_planejamento");
Global cartas_ofertadas_no_planejamento_selecionada("cartas_ofertadas_no_planejamento_selecionada");

namespace cartas_ofertadas_file {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_instance_exists("instance_exists");
Builtin b_instance_destroy("instance_destroy"), b_choose("choose");
OwnVariable v_onde_esta_essa_carta("onde_esta_essa_carta"), v_carta_id("carta_id");
Variable v_nivel("nivel"), v_arma_id("arma_id");

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_CARTAS_OFERTADAS(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF

constexpr int32_t kPlayers = 4;
constexpr double kOnOffer = 2;
constexpr double kTopLevel = 5;

// The good cards (list A) and the bad cards (list B) an offer draws from, by row number.
std::vector<int32_t> ListA()
{
    std::vector<int32_t> rows;
    for (int32_t r = 0; r <= 21; ++r) rows.push_back(r);
    for (int32_t r : {29, 32, 34, 35, 37, 39, 41, 43, 44, 46, 48, 50, 53, 55, 57, 59, 61, 63, 65, 66}) rows.push_back(r);
    return rows;
}
const std::vector<int32_t> kListB = {30, 31, 33, 40, 42, 45, 47, 49, 51, 54, 56, 58, 60, 62, 64, 67, 68, 69};

// The card id text of a row ("CA012").
RValue IdOf(int32_t row)
{
    char text[8];
    std::snprintf(text, sizeof text, "CA%03d", row);
    RValue v;
    RValue_SetString(&v, text);
    return v;
}

// What one draw knows of the player: the backpack's free slots and equipped weapons.
struct Backpack {
    CInstance* self;
    RValue player;
    double armas, itens, modBons, modRuins, itensEquipados;
    std::vector<RValue> weapons;  // the day form's list, then the night form's

    Backpack(CInstance* s, const RValue& p) : self(s), player(p)
    {
        armas = Real(CallFn(self, nullptr, &mochila_get_n_armas_slots, {player}));
        itens = Real(CallFn(self, nullptr, &mochila_get_n_itens_slots, {player}));
        modBons = Real(CallFn(self, nullptr, &mochila_get_n_mod_bons_slots, {player}));
        modRuins = Real(CallFn(self, nullptr, &mochila_get_n_mod_ruins_slots, {player}));
        itensEquipados = Real(CallFn(self, nullptr, &mochila_get_n_itens_equipados, {player}));
        const RValue lists = GetGlobalAt(mochila_equipados_armas, RValue_ToInt32(&player));
        for (int32_t form = 0; form < 2; ++form) {
            const RValue list = ElementOf(lists, form);
            for (int32_t i = 0, n = LengthOf(list); i < n; ++i) weapons.push_back(ElementOf(list, i));
        }
    }
    // Whether an equipped weapon of that (normalised) id has a level the test accepts.
    template <class Test>
    bool Owns(const RValue& weaponId, Test levelOk) const
    {
        const RValue id = cards::WeaponNumber(self, weaponId);
        for (const RValue& w : weapons) {
            const int32_t wid = int32_t(Real(w));
            if (levelOk(GetRealOn(wid, v_nivel)) && Equal(cards::WeaponNumber(self, GetOn(wid, v_arma_id)), id)) return true;
        }
        return false;
    }
    RValue WeaponOf(const RValue& card) const { return CallFn(self, nullptr, &conteudo_cartas_get_arma_id, {card}); }
    RValue OriginalOf(const RValue& card) const
    {
        return CallFn(self, nullptr, &conteudo_armas_get_nivel_max_original_id, {WeaponOf(card)});
    }
    bool OwnsBelowTop(const RValue& card) const
    {
        return Owns(WeaponOf(card), [](double n) { return n < kTopLevel; });
    }
};

double TypeOf(CInstance* self, const RValue& card) { return Real(CallFn(self, nullptr, &conteudo_cartas_get_tipo, {card})); }

// Whether the player's backpack keeps a card in the draw.
bool Usable(const Backpack& b, const RValue& card, double tipo)
{
    switch (int32_t(tipo == double(int32_t(tipo)) ? tipo : -1)) {
    case 0: return b.armas > 0 || b.OwnsBelowTop(card);
    case 1: return b.Owns(b.OriginalOf(card), [](double n) { return n >= 3; });
    case 2: return b.itens > 0;
    case 3: return b.modBons > 0;
    case 5: return b.itensEquipados > 0;
    case 6: return b.modRuins > 0;
    default: return true;
    }
}

// Entries by rarity: the commoner the card, the more entries.
int32_t RarityWeight(CInstance* self, const RValue& card)
{
    const std::string r = Text(CallFn(self, nullptr, &conteudo_cartas_get_class_raridade, {card}));
    if (r == "Comum") return 4;
    if (r == "Raro") return 3;
    if (r == "Épico") return 2;
    if (r == "Lendário") return 1;
    return 0;
}

void Add(std::vector<RValue>& pool, const RValue& card, int32_t times)
{
    for (int32_t i = 0; i < times; ++i) pool.push_back(card);
}

}  // namespace
}  // namespace cartas_ofertadas_file

using namespace cartas_ofertadas_file;

RValue& cartas_ofertadas_no_planejamento_add_inst(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& id = Param(argc, args, 0);
    const int32_t player = RValue_ToInt32(&Param(argc, args, 1));
    Call(self, other, b_array_push, {GetGlobalAt(cartas_ofertadas_no_planejamento, player), id});
    RValue_SetUndefined(&result);
    return result;
}

// Destroys the player's offered cards that are still alive and still on offer, then empties the list.
RValue& cartas_ofertadas_no_planejamento_limpar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const int32_t player = RValue_ToInt32(&Param(argc, args, 0));
    const RValue offer = GetGlobalAt(cartas_ofertadas_no_planejamento, player);
    for (int32_t i = 0, n = LengthOf(offer); i < n; ++i) {
        const RValue id = ElementOf(offer, i);
        if (CallReal(self, other, b_instance_exists, {id}) <= 0.5) continue;
        if (Real(GetOn(RValue_ToInt32(&id), v_onde_esta_essa_carta)) == kOnOffer) Call(self, other, b_instance_destroy, {id});
    }
    SetGlobalAt(cartas_ofertadas_no_planejamento, player, Call(self, other, b_array_create, {0}));
    RValue_SetUndefined(&result);
    return result;
}

// Far above any offer the game's attributes give (a handful), and few enough to make in a frame.
constexpr int32_t kMaxOfferCards = 10000;

// (player, replace the offer, how many = the player's attribute): draws card ids from two weighted
// pools, the good cards' and the bad cards', alternating from a random first pool, and offers a new
// card for each. A replacing draw (a reroll) clears the current offer first and draws none of the
// cards it replaced. An emptied pool gives way to the other; with both empty nothing is offered.
// The count is truncated; NaN or an infinite count offers nothing (cards::CardCount). A finite
// count above kMaxOfferCards is a script error and offers nothing: each card is an instance made
// now, and a count of 1e12 (an attribute run away) made them for hours until memory ran out.
RValue& cartas_ofertadas_no_planejamento_sortear(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& player = Param(argc, args, 0);
    const RValue& quantidadeArg = Param(argc, args, 2);
    const double quantidade = RValue_Kind(&quantidadeArg) == VALUE_UNDEFINED ? -1 : Real(quantidadeArg);
    std::vector<int32_t> rowsA = ListA(), rowsB = kListB;
    if (Truthy(Param(argc, args, 1))) {
        const RValue interacted = GetGlobal(player_interacted);
        const RValue offer = GetGlobalAt(cartas_ofertadas_no_planejamento, RValue_ToInt32(&interacted));
        std::vector<double> replaced;
        for (int32_t i = 0, n = LengthOf(offer); i < n; ++i) {
            const RValue id = ElementOf(offer, i);
            if (CallReal(self, other, b_instance_exists, {id}) > 0.5) replaced.push_back(Real(GetOn(RValue_ToInt32(&id), v_carta_id)));
        }
        for (std::vector<int32_t>* rows : {&rowsA, &rowsB})
            std::erase_if(*rows, [&](int32_t r) { return std::find(replaced.begin(), replaced.end(), double(r)) != replaced.end(); });
        CallFn(self, other, &cartas_ofertadas_no_planejamento_limpar, {interacted});
    }
    const Backpack backpack(self, player);
    std::vector<RValue> listA, listB;
    std::vector<double> typesA, typesB;
    for (int32_t r : rowsA) {
        const RValue card = IdOf(r);
        const double tipo = TypeOf(self, card);
        if (tipo < 0 || tipo > 3 || Usable(backpack, card, tipo)) listA.push_back(card), typesA.push_back(tipo);
    }
    for (int32_t r : rowsB) {
        const RValue card = IdOf(r);
        const double tipo = TypeOf(self, card);
        if ((tipo != 5 && tipo != 6) || Usable(backpack, card, tipo)) listB.push_back(card), typesB.push_back(tipo);
    }
    std::vector<RValue> poolA, poolB;
    for (const RValue& card : listA) Add(poolA, card, RarityWeight(self, card));
    for (const RValue& card : listB) Add(poolB, card, RarityWeight(self, card));
    for (size_t i = 0; i < listA.size(); ++i) Add(poolA, listA[i], typesA[i] == 0 ? 2 : 0);
    for (size_t i = 0; i < listA.size(); ++i) Add(poolA, listA[i], typesA[i] == 2 ? 1 : 0);
    for (size_t i = 0; i < listA.size(); ++i) {
        const double t = typesA[i];
        const bool more = t == 4 || (t == 1 && backpack.Owns(backpack.OriginalOf(listA[i]), [](double n) { return n == kTopLevel; })) ||
                          ((t == 0 || t == 2 || t == 3) && Usable(backpack, listA[i], t));
        Add(poolA, listA[i], more ? 1 : 0);
    }
    for (size_t i = 0; i < listB.size(); ++i) {
        const double t = typesB[i];
        if (t == 6 && backpack.modRuins > 0) Add(poolB, listB[i], 1);
        if (t == 7) Add(poolB, listB[i], 1);
        if (t == 5 && backpack.itensEquipados > 0) Add(poolA, listB[i], 1);
    }
    double count = quantidade == -1 ? Real(CallFn(self, other, &atributo_get_valor_final_de_cartas_ganhas_no_planejamento, {player})) : quantidade;
    if (Real(GetGlobal(linha_do_tempo_turno_atual)) == 0) count += 1;
    if (std::isfinite(count) && cards::CardCount(count) > kMaxOfferCards) {
        char message[160];
        std::snprintf(message, sizeof message, "cartas_ofertadas_no_planejamento_sortear: an offer of %.0f cards is more than an offer holds (%d)",
                      std::trunc(count), kMaxOfferCards);
        ScriptError(message);
        RValue_SetUndefined(&result);
        return result;
    }
    RValue pools[2];
    for (int32_t p = 0; p < 2; ++p) {
        pools[p] = Call(self, other, b_array_create, {0});
        for (const RValue& card : p == 0 ? poolA : poolB) Call(self, other, b_array_push, {pools[p], card});
    }
    int32_t from = Truthy(Call(self, other, b_choose, {false, true})) ? 0 : 1;
    for (int32_t n = cards::CardCount(count), i = 0; i < n; ++i, from = 1 - from) {
        const RValue& pool = LengthOf(pools[from]) > 0 ? pools[from] : pools[1 - from];
        if (LengthOf(pool) == 0) continue;
        CallFn(self, other, &carta_criar_para_oferta_planejamento, {CallFn(self, other, &array_choose, {pool}), player});
    }
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_cartas_ofertadas_planejamento(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    for (int32_t p = 0; p < kPlayers; ++p) {
        SetGlobalAt(cartas_ofertadas_no_planejamento, p, Call(self, nullptr, b_array_create, {0}));
        SetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, p, -1);
    }
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_CARTAS_OFERTADAS(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
