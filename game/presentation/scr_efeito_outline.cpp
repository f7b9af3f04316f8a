// Outlines. A sprite's ring is made in a scratch surface: untinted copies of the sprite on a circle,
// added up, then recoloured without touching their alpha, with the sprite itself on top; the
// surface lands where the sprite belongs, mirrored as a whole for a negative scale. The scratch
// surfaces are kept from call to call (menus and cards draw dozens of outlines a frame, and making
// and freeing a render target each time is what costs on a software rasteriser), and so is the ring
// last filled into each: the same ring from the same plain state is placed again without filling.
// A text's ring is copies of the text in the outline colour drawn straight to the target around
// the text.
#include <algorithm>
#include <cmath>
#include <map>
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
Builtin b_gpu_set_blendenable("gpu_set_blendenable"), b_gpu_set_scissor("gpu_set_scissor"), b_buffer_create("buffer_create");
Builtin b_buffer_get_surface("buffer_get_surface"), b_buffer_get_address("buffer_get_address"), b_buffer_delete("buffer_delete");
Builtin b_shader_current("shader_current"), b_gpu_get_blendenable("gpu_get_blendenable"), b_gpu_get_fog("gpu_get_fog");
Builtin b_gpu_get_alphatestenable("gpu_get_alphatestenable"), b_gpu_get_colorwriteenable("gpu_get_colorwriteenable");
Builtin b_matrix_get("matrix_get"), b_gpu_get_blendmode("gpu_get_blendmode"), b_gpu_get_scissor("gpu_get_scissor");
Builtin b_variable_struct_get("variable_struct_get"), b_surface_get_target("surface_get_target");
Builtin b_surface_get_width("surface_get_width"), b_surface_get_height("surface_get_height");
Builtin b_gpu_get_blendequation_sepalpha("gpu_get_blendequation_sepalpha"), b_gpu_get_stencil_enable("gpu_get_stencil_enable");
Builtin b_gpu_get_texfilter("gpu_get_texfilter");
Builtin b_gpu_get_ztestenable("gpu_get_ztestenable"), b_gpu_get_zwriteenable("gpu_get_zwriteenable");
namespace k {
// The keys of the scissor struct the direct path reads.
const Const x{"x"}, y{"y"}, w{"w"}, h{"h"};
}  // namespace k

constexpr double kWhite = 16777215;
constexpr double kTurn = 6.283185307179586;
// Room around the scaled sprite for the ring, besides the ring's own width.
constexpr double kMarginAllowance = 40;
constexpr int kWorldMatrix = 2;

using variants::Optional;

double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Scratch surfaces kept from call to call, the most recently used last, each of exactly the size
// one outline needed: a W x H part of a larger surface, drawn back, does not give the same pixels
// on every device as a surface of that size. A screen draws its outlines at a handful of sizes, so
// a few surfaces serve it; past that the least recently used one is freed.
// Each also remembers the ring it holds: what decided its pixels (see RingKey) and the parts of the
// surface the fill drew into. A ring drawn again (a selected element at rest, frame after frame)
// finds its pixels there and is only placed. The key is empty while nothing is known: a surface
// made afresh, or filled from a state that is not plain.
struct ScratchSurface {
    double w, h, id;
    std::vector<double> key;
    std::vector<outline::Rect> held;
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
    if (id >= 0) g_scratch.push_back({w, h, id, {}, {}});
    return id;
}
// The kept scratch surface of that id, null for any other surface.
ScratchSurface* ScratchOf(double id)
{
    const auto kept = std::find_if(g_scratch.begin(), g_scratch.end(), [&](const ScratchSurface& s) { return s.id == id; });
    return kept == g_scratch.end() ? nullptr : &*kept;
}
// The copies a ring of n takes: one for each i = 0, 1, 2, ... below n. A count the walk cannot
// reach takes none, as zero and negative counts do: NaN, an infinity, and any count from 2^53 on,
// where adding one to the walk's counter no longer changes it (the walk would never end). A larger
// count than kMaxCopies takes kMaxCopies, spread over the whole ring: every copy is a draw call (a
// count of a few billion held the frame for hours while its offsets filled the memory), and that
// many already lie less than a pixel apart on a ring 10000 pixels wide.
constexpr double kMaxCopies = 65536;
double CopiesOf(double n) { return n < 9007199254740992.0 ? std::min(n, kMaxCopies) : 0; }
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
    n = CopiesOf(n);
    for (double i = 0; i < n; ++i) {
        double dx, dy;
        RingOffset(self, other, i, n, width, dx, dy);
        draw(x + dx, y + dy);
    }
    Call(self, other, b_draw_set_colour, {previous});
    draw(x, y);
}

// Tiles of each sprite frame (by sprite and sub-image) read back from the device once: the frame
// drawn alone into a surface of its size, texel for texel, and its texels looked at. A device that
// keeps no texels (the null device) reads back nothing but zeros: an empty layout is taken as
// unknown, and the ring is drawn whole, as a frame with nothing in it draws nothing either way.
std::map<std::pair<double, double>, outline::TileLayout> g_layouts;

// The tiles of a W x H surface's texels, read back from the device (empty when it keeps none).
outline::TileLayout TilesOf(CInstance* self, CInstance* other, double surface, int32_t sw, int32_t sh)
{
    outline::TileLayout layout;
    const size_t row = size_t(sw) * 4;
    const double buffer = CallReal(self, other, b_buffer_create, {double(row) * sh, 0, 1});
    Call(self, other, b_buffer_get_surface, {buffer, surface, 0});
    const RValue address = Call(self, other, b_buffer_get_address, {buffer});
    const auto* texels = RValue_Kind(&address) == VALUE_PTR ? static_cast<const uint8_t*>(address.ptr) : nullptr;
    layout.cols = (sw + outline::kTile - 1) / outline::kTile;
    layout.rows = (sh + outline::kTile - 1) / outline::kTile;
    layout.used.assign(size_t(layout.cols) * size_t(layout.rows), 0);
    layout.opaque.assign(size_t(layout.cols) * size_t(layout.rows), 1);
    bool any = false;
    for (int32_t y = 0; texels && y < sh; ++y)
        for (int32_t tx = 0; tx < layout.cols; ++tx) {
            const size_t tile = size_t(y / outline::kTile) * size_t(layout.cols) + size_t(tx);
            const uint8_t* from = texels + size_t(y) * row + size_t(tx) * outline::kTile * 4;
            const uint8_t* to = texels + size_t(y) * row + std::min(size_t(tx + 1) * outline::kTile, size_t(sw)) * 4;
            for (const uint8_t* t = from; layout.opaque[tile] && t < to; t += 4) layout.opaque[tile] = t[3] == 255;
            if (layout.used[tile]) continue;
            layout.used[tile] = std::any_of(from, to, [](uint8_t b) { return b != 0; });
            any |= layout.used[tile] != 0;
        }
    Call(self, other, b_buffer_delete, {buffer});
    if (!any || !texels) layout = outline::TileLayout();
    return layout;
}

