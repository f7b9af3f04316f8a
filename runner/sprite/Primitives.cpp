/*
 * Turns shape calls into vertices written straight into space reserved from the batcher; when none
 * is given, that piece is skipped. Plain forms take the current colour and pass on to a colour or
 * general form, which adds the offset and emits the vertices. Round shapes read shared cosine and
 * sine tables, so the last precision set applies to them. Script primitives gather in one shared
 * buffer instead: begin empties it and picks kind and texture, vertex calls append, and end
 * submits it. These must run in that order and cannot be nested.
 */
#include "runner/sprite/Primitives.h"

#include <algorithm>
#include <cmath>

#include "runner/gc/Nursery.h"
#include "runner/graphics/Colour.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/room/Room_View.h"

namespace {

// The vertex without texture coordinates. Its 16 bytes are the stride passed by Alloc16, and the
// initialisers below rely on this field order.
struct V16 {
  float x, y, z;
  uint32_t colour;
};
using V24 = VertexPosColourTex;

// Added by the routine that emits the vertices. One that passes its corners on must not add it as
// well, or the shape would shift twice.
constexpr float kOffX = 1.0f, kOffY = 1.0f;  // the primitive offset
constexpr int kMaxVertices = 1001;

struct CircleTables {
  int precision = 24;
  // Precision n uses n + 1 entries, 65 at the highest precision of 64.
  float cosine[68] = {};
  float sine[68] = {};
};
// The tables are zero until a precision is set, and round shapes drawn before that would collapse
// onto their centre points.
CircleTables g_circle;

// State kept from begin to end of a script primitive. A null entry means that texture coordinates
// pass through unchanged.
struct PrimitiveBuilder {
  int kind = 0;
  int texture = -1;
  TexturePageEntry* entry = nullptr;
  float pageWidth = 1, pageHeight = 1;
  int count = 0;
  V24 vertices[kMaxVertices] = {};
};
PrimitiveBuilder g_prim;

// Replaces the colour's top byte with the current drawing alpha.
uint32_t WithAlpha(uint32_t colour) { return uint32_t(GR_Draw_Get_Alpha_Byte()) << 24 | (colour & 0xFFFFFF); }
float Z() { return g_GraphicsDrawDepth; }
GPUTexture* ShapeTexture() { return Graphics_GetShapeTexture(); }

V16* Alloc16(int type, uint32_t n) { return static_cast<V16*>(VertexBuilder_Alloc(type, ShapeTexture(), 16, n)); }
V24* Alloc24(int type, uint32_t n) { return static_cast<V24*>(VertexBuilder_Alloc(type, ShapeTexture(), 24, n)); }
// Texture coordinates are 0, so shapes built from this sample one corner of the shape texture.
V24 P24(float x, float y, uint32_t c) { return V24{0, 0, c, x, y, Z()}; }

// Orders the corners and nudges a whole right or bottom edge by 0.01.
void OrderAndNudge(float* x1, float* y1, float* x2, float* y2) {
  // Each axis is ordered by itself, so colours given per corner stay with the position and not
  // with the point passed in. An edge at 21 becomes 21.01 while 20.5 stays, and a second call
  // changes nothing more.
  if (*x1 > *x2) std::swap(*x1, *x2);
  if (*y1 > *y2) std::swap(*y1, *y2);
  if (*x2 == std::floor(*x2)) *x2 += 0.01f;
  if (*y2 == std::floor(*y2)) *y2 += 0.01f;
}

// An alpha that is not a number draws transparent: converting NaN to a byte has no defined result.
uint8_t GR_Alpha_To_Byte(double alpha) {
  if (std::isnan(alpha)) return 0;
  // Limited to 0 to 1 first, then cut down to a whole number: 0.5 gives 127 and anything from 1 up
  // gives 255.
  return uint8_t(std::trunc(std::clamp(alpha, 0.0, 1.0) * 255.0));
}
uint32_t GR_Color_Set_Alpha(uint32_t colour, uint8_t alpha) { return uint32_t(alpha) << 24 | (colour & 0xFFFFFF); }

// A primitive's texture coordinates: relative to its texture-page entry when it has one (the entry's
// part of the page), unchanged otherwise.
void GR_Draw_Vertex_UV(V24* out, float u, float v) {
  if (const TexturePageEntry* e = g_prim.entry) {
    // Maps 0 to 1 onto the entry's area of the page. With an entry 64 wide at 128 on a page of
    // 512, u = 0.5 becomes (32 + 128) / 512 = 0.3125.
    u = (float(e->drawW) * u + float(e->srcX)) / g_prim.pageWidth;
    v = (float(e->drawH) * v + float(e->srcY)) / g_prim.pageHeight;
  }
  out->u = u;
  out->v = v;
}

void AddVertex(float x, float y, float u, float v, uint32_t colour) {
  // The buffer holds 1001 vertices; further ones are dropped silently and the count stays there.
  if (g_prim.count > 1000) return;
  V24& out = g_prim.vertices[g_prim.count++];
  // Depth is taken now, so a change of depth between two vertices shows within the primitive.
  out = V24{0, 0, colour, x, y, Z()};
  GR_Draw_Vertex_UV(&out, u, v);
}

}  // namespace

