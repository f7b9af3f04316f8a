// The planning screen on the game's stand-in data file, in this process, in a save area of its own:
// the placing sub-stage with a card fitted in the day slot and one in the night slot, and a third
// card enlarged in the two-step slot choice with its full glow (its frame, badge and cost outlined
// by 16 to 40 stamped copies), the controller's veil over the screen.
//
//   BM_PlanningFrame (the default, null device): whole frames (update and draw); the device's draw
//     calls per frame are reported (`draws`). Target: 150 draws or fewer per frame.
//   BM_PlanningFrame (`bench_planning gl`): the same frames at 2560 x 1440 on the offscreen GL device
//     (llvmpipe when there is no GPU), waited for by reading a pixel back. Target: 4 ms or less.
//   BM_OfferFrame: the planning room entered afresh in the offer sub-stage with 8 offered cards (a
//     reroll left, so the offer waits). BM_HandFrame: the placing sub-stage with a hand of 8 cards,
//     the first selected and raised, its jaw at rest. Both in either mode: 300 draws or fewer per
//     frame on the null device, 8 ms or less on the GL device.
//   KZ_PLANNING_BACKDROP=draw: the backdrop drawn every frame instead of copied back from the copy it
//     keeps while it stays the same (PlanningBackdrop_SetKept), to weigh the two in one binary.
//   KZ_PLANNING_DUMP=DIR: each scene's first settled frame written to DIR/<scene>_<device>.png before its
//     first timing (a fixed frame of a fixed start, so two builds' pictures can be compared).
//   KZ_PLANNING_FILL=1 (null device): before each scene's timing, one frame's fill report, pass by
//     pass with its draws of 0.1 Mpx or more (as `bench_game_frames fill` prints them).
//   The llvmpipe threads the GL modes ran with are stated in the report's context (`lp_num_threads`:
//     the LP_NUM_THREADS the host set, else Mesa's own choice, one per CPU up to its limit).
//   On a loaded host the GL times swing by a factor of three. `LP_NUM_THREADS=0` (Mesa's software
//     rasteriser working in the calling thread) puts all of a frame's work in the CPU column, which
//     holds within about 1% from run to run: a steadier figure to compare two builds by (the
//     threaded time is still the target). With it, `KZ_GL_DRAW_TIMES=N` (host/gpu) weighs each call
//     without the threads' hand-over in every figure. Each benchmark run settles its scene again
//     first, and for about 175 frames of that the selected card's jaw eases and its body is drawn
//     again every frame: a frame listed must be one past that. With `--benchmark_filter=Hand
//     --benchmark_min_time=0.001` one run of one frame is timed, and frames 480 to 655 show the
//     hand at rest (600 is one); in longer runs the timed frames of a run start 360 frames after
//     the last one's end (1022 for the second), and how many runs there are depends on the timing.
//     `KZ_GL_CALL_TIMES=N` lists the same calls threaded and unwaited, each with its own wall time
//     and the caller's time before it: the calls where the recording thread waits for the
//     rasteriser (a draw sampling a surface still being filled, the present, the read) stand out.
//     With threads, the device hands a target's queued draws to them once the batch has been open
//     for 1 ms (so they rasterise while the frame goes on being recorded); `KZ_GL_BATCH_MS=T` sets
//     that age (0: only at a target switch, a present or a read, as before), to weigh it.
//   `asleep_ms` and `queued_ms` (GL modes): the calling thread's time per timed frame asleep
//     (waiting for the rasteriser: wall time less its time running and its time waiting to run) and
//     waiting to run (a loaded host's share), from /proc/thread-self/schedstat, whose running time
//     lags by at most the slice in progress. On a loaded host llvmpipe's threads, too, mostly wait
//     to run: every batch they rasterise takes all of them through two barriers, so a batch lasts
//     until its last thread has had a CPU, whatever its size.
//   What Mesa 22.3's threaded llvmpipe does with the hand frame's calls, measured on raw GL: a
//     flush hands the batch over without waiting; a draw sampling a texture that a batch not yet
//     retired draws into waits for all queued work, batches queued after that one included, so
//     filling the glow earlier in the frame gains nothing while its placing is the screen's first
//     draw after the backdrop; any state change between two draws (scissor, texture, sampler,
//     blend) costs the recording thread about 6 us at the second one against under 1 us for a
//     draw with none, and binning one quad over the whole 2560 x 1440 target about 16 us; a
//     uniform buffer update or a vertex buffer map is under 1 us. In the hand frame about 7% of
//     the recording thread is waking the rasteriser's threads for each batch handed over (a
//     target switch, the 1 ms age, the present). `mesa_glthread=true` makes the frame about 2.5
//     times slower: every buffer map and other call that answers waits for its thread to drain.
//   The hand frame's wait within the frame (at the selected card's glow, the first screen draw
//     sampling a surface filled in the frame) does not bound it: with that glow left out whole
//     (its fill, its placing and the wait), the calling thread ran about 1 ms less a frame (4.7-5.2
//     ms against 5.2-6.8) and the frame took as long (best 11.7 ms against 11.4, 9 runs each at
//     load 8-18; 11.8-13.3 against 11.1-13.0 at load 45-50): the waiting moves to the window's
//     draw at the frame's end. Placing the glow later or filling it earlier cannot shorten the
//     frame; less work for the rasteriser's threads, or fewer batches, can. The rasteriser's work
//     in it, single-threaded (LP_NUM_THREADS=0, KZ_GL_DRAW_TIMES, load 5-40): 21-29 ms on the
//     screen (of which the card bodies about 13, their frames 8, the backdrop's copy back 2),
//     6.5-10 ms filling the glow (26 parts of 20 copies), 4-6 ms the window's draw, 1 ms the
//     badge's ring. Leaving out of each part of a ring's fill the copies whose samples there are
//     all transparent black keeps the bytes but drops only 36 of the glow's 553 stamped copies (47
//     of the badge's 165), and no measurable time (the glow's fill 6.5-9.9 ms against 6.9-9.3).
//     The glow's and the badge ring's widths follow the shared outline pulse, which moves every
//     frame (the hand at rest included), so both are filled every frame: a scratch surface keeps
//     only a ring whose inputs stay the same (the two-step choice's outlines in BM_PlanningFrame).
//   BM_LoopPlanningFrames (`bench_planning loop`, null device): the loop scenario played from its
//     recording (KZ_LOOP_REC) from room 0; each frame spent in the first planning room (tutorial,
//     offer, hand, return) timed on its own, update and draw. Reported: the median and the slowest
//     frame (`median_ms`, `max_ms`). Target: a median of 2 ms or less.
//   BM_LoadoutWeaponRow40 (null device only): the open day banner's weapons row holding 40 weapons,
//     its Step and Draw (a new target triple per icon per frame) run directly, CPU time per frame.
//     Target: 0.3 ms or less.
//   BM_InfoPopupTexts/kind (null device): the text work of one frame of the loadout view's information
//     popup over that screen: its texts looked up, their numbers filled in, the lines' heights and
//     the badge labels measured; for a modifier (1: card text with numbers, count line), a passive
//     item (2: numbers, three class badges) and a maximum-level weapon (3: five class badges).
//     Target: 0.2 ms or less.
//   BM_TexturedQuad/state (`bench_planning quad`, raw GL on Mesa's surfaceless EGL, no game): one card
//     body's fill alone: a 605 x 858 single-level RGBA8 texture (the GL device's setup: base and top
//     level 0, clamped) drawn 20 times per pass as one quad scaled by 0.5 and tilted 7 degrees into a
//     2560 x 1440 RGBA8 target, waited for by reading a pixel back; `ns_px` is per drawn pixel and
//     `same` is 1 when the state's pixels equal state 0's byte for byte (shown when state 0 ran first
//     and the pose is the same). States: 0 the device's sampler (min filter linear-mipmap-linear, top
//     level of detail 16), normal blending, times the vertex colour; 1 min filter linear; 2 level of
//     detail clamped to 0; 3 no vertex colour (texture only); 4 unblended; 5 as 0, each of the 20
//     draws from a texture of its own (40 MB: sampled from memory rather than cache, as a frame's
//     card bodies are); 6 as 5, upright. With LP_NUM_THREADS=0 it weighs the rasteriser's per-pixel
//     work: in Mesa 22.3 states 0-3 cost the same and give the same bytes (a single-level texture
//     already skips the level of detail); blending costs about as much as the rest; a texture read
//     from memory costs about twice one read from cache.
// They need different devices or starts, and the game starts once per process: one program, four
// modes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchGame.h"
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Settings.h"
#include "game/core/Units.h"
#include "game/loadout/InfoPopup.h"
#include "game/planning/Planning.h"
#include "game/presentation/Outline.h"
#include "game/scenarios/Scenarios.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Errors.h"

