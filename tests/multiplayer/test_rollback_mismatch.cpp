// A sync test of a game that is not deterministic: its managed instance copies a counter kept
// outside the saved state, which grows again each time a frame is re-simulated. The first mismatch
// prints the checksum line, both states' dumps and their diff exactly as golden/sync_mismatch.out
// holds them (KZ_UPDATE_EXPECTED=1 rewrites it); the session runs on and reports every later frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "multiplayer/RollbackGame.h"
#include "runner/multiplayer/RollbackSession.h"

namespace rollback_mismatch_test {

using namespace rollback_game;

int32_t g_counter = 0;  // outside every saved state

// Step of obj_counter: count = ++counter.
void OnCount(CInstance* self, CInstance*)
{
    RValue v = Real(++g_counter);
    self->AddValue("count", &v, 0);
}

CompiledFunctionEntry g_units[] = {{"on_count", (void*)&OnCount, nullptr}};
void CompiledCodeLink_Fill(CompiledCodeLink* link) { FillUnits(link, g_units); }

// Room rm_count: one managed obj_counter (100001 at (10, 20)).
class RollbackMismatch : public RollbackGame {
protected:
    std::string MakeGame() override
    {
        g_counter = 0;
        kztools::CGame game;
        AddCode(game, {"on_count"});
        kztools::SObject counter;
        counter.name = "obj_counter";
        counter.managed = true;
        counter.events = {GameEvent(3, 0, 0)};
        game.objects = {counter};
        kztools::SRoom room;
        room.name = "rm_count";
        room.width = 64;
        room.height = 64;
        room.instances = {Placed(0, 100001, 10, 20)};
        game.rooms = {room};
        return WriteGameFile(game, "rollback_mismatch");
    }
    CompiledCodeLinkFillFn LinkFill() override { return &CompiledCodeLink_Fill; }
    void TearDown() override
    {
        builtin_call::Call("rollback_leave_game", {});
        if (Run_GetFrameCallback()) Run_MainLoopIteration();
        Rollback_GetState() = RollbackSessionState();
        Random_SetSeedReadOnly(false);
        RollbackGame::TearDown();
    }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(RollbackMismatch, FirstMismatchPrintsChecksumDumpsAndDiffThenRunsOn)
{
    builtin_call::Call("rollback_create_game", {1});
    // The first frame step starts the game and runs frame 0, which is not run again; the second
    // runs frame 1 twice, and the state after it (frame 2) mismatches.
    std::string printed;
    {
        CConsoleCapture console;
        testing::internal::CaptureStderr();
        Run_MainLoopIteration();
        Run_MainLoopIteration();
        const std::string err = testing::internal::GetCapturedStderr();
        printed = console.Get() + "-- error stream --\n" + err;
    }
    const std::string golden = std::string(KZ_SOURCE_DIR) + "/tests/multiplayer/golden/sync_mismatch.out";
    if (const char* u = std::getenv("KZ_UPDATE_EXPECTED"); u && std::string(u) == "1")
        std::ofstream(golden, std::ios::binary) << printed;
    EXPECT_EQ(printed, ReadFile(golden));

    // The session goes on, and every further frame mismatches the same way.
    testing::internal::CaptureStderr();
    for (int k = 0; k < 5; ++k) Run_MainLoopIteration();
    const std::string later = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Rollback_GetState().running);
    EXPECT_EQ(Rollback_GetState().currentFrame, 7);
    for (int frame = 3; frame <= 7; ++frame)
        EXPECT_NE(later.find("Checksum for frame " + std::to_string(frame) + " does not match saved"), std::string::npos)
            << later;
}

}  // namespace rollback_mismatch_test
