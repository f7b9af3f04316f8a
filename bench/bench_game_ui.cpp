// The game's UI on the stand-in data file loaded in this process (headless: the offscreen GL device,
// llvmpipe when there is no GPU).
//
//   BM_TextBoxKeystroke/N: one keystroke in a multi-line box of N characters wrapped at 580 pixels
//     (words of 2 to 9 letters, a paragraph break every 400 characters), the caret in the middle of
//     the text: the box takes a typed character or, on the next iteration, a Backspace (so the
//     length stays N) in its Step, which lays the text out again and records an undo state, and its
//     Draw GUI event renders both surfaces again; waited for by reading a pixel of the text
//     surface. Target: 2 ms or less at 4,000 characters.
//   BM_TextBoxStep/N: the keystroke's Step alone (layout, undo, selection).
//   BM_TextBoxKeystrokeFrame/N, BM_TextBoxIdleFrame/N: a whole frame of room 0 with the keystroke,
//     and without one (the box composites its surfaces only), each waited for the same way.
//   BM_DrawSelfSelected/32: one draw_self_selected of a 256 x 256 sprite with 32 copies into a
//     target surface, waited for (a pixel read back), the outline's scratch surface created, cleared
//     and freed inside. Target: 0.3 ms or less on llvmpipe. /0 draws no copies: the cost of the
//     scratch surface, the recolouring and the sprite itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Game.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/input/TextBox.h"
#include "game/presentation/Outline.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/io/IO_State.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

game::Builtin u_surface_getpixel("surface_getpixel"), u_instance_destroy("instance_destroy");
game::Variable u_keyboard_string("keyboard_string");
game::Builtin ui_instance_create_depth("instance_create_depth"), ui_asset_get_index("asset_get_index");
game::Builtin ui_surface_create("surface_create"), ui_surface_set_target("surface_set_target");
game::Builtin ui_surface_reset_target("surface_reset_target");
game::Variable ui_visible("visible"), ui_sprite_index("sprite_index");

bool StartGame()
{
    static bool started = [] {
        game::Game_RegisterLink();
        // A last frame to keep makes the headless run draw on the GL device instead of the null one.
        const std::string last = (std::filesystem::temp_directory_path() / "bench_game_ui_last.png").string();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-noaudio", "-fixedstep", "-lastframe", last};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return false;
        Runner_Init();
        return true;
    }();
    return started;
}

CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

// Words of 2 to 9 letters and a paragraph break every 400 characters, n characters in all.
std::string Words(int64_t n)
{
    std::mt19937 random(7);
    std::string s;
    while (int64_t(s.size()) < n) {
        if (!s.empty()) s += s.size() % 400 < 8 ? '\n' : ' ';
        const int length = 2 + int(random() % 8);
        for (int i = 0; i < length; ++i) s += char('a' + random() % 26);
    }
    s.resize(size_t(n));
    return s;
}

// A focused multi-line box holding n characters, the caret in the middle of the text.
struct Box {
    RValue id;
    CInstance* self = nullptr;

    explicit Box(int64_t n)
    {
        id = game::CallFn(Self(), nullptr, &game::input_text_create_multiline_ext,
                          {80, 40, 600, 640, game::fonts::fnt_vezmora_input, 0xFFFFFF, 1, 580, -1, -1, -1, 0, 0, true, 0});
        game::With(Self(), nullptr, id, [&](CInstance* s, CInstance*) { self = s; });
        game::CallFn(Self(), nullptr, &game::input_text_set_text, {id, Words(n).c_str()});
        game::CallFn(Self(), nullptr, &game::input_text_set_enabled, {id, true});
        game::Set(self, game::textbox::var::cursor_position, double(n / 2));
        Key(37);  // Left: the caret's row is laid out
    }
    ~Box() { game::Call(self, nullptr, u_instance_destroy); }
    // A key down for the next input update and up after it.
    void Key(int key)
    {
        IO_OnKeyDown(key);
        IO_Update();
        game::obj_input_text_step(self, self);
        IO_OnKeyUp(key);
        IO_Update();
    }
    // The next keystroke, typed or Backspace in turn, goes to the next frame.
    void Prepare(bool typed)
    {
        if (typed) game::SetValue(Self(), u_keyboard_string, "e");
        else IO_OnKeyDown(8);
    }
    void Release()
    {
        IO_OnKeyUp(8);
        IO_Update();
    }
    // Waits for the device to finish the text surface.
    void Wait()
    {
        const RValue surface = game::Get(self, game::textbox::var::sf_main);
        benchmark::DoNotOptimize(game::Call(self, nullptr, u_surface_getpixel, {surface, 0, 0}));
    }
};

// Runs `work` once per iteration on a box of state.range(0) characters, with a keystroke (typed or
// Backspace in turn) waiting for it unless `keystroke` is false; the keys go up untimed.
template <class Work>
void TimeBox(benchmark::State& state, bool keystroke, Work work)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    Box box(state.range(0));
    bool typed = true;
    for (auto _ : state) {
        if (keystroke) box.Prepare(typed);
        work(box);
        if (!keystroke) continue;
        state.PauseTiming();
        box.Release();
        typed = !typed;
        state.ResumeTiming();
    }
}

// The keystroke alone: the box's Step, then its Draw GUI event, which renders both surfaces again,
// waited for.
void BM_TextBoxKeystroke(benchmark::State& state)
{
    TimeBox(state, true, [](Box& box) {
        IO_Update();
        game::obj_input_text_step(box.self, box.self);
        game::obj_input_text_draw_gui(box.self, box.self);
        box.Wait();
        VertexBuilder_EndFrame();  // as a frame's end does: the vertex buffers may be used again
    });
}
BENCHMARK(BM_TextBoxKeystroke)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_TextBoxStep(benchmark::State& state)
{
    TimeBox(state, true, [](Box& box) {
        IO_Update();
        game::obj_input_text_step(box.self, box.self);
    });
}
BENCHMARK(BM_TextBoxStep)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The keystroke inside a whole frame of room 0, and the same frame without one.
void WholeFrame(Box& box)
{
    Run_MainLoopIteration();
    box.Wait();
}
void BM_TextBoxKeystrokeFrame(benchmark::State& state) { TimeBox(state, true, WholeFrame); }
BENCHMARK(BM_TextBoxKeystrokeFrame)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
void BM_TextBoxIdleFrame(benchmark::State& state) { TimeBox(state, false, WholeFrame); }
BENCHMARK(BM_TextBoxIdleFrame)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_DrawSelfSelected(benchmark::State& state)
{
    if (!StartGame()) return state.SkipWithError("the game did not start");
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
        return game::CallReal(Self(), nullptr, u_surface_getpixel, {target, 200, 200});
    };
    once();
    for (auto _ : state) benchmark::DoNotOptimize(once());
}
BENCHMARK(BM_DrawSelfSelected)->Arg(32)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
