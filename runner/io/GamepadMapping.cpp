// The controller mapping database (see GamepadMapping.h).
#include "runner/io/GamepadMapping.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runner/file/FileResolve.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"

namespace {

// Turns one-line controller mappings into GamepadMapping objects and back, keeps them in a linked
// list, and reads a pad's raw inputs through one of them. Text comes in through
// GamepadMapping_ParseString, directly or line by line from GamepadMappingDB_ParseText, and each
// known key with a value sets one slot of entries. GamepadMappingDB_Add puts the result at s_head,
// where GamepadMappingDB_Find looks it up by GUID. GamepadMappingDB_Build has to run before
// GamepadMappingDB_AddStartupLines, because it empties the list and resets s_startupLinesRead. The
// order of kKeys is the slot numbering these functions share.
const char* const kKeys[kGamepadMappingKeys] = {
    "a",       "b",      "x",       "y",      "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide",   "start",  "leftstick", "rightstick", "dpup",   "dpdown",        "dpleft",      "dpright",
    "leftx",   "+leftx", "-leftx",  "lefty",  "+lefty",       "-lefty",        "rightx",      "+rightx",
    "-rightx", "righty", "+righty", "-righty", "back",        "misc1",         "misc2",       "misc3",
    "misc4",   "paddle1", "paddle2", "paddle3", "paddle4",    "touchpad",      "misc5",       "misc6"};

// Owns the mappings linked through next. GamepadMappingDB_Clear deletes them, so a pointer from a
// lookup is good only until the next clear or build.
GamepadMapping* s_head = nullptr;
// The game's mapping file and the environment's line have been read into this run's database.
bool s_startupLinesRead = false;

// Keys 16 to 27 are four groups of three in kKeys: whole axis, "+" half, "-" half. For example 16
// is leftx, 17 +leftx and 18 -leftx. Moving a name in kKeys breaks the fixed numbers here and in
// IsNegativeHalf.
bool IsWholeAxis(int32_t key) { return key == 16 || key == 19 || key == 22 || key == 25; }
bool IsNegativeHalf(int32_t key) { return key == 18 || key == 21 || key == 24 || key == 27; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

int32_t KeyNumber(std::string_view name)
{
    for (int32_t k = 0; k < kGamepadMappingKeys; ++k)
        if (EqualNoCase(name, kKeys[k])) return k;
    return -1;
}

// An unknown platform name counts as Windows, so GamepadMappingDB_Find, which accepts only
// kMapPlatformHere, passes over such a line.
int32_t PlatformFromText(std::string_view v)
{
    if (EqualNoCase(v, "Windows")) return kMapPlatformWindows;
    if (EqualNoCase(v, "Mac OS X")) return kMapPlatformMac;
    if (EqualNoCase(v, "linux")) return kMapPlatformLinux;
    if (EqualNoCase(v, "android")) return kMapPlatformAndroid;
    return kMapPlatformWindows;
}

// A decimal number of at most nine digits at the front of s (taken off it); false when there is none.
bool ReadNumber(std::string_view& s, int32_t* out)
{
    int32_t v = 0, digits = 0;
    while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
        // Nine digits give at most 999999999, which fits an int32_t, so the sum below cannot
        // overflow. On this exit *out is untouched, but the digits read so far are gone from s.
        if (++digits > 9) return false;
        v = v * 10 + (s.front() - '0');
        s.remove_prefix(1);
    }
    *out = v;
    return digits > 0;
}

// Takes c off only when it is in front, so a failed try leaves s as it was and ParseValue can test
// one letter after another.
bool Take(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

// One value ("b3", "a2~", "-a0", "h0.4") into the entry; false leaves it empty.
bool ParseValue(std::string_view p, GamepadMappingEntry* e)
{
    int32_t flags = 0;
    if (Take(p, '+')) flags |= kMapPositiveHalf;
    else if (Take(p, '-')) flags |= kMapNegativeHalf;
    // Filled on the side and copied to *e at the end, so a value that fails halfway, such as "h0."
    // with no mask, leaves the caller's entry unchanged.
    GamepadMappingEntry r;
    if (Take(p, 'a')) {
        if (!ReadNumber(p, &r.number)) return false;
        if (Take(p, '~')) flags |= kMapInverted;
        r.kind = kMapAxis;
    } else if (Take(p, 'b')) {
        if (!ReadNumber(p, &r.number)) return false;
        r.kind = kMapButton;
    } else if (Take(p, 'h')) {
        if (!ReadNumber(p, &r.number) || !Take(p, '.') || !ReadNumber(p, &r.hatMask)) return false;
        r.kind = kMapHat;
    } else {
        return false;
    }
    // Leftover text makes the whole value bad: "b3x" is refused, not read as button 3.
    if (!p.empty()) return false;
    r.flags = flags;
    *e = r;
    return true;
}

bool GuidEqualMasked(const std::string& a, const std::string& b, bool ignoreCrc, bool ignoreVersion)
{
    // The digit positions mean something only in a 32-character GUID. Any other length is compared
    // as whole text, whatever the two ignore flags say.
    if (a.size() != 32 || b.size() != 32) return strcasecmp(a.c_str(), b.c_str()) == 0;
    for (size_t i = 0; i < 32; ++i) {
        if (ignoreCrc && i >= 4 && i < 8) continue;
        if (ignoreVersion && i >= 24 && i < 28) continue;
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

}  // namespace

const char* GamepadMapping_KeyName(int32_t key) { return key >= 0 && key < kGamepadMappingKeys ? kKeys[key] : nullptr; }

int32_t GamepadMapping_KeyNumber(const char* name) { return name ? KeyNumber(name) : -1; }

// Splits on commas with views into line, which must stay alive until the return; only GUID and
// name are copied. A line without a platform pair keeps kMapPlatformHere. When a key comes twice
// the later value wins, and a key with an empty value is skipped.
GamepadMapping* GamepadMapping_ParseString(const char* line)
{
    if (!line) return nullptr;
    const char* c1 = std::strchr(line, ',');
    if (!c1) return nullptr;
    const char* c2 = std::strchr(c1 + 1, ',');
    if (!c2) return nullptr;
    auto* m = new GamepadMapping;
    m->guid.assign(line, c1);
    m->name.assign(c1 + 1, c2);
    std::string_view rest(c2 + 1);
    while (!rest.empty()) {
        const size_t end = rest.find(',');
        const std::string_view pair = rest.substr(0, end);
        const size_t colon = pair.find(':');
        if (colon == std::string_view::npos) break;  // a pair without a colon ends the list
        const std::string_view key = pair.substr(0, colon);
        const std::string_view value = pair.substr(colon + 1);
        if (EqualNoCase(key, "platform")) {
            m->platform = PlatformFromText(value);
        } else if (!value.empty()) {
            const int32_t k = KeyNumber(key);
            // Unknown keys are passed over without a message, so a line with extra keys still
            // gives a mapping.
            if (k >= 0) {
                GamepadMappingEntry e;
                if (ParseValue(value, &e)) m->entries[k] = e;
                else {
                    KZ_INFO_PRINTF("Unable to parse gamepad mapping value - %.*s", int(value.size()), value.data());
                    m->entries[k] = GamepadMappingEntry{};
                }
            }
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return m;
}

// Writes from the parsed entries, not from the text they came from, so unknown keys and bad values
// are gone, and the platform is written even when the line had none.
std::string GamepadMapping_ToString(const GamepadMapping* m)
{
    std::string s = m->guid + "," + m->name + ",platform:";
    switch (m->platform) {
    case kMapPlatformMac: s += "Mac OS X"; break;
    case kMapPlatformAndroid: s += "android"; break;
    case kMapPlatformLinux: s += "linux"; break;
    default: s += "Windows"; break;
    }
    s += ',';
    for (int32_t k = 0; k < kGamepadMappingKeys; ++k) {
        const GamepadMappingEntry& e = m->entries[k];
        if (e.kind == kMapNone) continue;
        s += kKeys[k];
        s += ':';
        if (e.kind == kMapAxis) {
            const bool half = (e.flags & (kMapPositiveHalf | kMapNegativeHalf)) != 0;
            if (e.flags & kMapPositiveHalf) s += '+';
            else if (e.flags & kMapNegativeHalf) s += '-';
            s += 'a' + std::to_string(e.number);
            if ((e.flags & kMapInverted) && !half) s += '~';
        } else if (e.kind == kMapButton) {
            s += 'b' + std::to_string(e.number);
        } else {
            s += 'h' + std::to_string(e.number) + '.' + std::to_string(e.hatMask);
        }
        s += ',';
    }
    return s;
}

namespace {
void Mark(const GamepadMapping* m, int32_t kind, bool* marks, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) marks[i] = false;
    if (!m) return;
    // Empty entries have kind kMapNone and never match. The range test keeps a mapping that names
    // an input beyond this device from writing outside marks.
    for (const GamepadMappingEntry& e : m->entries)
        if (e.kind == kind && e.number >= 0 && e.number < count) marks[e.number] = true;
}
}  // namespace

void GamepadMapping_MarkAxes(const GamepadMapping* m, bool* marks, int32_t count) { Mark(m, kMapAxis, marks, count); }
void GamepadMapping_MarkButtons(const GamepadMapping* m, bool* marks, int32_t count) { Mark(m, kMapButton, marks, count); }

float getMappedPadValueForMappingInput(const GamepadMapping* m, int32_t key, const float* axes, int32_t axisCount,
                                       const float* buttons, int32_t buttonCount, const int32_t* hats, int32_t hatCount)
{
    if (!m || key < 0 || key >= kGamepadMappingKeys) return 0.0f;
    // A whole axis falls back on its two halves when its own slot is empty. With
    // "+leftx:+a0,-leftx:-a0" and a0 at -0.5, key 16 is empty, key 17 is skipped because the value
    // is negative, and key 18 answers -0.5.
    const int32_t tried = IsWholeAxis(key) ? 3 : 1;
    for (int32_t t = 0; t < tried; ++t) {
        const int32_t k = key + t;
        const GamepadMappingEntry& e = m->entries[k];
        float d = 0.0f;
        if (e.kind == kMapNone) continue;
        if (e.kind == kMapAxis) {
            if (e.number >= 0 && e.number < axisCount) {
                const float v = axes[e.number];
                if (e.flags & kMapPositiveHalf) {
                    if (v < 0.0f) continue;
                    d = v;
                } else if (e.flags & kMapNegativeHalf) {
                    if (v > 0.0f) continue;
                    // Maps -1..0 to 0..1, so full push is 0 and rest is 1. On a "-" half key the
                    // scaling at the end turns this back into v: -1 + 1 * 0.5 = -0.5.
                    d = v + 1.0f;
                } else {
                    // A whole axis goes from -1..1 to 0..1: 0.5 becomes 0.75. A whole-axis key
                    // then scales that back to -1 + 2 * 0.75 = 0.5, while a trigger key keeps
                    // 0.75.
                    d = (v + 1.0f) * 0.5f;
                }
            }
        } else if (e.kind == kMapButton) {
            d = (e.number >= 0 && e.number < buttonCount) ? buttons[e.number] : 0.0f;
        } else if (e.kind == kMapHat) {
            d = (e.number >= 0 && e.number < hatCount && (hats[e.number] & e.hatMask) != 0) ? 1.0f : 0.0f;
        } else {
            KZ_DEBUG_PRINTF("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n", e.kind);
            continue;
        }
        // A button or hat on a "-" half pushes that half when held: held gives -1, released 0
        // (taken straight, a released button would read as the half fully pushed).
        if (IsNegativeHalf(k) && e.kind != kMapAxis) d = 1.0f - d;
        // d is a fraction of the key's own range lo..hi: -1..1 for a whole axis, -1..0 for a "-"
        // half and 0..1 otherwise. The test uses k, not key, so a half that stands in for a whole
        // axis is scaled as a half.
        const float lo = (IsWholeAxis(k) || IsNegativeHalf(k)) ? -1.0f : 0.0f;
        const float hi = IsNegativeHalf(k) ? 0.0f : 1.0f;
        return lo + (hi - lo) * d;
    }
    return 0.0f;
}

// ---- database ----

void GamepadMappingDB_Add(GamepadMapping* m)
{
    // The list owns m from here on. A mapping must not be added twice, as its next would be
    // overwritten and the list could loop.
    m->inDatabase = true;
    m->next = s_head;
    s_head = m;
}

int32_t GamepadMappingDB_ParseText(const char* text, size_t length)
{
    if (!text || length == 0) return 0;
    // Lines are parsed from a copy that is cut in place, one terminator at a time.
    std::string copy(text, strnlen(text, length));
    int32_t added = 0;
    size_t pos = 0;
    while (pos < copy.size()) {
        size_t end = copy.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = copy.size();
        // Skips a whole run of line ends, so "\r\n" and blank lines cost one step. At the end of
        // the text the search gives npos, which min turns into the size, and the loop stops.
        const size_t next = std::min(copy.size(), copy.find_first_not_of("\r\n", end));
        // GamepadMapping_ParseString needs a terminated string. In "A\r\nB" the first pass puts a
        // zero at 1 and goes on at 3; the size of copy does not change.
        if (end < copy.size()) copy[end] = '\0';
        const char* line = copy.c_str() + pos;
        const bool empty = end == pos;
        pos = next;
        if (empty || line[0] == '#') continue;
        if (GamepadMapping* m = GamepadMapping_ParseString(line)) {
            GamepadMappingDB_Add(m);
            ++added;
        } else {
            KZ_DEBUG_PRINTF("Unable to parse mapping string - %s\n", line);
        }
    }
    return added;
}

int32_t GamepadMappingDB_AddFromFile(const char* fileName)
{
    if (!fileName || !*fileName) return 0;
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    if (File_ExistsInSaveArea(fileName)) bytes = File_LoadFromSaveArea(fileName, &size);
    else if (File_ExistsInBundle(fileName)) bytes = File_LoadFromBundle(fileName, &size);
    if (!bytes) return 0;
    const int32_t added = GamepadMappingDB_ParseText(reinterpret_cast<const char*>(bytes), size_t(size));
    // Can be freed at once, since the parser works on its own copy of the text.
    KZ_FREE(bytes);
    return added;
}

GamepadMapping* GamepadMappingDB_Find(const char* guid)
{
    if (!guid) return nullptr;
    const std::string g(guid);
    // Each pass walks the full list before the next one loosens the match, so an old line with the
    // exact GUID beats a newer one that differs in its CRC digits.
    for (int pass = 0; pass < 3; ++pass) {
        for (GamepadMapping* m = s_head; m; m = m->next) {
            if (m->platform != kMapPlatformHere) continue;
            if (GuidEqualMasked(g, m->guid, pass >= 1, pass >= 2)) return m;
        }
    }
    return nullptr;
}

const GamepadMapping* GamepadMappingDB_Head() { return s_head; }

// Each run of a game registers its built-ins again (a game started by game_change runs in the same
// process): its database starts from the built-in list alone, without the last game's lines, and
// reads the new game's mapping file.
void GamepadMappingDB_Build(const std::string& builtinText)
{
    GamepadMappingDB_Clear();
    s_startupLinesRead = false;
    GamepadMappingDB_ParseText(builtinText.data(), builtinText.size());
}

void GamepadMappingDB_AddStartupLines()
{
    if (s_startupLinesRead) return;
    s_startupLinesRead = true;
    GamepadMappingDB_AddFromFile("gamecontrollerdb.txt");
    if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG")) {
        // Added after the file, so it sits nearer the head and wins over a file line with the same
        // GUID. It is parsed directly, without the line splitting and "#" handling of
        // GamepadMappingDB_ParseText.
        if (GamepadMapping* m = GamepadMapping_ParseString(env)) GamepadMappingDB_Add(m);
    }
}

void GamepadMappingDB_Clear()
{
    while (s_head) {
        // Read before the delete, because the link goes away with the mapping.
        GamepadMapping* n = s_head->next;
        delete s_head;
        s_head = n;
    }
}
