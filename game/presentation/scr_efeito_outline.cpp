// Outlines drawn fresh on every call, never stored. A sprite's ring is made in a scratch surface:
// untinted copies of the sprite on a circle, added up, then recoloured without touching their
// alpha, with the sprite itself on top; the surface lands where the sprite belongs, mirrored as a
// whole for a negative scale. The scratch surfaces themselves are kept from call to call (menus
// and cards draw dozens of outlines a frame, and making and freeing a render target each time is
// what costs on a software rasteriser). A text's ring is copies of the text in the outline colour
// drawn straight to the target around the text.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Textures.h"

namespace game {
namespace {

#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_OUTLINE(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_sprite_get_width("sprite_get_width"), b_sprite_get_height("sprite_get_height");
Builtin b_sprite_get_xoffset("sprite_get_xoffset"), b_sprite_get_yoffset("sprite_get_yoffset");
Builtin b_surface_create("surface_create"), b_surface_set_target("surface_set_target");
Builtin b_surface_reset_target("surface_reset_target"), b_surface_free("surface_free"), b_surface_exists("surface_exists");
Builtin b_draw_clear_alpha("draw_clear_alpha"), b_draw_set_alpha("draw_set_alpha"), b_draw_set_colour("draw_set_colour");
Builtin b_draw_get_colour("draw_get_colour"), b_gpu_set_blendmode_ext("gpu_set_blendmode_ext");
Builtin b_gpu_set_blendmode("gpu_set_blendmode"), b_gpu_set_colorwriteenable("gpu_set_colorwriteenable");
Builtin b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y"), b_radtodeg("radtodeg");
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_draw_rectangle("draw_rectangle"), b_draw_surface_ext("draw_surface_ext");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed"), b_draw_text_transformed("draw_text_transformed");
Builtin b_string_width_ext("string_width_ext"), b_string_height_ext("string_height_ext");
Builtin b_string_width("string_width"), b_string_height("string_height");
Variable v_sprite_index("sprite_index"), v_image_index("image_index"), v_x("x"), v_y("y");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale"), v_image_angle("image_angle");
Variable v_image_blend("image_blend"), v_image_alpha("image_alpha");

constexpr double kWhite = 16777215;
constexpr double kTurn = 6.283185307179586;
// Room around the scaled sprite for the ring, besides the ring's own width.
constexpr double kMarginAllowance = 40;

using variants::Optional;

double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Scratch surfaces kept from call to call, the most recently used last, each of exactly the size
// one outline needed: a W x H part of a larger surface, drawn back, does not give the same pixels
// on every device as a surface of that size. A screen draws its outlines at a handful of sizes, so
// a few surfaces serve it; past that the least recently used one is freed.
struct ScratchSurface {
    double w, h, id;
};
std::vector<ScratchSurface> g_scratch;
constexpr size_t kScratchKept = 8;

// A W x H scratch surface: the kept one of that size, or one made anew when there is none or the
// device lost it (a lost device frees every surface). Surface ids are never handed out twice, so an
// id that still exists is still the surface kept.
double Scratch(CInstance* self, CInstance* other, double w, double h)
{
    auto exists = [&](double id) { return CallReal(self, other, b_surface_exists, {id}) > 0.5; };
    const auto kept =
        std::find_if(g_scratch.begin(), g_scratch.end(), [&](const ScratchSurface& s) { return s.w == w && s.h == h; });
    if (kept != g_scratch.end()) {
        const ScratchSurface s = *kept;
        g_scratch.erase(kept);
        if (exists(s.id)) {
            g_scratch.push_back(s);
            return s.id;
        }
    }
    if (g_scratch.size() >= kScratchKept) {
        if (exists(g_scratch.front().id)) Call(self, other, b_surface_free, {g_scratch.front().id});
        g_scratch.erase(g_scratch.begin());
    }
    const double id = CallReal(self, other, b_surface_create, {w, h});
    if (id >= 0) g_scratch.push_back({w, h, id});
    return id;
}
// Offset i of n copies on a circle of the given radius, the first at direction 0.
void RingOffset(CInstance* self, CInstance* other, double i, double n, double radius, double& dx, double& dy)
{
    const double direction = CallReal(self, other, b_radtodeg, {i / n * kTurn});
    dx = CallReal(self, other, b_lengthdir_x, {radius, direction});
    dy = CallReal(self, other, b_lengthdir_y, {radius, direction});
}

// Draws the text n times in the outline colour at the ring's offsets around (x, y), then once at
// (x, y) in the colour that was current; `draw` draws it at one place.
template <class Draw>
void OutlinedText(CInstance* self, CInstance* other, double x, double y, const RValue& colour, double width, double n,
                  Draw&& draw)
{
    const RValue previous = Call(self, other, b_draw_get_colour);
    Call(self, other, b_draw_set_colour, {colour});
    for (double i = 0; i < n; ++i) {
        double dx, dy;
        RingOffset(self, other, i, n, width, dx, dy);
        draw(x + dx, y + dy);
    }
    Call(self, other, b_draw_set_colour, {previous});
    draw(x, y);
}

}  // namespace

// The sprite, its ring and the margin live in a scratch surface sized for the unrotated sprite, so a
// rotation that reaches past the margin is cut at the surface's edge; the surface is cleared first,
// so nothing of an earlier call shows. The draw colour, alpha, blend mode and channel mask are left
// as the last steps set them.
RValue& draw_sprite_ext_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& sprite = Param(argc, args, 0);
    const RValue& subimage = Param(argc, args, 1);
    const double x = Real(Param(argc, args, 2)), y = Real(Param(argc, args, 3));
    const double xscale = Real(Param(argc, args, 4)), yscale = Real(Param(argc, args, 5));
    const RValue& angle = Param(argc, args, 6);
    const RValue& blend = Param(argc, args, 7);
    const RValue& alpha = Param(argc, args, 8);
    const RValue& colour = Param(argc, args, 9);
    const double width = Real(Param(argc, args, 10));
    const double copies = Real(Optional(argc, args, 11, 6));

