// The cards on the stand-in data file loaded in this process, in the battle room: the hands'
// sort, adding and clearing; the planning offers' clearing; the ban and reroll counters.
#include <gtest/gtest.h>

#include <vector>

#include "game/attributes/Attributes.h"
#include "game/cards/Cards.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "runner/gc/ScriptObject.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"

namespace cards_test {

using game::Arg;
namespace objects = game::objects;

game::Builtin ct_instance_create_depth("instance_create_depth"), ct_instance_destroy("instance_destroy");
game::Builtin ct_instance_exists("instance_exists"), ct_instance_number("instance_number");
game::Global ct_players("multiplayer_n_jogadores");
game::Variable ct_tipo_de_carta("tipo_de_carta"), ct_onde("onde_esta_essa_carta");

class Cards : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(ct_players, 1);
        GotoRoom(game::rooms::rm_peleja);
    }
    void SetUp() override { Fn(&game::cartas_em_maos_limpar); }

    template <class F>
    static void Guard(F&& body)
    {
        try {
            body();
        } catch (KZVXLException& e) {
            ADD_FAILURE() << RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
    }
    static int32_t Id(const RValue& v) { return int32_t(game::Real(v)); }
    static bool Exists(int32_t id) { return CallReal(ct_instance_exists, {id}) > 0.5; }
    static int32_t Count(int object) { return int32_t(CallReal(ct_instance_number, {object})); }
    // A bare card instance of a type, where it lives (1 hand, 2 offer).
    static int32_t Card(int32_t tipo, int32_t onde = 1)
    {
        const int32_t id = Id(Call(ct_instance_create_depth, {0, 0, 0, int(objects::obj_carta)}));
        game::SetOn(id, ct_tipo_de_carta, tipo);
        game::SetOn(id, ct_onde, onde);
        return id;
    }
    static std::vector<int32_t> Ids(const game::Global& lists, int32_t player)
    {
        std::vector<int32_t> out;
        const RValue list = game::GetGlobalAt(lists, player);
        for (int32_t i = 0; i < game::LengthOf(list); ++i) out.push_back(Id(game::ElementOf(list, i)));
        return out;
    }
    static void AddToHand(int32_t id, int32_t player, bool sort) { Fn(&game::cartas_em_maos_add_inst, {id, player, sort}); }
};

TEST_F(Cards, SortingOrdersByTypeSpecialFirstAndDropsDeadCards)
{
    Guard([] {
        const int32_t bad = Card(6), special = Card(8), good = Card(0), dead = Card(3), good2 = Card(0), odd = Card(9);
        Call(ct_instance_destroy, {dead});
        for (int32_t id : {bad, special, good, dead, good2, odd}) AddToHand(id, 2, false);
        EXPECT_EQ(Ids(game::cartas_em_maos, 2).size(), 6u);
        Fn(&game::cartas_em_maos_ordenar, {2});
        EXPECT_EQ(Ids(game::cartas_em_maos, 2), (std::vector<int32_t>{special, good, good2, bad}));
        Fn(&game::cartas_em_maos_ordenar, {3});
        EXPECT_TRUE(Ids(game::cartas_em_maos, 3).empty());
    });
}

TEST_F(Cards, AddingTwiceKeepsOneOnlyWhenSorted)
{
    Guard([] {
        const int32_t a = Card(1), b = Card(2);
        AddToHand(a, 0, false);
        AddToHand(a, 0, false);
        EXPECT_EQ(Ids(game::cartas_em_maos, 0), (std::vector<int32_t>{a, a}));
        Fn(&game::cartas_em_maos_add_inst, {b, 0});  // the flag left out sorts
        EXPECT_EQ(Ids(game::cartas_em_maos, 0), (std::vector<int32_t>{a, b}));
        AddToHand(b, 1, true);
        AddToHand(b, 1, true);
        EXPECT_EQ(Ids(game::cartas_em_maos, 1), (std::vector<int32_t>{b}));
    });
}

TEST_F(Cards, ClearingHandsDestroysEveryCardAndResetsSelections)
{
    Guard([] {
        const int32_t hand = Card(0), offered = Card(5, 2), slot = Card(1, 3);
        AddToHand(hand, 0, true);
        Fn(&game::cartas_ofertadas_no_planejamento_add_inst, {offered, 0});
        for (int32_t p = 0; p < 4; ++p) game::SetGlobalAt(game::cartas_em_maos_selecionada, p, 1);
        Fn(&game::cartas_em_maos_limpar);
        for (int32_t id : {hand, offered, slot}) EXPECT_FALSE(Exists(id));
        EXPECT_EQ(Count(objects::obj_carta), 0);
        for (int32_t p = 0; p < 4; ++p) {
            EXPECT_TRUE(Ids(game::cartas_em_maos, p).empty());
            EXPECT_EQ(game::Real(game::GetGlobalAt(game::cartas_em_maos_selecionada, p)), -1);
        }
    });
}

TEST_F(Cards, ClearingAnOfferDestroysOnlyCardsStillOnOffer)
{
    Guard([] {
        const int32_t offered = Card(0, 2), accepted = Card(1, 1), gone = Card(2, 2);
        for (int32_t id : {offered, accepted, gone}) Fn(&game::cartas_ofertadas_no_planejamento_add_inst, {id, 1});
        EXPECT_EQ(Ids(game::cartas_ofertadas_no_planejamento, 1), (std::vector<int32_t>{offered, accepted, gone}));
        Call(ct_instance_destroy, {gone});
        Fn(&game::cartas_ofertadas_no_planejamento_limpar, {1});
        EXPECT_FALSE(Exists(offered));
        EXPECT_TRUE(Exists(accepted));
        EXPECT_TRUE(Ids(game::cartas_ofertadas_no_planejamento, 1).empty());
    });
}

TEST_F(Cards, BansAndRerollsAvailableAreTheMaximumLessTheCountUnclamped)
{
    Guard([] {
        for (int32_t p = 0; p < 4; ++p) {
            game::SetGlobalAt(game::cartas_banidas_count, p, 7);
            game::SetGlobalAt(game::rerolls_count, p, 7);
        }
        Fn(&game::cartas_banidas_reset);
        Fn(&game::rerolls_reset);
        for (int32_t p = 0; p < 4; ++p) {
            EXPECT_EQ(game::Real(game::GetGlobalAt(game::cartas_banidas_count, p)), 0);
            EXPECT_EQ(game::LengthOf(game::GetGlobalAt(game::cartas_banidas, p)), 0);
            EXPECT_EQ(game::Real(game::GetGlobalAt(game::rerolls_count, p)), 0);
        }
        const double bans = Real(&game::atributo_get_valor_final_de_banimentos_max, {0});
        const double rerolls = Real(&game::atributo_get_valor_final_de_rerolls_max, {0});
        EXPECT_EQ(Real(&game::banimentos_disponiveis, {0}), bans);
        EXPECT_EQ(Real(&game::rerolls_disponiveis, {0}), rerolls);
        game::SetGlobalAt(game::rerolls_count, 0, rerolls + 2);
        EXPECT_EQ(Real(&game::rerolls_disponiveis, {0}), -2);
    });
}

}  // namespace cards_test