// ---- circle tables ----

void GR_Draw_Set_Circle_Precision(int n) {
  // Precision ends up between 4 and 64 and a multiple of 4, for example 27 becomes 24. Rounded
  // rectangles depend on this, since they give each corner a quarter of the table.
  if (n < 4) n = 4;
  if (n > 64)
    n = 64;
  else
    n -= n % 4;
  g_circle.precision = n;
  const float pi = 3.1415927f;
  // Runs to n inclusive: the last entry repeats the first angle, which lets the shapes close and
  // read entry i + 1 without wrapping round.
  for (int i = 0; i <= n; ++i) {
    const float a = float(2 * i) * pi / float(n);
    g_circle.cosine[i] = std::cos(a);
    g_circle.sine[i] = std::sin(a);
  }
}

int GR_Draw_Get_Circle_Precision() { return g_circle.precision; }
void GR_Draw_Init_Circle_Tables() { GR_Draw_Set_Circle_Precision(24); }

// ---- points and lines ----

void GR_Draw_Point(float x, float y) { GR_Draw_Point_Color(x, y, GR_Draw_Get_Color()); }

void GR_Draw_Point_Color(float x, float y, uint32_t colour) {
  if (V16* v = Alloc16(PR_POINTLIST, 1)) v[0] = {x + kOffX, y + kOffY, Z(), WithAlpha(colour)};
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
  const uint32_t c = GR_Draw_Get_Color();
  GR_Draw_Line_Color(x1, y1, x2, y2, c, c);
}

void GR_Draw_Line_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
  if (V16* v = Alloc16(PR_LINELIST, 2)) {
    v[0] = {x1 + kOffX, y1 + kOffY, Z(), WithAlpha(c1)};
    v[1] = {x2 + kOffX, y2 + kOffY, Z(), WithAlpha(c2)};
  }
}

void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float w) {
  const uint32_t c = GR_Draw_Get_Color();
  GR_Draw_Line_Width_Color(x1, y1, x2, y2, w, c, c);
}

void GR_Draw_Line_Width_Color(float x1, float y1, float x2, float y2, float w, uint32_t c1, uint32_t c2) {
  x1 += kOffX, y1 += kOffY, x2 += kOffX, y2 += kOffY;
  const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  // A line without length has no direction, and the division below would be by zero.
  if (len == 0.0f) return;
  // (px, py) is half the width along the line; (-py, px) is the same length across it. From (0, 0)
  // to (10, 0) with width 4 it is (2, 0), which puts the corners 2 above and 2 below the line.
  const float half = w / 2, px = dx * half / len, py = dy * half / len;
  const uint32_t a = WithAlpha(c1), b = WithAlpha(c2);
  if (V16* v = Alloc16(PR_TRIANGLELIST, 6)) {
    const float z = Z();
    v[0] = {x1 - py, y1 + px, z, a};
    v[1] = {x2 - py, y2 + px, z, b};
    v[2] = {x2 + py, y2 - px, z, b};
    v[3] = {x2 + py, y2 - px, z, b};
    v[4] = {x1 + py, y1 - px, z, a};
    v[5] = {x1 - py, y1 + px, z, a};
  }
}

