// The faith-healer's screen on the stand-in data file loaded in this process, drawing on the offscreen GL
// device (llvmpipe when there is no GPU) at the view's 2560 x 1440. The saves go to a home of the
// program's own under the temporary folder.
//
//   BM_BlessingPanelFrame: one whole frame of the faith-healer's screen with the side submenu open on
//     the general list (12 entries, every one drawn into the list surface each frame), waited for by
//     reading a pixel of that surface. Target: 16.7 ms or less.
//   BM_BlessingPurchase: one purchase of a general blessing (the level set, the money charged, the
//     entry refreshed and the enciphered save written once). Target: 5 ms or less.
//   BM_BlessingResetAll: the refund of the 12 general entries at level 3 each (12 enciphered saves).
//     Target: 60 ms or less.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchGame.h"
#include "game/camp/BlessingScreen.h"
#include "game/camp/Blessings.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/scenarios/Scenarios.h"
#include "runner/instance/Instance.h"
#include "runner/run/Run.h"

namespace {

game::Builtin cs_array_create("array_create"), cs_surface_getpixel("surface_getpixel");
game::Variable cs_submenu_visivel("submenu_visivel"), cs_botao_clicado_submenu("botao_clicado_submenu");
game::Variable cs_atributos_geral("atributos_geral"), cs_surface_scroll("surface_scroll");

constexpr int32_t kControle = game::objects::obj_controle_tela_benzedeira;
constexpr int32_t kPainel = game::objects::obj_painel_bencaos_tela_benzedeira;
constexpr int kGeneral = 7;

// The game started once, with the screen open on the general list.
bool OpenScreen()
{
    static const bool open = [] {
        static const benchgame::OwnHome home("bench_camp_blessings");
        if (!benchgame::Start({"-fixedstep", "-lastframe", (std::filesystem::temp_directory_path() / "bench_camp_blessings_last.png").string()}))
            return false;
        game::Scenario_StopBoot();  // room 0's boot video would take the game to the cutscene room
        game::SetGlobal(game::personagem_jogador, game::Call(nullptr, nullptr, cs_array_create, {4, "PE000"}));
        game::SetGlobal(game::player_interacted, 0);
        game::SetGlobal(game::reis, 1000);
        game::SetGlobal(game::delta_time_corrigido, 16667);  // one step at 60 per second
        game::SetGlobal(game::in_pause_any, false);
        game::SetGlobal(game::ui_clicou_nesse_step, false);
        Run_RequestRoom(game::rooms::rm_tela_benzedeira);
        Run_ApplyRoomChange();
        game::SetOn(kControle, cs_submenu_visivel, true);
        game::SetOn(kControle, cs_botao_clicado_submenu, kGeneral);
        return true;
    }();
    return open;
}

CInstance* Entry(int32_t i)
{
    return Instance_FindById(int32_t(game::Real(game::ElementOf(game::GetOn(kPainel, cs_atributos_geral), i))));
}
void OnEntry(int32_t i, CompiledScriptFn fn)
{
    RValue result;
    CInstance* e = Entry(i);
    fn(e, e, result, 0, nullptr);
}

void BM_BlessingPanelFrame(benchmark::State& state)
{
    if (!OpenScreen()) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        Run_MainLoopIteration();
        benchmark::DoNotOptimize(game::Call(benchgame::Self(), nullptr, cs_surface_getpixel, {game::GetOn(kPainel, cs_surface_scroll), 100, 100}));
    }
}
BENCHMARK(BM_BlessingPanelFrame)->Unit(benchmark::kMillisecond);

void BM_BlessingPurchase(benchmark::State& state)
{
    if (!OpenScreen()) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        state.PauseTiming();
        game::SetGlobal(game::reis, 1e9);
        game::CallFn(nullptr, nullptr, &game::benzedeira_set_level_atributo_geral, {0, 0, false});
        OnEntry(0, &game::obj_bencao_atualizar_valores);
        state.ResumeTiming();
        OnEntry(0, &game::obj_bencao_upgradear);
    }
}
BENCHMARK(BM_BlessingPurchase)->Unit(benchmark::kMillisecond);

void BM_BlessingResetAll(benchmark::State& state)
{
    if (!OpenScreen()) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 12; ++i) {
            game::CallFn(nullptr, nullptr, &game::benzedeira_set_level_atributo_geral, {i, 3, false});
            OnEntry(i, &game::obj_bencao_atualizar_valores);
        }
        state.ResumeTiming();
        for (int i = 0; i < 12; ++i) OnEntry(i, &game::obj_bencao_reset);
    }
}
BENCHMARK(BM_BlessingResetAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
