// The outline and selection scripts, the small drawing utilities and the equipment popup launcher,
// in the game running in this process (null device): the draw state each leaves, the shared phases
// of the effects controller across whole frames of the main loop (drawing between frames stands for
// the frame's Draw events), and the popups the launcher opens. What the outlines look like is the
// picture tests' (tests/game/extra.cmake: outlines, dev_ui).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/presentation/Outline.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/VertexBuilder.h"
#include "tests/game/GameFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using game::Arg;

game::Builtin ol_draw_get_colour("draw_get_colour"), ol_draw_get_alpha("draw_get_alpha");
game::Builtin ol_draw_set_colour("draw_set_colour"), ol_draw_set_alpha("draw_set_alpha");
game::Builtin ol_gpu_get_blendmode("gpu_get_blendmode"), ol_gpu_get_colorwriteenable("gpu_get_colorwriteenable");
game::Builtin ol_gpu_set_colorwriteenable("gpu_set_colorwriteenable"), ol_gpu_set_blendmode("gpu_set_blendmode");
game::Builtin ol_surface_get_target("surface_get_target"), ol_surface_create("surface_create"), ol_surface_free("surface_free");
game::Builtin ol_sprite_get_width("sprite_get_width"), ol_sprite_get_height("sprite_get_height");
game::Builtin ol_sprite_get_xoffset("sprite_get_xoffset"), ol_sprite_get_yoffset("sprite_get_yoffset");
game::Builtin ol_gpu_get_alphatestenable("gpu_get_alphatestenable"), ol_gpu_get_alphatestref("gpu_get_alphatestref");
game::Builtin ol_gpu_get_blendenable("gpu_get_blendenable");
game::Builtin ol_instance_number("instance_number"), ol_instance_find("instance_find");
game::Builtin ol_instance_destroy("instance_destroy"), ol_draw_set_font("draw_set_font");
game::Variable ol_contorno_step("contorno_selecionado_step"), ol_contorno_update("contorno_selecionado_update_step");
game::Variable ol_mao_step("maozinha_selecionado_step"), ol_mao_update("maozinha_selecionado_update_step");
game::Variable ol_mao_cooldown("maozinha_cooldown"), ol_mao_x("maozinha_x");
game::Variable ol_tipo("tipo"), ol_id_conteudo("id_conteudo"), ol_index("index_selecionado"), ol_dispensando("dispensando");
game::Global ol_ram_texture_size("ram_texture_size");

const int32_t kOlEffects = int32_t(game::objects::obj_efeitos_controle);
const int32_t kOlPopup = int32_t(game::objects::obj_popup_equipados);
const int32_t kOlHand = int32_t(game::sprites::spr_maozinha_2k);

class Outline : public GameFixture {
protected:
    static double Effects(const game::Variable& v) { return game::GetRealOn(kOlEffects, v); }
    static double Colour() { return CallReal(ol_draw_get_colour); }
    static void Hand(double x, double y) { Fn(&game::draw_maozinha_selected, {x, y}); }
    // One frame whose drawing called `draw`.
    template <class F>
    static void Frame(F&& draw)
    {
        draw();
        RunFrames(1);
    }
    static double Increment(double rate) { return rate * game::GetGlobalReal(game::delta_time_corrigido) / 1e6; }
    // Draws the hand at (x, y) frame after frame until it has rested there past 1.5 s, checking that
    // it stays still meanwhile and that each call adds the frame's corrected time; returns the calls.
    static int RestAt(double x, double y)
    {
        double expected = 0;
        int calls = 0;
        while (Effects(ol_mao_cooldown) <= 1500000) {
            const double dt = game::GetGlobalReal(game::delta_time_corrigido);
            Frame([&] { Hand(x, y); });
            if (calls++ > 0) expected += dt;
            EXPECT_EQ(Effects(ol_mao_step), 0) << calls;
            EXPECT_NEAR(Effects(ol_mao_cooldown), expected, 1e-6) << calls;
            if (calls > 1000) break;
        }
        return calls;
    }
};

// The sprite outline leaves the blend colour and alpha, the normal blend mode, every channel
// writable and the frame's target; the text outline leaves the colour it found, or red after its
// debug frame.
TEST_F(Outline, DrawStateAfterwards)
{
    Call(ol_gpu_set_blendmode, {1});
    Call(ol_gpu_set_colorwriteenable, {false, true, false, true});
    const double target = CallReal(ol_surface_get_target);
    Fn(&game::draw_sprite_ext_with_outline, {kOlHand, 0, 300, 300, -1, 1, 30, 0x00FF00, 0.5, 0x0000FF, 4});
    EXPECT_EQ(Colour(), 0x00FF00);
    EXPECT_NEAR(CallReal(ol_draw_get_alpha), 0.5, 1.0 / 255);  // kept in 8 bits
    EXPECT_EQ(CallReal(ol_gpu_get_blendmode), 0);
    const RValue mask = Call(ol_gpu_get_colorwriteenable);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(game::Real(game::ElementOf(mask, c)) > 0.5) << c;
    EXPECT_EQ(CallReal(ol_surface_get_target), target);
    Call(ol_draw_set_alpha, {1});

    Call(ol_draw_set_font, {int(game::fonts::fnt_texto)});
    const struct {
        Arg frame;
        double after;
    } cases[] = {{false, 0x123456}, {RValue(), 0x123456}, {true, 255}};
    for (const auto& c : cases) {
        Call(ol_draw_set_colour, {0x123456});
        Fn(&game::draw_text_ext_transformed_with_outline, {10, 10, "Olá", 20, 300, 1, 1, 0, 0xFFFFFF, 3, 8, c.frame});
        EXPECT_EQ(Colour(), c.after);
    }
    Call(ol_draw_set_colour, {0x123456});
    Fn(&game::draw_text_stretched_with_outline, {10, 10, "Olá", 50, 20, 0xFFFFFF, 3});
    EXPECT_EQ(Colour(), 0x123456);
    Fn(&game::draw_text_ext_transformed_selected, {10, 10, "Olá", 20, 300, 1, 1, 0, 0xFFFFFF});
    EXPECT_EQ(Colour(), 0x123456);  // its defaults draw no frame
}

