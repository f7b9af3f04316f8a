// The battle map and its pickups on the stand-in data file loaded in this process. Map: the grid of
// map cells, the view test on the safety rectangle's edge, the filling of a cell (its bands, ground
// copies and averages, with built-ins swapped for recording ones where a roll must be given), the
// cells' moves, switching, drawing and alarms, the carrying of the moving objects across the room's
// edges, the drop, the collectibles per rarity and the compartment's single drop. Pickups (two
// players, the mix recorded): collecting, the collect functions, the flight, the castor-bean plant,
// the spinning top and the content holes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "common/ConsoleCapture.h"
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/battle/Enemies.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/map/Map.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"
#include "runner/code/Code_Function.h"
#include "runner/instance/Instance.h"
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
game::Variable m_hit_afastar("afastar_start"), m_hit_sangrar("sangrar_start"), m_vida("vida");
game::Variable m_id("id"), m_room_width("room_width"), m_room_height("room_height");
game::Global m_ram_texture_size("ram_texture_size");
game::Builtin m_instance_activate_object("instance_activate_object"), m_instance_deactivate_object("instance_deactivate_object");
game::Builtin m_instance_exists("instance_exists");
game::Variable m_update_cell("update_cell_optimization_and_position"), m_extend_cell("extend_room_system_update_cell");
game::Variable m_return_home("return_home"), m_fui_inicializada("fui_inicializada"), m_tam("tam_cenario_array");
game::Variable m_ja_ativado("cenario_ja_foi_ativado"), m_ja_desativado("cenario_ja_foi_desativado");
game::Variable m_meus_cenarios("meus_cenarios"), m_id_comp("id_comp_quebravel"), m_sprite_index("sprite_index");
game::Builtin m_sprite_get_name("sprite_get_name"), m_game_get_speed("game_get_speed");
game::Variable m_move_self_right("move_self_right"), m_cell_alarm("alarm");

// A built-in swapped for a test: each call is recorded (the caller's id, then its number arguments,
// NaN for any other kind); it answers the queued values in turn and afterwards what the real one
// answers, or, when it does not forward, the number of calls so far (a made-up instance id).
using Seen = std::vector<std::vector<double>>;
struct Hooked {
    BuiltinRoutine original = nullptr;
    bool forward = true;
    std::deque<double> answers;
    Seen calls;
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
            if (!Code_Function_Find(name, &index)) {
                ADD_FAILURE() << "no built-in " << name;
                continue;
            }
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

// What both suites read and set: instances by object, numbers of other instances, the current turn's
// period (the time line's cell) and the camera's safety area.
class MapFixture : public GameFixture {
protected:
    static int32_t Count(int32_t object) { return int32_t(CallReal(m_instance_number, {object})); }
    static std::vector<int32_t> Instances(int32_t object)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < Count(object); ++i) ids.push_back(int32_t(CallReal(m_instance_find, {object, i})));
        return ids;
    }
    static double Get(int32_t id, const game::Variable& v) { return game::GetRealOn(id, v); }
    static int32_t Id(const RValue& v) { return int32_t(game::Real(v)); }
    static void SetPeriodCell(const char* period)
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
};

class Map : public MapFixture {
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
        // Every cell at home and not yet filled: the contents earlier tests made for it are gone.
        for (int32_t cell : Instances(objects::obj_geracao_procedural_cell)) {
            game::SetOn(cell, m_fui_inicializada, false);
            game::SetOn(cell, m_ja_ativado, false);
            game::SetOn(cell, m_ja_desativado, false);
            game::SetOn(cell, m_meus_cenarios, Call(m_array_create, {0}));
            game::SetOn(cell, m_tam, 0);
            game::SetOn(cell, m_x, Get(cell, m_xstart));
            game::SetOn(cell, m_y, Get(cell, m_ystart));
        }
        Fn(&game::linha_do_tempo_set);
        game::SetGlobal(game::in_pause_any, false);
        Call(m_random_set_seed, {12345});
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

// Another room size: the cells are made row by row from the top left, and a side that is not a
// multiple of 6000 gets a last column or row reaching past the room's edge.
TEST_F(Map, GridOfOtherRoomSizes)
{
    Guard([&] {
        const int32_t controller = Instances(objects::obj_geracao_procedural_controller)[0];
        using Corners = std::vector<std::pair<double, double>>;
        struct Case {
            double w, h;
            Corners corners;
        } cases[] = {
            {12000, 12000, {{0, 0}, {6000, 0}, {0, 6000}, {6000, 6000}}},
            {13000, 6000, {{0, 0}, {6000, 0}, {12000, 0}}},
            {6000, 6001, {{0, 0}, {0, 6000}}},
        };
        for (const Case& c : cases) {
            game::SetOn(controller, m_room_width, c.w);
            game::SetOn(controller, m_room_height, c.h);
            Hooks hooks({{"instance_create_layer", false}});
            On(controller, &game::spawn_ground);
            Corners corners;
            for (const std::vector<double>& call : hooks(0).calls) {
                ASSERT_EQ(call.size(), 5u);
                EXPECT_EQ(call[4], double(objects::obj_geracao_procedural_cell));
                corners.push_back({call[1], call[2]});
            }
            EXPECT_EQ(corners, c.corners) << c.w << " x " << c.h;
        }
        game::SetOn(controller, m_room_width, 30000);
        game::SetOn(controller, m_room_height, 30000);
    });
}

// A cell whose edge lies on the safety rectangle's edge is in view, and so is one a hair (within the
// scripts' tolerance) short of it; a pixel farther it is not; a caller that is no cell gets false and
// the debug line that says so.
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
        } cases[] = {{6000, true}, {6000.000005, true}, {6000.00002, false}, {6000.5, false}, {-10000, true}};
        for (const Case& c : cases) {
            game::SetGlobal(game::borda_left, c.left);
            EXPECT_EQ(game::Truthy(On(cell, &game::is_cell_in_view)), c.inView) << c.left;
        }
        const int32_t pickup = int32_t(CallReal(m_instance_create_depth, {0, 0, 0, int(objects::obj_coletavel)}));
        CConsoleCapture console;
        EXPECT_FALSE(game::Truthy(On(pickup, &game::is_cell_in_view)));
        EXPECT_TRUE(console.Has("################# is_cell_in_view chamado fora da celula, n\xC3\xA3o faz nada ################# "))
            << console.Get();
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

// At cam_x -1 a lying pickup moves one room width right; at cam_x = room_width, or a hair (within
// the scripts' tolerance) outside either edge, nothing moves.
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
        for (const double hair : {30000.0, 30000.000005, -0.000005}) {
            game::SetGlobal(game::cam_x, hair);
            On(controller, &game::extend_room);
            EXPECT_EQ(Get(pickup, m_x), 500) << hair;
        }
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

