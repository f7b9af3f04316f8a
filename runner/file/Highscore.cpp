// The high-score table and "hiscore.dat" (see Highscore.h).
#include "runner/file/Highscore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/file/FileResolve.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/RunModules.h"

namespace {

// `hasName` keeps a nameless entry, read as null, apart from one whose name is an empty string.
struct Entry {
    std::string name;
    bool hasName = false;
    int32_t score = 0;
};
// Index 0 is rank 1. Highscore_Add relies on the scores running from high to low; a load takes the
// file's order as it stands, without sorting.
Entry s_table[kHighscoreEntries];
bool s_loaded = false;
bool s_dirty = false;

const char kFileName[] = "hiscore.dat";
const uint8_t kMagic[4] = {'H', 'I', 'S', 'C'};

// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

void Highscore_Clear()
{
    for (Entry& e : s_table) {
        e.name = "<nobody>";
        e.hasName = true;
        e.score = 0;
    }
}

void Highscore_LoadFromBytes(const uint8_t* bytes, size_t size)
{
    // Cleared ahead of the checks, so that each early return below leaves it cleared too.
    s_dirty = false;
    // The size test comes before the compare and the size field, which together read the first 8
    // bytes.
    if (!bytes || size < 8 || std::memcmp(bytes, kMagic, 4) != 0) return;
    // Only a stored size above the real one is refused; bytes after the tenth entry are ignored.
    if (size < ReadU32(bytes + 4)) return;
    size_t at = 8;
    for (Entry& e : s_table) {
        // `at` never passes `size`, because each step forward was checked first, so this
        // subtraction cannot wrap.
        if (size - at < 4) return;
        const uint32_t length = ReadU32(bytes + at);
        if (length > kHighscoreMaxName) return;
        // Rounds up to a multiple of 4: 5 gives 8, while 8 stays 8. The length limit above keeps
        // the sum small.
        const size_t padded = (size_t(length) + 3) & ~size_t(3);
        // Covers the padded name and the score in one test, before any field of the entry is
        // changed, so a cut-off entry is never half taken.
        if (size - at - 4 < padded + 4) return;
        const uint8_t* name = bytes + at + 4;
        at += 4 + padded;
        const int32_t score = int32_t(ReadU32(bytes + at));
        at += 4;
        if (length == 0) {
            e.name.clear();
            e.hasName = false;
        } else {
            // The name ends at its first zero byte, as the text it was written from did.
            e.name.assign(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name), length));
            e.hasName = true;
        }
        e.score = score;
    }
}

void Highscore_Load()
{
    int32_t size = 0;
    uint8_t* bytes = File_LoadFromSaveArea(kFileName, &size);
    // With no file the null block still goes through the reader, which clears the dirty flag and
    // keeps the table.
    Highscore_LoadFromBytes(bytes, bytes ? size_t(size) : 0);
    KZ_FREE(bytes);  // the loader's block comes from the memory manager
}

void Highscore_Add(const char* name, int32_t score)
{
    int32_t place = -1;
    for (int32_t i = 0; i < kHighscoreEntries; ++i) {
        // With scores 90, 70, 70, 50, adding 70 stops at index 3, below both older 70s.
        if (s_table[i].score < score) {
            place = i;
            break;
        }
    }
    if (place < 0) return;
    // Runs from the bottom up, so each entry is copied down before it is overwritten.
    for (int32_t i = kHighscoreEntries - 1; i > place; --i) s_table[i] = s_table[i - 1];
    s_table[place].name = name ? name : "";
    s_table[place].hasName = name != nullptr;
    s_table[place].score = score;
    s_dirty = true;
}

const char* Highscore_GetName(int32_t position)
{
    if (position < 1 || position > kHighscoreEntries) return nullptr;
    const Entry& e = s_table[position - 1];
    return e.hasName ? e.name.c_str() : nullptr;
}

int32_t Highscore_GetScore(int32_t position)
{
    if (position < 1 || position > kHighscoreEntries) return 0;
    return s_table[position - 1].score;
}

std::vector<uint8_t> Highscore_Serialise()
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    // Holds the place of the total size, which is known only after the entries are written and is
    // patched into bytes 4 to 7.
    PutU32(out, 0);
    for (const Entry& e : s_table) {
        // Names are cut to the longest length a load accepts, so a saved table always reads back.
        const uint32_t length = e.hasName ? uint32_t(std::min<size_t>(e.name.size(), kHighscoreMaxName)) : 0;
        PutU32(out, length);
        out.insert(out.end(), e.name.begin(), e.name.begin() + length);
        // A length of 5 gets 3 padding bytes. The outer modulo turns the 4 of an already aligned
        // length into 0.
        for (uint32_t pad = (4 - length % 4) % 4; pad > 0; --pad) out.push_back(0xF0);
        PutU32(out, uint32_t(e.score));
    }
    const uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(total >> (8 * i));
    return out;
}

void Highscore_Save()
{
    if (!s_dirty) return;
    s_dirty = false;
    const std::vector<uint8_t> bytes = Highscore_Serialise();
    // Ten entries of at most 4 + 256 + 4 bytes plus the 8-byte header make 2648, so the size fits
    // the cast.
    File_SaveToSaveArea(kFileName, bytes.data(), int32_t(bytes.size()));
}

bool Highscore_IsLoaded() { return s_loaded; }
void Highscore_SetLoaded(bool loaded) { s_loaded = loaded; }
bool Highscore_IsDirty() { return s_dirty; }

void Highscore_EnsureLoaded()
{
    if (s_loaded) return;
    Highscore_Load();
    // Set even when no file was found, so the save area is tried once and the table keeps what it
    // held.
    s_loaded = true;
}

void Highscore_InstallModuleHooks()
{
    RunModuleHooks& hooks = Run_ModuleHooks();
    // Start-up also resets both flags, so the first EnsureLoaded afterwards reads the file over
    // the cleared table.
    hooks.highscoreInit = [] {
        Highscore_Clear();
        s_loaded = false;
        s_dirty = false;
    };
    hooks.highscoreSave = Highscore_Save;
}
