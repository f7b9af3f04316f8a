// The game's presentation on the stand-in data file loaded in this process (headless, null GPU
// device), through the compiled calls:
//   BM_TextureSizeUpdate: one frame of texture_size_update on 10,000 instances set up with a
//     variant pair, the texture size unchanged (the common path). Target: 0.5 ms or less.
//   BM_SpritePelejaUpdate: one frame of sprite_peleja_update on 10,000 instances set up with a
//     day-and-night set, by night with the size and period unchanged (the period asked of the time
//     line and compared with the one last applied). Target: 0.5 ms or less.
//   Both with the runner's memory pools off inside the timed loop, so that every allocation reaches
//   the process heap and is counted ("allocations": the target is 0).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "game/presentation/Textures.h"
#include "runner/instance/Instance.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

#include "bench/BenchHeapCount.h"

namespace {

constexpr int kInstances = 10000;

game::Builtin b_instance_create_depth("instance_create_depth"), b_array_create("array_create");
game::Global g_linha_do_tempo("linha_do_tempo"), g_turno("linha_do_tempo_turno_atual");

CInstance* RoomSelf() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

// The game started once for the whole program, in the title screen's room; false when it did not
// start.
bool GameStarted()
{
    static const bool started = [] {
        game::Game_RegisterLink();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-fixedstep"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return false;
        Runner_Init();
        Run_RequestRoom(game::rooms::rm_tela_inicial);
        Run_ApplyRoomChange();
        return true;
    }();
    return started;
}

// kInstances instances in the room, each set up by `init` with `what`.
std::vector<CInstance*> Instances(CompiledScriptFn init, const char* what)
{
    std::vector<CInstance*> out;
    for (int i = 0; i < kInstances; ++i) {
        const RValue id = game::Call(RoomSelf(), nullptr, b_instance_create_depth, {i % 2560, i / 4, 0, int(game::objects::obj_paralaxe)});
        CInstance* inst = Instance_Find(int32_t(game::Real(id)));
        game::CallFn(inst, nullptr, init, {what});
        out.push_back(inst);
    }
    return out;
}

// One frame of `update` over the instances per iteration, pools off while timed.
void Frames(benchmark::State& state, const std::vector<CInstance*>& instances, CompiledScriptFn update)
{
    RValue result;
    for (CInstance* inst : instances) update(inst, nullptr, result, 0, nullptr);  // settles anything left to apply
    MemoryManager_DisablePools();
    const int64_t before = g_heapAllocations;
    for (auto _ : state)
        for (CInstance* inst : instances) update(inst, nullptr, result, 0, nullptr);
    state.counters["allocations"] = double(g_heapAllocations - before);
    MemoryManager_EnablePools();
    state.counters["instances"] = double(instances.size());
}

void BM_TextureSizeUpdate(benchmark::State& state)
{
    if (!GameStarted()) return state.SkipWithError("the game did not start");
    static const std::vector<CInstance*> instances =
        Instances(&game::texture_size_init, "spr_ui_inicial_botao");
    Frames(state, instances, &game::texture_size_update);
}
BENCHMARK(BM_TextureSizeUpdate)->Unit(benchmark::kMicrosecond);

void BM_SpritePelejaUpdate(benchmark::State& state)
{
    if (!GameStarted()) return state.SkipWithError("the game did not start");
    // The time line's first turn made a night.
    static const std::vector<CInstance*> instances = [] {
        std::vector<CInstance*> made = Instances(&game::sprite_peleja_init, "spr_peleja_pedra_001");
        RValue entry = game::GetGlobalAt(g_linha_do_tempo, 0);
        game::SetElement(entry, 0, "Noite");
        game::SetGlobal(g_turno, 0);
        return made;
    }();
    Frames(state, instances, &game::sprite_peleja_update);
}
BENCHMARK(BM_SpritePelejaUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
