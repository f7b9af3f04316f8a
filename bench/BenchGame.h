// Shared by the benchmarks of the game's units: the game started once per program on the stand-in
// data file the build made (KZ_GAME_DATA), headless, without audio or pacing, and the running room's
// first instance standing for the calling unit's self.
#pragma once
#include <string>
#include <vector>

#include "game/core/Game.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace benchgame {

// Starts the game on the first call, with `extra` switches after the common ones (later calls
// change nothing); false when it did not start.
inline bool Start(const std::vector<std::string>& extra = {})
{
    static const bool started = [&] {
        game::Game_RegisterLink();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-noaudio"};
        args.insert(args.end(), extra.begin(), extra.end());
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return false;
        Runner_Init();
        return true;
    }();
    return started;
}

inline CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

}  // namespace benchgame
