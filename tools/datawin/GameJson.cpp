/*
 * Turns a JSON description of a game into a filled CGame, which the data file writer can then
 * build. The text is parsed with json-c and wrapped in CNode, which checks types and ranges and
 * puts the JSON path in its messages. CLoader first collects the names in the asset lists, so
 * references may point forwards, then loads one section after another in a fixed order, because
 * some sections read what earlier ones stored. Problems in the description are thrown as
 * CToolError and become a false return with an error text in GameJson_Parse.
 */
#include "tools/datawin/GameJson.h"
#include "tools/datawin/VectorWrite.h"

#include <json-c/json.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "tools/datawin/Assembler.h"
#include "tools/datawin/AudioEncode.h"
#include "tools/datawin/ByteBuffer.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/FontRaster.h"
#include "tools/datawin/Png.h"
#include "tools/datawin/SpriteMasks.h"
#include "tools/datawin/TextureEncode.h"

namespace kztools {

// Replaces the contents of `out` with the bytes of the file. False means that the path is not a
// regular file, cannot be opened or broke off with an I/O error; in the last case `out` may
// already hold part of the data.
bool GameJson_ReadRegularFile(const std::string& path, std::vector<uint8_t>& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;  // not a device or a folder
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // In blocks rather than a character at a time: the texture pages of a game run to megabytes, and
  // the tests build data files with the unoptimised, sanitized writer.
  out.clear();
  // The last short read sets the fail state but still delivers bytes, so gcount decides whether
  // they are appended. A file of 70000 bytes gives 65536, then 4464 with the stream failed, then a
  // read of 0 bytes that ends the loop.
  char block[1 << 16];
  while (f.read(block, sizeof block) || f.gcount() > 0) out.insert(out.end(), block, block + f.gcount());
  // Reaching the end sets eof and fail in normal use, so only the bad bit tells a real read error
  // apart.
  return !f.bad();
}

namespace {


// A JSON node with its path, for messages.
class CNode {
 public:
  // The node borrows the json-c object and takes no reference to it, so nodes are valid only while
  // the root object is held, which GameJson_Parse does for the whole load. The object pointer may
  // be null, since json-c represents a JSON null that way.
  CNode(json_object* o, std::string path) : m_o(o), m_path(std::move(path)) {}
  json_object* Obj() const { return m_o; }
  const std::string& Path() const { return m_path; }

  // Errors leave through this exception instead of return codes, so the readers below can use a
  // value straight after checking it. The path is built up by Get and At, giving messages such as
  // "game.sprites[2].png: expected a string".
  [[noreturn]] void Fail(const std::string& msg) const { throw CToolError(m_path + ": " + msg); }

  bool IsObject() const { return json_object_is_type(m_o, json_type_object); }
  bool IsArray() const { return json_object_is_type(m_o, json_type_array); }
  bool IsString() const { return json_object_is_type(m_o, json_type_string); }

  void ExpectObject() const {
    if (!IsObject()) Fail("expected an object");
  }
  // Rejects keys outside `allowed`, so a misspelt key is reported rather than ignored.
  void Keys(std::initializer_list<const char*> allowed) const {
    // Checking the type first matters because the loop below iterates the object's own table. It
    // also means that a reader which starts with Keys needs no ExpectObject call of its own.
    ExpectObject();
    // A key whose value is null is still compared with the list here, although Get later treats it
    // as absent.
    json_object_object_foreach(m_o, key, val) {
      (void)val;
      bool ok = false;
      for (const char* a : allowed) ok = ok || std::string(a) == key;
      if (!ok) Fail(std::string("unknown key \"") + key + "\"");
    }
  }
  // An absent key and a key set to null give the same empty result, so writing null in the
  // description selects the default, just as leaving the key out does.
  std::optional<CNode> Get(const char* key) const {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(m_o, key, &v) || v == nullptr) return std::nullopt;
    return CNode(v, m_path + "." + key);
  }
  size_t Size() const {
    // Fails on anything but an array, so loops bounded by Size() also check the type of the list.
    if (!IsArray()) Fail("expected an array");
    return json_object_array_length(m_o);
  }
  // Does no bounds check of its own; callers stay below Size() or compare the size first. A null
  // element yields a node with a null object, which the loaders of lists with empty slots test
  // for.
  CNode At(size_t i) const { return CNode(json_object_array_get_idx(m_o, i), m_path + "[" + std::to_string(i) + "]"); }

