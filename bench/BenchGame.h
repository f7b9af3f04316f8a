// Shared by the benchmarks of the game's units: the game started once per program on the stand-in
// data file the build made (KZ_GAME_DATA), headless, without audio or pacing, and the running room's
// first instance standing for the calling unit's self.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/Game.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/room/Room_Class.h"
#include "runner/room/RoomTable.h"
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

// The game's settings and saves go to a folder of this process's own (named after the program),
// removed when it goes: a benchmark never writes into the user's home.
struct OwnHome {
    std::filesystem::path dir;
    explicit OwnHome(const std::string& program)
        : dir(std::filesystem::temp_directory_path() / (program + "_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(dir);
        setenv("HOME", dir.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    ~OwnHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
};

// A program of two modes takes its mode as its first argument (`bench_x gl`): true, and the word
// removed from the arguments Google Benchmark reads, when the first argument is `mode`.
inline bool TakeMode(int& argc, char**& argv, const char* mode)
{
    if (argc < 2 || std::strcmp(argv[1], mode) != 0) return false;
    argv[1] = argv[0];
    ++argv;
    --argc;
    return true;
}

// The fill report of one frame on the null device with its fill count on: its passes (a run of work
// into one target each), then its draws of 0.1 Mpx or more.
inline void PrintPasses(int32_t room, long long frame, const std::vector<GpuNullPass>& passes)
{
    const char* name = Room_GetName(room);
    std::printf("room %d %s, frame %lld:\n", int(room), name ? name : "?", frame);
    double total = 0;
    for (const GpuNullPass& p : passes) {
        std::printf("  %4u x %-4u %s draws %4u (full %u)  clears %u  copies %u  drawn %6.2f Mpx  cleared %5.2f  copied %5.2f\n",
                    p.width, p.height, p.backBuffer ? "back buffer" : "surface    ", p.draws, p.fullDraws, p.clears, p.copies,
                    p.drawnPixels / 1e6, p.clearedPixels / 1e6, p.copiedPixels / 1e6);
        total += p.drawnPixels + p.clearedPixels + p.copiedPixels;
    }
    std::printf("  total %.2f Mpx\n", total / 1e6);
}

// The frame's draws covering 0.1 Mpx or more, in order: what fills the passes above.
inline void PrintLargeDraws(const std::vector<GpuNullDrawRecord>& draws)
{
    for (size_t i = 0; i < draws.size(); ++i)
        if (draws[i].pixels >= 1e5)
            std::printf("    draw %3zu: %6.2f Mpx, %5u vertices, texture %u x %u\n", i, draws[i].pixels / 1e6, draws[i].vertexCount,
                        draws[i].view0Width, draws[i].view0Height);
}

}  // namespace benchgame
