// The compiled path and the showcase game.
//
// BM_StepCompiled / BM_StepByteCode: N instances whose step event does
//   x += vx; y += vy;
//   if (x < 0 || x > room_width) { vx = -vx; bounces += 1; }
//   if (y < 0 || y > room_height) { vy = -vy; bounces += 1; }
// once as a compiled unit written the way the game's units are written (built-in and instance
// variables through the contract's typed number access, CodeAccess.h, self tested once on entry by
// CodeUnitSelf, its trace frame kept) and once as the byte code a compiler plainly emits (the same
// code as bench_gameloop). The compiled step is written as a body over its self, which gives the link
// its pass form: the walk enters it once per run of instances (CodePass.h). Reported per frame (mean
// CPU time over 300 frames, after 300 untimed frames of warm-up as the peer has): `update_ms`, the
// whole update pass of the runner (event dispatch included); `first_update_ms`, the same over the
// warm-up frames, which hold the room's first frames (the first walk over instances not yet in the
// cache, the step pass's certificate); `step_pass_ms` (compiled only), the update's step pass alone (the walk over the object's
// instances running the unit's pass form), and `units_ms`, the step's per-instance entry alone run
// over every instance, the work the unit itself does. Both end with the same bounce count.
//
// Beside the compiled step, in the same run: its peer, the same movement over N records as a LuaJIT
// game writes it with the JIT compiler on (the update of love_bunnies/main.lua: one array per field,
// one loop, called once a frame), started from the same places and speeds; `luajit_ms` per frame over
// 300 frames after 300 frames of warm-up (in which its JIT compiles the loop), then 300 more untimed,
// so that both sides end after 900 frames of movement with the same bounce count (checked). The
// timed frames of both sides are played in blocks of 30, a block of each in turn, so that both meet
// the same load of a shared machine. Without LuaJIT's library the peer is reported missing and skipped.
//
// BM_ShowcaseFrame: whole frames of the showcase in attract mode on the null device (headless),
// with at least 500 chasers and 2,000 particles alive (topped up before each frame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchLua.h"
#include "BenchLuaJit.h"
#include "examples/showcase/Showcase.h"
#include "host/window/Window.h"
#include "runner/code/CodeAccess.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodePass.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventPasses.h"
#include "runner/run/Run.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/BuiltinVariables.h"
#include "tools/datawin/GameJson.h"