namespace {

namespace fs = std::filesystem;
using namespace game::planning;

game::Builtin bp_draw_getpixel("draw_getpixel"), bp_array_push("array_push"), bp_array_create("array_create");
game::Builtin bp_instance_destroy("instance_destroy"), bp_instance_find("instance_find"), bp_instance_number("instance_number");
game::Variable bp_id("id"), bp_tipo("tipo_de_carta"), bp_borda("borda"), bp_room("room");
game::OwnVariable bp_inst_banner("inst_banner"), bp_array_armas_inst("array_armas_inst");

constexpr int kSettleFrames = 240;

// The calling thread's time on a CPU and waiting for one, in ns (/proc/thread-self/schedstat).
struct ThreadSched {
    bool valid = false;
    double ranNs = 0, queuedNs = 0;
};
ThreadSched ReadThreadSched()
{
    ThreadSched s;
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long ran = 0, queued = 0;
        s.valid = std::fscanf(f, "%llu %llu", &ran, &queued) == 2;
        s.ranNs = double(ran), s.queuedNs = double(queued);
        std::fclose(f);
    }
    return s;
}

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

// The planning screen settled once (the game started by Enter), then each scene built on it.
bool Planning(bool gl)
{
    static const bool entered = Enter(gl);
    return entered;
}

