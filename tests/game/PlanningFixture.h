// The planning room (room 6) entered afresh for each test: turn 1, empty hand and offer, a
// difficulty that multiplies by 1, player 0 on the mouse layout, one 60 Hz step per frame.
#pragma once

#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "game/planning/Planning.h"
#include "tests/game/GameFixture.h"

inline const game::Builtin planning_fixture_instance_destroy("instance_destroy");
inline const game::Global planning_fixture_ram_texture_size("ram_texture_size");

class PlanningRoomFixture : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
        StartGame();
        if (HasFatalFailure()) return;
        PrepareProgression();
    }
    // The globals the screen reads, set before the room is entered.
    static void PreparePlanningGlobals()
    {
        game::SetGlobal(game::delta_time_corrigido, 16667);  // microseconds
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(planning_fixture_ram_texture_size, 1);
        game::SetGlobal(game::player_interacted, 0);
        game::SetGlobal(game::is_mobile_device, false);
        // The cards' price reads the turn and the difficulty's effects (a multiplier of 1).
        game::SetGlobal(game::dificuldade_atual, 0);
        game::SetGlobal(game::dificuldades_efeitos, Call(fixture_array_create, {1, Call(fixture_array_create, {4, 1})}));
        game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
        game::SetGlobalAt(game::cartas_em_maos, 0, Call(fixture_array_create, {0}));
        game::SetGlobalAt(game::cartas_ofertadas_no_planejamento, 0, Call(fixture_array_create, {0}));
        Fn(&game::input_player_set, {0, 10});
    }
    // Input cleared, then the room entered.
    static void EnterPlanningRoom()
    {
        IO_Clear();
        IO_Update();
        // The controller is persistent: the last test's goes first, as the battle room removes it.
        Call(planning_fixture_instance_destroy, {int(game::planning::kController)});
        GotoRoom(game::rooms::rm_planejamento);
    }
    void TearDown() override { IO_Clear(); }
};