// The first hit of any kind (damage, knock-back, bleeding, a projectile, the spinning top) opens a
// compartment and drops once, 30 px above it; later hits of every kind, also in the same step, drop
// nothing, and the damage method answers false.
TEST_F(Map, CompartmentDropsOnce)
{
    Guard([&] {
        enum Hit { kDamage, kKnockBack, kBleeding, kProjectile, kTop };
        const Hit hits[] = {kDamage, kKnockBack, kBleeding, kProjectile, kTop};
        auto hit = [](int32_t box, Hit h) {
            CInstance* b = Instance_FindById(box);
            switch (h) {
            case kDamage:
                EXPECT_FALSE(game::Truthy(game::map::CallMethodValue(Self(), nullptr, game::GetOn(box, m_vida_sofrer_dano), {5})));
                break;
            case kKnockBack: game::map::CallMethodValue(Self(), nullptr, game::GetOn(box, m_hit_afastar), {3000, 0.25, 0, 20, 1}); break;
            case kBleeding: game::map::CallMethodValue(Self(), nullptr, game::GetOn(box, m_hit_sangrar), {1, 1}); break;
            case kProjectile: game::obj_comp_quebravel_collision_projetil(b, b); break;
            case kTop: game::obj_comp_quebravel_collision_piao(b, b); break;
            }
        };
        for (const Hit first : hits) {
            SCOPED_TRACE(int(first));
            const int32_t box = int32_t(CallReal(m_instance_create_layer, {1000, 1000, "Cenario_Procedural", int(objects::obj_comp_quebravel)}));
            hit(box, first);
            EXPECT_TRUE(game::Truthy(game::GetOn(box, m_aberto)));
            EXPECT_EQ(Get(box, m_vida), 0);
            for (const Hit later : hits) {
                hit(box, later);
                hit(box, later);
            }
            const std::vector<int32_t> drops = Instances(objects::obj_coletavel);
            ASSERT_EQ(drops.size(), 1u);
            EXPECT_EQ(Get(drops[0], m_y), 970);
            const double row = Get(drops[0], m_id_coletavel);
            EXPECT_TRUE(row != 2 && row != 3 && row != 9) << row;
            Call(m_instance_destroy, {drops[0]});
            Call(m_instance_destroy, {box});
        }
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
        };
        // The band edges exactly as the chances make them (0.35 x 0.1 and 0.35 x 0.3 are not 0.035 and
        // 0.105 in binary).
        const double compartment = 0.35 * 0.1, ground = 0.35 * 0.3;
        const Case cases[] = {{0.0349, "Dia", kCompartment}, {compartment, "Dia", kGround}, {0.1049, "Noite", kGround},
                              {ground, "Dia", kScenery},     {0.35, "Noite", kScenery},    {0.3501, "Dia", kNothing},
                              {compartment, "Tarde", kNothing}, {0.0349, "Tarde", kCompartment}, {0.2, "Tarde", kScenery},
                              // within the scripts' tolerance of an edge: neither below nor above it
                              {compartment - 5e-06, "Dia", kGround}, {ground - 5e-06, "Noite", kScenery}, {0.350005, "Dia", kScenery}};
        for (const Case& c : cases) {
            SetPeriodCell(c.period);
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
// again one room size away across each middle line (15000) it does not lie on (a hair off the line,
// within the scripts' tolerance, is on it): never diagonally.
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
            {15000.000005, 14000, "Dia", 0, 5, 708, {{15000.000005, 14000}, {15000.000005, 44000}}},
            {15000, 15000, "Noite", 1, 2, 699, {{15000, 15000}}},
            {20000, 10000, "Dia", 1, 0, 689, {{20000, 10000}, {-10000, 10000}, {20000, 40000}}},
            {10000, 20000, "Noite", 3, 3, 703, {{10000, 20000}, {40000, 20000}, {10000, -10000}}},
        };
        for (const Case& c : cases) {
            SetPeriodCell(c.period);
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

// A cell moves its contents while they are switched off (its Draw End still marks each one where
// it stands), and they wake where the cell put them; a cell already at home leaves its contents
// where they are.
TEST_F(Map, CellMovesReachSwitchedOffContents)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[1];  // home (6000, 0)
        SetBorders(0, 0, 30000, 30000);
        Held(cell, m_update_cell);
        SetBorders(100000, 100000, 110000, 110000);
        Held(cell, m_update_cell);
        const RValue lista = game::GetOn(cell, m_meus_cenarios);
        const int32_t n = game::LengthOf(lista);
        ASSERT_GT(n, 0);
        const int32_t first = Id(game::ElementOf(lista, 0));
        ASSERT_FALSE(CallReal(m_instance_exists, {first}) > 0.5) << "switched off";
        Held(cell, m_move_self_right);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t id = Id(game::ElementOf(lista, i));
            EXPECT_NEAR(Get(id, m_x), Get(id, m_xstart) + 30000, 0.01);  // x is kept in single precision
        }
        {
            Hooks hooks({{"draw_circle", false}});
            CInstance* c = Instance_FindById(cell);
            game::obj_geracao_procedural_cell_draw_end(c, c);
            ASSERT_EQ(hooks(0).calls.size(), size_t(n));
            EXPECT_EQ(hooks(0).calls[0][1], Get(first, m_x));
        }
        Call(m_instance_activate_object, {first});
        EXPECT_NEAR(Get(first, m_x), Get(first, m_xstart) + 30000, 0.01);
        Call(m_instance_deactivate_object, {first});
        Held(cell, m_return_home);
        EXPECT_EQ(Get(first, m_x), Get(first, m_xstart));
        // At home: nothing is touched.
        game::SetOn(first, m_x, 77);
        game::SetOn(first, m_y, 88);
        Held(cell, m_return_home);
        EXPECT_EQ(Get(first, m_x), 77);
        EXPECT_EQ(Get(first, m_y), 88);
        game::SetOn(first, m_x, Get(first, m_xstart));
        game::SetOn(first, m_y, Get(first, m_ystart));
        SetBorders(0, 0, 30000, 30000);
        Held(cell, m_update_cell);  // switched on again, so that the next test's clearing reaches them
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


// A scenery piece's size class by its roll (large below 0.1, medium below 0.3, else small), then one
// picture of the class: two draws in its own Create.
TEST_F(Map, ScenerySizeByRoll)
{
    Guard([&] {
        struct Case {
            double roll, lastPicture;  // 6 large, 3 medium and 14 small pictures
        } cases[] = {{0.0999, 5}, {0.1, 2}, {0.2999, 2}, {0.3, 13}, {0.99, 13},
                     {0.099995, 2}, {0.299995, 13}};  // within the scripts' tolerance: not below
        for (const Case& c : cases) {
            Hooks hooks({{"random_range", true}, {"irandom_range", true}});
            hooks(0).answers = {c.roll};
            const int32_t piece = Id(Call(m_instance_create_layer, {1000, 1000, "Cenario_Procedural", int(objects::obj_cenario_peleja)}));
            const Seen expected{{double(piece), 0, 1}, {double(piece), 0, c.lastPicture}};
            Seen own;
            for (size_t h : {0u, 1u})
                for (const std::vector<double>& call : hooks(h).calls)
                    if (call[0] == piece) own.push_back(call);
            EXPECT_EQ(own, expected) << c.roll;
            Call(m_instance_destroy, {piece});
        }
    });
}

// A compartment's kind by one roll: legendary up to 0.05, epic up to 0.1, rare up to 0.25, else
// common; from a fixed seed 5 %, 5 %, 15 % and 75 % of them.
TEST_F(Map, CompartmentKinds)
{
    Guard([&] {
        struct Case {
            double roll, kind;
        } cases[] = {{0.05, 3}, {0.0501, 2}, {0.1, 2}, {0.25, 1}, {0.2501, 0}, {0.99, 0}};
        for (const Case& c : cases) {
            Hooks hooks({{"random_range", true}});
            hooks(0).answers = {c.roll};
            const int32_t box = Id(Call(m_instance_create_layer, {1000, 1000, "Cenario_Procedural", int(objects::obj_comp_quebravel)}));
            EXPECT_EQ(Get(box, m_id_comp), c.kind) << c.roll;
            Call(m_instance_destroy, {box});
        }
        constexpr int kBoxes = 2000;
        double kinds[4] = {};
        for (int i = 0; i < kBoxes; ++i) {
            const int32_t box = Id(Call(m_instance_create_layer, {1000, 1000, "Cenario_Procedural", int(objects::obj_comp_quebravel)}));
            kinds[int32_t(Get(box, m_id_comp))] += 1.0 / kBoxes;
            Call(m_instance_destroy, {box});
        }
        EXPECT_NEAR(kinds[0], 0.75, 0.02);
        EXPECT_NEAR(kinds[1], 0.15, 0.02);
        EXPECT_NEAR(kinds[2], 0.05, 0.01);
        EXPECT_NEAR(kinds[3], 0.05, 0.01);
        // A roll within the scripts' tolerance above an edge is still at most that edge.
        for (const Case& c : {Case{0.050005, 3}, Case{0.100005, 2}, Case{0.250005, 1}}) {
            Hooks hooks({{"random_range", true}});
            hooks(0).answers = {c.roll};
            const int32_t box = Id(Call(m_instance_create_layer, {1000, 1000, "Cenario_Procedural", int(objects::obj_comp_quebravel)}));
            EXPECT_EQ(Get(box, m_id_comp), c.kind) << c.roll;
            Call(m_instance_destroy, {box});
        }
    });
}

// The closed sprite gives way to the opening one at the hit, and that to the open one only at the
// end of its animation; the end of a later animation changes nothing.
TEST_F(Map, CompartmentOpensAtTheAnimationEnd)
{
    Guard([&] {
        const int32_t box = Id(Call(m_instance_create_layer, {1000, 1000, "Cenario_Procedural", int(objects::obj_comp_quebravel)}));
        CInstance* inst = Instance_FindById(box);
        auto sprite = [&] { return std::string(game::Text(Call(m_sprite_get_name, {game::GetOn(box, m_sprite_index)}))); };
        game::obj_comp_quebravel_animation_end(inst, inst);
        EXPECT_NE(sprite().find("_fechado"), std::string::npos) << sprite();
        game::map::CallMethodValue(Self(), nullptr, game::GetOn(box, m_vida_sofrer_dano), {5});
        EXPECT_NE(sprite().find("_abrindo"), std::string::npos) << sprite();
        game::obj_comp_quebravel_animation_end(inst, inst);
        EXPECT_NE(sprite().find("_aberto"), std::string::npos) << sprite();
        game::map::CallMethodValue(Self(), nullptr, game::GetOn(box, m_vida_sofrer_dano), {5});
        game::obj_comp_quebravel_animation_end(inst, inst);
        EXPECT_NE(sprite().find("_aberto"), std::string::npos) << sprite();
        Call(m_instance_destroy, {box});
    });
}

// A cell's outline in its view colour over its current square (then once more in black), a disc
// at its home centre once it is filled, and in Draw End a marker on every content where it stands;
// its update re-arms a second later, the controller's check half a second later.
TEST_F(Map, CellOutlineMarkersAndAlarms)
{
    Guard([&] {
        const int32_t cell = Instances(objects::obj_geracao_procedural_cell)[12];  // home (12000, 12000)
        CInstance* c = Instance_FindById(cell);
        // Not yet filled (the contents other tests made for it are gone).
        game::SetOn(cell, m_fui_inicializada, false);
        game::SetOn(cell, m_meus_cenarios, Call(m_array_create, {0}));
        game::SetOn(cell, m_tam, 0);
        SetBorders(0, 0, 30000, 30000);
        Held(cell, m_update_cell);
        Held(cell, m_move_self_right);
        const RValue lista = game::GetOn(cell, m_meus_cenarios);
        ASSERT_GT(game::LengthOf(lista), 0);
        {
            Hooks hooks({{"draw_set_colour", true}, {"draw_circle", false}, {"draw_rectangle", false}, {"draw_rectangle_colour", false}});
            game::obj_geracao_procedural_cell_draw(c, c);
            const double id = cell;
            EXPECT_EQ(hooks(0).calls, (Seen{{id, 32768}}));
            EXPECT_EQ(hooks(1).calls, (Seen{{id, 15000, 15000, 500, 0}}));
            EXPECT_EQ(hooks(2).calls, (Seen{{id, 42000, 12000, 48000, 18000, 1}}));
            EXPECT_EQ(hooks(3).calls, (Seen{{id, 42000, 12000, 48000, 18000, 0, 0, 0, 0, 1}}));
            hooks(1).calls.clear();
            game::obj_geracao_procedural_cell_draw_end(c, c);
            ASSERT_EQ(hooks(1).calls.size(), size_t(game::LengthOf(lista)));
            for (int32_t i = 0; i < game::LengthOf(lista); ++i) {
                const int32_t content = Id(game::ElementOf(lista, i));
                const std::vector<double>& marker = hooks(1).calls[size_t(i)];
                EXPECT_EQ(marker[1], Get(content, m_x));
                EXPECT_EQ(marker[2], Get(content, m_y));
                EXPECT_EQ(marker[3], 20);
                EXPECT_EQ(marker[4], 0);
                EXPECT_GT(marker[1], 30000) << "the marker follows its content across the edge";
            }
        }
        Held(cell, m_return_home);
        const double speed = CallReal(m_game_get_speed, {0});
        game::obj_geracao_procedural_cell_alarm_0(c, c);
        EXPECT_EQ(game::Real(game::GetAt(c, m_cell_alarm, 0)), speed);
        CInstance* controller = Instance_FindById(Instances(objects::obj_geracao_procedural_controller)[0]);
        game::obj_geracao_procedural_controller_alarm_0(controller, controller);
        EXPECT_EQ(game::Real(game::GetAt(controller, m_cell_alarm, 0)), speed / 2);
    });
}

// The collectibles of each rarity tier in row order, rows 2, 3 and 9 never among them, the same
// after a second build; a compartment's list is its tier's, the next tier's when the roll is at
// most the chance (a legendary one stays legendary), none for an unknown rarity.
TEST_F(Map, CompartmentListsByRarity)
{
    Guard([&] {
        const char* names[] = {"Comum", "Raro", "\xC3\x89pico", "Lend\xC3\xA1rio"};
        Fn(&game::def_coletaveis_possiveis_por_raridade);
        const RValue tiers = game::GetGlobal(game::array_raridade_coletaveis);
        const int32_t rows = game::LengthOf(game::GetGlobal(game::conteudo_coletaveis));
        for (int32_t t = 0; t < 4; ++t) {
            std::vector<double> expected, listed;
            for (int32_t i = 0; i < rows; ++i)
                if (i != 2 && i != 3 && i != 9 && game::Text(Fn(&game::conteudo_coletaveis_get_raridade, {i})) == std::string(names[t]))
                    expected.push_back(i);
            const RValue row = game::ElementOf(tiers, t);
            for (int32_t i = 0; i < game::LengthOf(row); ++i) listed.push_back(game::Real(game::ElementOf(row, i)));
            EXPECT_EQ(listed, expected) << names[t];
            EXPECT_FALSE(listed.empty()) << names[t];
        }
        struct Case {
            const char* rarity;
            double roll;
            int32_t tier;
        } cases[] = {{"Comum", 0.15, 1},          {"Comum", 0.1501, 0},          {"Raro", 0, 2},
                     {"Comum", 0.150005, 1},      // within the scripts' tolerance of the chance
                     {"Raro", 0.5, 1},            {names[2], 0.1, 3},            {names[2], 0.9, 2},
                     {names[3], 0, 3},            {names[3], 0.9, 3},            {"comum", 0, -1}};
        for (const Case& c : cases) {
            Hooks hooks({{"random_range", true}});
            hooks(0).answers = {c.roll};
            const RValue list = Fn(&game::def_meus_coletaveis_quebravel, {c.rarity, 0.15});
            EXPECT_EQ(hooks(0).calls.size(), 1u) << "one roll, whatever the rarity";
            if (c.tier < 0) EXPECT_EQ(RValue_Kind(&list), VALUE_UNDEFINED) << c.rarity;
            else EXPECT_TRUE(game::Equal(list, game::ElementOf(tiers, c.tier))) << c.rarity << " " << c.roll;
        }
    });
}

// ---- pickups: two players in the battle room, the mix recorded ----

game::Builtin m_audio_is_playing("audio_is_playing"), m_audio_stop_sound("audio_stop_sound");
game::Variable m_alarm("alarm"), m_player_que_coletou("player_que_coletou"), m_valor_real("valor_real"), m_vida_add("vida_add");
game::Variable m_funcao_coleta("funcao_coleta"), m_speed("speed"), m_hspeed("hspeed"), m_vspeed("vspeed");
game::Variable m_inst_inimigo("inst_inimigo"), m_mamona("inst_coletavel_mamona_associada"), m_image_xscale("image_xscale");
game::Variable m_image_index("image_index"), m_image_number("image_number"), m_image_alpha("image_alpha"), m_image_speed("image_speed");
game::Variable m_cooldown("cooldown_aparicao"), m_inst_player("inst_player"), m_inst_fumaca("inst_fumaca"), m_fim("fim");
game::Variable m_afastar_start("afastar_start"), m_meus_coletaveis("meus_coletaveis"), m_fim_start("fim_start");
game::Variable m_texture_size_atual("texture_size_atual"), m_image_yscale("image_yscale");
game::Builtin m_sprite_get_number("sprite_get_number");
game::Variable m_direction("direction"), m_destacar("destacar"), m_nome("nome"), m_tipo("tipo_de_coletavel");
game::Variable m_valor_string("valor_string"), m_raridade("raridade"), m_sprite_base("sprite_base"), m_layer("layer");
game::Builtin m_layer_get_name("layer_get_name");
game::Variable m_player_n("player_n"), m_periodo_do_dia("periodo_do_dia");
game::Global m_pontos("pontos_de_bencao");

// What the recording methods saw: the instance they are bound to, then their number arguments.
Seen g_seen;
RValue& Record(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    std::vector<double> seen{game::Real(game::Get(self, m_id))};
    for (int i = 0; i < argc; ++i) seen.push_back(game::Real(*args[i]));
    g_seen.push_back(std::move(seen));
    RValue_SetBool(&result, false);
    return result;
}

class Pickups : public MapFixture {
protected:
    static std::string& WavPath()
    {
        static std::string path = std::string(KZ_TEST_BINARY_DIR) + "/map_sound_" + std::to_string(getpid()) + ".wav";
        return path;
    }
    static void SetUpTestSuite()
    {
        StartGame({"-audiowav", WavPath()});
        if (HasFatalFailure()) return;
        PrepareProgression();
        game::SetGlobal(m_players, 2);
        GotoRoom(rooms::rm_peleja);
    }
    static void TearDownTestSuite()
    {
        StopGame();
        std::remove(WavPath().c_str());
    }
    // Each test: no pickup, flight, plant, top or enemy; a day turn at 60 steps a second; the view's
    // safety area wide open; every character form parked far away.
    void SetUp() override
    {
        for (int32_t object : {int32_t(objects::obj_coletavel), int32_t(objects::obj_coletando_auxiliar), int32_t(objects::obj_coletavel_mamona),
                               int32_t(objects::obj_coletavel_piao), int32_t(objects::obj_coletavel_piao_fumaca), int32_t(objects::obj_inimigo)})
            game::With(Self(), nullptr, object, [](CInstance* s, CInstance* o) { game::Call(s, o, m_instance_destroy); });
        Fn(&game::linha_do_tempo_set);
        SetPeriod("Dia");
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(game::delta_time_corrigido, 16667);
        Call(m_random_set_seed, {12345});
        SetBorders(-1e6, -1e6, 1e6, 1e6);
        for (int32_t p = 0; p < 2; ++p)
            for (const char* period : {"Dia", "Noite"}) Place(Form(p, period), 500000, 500000);
        g_seen.clear();
    }
    static bool Exists(int32_t id) { return CallReal(m_instance_exists, {id}) > 0.5; }
    static int32_t Form(int32_t player, const char* period) { return Id(Fn(&game::player_get_instancia, {player, period})); }
    // A character with its visual point (70 px above its feet) at (x, y), standing still.
    static void Place(int32_t form, double x, double y)
    {
        game::SetOn(form, m_x, x);
        game::SetOn(form, m_y, y + 70);
        game::SetOn(form, m_speed, 0);
    }
    // The current turn's period, its characters' forms in play and the others out, as at a turn change.
    static void SetPeriod(const char* period)
    {
        SetPeriodCell(period);
        const bool day = std::string(period) == "Dia";
        for (int32_t p = 0; p < 2; ++p) {
            Call(m_instance_activate_object, {Form(p, day ? "Dia" : "Noite")});
            Call(m_instance_deactivate_object, {Form(p, day ? "Noite" : "Dia")});
        }
    }
    static int32_t Pickup(double x, double y, Arg row = Arg("CO000")) { return Id(Fn(&game::coletavel_dropar, {x, y, row})); }
    static int32_t Make(double x, double y, const char* layer, int32_t object)
    {
        return Id(Call(m_instance_create_layer, {x, y, layer, object}));
    }
    // The flight of a collectible collected by `player` at (x, y).
    static int32_t Flight(double x, double y, int32_t player)
    {
        const int32_t pickup = Pickup(x, y);
        game::With(Self(), nullptr, pickup, [player](CInstance* s, CInstance* o) { game::CallFn(s, o, &game::coletar, {player}); });
        return Instances(objects::obj_coletando_auxiliar).back();
    }
    static int32_t Enemy(double x, double y)
    {
        Fn(&game::criar_inimigo_unitario, {x, y, 0});
        return Instances(objects::obj_inimigo).back();
    }
    // Runs an object's event on an instance, as the runner does.
    static void Event(void (*event)(CInstance*, CInstance*), int32_t id, int32_t other = -1)
    {
        CInstance* i = Instance_FindById(id);
        event(i, other < 0 ? i : Instance_FindById(other));
    }
    static void Bind(int32_t id, const game::Variable& var) { game::SetOn(id, var, game::Method(&Record, Instance_FindById(id))); }
};

// The automatic collection, from the collectible to each character's visual point in the current
// period's form, strictly inside that character's collect radius and only while the collectible is in
// view; with several in reach the lowest-numbered player takes it. A fresh drop tests one step after
// it is made, and every test is a quarter of a second after the last.
TEST_F(Pickups, CollectRadiusFormAndView)
{
    Guard([&] {
        constexpr double kFar = NAN;
        struct Case {
            const char* period;
            double reach[2][2];  // [player][day, night form]: distance minus the form's collect radius; NaN: away
            bool inView;
            int32_t collector;  // -1: none
        } cases[] = {
            {"Dia", {{-0.01, kFar}, {kFar, kFar}}, true, 0},  {"Dia", {{0, kFar}, {kFar, kFar}}, true, -1},
            {"Dia", {{kFar, -100}, {kFar, kFar}}, true, -1},  {"Noite", {{kFar, -100}, {kFar, kFar}}, true, 0},
            {"Dia", {{-100, kFar}, {-200, kFar}}, true, 0},   {"Dia", {{kFar, kFar}, {-100, kFar}}, true, 1},
            {"Noite", {{-100, kFar}, {kFar, -1}}, true, 1},   {"Dia", {{-100, kFar}, {kFar, kFar}}, false, -1},
        };
        for (const Case& c : cases) {
            SetUp();
            SetPeriod(c.period);
            for (int32_t p = 0; p < 2; ++p)
                for (int32_t f = 0; f < 2; ++f) {
                    const int32_t form = Form(p, f ? "Noite" : "Dia");
                    const double radius = Real(&game::atributo_get_valor_final_de_area_de_coleta, {form});
                    ASSERT_GT(radius, 100);
                    if (!std::isnan(c.reach[p][f])) Place(form, 5000 + radius + c.reach[p][f], 5000);
                }
            if (!c.inView) game::SetGlobal(game::borda_left, 5100);
            const int32_t pickup = Pickup(5000, 5000);
            EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(pickup), m_alarm, 0)), 1);
            Event(&game::obj_coletavel_alarm_0, pickup);
            const std::vector<int32_t> flights = Instances(objects::obj_coletando_auxiliar);
            if (c.collector < 0) {
                EXPECT_TRUE(Exists(pickup)) << c.period;
                EXPECT_TRUE(flights.empty());
                EXPECT_EQ(game::Real(game::GetAt(Instance_FindById(pickup), m_alarm, 0)), 15);
            } else {
                EXPECT_FALSE(Exists(pickup)) << c.period << " " << c.collector;
                ASSERT_EQ(flights.size(), 1u);
                EXPECT_EQ(Get(flights[0], m_player_que_coletou), c.collector);
            }
        }
    });
}

