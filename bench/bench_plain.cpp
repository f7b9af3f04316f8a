// Small programs written the way a compiler plainly emits them (top-tested loops, typed compares
// against constants, modulo, locals numbered by the game's variable table, arguments, globals,
// instance and struct members through the stack scope, arrays grown by their stores, nested calls,
// calls of a function with a local of its own, methods, string building, allocation with a live
// window, a grid of nested arrays, switches on numbers and strings, string scanning through the
// string built-ins, bit operations, a queue of array_push and array_length, member chains with a
// with-statement over a struct, try/catch in a loop, min and max of computed arguments), run by the
// runner started in this process from a data file, beside the same programs in Lua 5.4 in this
// process, and LuaJIT's interpreter (the JIT compiler off, as `luajit -joff`) in this process too
// where the program's Lua is also Lua 5.1 (BenchLuaJit.h).
//
// Every program is bench/plain/pNN_<name>.asm (a script) with pNN_<name>.lua beside it; the other
// .asm files there are the scripts they call. Each side runs once untimed, then best of five
// (KZ_BENCH_REPS), turn about; ours also runs with fused steps switched off (VM_SetFusion), so no
// fused step is the only fast path for a shape. Every side must give the same result. Counters:
// ours_s, nofusion_s, lua54_s, luajit_s, ratio_vs_lua, ratio_nofusion, ratio_vs_luajit, spread
// (ours: slowest of the timed runs over the fastest, less one), lua_spread (the same for Lua),
// machine_spread (with KZ_BENCH_PROBE=1 or KZ_BENCH_TRACE=reps: the same for two fixed probes run at
// each turn, the larger of the two, what the machine alone swings while that program is measured;
// see MachineProbe and DispatchProbe), first_s (ours' untimed
// first run); a table with the geometric means follows the run.
//
// Where a spread comes from (KZ_BENCH_TRACE=reps shows each run): ours' timed runs take no page
// faults and no system time, the collector's thread has finished the previous run's batch before
// the next run starts (RunOurs collects and waits for it), and the Lua side leaves the C heap as
// it found it (its state is collected after each run; the heap's free chunks are traced). A swing
// that is the machine's own shows in the probe, and in ours and Lua on the same program together.
// No side's run is preceded by a settling step (a cache flush, a collection of another side): with
// the sides always in the same order each starts from the same kind of state, and flushing the
// caches before every side was tried and did not make any side steadier. On a shared host most of
// the swing is the host's: both sides slow by half for a while when the core they run on is busy
// with another thread too, which the dispatching probe shows and the multiplies do not. Where ours'
// item blocks land is not it: ours' blocks over 512 bytes come from the C heap that Lua uses too,
// but a build whose large blocks came from a region of the memory manager's own, out of Lua's
// reach, had the same spreads and times within the host's swing, and p20_grid's rows still swung
// from 20 to 35 ms beside Lua (its steady 16% alone was a short run of turns, not its rows' fixed
// place). The host's swing is per processor and comes in two speeds: p13_bubble_sort alone, pinned
// to each of the 15 processors in turn, ran at 43 or at 72 ms, a processor changing between the two
// from one second to the next while one other process kept one processor of the machine busy, with
// no steal time shown to the machine. Two builds are best compared turn about, each the best of many runs.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchLua.h"
#include "BenchLuaJit.h"
#include "runner/code/Code_Function.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/script/Script.h"
#include "tools/datawin/GameJson.h"

namespace {

struct Program {
    std::string name;
    std::string lua;
    int32_t script = -1;
    double ours = 0, nofusion = 0, luaTime = 0;
    double luajit = 0;  // 0: LuaJIT could not run it
    double spread = 0, luaSpread = 0, machineSpread = 0;
    double first = 0; // ours' first run in the process (cold: see BM_Program)
    bool valid = false;
    bool ran = false;
};
std::vector<Program> g_programs;
CInstance* g_self = nullptr;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string JsonString(const std::string& s)
{
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    return o + "\"";
}

// method(function): an unbound method of a script, as a compiler's `method` call makes it for a
// struct literal's function member (the call through the member binds self to the struct).
void F_Method(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || !g_ValueObjectHooks.makeMethod) return;
    g_ValueObjectHooks.makeMethod(&result, RValue_ToReal(&args[0]));
}

