// Whole frames of the game on its stand-in data file, in this process, in a save area of its own.
//
//   BM_Playthrough (the default): the play-through's recording (tests/game/playthrough.txt) played
//     from the boot video on the null device, stepped clock, every frame the recording asks for:
//     the whole run's wall time, and each room's mean and worst frame in ms (a line per room on
//     stderr, in the order first entered). Target: the whole run 20 s or less.
//   BM_CampFrame (`bench_game_frames camp`): a frame of the camp as scenario `camp` sets it up
//     (every prop, the four characters, the HUD, a 2560 x 1440 view) drawn on the offscreen GL device
//     (llvmpipe when there is no GPU), waited for by reading a pixel back. Target: 16.7 ms or less.
//     A software renderer shades on threads of its own, whose time the wall clock shows only in
//     part and a loaded machine stretches: `cpu_ms` is the process's CPU time per frame, every
//     thread counted.
//   BM_CampFrameNull (`bench_game_frames campnull`): the same frame on the null device, the
//     runner's own cost; its counters say what the frame asks of the device: draws, render-target
//     binds, clears, textures created and texture binds per frame.
//   Fill (`bench_game_frames fill [scenario [recording]]`, not timed): where the frame's pixels go.
//     On the null device with its fill accounting, the play-through's recording (or the named
//     scenario for 600 frames, with the recording when given) is played; for each room entered, its 60th frame's passes are printed (one
//     line per run of work into one target: its size, draws, clears, copies, pixels drawn, cleared
//     and copied, full-screen draws), then every room's mean pixels per frame.
// They need different devices, and the game starts once per process: one program, four modes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "game/core/Contract.h"
#include "game/core/Settings.h"
#include "game/scenarios/Scenarios.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/room/RoomTable.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

game::Builtin f_draw_getpixel("draw_getpixel");

// The frame count the recording's source asks for ("frames N"); 0 when it names none.
long long RecordingFrames()
{
    std::ifstream in(KZ_PLAYTHROUGH_TXT);
    std::string line;
    long long frames = 0;
    while (std::getline(in, line))
        if (std::sscanf(line.c_str(), "frames %lld", &frames) == 1) break;
    return frames;
}

struct RoomFrames {
    int order = 0;
    long long frames = 0;
    double totalMs = 0, worstMs = 0;
};

