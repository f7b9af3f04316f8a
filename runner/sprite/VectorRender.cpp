// Vector shape rendering; see VectorRender.h.
#include "runner/sprite/VectorRender.h"

#include <algorithm>
#include <vector>

#include "runner/graphics/DrawState.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/room/Room_View.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/VectorData.h"

namespace {

// Position and colour only, 16 bytes, the size Emit passes for batches that are not wide.
struct VectorV16 {
  float x, y, z;
  uint32_t colour;
};

// Working tables, sized once: positions (x, y pairs) and colours of the part being drawn.
struct WorkTables {
  // One shared set, overwritten by each fill and each line, so a batch has to be emitted before
  // the next is prepared. The tables do not grow: vertex counts must be held to kVectorMaxVertices
  // before anything is written.
  std::vector<float> pos, fringePos;
  std::vector<uint32_t> inner, outer;
  WorkTables() : pos(kVectorMaxVertices * 2), fringePos(kVectorMaxVertices * 2), inner(kVectorMaxVertices), outer(kVectorMaxVertices) {}
};
WorkTables& Tables() {
  static WorkTables t;
  return t;
}

// Expects channels already clamped to 0 .. 255; anything larger or negative would spill into the
// neighbouring bytes.
uint32_t Pack(const int32_t c[4]) {
  return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// A colour made from a colour vector alone (textured fills): clamp(((mul * v) >> 8) + add).
uint32_t FromVector(const int32_t v[4], const int32_t mul[4], const int32_t add[4]) {
  int32_t out[4];
  // In 64 bits: terms from the data file may be anywhere in the int32 range, and so may their sum.
  for (int k = 0; k < 4; ++k)
    out[k] = int32_t(std::clamp<int64_t>(((int64_t(mul[k]) * v[k]) >> 8) + add[k], 0, 255));
  return Pack(out);
}

// Maps n points, stored as x, y pairs, through the 2D part of m; depth is added later by Put.
void Transform(const Matrix4x4& m, const float* in, size_t n, float* out) {
  const float* a = m.m;
  for (size_t k = 0; k < n; ++k) {
    const float x = in[2 * k], y = in[2 * k + 1];
    out[2 * k] = x * a[0] + y * a[4] + a[12];
    out[2 * k + 1] = x * a[1] + y * a[5] + a[13];
  }
}

// fringe[k] = pos[k] + linear part of m applied to (offset[k] * scale), for k < n.
void Fringe(const Matrix4x4& m, const float* pos, const float* offsets, size_t n, float scale, float* out) {
  // The translation is left out because pos already includes it and an offset is a direction, not
  // a point.
  const float* a = m.m;
  for (size_t k = 0; k < n; ++k) {
    const float x = offsets[2 * k] * scale, y = offsets[2 * k + 1] * scale;
    out[2 * k] = pos[2 * k] + x * a[0] + y * a[4];
    out[2 * k + 1] = pos[2 * k + 1] + x * a[1] + y * a[5];
  }
}

// What one list of triangles and fringe edges is drawn with.
struct Batch {
  GPUTexture* texture = nullptr;
  bool wide = false;            // 24-byte vertices with texture coordinates
  const Matrix4x4* texMatrix = nullptr;  // uv from the untransformed position; null: (pageU, pageV)
  float pageU = 0, pageV = 0;
  const float* local = nullptr;    // untransformed positions
  const float* offsets = nullptr;  // fringe offsets (untransformed)
  float fringeScale = 1;
  const float* pos = nullptr;
  const float* fringePos = nullptr;
  const uint32_t* inner = nullptr;  // per vertex, or one colour when perVertex is false
  const uint32_t* outer = nullptr;
  bool perVertex = false;
};

// Writes vertex k (inside, or the outer fringe vertex) into the run.
inline void Put(const Batch& b, uint16_t k, bool outside, float z, void* out, uint32_t i) {
  const float* p = outside ? b.fringePos : b.pos;
  // With a single colour it sits at index 0, whatever the vertex.
  const uint32_t colour = (outside ? b.outer : b.inner)[b.perVertex ? k : 0];
  if (!b.wide) {
    static_cast<VectorV16*>(out)[i] = VectorV16{p[2 * k], p[2 * k + 1], z, colour};
    return;
  }
  float u = b.pageU, v = b.pageV;
  if (b.texMatrix) {
    float x = b.local[2 * k], y = b.local[2 * k + 1];
    // The outer vertex is moved in untransformed space by the same scaled offset that Fringe used,
    // so the texture runs on across the fringe instead of repeating the edge's coordinate.
    if (outside) x += b.offsets[2 * k] * b.fringeScale, y += b.offsets[2 * k + 1] * b.fringeScale;
    const float* m = b.texMatrix->m;
    u = x * m[0] + y * m[4] + m[12];
    v = x * m[1] + y * m[5] + m[13];
  }
  static_cast<VertexPosColourTex*>(out)[i] = VertexPosColourTex{u, v, colour, p[2 * k], p[2 * k + 1], z};
}

// Fringe quads (when edges are given) and then the triangles; returns the triangles drawn.
int32_t Emit(const Batch& b, const std::vector<uint16_t>* edges, const std::vector<uint16_t>& tris) {
  const float z = g_GraphicsDrawDepth;
  const uint32_t format = b.wide ? 24 : 16;
  int32_t drawn = 0;
  if (edges) {
    const size_t n = edges->size() / 2;
    for (size_t first = 0; first < n; first += kVectorFringeRun) {
      const uint32_t run = uint32_t(std::min<size_t>(n - first, kVectorFringeRun));
      void* out = VertexBuilder_Alloc(PR_TRIANGLELIST, b.texture, format, run * 6);
      if (!out) return drawn;
      uint32_t i = 0;
      for (size_t e = first; e < first + run; ++e) {
        const uint16_t a = (*edges)[2 * e], c = (*edges)[2 * e + 1];
        // Each edge a-c becomes a quad of two triangles: inner a, inner c, outer a, then outer a,
        // inner c, outer c. The colour blends from the inner to the outer one across it.
        Put(b, a, false, z, out, i++);
        Put(b, c, false, z, out, i++);
        Put(b, a, true, z, out, i++);
        Put(b, a, true, z, out, i++);
        Put(b, c, false, z, out, i++);
        Put(b, c, true, z, out, i++);
      }
      drawn += int32_t(run) * 2;
    }
  }
  const size_t nt = tris.size() / 3;
  for (size_t first = 0; first < nt; first += kVectorTriangleRun) {
    const uint32_t run = uint32_t(std::min<size_t>(nt - first, kVectorTriangleRun));
    void* out = VertexBuilder_Alloc(PR_TRIANGLELIST, b.texture, format, run * 3);
    if (!out) return drawn;
    for (uint32_t i = 0; i < run * 3; ++i) Put(b, tris[first * 3 + i], false, z, out, i);
    drawn += int32_t(run);
  }
  return drawn;
}

// The page record of a sprite entry, or null.
bool EntryPage(const CSprite* s, int32_t e, const TexturePageEntry** entry, TextureRecord** record) {
  // Entry numbers come from the data file, so both the range and the slot are checked before use.
  if (e < 0 || size_t(e) >= s->entries.size() || !s->entries[size_t(e)]) return false;
  *entry = s->entries[size_t(e)];
  *record = Texture_Resolve((*entry)->page, false, false, false, true);
  // The texel sizes must be positive because callers take their reciprocals.
  return *record && (*record)->texture && (*record)->texelWidth > 0 && (*record)->texelHeight > 0;
}

Matrix4x4 Scale(float sx, float sy) {
  Matrix4x4 m;
  Matrix_Identity(&m);
  m.m[0] = sx, m.m[5] = sy;
  return m;
}
Matrix4x4 Translate(float x, float y) {
  Matrix4x4 m;
  Matrix_Identity(&m);
  m.m[12] = x, m.m[13] = y;
  return m;
}
Matrix4x4 Mul(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out;
  Matrix_Multiply(&out, &a, &b);
  return out;
}

// Wrapping for both axes of sampler 0. TexturedFill sets it before Emit allocates the vertices
// that depend on it.
void SetAddress(uint32_t value) {
  g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, value);
  g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, value);
}