// The sprite outline's scratch surfaces outlive the call, one per size: outlines at sizes already
// drawn make no render target, a new size makes one, the least recently used of more than eight
// sizes is made again, and so is one the device lost. Each outline still lands as a box of its own
// size at its own place, mirrored with its scale.
TEST_F(Outline, ScratchSurfacesAreKeptPerSize)
{
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    ASSERT_NE(device, nullptr) << "the suite runs on the null device";
    const double sw = CallReal(ol_sprite_get_width, {kOlHand}), sh = CallReal(ol_sprite_get_height, {kOlHand});
    const double xo = CallReal(ol_sprite_get_xoffset, {kOlHand}), yo = CallReal(ol_sprite_get_yoffset, {kOlHand});
    auto made = [&] { return device->Calls(EGpuCall::CreateTexture); };
    struct Case {
        double xs, ys, angle, width;
    };
    // The outline of the hand at (300, 300); returns the box (left, top, right, bottom) of the last
    // quad it sent, the scratch surface's.
    auto outline = [&](const Case& c) {
        device->SetKeepDraws(true);
        VertexBuilder_Flush();
        device->ClearDraws();
        Fn(&game::draw_sprite_ext_with_outline, {kOlHand, 0, 300, 300, c.xs, c.ys, c.angle, 0xFFFFFF, 1, 0x0000FF, c.width});
        VertexBuilder_Flush();
        std::vector<float> box(4, 0.0f);
        if (!device->Draws().empty()) {
            const GpuNullDrawRecord& d = device->Draws().back();
            auto* buffer = static_cast<CGpuNullBuffer*>(d.vertexBuffer);
            VertexPosColourTex v[6];
            std::memcpy(v, buffer->Bytes().data() + d.offset + size_t(d.startVertex + d.vertexCount - 6) * d.stride, sizeof v);
            box = {v[0].x, v[0].y, v[0].x, v[0].y};
            for (const auto& p : v)
                box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
        }
        device->ClearDraws();
        device->SetKeepDraws(false);
        return box;
    };
    const Case sizes[] = {{1, 1, 0, 4}, {-1, 1, 30, 6}, {0.5, -0.5, 0, 10}, {2, 2, 0, 10}, {1.5, 1, 45, 0}};
    for (const Case& c : sizes) outline(c);
    const uint64_t before = made();
    for (const Case& c : sizes) {
        const std::vector<float> box = outline(c);
        const double m = std::ceil(c.width) + 40;
        const double w = std::ceil(std::fabs(sw * c.xs)) + 2 * m, h = std::ceil(std::fabs(sh * c.ys)) + 2 * m;
        // The surface's origin lands at (x - m sign(xs) - xo xs, y - m sign(ys) - yo ys).
        const double ox = 300 - m * (c.xs > 0 ? 1 : -1) - xo * c.xs, oy = 300 - m * (c.ys > 0 ? 1 : -1) - yo * c.ys;
        EXPECT_NEAR(box[0], c.xs > 0 ? ox : ox - w, 1e-3) << c.xs << " " << c.angle;
        EXPECT_NEAR(box[2], c.xs > 0 ? ox + w : ox, 1e-3) << c.xs << " " << c.angle;
        EXPECT_NEAR(box[1], c.ys > 0 ? oy : oy - h, 1e-3) << c.ys << " " << c.angle;
        EXPECT_NEAR(box[3], c.ys > 0 ? oy + h : oy, 1e-3) << c.ys << " " << c.angle;
    }
    EXPECT_EQ(made(), before);

    // Four more sizes (the five above differ in size): the first is then the ninth most recent and
    // made again.
    for (double width = 20; width < 24; ++width) outline({1, 1, 0, width});
    const uint64_t nine = made();
    EXPECT_GT(nine, before);
    outline(sizes[1]);
    EXPECT_EQ(made(), nine);
    outline(sizes[0]);
    EXPECT_GT(made(), nine);

    // A lost device frees every surface; the newest scratch surface is the newest before a probe.
    const double probe = CallReal(ol_surface_create, {8, 8});
    Call(ol_surface_free, {probe - 1});
    Call(ol_surface_free, {probe});
    const uint64_t lost = made();
    outline(sizes[0]);
    EXPECT_GT(made(), lost);
}

// A scratch surface keeps the ring last filled into it from a plain state: every later outline of
// that very ring from the same plain state places it without filling (leaving the state a fill
// leaves), and filling it ahead fills nothing. Any other ring fills as before: one of another
// colour in the same surface, the ring itself after another ring filled that surface or after it
// was filled from a state that is not plain (from which nothing is kept or filled ahead), and a
// ring whose surface the device lost.
TEST_F(Outline, AScratchSurfaceKeepsItsRingForTheSameRing)
{
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    ASSERT_NE(device, nullptr) << "the suite runs on the null device";
    auto fills = [&] { return device->Calls(EGpuCall::ClearRenderTarget); };
    auto number = [](double v) {
        RValue r;
        RValue_SetReal(&r, v);
        return r;
    };
    auto ring = [&](double width, double colour) {
        game::outline::SpriteRing r;
        r.sprite = number(kOlHand), r.subimage = number(0), r.angle = number(15), r.blend = number(0x00FF00);
        r.alpha = number(1), r.colour = number(colour);
        r.xscale = r.yscale = 1, r.width = width, r.copies = 12;
        return r;
    };
    auto ahead = [&](const game::outline::SpriteRing& r) {
        game::outline::FillRingAhead(Self(), nullptr, r);
        VertexBuilder_Flush();
    };
    auto draw = [&](const game::outline::SpriteRing& r) {
        Fn(&game::draw_sprite_ext_with_outline,
           {r.sprite, r.subimage, 300, 300, r.xscale, r.yscale, r.angle, r.blend, r.alpha, r.colour, r.width, r.copies});
        VertexBuilder_Flush();
    };
    // Rings of sizes no other case draws, so their surfaces are this case's own.
    const game::outline::SpriteRing blue = ring(6.5, 0x0000FF), red = ring(6.5, 0xFF0000), green = ring(9.5, 0x00FF00);
    draw(blue);  // its scratch surface made and filled
    uint64_t before = fills();
    Call(ol_draw_set_colour, {0x123456});
    Call(ol_draw_set_alpha, {0.25});
    draw(blue);
    EXPECT_EQ(fills(), before) << "placed as its surface holds it";
    EXPECT_EQ(Colour(), 0x00FF00);
    EXPECT_NEAR(CallReal(ol_draw_get_alpha), 1, 1.0 / 255);
    EXPECT_EQ(CallReal(ol_gpu_get_blendmode), 0);
    ahead(blue);
    draw(blue);
    EXPECT_EQ(fills(), before) << "nothing to fill ahead";

    const auto plain = [] { Call(ol_gpu_set_colorwriteenable, {true, true, true, true}); };
    const auto notPlain = [] { Call(ol_gpu_set_colorwriteenable, {true, true, true, false}); };
    const struct {
        const char* what;
        std::function<void()> between;
        const game::outline::SpriteRing& drawn;
        uint64_t fills;  // of the draw that follows
    } cases[] = {
        {"another colour", [] {}, red, 1},
        {"the same again", [] {}, red, 0},
        {"the surface filled by another ring", [] {}, blue, 1},
        {"filled ahead after another ring", [&] { draw(red), ahead(blue); }, blue, 0},
        {"from a state that is not plain", notPlain, blue, 1},
        {"after a fill from a state that is not plain", plain, blue, 1},
        {"nothing filled ahead from a state that is not plain", [&] { notPlain(), ahead(red), plain(); }, blue, 0},
        {"a surface of another size", [] {}, green, 1},
        {"its surface lost",
         [] {
             // The device frees every surface it loses; the newest surface is green's.
             const double probe = CallReal(ol_surface_create, {8, 8});
             Call(ol_surface_free, {probe - 1});
             Call(ol_surface_free, {probe});
         },
         green, 1},
        {"kept again", [] {}, green, 0},
    };
    for (const auto& c : cases) {
        c.between();
        before = fills();
        draw(c.drawn);
        EXPECT_EQ(fills(), before + c.fills) << c.what;
    }
    plain();
}

