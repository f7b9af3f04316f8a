// Drawing one tessellated vector shape (VectorData.h) through the vertex batcher: part vertices
// through the world matrix, colours through the draw colour and the colour transform, anti-alias
// fringes from the fringe edges, fills solid, per vertex or textured (gradient ramps, page entries,
// bitmaps). Main thread only: the working tables are shared.
#pragma once
#include <cstdint>

class CSprite;
struct GPUTexture;
struct Matrix4x4;
struct VectorShape;

struct VectorRenderParams {
  const Matrix4x4* world = nullptr;          // shape units -> drawing space (row vectors)
  float fringeScale = 1;                     // shape units of a fringe offset of length 1
  bool fringes = false;
  bool textured = false;                     // a shader is set: colour geometry carries (pageU, pageV)
  const Matrix4x4* gradientSpace = nullptr;  // gradient coordinates -> ramp texture
  int32_t v1[4] = {255, 255, 255, 255};      // draw colour R, G, B and alpha byte
  int32_t v2[4] = {255, 255, 255, 0};        // the same with alpha 0 (outer fringe)
  const int32_t* a = nullptr;                // colour terms, R, G, B, A: multiply
  const int32_t* b = nullptr;                // add (inside)
  const int32_t* c = nullptr;                // add (outer fringe)
  GPUTexture* page = nullptr;
  float pageU = 0, pageV = 0;
};

// The number of triangles handed to the batcher (fills, lines and two per fringe edge).
int32_t VectorShape_Render(const CSprite* sprite, const VectorShape& shape, const VectorRenderParams& p);

// Runs handed to the batcher stay within its vertex limit: whole triangles, whole fringe quads.
constexpr uint32_t kVectorTriangleRun = 5461;
constexpr uint32_t kVectorFringeRun = 2730;
constexpr uint32_t kVectorMaxVertices = 65536;
