// Rollback state and input: saving and loading a room of 500 managed instances with 20 variables
// each (17 numbers, 2 texts, a 3-element array), beside the game save's whole snapshot of the same
// room; one frame's input work for 4 players (sampling the local devices, then each player's input
// struct); and a whole frame of that room (each instance's step event moves it) without a session
// and in a one-player sync test, which runs every frame twice, saving the state after each run and
// loading the one before the second.
//
// Targets: save under 1 ms, load under 1.5 ms; sampling plus four structs under 5 us; the sync-test
// frame under 2.5 times the plain frame. Beside the input frame, sampling alone and the runtime's
// own cost of making four such structs (its floor).
// KZ_COLLECT=N runs a full collection (untimed) every N frames of the input benchmarks (0: never);
// the load benchmark collects every 4 loads, as the collector would between frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "runner/buffer/IBuffer.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/multiplayer/RollbackInput.h"
#include "runner/multiplayer/RollbackSession.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/multiplayer/RollbackSync.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/GameSave.h"
#include "runner/run/Run.h"
#include "runner/sequence/SequenceBase.h"
#include "tools/datawin/GameJson.h"

namespace {

constexpr int kInstances = 500;
constexpr int kNumbers = 17;
int kCollectEvery = getenv("KZ_COLLECT") ? atoi(getenv("KZ_COLLECT")) : 64;

// The step event of obj_player: x += 1; if (x > room_width) x = 0.
const char* kStep = "push.v self.x\npushi.e 1\nadd.i.v\npop.v.v self.x\n"
                    "push.v self.x\npushbltn.v room_width\nset.v.v gt\nbf done\n"
                    "pushi.e 0\npop.v.i self.x\ndone:\n";

bool StartGame()
{
    static bool started = false;
    if (started) return true;
    std::string asmText = "\"";
    for (const char* p = kStep; *p; ++p) asmText += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    asmText += "\"";
    std::string json = "{\"objects\": [{\"name\": \"obj_player\", \"managed\": true, \"visible\": false, "
                       "\"events\": [{\"type\": \"step\", \"asm\": " + asmText + "}]}],"
                       "\"rooms\": [{\"name\": \"rm_match\", \"width\": 2000, \"height\": 2000, \"instances\": [";
    for (int k = 0; k < kInstances; ++k)
        json += (k ? "," : "") + std::string("{\"object\": \"obj_player\", \"x\": ") + std::to_string((k * 37) % 2000) +
                ", \"y\": " + std::to_string((k * 91) % 2000) + ", \"id\": " + std::to_string(100001 + k) + "}";
    // The session makes its player objects on the layer "Instances" (none here: no player object).
    json += "], \"layers\": [{\"name\": \"Instances\", \"type\": \"instances\", \"instances\": [";
    for (int k = 0; k < kInstances; ++k) json += (k ? "," : "") + std::to_string(100001 + k);
    json += "]}]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, ".", bytes, error)) {
        std::fprintf(stderr, "bench_rollback: %s\n", error.c_str());
        return false;
    }
    const std::string path = "/tmp/bench_rollback_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // A frame limit: a headless run without one never collects (it only starts the game), and the
    // structs the input benchmarks make would pile up uncollected.
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio", "-frames", "1000000"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (!Runner_PreInit()) return false;
    Runner_Init();
    Run_MainLoopIteration();
    std::remove(path.c_str());
    std::vector<int32_t> slots;
    for (int v = 0; v < kNumbers + 3; ++v) slots.push_back(Variable_GetOrAddSlot(("var" + std::to_string(v)).c_str()));
    for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next) {
        for (int v = 0; v < kNumbers; ++v) RValue_SetReal(i->GetOwnVarRef(slots[size_t(v)]), i->id * 0.5 + v);
        RValue_SetString(i->GetOwnVarRef(slots[kNumbers]), "player");
        RValue_SetString(i->GetOwnVarRef(slots[kNumbers + 1]), "team red");
        RValue* list = i->GetOwnVarRef(slots[kNumbers + 2]);
        for (int32_t k = 0; k < 3; ++k) {
            RValue n;
            RValue_SetReal(&n, k);
            Array_SetElement(list, &n, i, k);
        }
    }
    started = g_RunRoom != nullptr;
    return started;
}

std::vector<uint8_t> g_saved;
std::vector<int32_t> g_ids;

void Save(IBuffer* b, bool keep)
{
    b->Seek(0, 0);
    int32_t* ids = nullptr;
    int32_t bytes = 0, count = 0;
    RollbackState_SaveInstances(b, &ids, &bytes, &count);
    if (keep) {
        g_saved.assign(b->Data(), b->Data() + b->Tell());
        g_ids.assign(ids, ids + bytes / 4);
    }
    KZ_FREE(ids);
}

void BM_RollbackSave(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    Buffer_Standard b(128, eBuffer_Grow, 1);
    for (auto _ : state) Save(&b, false);
    Save(&b, true);
    state.counters["bytes"] = double(g_saved.size());
}
BENCHMARK(BM_RollbackSave)->Unit(benchmark::kMicrosecond);

