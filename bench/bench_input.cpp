// Input: the frame update (IO_Poll) with a few window events between frames, and the keyboard and
// mouse event passes with 10,000 listening instances, and the gesture update with ten fingers down.
// Targets: IO_Poll under 2 us without allocating.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_Gesture.h"
#include "runner/io/IO_State.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

void Empty(CInstance*, CInstance*) {}
// The name matches the one code entry StartGame writes into the data file.
CompiledFunctionEntry g_units[] = {{"u0", (void*)&Empty, nullptr}};
// Handed to CompiledCodeLink_Register in StartGame. The two arrays are static because the link
// takes only pointers to them, so they have to outlive this call.
void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = 1;
    link->units = g_units;
    link->variables = noVars;
    link->functions = noFns;
}

// 10,000 instances over 10 objects, each with keyboard A, key press A, any key, the global left
// button, the local left pressed event and mouse enter (all empty units).
void StartGame(int instances, int objects)
{
    kztools::CGame game;
    kztools::SCodeEntry e;
    e.name = "u0";
    game.code.push_back(e);
    for (int o = 0; o < objects; ++o) {
        kztools::SObject obj;
        obj.name = "obj" + std::to_string(o);
        for (auto ev : std::vector<std::pair<int, int>>{{5, 65}, {9, 65}, {5, 1}, {6, 50}, {6, 4}, {6, 10}})
            obj.events.push_back({ev.first, ev.second, 0});
        game.objects.push_back(obj);
    }
    kztools::SRoom room;
    room.name = "rm";
    for (int i = 0; i < instances; ++i) {
        kztools::SInstance in;
        // Deals the instances out round robin: with 10,000 instances and 10 objects, instance 23
        // is of object 3 and each object ends up with 1,000.
        in.object = i % objects;
        in.id = 100001 + i;
        room.instances.push_back(in);
    }
    game.rooms.push_back(room);
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    const std::string path = "/tmp/kz_bench_input.win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The link and the command line go in before the two init calls, which take no arguments and
    // so can learn of them only through global state.
    CompiledCodeLink_Register(&CompiledCodeLink_Fill);
    std::vector<std::string> args = {"-game", path, "-headless"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
}

// Even iterations press the key and the button, odd ones release them. Each press therefore
// follows a release, and the reported time is an average over press frames and release frames.
void BM_EventPasses10k(benchmark::State& state)
{
    StartGame(10000, 10);
    int32_t i = 0;
    for (auto _ : state) {
        if (i % 2 == 0) {
            IO_OnKeyDown(65);
            IO_OnMouseDown(1, 5, 5);
        } else {
            IO_OnKeyUp(65);
            IO_OnMouseUp(1, 5, 5);
        }
        // The order is that of a frame: the events queued above are taken in by the poll before
        // the two passes act on the resulting state.
        IO_CopyContactsForFrame();
        IO_Poll();
        HandleKeyboard();
        HandleMouse();
        ++i;
    }
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}
BENCHMARK(BM_EventPasses10k)->Unit(benchmark::kMicrosecond);

void BM_IOPoll(benchmark::State& state)
{
    IO_SetCommandLineFile(nullptr, false);
    IO_Init();
    int32_t i = 0;
    for (auto _ : state) {
        // Presses run through keys 37 to 40 and releases trail by two: frame 0 presses 37 and
        // releases 39, frame 2 presses 39 and releases 37. A key is thus held for two frames.
        IO_OnKeyDown(37 + (i & 3));
        IO_OnKeyUp(37 + ((i + 2) & 3));
        // x moves on every frame and y every fourth, so the position differs from the previous
        // frame's; both wrap to 0 at frame 1024.
        IO_OnMouseMove(i & 255, (i >> 2) & 255);
        IO_OnChar('a' + (i % 26));
        IO_CopyContactsForFrame();
        IO_Poll();
        ++i;
        benchmark::DoNotOptimize(IO_KeyDown(37));
    }
    IO_Shutdown();
}
BENCHMARK(BM_IOPoll);

void BM_GestureUpdateTenFingers(benchmark::State& state)
{
    IO_Init();
    Gesture_SetDpi(96, 96);
    // This benchmark starts no game with listening instances, so the count comes from a constant.
    Gesture_SetListenerCounter([] { return 1; });
    for (int32_t d = 0; d < 10; ++d) IO_OnPointerDown(100 + d, 50 * d, 100);
    int32_t i = 0;
    for (auto _ : state) {
        // The fingers stay down and shift together, keeping their 50 pixel spacing: at i = 9
        // finger 3 is at (151, 109).
        for (int32_t d = 0; d < 10; ++d) IO_OnPointerUpdate(100 + d, 50 * d + (i & 7), 100 + (i & 15));
        IO_CopyContactsForFrame();
        IO_Poll();
        Gesture_Update();
        ++i;
    }
    // Read before Gesture_Reset, while the ten fingers are still down.
    state.counters["gestures"] = Gesture_Count();
    Gesture_Reset();
    Gesture_SetListenerCounter(nullptr);
    IO_Shutdown();
}
BENCHMARK(BM_GestureUpdateTenFingers);

}  // namespace

BENCHMARK_MAIN();
