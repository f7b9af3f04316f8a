// Sequence broadcast messages at scale: a room of 1,000 instances of an object whose broadcast-
// message event (other 76) is empty, and one sequence element whose head crosses 10 message
// keyframes per frame (100 keyframes, 10 frames per game frame, looping). Timed: the sequence step
// (one instance's update, the 10 collected messages delivered: each a new event_data map, the
// sequences' broadcast methods, the event on the 1,000 instances, the map destroyed), reported per
// delivery; beside it the same event performed plainly (a pass stamp and Run_PerformEvent on every
// listener, as the other event passes do), 10 times a frame, per pass.
//
// Target: a delivery within 1.5x of the plain pass ("ratio").
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventPasses.h"
#include "runner/run/Run.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceEvents.h"
#include "tools/datawin/GameJson.h"

namespace {
constexpr int kListeners = 1000;
constexpr int kKeyframes = 100;
constexpr int kPerFrame = 10;

void StartGame()
{
    std::string messages;
    for (int k = 0; k < kKeyframes; ++k)
        messages += std::string(k ? "," : "") + "{\"position\": " + std::to_string(k) +
                    ", \"keys\": [{\"channel\": 0, \"messages\": [\"m" + std::to_string(k) + "\"]}]}";
    std::string json = "{\"objects\": [{\"name\": \"obj_listener\", \"visible\": false, \"events\": ["
                       "{\"type\": \"other\", \"subtype\": 76, \"asm\": \"exit.e\"}]}],"
                       "\"sequences\": [{\"name\": \"seq_talk\", \"loop_mode\": \"loop\", \"speed\": " +
                       std::to_string(kPerFrame) + ", \"speed_type\": 1, \"length\": " + std::to_string(kKeyframes) +
                       ", \"messages\": [" + messages + "]}],"
                       "\"rooms\": [{\"name\": \"rm\", \"width\": 640, \"height\": 480, \"instances\": [";
    for (int k = 0; k < kListeners; ++k)
        json += std::string(k ? "," : "") + "{\"object\": \"obj_listener\", \"id\": " + std::to_string(100000 + k) + "}";
    json += "], \"layers\": [{\"name\": \"listeners\", \"depth\": 0, \"instances\": [";
    for (int k = 0; k < kListeners; ++k) json += std::string(k ? "," : "") + std::to_string(100000 + k);
    json += "]}, {\"name\": \"seqs\", \"type\": \"assets\", \"depth\": 10, "
            "\"sequences\": [{\"name\": \"el_talk\", \"sequence\": \"seq_talk\"}]}]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, ".", bytes, error)) {
        std::fprintf(stderr, "bench_sequence_messages: %s\n", error.c_str());
        std::exit(1);
    }
    const std::string path = "/tmp/kz_bench_seqmsg_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::vector<std::string> args = {"-game", path, "-headless", "-frames", "1000000"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    std::remove(path.c_str());
}

void StopGame()
{
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}

int g_performed = 0;

double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_MessagesToListeners(benchmark::State& state)
{
    StartGame();
    constexpr int kFrames = 200;
    double stepSeconds = 0, plainSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        double t0 = ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) SequenceManager::Step(g_RunRoom);
        stepSeconds += ThreadCpuSeconds() - t0;
        t0 = ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f)
            for (int m = 0; m < kPerFrame; ++m) {
                const int64_t stamp = Run_TakePassStamp();
                Run_WalkEventList(7, 76, stamp, [](CInstance* inst) {
                    Run_PerformEvent(inst, 7, 76);
                    ++g_performed;
                });
            }
        plainSeconds += ThreadCpuSeconds() - t0;
        frames += kFrames;
    }
    const double perDelivery = stepSeconds / double(frames * kPerFrame);
    const double perPass = plainSeconds / double(frames * kPerFrame);
    state.counters["delivery_us"] = perDelivery * 1e6;
    state.counters["plain_pass_us"] = perPass * 1e6;
    state.counters["ratio"] = perDelivery / perPass;
    // The list keeps its entries until the next step: what the last step delivered.
    state.counters["messages_per_step"] = Sequence_PendingEvents().messages;
    state.counters["listeners_per_pass"] = double(g_performed) / double(frames * kPerFrame);
    StopGame();
}
BENCHMARK(BM_MessagesToListeners)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