// However many highlights a frame draws, the next step moves their shared phase once; a frame that
// draws none leaves it where it was, and the next highlight goes on from there.
TEST_F(Outline, HighlightsShareOnePhaseThatFreezesWhileUndrawn)
{
    RunFrames(1);
    game::SetOn(kOlEffects, ol_contorno_step, 0.3);
    game::SetOn(kOlEffects, ol_contorno_update, false);
    RunFrames(3);
    EXPECT_EQ(Effects(ol_contorno_step), 0.3);
    Frame([] {
        Fn(&game::draw_sprite_selected, {kOlHand, 0, 200, 200, 0xFFFFFF});
        EXPECT_TRUE(Effects(ol_contorno_update) > 0.5);
        Fn(&game::draw_sprite_ext_selected, {kOlHand, 0, 600, 200, 1, 1, 0, 0xFFFFFF, 1, 0xFFFFFF, 2, 4, 3});
        Fn(&game::draw_text_ext_transformed_selected, {10, 10, "x", 20, 300, 1, 1, 0, 0xFFFFFF});
    });
    EXPECT_NEAR(Effects(ol_contorno_step), 0.3 + Increment(0.78), 1e-9);
    EXPECT_FALSE(Effects(ol_contorno_update) > 0.5);
    const double phase = Effects(ol_contorno_step);
    RunFrames(2);
    EXPECT_EQ(Effects(ol_contorno_step), phase);
    // Past 1 the phase wraps.
    game::SetOn(kOlEffects, ol_contorno_step, 0.9999);
    Frame([] { Fn(&game::draw_sprite_selected, {kOlHand, 0, 200, 200, 0xFFFFFF}); });
    EXPECT_NEAR(Effects(ol_contorno_step), 0.9999 + Increment(0.78) - 1, 1e-9);
}

// The hand rests still for 1.5 s of corrected time on one spot, then pulses at 0.6 cycles per
// second. A one-pixel move, a frame without the hand, or two hands in one frame restart the wait.
TEST_F(Outline, HandRestsThenPulses)
{
    game::SetGlobal(ol_ram_texture_size, 1);
    RunFrames(2);  // the hand's spot from any earlier case is forgotten
    const double dt = game::GetGlobalReal(game::delta_time_corrigido);
    ASSERT_GT(dt, 0);
    // Still while the rest so far is within 1.5 s (the first call only takes the spot), each call
    // adding the frame's corrected time.
    const int calls = RestAt(500, 400);
    EXPECT_NEAR(calls, 1 + 1500000 / dt, 2);
    Frame([] { Hand(500, 400); });
    EXPECT_NEAR(Effects(ol_mao_step), Increment(0.6), 1e-9);
    const double before = Effects(ol_mao_step);
    Frame([] { Hand(500, 400); });
    EXPECT_NEAR(Effects(ol_mao_step), before + Increment(0.6), 1e-9);

    // Moved by one pixel: the wait starts over.
    Frame([] { Hand(501, 400); });
    EXPECT_EQ(Effects(ol_mao_step), 0);
    EXPECT_EQ(Effects(ol_mao_cooldown), 0);

    // A frame without the hand forgets the spot; back at it, the wait starts over.
    RunFrames(2);
    RestAt(501, 400);
    Frame([] { Hand(501, 400); });
    ASSERT_GT(Effects(ol_mao_step), 0);
    RunFrames(1);
    EXPECT_EQ(Effects(ol_mao_x), -1);
    Frame([] { Hand(501, 400); });
    EXPECT_EQ(Effects(ol_mao_step), 0);
    EXPECT_EQ(Effects(ol_mao_cooldown), 0);

    // Two hands a frame: each finds the spot moved, so neither ever pulses.
    for (int i = 0; i < calls + 10; ++i) {
        Frame([] {
            Hand(100, 100);
            Hand(900, 100);
        });
        ASSERT_EQ(Effects(ol_mao_cooldown), 0) << i;
        ASSERT_EQ(Effects(ol_mao_step), 0) << i;
    }
}

// The render-state scripts pass their one argument on; the thick rectangle leaves its colour set.
TEST_F(Outline, SmallDrawingScripts)
{
    Fn(&game::draw_set_alpha_test, {true});
    Fn(&game::draw_set_alpha_test_ref_value, {100});
    Fn(&game::draw_enable_alphablend, {false});
    EXPECT_TRUE(CallReal(ol_gpu_get_alphatestenable) > 0.5);
    EXPECT_EQ(CallReal(ol_gpu_get_alphatestref), 100);
    EXPECT_FALSE(CallReal(ol_gpu_get_blendenable) > 0.5);
    Fn(&game::draw_set_alpha_test, {false});
    Fn(&game::draw_set_alpha_test_ref_value, {0});
    Fn(&game::draw_enable_alphablend, {true});
    EXPECT_FALSE(CallReal(ol_gpu_get_alphatestenable) > 0.5);
    EXPECT_TRUE(CallReal(ol_gpu_get_blendenable) > 0.5);

    Call(ol_draw_set_colour, {0x123456});
    Fn(&game::draw_rectangle_width, {10, 10, 100, 60, 4});
    EXPECT_EQ(Colour(), 0xFFFFFF);
    Fn(&game::draw_rectangle_width, {10, 10, 100, 60, 4, 0x00FFFF});
    EXPECT_EQ(Colour(), 0x00FFFF);
}