outline::TileLayout ReadLayout(CInstance* self, CInstance* other, const RValue& sprite, const RValue& subimage, double xo, double yo,
                               int32_t sw, int32_t sh)
{
    if (sw <= 0 || sh <= 0) return {};
    const double surface = CallReal(self, other, b_surface_create, {sw, sh});
    if (surface < 0) return {};
    Call(self, other, b_surface_set_target, {surface});
    Call(self, other, b_draw_clear_alpha, {0, 0});
    Call(self, other, b_gpu_set_blendenable, {false});
    Call(self, other, b_draw_sprite_ext, {sprite, subimage, xo, yo, 1, 1, 0, kWhite, 1});
    Call(self, other, b_gpu_set_blendenable, {true});
    Call(self, other, b_surface_reset_target);
    outline::TileLayout layout = TilesOf(self, other, surface, sw, sh);
    Call(self, other, b_surface_free, {surface});
    return layout;
}

// The caller's drawing state is the plain one the tiles assume: no shader, no world transform,
// blending on, alpha test and fog off, every channel written. Anything else draws the ring whole.
bool PlainState(CInstance* self, CInstance* other)
{
    const RValue shader = Call(self, other, b_shader_current);
    if (Real(shader) != -1 || CallReal(self, other, b_gpu_get_blendenable) < 0.5 || CallReal(self, other, b_gpu_get_alphatestenable) > 0.5)
        return false;
    const RValue fog = Call(self, other, b_gpu_get_fog);
    if (LengthOf(fog) > 0 && Truthy(ElementOf(fog, 0))) return false;
    const RValue mask = Call(self, other, b_gpu_get_colorwriteenable);
    for (int32_t i = 0; i < LengthOf(mask); ++i)
        if (!Truthy(ElementOf(mask, i))) return false;
    const RValue world = Call(self, other, b_matrix_get, {kWorldMatrix});
    if (LengthOf(world) != 16) return false;
    for (int32_t i = 0; i < 16; ++i)
        if (Real(ElementOf(world, i)) != (i % 5 == 0 ? 1 : 0)) return false;
    return true;
}

// The sprite frame's tile layout (g's size and origin), read back the first time it is asked for.
const outline::TileLayout& LayoutOf(CInstance* self, CInstance* other, const RValue& sprite, const RValue& subimage,
                                    const outline::RingGeometry& g)
{
    const auto key = std::make_pair(Real(sprite), Real(subimage));
    auto found = g_layouts.find(key);
    if (found == g_layouts.end())
        found = g_layouts.emplace(key, ReadLayout(self, other, sprite, subimage, g.xo, g.yo, int32_t(g.sw), int32_t(g.sh))).first;
    return found->second;
}

// Parts are worth drawing apart only while they cover less than 85% of g's box: else none (whole).
std::vector<outline::Rect> WorthDrawing(std::vector<outline::Rect> rects, const outline::RingGeometry& g)
{
    double area = 0;
    for (const outline::Rect& q : rects) area += double(q.w) * q.h;
    return area < 0.85 * g.w * g.h ? rects : std::vector<outline::Rect>();
}

// The parts of the ring's surface worth drawing into: the sprite's (`sprite`) and the copies' (see
// CopyRects), each none when the whole surface is (the state is not plain, the frame's tiles are
// unknown, or the parts cover nearly all of it anyway). The copies skip the sprite's opaque inside
// only when the sprite is drawn opaque over them (its alpha one).
struct Parts {
    std::vector<outline::Rect> sprite, copies;
};
Parts Restriction(CInstance* self, CInstance* other, const outline::SpriteRing& r, const outline::RingGeometry& g)
{
    if (!PlainState(self, other)) return {};
    const outline::TileLayout& layout = LayoutOf(self, other, r.sprite, r.subimage, g);
    if (layout.used.empty()) return {};
    // Parts are joined while a draw costs more than the pixels it saves; a copies' part is drawn once
    // per copy, so its pixels weigh that much more.
    Parts parts;
    parts.sprite = WorthDrawing(outline::MergeRects(outline::RingRects(layout, g), outline::kPartAllowance), g);
    parts.copies = Real(r.alpha) >= 1 ? WorthDrawing(outline::MergeRects(outline::CopyRects(layout, g), outline::kPartAllowance / std::max(1.0, r.copies)), g)
                                      : parts.sprite;
    return parts;
}

}  // namespace

outline::RingGeometry outline::PlacingOf(CInstance* self, CInstance* other, const SpriteRing& r)
{
    RingGeometry g;
    g.sw = CallReal(self, other, b_sprite_get_width, {r.sprite});
    g.sh = CallReal(self, other, b_sprite_get_height, {r.sprite});
    g.xo = CallReal(self, other, b_sprite_get_xoffset, {r.sprite});
    g.yo = CallReal(self, other, b_sprite_get_yoffset, {r.sprite});
    g.ax = std::fabs(r.xscale);
    g.ay = std::fabs(r.yscale);
    g.angle = Real(r.angle);
    g.margin = std::ceil(r.width) + kMarginAllowance;
    g.ox = g.margin + std::fabs(g.xo * r.xscale);
    g.oy = g.margin + std::fabs(g.yo * r.yscale);
    g.width = std::fabs(r.width);
    g.w = std::ceil(std::fabs(g.sw * r.xscale)) + 2 * g.margin;
    g.h = std::ceil(std::fabs(g.sh * r.yscale)) + 2 * g.margin;
    return g;
}

