// The planning screen on the game's stand-in data file, in this process, in a save area of its own:
// the placing sub-stage with a card fitted in the day slot and one in the night slot, and a third
// card enlarged in the two-step slot choice with its full glow (its frame, badge and cost outlined
// by 16 to 40 stamped copies), the controller's veil over the screen.
//
//   BM_PlanningFrame (the default, null device): whole frames (update and draw); the device's draw
//     calls per frame are reported (`draws`). Target: 150 draws or fewer per frame.
//   BM_PlanningFrame (`bench_planning gl`): the same frames at 2560 x 1440 on the offscreen GL device
//     (llvmpipe when there is no GPU), waited for by reading a pixel back. Target: 4 ms or less.
//   BM_LoadoutWeaponRow40 (null device only): the open day banner's weapons row holding 40 weapons,
//     its Step and Draw (a new target triple per icon per frame) run directly, CPU time per frame.
//     Target: 0.3 ms or less.
//   BM_InfoPopupTexts/kind (null device): the text work of one frame of the loadout view's information
//     popup over that screen: its texts looked up, their numbers filled in, the lines' heights and
//     the badge labels measured; for a modifier (1: card text with numbers, count line), a passive
//     item (2: numbers, three class badges) and a maximum-level weapon (3: five class badges).
//     Target: 0.2 ms or less.
// The two need different devices, and the game starts once per process: one program, two modes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "game/cards/Cards.h"
#include "game/loadout/InfoPopup.h"
#include "game/presentation/Outline.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/planning/Planning.h"
#include "game/scenarios/Scenarios.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/instance/Instance.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Errors.h"

namespace {

namespace fs = std::filesystem;
using namespace game::planning;

game::Builtin bp_draw_getpixel("draw_getpixel"), bp_array_push("array_push"), bp_instance_find("instance_find");
game::Builtin bp_instance_destroy("instance_destroy"), bp_instance_number("instance_number");
game::Variable bp_id("id"), bp_tipo("tipo_de_carta"), bp_borda("borda");
game::OwnVariable bp_inst_banner("inst_banner"), bp_array_armas_inst("array_armas_inst");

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

// The game starts once per process: the first benchmark enters the screen, the others find it.
bool Entered(bool gl)
{
    static const bool entered = [gl] {
        try {
            return Enter(gl);
        } catch (KZVXLException& e) {
            std::fprintf(stderr, "%s\n", RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage")));
            return false;
        }
    }();
    return entered;
}

void BM_PlanningFrame(benchmark::State& state, bool gl)
{
    if (!Entered(gl)) return state.SkipWithError("the planning screen did not settle");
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

void BM_LoadoutWeaponRow40(benchmark::State& state)
{
    if (!Entered(false)) return state.SkipWithError("the planning screen did not settle");
    try {
        const int32_t row = int32_t(game::GetRealOn(game::objects::obj_planejamento_banner_icons_armas, bp_id));
        const int32_t banner = int32_t(game::GetRealOn(row, bp_inst_banner));
        game::SetOn(banner, v_estou_grande, true);
        const RValue weapons = game::GetOn(row, bp_array_armas_inst);
        if (game::LengthOf(weapons) == 0) return state.SkipWithError("the day form has no weapon");
        const RValue first = game::ElementOf(weapons, 0);
        for (int32_t i = game::LengthOf(weapons); i < 40; ++i) game::StoreElement(weapons, i, first);
        CInstance* self = Instance_FindById(row);
        for (auto _ : state) {
            game::obj_planejamento_banner_icons_armas_step(self, self);
            game::obj_planejamento_banner_icons_armas_draw(self, self);
        }
        state.counters["icons"] = game::LengthOf(weapons);
    } catch (KZVXLException& e) {
        state.SkipWithError(RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage")));
    }
}

void BM_InfoPopupTexts(benchmark::State& state)
{
    if (!Entered(false)) return state.SkipWithError("the planning screen did not settle");
    const int kind = int(state.range(0));
    const char* const ids[] = {"", "MO001", "IT001", "AR003"};
    const int32_t popup = game::objects::obj_popup_equipados;
    // A row index no row selects; the popup is never stepped here.
    game::CallFn(benchgame::Self(), nullptr, &game::popup_info_equipados, {kind, ids[kind], 99});
    const double newest = game::CallReal(benchgame::Self(), nullptr, bp_instance_number, {popup}) - 1;
    const int32_t id = int32_t(game::CallReal(benchgame::Self(), nullptr, bp_instance_find, {popup, newest}));
    CInstance* inst = Instance_FindById(id);
    if (!inst) return state.SkipWithError("no popup");
    game::InfoPopupTexts texts;
    for (auto _ : state) {
        game::InfoPopup_Texts(inst, inst, texts);
        benchmark::DoNotOptimize(texts.heights[2]);
    }
    game::Call(benchgame::Self(), nullptr, bp_instance_destroy, {id});
}

}  // namespace

int main(int argc, char** argv)
{
    const bool gl = benchgame::TakeMode(argc, argv, "gl");
    benchgame::OwnHome home("bench_planning");
    benchmark::RegisterBenchmark("BM_PlanningFrame", BM_PlanningFrame, gl)->Unit(benchmark::kMillisecond)->UseRealTime();
    if (!gl) benchmark::RegisterBenchmark("BM_LoadoutWeaponRow40", BM_LoadoutWeaponRow40)->Unit(benchmark::kMicrosecond);
    if (!gl) benchmark::RegisterBenchmark("BM_InfoPopupTexts", BM_InfoPopupTexts)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