  // Accepts an integer, a double with a whole value or a string holding a number, then applies the
  // inclusive range. So 3, 3.0 and "0x3" all give 3, while 3.5 and true are errors.
  int64_t AsInt(int64_t lo, int64_t hi) const {
    int64_t v = 0;
    if (json_object_is_type(m_o, json_type_int)) {
      v = json_object_get_int64(m_o);
      // json-c clamps larger unsigned values to INT64_MAX in the signed getter. Reading the value
      // again as unsigned separates a true 9223372036854775807 from, for example,
      // 9223372036854775808, which must be refused and not silently changed.
      if (v == INT64_MAX && json_object_get_uint64(m_o) > static_cast<uint64_t>(INT64_MAX)) Fail("integer out of range");
    } else if (json_object_is_type(m_o, json_type_double)) {
      double d = json_object_get_double(m_o);
      // The bound of 9e18 lies below 2^63, about 9.22e18, so the cast that follows is defined. The
      // comparison is written in the negative so that a NaN fails as well.
      if (d != std::floor(d) || !(std::fabs(d) < 9e18)) Fail("expected an integer");
      v = static_cast<int64_t>(d);
    } else if (IsString()) {
      // Colours and flag masks read better in hexadecimal: "0xFF0000".
      std::string s = json_object_get_string(m_o);
      char* end = nullptr;
      errno = 0;
      // Base 0 lets the prefix choose the base: "0x10" is 16, "10" is 10 and "010" is read as
      // octal 8. errno is cleared beforehand because strtoll sets it on overflow but does not
      // reset it on success.
      long long r = std::strtoll(s.c_str(), &end, 0);
      // The empty string needs its own test: strtoll stops at once there and leaves `end` on the
      // terminator, which looks like a complete parse.
      if (s.empty() || *end != 0 || errno != 0) Fail("expected an integer, found \"" + s + "\"");
      v = r;
    } else {
      Fail("expected an integer");
    }
    // The range test runs on the 64-bit value, before callers narrow it, so their casts to 32 or
    // 16 bits work on a number already known to fit the range they asked for.
    if (v < lo || v > hi) Fail("integer " + std::to_string(v) + " out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }
  // A 64-bit mask: a non-negative integer or a string such as "0xFFFFFFFFFFFFFFFF".
  uint64_t AsBits() const {
    if (IsString()) {
      std::string s = json_object_get_string(m_o);
      char* end = nullptr;
      errno = 0;
      unsigned long long r = std::strtoull(s.c_str(), &end, 0);
      // A leading minus is refused by hand because strtoull accepts it and wraps, turning "-1"
      // into a mask with all 64 bits set.
      if (s.empty() || s[0] == '-' || *end != 0 || errno != 0) Fail("expected a bit mask, found \"" + s + "\"");
      return r;
    }
    // INT64_MAX from the signed getter may be a clamped larger value, so the unsigned getter is
    // asked for the exact one. An unquoted 18446744073709551615 therefore works; smaller numbers
    // take the AsInt path below, which rejects negative ones.
    if (json_object_is_type(m_o, json_type_int) && json_object_get_int64(m_o) == INT64_MAX)
      return json_object_get_uint64(m_o);
    return static_cast<uint64_t>(AsInt(0, INT64_MAX));
  }
  // Numbers end up in 32-bit floats or integers; values that do not fit are errors rather than
  // undefined conversions. `integer` asks for the int32 range (the value is truncated).
  double AsNum(bool integer = false) const {
    if (!json_object_is_type(m_o, json_type_int) && !json_object_is_type(m_o, json_type_double)) Fail("expected a number");
    double d = json_object_get_double(m_o);
    // The limit sits just under the largest 32-bit float, about 3.403e38, so a later cast to float
    // stays finite.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) Fail("number out of range");
    // The upper bound is exclusive at 2^31 and the fraction is cut afterwards: 2147483647.9 passes
    // and becomes 2147483647, while 2147483648 fails. Truncation goes towards zero, so -1.7
    // becomes -1.
    if (integer && (d < -2147483648.0 || d >= 2147483648.0)) Fail("number out of the 32-bit integer range");
    return integer ? std::trunc(d) : d;
  }
  bool AsBool() const {
    if (!json_object_is_type(m_o, json_type_boolean)) Fail("expected true or false");
    return json_object_get_boolean(m_o);
  }
  std::string AsString() const {
    if (!IsString()) Fail("expected a string");
    // Built from pointer and length, so a string with an escaped NUL character inside keeps the
    // part after it.
    return std::string(json_object_get_string(m_o), json_object_get_string_len(m_o));
  }

  // The range applies only to a value found in the JSON; the default is returned unchecked.
  // Callers use this to mark an absent key with a value the range forbids, such as the instance
  // "unit", whose default is -1 while given values start at 0.
  int64_t Int(const char* key, int64_t def, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) const {
    auto n = Get(key);
    return n ? n->AsInt(lo, hi) : def;
  }
  double Num(const char* key, double def, bool integer = false) const {
    auto n = Get(key);
    return n ? n->AsNum(integer) : def;
  }
  bool Bool(const char* key, bool def) const {
    auto n = Get(key);
    return n ? n->AsBool() : def;
  }
  std::string Str(const char* key, const std::string& def) const {
    auto n = Get(key);
    return n ? n->AsString() : def;
  }
  // [a, b, ...] of exactly `count` numbers.
  std::vector<double> Nums(const char* key, size_t count, std::vector<double> def, bool integer = false) const {
    auto n = Get(key);
    // The default is returned just as the caller passed it; the count and the integer range are
    // enforced only for numbers read from the JSON.
    if (!n) return def;
    // Size() has already refused anything but an array, so a single number where a pair is
    // expected is reported as a type error and a list of the wrong length as a count error.
    if (n->Size() != count) n->Fail("expected " + std::to_string(count) + " numbers");
    std::vector<double> out;
    for (size_t i = 0; i < count; ++i) out.push_back(n->At(i).AsNum(integer));
    return out;
  }

 private:
  json_object* m_o;
  std::string m_path;
};

// Lets a unique_ptr own the parsed tree: json_object_put drops the root's reference, and with the
// last one the whole tree goes. No CNode may be used after that.
struct SJsonDeleter {
  void operator()(json_object* o) const { json_object_put(o); }
};

// Loads one description into one CGame. The name maps are filled before anything else, and an
// entry's index in its map is its position in the JSON list, so the section loaders must store
// exactly one record per list element, empty slots included. m_images runs parallel to the
// textures and gives the sprite code pixels to measure.
class CLoader {
 public:
  // Keeps references to the game, the load record and the reader function, so these must outlive
  // the loader. The base directory is copied.
  CLoader(CGame& game, SJsonLoad& load, std::string baseDir, const JsonFileReader& readFile)
      : m_game(game), m_load(load), m_base(std::move(baseDir)), m_readFile(readFile) {}

  // Runs the load from start to end. The order of sections is part of the logic: textures come
  // before page entries, page entries before sprites and sprites before tile sets, since each of
  // these reads records stored by the one before. Where a section refers to others by name alone,
  // the maps from CollectNames suffice and order does not matter.
  void Run(const CNode& root) {
    root.Keys({"format", "debug", "config", "name", "display_name", "game_id", "last_instance_id", "last_tile_id",
               "window", "feature_mask", "speed", "room_order", "options", "strings", "scripts", "global_scripts",
               "game_end_scripts", "objects", "rooms", "sprites", "tilesets", "paths", "timelines", "animation_curves", "sequences", "options_ini", "debug_file",
               "line_tables", "sounds", "audio_groups", "textures", "page_entries", "embedded_images", "shaders",
               "fonts", "sdf_shaders", "particle_emitters", "particle_systems",
               "texture_groups", "effects", "ui_layers", "vector_files"});
    SHeader& h = m_game.header;
    h.formatVersion = static_cast<int>(root.Int("format", 17, 1, 255));
    h.debug = root.Bool("debug", false);
    h.configName = root.Str("config", "Default");
    h.projectName = root.Str("name", "game");
    // The display name falls back to the project name read just above, so the two lines must keep
    // their order.
    h.displayName = root.Str("display_name", h.projectName);
    h.gameId = static_cast<uint32_t>(root.Int("game_id", 0, 0, UINT32_MAX));
    // Assigned only when given; otherwise the default in SHeader stays, as no fallback value is
    // repeated here. The feature mask below works the same way.
    if (root.Get("last_instance_id")) h.lastInstanceId = static_cast<uint32_t>(root.Int("last_instance_id", 0, 0, UINT32_MAX));
    h.lastTileId = static_cast<uint32_t>(root.Int("last_tile_id", 10000000, 0, UINT32_MAX));
    if (auto w = root.Get("window")) {
      w->Keys({"width", "height", "flags"});
      h.windowWidth = static_cast<uint32_t>(w->Int("width", 640, 1, 65535));
      h.windowHeight = static_cast<uint32_t>(w->Int("height", 480, 1, 65535));
      h.windowFlags = static_cast<uint32_t>(w->Int("flags", 0, 0, UINT32_MAX));
    }
    if (auto f = root.Get("feature_mask")) h.featureMask = f->AsBits();
    h.gameSpeed = static_cast<float>(root.Num("speed", 60));
    m_load.debugFile = root.Bool("debug_file", false);
    m_game.lineTables = root.Bool("line_tables", false);
    // The assembler options must be complete before the first call of Code, which passes them on
    // with each source text.
    m_asm.formatVersion = h.formatVersion;
    // The callback captures this loader, and the names it looks up are collected by the next
    // statement, before any code is assembled.
    m_asm.resolveAsset = [this](const std::string& name) { return ResolveAsset(name); };

    CollectNames(root);
    // Done before the code sections, because assembling works on the same string table: listed
    // strings are entered first, in list order.
    if (auto s = root.Get("strings"))
      for (size_t i = 0; i < s->Size(); ++i) m_game.strings.Intern(s->At(i).AsString());
    if (auto o = root.Get("options")) Options(*o);
    // Listed textures and page entries come first in TXTR and TPAG; each sprite adds its own after.
    if (auto s = root.Get("textures"))
      for (size_t i = 0; i < s->Size(); ++i) Texture(s->At(i));
    if (auto s = root.Get("page_entries"))
      for (size_t i = 0; i < s->Size(); ++i) PageEntry(s->At(i));
    if (auto s = root.Get("embedded_images"))
      for (size_t i = 0; i < s->Size(); ++i) EmbeddedImage(s->At(i));
    if (auto s = root.Get("sprites"))
      for (size_t i = 0; i < s->Size(); ++i) Sprite(s->At(i));
    if (auto s = root.Get("tilesets"))
      for (size_t i = 0; i < s->Size(); ++i) Tileset(s->At(i));
    if (auto s = root.Get("texture_groups"))
      for (size_t i = 0; i < s->Size(); ++i) TextureGroup(s->At(i));
    if (auto s = root.Get("effects"))
      for (size_t i = 0; i < s->Size(); ++i) Effect(s->At(i));
    // Runs ahead of the other sections that assemble code. It turns the functions found inside
    // scripts into scripts and empties m_pendingEntries, and the sections after it insist on
    // finding that list empty.
    if (auto s = root.Get("scripts")) Scripts(*s);
    if (auto s = root.Get("global_scripts"))
      for (size_t i = 0; i < s->Size(); ++i) GlobalScript(s->At(i), "vxl_GlobalScript_", m_game.globalScripts);
    if (auto s = root.Get("game_end_scripts"))
      for (size_t i = 0; i < s->Size(); ++i) GlobalScript(s->At(i), "vxl_GameEnd_", m_game.gameEndScripts);
    if (auto s = root.Get("paths"))
      for (size_t i = 0; i < s->Size(); ++i) Path(s->At(i));
    if (auto s = root.Get("timelines"))
      for (size_t i = 0; i < s->Size(); ++i) Timeline(s->At(i));
    if (auto s = root.Get("animation_curves"))
      for (size_t i = 0; i < s->Size(); ++i) AnimCurve(s->At(i));
    if (auto s = root.Get("shaders"))
      for (size_t i = 0; i < s->Size(); ++i) Shader(s->At(i));
    m_game.sdfShaders = root.Bool("sdf_shaders", true);
    // Each font appends a glyph texture and a page entry, so fonts follow the listed ones, whose
    // positions must match their list indices.
    if (auto s = root.Get("fonts"))
      for (size_t i = 0; i < s->Size(); ++i) Font(s->At(i));
    if (auto s = root.Get("particle_emitters"))
      for (size_t i = 0; i < s->Size(); ++i) ParticleEmitter(s->At(i));
    if (auto s = root.Get("particle_systems"))
      for (size_t i = 0; i < s->Size(); ++i) ParticleSystem(s->At(i));
    if (auto g = root.Get("audio_groups"))
      for (size_t i = 0; i < g->Size(); ++i) m_game.audioGroups.push_back(g->At(i).AsString());
    if (auto s = root.Get("sounds"))
      for (size_t i = 0; i < s->Size(); ++i) Sound(s->At(i));
    if (auto s = root.Get("objects"))
      for (size_t i = 0; i < s->Size(); ++i) Object(s->At(i), i);
    // After the objects, sprites, curves and particle systems their keys name.
    if (auto s = root.Get("sequences"))
      for (size_t i = 0; i < s->Size(); ++i) m_game.sequences.push_back(Sequence(s->At(i)));
    if (auto s = root.Get("rooms"))
      for (size_t i = 0; i < s->Size(); ++i) Room(s->At(i));
    // An order entry is a room name or index; none is not allowed here. Only the name map is
    // needed, but the indices refer to the records stored just above.
    if (auto r = root.Get("room_order"))
      for (size_t i = 0; i < r->Size(); ++i) h.roomOrder.push_back(Lookup(m_rooms, r->At(i), "room"));
    if (auto ini = root.Get("options_ini")) OptionsIni(*ini);
    if (auto s = root.Get("ui_layers"))
      for (size_t i = 0; i < s->Size(); ++i) UILayer(s->At(i));
    // "vector_files": [{"name": "x.kzs", <vector description>}]: SWF vector files beside the data file.
    if (auto s = root.Get("vector_files"))
      for (size_t i = 0; i < s->Size(); ++i) {
        CNode f = s->At(i);
        // The second argument allows the "name" key, which a vector description inside a sprite
        // does not have.
        SVectorDesc d = VectorDesc(f, true);
        if (d.svg) f.Fail("vector files hold SWF data");
        m_game.vectorFiles.emplace_back(f.Str("name", ""), Vector_EncodeSWF(d));
      }
  }

 private:
  using NameMap = std::map<std::string, int32_t>;

  // Collects the names of a list in which each entry must be an object with a non-empty name not
  // used before in that list. The value stored is the position, so the third object gets 2. As
  // each entry adds one name, the size of the map equals the length of the list, which Lookup
  // relies on for plain indices.
  void CollectList(const CNode& root, const char* key, NameMap& map, const char* kind) {
    auto list = root.Get(key);
    if (!list) return;
    for (size_t i = 0; i < list->Size(); ++i) {
      CNode n = list->At(i);
      n.ExpectObject();
      auto nameNode = n.Get("name");
      if (!nameNode) n.Fail(std::string("a ") + kind + " needs a \"name\"");
      std::string name = nameNode->AsString();
      if (name.empty()) nameNode->Fail("empty name");
      // emplace leaves an existing name alone and reports it, so a duplicate is an error and never
      // replaces the earlier index.
      if (!map.emplace(name, static_cast<int32_t>(i)).second) nameNode->Fail(std::string("two ") + kind + "s named " + name);
    }
  }

  // Names of a list whose entries may be null (empty slots).
  void CollectSparse(const CNode& root, const char* key, NameMap& map, const char* kind) {
    auto list = root.Get(key);
    if (!list) return;
    for (size_t i = 0; i < list->Size(); ++i) {
      CNode n = list->At(i);
      // The slot is skipped but `i` still advances, so the entries after it keep their true
      // positions: in [null, A] the name A maps to 1.
      if (json_object_is_type(n.Obj(), json_type_null)) continue;
      n.ExpectObject();
      auto nameNode = n.Get("name");
      // A nameless entry is accepted in these lists. It is still loaded later, but cannot be
      // referred to by name.
      if (!nameNode) continue;
      const std::string name = nameNode->AsString();
      if (name.empty()) continue;
      if (!map.emplace(name, static_cast<int32_t>(i)).second) nameNode->Fail(std::string("two ") + kind + "s named " + name);
    }
  }

  // Must run before the section loaders, since they resolve references through these maps. This is
  // what lets an object name a parent that is listed further down.
  void CollectNames(const CNode& root) {
    CollectSparse(root, "particle_emitters", m_particleEmitters, "particle emitter");
    CollectSparse(root, "particle_systems", m_particleSystems, "particle system");
    CollectList(root, "objects", m_objects, "object");
    CollectList(root, "rooms", m_rooms, "room");
    CollectList(root, "sprites", m_sprites, "sprite");
    CollectList(root, "sequences", m_sequences, "sequence");
    CollectSparse(root, "animation_curves", m_curves, "animation curve");
    CollectList(root, "paths", m_paths, "path");
    CollectList(root, "timelines", m_timelines, "timeline");
    CollectList(root, "scripts", m_scripts, "script");
    CollectList(root, "textures", m_textures, "texture");
    CollectList(root, "page_entries", m_pageEntries, "page entry");
    CollectList(root, "fonts", m_fonts, "font");
    // Shaders may leave a slot empty (null), so they are gathered apart.
    if (auto list = root.Get("shaders"))
      for (size_t i = 0; i < list->Size(); ++i) {
        CNode n = list->At(i);
        if (json_object_is_type(n.Obj(), json_type_null)) continue;
        n.ExpectObject();
        auto nameNode = n.Get("name");
        if (!nameNode) n.Fail("a shader needs a \"name\"");
        const std::string name = nameNode->AsString();
        if (name.empty()) nameNode->Fail("empty name");
        if (!m_shaders.emplace(name, static_cast<int32_t>(i)).second) nameNode->Fail("two shaders named " + name);
      }
    if (auto list = root.Get("sounds")) {
      for (size_t i = 0; i < list->Size(); ++i) {
        CNode n = list->At(i);
        // Skipping the slot keeps the index of later sounds; the Sound loader stores an absent
        // record for the same position.
        if (json_object_is_type(n.Obj(), json_type_null)) continue;  // an empty slot
        n.ExpectObject();
        auto nameNode = n.Get("name");
        if (!nameNode) n.Fail("a sound needs a \"name\"");
        if (!m_sounds.emplace(nameNode->AsString(), static_cast<int32_t>(i)).second)
          nameNode->Fail("two sounds named " + nameNode->AsString());
      }
    }
    // Audio groups are plain strings, not objects, so their text is the name itself and its
    // position the group number.
    if (auto list = root.Get("audio_groups"))
      for (size_t i = 0; i < list->Size(); ++i)
        if (!m_audioGroups.emplace(list->At(i).AsString(), static_cast<int32_t>(i)).second)
          list->At(i).Fail("two audio groups named " + list->At(i).AsString());
  }

  // Resolves an asset name met in assembly text. The search covers the maps listed here and the
  // scripts; within one map names are unique, so `hits` counts how many kinds of asset share the
  // name.
  std::optional<int32_t> ResolveAsset(const std::string& name) const {
    std::optional<int32_t> found;
    int hits = 0;
    for (const NameMap* m : {&m_objects, &m_sprites, &m_sounds, &m_rooms, &m_paths, &m_timelines, &m_shaders, &m_fonts,
                              &m_particleSystems}) {
      auto it = m->find(name);
      if (it != m->end()) {
        found = it->second;
        ++hits;
      }
    }
    if (auto it = m_scripts.find(name); it != m_scripts.end()) {
      // Script references are offset by 100000, which keeps them apart from small asset indices:
      // the third listed script resolves to 100002.
      found = 100000 + it->second;
      ++hits;
    }
    // A name shared by two kinds, say a sprite and an object, gives no result instead of whichever
    // was found last.
    if (hits > 1) return std::nullopt;
    return found;
  }

  // A reference by name (or a plain index, or -1 / null for none).
  int32_t Lookup(const NameMap& map, const CNode& n, const char* kind, bool allowNone = false) {
    // Get already drops null values, so a null arrives here mainly as a list element, such as a
    // missing frame in a sprite's "frames".
    if (json_object_is_type(n.Obj(), json_type_null) && allowNone) return -1;
    if (n.IsString()) {
      auto it = map.find(n.AsString());
      // Unknown names stop the load at the node that used them, so the message points at the
      // reference and not at the list.
      if (it == map.end()) n.Fail(std::string("unknown ") + kind + " \"" + n.AsString() + "\"");
      return it->second;
    }
    // Without `allowNone` the lower limit is 0, so -1 is refused for references that must exist,
    // such as an instance's object.
    int64_t v = n.AsInt(allowNone ? -1 : 0, INT32_MAX);
    // The index is compared with the number of collected names: with three sprites, 0 to 2 pass
    // and 3 fails. The test for -1 comes first because the conversion to size_t would make it
    // huge.
    if (v >= 0 && static_cast<size_t>(v) >= map.size()) n.Fail(std::string("no ") + kind + " with index " + std::to_string(v));
    return static_cast<int32_t>(v);
  }
  // For references that may be left out: an absent key, null and -1 all give -1.
  int32_t OptRef(const CNode& parent, const char* key, const NameMap& map, const char* kind) {
    auto n = parent.Get(key);
    return n ? Lookup(map, *n, kind, true) : -1;
  }

  // Assembles the code named by "<key>" (text or lines) or "<key>_file" into a new code entry.
  int32_t Code(const CNode& parent, const char* key, const std::string& name) {
    // Returns the index of the new code entry, or -1 when neither key is given; callers that
    // cannot do without code turn the -1 into an error. The entry and its sub-entries are appended
    // to m_game.code, so an index handed out earlier remains valid.
    auto text = parent.Get(key);
    std::string fileKey = std::string(key) + "_file";
    auto file = parent.Get(fileKey.c_str());
    if (!text && !file) return -1;
    if (text && file) parent.Fail(std::string("give either \"") + key + "\" or \"" + fileKey + "\"");
    std::string source;
    // Remembers which of the two keys supplied the source, so that an assembler error is reported
    // there.
    const CNode& where = text ? *text : *file;
    if (text) {
      if (text->IsArray()) {
        // Each array element is one line and gets its own line end, so the assembler sees the same
        // text as from a file.
        for (size_t i = 0; i < text->Size(); ++i) source += text->At(i).AsString() + "\n";
      } else {
        source = text->AsString();
      }
    } else {
      std::string path = Resolve(file->AsString());
      std::vector<uint8_t> bytes;
      if (!m_readFile(path, bytes)) file->Fail("cannot read " + path);
      // Recorded once the file has been read, under the resolved path; the load record thus lists
      // the outside files that went into the result.
      m_load.dependencies.push_back(path);
      source.assign(bytes.begin(), bytes.end());
    }
    SAsmOutput out;
    std::string err;
    if (!Asm_Assemble(source, m_game.strings, m_asm, out, err)) where.Fail(err);
    out.code.name = name;
    // Taken before the push, so it is the position of the entry itself. Its inner functions follow
    // directly: with five entries present, a script holding two functions gets 5 and the functions
    // get 6 and 7.
    int32_t index = static_cast<int32_t>(m_game.code.size());
    m_game.code.push_back(std::move(out.code));
    for (const SAsmEntryPoint& e : out.entries) {
      SCodeEntry sub;
      sub.name = e.name;
      // An inner function owns no code: it points to the entry that contains it and to its offset
      // there, and takes over that entry's local variables.
      sub.sharesWith = index;
      sub.entryOffset = e.offset;
      sub.locals = m_game.code[index].locals;
      m_game.code.push_back(std::move(sub));
      // Left for the caller to settle. Scripts makes a script of each pending function; other
      // callers use NoEntries to refuse them.
      m_pendingEntries.push_back({e.name, static_cast<int32_t>(m_game.code.size() - 1)});
    }
    return index;
  }

  // Finds the file for a path in the description. A path starting with a slash is used as it is;
  // otherwise the folder of the JSON comes first and then the search directories in order, so a
  // local file takes precedence over one of the same name elsewhere.
  std::string Resolve(const std::string& rel) const {
    if (!rel.empty() && rel[0] == '/') return rel;
    const std::string beside = m_base.empty() ? rel : m_base + "/" + rel;
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
    for (const std::string& dir : m_load.searchDirs) {
      const std::string there = dir + "/" + rel;
      if (std::filesystem::is_regular_file(there, ec)) return there;
    }
    // Nothing was found, so the path beside the JSON is returned anyway. The read then fails with
    // a message that names the place where the file was expected first.
    return beside;
  }

  void Options(const CNode& o) {
    o.Keys({"flags", "window_colour", "constants", "present"});
    SOptions& opt = m_game.options;
    opt.present = o.Bool("present", true);
    if (auto f = o.Get("flags")) {
      if (f->IsArray()) {
        static const std::map<std::string, int> bits = {
            {"fullscreen", 0},       {"show_cursor", 4},       {"alt_enter", 9},        {"pause_inactive", 15},
            {"abort_on_error", 21},  {"inclusive_boxes", 27},  {"leave_sandbox", 28},   {"copy_on_write", 29},
            {"lenient_json", 30},    {"lenient_numbers", 31},  {"method_other_self", 32}, {"audio_errors_to_console", 33}};
        // A list replaces the default flags and does not add to them, so an empty array clears all
        // of them. Without the "flags" key the default in SOptions stays.
        opt.flags = 0;
        for (size_t i = 0; i < f->Size(); ++i) {
          CNode b = f->At(i);
          if (b.IsString()) {
            auto it = bits.find(b.AsString());
            if (it == bits.end()) b.Fail("unknown option flag \"" + b.AsString() + "\"");
            // The 64-bit one is needed because named positions go up to 33. For example,
            // "show_cursor" with "alt_enter" gives bits 4 and 9, or 0x210.
            opt.flags |= 1ull << it->second;
          } else {
            // Limited to 63 because a shift by 64 or more is undefined for a 64-bit value.
            opt.flags |= 1ull << b.AsInt(0, 63);
          }
        }
      } else {
        opt.flags = f->AsBits();
      }
    }
    opt.windowColour = static_cast<uint32_t>(o.Int("window_colour", 0, 0, 0xFFFFFF));
    if (auto c = o.Get("constants")) {
      c->ExpectObject();
      json_object_object_foreach(c->Obj(), key, val) {
        CNode v(val, c->Path() + "." + key);
        // Constant values must be strings, also for numbers; any other type is an error at the
        // constant's own path.
        opt.constants.push_back({key, v.AsString()});
      }
    }
  }

  // A sprite: one image ("png", cut into "strip" frames side by side), or frames drawn from listed
  // page entries ("frames", null for a missing entry, with "size" or the first entry's frame size).
  // Without "bbox" the box is the union of the visible pixels (the whole image for "bbox_mode" 1 or
  // an image without any). Precise sprites store one mask per frame by default ("masks": "separate",
  // "shared" or "none"). "version" 1-3 writes the extended record with "speed" and "speed_type";
  // "nineslice" needs version 3 (the default when it is given).
  void Sprite(const CNode& n) {
    n.Keys({"name", "png", "strip", "frames", "size", "origin", "bbox", "bbox_mode", "collision_kind", "transparent",
            "smooth", "preload", "zero_count", "version", "speed", "speed_type", "nineslice", "masks",
            "mask_tolerance", "skeleton", "sequence", "vector"});
    SSprite s;
    s.name = n.Str("name", "");
    auto pngNode = n.Get("png");
    auto framesNode = n.Get("frames");
    if (pngNode && framesNode) n.Fail("give either \"png\" or \"frames\"");
    if (pngNode) {
      std::string path = Resolve(pngNode->AsString());
      std::vector<uint8_t> file;
      if (!m_readFile(path, file)) pngNode->Fail("cannot read " + path);
      m_load.dependencies.push_back(path);
      SImageRGBA image;
      std::string err;
      if (!Png_DecodeRGBA(file, image.rgba, image.width, image.height, err)) pngNode->Fail(path + ": " + err);
      // Read before the division below and never zero, as the range starts at 1.
      const int32_t strip = static_cast<int32_t>(n.Int("strip", 1, 1, 4096));
      // Whole-number division, so columns left over at the right edge belong to no frame: an image
      // 100 pixels wide cut into 3 gives frames of 33 and leaves one column unused.
      const int32_t fw = static_cast<int32_t>(image.width) / strip;
      // With more frames than pixel columns the quotient is 0, and the frames would have no width.
      if (fw <= 0) n.Fail("the strip is narrower than its frame count");
      STexture tex;
      // The PNG goes into the game byte for byte; the decoded pixels are kept only for measuring
      // the box and building masks.
      tex.image = std::move(file);
      tex.width = image.width;
      tex.height = image.height;
      m_game.textures.push_back(std::move(tex));
      // Brings the pixel list to the length of the texture list before its last element is set.
      // Textures stored without pixels may have left it shorter, and the position must equal the
      // texture index.
      m_images.resize(m_game.textures.size());
      m_images.back() = std::move(image);
      const uint32_t h = m_images.back().height;
      for (int32_t k = 0; k < strip; ++k) {
        SPageEntry e;
        // Frames lie side by side: a strip of 4 in an image 128 wide starts at 0, 32, 64 and 96.
        // Source, drawn and frame size are equal, since nothing is trimmed.
        e.srcX = static_cast<int16_t>(k * fw);
        e.srcW = e.drawW = e.frameW = static_cast<int16_t>(fw);
        e.srcH = e.drawH = e.frameH = static_cast<int16_t>(h);
        e.texture = static_cast<uint16_t>(m_game.textures.size() - 1);
        m_game.pageEntries.push_back(e);
        s.frames.push_back(static_cast<int32_t>(m_game.pageEntries.size() - 1));
      }
      s.width = fw;
      s.height = static_cast<int32_t>(h);
    } else if (framesNode) {
      int32_t firstW = 1, firstH = 1;
      bool haveFirst = false;
      for (size_t i = 0; i < framesNode->Size(); ++i) {
        CNode f = framesNode->At(i);
        // A null entry becomes -1 and stays in the list, so the numbers of the following frames do
        // not shift.
        const int32_t e = Lookup(m_pageEntries, f, "page entry", true);
        s.frames.push_back(e);
        if (e >= 0 && !haveFirst) {
          // The looked-up index can be used directly because the listed page entries are stored
          // before the first sprite adds its own.
          firstW = m_game.pageEntries[static_cast<size_t>(e)].frameW;
          firstH = m_game.pageEntries[static_cast<size_t>(e)].frameH;
          haveFirst = true;
        }
      }
      // The size falls back to the first frame that exists, or to 1 by 1 when each frame is
      // missing.
      auto size = n.Nums("size", 2, {double(firstW), double(firstH)}, true);
      s.width = static_cast<int32_t>(size[0]);
      s.height = static_cast<int32_t>(size[1]);
    } else if (!n.Get("vector")) {
      n.Fail("a sprite needs a \"png\" file, a \"frames\" list or \"vector\" data");
    }
    // The branches above may not have touched the pixel list, so it is brought level with the
    // textures before the box and mask functions index it by texture.
    m_images.resize(m_game.textures.size());
    auto origin = n.Nums("origin", 2, {0, 0}, true);
    s.originX = static_cast<int32_t>(origin[0]);
    s.originY = static_cast<int32_t>(origin[1]);
    // Giving a "bbox" switches the default mode to 2; without it the mode is 0 and the box is
    // worked out from the pixels.
    s.bboxMode = static_cast<uint32_t>(n.Int("bbox_mode", n.Get("bbox") ? 2 : 0, 0, 2));
    int32_t box[4];
    if (n.Get("bbox")) {
      // The empty default is not reached, because the key was found just before; a wrong count
      // fails inside Nums.
      auto b = n.Nums("bbox", 4, {}, true);
      s.bboxLeft = static_cast<int32_t>(b[0]);
      s.bboxTop = static_cast<int32_t>(b[1]);
      s.bboxRight = static_cast<int32_t>(b[2]);
      s.bboxBottom = static_cast<int32_t>(b[3]);
    } else if (s.bboxMode == 1 || !Sprite_OpaqueBox(s, m_game.pageEntries, m_images, 0, box)) {
      // The box edges are inclusive, so a sprite 64 pixels wide ends at 63.
      s.bboxRight = s.width - 1;
      s.bboxBottom = s.height - 1;
    } else {
      s.bboxLeft = box[0];
      s.bboxTop = box[1];
      s.bboxRight = box[2];
      s.bboxBottom = box[3];
    }
    s.collisionKind = static_cast<uint32_t>(n.Int("collision_kind", 0, 0, 3));
    s.transparent = n.Bool("transparent", true);
    s.smooth = n.Bool("smooth", false);
    s.preload = n.Bool("preload", true);
    s.zeroCountForm = n.Bool("zero_count", false);
    // Collision kind 1 asks for one mask per frame, other kinds for none. Since the default is
    // always a valid word, the error branch below is reached only if the key was given, and its
    // Get can be dereferenced.
    const std::string masks = n.Str("masks", s.collisionKind == 1 ? "separate" : "none");
    const int32_t tolerance = static_cast<int32_t>(n.Int("mask_tolerance", 0, 0, 255));
    if (masks == "separate" || masks == "shared")
      s.masks = Sprite_BuildMasks(s, m_game.pageEntries, m_images, masks == "separate", tolerance);
    else if (masks != "none")
      n.Get("masks")->Fail("\"masks\" is \"separate\", \"shared\" or \"none\"");
    // Handled before the version, because the presence of nine-slice data decides which record
    // version is the default.
    if (auto ns = n.Get("nineslice")) {
      ns->Keys({"left", "top", "right", "bottom", "enabled", "tilemode"});
      SNineSlice d;
      d.left = static_cast<int32_t>(ns->Int("left", 0));
      d.top = static_cast<int32_t>(ns->Int("top", 0));
      d.right = static_cast<int32_t>(ns->Int("right", 0));
      d.bottom = static_cast<int32_t>(ns->Int("bottom", 0));
      d.enabled = ns->Bool("enabled", true);
      auto modes = ns->Nums("tilemode", 5, {0, 0, 0, 0, 0}, true);
      for (int i = 0; i < 5; ++i) d.tileModes[i] = static_cast<int32_t>(modes[size_t(i)]);
      s.nineSlice = d;
    }
    // Picks the lowest default that can hold what was given: 3 for nine-slice data, 1 for a
    // playback speed, else 0. An explicit "version" overrides it, and the two checks below refuse
    // one that is too low for these keys.
    const int64_t defVersion = s.nineSlice ? 3 : (n.Get("speed") || n.Get("speed_type")) ? 1 : 0;
    s.version = static_cast<uint32_t>(n.Int("version", defVersion, 0, 3));
    if (s.nineSlice && s.version < 3) n.Fail("nine-slice data needs record version 3");
    if (s.version == 0 && (n.Get("speed") || n.Get("speed_type"))) n.Fail("a playback speed needs record version 1 or above");
    s.speed = static_cast<float>(n.Num("speed", 30));
    s.speedType = static_cast<uint32_t>(n.Int("speed_type", 0, 0, 1));
    // "skeleton": {"json": file, "atlas": file, "format": 0-3}: a skeleton sprite whose frames are
    // its atlas pages (format 0 and 1 hold one page, 2 and 3 a page count and page records).
    if (auto sk = n.Get("skeleton")) {
      sk->Keys({"json", "atlas", "format"});
      // A skeleton needs an extended record, so version 0 is raised to 3 while a version from 1 to
      // 3 is kept.
      if (s.version < 1) s.version = 3;
      s.skeleton = true;
      s.skeletonVersion = static_cast<uint32_t>(sk->Int("format", 3, 0, 3));
      // Both files go through the same steps, each pair joining a key with the field it fills. The
      // bytes are stored as text without being parsed here.
      for (auto [key, out] : {std::pair<const char*, std::string*>{"json", &s.skeletonJson}, {"atlas", &s.skeletonAtlas}}) {
        const std::string path = Resolve(sk->Str(key, ""));
        std::vector<uint8_t> bytes;
        if (!m_readFile(path, bytes)) sk->Fail("cannot read " + path);
        m_load.dependencies.push_back(path);
        out->assign(bytes.begin(), bytes.end());
      }
      // These formats have no page count, so a frame list of any other length could not be
      // represented.
      if (s.skeletonVersion <= 1 && s.frames.size() != 1) sk->Fail("skeleton format 0 and 1 hold exactly one page");
      // Masks may have been built further up from the frames, which are atlas pages here and not
      // pictures of the sprite, so they are dropped.
      s.masks.clear();
    }
    // "sequence": the sprite's own sequence, described as a sequence asset is (record version 2+).
    if (auto q = n.Get("sequence")) {
      if (s.version < 2) s.version = 2;
      // Sequence reads only its own JSON and the name maps, so it can run here although the
      // objects and particle systems it may name are not loaded yet.
      s.sequence = std::make_shared<SSequence>(Sequence(*q));
    }
    // "vector": a vector sprite (SWF, type 1, or SVG, type 3); its frames are page entries used by
    // format-8 bitmaps and gradient ramps. The box defaults to the artwork's bounds.
    if (auto vn = n.Get("vector")) {
      SVectorDesc d = VectorDesc(*vn, false);
      if (s.version < 1) s.version = 3;
      s.vectorType = d.svg ? 3 : 1;
      s.vectorVersion = d.format;
      // Encoding comes before the bounds are used below: VectorDesc itself does not set them.
      s.vectorData = d.svg ? Vector_EncodeSVG(d) : Vector_EncodeSWF(d);
      s.masks.clear();
      if (!n.Get("bbox")) {
        // Bounds are ordered left, right, top, bottom. Minimum edges are rounded down and maximum
        // edges up, so the box covers partly filled pixels: 0.5 to 39.2 becomes 0 to 40.
        s.bboxLeft = static_cast<int32_t>(std::floor(d.bounds[0]));
        s.bboxRight = static_cast<int32_t>(std::ceil(d.bounds[1]));
        s.bboxTop = static_cast<int32_t>(std::floor(d.bounds[2]));
        s.bboxBottom = static_cast<int32_t>(std::ceil(d.bounds[3]));
      }
      if (!n.Get("size")) {
        // The size is the far edge measured from the origin, cut to whole pixels and at least 1.
        // Artwork reaching from 0 to 40.5 gives a width of 40.
        s.width = std::max(1, static_cast<int32_t>(d.bounds[1]));
        s.height = std::max(1, static_cast<int32_t>(d.bounds[3]));
      }
    }
    m_game.sprites.push_back(std::move(s));
  }

  // [a, b, c, d, tx, ty] or {"x", "y", "scale": [sx, sy], "angle" (degrees, counter-clockwise on
  // screen)}; translations in pixels.
  static void VectorMatrix(const CNode& n, float m[6]) {
    // The array form is stored as given, while the object form below is turned into the same six
    // numbers.
    if (n.IsArray()) {
      if (n.Size() != 6) n.Fail("expected six numbers");
      for (size_t i = 0; i < 6; ++i) m[i] = static_cast<float>(n.At(i).AsNum());
      return;
    }
    n.Keys({"x", "y", "scale", "angle"});
    auto sc = n.Nums("scale", 2, {1, 1});
    // The angle is negated because y grows downwards on screen, where a positive mathematical
    // rotation would look clockwise. For 90 degrees the matrix starts 0, -1, 1, 0, so a point to
    // the right of the origin moves above it.
    const double a = -n.Num("angle", 0) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
    m[0] = static_cast<float>(sc[0]) * c, m[1] = static_cast<float>(sc[0]) * sn;
    m[2] = -static_cast<float>(sc[1]) * sn, m[3] = static_cast<float>(sc[1]) * c;
    m[4] = static_cast<float>(n.Num("x", 0)), m[5] = static_cast<float>(n.Num("y", 0));
  }

  // Reads a flat list of numbers and checks that it divides evenly, for example into x, y pairs
  // with `multiple` 2. An empty list passes.
  static std::vector<float> FloatList(const CNode& n, size_t multiple) {
    std::vector<float> out;
    for (size_t i = 0; i < n.Size(); ++i) out.push_back(static_cast<float>(n.At(i).AsNum()));
    if (out.size() % multiple) n.Fail("expected a multiple of " + std::to_string(multiple) + " numbers");
    return out;
  }
  // The same for vertex indices, which are stored in 16 bits and so end at 65535. With `multiple`
  // 3 the list must describe whole triangles.
  static std::vector<uint16_t> IndexList(const CNode& n, size_t multiple) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < n.Size(); ++i) out.push_back(static_cast<uint16_t>(n.At(i).AsInt(0, 65535)));
    if (out.size() % multiple) n.Fail("expected a multiple of " + std::to_string(multiple) + " indices");
    return out;
  }