namespace {
constexpr int32_t kCell = 8;

// The cells (kCell x kCell pixels of the ring's surface, gw x gh of them) a copy or the sprite can
// change; empty when there are none.
std::vector<uint8_t> RingCells(const outline::TileLayout& layout, const outline::RingGeometry& g, int32_t gw, int32_t gh)
{
    using outline::kTile;
    if (gw <= 0 || gh <= 0 || layout.cols <= 0 || layout.rows <= 0) return {};
    std::vector<uint8_t> cells(size_t(gw) * size_t(gh), 0);
    const double a = g.angle * kTurn / 360, c = std::cos(a), s = std::sin(a);
    const double pad = g.width + 1;
    for (int32_t ty = 0; ty < layout.rows; ++ty)
        for (int32_t tx = 0; tx < layout.cols; ++tx) {
            const bool edge = tx == 0 || ty == 0 || tx == layout.cols - 1 || ty == layout.rows - 1;
            if (!edge && !layout.used[size_t(ty) * size_t(layout.cols) + size_t(tx)]) continue;
            // The tile with one texel around it (a bilinear sample reaches that far), from the origin.
            const double u0 = tx * kTile - 1 - g.xo, u1 = std::min((tx + 1.0) * kTile, g.sw) + 1 - g.xo;
            const double v0 = ty * kTile - 1 - g.yo, v1 = std::min((ty + 1.0) * kTile, g.sh) + 1 - g.yo;
            double x0 = g.w, x1 = 0, y0 = g.h, y1 = 0;
            for (const double u : {u0 * g.ax, u1 * g.ax})
                for (const double v : {v0 * g.ay, v1 * g.ay}) {
                    const double x = g.ox + u * c + v * s, y = g.oy - u * s + v * c;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            const int32_t cx0 = std::max(0, int32_t(std::floor((x0 - pad) / kCell)));
            const int32_t cx1 = std::min(gw - 1, int32_t(std::floor((x1 + pad) / kCell)));
            const int32_t cy0 = std::max(0, int32_t(std::floor((y0 - pad) / kCell)));
            const int32_t cy1 = std::min(gh - 1, int32_t(std::floor((y1 + pad) / kCell)));
            for (int32_t cy = cy0; cy <= cy1; ++cy)
                for (int32_t cx = cx0; cx <= cx1; ++cx) cells[size_t(cy) * size_t(gw) + size_t(cx)] = 1;
        }
    return cells;
}

// Disjoint rectangles of the W x H surface covering the marked cells.
std::vector<outline::Rect> CellRects(const std::vector<uint8_t>& cells, int32_t gw, int32_t gh, const outline::RingGeometry& g)
{
    using outline::Rect;
    if (cells.empty()) return {};
    // Runs of marked cells along each row; a run the row above had too grows downwards.
    std::vector<Rect> done, open;
    for (int32_t cy = 0; cy <= gh; ++cy) {
        std::vector<Rect> runs;
        for (int32_t cx = 0; cy < gh && cx < gw;) {
            if (!cells[size_t(cy) * size_t(gw) + size_t(cx)]) {
                ++cx;
                continue;
            }
            const int32_t from = cx;
            while (cx < gw && cells[size_t(cy) * size_t(gw) + size_t(cx)]) ++cx;
            runs.push_back({from, cy, cx - from, 1});
        }
        std::vector<Rect> next;
        for (const Rect& o : open) {
            auto same = std::find_if(runs.begin(), runs.end(), [&](const Rect& r) { return r.x == o.x && r.w == o.w; });
            if (same != runs.end()) {
                next.push_back({o.x, o.y, o.w, o.h + 1});
                runs.erase(same);
            } else {
                done.push_back(o);
            }
        }
        next.insert(next.end(), runs.begin(), runs.end());
        open.swap(next);
    }
    const int32_t W = int32_t(std::ceil(g.w)), H = int32_t(std::ceil(g.h));
    for (Rect& r : done) {
        r.x *= kCell, r.y *= kCell, r.w = std::min(r.w * kCell, W - r.x), r.h = std::min(r.h * kCell, H - r.y);
    }
    return done;
}
}  // namespace

std::vector<outline::Rect> outline::RingRects(const TileLayout& layout, const RingGeometry& g)
{
    const int32_t gw = int32_t(std::ceil(g.w / kCell)), gh = int32_t(std::ceil(g.h / kCell));
    return CellRects(RingCells(layout, g, gw, gh), gw, gh, g);
}

// A cell is left out when every pixel of it samples the sprite only inside fully opaque tiles: the
// cell's corners taken back into the sprite's texels (the inverse of RingCells' placing), with two
// texels around them for the bilinear sample and for rounding, all fall in opaque tiles. The sprite
// drawn there with alpha one replaces colour and alpha alike, whatever the copies left.
std::vector<outline::Rect> outline::CopyRects(const TileLayout& layout, const RingGeometry& g)
{
    const int32_t gw = int32_t(std::ceil(g.w / kCell)), gh = int32_t(std::ceil(g.h / kCell));
    std::vector<uint8_t> cells = RingCells(layout, g, gw, gh);
    if (cells.empty() || layout.opaque.size() != layout.used.size() || g.ax <= 0 || g.ay <= 0) return CellRects(cells, gw, gh, g);
    const double a = g.angle * kTurn / 360, c = std::cos(a), s = std::sin(a);
    auto opaque = [&](int32_t tx, int32_t ty) {
        return tx >= 0 && ty >= 0 && tx < layout.cols && ty < layout.rows && layout.opaque[size_t(ty) * size_t(layout.cols) + size_t(tx)];
    };
    for (int32_t cy = 0; cy < gh; ++cy)
        for (int32_t cx = 0; cx < gw; ++cx) {
            uint8_t& cell = cells[size_t(cy) * size_t(gw) + size_t(cx)];
            if (!cell) continue;
            double u0 = g.sw, u1 = 0, v0 = g.sh, v1 = 0;
            for (const double x : {double(cx) * kCell, double(cx + 1) * kCell})
                for (const double y : {double(cy) * kCell, double(cy + 1) * kCell}) {
                    const double X = x - g.ox, Y = y - g.oy;
                    const double u = (X * c - Y * s) / g.ax + g.xo, v = (X * s + Y * c) / g.ay + g.yo;
                    u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
                }
            u0 -= 2, v0 -= 2, u1 += 2, v1 += 2;
            if (u0 < 0 || v0 < 0 || u1 > g.sw || v1 > g.sh) continue;
            bool inside = true;
            for (int32_t ty = int32_t(v0) / kTile; inside && ty <= int32_t(v1) / kTile; ++ty)
                for (int32_t tx = int32_t(u0) / kTile; inside && tx <= int32_t(u1) / kTile; ++tx) inside = opaque(tx, ty);
            if (inside) cell = 0;
        }
    return CellRects(cells, gw, gh, g);
}

namespace {
bool Meets(const outline::Rect& a, const outline::Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
outline::Rect Around(const outline::Rect& a, const outline::Rect& b)
{
    const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}
double AreaOf(const outline::Rect& r) { return double(r.w) * double(r.h); }
}  // namespace

// Greedy: the pair whose joining adds the fewest pixels is joined first. A joined box takes in every
// rectangle it meets (and grows again by them) so that the parts stay disjoint: a pixel drawn twice
// would be blended twice.
std::vector<outline::Rect> outline::MergeRects(std::vector<Rect> rects, double allowance)
{
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const Rect& r) { return r.w <= 0 || r.h <= 0; }), rects.end());
    std::vector<uint8_t> taken;
    // The box of rects i and j with everything it meets; `taken` marks what it took in.
    auto close = [&](size_t i, size_t j, double& covered) {
        Rect box = Around(rects[i], rects[j]);
        taken.assign(rects.size(), 0);
        taken[i] = taken[j] = 1;
        covered = AreaOf(rects[i]) + AreaOf(rects[j]);
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t k = 0; k < rects.size(); ++k)
                if (!taken[k] && Meets(box, rects[k])) {
                    taken[k] = 1;
                    covered += AreaOf(rects[k]);
                    box = Around(box, rects[k]);
                    grew = true;
                }
        }
        return box;
    };
    for (;;) {
        double best = allowance;
        size_t bi = 0, bj = 0;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                // The pair's own box already adds too much: its closure only adds more.
                if (AreaOf(Around(rects[i], rects[j])) - AreaOf(rects[i]) - AreaOf(rects[j]) >= best) continue;
                double covered = 0;
                const double added = AreaOf(close(i, j, covered)) - covered;
                if (added < best) best = added, bi = i, bj = j;
            }
        if (bi == bj) return rects;
        double covered = 0;
        const Rect box = close(bi, bj, covered);
        std::vector<Rect> next{box};
        for (size_t k = 0; k < rects.size(); ++k)
            if (!taken[k]) next.push_back(rects[k]);
        rects.swap(next);
    }
}

