// The shell pieces inside a running game, started the way the executable starts it: a script's
// zip_unzip_async ends in exactly one asynchronous save/load event (other event 72) performed by the
// main loop, and the asset tag built-ins answer from the data file's TAGS chunk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/ConsoleCapture.h"
#include "runner/file/FileResolve.h"
#include "runner/function/Function_Zip.h"
#include "runner/platform/JobManager.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "tests/file/ZipFixture.h"
#include "tools/datawin/GameJson.h"

namespace fs = std::filesystem;

namespace {

std::string WriteGame(const fs::path& dir, const std::string& json) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, KZ_TEST_BINARY_DIR, bytes, error)) {
        ADD_FAILURE() << error;
        return std::string();
    }
    const std::string path = (dir / "game.win").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Lines equal to `line` (with its line break) in what the consoles printed.
int Count(const CConsoleCapture& cap, const std::string& line) {
    const std::string text = "\n" + cap.Get();
    int n = 0;
    for (size_t at = text.find("\n" + line); at != std::string::npos; at = text.find("\n" + line, at + 1)) ++n;
    return n;
}

TEST(ShellInAGame, ZipUnzipAsyncEndsInOneAsyncEventAndTagsAnswer) {
    const fs::path dir = fs::path(KZ_TEST_BINARY_DIR) / ("shell_game_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    ASSERT_TRUE(WriteTestZip((dir / "pack.zip").string(), {{"a.txt", "A"}, {"sub/b.txt", "BB"}}));
    // Create: start the extraction, tag the object, print whether it has the tag. Event 72: print
    // once per delivery.
    const std::string path = WriteGame(dir, R"({
      "name": "shellgame",
      "objects": [{"name": "obj_z", "events": [
        {"type": "create", "asm": [
          "push.s \"out\"", "conv.s.v", "push.s \"pack.zip\"", "conv.s.v",
          "call.i zip_unzip_async/2", "pop.v.v self.req",
          "push.s \"hot\"", "conv.s.v", "push.s \"obj_z\"", "conv.s.v", "call.i asset_add_tags/2", "popz.v",
          "push.s \"hot\"", "conv.s.v", "push.s \"obj_z\"", "conv.s.v", "call.i asset_has_tags/2",
          "call.i show_debug_message/1", "popz.v"]},
        {"type": "other", "subtype": 72, "asm": [
          "push.s \"zip event\"", "conv.s.v", "call.i show_debug_message/1", "popz.v"]}]}],
      "rooms": [{"name": "rm_only", "instances": [{"object": "obj_z", "x": 0, "y": 0}]}]
    })");
    ASSERT_FALSE(path.empty());
    CConsoleCapture cap;
    std::vector<std::string> args = {"-game", path};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    File_SetRoots(dir.string().c_str(), (dir / "save").string().c_str());
    Runner_Init();
    ASSERT_TRUE(Run_IsRunning());
    EXPECT_EQ(Count(cap, "1\n"), 1) << "asset_has_tags after asset_add_tags";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Count(cap, "zip event\n") == 0 && std::chrono::steady_clock::now() < limit) {
        Run_MainLoopIteration();
        // The frame's idle time, which frame pacing (off here) would give the main-thread jobs.
        JobManager_Global().TimingWait(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int k = 0; k < 5; ++k) Run_MainLoopIteration();  // no second event follows
    EXPECT_EQ(Count(cap, "zip event\n"), 1);
    if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
    File_SetRoots(nullptr, nullptr);
    EXPECT_TRUE(fs::exists(dir / "save" / "out" / "a.txt"));
    EXPECT_TRUE(fs::exists(dir / "save" / "out" / "sub" / "b.txt"));
}

}  // namespace