void BM_RollbackLoad(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    Buffer_Standard save(128, eBuffer_Grow, 1);
    Save(&save, true);
    Buffer_Standard b(int32_t(g_saved.size()), eBuffer_Fixed, 1);
    std::memcpy(b.Data(), g_saved.data(), g_saved.size());
    int64_t loads = 0;
    for (auto _ : state) {
        b.Seek(0, 0);
        if (!RollbackState_LoadInstances(&b, g_ids.data(), int32_t(g_ids.size() * 4))) state.SkipWithError("load failed");
        // Every load leaves the replaced values to the collector, which runs between frames.
        if (++loads % 4 == 0) {
            state.PauseTiming();
            GC_CollectAll();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RollbackLoad)->Unit(benchmark::kMicrosecond);

// The game save's whole snapshot of the same room, for comparison.
void BM_GameSaveSameRoom(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    Buffer_Standard b(1 << 20, eBuffer_Grow, 1);
    for (auto _ : state) {
        b.Seek(0, 0);
        if (!GameSave_Write(&b)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(b.Tell());
}
BENCHMARK(BM_GameSaveSameRoom)->Unit(benchmark::kMicrosecond);

// One frame's input for 4 players: the local block sampled, then each player's struct built.
void BM_RollbackInputFrame(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    RollbackInput_EnsureDefault();
    RollbackInput_SetPlayerCount(4);
    int64_t frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RollbackInput_SampleLocal().GetData());
        for (int32_t p = 0; p < 4; ++p) benchmark::DoNotOptimize(RollbackInput_GetStruct(p, false));
        if (kCollectEvery > 0 && ++frames % kCollectEvery == 0) {
            state.PauseTiming();
            GC_CollectAll();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RollbackInputFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// Sampling alone (the default definition), without the structs.
void BM_RollbackSample(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    RollbackInput_EnsureDefault();
    RollbackInput_SetPlayerCount(4);
    for (auto _ : state) benchmark::DoNotOptimize(RollbackInput_SampleLocal().GetData());
}
BENCHMARK(BM_RollbackSample)->Unit(benchmark::kNanosecond);

// The floor of the frame above: four plain structs of 36 members made as the input structs are
// (one map sized for them, each member a real), without any input work.
void BM_FourPlainStructs(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    std::vector<int32_t> slots;
    for (int32_t m = 0; m < 36; ++m) slots.push_back(Variable_GetOrAddSlot(("member" + std::to_string(m)).c_str()));
    int64_t frames = 0;
    for (auto _ : state) {
        for (int32_t p = 0; p < 4; ++p) {
            KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            Struct_MakePlain(s);
            s->ReserveMembers(36);
            for (int32_t slot : slots) s->AddSlotReal(slot, 0.0, 7);
            benchmark::DoNotOptimize(s);
        }
        if (kCollectEvery > 0 && ++frames % kCollectEvery == 0) {
            state.PauseTiming();
            GC_CollectAll();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FourPlainStructs)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// Calls a built-in of the runner by name with real arguments, as a script would.
void CallBuiltin(const char* name, std::initializer_list<double> values)
{
    int32_t index = -1;
    if (!Code_Function_Find(name, &index)) return;
    std::vector<RValue> args(values.size());
    size_t k = 0;
    for (double v : values) RValue_SetReal(&args[k++], v);
    RValue result;
    const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
    g_BuiltinFunctions[index].routine(result, nullptr, nullptr, int32_t(args.size()), args.data());
    Code_SetCurrentBuiltin(previous);
    RValue_Free(&result);
}

// A whole frame of the room: step events, draw passes on the null device, the collector's step.
void BM_FramePlain(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) Run_MainLoopIteration();
}
BENCHMARK(BM_FramePlain)->Unit(benchmark::kMicrosecond);

// The same frame in a one-player sync test: run, saved, the state before loaded, run again, saved,
// both checksums compared (a mismatch would print, and this game has none).
void BM_FrameSyncTest(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    CallBuiltin("rollback_create_game", {1});
    Run_MainLoopIteration();  // the session starts
    for (auto _ : state) Run_MainLoopIteration();
    state.counters["frame"] = double(Rollback_GetState().currentFrame);
    CallBuiltin("rollback_leave_game", {});
    Run_MainLoopIteration();  // the session is reset
}
BENCHMARK(BM_FrameSyncTest)->Unit(benchmark::kMicrosecond);

}  // namespace

// The sync test checksums every saved state: one 1 MiB block, beside zlib's adler32 for scale.
static std::vector<uint8_t> MebiBlock()
{
    std::vector<uint8_t> b(1 << 20);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 131 + (i >> 9));
    return b;
}
static void BM_Fletcher32(benchmark::State& state)
{
    const std::vector<uint8_t> b = MebiBlock();
    for (auto _ : state) benchmark::DoNotOptimize(Fletcher32Checksum(b.data(), int32_t(b.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_Fletcher32)->Unit(benchmark::kMicrosecond);
static void BM_Adler32(benchmark::State& state)
{
    const std::vector<uint8_t> b = MebiBlock();
    for (auto _ : state) benchmark::DoNotOptimize(adler32(1, b.data(), uInt(b.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_Adler32)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
