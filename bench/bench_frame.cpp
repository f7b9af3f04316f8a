// The update pass: Run_Update over a room of N instances spread over M objects whose begin step,
// step and end step are empty compiled units (optionally with 3 alarm events), reported per
// instance per frame; the whole frame (update, the draw passes through the null device, present);
// create/destroy churn; and a room switch with 5k placed instances.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

void Empty(CInstance*, CInstance*) {}
CompiledFunctionEntry g_units[] = {{"u0", (void*)&Empty, nullptr}};
void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = 1;
    link->units = g_units;
    link->variables = noVars;
    link->functions = noFns;
}

// A game of `objects` objects with empty step events (and alarms 0-2 when asked), one room with
// `instances` placed instances, and a second room with the same instances (room-switch benchmark).
void StartGame(int instances, int objects, bool alarms, bool twoRooms, bool drawEvents = false)
{
    kztools::CGame game;
    kztools::SCodeEntry e;
    e.name = "u0";
    game.code.push_back(e);
    for (int o = 0; o < objects; ++o) {
        kztools::SObject obj;
        obj.name = "obj" + std::to_string(o);
        for (int sub = 0; sub < 3; ++sub) obj.events.push_back({3, sub, 0});
        if (alarms)
            for (int a = 0; a < 3; ++a) obj.events.push_back({2, a, 0});
        if (drawEvents) obj.events.push_back({8, 0, 0});
        game.objects.push_back(obj);
    }
    for (int r = 0; r < (twoRooms ? 2 : 1); ++r) {
        kztools::SRoom room;
        room.name = "rm" + std::to_string(r);
        for (int i = 0; i < instances; ++i) {
            kztools::SInstance in;
            in.object = i % objects;
            in.id = 100001 + r * instances + i;
            room.instances.push_back(in);
        }
        game.rooms.push_back(room);
    }
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    std::string path = "/tmp/kz_bench_frame.win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CompiledCodeLink_Register(&CompiledCodeLink_Fill);
    // Headless: the null device, whatever display the machine has.
    std::vector<std::string> args = {"-game", path, "-headless"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
}

void StopGame()
{
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}

void BM_RunUpdate(benchmark::State& state)
{
    int n = int(state.range(0)), objects = int(state.range(1));
    bool alarms = state.range(2) != 0;
    StartGame(n, objects, alarms, false);
    for (auto _ : state) {
        if (alarms)
            for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
                for (int a = 0; a < 3; ++a) i->SetAlarm(a, 5);
        Run_Update();
    }
    state.counters["ns_per_instance"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    StopGame();
}
BENCHMARK(BM_RunUpdate)
    ->Args({1000, 10, 0})->Args({10000, 10, 0})->Args({10000, 100, 0})->Args({50000, 100, 0})
    ->Args({1000, 10, 1})->Args({10000, 100, 1})->Args({50000, 100, 1})
    ->Unit(benchmark::kMicrosecond);

// One whole frame of the main loop without pacing: the update, the draw passes (draw events when
// asked, else the default drawing, which draws nothing until sprites exist) through the null
// device, and the present.
void BM_FullFrame(benchmark::State& state)
{
    int n = int(state.range(0)), objects = int(state.range(1));
    bool drawEvents = state.range(2) != 0;
    StartGame(n, objects, false, false, drawEvents);
    for (auto _ : state) Run_MainLoopIteration();
    state.counters["ns_per_instance"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    StopGame();
}
BENCHMARK(BM_FullFrame)
    ->Args({1000, 10, 0})->Args({10000, 100, 0})->Args({10000, 100, 1})->Args({50000, 100, 1})
    ->Unit(benchmark::kMicrosecond);

// Create/destroy churn around the flush threshold: 250 instances made and destroyed per frame.
void BM_Churn(benchmark::State& state)
{
    int perFrame = int(state.range(0));
    StartGame(1000, 10, false, false);
    for (auto _ : state) {
        for (int k = 0; k < perFrame; ++k) CRoom::CreateInstance(g_RunRoom, 0, 0, k % 10);
        int destroyed = 0;
        for (CInstance* i = g_RunRoom->active.head; i && destroyed < perFrame; i = i->next)
            if (i->id > 100000 + 1000) {
                i->instFlags |= kInstDestroyed;
                ++g_RoomDestroyedCount;
                ++destroyed;
            }
        Run_Update();
        CRoom::FlushDestroyed(g_RunRoom, false);
    }
    StopGame();
}
BENCHMARK(BM_Churn)->Arg(200)->Arg(250)->Arg(300)->Unit(benchmark::kMicrosecond);

// Room switch between two rooms of 5k placed instances each.
void BM_RoomSwitch(benchmark::State& state)
{
    StartGame(5000, 10, false, true);
    int32_t to = 1;
    for (auto _ : state) {
        Room_Switch(to);
        to = 1 - to;
    }
    StopGame();
}
BENCHMARK(BM_RoomSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
