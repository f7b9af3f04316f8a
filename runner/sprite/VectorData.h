// Vector artwork of SWF sprites (type 1: a dictionary of shapes and bitmaps and a timeline of
// frames placing them) and SVG sprites (type 3: one shape), stored already tessellated into
// triangles, with anti-alias fringes as edge lists plus per-vertex offset directions.
//
// The readers here only parse and validate: they touch no texture or device, so they run anywhere
// (fuzz targets included). Everything they read is checked against the block; an item whose
// indices do not fit its own lists is dropped (a triangle or edge naming a vertex beyond the list,
// vertex colours fewer than the vertices, a placed object naming no dictionary item), so the
// renderer may index the lists without further checks.
//
// SWF coordinates are in twentieths of a pixel (kVectorScale converts); SVG coordinates are pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr float kVectorScale = 0.05f;

enum VectorItemKind : int32_t { VECTOR_ITEM_SHAPE = 1, VECTOR_ITEM_BITMAP = 2 };
enum VectorFillKind : int32_t { VECTOR_FILL_SOLID = 1, VECTOR_FILL_GRADIENT = 2, VECTOR_FILL_BITMAP = 3 };

struct VectorFill {
  int32_t kind = 0;
  uint32_t colour = 0;        // solid: R | G << 8 | B << 16 | A << 24
  int32_t gradientType = 0;   // 0 linear, 1 radial
  int32_t extra = -1;         // gradient: texture-page entry of its ramp (-1: a ramp texture of its own)
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<int32_t> ratios;    // gradient records: ratio 0-255 and colour
  std::vector<uint32_t> colours;
  int32_t rampTexture = -1;   // made by the sprite at load
  uint32_t flags = 0;         // bitmap: bit 0 clamp (else repeat)
  uint32_t bitmapId = 0;
  int32_t bitmapIndex = -1;   // dictionary index of the bitmap item, -1 when none
};

// One drawable piece of a subshape. Element counts: vertices / 2 vertices, triangles / 3, edge
// lists / 2. Every index names an existing vertex of its list, and an aa edge also names an
// existing fringe offset; vertexColours is empty or covers every vertex.
struct VectorPart {
  uint32_t h0 = 0;
  int32_t fill = -1, line = -1;
  std::vector<float> vertices;
  std::vector<uint32_t> vertexColours;
  std::vector<uint16_t> edges, triangles;
  std::vector<float> lineVertices;
  std::vector<uint16_t> lineTriangles;
  std::vector<uint16_t> aaEdges;
  std::vector<float> aaVertices;
  std::vector<uint16_t> lineAAEdges;
  std::vector<float> lineAAVertices;
};

struct VectorSubshape {
  std::vector<VectorPart> parts;
  std::vector<VectorFill> fills;
  std::vector<uint32_t> lineColours;
};

struct VectorShape {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  std::vector<VectorSubshape> subshapes;
};

// A bitmap of the dictionary. Before format 8 the file carries the encoded data, which the sprite
// decodes at load (and then drops); from format 8 on the pixels are a texture-page entry.
struct VectorBitmap {
  uint32_t format = 0;
  int32_t width = 0, height = 0;
  int32_t pageEntry = -1;
  int32_t texture = -1;
  std::vector<uint8_t> data, alpha, palette;
};

struct VectorItem {
  int32_t kind = 0;
  uint32_t id = 0;
  VectorShape shape;    // kind 1
  VectorBitmap bitmap;  // kind 2
};

struct VectorPlacedObject {
  bool present = false;
  int32_t item = 0;  // dictionary index
  int32_t depth = 0, clipDepth = 0;
  int32_t a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};  // per channel R, G, B, A
  float minX = 0, maxX = 0, minY = 0, maxY = 0;  // pixels
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct VectorFrame {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;  // pixels
  std::vector<VectorPlacedObject> objects;
};

struct VectorMasks {
  int32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> streams;  // run-length mask data, one per frame or one shared
};

struct VectorSWFData {
  uint32_t format = 4;
  std::vector<uint8_t> jpegTables;
  std::vector<VectorItem> items;
  uint32_t timelineWord = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;  // pixels
  std::vector<VectorFrame> frames;
  VectorMasks masks;
};

struct VectorSVGData {
  VectorShape shape;
  VectorMasks masks;
};

// Parse SWF vector data (the whole of a ".kzs" file, or the tail of an SPRT record). False with a
// reason in *error when the block is cut short or a count cannot fit it; invalid items inside a
// block that reads to the end are dropped as described above.
bool Vector_ReadSWF(const uint8_t* data, size_t size, VectorSWFData* out, std::string* error);
bool Vector_ReadSVG(const uint8_t* data, size_t size, VectorSVGData* out, std::string* error);

// A gradient's colour at t (clamped to 0 .. 255) from its records; 0 without records.
uint32_t VectorGradient_Sample(const VectorFill& gradient, int32_t t);

// The colour of a source colour through a colour vector and (multiply, add) terms: per channel
// c = (s * v) >> 8, then clamp(((mul * c) >> 8) + add, 0, 255).
uint32_t Vector_TransformColour(uint32_t source, const int32_t vector[4], const int32_t mul[4], const int32_t add[4]);
