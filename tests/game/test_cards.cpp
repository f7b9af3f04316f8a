// The cards on the stand-in data file loaded in this process, in the battle room with player 0's
// two forms and starting weapons (the day form's "AR001", the night form's "AR000"): the hands'
// sort, adding and clearing; the planning offers' clearing and draw; the ban and reroll counters;
// the card instance's look, creation, price, slot needs and activation; the highlighted classes;
// the card drawn on the null device (its surface made again, the class badge rows, the price badge).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/run/Console.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/ScriptObject.h"
#include "runner/vm/VM_Errors.h"
#include "tests/game/GameFixture.h"
#include "tests/game/NullDraws.h"

namespace cards_test {

using game::Arg;
namespace objects = game::objects;

game::Builtin ct_instance_create_depth("instance_create_depth"), ct_instance_destroy("instance_destroy");
game::Builtin ct_struct_set("struct_set");
game::Builtin ct_instance_exists("instance_exists"), ct_instance_number("instance_number");
game::Global ct_players("multiplayer_n_jogadores");
game::Builtin ct_random_set_seed("random_set_seed"), ct_surface_exists("surface_exists");
game::Variable ct_tipo_de_carta("tipo_de_carta"), ct_onde("onde_esta_essa_carta"), ct_raridade("class_raridade");
game::Variable ct_arma_id("arma_id"), ct_item_id("item_id"), ct_modificador_id("modificador_id"), ct_efeito_temp_id("efeito_temp_id");
game::Variable ct_configurar("configurar_carta"), ct_spr_background("spr_background"), ct_spr_bandeira("spr_bandeira_raridade");
game::Variable ct_spr_boca_cima("spr_boca_cima"), ct_spr_boca_baixo("spr_boca_baixo"), ct_spr_icon("spr_icon_bandeira");
game::Variable ct_spr_ilustracao("spr_ilustracao"), ct_y_boca_max("y_boca_max"), ct_y_boca_min("y_boca_min");
game::Variable ct_y_boca_atual("y_boca_atual"), ct_c_titulo("c_titulo"), ct_interajo("classes_que_interajo");
game::Variable ct_carta_surface("carta_surface"), ct_carta_id("carta_id"), ct_class("class"), ct_player_n("player_n");
game::Variable ct_valor_a("txt_valor_numerico_a"), ct_valor_b("txt_valor_numerico_b"), ct_tempo("txt_tempo_efeitos_temp"), ct_nome("nome");
game::Variable ct_preco_base("preco_base"), ct_mult_preco("mult_preco_por_ciclo"), ct_requer_mana("requer_mana");
game::Variable ct_requer_slot_arma("requer_slot_arma"), ct_ativar("ativar_carta"), ct_nivel("nivel");
game::Variable ct_arma_nivel_max("arma_nivel_max"), ct_carta_encaixada("carta_encaixada");
game::Variable ct_desselecionar("acao_do_botao_planejamento_desselecionar_carta"), ct_visto("carta_viva_ao_soltar");
game::Variable ct_destacar("destacar_classes_da_carta");
game::Builtin ct_array_create("array_create");
game::Variable ct_pose_x("draw_x"), ct_pose_y("draw_y"), ct_pose_scale("draw_scale"), ct_pose_rot("draw_rot");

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
    void SetUp() override
    {
        Fn(&game::cartas_em_maos_limpar);
        for (int32_t p = 0; p < 4; ++p) Fn(&game::cartas_ofertadas_no_planejamento_limpar, {p});
        Fn(&game::efeitos_temp_atributos_reset);
    }
    // Sets a player's maximum of a kind through a change of the temporary effects' accumulator.
    static void Maximum(CompiledScriptFn maximum, int32_t type, int32_t player, double value)
    {
        const double now = Real(maximum, {player});
        const RValue list = game::equipment::ChangeList(Self(), game::attributes::efeitos_temp, Arg(player).v, 0, Arg(type).v);
        game::equipment::AppendChange(Self(), list, Arg("teste").v, Arg(value - now).v);
        Fn(&game::efeitos_temp_atributos_valor_final_update, {player});
    }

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
    // A card's method, called on the card.
    static RValue Member(int32_t card, const game::Variable& method, std::initializer_list<Arg> args = {})
    {
        RValue id;
        RValue_SetReal(&id, card);
        return game::armas::CallMember(Self(), nullptr, id, method, args);
    }
    // An array value as numbers (texts by their number, so only number arrays are compared).
    static std::vector<double> Numbers(const RValue& list)
    {
        std::vector<double> out;
        for (int32_t i = 0; i < game::LengthOf(list); ++i) out.push_back(game::Real(game::ElementOf(list, i)));
        return out;
    }
    static std::vector<double> Field(int32_t id, const game::Variable& v) { return Numbers(game::GetOn(id, v)); }
    // Player 0's weapon instances of one form (0 day, 1 night).
    static RValue Weapons(int32_t form) { return game::ElementOf(game::GetGlobalAt(game::mochila_equipados_armas, 0), form); }
    static int32_t WeaponAt(int32_t form, int32_t i) { return Id(game::ElementOf(Weapons(form), i)); }
    static bool InList(const game::Global& lists, int32_t player, int32_t id)
    {
        const std::vector<int32_t> ids = Ids(lists, player);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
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

TEST_F(Cards, ConfiguringChoosesTheLookByTypeAndRarity)
{
    struct Case {
        int32_t tipo;
        const char* raridade;
        double fundo, bandeira, cima, baixo, icon, yMax, yMin;
        bool cream;
    };
    const Case cases[] = {
        {0, "Comum", 328, 296, 308, 306, 442, 560, 90, true},   {1, "Raro", 328, 302, 308, 306, 444, 560, 90, true},
        {2, "Épico", 328, 298, 308, 306, 446, 560, 90, true},   {3, "Lendário", 330, 300, 308, 306, 450, 560, 90, true},
        {4, "", 328, 296, 308, 306, 454, 560, 90, true},        {5, "Comum", 328, 296, 440, 438, 446, 530, 70, false},
        {6, "Lendário", 330, 300, 440, 438, 452, 530, 70, false}, {7, "raro", 328, 296, 440, 438, 454, 530, 70, false},
        {8, "Lendário", 330, 300, 324, 322, 448, 530, 90, false}, {9, "Raro", 328, 302, -1, -1, -1, 560, 90, false},
    };
    Guard([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tipo);
            const int32_t card = Card(c.tipo);
            game::SetOn(card, ct_raridade, c.raridade);
            game::SetOn(card, ct_arma_id, "AR000");
            game::SetOn(card, ct_item_id, "IT000");
            game::SetOn(card, ct_modificador_id, "MO000");
            game::SetOn(card, ct_efeito_temp_id, "ET000");
            game::SetOn(card, ct_y_boca_atual, 1);
            Member(card, ct_configurar);
            EXPECT_EQ(Field(card, ct_spr_background), (std::vector<double>{c.fundo, c.fundo + 1}));
            EXPECT_EQ(Field(card, ct_spr_bandeira), (std::vector<double>{c.bandeira, c.bandeira + 1}));
            const std::vector<double> none;
            auto pair = [&](double first) { return first < 0 ? none : std::vector<double>{first, first + 1}; };
            EXPECT_EQ(Field(card, ct_spr_boca_cima), pair(c.cima));
            EXPECT_EQ(Field(card, ct_spr_boca_baixo), pair(c.baixo));
            EXPECT_EQ(Field(card, ct_spr_icon), pair(c.icon));
            EXPECT_EQ(game::GetRealOn(card, ct_y_boca_max), c.yMax);
            EXPECT_EQ(game::GetRealOn(card, ct_y_boca_min), c.yMin);
            EXPECT_EQ(game::GetRealOn(card, ct_y_boca_atual), c.yMax);
            EXPECT_EQ(game::GetRealOn(card, ct_c_titulo), c.cream ? 13626879 : 987415);
            const std::vector<double> ilustracao = Field(card, ct_spr_ilustracao);
            if (c.tipo == 5 || c.tipo == 8) EXPECT_EQ(ilustracao, (std::vector<double>{-1, -2}));
            else if (c.tipo == 9) EXPECT_TRUE(ilustracao.empty());
            else EXPECT_EQ(ilustracao.size(), 2u);
            EXPECT_EQ(game::LengthOf(game::GetOn(card, ct_interajo)), c.tipo == 3 || c.tipo == 6 ? 1 : 0);
        }
    });
}

TEST_F(Cards, ANewCardHasItsDefaultsAndADestroyedOneFreesItsSurfaceOnce)
{
    Guard([] {
        const int32_t before = Surface_Count();
        const int32_t card = Id(Call(ct_instance_create_depth, {0, 0, 0, int(objects::obj_carta)}));
        EXPECT_EQ(Surface_Count(), before + 1);
        const RValue surface = game::GetOn(card, ct_carta_surface);
        EXPECT_TRUE(CallReal(ct_surface_exists, {surface}) > 0.5);
        EXPECT_EQ(game::GetRealOn(card, ct_onde), 0);
        EXPECT_EQ(game::GetRealOn(card, ct_player_n), -1);
        EXPECT_STREQ(game::Text(game::GetOn(card, ct_carta_id)), "");
        EXPECT_EQ(game::GetRealOn(card, ct_tipo_de_carta), -1);
        EXPECT_EQ(game::LengthOf(game::GetOn(card, ct_class)), 1);
        EXPECT_STREQ(game::Text(game::GetOn(card, ct_valor_a)), "0");
        EXPECT_EQ(game::GetRealOn(card, ct_y_boca_atual), 560);
        EXPECT_EQ(game::GetRealOn(card, ct_y_boca_min), 90);
        EXPECT_EQ(game::GetRealOn(card, ct_c_titulo), 987415);
        Call(ct_instance_destroy, {card});
        EXPECT_EQ(Surface_Count(), before);
        EXPECT_FALSE(CallReal(ct_surface_exists, {surface}) > 0.5);
    });
}