    const double sw = CallReal(self, other, b_sprite_get_width, {sprite});
    const double sh = CallReal(self, other, b_sprite_get_height, {sprite});
    const double xo = CallReal(self, other, b_sprite_get_xoffset, {sprite});
    const double yo = CallReal(self, other, b_sprite_get_yoffset, {sprite});
    const double margin = std::ceil(width) + kMarginAllowance;
    const double w = std::ceil(std::fabs(sw * xscale)) + 2 * margin;
    const double h = std::ceil(std::fabs(sh * yscale)) + 2 * margin;
    const double surface = Scratch(self, other, w, h);
    Call(self, other, b_surface_set_target, {surface});
    Call(self, other, b_draw_clear_alpha, {0, 0});
    const double ox = margin + std::fabs(xo * xscale), oy = margin + std::fabs(yo * yscale);
    const double ax = std::fabs(xscale), ay = std::fabs(yscale);

    // The copies add up, colour and alpha alike (factor one on both sides).
    Call(self, other, b_draw_set_alpha, {alpha});
    Call(self, other, b_draw_set_colour, {kWhite});
    Call(self, other, b_gpu_set_blendmode_ext, {2, 2});
    for (double i = 0; i < copies; ++i) {
        double dx, dy;
        RingOffset(self, other, i, copies, width, dx, dy);
        Call(self, other, b_draw_sprite_ext, {sprite, subimage, ox + dx, oy + dy, ax, ay, angle, kWhite, alpha});
    }
    // Recolour every pixel, keeping the alpha the copies left.
    Call(self, other, b_gpu_set_blendmode, {0});
    Call(self, other, b_gpu_set_colorwriteenable, {true, true, true, false});
    Call(self, other, b_draw_set_colour, {colour});
    Call(self, other, b_draw_rectangle, {0, 0, w, h, false});
    Call(self, other, b_gpu_set_colorwriteenable, {true, true, true, true});
    Call(self, other, b_draw_set_colour, {blend});
    Call(self, other, b_draw_sprite_ext, {sprite, subimage, ox, oy, ax, ay, angle, blend, alpha});
    Call(self, other, b_surface_reset_target);

