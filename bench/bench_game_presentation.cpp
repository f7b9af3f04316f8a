// The game's presentation on the stand-in data file loaded in this process, audio on the silent
// device (headless, no WAV file), through the compiled calls:
//   BM_SoundCullingPass: the sound manager's culling pass (its half-second alarm) over 1,000
//     registered looped sounds, 500 at fixed points and 500 following instances, spread over a
//     9,000 pixel square around the camera so that about a tenth are within range, in the steady
//     state (their voices already started). Target: 0.2 ms or less.
//   BM_SoundFollowPass: the per-step follow pass over the same registry (every emitter's falloff
//     refreshed, the 500 followers moved with their instances). Target: 0.2 ms or less.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "game/presentation/Sound.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

constexpr int kSounds = 1000;

game::Builtin b_instance_create_depth("instance_create_depth"), b_instance_find("instance_find");
game::Variable v_x("x"), v_y("y");

CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

// The game started in the title screen's room (a camera at (1280, 720)) with the registry filled;
// returns the sound manager's instance.
CInstance* Manager()
{
    static CInstance* dj = []() -> CInstance* {
        game::Game_RegisterLink();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-fixedstep"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return nullptr;
        Runner_Init();
        Run_RequestRoom(game::rooms::rm_tela_inicial);
        Run_ApplyRoomChange();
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
        return Instance_Find(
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

}  // namespace

BENCHMARK_MAIN();