// ---- Drawing, on the null device ----

class CardDrawing : public Cards {
protected:
    struct Quad {
        float x, y, w, h;
    };
    // The quads (six vertices each) of every triangle list the draws in `draw` sent to the null
    // device, in the order drawn.
    template <class F>
    static std::vector<Quad> Drawn(F&& draw)
    {
        std::vector<Quad> quads;
        const bool onNull = ForEachNullDraw(draw, [&](const GpuNullDrawRecord& d, const uint8_t* at) {
            if (!at || d.topology != EGpuTopology::TriangleList || d.stride != sizeof(VertexPosColourTex)) return;
            std::vector<VertexPosColourTex> v(d.vertexCount);
            std::memcpy(v.data(), at, v.size() * d.stride);
            for (size_t i = 0; i + 6 <= v.size(); i += 6) {
                float x0 = v[i].x, x1 = v[i].x, y0 = v[i].y, y1 = v[i].y;
                for (size_t j = i; j < i + 6; ++j)
                    x0 = std::min(x0, v[j].x), x1 = std::max(x1, v[j].x), y0 = std::min(y0, v[j].y), y1 = std::max(y1, v[j].y);
                quads.push_back({x0, y0, x1 - x0, y1 - y0});
            }
        });
        if (!onNull) ADD_FAILURE() << "the suite runs on the null device";
        return quads;
    }
    // Draws a card as its holder's Draw event does (jaw at rest, so each call lays it out alike).
    static std::vector<Quad> DrawCard(int32_t card, bool price = false, bool selected = false)
    {
        std::vector<Quad> quads;
        Guard([&] { quads = Drawn([&] { Fn(&game::carta_draw, {card, 400, 300, 0.5, 0, false, price, selected}); }); });
        return quads;
    }
    // The tops of the class badges drawn: quads 80 high and `advance` - 10 wide, distinct, in order.
    static std::vector<float> BadgeRows(const std::vector<Quad>& quads, double advance)
    {
        std::set<float> rows;
        for (const Quad& q : quads)
            if (std::abs(q.h - 80) < 0.01 && std::abs(q.w - (advance - 10)) < 0.01) rows.insert(q.y);
        return {rows.begin(), rows.end()};
    }
    // A card of type 0 whose badges (rarity first) all read `classe`.
    static int32_t CardWithBadges(const char* classe, int32_t badges)
    {
        const int32_t card = Card(0);
        Guard([&] {
            game::SetOn(card, ct_arma_id, "AR000");
            Member(card, ct_configurar);
            game::SetOn(card, ct_raridade, classe);
            game::SetOn(card, ct_class, Call(ct_array_create, {badges - 1, classe}));
        });
        return card;
    }
};

// A surface lost behind the card's back is made again by the next draw, which leaves one live
// surface for the card as before.
TEST_F(CardDrawing, ALostSurfaceIsMadeAgainOnTheNextDraw)
{
    const int32_t card = CardWithBadges("Comum", 1);
    const int32_t live = Surface_Count();
    const int32_t lost = int32_t(game::Real(game::GetOn(card, ct_carta_surface)));
    Surface_Free(lost, false);
    ASSERT_EQ(CallReal(ct_surface_exists, {lost}), 0);
    EXPECT_FALSE(DrawCard(card).empty());
    const RValue remade = game::GetOn(card, ct_carta_surface);
    EXPECT_EQ(CallReal(ct_surface_exists, {remade}), 1);
    EXPECT_EQ(Surface_Count(), live);
    // A second draw keeps the surface it has.
    DrawCard(card);
    EXPECT_EQ(game::Real(game::GetOn(card, ct_carta_surface)), game::Real(remade));
    Call(ct_instance_destroy, {card});
    EXPECT_EQ(Surface_Count(), live - 1);
}

// Badges wrap to a new row when the next would pass the row's width; the rows stack upwards from
// the single row's place, so three badges whose neighbours never share a row lie 95 above it, on
// it and 95 below it, and two lie 95 above it and on it.
TEST_F(CardDrawing, BadgeRowsWrapAroundTheSingleRow)
{
    // A class whose advance is over half the row's width and within it: no two share a row.
    std::string classe;
    double advance = 0;
    Guard([&] {
        for (std::string s = "C"; s.size() < 60 && !(advance > 225 && advance <= 450); s += "C") {
            classe = s;
            advance = Real(&game::carta_draw_class, {s.c_str(), 0, 0, true});
        }
    });
    ASSERT_TRUE(advance > 225 && advance <= 450) << advance;
    std::vector<float> single;
    const std::vector<float> none;
    for (const int32_t badges : {1, 2, 3}) {
        SCOPED_TRACE(badges);
        const int32_t card = CardWithBadges(classe.c_str(), badges);
        const std::vector<float> rows = BadgeRows(DrawCard(card), advance);
        Call(ct_instance_destroy, {card});
        if (badges == 1) {
            ASSERT_EQ(rows.size(), 1u);
            single = rows;
            continue;
        }
        const float r = single[0];
        EXPECT_EQ(rows, badges == 2 ? (std::vector<float>{r - 95, r}) : (std::vector<float>{r - 95, r, r + 95}));
    }
}

// A class badge drawn (not only measured, the flag left out) writes its label on it: glyphs inside the
// badge, starting 20 in from its left edge; measuring draws nothing and gives the same advance.
TEST_F(CardDrawing, AClassBadgeWritesItsLabelOnIt)
{
    double measured = 0, drawn = 0;
    const std::vector<Quad> none = Drawn([&] { Guard([&] { measured = Real(&game::carta_draw_class, {"CCC", 100, 200, true}); }); });
    const std::vector<Quad> quads = Drawn([&] { Guard([&] { drawn = Real(&game::carta_draw_class, {"CCC", 100, 200}); }); });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(drawn, measured);
    ASSERT_FALSE(quads.empty());
    const Quad& badge = quads[0];
    EXPECT_FLOAT_EQ(badge.x, 100);
    EXPECT_FLOAT_EQ(badge.y, 200);
    EXPECT_FLOAT_EQ(badge.h, 80);
    EXPECT_NEAR(badge.w, measured - 10, 0.01);
    size_t glyphs = 0;
    for (size_t i = 1; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        EXPECT_GE(q.x, 120 - 0.5f);
        EXPECT_LE(q.x + q.w, badge.x + badge.w + 0.5f);
        EXPECT_GE(q.y, badge.y);
        EXPECT_LE(q.y + q.h, badge.y + badge.h);
        ++glyphs;
    }
    EXPECT_GE(glyphs, 3u);
}

// The price badge is drawn only when asked for: selected without a price draws no more than the
// card alone, while a price adds the badge (and a selected one its outline too). The first draw
// leaves the body drawn in the card's surface, so every count compared is of the screen's draws.
TEST_F(CardDrawing, SelectedWithoutPriceDrawsNoBadge)
{
    const int32_t card = CardWithBadges("Comum", 1);
    DrawCard(card);
    const size_t plain = DrawCard(card).size();
    EXPECT_EQ(DrawCard(card, false, true).size(), plain);
    const size_t priced = DrawCard(card, true, false).size();
    EXPECT_GT(priced, plain);
    EXPECT_GT(DrawCard(card, true, true).size(), priced);
    Call(ct_instance_destroy, {card});
}

// ---- The card body kept in its surface ----

game::Builtin ct_draw_set_alpha("draw_set_alpha"), ct_draw_set_colour("draw_set_colour"), ct_gpu_set_blendmode("gpu_set_blendmode");
game::Builtin ct_matrix_set("matrix_set"), ct_matrix_build("matrix_build"), ct_matrix_build_identity("matrix_build_identity");
game::Builtin ct_shader_set("shader_set"), ct_shader_reset("shader_reset"), ct_asset_get_index("asset_get_index");
game::Builtin ct_draw_set_font("draw_set_font"), ct_draw_set_halign("draw_set_halign"), ct_draw_get_font("draw_get_font");
game::Builtin ct_draw_get_halign("draw_get_halign"), ct_draw_get_valign("draw_get_valign"), ct_draw_get_colour("draw_get_colour");
game::Builtin ct_draw_get_alpha("draw_get_alpha"), ct_gpu_get_blendmode("gpu_get_blendmode");
game::Global ct_texture_size("ram_texture_size");
game::Variable ct_texto("txt_texto_id");