namespace {

constexpr int kFrames = 300;
constexpr int kRoomW = 1024, kRoomH = 768;

// ---- The compiled units ----

VariableRef g_x = {"x", -1}, g_y = {"y", -1}, g_roomW = {"room_width", -1}, g_roomH = {"room_height", -1};
VariableRef g_vx = {"vx", -1}, g_vy = {"vy", -1}, g_bounces = {"bounces", -1};
VariableRef* g_variables[] = {&g_x, &g_y, &g_roomW, &g_roomH, &g_vx, &g_vy, &g_bounces, nullptr};
FunctionRef* g_functions[] = {nullptr};
ScriptTraceFrame* g_traceHead = nullptr;

// What the compiler knows of each name: a built-in number field, or a variable of the instance.
// Each unit looks at its self's kind once on entry (CodeSelf).
template <uint8_t Field>
inline double BuiltinReal(const CodeSelf& self, VariableRef& v) { return Code_GetBuiltinReal<Field>(self, v); }
template <uint8_t Field>
inline void SetBuiltinReal(const CodeSelf& self, VariableRef& v, double d) { Code_SetBuiltinReal<Field>(self, v, d); }
inline double OwnReal(const CodeSelf& self, VariableRef& v) { return Code_GetOwnReal(self, v); }
inline void SetOwnReal(const CodeSelf& self, VariableRef& v, double d) { Code_SetOwnReal(self, v, d); }

// vx = (x mod 7) - 3 + 0.5; vy = (y mod 5) - 2 + 0.25; bounces = 0 (x and y are whole numbers).
void Ball_Create(CInstance* instance, CInstance*)
{
    ScriptTraceScope trace("vxl_Object_obj_ball_Create_0", 1);
    const CodeSelf self(instance);
    double x = BuiltinReal<kRealFieldX>(self, g_x), y = BuiltinReal<kRealFieldY>(self, g_y);
    SetOwnReal(self, g_vx, double(int64_t(x) % 7) - 3 + 0.5);
    SetOwnReal(self, g_vy, double(int64_t(y) % 5) - 2 + 0.25);
    SetOwnReal(self, g_bounces, 0);
}

// The step names its own variables and the built-ins it uses on entry (CodeUnitSelfOf): what the
// accesses need of self and of the references is tested once there, and as the step calls nothing,
// every access after it is a load or a store. Written as
// a body over its self, it gives the link the per-instance entry and the pass form (CodePass.h).
enum { kVx, kVy, kBounces };
struct BallStep {
    static constexpr const char* kName = "vxl_Object_obj_ball_Step_0";
    using Self = CodeUnitSelfOf<CodeBuiltins<CodeBuiltinName{kRealFieldX, &g_x}, CodeBuiltinName{kRealFieldY, &g_y},
                                             CodeBuiltinName{kRealFieldRoomWidth, &g_roomW},
                                             CodeBuiltinName{kRealFieldRoomHeight, &g_roomH}>,
                                g_vx, g_vy, g_bounces>;
    static void Body(Self& self, CInstance*, ScriptTraceFrame& trace)
    {
        double x = self.Get<kRealFieldX>(g_x) + self.GetOwn<kVx>();
        self.Set<kRealFieldX>(g_x, x);
        trace.line = 2;
        double y = self.Get<kRealFieldY>(g_y) + self.GetOwn<kVy>();
        self.Set<kRealFieldY>(g_y, y);
        trace.line = 3;
        x = self.Get<kRealFieldX>(g_x);
        if (x < 0 || x > self.Get<kRealFieldRoomWidth>(g_roomW)) {
            self.SetOwn<kVx>(-self.GetOwn<kVx>());
            self.SetOwn<kBounces>(self.GetOwn<kBounces>() + 1);
        }
        trace.line = 4;
        y = self.Get<kRealFieldY>(g_y);
        if (y < 0 || y > self.Get<kRealFieldRoomHeight>(g_roomH)) {
            self.SetOwn<kVy>(-self.GetOwn<kVy>());
            self.SetOwn<kBounces>(self.GetOwn<kBounces>() + 1);
        }
    }
};
constexpr CompiledEventFn Ball_Step = &Code_UnitEntry<BallStep>;

CompiledFunctionEntry g_units[] = {{"vxl_Object_obj_ball_Create_0", reinterpret_cast<void*>(&Ball_Create), nullptr},
                                   {BallStep::kName, reinterpret_cast<void*>(Ball_Step), nullptr}};
CompiledPassFn g_unitPasses[] = {nullptr, &Code_UnitPass<BallStep>};

void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    link->unitCount = 2;
    link->units = g_units;
    link->variables = g_variables;
    link->functions = g_functions;
    link->instanceVariableCount = 8;
    link->traceHead = &g_traceHead;
    link->unitPasses = g_unitPasses;
}

// ---- The byte code (as bench_gameloop) ----

const char* kCreate =
    "push.v self.x\npushi.e 7\nmod.i.v\npushi.e 3\nsub.i.v\npush.d 0.5\nadd.d.v\npop.v.v self.vx\n"
    "push.v self.y\npushi.e 5\nmod.i.v\npushi.e 2\nsub.i.v\npush.d 0.25\nadd.d.v\npop.v.v self.vy\n"
    "pushi.e 0\npop.v.i self.bounces\n";