// The game: every .asm of bench/plain as a script (lit_* are struct-literal constructors), one
// object and a room with one instance of it, whose instance variables the programs use.
void StartGame()
{
    std::string dir = KZ_BENCH_PLAIN_DIR;
    std::vector<std::string> stems;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".asm") == 0) stems.push_back(n.substr(0, n.size() - 4));
        }
        closedir(d);
    }
    std::sort(stems.begin(), stems.end());
    std::string json = "{\"scripts\": [";
    for (size_t i = 0; i < stems.size(); ++i) {
        json += (i ? ", " : "") + std::string("{\"name\": ") + JsonString(stems[i]) +
                ", \"asm_file\": " + JsonString(dir + "/" + stems[i] + ".asm") +
                (stems[i].rfind("lit_", 0) == 0 ? ", \"constructor\": true" : "") + "}";
    }
    json += "], \"objects\": [{\"name\": \"obj_bench\", \"visible\": false}],"
            " \"rooms\": [{\"name\": \"rm_bench\", \"instances\": [{\"object\": \"obj_bench\"}]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, dir, bytes, error)) {
        std::fprintf(stderr, "bench_plain: %s\n", error.c_str());
        std::exit(1);
    }
    std::string path = "/tmp/kz_bench_plain_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    Code_Function_Add("method", F_Method, 1, false);
    // A run of frames: the collector runs as in a windowed run. No audio: no program makes a sound,
    // and the silent output's pacing thread would wake every millisecond through every timed run.
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio", "-frames", "1000000"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    std::remove(path.c_str());
    g_self = g_RunRoom ? g_RunRoom->active.head : nullptr;
    if (!g_self) {
        std::fprintf(stderr, "bench_plain: the room has no instance\n");
        std::exit(1);
    }
    for (const std::string& s : stems) {
        std::string lua = dir + "/" + s + ".lua";
        if (access(lua.c_str(), R_OK) != 0) continue;
        Program p;
        p.name = s;
        p.lua = ReadText(lua);
        p.script = kFunctionIndexScript + Script_FindIndex(s.c_str());
        g_programs.push_back(p);
    }
}

// A fixed piece of work, the same at every turn: a chain of dependent multiplies (the processor
// alone) and a chase through a 16 MB ring of the process's own, made once (the caches and memory
// the sides share). Its spread over the turns is the machine's swing while a program is measured
// (the host's other load, the processor's clock, the memory system), with nothing of any side in it.
// The ring is mapped on its own at start-up: taken from the C heap the sides share, it would move
// where their big blocks go (a 16 MB hole made in the heap between two runs makes the next run of
// a program with a big array grow the heap and fault all of it in again).
constexpr uint32_t kRingEntries = uint32_t(1) << 22;
uint32_t* g_ring = nullptr;

void MakeProbeRing()
{
    void* m = mmap(nullptr, kRingEntries * sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
        std::fprintf(stderr, "bench_plain: no memory for the machine probe\n");
        std::exit(1);
    }
    g_ring = static_cast<uint32_t*>(m);
    for (uint32_t i = 0; i < kRingEntries; ++i) g_ring[i] = i;
    uint64_t x = 0x9e3779b97f4a7c15ull;
    for (uint32_t i = kRingEntries - 1; i > 0; --i) { // one cycle through every entry
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        std::swap(g_ring[i], g_ring[uint32_t((x >> 33) % i)]);
    }
}

double MachineProbe()
{
    const uint32_t* ring = g_ring;
    uint64_t x = 0x9e3779b97f4a7c15ull;
    uint32_t at = 0;
    const double t0 = benchlua::ThreadCpuSeconds();
    for (int i = 0; i < 1 << 22; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
    for (int i = 0; i < 1 << 17; ++i) at = ring[at];
    const double t = benchlua::ThreadCpuSeconds() - t0;
    asm volatile("" : : "r"(x), "r"(at));
    return t;
}

// A second fixed piece of work, timed on its own: a loop that dispatches through a table of eight
// small steps chosen by a fixed program of 4096 codes, as an interpreter does (an indirect jump
// at every step, short steps with independent work). The multiplies and the chase above wait on
// their own results and hardly slow when the processor's core is shared with another busy thread
// (a host's second hardware thread); a dispatching loop slows by half or more then, as the sides'
// interpreters do, so a swing of that kind shows here and not above.
double DispatchProbe()
{
    static uint8_t codes[4096];
    static bool made = false;
    if (!made) {
        uint64_t x = 0x2545f4914f6cdd1dull;
        for (uint8_t& c : codes) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            c = uint8_t(x >> 61);
        }
        made = true;
    }
    uint64_t a = 1, b = 2, c = 3, d = 4;
    const double t0 = benchlua::ThreadCpuSeconds();
    for (int round = 0; round < 1000; ++round) {
        for (uint32_t pc = 0; pc < sizeof codes; ++pc) {
            switch (codes[pc]) {
            case 0: a += b; break;
            case 1: b ^= c << 1; break;
            case 2: c += d >> 1; break;
            case 3: d -= a; break;
            case 4: a ^= d + 3; break;
            case 5: b += c ^ 5; break;
            case 6: c -= b >> 2; break;
            default: d += a ^ c; break;
            }
            asm volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d)); // one step at a time, no merging
        }
    }
    const double t = benchlua::ThreadCpuSeconds() - t0;
    asm volatile("" : : "r"(a ^ b ^ c ^ d));
    return t;
}