constexpr int kCards = 8;

// The planning room entered afresh in turn 1 (the persistent controller goes first, as the battle
// room removes it) with an empty hand and a reroll left, then an offer of 8 cards drawn in place of
// the room's own.
bool OfferScene(bool gl)
{
    if (!Planning(gl)) return false;
    CInstance* self = benchgame::Self();
    game::Call(self, nullptr, bp_instance_destroy, {int(kController)});
    game::SetGlobal(game::linha_do_tempo_turno_atual, 1);
    game::SetGlobalAt(game::rerolls_count, 0, -1);
    game::SetGlobalAt(game::cartas_em_maos, 0, game::Call(self, nullptr, bp_array_create, {0}));
    Run_RequestRoom(game::rooms::rm_planejamento);
    Run_ApplyRoomChange();
    self = benchgame::Self();
    game::CallFn(self, nullptr, &game::cartas_ofertadas_no_planejamento_limpar, {0});
    game::CallFn(self, nullptr, &game::cartas_ofertadas_no_planejamento_sortear, {0, false, kCards});
    for (int i = 0; i < kSettleFrames; ++i) Run_MainLoopIteration();
    return Planning_SubStage() == 0 && game::LengthOf(game::GetGlobalAt(game::cartas_ofertadas_no_planejamento, 0)) == kCards;
}

// The placing sub-stage with a hand of 8 and the first card selected, no slot filled, no popup.
bool HandScene(bool gl)
{
    if (!Planning(gl)) return false;
    CInstance* self = benchgame::Self();
    game::SetOn(kController, v_planejamento_subetapa, 1);
    game::SetOn(kController, v_em_popup_de, kNoone);
    game::SetOn(kTwoStep, v_carta_pre_selecionada, kNoone);
    game::SetOn(kTwoStep, v_estou_grande, false);
    for (const game::OwnVariable* slot : {&v_slot_carta_dia, &v_slot_carta_noite, &v_slot_carta_especial})
        game::SetOn(int32_t(game::GetRealOn(kController, *slot)), v_carta_encaixada, kNoone);
    game::SetOn(kHandObject, v_cartas_encaixadas, game::Call(self, nullptr, bp_array_create, {4, game::Call(self, nullptr, bp_array_create, {0})}));
    game::SetGlobalAt(game::cartas_em_maos, 0, game::Call(self, nullptr, bp_array_create, {0}));
    const double types[kCards] = {0, 2, 3, 4, 5, 6, 7, 1};
    for (double type : types) NewCard(type);
    Planning_SetFocus(kFocusHand);
    game::SetGlobalAt(game::cartas_em_maos_selecionada, 0, 0);
    // Past the settle, the selected card's raised jaw still eases for about 90 frames (to the last
    // bit of its place); the scene is the hand at rest.
    for (int i = 0; i < kSettleFrames + 120; ++i) Run_MainLoopIteration();
    return game::LengthOf(game::GetGlobalAt(game::cartas_em_maos, 0)) == kCards &&
           game::Real(game::GetGlobalAt(game::cartas_em_maos_selecionada, 0)) == 0;
}