// One draw eases the jaw toward its target by the frame-rate independent share (99.9% in a second)
// and records where the card was drawn; a card whose classes are still the default single empty
// name lays out two badges, the rarity's and the empty name's.
TEST_F(CardDrawing, ADrawEasesTheJawRecordsThePoseAndBadgesTheDefaultClass)
{
    const int32_t card = CardWithBadges("Comum", 1);
    const double lowered = game::GetRealOn(card, ct_y_boca_max), raised = game::GetRealOn(card, ct_y_boca_min);
    const RValue step = game::GetGlobal(game::delta_time_corrigido);
    game::SetGlobal(game::delta_time_corrigido, 33333);
    const double share = 1 - std::pow(0.001, 33333 / 1e6);
    for (const bool jaw : {true, false}) {
        const double from = (lowered + raised) / 2, target = jaw ? raised : lowered;
        game::SetOn(card, ct_y_boca_atual, from);
        Guard([&] { Fn(&game::carta_draw, {card, 123, 45, 0.6, -7, jaw}); });
        EXPECT_NEAR(game::GetRealOn(card, ct_y_boca_atual), from + (target - from) * share, 1e-9) << jaw;
    }
    game::SetGlobal(game::delta_time_corrigido, step);
    EXPECT_EQ(game::GetRealOn(card, ct_pose_x), 123);
    EXPECT_EQ(game::GetRealOn(card, ct_pose_y), 45);
    EXPECT_EQ(game::GetRealOn(card, ct_pose_scale), 0.6);
    EXPECT_EQ(game::GetRealOn(card, ct_pose_rot), -7);
    // The body's badges: what a draw of the changed card adds to one that keeps its body.
    auto badges = [](const std::vector<Quad>& quads) { return std::count_if(quads.begin(), quads.end(), [](const Quad& q) { return std::abs(q.h - 80) < 0.01; }); };
    game::SetOn(card, ct_y_boca_atual, lowered);  // at rest, where DrawCard's ease keeps it
    Guard([&] { game::SetOn(card, ct_class, Call(ct_array_create, {1, ""})); });
    const auto body = badges(DrawCard(card));
    EXPECT_EQ(body - badges(DrawCard(card)), 2);
    Call(ct_instance_destroy, {card});
}

class CardBody : public CardDrawing {
protected:
    // Whether drawing the card (as DrawCard does, after `before`) drew its body: the body alone
    // switches render targets (into the card's surface and back), the screen's part draws in place.
    template <class F>
    static bool BodyDrawn(int32_t card, F&& before)
    {
        auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
        if (!device) {
            ADD_FAILURE() << "the suite runs on the null device";
            return false;
        }
        const uint64_t targets = device->Calls(EGpuCall::SetRenderTargets);
        Guard([&] {
            before();
            Fn(&game::carta_draw, {card, 400, 300, 0.5, 0, false});
        });
        return device->Calls(EGpuCall::SetRenderTargets) > targets;
    }
    static bool BodyDrawn(int32_t card) { return BodyDrawn(card, [] {}); }

    // Rounds of 40 cards, each drawn once and then destroyed, leave `kept` and the surface count
    // where they were; a card's kept surface (`surfaceOf`) freed behind its back is made again at
    // the next draw (`drawn` answers whether the draw drew into it) and kept after that.
    template <typename Kept, typename Drawn, typename SurfaceOf>
    static void ExpectRoundsLeaveNothingAndALostSurfaceIsRemade(Kept kept, Drawn drawn, SurfaceOf surfaceOf)
    {
        const size_t before = kept();
        const int32_t surfaces = Surface_Count();
        for (int round = 0; round < 3; ++round) {
            std::vector<int32_t> cards;
            for (int i = 0; i < 40; ++i) cards.push_back(CardWithBadges("Comum", 1));
            for (int32_t card : cards) EXPECT_TRUE(drawn(card));
            EXPECT_EQ(kept(), before + cards.size());
            for (int32_t card : cards) Call(ct_instance_destroy, {card});
            EXPECT_EQ(kept(), before);
            EXPECT_EQ(Surface_Count(), surfaces);
        }
        const int32_t card = CardWithBadges("Comum", 1);
        drawn(card);
        ASSERT_FALSE(drawn(card));
        const double surface = surfaceOf(card);
        ASSERT_GE(surface, 0);
        Surface_Free(int32_t(surface), false);
        EXPECT_TRUE(drawn(card));
        EXPECT_EQ(CallReal(ct_surface_exists, {surfaceOf(card)}), 1);
        EXPECT_FALSE(drawn(card));
        Call(ct_instance_destroy, {card});
    }
};

// A card drawn again unchanged keeps the body its surface holds; any change to what the body shows
// draws it again in the next call, whether the change is to a field, to an array it reads changed in
// place, to the language, to the texture size, to the jaw's place or to the caller's drawing state
// that the body takes over. The caller's colour and alpha are not taken over (every text sets its
// own), so they keep the body. With a shader set the body is drawn on every call.
TEST_F(CardBody, IsDrawnAgainOnlyWhenWhatItShowsChanges)
{
    const int32_t card = CardWithBadges("Comum", 2);
    const RValue language = game::GetGlobal(game::content::g_localizacao_idioma);
    const RValue size = game::GetGlobal(ct_texture_size);
    const double shader = CallReal(ct_asset_get_index, {"shd_input_text_selection"});
    ASSERT_GE(shader, 0);
    auto set = [&](const game::Variable& field, const Arg& value) { return [&field, value, card] { game::SetOn(card, field, value); }; };
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        bool drawn;
    };
    const RValue classes = game::GetOn(card, ct_class);
    const Case cases[] = {
        {"nothing", [] {}, [] {}, false},
        {"the caller's alpha and colour", [&] { Call(ct_draw_set_alpha, {0.25}), Call(ct_draw_set_colour, {255}); }, [] {}, false},
        {"a number the rule text shows", set(ct_valor_a, 77), set(ct_valor_a, "0"), true},
        {"the rule text", set(ct_texto, "CARTA_CA001_TEXTO"), set(ct_texto, "{#A}"), true},
        {"the title's colour", set(ct_c_titulo, 255), set(ct_c_titulo, 987415), true},
        {"a class changed in place", [&] { game::StoreElement(classes, 0, "Raro"); }, [&] { game::StoreElement(classes, 0, "Comum"); }, true},
        {"the language", [] { game::SetGlobal(game::content::g_localizacao_idioma, "PT"); },
         [] { game::SetGlobal(game::content::g_localizacao_idioma, "EN"); }, true},
        {"the texture size", [&] { game::SetGlobal(ct_texture_size, 1 - game::Real(size)); }, [&] { game::SetGlobal(ct_texture_size, size); }, true},
        {"the jaw's place", set(ct_y_boca_atual, 300), set(ct_y_boca_atual, 560), true},
        {"the caller's blend mode", [&] { Call(ct_gpu_set_blendmode, {1}); }, [] {}, true},
        {"the world matrix", [&] { Call(ct_matrix_set, {2, Call(ct_matrix_build, {10, 0, 0, 0, 0, 0, 1, 1, 1})}); },
         [&] { Call(ct_matrix_set, {2, Call(ct_matrix_build_identity)}); }, true},
    };
    game::SetGlobal(game::content::g_localizacao_idioma, "EN");
    // A text id the language file lacks reads as the id in brackets: here a rule text showing a number.
    game::SetOn(card, ct_texto, "{#A}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BodyDrawn(card);
        ASSERT_FALSE(BodyDrawn(card)) << "kept unchanged";
        EXPECT_EQ(BodyDrawn(card, c.change), c.drawn);
        c.undo();
    }
    BodyDrawn(card);
    Guard([&] { Call(ct_shader_set, {shader}); });
    EXPECT_TRUE(BodyDrawn(card));
    EXPECT_TRUE(BodyDrawn(card));
    Guard([&] { Call(ct_shader_reset); });
    game::SetGlobal(game::content::g_localizacao_idioma, language);
    Call(ct_instance_destroy, {card});
}

// The jaw eases toward its place and, once within a millionth of a pixel of it, is put exactly there:
// the next draws keep the body instead of drawing it again for a crawl of the last bits (lowered
// and raised alike). Farther away it still eases, and every step draws the body again.
TEST_F(CardBody, TheJawSettlesOnItsPlaceAndTheBodyIsThenKept)
{
    const int32_t card = CardWithBadges("Comum", 1);
    const double lowered = game::GetRealOn(card, ct_y_boca_max), raised = game::GetRealOn(card, ct_y_boca_min);
    ASSERT_NE(lowered, raised);
    struct Case {
        const char* what;
        double from, place;
        bool jaw, settles;
    };
    const RValue step = game::GetGlobal(game::delta_time_corrigido);
    game::SetGlobal(game::delta_time_corrigido, 16667);  // one step of 60 per second
    const Case cases[] = {
        {"lowered, just short", lowered - 4e-7, lowered, false, true},
        {"lowered, the last unit short", std::nextafter(lowered, 0.0), lowered, false, true},
        {"raised, just past", raised + 9e-7, raised, true, true},
        {"raised, a thousandth short", raised + 1e-3, raised, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&] {
            auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
            const uint64_t targets = device->Calls(EGpuCall::SetRenderTargets);
            Guard([&] { Fn(&game::carta_draw, {card, 400, 300, 0.5, 0, c.jaw}); });
            return device->Calls(EGpuCall::SetRenderTargets) > targets;
        };
        game::SetOn(card, ct_y_boca_atual, c.place + 50);
        draw();
        game::SetOn(card, ct_y_boca_atual, c.from);
        EXPECT_TRUE(draw());
        const double y = game::GetRealOn(card, ct_y_boca_atual);
        if (c.settles) {
            EXPECT_EQ(y, c.place);
            EXPECT_FALSE(draw());
        } else {
            EXPECT_NE(y, c.place);
            EXPECT_LT(std::fabs(y - c.place), std::fabs(c.from - c.place));
            EXPECT_TRUE(draw());
        }
    }
    game::SetGlobal(game::delta_time_corrigido, step);
    Call(ct_instance_destroy, {card});
}