// A copy count the ring cannot be walked to (NaN, an infinity, 2^60) draws no copies, as zero and a
// negative count draw none: the sprite or the text is drawn alone, and the call returns.
TEST_F(Outline, ACountNoWalkReachesDrawsNoCopies)
{
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    ASSERT_NE(device, nullptr) << "the suite runs on the null device";
    Call(ol_draw_set_font, {int(game::fonts::fnt_texto)});
    // The vertices the device is sent while `draw` runs.
    auto sent = [&](auto&& draw) {
        device->SetKeepDraws(true);
        VertexBuilder_Flush();
        device->ClearDraws();
        draw();
        VertexBuilder_Flush();
        uint64_t n = 0;
        for (const GpuNullDrawRecord& d : device->Draws()) n += d.vertexCount;
        device->ClearDraws();
        device->SetKeepDraws(false);
        return n;
    };
    auto sprite = [&](double copies) {
        // Another ring of that size first, so that the scratch surface does not hold the one counted
        // (it would only be placed).
        Fn(&game::draw_sprite_ext_with_outline, {kOlHand, 0, 300, 300, 1, 1, 0, 0xFFFFFF, 1, 0x00FF00, 4, 1});
        return sent([&] { Fn(&game::draw_sprite_ext_with_outline, {kOlHand, 0, 300, 300, 1, 1, 0, 0xFFFFFF, 1, 0x0000FF, 4, copies}); });
    };
    auto text = [&](double copies) {
        return sent([&] { Fn(&game::draw_text_ext_transformed_with_outline, {10, 10, "Olá", 20, 300, 1, 1, 0, 0xFFFFFF, 3, copies}); });
    };
    auto stretched = [&](double copies) {
        return sent([&] { Fn(&game::draw_text_stretched_with_outline, {10, 10, "Olá", 50, 20, 0xFFFFFF, 3, copies}); });
    };
    // A first draw of each also draws what the first use of the sprite or the font sets up (its
    // glyphs, its texture), which is not part of the count: run each once before counting.
    sprite(0), text(0), stretched(0);
    const uint64_t spriteAlone = sprite(0), textAlone = text(0), stretchedAlone = stretched(0);
    EXPECT_GT(sprite(3), spriteAlone);
    EXPECT_GT(text(3), textAlone);
    EXPECT_GT(stretched(3), stretchedAlone);
    const double inf = std::numeric_limits<double>::infinity();
    for (double copies : {std::nan(""), inf, -inf, std::ldexp(1.0, 60), -2.0}) {
        EXPECT_EQ(sprite(copies), spriteAlone) << copies;
        EXPECT_EQ(text(copies), textAlone) << copies;
        EXPECT_EQ(stretched(copies), stretchedAlone) << copies;
    }
    // A count past 65536 draws 65536 copies, spread over the whole ring: a count of billions drew
    // one copy after the other for hours (the sprite's offsets filling the memory first).
    const uint64_t spriteMost = sprite(65536), textMost = text(65536);
    EXPECT_GT(spriteMost, sprite(65535));
    EXPECT_EQ(sprite(1e6), spriteMost);
    EXPECT_EQ(sprite(4294967296.0), spriteMost);
    EXPECT_EQ(text(1e12), textMost);
    EXPECT_EQ(stretched(1e12), stretched(65536));
}

// One popup per kind, content and slot in the planning room, none elsewhere; a popup being
// dismissed does not block a new one for the same slot.
TEST_F(Outline, PopupLauncherOpensOnePopupPerSlotInThePlanningRoom)
{
    auto count = [] { return int(CallReal(ol_instance_number, {kOlPopup})); };
    GotoRoom(game::rooms::rm_tela_inicial);
    Fn(&game::popup_info_equipados, {3, "AR001", 0});
    EXPECT_EQ(count(), 0);

    GotoRoom(game::rooms::rm_planejamento);
    ASSERT_EQ(count(), 0);
    Fn(&game::popup_info_equipados, {3, "AR001", 0});
    ASSERT_EQ(count(), 1);
    const RValue first = Call(ol_instance_find, {kOlPopup, 0});
    const int32_t id = int32_t(game::Real(first));
    // The fields were in place before the popup's Create event; its Create (the loadout view's)
    // starts it undismissed.
    EXPECT_EQ(game::GetRealOn(id, ol_tipo), 3);
    EXPECT_STREQ(game::Text(game::GetOn(id, ol_id_conteudo)), "AR001");
    EXPECT_EQ(game::GetRealOn(id, ol_index), 0);
    game::SetOn(id, ol_dispensando, false);

    Fn(&game::popup_info_equipados, {3, "AR001", 0});
    EXPECT_EQ(count(), 1);
    Fn(&game::popup_info_equipados, {3, "AR001", 1});
    EXPECT_EQ(count(), 2);
    for (int i = 0; i < 2; ++i) game::SetOn(int32_t(game::Real(Call(ol_instance_find, {kOlPopup, i}))), ol_dispensando, false);
    game::SetOn(id, ol_dispensando, true);
    Fn(&game::popup_info_equipados, {3, "AR001", 0});
    EXPECT_EQ(count(), 3);
    Call(ol_instance_destroy, {kOlPopup});
    GotoRoom(game::rooms::rm_inicializacao);
}

}  // namespace

namespace {

// True when some copy of the ring (or the sprite itself, offset 0) changes pixel (px, py) of the
// ring's surface: the pixel's centre lies on that copy's quad and its bilinear sample's texels
// (the four around it) hold a marked tile or lie past the sprite's edge. Worked out pixel by pixel
// from the sprite draw's placing (a texel offset (u, v) from the origin lands at
// (ox + u c + v s, oy - u s + v c) after scaling), independently of the rectangles.
bool Reached(const game::outline::TileLayout& layout, const game::outline::RingGeometry& g, double copies, int px, int py)
{
    const double a = g.angle * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    for (double i = -1; i < copies; ++i) {
        const double t = i < 0 ? 0 : i / copies * 6.283185307179586, r = i < 0 ? 0 : g.width;
        const double x = px + 0.5 - (g.ox + r * std::cos(t)), y = py + 0.5 - (g.oy - r * std::sin(t));
        const double u = (x * c - y * s) / g.ax + g.xo, v = (x * s + y * c) / g.ay + g.yo;
        if (u < 0 || v < 0 || u > g.sw || v > g.sh) continue;
        const int tx0 = int(std::floor(u - 0.5)), ty0 = int(std::floor(v - 0.5));
        for (int ty = ty0; ty <= ty0 + 1; ++ty)
            for (int tx = tx0; tx <= tx0 + 1; ++tx) {
                if (tx < 0 || ty < 0 || tx >= int(g.sw) || ty >= int(g.sh)) return true;
                if (layout.used[size_t(ty / game::outline::kTile) * size_t(layout.cols) + size_t(tx / game::outline::kTile)]) return true;
            }
    }
    return false;
}

}  // namespace

