// Drawing one line of a font: glyph quads straight into the vertex batch (plain, spaced and
// transformed lines), the general textured-quad routines for the gradient forms, and sprite fonts,
// whose glyphs are frames of their sprite.
//
// Every quad covers its glyph box and one texel around it, moved by -spread on both axes for SDF
// fonts (their images carry a border of the spread). A glyph of a file font that could not be put
// into the cache (the cache is smaller than one cell) draws nothing but still advances.
#include <cmath>

#include "runner/font/Font.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/room/Room_View.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// Turns a line of code points into quads by walking it with WalkLine, which hands each visitor a
// glyph and the kerning before it. The visitors capture the pen position by reference, place the
// glyph relative to it and then move it by the glyph's advance. Single-colour lines look up the
// texture once through Resolve and write vertices with EmitQuad; gradient lines colour each glyph
// by its share of the line's width and go through DrawGlyphGeneral. Sprite fonts take a separate
// branch in each drawing method, where g->w is a frame number.
constexpr float kPi = 3.14159265358979323846f;

// Where the glyph boxes' texels are: the page entry's page (boxes measured from the entry's source
// origin) or the font's own texture (the glyph cache).
struct GlyphSource {
  GPUTexture* texture = nullptr;
  float texelW = 0, texelH = 0;
  float originX = 0, originY = 0;
};

// False when the font has neither a page nor a texture, or the texture is not there; callers then
// draw nothing, before any glyph is cached.
bool Resolve(const ROzovAV* f, GlyphSource* out) {
  TextureRecord* r = nullptr;
  if (f->pageEntry) {
    r = Texture_Resolve(f->pageEntry->page, false, false, false, true);
    out->originX = f->pageEntry->srcX;
    out->originY = f->pageEntry->srcY;
  } else if (f->textureIndex >= 0) {
    r = Texture_GetRecord(f->textureIndex);
  }
  if (!r || !r->texture) return false;
  out->texture = r->texture;
  // Falls back to one over the texture width, so 256 pixels give 0.00390625, and to 0 rather than
  // dividing by a zero width.
  out->texelW = r->texelWidth > 0 ? r->texelWidth : (r->texture->width > 0 ? 1.0f / float(r->texture->width) : 0);
  out->texelH = r->texelHeight > 0 ? r->texelHeight : (r->texture->height > 0 ? 1.0f / float(r->texture->height) : 0);
  return true;
}

// Whether the glyph has a box to draw: a size, and (file fonts) a place in the cache.
bool Drawable(const ROzovAV* f, const CFontGlyph* g) {
  if (int32_t(g->w) * int32_t(g->h) <= 0) return false;
  // -1 in both x and y marks a file font's glyph without a cell. Other fonts use their stored
  // position as it is.
  return !f->IsFreeTypeFont() || g->x != -1 || g->y != -1;
}

// The glyph's box plus one texel around it onto four corners (top-left, top-right, bottom-right,
// bottom-left); false when the batch gives no vertices.
bool EmitQuad(const GlyphSource& src, const CFontGlyph* g, const float x[4], const float y[4], const uint32_t col[4]) {
  auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, src.texture, 24, 6));
  if (!v) return false;
  // Starts one texel before the box and spans two more than its size: x 10 and w 8 cover texels 9
  // to 19.
  const float u0 = (src.originX + float(g->x) - 1) * src.texelW, v0 = (src.originY + float(g->y) - 1) * src.texelH;
  const float u1 = u0 + float(g->w + 2) * src.texelW, v1 = v0 + float(g->h + 2) * src.texelH;
  const float z = g_GraphicsDrawDepth;
  const VertexPosColourTex tl{u0, v0, col[0], x[0], y[0], z}, tr{u1, v0, col[1], x[1], y[1], z},
      br{u1, v1, col[2], x[2], y[2], z}, bl{u0, v1, col[3], x[3], y[3], z};
  v[0] = tl;
  v[1] = tr;
  v[2] = br;
  v[3] = br;
  v[4] = bl;
  v[5] = tl;
  return true;
}

bool EmitBox(const GlyphSource& src, const CFontGlyph* g, float x0, float y0, float x1, float y1,
             const uint32_t col[4]) {
  const float x[4] = {x0, x1, x1, x0}, y[4] = {y0, y0, y1, y1};
  return EmitQuad(src, g, x, y, col);
}

