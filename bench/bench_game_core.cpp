// The game's enciphered files: the byte cipher over 1 MB of a zlib stream, both directions (its key
// schedule changes every 5000 bytes), beside zlib inflating that stream, so the cipher's share of
// reading a file shows. The stream is a table-like JSON text compressed at the default level, grown
// until the stream reaches 1 MB; the cipher runs over its first 1 MB, inflate over all of it.
//
// Target: the cipher at 200 MB/s or more, and no slower than inflating the same stream.
//
// The depth controller's Draw over 2,000 listed instances on the stand-in data file loaded in this
// process (each instance's key, the grid sort, the Draw event of an instance without a sprite),
// beside Lua 5.4 sorting the same 2,000 {id, key} pairs with table.sort.
//
// Target: the controller's Draw at 0.5 ms or less.
//
// save_game on the same game, as it runs at every period's end: the whole progression with every
// weapon and card of the stand-in's tables unlocked (about 150 keys), written enciphered into a
// save area of the process's own (the progress lines it prints are muted while it is timed).
//
// Target: save_game at 2 ms or less.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchLua.h"
#include "game/core/Cipher.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"

namespace {

// A text like a content table, whose zlib stream is at least `bytes` long.
const std::string& Stream(size_t bytes)
{
    static std::string stream;
    if (!stream.empty()) return stream;
    std::mt19937 rng(11);
    std::string text;
    while (true) {
        for (int i = 0; i < 2000; ++i)
            text += "{\"id\":\"AR" + std::to_string(rng() % 1000) + "\",\"dano\":" + std::to_string(rng() % 100000) +
                    ",\"nome\":\"arma " + std::to_string(rng()) + "\"},";
        uLongf size = compressBound(uLong(text.size()));
        stream.assign(size, '\0');
        compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
        stream.resize(size);
        if (stream.size() >= bytes) return stream;
    }
}

constexpr size_t kMB = 1 << 20;

void BM_CipherDecipher1MB(benchmark::State& state)
{
    std::string data = Stream(kMB).substr(0, kMB);
    for (auto _ : state) {
        game::CCipher(game::kDefaultContentKey, -1).Run(reinterpret_cast<uint8_t*>(data.data()), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMB));
}
BENCHMARK(BM_CipherDecipher1MB)->Unit(benchmark::kMillisecond);

void BM_CipherEncipher1MB(benchmark::State& state)
{
    std::string data = Stream(kMB).substr(0, kMB);
    for (auto _ : state) {
        game::CCipher(game::kDefaultContentKey, +1).Run(reinterpret_cast<uint8_t*>(data.data()), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMB));
}
BENCHMARK(BM_CipherEncipher1MB)->Unit(benchmark::kMillisecond);

// zlib inflating the stream the cipher runs over: bytes are counted as the stream's (input) bytes.
void BM_ZlibInflate1MBStream(benchmark::State& state)
{
    const std::string& stream = Stream(kMB);
    std::vector<char> out(1 << 16);
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
        z.avail_in = uInt(stream.size());
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
        }
        inflateEnd(&z);
        if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_ZlibInflate1MBStream)->Unit(benchmark::kMillisecond);

constexpr int kListed = 2000;

game::Builtin b_instance_create_depth("instance_create_depth"), b_array_create("array_create");

// The listed instances' positions, drawn once so both sides sort the same keys.
struct Placed {
    std::vector<double> x, y;
};
const Placed& Positions()
{
    static const Placed placed = [] {
        Placed p;
        std::mt19937 rng(5);
        for (int i = 0; i < kListed; ++i) {
            p.x.push_back(double(rng() % 2560));
            p.y.push_back(double(rng() % 1440));
        }
        return p;
    }();
    return placed;
}

namespace fs = std::filesystem;

// The save area's home, removed at exit.
const fs::path& Home()
{
    static const fs::path home = fs::temp_directory_path() / ("bench_game_core_" + std::to_string(getpid()));
    return home;
}

// The game started once in room 0 with a save area of its own; returns room 0's first instance, the
// calling unit's self (null when the game did not start).
CInstance* GameSelf()
{
    static CInstance* self = []() -> CInstance* {
        fs::create_directories(Home());
        setenv("XDG_DATA_HOME", Home().c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Home(), ec);
        });
        game::Game_RegisterLink();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return nullptr;
        Runner_Init();
        return g_RunRoom ? g_RunRoom->active.head : nullptr;
    }();
    return self;
}

