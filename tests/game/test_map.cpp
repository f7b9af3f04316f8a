// The battle map and its pickups on the stand-in data file loaded in this process: the grid of map
// cells, the view test on the safety rectangle's edge, the filling of a cell, the carrying of the
// moving objects across the room's edges, the drop and its content holes, and the compartment's
// single drop.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "game/attributes/Attributes.h"
#include "game/battle/Enemies.h"
#include "game/battle/Players.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "game/core/Units.h"
#include "runner/code/Code_Function.h"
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

game::Variable m_id("id");
game::Global m_ram_texture_size("ram_texture_size");
game::Builtin m_instance_activate_object("instance_activate_object"), m_instance_deactivate_object("instance_deactivate_object");
game::Variable m_update_cell("update_cell_optimization_and_position"), m_extend_cell("extend_room_system_update_cell");
game::Variable m_return_home("return_home"), m_fui_inicializada("fui_inicializada"), m_tam("tam_cenario_array");
game::Variable m_meus_cenarios("meus_cenarios");

// A built-in swapped for a test: each call is recorded (the caller's id, then its number arguments,
// NaN for any other kind); it answers the queued values in turn and afterwards what the real one
// answers, or, when it does not forward, the number of calls so far (a made-up instance id).
struct Hooked {
    BuiltinRoutine original = nullptr;
    bool forward = true;
    std::deque<double> answers;
    std::vector<std::vector<double>> calls;
};
constexpr int kHooks = 6;
std::array<Hooked, kHooks> g_hooks;

template <int I>
void HookRoutine(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    Hooked& h = g_hooks[I];
    std::vector<double> call{self ? game::Real(game::Get(self, m_id)) : -4};
    for (int32_t i = 0; i < argc; ++i) call.push_back(RValue_Kind(&args[i]) == VALUE_STRING ? NAN : game::Real(args[i]));
    h.calls.push_back(std::move(call));
    if (!h.answers.empty()) {
        RValue_SetReal(&result, h.answers.front());
        h.answers.pop_front();
    } else if (h.forward) {
        h.original(result, self, other, argc, args);
    } else {
        RValue_SetReal(&result, double(h.calls.size()));
    }
}
template <std::size_t... I>
constexpr std::array<BuiltinRoutine, kHooks> HookRoutines(std::index_sequence<I...>)
{
    return {{&HookRoutine<int(I)>...}};
}

// Swaps the named built-ins for recording ones for its lifetime; hook(i) is the i-th name's record.
class Hooks {
public:
    Hooks(std::initializer_list<std::pair<const char*, bool>> names)
    {
        static constexpr auto routines = HookRoutines(std::make_index_sequence<kHooks>());
        for (const auto& [name, forward] : names) {
            int32_t index = -1;
            EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
            const char* found = nullptr;
            int32_t argc = 0;
            Hooked& h = g_hooks[names_.size()];
            h = Hooked{};
            Code_Function_GetInfo(index, &found, &h.original, &argc);
            h.forward = forward;
            Code_Function_Replace(name, routines[names_.size()]);
            names_.push_back(name);
        }
    }
    ~Hooks()
    {
        for (size_t i = 0; i < names_.size(); ++i) Code_Function_Replace(names_[i], g_hooks[i].original);
    }
    Hooked& operator()(size_t i) { return g_hooks[i]; }

private:
    std::vector<const char*> names_;
};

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
    static int32_t Id(const RValue& v) { return int32_t(game::Real(v)); }
    // The current turn's period (the time line's cell), for the rest of the test.
    static void SetPeriod(const char* period)
    {
        RValue entry = game::GetGlobalAt(game::linha_do_tempo, int32_t(game::GetGlobalReal(game::linha_do_tempo_turno_atual)));
        game::SetElement(entry, 0, period);
    }
    static void SetBorders(double left, double top, double right, double bottom)
    {
        game::SetGlobal(game::borda_left, left);
        game::SetGlobal(game::borda_top, top);
        game::SetGlobal(game::borda_right, right);
        game::SetGlobal(game::borda_bottom, bottom);
    }
    // Calls the method an instance holds in `method`, on the instance.
    static RValue Held(int32_t id, const game::Variable& method, std::initializer_list<Arg> args = {})
    {
        RValue out;
        game::With(Self(), nullptr, id, [&](CInstance* s, CInstance* o) { out = game::map::CallHeld(s, o, method, args); });
        return out;
    }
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