// Visits each character of a line with its glyph (or null) and the kerning amount (font pixels)
// that applies before it. A character without a glyph breaks kerning for the next one.
template <class Visit>
void WalkLine(ROzovAV* font, const uint32_t* text, Visit&& visit) {
  const CFontGlyph* previous = nullptr;
  uint32_t previousCode = 0;
  for (const uint32_t* p = text; p && *p; ++p) {
    // Glyphs are cached one character at a time: caching a later glyph can take the cell of an
    // earlier one, so a glyph's x and y hold only until the next lookup. Its quad has to be
    // emitted before that.
    CFontGlyph* g = font->GetGlyph(*p, true);
    int32_t kern = 0;
    // The first character has no previous glyph and so no kerning. previousCode is the character
    // in the text, even when that was drawn with the fallback glyph.
    if (g && previous && g->pairCount > 0)
      if (const CFontKerning* k = ROzovAV::FindKerning(previousCode, g)) kern = k->amount;
    if (!visit(*p, g, kern)) return;
    previous = g;
    previousCode = *p;
  }
}

// Four gradient corners of a glyph spanning [from, to) of a line of width W (c1..c4 top-left,
// top-right, bottom-right, bottom-left). A line of width 0 takes its left colours.
void GradientCorners(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float from, float to, float lineWidth,
                     uint32_t out[4]) {
  const double a0 = lineWidth != 0 ? double(from) / double(lineWidth) : 0.0;
  const double a1 = lineWidth != 0 ? double(to) / double(lineWidth) : 0.0;
  out[0] = Colour_Merge(c1, c2, a0);
  out[1] = Colour_Merge(c1, c2, a1);
  out[2] = Colour_Merge(c4, c3, a1);
  out[3] = Colour_Merge(c4, c3, a0);
}

// A glyph part drawn through the general textured-quad routines at (x, y), scaled and turned.
void DrawGlyphGeneral(const ROzovAV* f, const CFontGlyph* g, float x, float y, float xs, float ys, float radians,
                      const uint32_t c[4], float alpha) {
  const float left = float(g->x) - 1, top = float(g->y) - 1, w = float(g->w) + 2, h = float(g->h) + 2;
  if (f->pageEntry)
    TPE_DrawGeneral(f->pageEntry, left, top, w, h, x, y, xs, ys, radians, c[0], c[1], c[2], c[3], alpha);
  else
    Texture_DrawGeneral(f->textureIndex, left, top, w, h, x, y, xs, ys, radians, c[0], c[1], c[2], c[3], alpha);
}

float Spread(const ROzovAV* f) { return f->sdf ? float(f->sdfSpread) : 0.0f; }

}  // namespace

void ROzovAV::Draw(float x, float y, const uint32_t* text, uint32_t colour, float alpha) {
  if (!text) return;
  if (IsSprite()) {
    CSprite* sprite = Sprite_GetByIndex(spriteIndex);
    if (!sprite) return;
    WalkLine(this, text, [&](uint32_t c, CFontGlyph* g, int32_t) {
      if (!g) return true;
      // Spaces advance without a draw; the space BuildSpriteFont adds may have a frame number past
      // the last frame.
      if (c != 32) sprite->Draw(g->w, x + g->offset * xScale, y + g->yOffset * yScale, xScale, yScale, 0, colour, alpha);
      x += g->shift * xScale;
      return true;
    });
    return;
  }
  GlyphSource src;
  if (!Resolve(this, &src)) return;
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  const float s = Spread(this);
  y -= float(ascenderOffset) * yScale;
  WalkLine(this, text, [&](uint32_t, CFontGlyph* g, int32_t kern) {
    if (!g) return true;
    x += float(kern) * xScale;
    if (Drawable(this, g)) {
      // With x 100, offset 2, w 8, a scale of 2 and no spread, the box runs from 103 to 123.
      const float x0 = x + (float(g->offset) - s) * xScale - 1, y0 = y + (float(g->yOffset) - s) * yScale - 1;
      if (!EmitBox(src, g, x0, y0, x0 + float(g->w + 2) * xScale, y0 + float(g->h + 2) * yScale, col)) return false;
    }
    x += float(g->shift) * xScale;
    return true;
  });
}

void ROzovAV::DrawColour(float x, float y, const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha) {
  if (!text) return;
  const float lineWidth = float(TextWidth(text, 0));
  float sum = 0;
  if (IsSprite()) {
    CSprite* sprite = Sprite_GetByIndex(spriteIndex);
    if (!sprite) return;
    const float ox = float(sprite->xOrigin) * xScale, oy = float(sprite->yOrigin) * yScale;
    WalkLine(this, text, [&](uint32_t c, CFontGlyph* g, int32_t) {
      if (!g) return true;
      const float advance = float(g->shift) * xScale;
      if (c != 32) {
        uint32_t col[4];
        GradientCorners(c1, c2, c3, c4, sum, sum + advance, lineWidth, col);
        sprite->DrawGeneral(g->w, 0, 0, float(sprite->width), float(sprite->height), x + g->offset * xScale - ox,
                            y + g->yOffset * yScale - oy, xScale, yScale, 0, col[0], col[1], col[2], col[3], alpha);
      }
      x += advance;
      sum += advance;
      return true;
    });
    return;
  }
  // No Resolve here: DrawGlyphGeneral picks the page entry or the texture itself.
  const float s = Spread(this);
  y -= float(ascenderOffset) * yScale;
  WalkLine(this, text, [&](uint32_t, CFontGlyph* g, int32_t kern) {
    if (!g) return true;
    x += float(kern) * xScale;
    const float advance = float(g->shift) * xScale;
    if (Drawable(this, g)) {
      uint32_t col[4];
      GradientCorners(c1, c2, c3, c4, sum, sum + advance, lineWidth, col);
      DrawGlyphGeneral(this, g, x + float(g->offset) - s - 1, y + float(g->yOffset) - s - 1, xScale, yScale, 0, col,
                       alpha);
    }
    x += advance;
    // sum leaves kerning out, as TextWidth does, so at a scale of 1 the last glyph ends at the
    // right-hand colours.
    sum += advance;
    return true;
  });
}