// The process's CPU time over ours' last timed part alone (the collection after it left out), for
// the trace: less the run's own time it is what other threads (the collector's) did meanwhile.
double g_processCpuOverRun = 0;

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double RunOurs(const Program& p, double* result, bool traced = false)
{
    RValue r;
    const double p0 = traced ? ProcessCpuSeconds() : 0;
    double t0 = benchlua::ThreadCpuSeconds();
    bool ok = false;
    try {
        ok = Script_Perform(p.script, g_self, g_self, 0, &r, nullptr);
    } catch (KZVXLException& e) {
        RValue* m = e.value.Kind() == VALUE_OBJECT && e.value.obj ? KZObjectBase_FindVarByName(e.value.obj, "message") : nullptr;
        std::fprintf(stderr, "%s: %s\n", p.name.c_str(), m ? RValue_StringOrEmpty(m) : "script exception");
    }
    double t = benchlua::ThreadCpuSeconds() - t0;
    if (traced) g_processCpuOverRun = ProcessCpuSeconds() - p0;
    *result = ok ? RValue_ToReal(&r) : std::nan("");
    RValue_Free(&r);
    // What the run left behind is collected between runs, as a game's frames do.
    GC_CollectAll();
    return t;
}

void BM_Program(benchmark::State& state, Program* p)
{
    benchlua::LuaProgram lua(p->lua);
    benchluajit::Program luajit(p->lua);
    for (auto _ : state) {
        double ours = 1e30, oursSlowest = 0, nofusion = 1e30, l = 1e30, lSlowest = 0, lj = 1e30;
        double want = 0, got = 0, gotPlain = 0, gotJit = 0;
        bool jitRuns = luajit.Valid();
        // KZ_BENCH_OURS_ONLY=1 runs only our fused side (profiling); KZ_BENCH_NOFUSION_ONLY=1 only
        // our side with fused steps switched off.
        static const bool oursOnly = std::getenv("KZ_BENCH_OURS_ONLY") != nullptr;
        static const bool noFusionOnly = std::getenv("KZ_BENCH_NOFUSION_ONLY") != nullptr;
        // KZ_BENCH_TRACE=reps: each of our runs' time (where a spread comes from), with the
        // thread's system time, page faults, context switches and processor, the CPU time of the
        // process's other threads (and how much of it fell within the timed run itself) and the
        // wall time over the run (the collection after it included);
        // run 0 is the untimed first run. Then Lua's and LuaJIT's times and page faults, the C heap's
        // free chunks around Lua's run, and the machine probe.
        static const bool traceReps = std::getenv("KZ_BENCH_TRACE") && std::string(std::getenv("KZ_BENCH_TRACE")) == "reps";
        auto RunTraced = [&](int run, double* result) {
            rusage before{}, after{};
            timespec w0{}, w1{}, c0{}, c1{};
            const int cpu0 = traceReps ? sched_getcpu() : -1;
            if (traceReps) {
                getrusage(RUSAGE_THREAD, &before);
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
                clock_gettime(CLOCK_MONOTONIC, &w0);
            }
            const double t = RunOurs(*p, result, traceReps);
            if (traceReps) {
                clock_gettime(CLOCK_MONOTONIC, &w1);
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
                getrusage(RUSAGE_THREAD, &after);
                const double wall = double(w1.tv_sec - w0.tv_sec) * 1e3 + double(w1.tv_nsec - w0.tv_nsec) * 1e-6;
                const double sys = double(after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 +
                                   double(after.ru_stime.tv_usec - before.ru_stime.tv_usec) * 1e-3;
                // The process's other threads (the collector's) over the run and its collection.
                const double self = double(after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1e3 +
                                    double(after.ru_utime.tv_usec - before.ru_utime.tv_usec) * 1e-3 + sys;
                const double others = double(c1.tv_sec - c0.tv_sec) * 1e3 + double(c1.tv_nsec - c0.tv_nsec) * 1e-6 - self;
                std::printf("%s run %d: %.2f ms (system %.2f ms, wall %.2f ms, other threads %.2f ms, %.2f ms of it during the run, %ld minor faults, %ld + %ld context switches, cpu %d -> %d)\n",
                            p->name.c_str(), run, t * 1e3, sys, wall, others, (g_processCpuOverRun - t) * 1e3, after.ru_minflt - before.ru_minflt,
                            after.ru_nvcsw - before.ru_nvcsw, after.ru_nivcsw - before.ru_nivcsw, cpu0, sched_getcpu());
            }
            return t;
        };
        // One run of each side before the timed ones. The first run of a program is the first
        // time the process touches the memory it needs (the kernel faults and clears every fresh
        // page; later runs reuse the runtime's pools and the heap it keeps), and Lua, running after
        // ours, would find the C heap that ours made. That cost is a program's start, not a
        // run-to-run swing: ours' first run is shown on its own ("first ms"), and the spread is
        // taken over the runs after it.
        VM_SetFusion(!noFusionOnly);
        p->first = RunTraced(0, &got);
        if (!oursOnly && !noFusionOnly) {
            VM_SetFusion(false);
            RunOurs(*p, &gotPlain);
            VM_SetFusion(true);
            lua.Run(&want);
            if (jitRuns) jitRuns = luajit.Run(&gotJit) >= 0;
        }
        double probe = 1e30, probeSlowest = 0, dispatch = 1e30, dispatchSlowest = 0;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            VM_SetFusion(!noFusionOnly);
            const double t = RunTraced(rep + 1, &got);
            ours = std::min(ours, t);
            oursSlowest = std::max(oursSlowest, t);
            // The probe goes after ours' run, so each side still follows the side it followed
            // without it (ours LuaJIT, Lua ours without fusion): it is no settling step for either.
            const double pt = g_ring ? MachineProbe() : 0;
            probe = std::min(probe, pt);
            probeSlowest = std::max(probeSlowest, pt);
            const double dt = g_ring ? DispatchProbe() : 0;
            dispatch = std::min(dispatch, dt);
            dispatchSlowest = std::max(dispatchSlowest, dt);
            if (oursOnly || noFusionOnly) {
                gotPlain = want = got;
                nofusion = l = ours;
                continue;
            }
            VM_SetFusion(false);
            nofusion = std::min(nofusion, RunOurs(*p, &gotPlain));
            VM_SetFusion(true);
            rusage r0{}, r1{}, r2{};
            struct mallinfo2 heap0 {}, heap1 {};
            if (traceReps) {
                heap0 = mallinfo2();
                getrusage(RUSAGE_THREAD, &r0);
            }
            const double lt = lua.Run(&want);
            if (traceReps) {
                getrusage(RUSAGE_THREAD, &r1);
                heap1 = mallinfo2();
            }
            l = std::min(l, lt);
            lSlowest = std::max(lSlowest, lt);
            double ljt = 0;
            if (jitRuns) {
                ljt = luajit.Run(&gotJit);
                jitRuns = ljt >= 0 && gotJit == want;
                lj = std::min(lj, ljt);
            }
            if (traceReps) {
                getrusage(RUSAGE_THREAD, &r2);
                std::printf("%s run %d: Lua %.2f ms (%ld minor faults; C heap's free chunks %zu -> %zu), LuaJIT %.2f ms (%ld minor faults), probe %.2f ms, dispatch probe %.2f ms\n",
                            p->name.c_str(), rep + 1, lt * 1e3, r1.ru_minflt - r0.ru_minflt, heap0.ordblks, heap1.ordblks, ljt * 1e3,
                            r2.ru_minflt - r1.ru_minflt, pt * 1e3, dt * 1e3);
            }
        }
        if (!jitRuns && luajit.Valid())
            std::fprintf(stderr, "%s: LuaJIT %s\n", p->name.c_str(),
                         luajit.Error().empty() ? ("gives " + std::to_string(gotJit)).c_str() : luajit.Error().c_str());
        p->luajit = jitRuns ? lj : 0;
        p->spread = oursSlowest / ours - 1;
        p->luaSpread = lSlowest > 0 ? lSlowest / l - 1 : 0;
        // The machine's swing is the larger of the two probes' (each catches a kind the other misses).
        p->machineSpread = std::max(probeSlowest > 0 ? probeSlowest / probe - 1 : 0, dispatchSlowest > 0 ? dispatchSlowest / dispatch - 1 : 0);
        p->ran = true;
        p->valid = got == want && gotPlain == want;
        if (!p->valid) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "results differ: ours %.17g, without fusion %.17g, Lua %.17g", got, gotPlain, want);
            state.SkipWithError(msg);
        }
        p->ours = ours;
        p->nofusion = nofusion;
        p->luaTime = l;
        state.counters["ours_s"] = ours;
        state.counters["nofusion_s"] = nofusion;
        state.counters["lua54_s"] = l;
        state.counters["ratio_vs_lua"] = ours / l;
        state.counters["ratio_nofusion"] = nofusion / l;
        state.counters["spread"] = p->spread;
        state.counters["first_s"] = p->first;
        if (lSlowest > 0) state.counters["lua_spread"] = p->luaSpread;
        if (g_ring) state.counters["machine_spread"] = p->machineSpread;
        if (p->luajit > 0) {
            state.counters["luajit_s"] = p->luajit;
            state.counters["ratio_vs_luajit"] = ours / p->luajit;
        }
    }
}