const char* kStep =
    "push.v self.x\npush.v self.vx\nadd.v.v\npop.v.v self.x\n"
    "push.v self.y\npush.v self.vy\nadd.v.v\npop.v.v self.y\n"
    "push.v self.x\npushi.e 0\nset.i.v lt\nbt hx\npush.v self.x\npushbltn.v room_width\nset.v.v gt\nb jx\n"
    "hx:\npush.e 1\njx:\nbf ny\n"
    "push.v self.vx\nneg.v\npop.v.v self.vx\npush.v self.bounces\npush.e 1\nadd.i.v\npop.v.v self.bounces\n"
    "ny:\n"
    "push.v self.y\npushi.e 0\nset.i.v lt\nbt hy\npush.v self.y\npushbltn.v room_height\nset.v.v gt\nb jy\n"
    "hy:\npush.e 1\njy:\nbf done\n"
    "push.v self.vy\nneg.v\npop.v.v self.vy\npush.v self.bounces\npush.e 1\nadd.i.v\npop.v.v self.bounces\n"
    "done:\n";

std::string JsonAsm(const char* text)
{
    std::string s = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') s += "\\n";
        else s += *p;
    }
    return s + "\"";
}

void StartGame(int n, bool compiled)
{
    // With the link, the code entries only give the units their places (create 0, step 1).
    std::string create = compiled ? "\"exit.e\"" : JsonAsm(kCreate), step = compiled ? "\"exit.e\"" : JsonAsm(kStep);
    std::string json = "{\"objects\": [{\"name\": \"obj_ball\", \"visible\": false, \"events\": ["
                       "{\"type\": \"create\", \"asm\": " + create + "},"
                       "{\"type\": \"step\", \"asm\": " + step + "}]}],"
                       "\"rooms\": [{\"name\": \"rm\", \"width\": " + std::to_string(kRoomW) +
                       ", \"height\": " + std::to_string(kRoomH) + ", \"instances\": [";
    for (int k = 0; k < n; ++k) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s{\"object\": \"obj_ball\", \"x\": %d, \"y\": %d, \"id\": %d}", k ? "," : "",
                      (k * 37) % kRoomW, (k * 53) % kRoomH, 100000 + k);
        json += buf;
    }
    json += "]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, ".", bytes, error)) {
        std::fprintf(stderr, "bench_showcase: %s\n", error.c_str());
        std::exit(1);
    }
    std::string path = "/tmp/kz_bench_showcase_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CompiledCodeLink_Register(compiled ? &CompiledCodeLink_Fill : nullptr);
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio", "-frames", "1000000"};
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
    CompiledCodeLink_Register(nullptr);
}

double BounceTotal()
{
    int32_t slot = Variable_FindSlot("bounces");
    double total = 0;
    for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next) {
        RValue* b = slot >= 0 ? i->FindMapVar(slot) : nullptr;
        if (b) total += RValue_ToReal(b);
    }
    return total;
}

double g_bounceTotals[2][3];  // [compiled][n index]

// The peer's timed frames are played in blocks of kBlockFrames, in turn with blocks of our timed
// frames, so that on a shared machine both sides meet the same load: timed one after the other,
// the load changing between them moved the ratio at 10,000 instances between 0.6 and 1.6.
constexpr int kBlockFrames = 30;

// The peer's chunk for n records. Its first run sets the records up (the compiled step's create
// event's speeds); each of the next 3 * kFrames / kBlockFrames runs plays one block of frames (the
// warm-up, in which its JIT compiles the loop the timed blocks run, the timed frames, then the
// untimed ones that match the frames our side times its units over); the run after them plays
// nothing and returns the bounces counted (counting is no part of any timed run).
std::string LuaJitStepChunk(int n)
{
    char head[160];
    std::snprintf(head, sizeof head, "local W, H, N, BLOCK, BLOCKS = %d, %d, %d, %d, %d\n", kRoomW, kRoomH, n,
                  kBlockFrames, 3 * kFrames / kBlockFrames);
    return std::string(head) + R"(
if not update then
  local xs, ys, vxs, vys, bs = {}, {}, {}, {}, {}
  for k = 1, N do
    local x, y = ((k - 1) * 37) % W, ((k - 1) * 53) % H
    xs[k], ys[k], vxs[k], vys[k], bs[k] = x, y, x % 7 - 3 + 0.5, y % 5 - 2 + 0.25, 0
  end
  function update()
    for k = 1, N do
      local x, y = xs[k] + vxs[k], ys[k] + vys[k]
      xs[k], ys[k] = x, y
      if x < 0 or x > W then vxs[k] = -vxs[k]; bs[k] = bs[k] + 1 end
      if y < 0 or y > H then vys[k] = -vys[k]; bs[k] = bs[k] + 1 end
    end
  end
  function bounces()
    local total = 0
    for k = 1, N do total = total + bs[k] end
    return total
  end
  runs = 0
  return 0
end
runs = runs + 1
if runs > BLOCKS then return bounces() end
for f = 1, BLOCK do update() end
return 0
)";
}