// What the redrawn body shows is the changed card's: a class added in place adds its badge, and the
// body then matches that of a new card made with the same classes.
TEST_F(CardBody, ARedrawShowsTheChangedCard)
{
    auto badges = [](const std::vector<Quad>& quads) { return std::count_if(quads.begin(), quads.end(), [](const Quad& q) { return std::abs(q.h - 80) < 0.01; }); };
    const int32_t card = CardWithBadges("Comum", 2);
    DrawCard(card);
    const auto screen = badges(DrawCard(card));  // the kept body: only the screen's part is drawn
    game::StoreElement(game::GetOn(card, ct_class), 1, "Comum");
    const std::vector<Quad> redrawn = DrawCard(card);
    EXPECT_EQ(badges(redrawn) - screen, 3);
    const int32_t fresh = CardWithBadges("Comum", 3);
    const std::vector<Quad> made = DrawCard(fresh);
    ASSERT_EQ(redrawn.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(redrawn[i].x, made[i].x) << i;
        EXPECT_EQ(redrawn[i].y, made[i].y) << i;
        EXPECT_EQ(redrawn[i].w, made[i].w) << i;
        EXPECT_EQ(redrawn[i].h, made[i].h) << i;
    }
    Call(ct_instance_destroy, {card});
    Call(ct_instance_destroy, {fresh});
}

// A draw that keeps the body leaves the text state as a draw that draws it: the rule text's font,
// alignment and colour, opaque and normally blended, whatever the caller had set.
TEST_F(CardBody, TheTextStateAfterwardsIsTheSameWhetherTheBodyWasDrawnOrKept)
{
    auto state = [&] {
        std::vector<double> v;
        for (const game::Builtin* g : {&ct_draw_get_font, &ct_draw_get_halign, &ct_draw_get_valign, &ct_draw_get_colour, &ct_draw_get_alpha,
                                       &ct_gpu_get_blendmode})
            v.push_back(CallReal(*g));
        return v;
    };
    const int32_t card = CardWithBadges("Comum", 1);
    ASSERT_TRUE(BodyDrawn(card));
    const std::vector<double> drawn = state();
    ASSERT_FALSE(BodyDrawn(card, [&] {
        Call(ct_draw_set_font, {4}), Call(ct_draw_set_halign, {2}), Call(ct_draw_set_colour, {255}), Call(ct_draw_set_alpha, {0.5});
    }));
    EXPECT_EQ(state(), drawn);
    Call(ct_instance_destroy, {card});
}

// Each card drawn keeps one body; a card destroyed forgets it along with its surface, so drawing
// many cards in turn does not pile bodies up. A lost surface is made again and the body drawn into it.
TEST_F(CardBody, CardsThatGoTakeTheirBodiesAndALostSurfaceIsDrawnAgain)
{
    ExpectRoundsLeaveNothingAndALostSurfaceIsRemade(
        [] { return game::cards::BodiesKept(); }, [](int32_t card) { return BodyDrawn(card); },
        [](int32_t card) { return game::Real(game::GetOn(card, ct_carta_surface)); });
}

// ---- The price badge's outline kept in its surface ----

class CardBadge : public CardBody {
protected:
    // Whether drawing the card with its price (after `before`, at the given place, scale and angle)
    // drew the badge's outline: with the body kept, only that outline switches render targets.
    template <class F>
    static bool OutlineDrawn(int32_t card, F&& before, double x = 400, double scale = 0.5, double angle = 0)
    {
        auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
        if (!device) {
            ADD_FAILURE() << "the suite runs on the null device";
            return false;
        }
        const uint64_t targets = device->Calls(EGpuCall::SetRenderTargets);
        Guard([&] {
            before();
            Fn(&game::carta_draw, {card, x, 300, scale, angle, false, true});
        });
        return device->Calls(EGpuCall::SetRenderTargets) > targets;
    }
    static bool OutlineDrawn(int32_t card) { return OutlineDrawn(card, [] {}); }
};

// The badge's outline is drawn again only when what decides its pixels changes: the card's scale
// or angle (the badge's), the texture size (its sprite) or the caller's drawing state; moving the
// card, or the caller's colour and alpha, keeps it. With a shader set it is drawn every call. Kept or
// drawn, the screen gets the same quads.
TEST_F(CardBadge, IsDrawnAgainOnlyWhenItsLookChanges)
{
    const int32_t card = CardWithBadges("Comum", 1);
    const RValue size = game::GetGlobal(ct_texture_size);
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        double x, scale, angle;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing", [] {}, [] {}, 400, 0.5, 0, false},
        {"the place", [] {}, [] {}, 900, 0.5, 0, false},
        {"the caller's alpha and colour", [&] { Call(ct_draw_set_alpha, {0.25}), Call(ct_draw_set_colour, {255}); }, [] {}, 400, 0.5, 0, false},
        {"the scale", [] {}, [] {}, 400, 0.6, 0, true},
        {"the angle", [] {}, [] {}, 400, 0.5, 3, true},
        {"the texture size", [&] { game::SetGlobal(ct_texture_size, 1 - game::Real(size)); }, [&] { game::SetGlobal(ct_texture_size, size); }, 400, 0.5, 0, true},
        {"the caller's blend mode", [&] { Call(ct_gpu_set_blendmode, {1}); }, [] {}, 400, 0.5, 0, true},
        {"the world matrix", [&] { Call(ct_matrix_set, {2, Call(ct_matrix_build, {10, 0, 0, 0, 0, 0, 1, 1, 1})}); },
         [&] { Call(ct_matrix_set, {2, Call(ct_matrix_build_identity)}); }, 400, 0.5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutlineDrawn(card);
        ASSERT_FALSE(OutlineDrawn(card)) << "kept unchanged";
        EXPECT_EQ(OutlineDrawn(card, c.change, c.x, c.scale, c.angle), c.drawn);
        c.undo();
    }
    OutlineDrawn(card);
    const double shader = CallReal(ct_asset_get_index, {"shd_input_text_selection"});
    Guard([&] { Call(ct_shader_set, {shader}); });
    EXPECT_TRUE(OutlineDrawn(card));
    EXPECT_TRUE(OutlineDrawn(card));
    Guard([&] { Call(ct_shader_reset); });
    // The screen's quads of a kept outline are those of a drawn one, less the 22 drawn into its
    // surface (20 copies, the recolouring and the sprite), in the same order.
    OutlineDrawn(card, [] {}, 400, 0.45);
    const std::vector<Quad> drawn = DrawCard(card, true);
    const std::vector<Quad> kept = DrawCard(card, true);
    ASSERT_EQ(drawn.size(), kept.size() + 22);
    size_t at = 0;
    for (const Quad& q : kept) {
        while (at < drawn.size() && !(drawn[at].x == q.x && drawn[at].y == q.y && drawn[at].w == q.w && drawn[at].h == q.h)) ++at;
        ASSERT_LT(at++, drawn.size()) << "a kept quad the drawn outline lacks";
    }
    Call(ct_instance_destroy, {card});
}

// Each card drawn with its price keeps one outline surface; a destroyed card frees it, so rounds of
// many cards leave neither entries nor surfaces behind. A lost surface is made again.
TEST_F(CardBadge, CardsThatGoFreeTheirOutlinesAndALostOneIsMadeAgain)
{
    ExpectRoundsLeaveNothingAndALostSurfaceIsRemade(
        [] { return game::cards::BadgesKept(); }, [](int32_t card) { return OutlineDrawn(card); },
        [](int32_t card) { return game::cards::KeptBadgeSurface(card); });
}