void BM_SceneFrame(benchmark::State& state, bool gl, bool (*scene)(bool))
{
    bool ready = false;
    try {
        ready = scene(gl);
    } catch (KZVXLException& e) {
        std::fprintf(stderr, "%s\n", RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage")));
    }
    if (!ready) return state.SkipWithError("the scene did not settle");
    // KZ_PLANNING_DUMP=DIR: the first settled frame of each scene, once per process.
    static std::vector<bool (*)(bool)> dumped;
    if (const char* dir = std::getenv("KZ_PLANNING_DUMP"); dir && std::find(dumped.begin(), dumped.end(), scene) == dumped.end()) {
        dumped.push_back(scene);
        const char* file = scene == &OfferScene ? "offer" : scene == &HandScene ? "hand" : "planning";
        Graphics_WriteScreenPng((fs::path(dir) / (std::string(file) + (gl ? "_gl" : "_null") + ".png")).c_str());
    }
    CGpuNullDevice* null = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    // Besides the draws, what costs on a software rasteriser: render-target switches, textures made
    // (scratch surfaces), clears and texture copies (a full-screen filter's copy back).
    const EGpuCall counted[] = {EGpuCall::Draw, EGpuCall::SetRenderTargets, EGpuCall::CreateTexture, EGpuCall::ClearRenderTarget,
                                EGpuCall::CopyTexture};
    const char* const names[] = {"draws", "targets", "textures", "clears", "copies"};
    // KZ_PLANNING_FILL=1: where the scene's pixels go, one frame pass by pass, before the timing.
    if (null && std::getenv("KZ_PLANNING_FILL")) {
        null->SetCountFill(true);
        null->SetKeepDraws(true);
        null->ClearDraws();
        null->TakePasses();
        Run_MainLoopIteration();
        benchgame::PrintPasses(int32_t(game::Real(game::GetBuiltinGlobal(bp_room))), 0, null->TakePasses());
        benchgame::PrintLargeDraws(null->Draws());
        null->SetKeepDraws(false);
        null->ClearDraws();
    }
    uint64_t before[5] = {};
    if (null) {
        for (int i = 0; i < 5; ++i) before[i] = null->Calls(counted[i]);
        null->SetCountFill(true);
        null->TakePasses(); // start the count here
    }
    int64_t frames = 0;
    const ThreadSched sched0 = ReadThreadSched();
    const auto wall0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Run_MainLoopIteration();
        if (gl) benchmark::DoNotOptimize(game::CallReal(benchgame::Self(), nullptr, bp_draw_getpixel, {0, 0}));
        ++frames;
    }
    // On the GL device: the calling thread's time per frame spent asleep (waiting for the
    // rasteriser, wall time less its running and its waiting to be run) and waiting to be run (on a
    // loaded host), from the kernel's accounting.
    if (const ThreadSched sched1 = ReadThreadSched(); gl && frames && sched0.valid && sched1.valid) {
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        const double ran = (sched1.ranNs - sched0.ranNs) / 1e6, queued = (sched1.queuedNs - sched0.queuedNs) / 1e6;
        state.counters["asleep_ms"] = (wall - ran - queued) / double(frames);
        state.counters["queued_ms"] = queued / double(frames);
    }
    if (null && frames) {
        for (int i = 0; i < 5; ++i) state.counters[names[i]] = double(null->Calls(counted[i]) - before[i]) / double(frames);
        double filled = 0; // pixels drawn, cleared and copied, over every target
        for (const GpuNullPass& p : null->TakePasses()) filled += p.drawnPixels + p.clearedPixels + p.copiedPixels;
        state.counters["Mpx"] = filled / 1e6 / double(frames);
    }
    if (null) null->SetCountFill(false);
}

