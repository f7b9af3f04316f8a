// The camp's screens on the game's stand-in data file, in this process, in a save area of its own.
//
//   BM_GunsmithListPass/40/S (the default, null device): one Draw of the gunsmith's weapon list with
//     40 cards, the second page open: the per-frame layout, the input rules of every card and the
//     drawing calls (recorded by the null device, not rendered). S 0: no card selected; target
//     0.2 ms or less. S 1: the list focused on a card, whose pulsing outline (drawn through a
//     scratch surface the size of the card) comes on top.
//   BM_GunsmithPage2Frame (`bench_camp_screens gl`): a whole frame of the gunsmith's second page with
//     eight cards, the slot and the switch at 2560 x 1440 on the offscreen GL device (llvmpipe when
//     there is no GPU), waited for by reading a pixel back. Target: 16.7 ms or less.
// The two need different devices, and the game starts once per process: one program, two modes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchGame.h"
#include "game/camp/Gunsmith.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"
#include "runner/run/Run.h"

namespace {

namespace fs = std::filesystem;

game::Builtin cs_draw_getpixel("draw_getpixel"), cs_array_create("array_create"), cs_room_goto("room_goto");
game::Variable cs_botao_selecionado("botao_selecionado"), cs_arma_selecionada("arma_selecionada");

int g_cards = 8;

// Room 0 started: the boot stopped, player 0 with g_cards weapons unlocked (the table's four that
// name a card, repeated), then the gunsmith's room.
void GunsmithSetUp()
{
    game::Scenario_StopBoot();
    game::Scenario_GiveProgression();
    RValue unlocked = game::Call(nullptr, nullptr, cs_array_create, {0});
    for (int i = 0; i < g_cards; ++i) game::SetElement(unlocked, i, i % 4);
    game::SetGlobal(game::armeira_armas_desbloqueadas, unlocked);
    game::SetGlobal(game::player_interacted, 0);
    game::CallFn(nullptr, nullptr, &game::input_player_set, {0, 10});
    game::CallFn(nullptr, nullptr, &game::ram_grupo_load, {2});
    game::Call(nullptr, nullptr, cs_room_goto, {int(game::rooms::rm_tela_armeira)});
}

// Starts the game at room 0 with the set-up above (a last frame to keep: the GL device), runs into
// the screen, opens the day form's page and lets it settle for three seconds.
bool Enter(bool gl)
{
    RunStartOptions start;
    start.afterStartRoom = &GunsmithSetUp;
    start.startRoomThroughFirst = true;
    start.keepStartRoom = true;
    Run_SetStartOptions(start);
    game::Settings_Load();
    std::vector<std::string> extra = {"-fixedstep", "-startroom", "rm_inicializacao"};
    if (gl) extra.insert(extra.end(), {"-lastframe", (fs::temp_directory_path() / ("bench_camp_screens_" + std::to_string(getpid()) + ".png")).string()});
    if (!benchgame::Start(extra)) return false;
    for (int i = 0; i < 5; ++i) Run_MainLoopIteration();
    game::Gunsmith_OpenPage(benchgame::Self(), nullptr, 2);
    for (int i = 0; i < 180; ++i) Run_MainLoopIteration();
    return true;
}

void BM_GunsmithListPass(benchmark::State& state)
{
    g_cards = int(state.range(0));
    if (!Enter(false)) return state.SkipWithError("the game did not start");
    CInstance* list = nullptr;
    game::With(benchgame::Self(), nullptr, int(game::objects::obj_armeira_controle_armas), [&](CInstance* s, CInstance*) { list = s; });
    if (!list) return state.SkipWithError("no weapon list");
    const bool selected = state.range(1) != 0;
    game::SetOn(int(game::objects::obj_armeira_controle), cs_botao_selecionado, selected ? game::kGunsmithList : game::kGunsmithNone);
    game::Set(list, cs_arma_selecionada, selected ? 5 : -1);
    for (auto _ : state) game::obj_armeira_controle_armas_draw(list, list);
}

void BM_GunsmithPage2Frame(benchmark::State& state)
{
    g_cards = 8;
    if (!Enter(true)) return state.SkipWithError("the game did not start");
    auto frame = [] {
        Run_MainLoopIteration();
        return game::CallReal(benchgame::Self(), nullptr, cs_draw_getpixel, {0, 0});
    };
    for (auto _ : state) benchmark::DoNotOptimize(frame());
}

}  // namespace

int main(int argc, char** argv)
{
    const bool gl = benchgame::TakeMode(argc, argv, "gl");
    benchgame::OwnHome home("bench_camp_screens");
    if (gl) benchmark::RegisterBenchmark("BM_GunsmithPage2Frame", BM_GunsmithPage2Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
    else benchmark::RegisterBenchmark("BM_GunsmithListPass", BM_GunsmithListPass)->Args({40, 0})->Args({40, 1})->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