// The parts of a ring's surface worth drawing into: disjoint, inside the surface, holding every pixel
// a copy (20 on the circle) or the sprite itself can change, and for a frame's thin rim far less
// than the surface. Cases: the card frame's rim (the middle clear) and a full box, unrotated, at
// the hand's tilt and at 45 degrees, scaled down and up, with and without a ring.
TEST(OutlineParts, HoldEveryPixelARingCanReachAndNoMore)
{
    const int32_t sw = 160, sh = 224, rim = 8;
    game::outline::TileLayout frame, box;
    for (game::outline::TileLayout* l : {&frame, &box}) {
        l->cols = (sw + game::outline::kTile - 1) / game::outline::kTile;
        l->rows = (sh + game::outline::kTile - 1) / game::outline::kTile;
        l->used.assign(size_t(l->cols) * size_t(l->rows), 0);
    }
    for (int32_t ty = 0; ty < frame.rows; ++ty)
        for (int32_t tx = 0; tx < frame.cols; ++tx) {
            const bool onRim = tx * game::outline::kTile < rim || ty * game::outline::kTile < rim ||
                               (tx + 1) * game::outline::kTile > sw - rim || (ty + 1) * game::outline::kTile > sh - rim;
            frame.used[size_t(ty) * size_t(frame.cols) + size_t(tx)] = onRim;
            box.used[size_t(ty) * size_t(box.cols) + size_t(tx)] = 1;
        }
    struct Case {
        const game::outline::TileLayout* layout;
        double scale, angle, width, xo, yo;
        bool thin;
    };
    const Case cases[] = {{&frame, 0.7, 3, 9.3, 0, 0, true},   {&frame, 1, 0, 10, 80, 112, true}, {&frame, 1.4, 3, 8, 0, 0, true},
                          {&frame, 0.7, 45, 10, 0, 0, false},  {&frame, 0.55, 3, 0, 0, 0, true},  {&box, 0.55, 3, 8, 50, 50, false},
                          {&box, 1, 0, 10, 0, 0, false}};
    for (const Case& k : cases) {
        game::outline::RingGeometry g;
        g.sw = sw, g.sh = sh, g.xo = k.xo, g.yo = k.yo, g.ax = g.ay = k.scale, g.angle = k.angle, g.width = k.width;
        const double m = std::ceil(k.width) + 40;
        g.w = std::ceil(sw * k.scale) + 2 * m, g.h = std::ceil(sh * k.scale) + 2 * m;
        g.ox = m + k.xo * k.scale, g.oy = m + k.yo * k.scale;
        const std::vector<game::outline::Rect> parts = game::outline::RingRects(*k.layout, g);
        const int W = int(g.w), H = int(g.h);
        std::vector<int> hits(size_t(W) * size_t(H), 0);
        for (const auto& r : parts) {
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= W && r.y + r.h <= H) << k.angle << " " << k.scale;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) ++hits[size_t(y) * size_t(W) + size_t(x)];
        }
        int covered = 0, missed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int n = hits[size_t(y) * size_t(W) + size_t(x)];
                ASSERT_LE(n, 1) << "rectangles overlap at " << x << "," << y;
                covered += n;
                if (!n && Reached(*k.layout, g, 20, x, y)) ++missed;
            }
        EXPECT_EQ(missed, 0) << k.angle << " " << k.scale << " " << k.width;
        if (k.thin) {
            EXPECT_LT(covered, W * H / 2) << k.angle << " " << k.scale << " " << k.width;
        }
    }
}

namespace {

// True when the sprite itself, drawn with alpha one, covers pixel (px, py) of the ring's surface
// opaque: the pixel's centre lies on the sprite's quad and all four texels of its bilinear sample
// lie in tiles marked opaque. Worked out as Reached does, for the sprite alone.
bool CoveredOpaque(const game::outline::TileLayout& layout, const game::outline::RingGeometry& g, int px, int py)
{
    const double a = g.angle * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    const double x = px + 0.5 - g.ox, y = py + 0.5 - g.oy;
    const double u = (x * c - y * s) / g.ax + g.xo, v = (x * s + y * c) / g.ay + g.yo;
    if (u < 0 || v < 0 || u > g.sw || v > g.sh) return false;
    const int tx0 = int(std::floor(u - 0.5)), ty0 = int(std::floor(v - 0.5));
    for (int ty = ty0; ty <= ty0 + 1; ++ty)
        for (int tx = tx0; tx <= tx0 + 1; ++tx) {
            if (tx < 0 || ty < 0 || tx >= int(g.sw) || ty >= int(g.sh)) return false;
            if (!layout.opaque[size_t(ty / game::outline::kTile) * size_t(layout.cols) + size_t(tx / game::outline::kTile)]) return false;
        }
    return true;
}

}  // namespace

// The copies' parts leave out only pixels the sprite covers opaque: disjoint, inside the surface,
// holding every pixel a copy can change that the opaque sprite drawn last does not replace, and
// for a filled badge far less than the sprite's own parts. Cases: an opaque box (the price badge's
// shape) and a frame whose rim is opaque, unrotated, at the hand's tilt and at 45 degrees, scaled
// down and up; a layout with no opaque tile leaves the parts as they are.
TEST(OutlineParts, TheCopiesSkipOnlyWhatTheOpaqueSpriteReplaces)
{
    const int32_t sw = 160, sh = 224, rim = 32;
    game::outline::TileLayout frame, box, clear;
    for (game::outline::TileLayout* l : {&frame, &box, &clear}) {
        l->cols = (sw + game::outline::kTile - 1) / game::outline::kTile;
        l->rows = (sh + game::outline::kTile - 1) / game::outline::kTile;
        l->used.assign(size_t(l->cols) * size_t(l->rows), 1);
        l->opaque.assign(size_t(l->cols) * size_t(l->rows), 1);
    }
    clear.opaque.assign(clear.opaque.size(), 0);
    for (int32_t ty = 0; ty < frame.rows; ++ty)
        for (int32_t tx = 0; tx < frame.cols; ++tx) {
            const bool onRim = tx * game::outline::kTile < rim || ty * game::outline::kTile < rim ||
                               (tx + 1) * game::outline::kTile > sw - rim || (ty + 1) * game::outline::kTile > sh - rim;
            frame.used[size_t(ty) * size_t(frame.cols) + size_t(tx)] = onRim;
            frame.opaque[size_t(ty) * size_t(frame.cols) + size_t(tx)] = onRim;
        }
    struct Case {
        const game::outline::TileLayout* layout;
        double scale, angle, width;
        bool fewer;
    };
    const Case cases[] = {{&box, 1, 0, 10, true},    {&box, 0.55, 3, 18, true}, {&box, 1.4, 45, 8, true},
                          {&frame, 0.7, 3, 9.3, true}, {&frame, 1.2, 0, 10, true}, {&clear, 1, 3, 10, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.scale << " " << k.angle << " " << k.width);
        game::outline::RingGeometry g;
        g.sw = sw, g.sh = sh, g.ax = g.ay = k.scale, g.angle = k.angle, g.width = k.width;
        const double m = std::ceil(k.width) + 40;
        g.w = std::ceil(sw * k.scale) + 2 * m, g.h = std::ceil(sh * k.scale) + 2 * m;
        g.ox = m, g.oy = m;
        const std::vector<game::outline::Rect> all = game::outline::RingRects(*k.layout, g);
        const std::vector<game::outline::Rect> copies = game::outline::CopyRects(*k.layout, g);
        const int W = int(g.w), H = int(g.h);
        std::vector<int> hits(size_t(W) * size_t(H), 0);
        auto area = [](const std::vector<game::outline::Rect>& rects) {
            double a = 0;
            for (const auto& r : rects) a += double(r.w) * r.h;
            return a;
        };
        for (const auto& r : copies) {
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= W && r.y + r.h <= H);
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) ++hits[size_t(y) * size_t(W) + size_t(x)];
        }
        int missed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int n = hits[size_t(y) * size_t(W) + size_t(x)];
                ASSERT_LE(n, 1) << "rectangles overlap at " << x << "," << y;
                if (!n && Reached(*k.layout, g, 20, x, y) && !CoveredOpaque(*k.layout, g, x, y)) ++missed;
            }
        EXPECT_EQ(missed, 0);
        if (k.fewer) EXPECT_LT(area(copies), 0.85 * area(all));
        else EXPECT_EQ(area(copies), area(all));
    }
}