// The game with a depth controller and kListed obj_pai_depth instances in its list; returns the
// controller (null when the game did not start).
CInstance* DepthController()
{
    static CInstance* controller = []() -> CInstance* {
        CInstance* self = GameSelf();
        if (!self) return nullptr;
        auto create = [self](int object, double x, double y) {
            return game::CallReal(self, nullptr, b_instance_create_depth, {x, y, 0, object});
        };
        CInstance* c = Instance_FindById(int32_t(create(game::objects::obj_depth_controller, 0, 0)));
        RValue list = game::Call(self, nullptr, b_array_create, {0});
        for (int i = 0; i < kListed; ++i)
            game::SetElement(list, i, create(game::objects::obj_pai_depth, Positions().x[size_t(i)], Positions().y[size_t(i)]));
        game::SetGlobal(game::depth::depth_instances_in_view, list);
        return c;
    }();
    return controller;
}

void BM_DepthControllerDraw2000(benchmark::State& state)
{
    CInstance* c = DepthController();
    if (!c) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) game::obj_depth_controller_draw(c, c);
    state.SetItemsProcessed(int64_t(state.iterations()) * kListed);
}
BENCHMARK(BM_DepthControllerDraw2000)->Unit(benchmark::kMicrosecond);

const char* const kLuaSort = R"(
local n = #KEYS
local pairs_ = {}
for i = 1, n do pairs_[i] = {i, KEYS[i]} end
table.sort(pairs_, function(a, b) return a[2] < b[2] end)
return pairs_[1][1]
)";

// Filling the 2,000 pairs is timed with the sort: the grid is filled within the controller's Draw too.
void BM_LuaTableSort2000(benchmark::State& state)
{
    benchlua::LuaProgram lua(kLuaSort);
    lua_State* L = lua.State();
    lua_createtable(L, kListed, 0);
    for (int i = 0; i < kListed; ++i) {
        lua_pushnumber(L, Positions().y[size_t(i)] + Positions().x[size_t(i)] / 2560 / 10);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "KEYS");
    for (auto _ : state) state.SetIterationTime(lua.Run());
    state.SetItemsProcessed(int64_t(state.iterations()) * kListed);
}
BENCHMARK(BM_LuaTableSort2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

game::Builtin b_array_push("array_push");

// The progression as a later game holds it: four player slots filled and every row of the weapon
// and card tables unlocked. Returns the calling self (null when the game did not start).
CInstance* Progression()
{
    static CInstance* self = []() -> CInstance* {
        CInstance* s = GameSelf();
        if (!s) return nullptr;
        const std::string dir = fs::path(KZ_GAME_DATA).parent_path().string();
        game::SetGlobal(game::conteudo_armas, game::CallFn(s, nullptr, &game::array_from_json_file_carregar, {(dir + "/conteudos/ARMAS.zkordi").c_str()}));
        game::SetGlobal(game::conteudo_cartas, game::CallFn(s, nullptr, &game::array_from_json_file_carregar, {(dir + "/conteudos/CARTAS.zkordi").c_str()}));
        for (const game::Global* slots : {&game::personagem_jogador, &game::arma_inicial_animal, &game::arma_inicial_humano})
            game::SetGlobal(*slots, game::Call(s, nullptr, b_array_create, {4, "AR001"}));
        for (const auto& [list, table] : {std::pair{&game::armeira_armas_desbloqueadas, &game::conteudo_armas},
                                          std::pair{&game::baralho_player, &game::conteudo_cartas}}) {
            RValue unlocks = game::Call(s, nullptr, b_array_create, {0});
            const int32_t rows = game::LengthOf(game::GetGlobal(*table));
            for (int32_t i = 0; i < rows; ++i) game::Call(s, nullptr, b_array_push, {unlocks, i});
            game::SetGlobal(*list, unlocks);
        }
        return s;
    }();
    return self;
}

// The keys (lines with '=') of the save the last save_game wrote.
int64_t SavedKeys()
{
    for (const auto& e : fs::recursive_directory_iterator(Home())) {
        if (e.path().filename() != "memory_card_01.zkordi") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string text;
        if (!game::Cipher_Open(std::string(std::istreambuf_iterator<char>(in), {}), game::Settings_SaveIniKey(), text)) return -1;
        return std::count(text.begin(), text.end(), '=');
    }
    return -1;
}

void BM_SaveGame(benchmark::State& state)
{
    CInstance* self = Progression();
    if (!self) {
        state.SkipWithError("the game did not start");
        return;
    }
    static DummyConsole quiet;
    tagIConsole* const info = g_pInfoConsole;
    g_pInfoConsole = &quiet;
    for (auto _ : state) game::CallFn(self, nullptr, &game::save_game, {});
    g_pInfoConsole = info;
    state.counters["keys"] = double(SavedKeys());
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
