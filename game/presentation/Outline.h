// Outlines and the selection highlight: sprites and texts drawn with a coloured ring around them,
// the pulsing outline of the focused element and the pointing hand; and the smallest drawing
// scripts (render-state switches, a thick-edged rectangle) with the launcher of the equipment
// popup. Each script file's global script binds its functions to the globals of the same names as
// method values.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/Contract.h"

// scr_efeito_outline: a sprite's ring drawn through a scratch surface, a text's from offset copies.
#define KZ_GAME_OUTLINE(F)                                                                              \
    F(draw_sprite_ext_with_outline) F(draw_sprite_with_outline) F(draw_self_with_outline)              \
    F(draw_text_ext_transformed_with_outline) F(draw_text_stretched_with_outline)
// scr_efeito_outline_selecionado: the outline whose width follows the shared pulse.
#define KZ_GAME_OUTLINE_SELECTED(F)                                                                     \
    F(draw_sprite_ext_selected) F(draw_sprite_selected) F(draw_self_selected) F(draw_text_ext_transformed_selected)
// The one-script files of the small drawing utilities, each script in a file of its own name but
// draw_rectangle_width (scr_draws_para_debugs) and popup_info_equipados (scr_popup_equipados).
#define KZ_GAME_SMALL_DRAWS(F)                                                                          \
    F(draw_enable_alphablend) F(draw_set_alpha_test_ref_value) F(draw_set_alpha_test) F(draw_rectangle_width) \
    F(popup_info_equipados)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_OUTLINE(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_OUTLINE_SELECTED(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_DECLARE_FUNCTION(draw_maozinha_selected)
KZ_GAME_SMALL_DRAWS(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

namespace outline {
// The sprite outline of the caller's own sprite, drawn as it draws itself (sprite_index,
// image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha).
void DrawSelf(CInstance* self, CInstance* other, const RValue& colour, const RValue& width, const RValue& copies);

// A sprite outline as draw_sprite_ext_with_outline takes it, but for where it lands: everything
// that decides the pixels of the surface it is drawn in (with the caller's drawing state).
struct SpriteRing {
    RValue sprite, subimage, angle, blend, alpha, colour;
    double xscale = 1, yscale = 1, width = 0, copies = 6;
};
struct RingGeometry;
struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};
// The ring's surface: its placing (size included; see RingGeometry), worked out once per ring, the
// ring and sprite drawn into a surface of that size (the draw state left as the outline leaves it),
// and that surface drawn with the sprite's origin on (x, y).
// DrawRingInto gives the parts of the surface it drew into (see RingRects), every other texel left
// transparent black; empty when it drew into the whole surface. PlaceRing, handed those parts,
// draws the surface only where they can reach (once per scissored part of the target, as
// DrawSpriteParts does) when that leaves the same pixels: a plain state, normal blending, no
// mirroring and a view that is a scale and shift; else whole. It gives the parts drawn, 0 for whole.
RingGeometry PlacingOf(CInstance* self, CInstance* other, const SpriteRing& ring);
std::vector<Rect> DrawRingInto(CInstance* self, CInstance* other, const SpriteRing& ring, const RingGeometry& g, double surface);
int32_t PlaceRing(CInstance* self, CInstance* other, const SpriteRing& ring, const RingGeometry& g, double surface, double x, double y,
                  const std::vector<Rect>& held);
// The draw state a drawn ring leaves behind (colour, alpha, normal blending, all channels), for a
// caller that places a ring it kept instead of drawing it.
void LeaveRingState(CInstance* self, CInstance* other, const SpriteRing& ring);
// The ring filled ahead into the scratch surface draw_sprite_ext_with_outline would fill for it.
// That surface keeps the ring it was last filled with from a plain drawing state: every later
// draw_sprite_ext_with_outline of the same ring from the same plain state only places it (leaving
// the state a fill leaves) until anything else is filled into that surface or the surface is lost.
// A frame that fills a surface and samples it at once makes a threaded software renderer wait for
// all its queued work there; a ring filled ahead of another surface's sampling is done by the time
// that wait ends, and its own sampling need not wait again (the GL device copies it then). Nothing
// is filled from a state that is not plain, nor when the surface already holds the ring.
void FillRingAhead(CInstance* self, CInstance* other, const SpriteRing& ring);

// Where in its surface a ring can put anything. The copies of a sprite are drawn whole, but on a
// software rasteriser a whole quad costs every pixel it covers, clear ones too; a frame's ring
// touches a thin band of it. A sprite frame is seen as tiles of kTile x kTile texels, each marked
// when it holds any texel other than transparent black.
constexpr int32_t kTile = 16;
struct TileLayout {
    int32_t cols = 0, rows = 0;
    std::vector<uint8_t> used;    // row-major, cols x rows
    std::vector<uint8_t> opaque;  // every texel of the tile fully opaque; empty: none known
};
// The ring's placing in its W x H surface: the sprite's size and origin (texels), its scale (both
// positive), rotation (degrees, as the sprite draws take it), its origin's place in the surface, the
// ring's radius, and the room kept around the scaled sprite on every side (margin).
struct RingGeometry {
    double sw = 0, sh = 0, xo = 0, yo = 0, ax = 1, ay = 1, angle = 0, ox = 0, oy = 0, width = 0, w = 0, h = 0, margin = 0;
};
// A sprite drawn as draw_sprite_ext draws it (positive scales), on a software rasteriser at a
// fraction of the fill when most of its frame is clear (a card's frame around its body): drawn
// once per scissored part of the target that its marked tiles can reach. Whole when the texels are
// unknown, the state is not plain normal blending, or the view is more than a scale and shift.
// The parts a sprite got are kept while its pose and the view stay the same. Gives the number of
// parts drawn, 0 when drawn whole.
int32_t DrawSpriteParts(CInstance* self, CInstance* other, const RValue& sprite, double subimage, double x, double y,
                     double xscale, double yscale, double angle, double colour, double alpha);

// A W x H surface's tiles, read back from the device (empty when it keeps no texels or the surface
// is gone). It waits for the device's queued work on the surface.
TileLayout ReadSurfaceLayout(CInstance* self, CInstance* other, double surface, int32_t w, int32_t h);
// The largest rectangle of fully opaque tiles (in tiles); false when there is none or none is known.
bool OpaqueTileBox(const TileLayout& layout, Rect& out);
// The upright box of target pixels (cut to the target) every pixel of which a W x H surface of that
// layout, drawn now by draw_surface_ext at (x, y) with that scale (both axes), angle, white and alpha
// 1, replaces whatever is under it: its bilinear sample lies wholly in fully opaque texels, and
// normal blending of an opaque texel leaves nothing of the target. False when none is known (a
// state that is not plain, a view that is more than a scale and shift, an angle past 36 degrees).
bool SurfaceCover(CInstance* self, CInstance* other, const TileLayout& layout, double w, double h, double x, double y, double scale,
                  double angle, Rect& out);
// The same for a layout whose largest opaque box (OpaqueTileBox, in tiles) the caller already has: a
// layout kept frame after frame (a card body at rest) has its box worked out once, not per draw.
bool SurfaceCoverOfBox(CInstance* self, CInstance* other, const Rect& opaqueTiles, double w, double h, double x, double y,
                       double scale, double angle, Rect& out);
// draw_surface_ext (surface, x, y, scale, scale, angle, colour, alpha) of a W x H surface, but for
// the pixels of `cover`, which the caller knows a later draw replaces (see SurfaceCover): drawn once
// per scissored part of the quad's box around it, the same pixels elsewhere. Whole when the state
// is not plain or the view is more than a scale and shift. Gives the parts drawn, 0 for whole.
int32_t DrawSurfaceAround(CInstance* self, CInstance* other, const RValue& surface, double w, double h, double x, double y, double scale,
                          double angle, double colour, double alpha, const Rect& cover);

// Disjoint rectangles merged into fewer, still disjoint, covering at least what they covered: two are
// joined into their bounding box (with every other rectangle that box meets) while that adds fewer
// than `allowance` pixels. Each part is a draw of its own, which costs the thread recording it about
// as much as a few thousand pixels cost a software rasteriser's threads.
std::vector<Rect> MergeRects(std::vector<Rect> rects, double allowance);
constexpr double kPartAllowance = 8192;

// Disjoint rectangles of the surface holding every pixel whose colour any copy or the sprite itself
// can change (a pixel whose bilinear sample, from any copy, reaches a marked tile, or the edge of the
// sprite's rectangle, where a sample may reach past it).
std::vector<Rect> RingRects(const TileLayout& layout, const RingGeometry& g);
// The parts of those the copies (and their recolouring) must still be drawn into: RingRects less
// the pixels the sprite itself, drawn over them opaque, replaces whatever is under it (a pixel whose
// bilinear sample lies wholly in fully opaque tiles).
std::vector<Rect> CopyRects(const TileLayout& layout, const RingGeometry& g);
}  // namespace outline

}  // namespace game