// The planning screen on the null device for the loadout view's benchmarks; a script error is printed.
bool PlanningOnNull()
{
    try {
        return Planning(false);
    } catch (KZVXLException& e) {
        std::fprintf(stderr, "%s\n", RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage")));
        return false;
    }
}

void BM_LoadoutWeaponRow40(benchmark::State& state)
{
    if (!PlanningOnNull()) return state.SkipWithError("the planning screen did not settle");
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
        game::SetOn(banner, v_estou_grande, false);
    } catch (KZVXLException& e) {
        state.SkipWithError(RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage")));
    }
}

void BM_InfoPopupTexts(benchmark::State& state)
{
    if (!PlanningOnNull()) return state.SkipWithError("the planning screen did not settle");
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

void LoopSetUp()
{
    game::Scenario_StopBoot();
    game::Scenario_loop();
}

// The loop scenario from room 0 with its recording; every frame of the first planning room timed.
void BM_LoopPlanningFrames(benchmark::State& state)
{
    RunStartOptions start;
    start.afterStartRoom = &LoopSetUp;
    start.startRoomThroughFirst = true;
    start.keepStartRoom = true;
    Run_SetStartOptions(start);
    game::Settings_Load();
    if (!benchgame::Start({"-fixedstep", "-startroom", "rm_inicializacao", "-playback", KZ_LOOP_REC}))
        return state.SkipWithError("the game did not start");
    std::vector<double> ms;
    const auto room = [] { return int32_t(game::Real(game::GetBuiltinGlobal(bp_room))); };
    for (auto _ : state) {
        for (int i = 0; i < 2000 && room() != game::rooms::rm_planejamento; ++i) Run_MainLoopIteration();
        while (room() == game::rooms::rm_planejamento && ms.size() < 2000) {
            const auto t0 = std::chrono::steady_clock::now();
            Run_MainLoopIteration();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    if (ms.empty()) return state.SkipWithError("the loop never reached planning");
    std::sort(ms.begin(), ms.end());
    state.counters["frames"] = double(ms.size());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

// A surfaceless GL 3.3 core context of its own (the GL device's provider), current on this thread
// for the process's life.
bool MakeQuadContext()
{
    static std::unique_ptr<IGpuContextProvider> provider;
    std::string error;
    provider = GpuEgl_CreateSurfaceless(&error);
    if (!provider) std::fprintf(stderr, "%s\n", error.c_str());
    return provider && provider->MakeCurrent();
}

GLuint QuadProgram(bool colour)
{
    const char* vs = colour ? "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 uv; layout(location=2) in vec4 c;\n"
                              "out vec2 t; out vec4 k; void main() { t = uv; k = c; gl_Position = vec4(p, 0.0, 1.0); }"
                            : "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 uv;\n"
                              "out vec2 t; void main() { t = uv; gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = colour ? "#version 330 core\nuniform sampler2D s; in vec2 t; in vec4 k; out vec4 o;\n"
                              "void main() { o = texture(s, t) * k; }"
                            : "#version 330 core\nuniform sampler2D s; in vec2 t; out vec4 o; void main() { o = texture(s, t); }";
    GLuint prog = glCreateProgram();
    for (auto [type, src] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
        GLuint sh = glCreateShader(type);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        glAttachShader(prog, sh);
        glDeleteShader(sh);
    }
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    return ok ? prog : 0;
}

struct QuadState {
    GLenum minFilter = GL_LINEAR_MIPMAP_LINEAR;
    float maxLod = 16.0f;
    bool colour = true, blend = true;
    bool distinct = false;  // each draw of a pass samples a texture of its own (none left in cache)
    float degrees = 7.0f;
};
const QuadState kQuadStates[] = {{}, {GL_LINEAR}, {GL_LINEAR_MIPMAP_LINEAR, 0.0f}, {.colour = false}, {.blend = false},
                                 {.distinct = true}, {.distinct = true, .degrees = 0.0f}};
std::vector<uint8_t> g_quadFirst;  // state 0's pixels

void BM_TexturedQuad(benchmark::State& state)
{
    const QuadState& q = kQuadStates[state.range(0)];
    constexpr int kW = 2560, kH = 1440, kTexW = 605, kTexH = 858, kDraws = 20;
    GLuint prog = QuadProgram(q.colour);
    if (!prog) return state.SkipWithError("shader failed");
    glUseProgram(prog);
    // Opaque texels with a clear rim and a half-clear band, so blending has work everywhere.
    std::vector<uint8_t> texels(size_t(kTexW) * kTexH * 4);
    for (int y = 0; y < kTexH; ++y)
        for (int x = 0; x < kTexW; ++x) {
            uint8_t* t = &texels[(size_t(y) * kTexW + x) * 4];
            t[0] = uint8_t(x * 7 + y), t[1] = uint8_t(y * 3), t[2] = uint8_t(x ^ y);
            t[3] = (x < 10 || y < 10 || x >= kTexW - 10 || y >= kTexH - 10) ? 0 : (y / 40) % 4 == 0 ? 128 : 255;
        }
    GLuint tex[kDraws] = {}, target = 0, fb = 0, sampler = 0, vao = 0, vbo = 0;
    const int textures = q.distinct ? kDraws : 1;
    glGenTextures(textures, tex);
    for (int i = 0; i < textures; ++i) {
        glBindTexture(GL_TEXTURE_2D, tex[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexW, kTexH, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glBindTexture(GL_TEXTURE_2D, tex[0]);
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(q.minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, q.maxLod);
    glBindSampler(0, sampler);
    if (q.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // The quad: centre (800.3, 700.7), scale 0.5, 7 degrees; position and texture coordinates.
    const float a = q.degrees * 3.14159265f / 180.0f, cs = std::cos(a), sn = std::sin(a), hw = kTexW * 0.25f, hh = kTexH * 0.25f;
    const float corner[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    float v[16];
    for (int k = 0; k < 4; ++k) {
        v[k * 4 + 0] = (800.3f + corner[k][0] * cs - corner[k][1] * sn) / kW * 2 - 1;
        v[k * 4 + 1] = (700.7f + corner[k][0] * sn + corner[k][1] * cs) / kH * 2 - 1;
        v[k * 4 + 2] = float(k & 1);
        v[k * 4 + 3] = float(k >> 1);
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);  // white, as sprites are drawn
    glViewport(0, 0, kW, kH);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (state.range(0) == 0) g_quadFirst = pixels;
    uint8_t probe[4];
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            if (textures > 1) glBindTexture(GL_TEXTURE_2D, tex[i]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glReadPixels(800, 700, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, probe);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    const double px = double(kTexW) * kTexH * 0.25 * kDraws * double(state.iterations());
    state.counters["ns_px"] = ns / px;
    if (!g_quadFirst.empty() && q.degrees == kQuadStates[0].degrees) state.counters["same"] = pixels == g_quadFirst;
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteSamplers(1, &sampler);
    glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &target);
    glDeleteTextures(textures, tex);
    glDeleteProgram(prog);
}

// The llvmpipe threads a GL mode runs with, in the report's context: the LP_NUM_THREADS the host
// set, else Mesa's own choice.
void NoteRasteriserThreads()
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("lp_num_threads", threads ? threads : "unset (one per CPU, " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + ")");
}

}  // namespace

int main(int argc, char** argv)
{
    if (benchgame::TakeMode(argc, argv, "quad")) {
        if (!MakeQuadContext()) return std::fprintf(stderr, "no surfaceless GL context\n"), 1;
        NoteRasteriserThreads();
        benchmark::RegisterBenchmark("BM_TexturedQuad", BM_TexturedQuad)->DenseRange(0, int(std::size(kQuadStates)) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    const bool loop = benchgame::TakeMode(argc, argv, "loop");
    const bool gl = !loop && benchgame::TakeMode(argc, argv, "gl");
    benchgame::OwnHome home("bench_planning");
    if (const char* backdrop = std::getenv("KZ_PLANNING_BACKDROP")) PlanningBackdrop_SetKept(std::string(backdrop) != "draw");
    if (loop) {
        benchmark::RegisterBenchmark("BM_LoopPlanningFrames", BM_LoopPlanningFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
    } else {
        benchmark::RegisterBenchmark("BM_PlanningFrame", BM_SceneFrame, gl, &Planning)->Unit(benchmark::kMillisecond)->UseRealTime();
        // The loadout view's benchmarks work on the settled screen, before the offer and hand scenes
        // enter the room afresh.
        if (!gl) {
            benchmark::RegisterBenchmark("BM_LoadoutWeaponRow40", BM_LoadoutWeaponRow40)->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_InfoPopupTexts", BM_InfoPopupTexts)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark("BM_OfferFrame", BM_SceneFrame, gl, &OfferScene)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_HandFrame", BM_SceneFrame, gl, &HandScene)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    if (gl) NoteRasteriserThreads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