  // A vector description (tools/README.md): "kind" "swf" or "svg", "format", "bitmaps", "shapes"
  // and (SWF) "frames" of placed objects.
  SVectorDesc VectorDesc(const CNode& n, bool file) {
    if (file) n.Keys({"name", "kind", "format", "bitmaps", "shapes", "frames"});
    else n.Keys({"kind", "format", "bitmaps", "shapes", "frames"});
    SVectorDesc d;
    const std::string kind = n.Str("kind", "swf");
    if (kind != "swf" && kind != "svg") n.Fail("\"kind\" is \"swf\" or \"svg\"");
    d.svg = kind == "svg";
    // The accepted range and the default depend on the kind, so the kind has to be settled first.
    d.format = static_cast<uint32_t>(d.svg ? n.Int("format", 1, 0, 255) : n.Int("format", 6, 4, 9));
    if (auto bl = n.Get("bitmaps")) {
      if (d.svg) bl->Fail("SVG data hold no bitmaps");
      for (size_t i = 0; i < bl->Size(); ++i) {
        CNode b = bl->At(i);
        b.Keys({"id", "png", "size", "pixels", "page_entry"});
        SVectorBitmap bm;
        bm.id = static_cast<uint32_t>(b.Int("id", 0, 0, UINT32_MAX));
        if (auto pe = b.Get("page_entry")) {
          // The picture is a listed page entry, so no bytes are stored with the bitmap. Its size
          // is not taken from the entry: it must be given, or it is 1 by 1.
          bm.pageEntry = Lookup(m_pageEntries, *pe, "page entry", false);
          auto sz = b.Nums("size", 2, {1, 1}, true);
          bm.width = static_cast<int32_t>(sz[0]), bm.height = static_cast<int32_t>(sz[1]);
        } else if (auto png = b.Get("png")) {
          const std::string path = Resolve(png->AsString());
          if (!m_readFile(path, bm.data)) png->Fail("cannot read " + path);
          m_load.dependencies.push_back(path);
          std::vector<uint8_t> rgba;
          uint32_t w = 0, h = 0;
          std::string err;
          // Decoded only to check the file and learn its size; the pixels are thrown away and
          // bm.data keeps the PNG bytes.
          if (!Png_DecodeRGBA(bm.data, rgba, w, h, err)) png->Fail(path + ": " + err);
          bm.format = 3, bm.width = static_cast<int32_t>(w), bm.height = static_cast<int32_t>(h);
        } else {
          // "pixels": 0xAABBGGRR values, row by row, stored as 32-bit B, G, R, A.
          auto sz = b.Nums("size", 2, {}, true);
          bm.width = static_cast<int32_t>(sz[0]), bm.height = static_cast<int32_t>(sz[1]);
          auto px = b.Get("pixels");
          // The multiplication is done in size_t so that two large sides do not overflow 32 bits
          // before the comparison.
          if (!px || px->Size() != static_cast<size_t>(bm.width) * static_cast<size_t>(bm.height))
            b.Fail("\"pixels\" needs width x height colours");
          for (size_t k = 0; k < px->Size(); ++k) {
            const uint32_t c = static_cast<uint32_t>(px->At(k).AsInt(0, UINT32_MAX));
            // The shifts pick blue, green, red and alpha in turn, so 0xFF112233 is stored as the
            // bytes 11, 22, 33, FF.
            for (int sh : {16, 8, 0, 24}) bm.data.push_back(static_cast<uint8_t>(c >> sh));
          }
          bm.format = 6;
        }
        // Checked after the three branches because only the "page_entry" one sets an index; a PNG
        // or pixel list in a description of format 8 or 9 ends here.
        if (d.format >= 8 && bm.pageEntry < 0) b.Fail("format 8 and later keep bitmaps in page entries");
        d.bitmaps.push_back(std::move(bm));
      }
    }
    auto shapes = n.Get("shapes");
    if (!shapes) n.Fail("vector data need \"shapes\"");
    for (size_t i = 0; i < shapes->Size(); ++i) {
      CNode sh = shapes->At(i);
      sh.Keys({"id", "subshapes"});
      SVectorShape shape;
      shape.id = static_cast<uint32_t>(sh.Int("id", 0, 0, UINT32_MAX));
      auto subs = sh.Get("subshapes");
      if (!subs) sh.Fail("a shape needs \"subshapes\"");
      // The kind is passed down because gradient boxes are scaled differently for SWF and SVG.
      for (size_t j = 0; j < subs->Size(); ++j) shape.subshapes.push_back(VectorSubshape(subs->At(j), d.svg));
      d.shapes.push_back(std::move(shape));
    }
    if (auto fl = n.Get("frames")) {
      if (d.svg) fl->Fail("SVG data have no frames");
      for (size_t i = 0; i < fl->Size(); ++i) {
        CNode f = fl->At(i);
        std::vector<SVectorObject> objects;
        for (size_t k = 0; k < f.Size(); ++k) {
          CNode o = f.At(k);
          o.Keys({"shape", "depth", "clip_depth", "matrix", "mul", "add"});
          SVectorObject ob;
          // The limit is the number of shapes read above, so the frames must be parsed after them.
          // Objects refer to a shape by its position in the list, not by its "id".
          ob.shape = static_cast<int32_t>(o.Int("shape", 0, 0, static_cast<int64_t>(d.shapes.size()) - 1));
          // By default later objects get a greater depth, starting at 1, so list order decides the
          // stacking.
          ob.depth = static_cast<int32_t>(o.Int("depth", static_cast<int64_t>(k) + 1));
          ob.clipDepth = static_cast<int32_t>(o.Int("clip_depth", 0));
          if (auto m = o.Get("matrix")) VectorMatrix(*m, ob.matrix);
          // SWF colour multipliers are fixed-point with 256 standing for 1.0, so the defaults of
          // 256 and 0 leave the colours unchanged.
          auto mul = o.Nums("mul", 4, {256, 256, 256, 256}, true), add = o.Nums("add", 4, {0, 0, 0, 0}, true);
          for (int c = 0; c < 4; ++c) ob.mul[c] = static_cast<int32_t>(mul[size_t(c)]), ob.add[c] = static_cast<int32_t>(add[size_t(c)]);
          objects.push_back(ob);
        }
        d.frames.push_back(std::move(objects));
      }
    } else if (!d.svg) {
      // One frame placing every shape at the origin.
      std::vector<SVectorObject> objects;
      // Depths start at 1 as they do for listed objects, and each shape keeps the default
      // placement of SVectorObject. SVG data never get here and keep an empty frame list.
      for (size_t k = 0; k < d.shapes.size(); ++k) {
        SVectorObject ob;
        ob.shape = static_cast<int32_t>(k);
        ob.depth = static_cast<int32_t>(k) + 1;
        objects.push_back(ob);
      }
      d.frames.push_back(std::move(objects));
    }
    return d;
  }