TEST_F(Cards, CreationCopiesTheRowAndTheWrappersPlaceTheCard)
{
    Guard([] {
        const int32_t byText = Id(Fn(&game::carta_criar_instancia, {"CA012", 0}));
        const int32_t byRow = Id(Fn(&game::carta_criar_instancia, {12, 0}));
        for (int32_t card : {byText, byRow}) {
            EXPECT_EQ(game::GetRealOn(card, ct_carta_id), 12);
            EXPECT_STREQ(game::Text(game::GetOn(card, ct_nome)), "Item 08");
            EXPECT_EQ(game::GetRealOn(card, ct_tipo_de_carta), 2);
            EXPECT_EQ(game::GetRealOn(card, ct_onde), 0);
            EXPECT_EQ(game::GetRealOn(card, ct_player_n), 0);
        }
        EXPECT_EQ(Field(byText, ct_spr_ilustracao), Field(byRow, ct_spr_ilustracao));
        EXPECT_STREQ(game::Text(game::GetOn(byText, ct_valor_a)), game::Text(game::GetOn(byRow, ct_valor_a)));
        EXPECT_TRUE(Ids(game::cartas_em_maos, 0).empty());
        for (const char* id : {"CA056", "CA064"}) {  // a loss of an item, a special card
            const int32_t card = Id(Fn(&game::carta_criar_instancia, {id, 1}));
            EXPECT_EQ(game::LengthOf(game::GetOn(card, ct_class)), 0) << id;
            EXPECT_STREQ(game::Text(game::GetOn(card, ct_valor_a)), "0") << id;
        }
        // A modifier card shows its numeric value B as text, as the rule text's "{#B}" takes it.
        const RValue valorB = game::GetOn(Id(Fn(&game::carta_criar_instancia, {"CA025", 0})), ct_valor_b);
        ASSERT_EQ(RValue_Kind(&valorB), VALUE_STRING);
        EXPECT_STREQ(game::Text(valorB), "2");
        const int32_t effect = Id(Fn(&game::carta_criar_instancia, {"CA046", 0}));  // lasts 2,500,000 us
        EXPECT_EQ(game::GetRealOn(effect, ct_tempo), 2.5);
        const int32_t inHand = Id(Fn(&game::carta_criar_para_mao, {"CA000", 1}));
        const int32_t offered = Id(Fn(&game::carta_criar_para_oferta_planejamento, {"CA001", 1}));
        EXPECT_EQ(game::GetRealOn(inHand, ct_onde), 1);
        EXPECT_EQ(game::GetRealOn(offered, ct_onde), 2);
        EXPECT_EQ(Ids(game::cartas_em_maos, 1), (std::vector<int32_t>{inHand}));
        EXPECT_EQ(Ids(game::cartas_ofertadas_no_planejamento, 1), (std::vector<int32_t>{offered}));
        Fn(&game::cartas_ofertadas_no_planejamento_limpar, {1});
    });
}

TEST_F(Cards, ThePriceGrowsWithTheTurnAndTheDifficultyFactor)
{
    struct Case {
        double turno, fator, preco;
    };
    const Case cases[] = {{2, 1, 20}, {2, 0.85, 17}, {0, 0.85, 8}};
    Guard([&] {
        const RValue efeitos = game::GetGlobal(game::dificuldades_efeitos);
        const RValue turno = game::GetGlobal(game::linha_do_tempo_turno_atual);
        const int32_t card = Card(0);
        game::SetOn(card, ct_preco_base, 10);
        game::SetOn(card, ct_mult_preco, 0.5);
        for (const Case& c : cases) {
            RValue row = Call(fixture_array_create, {2, c.fator});
            RValue table = Call(fixture_array_create, {int32_t(game::GetGlobalReal(game::dificuldade_atual)) + 1, row});
            game::SetGlobal(game::dificuldades_efeitos, table);
            game::SetGlobal(game::linha_do_tempo_turno_atual, c.turno);
            EXPECT_EQ(game::Real(Member(card, ct_requer_mana)), c.preco) << c.turno << " " << c.fator;
        }
        game::SetGlobal(game::dificuldades_efeitos, efeitos);
        game::SetGlobal(game::linha_do_tempo_turno_atual, turno);
    });
}

TEST_F(Cards, AWeaponCardNeedsASlotUnlessAWeaponOfItsIdCanStillLevel)
{
    Guard([] {
        const int32_t night = WeaponAt(1, 0);  // "AR000"
        const double nivel = game::GetRealOn(night, ct_nivel);
        const int32_t card = Id(Fn(&game::carta_criar_para_mao, {"CA000", 0}));
        EXPECT_EQ(game::Real(Member(card, ct_requer_slot_arma, {0, "Noite"})), 0);
        EXPECT_EQ(game::Real(Member(card, ct_requer_slot_arma, {0, "Planejamento"})), 0);
        EXPECT_EQ(game::Real(Member(card, ct_requer_slot_arma, {0, "Dia"})), 1);
        game::SetOn(card, ct_arma_id, 0);  // a stored number matches the weapon's id text
        EXPECT_EQ(game::Real(Member(card, ct_requer_slot_arma, {0, "Noite"})), 0);
        game::SetOn(night, ct_nivel, 5);  // at the top level playing it equips a new weapon
        EXPECT_EQ(game::Real(Member(card, ct_requer_slot_arma, {0, "Noite"})), 1);
        game::SetOn(night, ct_nivel, 2);
        game::SetOn(night, ct_arma_nivel_max, true);
        EXPECT_EQ(game::Real(Member(card, ct_requer_slot_arma, {0, "Noite"})), 1);
        game::SetOn(night, ct_arma_nivel_max, false);
        game::SetOn(night, ct_nivel, nivel);
        EXPECT_EQ(game::Real(Member(Card(1), ct_requer_slot_arma, {0, "Dia"})), 0);
    });
}

TEST_F(Cards, PlayingAWeaponCardLevelsTheWeaponOrEquipsANewOne)
{
    Guard([] {
        const int32_t night = WeaponAt(1, 0);
        const double nivel = game::GetRealOn(night, ct_nivel);
        game::SetOn(night, ct_nivel, 4);
        const int32_t first = Id(Fn(&game::carta_criar_para_mao, {"CA000", 0}));
        Member(first, ct_ativar, {0, "Noite"});
        EXPECT_EQ(game::GetRealOn(night, ct_nivel), 5);
        EXPECT_EQ(game::LengthOf(Weapons(1)), 1);
        EXPECT_FALSE(Exists(first));
        EXPECT_TRUE(Ids(game::cartas_em_maos, 0).empty());
        // At the top level the card equips a second weapon of that id.
        Maximum(&game::atributo_get_valor_final_de_numero_max_armas_equipadas, game::ATRIBUTO_ARMAS, 0, 3);
        const int32_t second = Id(Fn(&game::carta_criar_para_mao, {"CA000", 0}));
        Member(second, ct_ativar, {0, "Noite"});
        ASSERT_EQ(game::LengthOf(Weapons(1)), 2);
        const int32_t added = WeaponAt(1, 1);
        EXPECT_EQ(game::Real(game::GetOn(added, ct_nivel)), 1);
        Call(ct_instance_destroy, {added});
        game::StoreElement(game::GetGlobalAt(game::mochila_equipados_armas, 0), 1, Call(fixture_array_create, {1, night}));
        game::SetOn(night, ct_nivel, nivel);
    });
}

// A planning slot's release, recording whether its card was still alive then.
RValue& RecordRelease(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const int32_t card = int32_t(game::Real(game::Get(self, ct_carta_encaixada)));
    game::Set(self, ct_visto, game::CallReal(self, nullptr, ct_instance_exists, {card}) > 0.5 ? 1 : 0);
    RValue_SetUndefined(&result);
    return result;
}

TEST_F(Cards, PlayingOtherCardsAppliesThemThenReleasesAndDestroysTheCard)
{
    Guard([] {
        const int32_t dayWeapons = game::LengthOf(Weapons(0)), nightWeapons = game::LengthOf(Weapons(1));
        for (const char* id : {"CA003", "CA056", "CA064"}) {  // weapon top level, loss, special: only removed
            const int32_t card = Id(Fn(&game::carta_criar_para_mao, {id, 0}));
            Member(card, ct_ativar, {0, "Dia"});
            EXPECT_FALSE(Exists(card)) << id;
            EXPECT_TRUE(Ids(game::cartas_em_maos, 0).empty()) << id;
        }
        EXPECT_EQ(game::LengthOf(Weapons(0)), dayWeapons);
        EXPECT_EQ(game::LengthOf(Weapons(1)), nightWeapons);
        Maximum(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, game::ATRIBUTO_ITENS, 0, 2);
        const double items = Real(&game::mochila_get_n_itens_equipados, {0});
        const int32_t item = Id(Fn(&game::carta_criar_para_mao, {"CA004", 0}));
        const int32_t keep = Id(Fn(&game::carta_criar_para_mao, {"CA064", 0}));
        // Slots are made with their focus id, as the planning controller makes them.
        auto makeSlot = [](int32_t focusId) {
            RValue fields;
            VM_NewStruct(&fields);
            Call(ct_struct_set, {fields, "botao_id", focusId});
            return Id(Call(ct_instance_create_depth, {0, 0, 0, int(objects::obj_planejamento_ativar_carta), fields}));
        };
        const int32_t slot = makeSlot(21), other = makeSlot(22);
        for (int32_t s : {slot, other}) {
            game::SetOn(s, ct_carta_encaixada, s == slot ? item : keep);
            game::SetOn(s, ct_visto, -1);
            game::With(Self(), nullptr, s, [](CInstance* i, CInstance*) { game::SetValue(i, ct_desselecionar, game::Method(&RecordRelease, i)); });
        }
        Member(item, ct_ativar, {0, "Dia"});
        EXPECT_EQ(Real(&game::mochila_get_n_itens_equipados, {0}), items + 1);
        EXPECT_EQ(game::GetRealOn(slot, ct_visto), 1);
        EXPECT_EQ(game::GetRealOn(other, ct_visto), -1);
        EXPECT_EQ(Ids(game::cartas_em_maos, 0), (std::vector<int32_t>{keep}));
        for (int32_t s : {slot, other}) Call(ct_instance_destroy, {s});
        Fn(&game::mochila_limpar_equipados, {"ITEM"});
    });
}