// A flight number that no instance can have (NaN, an infinity, beyond the int range) converts as
// the runtime converts such numbers, to its most negative integer: each collect function answers for
// it as for that id, whatever the number.
TEST_F(Pickups, FlightNumbersBeyondTheIntRangeNameNoFlight)
{
    const double none = -2147483648.0;
    for (CompiledScriptFn fn : {&game::coleta_pontos_bencao, &game::coleta_reis, &game::coleta_comida, &game::coleta_piao,
                                &game::coleta_laco_encantado, &game::coleta_relogio}) {
        const std::string expected = ErrorOf([&] { Fn(fn, {none}); });
        for (const double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e10, -1e10, 2147483648.0})
            EXPECT_EQ(ErrorOf([&] { Fn(fn, {odd}); }), expected) << odd;
    }
}

// Collecting hands the flight the pickup's picture and data and the collector's number; a
// highlighted pickup flies on the highlight layer, any other on the plain one.
TEST_F(Pickups, CollectingHandsTheFlightThePickupsData)
{
    Guard([&] {
        for (const bool highlighted : {true, false}) {
            SCOPED_TRACE(highlighted);
            const int32_t pickup = Pickup(5000, 6000, Arg("CO004"));
            game::SetOn(pickup, m_destacar, highlighted);
            game::SetOn(pickup, m_image_index, 2);
            game::SetOn(pickup, m_image_speed, 0.5);
            std::vector<RValue> carried;
            for (const game::Variable* v : {&m_id_coletavel, &m_nome, &m_tipo, &m_destacar, &m_valor_real, &m_valor_string, &m_raridade,
                                            &m_funcao_coleta, &m_sprite_base, &m_sprite_index})
                carried.push_back(game::GetOn(pickup, *v));
            game::With(Self(), nullptr, pickup, [](CInstance* s, CInstance* o) { game::CallFn(s, o, &game::coletar, {1}); });
            EXPECT_FALSE(Exists(pickup));
            const std::vector<int32_t> flights = Instances(objects::obj_coletando_auxiliar);
            ASSERT_EQ(flights.size(), 1u);
            const int32_t f = flights[0];
            size_t i = 0;
            for (const game::Variable* v : {&m_id_coletavel, &m_nome, &m_tipo, &m_destacar, &m_valor_real, &m_valor_string, &m_raridade,
                                            &m_funcao_coleta, &m_sprite_base, &m_sprite_index})
                EXPECT_TRUE(game::Equal(game::GetOn(f, *v), carried[i++])) << i;
            EXPECT_EQ(Get(f, m_player_que_coletou), 1);
            EXPECT_EQ(Get(f, m_image_index), 2);
            EXPECT_EQ(Get(f, m_image_speed), 0.5);
            EXPECT_EQ(Get(f, m_x), 5000);
            EXPECT_EQ(Get(f, m_y), 6000);
            EXPECT_STREQ(game::Text(Call(m_layer_get_name, {game::GetOn(f, m_layer)})), highlighted ? "Coletando_Destaque" : "Coletando");
            Call(m_instance_destroy, {f});
        }
    });
}