namespace {
// The room-to-target mapping of the current view when it is a plain scale and shift, the same on
// both axes but for the matrices' rounding (x' = kx x + bx, y' = ky y + by, in pixels of the
// target, rows downwards); false for
// anything else (a turned view, a perspective, a viewport other than the whole target, which the
// scissor set with it tells, or a target whose size is unknown).
struct PixelMapping {
    double kx = 1, ky = 1, bx = 0, by = 0, w = 0, h = 0;
};
bool TargetMapping(CInstance* self, CInstance* other, PixelMapping& out)
{
    const RValue view = Call(self, other, b_matrix_get, {0}), projection = Call(self, other, b_matrix_get, {1});
    if (LengthOf(view) != 16 || LengthOf(projection) != 16) return false;
    double V[16], P[16], M[16];
    for (int32_t i = 0; i < 16; ++i) V[i] = Real(ElementOf(view, i)), P[i] = Real(ElementOf(projection, i));
    // Row vectors: clip = p V P.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            M[i * 4 + j] = 0;
            for (int n = 0; n < 4; ++n) M[i * 4 + j] += V[i * 4 + n] * P[n * 4 + j];
        }
    if (M[1] != 0 || M[4] != 0 || M[8] != 0 || M[9] != 0 || M[3] != 0 || M[7] != 0 || M[11] != 0 || M[15] != 1) return false;
    const RValue target = Call(self, other, b_surface_get_target);
    out.w = CallReal(self, other, b_surface_get_width, {target});
    out.h = CallReal(self, other, b_surface_get_height, {target});
    if (!(out.w > 0 && out.h > 0)) return false;
    const RValue scissor = Call(self, other, b_gpu_get_scissor);
    const double box[4] = {CallReal(self, other, b_variable_struct_get, {scissor, k::x}), CallReal(self, other, b_variable_struct_get, {scissor, k::y}),
                           CallReal(self, other, b_variable_struct_get, {scissor, k::w}), CallReal(self, other, b_variable_struct_get, {scissor, k::h})};
    if (box[0] != 0 || box[1] != 0 || box[2] != out.w || box[3] != out.h) return false;
    const double kx = M[0] * out.w / 2, ky = -M[5] * out.h / 2;
    if (!(kx > 0) || std::fabs(kx - ky) > 1e-5 * kx) return false;
    out.kx = kx, out.ky = ky;
    out.bx = (M[12] + 1) / 2 * out.w;
    out.by = (1 - M[13]) / 2 * out.h;
    return true;
}
// A fully clear texel drawn now leaves the target's pixel as it was: plain state, normal blending
// with the adding equation for colour and alpha (subtracting or taking the smaller value would
// darken it), and no stencil or depth written for it.
bool ClearLeavesTarget(CInstance* self, CInstance* other)
{
    if (!PlainState(self, other)) return false;
    const RValue mode = Call(self, other, b_gpu_get_blendmode);
    if (RValue_Kind(&mode) != VALUE_REAL || Real(mode) != 0) return false;
    constexpr double kAdd = 1;
    const RValue equations = Call(self, other, b_gpu_get_blendequation_sepalpha);
    if (LengthOf(equations) != 2 || Real(ElementOf(equations, 0)) != kAdd || Real(ElementOf(equations, 1)) != kAdd) return false;
    if (CallReal(self, other, b_gpu_get_stencil_enable) > 0.5) return false;
    return !(CallReal(self, other, b_gpu_get_ztestenable) > 0.5 && CallReal(self, other, b_gpu_get_zwriteenable) > 0.5);
}

