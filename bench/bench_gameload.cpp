// The game's start, warm: from the process's start to its first room entered (`game -headless` ends
// there), on the stand-in data file the build made, beside the parts it is made of: a process of
// the same executable that loads nothing (`game -scenario list`), the same start on the smallest
// demo game (examples/hello, a room and an object), and a plain read of the data file into memory. Each is run once before timing, so the executable and the file are in the page
// cache. The times are wall time per run.
//
// The generator's own time is a build step, not measured here: `time build/game/standin/standin_gen
// game/standin/content /tmp/work /tmp/game` (docs/game.md).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the game with the arguments, its output discarded; false when it did not end with 0.
bool RunGame(std::vector<std::string> args)
{
    args.insert(args.begin(), KZ_GAME_EXE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, KZ_GAME_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeRuns(benchmark::State& state, const std::vector<std::string>& args)
{
    if (!RunGame(args)) {
        state.SkipWithError("the game did not run");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = RunGame(args);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        if (!ok) state.SkipWithError("the game did not run");
    }
}

void BM_GameToFirstRoom(benchmark::State& state) { TimeRuns(state, {"-headless"}); }
BENCHMARK(BM_GameToFirstRoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_GameProcessOnly(benchmark::State& state) { TimeRuns(state, {"-scenario", "list"}); }
BENCHMARK(BM_GameProcessOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SmallestGameToFirstRoom(benchmark::State& state) { TimeRuns(state, {"-game", KZ_HELLO_DATA, "-headless"}); }
BENCHMARK(BM_SmallestGameToFirstRoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PlainReadOfTheDataFile(benchmark::State& state)
{
    std::vector<char> bytes;
    for (auto _ : state) {
        FILE* f = std::fopen(KZ_GAME_DATA, "rb");
        if (!f) {
            state.SkipWithError("no data file");
            return;
        }
        std::fseek(f, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainReadOfTheDataFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
