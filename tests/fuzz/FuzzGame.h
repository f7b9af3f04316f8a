// Shared by the fuzz targets of the game's units: the game started once per process on the stand-in
// data file the build made (KZ_GAME_DIR), headless, without audio or pacing, and ended with the
// process as a runner's is; the running room's first instance stands for the calling unit's self.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/Game.h"
#include "host/system/QuitSignal.h"
#include "runner/gc/GC.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace fuzzgame {

inline void Start()
{
    game::Game_RegisterLink();
    std::vector<std::string> args = {"-game", std::string(KZ_GAME_DIR) + "/data.win", "-headless", "-noaudio"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (Runner_PreInit()) Runner_Init();
    // The runner takes SIGALRM (with SIGINT and SIGTERM) for its quit request, and libFuzzer leaves
    // a handler the program installed alone: its per-input timeout would never fire, and a hang
    // would run on unreported. The harness gives the signals back before libFuzzer sets its own.
    QuitSignal_Uninstall();
    std::atexit([] {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
    });
}

// A headless start that runs no frames leaves the collector off for good (GC_CollectAll returns at
// once): a target that makes script objects collects through this between its inputs, as the
// frames of a running game would.
inline void Collect()
{
    const bool headless = g_GC.headless;
    g_GC.headless = false;
    GC_CollectAll();
    g_GC.headless = headless;
}

inline CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

}  // namespace fuzzgame