void ROzovAV::DrawSpaced(float x, float y, const uint32_t* text, uint32_t colour, float alpha, float spacing,
                         float wordGap, const FontEffectParams*, bool baseline) {
  if (!text) return;
  // A line height of 20, an ascender of 15 and an ascender offset of 1 move the line down by 4 at
  // a scale of 1. The 64-bit subtraction keeps extreme stored values from overflowing.
  if (baseline) y += float(int64_t(lineHeight) - ascender - ascenderOffset) * yScale;
  if (IsSprite()) {
    CSprite* sprite = Sprite_GetByIndex(spriteIndex);
    if (!sprite) return;
    x += float(sprite->xOrigin) * xScale;
    y += float(sprite->yOrigin) * yScale;
    WalkLine(this, text, [&](uint32_t c, CFontGlyph* g, int32_t) {
      if (g) {
        if (c != 32)
          sprite->Draw(g->w, x + g->offset * xScale, y + g->yOffset * yScale, xScale, yScale, 0, colour, alpha);
        x += g->shift * xScale;
      }
      x += spacing;
      return true;
    });
    return;
  }
  GlyphSource src;
  if (!Resolve(this, &src)) return;
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  const float s = Spread(this);
  WalkLine(this, text, [&](uint32_t c, CFontGlyph* g, int32_t kern) {
    if (g) {
      x += float(kern) * xScale;
      if (Drawable(this, g)) {
        const float x0 = x + (float(g->offset) - s) * xScale - 1, y0 = y + float(g->yOffset) - s - 1;
        if (!EmitBox(src, g, x0, y0, x0 + float(g->w + 2) * xScale, y0 + float(g->h + 2) * yScale, col)) return false;
      }
      x += float(g->shift) * xScale;
    }
    // Added even for a character without a glyph, unlike in Draw, where such a character leaves
    // the pen alone. It is not multiplied by xScale.
    x += spacing;
    // Comes on top of the space's own advance and the spacing: 5, 1 and 3 move the pen by 9.
    if (c == 32) x += wordGap;
    return true;
  });
}

