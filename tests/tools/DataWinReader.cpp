/*
 * Parses a FORM data file held in memory into plain structs, and makes copies of its bytes with
 * function and variable references filled in. The File constructor walks the chunk headers once
 * and builds a map by tag; each reader then fetches its chunk and follows absolute file offsets
 * from there to records, names and nested lists. The version byte in GEN8 picks between record
 * layouts, so that chunk is needed by readers that branch on version. Malformed input throws as
 * soon as it is noticed. The resolve functions build on ReadFunc and ReadVari: those give the head
 * and length of each reference chain, and the chain is then walked through the code bytes.
 */
#include "tools/DataWinReader.h"

#include <cstring>

namespace kzread {

namespace {
// Format errors leave as std::runtime_error, so a reader's partly built result is dropped and the
// caller never sees it.
[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error(what); }
}  // namespace

// The length test comes first because the tag compare and U32(4) need eight bytes to be there.
File::File(std::vector<uint8_t> bytes) : m_b(std::move(bytes)) {
  if (m_b.size() < 8 || std::memcmp(m_b.data(), "FORM", 4) != 0) Bad("not a FORM file");
  // The stored size leaves out the eight bytes of the FORM header itself: a file of 108 bytes must
  // state 100.
  if (U32(4) + 8ull != m_b.size()) Bad("FORM size does not match the file");
  uint32_t p = 8;
  while (p < m_b.size()) {
    if (p + 8 > m_b.size()) Bad("chunk header past the end");
    std::string tag(reinterpret_cast<const char*>(&m_b[p]), 4);
    uint32_t size = U32(p + 4);
    // 8ull makes the sum 64-bit, so a huge size cannot wrap round and pass as a small one.
    if (p + 8ull + size > m_b.size()) Bad("chunk " + tag + " runs past the end");
    if (m_chunks.count(tag)) Bad("chunk " + tag + " twice");
    m_chunks[tag] = {p + 8, size};
    m_order.push_back(tag);
    // Chunks lie back to back with no padding added here. As none may run past the end, the loop
    // finishes exactly at the file size.
    p += 8 + size;
  }
}

// Returns the position of the chunk's payload, after its tag and size. A missing chunk throws, so
// callers use the result without a test.
Chunk File::Get(const std::string& tag) const {
  auto it = m_chunks.find(tag);
  if (it == m_chunks.end()) Bad("no chunk " + tag);
  return it->second;
}

uint8_t File::U8(uint32_t p) const {
  if (p >= m_b.size()) Bad("read past the end");
  return m_b[p];
}
uint16_t File::U16(uint32_t p) const { return static_cast<uint16_t>(U8(p) | U8(p + 1) << 8); }
// Little-endian read. The check is done in 64 bits because p + 4 could wrap: 0xFFFFFFFD + 4 is 1
// in 32 bits and would pass.
uint32_t File::U32(uint32_t p) const {
  if (static_cast<uint64_t>(p) + 4 > m_b.size()) Bad("read past the end at " + std::to_string(p));
  // The top byte is cast before the shift since a promoted int would be shifted into its sign bit
  // for values of 0x80 and up.
  return m_b[p] | m_b[p + 1] << 8 | m_b[p + 2] << 16 | static_cast<uint32_t>(m_b[p + 3]) << 24;
}
// Copies the bits with memcpy, as reading a float through an integer pointer would break the
// aliasing rules.
float File::F32(uint32_t p) const {
  uint32_t u = U32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double File::F64(uint32_t p) const {
  uint64_t u = U64(p);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::string File::Name(uint32_t offset) const {
  if (offset == 0) return "<none>";
  if (offset < 4) Bad("name offset too small");
  uint32_t len = U32(offset - 4);
  if (static_cast<uint64_t>(offset) + len + 1 > m_b.size()) Bad("name runs past the end");
  if (m_b[offset + len] != 0) Bad("name not NUL-terminated at its length");
  return std::string(reinterpret_cast<const char*>(&m_b[offset]), len);
}

// Reads a count followed by that many words. The count is compared with the file size first, so a
// corrupt one is refused before the vector starts to grow.
std::vector<uint32_t> File::List(uint32_t p) const {
  uint32_t n = U32(p);
  if (n > m_b.size() / 4) Bad("list count too large");
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(U32(p + 4 + 4 * i));
  return out;
}

int File::Version() const { return U8(Get("GEN8").data + 1); }

Header ReadHeader(const File& f) {
  Chunk c = f.Get("GEN8");
  uint32_t b = c.data;
  Header h;
  h.release = f.U8(b);
  h.version = f.U8(b + 1);
  const int v = h.version;
  h.config = f.Name(f.U32(b + 8));
  h.lastInstance = f.U32(b + 12);
  h.lastTile = f.U32(b + 16);
  h.gameId = f.U32(b + 20);
  h.project = f.Name(f.U32(b + 40));
  if (v >= 8) {
    h.width = f.U32(b + 60);
    h.height = f.U32(b + 64);
    h.flags = f.U32(b + 68);
  }
  if (v >= 10) h.display = f.Name(f.U32(b + 100));
  // Before version 12 there is no such field, so all 64 bits are set.
  h.features = v >= 12 ? f.U64(b + 112) : ~0ull;
  // The room list starts later as versions add fields: at byte 44 before version 8, and at 128
  // from version 14 on.
  uint32_t pos = v < 8 ? 44 : v <= 9 ? 100 : v == 10 ? 104 : v == 11 ? 112 : v == 12 ? 120 : v == 13 ? 124 : 128;
  uint32_t n = f.U32(b + pos);
  for (uint32_t i = 0; i < n; ++i) h.roomOrder.push_back(f.U32(b + pos + 4 + 4 * i));
  // With the list at 128, its entries end at 132 + 4 * n, so this float sits 40 bytes after them
  // and moves with the room count.
  if (v >= 14) h.speed = f.F32(b + 172 + 4 * n);
  // The reads above are bounded only by the file; this check also keeps the room list inside its
  // own chunk.
  if (b + pos + 4 + 4 * n > c.data + c.size) Bad("room order past the header");
  return h;
}

Options ReadOptions(const File& f) {
  uint32_t b = f.Get("OPTN").data;
  Options o;
  o.marker = f.I32(b);
  o.version = f.I32(b + 4);
  o.flags = f.U64(b + 8);
  o.colour = f.U32(b + 20);
  int32_t n = f.I32(b + 60);
  // Constants are pairs of name offsets, eight bytes a pair. A zero or negative count gives none.
  for (int32_t i = 0; i < n; ++i) o.constants.push_back({f.Name(f.U32(b + 64 + 8 * i)), f.Name(f.U32(b + 68 + 8 * i))});
  return o;
}

std::vector<std::string> ReadStrings(const File& f) {
  std::vector<std::string> out;
  for (uint32_t off : f.List(f.Get("STRG").data)) {
    if (off % 4 != 0) Bad("misaligned string record");
    // The list points at the length word of each string, while Name wants the first character,
    // hence the 4.
    out.push_back(f.Name(off + 4));
  }
  return out;
}

std::vector<Script> ReadScripts(const File& f) {
  std::vector<Script> out;
  for (uint32_t off : f.List(f.Get("SCPT").data)) out.push_back({f.Name(f.U32(off)), f.U32(off + 4)});
  return out;
}

std::vector<int32_t> ReadGlob(const File& f) {
  std::vector<int32_t> out;
  // Here the list words are the values themselves, not offsets to records.
  for (uint32_t v : f.List(f.Get("GLOB").data)) out.push_back(static_cast<int32_t>(v));
  return out;
}

// An event record as the event loader reads it: {action count, action offsets...}; the code index
// is at byte 32 of the first action.
static int32_t EventCode(const File& f, uint32_t rec) {
  // With no actions the next word is not an action offset, so it must not be followed; -1 means no
  // code.
  if (f.U32(rec) == 0) return -1;
  return f.I32(f.U32(rec + 4) + 32);
}

// Results keep their position in the OBJT list, because list position is all that identifies an
// object here.
std::vector<std::optional<Object>> ReadObjects(const File& f) {
  const int v = f.Version();
  std::vector<std::optional<Object>> out;
  for (uint32_t off : f.List(f.Get("OBJT").data)) {
    // An empty slot still takes a place, otherwise later objects would shift down by one.
    if (off == 0) {
      out.push_back(std::nullopt);
      continue;
    }
    Object o;
    o.name = f.Name(f.U32(off));
    o.sprite = f.I32(off + 4);
    o.visible = f.U32(off + 8);
    o.managed = f.U32(off + 12);
    o.solid = f.U32(off + 16);
    o.depth = f.I32(off + 20);
    o.persistent = f.U32(off + 24);
    o.parent = f.I32(off + 28);
    o.mask = f.I32(off + 32);
    // From here the layout varies, so p tracks where the event lists begin. Version 9 with 4
    // vertices puts them at off + 36 + 36 + 12 + 32 = off + 116; before version 6 they are at off
    // + 36.
    uint32_t p = off + 36;
    if (v >= 6) {
      o.physics = f.U32(p);
      o.density = f.F32(p + 12);
      o.physicsVertices = f.U32(p + 32);
      p += 36;
      // Versions 6 to 8 do not store friction and get this value.
      o.friction = 0.2f;
      if (v >= 9) {
        o.friction = f.F32(p);
        p += 12;
      }
      // The vertices are skipped, eight bytes each, not kept.
      p += 8 * o.physicsVertices;
    }
    std::vector<uint32_t> types = f.List(p);
    // The outer list position is the event type. Each inner entry holds a number, then the action
    // record that EventCode reads.
    for (size_t t = 0; t < types.size(); ++t)
      for (uint32_t e : f.List(types[t])) o.events.push_back({static_cast<int32_t>(t), f.I32(e), EventCode(f, e + 4)});
    out.push_back(o);
  }
  return out;
}

// Room records hold offsets to further lists. Backgrounds and tiles are only counted, while views,
// instances and layers are read out. The record's own version at byte 38, not the file version,
// decides which later fields exist.
std::vector<Room> ReadRooms(const File& f) {
  std::vector<Room> out;
  for (uint32_t off : f.List(f.Get("ROOM").data)) {
    Room r;
    r.name = f.Name(f.U32(off));
    r.caption = f.Name(f.U32(off + 4));
    r.width = f.I32(off + 8);
    r.height = f.I32(off + 12);
    r.speed = f.I32(off + 16);
    r.persistent = f.U32(off + 20);
    r.code = f.I32(off + 32);
    r.flags = f.U16(off + 36);
    r.recordVersion = f.I16(off + 38);
    r.backgrounds = f.List(f.U32(off + 40)).size();
    for (uint32_t vo : f.List(f.U32(off + 44))) {
      View view;
      for (int k = 0; k < 14; ++k) view.w[k] = f.I32(vo + 4 * k);
      r.views.push_back(view);
    }
    for (uint32_t io : f.List(f.U32(off + 48))) {
      // The initializers follow the order of both the struct and the 48-byte record, so a change
      // to one needs the other changed too.
      Instance i{f.I32(io), f.I32(io + 4), f.I32(io + 8), f.I32(io + 12), f.I32(io + 16), f.F32(io + 20), f.F32(io + 24),
                 f.F32(io + 28), f.I32(io + 32), f.U32(io + 36), f.F32(io + 40), f.I32(io + 44)};
      r.instances.push_back(i);
    }
    r.tiles = f.List(f.U32(off + 52)).size();
    if (r.recordVersion >= 4)
      for (uint32_t id : f.List(f.U32(off + 56))) r.creationOrder.push_back(static_cast<int32_t>(id));
    r.physics = f.U32(off + 60);
    r.gx = f.F32(off + 80);
    r.gy = f.F32(off + 84);
    r.ptm = f.F32(off + 88);
    if (r.recordVersion >= 2) {
      // Layer: name, id, type, depth, 4 floats, visible, effect enabled, effect type name, property
      // count, then (type, name, value) per property.
      for (uint32_t lo : f.List(f.U32(off + 92))) {
        Layer l{f.Name(f.U32(lo)), f.I32(lo + 4), f.I32(lo + 8), f.I32(lo + 12), f.U32(lo + 32) != 0,
                f.U32(lo + 36) != 0, f.U32(lo + 40) ? f.Name(f.U32(lo + 40)) : std::string(), {}};
        const uint32_t n = f.U32(lo + 44);
        for (uint32_t k = 0; k < n; ++k) {
          const uint32_t at = lo + 48 + 12 * k;
          l.properties.push_back({f.I32(at), f.Name(f.U32(at + 4)), f.Name(f.U32(at + 8))});
        }
        r.layerRecords.push_back(l);
      }
    }
    // Taken from the records read, so it is 0 for record versions below 2.
    r.layers = static_cast<uint32_t>(r.layerRecords.size());
    r.sequences = r.recordVersion >= 3 ? f.List(f.U32(off + 96)).size() : 0;
    out.push_back(r);
  }
  return out;
}

std::vector<Path> ReadPaths(const File& f) {
  std::vector<Path> out;
  for (uint32_t off : f.List(f.Get("PATH").data)) {
    Path p;
    p.name = f.Name(f.U32(off));
    p.kind = f.I32(off + 4);
    p.closed = f.U32(off + 8);
    p.precision = f.I32(off + 12);
    int32_t n = f.I32(off + 16);
    for (int32_t i = 0; i < n; ++i) p.points.push_back({f.F32(off + 20 + 12 * i), f.F32(off + 24 + 12 * i), f.F32(off + 28 + 12 * i)});
    out.push_back(p);
  }
  return out;
}

// ACRV: u32 (any), count, offsets; curve: name, u32, channel count, channels back to back.
std::vector<AnimCurve> ReadAnimCurves(const File& f) {
  std::vector<AnimCurve> out;
  Chunk c = f.Get("ACRV");
  // Skips the chunk's first word; the count comes after it.
  for (uint32_t off : f.List(c.data + 4)) {
    AnimCurve curve;
    // A zero offset keeps its place in the result as a curve marked absent, so later indexes still
    // match the file.
    if (off == 0) {
      curve.absent = true;
      out.push_back(curve);
      continue;
    }
    uint32_t name = f.U32(off);
    if (name) curve.name = f.Name(name);
    uint32_t channels = f.U32(off + 8);
    uint32_t at = off + 12;
    for (uint32_t k = 0; k < channels; ++k) {
      CurveChannel ch;
      uint32_t chName = f.U32(at);
      if (chName) ch.name = f.Name(chName);
      ch.type = f.I32(at + 4);
      ch.iterations = f.I32(at + 8);
      uint32_t points = f.U32(at + 12);
      // Channels have no offsets of their own, so at must pass exactly over each one: 16 bytes of
      // header and 24 per point, making 64 for a channel with two points.
      at += 16;
      for (uint32_t p = 0; p < points; ++p, at += 24) {
        std::vector<float> v;
        for (uint32_t w = 0; w < 6; ++w) v.push_back(f.F32(at + 4 * w));
        ch.points.push_back(v);
      }
      curve.channels.push_back(ch);
    }
    out.push_back(curve);
  }
  return out;
}

std::vector<Timeline> ReadTimelines(const File& f) {
  std::vector<Timeline> out;
  for (uint32_t off : f.List(f.Get("TMLN").data)) {
    Timeline t;
    t.name = f.Name(f.U32(off));
    int32_t m = f.I32(off + 4);
    for (int32_t j = 0; j < m; ++j) {
      uint32_t ev = f.U32(off + 12 + 8 * j);
      // A moment with no event record and one whose record has no actions both come out as -1.
      t.moments.push_back({f.I32(off + 8 + 8 * j), ev == 0 ? -1 : EventCode(f, ev)});
    }
    out.push_back(t);
  }
  return out;
}

std::vector<PageEntry> ReadPageEntries(const File& f) {
  std::vector<PageEntry> out;
  for (uint32_t off : f.List(f.Get("TPAG").data)) {
    PageEntry e;
    for (int k = 0; k < 10; ++k) e.v[k] = f.I16(off + 2 * k);
    e.page = f.U16(off + 20);
    // Keeps the record's file position, which its other fields do not hold.
    e.offset = off;
    out.push_back(e);
  }
  return out;
}

std::vector<Texture> ReadTextures(const File& f) {
  std::vector<Texture> out;
  for (uint32_t off : f.List(f.Get("TXTR").data)) {
    Texture t{f.U32(off), f.U32(off + 4), f.U32(off + 8), f.U32(off + 12), f.U32(off + 16), f.U32(off + 20), f.U32(off + 24), {}};
    // The data offset counts from the start of the file. Zero leaves data empty, whatever the size
    // field says.
    if (t.dataOffset != 0) {
      if (static_cast<uint64_t>(t.dataOffset) + t.size > f.Bytes().size()) Bad("texture data past the end");
      t.data.assign(f.Bytes().begin() + t.dataOffset, f.Bytes().begin() + t.dataOffset + t.size);
    }
    out.push_back(t);
  }
  return out;
}

std::vector<Sprite> ReadSprites(const File& f) {
  std::vector<Sprite> out;
  for (uint32_t off : f.List(f.Get("SPRT").data)) {
    Sprite s;
    s.name = f.Name(f.U32(off));
    s.width = f.I32(off + 4);
    s.height = f.I32(off + 8);
    s.left = f.I32(off + 12);
    s.right = f.I32(off + 16);
    s.bottom = f.I32(off + 20);
    s.top = f.I32(off + 24);
    s.transparent = f.U32(off + 28);
    s.smooth = f.U32(off + 32);
    s.preload = f.U32(off + 36);
    s.bboxMode = f.U32(off + 40);
    s.collision = f.U32(off + 44);
    s.ox = f.I32(off + 48);
    s.oy = f.I32(off + 52);
    int32_t n = f.I32(off + 56);
    // A count of -1 marks another layout; reading on would take its fields for frame offsets.
    if (n == -1) Bad("extended sprite records are not read here");
    uint32_t p = off + 60;
    // A zero here means the real count is in the next word, which moves the frames from off + 60
    // to off + 64.
    if (n == 0) {
      n = f.I32(p);
      p += 4;
    }
    for (int32_t i = 0; i < n; ++i) s.frames.push_back(f.U32(p + 4 * i));
    s.masks = f.U32(p + 4 * n);
    out.push_back(s);
  }
  return out;
}

std::vector<Code> ReadCode(const File& f) {
  const bool newFormat = f.Version() >= 15;
  std::vector<Code> out;
  for (uint32_t off : f.List(f.Get("CODE").data)) {
    Code c;
    c.name = f.Name(f.U32(off));
    c.length = f.U32(off + 4);
    if (newFormat) {
      c.locals = f.U16(off + 8);
      c.argWord = f.U16(off + 10);
      // The stored value is signed and relative to its own field, so code may lie before the
      // record: with off = 1000 and a value of -500, the code starts at 1012 - 500 = 512.
      c.codePos = static_cast<uint32_t>(static_cast<int64_t>(off + 12) + f.I32(off + 12));
      c.entryOffset = f.U32(off + 16);
    } else {
      // In the older layout the code bytes follow straight after the name and length.
      c.codePos = off + 8;
    }
    if (static_cast<uint64_t>(c.codePos) + c.length > f.Bytes().size()) Bad("code past the end");
    out.push_back(c);
  }
  return out;
}

Vari ReadVari(const File& f) {
  Chunk c = f.Get("VARI");
  Vari v;
  uint32_t p = c.data, end = c.data + c.size;
  if (f.Version() >= 15) {
    v.globals = f.U32(p);
    v.instances = f.U32(p + 4);
    v.maxLocals = f.U32(p + 8);
    // Entries end at a zero name offset or when fewer than 20 bytes remain. The range test must
    // come first so that the name word is read only inside the chunk.
    for (p += 12; p + 20 <= end && f.U32(p) != 0; p += 20)
      v.entries.push_back({f.Name(f.U32(p)), f.I32(p + 4), f.I32(p + 8), f.U32(p + 12), f.U32(p + 16)});
  } else {
    // Older entries lack two of the fields, which are set to 0 so callers see one shape for both
    // layouts.
    for (; p + 12 <= end; p += 12) v.entries.push_back({f.Name(f.U32(p)), 0, 0, f.U32(p + 4), f.U32(p + 8)});
  }
  return v;
}

std::vector<RefEntry> ReadFunc(const File& f) {
  Chunk c = f.Get("FUNC");
  std::vector<RefEntry> out;
  uint32_t p = c.data, end = c.data + c.size;
  // From version 15 a count leads the entries; before that they simply fill the chunk.
  if (f.Version() >= 15) {
    uint32_t n = f.U32(p);
    p += 4;
    for (uint32_t i = 0; i < n; ++i, p += 12) out.push_back({f.Name(f.U32(p)), 0, 0, f.U32(p + 4), f.U32(p + 8)});
  } else {
    for (; p + 12 <= end; p += 12) out.push_back({f.Name(f.U32(p)), 0, 0, f.U32(p + 4), f.U32(p + 8)});
  }
  return out;
}

// Writes little-endian, matching U32: 0x12345678 is stored as 78 56 34 12.
static void Put32(std::vector<uint8_t>& b, uint32_t p, uint32_t v) {
  if (static_cast<uint64_t>(p) + 4 > b.size()) Bad("patch past the end");
  for (int i = 0; i < 4; ++i) b[p + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each operand holds the distance to the next use of the same function until it is replaced. Links
// are therefore read from f and values written to the copy. A name missing from the map throws,
// even if its use count is 0.
std::vector<uint8_t> ResolveFunctions(const File& f, const std::map<std::string, int32_t>& resolve) {
  std::vector<uint8_t> out = f.Bytes();
  const bool newFormat = f.Version() >= 15;
  for (const RefEntry& e : ReadFunc(f)) {
    auto it = resolve.find(e.name);
    if (it == resolve.end()) Bad("Unable to find function " + e.name);
    uint32_t pos = e.first;
    for (uint32_t k = 0; k < e.count; ++k) {
      // From version 15 positions point at the operand itself; earlier ones point at the
      // instruction word four bytes before it.
      uint32_t operandPos = newFormat ? pos : pos + 4;
      int32_t next = f.I32(operandPos);
      uint32_t value = static_cast<uint32_t>(it->second);
      // Only operands whose preceding word ends in 0xFFF5 get the extra high bits: index 7 is then
      // written as 0x05000007.
      if (newFormat && (f.U32(operandPos - 4) & 0xFFFF) == 0xFFF5) value |= 0x05000000u;
      Put32(out, operandPos, value);
      // The distance is signed and counts from pos. The chain ends by count, so the last link is
      // added but never followed.
      pos = static_cast<uint32_t>(static_cast<int64_t>(pos) + next);
    }
  }
  return out;
}

// Works like ResolveFunctions, but the link shares its word with flag bits and the operand is at
// pos + 4 in both layouts.
std::vector<uint8_t> ResolveVariables(const File& f, const std::map<std::string, int32_t>& resolve) {
  std::vector<uint8_t> out = f.Bytes();
  const bool newFormat = f.Version() >= 15;
  for (const RefEntry& e : ReadVari(f).entries) {
    auto it = resolve.find(e.name);
    if (it == resolve.end()) Bad("Unable to find variable " + e.name);
    uint32_t pos = e.first;
    for (uint32_t k = 0; k < e.count; ++k) {
      uint32_t operand = f.U32(pos + 4);
      // Shifting up and back down drops the high bits and extends the sign: from version 15,
      // 0x0FFFFFF8 gives -8. Older files use 29 bits for the link instead of 28.
      int32_t next = newFormat ? static_cast<int32_t>(operand << 4) >> 4 : static_cast<int32_t>(operand << 3) >> 3;
      // The top five bits stay and the low 27 take the new value: 0xA0000010 with index 5 becomes
      // 0xA0000005.
      Put32(out, pos + 4, (operand & 0xF8000000u) | (static_cast<uint32_t>(it->second) & 0x07FFFFFFu));
      pos = static_cast<uint32_t>(static_cast<int64_t>(pos) + next);
    }
  }
  return out;
}

}  // namespace kzread
