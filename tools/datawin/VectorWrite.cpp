// Encoders of SWF and SVG vector data; see VectorWrite.h.
#include "tools/datawin/VectorWrite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "tools/datawin/ByteBuffer.h"

namespace kztools {

namespace {

// Outward fringe lists of one triangle list: boundary edges keep the winding of their triangle, so
// the outside lies on the same side of every edge; each vertex gets the mitred sum of its edges'
// outward normals (length 1 across each edge), clamped for sharp corners.
void Fringes(const std::vector<float>& v, const std::vector<uint16_t>& tris, std::vector<uint16_t>& edges,
             std::vector<float>& offsets) {
  // Counts how many triangles use each edge, keyed with the smaller index first so that both
  // directions land on one entry. Two triangles 0 1 2 and 2 1 3 give edge {1, 2} a count of 2,
  // which makes it interior, and every other edge a count of 1.
  std::map<std::pair<uint16_t, uint16_t>, int> uses;
  for (size_t t = 0; t + 2 < tris.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      uint16_t a = tris[t + size_t(k)], b = tris[t + size_t((k + 1) % 3)];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  const size_t n = v.size() / 2;
  // The offsets are rebuilt from zero, one pair per vertex, while edges is only appended to, so a
  // second run on the same lists would repeat its edges.
  offsets.assign(n * 2, 0.f);
  std::vector<float> nx(n, 0), ny(n, 0);
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    // Signed area tells which side of an edge is outside.
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = &v[size_t(tris[t + size_t(k)]) * 2];
    const float area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
    // A flat triangle has no outside and adds neither edge nor normal. Its edges were still
    // counted above, so one it shares with another triangle is not a boundary.
    if (area == 0) continue;
    for (int k = 0; k < 3; ++k) {
      uint16_t a = tris[t + size_t(k)], b = tris[t + size_t((k + 1) % 3)];
      if (uses[{std::min(a, b), std::max(a, b)}] != 1) continue;
      edges.push_back(a);
      edges.push_back(b);
      float ex = v[size_t(b) * 2] - v[size_t(a) * 2], ey = v[size_t(b) * 2 + 1] - v[size_t(a) * 2 + 1];
      const float len = std::sqrt(ex * ex + ey * ey);
      if (len == 0) continue;
      // Right-hand normal for a counter-clockwise (positive area, y down) triangle points outside.
      float ox = ey / len, oy = -ex / len;
      // With corners (0,0), (1,0), (0,1) the area is 1 and the first edge gets the normal (0,-1),
      // away from the third corner. The opposite winding gives a negative area and mirrored
      // normals, hence the flip.
      if (area < 0) ox = -ox, oy = -oy;
      for (uint16_t i : {a, b}) nx[i] += ox, ny[i] += oy;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const float l2 = nx[i] * nx[i] + ny[i] * ny[i];
    // Vertices without a boundary edge, or whose normals cancel out, keep a zero offset.
    if (l2 == 0) continue;
    // Sum of two unit normals n1 + n2, scaled so its projection on each is 1: s = 2 / |n1 + n2|^2.
    const float s = std::min(2.f / l2, 4.f);
    // At a right-angled corner with normals (1,0) and (0,1), l2 is 2 and s is 1, so the offset is
    // (1,1). On a straight run the two normals are equal, l2 is 4 and s is 0.5, which restores the
    // unit normal. The cap of 4 takes over once l2 falls below 0.5.
    offsets[i * 2] = nx[i] * s;
    offsets[i * 2 + 1] = ny[i] * s;
  }
}

// Keeps b as minX, maxX, minY, maxY. The first point overwrites whatever b held, so a box starting
// at zeros is not stretched to the origin; with no points b stays untouched.
void Grow(float b[4], float x, float y, bool& any) {
  if (!any) {
    b[0] = b[1] = x, b[2] = b[3] = y;
    any = true;
    return;
  }
  b[0] = std::min(b[0], x), b[1] = std::max(b[1], x), b[2] = std::min(b[2], y), b[3] = std::max(b[3], y);
}

// Shape bounds in pixels.
void ShapeBounds(const SVectorShape& s, float b[4], bool& any) {
  // Stroke vertices count as well as fill vertices, so the box covers the outline where it reaches
  // past the fill.
  for (const auto& sub : s.subshapes)
    for (const auto& p : sub.parts) {
      for (size_t i = 0; i + 1 < p.vertices.size(); i += 2) Grow(b, p.vertices[i], p.vertices[i + 1], any);
      for (size_t i = 0; i + 1 < p.lineVertices.size(); i += 2) Grow(b, p.lineVertices[i], p.lineVertices[i + 1], any);
    }
}

// Only the translation is scaled by unit, since the other four terms are ratios and stay the same
// in any unit.
void Matrix9(CByteBuffer& out, const float m[6], float unit) {
  // a, c, tx, b, d, ty, then three unused words.
  for (float f : {m[0], m[2], m[4] * unit, m[1], m[3], m[5] * unit, 0.f, 0.f, 1.f}) out.F32(f);
}

void WriteShapeBody(CByteBuffer& out, const SVectorShape& s, uint32_t format, bool svg, float unit) {
  out.U32(static_cast<uint32_t>(s.subshapes.size()));
  for (const SVectorSubshape& sub : s.subshapes) {
    out.U32(static_cast<uint32_t>(sub.fills.size()));
    out.U32(static_cast<uint32_t>(sub.lineColours.size()));
    out.U32(static_cast<uint32_t>(sub.parts.size()));
    for (const SVectorFill& f : sub.fills) {
      // A fill of any other kind consists of this word alone.
      out.I32(f.kind);
      if (f.kind == 1) {
        out.U32(f.colour);
      } else if (f.kind == 2) {
        out.I32(f.gradientType);
        if (svg || format >= 8) out.I32(f.extra);
        // Fill matrices are already in file units, so their translation must not be scaled again.
        Matrix9(out, f.matrix, 1.f);
        out.U32(static_cast<uint32_t>(f.stops.size()));
        for (auto [r, c] : f.stops) {
          out.I32(r);
          out.U32(c);
        }
      } else if (f.kind == 3) {
        out.U32(f.flags);
        out.U32(f.bitmapId);
        Matrix9(out, f.matrix, 1.f);
      }
    }
    for (uint32_t c : sub.lineColours) out.U32(c);
    for (const SVectorPart& p : sub.parts) {
      // The header length depends on the format: 11 words add the fill fringe counts, 13 also the
      // stroke fringe counts. The lists written below follow the same tests, so fringes a format
      // has no room for are dropped.
      const uint32_t words = (svg || format >= 6) ? 13 : format >= 5 ? 11 : 9;
      const uint32_t h[13] = {0,
                              static_cast<uint32_t>(p.fill),
                              static_cast<uint32_t>(p.line),
                              static_cast<uint32_t>(p.vertices.size() / 2),
                              static_cast<uint32_t>(p.colours.size()),
                              0,
                              static_cast<uint32_t>(p.triangles.size() / 3),
                              static_cast<uint32_t>(p.lineVertices.size() / 2),
                              static_cast<uint32_t>(p.lineTriangles.size() / 3),
                              static_cast<uint32_t>(words >= 11 ? p.aaEdges.size() / 2 : 0),
                              static_cast<uint32_t>(words >= 11 ? p.aaVertices.size() / 2 : 0),
                              static_cast<uint32_t>(words >= 13 ? p.lineAAEdges.size() / 2 : 0),
                              static_cast<uint32_t>(words >= 13 ? p.lineAAVertices.size() / 2 : 0)};
      for (uint32_t i = 0; i < words; ++i) out.U32(h[i]);
      for (float f : p.vertices) out.F32(f * unit);
      for (uint32_t c : p.colours) out.U32(c);
      // Indices are held in 16 bits but each is written as a 32-bit word.
      for (uint16_t i : p.triangles) out.U32(i);
      for (float f : p.lineVertices) out.F32(f * unit);
      for (uint16_t i : p.lineTriangles) out.U32(i);
      if (words >= 11) {
        for (uint16_t i : p.aaEdges) out.U32(i);
        for (float f : p.aaVertices) out.F32(f);  // directions: the renderer sets their length
      }
      if (words >= 13) {
        for (uint16_t i : p.lineAAEdges) out.U32(i);
        for (float f : p.lineAAVertices) out.F32(f);
      }
    }
  }
}

}  // namespace

// Must run before encoding, because the encoders write the fringe lists as they find them and do
// not look at autoFringes.
void Vector_DeriveFringes(SVectorPart& part) {
  Fringes(part.vertices, part.triangles, part.aaEdges, part.aaVertices);
  Fringes(part.lineVertices, part.lineTriangles, part.lineAAEdges, part.lineAAVertices);
}

std::vector<uint8_t> Vector_EncodeSWF(SVectorDesc& d) {
  const float unit = 20.f;
  CByteBuffer out;
  if (d.format == 4) {
    out.I32(0);  // no JPEG tables, format 4
  } else {
    out.U32(0x80000000u);
    out.U32(d.format);
  }
  // Bitmaps and shapes share one dictionary, bitmaps first; placed objects refer to its positions.
  out.U32(static_cast<uint32_t>(d.bitmaps.size() + d.shapes.size()));
  for (const SVectorBitmap& b : d.bitmaps) {
    out.U32(2);
    out.U32(b.id);
    out.U32(b.format);
    out.I32(b.width);
    out.I32(b.height);
    // From format 8 on a bitmap carries only its page entry, with no sizes or pixel data.
    if (d.format >= 8) {
      out.I32(b.pageEntry);
      continue;
    }
    out.U32(static_cast<uint32_t>(b.data.size()));
    out.U32(static_cast<uint32_t>(b.alpha.size()));
    out.U32(static_cast<uint32_t>(b.palette.size()));
    out.Raw(b.data.data(), b.data.size());
    out.Raw(b.alpha.data(), b.alpha.size());
    out.Raw(b.palette.data(), b.palette.size());
    // The three byte arrays can have any length, so padding brings the next entry back to a word
    // boundary.
    out.Align(4);
  }
  std::vector<std::array<float, 4>> shapeBounds;
  for (size_t i = 0; i < d.shapes.size(); ++i) {
    const SVectorShape& s = d.shapes[i];
    std::array<float, 4> b{0, 0, 0, 0};
    bool any = false;
    ShapeBounds(s, b.data(), any);
    shapeBounds.push_back(b);
    out.U32(1);
    // A shape without an id gets 1000 plus its index.
    out.U32(s.id ? s.id : static_cast<uint32_t>(1000 + i));
    for (float f : b) out.F32(f * unit);
    WriteShapeBody(out, s, d.format, false, unit);
  }
  // Object and frame bounds: the placed shape's box through the object's matrix.
  std::vector<std::array<float, 4>> frameBounds;
  bool anyAll = false;
  for (const auto& frame : d.frames) {
    std::array<float, 4> fb{0, 0, 0, 0};
    bool any = false;
    for (const SVectorObject& o : frame) {
      // This check also covers the writing loop below, which indexes shapeBounds without testing
      // again.
      if (o.shape < 0 || static_cast<size_t>(o.shape) >= d.shapes.size()) throw CToolError("a placed object names no shape");
      const auto& sb = shapeBounds[static_cast<size_t>(o.shape)];
      // All four corners are needed because a matrix may rotate or skew. A box of x 0 to 10 and y
      // 0 to 4 under the matrix 0, 1, -1, 0 becomes x -4 to 0 and y 0 to 10.
      for (float x : {sb[0], sb[1]})
        for (float y : {sb[2], sb[3]}) {
          const float px = x * o.matrix[0] + y * o.matrix[2] + o.matrix[4];
          const float py = x * o.matrix[1] + y * o.matrix[3] + o.matrix[5];
          Grow(fb.data(), px, py, any);
          Grow(d.bounds, px, py, anyAll);
        }
    }
    frameBounds.push_back(fb);
  }
  out.U32(0);
  out.U32(static_cast<uint32_t>(d.frames.size()));
  // d.bounds stays in pixels for the caller and is scaled only on writing. It holds the union over
  // all frames, or its incoming values if nothing is placed.
  for (float f : d.bounds) out.F32(f * unit);
  out.U32(0);  // no masks: collision uses the box
  out.U32(0);
  out.U32(0);
  for (size_t fi = 0; fi < d.frames.size(); ++fi) {
    const auto& frame = d.frames[fi];
    out.U32(static_cast<uint32_t>(frame.size()));
    for (float f : frameBounds[fi]) out.F32(f * unit);
    for (const SVectorObject& o : frame) {
      out.U32(1);
      // Dictionary position: with 2 bitmaps, shape 1 is entry 3.
      out.U32(static_cast<uint32_t>(d.bitmaps.size() + static_cast<size_t>(o.shape)));
      out.I32(o.depth);
      out.I32(o.clipDepth);
      for (int k : {2, 1, 0, 3}) out.I32(o.mul[k]);  // stored blue, green, red, alpha
      for (int k : {2, 1, 0, 3}) out.I32(o.add[k]);
      const auto& sb = shapeBounds[static_cast<size_t>(o.shape)];
      // The shape's own box, before the matrix that follows is applied.
      for (float f : sb) out.F32(f * unit);
      Matrix9(out, o.matrix, unit);
    }
  }
  return std::move(out.Bytes());
}

std::vector<uint8_t> Vector_EncodeSVG(SVectorDesc& d) {
  if (d.shapes.size() != 1) throw CToolError("an SVG sprite holds exactly one shape");
  CByteBuffer out;
  bool any = false;
  // The first vertex replaces the old d.bounds; a shape without vertices leaves them as they were.
  ShapeBounds(d.shapes[0], d.bounds, any);
  out.U32(d.format);
  for (float f : d.bounds) out.F32(f);
  // The svg flag selects the 13-word part header and the extra gradient word whatever the format,
  // and a unit of 1 keeps coordinates in pixels.
  WriteShapeBody(out, d.shapes[0], d.format, true, 1.f);
  out.U32(0);
  out.U32(0);
  out.U32(0);
  return std::move(out.Bytes());
}

}  // namespace kztools
