// The game's interface pieces on the stand-in data file loaded in this process, drawing on the GL
// device (EGL surfaceless; llvmpipe where there is no GPU), through the compiled calls:
//   BM_DrawSelfSelected/32: one draw_self_selected of a 256 x 256 sprite with 32 copies into a
//     target surface, waited for (a pixel read back), the outline's scratch surface created, cleared
//     and freed inside. Target: 0.3 ms or less on llvmpipe. /0 draws no copies: the cost of the
//     scratch surface, the recolouring and the sprite itself.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "game/presentation/Outline.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

game::Builtin ui_instance_create_depth("instance_create_depth"), ui_asset_get_index("asset_get_index");
game::Builtin ui_surface_create("surface_create"), ui_surface_set_target("surface_set_target");
game::Builtin ui_surface_reset_target("surface_reset_target"), ui_surface_getpixel("surface_getpixel");
game::Variable ui_visible("visible"), ui_sprite_index("sprite_index");

CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

// The game started once for the whole program in room 0, drawing on the GL device (a last-frame
// path asks for real pixels); false when it did not start.
bool GameStarted()
{
    static const bool started = [] {
        game::Game_RegisterLink();
        const std::string frame = "/tmp/bench_game_ui_" + std::to_string(getpid()) + ".png";
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-fixedstep", "-noaudio", "-lastframe", frame};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return false;
        Runner_Init();
        return true;
    }();
    return started;
}

void BM_DrawSelfSelected(benchmark::State& state)
{
    if (!GameStarted()) return state.SkipWithError("the game did not start");
    const RValue sprite = game::Call(Self(), nullptr, ui_asset_get_index, {"spr_acamp_chao_001_2k"});
    const int32_t holder =
        int32_t(game::CallReal(Self(), nullptr, ui_instance_create_depth, {200, 200, 0, int(game::objects::obj_dev_ui)}));
    game::SetOn(holder, ui_visible, false);
    game::SetOn(holder, ui_sprite_index, sprite);
    const RValue target = game::Call(Self(), nullptr, ui_surface_create, {400, 400});
    const double copies = double(state.range(0));
    auto once = [&] {
        game::Call(Self(), nullptr, ui_surface_set_target, {target});
        game::With(Self(), nullptr, holder, [&](CInstance* self, CInstance* other) {
            game::CallFn(self, other, &game::draw_self_selected, {0x00FFFF, 13, 25, copies});
        });
        game::Call(Self(), nullptr, ui_surface_reset_target);
        return game::CallReal(Self(), nullptr, ui_surface_getpixel, {target, 200, 200});
    };
    once();
    for (auto _ : state) benchmark::DoNotOptimize(once());
}
BENCHMARK(BM_DrawSelfSelected)->Arg(32)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