// The collect-function table by the names the content rows give (exactly those: another spelling
// finds nothing). A blessing pickup benefits every player, whoever collected it; a spinning-top
// or clock pickup activates the effect its text names for its collector in the current period.
TEST_F(Pickups, CollectFunctionsByName)
{
    Guard([&] {
        const struct {
            const char* name;
            CompiledScriptFn fn;
        } table[] = {{"PONTOS_BENCAO", &game::coleta_pontos_bencao}, {"REIS", &game::coleta_reis},
                     {"COMIDA", &game::coleta_comida},               {"PIAO", &game::coleta_piao},
                     {"LACO_ENCANTADO", &game::coleta_laco_encantado}, {"RELOGIO", &game::coleta_relogio},
                     {"MAMONA", &game::coleta_mamona},               {"reis", nullptr},
                     {"PIAO ", nullptr}};
        for (const auto& row : table) {
            const RValue method = Fn(&game::coletaveis_get_funcao, {row.name});
            CInstance* bound = nullptr;
            if (row.fn) EXPECT_EQ(game::MethodFunction(method, &bound), row.fn) << row.name;
            else EXPECT_EQ(RValue_Kind(&method), VALUE_UNDEFINED) << row.name;
        }

        game::SetGlobal(m_pontos, Call(m_array_create, {4, 0}));
        const int32_t flight = Make(0, 0, "Coletando", objects::obj_coletando_auxiliar);
        game::SetOn(flight, m_player_que_coletou, 1);
        game::SetOn(flight, m_valor_real, 3);
        Fn(&game::coleta_pontos_bencao, {flight});
        EXPECT_GT(game::Real(game::GetGlobalAt(m_pontos, 0)), 0);
        EXPECT_GT(game::Real(game::GetGlobalAt(m_pontos, 1)), 0);
        game::SetGlobal(m_pontos, Call(m_array_create, {4, 0}));

        SetPeriod("Noite");
        game::SetOn(flight, m_valor_string, "ET000");
        for (CompiledScriptFn fn : {&game::coleta_piao, &game::coleta_relogio}) {
            const int32_t before = Count(objects::obj_efeito_temp);
            Fn(fn, {flight});
            const std::vector<int32_t> effects = Instances(objects::obj_efeito_temp);
            ASSERT_EQ(int32_t(effects.size()), before + 1);
            const int32_t e = effects.back();
            EXPECT_EQ(Get(e, m_player_n), 1);
            EXPECT_STREQ(game::Text(game::GetOn(e, m_periodo_do_dia)), "Noite");
            Call(m_instance_destroy, {e});
        }
        Fn(&game::efeito_temp_limpar_todos);
        SetPeriod("Dia");
        Call(m_instance_destroy, {flight});
    });
}