// The peer (the movement as a LuaJIT game writes it) and the CPU time of its timed blocks.
struct LuaJitPeer {
    benchluajit::Program program;
    double seconds = 0;
    bool ok = false;
    // Made with its records set up and its warm-up frames played.
    explicit LuaJitPeer(int n) : program(LuaJitStepChunk(n), benchluajit::Jit::kOn), ok(program.Valid())
    {
        for (int b = 0; b <= kFrames / kBlockFrames; ++b) Play();
    }
    // The CPU seconds of one run of the chunk (none once a run has failed: ok is then false).
    double Play()
    {
        double unused = 0;
        const double t = ok ? program.Run(&unused) : -1;
        ok = t >= 0;
        return ok ? t : 0;
    }
};

int SizeIndex(int n) { return n == 1000 ? 0 : n == 10000 ? 1 : 2; }

void BM_StepCompiled(benchmark::State& state)
{
    int n = int(state.range(0));
    StartGame(n, true);
    for (auto _ : state) {
        LuaJitPeer peer(n);  // its warm-up frames played
        double t0 = benchlua::ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) Run_Update();
        const double first = (benchlua::ThreadCpuSeconds() - t0) / kFrames;
        // The timed frames, a block of ours and one of the peer's in turn.
        double update = 0;
        for (int b = 0; b < kFrames / kBlockFrames; ++b) {
            t0 = benchlua::ThreadCpuSeconds();
            for (int f = 0; f < kBlockFrames; ++f) Run_Update();
            update += benchlua::ThreadCpuSeconds() - t0;
            if (peer.ok) peer.seconds += peer.Play();
        }
        update /= kFrames;
        // Another 300 frames of movement, half of them timed as the units alone over the same
        // instances, half as the update's step pass alone (HandleStep(0): the walk over the object's
        // instances with the unit's pass form), so that the update less the step pass is the rest of
        // the runner's per-instance work (the walk that saves the previous positions, the empty passes).
        t0 = benchlua::ThreadCpuSeconds();
        for (int f = 0; f < kFrames / 2; ++f)
            for (CInstance* i = g_RunRoom->active.head; i; i = i->next) Ball_Step(i, i);
        double units = (benchlua::ThreadCpuSeconds() - t0) / (kFrames / 2);
        t0 = benchlua::ThreadCpuSeconds();
        for (int f = kFrames / 2; f < kFrames; ++f) HandleStep(0);
        double stepPass = (benchlua::ThreadCpuSeconds() - t0) / (kFrames - kFrames / 2);
        for (int b = 0; b < kFrames / kBlockFrames; ++b) peer.Play();  // the peer's 300 frames to match
        state.counters["update_ms"] = update * 1e3;
        state.counters["first_update_ms"] = first * 1e3;
        state.counters["units_ms"] = units * 1e3;
        state.counters["step_pass_ms"] = stepPass * 1e3;
        const double bounces = BounceTotal();
        g_bounceTotals[1][SizeIndex(n)] = bounces;
        std::printf("compiled N=%d: update pass %.3f ms/frame (first 300 frames %.3f; step pass %.3f), step units alone "
                    "%.3f ms/frame",
                    n, update * 1e3, first * 1e3, stepPass * 1e3, units * 1e3);
        double peerBounces = -1;
        if (peer.ok && peer.program.Run(&peerBounces) >= 0) {
            const double ms = peer.seconds / kFrames * 1e3;
            state.counters["luajit_ms"] = ms;
            state.counters["update_per_luajit"] = update * 1e3 / ms;
            std::printf(", LuaJIT (JIT on) %.3f ms/frame: ours %.2fx\n", ms, update * 1e3 / ms);
            if (peerBounces != bounces) {
                char msg[128];
                std::snprintf(msg, sizeof msg, "bounce counts differ: compiled %g, LuaJIT %g", bounces, peerBounces);
                state.SkipWithError(msg);
            }
        } else {
            std::printf(", LuaJIT peer skipped (%s)\n", peer.program.Error().c_str());
        }
    }
    StopGame();
}
BENCHMARK(BM_StepCompiled)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StepByteCode(benchmark::State& state)
{
    int n = int(state.range(0));
    StartGame(n, false);
    for (auto _ : state) {
        // Three times 300 frames, the second timed, so that both runs end after the same 900 frames of
        // movement.
        for (int f = 0; f < kFrames; ++f) Run_Update();
        double t0 = benchlua::ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) Run_Update();
        double update = (benchlua::ThreadCpuSeconds() - t0) / kFrames;
        for (int f = 0; f < kFrames; ++f) Run_Update();
        state.counters["update_ms"] = update * 1e3;
        double bounces = BounceTotal();
        g_bounceTotals[0][SizeIndex(n)] = bounces;
        if (g_bounceTotals[1][SizeIndex(n)] != 0 && g_bounceTotals[1][SizeIndex(n)] != bounces) {
            char msg[128];
            std::snprintf(msg, sizeof msg, "bounce counts differ: compiled %g, byte code %g", g_bounceTotals[1][SizeIndex(n)], bounces);
            state.SkipWithError(msg);
        }
        std::printf("byte code N=%d: update pass %.3f ms/frame\n", n, update * 1e3);
    }
    StopGame();
}
BENCHMARK(BM_StepByteCode)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The showcase ----