// None leaves out this part's fill but still lets its lines be drawn. SkipSubshape ends the loop
// over parts, so this part's lines and all later parts of the subshape are left out too.
enum class FillResult { Drawn, None, SkipSubshape };

// A textured fill's texture, matrix and sampler addressing.
FillResult TexturedFill(const CSprite* s, const VectorFill& f, const VectorRenderParams& p, GPUTexture** texture,
                        Matrix4x4* texMatrix) {
  Matrix4x4 fill;
  for (int k = 0; k < 16; ++k) fill.m[k] = f.matrix[k];
  Matrix4x4 gradientSpace;
  if (p.gradientSpace) gradientSpace = *p.gradientSpace;
  else Matrix_Identity(&gradientSpace);
  const TexturePageEntry* e = nullptr;
  TextureRecord* r = nullptr;
  if (f.kind == VECTOR_FILL_GRADIENT) {
    if (f.extra < 0) {
      // The sprite has made no ramp for this fill, so there is nothing to sample.
      if (f.rampTexture < 0) return FillResult::None;
      TextureRecord* ramp = Texture_Resolve(f.rampTexture, false, false, false, true);
      if (!ramp || !ramp->texture) return FillResult::None;
      *texture = ramp->texture;
      *texMatrix = Mul(fill, gradientSpace);
    } else {
      if (!EntryPage(s, f.extra, &e, &r)) return FillResult::SkipSubshape;
      // The reciprocal of a texel size is the page size in texels. For an entry 64 wide at x 128
      // on a page 1024 wide, the scale is 63 / 1024 and the offset 128 / 1024, so gradient
      // positions 0 to 1 run from texel 128 to 191.
      const float gw = 1.f / r->texelWidth, gh = 1.f / r->texelHeight;
      *texture = r->texture;
      *texMatrix = Mul(Mul(Mul(fill, gradientSpace), Scale((e->srcW - 1) / gw, (e->srcH - 1) / gh)),
                       Translate(e->srcX / gw, e->srcY / gh));
    }
    // Gradients use address value 1, the same value as a bitmap's clamp flag, so positions outside
    // the ramp do not wrap round to its other end.
    SetAddress(1);
    return FillResult::Drawn;
  }
  // A bitmap fill.
  if (f.bitmapIndex < 0 || !s->vectorSWF || size_t(f.bitmapIndex) >= s->vectorSWF->items.size())
    return FillResult::None;
  const VectorBitmap& bm = s->vectorSWF->items[size_t(f.bitmapIndex)].bitmap;
  if (bm.pageEntry >= 0) {
    if (!EntryPage(s, bm.pageEntry, &e, &r)) return FillResult::SkipSubshape;
    const float gw = 1.f / r->texelWidth, gh = 1.f / r->texelHeight;
    // Zero or negative sizes become 1, as they are used as divisors below. The frame size may
    // differ from the stored size: with a frame 100 wide stored as 50 texels at x 20 on a page
    // 1000 wide, the shift is 20 * 100 / 50 = 40 and the scale 50 / 100 / 1000 = 0.0005, so
    // position 0 gives 0.02, which is 20 / 1000.
    const float fw = e->frameW > 0 ? e->frameW : 1, fh = e->frameH > 0 ? e->frameH : 1;
    const float sw = e->srcW > 0 ? e->srcW : 1, sh = e->srcH > 0 ? e->srcH : 1;
    *texture = r->texture;
    *texMatrix = Mul(Mul(fill, Translate(e->srcX * fw / sw, e->srcY * fh / sh)), Scale(sw / fw / gw, sh / fh / gh));
    // Bit 1 is masked out of the address value: flags 3 give 1 and flags 2 give 0.
    SetAddress(f.flags & ~2u);
    return FillResult::Drawn;
  }
  if (bm.texture < 0) return FillResult::None;
  r = Texture_Resolve(bm.texture, false, false, false, true);
  if (!r || !r->texture || r->texelWidth <= 0 || r->texelHeight <= 0) return FillResult::None;
  *texture = r->texture;
  *texMatrix = Mul(fill, Scale(r->texelWidth, r->texelHeight));
  SetAddress((f.flags & ~2u) != 0 ? 1 : 0);
  return FillResult::Drawn;
}

}  // namespace