// The enchanted lasso's arrival sends every collectible on the map to its player: seen or not, of
// either collectible object.
TEST_F(Pickups, LassoPullsEveryCollectible)
{
    Guard([&] {
        const int32_t lasso = Flight(0, 0, 1);
        const int32_t seen = Pickup(5000, 5000), unseen = Pickup(900000, 900000), other = Pickup(5000, 5100, Arg("X1Y1"));
        game::SetGlobal(game::borda_right, 10000);
        game::SetGlobal(game::borda_bottom, 10000);
        Fn(&game::coleta_laco_encantado, {lasso});
        EXPECT_FALSE(Exists(seen) || Exists(unseen) || Exists(other));
        EXPECT_EQ(Count(objects::obj_coletavel), 0);
        std::vector<std::pair<double, double>> at;
        for (int32_t f : Instances(objects::obj_coletando_auxiliar)) {
            EXPECT_EQ(Get(f, m_player_que_coletou), 1);
            if (f != lasso) at.push_back({Get(f, m_x), Get(f, m_y)});
        }
        std::sort(at.begin(), at.end());
        EXPECT_EQ(at, (std::vector<std::pair<double, double>>{{5000, 5000}, {5000, 5100}, {900000, 900000}}));
        // Another lasso arriving in the same step, for the other player, finds none left to send.
        const int32_t flights = Count(objects::obj_coletando_auxiliar);
        Fn(&game::coleta_laco_encantado, {Flight(0, 0, 0)});
        EXPECT_EQ(Count(objects::obj_coletando_auxiliar), flights + 1);
    });
}

// Collecting a plain collectible plays the pickup sound (19); the other-type one makes none.
TEST_F(Pickups, PickupSoundOnlyForThePlainCollectible)
{
    Guard([&] {
        const double cx = game::GetGlobalReal(game::cam_x), cy = game::GetGlobalReal(game::cam_y);
        for (int32_t p = 0; p < 2; ++p) Place(Form(p, "Dia"), cx, cy);  // the sounds' listener
        struct Case {
            Arg row;
            double object;
            bool sound;
        } cases[] = {{Arg("X1Y1"), objects::obj_coletavel_outro_tipo, false}, {Arg("CO000"), objects::obj_coletavel, true}};
        for (const Case& c : cases) {
            Call(m_audio_stop_sound, {int(game::sounds::snd_coletar)});
            const int32_t pickup = Pickup(cx, cy, c.row);
            ASSERT_EQ(Get(pickup, m_object_index), c.object);
            game::With(Self(), nullptr, pickup, [](CInstance* s, CInstance* o) { game::CallFn(s, o, &game::coletar, {0}); });
            EXPECT_FALSE(Exists(pickup));
            EXPECT_EQ(CallReal(m_audio_is_playing, {int(game::sounds::snd_coletar)}) > 0.5, c.sound) << c.object;
        }
        Call(m_audio_stop_sound, {int(game::sounds::snd_coletar)});
    });
}