// The parts (in target pixels) of the poses drawn lately, by sprite, frame, place, scale, angle and
// the view's mapping; empty: drawn whole. Emptied when full.
std::map<std::vector<double>, std::vector<outline::Rect>> g_poses;
constexpr size_t kPosesKept = 256;
}  // namespace

outline::TileLayout outline::ReadSurfaceLayout(CInstance* self, CInstance* other, double surface, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0 || CallReal(self, other, b_surface_exists, {surface}) < 0.5) return {};
    return TilesOf(self, other, surface, w, h);
}

bool outline::OpaqueTileBox(const TileLayout& layout, Rect& out)
{
    if (layout.cols <= 0 || layout.rows <= 0 || layout.opaque.size() != size_t(layout.cols) * size_t(layout.rows)) return false;
    // The largest rectangle of fully opaque tiles: per row, the run of opaque tiles above each column,
    // and every span of columns over it.
    std::vector<int32_t> run(size_t(layout.cols), 0);
    int64_t best = 0;
    for (int32_t r = 0; r < layout.rows; ++r) {
        for (int32_t c = 0; c < layout.cols; ++c) run[size_t(c)] = layout.opaque[size_t(r) * size_t(layout.cols) + size_t(c)] ? run[size_t(c)] + 1 : 0;
        for (int32_t c0 = 0; c0 < layout.cols; ++c0) {
            int32_t least = run[size_t(c0)];
            for (int32_t c1 = c0; c1 < layout.cols && least > 0; ++c1) {
                least = std::min(least, run[size_t(c1)]);
                if (least > 0 && int64_t(least) * (c1 - c0 + 1) > best) {
                    best = int64_t(least) * (c1 - c0 + 1);
                    out = {c0, r - least + 1, c1 - c0 + 1, least};
                }
            }
        }
    }
    return best > 0;
}

namespace {
// The four corners of a w x h surface part's box [u0, u1] x [v0, v1] drawn by draw_surface_ext at
// (x, y) with a scale and an angle, in target pixels: top left, top right, bottom left, bottom right.
struct Quad {
    double x[4], y[4];
};
Quad PlacedBox(const PixelMapping& m, double u0, double v0, double u1, double v1, double x, double y, double scale, double angle)
{
    const double a = angle * kTurn / 360, c = std::cos(a), s = std::sin(a), kx = scale * m.kx, ky = scale * m.ky;
    const double ox = x * m.kx + m.bx, oy = y * m.ky + m.by;
    Quad q;
    const double us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        q.x[i] = ox + us[i] * kx * c + vs[i] * ky * s;
        q.y[i] = oy - us[i] * kx * s + vs[i] * ky * c;
    }
    return q;
}
// Whether (px, py) lies inside the convex quad (corners as PlacedBox gives them).
bool InsideQuad(const Quad& q, double px, double py)
{
    const int order[4] = {0, 1, 3, 2};
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const int a = order[i], b = order[(i + 1) % 4];
        const double cross = (q.x[b] - q.x[a]) * (py - q.y[a]) - (q.y[b] - q.y[a]) * (px - q.x[a]);
        const int side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (side == 0) return false;
        if (sign == 0) sign = side;
        if (side != sign) return false;
    }
    return true;
}
}  // namespace

bool outline::SurfaceCover(CInstance* self, CInstance* other, const TileLayout& layout, double w, double h, double x, double y,
                           double scale, double angle, Rect& out)
{
    Rect tiles;
    return OpaqueTileBox(layout, tiles) && SurfaceCoverOfBox(self, other, tiles, w, h, x, y, scale, angle, out);
}

bool outline::SurfaceCoverOfBox(CInstance* self, CInstance* other, const Rect& tiles, double w, double h, double x, double y,
                                double scale, double angle, Rect& out)
{
    if (!(scale > 0) || tiles.w <= 0 || tiles.h <= 0 || !ClearLeavesTarget(self, other)) return false;
    PixelMapping m;
    if (!TargetMapping(self, other, m)) return false;
    const double a = angle * kTurn / 360;
    if (!(std::cos(a) > 0.8)) return false;
    // Texels of the box less one on each side: every bilinear tap of a sample inside it is in the box.
    const double u0 = tiles.x * kTile + 1.0, v0 = tiles.y * kTile + 1.0;
    const double u1 = std::min(double(tiles.x + tiles.w) * kTile, w) - 1.0, v1 = std::min(double(tiles.y + tiles.h) * kTile, h) - 1.0;
    if (!(u1 > u0 && v1 > v0)) return false;
    const Quad q = PlacedBox(m, u0, v0, u1, v1, x, y, scale, angle);
    // The upright box inside the turned one, a pixel in from each side, in whole pixels on the target.
    const double left = std::ceil(std::max(q.x[0], q.x[2])) + 1, right = std::floor(std::min(q.x[1], q.x[3])) - 1;
    const double top = std::ceil(std::max(q.y[0], q.y[1])) + 1, bottom = std::floor(std::min(q.y[2], q.y[3])) - 1;
    const double l = std::max(0.0, left), t = std::max(0.0, top), r = std::min(m.w, right), b = std::min(m.h, bottom);
    if (!(r - l >= 1 && b - t >= 1) || r - l > 1e5 || b - t > 1e5) return false;
    for (const double px : {l, r})
        for (const double py : {t, b})
            if (!InsideQuad(q, px, py)) return false;
    out = {int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t)};
    return true;
}

