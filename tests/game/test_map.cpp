// The battle map and its pickups on the stand-in data file loaded in this process: the grid of map
// cells, the view test on the safety rectangle's edge, the filling of a cell, the carrying of the
// moving objects across the room's edges, the drop and its content holes, and the compartment's
// single drop.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
namespace objects = game::objects;
namespace rooms = game::rooms;

game::Builtin m_instance_destroy("instance_destroy"), m_instance_number("instance_number"), m_instance_find("instance_find");
game::Builtin m_instance_create_layer("instance_create_layer"), m_instance_create_depth("instance_create_depth");
game::Builtin m_random_set_seed("random_set_seed"), m_array_create("array_create");
game::Global m_players("multiplayer_n_jogadores");
game::Variable m_x("x"), m_y("y"), m_depth("depth"), m_object_index("object_index"), m_id_coletavel("id_coletavel");
game::Variable m_vida_sofrer_dano("vida_sofrer_dano"), m_aberto("compartimento_aberto"), m_xstart("xstart"), m_ystart("ystart");

class Map : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        game::SetGlobal(m_players, 0);
        GotoRoom(rooms::rm_peleja);
    }
    void SetUp() override
    {
        for (int32_t object : {int32_t(objects::obj_coletavel), int32_t(objects::obj_comp_quebravel), int32_t(objects::obj_cenario_peleja),
                               int32_t(objects::obj_coletando_auxiliar)})
            game::With(Self(), nullptr, object, [](CInstance* s, CInstance* o) { game::Call(s, o, m_instance_destroy); });
        Fn(&game::linha_do_tempo_set);
        game::SetGlobal(game::in_pause_any, false);
        Call(m_random_set_seed, {12345});
    }
    static int32_t Count(int32_t object) { return int32_t(CallReal(m_instance_number, {object})); }
    static std::vector<int32_t> Instances(int32_t object)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < Count(object); ++i) ids.push_back(int32_t(CallReal(m_instance_find, {object, i})));
        return ids;
    }
    static double Get(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }
    // Runs a script function with `self` as the calling instance.
    static RValue On(int32_t self, CompiledScriptFn fn, std::initializer_list<Arg> args = {})
    {
        RValue out;
        struct Ctx {
            CompiledScriptFn fn;
            std::initializer_list<Arg> args;
            RValue* out;
        } ctx{fn, args, &out};
        game::With(Self(), nullptr, self, [&ctx](CInstance* s, CInstance* o) { *ctx.out = game::CallFn(s, o, ctx.fn, ctx.args); });
        return out;
    }
};

// The battle room (30000 square) gets five rows of five cells, laid row by row from the top left.
TEST_F(Map, GridRowByRow)
{
    Guard([&] {
        const std::vector<int32_t> cells = Instances(objects::obj_geracao_procedural_cell);
        ASSERT_EQ(cells.size(), 25u);
        std::vector<std::pair<double, double>> corners;
        for (int32_t c : cells) corners.push_back({Get(c, m_ystart), Get(c, m_xstart)});
        std::sort(corners.begin(), corners.end());
        for (int32_t i = 0; i < 25; ++i) {
            EXPECT_EQ(corners[size_t(i)].first, 6000.0 * (i / 5));
            EXPECT_EQ(corners[size_t(i)].second, 6000.0 * (i % 5));
        }
    });
}

// A cell whose edge lies on the safety rectangle's edge is in view; a pixel farther it is not; a
// caller that is no cell gets false.
TEST_F(Map, CellViewOnTheEdge)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[0];
        game::SetOn(cell, m_x, 0);
        game::SetOn(cell, m_y, 0);
        game::SetGlobal(game::borda_top, 0);
        game::SetGlobal(game::borda_bottom, 100);
        game::SetGlobal(game::borda_right, 20000);
        struct Case {
            double left;
            bool inView;
        } cases[] = {{6000, true}, {6000.5, false}, {-10000, true}};
        for (const Case& c : cases) {
            game::SetGlobal(game::borda_left, c.left);
            EXPECT_EQ(game::Truthy(On(cell, &game::is_cell_in_view)), c.inView) << c.left;
        }
        const int32_t pickup = int32_t(CallReal(m_instance_create_depth, {0, 0, 0, int(objects::obj_coletavel)}));
        EXPECT_FALSE(game::Truthy(On(pickup, &game::is_cell_in_view)));
    });
}