// "COMIDA" heals the collecting player's character in the current period's form, and no one else.
TEST_F(Pickups, FoodHealsOnlyTheCollector)
{
    Guard([&] {
        std::vector<std::pair<int32_t, RValue>> saved;
        for (int32_t p = 0; p < 2; ++p)
            for (const char* period : {"Dia", "Noite"}) {
                const int32_t form = Form(p, period);
                saved.push_back({form, game::GetOn(form, m_vida_add)});
                Bind(form, m_vida_add);
            }
        struct Case {
            const char* period;
            int32_t player;
        } cases[] = {{"Dia", 1}, {"Noite", 0}, {"Noite", 1}};
        for (const Case& c : cases) {
            SetPeriod(c.period);
            g_seen.clear();
            const int32_t food = Flight(0, 0, c.player);
            game::SetOn(food, m_valor_real, 7);
            Fn(&game::coleta_comida, {food});
            EXPECT_EQ(g_seen, (Seen{{double(Form(c.player, c.period)), 7}})) << c.period << " " << c.player;
        }
        for (const auto& [form, method] : saved) game::SetOn(form, m_vida_add, method);
    });
}

// The castor bean plants one on every enemy but the compartments; a second one gives each enemy
// another plant, which the enemy then names.
TEST_F(Pickups, CastorBeanPlantsEveryEnemyButCompartments)
{
    Guard([&] {
        const int32_t a = Enemy(1000, 1000), b = Enemy(2000, 1000);
        const int32_t box = Make(3000, 1000, "Cenario_Procedural", objects::obj_comp_quebravel);
        for (int round = 1; round <= 2; ++round) {
            Fn(&game::coleta_mamona, {0});
            const std::vector<int32_t> plants = Instances(objects::obj_coletavel_mamona);
            ASSERT_EQ(plants.size(), size_t(2 * round));
            for (int32_t enemy : {a, b}) {
                const int32_t named = Id(game::GetOn(enemy, m_mamona));
                EXPECT_EQ(Get(named, m_inst_inimigo), enemy);
                EXPECT_EQ(std::count_if(plants.begin(), plants.end(), [&](int32_t p) { return Get(p, m_inst_inimigo) == enemy; }), round);
                EXPECT_EQ(*std::max_element(plants.begin(), plants.end(),
                                            [&](int32_t x, int32_t y) { return (Get(x, m_inst_inimigo) == enemy ? x : -1) < (Get(y, m_inst_inimigo) == enemy ? y : -1); }),
                          named);
            }
            for (int32_t p : plants) EXPECT_NE(Get(p, m_inst_inimigo), box);
        }
        Call(m_instance_destroy, {box});
    });
}

// A flight starts backwards and drifts away from its player for 12 steps at 60 per second.
TEST_F(Pickups, FlightDriftsAwayFirst)
{
    Guard([&] {
        Place(Form(0, "Dia"), 10000, 10000);
        const int32_t f = Flight(5000, 10000, 0);
        EXPECT_EQ(Get(f, m_speed), -20);
        for (int step = 1; step <= 12; ++step) {
            Event(&game::obj_coletando_auxiliar_step, f);
            EXPECT_EQ(Get(f, m_speed) < 0, step < 12) << step;
        }
    });
}

// The top speed per second of corrected time: 500 + dist/2 from exactly 2000 px on, 1000 + dist/2
// nearer, where the flight also rides along with its player's motion.
TEST_F(Pickups, FlightTopSpeedByDistance)
{
    Guard([&] {
        const int32_t form = Form(0, "Dia");
        struct Case {
            double dist, speed, dx;
        } cases[] = {{3000, (500 + 1500) * 0.016667, 0}, {2000, (500 + 1000) * 0.016667, 0}, {1999, (1000 + 999.5) * 0.016667, 5}};
        for (const Case& c : cases) {
            Place(form, 10000, 10000);
            game::SetOn(form, m_hspeed, 5);
            const int32_t f = Flight(10000 - c.dist, 10000, 0);
            game::SetOn(f, m_speed, 100000);
            Event(&game::obj_coletando_auxiliar_step, f);
            EXPECT_NEAR(Get(f, m_speed), c.speed, 1e-4) << c.dist;  // speed is kept in single precision
            EXPECT_EQ(Get(f, m_x), 10000 - c.dist + c.dx) << c.dist;
            Call(m_instance_destroy, {f});
        }
    });
}

// A pause stops the whole step: the flight keeps its speed, direction and place and goes on from
// them afterwards. The target is read every step: once the period changes it aims at the
// character's form of the new period.
TEST_F(Pickups, FlightPausesAndAimsAtTheFormOfThePeriod)
{
    Guard([&] {
        Place(Form(0, "Dia"), 10000, 10000);    // straight right of the flight
        Place(Form(0, "Noite"), 10000, 5000);   // up and right, at 45 degrees
        const int32_t f = Flight(5000, 10000, 0);
        const double direction = Get(f, m_direction);
        game::SetGlobal(game::in_pause_any, true);
        for (int step = 0; step < 3; ++step) Event(&game::obj_coletando_auxiliar_step, f);
        EXPECT_EQ(Get(f, m_speed), -20);
        EXPECT_EQ(Get(f, m_direction), direction);
        EXPECT_EQ(Get(f, m_x), 5000);
        game::SetGlobal(game::in_pause_any, false);
        Event(&game::obj_coletando_auxiliar_step, f);
        EXPECT_NEAR(Get(f, m_speed), -20 + 0.0001 * 16667, 1e-4);
        EXPECT_NEAR(Get(f, m_direction), 0 + 20, 1e-4);
        SetPeriod("Noite");
        Event(&game::obj_coletando_auxiliar_step, f);
        EXPECT_NEAR(Get(f, m_direction), 45 + 20, 1e-4);
        SetPeriod("Dia");
    });
}

// Within the last 500 px the flight shrinks to its share of the way left, at twice that with the
// low texture size's double-scale pictures; at 500 px exactly its scale is left as it is.
TEST_F(Pickups, FlightShrinksOverTheLast500)
{
    Guard([&] {
        const int32_t form = Form(0, "Dia");
        struct Case {
            double dist, textureSize, scale;
        } cases[] = {{500, 1, 7}, {499, 1, 0.998}, {250, 1, 0.5}, {499, 0, 1.996}};
        for (const Case& c : cases) {
            Place(form, 10000, 10000);
            const int32_t f = Flight(10000 - c.dist, 10000, 0);
            game::SetGlobal(m_ram_texture_size, c.textureSize);
            game::SetOn(f, m_texture_size_atual, c.textureSize);
            game::SetOn(f, m_image_xscale, 7);
            game::SetOn(f, m_image_yscale, 7);
            Event(&game::obj_coletando_auxiliar_step, f);
            EXPECT_NEAR(Get(f, m_image_xscale), c.scale, 1e-6) << c.dist << " at size " << c.textureSize;
            EXPECT_NEAR(Get(f, m_image_yscale), c.scale, 1e-6) << c.dist << " at size " << c.textureSize;
            Call(m_instance_destroy, {f});
        }
        game::SetGlobal(m_ram_texture_size, 1);
    });
}

