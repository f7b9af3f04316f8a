// A game-shaped test: N instances whose step event, written as a compiler plainly emits it, does
// x += vx; y += vy, bounces off the room edges and counts its bounces; 300 frames of the runner
// started in this process from a data file (headless, every instance invisible), beside the same
// entities updated by Lua 5.4 in this process. Reported per frame (mean CPU time): the update pass
// (the events), the whole frame (update, draw passes and present on the null device), the frame
// less the update (`draw_and_rest_ms`: drawing, present, flush, collector), the draw passes alone
// (`draw_ms`), and Lua's update; N = 1,000 / 10,000 / 50,000. Both sides must end with the
// same bounce count.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchLua.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ScriptObject.h"
#include "runner/value/ValueConvert.h"
#include "runner/gc/VariableNames.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "tools/datawin/GameJson.h"

namespace {

constexpr int kFrames = 300;
constexpr int kRoomW = 1024, kRoomH = 768;

// The create event: vx = (x mod 7) - 3 + 0.5; vy = (y mod 5) - 2 + 0.25; bounces = 0.
const char* kCreate =
    "push.v self.x\npushi.e 7\nmod.i.v\npushi.e 3\nsub.i.v\npush.d 0.5\nadd.d.v\npop.v.v self.vx\n"
    "push.v self.y\npushi.e 5\nmod.i.v\npushi.e 2\nsub.i.v\npush.d 0.25\nadd.d.v\npop.v.v self.vy\n"
    "pushi.e 0\npop.v.i self.bounces\n";

// The step event:
//   x += vx; y += vy;
//   if (x < 0 || x > room_width) { vx = -vx; bounces += 1; }
//   if (y < 0 || y > room_height) { vy = -vy; bounces += 1; }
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
        else if (*p == '"') s += "\\\"";
        else s += *p;
    }
    return s + "\"";
}

// Instance k's start position (the same on both sides).
double StartX(int k) { return double((k * 37) % kRoomW); }
double StartY(int k) { return double((k * 53) % kRoomH); }

void StartGame(int n)
{
    std::string json = "{\"objects\": [{\"name\": \"obj_ball\", \"visible\": false, \"events\": ["
                       "{\"type\": \"create\", \"asm\": " + JsonAsm(kCreate) + "},"
                       "{\"type\": \"step\", \"asm\": " + JsonAsm(kStep) + "}]}],"
                       "\"rooms\": [{\"name\": \"rm\", \"width\": " + std::to_string(kRoomW) +
                       ", \"height\": " + std::to_string(kRoomH) + ", \"instances\": [";
    for (int k = 0; k < n; ++k) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s{\"object\": \"obj_ball\", \"x\": %g, \"y\": %g, \"id\": %d}", k ? "," : "", StartX(k),
                      StartY(k), 100000 + k);
        json += buf;
    }
    json += "]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, ".", bytes, error)) {
        std::fprintf(stderr, "bench_gameloop: %s\n", error.c_str());
        std::exit(1);
    }
    std::string path = "/tmp/kz_bench_gameloop_" + std::to_string(getpid()) + ".win";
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

std::string LuaProgramText(int n)
{
    char head[512];
    std::snprintf(head, sizeof head,
                  "local W, H, N = %d, %d, %d\n"
                  "local es = {}\n"
                  "for k = 0, N - 1 do\n"
                  "  local x, y = (k * 37) %% W, (k * 53) %% H\n"
                  "  es[k + 1] = {x = x, y = y, vx = x %% 7 - 3 + 0.5, vy = y %% 5 - 2 + 0.25, bounces = 0}\n"
                  "end\n",
                  kRoomW, kRoomH, n);
    return std::string(head) +
           "local function step()\n"
           "  for k = 1, N do\n"
           "    local e = es[k]\n"
           "    e.x = e.x + e.vx\n"
           "    e.y = e.y + e.vy\n"
           "    if e.x < 0 or e.x > W then e.vx = -e.vx; e.bounces = e.bounces + 1 end\n"
           "    if e.y < 0 or e.y > H then e.vy = -e.vy; e.bounces = e.bounces + 1 end\n"
           "  end\n"
           "end\n"
           "return function(frames)\n"
           "  for f = 1, frames do step() end\n"
           "  local total = 0\n"
           "  for k = 1, N do total = total + es[k].bounces end\n"
           "  return 0, total\n"
           "end\n";
}

void BM_GameLoop(benchmark::State& state)
{
    int n = int(state.range(0));
    StartGame(n);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, LuaProgramText(n).c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    for (auto _ : state) {
        // Ours: 300 frames of the update pass alone, then 300 whole frames.
        double t0 = benchlua::ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) Run_Update();
        double update = (benchlua::ThreadCpuSeconds() - t0) / kFrames;
        double bounces = BounceTotal();
        t0 = benchlua::ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) Run_MainLoopIteration();
        double frame = (benchlua::ThreadCpuSeconds() - t0) / kFrames;
        // The draw passes alone: every instance is invisible, so this is what drawing costs a
        // frame that draws nothing.
        t0 = benchlua::ThreadCpuSeconds();
        for (int f = 0; f < kFrames; ++f) Run_DrawRoom();
        double draw = (benchlua::ThreadCpuSeconds() - t0) / kFrames;
        // Lua: the same entities through the same 300 frames of update.
        lua_pushvalue(L, -1);
        lua_pushinteger(L, kFrames);
        t0 = benchlua::ThreadCpuSeconds();
        if (lua_pcall(L, 1, 2, 0) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        double luaUpdate = (benchlua::ThreadCpuSeconds() - t0) / kFrames;
        double luaBounces = lua_tonumber(L, -1);
        lua_pop(L, 2);
        if (bounces != luaBounces) {
            char msg[128];
            std::snprintf(msg, sizeof msg, "bounce counts differ: ours %g, Lua %g", bounces, luaBounces);
            state.SkipWithError(msg);
        }
        state.counters["update_ms"] = update * 1e3;
        state.counters["frame_ms"] = frame * 1e3;
        state.counters["draw_and_rest_ms"] = (frame - update) * 1e3;
        state.counters["draw_ms"] = draw * 1e3;
        state.counters["lua54_update_ms"] = luaUpdate * 1e3;
        state.counters["ratio_vs_lua"] = update / luaUpdate;
        std::printf("N=%d: update %.3f ms/frame, whole frame %.3f ms, Lua 5.4 update %.3f ms, ratio %.2f\n", n, update * 1e3,
                    frame * 1e3, luaUpdate * 1e3, update / luaUpdate);
    }
    lua_close(L);
    StopGame();
}
BENCHMARK(BM_GameLoop)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
