// The feedback guide's page and the replay of stored matches on the stand-in data file loaded in
// this process (headless, the null device).
//
//   BM_GuideStep: one step and one draw of the guide's controller on page 1 (its 24 texts looked up
//     again, about 15 wrapped texts measured and drawn). Target: 0.5 ms or less.
//   BM_ReplayFrame/10000: a whole frame of the replay room with 10,000 reached markers in 100
//     matches (each marker's draw begin, draw and draw end: dots, lines and the last positions'
//     sprites), the clock paused. Target: 4 ms or less per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchGame.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/online/Analytics.h"
#include "runner/instance/Instance.h"
#include "runner/run/Run.h"

namespace {

game::Builtin fb_array_create("array_create"), fb_array_push("array_push"), fb_instance_number("instance_number");
game::Variable fb_id("id"), fb_pagina("pagina");
game::Global fb_view_array("da_view_array_dados"), fb_autoplay("da_autoplay"), fb_player_step("da_player_step");

void GotoRoom(int32_t room)
{
    Run_RequestRoom(room);
    Run_ApplyRoomChange();
}

void BM_GuideStep(benchmark::State& state)
{
    if (!benchgame::Start({"-fixedstep"})) return state.SkipWithError("the game did not start");
    GotoRoom(game::rooms::rm_vezmora_boas_vindas_1);
    const int32_t id = int32_t(game::Real(game::GetOn(game::objects::obj_controle_tela_vezmora, fb_id)));
    CInstance* c = Instance_FindById(id);
    game::SetOn(id, fb_pagina, 1);
    for (auto _ : state) {
        game::obj_controle_tela_vezmora_step(c, c);
        game::obj_controle_tela_vezmora_draw(c, c);
    }
}
BENCHMARK(BM_GuideStep)->Unit(benchmark::kMicrosecond);

void BM_ReplayFrame(benchmark::State& state)
{
    if (!benchgame::Start({"-fixedstep"})) return state.SkipWithError("the game did not start");
    GotoRoom(game::rooms::rm_data_analytics_view);
    const int64_t markers = state.range(0), matches = 100, perMatch = markers / matches;
    const RValue records = game::Call(benchgame::Self(), nullptr, fb_array_create, {0});
    for (int64_t m = 0; m < matches; ++m) {
        std::string r = "T_" + std::to_string(m) + "*\nvenceu*\n";
        for (int64_t s = 1; s <= perMatch; ++s)
            r += "s" + std::to_string(s) + "*M|" + std::to_string(100 + m * 20) + "|" + std::to_string(100 + s) + "*FPS|60|60*\n";
        game::Call(benchgame::Self(), nullptr, fb_array_push, {records, r.c_str()});
    }
    game::SetGlobal(fb_view_array, records);
    game::CallFn(benchgame::Self(), nullptr, &game::data_analytics_create_view_partida);
    game::SetGlobal(fb_autoplay, 2);
    game::SetGlobal(fb_player_step, 1000000);
    const double made = game::CallReal(benchgame::Self(), nullptr, fb_instance_number, {game::objects::obj_data_analytics_view_auxiliar});
    if (made != double(markers)) return state.SkipWithError("the markers were not made");
    for (auto _ : state) Run_MainLoopIteration();
    state.counters["markers"] = made;
}
BENCHMARK(BM_ReplayFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