int32_t outline::DrawSurfaceAround(CInstance* self, CInstance* other, const RValue& surface, double w, double h, double x, double y,
                                   double scale, double angle, double colour, double alpha, const Rect& cover)
{
    auto whole = [&] {
        Call(self, other, b_draw_surface_ext, {surface, x, y, scale, scale, angle, colour, alpha});
        return 0;
    };
    if (cover.w <= 0 || cover.h <= 0 || !(scale > 0) || !PlainState(self, other)) return whole();
    PixelMapping m;
    if (!TargetMapping(self, other, m)) return whole();
    const Quad q = PlacedBox(m, 0, 0, w, h, x, y, scale, angle);
    const double x0 = std::max(0.0, std::floor(*std::min_element(q.x, q.x + 4)) - 2), x1 = std::min(m.w, std::ceil(*std::max_element(q.x, q.x + 4)) + 2);
    const double y0 = std::max(0.0, std::floor(*std::min_element(q.y, q.y + 4)) - 2), y1 = std::min(m.h, std::ceil(*std::max_element(q.y, q.y + 4)) + 2);
    if (!(x1 > x0 && y1 > y0) || x1 - x0 > 1e5 || y1 - y0 > 1e5) return whole();
    const double cl = std::max(x0, double(cover.x)), cr = std::min(x1, double(cover.x) + cover.w);
    const double ct = std::max(y0, double(cover.y)), cb = std::min(y1, double(cover.y) + cover.h);
    if (!(cr > cl && cb > ct)) return whole();
    // The quad's box less the cover: the columns either side of it, then the rows above and below it.
    const double parts[4][4] = {{x0, y0, cl, y1}, {cr, y0, x1, y1}, {cl, y0, cr, ct}, {cl, cb, cr, y1}};
    int32_t drawn = 0;
    for (const auto& p : parts) {
        if (!(p[2] > p[0] && p[3] > p[1])) continue;
        Call(self, other, b_gpu_set_scissor, {p[0], p[1], p[2] - p[0], p[3] - p[1]});
        whole();
        ++drawn;
    }
    Call(self, other, b_gpu_set_scissor, {0, 0, m.w, m.h});
    return drawn;
}

// Only the scissored parts of the target that the sprite's marked tiles can reach are drawn; the
// rest of its quad samples transparent black, which normal blending leaves the target as it was.
int32_t outline::DrawSpriteParts(CInstance* self, CInstance* other, const RValue& sprite, double subimage, double x, double y,
                                 double xscale, double yscale, double angle, double colour, double alpha)
{
    auto whole = [&] {
        Call(self, other, b_draw_sprite_ext, {sprite, subimage, x, y, xscale, yscale, angle, colour, alpha});
        return 0;
    };
    if (!(xscale > 0 && yscale > 0) || !ClearLeavesTarget(self, other)) return whole();
    PixelMapping m;
    if (!TargetMapping(self, other, m)) return whole();
    // A sprite drawn again where it was, through the same view (cards at rest), has the same parts.
    const std::vector<double> pose = {Real(sprite), subimage, x, y, xscale, yscale, angle, m.kx, m.ky, m.bx, m.by, m.w, m.h};
    auto drawParts = [&](const std::vector<Rect>& parts) {
        for (const Rect& q : parts) {
            Call(self, other, b_gpu_set_scissor, {q.x, q.y, q.w, q.h});
            whole();
        }
        Call(self, other, b_gpu_set_scissor, {0, 0, m.w, m.h});
        return int32_t(parts.size());
    };
    if (const auto kept = g_poses.find(pose); kept != g_poses.end()) {
        if (kept->second.empty()) return whole();
        return drawParts(kept->second);
    }
    if (g_poses.size() >= kPosesKept) g_poses.clear();
    std::vector<Rect>& parts = g_poses[pose];
    RingGeometry g;
    g.sw = CallReal(self, other, b_sprite_get_width, {sprite});
    g.sh = CallReal(self, other, b_sprite_get_height, {sprite});
    g.xo = CallReal(self, other, b_sprite_get_xoffset, {sprite});
    g.yo = CallReal(self, other, b_sprite_get_yoffset, {sprite});
    if (!(g.sw > 0 && g.sh > 0)) return whole();
    const TileLayout& layout = LayoutOf(self, other, sprite, Arg(subimage).v, g);
    if (layout.used.empty()) return whole();
    // The sprite's quad in target pixels, and a box around it (whole pixels) for the cells' grid.
    g.ax = xscale * m.kx, g.ay = yscale * m.ky, g.angle = angle;
    const double ox = x * m.kx + m.bx, oy = y * m.ky + m.by;
    const double a = angle * kTurn / 360, c = std::cos(a), s = std::sin(a);
    double x0 = ox, x1 = ox, y0 = oy, y1 = oy;
    for (const double u : {-g.xo * g.ax, (g.sw - g.xo) * g.ax})
        for (const double v : {-g.yo * g.ay, (g.sh - g.yo) * g.ay}) {
            x0 = std::min(x0, ox + u * c + v * s), x1 = std::max(x1, ox + u * c + v * s);
            y0 = std::min(y0, oy - u * s + v * c), y1 = std::max(y1, oy - u * s + v * c);
        }
    const double bx = std::floor(x0) - 16, by = std::floor(y0) - 16;
    if (!(x1 - x0 < 1e5 && y1 - y0 < 1e5)) return whole();
    g.ox = ox - bx, g.oy = oy - by;
    g.w = std::ceil(x1) + 16 - bx, g.h = std::ceil(y1) + 16 - by;
    // The parts in target pixels, cut to the target, then joined where a draw costs more than it saves.
    std::vector<Rect> onTarget;
    for (const Rect& q : RingRects(layout, g)) {
        const double l = std::max(0.0, bx + q.x), t = std::max(0.0, by + q.y);
        const double r = std::min(m.w, bx + q.x + q.w), b = std::min(m.h, by + q.y + q.h);
        if (r <= l || b <= t) continue;
        onTarget.push_back({int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t)});
    }
    parts = WorthDrawing(MergeRects(std::move(onTarget), kPartAllowance), g);
    if (parts.empty()) return whole();
    return drawParts(parts);
}

