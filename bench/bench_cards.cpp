// The cards on the stand-in data file loaded in this process, in the battle room of player 0 (its
// two forms and starting weapons), on the null device (`bench_cards`: CPU cost alone) or on the
// offscreen GL device (`bench_cards gl`, llvmpipe when there is no GPU; bench/compare_love_cards.sh
// runs it beside the same work in LOVE).
//
//   BM_CardsDraw/15: 15 cards of the table's first rows drawn as the hand draws them each frame
//     (carta_draw at scale 0.3, price shown, the first selected with its jaw raised), each
//     rendering its body into its own 605 x 858 surface again and then drawing it; on GL waited for
//     by reading a pixel of the last card's surface. Target: 3 ms CPU or less on the null device.
//   BM_CardsRerolls: 100 rerolls of player 0's offer of 15 cards (each destroys the cards still on
//     offer and deals new ones). Counters: the cards alive afterwards and the surfaces made for
//     them and still alive (2 MB each); the run fails when they differ.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchGame.h"
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/scenarios/Scenarios.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Errors.h"

namespace {

using benchgame::Self;

game::Builtin c_array_create("array_create"), c_instance_destroy("instance_destroy"), c_instance_number("instance_number");
game::Builtin c_surface_getpixel("surface_getpixel"), c_random_set_seed("random_set_seed");
game::Global c_players("multiplayer_n_jogadores");
game::Variable c_carta_surface("carta_surface");

constexpr int kCards = 15;
constexpr double kSurfaceBytes = 605.0 * 858.0 * 4.0;
bool g_gl = false;

std::string LastFrame() { return (std::filesystem::temp_directory_path() / ("bench_cards_" + std::to_string(getpid()) + ".png")).string(); }

// The game started once, in a battle room of player 0 as a battle sets it up (a last frame to keep
// makes the headless run draw on the GL device instead of the null one).
bool StartBattle()
{
    static const bool started = [] {
        std::vector<std::string> extra = {"-fixedstep"};
        if (g_gl) extra.insert(extra.end(), {"-lastframe", LastFrame()});
        if (!benchgame::Start(extra)) return false;
        game::Scenario_StopBoot();  // room 0's boot video would take the game to the cutscene room
        const std::string dir = KZ_GAME_DIR;
        game::SetGlobal(game::personagem_jogador, game::Call(Self(), nullptr, c_array_create, {4, "PE000"}));
        game::SetGlobal(game::arma_inicial_animal, game::Call(Self(), nullptr, c_array_create, {4, "AR001"}));
        game::SetGlobal(game::arma_inicial_humano, game::Call(Self(), nullptr, c_array_create, {4, "AR000"}));
        game::SetGlobal(game::conteudo_armas, game::CallFn(Self(), nullptr, &game::array_from_json_file_carregar, {(dir + "/conteudos/ARMAS.zkordi").c_str()}));
        game::SetGlobal(game::conteudo_cartas, game::CallFn(Self(), nullptr, &game::array_from_json_file_carregar, {(dir + "/conteudos/CARTAS.zkordi").c_str()}));
        game::SetGlobal(c_players, 1);
        Run_RequestRoom(game::rooms::rm_peleja);
        Run_ApplyRoomChange();
        return true;
    }();
    return started;
}

// Runs `body`; a script error it raises ends the benchmark with the error's text.
template <class F>
bool Guarded(benchmark::State& state, F&& body)
{
    try {
        body();
        return true;
    } catch (KZVXLException& e) {
        state.SkipWithError(RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage")));
        return false;
    }
}

// Sets player 0's final value of an attribute through a change of the temporary effects.
void Maximum(CompiledScriptFn maximum, int32_t type, double value)
{
    const double now = game::Real(game::CallFn(Self(), nullptr, maximum, {0}));
    const RValue list = game::equipment::ChangeList(Self(), game::attributes::efeitos_temp, game::Arg(0).v, 0, game::Arg(type).v);
    game::equipment::AppendChange(Self(), list, game::Arg("bench").v, game::Arg(value - now).v);
    game::CallFn(Self(), nullptr, &game::efeitos_temp_atributos_valor_final_update, {0});
}

int32_t CardCount() { return int32_t(game::Real(game::Call(Self(), nullptr, c_instance_number, {int(game::objects::obj_carta)}))); }

void BM_CardsDraw(benchmark::State& state)
{
    if (!StartBattle()) return state.SkipWithError("the game did not start");
    std::vector<int32_t> cards;
    if (!Guarded(state, [&] {
            for (int i = 0; i < state.range(0); ++i)
                cards.push_back(int32_t(game::Real(game::CallFn(Self(), nullptr, &game::carta_criar_para_mao, {i, 0}))));
        }))
        return;
    auto frame = [&] {
        for (size_t i = 0; i < cards.size(); ++i) {
            const double x = 200 + 360 * double(i % 5), y = 200 + 330 * double(i / 5);
            game::CallFn(Self(), nullptr, &game::carta_draw, {cards[i], x, y, 0.3, 0, i == 0, true, i == 0});
        }
        if (g_gl) benchmark::DoNotOptimize(game::Call(Self(), nullptr, c_surface_getpixel, {game::GetOn(cards.back(), c_carta_surface), 0, 0}));
        VertexBuilder_EndFrame();  // as a frame's end does: the vertex buffers may be used again
    };
    if (!Guarded(state, frame)) return;
    for (auto _ : state) frame();
    game::CallFn(Self(), nullptr, &game::cartas_em_maos_limpar);
}
BENCHMARK(BM_CardsDraw)->Arg(kCards)->Unit(benchmark::kMillisecond);

void BM_CardsRerolls(benchmark::State& state)
{
    if (!StartBattle()) return state.SkipWithError("the game did not start");
    int32_t before = 0;
    if (!Guarded(state, [&] {
            game::CallFn(Self(), nullptr, &game::cartas_em_maos_limpar);
            game::CallFn(Self(), nullptr, &game::cartas_ofertadas_no_planejamento_limpar, {0});
            game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
            Maximum(&game::atributo_get_valor_final_de_cartas_ganhas_no_planejamento, game::ATRIBUTO_CARTAS_PLANEJAMENTO, kCards);
            Maximum(&game::atributo_get_valor_final_de_rerolls_max, game::ATRIBUTO_REROLLS, 1e9);
            game::Call(Self(), nullptr, c_random_set_seed, {7});
            before = Surface_Count() - CardCount();  // surfaces that are no card's
        }))
        return;
    for (auto _ : state)
        if (!Guarded(state, [] {
                for (int i = 0; i < 100; ++i) game::CallFn(Self(), nullptr, &game::reroll, {0});
            }))
            return;
    const int32_t cards = CardCount(), surfaces = Surface_Count() - before;
    state.counters["cards"] = cards;
    state.counters["card_surfaces"] = surfaces;
    state.counters["surface_MB"] = surfaces * kSurfaceBytes / 1e6;
    if (cards != kCards || surfaces != cards) state.SkipWithError("the live card surfaces differ from the cards offered");
    game::CallFn(Self(), nullptr, &game::cartas_ofertadas_no_planejamento_limpar, {0});
}
BENCHMARK(BM_CardsRerolls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    g_gl = benchgame::TakeMode(argc, argv, "gl");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_gl) std::remove(LastFrame().c_str());
    return 0;
}