// Filling appends after the entries already there, only compartments and scenery pieces, which lie
// in the cell's home square.
TEST_F(Map, GenerateAppends)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[6];  // home (6000, 6000)
        RValue lista = Call(m_array_create, {3, -7});
        On(cell, &game::generate_inner_cells, {lista});
        const int32_t n = game::LengthOf(lista);
        EXPECT_EQ(n - 3, Count(objects::obj_comp_quebravel) + Count(objects::obj_cenario_peleja));
        EXPECT_GT(n - 3, 20);
        EXPECT_EQ(game::Real(game::ElementOf(lista, 2)), -7);
        for (int32_t i = 3; i < n; ++i) {
            const int32_t id = int32_t(game::Real(game::ElementOf(lista, i)));
            EXPECT_GE(Get(id, m_x), 6125);
            EXPECT_LE(Get(id, m_x), 11875);
            EXPECT_GE(Get(id, m_y), 6125);
            EXPECT_LE(Get(id, m_y), 11875);
        }
    });
}

// At cam_x -1 a lying pickup moves one room width right; at cam_x = room_width nothing moves.
TEST_F(Map, ExtendRoomAcrossTheLeftEdge)
{
    Guard([&] {
        const int32_t pickup = int32_t(CallReal(m_instance_create_depth, {500, 700, 0, int(objects::obj_coletavel)}));
        const int32_t controller = pickup;
        game::SetGlobal(game::cam_y, 15000);
        // The camera instance stands where its centre is, as after its own update.
        const int32_t camera = Instances(objects::obj_camera)[0];
        game::SetOn(camera, m_y, 15000);
        game::SetOn(camera, m_x, 30000);
        game::SetGlobal(game::cam_x, 30000);
        On(controller, &game::extend_room);
        EXPECT_EQ(Get(pickup, m_x), 500);
        game::SetOn(camera, m_x, -1);
        game::SetGlobal(game::cam_x, -1);
        On(controller, &game::extend_room);
        EXPECT_EQ(Get(pickup, m_x), 30500);
        EXPECT_EQ(Get(pickup, m_y), 700);
    });
}

// A textual id counts by its digits; type 0 makes obj_coletavel, others object 88; the dropper's
// depth; an id without a row drops nothing.
TEST_F(Map, DropByRow)
{
    Guard([&] {
        const int32_t dropper = int32_t(CallReal(m_instance_create_depth, {0, 0, -321, int(objects::obj_cenario_peleja)}));
        struct Case {
            Arg id;
            int32_t object;
            double row;
        } cases[] = {{Arg("X1Y1"), objects::obj_coletavel_outro_tipo, 11}, {Arg(11), objects::obj_coletavel_outro_tipo, 11},
                     {Arg("CO000"), objects::obj_coletavel, 0}};
        for (const Case& c : cases) {
            const int32_t p = int32_t(game::Real(On(dropper, &game::coletavel_dropar, {40, 50, c.id})));
            ASSERT_GE(p, 0);
            EXPECT_EQ(Get(p, m_object_index), c.object);
            EXPECT_EQ(Get(p, m_id_coletavel), c.row);
            EXPECT_EQ(Get(p, m_depth), -321);
        }
        const int32_t before = Count(objects::obj_coletavel);
        for (const Arg& hole : {Arg(12), Arg(-1), Arg("CO099")})
            EXPECT_EQ(game::Real(On(dropper, &game::coletavel_dropar, {0, 0, hole})), -4);
        EXPECT_EQ(Count(objects::obj_coletavel), before);
    });
}

// The first hit opens a compartment and drops once; later hits (also in the same step) drop nothing,
// and the damage method answers false.
TEST_F(Map, CompartmentDropsOnce)
{
    Guard([&] {
        const int32_t box = int32_t(CallReal(m_instance_create_layer, {1000, 1000, "Cenario_Procedural", int(objects::obj_comp_quebravel)}));
        const RValue hit = game::GetOn(box, m_vida_sofrer_dano);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(game::Truthy(game::map::CallMethodValue(Self(), nullptr, hit, {5})));
        EXPECT_TRUE(game::Truthy(game::GetOn(box, m_aberto)));
        const std::vector<int32_t> drops = Instances(objects::obj_coletavel);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(Get(drops[0], m_y), 970);
        const double row = Get(drops[0], m_id_coletavel);
        EXPECT_TRUE(row != 2 && row != 3 && row != 9) << row;
    });
}

}  // namespace