  SVectorSubshape VectorSubshape(const CNode& n, bool svg) {
    n.Keys({"fills", "lines", "parts"});
    SVectorSubshape sub;
    if (auto fl = n.Get("fills"))
      for (size_t i = 0; i < fl->Size(); ++i) {
        CNode f = fl->At(i);
        f.Keys({"solid", "gradient", "bitmap"});
        SVectorFill fill;
        // The first of "solid", "gradient" and "bitmap" that is found decides the kind of fill, 1,
        // 2 or 3; an object with none of them is stored as kind 0. The position in "fills" counts,
        // so such an entry still takes up an index.
        if (f.Get("solid")) {
          fill.kind = 1;
          fill.colour = static_cast<uint32_t>(f.Int("solid", 0, 0, UINT32_MAX));
        } else if (auto g = f.Get("gradient")) {
          // "box": [x0, y0, x1, y1] in pixels maps the gradient square onto that box; "matrix" gives
          // the file's matrix as it is.
          g->Keys({"type", "stops", "box", "matrix", "page_entry"});
          fill.kind = 2;
          fill.gradientType = static_cast<int32_t>(g->Int("type", 0, 0, 255));
          if (auto pe = g->Get("page_entry")) fill.extra = Lookup(m_pageEntries, *pe, "page entry", false);
          auto stops = g->Get("stops");
          if (!stops) g->Fail("a gradient needs \"stops\"");
          for (size_t k = 0; k < stops->Size(); ++k) {
            CNode st = stops->At(k);
            if (st.Size() != 2) st.Fail("a stop is [ratio, colour]");
            fill.stops.emplace_back(static_cast<int32_t>(st.At(0).AsInt(0, 255)),
                                    static_cast<uint32_t>(st.At(1).AsInt(0, UINT32_MAX)));
          }
          if (g->Get("box")) {
            auto b = g->Nums("box", 4, {});
            // SWF measures in twentieths of a pixel and SVG data in pixels, so the box is scaled
            // to the unit of the file.
            const float unit = svg ? 1.f : 20.f;
            const float w = static_cast<float>(b[2] - b[0]) * unit, h = static_cast<float>(b[3] - b[1]) * unit;
            // Both sides are divisors below. A box with swapped corners has negative sides and
            // passes, which mirrors the gradient.
            if (w == 0 || h == 0) g->Fail("an empty gradient box");
            // The matrix leads from shape space into the gradient square, which reaches from
            // -16384 to 16384. For an SWF box from x 0 to 100, w is 2000, the scale 16.384 and the
            // offset -16384, so 0 maps to -16384 and 2000 to 16384.
            fill.matrix[0] = 32768.f / w, fill.matrix[1] = 0, fill.matrix[2] = 0, fill.matrix[3] = 32768.f / h;
            fill.matrix[4] = -static_cast<float>(b[0] + b[2]) * 0.5f * unit * fill.matrix[0];
            fill.matrix[5] = -static_cast<float>(b[1] + b[3]) * 0.5f * unit * fill.matrix[3];
          } else if (auto m = g->Get("matrix")) {
            VectorMatrix(*m, fill.matrix);
          }
        } else if (auto b = f.Get("bitmap")) {
          b->Keys({"id", "flags", "matrix"});
          fill.kind = 3;
          fill.bitmapId = static_cast<uint32_t>(b->Int("id", 0, 0, UINT32_MAX));
          fill.flags = static_cast<uint32_t>(b->Int("flags", 0, 0, UINT32_MAX));
          if (auto m = b->Get("matrix")) VectorMatrix(*m, fill.matrix);
        } else {
          fill.kind = 0;
        }
        sub.fills.push_back(std::move(fill));
      }
    if (auto ll = n.Get("lines"))
      for (size_t i = 0; i < ll->Size(); ++i) sub.lineColours.push_back(static_cast<uint32_t>(ll->At(i).AsInt(0, UINT32_MAX)));
    auto parts = n.Get("parts");
    // Unlike "fills" and "lines", the parts are required; an empty array is accepted.
    if (!parts) n.Fail("a subshape needs \"parts\"");
    for (size_t i = 0; i < parts->Size(); ++i) {
      CNode p = parts->At(i);
      p.Keys({"fill", "line", "polygon", "vertices", "triangles", "colours", "stroke", "width", "aa"});
      SVectorPart part;
      // The default of -1 marks a part without a fill, and the same goes for its line.
      part.fill = static_cast<int32_t>(p.Int("fill", -1));
      part.line = static_cast<int32_t>(p.Int("line", -1));
      if (auto poly = p.Get("polygon")) {
        // A convex polygon, cut into a fan.
        part.vertices = FloatList(*poly, 2);
        const size_t nv = part.vertices.size() / 2;
        // Each triangle joins vertex 0 with two neighbours: five vertices give 0 1 2, 0 2 3 and 0
        // 3 4. Comparing k + 1 with the count avoids an unsigned subtraction, so fewer than three
        // vertices simply produce nothing.
        for (size_t k = 1; k + 1 < nv; ++k)
          for (size_t idx : {size_t(0), k, k + 1}) part.triangles.push_back(static_cast<uint16_t>(idx));
      } else {
        if (auto v = p.Get("vertices")) part.vertices = FloatList(*v, 2);
        if (auto t = p.Get("triangles")) part.triangles = IndexList(*t, 3);
      }
      if (auto c = p.Get("colours"))
        for (size_t k = 0; k < c->Size(); ++k) part.colours.push_back(static_cast<uint32_t>(c->At(k).AsInt(0, UINT32_MAX)));
      if (auto st = p.Get("stroke")) {
        // A polyline stroked "width" pixels wide: one quad per segment.
        std::vector<float> pts = FloatList(*st, 2);
        // Half the width, because each segment is widened by this much to either side of its line.
        const float hw = static_cast<float>(p.Num("width", 1)) * 0.5f;
        // Steps from point to point with two floats each and needs a full next point, so three
        // points give two segments and a single point gives none. Segments are not joined to one
        // another at the corners.
        for (size_t k = 0; k + 3 < pts.size(); k += 2) {
          const float x0 = pts[k], y0 = pts[k + 1], x1 = pts[k + 2], y1 = pts[k + 3];
          const float len = std::hypot(x1 - x0, y1 - y0);
          // Two equal points in a row have no direction, and the normal below would divide by
          // zero.
          if (len == 0) continue;
          // The normal of the segment, scaled to half the width. For a line from (0,0) to (10,0)
          // with width 2 it is (0,1), and the quad has the corners (0,1), (10,1), (10,-1) and
          // (0,-1).
          const float nx = -(y1 - y0) / len * hw, ny = (x1 - x0) / len * hw;
          // Read before the four corners are added, so it is the number of the first one. The
          // second quad starts at 4 and its triangles are 4 5 6 and 6 7 4.
          const uint16_t base = static_cast<uint16_t>(part.lineVertices.size() / 2);
          for (float f : {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}) part.lineVertices.push_back(f);
          for (uint16_t idx : {0, 1, 2, 2, 3, 0}) part.lineTriangles.push_back(static_cast<uint16_t>(base + idx));
        }
      }
      // Indices have 16 bits, so vertices 0 to 65535 can be addressed. The check follows the loops
      // that cut the numbers to that size, and a part beyond the limit is refused before it is
      // stored.
      if (part.vertices.size() / 2 > 65536 || part.lineVertices.size() / 2 > 65536) p.Fail("more than 65536 vertices");
      // Called last because it works on the finished part, with its polygon and stroke already
      // turned into triangles.
      if (p.Bool("aa", true)) Vector_DeriveFringes(part);
      sub.parts.push_back(std::move(part));
    }
    return sub;
  }

  // A texture page: the image file embedded as it is ("png", "file") or re-encoded from a PNG into
  // one of the runner's other page kinds; "external" pages have no data in the file.
  void Texture(const CNode& n) {
    n.Keys({"name", "file", "kind", "mips", "scale", "group", "external", "size"});
    STexture t;
    t.flags = n.Bool("scale", false) ? 1u : 0u;
    t.group = static_cast<uint32_t>(n.Int("group", 0, 0, INT32_MAX));
    const std::string kind = n.Str("kind", "png");
    const uint32_t mips = static_cast<uint32_t>(n.Int("mips", 0, 0, 15));
    if (n.Get("size")) {
      auto sz = n.Nums("size", 2, {}, true);
      t.width = static_cast<uint32_t>(sz[0]);
      t.height = static_cast<uint32_t>(sz[1]);
    }
    // An external page with a "file" has that file encoded as its page file, written beside the
    // data file; without one only its declared size is known.
    const bool external = n.Bool("external", false);
    // No bytes and no pixels exist here, so the declared size is all that is known. The pixel list
    // is not extended; later code resizes it before using it.
    if (external && !n.Get("file")) {
      if (!n.Get("size")) n.Fail("an external texture needs a \"size\"");
      t.count = mips;
      m_game.textures.push_back(std::move(t));
      return;
    }
    // For an external page the encoded bytes are moved from the embedded image to the page file,
    // leaving the image empty; for other pages it does nothing. Called once the image is complete.
    auto toPageFile = [external](STexture& tex) {
      if (!external) return;
      tex.pageFile = std::move(tex.image);
      tex.image.clear();
    };
    auto fileNode = n.Get("file");
    if (!fileNode) n.Fail("a texture needs a \"file\" (or \"external\": true)");
    const std::string path = Resolve(fileNode->AsString());
    std::vector<uint8_t> file;
    if (!m_readFile(path, file)) fileNode->Fail("cannot read " + path);
    m_load.dependencies.push_back(path);
    if (kind == "file") {
      SImageRGBA image;
      std::string ignored;
      // With kind "file" the bytes may have any format, so a failed decode is not an error: the
      // page just has no pixels for measuring boxes and masks.
      if (!Png_DecodeRGBA(file, image.rgba, image.width, image.height, ignored)) image = SImageRGBA();
      t.image = std::move(file);
      t.count = mips;
      // An external page takes its size from the picture when it could be decoded, replacing a
      // declared "size". An embedded one keeps the declared size.
      if (external && image.width) {
        t.width = image.width;
        t.height = image.height;
      }
      toPageFile(t);
      m_game.textures.push_back(std::move(t));
      m_images.resize(m_game.textures.size());
      m_images.back() = std::move(image);
      return;
    }
    uint32_t w = 0, h = 0;
    std::string err;
    // Makes room for the texture that is pushed at the end of this method, hence the plus one. The
    // reference taken below stays valid because the list is not resized again before that.
    m_images.resize(m_game.textures.size() + 1);
    // Decoded straight into the page's kept image (no copy of the pixels): the encoders read it there.
    const std::vector<uint8_t>& rgba = m_images.back().rgba;
    if (!Png_DecodeRGBA(file, m_images.back().rgba, w, h, err)) fileNode->Fail(path + ": " + err);
    m_images.back().width = w;
    m_images.back().height = h;
    t.width = w;
    t.height = h;
    // Set for the kinds below in general; the DDS branch overrides it.
    t.count = mips;
    if (kind == "png") {
      t.image = std::move(file);
    } else if (kind == "fioq") {
      t.image = Qoi_Encode(rgba, w, h);
    } else if (kind == "2zoq") {
      t.image = Qoi_EncodeBz2(rgba, w, h);
    } else if (kind == "gif") {
      std::string why;
      t.image = Gif_Encode(rgba, w, h, &why);
      // The encoder reports failure through an empty result with a reason, so the page is refused
      // here and not stored without data.
      if (t.image.empty()) fileNode->Fail(path + ": " + why);
    } else if (kind == "jpeg") {
      t.image = Jpeg_Encode(rgba, w, h, 90);
    } else if (kind == "raw" || kind == "raw4") {
      t.image = Raw_Encode(rgba, w, h, kind == "raw4" ? 1 : 0);
    } else if (kind == "dds-bc1" || kind == "dds-bc3" || kind == "dds-bc7") {
      const uint32_t format = kind == "dds-bc1" ? 1 : kind == "dds-bc3" ? 5 : 16;
      // At least one level is asked for, as the full-size image itself counts as a level: "mips" 0
      // and 1 give the same file.
      t.image = Dds_Encode(rgba, w, h, format, std::max(mips, 1u));
      t.count = 0;  // the file's own chain
    } else {
      n.Get("kind")->Fail("unknown texture kind \"" + kind + "\" (png, file, gif, jpeg, fioq, 2zoq, raw, raw4, dds-bc1, dds-bc3, dds-bc7)");
    }
    if ((kind == "fioq" || kind == "2zoq") && (w > 65535 || h > 65535)) n.Fail("too large for a QOI-type page");
    toPageFile(t);
    m_game.textures.push_back(std::move(t));
  }

  // A texture group: its type ("default" 0, "dynamic" 1), the folder and extension of its page
  // files, and its lists (textures and sprites by name or index, fonts and tilesets by index).
  void TextureGroup(const CNode& n) {
    n.Keys({"name", "type", "directory", "extension", "textures", "sprites", "fonts", "tilesets"});
    STextureGroup g;
    auto nameNode = n.Get("name");
    if (!nameNode) n.Fail("a texture group needs a \"name\"");
    g.name = nameNode->AsString();
    const std::string type = n.Str("type", "default");
    // Only the two type words are accepted. The Get in the error branch cannot be empty, as the
    // default word is one of them.
    if (type == "default") g.type = 0;
    else if (type == "dynamic") g.type = 1;
    else n.Get("type")->Fail("unknown texture group type \"" + type + "\" (default, dynamic)");
    if (auto d = n.Get("directory")) g.directory = d->AsString();
    if (auto e = n.Get("extension")) g.extension = e->AsString();
    if (auto l = n.Get("textures"))
      for (size_t i = 0; i < l->Size(); ++i) g.textures.push_back(Lookup(m_textures, l->At(i), "texture"));
    if (auto l = n.Get("sprites"))
      for (size_t i = 0; i < l->Size(); ++i) g.sprites.push_back(Lookup(m_sprites, l->At(i), "sprite"));
    // Fonts are given by number and only checked for not being negative, unlike the textures and
    // sprites above, which go through their name maps.
    if (auto l = n.Get("fonts"))
      for (size_t i = 0; i < l->Size(); ++i) g.fonts.push_back(static_cast<int32_t>(l->At(i).AsInt(0, INT32_MAX)));
    if (auto l = n.Get("tilesets"))
      for (size_t i = 0; i < l->Size(); ++i) g.tilesets.push_back(static_cast<int32_t>(l->At(i).AsInt(0, INT32_MAX)));
    m_game.textureGroups.push_back(std::move(g));
  }

  // An effect description: its name and its JSON (an object, written as text, or a text as it is).
  void Effect(const CNode& n) {
    n.Keys({"name", "description"});
    SEffectDesc e;
    auto nameNode = n.Get("name");
    if (!nameNode) n.Fail("an effect needs a \"name\"");
    e.name = nameNode->AsString();
    auto d = n.Get("description");
    if (!d) n.Fail("an effect needs a \"description\"");
    // An object is written back as compact JSON text, while a string is stored unchanged and not
    // checked for being JSON.
    e.description = d->IsString() ? d->AsString() : json_object_to_json_string_ext(d->Obj(), JSON_C_TO_STRING_PLAIN);
    m_game.effects.push_back(std::move(e));
  }

  // A texture page entry: the source rectangle on its texture, where the trimmed image sits in the
  // frame (draw) and the frame's size; by default the whole texture, untrimmed.
  void PageEntry(const CNode& n) {
    n.Keys({"name", "texture", "src", "draw", "frame"});
    auto texNode = n.Get("texture");
    if (!texNode) n.Fail("a page entry needs a \"texture\"");
    const int32_t tex = Lookup(m_textures, *texNode, "texture");
    // Listed textures are loaded first and in list order, so the looked-up position is also the
    // index in m_game.textures.
    const STexture& t = m_game.textures[static_cast<size_t>(tex)];
    // The three rectangles build on each other. With a source of 30 by 40 and no "draw", the image
    // is drawn at 0, 0 in a frame of 30 by 40; with "draw" [2, 3, 30, 40] the frame grows to 32 by
    // 43.
    auto src = n.Nums("src", 4, {0, 0, double(t.width), double(t.height)}, true);
    auto draw = n.Nums("draw", 4, {0, 0, src[2], src[3]}, true);
    auto frame = n.Nums("frame", 2, {draw[0] + draw[2], draw[1] + draw[3]}, true);
    SPageEntry e;
    e.srcX = static_cast<int16_t>(src[0]);
    e.srcY = static_cast<int16_t>(src[1]);
    e.srcW = static_cast<int16_t>(src[2]);
    e.srcH = static_cast<int16_t>(src[3]);
    e.drawX = static_cast<int16_t>(draw[0]);
    e.drawY = static_cast<int16_t>(draw[1]);
    e.drawW = static_cast<int16_t>(draw[2]);
    e.drawH = static_cast<int16_t>(draw[3]);
    e.frameW = static_cast<int16_t>(frame[0]);
    e.frameH = static_cast<int16_t>(frame[1]);
    e.texture = static_cast<uint16_t>(tex);
    m_game.pageEntries.push_back(e);
  }