TEST_F(Cards, HighlightsMatchTheirKindAndExpireAtTheThirdBeginStep)
{
    Guard([] {
        RValue metal = Call(fixture_array_create, {1, "Metal"});
        RValue none;
        Fn(&game::classes_em_destaque_add, {metal, 1, none});
        Fn(&game::classes_em_destaque_add, {"Metal", 1, false});
        EXPECT_EQ(game::LengthOf(game::GetGlobal(game::classes_em_destaque)), 1);  // kept once
        Fn(&game::classes_em_destaque_add, {"Fogo", 2, false});
        EXPECT_EQ(game::LengthOf(game::GetGlobal(game::classes_em_destaque)), 2);
        struct Case {
            RValue classes;
            int32_t tipo;
            bool expected;
        };
        const Case cases[] = {
            {metal, 2, true}, {metal, 1, false}, {Call(fixture_array_create, {0}), 2, false},
            {Call(fixture_array_create, {2, "Fogo"}), 2, true}, {RValue(), 2, false},
        };
        for (const Case& c : cases) EXPECT_EQ(game::Truthy(Fn(&game::classes_em_destaque_check, {c.classes, c.tipo})), c.expected);
        const int32_t timer = Id(Call(ct_instance_create_depth, {0, 0, 0, int(objects::obj_classes_em_destaque)}));
        Fn(&game::classes_em_destaque_add, {"Metal", 3});
        RunFrames(2);
        EXPECT_TRUE(game::Truthy(Fn(&game::classes_em_destaque_check, {"Metal", 3})));
        RunFrames(1);
        EXPECT_FALSE(game::Truthy(Fn(&game::classes_em_destaque_check, {"Metal", 3})));
        EXPECT_EQ(game::GetGlobalReal(game::classes_em_destaque_tipo), 0);
        Call(ct_instance_destroy, {timer});
        // A weapon card publishes its weapon's classes as kind 1, replacing the set.
        const int32_t card = Id(Fn(&game::carta_criar_instancia, {"CA000", 0}));
        Member(card, ct_destacar);
        EXPECT_EQ(game::GetGlobalReal(game::classes_em_destaque_tipo), 1);
        EXPECT_EQ(game::LengthOf(game::GetGlobal(game::classes_em_destaque)), game::LengthOf(game::GetOn(card, ct_class)));
    });
}

// The rows of the bad cards' list (every other offered row is of the good cards' list).
const std::set<int32_t> kListB = {30, 31, 33, 40, 42, 45, 47, 49, 51, 54, 56, 58, 60, 62, 64, 67, 68, 69};

class CardOffer : public Cards {
protected:
    void SetUp() override
    {
        Cards::SetUp();
        game::SetGlobal(game::player_interacted, 0);
        turno_ = game::GetGlobal(game::linha_do_tempo_turno_atual);
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        Call(ct_random_set_seed, {12345});
    }
    void TearDown() override { game::SetGlobal(game::linha_do_tempo_turno_atual, turno_); }
    static std::vector<int32_t> OfferedRows(int32_t player)
    {
        std::vector<int32_t> rows;
        for (int32_t id : Ids(game::cartas_ofertadas_no_planejamento, player)) rows.push_back(int32_t(game::GetRealOn(id, ct_carta_id)));
        return rows;
    }
    static void Draw(int32_t player, const Arg& quantidade, bool substituir = false)
    {
        Fn(&game::cartas_ofertadas_no_planejamento_sortear, {player, substituir, quantidade});
    }
    RValue turno_;
};

TEST_F(CardOffer, TheFirstTurnOffersOneCardMoreAndTheCardsAlternatePools)
{
    Guard([] {
        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        Draw(0, 0);
        EXPECT_EQ(OfferedRows(0).size(), 1u);
        Fn(&game::cartas_ofertadas_no_planejamento_limpar, {0});
        RValue none;
        Draw(0, none);
        EXPECT_EQ(double(OfferedRows(0).size()), Real(&game::atributo_get_valor_final_de_cartas_ganhas_no_planejamento, {0}) + 1);
        Fn(&game::cartas_ofertadas_no_planejamento_limpar, {0});
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        Draw(0, -3);
        EXPECT_TRUE(OfferedRows(0).empty());
        std::set<bool> firsts;
        for (int32_t seed = 1; seed <= 8; ++seed) {
            Call(ct_random_set_seed, {seed});
            Draw(0, 4);
            const std::vector<int32_t> rows = OfferedRows(0);
            ASSERT_EQ(rows.size(), 4u);
            const bool first = kListB.count(rows[0]) > 0;
            firsts.insert(first);
            for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(kListB.count(rows[i]) > 0, (i % 2 == 0) == first) << seed << " " << i;
            Fn(&game::cartas_ofertadas_no_planejamento_limpar, {0});
        }
        EXPECT_EQ(firsts.size(), 2u);  // either pool can come first
    });
}

// A quantity is a repeat count, truncated toward zero; one that is no number of cards at all (NaN,
// an infinity) offers none rather than going through an undefined conversion.
TEST_F(CardOffer, AQuantityIsTruncatedAndANonFiniteOneOffersNothing)
{
    Guard([] {
        const double inf = std::numeric_limits<double>::infinity();
        struct Case {
            double quantidade;
            size_t cards;
        } cases[] = {{2.9, 2}, {-0.5, 0}, {std::nan(""), 0}, {inf, 0}, {-inf, 0}};
        for (const Case& c : cases) {
            Draw(0, c.quantidade);
            EXPECT_EQ(OfferedRows(0).size(), c.cards) << c.quantidade;
            Fn(&game::cartas_ofertadas_no_planejamento_limpar, {0});
        }
        // On the first turn the extra card is added before the count is taken: NaN + 1 is still none.
        game::SetGlobal(game::linha_do_tempo_turno_atual, 0);
        Draw(0, std::nan(""));
        EXPECT_TRUE(OfferedRows(0).empty());
    });
    // A count no offer could hold is refused before any card is made, with an error that names it.
    game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
    for (double huge : {1e12, 10001.0, 3e9}) {
        const std::string error = ErrorOf([&] { Draw(0, huge); });
        EXPECT_NE(error.find("an offer of " + std::to_string(int64_t(huge)) + " cards is more than an offer holds (10000)"),
                  std::string::npos)
            << huge << ": " << error;
        EXPECT_TRUE(OfferedRows(0).empty()) << huge;
    }
}

TEST_F(CardOffer, TheBackpackFiltersWhatIsOffered)
{
    Guard([] {
        // No free weapon, item or good-modifier slot; the night weapon "AR000" at level 1.
        Maximum(&game::atributo_get_valor_final_de_numero_max_armas_equipadas, game::ATRIBUTO_ARMAS, 0, 2);
        Maximum(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, game::ATRIBUTO_ITENS, 0, 0);
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, game::ATRIBUTO_MOD_BONS, 0, 0);
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_ruins_equipadas, game::ATRIBUTO_MOD_RUINS, 0, 0);
        Draw(0, 120);
        std::set<int32_t> rows;
        for (int32_t r : OfferedRows(0)) rows.insert(r);
        EXPECT_EQ(OfferedRows(0).size(), 120u);
        for (int32_t r : rows) {
            const double tipo = Real(&game::conteudo_cartas_get_tipo, {r});
            if (kListB.count(r)) EXPECT_TRUE(tipo != 5 && tipo != 6) << r;  // no item to lose, no bad-modifier slot
            else EXPECT_TRUE(tipo != 2 && tipo != 3) << r;                  // no item or good-modifier slot
        }
        EXPECT_EQ(rows.count(2), 0u);  // a weapon not owned, no slot for it
        EXPECT_EQ(rows.count(3), 0u);  // its original weapon below level 3
        EXPECT_EQ(rows.count(0) + rows.count(1), 2u);  // the owned weapons can still level
        Fn(&game::cartas_ofertadas_no_planejamento_limpar, {0});
        // The original weapon at level 3 lets its top-level form be offered.
        const int32_t night = WeaponAt(1, 0);
        game::SetOn(night, ct_nivel, 3);
        Draw(0, 200);
        rows.clear();
        for (int32_t r : OfferedRows(0)) rows.insert(r);
        game::SetOn(night, ct_nivel, 1);
        EXPECT_EQ(rows.count(3), 1u);
    });
}