void PrintTable()
{
    std::printf("\n%-22s %10s %10s %10s %10s %8s %8s %8s %7s %8s %8s %10s\n", "program", "ours ms", "no-fus ms", "lua ms",
                "luajit ms", "ratio", "no-fus", "vs LJ", "spread", "lua spr", "mach spr", "first ms");
    double logSum = 0, logSumPlain = 0, logSumJit = 0;
    int n = 0, nJit = 0;
    for (const Program& p : g_programs) {
        if (!p.ran) continue; // not selected by the filter
        if (!p.valid) {
            std::printf("%-22s %s\n", p.name.c_str(), "failed (see above)");
            continue;
        }
        double r = p.ours / p.luaTime, rp = p.nofusion / p.luaTime;
        char jit[2][16] = {"n/a", "n/a"};
        if (p.luajit > 0) {
            std::snprintf(jit[0], sizeof jit[0], "%.2f", p.luajit * 1e3);
            std::snprintf(jit[1], sizeof jit[1], "%.2f", p.ours / p.luajit);
            logSumJit += std::log(p.ours / p.luajit);
            ++nJit;
        }
        char machine[16] = "n/a";
        if (g_ring) std::snprintf(machine, sizeof machine, "%.0f%%", p.machineSpread * 100);
        std::printf("%-22s %10.2f %10.2f %10.2f %10s %8.2f %8.2f %8s %6.0f%% %7.0f%% %8s %10.2f\n", p.name.c_str(), p.ours * 1e3,
                    p.nofusion * 1e3, p.luaTime * 1e3, jit[0], r, rp, jit[1], p.spread * 100, p.luaSpread * 100, machine,
                    p.first * 1e3);
        logSum += std::log(r);
        logSumPlain += std::log(rp);
        ++n;
    }
    if (n)
        std::printf("%-22s %10s %10s %10s %10s %8.2f %8.2f %8.2f\n", "geometric mean", "", "", "", "", std::exp(logSum / n),
                    std::exp(logSumPlain / n), nJit ? std::exp(logSumJit / nJit) : 0.0);
    if (nJit < n) std::printf("(vs LJ over the %d programs LuaJIT runs)\n", nJit);
}

} // namespace

int main(int argc, char** argv)
{
    // The probe only when asked: runs with it gave ratios a few hundredths lower than runs without
    // it taken turn about on the same loaded machine, a shift not yet explained, so the default
    // figures are taken as they were. Profiling runs of one side (instruction counts) never take it.
    const char* trace = std::getenv("KZ_BENCH_TRACE");
    if ((std::getenv("KZ_BENCH_PROBE") || (trace && std::string(trace) == "reps")) && !std::getenv("KZ_BENCH_OURS_ONLY") &&
        !std::getenv("KZ_BENCH_NOFUSION_ONLY"))
        MakeProbeRing();
    StartGame();
    for (Program& p : g_programs)
        benchmark::RegisterBenchmark(("BM_Plain/" + p.name).c_str(), BM_Program, &p)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
    return 0;
}