  void EmbeddedImage(const CNode& n) {
    n.Keys({"name", "entry"});
    SEmbeddedImage e;
    e.name = n.Str("name", "");
    if (e.name.empty()) n.Fail("an embedded image needs a \"name\"");
    auto entry = n.Get("entry");
    if (!entry) n.Fail("an embedded image needs an \"entry\"");
    // Only listed page entries can be named; those that sprites and fonts add have no name.
    e.entry = Lookup(m_pageEntries, *entry, "page entry");
    m_game.embeddedImages.push_back(std::move(e));
  }

  // Loads the listed scripts first and then appends the functions defined inside them. This keeps
  // the position of a listed script equal to its index in m_scripts, on which the numbers from
  // ResolveAsset are based.
  void Scripts(const CNode& list) {
    for (size_t i = 0; i < list.Size(); ++i) {
      CNode n = list.At(i);
      n.Keys({"name", "asm", "asm_file", "constructor", "args"});
      SScript s;
      s.name = n.Str("name", "");
      s.constructor = n.Bool("constructor", false);
      s.code = Code(n, "asm", "vxl_Script_" + s.name);
      if (s.code < 0) n.Fail("a script needs \"asm\" or \"asm_file\"");
      // Stored on the code entry, not on the script; the upper limit is 0x1FFF, or 8191. Without
      // the key the entry keeps the value it got from the assembler.
      if (auto a = n.Get("args")) m_game.code[s.code].args = static_cast<uint16_t>(a->AsInt(0, 0x1FFF));
      m_game.scripts.push_back(std::move(s));
    }
    // Functions defined inside scripts (.entry) become scripts of their own after the listed ones.
    std::set<std::string> seen;
    for (const auto& [name, code] : m_pendingEntries) {
      // Inner functions share the script list with the listed ones, so a name already taken there
      // or by another inner function is an error.
      if (m_scripts.count(name)) list.Fail("function " + name + " has the name of a script");
      if (!seen.insert(name).second) list.Fail("function " + name + " is defined twice");
      m_game.scripts.push_back({name, code, false});
    }
    // Marks the functions as dealt with; otherwise the next NoEntries call would reject them.
    m_pendingEntries.clear();
  }

  // A global-initialisation or game-end code entry: its name and code.
  void GlobalScript(const CNode& n, const char* prefix, std::vector<int32_t>& list) {
    n.Keys({"name", "asm", "asm_file"});
    std::string name = n.Str("name", "");
    if (name.empty()) n.Fail("a global script needs a \"name\"");
    // The prefix tells the two lists apart in the code names, so a global script and a game-end
    // script may have the same name.
    int32_t code = Code(n, "asm", prefix + name);
    if (code < 0) n.Fail("a global script needs \"asm\" or \"asm_file\"");
    list.push_back(code);
    NoEntries(n);
  }

  // Called after Code wherever an inner function has no place to go. A function left pending would
  // have a code entry but no script that refers to it.
  void NoEntries(const CNode& n) {
    if (!m_pendingEntries.empty()) n.Fail(".entry is only allowed in scripts");
  }

  // A tile set: its image is the first frame of a sprite ("sprite", by name or index) or a listed
  // page entry ("page_entry"); the frame table defaults to every tile showing itself.
  void Tileset(const CNode& n) {
    n.Keys({"name", "sprite", "page_entry", "version", "tile_width", "tile_height", "separator_x", "separator_y",
            "columns", "frame_count", "tile_count", "collision_sprite", "frame_length", "frames", "preload"});
    STileset t;
    t.name = n.Str("name", "");
    if (auto sp = n.Get("sprite")) {
      const int32_t idx = Lookup(m_sprites, *sp, "sprite");
      // The frame is read from the stored sprite, so sprites must be loaded before tile sets. A
      // sprite with vector data alone can have no frames and is refused here.
      if (idx < 0 || static_cast<size_t>(idx) >= m_game.sprites.size() || m_game.sprites[size_t(idx)].frames.empty())
        n.Fail("a tile set's sprite has no frame");
      t.pageEntry = m_game.sprites[size_t(idx)].frames[0];
    } else {
      // Taken as a bare index without a lookup, with -1 for none.
      t.pageEntry = static_cast<int32_t>(n.Int("page_entry", -1));
    }
    t.version = static_cast<uint32_t>(n.Int("version", 2));
    t.preload = n.Bool("preload", true);
    t.tileWidth = static_cast<int32_t>(n.Int("tile_width", 16));
    t.tileHeight = static_cast<int32_t>(n.Int("tile_height", 16));
    t.separatorX = static_cast<int32_t>(n.Int("separator_x", 0));
    t.separatorY = static_cast<int32_t>(n.Int("separator_y", 0));
    t.columns = static_cast<int32_t>(n.Int("columns", 1));
    t.frameCount = static_cast<int32_t>(n.Int("frame_count", 1));
    t.tileCount = static_cast<int32_t>(n.Int("tile_count", 1));
    t.collisionSprite = static_cast<int32_t>(n.Int("collision_sprite", -1));
    t.frameLength = n.Int("frame_length", 0);
    if (auto f = n.Get("frames"))
      for (size_t i = 0; i < f->Size(); ++i) t.frames.push_back(static_cast<uint32_t>(f->At(i).AsInt(0, UINT32_MAX)));
    m_game.tilesets.push_back(std::move(t));
  }

  void Path(const CNode& n) {
    n.Keys({"name", "smooth", "closed", "precision", "points"});
    SPath p;
    p.name = n.Str("name", "");
    p.kind = n.Bool("smooth", false) ? 1 : 0;
    p.closed = n.Bool("closed", true);
    p.precision = static_cast<int32_t>(n.Int("precision", 4));
    if (auto pts = n.Get("points")) {
      for (size_t i = 0; i < pts->Size(); ++i) {
        CNode pt = pts->At(i);
        size_t k = pt.Size();
        if (k != 2 && k != 3) pt.Fail("a point is [x, y] or [x, y, speed]");
        // A point without a speed gets 100.
        p.points.push_back({static_cast<float>(pt.At(0).AsNum()), static_cast<float>(pt.At(1).AsNum()),
                            k == 3 ? static_cast<float>(pt.At(2).AsNum()) : 100.0f});
      }
    }
    m_game.paths.push_back(std::move(p));
  }

  // A curve, or null for an absent entry (offset 0). A channel's type is 0/1/2 or "linear",
  // "smooth", "bezier"; a point is [x, value] or [x, value, in_x, in_y, out_x, out_y].
  // A sound: its data from a WAV file ("wav"), an Ogg Vorbis file ("ogg", for the compressed
  // kinds 102 and 103) or a generated tone ("tone"), or none (a streamed sound names its "file");
  // null is an empty slot.
  void Sound(const CNode& n) {
    SSound snd;
    if (json_object_is_type(n.Obj(), json_type_null)) {
      // The empty slot still gets a record, so the sounds after it keep the index under which
      // CollectNames stored them.
      snd.absent = true;
      m_game.sounds.push_back(std::move(snd));
      return;
    }
    n.Keys({"name", "wav", "ogg", "tone", "kind", "gain", "group", "length", "file"});
    snd.name = n.Str("name", "");
    snd.kind = static_cast<uint32_t>(n.Int("kind", 101, 0, UINT32_MAX));
    snd.gain = static_cast<float>(n.Num("gain", 1.0));
    // Without an "audio_groups" list only the built-in name "audiogroup_default", or index 0, is
    // accepted. With a list, just the listed groups count.
    if (auto g = n.Get("group")) snd.group = Lookup(m_audioGroups.empty() ? m_defaultGroup : m_audioGroups, *g, "audio group");
    snd.file = n.Str("file", "");
    auto wav = n.Get("wav");
    auto tone = n.Get("tone");
    auto ogg = n.Get("ogg");
    // Counts the sources that were given, and at most one may be. With none the sound has no data,
    // as for one that only names its "file".
    if (int(bool(wav)) + int(bool(tone)) + int(bool(ogg)) > 1) n.Fail("give one of \"wav\", \"ogg\" and \"tone\"");
    if (ogg) {
      std::string path = Resolve(ogg->AsString());
      if (!m_readFile(path, snd.data)) ogg->Fail("cannot read " + path);
      // A negative length is how the helper reports data it cannot read as Ogg Vorbis, so the kind
      // of file is checked at load time.
      if (Ogg_LengthSeconds(snd.data) < 0) ogg->Fail(path + " is not an Ogg Vorbis file");
      m_load.dependencies.push_back(path);
    } else if (wav) {
      std::string path = Resolve(wav->AsString());
      if (!m_readFile(path, snd.data)) wav->Fail("cannot read " + path);
      m_load.dependencies.push_back(path);
    } else if (tone) {
      tone->Keys({"hz", "seconds", "rate", "channels", "bits", "amplitude"});
      STone t;
      t.hz = tone->Num("hz", 440.0);
      t.seconds = tone->Num("seconds", 1.0);
      // Written in the negative so that anything not above 0 fails; the upper end of ten minutes
      // limits how much data a tone can generate.
      if (!(t.seconds > 0.0) || t.seconds > 600.0) tone->Fail("seconds must lie in (0, 600]");
      t.rate = static_cast<uint32_t>(tone->Int("rate", 48000, 1000, 192000));
      t.channels = static_cast<uint32_t>(tone->Int("channels", 1, 1, 2));
      t.bits = static_cast<uint32_t>(tone->Int("bits", 16, 8, 16));
      // The range above still lets 9 to 15 through, so the two permitted sizes are checked by
      // name.
      if (t.bits != 8 && t.bits != 16) tone->Fail("bits must be 8 or 16");
      t.amplitude = tone->Num("amplitude", 0.5);
      snd.data = Tone_MakeWav(t);
    }
    // The length is measured from the data in its own format, where a tone counts as WAV, and is
    // -1 without data. It is only the default: an explicit "length" wins.
    const double length = snd.data.empty() ? -1.0 : ogg ? Ogg_LengthSeconds(snd.data) : Wav_LengthSeconds(snd.data);
    snd.length = static_cast<float>(n.Num("length", length));
    m_game.sounds.push_back(std::move(snd));
  }

  // A sequence: its tracks (with sub-tracks and keyframes), message and moment keyframes.
  SSequence Sequence(const CNode& n) {
    n.Keys({"name", "loop_mode", "speed", "speed_type", "length", "origin", "volume", "size", "tracks", "messages",
            "moments", "events"});
    SSequence q;
    q.name = n.Str("name", "");
    if (auto m = n.Get("loop_mode")) {
      if (m->IsString()) {
        const std::string mode = m->AsString();
        if (mode == "once") q.loopMode = 0;
        else if (mode == "loop") q.loopMode = 1;
        else if (mode == "pingpong") q.loopMode = 2;
        else m->Fail("a loop mode is once, loop, pingpong or a number");
      } else {
        q.loopMode = static_cast<int32_t>(m->AsInt(0, 2));
      }
    }
    q.speed = static_cast<float>(n.Num("speed", 30));
    q.speedType = static_cast<int32_t>(n.Int("speed_type", 0, 0, 1));
    q.length = static_cast<float>(n.Num("length", 60));
    auto origin = n.Nums("origin", 2, {0, 0});
    // The origin may be written with a fraction, which the conversion cuts off: 2.9 becomes 2.
    q.xOrigin = static_cast<int32_t>(origin[0]);
    q.yOrigin = static_cast<int32_t>(origin[1]);
    q.volume = static_cast<float>(n.Num("volume", 1));
    auto size = n.Nums("size", 2, {0, 0});
    q.width = static_cast<float>(size[0]);
    q.height = static_cast<float>(size[1]);
    if (auto ts = n.Get("tracks"))
      for (size_t i = 0; i < ts->Size(); ++i) q.tracks.push_back(SequenceTrack(ts->At(i), 0));
    if (auto ms = n.Get("messages"))
      for (size_t i = 0; i < ms->Size(); ++i) q.messageKeyframes.push_back(SequenceKeyframe(ms->At(i)));
    if (auto ms = n.Get("moments"))
      for (size_t i = 0; i < ms->Size(); ++i) q.momentKeyframes.push_back(SequenceKeyframe(ms->At(i)));
    if (auto es = n.Get("events"))
      for (size_t i = 0; i < es->Size(); ++i) {
        CNode e = es->At(i);
        e.Keys({"kind", "function"});
        SSeqEvent ev;
        ev.kind = static_cast<int32_t>(e.Int("kind", 0));
        ev.function = e.Str("function", "");
        q.events.push_back(ev);
      }
    return q;
  }

  // The parameter kind a track's name gives (a "sub_type" overrides it).
  static int32_t SubTypeOf(const std::string& name) {
    static const std::map<std::string, int32_t> kinds = {
        {"position", 14}, {"scale", 15},   {"rotation", 8},     {"image_angle", 8},  {"blend_add", 9},
        {"blend_multiply", 10}, {"image_blend", 10}, {"origin", 16}, {"image_speed", 17}, {"image_index", 18},
        {"gain", 5},      {"pitch", 6},    {"falloff", 7}};
    auto it = kinds.find(name);
    // Unlisted names give 0. Several names can share a number: "rotation" and "image_angle" both
    // give 8.
    return it == kinds.end() ? 0 : it->second;
  }

  SSeqTrack SequenceTrack(const CNode& n, int depth) {
    // Tracks contain tracks, and this method calls itself for them. The limit keeps a deeply
    // nested description from exhausting the stack; depths 0 to 32 are accepted.
    if (depth > 32) n.Fail("tracks nest too deep");
    n.Keys({"model", "name", "sub_type", "traits", "inherit", "interpolation", "invisible", "disabled", "link",
            "keyframes", "tracks"});
    SSeqTrack t;
    t.model = n.Str("model", "");
    if (t.model.empty()) n.Fail("a track needs a \"model\"");
    t.name = n.Str("name", "");
    // The name must be read first, as it supplies the default. A track called "position" gets 14
    // unless "sub_type" says otherwise.
    t.subType = static_cast<int32_t>(n.Int("sub_type", SubTypeOf(t.name)));
    t.traits = static_cast<int32_t>(n.Int("traits", 0));
    t.inherit = n.Bool("inherit", false);
    t.interpolation = static_cast<int32_t>(n.Int("interpolation", 1));
    // Tags are pairs of a number and a value. The two flags are stored only when set and carry 0,
    // while a link uses tag 0 and carries the given number.
    if (n.Bool("invisible", false)) t.tags.push_back({1, 0});
    if (n.Bool("disabled", false)) t.tags.push_back({2, 0});
    if (n.Get("link")) t.tags.push_back({0, static_cast<int32_t>(n.Int("link", 0))});
    if (auto ks = n.Get("keyframes"))
      for (size_t i = 0; i < ks->Size(); ++i) t.keyframes.push_back(SequenceKeyframe(ks->At(i)));
    if (auto ts = n.Get("tracks"))
      for (size_t i = 0; i < ts->Size(); ++i) t.subTracks.push_back(SequenceTrack(ts->At(i), depth + 1));
    return t;
  }

  SSeqKeyframe SequenceKeyframe(const CNode& n) {
    n.Keys({"position", "length", "stretch", "disabled", "keys"});
    SSeqKeyframe f;
    f.position = static_cast<float>(n.Num("position", 0));
    f.length = static_cast<float>(n.Num("length", 1));
    f.stretch = n.Bool("stretch", false);
    f.disabled = n.Bool("disabled", false);
    if (auto ks = n.Get("keys"))
      for (size_t i = 0; i < ks->Size(); ++i) {
        CNode k = ks->At(i);
        k.Keys({"channel", "object", "sprite", "sequence", "particle_system", "image", "value", "real", "colour",
                "curve", "text", "messages", "event"});
        SSeqKey key;
        // Without a "channel" a key takes its position in the list, so keys written in order fill
        // channels 0, 1, 2 and so on.
        key.channel = static_cast<int32_t>(k.Int("channel", static_cast<int64_t>(i)));
        // These keys share one field and are read in turn, so when several are given the last in
        // this order wins: "value" beats "image", and "image" beats the asset references. With
        // none of them the default of SSeqKey stays.
        if (k.Get("object")) key.value = OptRef(k, "object", m_objects, "object");
        if (k.Get("sprite")) key.value = OptRef(k, "sprite", m_sprites, "sprite");
        if (k.Get("sequence")) key.value = OptRef(k, "sequence", m_sequences, "sequence");
        if (k.Get("particle_system")) key.value = OptRef(k, "particle_system", m_particleSystems, "particle system");
        if (k.Get("image")) key.value = static_cast<int32_t>(k.Int("image", 0));
        if (k.Get("value")) key.value = static_cast<int32_t>(k.Int("value", -1));
        key.real = static_cast<float>(k.Num("real", 0));
        // Set only when given, so the field keeps its own default otherwise and the fallback
        // colour in this call is not used.
        if (k.Get("colour")) key.colour = static_cast<uint32_t>(k.Int("colour", 0xFFFFFFFF, 0, UINT32_MAX));
        key.curveIndex = OptRef(k, "curve", m_curves, "animation curve");
        key.text = k.Str("text", "");
        if (auto ms = k.Get("messages"))
          for (size_t m = 0; m < ms->Size(); ++m) key.messages.push_back(ms->At(m).AsString());
        key.eventName = k.Str("event", "");
        f.keys.push_back(std::move(key));
      }
    return f;
  }

