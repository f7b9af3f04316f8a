/*
 * Holds the current draw colour, alpha and mode switches in one global, and packs a colour and an
 * alpha into the four corner colours of a quad. The alpha is kept both as its own byte and in the
 * top byte of the draw colour, so a change to either rebuilds the packed word. The clears submit
 * the open batch before they touch the targets. The white texture is held as a table index and
 * looked up at each use, so a stale index must be forgotten when the table is emptied.
 */
#include "runner/graphics/DrawState.h"

#include <algorithm>
#include <cmath>

#include "runner/graphics/Texture.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

struct DrawState {
  uint32_t colour = 0xFF000000u;
  uint32_t defaultColour = 0xFFFFFFFFu;
  uint8_t alpha = 255;
  bool cornerIds = false;
  bool spriteCull = true;
  // White quads are the commonest: their two colour sets are kept per alpha.
  double whiteAlpha = 1.0;
  uint32_t whitePlain[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint32_t whiteIds[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
  int whiteTexture = -1;
};
DrawState g_draw;

uint8_t AlphaByte(double alpha) {
  // 0.5 gives 127.5, cut to 127. The range is tested before the cast because converting an
  // out-of-range double to uint8_t is undefined.
  const double v = std::trunc(alpha * 255.0);
  if (!(v >= 0.0)) return 0;  // negative or NaN
  return v > 255.0 ? 255 : uint8_t(v);
}

// The lowest bits of the red and blue bytes, so a corner number shifts either channel by at most
// one step.
constexpr uint32_t kIdBits = 0x00010001u;

}  // namespace

uint32_t GR_Draw_Set_Color(uint32_t colour) {
  g_draw.colour = uint32_t(g_draw.alpha) << 24 | (colour & 0xFFFFFFu);
  return g_draw.colour;
}
uint32_t GR_Draw_Get_Color() { return g_draw.colour; }

void GR_Draw_Set_Alpha(double alpha) {
  g_draw.alpha = AlphaByte(std::clamp(alpha, 0.0, 1.0));
  g_draw.colour = uint32_t(g_draw.alpha) << 24 | (g_draw.colour & 0xFFFFFFu);
}
// Reads back the stored byte, not the value that was set: 0.5 returns 127 / 255, about 0.498.
double GR_Draw_Get_Alpha() { return double(g_draw.alpha) / 255.0; }
uint8_t GR_Draw_Get_Alpha_Byte() { return g_draw.alpha; }
uint32_t GR_Draw_Get_Default_Color() { return g_draw.defaultColour; }

void GR_Draw_ResetToDefaults() {
  g_draw.alpha = 255;
  g_draw.colour = g_draw.defaultColour;
}

void GR_Draw_SetOptionsColour(uint32_t colour) {
  g_draw.defaultColour = 0xFF000000u | (colour & 0xFFFFFFu);
  // Only the default is forced opaque; the draw colour keeps the current alpha byte.
  g_draw.colour = uint32_t(g_draw.alpha) << 24 | (colour & 0xFFFFFFu);
}

uint32_t GR_Color_Make_RGB(int r, int g, int b) {
  return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

void GR_Draw_SetSpriteCull(bool on) { g_draw.spriteCull = on; }
bool GR_Draw_GetSpriteCull() { return g_draw.spriteCull; }
void GR_Draw_SetCornerIdMode(bool on) { g_draw.cornerIds = on; }
bool GR_Draw_GetCornerIdMode() { return g_draw.cornerIds; }

void GR_Draw_Quad_Colors(uint32_t colour, double alpha, uint32_t out[4]) {
  const uint32_t b = uint32_t(AlphaByte(alpha)) << 24;
  if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
    // The starting arrays match the starting whiteAlpha of 1.0, so opaque white needs no rebuild
    // until another alpha has been used.
    if (std::fabs(alpha - g_draw.whiteAlpha) > 0.0001) {
      const uint32_t w = b | 0xFFFFFFu, c = w & ~kIdBits;
      for (int i = 0; i < 4; ++i) g_draw.whitePlain[i] = w;
      g_draw.whiteIds[0] = c;
      g_draw.whiteIds[1] = c | 1;
      g_draw.whiteIds[2] = c | 0x10000;
      g_draw.whiteIds[3] = w;
      g_draw.whiteAlpha = alpha;
    }
    std::copy_n(g_draw.cornerIds ? g_draw.whiteIds : g_draw.whitePlain, 4, out);
    return;
  }
  const uint32_t v = b | (colour & 0xFFFFFFu);
  if (g_draw.cornerIds) {
    // Both id bits are cleared first, so the additions cannot carry: 0xFF0000FF gives 0xFF0000FE,
    // 0xFF0000FF, 0xFF0100FE and 0xFF0100FF.
    const uint32_t c = v & ~kIdBits;
    out[0] = c;
    out[1] = c + 1;
    out[2] = c + 0x10000;
    out[3] = v | kIdBits;
  } else {
    out[0] = out[1] = out[2] = out[3] = v;
  }
}

void GR_Draw_ApplyCornerIds(uint32_t colours[4]) {
  if (!g_draw.cornerIds) return;
  static const uint32_t ids[4] = {0, 1, 0x10000, 0x10001};
  for (int i = 0; i < 4; ++i) colours[i] = (colours[i] & ~kIdBits) | ids[i];
}

void GR_Draw_Clear(uint32_t colour) {
  // Draws queued before the clear must reach the target first, or they would appear on top of the
  // cleared surface.
  VertexBuilder_Flush();
  Graphics_Clear(colour, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
}

void GR_Draw_Clear_Alpha(uint32_t colour, double alpha) {
  VertexBuilder_Flush();
  const uint32_t a = AlphaByte(std::clamp(alpha, 0.0, 1.0));
  Graphics_Clear(a << 24 | (colour & 0xFFFFFFu), 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
}

void GR_Draw_Clear_Depth(float depth) {
  VertexBuilder_Flush();
  Graphics_Clear(0, depth, 0, CLEAR_DEPTH);
}

void GR_Draw_Clear_Stencil(int stencil) {
  VertexBuilder_Flush();
  Graphics_Clear(0, 0.0f, uint32_t(stencil), CLEAR_STENCIL);
}

void GR_Draw_Clear_Ext(bool hasColour, uint32_t colour, bool hasDepth, float depth, bool hasStencil, int stencil) {
  VertexBuilder_Flush();
  const int flags = (hasColour ? CLEAR_COLOUR : 0) | (hasDepth ? CLEAR_DEPTH : 0) | (hasStencil ? CLEAR_STENCIL : 0);
  Graphics_Clear(colour, depth, uint32_t(stencil), flags);
}

int Graphics_GetWhiteTextureIndex() { return g_draw.whiteTexture; }

GPUTexture* Graphics_GetShapeTexture() {
  const TextureRecord* r = Texture_GetRecord(g_draw.whiteTexture);
  return r ? r->texture : nullptr;
}

void Graphics_CreateShapeTexture() {
  // A live record makes a repeated call harmless; a forgotten or freed index leads to a new
  // texture.
  if (Texture_GetRecord(g_draw.whiteTexture)) return;
  static const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  g_draw.whiteTexture = Texture_CreateFromMemory(1, 1, white, 4, 6);
  Texture_Resolve(g_draw.whiteTexture, false, false, false, false);
}

void Graphics_FreeShapeTexture() {
  if (g_draw.whiteTexture >= 0) Texture_Free(g_draw.whiteTexture);
  g_draw.whiteTexture = -1;
}

// Drops the index without freeing anything, so it cannot later match another texture placed in the
// same table slot.
void Graphics_ForgetShapeTexture() { g_draw.whiteTexture = -1; }
