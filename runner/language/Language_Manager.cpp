// Language tables of the LANG chunk (see Language_Manager.h).
#include "runner/language/Language_Manager.h"

#include <vector>

#include "runner/run/Console.h"

namespace {

struct Language {
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts;
};

int32_t s_current = -1;
std::vector<const char*> s_entryNames;
std::vector<Language> s_languages;

bool Corrupt(const CChunk& chunk, uint64_t offset, const char* what) {
    KZ_ERROR_PRINTF("LANG chunk at %u: %s (body offset %llu)\n", chunk.fileOffset, what, (unsigned long long)offset);
    Language_Free();
    return false;
}

// The text at a file offset held at body offset `at`; false when the offset word or the text lies
// outside (offset 0 gives no text).
bool TextAt(const CChunk& chunk, uint64_t at, const char** out) {
    uint32_t off = 0;
    if (at > 0xFFFFFFFFull || !chunk.U32((uint32_t)at, &off)) return false;
    return DataImage_NameChecked(off, out);
}

}  // namespace

bool Language_Load(const CChunk& chunk) {
    Language_Free();
    int32_t languages = 0, entries = 0;
    if (!chunk.I32(4, &languages) || !chunk.I32(8, &entries)) return Corrupt(chunk, 4, "counts do not fit the chunk");
    if (languages <= 0 || entries <= 0) return true;
    const uint64_t E = (uint64_t)entries, L = (uint64_t)languages;
    // Entry names, then per language (E + 2) offsets: name, region, E texts. Each entry takes at
    // least 4 bytes and each language at least 8, so counts beyond that cannot fit; bounding them
    // first also keeps the size below from wrapping (E near 2^31 and L near 2^31 made it 4).
    if (E > chunk.size / 4 || L > chunk.size / 8) return Corrupt(chunk, 4, "counts do not fit the chunk");
    const uint64_t tableEnd = 12 + 4 * E + 4 * (E + 2) * L;
    if (tableEnd > chunk.size) return Corrupt(chunk, 12, "language table does not fit the chunk");
    s_entryNames.resize(entries);
    for (uint64_t e = 0; e < E; ++e)
        if (!TextAt(chunk, 12 + 4 * e, &s_entryNames[e])) return Corrupt(chunk, 12 + 4 * e, "entry name outside the data file");
    s_languages.resize(languages);
    for (uint64_t l = 0; l < L; ++l) {
        const uint64_t base = 12 + 4 * E + 4 * (E + 2) * l;
        Language& lang = s_languages[l];
        if (!TextAt(chunk, base, &lang.name) || !TextAt(chunk, base + 4, &lang.region))
            return Corrupt(chunk, base, "language name outside the data file");
        lang.texts.resize(entries);
        for (uint64_t e = 0; e < E; ++e)
            if (!TextAt(chunk, base + 8 + 4 * e, &lang.texts[e])) return Corrupt(chunk, base + 8 + 4 * e, "text outside the data file");
    }
    s_current = 0;
    return true;
}

void Language_Free() {
    s_current = -1;
    s_entryNames.clear();
    s_entryNames.shrink_to_fit();
    s_languages.clear();
    s_languages.shrink_to_fit();
}

int32_t Language_GetCurrent() { return s_current; }
int32_t Language_GetCount() { return (int32_t)s_languages.size(); }
int32_t Language_GetEntryCount() { return (int32_t)s_entryNames.size(); }
const char* Language_GetEntryName(int32_t e) {
    return e >= 0 && (size_t)e < s_entryNames.size() ? s_entryNames[e] : nullptr;
}
const char* Language_GetName(int32_t l) { return l >= 0 && (size_t)l < s_languages.size() ? s_languages[l].name : nullptr; }
const char* Language_GetRegion(int32_t l) {
    return l >= 0 && (size_t)l < s_languages.size() ? s_languages[l].region : nullptr;
}
const char* Language_GetText(int32_t l, int32_t e) {
    if (l < 0 || (size_t)l >= s_languages.size() || e < 0 || (size_t)e >= s_entryNames.size()) return nullptr;
    return s_languages[l].texts[e];
}