// One roll per inner cell against the cell's chances (0.35; a compartment below 0.35 x 0.1, ground
// below 0.35 x 0.3): each band's lower edge belongs to the next band up, 0.35 itself still makes a
// piece. Outside "Dia" and "Noite" a ground roll places nothing while the other rolls still make
// their instance.
TEST_F(Map, GenerateRollsAtTheBandEdges)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[6];
        enum What { kNothing, kCompartment, kGround, kScenery };
        struct Case {
            double roll;
            const char* period;
            What what;
        } cases[] = {{0.0349, "Dia", kCompartment}, {0.035, "Dia", kGround},     {0.1049, "Noite", kGround},
                     {0.105, "Dia", kScenery},      {0.35, "Noite", kScenery},   {0.3501, "Dia", kNothing},
                     {0.035, "Tarde", kNothing},    {0.0349, "Tarde", kCompartment}, {0.2, "Tarde", kScenery}};
        for (const Case& c : cases) {
            SetPeriod(c.period);
            Hooks hooks({{"random", true}, {"layer_sprite_create", false}});
            hooks(0).answers.push_back(c.roll);
            hooks(0).answers.insert(hooks(0).answers.end(), 143, 0.99);
            RValue lista = Call(m_array_create, {0});
            On(cell, &game::generate_inner_cells, {lista});
            const int32_t made = game::LengthOf(lista);
            const double object = made ? Get(Id(game::ElementOf(lista, 0)), m_object_index) : -1;
            EXPECT_EQ(made, c.what == kCompartment || c.what == kScenery ? 1 : 0) << c.roll << " " << c.period;
            const double expected = c.what == kCompartment ? objects::obj_comp_quebravel : c.what == kScenery ? objects::obj_cenario_peleja : -1;
            EXPECT_EQ(object, expected) << c.roll;
            EXPECT_EQ(hooks(1).calls.size(), c.what == kGround ? 3u : 0u) << c.roll << " " << c.period;
            for (int32_t i = 0; i < made; ++i) Call(m_instance_destroy, {game::ElementOf(lista, i)});
        }
    });
}

// A ground sprite is the period's picture k in the texture variant, laid at the rolled point and
// again one room size away across each middle line (15000) it does not lie on: never diagonally.
TEST_F(Map, GroundSpriteAndItsCopies)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[6];
        const RValue texture = game::GetGlobal(m_ram_texture_size);
        using Points = std::vector<std::pair<double, double>>;
        struct Case {
            double px, py;
            const char* period;
            double texture, k, sprite;
            Points at;
        } cases[] = {
            {15000, 14000, "Dia", 0, 5, 708, {{15000, 14000}, {15000, 44000}}},
            {15000, 15000, "Noite", 1, 2, 699, {{15000, 15000}}},
            {20000, 10000, "Dia", 1, 0, 689, {{20000, 10000}, {-10000, 10000}, {20000, 40000}}},
            {10000, 20000, "Noite", 3, 3, 703, {{10000, 20000}, {40000, 20000}, {10000, -10000}}},
        };
        for (const Case& c : cases) {
            SetPeriod(c.period);
            game::SetGlobal(m_ram_texture_size, c.texture);
            Hooks hooks({{"random", true}, {"random_range", true}, {"irandom_range", true}, {"layer_sprite_create", false}});
            hooks(0).answers.push_back(0.05);
            hooks(0).answers.insert(hooks(0).answers.end(), 143, 0.99);
            hooks(1).answers = {c.px, c.py};
            hooks(2).answers = {c.k};
            On(cell, &game::generate_inner_cells, {Call(m_array_create, {0})});
            ASSERT_FALSE(hooks(2).calls.empty());
            EXPECT_EQ(hooks(2).calls[0], (std::vector<double>{double(cell), 0, 5}));
            Points at;
            for (const std::vector<double>& call : hooks(3).calls) {
                ASSERT_EQ(call.size(), 5u);
                EXPECT_EQ(call[4], c.sprite) << c.px << "," << c.py;
                at.push_back({call[2], call[3]});
            }
            EXPECT_EQ(at, c.at) << c.px << "," << c.py;
        }
        game::SetGlobal(m_ram_texture_size, texture);
    });
}