// The weighted draw replayed: the two pools built from the table and the backpack by the offer's
// rules (rarity entries, the extra entries by type, the usability entries, a loss-of-item card's
// entry in the good pool), then the same random draws (the first pool, one entry of the current
// pool per card, the pools alternating) give the same cards in the same order.
game::Builtin ct_choose("choose"), ct_irandom("irandom");
TEST_F(CardOffer, TheDrawIsWeightedByRarityTypeAndUsability)
{
    // A weapon id as offers compare them: a text by the number its digits spell.
    auto number = [](const RValue& v) {
        if (RValue_Kind(&v) != VALUE_STRING) return game::Real(v);
        std::string digits;
        for (const char* c = game::Text(v); *c; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        return digits.empty() ? 0.0 : std::stod(digits);
    };
    auto expectedPools = [&](int32_t player) {
        const double armas = Real(&game::mochila_get_n_armas_slots, {player}), itens = Real(&game::mochila_get_n_itens_slots, {player});
        const double bons = Real(&game::mochila_get_n_mod_bons_slots, {player}), ruins = Real(&game::mochila_get_n_mod_ruins_slots, {player});
        const double equipados = Real(&game::mochila_get_n_itens_equipados, {player});
        std::vector<int32_t> weapons;
        const RValue lists = game::GetGlobalAt(game::mochila_equipados_armas, player);
        for (int32_t form = 0; form < 2; ++form) {
            const RValue list = game::ElementOf(lists, form);
            for (int32_t i = 0; i < game::LengthOf(list); ++i) weapons.push_back(Id(game::ElementOf(list, i)));
        }
        auto owns = [&](double weapon, const std::function<bool(double)>& level) {
            for (int32_t w : weapons)
                if (level(game::GetRealOn(w, ct_nivel)) && number(game::GetOn(w, ct_arma_id)) == weapon) return true;
            return false;
        };
        auto weaponOf = [&](int32_t row) { return Fn(&game::conteudo_cartas_get_arma_id, {row}); };
        auto original = [&](int32_t row) { return number(Fn(&game::conteudo_armas_get_nivel_max_original_id, {weaponOf(row)})); };
        std::vector<int32_t> a, b;
        for (int32_t r = 0; r <= 21; ++r) a.push_back(r);
        for (int32_t r : {29, 32, 34, 35, 37, 39, 41, 43, 44, 46, 48, 50, 53, 55, 57, 59, 61, 63, 65, 66}) a.push_back(r);
        for (int32_t r : kListB) b.push_back(r);
        auto tipo = [&](int32_t row) { return Real(&game::conteudo_cartas_get_tipo, {row}); };
        std::erase_if(a, [&](int32_t r) {
            switch (int(tipo(r))) {
            case 0: return !(armas > 0 || owns(number(weaponOf(r)), [](double n) { return n < 5; }));
            case 1: return !owns(original(r), [](double n) { return n >= 3; });
            case 2: return !(itens > 0);
            case 3: return !(bons > 0);
            default: return false;
            }
        });
        std::erase_if(b, [&](int32_t r) { return (tipo(r) == 6 && !(ruins > 0)) || (tipo(r) == 5 && !(equipados > 0)); });
        auto rarity = [&](int32_t row) {
            const std::string r = game::Text(Fn(&game::conteudo_cartas_get_class_raridade, {row}));
            return r == "Comum" ? 4 : r == "Raro" ? 3 : r == "\xC3\x89pico" ? 2 : r == "Lend\xC3\xA1rio" ? 1 : 0;
        };
        std::vector<int32_t> poolA, poolB;
        auto add = [](std::vector<int32_t>& pool, int32_t row, int times) { pool.insert(pool.end(), size_t(times), row); };
        for (int32_t r : a) add(poolA, r, rarity(r));
        for (int32_t r : b) add(poolB, r, rarity(r));
        for (int32_t r : a) add(poolA, r, tipo(r) == 0 ? 2 : 0);
        for (int32_t r : a) add(poolA, r, tipo(r) == 2 ? 1 : 0);
        for (int32_t r : a) {
            const double t = tipo(r);
            const bool more = (t == 0 && (armas > 0 || owns(number(weaponOf(r)), [](double n) { return n < 5; }))) ||
                              (t == 1 && owns(original(r), [](double n) { return n == 5; })) || t == 4 || (t == 2 && itens > 0) ||
                              (t == 3 && bons > 0);
            add(poolA, r, more ? 1 : 0);
        }
        for (int32_t r : b) {
            if (tipo(r) == 6 && ruins > 0) add(poolB, r, 1);
            if (tipo(r) == 7) add(poolB, r, 1);
            if (tipo(r) == 5 && equipados > 0) add(poolA, r, 1);
        }
        return std::make_pair(poolA, poolB);
    };
    auto replay = [&](int32_t seed, int32_t n) {
        const auto pools = expectedPools(0);
        Call(ct_random_set_seed, {seed});
        bool fromA = CallReal(ct_choose, {false, true}) > 0.5;
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < n; ++i, fromA = !fromA) {
            const std::vector<int32_t>& pool = fromA ? pools.first : pools.second;
            rows.push_back(pool[size_t(CallReal(ct_irandom, {int32_t(pool.size()) - 1}))]);
        }
        return rows;
    };
    auto drawn = [&](int32_t seed, int32_t n) {
        Call(ct_random_set_seed, {seed});
        Draw(0, n);
        const std::vector<int32_t> rows = OfferedRows(0);
        Fn(&game::cartas_ofertadas_no_planejamento_limpar, {0});
        return rows;
    };
    Guard([&] {
        // A free slot of every kind; the night weapon at level 4, whose top-level form can be offered.
        const int32_t night = WeaponAt(1, 0);
        const double nivel = game::GetRealOn(night, ct_nivel);
        game::SetOn(night, ct_nivel, 4);
        Maximum(&game::atributo_get_valor_final_de_numero_max_armas_equipadas, game::ATRIBUTO_ARMAS, 0, 3);
        Maximum(&game::atributo_get_valor_final_de_numero_max_itens_equipadas, game::ATRIBUTO_ITENS, 0, 1);
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, game::ATRIBUTO_MOD_BONS, 0, 1);
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_ruins_equipadas, game::ATRIBUTO_MOD_RUINS, 0, 1);
        for (int32_t seed : {3, 4}) EXPECT_EQ(drawn(seed, 60), replay(seed, 60)) << "free slots, seed " << seed;
        // No free weapon or item slot, an item equipped, the night weapon at the top level, no
        // free good-modifier slot.
        Maximum(&game::atributo_get_valor_final_de_numero_max_armas_equipadas, game::ATRIBUTO_ARMAS, 0, 2);
        Maximum(&game::atributo_get_valor_final_de_numero_max_mod_bons_equipadas, game::ATRIBUTO_MOD_BONS, 0, 0);
        const int32_t item = Id(Fn(&game::item_equipar, {"IT000", "Dia", 0, true}));
        game::SetOn(night, ct_nivel, 5);
        EXPECT_GT(Real(&game::mochila_get_n_itens_equipados, {0}), 0);
        for (int32_t seed : {5, 6}) EXPECT_EQ(drawn(seed, 60), replay(seed, 60)) << "full, seed " << seed;
        game::SetOn(night, ct_nivel, nivel);
        Call(ct_instance_destroy, {item});
    });
}

TEST_F(CardOffer, ARerollReplacesOnlyCardsStillOnOfferWhileRerollsAreLeft)
{
    Guard([] {
        Fn(&game::rerolls_reset);
        Maximum(&game::atributo_get_valor_final_de_rerolls_max, game::ATRIBUTO_REROLLS, 0, 1);
        Maximum(&game::atributo_get_valor_final_de_cartas_ganhas_no_planejamento, game::ATRIBUTO_CARTAS_PLANEJAMENTO, 0, 3);
        Draw(0, 3);
        const std::vector<int32_t> first = Ids(game::cartas_ofertadas_no_planejamento, 0);
        const std::vector<int32_t> firstRows = OfferedRows(0);
        game::SetOn(first[0], ct_onde, 1);  // accepted into the hand
        game::SetGlobal(game::reroll_aconteceu, false);
        Fn(&game::reroll, {0});
        EXPECT_TRUE(Exists(first[0]));
        EXPECT_FALSE(Exists(first[1]));
        EXPECT_FALSE(Exists(first[2]));
        const std::vector<int32_t> second = OfferedRows(0);
        EXPECT_EQ(second.size(), 3u);
        for (int32_t r : second)
            for (int32_t old : {firstRows[1], firstRows[2]}) EXPECT_NE(r, old);
        EXPECT_EQ(game::Real(game::GetGlobalAt(game::rerolls_count, 0)), 1);
        EXPECT_TRUE(game::Truthy(game::GetGlobal(game::reroll_aconteceu)));
        // None left: nothing changes.
        game::SetGlobal(game::reroll_aconteceu, false);
        const std::vector<int32_t> kept = Ids(game::cartas_ofertadas_no_planejamento, 0);
        Fn(&game::reroll, {0});
        EXPECT_EQ(Ids(game::cartas_ofertadas_no_planejamento, 0), kept);
        EXPECT_EQ(game::Real(game::GetGlobalAt(game::rerolls_count, 0)), 1);
        EXPECT_FALSE(game::Truthy(game::GetGlobal(game::reroll_aconteceu)));
        Fn(&game::rerolls_reset);
    });
}

