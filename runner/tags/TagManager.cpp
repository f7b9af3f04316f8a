// Asset tags (see TagManager.h).
#include "runner/tags/TagManager.h"

#include <cstring>

#include "runner/gc/CHashMap.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/MurmurHash3.h"
#include "runner/run/Console.h"

namespace {

// Keeps a set of tag texts and a map from asset key to the list of tags on that asset. Each text
// has one canonical pointer, held in the set; lists store those pointers, so membership is tested
// by comparing pointers. Texts passed in by callers are first replaced, in their own array, by
// canonical pointers, and only then compared or added. Loading drops the earlier state and fills
// both containers from the chunk, and corrupt data empties them again. The functions share this
// state without a lock.
constexpr uint32_t kTagsVersion = 1;

// Text keys: MurmurHash3 x86 32-bit of the bytes, seed 0, bit 31 cleared (0 would mark an empty
// slot, so it becomes 1); equality by bytes.
struct TagTextTraits {
    static uint32_t Hash(const char* s) {
        uint32_t h = MurmurHash3_x86_32(s, (int)std::strlen(s), 0) & 0x7FFFFFFFu;
        return h ? h : 1u;
    }
    static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

using TagSet = CHashMap<const char*, const char*, TagTextTraits>;
using AssetTagMap = CHashMap<int32_t, TagList*, CHashIntTraits<int32_t>>;

TagSet* s_set = nullptr;
// Owns its lists, but not the texts they point to; those belong to the data file or to s_copies.
AssetTagMap* s_assets = nullptr;
// Tag texts copied at run time, freed only by Tags_Free.
std::vector<char*>* s_copies = nullptr;
TagsAssetNameLookup s_nameLookup = nullptr;

void FreeList(TagList* list) {
    if (!list) return;
    KZ_FREE(list->tags);
    delete list;
}

// Both maps exist from the first use, so the built-ins work in a game without a TAGS chunk.
void EnsureMaps() {
    if (!s_set) s_set = new TagSet(8);
    if (!s_assets) s_assets = new AssetTagMap(8);
    if (!s_copies) s_copies = new std::vector<char*>();
}

// Null means that the asset has no entry, which differs from an entry with an empty list. The maps
// exist afterwards, so callers may use s_assets directly.
TagList* FindList(int32_t index, int32_t type) {
    EnsureMaps();
    TagList** found = s_assets->Find(Tags_AssetKey(index, type));
    return found ? *found : nullptr;
}

bool ListHolds(const TagList* list, const char* tag) {
    for (int32_t i = 0; i < list->count; ++i)
        if (list->tags[i] == tag) return true;
    return false;
}

// The canonical pointer of a text from the data file: the set's entry when it has one, else the
// text itself becomes canonical (a record naming a text that the tag table left out).
const char* CanonicalFromFile(const char* text) {
    const char** found = s_set->Find(text);
    if (found) return *found;
    s_set->Insert(text, text);
    return text;
}

bool Corrupt(const CChunk& chunk, uint32_t offset, const char* what) {
    KZ_ERROR_PRINTF("TAGS chunk at %u: %s (body offset %u)\n", chunk.fileOffset, what, offset);
    Tags_Free();
    return false;
}

// Walks the slots of the asset map and calls visit(key, list) for lists holding any of the tags.
template <class Visit>
void ForAssetsWithAnyTag(const char** tags, int32_t n, Visit visit) {
    // Results follow slot order, not the order of insertion. visit must not change the map,
    // because e refers to a slot in it.
    for (int32_t i = 0; i < s_assets->capacity; ++i) {
        const AssetTagMap::Entry& e = s_assets->entries[i];
        if (e.hash == 0 || !e.value) continue;
        for (int32_t t = 0; t < n; ++t) {
            if (ListHolds(e.value, tags[t])) {
                visit(e.key, e.value);
                // One match is enough; without the break an asset holding two of the tags would be
                // visited twice.
                break;
            }
        }
    }
}

}  // namespace

bool Tags_Load(const CChunk& chunk) {
    Tags_Free();
    EnsureMaps();
    uint32_t version = 0, n = 0, m = 0;
    if (!chunk.U32(0, &version)) return Corrupt(chunk, 0, "no version");
    if (version != kTagsVersion) {
        KZ_ERROR_PRINTF("unknown TAGS_VERSION:%d expected:%d\n", (int)version, (int)kTagsVersion);
        Tags_Free();
        return false;
    }
    // The extra 4 bytes cover the asset count after the table, so it can be read below without
    // another check. 4ull keeps the product in 64 bits: with n = 0x40000000 a 32-bit product would
    // be 0 and pass.
    if (!chunk.U32(4, &n) || !chunk.Has(8, 4ull * n + 4)) return Corrupt(chunk, 4, "tag count does not fit the chunk");
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t off = ReadLE32(chunk.data + 8 + 4ull * i);
        const char* text = nullptr;
        if (!DataImage_NameChecked(off, &text)) return Corrupt(chunk, 8 + 4 * i, "tag text outside the data file");
        if (text) s_set->Insert(text, text);
    }
    // With n = 3 the table takes bytes 8 to 19, the asset count is at 20 and the record offsets
    // start at 24.
    const uint32_t mPos = 8 + 4 * n;
    m = ReadLE32(chunk.data + mPos);
    if (!chunk.Has(mPos + 4, 4ull * m)) return Corrupt(chunk, mPos, "asset count does not fit the chunk");
    for (uint32_t j = 0; j < m; ++j) {
        const uint32_t at = mPos + 4 + 4 * j;
        const uint32_t rec = ReadLE32(chunk.data + at);
        uint32_t key = 0, k = 0;
        if (!DataImage_ReadU32(rec, &key) || !DataImage_Has(rec, 8)) return Corrupt(chunk, at, "asset record outside the data file");
        DataImage_ReadU32(rec + 4, &k);
        if ((int32_t)k < 0 || !DataImage_Has(rec + 8, 4ull * k))
            return Corrupt(chunk, at, "asset record's tag count does not fit the data file");
        TagList* list = new TagList();
        list->tags = k ? static_cast<const char**>(KZ_ALLOC(sizeof(const char*) * k)) : nullptr;
        list->capacity = (int32_t)k;
        for (uint32_t t = 0; t < k; ++t) {
            uint32_t off = 0;
            DataImage_ReadU32(rec + 8 + 4 * t, &off);
            const char* text = nullptr;
            if (!DataImage_NameChecked(off, &text)) {
                // The list is not in s_assets yet, so the Tags_Free inside Corrupt would not reach
                // it.
                FreeList(list);
                return Corrupt(chunk, at, "asset record's tag text outside the data file");
            }
            if (text) list->tags[list->count++] = CanonicalFromFile(text);
        }
        // A key named twice keeps its last record; the earlier list is freed, not leaked.
        if (TagList** old = s_assets->Find((int32_t)key)) FreeList(*old);
        s_assets->Insert((int32_t)key, list);
    }
    return true;
}