// The copies, the recolouring and the sprite are each drawn only into the parts of the surface a
// ring can reach when those are known (see RingRects); every other pixel keeps the clear, which is
// what the whole draws leave there too but for the colour of fully clear pixels, which the surface's
// normally blended drawing never shows.
namespace {
// What decides a ring's surface: the ring, its placing, and the caller's state that its fill takes
// over (a plain state, see PlainState, with its texture filter and blend equations); false when the
// state is not plain, so the fill is not kept. The sprite's texels are taken as fixed by its index
// and frame, as its tile layout is.
bool RingKey(CInstance* self, CInstance* other, const outline::SpriteRing& r, const outline::RingGeometry& g, std::vector<double>& key)
{
    if (!PlainState(self, other)) return false;
    key = {Real(r.sprite), Real(r.subimage), r.xscale, r.yscale, Real(r.angle), Real(r.blend), Real(r.alpha), Real(r.colour),
           r.width, r.copies, g.w, g.h, CallReal(self, other, b_gpu_get_texfilter)};
    const RValue equations = Call(self, other, b_gpu_get_blendequation_sepalpha);
    for (int32_t i = 0; i < LengthOf(equations); ++i) key.push_back(Real(ElementOf(equations, i)));
    return true;
}

// The ring filled into a kept scratch surface (held there when its key is known), or, when that
// surface already holds this very ring, nothing filled and the state left as a fill leaves it.
// Gives the parts the surface's ring was drawn into (see DrawRingInto).
std::vector<outline::Rect> FilledRing(CInstance* self, CInstance* other, const outline::SpriteRing& r, const outline::RingGeometry& g,
                                      double surface)
{
    std::vector<double> key;
    const bool keyed = RingKey(self, other, r, g, key);
    if (const ScratchSurface* s = ScratchOf(surface); keyed && s && s->key == key) {
        outline::LeaveRingState(self, other, r);
        return s->held;
    }
    std::vector<outline::Rect> held = outline::DrawRingInto(self, other, r, g, surface);
    if (ScratchSurface* s = ScratchOf(surface); keyed && s) s->key = std::move(key), s->held = held;
    return held;
}
}  // namespace

std::vector<outline::Rect> outline::DrawRingInto(CInstance* self, CInstance* other, const SpriteRing& r, const RingGeometry& p,
                                                 double surface)
{
    // Whatever a scratch surface held is gone (the caller keeps what it fills, see FilledRing).
    if (ScratchSurface* s = ScratchOf(surface)) s->key.clear(), s->held.clear();
    const Parts restriction = Restriction(self, other, r, p);
    // A pass over the whole surface after a restricted one opens the scissor again first.
    bool scissored = false;
    auto each = [&](const std::vector<Rect>& parts, auto&& draw) {
        if (parts.empty()) {
            if (scissored) Call(self, other, b_gpu_set_scissor, {0, 0, p.w, p.h});
            scissored = false;
            return draw();
        }
        for (const Rect& q : parts) {
            Call(self, other, b_gpu_set_scissor, {q.x, q.y, q.w, q.h});
            draw();
        }
        scissored = true;
    };
    Call(self, other, b_surface_set_target, {surface});
    Call(self, other, b_draw_clear_alpha, {0, 0});

    // The copies add up, colour and alpha alike (factor one on both sides).
    Call(self, other, b_draw_set_alpha, {r.alpha});
    Call(self, other, b_draw_set_colour, {kWhite});
    Call(self, other, b_gpu_set_blendmode_ext, {2, 2});
    // The copies' offsets, worked out once for all the parts.
    std::vector<std::pair<double, double>> offsets;
    for (double i = 0, n = CopiesOf(r.copies); i < n; ++i) {
        double dx, dy;
        RingOffset(self, other, i, n, r.width, dx, dy);
        offsets.emplace_back(dx, dy);
    }
    each(restriction.copies, [&] {
        for (const auto& [dx, dy] : offsets)
            Call(self, other, b_draw_sprite_ext, {r.sprite, r.subimage, p.ox + dx, p.oy + dy, p.ax, p.ay, r.angle, kWhite, r.alpha});
    });
    // Recolour every pixel, keeping the alpha the copies left.
    Call(self, other, b_gpu_set_blendmode, {0});
    Call(self, other, b_gpu_set_colorwriteenable, {true, true, true, false});
    Call(self, other, b_draw_set_colour, {r.colour});
    each(restriction.copies, [&] { Call(self, other, b_draw_rectangle, {0, 0, p.w, p.h, false}); });
    Call(self, other, b_gpu_set_colorwriteenable, {true, true, true, true});
    Call(self, other, b_draw_set_colour, {r.blend});
    each(restriction.sprite, [&] { Call(self, other, b_draw_sprite_ext, {r.sprite, r.subimage, p.ox, p.oy, p.ax, p.ay, r.angle, r.blend, r.alpha}); });
    if (scissored) Call(self, other, b_gpu_set_scissor, {0, 0, p.w, p.h});
    Call(self, other, b_surface_reset_target);
    // Whatever the copies and the recolouring did outside the sprite's parts left alpha zero there.
    return restriction.sprite;
}

