// The planning screen on the game's stand-in data file, in this process, in a save area of its own:
// the placing sub-stage with a card fitted in the day slot and one in the night slot, and a third
// card enlarged in the two-step slot choice with its full glow (its frame, badge and cost outlined
// by 16 to 40 stamped copies), the controller's veil over the screen.
//
//   BM_PlanningFrame (the default, null device): whole frames (update and draw); the device's draw
//     calls per frame are reported (`draws`). Target: 150 draws or fewer per frame.
//   BM_PlanningFrame (`bench_planning gl`): the same frames at 2560 x 1440 on the offscreen GL device
//     (llvmpipe when there is no GPU), waited for by reading a pixel back. Target: 4 ms or less.
//   `bench_planning gl noblur`: the same with the "Blur_UI" layer's filter switched off, to tell the
//     full-screen blur's share of the GL frame.
// The two need different devices, and the game starts once per process: one program, two modes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Settings.h"
#include "game/planning/Planning.h"
#include "game/scenarios/Scenarios.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Errors.h"

namespace {

namespace fs = std::filesystem;
using namespace game::planning;

game::Builtin bp_draw_getpixel("draw_getpixel"), bp_array_push("array_push"), bp_layer_enable_fx("layer_enable_fx");
game::Variable bp_id("id"), bp_tipo("tipo_de_carta"), bp_borda("borda");

constexpr int kSettleFrames = 240;

double NewCard(double type)
{
    const double card = game::Real(game::CallFn(benchgame::Self(), nullptr, &game::carta_criar_para_mao, {"CA002", 0}));
    game::SetOn(int32_t(card), bp_tipo, type);
    return card;
}

// Room 0 started: the boot ended (its video would take the game elsewhere), then the planning
// scenario's own set-up.
void PlanningSetUp()
{
    game::Scenario_StopBoot();
    game::Scenario_planning();
}

// The planning scenario run until the offer is taken and the backdrop has settled, then two fitted
// cards and the enlarged choice.
bool Enter(bool gl)
{
    RunStartOptions start;
    start.afterStartRoom = &PlanningSetUp;
    start.startRoomThroughFirst = true;
    start.keepStartRoom = true;
    Run_SetStartOptions(start);
    game::Settings_Load();
    std::vector<std::string> extra = {"-fixedstep", "-startroom", "rm_inicializacao"};
    if (gl) extra.insert(extra.end(), {"-lastframe", (fs::temp_directory_path() / ("bench_planning_" + std::to_string(getpid()) + ".png")).string()});
    if (!benchgame::Start(extra)) return false;
    for (int i = 0; i < kSettleFrames; ++i) Run_MainLoopIteration();
    if (Planning_SubStage() < 1) return false;
    const RValue placed = game::ElementOf(game::GetOn(kHandObject, v_cartas_encaixadas), 0);
    const std::pair<const game::OwnVariable*, double> fits[] = {{&v_slot_carta_dia, 2}, {&v_slot_carta_noite, 6}};
    for (const auto& [slot, type] : fits) {
        const double card = NewCard(type);
        game::SetOn(int32_t(game::GetRealOn(kController, *slot)), v_carta_encaixada, card);
        game::Call(benchgame::Self(), nullptr, bp_array_push, {placed, card});
    }
    const double chosen = NewCard(3);
    game::SetOn(kTwoStep, v_carta_pre_selecionada, chosen);
    game::SetOn(kTwoStep, v_estou_grande, true);
    game::SetOn(kController, v_em_popup_de, game::GetOn(kTwoStep, bp_id));
    for (int i = 0; i < 60; ++i) Run_MainLoopIteration();
    return game::GetRealOn(kTwoStep, bp_borda) >= 1;
}

void BM_PlanningFrame(benchmark::State& state, bool gl, bool blur)
{
    bool entered = false;
    try {
        entered = Enter(gl);
    } catch (KZVXLException& e) {
        std::fprintf(stderr, "%s\n", RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage")));
    }
    if (!entered) return state.SkipWithError("the planning screen did not settle");
    if (!blur) game::Call(benchgame::Self(), nullptr, bp_layer_enable_fx, {"Blur_UI", false});
    CGpuNullDevice* null = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    const uint64_t draws0 = null ? null->Calls(EGpuCall::Draw) : 0;
    int64_t frames = 0;
    for (auto _ : state) {
        Run_MainLoopIteration();
        if (gl) benchmark::DoNotOptimize(game::CallReal(benchgame::Self(), nullptr, bp_draw_getpixel, {0, 0}));
        ++frames;
    }
    if (null && frames) state.counters["draws"] = double(null->Calls(EGpuCall::Draw) - draws0) / double(frames);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool gl = benchgame::TakeMode(argc, argv, "gl");
    const bool blur = !(gl && benchgame::TakeMode(argc, argv, "noblur"));
    benchgame::OwnHome home("bench_planning");
    benchmark::RegisterBenchmark("BM_PlanningFrame", BM_PlanningFrame, gl, blur)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