// Draws the parts in order, for each one the fill and then the line, and returns the number of
// triangles emitted, fringes included. p.world must be set; a null a, b or c means no colour
// change from that term.
int32_t VectorShape_Render(const CSprite* sprite, const VectorShape& shape, const VectorRenderParams& p) {
  // Colour terms are fixed point with 8 fractional bits, so 256 multiplies by one.
  static const int32_t kOne[4] = {256, 256, 256, 256}, kZero[4] = {0, 0, 0, 0};
  const int32_t* A = p.a ? p.a : kOne;
  const int32_t* B = p.b ? p.b : kZero;
  const int32_t* C = p.c ? p.c : kZero;
  WorkTables& t = Tables();
  GPUTexture* plain = p.textured ? p.page : Graphics_GetShapeTexture();
  int32_t drawn = 0;
  for (const VectorSubshape& sub : shape.subshapes) {
    for (const VectorPart& part : sub.parts) {
      const size_t nv = part.vertices.size() / 2;
      if (part.fill >= 0 && !part.triangles.empty()) {
        if (nv > kVectorMaxVertices) {
          KZ_DEBUG_PRINTF("SWF/Vector subshape has too many verts!!\n");
          // Moves on to the next part, so this part's line is not drawn either.
          continue;
        }
        // An offset without a vertex has nothing to be added to. ReadPart drops edges beyond
        // either list, so those left index below na and do not meet stale entries from an earlier
        // part.
        const size_t na = std::min(part.aaVertices.size() / 2, nv);
        const bool fringe = p.fringes && !part.aaVertices.empty();
        if (fringe && part.aaVertices.size() / 2 > kVectorMaxVertices) {
          KZ_DEBUG_PRINTF("SWF/Vector subshape has too many aa verts!!\n");
          continue;
        }
        Transform(*p.world, part.vertices.data(), nv, t.pos.data());
        if (fringe) Fringe(*p.world, t.pos.data(), part.aaVertices.data(), na, p.fringeScale, t.fringePos.data());
        // A fill number beyond the list gives null, which draws no fill but still reaches the line
        // below.
        const VectorFill* f = size_t(part.fill) < sub.fills.size() ? &sub.fills[size_t(part.fill)] : nullptr;
        Batch b;
        b.pos = t.pos.data();
        b.fringePos = t.fringePos.data();
        b.inner = t.inner.data();
        b.outer = t.outer.data();
        b.local = part.vertices.data();
        b.offsets = part.aaVertices.data();
        b.fringeScale = p.fringeScale;
        bool draw = true;
        Matrix4x4 texMatrix;
        // The inside uses vector v1 with B, the outer fringe v2 with C; a v2 with zero alpha
        // therefore fades the edge out, as long as C adds none.
        if (f && f->kind == VECTOR_FILL_SOLID) {
          t.inner[0] = Vector_TransformColour(f->colour, p.v1, A, B);
          t.outer[0] = Vector_TransformColour(f->colour, p.v2, A, C);
        } else if (f && f->kind == VECTOR_FILL_GRADIENT && !part.vertexColours.empty()) {
          b.perVertex = true;
          // ReadPart clears a colour list shorter than the vertices, so index k is valid for all
          // nv.
          for (size_t k = 0; k < nv; ++k) {
            t.inner[k] = Vector_TransformColour(part.vertexColours[k], p.v1, A, B);
            if (fringe) t.outer[k] = Vector_TransformColour(part.vertexColours[k], p.v2, A, C);
          }
        } else if (f && (f->kind == VECTOR_FILL_GRADIENT || f->kind == VECTOR_FILL_BITMAP)) {
          const FillResult r = TexturedFill(sprite, *f, p, &b.texture, &texMatrix);
          if (r == FillResult::SkipSubshape) break;
          draw = r == FillResult::Drawn;
          b.wide = true;
          // A texture matrix also marks the batch as having its own texture, which keeps the plain
          // one from replacing it below.
          b.texMatrix = &texMatrix;
          t.inner[0] = FromVector(p.v1, A, B);
          t.outer[0] = FromVector(p.v2, A, C);
        } else {
          draw = false;
        }
        if (draw) {
          if (!b.texMatrix) {
            b.texture = plain;
            b.wide = p.textured;
            // In textured mode all vertices share this one page coordinate, so the fill colour
            // comes from the vertices alone.
            b.pageU = p.pageU, b.pageV = p.pageV;
          }
          drawn += Emit(b, fringe ? &part.aaEdges : nullptr, part.triangles);
        }
      }
      if (part.line >= 0 && !part.lineTriangles.empty() && size_t(part.line) < sub.lineColours.size()) {
        const size_t nl = std::min<size_t>(part.lineVertices.size() / 2, kVectorMaxVertices);
        const bool fringe = p.fringes && !part.lineAAVertices.empty();
        const size_t na = std::min(part.lineAAVertices.size() / 2, nl);
        // The fill has been emitted by now, so its working tables can be reused for the line.
        Transform(*p.world, part.lineVertices.data(), nl, t.pos.data());
        if (fringe) Fringe(*p.world, t.pos.data(), part.lineAAVertices.data(), na, p.fringeScale, t.fringePos.data());
        const uint32_t colour = sub.lineColours[size_t(part.line)];
        t.inner[0] = Vector_TransformColour(colour, p.v1, A, B);
        t.outer[0] = Vector_TransformColour(colour, p.v2, A, C);
        // local and offsets stay null here: without a texture matrix Put does not read them.
        Batch b;
        b.pos = t.pos.data();
        b.fringePos = t.fringePos.data();
        b.inner = t.inner.data();
        b.outer = t.outer.data();
        b.texture = plain;
        b.wide = p.textured;
        b.pageU = p.pageU, b.pageV = p.pageV;
        drawn += Emit(b, fringe ? &part.lineAAEdges : nullptr, part.lineTriangles);
      }
    }
  }
  return drawn;
}