// ---- rectangles ----

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
  const uint32_t c = GR_Draw_Get_Color();
  GR_Draw_Rectangle_Color(x1, y1, x2, y2, c, c, c, c, outline);
}

void GR_Draw_Rectangle_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, bool outline) {
  // Just the right and bottom edges move, so the last pixel is covered: corners 10 and 20 give an
  // area from 10 to 21, which the nudge makes 21.01.
  x2 += kOffX;
  y2 += kOffY;
  OrderAndNudge(&x1, &y1, &x2, &y2);
  const uint32_t a = WithAlpha(c1), b = WithAlpha(c2), c = WithAlpha(c3), d = WithAlpha(c4);
  if (outline) {
    if (V24* v = Alloc24(PR_LINESTRIP, 5)) {
      v[0] = P24(x1, y1, a);
      v[1] = P24(x2, y1, b);
      v[2] = P24(x2, y2, c);
      v[3] = P24(x1, y2, d);
      v[4] = P24(x1, y1, a);
    }
    // The corners are drawn again as points, because line rasterising may leave out the pixel at
    // the end of a line.
    if (V24* v = Alloc24(PR_POINTLIST, 4)) {
      v[0] = P24(x1, y1, a);
      v[1] = P24(x2, y1, b);
      v[2] = P24(x2, y2, c);
      v[3] = P24(x1, y2, d);
    }
    return;
  }
  if (V24* v = Alloc24(PR_TRIANGLELIST, 6)) {
    v[0] = P24(x1, y1, a);
    v[1] = P24(x2, y1, b);
    v[2] = P24(x2, y2, c);
    v[3] = P24(x2, y2, c);
    v[4] = P24(x1, y2, d);
    v[5] = P24(x1, y1, a);
  }
}

void GR_Draw_Roundrect(float x1, float y1, float x2, float y2, float xr, float yr, bool outline) {
  const uint32_t c = GR_Draw_Get_Color();
  OrderAndNudge(&x1, &y1, &x2, &y2);
  GR_Draw_Roundrect_Ext(x1, y1, x2, y2, xr, yr, c, c, outline);
}

void GR_Draw_Roundrect_Color(float x1, float y1, float x2, float y2, float xr, float yr, uint32_t centre,
                             uint32_t edge, bool outline) {
  OrderAndNudge(&x1, &y1, &x2, &y2);
  // The general form takes colours with alpha already in the top byte, so it is packed here. The
  // plain form above passes the current colour as it is.
  GR_Draw_Roundrect_Ext(x1, y1, x2, y2, xr, yr, WithAlpha(centre), WithAlpha(edge), outline);
}

