// A small reader of data files, written from the file layouts alone (it shares no code with the
// writer), so that round trips through it check the writer against the format rather than against
// itself. Every read is bounds-checked and throws std::runtime_error.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kzread {

struct Chunk {
  uint32_t data = 0, size = 0;
};

class File {
 public:
  explicit File(std::vector<uint8_t> bytes);  // walks the FORM container
  const std::vector<uint8_t>& Bytes() const { return m_b; }
  std::vector<std::string> Order() const { return m_order; }
  bool Has(const std::string& tag) const { return m_chunks.count(tag) != 0; }
  Chunk Get(const std::string& tag) const;

  uint8_t U8(uint32_t p) const;
  uint16_t U16(uint32_t p) const;
  int16_t I16(uint32_t p) const { return static_cast<int16_t>(U16(p)); }
  uint32_t U32(uint32_t p) const;
  int32_t I32(uint32_t p) const { return static_cast<int32_t>(U32(p)); }
  uint64_t U64(uint32_t p) const { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }
  float F32(uint32_t p) const;
  double F64(uint32_t p) const;
  // The text at a name offset; also checks that the STRG length word before it matches.
  std::string Name(uint32_t offset) const;
  // "count, offsets" at p.
  std::vector<uint32_t> List(uint32_t p) const;
  int Version() const;  // from GEN8

 private:
  std::vector<uint8_t> m_b;
  std::map<std::string, Chunk> m_chunks;
  std::vector<std::string> m_order;
};

struct Header {
  uint8_t release = 0, version = 0;
  std::string config, project, display;
  uint32_t lastInstance = 0, lastTile = 0, gameId = 0, width = 0, height = 0, flags = 0;
  uint64_t features = 0;
  std::vector<uint32_t> roomOrder;
  float speed = 0;
};
Header ReadHeader(const File& f);

struct Options {
  int32_t marker = 0, version = 0;
  uint64_t flags = 0;
  uint32_t colour = 0;
  std::vector<std::pair<std::string, std::string>> constants;
};
Options ReadOptions(const File& f);

std::vector<std::string> ReadStrings(const File& f);

struct Script {
  std::string name;
  uint32_t code = 0;
};
std::vector<Script> ReadScripts(const File& f);
std::vector<int32_t> ReadGlob(const File& f);

struct Event {
  int32_t type = 0, subtype = 0, code = -1;
};
struct Object {
  std::string name;
  int32_t sprite = 0, depth = 0, parent = 0, mask = 0;
  bool visible = false, managed = false, solid = false, persistent = false;
  bool physics = false;
  uint32_t physicsVertices = 0;
  float friction = 0, density = 0;
  std::vector<Event> events;
};
std::vector<std::optional<Object>> ReadObjects(const File& f);

struct View {
  int32_t w[14] = {};
};
struct Instance {
  int32_t x, y, object, id, code;
  float sx, sy, speed;
  int32_t index;
  uint32_t colour;
  float angle;
  int32_t pre;
};
struct EffectProperty {
  int32_t type;
  std::string name, value;
};
// A room layer record's head: the fields every layer type has.
struct Layer {
  std::string name;
  int32_t id, type, depth;
  bool visible, effectEnabled;
  std::string effectType;  // empty: none
  std::vector<EffectProperty> properties;
};
struct Room {
  std::string name, caption;
  int32_t width, height, speed, code;
  bool persistent;
  uint16_t flags;
  int16_t recordVersion;
  uint32_t backgrounds, tiles, layers, sequences, physics;
  float gx, gy, ptm;
  std::vector<View> views;
  std::vector<Instance> instances;
  std::vector<int32_t> creationOrder;
  std::vector<Layer> layerRecords;
};
std::vector<Room> ReadRooms(const File& f);

struct PathPoint {
  float x, y, speed;
};
struct Path {
  std::string name;
  int32_t kind, precision;
  bool closed;
  std::vector<PathPoint> points;
};
std::vector<Path> ReadPaths(const File& f);

struct CurveChannel {
  std::string name;  // empty for offset 0
  int32_t type = 0, iterations = 0;
  std::vector<std::vector<float>> points;  // six floats each
};
struct AnimCurve {
  bool absent = false;  // entry offset 0
  std::string name;
  std::vector<CurveChannel> channels;
};
std::vector<AnimCurve> ReadAnimCurves(const File& f);

struct Moment {
  int32_t time, code;
};
struct Timeline {
  std::string name;
  std::vector<Moment> moments;
};
std::vector<Timeline> ReadTimelines(const File& f);

struct PageEntry {
  int16_t v[10];
  uint16_t page;
  uint32_t offset;
};
std::vector<PageEntry> ReadPageEntries(const File& f);

struct Texture {
  uint32_t flags, count, size, width, height, group, dataOffset;
  std::vector<uint8_t> data;
};
std::vector<Texture> ReadTextures(const File& f);

struct Sprite {
  std::string name;
  int32_t width, height, left, right, bottom, top;
  bool transparent, smooth, preload;
  uint32_t bboxMode, collision;
  int32_t ox, oy;
  std::vector<uint32_t> frames;  // page entry offsets
  uint32_t masks;
};
std::vector<Sprite> ReadSprites(const File& f);

struct Code {
  std::string name;
  uint32_t length = 0;
  uint16_t locals = 0, argWord = 0;
  uint32_t codePos = 0;      // absolute position of the instructions
  uint32_t entryOffset = 0;  // current layout only
};
std::vector<Code> ReadCode(const File& f);

struct RefEntry {
  std::string name;
  int32_t a = 0, b = 0;  // the two unused VARI words (current layout)
  uint32_t count = 0, first = 0;
};
struct Vari {
  uint32_t globals = 0, instances = 0, maxLocals = 0;
  std::vector<RefEntry> entries;
};
Vari ReadVari(const File& f);
std::vector<RefEntry> ReadFunc(const File& f);

// The loader's chain walks: follow each entry's chain and patch the operand words of a copy of the
// file with the index `resolve` gives for the name; returns the patched bytes. Throws when a chain
// leaves the file.
std::vector<uint8_t> ResolveFunctions(const File& f, const std::map<std::string, int32_t>& resolve);
std::vector<uint8_t> ResolveVariables(const File& f, const std::map<std::string, int32_t>& resolve);

}  // namespace kzread
