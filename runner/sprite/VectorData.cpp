// Readers of SWF and SVG vector data; see VectorData.h.
#include "runner/sprite/VectorData.h"

#include <algorithm>
#include <cstring>

namespace {

// A bounds-checked little-endian word reader. Once a read fails every later read fails too and
// returns 0, so a parse runs to its end and is judged once.
class CVectorCursor {
 public:
  // A null pointer counts as zero bytes, so the first read fails in the usual way and the pointer
  // is not dereferenced.
  CVectorCursor(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
  bool ok() const { return m_ok; }
  size_t Left() const { return m_ok ? m_size - m_pos : 0; }
  // Whether `count` elements of `words` words each fit what is left (no overflow).
  bool Fits(uint64_t count, uint64_t words) {
    // Dividing what is left, instead of multiplying count by words, is what rules out overflow.
    // With 100 bytes left and 3 words per element, 100 / 4 / 3 gives 8, so a count of 9 fails. The
    // readers call this before they resize a list, which keeps a corrupt count from asking for
    // memory out of proportion to the data.
    if (m_ok && count <= Left() / 4 / std::max<uint64_t>(words, 1)) return true;
    Fail("a list is longer than the data");
    return false;
  }
  uint32_t U32() {
    // m_pos moves forward only after a check against m_size, so this subtraction cannot wrap.
    if (!m_ok || m_size - m_pos < 4) {
      Fail("the data end in the middle of a record");
      return 0;
    }
    uint32_t v;
    // Copied byte by byte because the caller's buffer need not be aligned for a uint32_t.
    std::memcpy(&v, m_data + m_pos, 4);
    m_pos += 4;
    return v;
  }
  int32_t I32() { return int32_t(U32()); }
  float F32() {
    const uint32_t w = U32();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  bool Bytes(uint64_t n, std::vector<uint8_t>* out) {
    if (!m_ok || n > m_size - m_pos) {
      Fail("a byte block is longer than the data");
      return false;
    }
    if (out) out->assign(m_data + m_pos, m_data + m_pos + n);
    m_pos += size_t(n);
    return true;
  }
  // The next word starts at the next multiple of 4 from the start of the data.
  void Pad() {
    if (!m_ok) return;
    // Rounds up to a multiple of 4: position 5 becomes 8, and 8 stays 8.
    const size_t p = (m_pos + 3) & ~size_t(3);
    if (p > m_size) Fail("the data end in the middle of a record");
    else m_pos = p;
  }
  void Fail(const char* why) {
    // Keeps the first reason, since later failures merely follow from it.
    if (m_ok) m_error = why;
    m_ok = false;
  }
  const std::string& Error() const { return m_error; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
  std::string m_error;
};

// Nine stored floats m00, m10, m30, m01, m11, m31 (and three unused) into a 4 x 4 identity.
void ReadMatrix(CVectorCursor& c, float m[16]) {
  // All nine words are consumed, although the last three go unused, because the next field starts
  // after them.
  float v[9];
  for (float& f : v) f = c.F32();
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(m, kIdentity, sizeof(kIdentity));
  // The translation lands in m[12] and m[13], so a point maps as x * m[0] + y * m[4] + m[12],
  // which is how the renderer applies it.
  m[0] = v[0], m[4] = v[1], m[12] = v[2];
  m[1] = v[3], m[5] = v[4], m[13] = v[5];
}

// Here count is in x, y pairs, so the list ends up with twice as many floats.
bool ReadFloats(CVectorCursor& c, uint32_t count, std::vector<float>* out) {
  if (!c.Fits(count, 2)) return false;
  out->resize(size_t(count) * 2);
  for (float& f : *out) f = c.F32();
  return c.ok();
}

// Reads count groups of per indices. An index takes a whole word in the data, of which the low 16
// bits are kept.
bool ReadIndices(CVectorCursor& c, uint32_t count, uint32_t per, std::vector<uint16_t>* out) {
  if (!c.Fits(count, per)) return false;
  out->resize(size_t(count) * per);
  for (uint16_t& i : *out) i = uint16_t(c.U32() & 0xFFFF);
  return c.ok();
}

// Keeps the groups of `per` indices whose members are below `limitA` (and, with limitB, below it).
void DropBadGroups(std::vector<uint16_t>* list, uint32_t per, size_t limitA, size_t limitB = SIZE_MAX) {
  // Compacts in place: w is the write position and never passes r, so no group is overwritten
  // before it has been read. With per 2 and limit 3, the list 0 1 2 5 1 2 becomes 0 1 1 2, since 5
  // spoils the middle pair.
  size_t w = 0;
  for (size_t r = 0; r + per <= list->size(); r += per) {
    bool good = true;
    for (uint32_t k = 0; k < per; ++k) {
      const uint16_t i = (*list)[r + k];
      if (i >= limitA || i >= limitB) good = false;
    }
    if (!good) continue;
    for (uint32_t k = 0; k < per; ++k) (*list)[w + k] = (*list)[r + k];
    w += per;
  }
  list->resize(w);
}

bool ReadPart(CVectorCursor& c, uint32_t format, VectorPart* p) {
  uint32_t h[13] = {};
  // Older formats have shorter headers. The words not read stay 0, so the lists they count come
  // out empty: at format 5 the line fringe (h[11], h[12]) is missing, below it the fill fringe as
  // well.
  const int words = format >= 6 ? 13 : format >= 5 ? 11 : 9;
  for (int i = 0; i < words; ++i) h[i] = c.U32();
  if (!c.ok()) return false;
  p->h0 = h[0];
  p->fill = int32_t(h[1]);
  p->line = int32_t(h[2]);
  if (!ReadFloats(c, h[3], &p->vertices)) return false;
  if (!c.Fits(h[4], 1)) return false;
  p->vertexColours.resize(h[4]);
  for (uint32_t& v : p->vertexColours) v = c.U32();
  if (!ReadIndices(c, h[5], 2, &p->edges) || !ReadIndices(c, h[6], 3, &p->triangles) ||
      !ReadFloats(c, h[7], &p->lineVertices) || !ReadIndices(c, h[8], 3, &p->lineTriangles) ||
      !ReadIndices(c, h[9], 2, &p->aaEdges) || !ReadFloats(c, h[10], &p->aaVertices) ||
      !ReadIndices(c, h[11], 2, &p->lineAAEdges) || !ReadFloats(c, h[12], &p->lineAAVertices))
    return false;
  // Indices are trusted by the renderer: whatever names a missing vertex goes now.
  const size_t nv = p->vertices.size() / 2, nl = p->lineVertices.size() / 2;
  // The renderer reads one colour per vertex when this list is not empty, so a short list is
  // discarded whole. A gradient part without vertex colours is then drawn from its texture.
  if (p->vertexColours.size() < nv) p->vertexColours.clear();
  DropBadGroups(&p->edges, 2, nv);
  DropBadGroups(&p->triangles, 3, nv);
  DropBadGroups(&p->lineTriangles, 3, nl);
  // A fringe edge uses the same index for a vertex and for its offset, so it has to lie within
  // both lists.
  DropBadGroups(&p->aaEdges, 2, nv, p->aaVertices.size() / 2);
  DropBadGroups(&p->lineAAEdges, 2, nl, p->lineAAVertices.size() / 2);
  return true;
}

// A fill; `svg` selects the SVG form (the gradient always has its extra word).
bool ReadFill(CVectorCursor& c, uint32_t format, bool svg, VectorFill* f) {
  f->kind = c.I32();
  switch (f->kind) {
    case VECTOR_FILL_SOLID:
      f->colour = c.U32();
      break;
    case VECTOR_FILL_GRADIENT: {
      f->gradientType = c.I32();
      // The word is absent in older SWF data, where -1 stands for a ramp texture of the fill's
      // own.
      f->extra = (svg || format >= 8) ? c.I32() : -1;
      ReadMatrix(c, f->matrix);
      const uint32_t n = c.U32();
      if (!c.Fits(n, 2)) return false;
      f->ratios.resize(n);
      f->colours.resize(n);
      for (uint32_t i = 0; i < n; ++i) {
        f->ratios[i] = c.I32();
        f->colours[i] = c.U32();
      }
      break;
    }
    case VECTOR_FILL_BITMAP:
      f->flags = c.U32();
      f->bitmapId = c.U32();
      ReadMatrix(c, f->matrix);
      break;
    // An unknown kind takes no words beyond its kind, and the renderer draws nothing for it.
    default:
      break;
  }
  return c.ok();
}

bool ReadShapeBody(CVectorCursor& c, uint32_t format, bool svg, VectorShape* s) {
  const uint32_t count = c.U32();
  if (!c.Fits(count, 3)) return false;
  s->subshapes.resize(count);
  for (VectorSubshape& sub : s->subshapes) {
    const uint32_t fills = c.U32(), lines = c.U32(), parts = c.U32();
    // The sizes are the smallest each element can have: one word for a fill's kind or a line
    // colour, nine for the shortest part header. They bound the resizes below; the element readers
    // check the real lengths.
    if (!c.Fits(fills, 1) || !c.Fits(lines, 1) || !c.Fits(parts, 9)) return false;
    sub.fills.resize(fills);
    for (VectorFill& f : sub.fills)
      if (!ReadFill(c, format, svg, &f)) return false;
    sub.lineColours.resize(lines);
    for (uint32_t& l : sub.lineColours) l = c.U32();
    sub.parts.resize(parts);
    for (VectorPart& p : sub.parts)
      if (!ReadPart(c, format, &p)) return false;
  }
  return c.ok();
}

bool ReadMasks(CVectorCursor& c, VectorMasks* m) {
  const uint32_t count = c.U32();
  m->width = c.I32();
  m->height = c.I32();
  if (!c.Fits(count, 1)) return false;
  m->streams.resize(count);
  for (auto& s : m->streams) {
    const uint32_t n = c.U32();
    if (!c.Bytes(n, &s)) return false;
    // Streams have byte lengths, but the next length word is aligned.
    c.Pad();
  }
  return c.ok();
}

}  // namespace

// Reads in file order: JPEG tables, dictionary, timeline header, frames, masks. Most reads go
// unchecked on the spot because the cursor remembers a failure; the breaks just end loops early.
// After a false return *out may be partly filled.
bool Vector_ReadSWF(const uint8_t* data, size_t size, VectorSWFData* out, std::string* error) {
  *out = VectorSWFData();
  CVectorCursor c(data, size);
  const int32_t v = c.I32();
  uint32_t tables = uint32_t(v);
  // The top bit of the first word says that a format word follows; the other 31 bits are the table
  // length. 0x80000010 means 16 bytes of tables after the format word, while 0x00000010 means the
  // same length with the default format 4.
  if (v < 0) {
    tables = uint32_t(v) & 0x7FFFFFFFu;
    out->format = c.U32();
  }
  c.Bytes(tables, &out->jpegTables);
  c.Pad();
  const uint32_t itemCount = c.U32();
  if (c.Fits(itemCount, 2)) {
    out->items.resize(itemCount);
    for (VectorItem& item : out->items) {
      item.kind = c.I32();
      item.id = c.U32();
      if (item.kind == VECTOR_ITEM_SHAPE) {
        VectorShape& s = item.shape;
        s.minX = c.F32(), s.maxX = c.F32(), s.minY = c.F32(), s.maxY = c.F32();
        if (!ReadShapeBody(c, out->format, false, &s)) break;
      } else if (item.kind == VECTOR_ITEM_BITMAP) {
        VectorBitmap& b = item.bitmap;
        b.format = c.U32();
        b.width = c.I32();
        b.height = c.I32();
        if (out->format >= 8) {
          b.pageEntry = c.I32();
        } else {
          const uint32_t dl = c.U32(), al = c.U32(), pl = c.U32();
          // The three blocks lie back to back, with a single padding after the last.
          c.Bytes(dl, &b.data);
          c.Bytes(al, &b.alpha);
          c.Bytes(pl, &b.palette);
          c.Pad();
        }
      }
      if (!c.ok()) break;
    }
  }
  // A bitmap fill names its bitmap by id: the first earlier item with that id.
  for (size_t i = 0; c.ok() && i < out->items.size(); ++i) {
    for (VectorSubshape& sub : out->items[i].shape.subshapes)
      for (VectorFill& f : sub.fills) {
        if (f.kind != VECTOR_FILL_BITMAP) continue;
        // The search ends at the first matching id even if that item is not a bitmap; bitmapIndex
        // then stays -1 and the fill is not drawn.
        for (size_t j = 0; j < i; ++j)
          if (out->items[j].id == f.bitmapId) {
            if (out->items[j].kind == VECTOR_ITEM_BITMAP) f.bitmapIndex = int32_t(j);
            break;
          }
      }
  }
  out->timelineWord = c.U32();
  const uint32_t frames = c.U32();
  // The comma operator fixes the order of the reads, which has to follow the file: minX, maxX,
  // minY, maxY.
  out->minX = c.F32() * kVectorScale, out->maxX = c.F32() * kVectorScale;
  out->minY = c.F32() * kVectorScale, out->maxY = c.F32() * kVectorScale;
  // The mask header sits before the frames; the masks themselves after them.
  const uint32_t maskCount = c.U32();
  out->masks.width = c.I32();
  out->masks.height = c.I32();
  if (c.Fits(frames, 5)) {
    out->frames.resize(frames);
    for (VectorFrame& f : out->frames) {
      const uint32_t n = c.U32();
      f.minX = c.F32() * kVectorScale, f.maxX = c.F32() * kVectorScale;
      f.minY = c.F32() * kVectorScale, f.maxY = c.F32() * kVectorScale;
      // 25 words per object: the 16 copied to w, then the 9 of its matrix.
      if (!c.Fits(n, 25)) break;
      f.objects.resize(n);
      for (VectorPlacedObject& o : f.objects) {
        uint32_t w[16];
        for (uint32_t& x : w) x = c.U32();
        o.present = w[0] != 0;
        o.item = int32_t(w[1]);
        o.depth = int32_t(w[2]);
        o.clipDepth = int32_t(w[3]);
        // The first and third terms change places, so that index 0 is red and matches the lowest
        // byte of a packed colour: w[4] goes to a[2] and w[6] to a[0].
        const int32_t a[4] = {int32_t(w[6]), int32_t(w[5]), int32_t(w[4]), int32_t(w[7])};
        const int32_t b[4] = {int32_t(w[10]), int32_t(w[9]), int32_t(w[8]), int32_t(w[11])};
        std::memcpy(o.a, a, sizeof(a));
        std::memcpy(o.b, b, sizeof(b));
        // The outer fringe adds the same terms as the inside: it differs only through colour vector 2.
        std::memcpy(o.c, b, sizeof(b));
        float bounds[4];
        // These words hold float bits, so they are copied rather than converted.
        for (int k = 0; k < 4; ++k) std::memcpy(&bounds[k], &w[12 + k], 4);
        o.minX = bounds[0] * kVectorScale, o.maxX = bounds[1] * kVectorScale;
        o.minY = bounds[2] * kVectorScale, o.maxY = bounds[3] * kVectorScale;
        ReadMatrix(c, o.matrix);
        // An object naming no dictionary item is not drawn (nor used as a mask).
        if (o.item < 0 || size_t(o.item) >= out->items.size()) o.present = false;
      }
      if (!c.ok()) break;
    }
  }
  if (c.Fits(maskCount, 1)) {
    out->masks.streams.resize(maskCount);
    for (auto& s : out->masks.streams) {
      const uint32_t n = c.U32();
      if (!c.Bytes(n, &s)) break;
      c.Pad();
    }
  }
  if (!c.ok()) {
    if (error) *error = "SWF vector data: " + c.Error();
    return false;
  }
  return true;
}

bool Vector_ReadSVG(const uint8_t* data, size_t size, VectorSVGData* out, std::string* error) {
  *out = VectorSVGData();
  CVectorCursor c(data, size);
  c.U32();  // the format version again; not used
  VectorShape& s = out->shape;
  s.minX = c.F32(), s.maxX = c.F32(), s.minY = c.F32(), s.maxY = c.F32();
  // SVG data is read with the part layout of format 6, the full 13-word header. The masks come
  // straight after the shape, so they are read only if it parsed.
  if (ReadShapeBody(c, 6, true, &s)) ReadMasks(c, &out->masks);
  if (!c.ok()) {
    if (error) *error = "SVG vector data: " + c.Error();
    return false;
  }
  return true;
}

uint32_t VectorGradient_Sample(const VectorFill& g, int32_t t) {
  const size_t n = std::min(g.ratios.size(), g.colours.size());
  if (n == 0) return 0;
  t = std::clamp(t, 0, 255);
  // Before the first record its colour holds, and past the last one the last colour does, so the
  // blend below has a record on both sides.
  if (t < g.ratios[0]) return g.colours[0];
  size_t i = 1;
  while (i < n && g.ratios[i] < t) ++i;
  if (i >= n) return g.colours[n - 1];
  const int64_t r0 = g.ratios[i - 1], r1 = g.ratios[i];
  // The weight of the second colour, 0 to 256. Between ratios 0 and 255, t = 128 gives 128 * 256 /
  // 255 = 128, so a channel going from 0 to 255 yields 255 * 128 / 256 = 127. Two equal ratios
  // would divide by zero and take the first colour instead.
  const int64_t f = r1 == r0 ? 0 : std::clamp<int64_t>(((int64_t(t) - r0) * 256) / (r1 - r0), 0, 256);
  const uint32_t c0 = g.colours[i - 1], c1 = g.colours[i];
  uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) {
    const int64_t a = (c0 >> k) & 0xFF, b = (c1 >> k) & 0xFF;
    const int64_t v = std::clamp<int64_t>(b * f / 256 + a * (256 - f) / 256, 0, 255);
    out |= uint32_t(v) << k;
  }
  return out;
}

uint32_t Vector_TransformColour(uint32_t s, const int32_t v[4], const int32_t mul[4], const int32_t add[4]) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    // 256 stands for 1.0 in v and mul. A channel of 200 with v 256, mul 128 and add 50 stays 200,
    // is halved to 100 and ends at 150.
    const int32_t c = (int32_t((s >> (8 * k)) & 0xFF) * v[k]) >> 8;
    // In 64 bits: the terms may be anywhere in the int32 range, and so may their sum.
    const int32_t x = int32_t(std::clamp<int64_t>(((int64_t(mul[k]) * c) >> 8) + add[k], 0, 255));
    out |= uint32_t(x) << (8 * k);
  }
  return out;
}