// Arrival: the distance before the step below the player's speed plus the flight's new speed plus
// 30; the collect function then runs once with the flight's id and the flight goes.
TEST_F(Pickups, FlightArrivesOnce)
{
    Guard([&] {
        const int32_t form = Form(0, "Dia");
        struct Case {
            double dist, playerSpeed;
            bool arrives;
        } cases[] = {{11, 0, true}, {12, 0, false}, {41, 30, true}, {42, 30, false}};  // its new speed: -20 + 1.6667
        for (const Case& c : cases) {
            g_seen.clear();
            Place(form, 10000, 10000);
            game::SetOn(form, m_speed, c.playerSpeed);
            const int32_t f = Flight(10000 - c.dist, 10000, 0);
            Bind(f, m_funcao_coleta);
            Event(&game::obj_coletando_auxiliar_step, f);
            EXPECT_EQ(Exists(f), !c.arrives) << c.dist;
            const Seen expected = c.arrives ? Seen{{double(f), double(f)}} : Seen{};
            EXPECT_EQ(g_seen, expected) << c.dist;
            if (!c.arrives) Call(m_instance_destroy, {f});
        }
    });
}

// Distances, times and speeds a hair (within the scripts' tolerance) from their thresholds count as
// on them: a pickup that far inside a collect radius is not collected, a flight that far inside 2000
// or 500 px is still far or not shrinking, nor has it arrived; a plant whose appearance time left is
// that far above 0 has appeared; a smoke that slow stands still. Twice the tolerance decides.
TEST_F(Pickups, ThresholdsCompareWithTheScriptsTolerance)
{
    Guard([&] {
        constexpr double kHair = 0.000005, kPast = 0.00002;
        const int32_t form = Form(0, "Dia");
        Place(form, 10000, 10000);
        const double radius = Real(&game::atributo_get_valor_final_de_area_de_coleta, {form});
        for (const double inside : {kHair, kPast}) {
            const int32_t pickup = Pickup(10000, 9000);
            Hooks hooks({{"point_distance", true}});
            hooks(0).answers = {radius - inside};
            Event(&game::obj_coletavel_alarm_0, pickup);
            EXPECT_EQ(Exists(pickup), inside == kHair) << inside;
            for (int32_t f : Instances(objects::obj_coletando_auxiliar)) Call(m_instance_destroy, {f});
            if (Exists(pickup)) Call(m_instance_destroy, {pickup});
        }

        // The player runs right at 5 px a step: the flight rides along within 2000 px, and arrives
        // from its own new speed plus the player's plus 30.
        game::SetOn(form, m_hspeed, 5);
        const double dt = game::GetGlobalReal(game::delta_time_corrigido);
        const double newSpeed = -20 + 0.0001 * dt, reach = Get(form, m_speed) + newSpeed + 30;
        struct Flying {
            double dist;
            double speed, x, scale;  // after the step; speed NaN: not checked
            bool arrives;
        } flights[] = {
            {2000 - kHair, (500 + (2000 - kHair) / 2) / 1000000 * dt, 8000, 7, false},
            {2000 - kPast, (1000 + (2000 - kPast) / 2) / 1000000 * dt, 8005, 7, false},
            {500 - kHair, NAN, 8005, 7, false},
            {500 - kPast, NAN, 8005, (500 - kPast) / 500, false},
            {reach - kHair, NAN, 8005, (reach - kHair) / 500, false},
            {reach - kPast, NAN, 8005, (reach - kPast) / 500, true},
        };
        for (const Flying& c : flights) {
            SCOPED_TRACE(c.dist);
            const int32_t f = Flight(8000, 10000, 0);
            if (!std::isnan(c.speed)) game::SetOn(f, m_speed, 100000);
            game::SetOn(f, m_texture_size_atual, 1);
            game::SetOn(f, m_image_xscale, 7);
            Bind(f, m_funcao_coleta);
            g_seen.clear();
            Hooks hooks({{"point_distance", true}});
            hooks(0).answers = {c.dist};
            Event(&game::obj_coletando_auxiliar_step, f);
            EXPECT_EQ(Exists(f), !c.arrives);
            EXPECT_EQ(g_seen.size(), c.arrives ? 1u : 0u);
            if (c.arrives) continue;
            if (!std::isnan(c.speed)) {
                EXPECT_NEAR(Get(f, m_speed), c.speed, 1e-4);
            }
            EXPECT_EQ(Get(f, m_x), c.x);
            EXPECT_NEAR(Get(f, m_image_xscale), c.scale, 1e-6);
            Call(m_instance_destroy, {f});
        }
        game::SetOn(form, m_hspeed, 0);

        const int32_t enemy = Enemy(1000, 1000);
        for (const double left : {kHair, kPast}) {
            const int32_t plant = Make(1000, 1000, "Ataques", objects::obj_coletavel_mamona);
            game::SetOn(plant, m_inst_inimigo, enemy);
            game::SetOn(plant, m_cooldown, left);
            Event(&game::obj_coletavel_mamona_step, plant);
            EXPECT_EQ(Get(plant, m_cooldown), left == kHair ? kHair : kPast - dt) << left;
            Call(m_instance_destroy, {plant});
        }
        Call(m_instance_destroy, {enemy});

        const int32_t top = Make(1000, 1000, "Ataques", objects::obj_coletavel_piao);
        game::SetOn(top, m_inst_player, form);
        const int32_t smoke = Id(game::GetOn(top, m_inst_fumaca));
        const double last = CallReal(m_sprite_get_number, {game::GetOn(smoke, m_sprite_index)}) - 1;
        for (const double speed : {kHair, kPast}) {
            game::SetOn(smoke, m_image_index, last);
            game::SetOn(smoke, m_image_speed, speed);
            game::SetOn(smoke, m_image_alpha, 1);
            Event(&game::obj_coletavel_piao_fumaca_step, smoke);
            EXPECT_EQ(Get(smoke, m_image_alpha), speed == kHair ? 1 : 0) << speed;
        }
        Call(m_instance_destroy, {top});
    });
}

// The plant grows to full size once 500,000 us of corrected time have passed, whatever the rate
// (frames of whole microseconds), and starts its animation past 30 % of that, past by more than the
// scripts' tolerance: at 16,667 us the ninth step's 150,003 us (0.300006) is not yet past.
TEST_F(Pickups, PlantFullSizeAfterHalfASecond)
{
    Guard([&] {
        const double full = game::GetGlobalReal(m_ram_texture_size) == 0 ? 2 : 1;
        struct Case {
            double frame;
            int steps;  // the first step at or past 500,000 us
        } cases[] = {{33333, 16}, {16667, 30}, {6944, 73}};
        for (const Case& c : cases) {
            game::SetGlobal(game::delta_time_corrigido, c.frame);
            const int32_t enemy = Enemy(1000, 1000);
            const int32_t plant = Make(1000, 1000, "Ataques", objects::obj_coletavel_mamona);
            game::SetOn(plant, m_inst_inimigo, enemy);
            for (int step = 1; step < c.steps; ++step) {
                Event(&game::obj_coletavel_mamona_step, plant);
                EXPECT_EQ(Get(plant, m_image_speed), step * c.frame / 500000 - 0.3 > 1e-05 ? 1 : 0) << c.frame << " step " << step;
            }
            EXPECT_GT(Get(plant, m_cooldown), 0);
            EXPECT_LT(Get(plant, m_image_xscale), full) << c.frame;
            Event(&game::obj_coletavel_mamona_step, plant);
            EXPECT_LE(Get(plant, m_cooldown), 0) << c.frame;
            EXPECT_EQ(Get(plant, m_image_xscale), full) << c.frame;
            Call(m_instance_destroy, {plant});
            Call(m_instance_destroy, {enemy});
        }
    });
}