namespace {
using game::outline::Rect;
game::Builtin set_target("surface_set_target"), reset_target("surface_reset_target"), clear("draw_clear_alpha");
game::Builtin draw_sprite("draw_sprite_ext"), rectangle("draw_rectangle"), set_colour("draw_set_colour");
game::Builtin buffer_create("buffer_create"), buffer_get_surface("buffer_get_surface"), buffer_get_address("buffer_get_address");
game::Builtin buffer_delete("buffer_delete"), camera_create_view("camera_create_view"), camera_apply("camera_apply");
game::Builtin camera_destroy("camera_destroy"), blend_equation("gpu_set_blendequation");
game::Builtin draw_surface("draw_surface_ext");

// Each pixel of a W x H grid: how many of the rectangles hold it.
std::vector<int> Coverage(const std::vector<Rect>& rects, int32_t w, int32_t h)
{
    std::vector<int> n(size_t(w) * size_t(h), 0);
    for (const Rect& r : rects)
        for (int32_t y = std::max(0, r.y); y < std::min(h, r.y + r.h); ++y)
            for (int32_t x = std::max(0, r.x); x < std::min(w, r.x + r.w); ++x) ++n[size_t(y) * size_t(w) + size_t(x)];
    return n;
}
}  // namespace

// Joined parts stay disjoint (a pixel drawn twice is blended twice), still hold every pixel they
// held, add fewer pixels than allowed per join, and cost fewer draws. Cases: a staircase of thin
// runs (a tilted rim's edge), two far boxes that must stay apart, and a join whose box takes in a
// third part lying between the two.
TEST(OutlineParts, JoinedPartsStayDisjointAndHoldWhatTheyHeld)
{
    struct Case {
        const char* what;
        std::vector<Rect> rects;
        double allowance;
        size_t most;  // parts at most after joining
    };
    std::vector<Rect> stairs;
    for (int32_t i = 0; i < 12; ++i) stairs.push_back({i * 4, i * 8, 24, 8});
    const Case cases[] = {
        {"stairs", stairs, 2048, 4},
        {"far apart", {{0, 0, 16, 16}, {200, 200, 16, 16}}, 4096, 2},
        {"one between", {{0, 0, 40, 8}, {0, 24, 40, 8}, {8, 12, 8, 8}}, 1024, 1},
        {"nothing allowed", stairs, 0, stairs.size()},
    };
    for (const Case& c : cases) {
        const std::vector<Rect> joined = game::outline::MergeRects(c.rects, c.allowance);
        EXPECT_LE(joined.size(), c.most) << c.what;
        const std::vector<int> before = Coverage(c.rects, 256, 256), after = Coverage(joined, 256, 256);
        double added = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            ASSERT_LE(after[i], 1) << c.what << " pixel " << i % 256 << "," << i / 256 << " drawn twice";
            ASSERT_GE(after[i], before[i]) << c.what << " pixel " << i % 256 << "," << i / 256 << " lost";
            added += after[i] - before[i];
        }
        EXPECT_LT(added, c.allowance * double(c.rects.size() - joined.size()) + 1) << c.what;
    }
}

// The largest rectangle of fully opaque tiles: the whole grid, a hole splitting it (the larger side
// wins), an L shape (the longer arm), a single tile; none when nothing is opaque or nothing is known.
TEST(OutlineParts, TheLargestOpaqueBoxOfTiles)
{
    using game::outline::Rect;
    using game::outline::TileLayout;
    struct Case {
        const char* what;
        int32_t cols, rows;
        std::vector<uint8_t> opaque;
        bool found;
        Rect box;
    };
    const Case cases[] = {
        {"all", 3, 2, {1, 1, 1, 1, 1, 1}, true, {0, 0, 3, 2}},
        {"a hole", 4, 3, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}, true, {2, 0, 2, 3}},
        {"an L", 4, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, true, {0, 2, 4, 1}},
        {"one tile", 3, 2, {0, 0, 0, 0, 1, 0}, true, {1, 1, 1, 1}},
        {"none opaque", 2, 2, {0, 0, 0, 0}, false, {}},
        {"unknown", 2, 2, {}, false, {}},
    };
    for (const Case& c : cases) {
        TileLayout layout;
        layout.cols = c.cols, layout.rows = c.rows, layout.opaque = c.opaque;
        Rect box;
        EXPECT_EQ(game::outline::OpaqueTileBox(layout, box), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(box.x, c.box.x) << c.what;
        EXPECT_EQ(box.y, c.box.y) << c.what;
        EXPECT_EQ(box.w, c.box.w) << c.what;
        EXPECT_EQ(box.h, c.box.h) << c.what;
    }
}