// Over many fillings from a fixed seed a cell gets on average 5.04 compartments, 10.08 ground
// sprites and 35.28 scenery pieces (144 inner cells times the band widths), each within 2 %.
TEST_F(Map, GenerateSeededAverages)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[6];  // home (6000, 6000): two copies each
        Hooks hooks({{"instance_create_layer", false}, {"layer_sprite_create", false}});
        constexpr int kFillings = 1000;
        for (int i = 0; i < kFillings; ++i) On(cell, &game::generate_inner_cells, {Call(m_array_create, {0})});
        double compartments = 0, scenery = 0;
        for (const std::vector<double>& call : hooks(0).calls) {
            compartments += call[4] == double(objects::obj_comp_quebravel);
            scenery += call[4] == double(objects::obj_cenario_peleja);
        }
        EXPECT_EQ(compartments + scenery, double(hooks(0).calls.size()));
        ASSERT_EQ(hooks(1).calls.size() % 3, 0u);
        const double ground = double(hooks(1).calls.size() / 3);
        EXPECT_NEAR(compartments / kFillings, 5.04, 5.04 * 0.02);
        EXPECT_NEAR(ground / kFillings, 10.08, 10.08 * 0.02);
        EXPECT_NEAR(scenery / kFillings, 35.28, 35.28 * 0.02);
    });
}

// The camera instance in an axis' far quarter puts the cells of the other half one room size beyond
// that edge (strictly past the quarter line); a cell centred on the middle line never moves; with the
// camera in the middle half every cell is home.
TEST_F(Map, CellsFollowTheCameraQuarter)
{
    Guard([&] {
        const int32_t camera = Instances(objects::obj_camera)[0];
        constexpr double W = 30000;
        struct Case {
            double camX, camY;
            double dx[5], dy[5];  // by home column / row
        } cases[] = {
            {0.8 * W, 0.5 * W, {W, W, 0, 0, 0}, {0, 0, 0, 0, 0}},
            {0.2 * W, 0.5 * W, {0, 0, 0, -W, -W}, {0, 0, 0, 0, 0}},
            {0.5 * W, 0.9 * W, {0, 0, 0, 0, 0}, {W, W, 0, 0, 0}},
            {0.1 * W, 0.1 * W, {0, 0, 0, -W, -W}, {0, 0, 0, -W, -W}},
            {0.75 * W, 0.25 * W, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        };
        for (const Case& c : cases) {
            game::SetOn(camera, m_x, c.camX);
            game::SetOn(camera, m_y, c.camY);
            for (int32_t cell : Instances(objects::obj_geracao_procedural_cell)) {
                Held(cell, m_extend_cell);
                const int32_t col = int32_t(Get(cell, m_xstart) / 6000), row = int32_t(Get(cell, m_ystart) / 6000);
                EXPECT_EQ(Get(cell, m_x), Get(cell, m_xstart) + c.dx[col]) << c.camX << "," << c.camY << " cell " << col << "," << row;
                EXPECT_EQ(Get(cell, m_y), Get(cell, m_ystart) + c.dy[row]) << c.camX << "," << c.camY << " cell " << col << "," << row;
            }
        }
        game::SetOn(camera, m_x, W / 2);
        game::SetOn(camera, m_y, W / 2);
        for (int32_t cell : Instances(objects::obj_geracao_procedural_cell)) Held(cell, m_return_home);
    });
}

// A cell's contents are made the first time it is in view, switched off once however often it is
// found away, and switched on once when seen again; a cell never seen makes none and switches nothing.
TEST_F(Map, CellContentsMadeOnceThenSwitched)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[12];  // centred on both middle lines
        Hooks hooks({{"instance_activate_object", true}, {"instance_deactivate_object", true}});
        struct Step {
            bool inView;
            bool made;
            size_t activations, deactivations;  // per content, so far
        } steps[] = {{false, false, 0, 0}, {true, true, 0, 0}, {true, true, 0, 0}, {false, true, 0, 1},
                     {false, true, 0, 1},  {true, true, 1, 1}, {true, true, 1, 1}};
        int32_t n = 0;
        for (const Step& s : steps) {
            if (s.inView) SetBorders(0, 0, 30000, 30000);
            else SetBorders(100000, 100000, 110000, 110000);
            Held(cell, m_update_cell);
            EXPECT_EQ(game::Truthy(game::GetOn(cell, m_fui_inicializada)), s.made);
            if (s.made && n == 0) n = int32_t(Get(cell, m_tam));
            EXPECT_EQ(Get(cell, m_tam), n);
            EXPECT_EQ(game::LengthOf(game::GetOn(cell, m_meus_cenarios)), n);
            EXPECT_EQ(hooks(0).calls.size(), s.activations * size_t(n));
            EXPECT_EQ(hooks(1).calls.size(), s.deactivations * size_t(n));
        }
        EXPECT_GT(n, 20);
        // The contents it switched are its own, in list order.
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(hooks(1).calls[size_t(i)][1], game::Real(game::ElementOf(game::GetOn(cell, m_meus_cenarios), i)));
    });
}

