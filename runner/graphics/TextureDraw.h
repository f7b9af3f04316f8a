// Textured quads into the vertex batcher: whole textures or parts of them by texture index
// (surfaces, fonts, added images) and texture page entries (sprite frames, backgrounds, embedded
// images) placed in their frame, scaled, rotated, tinted and tiled. These draws never change render
// state.
//
// Every quad is six `VertexPosColourTex` vertices of a triangle list (top-left, top-right,
// bottom-right, bottom-right, bottom-left, top-left) at the current draw depth; corner colours go
// top-left, top-right, bottom-right, bottom-left. Angles are radians; a point (dx, dy) from the
// pivot (px, py) goes to (px + dx cos a + dy sin a, py - dx sin a + dy cos a). A negative scale
// mirrors the quad through its pivot.
//
// All return true when vertices were added or nothing needed drawing, false when the texture or
// entry is missing (a texture-index draw of a texture still loading draws nothing; a page-entry draw
// draws with the texture lent in its place).
#pragma once
#include <cstdint>

struct GPUTexture;
struct TexturePageEntry;

// One vertex of a textured quad, as the batcher takes it (format 24).
struct VertexPosColourTex {
  float u, v;
  uint32_t colour;
  float x, y, z;
};

bool Texture_DrawSimple(int texture, float x, float y);
bool TPE_DrawSimple(TexturePageEntry* entry, float x, float y);
bool Texture_DrawExt(int texture, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha);
bool TPE_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                 float angle, uint32_t colour, float alpha);
bool Texture_DrawPart(int texture, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, float angle, uint32_t colour, float alpha);
// The part rectangle in frame coordinates, clipped to the trimmed image.
bool TPE_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                  float xScale, float yScale, float angle, uint32_t colour, float alpha);
bool Texture_DrawGeneral(int texture, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
bool TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha);
// The entry's source rectangle onto four corners (top-left, top-right, bottom-right, bottom-left).
bool TPE_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, uint32_t colour, float alpha);
// Repeated over an area in room coordinates; tiles are whole units (the scaled size truncated).
bool Texture_DrawTiled(int texture, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool tileH, bool tileV, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                       uint32_t colour, float alpha);
// Whether a tiled draw of cols x rows frames is dropped. Every vertex of a frame stays in the
// batcher's buffers until the frame ends, so a scale just above a draw's cut-off over a wide view
// (16 pixels at 0.0001: a billion tiles) would take more memory, or time, than the machine has. Past
// four million tiles, more than one per pixel of any window, the tiles are too small to show
// anything.
inline bool Draw_TooManyTiles(double cols, double rows) { return !(cols * rows <= double(1 << 22)); }
// The entry's frame repeated over the cull rectangle.
bool TPE_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                   float yScale, bool tileH, bool tileV, uint32_t colour, float alpha);
// One quad exactly as given (corners top-left, top-right, bottom-right, bottom-left).
void Quad_AddCorners(GPUTexture* texture, const float x[4], const float y[4], float uLeft, float vTop, float uRight,
                     float vBottom, const uint32_t colours[4]);

// Whether drawing goes through an axis-aligned view (no camera, or a camera without rotation or
// perspective): the camera module answers; without it, true.
void TPE_SetAxisAlignedViewQuery(bool (*query)());
