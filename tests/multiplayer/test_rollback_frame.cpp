// The rollback frame step on a small game whose events run hooks set by each test: what the step
// and draw events may do while a session runs, a room change inside a frame, the time-sync wait
// and a session without a local player.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "multiplayer/RollbackGame.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/platform/Timing.h"
#include "runner/variable/Variable_Hooks.h"

namespace rollback_frame_test {

using namespace rollback_game;
using builtin_call::Call;
using builtin_call::HasError;

// What the events of obj_hook do in the running test, and how often each ran.
std::function<void(CInstance*)> g_onStep, g_onDraw;
int g_steps = 0, g_draws = 0;
std::vector<bool> g_firstStarts;  // first_start of each rollback start event, per instance

void OnStep(CInstance* self, CInstance*)
{
    ++g_steps;
    if (g_onStep) g_onStep(self);
}
void OnDraw(CInstance* self, CInstance*)
{
    ++g_draws;
    if (g_onDraw) g_onDraw(self);
}
void OnStart(CInstance*, CInstance*)
{
    KZObjectBase* param = Variable_BuiltIn_Hooks().rollbackEventParam();
    RValue* first = param ? Get(param, "first_start") : nullptr;
    g_firstStarts.push_back(first && RValue_AsReal(first) != 0);
}

CompiledFunctionEntry g_units[] = {
    {"on_step", (void*)&OnStep, nullptr}, {"on_draw", (void*)&OnDraw, nullptr}, {"on_start", (void*)&OnStart, nullptr}};
void CompiledCodeLink_Fill(CompiledCodeLink* link) { FillUnits(link, g_units); }

constexpr int32_t kHook = 0, kPiece = 1;
constexpr int32_t kRoomA = 0, kRoomB = 1;

// obj_hook (managed: step, draw and rollback start events run the hooks) and obj_piece (managed,
// no events). Rooms rm_a (one obj_hook, 100001) and rm_b (empty), each with an "Instances" layer.
class RollbackFrame : public RollbackGame {
protected:
    std::string MakeGame() override
    {
        g_onStep = g_onDraw = nullptr;
        g_steps = g_draws = 0;
        g_firstStarts.clear();
        kztools::CGame game;
        AddCode(game, {"on_step", "on_draw", "on_start"});
        kztools::SObject hook, piece;
        hook.name = "obj_hook";
        hook.managed = true;
        hook.events = {GameEvent(3, 0, 0), GameEvent(8, 0, 1), GameEvent(7, 77, 2)};
        piece.name = "obj_piece";
        piece.managed = true;
        game.objects = {hook, piece};
        kztools::SLayer layer;
        layer.name = "Instances";
        kztools::SRoom a, b;
        a.name = "rm_a";
        b.name = "rm_b";
        a.instances = {Placed(kHook, 100001, 0, 0)};
        layer.instances = {100001};
        a.layers = {layer};
        layer.instances.clear();
        b.layers = {layer};
        game.rooms = {a, b};
        return WriteGameFile(game, "rollback_frame");
    }
    CompiledCodeLinkFillFn LinkFill() override { return &CompiledCodeLink_Fill; }
    void TearDown() override
    {
        g_onStep = g_onDraw = nullptr;
        Call("rollback_leave_game", {});
        if (Run_GetFrameCallback()) Run_MainLoopIteration();
        Rollback_GetState() = RollbackSessionState();
        Random_SetSeedReadOnly(false);
        RollbackGame::TearDown();
    }
    // A single-player session, running after its first frame step.
    void StartSinglePlayer()
    {
        Call("rollback_create_game", {1, 0});
        Run_MainLoopIteration();
        ASSERT_TRUE(Rollback_GetState().running);
    }
};

TEST_F(RollbackFrame, DrawRefusesManagedChangesAndStepKeepsTheSeed)
{
    StartSinglePlayer();
    // The simulated step may not reseed the game's generator; drawing, apart from it, may.
    g_onStep = [](CInstance*) { Call("random_set_seed", {5}); };
    Run_MainLoopIteration();
    EXPECT_TRUE(HasError("The random number seed is set to be read-only"));
    builtin_call::Errors().clear();
    g_onStep = nullptr;
    g_onDraw = [](CInstance*) { Call("random_set_seed", {5}); };
    Run_MainLoopIteration();
    EXPECT_FALSE(HasError("read-only"));
    // A managed instance made while drawing is refused with the draw event's reason.
    g_onDraw = [](CInstance*) { Call("instance_create_depth", {0, 0, 0, kPiece}); };
    Run_MainLoopIteration();
    EXPECT_TRUE(HasError("Unable to create managed object during draw or destroy event and before the rollback start "
                         "event. Managed object can't be changed during the draw event"));
}

TEST_F(RollbackFrame, RoomChangeInAStepSwitchesWithinTheFrame)
{
    Call("rollback_define_player", {kPiece});
    StartSinglePlayer();
    ASSERT_EQ(g_firstStarts, std::vector<bool>{true});
    const int64_t frame = Rollback_GetState().currentFrame;
    g_onStep = [](CInstance*) { Call("room_goto", {kRoomB}); };
    Run_MainLoopIteration();
    // In the same frame: the new room, its player object, and the start event again (no longer the
    // first), which reaches the player object made there.
    EXPECT_EQ(Run_GetCurrentRoomIndex(), kRoomB);
    EXPECT_EQ(Rollback_GetState().currentFrame, frame + 1);
    CInstance* player = Instance_FindById(Rollback_GetState().players[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->object_index, kPiece);
    KZObjectBase* param = Variable_BuiltIn_Hooks().rollbackEventParam();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(RValue_AsReal(Get(param, "first_start")), 0);
}

TEST_F(RollbackFrame, TimeSyncWaitHoldsUpdateAndDraw)
{
    StartSinglePlayer();
    const int64_t frame = Rollback_GetState().currentFrame;
    const int steps = g_steps, draws = g_draws;
    Rollback_GetState().timeSyncDeadline = Timing_GetMicroseconds() + 60 * 1000000LL;
    for (int k = 0; k < 3; ++k) Run_MainLoopIteration();
    EXPECT_EQ(g_steps, steps);
    EXPECT_EQ(g_draws, draws);
    EXPECT_EQ(Rollback_GetState().currentFrame, frame);
    // Once the deadline has passed the frames run again, and the deadline is cleared.
    Rollback_GetState().timeSyncDeadline = Timing_GetMicroseconds() - 1;
    Run_MainLoopIteration();
    EXPECT_EQ(g_steps, steps + 1);
    EXPECT_EQ(g_draws, draws + 1);
    EXPECT_EQ(Rollback_GetState().currentFrame, frame + 1);
    EXPECT_EQ(Rollback_GetState().timeSyncDeadline, 0);
}

TEST_F(RollbackFrame, NoLocalPlayerStillSimulates)
{
    StartSinglePlayer();
    Rollback_GetState().localPlayerId = -1;
    const int64_t frame = Rollback_GetState().currentFrame;
    const int steps = g_steps;
    for (int k = 0; k < 4; ++k) Run_MainLoopIteration();
    EXPECT_EQ(Rollback_GetState().currentFrame, frame + 4);
    EXPECT_EQ(g_steps, steps + 4);
}

}  // namespace rollback_frame_test
