// The remote debugger's cost where it is felt: the VM-state reply of a paused game of 1,000
// instances with 20 variables each (the long form: globals, instance list, render states,
// textures and surfaces), the instance records of all 1,000 (every variable sent), and the
// mapping of a code offset to a source line on a 2,000-line code entry, beside the linear scan of
// (offset, line) pairs the interpreter used before.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runner/code/InternalBuiltins.h"
#include "runner/debug/DebugCode.h"
#include "runner/debug/Debugger.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "tools/datawin/GameJson.h"

namespace {

constexpr int kInstances = 1000;
constexpr int kVariables = 20;
constexpr int kLines = 2000;

void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += char(uint8_t(v >> (8 * i)));
}

std::string Request(uint32_t command, const std::string& body)
{
    std::string s;
    Put32(s, kDebuggerMagic);
    Put32(s, 44);
    Put32(s, uint32_t(16 + body.size()));
    Put32(s, command);
    return s + body;
}

void StartGame()
{
    std::string create;
    for (int v = 0; v < kVariables; ++v)
        create += "pushi.e " + std::to_string(v) + "\\npop.v.i self.v" + std::to_string(v) + "\\n";
    std::string json = R"({"name": "bench_debugger", "objects": [{"name": "obj_a", "events": [{"type": "create", "asm": ")" +
                       create + R"("}]}], "rooms": [{"name": "rm", "instances": [)";
    for (int k = 0; k < kInstances; ++k)
        json += std::string(k ? "," : "") + R"({"object": "obj_a", "x": )" + std::to_string(k % 640) + R"(, "y": 0})";
    json += "]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, ".", bytes, error)) {
        std::fprintf(stderr, "bench_debugger: %s\n", error.c_str());
        std::exit(1);
    }
    const std::string path = "/tmp/kz_bench_debugger_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    InternalBuiltins_Register();
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio", "-frames", "1000000"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    Run_MainLoopIteration();
    std::remove(path.c_str());
}

void StopGame()
{
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}

void BM_VMStateReplyPaused(benchmark::State& state)
{
    StartGame();
    Debug_SetPaused(true);
    std::string flags;
    Put32(flags, 0x7F);
    const std::string request = Request(11, flags);
    std::vector<uint8_t> reply;
    for (auto _ : state) {
        ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
        benchmark::DoNotOptimize(reply.data());
    }
    state.counters["bytes"] = double(reply.size());
    Debug_SetPaused(false);
    StopGame();
}
BENCHMARK(BM_VMStateReplyPaused)->Unit(benchmark::kMillisecond);

void BM_InstanceRecordsOfAll(benchmark::State& state)
{
    StartGame();
    std::string body;
    Put32(body, kInstances);
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) Put32(body, uint32_t(i->id));
    const std::string request = Request(7, body);
    std::vector<uint8_t> reply;
    for (auto _ : state) {
        ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
        benchmark::DoNotOptimize(reply.data());
    }
    state.counters["bytes"] = double(reply.size());
    StopGame();
}
BENCHMARK(BM_InstanceRecordsOfAll)->Unit(benchmark::kMillisecond);

// A 2,000-line code entry: its source text, its code positions (one record per line, 8 bytes of
// code a line) and the same lines as (offset, line) pairs.
struct Entry {
    std::string text;
    std::vector<int32_t> positions;
    std::vector<int32_t> lines;
    std::vector<int32_t> offsets;
    Entry()
    {
        positions.push_back(2 * kLines);
        lines.push_back(2 * kLines);
        for (int l = 0; l < kLines; ++l) {
            positions.push_back(8 * l);
            positions.push_back(int32_t(text.size()));
            lines.push_back(8 * l);
            lines.push_back(l);
            text += "push.v self.value_" + std::to_string(l) + "\n";
        }
        std::mt19937 random(7);
        for (int k = 0; k < 4096; ++k) offsets.push_back(int32_t(random() % (8u * kLines)));
    }
};

// The scan of (offset, line) pairs that call stacks used before: the last pair at or before.
int32_t LinearLineOf(const int32_t* table, int32_t offset)
{
    int32_t words;
    std::memcpy(&words, table, sizeof words);
    int32_t line = -1;
    for (int32_t k = 0; k + 1 < words; k += 2) {
        int32_t pair[2];
        std::memcpy(pair, table + 1 + k, sizeof pair);
        if (pair[0] > offset) break;
        line = pair[1];
    }
    return line;
}

void BM_MapSourceLine(benchmark::State& state)
{
    static Entry e;
    Debug_LineOfCodeOffset(e.positions.data(), e.text.c_str(), 0); // the line table is built once
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Debug_LineOfCodeOffset(e.positions.data(), e.text.c_str(), e.offsets[k]));
        k = (k + 1) & 4095;
    }
}
BENCHMARK(BM_MapSourceLine);

void BM_LinearLineOfOffset(benchmark::State& state)
{
    static Entry e;
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinearLineOf(e.lines.data(), e.offsets[k]));
        k = (k + 1) & 4095;
    }
}
BENCHMARK(BM_LinearLineOfOffset);

}  // namespace

BENCHMARK_MAIN();