    const double sx = Sign(xscale), sy = Sign(yscale);
    Call(self, other, b_draw_surface_ext,
         {surface, x - margin * sx - xo * xscale, y - margin * sy - yo * yscale, sx, sy, 0, kWhite, 1});
    return result;
}

RValue& draw_sprite_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    CallFn(self, other, &draw_sprite_ext_with_outline,
           {Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2), Param(argc, args, 3), 1, 1, 0, kWhite, 1,
            Param(argc, args, 4), Param(argc, args, 5), Param(argc, args, 6)});
    return result;
}

void outline::DrawSelf(CInstance* self, CInstance* other, const RValue& colour, const RValue& width, const RValue& copies)
{
    CallFn(self, other, &draw_sprite_ext_with_outline,
           {Get(self, v_sprite_index), Get(self, v_image_index), Get(self, v_x), Get(self, v_y), Get(self, v_image_xscale),
            Get(self, v_image_yscale), Get(self, v_image_angle), Get(self, v_image_blend), Get(self, v_image_alpha),
            colour, width, copies});
}

RValue& draw_self_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    outline::DrawSelf(self, other, Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2));
    return result;
}

// The ring's offsets are in pixels of the target: the text's scale and angle leave them alone. The
// debug frame ignores the alignment and the angle and leaves the draw colour red.
RValue& draw_text_ext_transformed_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double x = Real(Param(argc, args, 0)), y = Real(Param(argc, args, 1));
    const RValue& text = Param(argc, args, 2);
    const RValue& sep = Param(argc, args, 3);
    const RValue& lineWidth = Param(argc, args, 4);
    const RValue& xscale = Param(argc, args, 5);
    const RValue& yscale = Param(argc, args, 6);
    const RValue& angle = Param(argc, args, 7);
    const double width = Real(Optional(argc, args, 9, 5)), copies = Real(Optional(argc, args, 10, 15));
    const bool frame = Real(Optional(argc, args, 11, false)) > 0.5;

    auto draw = [&](double at_x, double at_y) {
        Call(self, other, b_draw_text_ext_transformed, {at_x, at_y, text, sep, lineWidth, xscale, yscale, angle});
    };
    OutlinedText(self, other, x, y, Param(argc, args, 8), width, copies, draw);
    if (frame) {
        const double tw = CallReal(self, other, b_string_width_ext, {text, sep, lineWidth}) * Real(xscale);
        const double th = CallReal(self, other, b_string_height_ext, {text, sep, lineWidth}) * Real(yscale);
        Call(self, other, b_draw_set_colour, {255});
        Call(self, other, b_draw_rectangle, {x, y, x + tw, y + th, true});
    }
    return result;
}

// The text shrinks to fit the box and is never enlarged. The ninth argument has no use.
RValue& draw_text_stretched_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const double x = Real(Param(argc, args, 0)), y = Real(Param(argc, args, 1));
    const RValue& text = Param(argc, args, 2);
    const double boxW = Real(Param(argc, args, 3)), boxH = Real(Param(argc, args, 4));
    const double width = Real(Param(argc, args, 6)), copies = Real(Optional(argc, args, 7, 15));
    const double scale = std::min({boxW / CallReal(self, other, b_string_width, {text}),
                                   boxH / CallReal(self, other, b_string_height, {text}), 1.0});

    auto draw = [&](double at_x, double at_y) {
        Call(self, other, b_draw_text_transformed, {at_x, at_y, text, scale, scale, 0});
    };
    OutlinedText(self, other, x, y, Param(argc, args, 5), width, copies, draw);
    return result;
}

RValue& global_scr_efeito_outline(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_OUTLINE(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
