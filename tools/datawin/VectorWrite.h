// Vector sprite data for the writer: a description in pixels (shapes made of triangle lists or
// convex polygons and strokes, their fills, bitmaps and a timeline of placed objects) encoded into
// the SWF form (SPRT type 1 bodies and ".kzs" files) or the SVG form (SPRT type 3 bodies).
//
// SWF data are stored in twentieths of a pixel; the encoder scales every coordinate, bound and
// matrix translation. Anti-alias fringes can be derived from the triangles: the edges used by one
// triangle only, and per vertex the mitred outward direction of its boundary edges.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kztools {

struct SVectorFill {
  int32_t kind = 1;       // 1 solid, 2 gradient, 3 bitmap, other: no fill
  uint32_t colour = 0;    // solid: 0xAABBGGRR
  int32_t gradientType = 0;
  int32_t extra = -1;     // gradient: texture-page entry of its ramp
  float matrix[6] = {1, 0, 0, 1, 0, 0};  // a, b, c, d, tx, ty (file units: x' = a x + c y + tx)
  std::vector<std::pair<int32_t, uint32_t>> stops;  // ratio, colour
  uint32_t flags = 0;
  uint32_t bitmapId = 0;
};

struct SVectorPart {
  int32_t fill = -1, line = -1;
  std::vector<float> vertices;  // pixels
  std::vector<uint32_t> colours;
  std::vector<uint16_t> triangles;
  std::vector<float> lineVertices;
  std::vector<uint16_t> lineTriangles;
  bool autoFringes = false;  // derive the aa lists from the triangles
  std::vector<uint16_t> aaEdges, lineAAEdges;
  std::vector<float> aaVertices, lineAAVertices;
};

struct SVectorSubshape {
  std::vector<SVectorFill> fills;
  std::vector<uint32_t> lineColours;
  std::vector<SVectorPart> parts;
};

struct SVectorShape {
  uint32_t id = 0;
  std::vector<SVectorSubshape> subshapes;
};

struct SVectorBitmap {
  uint32_t id = 0;
  uint32_t format = 6;  // 3 PNG file; 5 palette; 6, 7, 9 32-bit B, G, R, A
  int32_t width = 0, height = 0;
  int32_t pageEntry = -1;  // format-8 data: the texture-page entry
  std::vector<uint8_t> data, alpha, palette;
};

struct SVectorObject {
  int32_t shape = 0;  // index into the shapes
  int32_t depth = 1, clipDepth = 0;
  int32_t mul[4] = {256, 256, 256, 256}, add[4] = {0, 0, 0, 0};  // R, G, B, A
  float matrix[6] = {1, 0, 0, 1, 0, 0};  // pixels for the translation
};

struct SVectorDesc {
  bool svg = false;
  uint32_t format = 6;  // SWF: 4-9; SVG: the record's version word
  std::vector<SVectorBitmap> bitmaps;  // written before the shapes (dictionary indices 0 .. n - 1)
  std::vector<SVectorShape> shapes;
  std::vector<std::vector<SVectorObject>> frames;
  float bounds[4] = {0, 0, 0, 0};  // filled by the encoder: minX, maxX, minY, maxY in pixels
};

// Appends the fringe lists of the part's fill triangles and line triangles.
void Vector_DeriveFringes(SVectorPart& part);

// The SWF vector data (the whole of a ".kzs" file) and the SVG vector data after the record's
// version word and entry list. Fills desc.bounds.
std::vector<uint8_t> Vector_EncodeSWF(SVectorDesc& desc);
std::vector<uint8_t> Vector_EncodeSVG(SVectorDesc& desc);

}  // namespace kztools