// A cell first seen while moved fills its home square and, in the same update, carries the new
// contents along with itself.
TEST_F(Map, CellFirstSeenWhileMovedCarriesItsContents)
{
    Guard([&] {
        const int32_t camera = Instances(objects::obj_camera)[0];
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[5];  // home (0, 6000)
        game::SetOn(camera, m_x, 24000);
        game::SetOn(camera, m_y, 15000);
        SetBorders(20000, 0, 40000, 30000);
        Held(cell, m_update_cell);
        EXPECT_EQ(Get(cell, m_x), 30000);
        const RValue lista = game::GetOn(cell, m_meus_cenarios);
        ASSERT_GT(game::LengthOf(lista), 0);
        for (int32_t i = 0; i < game::LengthOf(lista); ++i) {
            const int32_t id = Id(game::ElementOf(lista, i));
            EXPECT_GE(Get(id, m_xstart), 125);
            EXPECT_LE(Get(id, m_xstart), 5875);
            EXPECT_NEAR(Get(id, m_x), Get(id, m_xstart) + 30000, 0.01);  // x is kept in single precision
            EXPECT_EQ(Get(id, m_y), Get(id, m_ystart));
        }
        game::SetOn(camera, m_x, 15000);
        Held(cell, m_return_home);
        EXPECT_EQ(Get(Id(game::ElementOf(lista, 0)), m_x), Get(Id(game::ElementOf(lista, 0)), m_xstart));
    });
}

// With the camera's centre outside on both axes one call carries every active instance of the six
// listed objects (children included) one room size back on each axis; a deactivated one stays.
TEST_F(Map, ExtendRoomCarriesEveryListedObjectOnBothAxes)
{
    Guard([&] {
        const int32_t camera = Instances(objects::obj_camera)[0];
        std::vector<int32_t> moved;
        for (int32_t object : {int32_t(objects::obj_coletavel), int32_t(objects::obj_arma_projetil_pai), int32_t(objects::obj_coletando_auxiliar),
                               int32_t(objects::obj_coletavel_mamona), int32_t(objects::obj_coletavel_piao_fumaca)})
            moved.push_back(Id(Call(m_instance_create_depth, {1000, 2000, 0, object})));
        const int32_t asleep = Id(Call(m_instance_create_depth, {1000, 2000, 0, int(objects::obj_coletavel)}));
        Call(m_instance_deactivate_object, {asleep});
        game::SetOn(camera, m_x, -1);
        game::SetOn(camera, m_y, 30001);
        game::SetGlobal(game::cam_x, -1);
        game::SetGlobal(game::cam_y, 30001);
        On(moved[0], &game::extend_room);
        moved.push_back(camera);
        for (int32_t id : moved) {
            const bool isCamera = id == camera;
            EXPECT_EQ(Get(id, m_x), isCamera ? 29999 : 31000) << Get(id, m_object_index);
            EXPECT_EQ(Get(id, m_y), isCamera ? 1 : -28000) << Get(id, m_object_index);
        }
        EXPECT_GE(game::GetGlobalReal(game::cam_x), 0);
        EXPECT_LE(game::GetGlobalReal(game::cam_y), 30000);
        Call(m_instance_activate_object, {asleep});
        EXPECT_EQ(Get(asleep, m_x), 1000);
        EXPECT_EQ(Get(asleep, m_y), 2000);
        moved.pop_back();
        for (int32_t id : moved) Call(m_instance_destroy, {id});
        game::SetOn(camera, m_x, 15000);
        game::SetOn(camera, m_y, 15000);
    });
}

}  // namespace