  void AnimCurve(const CNode& n) {
    SAnimCurve c;
    if (json_object_is_type(n.Obj(), json_type_null)) {
      // An absent curve keeps its slot, so the positions collected in m_curves still match the
      // stored curves.
      c.absent = true;
      m_game.animCurves.push_back(std::move(c));
      return;
    }
    n.Keys({"name", "channels"});
    c.name = n.Str("name", "");
    if (auto chs = n.Get("channels")) {
      for (size_t i = 0; i < chs->Size(); ++i) {
        CNode cn = chs->At(i);
        cn.Keys({"name", "type", "iterations", "points"});
        SCurveChannel ch;
        ch.name = cn.Str("name", "");
        if (auto t = cn.Get("type")) {
          if (t->IsString()) {
            const std::string name = t->AsString();
            if (name == "linear") ch.type = 0;
            else if (name == "smooth") ch.type = 1;
            else if (name == "bezier") ch.type = 2;
            else t->Fail("a channel type is linear, smooth, bezier or a number");
          } else {
            ch.type = static_cast<int32_t>(t->AsInt(INT32_MIN, INT32_MAX));
          }
        }
        ch.iterations = static_cast<int32_t>(cn.Int("iterations", 16));
        if (auto pts = cn.Get("points")) {
          for (size_t k = 0; k < pts->Size(); ++k) {
            CNode pt = pts->At(k);
            size_t m = pt.Size();
            // Checked once here, so the fixed positions read below exist. A short point leaves the
            // four handle values at their defaults in SCurvePoint.
            if (m != 2 && m != 6) pt.Fail("a curve point is [x, value] or [x, value, in_x, in_y, out_x, out_y]");
            SCurvePoint p;
            p.x = static_cast<float>(pt.At(0).AsNum());
            p.value = static_cast<float>(pt.At(1).AsNum());
            if (m == 6) {
              p.inX = static_cast<float>(pt.At(2).AsNum());
              p.inY = static_cast<float>(pt.At(3).AsNum());
              p.outX = static_cast<float>(pt.At(4).AsNum());
              p.outY = static_cast<float>(pt.At(5).AsNum());
            }
            ch.points.push_back(p);
          }
        }
        c.channels.push_back(std::move(ch));
      }
    }
    m_game.animCurves.push_back(std::move(c));
  }

  // Fills `count` floats from "key" (exactly that many numbers) when it is given.
  void Floats(const CNode& n, const char* key, float* out, size_t count) {
    // When the key is absent the array is left untouched, so callers set their defaults in it
    // beforehand, or rely on those of the record.
    auto v = n.Get(key);
    if (!v) return;
    if (v->Size() != count) v->Fail("expected " + std::to_string(count) + " numbers");
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(v->At(i).AsNum());
  }

  // A designed emitter and its particle type (PSEM), or null for an absent record. Death and step
  // types are type indices, or emitter names (the types are made in record order).
  void ParticleEmitter(const CNode& n) {
    SParticleEmitter e;
    if (json_object_is_type(n.Obj(), json_type_null)) {
      e.absent = true;
      m_game.particleEmitters.push_back(std::move(e));
      return;
    }
    n.Keys({"name", "enabled", "mode", "number", "relative", "delay", "delay_unit", "interval", "interval_unit",
            "distribution", "region_shape", "region", "sprite", "shape", "frame", "animate", "stretch", "random_frame",
            "colours", "additive", "life", "scale", "size", "speed", "gravity", "direction", "angle",
            "angle_relative", "death", "step"});
    e.name = n.Str("name", "");
    e.enabled = n.Bool("enabled", true);
    if (auto m = n.Get("mode")) {
      if (m->IsString()) {
        const std::string mode = m->AsString();
        if (mode == "stream") e.mode = 0;
        else if (mode == "burst") e.mode = 1;
        else m->Fail("a mode is stream, burst or a number");
      } else {
        e.mode = static_cast<int32_t>(m->AsInt(INT32_MIN, INT32_MAX));
      }
    }
    e.number = static_cast<float>(n.Num("number", 1));
    e.relative = n.Bool("relative", false);
    float range[2] = {0, 0};
    Floats(n, "delay", range, 2);
    e.delayMin = range[0], e.delayMax = range[1];
    e.delayUnit = static_cast<int32_t>(n.Int("delay_unit", 1));
    // The same small buffer serves both ranges. Without this reset a delay of [5, 10] would also
    // become the interval when none is given.
    range[0] = range[1] = 0;
    Floats(n, "interval", range, 2);
    e.intervalMin = range[0], e.intervalMax = range[1];
    e.intervalUnit = static_cast<int32_t>(n.Int("interval_unit", 1));
    e.distribution = static_cast<int32_t>(n.Int("distribution", 0));
    e.regionShape = static_cast<int32_t>(n.Int("region_shape", 0));
    float region[4] = {0, 0, 0, 0};
    Floats(n, "region", region, 4);
    e.regionX = region[0], e.regionY = region[1], e.regionWidth = region[2], e.regionHeight = region[3];
    e.sprite = OptRef(n, "sprite", m_sprites, "sprite");
    e.shape = static_cast<int32_t>(n.Int("shape", 0));
    e.frame = static_cast<float>(n.Num("frame", 0));
    e.animate = n.Bool("animate", true);
    e.stretch = n.Bool("stretch", false);
    e.randomFrame = n.Bool("random_frame", false);
    if (auto c = n.Get("colours")) {
      if (c->Size() != 3) c->Fail("expected three colours (0xAABBGGRR)");
      // The range covers signed and unsigned 32-bit notation, so -1 and 4294967295 both end up as
      // 0xFFFFFFFF.
      for (size_t i = 0; i < 3; ++i) e.colours[i] = static_cast<uint32_t>(c->At(i).AsInt(INT32_MIN, UINT32_MAX));
    }
    e.additive = n.Bool("additive", false);
    float life[2] = {100, 100};
    Floats(n, "life", life, 2);
    e.lifeMin = life[0], e.lifeMax = life[1];
    float scale[2] = {1, 1};
    Floats(n, "scale", scale, 2);
    e.xScale = scale[0], e.yScale = scale[1];
    // This and the following lists write straight into the record, so an omitted key leaves the
    // defaults of SParticleEmitter.
    Floats(n, "size", e.size, 8);
    Floats(n, "speed", e.speed, 4);
    Floats(n, "gravity", e.gravity, 2);
    Floats(n, "direction", e.direction, 4);
    Floats(n, "angle", e.angle, 4);
    e.angleRelative = n.Bool("angle_relative", false);
    // Reads a pair of type and number for both death and step. A name is resolved through the map,
    // so it may belong to an emitter further down the list; a number is taken as it is, without
    // checking that such a type exists.
    auto spawn = [&](const char* key, int32_t* type, int32_t* number) {
      auto v = n.Get(key);
      if (!v) return;
      if (v->Size() != 2) v->Fail("expected [type, number]");
      CNode t = v->At(0);
      *type = t.IsString() ? Lookup(m_particleEmitters, t, "particle emitter")
                           : static_cast<int32_t>(t.AsInt(INT32_MIN, INT32_MAX));
      *number = static_cast<int32_t>(v->At(1).AsInt(INT32_MIN, INT32_MAX));
    };
    spawn("death", &e.deathType, &e.deathNumber);
    spawn("step", &e.stepType, &e.stepNumber);
    m_game.particleEmitters.push_back(std::move(e));
  }

  // A designed particle system (PSYS): emitters by name or by any PSEM index.
  void ParticleSystem(const CNode& n) {
    SParticleSystem ps;
    if (json_object_is_type(n.Obj(), json_type_null)) {
      // Keeps the slot for the index, as for emitters, curves and sounds.
      ps.absent = true;
      m_game.particleSystems.push_back(std::move(ps));
      return;
    }
    n.Keys({"name", "origin", "draw_order", "global_space", "emitters"});
    ps.name = n.Str("name", "");
    std::vector<double> origin = n.Nums("origin", 2, {0, 0}, true);
    ps.xOrigin = static_cast<int32_t>(origin[0]);
    ps.yOrigin = static_cast<int32_t>(origin[1]);
    ps.drawOrder = static_cast<int32_t>(n.Int("draw_order", 0));
    ps.globalSpace = n.Bool("global_space", false);
    if (auto list = n.Get("emitters")) {
      for (size_t i = 0; i < list->Size(); ++i) {
        CNode e = list->At(i);
        // Names must be known, while numbers are stored unchecked.
        ps.emitters.push_back(e.IsString() ? Lookup(m_particleEmitters, e, "particle emitter")
                                           : static_cast<int32_t>(e.AsInt(INT32_MIN, INT32_MAX)));
      }
    }
    m_game.particleSystems.push_back(std::move(ps));
  }

  // A shader, or null for an empty slot: GLSL sources ("vertex" / "vertex_file", "fragment" /
  // "fragment_file"), or one stage's compile-error text alone, or neither.
  void Shader(const CNode& n) {
    SShader sh;
    if (json_object_is_type(n.Obj(), json_type_null)) {
      // An empty slot is stored so that later shaders keep their index; the keys are not examined,
      // as there is no object.
      sh.absent = true;
      m_game.shaders.push_back(std::move(sh));
      return;
    }
    n.Keys({"name", "type", "vertex", "vertex_file", "fragment", "fragment_file", "vertex_error", "fragment_error",
            "attributes"});
    sh.name = n.Str("name", "");
    sh.type = static_cast<uint32_t>(n.Int("type", 0, 0, 0x7FFFFFFF));
    // Either stage may be missing, which gives an empty text and no error.
    sh.vertex = Text(n, "vertex");
    sh.fragment = Text(n, "fragment");
    sh.vertexError = n.Str("vertex_error", "");
    sh.fragmentError = n.Str("fragment_error", "");
    if (auto a = n.Get("attributes"))
      for (size_t i = 0; i < a->Size(); ++i) sh.attributes.push_back(a->At(i).AsString());
    m_game.shaders.push_back(std::move(sh));
  }

  // A font rendered from a TrueType/OpenType "file" (beside the JSON, else an installed font of that
  // file name) at "size" points: its glyph page becomes a texture with one page entry covering it.
  // "sdf_spread" above 0 renders distance fields. The record takes the face's line height and
  // ascender unless "line_height" is given.
  // ---- UI layers ----

  // A number (points), "N%" (percent), "auto", or absent (undefined).
  static SUILength UILen(const CNode& parent, const char* key) {
    // The default SUILength stands for undefined. The units set below are 1 for points, 2 for
    // percent and 3 for auto, and a string without a percent sign is an error even if it holds a
    // number.
    SUILength l;
    auto n = parent.Get(key);
    if (!n) return l;
    if (n->IsString()) {
      const std::string t = n->AsString();
      if (t == "auto") {
        l.unit = 3;
      } else if (!t.empty() && t.back() == '%') {
        char* end = nullptr;
        l.value = std::strtof(t.c_str(), &end);
        // Parsing must stop exactly at the final percent sign. "50%" stops at position 2 and gives
        // 50, while "5x%" stops at 1 and is refused.
        if (end != t.c_str() + t.size() - 1) n->Fail("expected a number, \"N%\" or \"auto\"");
        l.unit = 2;
      } else {
        n->Fail("expected a number, \"N%\" or \"auto\"");
      }
    } else {
      l.value = static_cast<float>(n->AsNum());
      l.unit = 1;
    }
    return l;
  }

  static void UIFlexProps(const CNode& n, SUIFlex& f) {
    n.Keys({"align_items", "flex_direction", "flex_wrap", "align_content", "row_gap", "column_gap", "padding_left",
            "padding_right", "padding_top", "padding_bottom", "justify_content", "direction"});
    // The enumerated settings fall back to the value already in `f`, so the defaults of SUIFlex
    // apply, whereas the two gaps fall back to 0.
    f.alignItems = static_cast<int32_t>(n.Int("align_items", f.alignItems));
    f.flexDirection = static_cast<int32_t>(n.Int("flex_direction", f.flexDirection));
    f.flexWrap = static_cast<int32_t>(n.Int("flex_wrap", f.flexWrap));
    f.alignContent = static_cast<int32_t>(n.Int("align_content", f.alignContent));
    f.rowGap = static_cast<float>(n.Num("row_gap", 0));
    f.columnGap = static_cast<float>(n.Num("column_gap", 0));
    const char* pads[4] = {"padding_left", "padding_right", "padding_top", "padding_bottom"};
    for (int i = 0; i < 4; ++i) f.padding[i] = UILen(n, pads[i]);
    f.justifyContent = static_cast<int32_t>(n.Int("justify_content", f.justifyContent));
    f.direction = static_cast<int32_t>(n.Int("direction", f.direction));
  }

  // Builds one element and, for a panel, its children by calling itself. The kind is read before
  // the keys are checked, because it decides which keys are allowed.
  SUINode UINode(const CNode& n) {
    n.ExpectObject();
    SUINode u;
    auto kindNode = n.Get("kind");
    if (!kindNode) n.Fail("a UI node needs a \"kind\"");
    if (kindNode->IsString()) {
      const std::string k = kindNode->AsString();
      if (k == "panel") u.kind = 1;
      else if (k == "instance") u.kind = 3;
      else if (k == "sequence") u.kind = 4;
      else if (k == "sprite") u.kind = 5;
      else if (k == "text") u.kind = 6;
      else kindNode->Fail("unknown UI node kind \"" + k + "\"");
    } else {
      u.kind = static_cast<uint32_t>(kindNode->AsInt(0, UINT32_MAX));
    }
    u.name = n.Str("name", "");
    // Panels have their own set of keys and return early, so the element properties further down
    // never apply to them.
    if (u.kind == 1) {
      static const char* const sizes[14] = {"width", "height", "min_width", "min_height", "max_width", "max_height",
                                            "left", "right", "top", "bottom", "margin_left", "margin_right",
                                            "margin_top", "margin_bottom"};
      n.Keys({"kind", "name", "width", "height", "min_width", "min_height", "max_width", "max_height", "left", "right",
              "top", "bottom", "margin_left", "margin_right", "margin_top", "margin_bottom", "clip", "position_type",
              "align_self", "flex_grow", "flex_shrink", "flex", "children"});
      // The order of the name table fixes the meaning of each slot in u.sizes, so the two must
      // change together.
      for (int i = 0; i < 14; ++i) u.sizes[i] = UILen(n, sizes[i]);
      u.clipContent = n.Bool("clip", false);
      u.positionType = static_cast<int32_t>(n.Int("position_type", 1));
      u.alignSelf = static_cast<int32_t>(n.Int("align_self", 0));
      u.flexGrow = static_cast<float>(n.Num("flex_grow", 0));
      u.flexShrink = static_cast<float>(n.Num("flex_shrink", 0));
      if (auto f = n.Get("flex")) UIFlexProps(*f, u.flex);
      if (auto c = n.Get("children"))
        for (size_t i = 0; i < c->Size(); ++i) u.children.push_back(UINode(c->At(i)));
      return u;
    }
    if (u.kind < 3 || u.kind > 6) {
      // Other numeric kinds are stored with the kind alone; any further key, even "name", is
      // reported as unknown.
      n.Keys({"kind"});
      return u;
    }
    n.Keys({"kind", "name", "sprite", "object", "font", "sequence", "x", "y", "xscale", "yscale", "angle", "colour",
            "image_index", "image_speed", "text", "wrap", "alignment", "frame_width", "frame_height", "visible",
            "anchor", "stretch_width", "stretch_height", "tile_h", "tile_v", "keep_aspect", "id", "creation_code",
            "creation_code_file", "pre_create_code", "pre_create_code_file"});
    if (u.kind == 3) {
      // Instance elements: an id to give the instance (none: a fresh one) and their code.
      u.instanceId = static_cast<int32_t>(n.Int("id", -1, -1, INT32_MAX));
      // The counter belongs to the loader and goes up for each instance element, with or without
      // code, so names stay distinct across the UI layers.
      std::string base = "vxl_UILayerCC_" + std::to_string(m_uiInstanceCode++);
      u.creationCode = Code(n, "creation_code", base + "_Create");
      u.preCreateCode = Code(n, "pre_create_code", base + "_PreCreate");
    }
    if (u.kind == 5) u.asset = OptRef(n, "sprite", m_sprites, "sprite");
    if (u.kind == 3) u.asset = OptRef(n, "object", m_objects, "object");
    if (u.kind == 6) u.asset = OptRef(n, "font", m_fonts, "font");
    // A sequence is given by number only and is not looked up, in contrast to the sprite, object
    // and font above.
    if (u.kind == 4) u.asset = static_cast<int32_t>(n.Int("sequence", -1));
    u.x = static_cast<int32_t>(n.Int("x", 0));
    u.y = static_cast<int32_t>(n.Int("y", 0));
    u.xscale = static_cast<float>(n.Num("xscale", 1));
    u.yscale = static_cast<float>(n.Num("yscale", 1));
    u.angle = static_cast<float>(n.Num("angle", 0));
    u.colour = static_cast<uint32_t>(n.Int("colour", 0xFFFFFFFF, 0, UINT32_MAX));
    u.imageIndex = static_cast<float>(n.Num("image_index", 0));
    u.imageSpeed = static_cast<float>(n.Num("image_speed", 1));
    u.text = n.Str("text", "");
    // Only the key is required; an empty string counts as given.
    if (u.kind == 6 && !n.Get("text")) n.Fail("a text element needs a \"text\"");
    u.wrap = n.Bool("wrap", false);
    u.alignment = static_cast<int32_t>(n.Int("alignment", 0));
    u.frameWidth = static_cast<float>(n.Num("frame_width", 0));
    u.frameHeight = static_cast<float>(n.Num("frame_height", 0));
    u.flexVisible = n.Bool("visible", true);
    u.flexAnchor = static_cast<int32_t>(n.Int("anchor", 0));
    u.stretchWidth = n.Bool("stretch_width", false);
    u.stretchHeight = n.Bool("stretch_height", false);
    u.tileH = n.Bool("tile_h", false);
    u.tileV = n.Bool("tile_v", false);
    u.keepAspect = n.Bool("keep_aspect", false);
    return u;
  }