// The deck and the card dealer: unlocking, the dealer's screen and its stall in the camp.
std::vector<std::string> g_console;
void RecordConsole(const char* text) { g_console.push_back(text ? text : ""); }
int32_t Lines(const std::string& text)
{
    return int32_t(std::count_if(g_console.begin(), g_console.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

game::Builtin ct_room_get("room_get_name"), ct_instance_find("instance_find");
game::Variable ct_room("room"), ct_x("x"), ct_y("y"), ct_image_angle("image_angle"), ct_id_carta("id_carta");
game::Variable ct_preco_carta("preco_carta"), ct_mesa("array_cartas_na_mesa"), ct_botao_tipo("tipo");
game::Variable ct_calango_object("calango_object"), ct_interact("interact_action"), ct_em_interacao("em_interacao");

class CardDealer : public Cards {
protected:
    void SetUp() override
    {
        Cards::SetUp();
        g_console.clear();
        Console_SetOutputHook(&RecordConsole);
    }
    void TearDown() override
    {
        Console_SetOutputHook(nullptr);
        GotoRoom(game::rooms::rm_peleja);
    }
    static RValue Rows(std::initializer_list<int32_t> rows)
    {
        RValue list = Call(fixture_array_create, {0});
        for (int32_t r : rows) game::StoreElement(list, game::LengthOf(list), r);
        return list;
    }
    static std::vector<int32_t> Listed(const game::Global& g)
    {
        std::vector<int32_t> out;
        for (double v : Numbers(game::GetGlobal(g))) out.push_back(int32_t(v));
        return out;
    }
    static int32_t Room() { return int32_t(game::Real(game::GetBuiltinGlobal(ct_room))); }
};

TEST_F(CardDealer, UnlockingACardMovesItFromTheLockedListsIntoTheSavedDeck)
{
    Guard([] {
        game::SetGlobal(game::baralho_player, Rows({}));
        for (const game::Global* g : {&game::cartas_bloqueadas_calango, &game::cartas_bloqueadas_minichefe, &game::cartas_bloqueadas_quebraveis})
            game::SetGlobal(*g, Rows({}));
        Fn(&game::init_baralho);
        const std::vector<int32_t> calango = Listed(game::cartas_bloqueadas_calango);
        EXPECT_EQ(std::count(calango.begin(), calango.end(), 10), 1);
        EXPECT_EQ(std::count(calango.begin(), calango.end(), 4), 1);  // start-unlocked, but not in this deck
        Fn(&game::init_baralho);  // appends again
        EXPECT_EQ(Listed(game::cartas_bloqueadas_calango).size(), 2 * calango.size());
        Fn(&game::desbloquear_carta, {"CA010"});  // the dealer's and the props' card
        for (const game::Global* g : {&game::cartas_bloqueadas_calango, &game::cartas_bloqueadas_quebraveis}) {
            const std::vector<int32_t> left = Listed(*g);
            EXPECT_EQ(std::count(left.begin(), left.end(), 10), 0);
        }
        Fn(&game::desbloquear_carta, {10});
        EXPECT_EQ(Listed(game::baralho_player), (std::vector<int32_t>{10}));
        // Every unlock saves: the row added behind its back is written by the next one.
        game::StoreElement(game::GetGlobal(game::baralho_player), 1, 13);
        Fn(&game::desbloquear_carta, {10});
        game::SetGlobal(game::baralho_player, Rows({}));
        Fn(&game::load_game, {game::GetGlobal(game::saving_atual)});
        const std::vector<int32_t> deck = Listed(game::baralho_player);
        for (int32_t row : {0, 1, 10, 13}) EXPECT_EQ(std::count(deck.begin(), deck.end(), row), 1) << row;
    });
}

TEST_F(CardDealer, TheScreenLaysOutDistinctDealerCardsAndItsExitLeadsToTheCamp)
{
    Guard([] {
        struct Case {
            RValue rows;
            size_t slots;
        };
        const Case cases[] = {{Rows({2, 7, 10, 13, 16, 19, 22}), 5}, {Rows({7, 7, 13}), 2}, {Rows({}), 0}};
        const double placements[5][3] = {{566, 1527, 20}, {992, 1472, 17}, {1443, 1384, 6}, {2016, 1376, -17}, {2507, 1512, -24}};
        for (const Case& c : cases) {
            g_console.clear();
            game::SetGlobal(game::cartas_bloqueadas_calango, c.rows);
            GotoRoom(game::rooms::rm_tela_calango);
            const RValue mesa = game::GetOn(int(objects::obj_tela_calango_controle), ct_mesa);
            ASSERT_EQ(size_t(game::LengthOf(mesa)), c.slots);
            EXPECT_EQ(Count(objects::obj_tela_calango_carta_slot), int32_t(c.slots));
            std::set<int32_t> rows;
            for (int32_t i = 0; i < int32_t(c.slots); ++i) {
                const int32_t slot = Id(game::ElementOf(mesa, i));
                EXPECT_EQ(game::GetRealOn(slot, ct_x), placements[i][0]);
                EXPECT_EQ(game::GetRealOn(slot, ct_y), placements[i][1]);
                EXPECT_EQ(game::GetRealOn(slot, ct_image_angle), placements[i][2]);
                const int32_t row = int32_t(game::GetRealOn(slot, ct_id_carta));
                rows.insert(row);
                EXPECT_EQ(game::GetRealOn(slot, ct_preco_carta), Real(&game::conteudo_cartas_get_preco_calango, {row}));
                EXPECT_EQ(Lines(std::string("sou carta distribuida ") + game::Text(Fn(&game::conteudo_cartas_get_nome, {row}))), 1);
            }
            EXPECT_EQ(rows.size(), c.slots);
        }
        // A button of type 0 neither follows the camera nor acts; the exit button leads to the camp.
        const int32_t inert = Id(Call(ct_instance_create_depth, {10, 20, 0, int(objects::obj_tela_calango_botao)}));
        const int32_t exit = Id(game::Call(Self(), nullptr, ct_instance_find, {int(objects::obj_tela_calango_botao), 0}));
        EXPECT_EQ(game::GetRealOn(exit, ct_botao_tipo), 1);
        EXPECT_EQ(game::GetRealOn(inert, ct_botao_tipo), 0);
        game::With(Self(), nullptr, inert, [](CInstance* i, CInstance*) {
            game::obj_tela_calango_botao_step(i, i);
            game::obj_tela_calango_botao_tap(i, i);
        });
        RunFrames(1);
        EXPECT_EQ(Room(), game::rooms::rm_tela_calango);
        EXPECT_EQ(game::GetRealOn(inert, ct_x), 10);
        EXPECT_EQ(game::GetRealOn(exit, ct_x), game::GetGlobalReal(game::cam_x) + 1156);
        EXPECT_EQ(game::GetRealOn(exit, ct_y), game::GetGlobalReal(game::cam_y) - 704);
        game::With(Self(), nullptr, exit, [](CInstance* i, CInstance*) { game::obj_tela_calango_botao_tap(i, i); });
        RunFrames(1);
        EXPECT_EQ(Room(), game::rooms::rm_acampamento);
    });
}

// The number of cards to lay out is truncated; a count beyond the int range still deals every
// distinct row the dealer has, and NaN or an infinity deals none.
TEST_F(CardDealer, TheDealCountIsTruncatedAndANonFiniteOneDealsNothing)
{
    Guard([] {
        const double inf = std::numeric_limits<double>::infinity();
        struct Case {
            double n;
            size_t slots;
        } cases[] = {{2.9, 2}, {1e10, 3}, {-1e10, 0}, {std::nan(""), 0}, {inf, 0}};
        RValue posicoes = Call(fixture_array_create, {0});
        for (int32_t i = 0; i < 3; ++i) {
            RValue triple = Call(fixture_array_create, {0});
            for (double v : {100.0 * i, 200.0, 0.0}) game::StoreElement(triple, game::LengthOf(triple), v);
            game::StoreElement(posicoes, i, triple);
        }
        GotoRoom(game::rooms::rm_tela_calango);
        const int32_t controller = Id(game::Call(Self(), nullptr, ct_instance_find, {int(objects::obj_tela_calango_controle), 0}));
        for (const Case& c : cases) {
            game::SetGlobal(game::cartas_bloqueadas_calango, Rows({2, 7, 13}));
            Call(ct_instance_destroy, {int(objects::obj_tela_calango_carta_slot)});
            game::SetOn(controller, ct_mesa, Call(fixture_array_create, {0}));
            game::With(Self(), nullptr, controller, [&](CInstance* i, CInstance*) {
                RValue n, result;
                RValue_SetReal(&n, c.n);
                RValue* args[] = {&n, &posicoes};
                game::distribui_cartas(i, i, result, 2, args);
            });
            EXPECT_EQ(size_t(game::LengthOf(game::GetOn(controller, ct_mesa))), c.slots) << c.n;
        }
    });
}

TEST_F(CardDealer, TheStallOpensTheDealersScreenOnce)
{
    Guard([] {
        GotoRoom(game::rooms::rm_acampamento);
        const int32_t stall = Id(game::Call(Self(), nullptr, ct_instance_find, {int(objects::obj_calango_barraca), 0}));
        const int32_t second = Id(game::Call(Self(), nullptr, ct_instance_find, {int(objects::obj_calango), 1}));
        EXPECT_EQ(game::GetRealOn(stall, ct_calango_object), second);
        g_console.clear();
        Member(stall, ct_interact);
        EXPECT_EQ(Lines("Fui interagido"), 1);
        EXPECT_TRUE(game::Truthy(game::GetOn(stall, ct_em_interacao)));
        RunFrames(1);
        EXPECT_EQ(Room(), game::rooms::rm_tela_calango);
        GotoRoom(game::rooms::rm_acampamento);
        Call(ct_instance_destroy, {second});
        const int32_t lone = Id(Call(ct_instance_create_depth, {0, 0, 0, int(objects::obj_calango_barraca)}));
        EXPECT_EQ(game::GetRealOn(lone, ct_calango_object), -4);
    });
}

}  // namespace cards_test