// On the GL device (a frame to keep asks for real pixels): a card frame drawn in scissored parts
// leaves the very bytes a whole draw leaves, over a background that shows any pixel blended twice
// or left out. Poses: whole and fractional places, small and large scales, tilts either way, and a
// view that scales the room by two; each drawn twice in parts (the second time from the kept parts)
// and once more after a pose in between with another view.
// The GL driver keeps allocations to the end of the process, which the leak checker of a sanitizer
// build would report as this suite's: what this thread allocates while the suite runs on the GL
// device is not checked for leaks (the same code runs checked in the null-device suites).
class OutlinePartsOnGL : public GameFixture {
protected:
    static void SetUpTestSuite()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        StartGame({"-lastframe", LastFramePath()});
    }
    static void TearDownTestSuite()
    {
        StopGame();
        std::error_code ignored;
        std::filesystem::remove(LastFramePath(), ignored);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    // The frame the game writes as it stops; the suite only needs the GL device it asks for.
    static std::string LastFramePath()
    {
        return (std::filesystem::temp_directory_path() / ("outline_parts_" + std::to_string(getpid()) + ".png")).string();
    }
    static void CompareParts();
    static void ComparePlacedRings();
    static void CompareCovered();
    // The W x H surface's bytes, read back through a buffer.
    static std::vector<uint8_t> SurfaceBytes(double surface, int32_t w, int32_t h)
    {
        const double buffer = CallReal(buffer_create, {double(w) * h * 4, 0, 1});
        Call(buffer_get_surface, {buffer, surface, 0});
        const RValue address = Call(buffer_get_address, {buffer});
        const auto* bytes = static_cast<const uint8_t*>(address.ptr);
        std::vector<uint8_t> out(bytes, bytes + size_t(w) * size_t(h) * 4);
        Call(buffer_delete, {buffer});
        return out;
    }
    // The W x H target's bytes after a striped background and one draw (through a view scaling the
    // room by `view` when it is not 1); *parts gets what the draw gives.
    static std::vector<uint8_t> DrawnOverStripes(double target, double W, double H, double view, const std::function<int32_t()>& draw,
                                                 int32_t* parts)
    {
        Call(set_target, {target});
        double camera = -1;
        if (view != 1) {
            camera = CallReal(camera_create_view, {0, 0, W / view, H / view});
            Call(camera_apply, {camera});
        }
        Call(clear, {0x336699, 0.5});
        Call(set_colour, {0x10e0a0});
        for (double x = 0; x < W / view; x += 40 / view) Call(rectangle, {x, 0, x + 13 / view, H / view, false});
        Call(set_colour, {0xffffff});
        *parts = draw();
        Call(reset_target);
        if (camera >= 0) Call(camera_destroy, {camera});
        return SurfaceBytes(target, int32_t(W), int32_t(H));
    }
};

TEST_F(OutlinePartsOnGL, PartsLeaveTheSamePixelsAsAWholeDraw)
{
    if (dynamic_cast<CGpuNullDevice*>(GR_D3D_Device)) GTEST_SKIP() << "no GL device";
    Guard([&] { CompareParts(); });
}

void OutlinePartsOnGL::CompareParts()
{
    constexpr double W = 400, H = 400;
    const double sprite = game::sprites::spr_carta_moldura_2k;
    const double target = CallReal(ol_surface_create, {W, H});
    ASSERT_GE(target, 0);
    auto drawn = [&](double view, const std::function<int32_t()>& draw, int32_t* parts) {
        return DrawnOverStripes(target, W, H, view, draw, parts);
    };
    struct Pose {
        double x, y, scale, angle, view;
    };
    const Pose poses[] = {{200, 200, 0.18, 0, 1},      {200.5, 199.25, 0.18, 4.5, 1}, {190.3, 210.7, 0.25, -13, 1},
                          {201.75, 198.4, 0.3, 31, 1}, {100.5, 100.25, 0.09, 8, 2},   {100, 100, 0.18, 0, 2}};
    for (const Pose& p : poses) {
        const std::string what = "pose " + std::to_string(p.x) + "," + std::to_string(p.y) + " scale " + std::to_string(p.scale) +
                                 " angle " + std::to_string(p.angle) + " view " + std::to_string(p.view);
        int32_t parts = 0;
        const std::vector<uint8_t> whole = drawn(p.view, [&] {
            Call(draw_sprite, {sprite, 0, p.x, p.y, p.scale, p.scale, p.angle, 0xffffff, 1});
            return 0;
        }, &parts);
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<uint8_t> inParts = drawn(p.view, [&] {
                return game::outline::DrawSpriteParts(Self(), nullptr, game::Arg(sprite).v, 0, p.x, p.y, p.scale, p.scale, p.angle, 0xffffff, 1);
            }, &parts);
            EXPECT_GT(parts, 1) << what << " pass " << pass;
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < whole.size(); ++i)
                if (whole[i] != inParts[i] && differ++ == 0) first = i;
            EXPECT_EQ(differ, 0u) << what << " pass " << pass << ", first at pixel " << first / 4 % size_t(W) << "," << first / 4 / size_t(W);
        }
    }
    // Under the smaller-value blend equation a clear texel darkens the target too: the sprite is
    // drawn whole, never in parts.
    constexpr double kAdd = 1, kMin = 4;
    Call(blend_equation, {kMin});
    const Pose& p = poses[1];
    int32_t parts = 0;
    const std::vector<uint8_t> whole = drawn(p.view, [&] {
        Call(draw_sprite, {sprite, 0, p.x, p.y, p.scale, p.scale, p.angle, 0xffffff, 1});
        return 0;
    }, &parts);
    const std::vector<uint8_t> viaParts = drawn(p.view, [&] {
        return game::outline::DrawSpriteParts(Self(), nullptr, game::Arg(sprite).v, 0, p.x, p.y, p.scale, p.scale, p.angle, 0xffffff, 1);
    }, &parts);
    Call(blend_equation, {kAdd});
    EXPECT_EQ(parts, 0);
    EXPECT_TRUE(whole == viaParts);
    Call(ol_surface_free, {target});
}


// A ring placed in parts (the parts its fill drew into) leaves the very bytes of the whole surface
// drawn, over the striped background, for rings of a card frame at fractional places, tilted either
// way, at two widths and through a view that scales the room by two; mirrored, or under a blend
// equation a clear texel changes the target by, it is placed whole.
TEST_F(OutlinePartsOnGL, RingsPlacedInPartsLeaveTheSamePixelsAsWhole)
{
    if (dynamic_cast<CGpuNullDevice*>(GR_D3D_Device)) GTEST_SKIP() << "no GL device";
    Guard([&] { ComparePlacedRings(); });
}