  void UILayer(const CNode& n) {
    n.Keys({"name", "type", "visible", "flex", "children"});
    SUILayer l;
    l.name = n.Str("name", "");
    if (l.name.empty()) n.Fail("a UI layer needs a \"name\"");
    l.type = static_cast<int32_t>(n.Int("type", 1));
    l.visible = n.Bool("visible", true);
    if (auto f = n.Get("flex")) UIFlexProps(*f, l.flex);
    // The children of a layer are built as nodes, so panels may nest below it.
    if (auto c = n.Get("children"))
      for (size_t i = 0; i < c->Size(); ++i) l.children.push_back(UINode(c->At(i)));
    m_game.uiLayers.push_back(std::move(l));
  }

  void Font(const CNode& n) {
    n.Keys({"name", "file", "font_name", "size", "bold", "italic", "first", "last", "charset", "antialias",
            "sdf_spread", "kerning", "line_height", "ascender_offset", "scale"});
    SFont f;
    f.name = n.Str("name", "");
    auto fileNode = n.Get("file");
    if (!fileNode) n.Fail("a font needs a \"file\"");
    const std::string given = fileNode->AsString();
    std::string path = Resolve(given);
    std::vector<uint8_t> file;
    if (!m_readFile(path, file)) {
      // The fallback looks for the name as written in the JSON, not for the resolved path, and
      // must both find a file and be able to read it.
      const std::string installed = Font_FindSystemFile(given);
      if (installed.empty() || !m_readFile(installed, file)) fileNode->Fail("cannot read " + path + " nor find an installed font of that name");
      // The path is replaced so that the dependency recorded below, and later error messages,
      // refer to the file that was really used.
      path = installed;
    }
    m_load.dependencies.push_back(path);
    SRasterOptions o;
    o.size = static_cast<float>(n.Num("size", 12));
    o.first = static_cast<uint32_t>(n.Int("first", 32, 0, 0xFFFF));
    o.last = static_cast<uint32_t>(n.Int("last", 127, 0, 0xFFFF));
    o.sdfSpread = static_cast<int32_t>(n.Int("sdf_spread", 0, 0, 32));
    o.antialias = n.Bool("antialias", true);
    o.kerning = n.Bool("kerning", true);
    SRasterFont r;
    std::string err;
    if (!Font_Rasterise(file, o, r, err)) fileNode->Fail(path + ": " + err);
    // Defaults to the file name without folder and extension: "fonts/title.ttf" gives "title".
    f.fontName = n.Str("font_name", std::filesystem::path(given).stem().string());
    f.size = o.size;
    f.bold = n.Bool("bold", false);
    f.italic = n.Bool("italic", false);
    f.first = o.first;
    f.last = o.last;
    f.charset = static_cast<uint32_t>(n.Int("charset", 0, 0, 255));
    f.antialias = o.antialias ? 3 : 0;
    f.sdfSpread = o.sdfSpread;
    f.ascender = r.ascender;
    f.ascenderOffset = static_cast<int32_t>(n.Int("ascender_offset", 0));
    // The default comes from the rasterised font, so this must follow Font_Rasterise.
    f.lineHeight = static_cast<int32_t>(n.Int("line_height", r.lineHeight, 0, 32767));
    if (auto sc = n.Get("scale")) {
      if (sc->Size() != 2) sc->Fail("give [x scale, y scale]");
      f.xScale = static_cast<float>(sc->At(0).AsNum());
      f.yScale = static_cast<float>(sc->At(1).AsNum());
    }
    for (const SRasterGlyph& g : r.glyphs) {
      SFontGlyph out;
      out.code = g.code;
      out.x = g.x, out.y = g.y, out.w = g.w, out.h = g.h;
      out.shift = g.shift, out.offset = g.offset, out.yOffset = g.yOffset;
      out.kerning = g.kerning;
      f.glyphs.push_back(std::move(out));
    }
    STexture tex;
    // The glyph page exists only as pixels, so it is packed as a PNG and then handled like any
    // other texture.
    Png_EncodeRGBA(r.rgba, r.pageWidth, r.pageHeight, tex.image);
    tex.width = r.pageWidth;
    tex.height = r.pageHeight;
    m_game.textures.push_back(std::move(tex));
    // Adds an entry without pixels for the glyph page, so the pixel list keeps the length of the
    // texture list.
    m_images.resize(m_game.textures.size());
    SPageEntry e;
    e.srcW = e.drawW = e.frameW = static_cast<int16_t>(r.pageWidth);
    e.srcH = e.drawH = e.frameH = static_cast<int16_t>(r.pageHeight);
    e.texture = static_cast<uint16_t>(m_game.textures.size() - 1);
    m_game.pageEntries.push_back(e);
    // The page entry was pushed last, so this is its index. It covers the whole glyph page, and
    // the glyphs carry their own positions on it.
    f.pageEntry = static_cast<int32_t>(m_game.pageEntries.size() - 1);
    m_game.fonts.push_back(std::move(f));
  }

  // The text given as "<key>" or read from "<key>_file"; empty when neither is there.
  std::string Text(const CNode& parent, const char* key) {
    // Works like the source part of Code: the text or its file, not both. The difference is that
    // neither is allowed and yields an empty string, and that an array of lines is not accepted.
    auto text = parent.Get(key);
    const std::string fileKey = std::string(key) + "_file";
    auto file = parent.Get(fileKey.c_str());
    if (text && file) parent.Fail(std::string("give either \"") + key + "\" or \"" + fileKey + "\"");
    if (text) return text->AsString();
    if (!file) return {};
    const std::string path = Resolve(file->AsString());
    std::vector<uint8_t> bytes;
    if (!m_readFile(path, bytes)) file->Fail("cannot read " + path);
    m_load.dependencies.push_back(path);
    return std::string(bytes.begin(), bytes.end());
  }

  void Timeline(const CNode& n) {
    n.Keys({"name", "moments"});
    STimeline t;
    t.name = n.Str("name", "");
    if (auto ms = n.Get("moments")) {
      // Starts below any 32-bit time, so the first moment passes even at the lowest value. As
      // "time" defaults to 0, two moments without one are reported as a repeat.
      int64_t last = INT64_MIN;
      for (size_t i = 0; i < ms->Size(); ++i) {
        CNode m = ms->At(i);
        m.Keys({"time", "asm", "asm_file"});
        SMoment mo;
        mo.time = static_cast<int32_t>(m.Int("time", 0));
        if (mo.time <= last) m.Fail("moments must be in ascending time order without repeats");
        last = mo.time;
        // The time is part of the code name, and since times do not repeat, neither do the names
        // within a timeline. A moment without code keeps -1.
        mo.code = Code(m, "asm", "vxl_Timeline_" + t.name + "_" + std::to_string(mo.time));
        NoEntries(m);
        t.moments.push_back(mo);
      }
    }
    m_game.timelines.push_back(std::move(t));
  }

  void Object(const CNode& n, size_t index) {
    n.Keys({"name", "sprite", "mask", "parent", "visible", "solid", "persistent", "managed", "depth", "physics", "events"});
    SObject o;
    o.name = n.Str("name", "");
    o.sprite = OptRef(n, "sprite", m_sprites, "sprite");
    o.mask = OptRef(n, "mask", m_sprites, "sprite");
    o.parent = OptRef(n, "parent", m_objects, "object");
    // Catches only an object that names itself directly; the index is the object's own position in
    // the list.
    if (o.parent == static_cast<int32_t>(index)) n.Fail("an object cannot be its own parent");
    o.visible = n.Bool("visible", true);
    o.solid = n.Bool("solid", false);
    o.persistent = n.Bool("persistent", false);
    o.managed = n.Bool("managed", false);
    o.depth = static_cast<int32_t>(n.Int("depth", 0));
    if (auto p = n.Get("physics")) {
      p->Keys({"enabled", "sensor", "awake", "kinematic", "shape", "group", "density", "restitution", "linear_damping",
               "angular_damping", "friction", "vertices"});
      SPhysics& ph = o.physics;
      ph.enabled = p->Bool("enabled", true);
      ph.sensor = p->Bool("sensor", false);
      ph.awake = p->Bool("awake", true);
      ph.kinematic = p->Bool("kinematic", false);
      ph.shape = static_cast<int32_t>(p->Int("shape", 1));
      ph.group = static_cast<int32_t>(p->Int("group", 0));
      ph.density = static_cast<float>(p->Num("density", 0.5));
      ph.restitution = static_cast<float>(p->Num("restitution", 0.1));
      ph.linearDamping = static_cast<float>(p->Num("linear_damping", 0.1));
      ph.angularDamping = static_cast<float>(p->Num("angular_damping", 0.1));
      ph.friction = static_cast<float>(p->Num("friction", 0.2));
      if (auto vs = p->Get("vertices"))
        for (size_t i = 0; i < vs->Size(); ++i) {
          CNode v = vs->At(i);
          if (v.Size() != 2) v.Fail("a vertex is [x, y]");
          ph.vertices.push_back({static_cast<float>(v.At(0).AsNum()), static_cast<float>(v.At(1).AsNum())});
        }
    }
    if (auto evs = n.Get("events")) {
      static const char* const names[] = {"create", "destroy", "alarm", "step", "collision", "keyboard", "mouse",
                                          "other", "draw", "keypress", "keyrelease", "trigger", "cleanup", "gesture",
                                          "precreate"};
      // Runs parallel to `names`: the position is the event type, and this spelling goes into the
      // code names. A new type has to be added at the same position in both, and in the bounds
      // below.
      static const char* const codeNames[] = {"Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard", "Mouse",
                                              "Other", "Draw", "KeyPress", "KeyRelease", "Trigger", "CleanUp",
                                              "Gesture", "PreCreate"};
      std::set<std::pair<int32_t, int32_t>> seen;
      for (size_t i = 0; i < evs->Size(); ++i) {
        CNode e = evs->At(i);
        e.Keys({"type", "subtype", "asm", "asm_file"});
        SEvent ev;
        auto typeNode = e.Get("type");
        if (!typeNode) e.Fail("an event needs a \"type\"");
        if (typeNode->IsString()) {
          std::string t = typeNode->AsString();
          ev.type = -1;
          for (int k = 0; k < 15; ++k)
            if (t == names[k]) ev.type = k;
          if (ev.type < 0) typeNode->Fail("unknown event type \"" + t + "\"");
        } else {
          ev.type = static_cast<int32_t>(typeNode->AsInt(0, 14));
        }
        if (auto st = e.Get("subtype")) {
          // Only a collision event, type 4, may give its subtype as an object name, which becomes
          // that object's index. Other subtypes are numbers, and a string there is parsed as one.
          if (ev.type == 4 && st->IsString())
            ev.subtype = Lookup(m_objects, *st, "object");
          else
            ev.subtype = static_cast<int32_t>(st->AsInt(INT32_MIN, INT32_MAX));
        }
        // The pair of type and subtype identifies an event, so alarms 0 and 1 can both be present
        // while two alarms 0 cannot. It also keeps the code names of an object's events distinct.
        if (!seen.insert({ev.type, ev.subtype}).second) e.Fail("the same event is given twice");
        // An event without code is kept with -1 as its code. The type is within 0 to 14 here, so
        // it can index the name table.
        ev.code = Code(e, "asm", "vxl_Object_" + o.name + "_" + codeNames[ev.type] + "_" + std::to_string(ev.subtype));
        NoEntries(e);
        o.events.push_back(ev);
      }
    }
    m_game.objects.push_back(std::move(o));
  }

  void Room(const CNode& n) {
    n.Keys({"name", "caption", "width", "height", "speed", "persistent", "creation_code", "creation_code_file",
            "views_enabled", "clear_window", "clear_display", "physics", "views", "instances", "creation_order",
            "layers"});
    SRoom r;
    r.name = n.Str("name", "");
    r.caption = n.Str("caption", "");
    r.width = static_cast<int32_t>(n.Int("width", 640, 1, INT32_MAX));
    r.height = static_cast<int32_t>(n.Int("height", 480, 1, INT32_MAX));
    r.speed = static_cast<int32_t>(n.Int("speed", 60, 0, INT32_MAX));
    r.persistent = n.Bool("persistent", false);
    r.enableViews = n.Bool("views_enabled", false);
    r.clearWindow = n.Bool("clear_window", false);
    r.clearDisplay = n.Bool("clear_display", true);
    r.code = Code(n, "creation_code", "vxl_RoomCC_" + r.name + "_Create");
    NoEntries(n);
    if (auto p = n.Get("physics")) {
      p->Keys({"enabled", "gravity", "pixels_to_metres"});
      r.physics = p->Bool("enabled", true);
      auto g = p->Nums("gravity", 2, {0, 10});
      r.gravityX = static_cast<float>(g[0]);
      r.gravityY = static_cast<float>(g[1]);
      r.pixelsToMetres = static_cast<float>(p->Num("pixels_to_metres", 0.1));
    }
    if (auto vs = n.Get("views")) {
      if (vs->Size() > 8) vs->Fail("a room has at most 8 views");
      for (size_t i = 0; i < vs->Size(); ++i) {
        CNode v = vs->At(i);
        v.Keys({"visible", "view", "port", "border", "speed", "follow"});
        SView view;
        view.visible = v.Bool("visible", true);
        auto rect = v.Nums("view", 4, {0, 0, 640, 480}, true);
        // The port defaults to the view rectangle just read, so a room with only "view" shows it
        // unscaled, position included.
        auto port = v.Nums("port", 4, rect, true);
        auto border = v.Nums("border", 2, {32, 32}, true);
        auto speed = v.Nums("speed", 2, {-1, -1}, true);
        view.viewX = static_cast<int32_t>(rect[0]);
        view.viewY = static_cast<int32_t>(rect[1]);
        view.viewW = static_cast<int32_t>(rect[2]);
        view.viewH = static_cast<int32_t>(rect[3]);
        view.portX = static_cast<int32_t>(port[0]);
        view.portY = static_cast<int32_t>(port[1]);
        view.portW = static_cast<int32_t>(port[2]);
        view.portH = static_cast<int32_t>(port[3]);
        view.borderH = static_cast<int32_t>(border[0]);
        view.borderV = static_cast<int32_t>(border[1]);
        view.speedH = static_cast<int32_t>(speed[0]);
        view.speedV = static_cast<int32_t>(speed[1]);
        view.follow = OptRef(v, "follow", m_objects, "object");
        r.views.push_back(view);
      }
    }
    if (auto is = n.Get("instances")) {
      std::set<std::string> codeNames;
      for (size_t i = 0; i < is->Size(); ++i) {
        CNode in = is->At(i);
        in.Keys({"object", "x", "y", "id", "unit", "scale", "image_speed", "image_index", "colour", "alpha", "angle",
                 "creation_code", "creation_code_file", "pre_create_code", "pre_create_code_file"});
        SInstance inst;
        auto obj = in.Get("object");
        if (!obj) in.Fail("an instance needs an \"object\"");
        inst.object = Lookup(m_objects, *obj, "object");
        inst.x = static_cast<int32_t>(in.Num("x", 0, true));
        inst.y = static_cast<int32_t>(in.Num("y", 0, true));
        // An instance without an id gets the next free number. Numbering starts at 100000 and runs
        // on from room to room, since the counter belongs to the loader.
        inst.id = static_cast<int32_t>(in.Int("id", m_nextId, 0, INT32_MAX));
        // The set spans the rooms, so an id may be used only once in the whole game.
        if (!m_ids.insert(inst.id).second) in.Fail("instance id " + std::to_string(inst.id) + " is used twice");
        // Moves past the highest id seen: after an explicit 100005 the next default is 100006,
        // while an explicit 50 leaves the counter where it was.
        m_nextId = std::max<int64_t>(m_nextId, static_cast<int64_t>(inst.id) + 1);
        auto scale = in.Nums("scale", 2, {1, 1});
        inst.scaleX = static_cast<float>(scale[0]);
        inst.scaleY = static_cast<float>(scale[1]);
        inst.imageSpeed = static_cast<float>(in.Num("image_speed", 1));
        inst.imageIndex = static_cast<int32_t>(in.Int("image_index", 0));
        uint32_t colour = static_cast<uint32_t>(in.Int("colour", 0xFFFFFF, 0, 0xFFFFFF));
        double alphaValue = in.Num("alpha", 1.0);
        if (alphaValue < 0 || alphaValue > 1) in.Fail("alpha is between 0 and 1");
        // Rounded to the nearest step: 0.5 gives 127.5 and becomes 128, so a white instance at
        // half alpha is stored as 0x80FFFFFF.
        uint32_t alpha = static_cast<uint32_t>(std::lround(alphaValue * 255));
        inst.colour = (alpha << 24) | colour;
        inst.angle = static_cast<float>(in.Num("angle", 0));
        // The code entries take the instance's unit number in the room when it has one (the game
        // numbers its units per room), else its id; two entries of one name could not be told apart.
        const int64_t unit = in.Int("unit", -1, 0, INT32_MAX);
        std::string base = "vxl_RoomCC_" + r.name + "_" + std::to_string(unit >= 0 ? unit : inst.id);
        inst.code = Code(in, "creation_code", base + "_Create");
        inst.preCreateCode = Code(in, "pre_create_code", base + "_PreCreate");
        // Only instances with code claim a name, so a unit number may repeat among those without.
        // The set is made anew for each room, whose name is part of the code name.
        if ((inst.code >= 0 || inst.preCreateCode >= 0) && !codeNames.insert(base).second)
          in.Fail("two instances' code would be named " + base);
        NoEntries(in);
        r.instances.push_back(inst);
      }
    }
    if (auto co = n.Get("creation_order")) {
      std::vector<int32_t> order;
      for (size_t i = 0; i < co->Size(); ++i) order.push_back(static_cast<int32_t>(co->At(i).AsInt(0, INT32_MAX)));
      r.creationOrder = order;
    }
    if (auto ls = n.Get("layers"))
      for (size_t i = 0; i < ls->Size(); ++i) r.layers.push_back(Layer(ls->At(i)));
    m_game.rooms.push_back(std::move(r));
  }