void ROzovAV::DrawTransformed(float x, float y, const uint32_t* text, float xs, float ys, float angle, uint32_t colour,
                              float alpha) {
  if (!text) return;
  // The sine and cosine need radians, while the sprite's Draw is given the angle in degrees. y
  // grows downwards, so subtracting the sine makes a positive angle turn counter-clockwise: at 90
  // the line runs up.
  const float theta = angle * kPi / 180.0f;
  const float co = std::cos(theta), sn = std::sin(theta);
  if (IsSprite()) {
    CSprite* sprite = Sprite_GetByIndex(spriteIndex);
    if (!sprite) return;
    WalkLine(this, text, [&](uint32_t c, CFontGlyph* g, int32_t) {
      if (!g) return true;
      if (c != 32) {
        const float lx = float(g->offset), ly = float(g->yOffset);
        // The offset is scaled and turned about the pen: at 90 degrees and scales of 1, an offset
        // of 3 moves the glyph up 3 and a yOffset of 5 moves it right 5.
        sprite->Draw(g->w, x + lx * co * xs + ly * sn * ys, y - lx * sn * xs + ly * co * ys, xs, ys, angle, colour,
                     alpha);
      }
      x += float(g->shift) * xs * co;
      y -= float(g->shift) * xs * sn;
      return true;
    });
    return;
  }
  GlyphSource src;
  if (!Resolve(this, &src)) return;
  uint32_t col[4];
  GR_Draw_Quad_Colors(colour, alpha, col);
  const float s = Spread(this);
  // An angle this close to 0 takes upright boxes, with no sine or cosine in the placement. 360
  // does not count as 0 and takes the turned form below.
  if (std::fabs(angle) < 0.001f) {
    y -= float(ascenderOffset) * ys;
    WalkLine(this, text, [&](uint32_t, CFontGlyph* g, int32_t kern) {
      if (!g) return true;
      x += float(kern) * xs;
      if (Drawable(this, g)) {
        const float x0 = x + (float(g->offset) - s - 1) * xs, y0 = y + (float(g->yOffset) - s - 1) * ys;
        if (!EmitBox(src, g, x0, y0, x0 + float(g->w + 2) * xs, y0 + float(g->h + 2) * ys, col)) return false;
      }
      x += float(g->shift) * xs;
      return true;
    });
    return;
  }
  // The shift by the ascender offset is turned with the line, so at 90 degrees a positive one
  // moves the pen left instead of up.
  x -= float(ascenderOffset) * ys * sn;
  y -= float(ascenderOffset) * ys * co;
  WalkLine(this, text, [&](uint32_t, CFontGlyph* g, int32_t kern) {
    if (!g) return true;
    x += float(kern) * xs * co;
    y -= float(kern) * xs * sn;
    if (Drawable(this, g)) {
      const float lx = float(g->offset) - s - 1, ly = float(g->yOffset) - s - 1;
      const float tlx = x + lx * co * xs + ly * sn * ys, tly = y - lx * sn * xs + ly * co * ys;
      // (wx, wy) is the turned top edge and (hx, hy) the turned left edge; the other corners are
      // sums of them. At 90 degrees, w 8, h 10 and scales of 1 they are about (0, -10) and (12,
      // 0).
      const float wx = float(g->w + 2) * xs * co, wy = -float(g->w + 2) * xs * sn;
      const float hx = float(g->h + 2) * ys * sn, hy = float(g->h + 2) * ys * co;
      const float qx[4] = {tlx, tlx + wx, tlx + wx + hx, tlx + hx}, qy[4] = {tly, tly + wy, tly + wy + hy, tly + hy};
      if (!EmitQuad(src, g, qx, qy, col)) return false;
    }
    x += float(g->shift) * xs * co;
    y -= float(g->shift) * xs * sn;
    return true;
  });
}

void ROzovAV::DrawTransformedColour(float x, float y, const uint32_t* text, float xs, float ys, float angle,
                                    uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  if (!text) return;
  const float theta = angle * kPi / 180.0f;
  const float co = std::cos(theta), sn = std::sin(theta);
  // This width and sum both use the font's xScale, not xs, so each glyph's share of the gradient
  // stays the same whatever scale and angle are passed.
  const float lineWidth = float(TextWidth(text, 0));
  float sum = 0;
  if (IsSprite()) {
    CSprite* sprite = Sprite_GetByIndex(spriteIndex);
    if (!sprite) return;
    // Left unscaled, unlike in DrawColour, because it is taken from the offset before xs and ys
    // are applied.
    const float ox = float(sprite->xOrigin), oy = float(sprite->yOrigin);
    WalkLine(this, text, [&](uint32_t c, CFontGlyph* g, int32_t) {
      if (!g) return true;
      const float advance = float(g->shift) * xScale;
      if (c != 32) {
        uint32_t col[4];
        GradientCorners(c1, c2, c3, c4, sum, sum + advance, lineWidth, col);
        const float lx = float(g->offset) - ox, ly = float(g->yOffset) - oy;
        sprite->DrawGeneral(g->w, 0, 0, float(sprite->width), float(sprite->height), x + lx * co * xs + ly * sn * ys,
                            y - lx * sn * xs + ly * co * ys, xs, ys, angle, col[0], col[1], col[2], col[3], alpha);
      }
      x += float(g->shift) * xs * co;
      y -= float(g->shift) * xs * sn;
      sum += advance;
      return true;
    });
    return;
  }
  const float s = Spread(this);
  x -= float(ascenderOffset) * ys * sn;
  y -= float(ascenderOffset) * ys * co;
  WalkLine(this, text, [&](uint32_t, CFontGlyph* g, int32_t kern) {
    if (!g) return true;
    x += float(kern) * xs * co;
    y -= float(kern) * xs * sn;
    const float advance = float(g->shift) * xScale;
    if (Drawable(this, g)) {
      uint32_t col[4];
      GradientCorners(c1, c2, c3, c4, sum, sum + advance, lineWidth, col);
      const float lx = float(g->offset) - s - 1, ly = float(g->yOffset) - s - 1;
      // Gets theta in radians, while the sprite's DrawGeneral above gets the angle in degrees.
      DrawGlyphGeneral(this, g, x + lx * co * xs + ly * sn * ys, y - lx * sn * xs + ly * co * ys, xs, ys, theta, col,
                       alpha);
    }
    x += float(g->shift) * xs * co;
    y -= float(g->shift) * xs * sn;
    // Grows for glyphs with no box too, so a space takes its share of the gradient.
    sum += advance;
    return true;
  });
}