namespace {
// The parts of the target (pixels) a W x H surface drawn unscaled with its corner on target pixel
// (X0, Y0) can change, `kx` and `ky` target pixels to a texel, when its texels outside `held` are
// transparent black: each part widened by two texels (a bilinear sample reaches one texel past it,
// the other is for rounding), snapped outwards to a grid of kCell pixels so that widened parts that
// meet become one and the parts stay disjoint, cut to the target and joined where a draw costs
// more than it saves. Empty when they would cover nearly all of the surface's quad anyway.
std::vector<outline::Rect> PlacedParts(const std::vector<outline::Rect>& held, double X0, double Y0, double kx, double ky,
                                       double W, double H, double targetW, double targetH)
{
    using outline::Rect;
    constexpr double kReach = 2;
    const double gx0 = std::floor(X0 - kReach * kx) - kCell, gy0 = std::floor(Y0 - kReach * ky) - kCell;
    const int32_t gw = int32_t(std::ceil((W + 2 * kReach) * kx / kCell)) + 3, gh = int32_t(std::ceil((H + 2 * kReach) * ky / kCell)) + 3;
    std::vector<uint8_t> cells(size_t(gw) * size_t(gh), 0);
    for (const Rect& q : held) {
        const double l = X0 + (q.x - kReach) * kx, r = X0 + (q.x + q.w + kReach) * kx;
        const double t = Y0 + (q.y - kReach) * ky, b = Y0 + (q.y + q.h + kReach) * ky;
        const int32_t cx0 = std::max(0, int32_t(std::floor((l - gx0) / kCell))), cx1 = std::min(gw - 1, int32_t(std::floor((r - gx0) / kCell)));
        const int32_t cy0 = std::max(0, int32_t(std::floor((t - gy0) / kCell))), cy1 = std::min(gh - 1, int32_t(std::floor((b - gy0) / kCell)));
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            for (int32_t cx = cx0; cx <= cx1; ++cx) cells[size_t(cy) * size_t(gw) + size_t(cx)] = 1;
    }
    outline::RingGeometry grid;
    grid.w = double(gw) * kCell, grid.h = double(gh) * kCell;
    std::vector<Rect> onTarget;
    double area = 0;
    for (const Rect& q : CellRects(cells, gw, gh, grid)) {
        const double l = std::max(0.0, gx0 + q.x), t = std::max(0.0, gy0 + q.y);
        const double r = std::min(targetW, gx0 + q.x + q.w), b = std::min(targetH, gy0 + q.y + q.h);
        if (r <= l || b <= t) continue;
        onTarget.push_back({int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t)});
    }
    std::vector<Rect> parts = outline::MergeRects(std::move(onTarget), outline::kPartAllowance);
    for (const Rect& q : parts) area += double(q.w) * q.h;
    return area < 0.85 * W * kx * H * ky ? parts : std::vector<Rect>();
}
}  // namespace

// A ring's surface is mostly clear (a card frame's ring is a band around a clear inside), yet drawn
// whole its quad costs a software rasteriser every pixel it covers. Outside the parts the fill drew
// into, every texel is transparent black, which normal blending leaves the target as it was.
int32_t outline::PlaceRing(CInstance* self, CInstance* other, const SpriteRing& r, const RingGeometry& p, double surface, double x,
                           double y, const std::vector<Rect>& held)
{
    const double sx = Sign(r.xscale), sy = Sign(r.yscale);
    const double px = x - p.margin * sx - p.xo * r.xscale, py = y - p.margin * sy - p.yo * r.yscale;
    auto whole = [&] {
        Call(self, other, b_draw_surface_ext, {surface, px, py, sx, sy, 0, kWhite, 1});
        return 0;
    };
    if (held.empty() || sx != 1 || sy != 1 || !ClearLeavesTarget(self, other)) return whole();
    PixelMapping m;
    if (!TargetMapping(self, other, m)) return whole();
    const double X0 = px * m.kx + m.bx, Y0 = py * m.ky + m.by;
    if (!(std::fabs(X0) < 1e6 && std::fabs(Y0) < 1e6 && p.w * m.kx < 1e5 && p.h * m.ky < 1e5)) return whole();
    const std::vector<Rect> parts = PlacedParts(held, X0, Y0, m.kx, m.ky, p.w, p.h, m.w, m.h);
    if (parts.empty()) return whole();
    for (const Rect& q : parts) {
        Call(self, other, b_gpu_set_scissor, {q.x, q.y, q.w, q.h});
        whole();
    }
    Call(self, other, b_gpu_set_scissor, {0, 0, m.w, m.h});
    return int32_t(parts.size());
}

void outline::LeaveRingState(CInstance* self, CInstance* other, const SpriteRing& r)
{
    Call(self, other, b_draw_set_alpha, {r.alpha});
    Call(self, other, b_gpu_set_blendmode, {0});
    Call(self, other, b_gpu_set_colorwriteenable, {true, true, true, true});
    Call(self, other, b_draw_set_colour, {r.blend});
}

// The sprite, its ring and the margin live in a scratch surface sized for the unrotated sprite, so a
// rotation that reaches past the margin is cut at the surface's edge; the surface is cleared first,
// so nothing of an earlier call shows. The draw colour, alpha, blend mode and channel mask are left
// as the last steps set them.
RValue& draw_sprite_ext_with_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    outline::SpriteRing r;
    r.sprite = Param(argc, args, 0);
    r.subimage = Param(argc, args, 1);
    r.xscale = Real(Param(argc, args, 4));
    r.yscale = Real(Param(argc, args, 5));
    r.angle = Param(argc, args, 6);
    r.blend = Param(argc, args, 7);
    r.alpha = Param(argc, args, 8);
    r.colour = Param(argc, args, 9);
    r.width = Real(Param(argc, args, 10));
    r.copies = Real(Optional(argc, args, 11, 6));
    const outline::RingGeometry g = outline::PlacingOf(self, other, r);
    const double surface = Scratch(self, other, g.w, g.h);
    const std::vector<outline::Rect> held = FilledRing(self, other, r, g, surface);
    outline::PlaceRing(self, other, r, g, surface, Real(Param(argc, args, 2)), Real(Param(argc, args, 3)), held);
    return result;
}

void outline::FillRingAhead(CInstance* self, CInstance* other, const SpriteRing& r)
{
    const RingGeometry g = PlacingOf(self, other, r);
    std::vector<double> key;
    if (!RingKey(self, other, r, g, key)) return;
    const double surface = Scratch(self, other, g.w, g.h);
    if (surface >= 0) FilledRing(self, other, r, g, surface);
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
    // A game started anew (perhaps on another device, with another data file) reads its sprites'
    // tiles again and finds its parts afresh.
    g_layouts.clear();
    g_poses.clear();
    // Its sprites may be others under the same indices: no kept ring is known to hold them.
    for (ScratchSurface& s : g_scratch) s.key.clear(), s.held.clear();
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_OUTLINE(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