void BM_Playthrough(benchmark::State& state)
{
    const long long frames = RecordingFrames();
    if (frames <= 0) return state.SkipWithError("the recording names no frame count");
    game::Settings_Load();
    if (!benchgame::Start({"-fixedstep", "-playback", KZ_PLAYTHROUGH_REC, "-frames", std::to_string(frames)}))
        return state.SkipWithError("the game did not start");
    std::map<int32_t, RoomFrames> rooms;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        while (Run_IsRunning()) {
            const int32_t room = Run_GetCurrentRoomIndex();
            const Clock::time_point t0 = Clock::now();
            Run_MainLoopIteration();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            RoomFrames& r = rooms[room];
            if (r.frames == 0) r.order = int(rooms.size());
            ++r.frames;
            r.totalMs += ms;
            r.worstMs = std::max(r.worstMs, ms);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::vector<std::pair<int32_t, RoomFrames>> order(rooms.begin(), rooms.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    long long total = 0;
    for (const auto& [room, r] : order) {
        const char* name = Room_GetName(room);
        std::fprintf(stderr, "room %3d %-28s %6lld frames  mean %7.3f ms  worst %8.3f ms\n", int(room), name ? name : "?", r.frames,
                     r.totalMs / double(r.frames), r.worstMs);
        total += r.frames;
    }
    state.counters["frames"] = double(total);
    state.counters["rooms"] = double(order.size());
}

// The camp scenario's set-up once its room has started (after room 0, whose boot it stops).
void CampSetUp()
{
    game::Scenario_StopBoot();
    game::Scenario_Find("camp")->setUp();
}

// Starts the game in the camp as scenario `camp` leaves it, the avatar placed; `extra` switches
// choose the device. False (the benchmark told) when it did not start.
bool StartInTheCamp(benchmark::State& state, const std::vector<std::string>& extra)
{
    const game::Scenario* camp = game::Scenario_Find("camp");
    if (!camp || !camp->room) {
        state.SkipWithError("no camp scenario");
        return false;
    }
    RunStartOptions start;
    start.afterStartRoom = &CampSetUp;
    start.startRoomThroughFirst = true;
    start.keepStartRoom = true;
    Run_SetStartOptions(start);
    game::Settings_Load();
    std::vector<std::string> args = {"-fixedstep", "-startroom", camp->room};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!benchgame::Start(args)) {
        state.SkipWithError("the game did not start");
        return false;
    }
    // The scenario goes to the camp a frame after its set-up and places the avatar two frames later.
    for (int i = 0; i < 30; ++i) Run_MainLoopIteration();
    return true;
}

// The fill report (see the top): the passes of one frame, then the rooms' means.
struct RoomFill {
    int order = 0;
    long long frames = 0;
    double drawn = 0, cleared = 0, copied = 0;
};

int FillReport(const char* scenarioName, const char* recording)
{
    game::Settings_Load();
    std::vector<std::string> args = {"-fixedstep"};
    if (scenarioName) {
        const game::Scenario* scenario = game::Scenario_Find(scenarioName);
        if (!scenario) {
            std::fprintf(stderr, "no scenario %s\n", scenarioName);
            return 1;
        }
        static const game::Scenario* s_scenario = scenario;
        RunStartOptions start;
        start.afterStartRoom = [] {
            game::Scenario_StopBoot();
            if (s_scenario->setUp) s_scenario->setUp();
        };
        if (scenario->room) {
            start.startRoomThroughFirst = true;
            start.keepStartRoom = true;
            args.insert(args.end(), {"-startroom", scenario->room});
        }
        Run_SetStartOptions(start);
        args.insert(args.end(), {"-frames", "600"});
        if (recording) args.insert(args.end(), {"-playback", recording});
    } else {
        args.insert(args.end(), {"-playback", KZ_PLAYTHROUGH_REC, "-frames", std::to_string(RecordingFrames())});
    }
    if (!benchgame::Start(args)) return 1;
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    if (!device) return 1;
    device->SetCountFill(true);
    std::map<int32_t, RoomFill> rooms;
    long long frame = 0;
    while (Run_IsRunning()) {
        device->TakePasses();
        const bool keep = rooms[Run_GetCurrentRoomIndex()].frames == 59;
        device->SetKeepDraws(keep);
        device->ClearDraws();
        Run_MainLoopIteration();
        ++frame;
        const int32_t room = Run_GetCurrentRoomIndex();
        const std::vector<GpuNullPass> passes = device->TakePasses();
        RoomFill& r = rooms[room];
        if (r.frames == 0) r.order = int(rooms.size());
        if (++r.frames == 60) {
            benchgame::PrintPasses(room, frame, passes);
            if (keep) benchgame::PrintLargeDraws(device->Draws());
        }
        for (const GpuNullPass& p : passes) {
            r.drawn += p.drawnPixels;
            r.cleared += p.clearedPixels;
            r.copied += p.copiedPixels;
        }
    }
    std::vector<std::pair<int32_t, RoomFill>> order(rooms.begin(), rooms.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    std::printf("mean per frame (Mpx):\n");
    for (const auto& [room, r] : order) {
        if (r.frames == 0) continue;
        const char* name = Room_GetName(room);
        const double n = double(r.frames) * 1e6;
        std::printf("  room %3d %-28s %6lld frames  drawn %6.2f  cleared %5.2f  copied %5.2f\n", int(room), name ? name : "?",
                    r.frames, r.drawn / n, r.cleared / n, r.copied / n);
    }
    return 0;
}

void BM_CampFrame(benchmark::State& state)
{
    // A last frame to keep makes the headless run draw on the GL device instead of the null one.
    const std::string last = (fs::temp_directory_path() / ("bench_game_frames_camp_" + std::to_string(getpid()) + ".png")).string();
    if (!StartInTheCamp(state, {"-lastframe", last})) return;
    auto frame = [] {
        Run_MainLoopIteration();
        return game::CallReal(benchgame::Self(), nullptr, f_draw_getpixel, {0, 0});
    };
    const std::clock_t cpu0 = std::clock();
    for (auto _ : state) benchmark::DoNotOptimize(frame());
    const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    std::remove(last.c_str());
}

void BM_CampFrameNull(benchmark::State& state)
{
    if (!StartInTheCamp(state, {})) return;
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    if (!device) return state.SkipWithError("the headless run has no null device");
    device->ResetCalls();
    for (auto _ : state) Run_MainLoopIteration();
    auto perFrame = [&](EGpuCall c) { return benchmark::Counter(double(device->Calls(c)), benchmark::Counter::kAvgIterations); };
    state.counters["draws"] = perFrame(EGpuCall::Draw);
    state.counters["targets"] = perFrame(EGpuCall::SetRenderTargets);
    state.counters["clears"] = perFrame(EGpuCall::ClearRenderTarget);
    state.counters["textures_made"] = perFrame(EGpuCall::CreateTexture);
    state.counters["texture_binds"] = perFrame(EGpuCall::SetPSShaderView);
}

}  // namespace

int main(int argc, char** argv)
{
    if (benchgame::TakeMode(argc, argv, "fill")) {
        benchgame::OwnHome home("bench_game_frames");
        return FillReport(argc > 1 ? argv[1] : nullptr, argc > 2 ? argv[2] : nullptr);
    }
    const bool camp = benchgame::TakeMode(argc, argv, "camp");
    const bool campNull = !camp && benchgame::TakeMode(argc, argv, "campnull");
    benchgame::OwnHome home("bench_game_frames");
    if (camp) benchmark::RegisterBenchmark("BM_CampFrame", BM_CampFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
    else if (campNull) benchmark::RegisterBenchmark("BM_CampFrameNull", BM_CampFrameNull)->Unit(benchmark::kMillisecond);
    else benchmark::RegisterBenchmark("BM_Playthrough", BM_Playthrough)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