// Compacts texts in place and returns how many canonical pointers it now starts with; entries from
// that index on are leftovers. With create false, {"a", null, "x", "b"} where only "a" and "b" are
// known becomes a, b and gives 2. Null is skipped, and an empty text is never added. Writing in
// place works because w never passes i.
int32_t Tags_Intern(const char** texts, int32_t count, bool create) {
    EnsureMaps();
    int32_t w = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* t = texts[i];
        if (!t) continue;
        if (const char** found = s_set->Find(t)) {
            texts[w++] = *found;
        } else if (create && *t) {
            const size_t len = std::strlen(t);
            char* copy = static_cast<char*>(KZ_ALLOC(len + 1));
            std::memcpy(copy, t, len + 1);
            s_copies->push_back(copy);
            s_set->Insert(copy, copy);
            texts[w++] = copy;
        }
    }
    return w;
}

bool Tags_AddToAsset(int32_t index, int32_t type, const char** texts, int32_t count) {
    if (index < 0) return false;
    TagList* list = FindList(index, type);
    if (!list) {
        list = new TagList();
        s_assets->Insert(Tags_AssetKey(index, type), list);
    }
    const int32_t n = Tags_Intern(texts, count, true);
    const int32_t before = list->count;
    // Sized as if all n tags were new, so the loop below cannot run out of slots. With 3 tags,
    // capacity 4 and n = 2, the array grows to 5.
    if (list->capacity < list->count + n) {
        const int32_t cap = list->count + n;
        list->tags = static_cast<const char**>(KZ_REALLOC(list->tags, sizeof(const char*) * (size_t)cap));
        list->capacity = cap;
    }
    for (int32_t i = 0; i < n; ++i)
        if (!ListHolds(list, texts[i])) list->tags[list->count++] = texts[i];
    return list->count > before;
}