// From frame 14 the enemy is hidden; on the last frame it is killed outright and the plant goes; a
// plant whose enemy is gone goes at its next step.
TEST_F(Pickups, PlantHidesThenKillsItsEnemy)
{
    Guard([&] {
        const int32_t enemy = Enemy(1000, 1000);
        Bind(enemy, m_vida_sofrer_dano);
        struct Case {
            double frame;  // from the last: frame - 100
            double alpha;
            bool kills;
        } cases[] = {{13.5, 1, false}, {14, 0, false}, {-101.5, 0, false}, {-100, 1, true}};
        for (const Case& c : cases) {
            g_seen.clear();
            game::SetOn(enemy, m_image_alpha, 1);
            const int32_t plant = Make(1000, 1000, "Ataques", objects::obj_coletavel_mamona);
            game::SetOn(plant, m_inst_inimigo, enemy);
            const double last = Get(plant, m_image_number) - 1;
            ASSERT_GT(last, 14);
            game::SetOn(plant, m_image_index, c.frame < 0 ? last + c.frame + 100 : c.frame);
            Event(&game::obj_coletavel_mamona_step, plant);
            EXPECT_EQ(Get(enemy, m_image_alpha), c.alpha) << c.frame;
            EXPECT_EQ(Exists(plant), !c.kills) << c.frame;
            const Seen expected = c.kills ? Seen{{double(enemy), -314159.265359}} : Seen{};
            EXPECT_EQ(g_seen, expected) << c.frame;
            if (!c.kills) Call(m_instance_destroy, {plant});
        }
        const int32_t plant = Make(1000, 1000, "Ataques", objects::obj_coletavel_mamona);
        game::SetOn(plant, m_inst_inimigo, enemy);
        Call(m_instance_destroy, {enemy});
        Event(&game::obj_coletavel_mamona_step, plant);
        EXPECT_FALSE(Exists(plant));
    });
}

// While the smoke shows its first two frames (frame 1 itself included, by the scripts' tolerance) and
// all through the closing puff, the character is drawn in the top's place; otherwise the top.
TEST_F(Pickups, TopDrawsTheCharacterOverTheFirstSmokeFrames)
{
    Guard([&] {
        const int32_t form = Form(0, "Dia");
        const int32_t top = Make(1000, 1000, "Ataques", objects::obj_coletavel_piao);
        game::SetOn(top, m_inst_player, form);
        const int32_t smoke = Id(game::GetOn(top, m_inst_fumaca));
        struct Case {
            double frame;
            bool closing, character;
        } cases[] = {{0, false, true}, {1, false, true}, {1.000005, false, true}, {1.0001, false, false}, {5, false, false}, {5, true, true}};
        for (const Case& c : cases) {
            Hooks hooks({{"draw_self", false}, {"draw_sprite_ext", false}});
            game::SetOn(smoke, m_image_index, c.frame);
            game::SetOn(smoke, m_fim, c.closing);
            Event(&game::obj_coletavel_piao_draw, top);
            std::vector<double> selves;
            for (size_t h : {0u, 1u})
                for (const std::vector<double>& call : hooks(h).calls) selves.push_back(call[0]);
            const std::vector<double> expected = c.character ? std::vector<double>{double(smoke), double(form)}
                                                             : std::vector<double>{double(top), double(smoke)};
            EXPECT_EQ(selves, expected) << c.frame << (c.closing ? " closing" : "");
        }
        Call(m_instance_destroy, {top});
    });
}

// The opening puff stops hidden on its last frame and leaves the top; the closing puff replays
// from its first frame, opaque, and its last frame removes it and its top.
TEST_F(Pickups, SmokeOpensOnceAndTheClosingPuffEndsTheTop)
{
    Guard([&] {
        const int32_t top = Make(1000, 1000, "Ataques", objects::obj_coletavel_piao);
        game::SetOn(top, m_inst_player, Form(0, "Dia"));
        const int32_t smoke = Id(game::GetOn(top, m_inst_fumaca));
        const double last = CallReal(m_sprite_get_number, {game::GetOn(smoke, m_sprite_index)}) - 1;
        ASSERT_GT(last, 1);
        game::SetOn(smoke, m_image_index, last);
        Event(&game::obj_coletavel_piao_fumaca_step, smoke);
        EXPECT_EQ(Get(smoke, m_image_speed), 0);
        EXPECT_EQ(Get(smoke, m_image_alpha), 0);
        ASSERT_TRUE(Exists(smoke) && Exists(top));
        RValue fimStart = game::GetOn(smoke, m_fim_start), ignored;
        VM_CallMethod(Instance_FindById(smoke), nullptr, &ignored, 0, &fimStart, nullptr);
        EXPECT_EQ(Get(smoke, m_image_index), 0);
        EXPECT_EQ(Get(smoke, m_image_speed), 1);
        EXPECT_EQ(Get(smoke, m_image_alpha), 1);
        Event(&game::obj_coletavel_piao_fumaca_step, smoke);
        EXPECT_TRUE(Exists(smoke) && Exists(top));
        game::SetOn(smoke, m_image_index, last);
        Event(&game::obj_coletavel_piao_fumaca_step, smoke);
        EXPECT_FALSE(Exists(smoke));
        EXPECT_FALSE(Exists(top));
    });
}

// An enemy touching the top is knocked back away from it in every step of the contact.
TEST_F(Pickups, TopKnocksBackOnEveryContactStep)
{
    Guard([&] {
        const int32_t top = Make(1000, 1000, "Ataques", objects::obj_coletavel_piao);
        game::SetOn(top, m_inst_player, Form(0, "Dia"));
        const int32_t enemy = Enemy(1100, 1000);
        Bind(enemy, m_afastar_start);
        struct Case {
            double x, y, direction;
        } cases[] = {{1100, 1000, 0}, {1100, 1000, 0}, {1000, 900, 90}, {900, 1000, 180}};
        Seen expected;
        for (const Case& c : cases) {
            game::SetOn(enemy, m_x, c.x);
            game::SetOn(enemy, m_y, c.y);
            Event(&game::obj_coletavel_piao_collision_inimigo, top, enemy);
            expected.push_back({double(enemy), 3000, 0.25, c.direction, 20, 1});
        }
        EXPECT_EQ(g_seen, expected);
        Call(m_instance_destroy, {top});
    });
}


// Holes in the content stop nothing: a flight whose collect function was never given logs "Não
// definido!" on arrival and goes; a row naming no collect function keeps the pickup's default, which
// only logs; a compartment with no collectible to draw opens without a drop.
TEST_F(Pickups, ContentHolesOnlyLog)
{
    Guard([&] {
        // A flight given its picture but no collect function arrives from 600 px, its player running
        // at 700 px a step.
        const int32_t form = Form(0, "Dia");
        Place(form, 10000, 10000);
        game::SetOn(form, m_speed, 700);
        const int32_t bare = Make(9400, 10000, "Coletando", objects::obj_coletando_auxiliar);
        game::SetOn(bare, m_player_que_coletou, 0);
        game::With(Self(), nullptr, bare, [](CInstance* s, CInstance* o) { game::CallFn(s, o, &game::sprite_peleja_init, {"spr_coletavel_00"}); });
        {
            CConsoleCapture console;
            Event(&game::obj_coletando_auxiliar_step, bare);
            EXPECT_FALSE(Exists(bare));
            EXPECT_NE(console.Get().find("N\xC3\xA3o definido!"), std::string::npos) << console.Get();
        }
        Place(form, 10000, 10000);
        const int32_t pickup = Pickup(10000, 10005, Arg("CO001"));  // a row without a collect function
        game::With(Self(), nullptr, pickup, [](CInstance* s, CInstance* o) { game::CallFn(s, o, &game::coletar, {0}); });
        const int32_t f = Instances(objects::obj_coletando_auxiliar).back();
        CConsoleCapture console;
        Event(&game::obj_coletando_auxiliar_step, f);
        EXPECT_FALSE(Exists(f));
        EXPECT_NE(console.Get().find("Coleta padr\xC3\xA3o: Item coletado!"), std::string::npos) << console.Get();

        const int32_t box = Make(3000, 1000, "Cenario_Procedural", objects::obj_comp_quebravel);
        game::SetOn(box, m_meus_coletaveis, Call(m_array_create, {0}));
        EXPECT_FALSE(game::Truthy(game::map::CallMethodValue(Self(), nullptr, game::GetOn(box, m_vida_sofrer_dano), {5})));
        EXPECT_TRUE(game::Truthy(game::GetOn(box, m_aberto)));
        EXPECT_EQ(Count(objects::obj_coletavel), 0);
        Call(m_instance_destroy, {box});
    });
}

}  // namespace
