// Effect descriptions: the JSON reader, the naming-rule default, the description table of the
// manager (MurmurHash3 keys, Robin Hood open addressing) and the FEDS chunk.
#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "runner/datafile/DataImage.h"
#include "runner/effect/Effects.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/platform/MurmurHash3.h"
#include "runner/run/Console.h"

namespace {

// The returned characters belong to the JSON object and are released with the root, so callers
// copy them into a std::string first. A missing key and a value that is not a string both give
// null, which callers use to fall back to another name.
const char* Text(json_object* o, const char* key) {
  json_object* v = nullptr;
  if (!json_object_object_get_ex(o, key, &v) || !json_object_is_type(v, json_type_string)) return nullptr;
  return json_object_get_string(v);
}

// On false, out is left untouched, so the caller's initial value serves as the default. Booleans
// count as numbers here, true reading as 1.
bool Number(json_object* o, const char* key, double* out) {
  json_object* v = nullptr;
  if (!json_object_object_get_ex(o, key, &v)) return false;
  if (!json_object_is_type(v, json_type_int) && !json_object_is_type(v, json_type_double) &&
      !json_object_is_type(v, json_type_boolean))
    return false;
  // The reader's tokener takes NaN and Infinity too; such a number leaves the default in place, so
  // that no count is made from a value that has no integer.
  const double d = json_object_get_double(v);
  if (!std::isfinite(d)) return false;
  *out = d;
  return true;
}

// Matching is exact and case-sensitive. 0 stands for an unknown or missing type; such a parameter
// is still kept, but ReadBlock reads no values for it.
int32_t TypeOf(const char* t) {
  if (!t) return 0;
  if (std::strcmp(t, "float") == 0) return FXPARAM_FLOAT;
  if (std::strcmp(t, "int") == 0) return FXPARAM_INT;
  if (std::strcmp(t, "bool") == 0) return FXPARAM_BOOL;
  if (std::strcmp(t, "sampler") == 0) return FXPARAM_SAMPLER;
  return 0;
}

// A number that converts to int32 without undefined behaviour.
int32_t ToInt(double d) {
  // NaN compares false with both bounds, so clamp would hand it on to the cast.
  if (!(d == d)) return 0;
  return int32_t(std::clamp(d, -2147483648.0, 2147483647.0));
}

// A value list (an array of up to `count` values, or with one value expected a single one) into a
// block of exactly `count` values (missing ones zero; values past the block are not taken).
void ReadBlock(json_object* param, const char* const* keys, int32_t type, int32_t count, EffectValueBlock* out) {
  json_object* v = nullptr;
  // The first key holding a value wins. json-c represents JSON null as a null pointer, so a null
  // under one key falls through to the next.
  for (const char* const* k = keys; *k && !v; ++k) json_object_object_get_ex(param, *k, &v);
  if (!v || count <= 0 || type == 0) return;
  std::vector<json_object*> items;
  if (json_object_is_type(v, json_type_array)) {
    const size_t n = std::min<size_t>(json_object_array_length(v), size_t(count));
    for (size_t i = 0; i < n; ++i) items.push_back(json_object_array_get_idx(v, i));
  } else if (count == 1) {
    items.push_back(v);
  } else {
    // A lone value where several are expected is not spread over the block; the block stays
    // absent.
    return;
  }
  // An empty array still counts as present and gives a block of zeros. For an int block of 4, [1,
  // 2.7] becomes 1, 2, 0, 0.
  out->present = true;
  const size_t n = size_t(count);
  switch (type) {
    case FXPARAM_FLOAT: out->floats.assign(n, 0.0f); break;
    case FXPARAM_INT: out->ints.assign(n, 0); break;
    case FXPARAM_BOOL: out->bools.assign(n, 0); break;
    default: out->names.assign(n, std::string()); break;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    json_object* item = items[i];
    double d = 0;
    // Array elements may be null pointers (JSON null), so the item is tested before its type.
    // Anything that is not a number leaves d at 0.
    if (item && (json_object_is_type(item, json_type_int) || json_object_is_type(item, json_type_double) ||
                 json_object_is_type(item, json_type_boolean)))
      d = json_object_get_double(item);
    if (!std::isfinite(d)) d = 0;
    switch (type) {
      // The clamp keeps the double within float's finite range before it is narrowed.
      case FXPARAM_FLOAT: out->floats[i] = float(std::clamp(d, -3.4e38, 3.4e38)); break;
      case FXPARAM_INT: out->ints[i] = ToInt(d); break;
      case FXPARAM_BOOL: out->bools[i] = d != 0 ? 1 : 0; break;
      default: out->names[i] = (item && json_object_is_type(item, json_type_string)) ? json_object_get_string(item) : "";
    }
  }
}

// One parameter object; false for a malformed one.
bool ReadParameter(json_object* p, EffectParameterInfo* out) {
  if (!json_object_is_type(p, json_type_object)) return false;
  const char* name = Text(p, "name");
  out->name = name ? name : "";
  const char* display = Text(p, "displayname");
  out->displayName = display ? display : out->name;
  double d = 0;
  if (Number(p, "convertValueToTimeModulated", &d)) out->period = float(d);
  out->type = TypeOf(Text(p, "type"));
  double elements = 0, arraysize = 0;
  Number(p, "elements", &elements);
  Number(p, "arraysize", &arraysize);
  // Negative sizes reject the whole parameter, while missing ones stay 0.
  if (elements < 0 || arraysize < 0) return false;
  // The cap is applied while the value is still a double, so a size such as 1e12 never reaches the
  // int32 conversion.
  out->elements = int32_t(std::min<double>(elements, kEffectMaxElements));
  out->arraySize = int32_t(std::min<double>(arraysize, kEffectMaxArraySize));
  const int32_t count = out->Count();
  static const char* const kDefaults[] = {"defaults", "default", nullptr};
  static const char* const kMin[] = {"min", nullptr};
  static const char* const kMax[] = {"max", nullptr};
  ReadBlock(p, kDefaults, out->type, count, &out->defaults);
  ReadBlock(p, kMin, out->type, count, &out->min);
  ReadBlock(p, kMax, out->type, count, &out->max);
  if (out->type == FXPARAM_SAMPLER) {
    if (const char* options = Text(p, "options")) {
      const std::string all(options);
      size_t start = 0;
      // With "repeat|filter", the first pass takes characters 0 to 5 and moves start to 7; the
      // second finds no bar, takes the rest and ends. After a trailing bar start equals the size,
      // which substr accepts, giving an empty word.
      while (start <= all.size()) {
        const size_t bar = all.find('|', start);
        const std::string word = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (word == "repeat") out->repeat = 1;
        if (word == "filter") out->filter = 1;
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
    }
  }
  return true;
}

}  // namespace

// The caller owns the result, or gets null with the error text set. Only a root that is not a
// valid JSON object fails the whole description; a bad parameter costs just that parameter.
EffectInfo* EffectInfo_Parse(const char* text, size_t length, const char* fallbackName, std::string* error) {
  if (error) error->clear();
  json_object* root = nullptr;
  // The tokener takes its length as an int, hence the upper bound.
  if (text && length > 0 && length < size_t(INT32_MAX)) {
    json_tokener* tok = json_tokener_new_ex(64);
    if (tok) {
      root = json_tokener_parse_ex(tok, text, int(length));
      // Text that ends in the middle of a value reports "continue" rather than success, so
      // truncated descriptions are refused too.
      if (json_tokener_get_error(tok) != json_tokener_success) {
        if (root) json_object_put(root);
        root = nullptr;
      }
      json_tokener_free(tok);
    }
  }
  if (!root || !json_object_is_type(root, json_type_object)) {
    if (root) json_object_put(root);
    if (error) *error = "JSON parse error";
    return nullptr;
  }
  auto info = std::make_unique<EffectInfo>();
  const char* name = Text(root, "name");
  info->name = name ? name : (fallbackName ? fallbackName : "");
  const char* display = Text(root, "displayname");
  info->displayName = display ? display : info->name;
  const char* type = Text(root, "type");
  // Any other type leaves kind and target at their initial values. The target is built from the
  // name settled above, fallback included: "glow" gives "glow_shader".
  if (type && std::strcmp(type, "filter") == 0) {
    info->kind = EFFECT_KIND_FILTER;
    info->target = info->name + "_shader";
  } else if (type && std::strcmp(type, "effect") == 0) {
    info->kind = EFFECT_KIND_SCRIPT;
    const char* script = Text(root, "scriptname");
    info->target = script ? script : "";
  }
  json_object* params = nullptr;
  if (json_object_object_get_ex(root, "parameters", &params) && json_object_is_type(params, json_type_array)) {
    const size_t n = json_object_array_length(params);
    for (size_t i = 0; i < n; ++i) {
      EffectParameterInfo p;
      if (!ReadParameter(json_object_array_get_idx(params, i), &p)) {
        Graphics_DebugPrintf("Malformed parameter in filter/effect %s\n", info->name.c_str());
        continue;
      }
      info->params.push_back(std::move(p));
    }
  }
  // Dropping the root invalidates the strings obtained through Text; by now info holds its own
  // copies.
  json_object_put(root);
  return info.release();
}

// The caller owns the result. rfind with position 0 tests only the prefix: "effect_blur" becomes a
// script effect with that same target, while "blur" becomes a filter with target "blur_shader".
EffectInfo* EffectInfo_MakeDefault(const char* name) {
  auto* info = new EffectInfo;
  info->name = info->displayName = name ? name : "";
  if (info->name.rfind("effect_", 0) == 0 || info->name.rfind("_effect_", 0) == 0) {
    info->kind = EFFECT_KIND_SCRIPT;
    info->target = info->name;
  } else {
    info->kind = EFFECT_KIND_FILTER;
    info->target = info->name + "_shader";
  }
  return info;
}

// ---- the description table ----

namespace {
uint32_t HashName(const char* name) {
  const size_t n = std::strlen(name);
  const uint32_t h = MurmurHash3_x86_32(name, int(std::min<size_t>(n, INT32_MAX)), 0) & 0x7FFFFFFFu;
  return h ? h : 1;  // 0 marks a free slot
}
// The mask replaces a modulo and needs a power-of-two capacity, which starting at 8 and doubling
// preserves. Hash 13 in 8 slots has home 5.
size_t Home(uint32_t hash, size_t capacity) { return hash & (capacity - 1); }
// Adding the capacity handles probes that wrapped past the end: home 6, slot 1, capacity 8 gives
// (1 + 8 - 6) & 7 = 3.
size_t Distance(uint32_t hash, size_t slot, size_t capacity) { return (slot + capacity - Home(hash, capacity)) & (capacity - 1); }
}  // namespace

EffectsManager::Slot* EffectsManager::FindSlot(const char* name, uint32_t hash) {
  const size_t cap = m_table.size();
  for (size_t d = 0, at = Home(hash, cap); d < cap; ++d, at = (at + 1) & (cap - 1)) {
    Slot& s = m_table[at];
    // Insert would have displaced an entry closer to its home than the probe is now, so meeting
    // one proves the name absent without scanning on to a free slot.
    if (s.hash == 0 || Distance(s.hash, at, cap) < d) return nullptr;
    if (s.hash == hash && s.name == name) return &s;
  }
  return nullptr;
}

// Robin Hood: an entry that has travelled further from its home takes the place of one that has
// travelled less, which then moves on.
void EffectsManager::Insert(Slot entry) {
  // With 8 slots the limit is 4.8, so the fifth entry doubles the table to 16. Homes depend on the
  // capacity, so the old entries are inserted anew, and m_count restarts at 0 because those
  // inserts count them again.
  if (double(m_count + 1) > 0.6 * double(m_table.size())) {
    std::vector<Slot> old(m_table.size() * 2);
    old.swap(m_table);
    m_count = 0;
    for (Slot& s : old)
      if (s.hash) Insert(std::move(s));
  }
  const size_t cap = m_table.size();
  size_t at = Home(entry.hash, cap), dist = 0;
  // The load limit guarantees a free slot, which is what ends this loop.
  for (;;) {
    Slot& s = m_table[at];
    if (s.hash == 0) {
      s = std::move(entry);
      ++m_count;
      return;
    }
    const size_t theirs = Distance(s.hash, at, cap);
    if (theirs < dist) {
      std::swap(s, entry);
      // The displaced entry is now the one carried, so the count continues from its own distance
      // at this slot.
      dist = theirs;
    }
    at = (at + 1) & (cap - 1);
    ++dist;
  }
}

// The manager keeps ownership. Table growth moves slots but not the descriptions, so the pointer
// holds until that name is replaced or the table is cleared.
EffectInfo* EffectsManager::Lookup(const char* name) {
  Slot* s = name ? FindSlot(name, HashName(name)) : nullptr;
  return s ? s->info : nullptr;
}

// Ownership of info passes in on each path, including the rejected one. Replacing an existing name
// deletes its former description, so pointers to it from Lookup become invalid.
void EffectsManager::AddEffectInfo(const char* name, EffectInfo* info) {
  if (!name || !info) {
    delete info;
    return;
  }
  const uint32_t hash = HashName(name);
  if (Slot* s = FindSlot(name, hash)) {
    delete s->info;
    s->info = info;
    return;
  }
  Slot entry;
  entry.info = info;
  entry.name = name;
  entry.hash = hash;
  Insert(std::move(entry));
}

// The descriptions live for the run and go with the manager.
EffectsManager::~EffectsManager() {
  for (Slot& s : m_table) delete s.info;
}

void EffectsManager::ClearInfos() {
  for (Slot& s : m_table) delete s.info;
  m_table.assign(8, Slot());
  m_count = 0;
}

// ---- FEDS ----

bool FilterEffect_Load(const CChunk& chunk) {
  uint32_t count = 0;
  // The 64-bit product matters: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass
  // the check.
  if (!chunk.U32(4, &count) || !chunk.Has(8, uint64_t(count) * 4)) {
    KZ_ERROR_PRINTF("FEDS chunk: %u entries do not fit the chunk's %u bytes\n", count, chunk.size);
    return false;
  }
  // Entries are all resolved before the first is added, so a bad offset returns false with the
  // manager unchanged.
  std::vector<std::pair<const char*, const char*>> entries;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadLE32(chunk.data + 8 + 4 * size_t(i));
    uint32_t f[2];
    const char* name = nullptr;
    const char* text = nullptr;
    if (!at || !DataImage_ReadWords(at, f, 2) || !DataImage_NameChecked(f[0], &name) ||
        !DataImage_NameChecked(f[1], &text)) {
      KZ_ERROR_PRINTF("FEDS chunk: entry %u at offset %u lies outside the data file\n", i, at);
      return false;
    }
    entries.emplace_back(name, text);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const char* name = entries[i].first;
    const char* text = entries[i].second;
    if (!name) continue;
    std::string error;
    EffectInfo* info = EffectInfo_Parse(text, text ? std::strlen(text) : 0, name, &error);
    if (!info) {
      KZ_ERROR_PRINTF("FEDS chunk: the description of effect \"%s\": %s\n", name, error.c_str());
      // An unparsable description is logged and skipped; the remaining ones still load and the
      // result stays true.
      continue;
    }
    // The table key is the chunk's name, even when the JSON names the effect differently. A
    // repeated name replaces the earlier entry.
    g_EffectsManager.AddEffectInfo(name, info);
  }
  return true;
}
