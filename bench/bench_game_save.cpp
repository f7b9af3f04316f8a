// Game save and load of a room with 10,000 instances (each with two instance variables, a number
// and a text): writing the whole snapshot into a buffer, and checking then applying it (every live
// room replaced, the instances entered into the id table, their layers and the collision trees).
// The collector runs as in a windowed run. BM_GameLoad/0 loads again and again with nothing
// collected in between (each load's instances are new memory while the ones it replaced wait for
// the collector); /1 collects between loads, untimed, as the game's frames after a load do.
//
// Target: each under 20 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/GameSave.h"
#include "runner/run/Run.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace {

constexpr int kInstances = 10000;

bool StartGame()
{
    static bool started = false;
    if (started) return true;
    kztools::CGame game;
    kztools::SObject a;
    a.name = "obj_a";
    game.objects = {a};
    kztools::SRoom r;
    r.name = "rm_crowd";
    r.width = 2000;
    r.height = 2000;
    for (int k = 0; k < kInstances; ++k) {
        kztools::SInstance i;
        i.object = 0;
        i.id = 100001 + k;
        i.x = (k * 37) % 2000;
        i.y = (k * 91) % 2000;
        r.instances.push_back(i);
    }
    game.rooms = {r};
    const std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    const std::string path = "/tmp/bench_game_save_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio", "-frames", "1000000"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (!Runner_PreInit()) return false;
    Runner_Init();
    Run_MainLoopIteration();
    std::remove(path.c_str());
    const int32_t hp = Variable_GetOrAddSlot("hp"), tag = Variable_GetOrAddSlot("tag");
    for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next) {
        RValue_SetReal(i->GetOwnVarRef(hp), i->id * 0.5);
        RValue_SetString(i->GetOwnVarRef(tag), "enemy");
    }
    started = g_RunRoom != nullptr;
    return started;
}

void BM_GameSave(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const int32_t index = Buffer_Create(1 << 20, eBuffer_Grow, 1);
    IBuffer* b = Buffer_Get(index);
    for (auto _ : state) {
        b->Seek(0, 0);
        if (!GameSave_Write(b)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(b->Tell());
    Buffer_Delete(index);
}
BENCHMARK(BM_GameSave)->Unit(benchmark::kMillisecond);

void BM_GameLoad(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const int32_t index = Buffer_Create(1 << 20, eBuffer_Grow, 1);
    IBuffer* b = Buffer_Get(index);
    GameSave_Write(b);
    for (auto _ : state) {
        b->Seek(0, 0);
        if (!GameSave_Apply(b)) state.SkipWithError("load failed");
        if (state.range(0)) {
            state.PauseTiming();
            GC_CollectAll();
            state.ResumeTiming();
        }
    }
    int32_t n = 0;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) ++n;
    state.counters["instances"] = n;
    Buffer_Delete(index);
}
BENCHMARK(BM_GameLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