void OutlinePartsOnGL::ComparePlacedRings()
{
    constexpr double W = 400, H = 400;
    const double target = CallReal(ol_surface_create, {W, H});
    ASSERT_GE(target, 0);
    auto drawn = [&](double view, const std::function<int32_t()>& draw, int32_t* parts) {
        return DrawnOverStripes(target, W, H, view, draw, parts);
    };
    struct Pose {
        double x, y, scale, angle, width, view;
        bool inParts;
    };
    constexpr double kAdd = 1, kMin = 4;
    const Pose poses[] = {{200, 200, 0.3, 0, 8, 1, true},        {200.5, 199.25, 0.3, 4.5, 10, 1, true},
                          {190.3, 210.7, 0.35, -13, 8, 1, true},  {100.5, 100.25, 0.25, 8, 9.5, 2, true},
                          {200.5, 199.25, -0.3, 4.5, 10, 1, false}};
    for (const Pose& p : poses) {
        SCOPED_TRACE(testing::Message() << "pose " << p.x << "," << p.y << " scale " << p.scale << " angle " << p.angle << " width "
                                        << p.width << " view " << p.view);
        game::outline::SpriteRing ring;
        ring.sprite = Arg(double(game::sprites::spr_carta_moldura_2k)).v, ring.subimage = Arg(0).v, ring.angle = Arg(p.angle).v;
        ring.blend = Arg(0xffffff).v, ring.alpha = Arg(1).v, ring.colour = Arg(0x40a0e5).v;
        ring.xscale = ring.yscale = p.scale, ring.width = p.width, ring.copies = 20;
        const game::outline::RingGeometry g = game::outline::PlacingOf(Self(), nullptr, ring);
        const double surface = CallReal(ol_surface_create, {g.w, g.h});
        ASSERT_GE(surface, 0);
        const std::vector<game::outline::Rect> held = game::outline::DrawRingInto(Self(), nullptr, ring, g, surface);
        EXPECT_FALSE(held.empty());
        int32_t parts = 0;
        const std::vector<uint8_t> whole =
            drawn(p.view, [&] { return game::outline::PlaceRing(Self(), nullptr, ring, g, surface, p.x, p.y, {}); }, &parts);
        EXPECT_EQ(parts, 0);
        const std::vector<uint8_t> inParts =
            drawn(p.view, [&] { return game::outline::PlaceRing(Self(), nullptr, ring, g, surface, p.x, p.y, held); }, &parts);
        EXPECT_EQ(parts > 1, p.inParts);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            if (whole[i] != inParts[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "first at pixel " << first / 4 % size_t(W) << "," << first / 4 / size_t(W);
        if (p.inParts && p.view == 1) {
            Call(blend_equation, {kMin});
            const std::vector<uint8_t> minWhole =
                drawn(p.view, [&] { return game::outline::PlaceRing(Self(), nullptr, ring, g, surface, p.x, p.y, {}); }, &parts);
            const std::vector<uint8_t> minParts =
                drawn(p.view, [&] { return game::outline::PlaceRing(Self(), nullptr, ring, g, surface, p.x, p.y, held); }, &parts);
            Call(blend_equation, {kAdd});
            EXPECT_EQ(parts, 0);
            EXPECT_TRUE(minWhole == minParts);
        }
        Call(ol_surface_free, {surface});
    }
    Call(ol_surface_free, {target});
}

// A surface drawn around the box a second draw of it then covers, that second draw made, leaves
// the very bytes of both drawn whole, over the striped background: a "card" opaque but for a clear
// rim and a half-clear band, the second one overlapping the first from the right (as a hand's next
// card lies), at whole and fractional places, tilted either way, at two scales and through a view
// that scales the room by two. Under a blend equation that lets a covered pixel show through, no
// cover is known.
TEST_F(OutlinePartsOnGL, ASurfaceDrawnAroundWhatCoversItLeavesTheSamePixels)
{
    if (dynamic_cast<CGpuNullDevice*>(GR_D3D_Device)) GTEST_SKIP() << "no GL device";
    Guard([&] { CompareCovered(); });
}

void OutlinePartsOnGL::CompareCovered()
{
    constexpr double W = 400, H = 400, SW = 120, SH = 170;
    const double target = CallReal(ol_surface_create, {W, H});
    const double card = CallReal(ol_surface_create, {SW, SH});
    ASSERT_GE(target, 0);
    ASSERT_GE(card, 0);
    Call(set_target, {card});
    Call(clear, {0, 0});
    Call(set_colour, {0xd04080});
    Call(rectangle, {4, 4, SW - 5, SH - 5, false});
    Call(set_colour, {0x20c0f0});
    Call(ol_draw_set_alpha, {0.5});
    Call(rectangle, {4, 4, SW - 5, 30, false});
    Call(ol_draw_set_alpha, {1});
    Call(set_colour, {0xffffff});
    Call(reset_target);
    const game::outline::TileLayout layout = game::outline::ReadSurfaceLayout(Self(), nullptr, card, int32_t(SW), int32_t(SH));
    ASSERT_FALSE(layout.opaque.empty());
    struct Pose {
        double x, y, scale, angle, view;
    };
    const Pose poses[] = {{120, 100, 1, 0, 1}, {120.5, 99.25, 1, 3, 1}, {110.3, 130.7, 0.55, -7, 1}, {60.5, 50.25, 0.5, 4.5, 2}};
    for (const Pose& p : poses) {
        SCOPED_TRACE(testing::Message() << "pose " << p.x << "," << p.y << " scale " << p.scale << " angle " << p.angle << " view " << p.view);
        const double nx = p.x + 60 * p.scale / p.view, ny = p.y + 6 * p.scale / p.view;
        int32_t parts = 0;
        const std::vector<uint8_t> whole = DrawnOverStripes(target, W, H, p.view, [&] {
            Call(draw_surface, {card, p.x, p.y, p.scale, p.scale, p.angle, 0xffffff, 1});
            Call(draw_surface, {card, nx, ny, p.scale, p.scale, p.angle, 0xffffff, 1});
            return 0;
        }, &parts);
        bool covered = false;
        const std::vector<uint8_t> around = DrawnOverStripes(target, W, H, p.view, [&] {
            game::outline::Rect cover;
            covered = game::outline::SurfaceCover(Self(), nullptr, layout, SW, SH, nx, ny, p.scale, p.angle, cover);
            const int32_t n = covered ? game::outline::DrawSurfaceAround(Self(), nullptr, Arg(card).v, SW, SH, p.x, p.y, p.scale, p.angle,
                                                                         0xffffff, 1, cover)
                                      : 0;
            Call(draw_surface, {card, nx, ny, p.scale, p.scale, p.angle, 0xffffff, 1});
            return n;
        }, &parts);
        EXPECT_TRUE(covered);
        EXPECT_GT(parts, 1);
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            if (whole[i] != around[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "first at pixel " << first / 4 % size_t(W) << "," << first / 4 / size_t(W);
    }
    constexpr double kAdd = 1, kMin = 4;
    Call(blend_equation, {kMin});
    game::outline::Rect cover;
    EXPECT_FALSE(game::outline::SurfaceCover(Self(), nullptr, layout, SW, SH, 150, 100, 1, 0, cover));
    Call(blend_equation, {kAdd});
    Call(ol_surface_free, {card});
    Call(ol_surface_free, {target});
}