bool Tags_RemoveFromAsset(int32_t index, int32_t type, const char** texts, int32_t count) {
    if (index < 0) return false;
    TagList* list = FindList(index, type);
    if (!list) return false;
    const int32_t n = Tags_Intern(texts, count, false);
    bool removed = false;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < list->count; ++j) {
            if (list->tags[j] == texts[i]) {
                // The last tag fills the gap, so order is not kept: removing a from a, b, c leaves
                // c, b.
                list->tags[j] = list->tags[--list->count];
                removed = true;
                break;
            }
        }
    }
    return removed;
}

bool Tags_ClearAsset(int32_t index, int32_t type) {
    if (index < 0) return false;
    TagList* list = FindList(index, type);
    if (!list) return false;
    list->count = 0;
    return true;
}

// The caller gets the live list, not a copy. It belongs to s_assets until Tags_Free, and later
// adds may move its tags array.
const TagList* Tags_GetForAsset(int32_t index, int32_t type) {
    if (index < 0) return nullptr;
    return FindList(index, type);
}

bool Tags_AssetHas(int32_t index, int32_t type, const char** texts, int32_t count, bool all) {
    if (index < 0) return false;
    const TagList* list = FindList(index, type);
    if (!list) return false;
    const int32_t n = Tags_Intern(texts, count, false);
    if (all && n < count) return false;  // a tag that exists nowhere
    // With all set, this is reached only when count is not positive, which counts as satisfied;
    // otherwise no known tag means no match.
    if (n == 0) return all;
    for (int32_t i = 0; i < n; ++i) {
        const bool has = ListHolds(list, texts[i]);
        if (all && !has) return false;
        if (!all && has) return true;
    }
    return all;
}

std::vector<const char*> TagManager::GetAssetNames(const char** texts, int32_t count) {
    std::vector<const char*> out;
    EnsureMaps();
    const int32_t n = Tags_Intern(texts, count, false);
    if (n == 0) return out;
    out.reserve(256);
    ForAssetsWithAnyTag(texts, n, [&](int32_t key, const TagList*) {
        // The key holds the type in its top 8 bits and the index in the low 24: 0x02000005 is type
        // 2, index 5. The unsigned cast keeps the shift from copying the sign bit.
        const char* name = s_nameLookup ? s_nameLookup((int32_t)((uint32_t)key >> 24), key & 0xFFFFFF) : nullptr;
        if (name) out.push_back(name);
    });
    return out;
}

std::vector<int32_t> TagManager::GetAssetIds(const char** texts, int32_t type, int32_t count) {
    std::vector<int32_t> out;
    EnsureMaps();
    const int32_t n = Tags_Intern(texts, count, false);
    if (n == 0) return out;
    out.reserve(256);
    ForAssetsWithAnyTag(texts, n, [&](int32_t key, const TagList*) {
        // Type -1 accepts every type. The ids drop the type, so the same id can then appear more
        // than once.
        if (type != -1 && (int32_t)((uint32_t)key >> 24) != type) return;
        out.push_back(key & 0xFFFFFF);
    });
    return out;
}

std::vector<int32_t> Tags_GetAssetKeys(const char** texts, int32_t count) {
    std::vector<int32_t> out;
    EnsureMaps();
    const int32_t n = Tags_Intern(texts, count, false);
    if (n == 0) return out;
    out.reserve(256);
    ForAssetsWithAnyTag(texts, n, [&](int32_t key, const TagList*) { out.push_back(key); });
    return out;
}

void Tags_SetAssetNameLookup(TagsAssetNameLookup lookup) { s_nameLookup = lookup; }

// The set goes before the copies, since its keys may point into them. Each pointer is reset, so a
// second call does nothing and EnsureMaps can start afresh.
void Tags_Free() {
    if (s_assets) {
        s_assets->ForEach([](AssetTagMap::Entry& e) { FreeList(e.value); });
        delete s_assets;
        s_assets = nullptr;
    }
    delete s_set;
    s_set = nullptr;
    if (s_copies) {
        for (char* c : *s_copies) KZ_FREE(c);
        delete s_copies;
        s_copies = nullptr;
    }
}

// Counts slots, not tags, and creates the maps if they are missing.
int32_t Tags_SetCapacity() {
    EnsureMaps();
    return s_set->capacity;
}
int32_t Tags_AssetMapCapacity() {
    EnsureMaps();
    return s_assets->capacity;
}
