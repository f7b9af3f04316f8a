// The game's presentation on the stand-in data file loaded in this process, audio on the silent
// device and drawing on the null device (headless, no WAV file), through the compiled calls:
//   BM_SoundCullingPass: the sound manager's culling pass (its half-second alarm) over 1,000
//     registered looped sounds, 500 at fixed points and 500 following instances, spread over a
//     9,000 pixel square around the camera so that about a tenth are within range, in the steady
//     state (their voices already started). Target: 0.2 ms or less.
//   BM_SoundFollowPass: the per-step follow pass over the same registry (every emitter's falloff
//     refreshed, the 500 followers moved with their instances). Target: 0.2 ms or less.
//   BM_TextureSizeUpdate: one frame of texture_size_update on 10,000 instances set up with a
//     variant pair, the texture size unchanged (the common path). Target: 0.5 ms or less.
//   BM_SpritePelejaUpdate: one frame of sprite_peleja_update on 10,000 instances set up with a
//     day-and-night set, by night with the size and period unchanged (the period asked of the time
//     line and compared with the one last applied). Target: 0.5 ms or less.
//   Both with the runner's memory pools off inside the timed loop, so that every allocation reaches
//   the process heap and is counted ("allocations": the target is 0).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/BenchHeapCount.h"
#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "game/presentation/Sound.h"
#include "game/presentation/Textures.h"
#include "runner/instance/Instance.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

constexpr int kSounds = 1000, kInstances = 10000;

game::Builtin b_instance_create_depth("instance_create_depth"), b_instance_find("instance_find");
game::Global g_linha_do_tempo("linha_do_tempo"), g_turno("linha_do_tempo_turno_atual");

CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

// The game started once for the whole program, in the title screen's room (a camera at
// (1280, 720)); false when it did not start.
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

// The sound registry filled once; returns the sound manager's instance.
CInstance* Manager()
{
    static CInstance* dj = []() -> CInstance* {
        if (!GameStarted()) return nullptr;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> place(-3200, 5800);
        const int sounds[] = {game::sounds::snd_ambiente_vento, game::sounds::snd_ambiente_grilos,
                              game::sounds::snd_coletar};
        for (int i = 0; i < kSounds; ++i) {
            const double x = place(rng), y = place(rng);
            if (i % 2 == 0) {
                game::CallFn(Self(), nullptr, &game::dj_criar_som_fixo, {x, y, sounds[i % 3], true});
            } else {
                const RValue inst =
                    game::Call(Self(), nullptr, b_instance_create_depth, {x, y, 0, int(game::objects::obj_paralaxe)});
                game::CallFn(Self(), nullptr, &game::dj_criar_som_movel, {inst, sounds[i % 3]});
            }
        }
        return Instance_FindById(
            int32_t(game::CallReal(Self(), nullptr, b_instance_find, {int(game::objects::obj_dj), 0})));
    }();
    return dj;
}

void BM_SoundCullingPass(benchmark::State& state)
{
    CInstance* dj = Manager();
    if (!dj) return state.SkipWithError("the game did not start");
    game::Sound_CullingPass(dj);  // the voices in range start once
    for (auto _ : state) game::Sound_CullingPass(dj);
    const RValue list = game::GetGlobal(game::sound::som_array_sons_loop);
    int playing = 0;
    for (int32_t i = 0; i < game::LengthOf(list); ++i)
        playing += game::Real(game::ElementOf(game::ElementOf(list, i), 0)) != -4;
    state.counters["sounds"] = game::LengthOf(list);
    state.counters["in_range"] = playing;
}
BENCHMARK(BM_SoundCullingPass)->Unit(benchmark::kMicrosecond);

void BM_SoundFollowPass(benchmark::State& state)
{
    CInstance* dj = Manager();
    if (!dj) return state.SkipWithError("the game did not start");
    game::Sound_CullingPass(dj);
    for (auto _ : state) game::Sound_FollowPass(dj);
}
BENCHMARK(BM_SoundFollowPass)->Unit(benchmark::kMicrosecond);

// kInstances instances in the room, each set up by `init` with `what`.
std::vector<CInstance*> Instances(CompiledScriptFn init, const char* what)
{
    std::vector<CInstance*> out;
    for (int i = 0; i < kInstances; ++i) {
        const RValue id = game::Call(Self(), nullptr, b_instance_create_depth, {i % 2560, i / 4, 0, int(game::objects::obj_paralaxe)});
        CInstance* inst = Instance_FindById(int32_t(game::Real(id)));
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
    static const std::vector<CInstance*> instances = Instances(&game::texture_size_init, "spr_ui_inicial_botao");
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