// The outline is four quarter arcs of half-axes rx / 2 and ry / 2 around the inner corners, each
// quarter starting at the table index where the previous one ended, closed on its first point.
void GR_Draw_Roundrect_Ext(float left, float top, float right, float bottom, float xr, float yr, uint32_t centre,
                           uint32_t edge, bool outline) {
  left += kOffX, right += kOffX, top += kOffY, bottom += kOffY;
  const float w = std::fabs(right - left), h = std::fabs(bottom - top);
  // xr and yr are full widths of the corner ellipse, held to the size of the rectangle; at that
  // limit the shape becomes an ellipse.
  const float rx = std::min(w, xr), ry = std::min(h, yr);
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  // Distance from the middle to the arc centres. Width 100 with xr 20 gives 50 - 10 = 40, and the
  // arc's half-axis of 10 reaches the edge at 50.
  const float hx = w / 2 - rx / 2, hy = h / 2 - ry / 2;
  const int n = g_circle.precision;
  // Room for n + 6 points of 8 bytes: the centre, n + 4 arc points and the closing one. Precision
  // 24 needs 30 points, 240 bytes.
  auto* pts = static_cast<float*>(Nursery_Alloc(n * 8 + 48));
  if (!pts) return;
  int k = 0;
  pts[k++] = cx;
  pts[k++] = cy;
  // In the order of the table's quarters: both cosine and sine are positive in the first, so it
  // belongs to the right bottom corner.
  const float centres[4][2] = {{cx + hx, cy + hy}, {cx - hx, cy + hy}, {cx - hx, cy - hy}, {cx + hx, cy - hy}};
  // Both end entries of a quarter are included, which makes n / 4 + 1 points per corner. The step
  // from one corner's last point to the next one's first forms the straight side.
  for (int q = 0; q < 4; ++q)
    for (int i = q * n / 4; i <= (q + 1) * n / 4; ++i) {
      pts[k++] = centres[q][0] + rx / 2 * g_circle.cosine[i];
      pts[k++] = centres[q][1] + ry / 2 * g_circle.sine[i];
    }
  // Index 2 is the first arc point, as the centre occupies 0 and 1.
  pts[k++] = pts[2];
  pts[k++] = pts[3];
  const int outlinePoints = n + 5;
  if (outline) {
    if (V24* v = Alloc24(PR_LINESTRIP, uint32_t(outlinePoints)))
      for (int i = 0; i < outlinePoints; ++i) v[i] = P24(pts[2 * (i + 1)], pts[2 * (i + 1) + 1], edge);
  } else if (V24* v = Alloc24(PR_TRIANGLELIST, uint32_t((n + 4) * 3))) {
    // A fan about the centre written as separate triangles, one per outline step, including the
    // four straight sides.
    for (int j = 0; j < n + 4; ++j) {
      v[3 * j] = P24(pts[0], pts[1], centre);
      v[3 * j + 1] = P24(pts[2 * (j + 1)], pts[2 * (j + 1) + 1], edge);
      v[3 * j + 2] = P24(pts[2 * (j + 2)], pts[2 * (j + 2) + 1], edge);
    }
  }
  // Reached by both the outline and the filled branch, whether or not the batcher gave space.
  Nursery_Free(pts);
}

// ---- circles and ellipses ----

void GR_Draw_Circle(float x, float y, float r, bool outline) {
  const uint32_t c = GR_Draw_Get_Color();
  GR_Draw_Ellipse_Ext(x - r, y - r, x + r, y + r, c, c, outline);
}