CInstance* GameInstance()
{
    for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next)
        if (i->object_index == 0) return i;
    return nullptr;
}

// Starts the showcase in attract mode with the given switches, plays into the game (the first wave
// out, the crowd topped up before each frame) and times whole frames; with a window, its messages
// are pumped each frame as the app does.
void PlayShowcaseFrames(benchmark::State& state, std::vector<std::string> args, bool window)
{
    int enemies = int(state.range(0)), particles = int(state.range(1));
    showcase::Showcase_SetAutoplay(true);
    showcase::Showcase_RegisterLink();
    // A fresh process's settings: the parse keeps switches such as -headless from an earlier game
    // of this process.
    Runner_Settings() = CRunSettings{};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    auto frame = [&] {
        showcase::Showcase_Crowd(GameInstance(), enemies, particles);
        Run_MainLoopIteration();
        if (window) Run_ProcessMessages();
    };
    for (int f = 0; f < 30; ++f) frame();
    for (auto _ : state) frame();
    state.counters["ms_per_frame"] = benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    StopGame();
}

void BM_ShowcaseFrame(benchmark::State& state)
{
    PlayShowcaseFrames(state, {"-game", KZ_SHOWCASE_DATA, "-headless", "-frames", "1000000"}, false);
}
BENCHMARK(BM_ShowcaseFrame)->Args({500, 2000})->Args({0, 0})->Unit(benchmark::kMillisecond)->MinTime(3);

// BM_ShowcaseFrameWindow: the same frames in a window on the display (the GL device; under Xvfb
// that is Mesa's llvmpipe) at the game's 1280 x 720; skipped without a display. Run it as
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench/bench_showcase --benchmark_filter=Window
void BM_ShowcaseFrameWindow(benchmark::State& state)
{
    if (!Window_DisplayAvailable()) {
        state.SkipWithError("no display (DISPLAY is unset)");
        return;
    }
    PlayShowcaseFrames(state, {"-game", KZ_SHOWCASE_DATA, "-noaudio", "-frames", "1000000"}, true);
}
BENCHMARK(BM_ShowcaseFrameWindow)->Args({500, 2000})->Args({0, 0})->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
BENCHMARK_MAIN();
