// The feedback guide's page and the replay of stored matches on the stand-in data file loaded in
// this process (headless, the null device).
//
//   BM_GuideStep: one step and one draw of the guide's controller on page 1 (its 24 texts looked up
//     again, about 15 wrapped texts measured and drawn). Target: 0.5 ms or less.
//   BM_ReplayFrame/10000: a whole frame of the replay room with 10,000 reached markers in 100
//     matches (each marker's draw begin, draw and draw end: dots, lines and the last positions'
//     sprites), the clock paused. Target: 4 ms or less per frame.
//   BM_FeedbackCapture: one capture of the feedback ring (the application surface scaled into the
//     next slot), the ring built beforehand; "allocations" counts the heap allocations of the timed
//     loop per capture. Target: 0.3 ms CPU or less and no allocation.
//   BM_FeedbackPacking: the feedback form's package: the ring's 50 slots of 640 x 360 read back,
//     encoded as PNG and packed with the record into the archive, until the archive's save ends.
//     Target: 500 ms or less, and at most 1.5 times BM_PngEncode50 (libpng alone encoding 50 frames
//     of the same size and content, side by side: /0 with libpng's default filter choice, /1 with the
//     one filter the runtime's writer uses). Both report wall time ("Time") and the CPU time
//     of the whole process ("CPU": the archive is built on a worker thread): on a loaded machine
//     the wall time mostly measures the wait for a core.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchGame.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/online/Analytics.h"
#include "game/online/Online.h"
#include "game/scenarios/Scenarios.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Run.h"
#include "bench/BenchHeapCount.h"

namespace {

game::Builtin fb_array_create("array_create"), fb_array_push("array_push"), fb_instance_number("instance_number");
game::Variable fb_id("id"), fb_pagina("pagina");
game::Global fb_view_array("da_view_array_dados"), fb_autoplay("da_autoplay"), fb_player_step("da_player_step");

// The game in its first room with room 0's boot video stopped: left running, its loader asks for
// the cutscene room, and as a benchmark never carries out room changes, every frame would end at
// its first pass (no asynchronous event, the archive's save end included, would ever come). The
// saves go to a home of the program's own.
bool StartStill()
{
    static const bool started = [] {
        static const benchgame::OwnHome home("bench_game_feedback");
        if (!benchgame::Start({"-fixedstep"})) return false;
        game::Scenario_StopBoot();
        return true;
    }();
    return started;
}
bool RoomChangePending() { return g_NewRoom != kRoomChangeNone; }

void GotoRoom(int32_t room)
{
    Run_RequestRoom(room);
    Run_ApplyRoomChange();
}

void BM_GuideStep(benchmark::State& state)
{
    if (!StartStill()) return state.SkipWithError("the game did not start");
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
    if (!StartStill()) return state.SkipWithError("the game did not start");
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

game::Builtin fb_instance_create_depth("instance_create_depth"), fb_surface_create("surface_create");
game::Builtin fb_instance_find("instance_find");
game::Variable fb_array_surfaces("array_surfaces"), fb_count_frame("count_frame"), fb_zip_pedido("zip_pedido");
game::Global fb_in_pause_any("in_pause_any");

CInstance* Controller()
{
    return Instance_FindById(int32_t(game::CallReal(benchgame::Self(), nullptr, fb_instance_find, {game::objects::obj_vezmora_controller, 0})));
}

// The ring as a 1920 x 1080 scene's captures make it: 50 slots of 640 x 360.
void BuildRing(CInstance* c)
{
    RValue ring = game::Call(c, nullptr, fb_array_create, {0});
    for (int i = 0; i < 50; ++i) game::Call(c, nullptr, fb_array_push, {ring, game::Call(c, nullptr, fb_surface_create, {640, 360})});
    game::SetValue(c, fb_array_surfaces, ring);
    game::Set(c, fb_count_frame, 0);
}

void BM_FeedbackCapture(benchmark::State& state)
{
    if (!StartStill()) return state.SkipWithError("the game did not start");
    Run_MainLoopIteration();  // the application surface the captures copy
    CInstance* c = Controller();
    if (!c) return state.SkipWithError("no capture controller");
    game::SetGlobal(fb_in_pause_any, false);
    for (int i = 0; i < 60; ++i) game::obj_vezmora_controller_alarm_0(c, c);  // the ring is built
    const int64_t before = g_heapAllocations;
    for (auto _ : state) game::obj_vezmora_controller_alarm_0(c, c);
    state.counters["allocations"] = benchmark::Counter(double(g_heapAllocations - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FeedbackCapture)->Unit(benchmark::kMicrosecond);

void BM_FeedbackPacking(benchmark::State& state)
{
    if (!StartStill()) return state.SkipWithError("the game did not start");
    Run_MainLoopIteration();
    if (RoomChangePending()) return state.SkipWithError("a room change is pending: no frame runs whole");
    CInstance* c = Controller();
    if (!c) return state.SkipWithError("no capture controller");
    BuildRing(c);
    const double id = game::CallReal(benchgame::Self(), nullptr, fb_instance_create_depth, {0, 0, 0, game::objects::obj_vezmora_get});
    CInstance* form = Instance_FindById(int32_t(id));
    if (!form) return state.SkipWithError("no form");
    for (auto _ : state) {
        game::CallFn(form, form, &game::vezmora_get_enviar_feedback);
        for (int i = 0; i < 100000 && game::GetReal(form, fb_zip_pedido) >= 0; ++i) {
            Run_MainLoopIteration();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (game::GetReal(form, fb_zip_pedido) >= 0) return state.SkipWithError("the archive's save never ended");
    }
}
BENCHMARK(BM_FeedbackPacking)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

// libpng alone: 50 frames of 640 x 360 RGBA (zeros, as the null device reads back) to memory;
// argument 1 sets the runtime writer's single filter.
void BM_PngEncode50(benchmark::State& state)
{
    const bool oneFilter = state.range(0) == 1;
    const std::vector<uint8_t> pixels(size_t(640) * 360 * 4, 0);
    std::vector<png_bytep> rows(360);
    for (int y = 0; y < 360; ++y) rows[size_t(y)] = const_cast<png_bytep>(pixels.data() + size_t(y) * 640 * 4);
    for (auto _ : state) {
        size_t total = 0;
        for (int f = 0; f < 50; ++f) {
            std::vector<uint8_t> out;
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            png_set_write_fn(
                png, &out,
                [](png_structp p, png_bytep data, png_size_t n) {
                    auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
                    o->insert(o->end(), data, data + n);
                },
                nullptr);
            png_set_IHDR(png, info, 640, 360, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            if (oneFilter) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
            png_write_info(png, info);
            png_write_image(png, rows.data());
            png_write_end(png, nullptr);
            png_destroy_write_struct(&png, &info);
            total += out.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PngEncode50)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