void GR_Draw_Circle_Color(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline) {
  GR_Draw_Ellipse_Ext(x - r, y - r, x + r, y + r, WithAlpha(centre), WithAlpha(edge), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
  const uint32_t c = GR_Draw_Get_Color();
  GR_Draw_Ellipse_Ext(x1, y1, x2, y2, c, c, outline);
}

void GR_Draw_Ellipse_Color(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
  GR_Draw_Ellipse_Ext(x1, y1, x2, y2, WithAlpha(centre), WithAlpha(edge), outline);
}

void GR_Draw_Ellipse_Ext(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
  x1 += kOffX, x2 += kOffX, y1 += kOffY, y2 += kOffY;
  // Absolute sizes and midpoints make the order of the two corners irrelevant.
  const float rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
  const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const int n = g_circle.precision;
  const float z = Z();
  if (outline) {
    // Entry n repeats the first point, so the strip closes: 25 vertices at precision 24, against
    // 72 for the filled form.
    if (V16* v = Alloc16(PR_LINESTRIP, uint32_t(n + 1)))
      for (int i = 0; i <= n; ++i) v[i] = {cx + rx * g_circle.cosine[i], cy + ry * g_circle.sine[i], z, edge};
    return;
  }
  if (V16* v = Alloc16(PR_TRIANGLELIST, uint32_t(n * 3)))
    for (int i = 0; i < n; ++i) {
      v[3 * i] = {cx, cy, z, centre};
      v[3 * i + 1] = {cx + rx * g_circle.cosine[i], cy + ry * g_circle.sine[i], z, edge};
      v[3 * i + 2] = {cx + rx * g_circle.cosine[i + 1], cy + ry * g_circle.sine[i + 1], z, edge};
    }
}

// ---- triangles, arrows, buttons, health bars ----

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
  const uint32_t c = GR_Draw_Get_Color();
  GR_Draw_Triangle_Color(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void GR_Draw_Triangle_Color(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                            uint32_t c3, bool outline) {
  // Offset and alpha are applied once here, for both the outline and the filled form.
  const V24 a = P24(x1 + kOffX, y1 + kOffY, WithAlpha(c1)), b = P24(x2 + kOffX, y2 + kOffY, WithAlpha(c2)),
            c = P24(x3 + kOffX, y3 + kOffY, WithAlpha(c3));
  if (outline) {
    if (V24* v = Alloc24(PR_LINESTRIP, 4)) {
      v[0] = a;
      v[1] = b;
      v[2] = c;
      v[3] = a;
    }
  } else if (V24* v = Alloc24(PR_TRIANGLELIST, 3)) {
    v[0] = a;
    v[1] = b;
    v[2] = c;
  }
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
  const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  if (len == 0.0f) return;
  // The head is no longer than the line. (hx, hy) leads back from the tip, and a third of it
  // turned sideways gives half the head's width: for a line from (0, 0) to (30, 0) and size 12 the
  // base lies at x = 18, 4 above and 4 below.
  const float s = std::min(len, size), hx = dx * s / len, hy = dy * s / len;
  const uint32_t c = GR_Draw_Get_Color();
  if (V16* v = Alloc16(PR_LINELIST, 2)) {
    v[0] = {x1 + kOffX, y1 + kOffY, Z(), c};
    v[1] = {x2 + kOffX, y2 + kOffY, Z(), c};
  }
  if (V24* v = Alloc24(PR_TRIANGLELIST, 3)) {
    v[0] = P24(x2 - hx - hy / 3 + kOffX, y2 - hy + hx / 3 + kOffY, c);
    v[1] = P24(x2 + kOffX, y2 + kOffY, c);
    v[2] = P24(x2 - hx + hy / 3 + kOffX, y2 - hy - hx / 3 + kOffY, c);
  }
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, int up) {
  const uint32_t light = 0xFFFFFF, dark = 0x808080;
  // Light from the upper left makes the button look raised; any value of up other than 1 swaps the
  // tones.
  const uint32_t ul = up == 1 ? light : dark, lr = up == 1 ? dark : light;
  GR_Draw_Triangle_Color(x1, y1, x2, y1, x1, y2, ul, ul, ul, false);
  GR_Draw_Triangle_Color(x1, y2, x2, y1, x2, y2, lr, lr, lr, false);
  // Covers the two triangles except for a rim about two pixels wide, in the current colour.
  GR_Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, double amount, uint32_t back, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder) {
  if (showBack) {
    GR_Draw_Rectangle_Color(x1, y1, x2, y2, back, back, back, back, false);
    if (showBorder) GR_Draw_Rectangle_Color(x1, y1, x2, y2, 0, 0, 0, 0, true);
  }
  // A NaN amount also becomes 0 here, because std::max keeps its first argument when the
  // comparison fails. Nothing is filled then.
  amount = std::min(100.0, std::max(0.0, amount));
  if (amount == 0) return;
  const float f = float(amount / 100.0);
  // Moves one edge and keeps the opposite one fixed: 1 grows from the right, 2 from the top, 3
  // from the bottom, others from the left. Direction 3 between 0 and 40 at 25 percent fills 30 to
  // 40.
  switch (direction) {
    case 1: x1 = x2 - (x2 - x1) * f; break;
    case 2: y2 = y1 + (y2 - y1) * f; break;
    case 3: y1 = y2 - (y2 - y1) * f; break;
    default: x2 = x1 + (x2 - x1) * f; break;
  }
  // Two blends that meet at 50 with the middle colour. An amount of 75 lies halfway between middle
  // and maximum, 25 halfway between minimum and middle.
  const uint32_t c = amount > 50 ? Colour_Merge(midColour, maxColour, (amount - 50) / 50)
                                 : Colour_Merge(minColour, midColour, amount / 50);
  GR_Draw_Rectangle_Color(x1, y1, x2, y2, c, c, c, c, false);
  if (showBorder) GR_Draw_Rectangle_Color(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// ---- script primitives ----

bool GR_Draw_Primitive_Begin(int kind, int64_t value) {
  // The state is reset before the value is checked, so a begin that fails leaves an empty,
  // untextured primitive behind.
  g_prim.kind = kind;
  g_prim.texture = -1;
  g_prim.count = 0;
  g_prim.entry = nullptr;
  g_prim.pageWidth = g_prim.pageHeight = 1;
  // Small numbers are tried as a texture index first, with the range tested before the value is
  // narrowed to int. What does not load goes on to the checks below.
  if (value >= 0 && value <= INT32_MAX && Texture_EnsureLoaded(int(value), false, false, false, true)) {
    g_prim.texture = int(value);
    return true;
  }
  if (value == -1) return true;
  TexturePageEntry* e = TPE_FromScriptValue(value);
  if (!e) {
    // Only entries a getter handed out are entries; any other number is no texture.
    Graphics_ScriptError("Illegal texture supplied.");
    return false;
  }
  const TextureRecord* r = Texture_Resolve(e->page, false, false, false, true);
  if (!r || r->width <= 0 || r->height <= 0) return true;  // a page without a record: drawn untextured
  // Entry and page size belong together: vertices added from now on are mapped into the entry's
  // part of the page.
  g_prim.entry = e;
  g_prim.texture = e->page;
  g_prim.pageWidth = float(r->width);
  g_prim.pageHeight = float(r->height);
  return true;
}

void GR_Draw_Vertex(float x, float y) { AddVertex(x, y, 0, 0, GR_Draw_Get_Color()); }

void GR_Draw_Vertex_Color(float x, float y, uint32_t colour, double alpha) {
  // The alpha given here is used in place of the current drawing alpha.
  AddVertex(x, y, 0, 0, GR_Color_Set_Alpha(colour, GR_Alpha_To_Byte(alpha)));
}

void GR_Draw_Vertex_Texture(float x, float y, float u, float v) { AddVertex(x, y, u, v, GR_Draw_Get_Color()); }

void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t colour, double alpha) {
  AddVertex(x, y, u, v, GR_Color_Set_Alpha(colour, GR_Alpha_To_Byte(alpha)));
}

// List kinds draw whole primitives only: vertices left over after the last whole point pair or
// triangle would shift every later primitive of the batch.
void GR_Draw_Primitive_End() {
  const int n = g_prim.count;
  int used = 0;
  // Eight vertices of a triangle list give 6, five of a line list give 4. Strips and fans use all
  // their vertices once they have enough for one primitive, and an unknown kind draws nothing.
  switch (g_prim.kind) {
    case PR_POINTLIST: used = n; break;
    case PR_LINELIST: used = n / 2 * 2; break;
    case PR_LINESTRIP: used = n >= 2 ? n : 0; break;
    case PR_TRIANGLELIST: used = n / 3 * 3; break;
    case PR_TRIANGLESTRIP:
    case PR_TRIANGLEFAN: used = n >= 3 ? n : 0; break;
    default: return;
  }
  if (used <= 0) return;
  // Resolved again at the end, not kept from begin. Without a record the primitive is submitted
  // with no texture.
  const TextureRecord* r = g_prim.texture >= 0 ? Texture_Resolve(g_prim.texture, false, false, false, true) : nullptr;
  auto* v = static_cast<V24*>(VertexBuilder_Alloc(g_prim.kind, r ? r->texture : nullptr, 24, uint32_t(used)));
  if (v) std::copy(g_prim.vertices, g_prim.vertices + used, v);
}

// The count survives the end call and goes back to 0 at the next begin.
int GR_Draw_Primitive_VertexCount() { return g_prim.count; }