  // A colour ("colour" 0xBBGGRR) with its "alpha" 0..1 in the top byte.
  static uint32_t ColourAlpha(const CNode& n) {
    // The colour is limited to 24 bits, so it cannot reach into the alpha byte. With alpha 1 a
    // colour of 0x0000FF becomes 0xFF0000FF.
    uint32_t colour = static_cast<uint32_t>(n.Int("colour", 0xFFFFFF, 0, 0xFFFFFF));
    double alpha = n.Num("alpha", 1.0);
    if (alpha < 0 || alpha > 1) n.Fail("alpha is between 0 and 1");
    return (static_cast<uint32_t>(std::lround(alpha * 255)) << 24) | colour;
  }

  SLayer Layer(const CNode& n) {
    n.Keys({"name", "id", "type", "depth", "offset", "speed", "visible", "effect", "instances", "background",
            "sprites", "sequences", "tilemap"});
    SLayer l;
    l.name = n.Str("name", "");
    l.id = static_cast<int32_t>(n.Int("id", m_nextLayerId, 0, INT32_MAX));
    // Layer ids count from 1 and continue across rooms; an explicit id moves the counter on if it
    // is the highest so far.
    m_nextLayerId = std::max<int64_t>(m_nextLayerId, static_cast<int64_t>(l.id) + 1);
    // Without a "type" the layer is an instance layer, the same number that the word "instances"
    // gives below.
    l.type = 2;
    if (auto t = n.Get("type")) {
      if (t->IsString()) {
        static const std::map<std::string, int32_t> kinds = {
            {"background", 1}, {"instances", 2}, {"assets", 3}, {"tiles", 4}, {"effect", 6}};
        auto it = kinds.find(t->AsString());
        if (it == kinds.end()) t->Fail("unknown layer type \"" + t->AsString() + "\"");
        l.type = it->second;
      } else {
        l.type = static_cast<int32_t>(t->AsInt(0, INT32_MAX));
      }
    }
    l.depth = static_cast<int32_t>(n.Int("depth", 0));
    auto offset = n.Nums("offset", 2, {0, 0});
    auto speed = n.Nums("speed", 2, {0, 0});
    l.xoffset = static_cast<float>(offset[0]);
    l.yoffset = static_cast<float>(offset[1]);
    l.hspeed = static_cast<float>(speed[0]);
    l.vspeed = static_cast<float>(speed[1]);
    l.visible = n.Bool("visible", true);
    if (auto e = n.Get("effect")) {
      // The layer's authored filter: its type name and its parameters as the room record keeps them,
      // a (type, name, value text) triple each; the runner reads type 0 as a number, 1 as a colour
      // "#AARRGGBB", 2 as a texture name.
      e->Keys({"type", "enabled", "properties"});
      l.effectType = e->Str("type", "");
      if (l.effectType.empty()) e->Fail("an effect needs a \"type\"");
      l.effectEnabled = e->Bool("enabled", true);
      if (auto ps = e->Get("properties")) {
        for (size_t i = 0; i < ps->Size(); ++i) {
          CNode p = ps->At(i);
          p.Keys({"type", "name", "value"});
          SEffectProperty prop;
          prop.type = static_cast<int32_t>(p.Int("type", 0, INT32_MIN, INT32_MAX));
          prop.name = p.Str("name", "");
          auto v = p.Get("value");
          if (!v) p.Fail("a property needs a \"value\"");
          // Values are stored as text in either case, so numbers are accepted for convenience and
          // written out. Other types, such as true or a list, have no form here and are refused.
          const bool number = json_object_is_type(v->Obj(), json_type_int) || json_object_is_type(v->Obj(), json_type_double);
          if (!v->IsString() && !number) v->Fail("a property value is a text or a number");
          prop.value = number ? json_object_to_json_string(v->Obj()) : v->AsString();
          l.effectProperties.push_back(prop);
        }
      }
    }
    // Holds instance ids, not positions in the room's list; they are not compared with the
    // instances loaded above.
    if (auto is = n.Get("instances"))
      for (size_t i = 0; i < is->Size(); ++i) l.instances.push_back(static_cast<int32_t>(is->At(i).AsInt(0, INT32_MAX)));
    if (auto b = n.Get("background")) {
      b->Keys({"sprite", "visible", "foreground", "htiled", "vtiled", "stretch", "colour", "alpha", "image_index",
               "image_speed", "speed_type"});
      l.bgSprite = OptRef(*b, "sprite", m_sprites, "sprite");
      l.bgVisible = b->Bool("visible", true);
      l.bgForeground = b->Bool("foreground", false);
      l.bgHTiled = b->Bool("htiled", false);
      l.bgVTiled = b->Bool("vtiled", false);
      l.bgStretch = b->Bool("stretch", false);
      l.bgColour = ColourAlpha(*b);
      l.bgImageIndex = static_cast<float>(b->Num("image_index", 0));
      l.bgImageSpeed = static_cast<float>(b->Num("image_speed", 0));
      l.bgSpeedType = static_cast<int32_t>(b->Int("speed_type", 0));
    }
    if (auto ss = n.Get("sprites")) {
      for (size_t i = 0; i < ss->Size(); ++i) {
        CNode e = ss->At(i);
        e.Keys({"name", "sprite", "x", "y", "scale", "colour", "alpha", "image_speed", "speed_type", "image_index",
                "angle"});
        SAssetSprite a;
        a.name = e.Str("name", "");
        a.sprite = OptRef(e, "sprite", m_sprites, "sprite");
        a.x = static_cast<int32_t>(e.Num("x", 0, true));
        a.y = static_cast<int32_t>(e.Num("y", 0, true));
        auto scale = e.Nums("scale", 2, {1, 1});
        a.xscale = static_cast<float>(scale[0]);
        a.yscale = static_cast<float>(scale[1]);
        a.colour = ColourAlpha(e);
        a.imageSpeed = static_cast<float>(e.Num("image_speed", 1));
        a.speedType = static_cast<int32_t>(e.Int("speed_type", 0));
        a.imageIndex = static_cast<float>(e.Num("image_index", 0));
        a.angle = static_cast<float>(e.Num("angle", 0));
        l.sprites.push_back(a);
      }
    }
    if (auto ss = n.Get("sequences")) {
      for (size_t i = 0; i < ss->Size(); ++i) {
        CNode e = ss->At(i);
        e.Keys({"name", "sequence", "x", "y", "scale", "colour", "alpha", "image_speed", "speed_type", "head_position",
                "angle"});
        SAssetSequence a;
        a.name = e.Str("name", "");
        a.sequence = OptRef(e, "sequence", m_sequences, "sequence");
        a.x = static_cast<int32_t>(e.Num("x", 0, true));
        a.y = static_cast<int32_t>(e.Num("y", 0, true));
        auto scale = e.Nums("scale", 2, {1, 1});
        a.xscale = static_cast<float>(scale[0]);
        a.yscale = static_cast<float>(scale[1]);
        a.colour = ColourAlpha(e);
        a.imageSpeed = static_cast<float>(e.Num("image_speed", 1));
        a.speedType = static_cast<int32_t>(e.Int("speed_type", 0));
        a.headPosition = static_cast<float>(e.Num("head_position", 0));
        a.angle = static_cast<float>(e.Num("angle", 0));
        l.sequences.push_back(a);
      }
    }
    if (auto t = n.Get("tilemap")) {
      t->Keys({"tileset", "width", "height", "cells"});
      l.tileset = static_cast<int32_t>(t->Int("tileset", -1));
      l.tilesWide = static_cast<int32_t>(t->Int("width", 0, 0, 1 << 16));
      l.tilesHigh = static_cast<int32_t>(t->Int("height", 0, 0, 1 << 16));
      if (auto cs = t->Get("cells"))
        for (size_t i = 0; i < cs->Size(); ++i) l.tiles.push_back(static_cast<uint32_t>(cs->At(i).AsInt(0, UINT32_MAX)));
      // Compared even when "cells" is missing, so a map with a size must list its cells, and only
      // an empty one may leave them out. The product is formed in size_t, because 65536 by 65536
      // does not fit 32 bits.
      if (l.tiles.size() != static_cast<size_t>(l.tilesWide) * static_cast<size_t>(l.tilesHigh))
        t->Fail("a tilemap has width x height cells");
    }
    NoEntries(n);
    return l;
  }

  // Each key of the object is a section that holds an object of its own; sections and entries are
  // stored in the order in which json-c walks them.
  void OptionsIni(const CNode& ini) {
    ini.ExpectObject();
    json_object_object_foreach(ini.Obj(), section, keys) {
      CNode sec(keys, ini.Path() + "." + section);
      sec.ExpectObject();
      std::vector<std::pair<std::string, std::string>> entries;
      json_object_object_foreach(keys, key, val) {
        CNode v(val, sec.Path() + "." + key);
        // A string is stored without quotes and a boolean as 1 or 0, while numbers are written as
        // JSON prints them.
        std::string text;
        if (v.IsString())
          text = v.AsString();
        else if (json_object_is_type(val, json_type_boolean))
          text = v.AsBool() ? "1" : "0";
        else
          text = json_object_to_json_string(val);
        // A line break would end the entry and make the rest of the value look like another line
        // of the ini file.
        if (text.find('\n') != std::string::npos) v.Fail("ini values are one line");
        entries.push_back({key, text});
      }
      m_game.optionsIni.push_back({section, entries});
    }
  }

  CGame& m_game;
  SJsonLoad& m_load;
  std::string m_base;
  // A reference to the caller's function, through which the assets' contents are read; Resolve
  // still asks the file system directly where a file lies.
  const JsonFileReader& m_readFile;
  SAsmOptions m_asm;
  NameMap m_objects, m_rooms, m_sprites, m_paths, m_timelines, m_scripts, m_textures, m_pageEntries, m_shaders, m_sounds;
  NameMap m_fonts, m_sequences, m_curves;
  NameMap m_particleEmitters, m_particleSystems;
  // The decoded image of each texture (empty when the writer has no pixels for it).
  std::vector<SImageRGBA> m_images;
  NameMap m_audioGroups;
  // Stands in for m_audioGroups when the description lists no groups.
  const NameMap m_defaultGroup{{"audiogroup_default", 0}};
  int64_t m_nextLayerId = 1;
  // Name and code index of functions that the last Code call found inside its source, until
  // Scripts or NoEntries deals with them.
  std::vector<std::pair<std::string, int32_t>> m_pendingEntries;
  std::set<int32_t> m_ids;
  int32_t m_uiInstanceCode = 0;
  int64_t m_nextId = 100000;
};

}  // namespace

// Parses the text and loads it. On a syntax error `game` and `load` are left as they were; once
// loading has started both are reset, so after a later error they hold only what was loaded up to
// that point.
bool GameJson_Parse(const std::string& text, const std::string& baseDir, CGame& game, SJsonLoad& load,
                    std::string& error, const JsonFileReader& readFile) {
  json_tokener* tok = json_tokener_new();
  if (!tok) {
    error = "out of memory";
    return false;
  }
  json_object* root = json_tokener_parse_ex(tok, text.c_str(), static_cast<int>(text.size()));
  json_tokener_error jerr = json_tokener_get_error(tok);
  // Has to be read before the tokener is freed; it tells how many bytes were consumed.
  size_t offset = tok->char_offset;
  json_tokener_free(tok);
  // Takes ownership at once, so the tree is released on each way out, and it stays alive while the
  // loader's nodes point into it.
  std::unique_ptr<json_object, SJsonDeleter> holder(root);
  // A success with text left over also enters this branch, since it may be either harmless
  // whitespace or a second document.
  if (jerr != json_tokener_success || root == nullptr || offset < text.size()) {
    // Report where the text stopped making sense, as line and column.
    size_t at = std::min(offset, text.size());
    bool trailing = jerr == json_tokener_success && root != nullptr;
    size_t line = 1, col = 1;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    if (trailing) {
      // Only whitespace may follow the document.
      bool onlySpace = true;
      for (size_t i = at; i < text.size(); ++i) onlySpace = onlySpace && std::isspace(static_cast<unsigned char>(text[i]));
      // Trailing whitespace, such as the final line break of a file, is no error, so control
      // leaves the error branch here.
      if (onlySpace) goto parsed;
    }
    error = "JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(col) + ": " +
            (jerr == json_tokener_success ? (trailing ? "extra text after the document" : "incomplete document")
             : jerr == json_tokener_continue ? "the document ends too early"
                                             : json_tokener_error_desc(jerr));
    return false;
  }
parsed:
  try {
    game = CGame{};
    // The search directories are input from the caller while the rest of `load` is output, so they
    // are saved across the reset. Without this Resolve would look only beside the JSON.
    std::vector<std::string> search = std::move(load.searchDirs);
    load = SJsonLoad{};
    load.searchDirs = std::move(search);
    CLoader loader(game, load, baseDir, readFile);
    // The word "game" becomes the start of each path in the messages. Only CToolError is turned
    // into an error text; other exceptions pass through to the caller.
    loader.Run(CNode(root, "game"));
  } catch (const CToolError& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool GameJson_LoadFile(const std::string& path, CGame& game, SJsonLoad& load, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!GameJson_ReadRegularFile(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  std::string dir;
  size_t slash = path.rfind('/');
  // The folder of the JSON becomes the base for relative paths: "data/game.json" gives "data", a
  // file in the root keeps "/", and a bare file name gives an empty base, which Resolve treats as
  // the current directory.
  if (slash != std::string::npos) dir = path.substr(0, slash == 0 ? 1 : slash);
  return GameJson_Parse(std::string(bytes.begin(), bytes.end()), dir, game, load, error);
}

// Parses and builds in one go. The build runs only if parsing succeeded, so `error` comes from the
// step that failed; `load` is local, so neither dependencies nor search directories are available
// to the caller here.
bool GameJson_BuildDataWin(const std::string& text, const std::string& baseDir, std::vector<uint8_t>& out,
                           std::string& error) {
  CGame game;
  SJsonLoad load;
  return GameJson_Parse(text, baseDir, game, load, error) && DataWin_Build(game, {}, out, error);
}

}  // namespace kztools
