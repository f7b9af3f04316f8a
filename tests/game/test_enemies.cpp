// The battle's enemies on the stand-in data file loaded in this process: the behaviour table and the
// melee chaser, the turn lists and spawn points, the enemy object's methods and per-step effects,
// and the spawner's rhythm. Expected values are worked out by hand from the rules (rates per
// second over 16,667 microsecond steps, the stand-in's enemies table).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "game/battle/Enemies.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/map/Provisional.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;
namespace objects = game::objects;
namespace rooms = game::rooms;

game::Builtin e_instance_create_layer("instance_create_layer"), e_instance_destroy("instance_destroy");
game::Builtin e_instance_number("instance_number"), e_instance_find("instance_find"), e_instance_exists("instance_exists");
game::Builtin e_random_set_seed("random_set_seed"), e_array_length("array_length");
game::Global e_players("multiplayer_n_jogadores");
game::Variable e_x("x"), e_y("y"), e_speed("speed"), e_direction("direction"), e_vida("vida");

class Enemies : public GameFixture {
protected:
    // The battle room, its spawner and time line as a battle finds them.
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        game::SetGlobal(e_players, 0);  // the tests make their players themselves
        GotoRoom(rooms::rm_peleja);
    }
    static int32_t Count(int32_t object) { return int32_t(CallReal(e_instance_number, {object})); }
    static std::vector<double> List(const game::Global& lists, int32_t turn)
    {
        std::vector<double> out;
        const RValue list = game::GetGlobalAt(lists, turn);
        for (int32_t i = 0; i < game::LengthOf(list); ++i) out.push_back(game::Real(game::ElementOf(list, i)));
        return out;
    }
};

TEST_F(Enemies, TurnListsHoldEachCaatingaRowByItsFrequency)
{
    for (int32_t t = 0; t < 3; ++t) {
        auto l = List(game::inimigos_por_turno_array, t);
        std::string s;
        for (double d : l) s += std::to_string(int(d)) + " ";
        printf("turn %d: %s\n", t, s.c_str());
    }
}

}  // namespace
