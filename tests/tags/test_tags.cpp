// Asset tags and language tables: the TAGS and LANG loaders over writer-built data files, the tag
// queries, and corrupt chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/datafile/LoadFixture.h"
#include "runner/language/Language_Manager.h"
#include "runner/tags/TagManager.h"

using loadtest::LoadBytes;
using loadtest::SampleGame;
using loadtest::UnloadAll;

namespace {

// These tests build a small game in memory, let the data-file writer turn it into bytes and load
// those bytes through the dispatcher, then read the tag and language tables back through their
// query functions. Other tests load no file and fill the tag tables directly, to check add,
// remove, interning and growth. The corrupt cases patch single words of a well-formed file before
// loading it. The tables are shared by the whole process, so the fixture empties them after each
// test.
constexpr int32_t kSprite = 1, kSound = 2, kRoom = 3;

// Sprite 3 and sound 3 share an index, and "enemy" is on three of the four assets, so a query that
// mixed up types or missed a record would give a visibly different answer.
kztools::CGame TaggedGame() {
    kztools::CGame g = SampleGame();
    g.tags.present = true;
    g.tags.tags = {"enemy", "boss", "ui", "night"};
    g.tags.assets = {{Tags_AssetKey(3, kSprite), {"enemy", "boss"}},
                     {Tags_AssetKey(7, kSprite), {"ui"}},
                     {Tags_AssetKey(3, kSound), {"enemy"}},
                     {Tags_AssetKey(0, kRoom), {"night", "enemy"}}};
    g.languages.present = true;
    g.languages.entries = {"greeting", "farewell"};
    // The texts of a language follow the order of the entry names, so "ola" belongs to "greeting"
    // and "tchau" to "farewell".
    g.languages.languages = {{"Portugues", "BR", {"ola", "tchau"}}, {"English", "US", {"hello", "bye"}}};
    return g;
}

class TagsTest : public ::testing::Test {
protected:
    // Records loaded from a file point at texts inside its data, so the tables are freed before
    // the file is unloaded.
    void TearDown() override {
        Tags_Free();
        Language_Free();
        Tags_SetAssetNameLookup(nullptr);
        UnloadAll();
    }
};

// Copies the texts so that comparisons go by content, not by pointer. A null list also gives an
// empty vector, so tests that care about the difference check the pointer or the count themselves.
std::vector<std::string> Names(const TagList* list) {
    std::vector<std::string> out;
    if (list)
        for (int32_t i = 0; i < list->count; ++i) out.push_back(list->tags[i]);
    return out;
}

}  // namespace

TEST_F(TagsTest, LoadsTagsAndLanguagesThroughTheDispatcher) {
    auto r = LoadBytes(kztools::DataWin_BuildOrThrow(TaggedGame()));
    ASSERT_TRUE(r.firstPass);
    ASSERT_TRUE(r.secondPass);
    EXPECT_EQ(Names(Tags_GetForAsset(3, kSprite)), (std::vector<std::string>{"enemy", "boss"}));
    EXPECT_EQ(Names(Tags_GetForAsset(0, kRoom)), (std::vector<std::string>{"night", "enemy"}));
    // An asset without a record gives null, not an empty list.
    EXPECT_EQ(Tags_GetForAsset(4, kSprite), nullptr);
    // Texts of the records are the tag table's texts: one canonical pointer per tag.
    EXPECT_EQ(Tags_GetForAsset(3, kSprite)->tags[0], Tags_GetForAsset(3, kSound)->tags[0]);
    // The text is not copied out of the file, so the pointer is good only while the file's data
    // stays loaded.
    EXPECT_TRUE(Wad_ContainsPointer(Tags_GetForAsset(3, kSprite)->tags[0]));

    EXPECT_EQ(Language_GetCurrent(), 0);
    EXPECT_EQ(Language_GetCount(), 2);
    EXPECT_EQ(Language_GetEntryCount(), 2);
    EXPECT_STREQ(Language_GetEntryName(1), "farewell");
    EXPECT_STREQ(Language_GetName(1), "English");
    EXPECT_STREQ(Language_GetRegion(0), "BR");
    EXPECT_STREQ(Language_GetText(0, 0), "ola");
    EXPECT_STREQ(Language_GetText(1, 1), "bye");
    // There are two languages and two entries, so 2 is the first index past the end in either
    // argument.
    EXPECT_EQ(Language_GetText(2, 0), nullptr);
    EXPECT_EQ(Language_GetText(0, 2), nullptr);
}

TEST_F(TagsTest, QueriesByTag) {
    ASSERT_TRUE(LoadBytes(kztools::DataWin_BuildOrThrow(TaggedGame())).secondPass);
    const char* enemy[] = {"enemy"};
    std::vector<int32_t> sprites = TagManager::GetAssetIds(enemy, kSprite, 1);
    EXPECT_EQ(sprites, (std::vector<int32_t>{3}));  // only sprite indices for type 1
    const char* enemy2[] = {"enemy"};
    // Type -1 matches assets of every type. "enemy" is on sprite 3, sound 3 and room 0, so index 3
    // comes back twice; the sort makes the check independent of the order returned.
    std::vector<int32_t> any = TagManager::GetAssetIds(enemy2, -1, 1);
    std::sort(any.begin(), any.end());
    EXPECT_EQ(any, (std::vector<int32_t>{0, 3, 3}));
    const char* none[] = {"never-seen"};
    EXPECT_TRUE(TagManager::GetAssetIds(none, -1, 1).empty());

    Tags_SetAssetNameLookup([](int32_t type, int32_t index) -> const char* {
        if (type == kSprite && index == 3) return "spr_bat";
        if (type == kSprite && index == 7) return "spr_button";
        return nullptr;  // the room has no name here and is left out
    });
    const char* q[] = {"boss", "ui", "night"};
    std::vector<const char*> names = TagManager::GetAssetNames(q, 3);
    // Converted to strings first, because sorting the raw pointers would order them by address.
    std::vector<std::string> got(names.begin(), names.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"spr_bat", "spr_button"}));
}

TEST_F(TagsTest, AddRemoveClearAndHas) {
    // No file is loaded here: the first add makes the record for sprite 5. The repeated "a" is
    // dropped, but the call still returns true because something was added.
    const char* aab[] = {"a", "a", "b"};
    EXPECT_TRUE(Tags_AddToAsset(5, kSprite, aab, 3));
    EXPECT_EQ(Names(Tags_GetForAsset(5, kSprite)), (std::vector<std::string>{"a", "b"}));
    const char* a[] = {"a"};
    // The result tells whether the list changed, and "a" is already on it.
    EXPECT_FALSE(Tags_AddToAsset(5, kSprite, a, 1));
    const char* c[] = {"c", ""};  // the empty text is never made a tag
    EXPECT_TRUE(Tags_AddToAsset(5, kSprite, c, 2));
    EXPECT_EQ(Names(Tags_GetForAsset(5, kSprite)), (std::vector<std::string>{"a", "b", "c"}));
    const char* empty[] = {""};
    EXPECT_FALSE(Tags_AddToAsset(6, kSprite, empty, 1));
    // A negative index is refused even though "a" is a known tag by now.
    EXPECT_FALSE(Tags_AddToAsset(-1, kSprite, a, 1));

    // Has: all-mode and any-mode, unknown tags, no texts, no list.
    const char* ab[] = {"a", "b"};
    EXPECT_TRUE(Tags_AssetHas(5, kSprite, ab, 2, true));
    const char* ax[] = {"a", "zzz-unknown"};
    EXPECT_FALSE(Tags_AssetHas(5, kSprite, ax, 2, true));
    const char* ax2[] = {"a", "zzz-unknown"};
    EXPECT_TRUE(Tags_AssetHas(5, kSprite, ax2, 2, false));
    // With no texts, all-mode holds trivially and any-mode cannot hold. Asset 9 has no list, so it
    // fails in both modes.
    EXPECT_TRUE(Tags_AssetHas(5, kSprite, nullptr, 0, true));
    EXPECT_FALSE(Tags_AssetHas(5, kSprite, nullptr, 0, false));
    EXPECT_FALSE(Tags_AssetHas(9, kSprite, nullptr, 0, true));
    EXPECT_FALSE(Tags_AssetHas(9, kSprite, nullptr, 0, false));
    const char* other[] = {"b"};
    EXPECT_FALSE(Tags_AssetHas(5, kSound, other, 1, false));  // same index, other type

    // Removal moves the last tag into the gap.
    const char* ra[] = {"a"};
    // From {a, b, c}, "c" moves into slot 0 and the count drops to 2, giving {c, b}. Callers
    // cannot rely on tag order after a removal.
    EXPECT_TRUE(Tags_RemoveFromAsset(5, kSprite, ra, 1));
    EXPECT_EQ(Names(Tags_GetForAsset(5, kSprite)), (std::vector<std::string>{"c", "b"}));
    const char* rz[] = {"never-made"};
    EXPECT_FALSE(Tags_RemoveFromAsset(5, kSprite, rz, 1));
    EXPECT_FALSE(Tags_RemoveFromAsset(8, kSprite, ra, 1));

    // Clearing empties the list but keeps the record, so the lookup on the next line is not null.
    EXPECT_TRUE(Tags_ClearAsset(5, kSprite));
    EXPECT_EQ(Tags_GetForAsset(5, kSprite)->count, 0);
    EXPECT_FALSE(Tags_ClearAsset(8, kSprite));
    EXPECT_FALSE(Tags_ClearAsset(-2, kSprite));
}

TEST_F(TagsTest, InternKeepsOnePointerPerText) {
    // Two strings with equal text at different addresses, so equal pointers afterwards can only
    // come from matching by content.
    std::string t1 = "shared", t2 = "shared";
    const char* texts[] = {t1.c_str(), nullptr, t2.c_str(), "missing"};
    // With false as the last argument no tag is made, and since none exists yet nothing is found.
    EXPECT_EQ(Tags_Intern(texts, 4, false), 0);
    const char* texts2[] = {t1.c_str(), nullptr, t2.c_str()};
    // The array is rewritten in place: the null is skipped and the results are packed to the
    // front, so slot 1, null on entry, now holds the shared pointer. The result counts filled
    // slots, not distinct texts.
    EXPECT_EQ(Tags_Intern(texts2, 3, true), 2);
    EXPECT_EQ(texts2[0], texts2[1]);
    EXPECT_NE(texts2[0], t1.c_str());  // a copy, not the caller's text
}

TEST_F(TagsTest, MapsDoubleOnTheSixthInsertion) {
    EXPECT_EQ(Tags_SetCapacity(), 8);
    const char* t[] = {"t1", "t2", "t3", "t4", "t5"};
    EXPECT_EQ(Tags_Intern(t, 5, true), 5);
    EXPECT_EQ(Tags_SetCapacity(), 8);
    const char* six[] = {"t6"};
    Tags_Intern(six, 1, true);
    EXPECT_EQ(Tags_SetCapacity(), 16);
    const char* x[] = {"x"};
    // Five assets fit in 8 slots and the sixth key doubles the map. The tag set and the asset map
    // grow separately, each by its own number of entries.
    for (int i = 0; i < 5; ++i) Tags_AddToAsset(i, kSprite, x, 1);
    EXPECT_EQ(Tags_AssetMapCapacity(), 8);
    Tags_AddToAsset(5, kSprite, x, 1);
    EXPECT_EQ(Tags_AssetMapCapacity(), 16);
}

TEST_F(TagsTest, WrongVersionLoadsNothing) {
    kztools::CGame g = TaggedGame();
    g.tags.version = 2;
    // The capture has to exist before the load, or the message would be missed.
    CConsoleCapture cap;
    auto r = LoadBytes(kztools::DataWin_BuildOrThrow(g));
    EXPECT_FALSE(r.secondPass);
    EXPECT_TRUE(cap.Has("unknown TAGS_VERSION:2 expected:1\n"));
    EXPECT_EQ(Tags_GetForAsset(3, kSprite), nullptr);
}

TEST_F(TagsTest, EmptyLanguageTables) {
    kztools::CGame g = SampleGame();
    g.languages.present = true;
    g.languages.entries = {"only"};  // entries but no language
    ASSERT_TRUE(LoadBytes(kztools::DataWin_BuildOrThrow(g)).secondPass);
    EXPECT_EQ(Language_GetCurrent(), -1);
    EXPECT_EQ(Language_GetCount(), 0);
    // Without a language the entry names are not kept either: the file has one, yet the count is
    // 0.
    EXPECT_EQ(Language_GetEntryCount(), 0);
}

namespace {

// Offset of the body of chunk `tag` in a data file (0 when absent).
uint32_t BodyOf(const std::vector<uint8_t>& f, const char* tag) {
    // Chunks start after the first 8 bytes. Each has a 4-byte tag, a 4-byte size and a body, and
    // the size leaves out those 8 header bytes: a 20-byte body in a chunk at 8 puts the next chunk
    // at 36.
    uint32_t pos = 8;
    while (pos + 8 <= f.size()) {
        const uint32_t size = ReadLE32(&f[pos + 4]);
        if (std::memcmp(&f[pos], tag, 4) == 0) return pos + 8;
        pos += 8 + size;
    }
    return 0;
}

// Overwrites four bytes in place, so the file keeps its length and every other offset still fits.
void Put32(std::vector<uint8_t>& f, uint32_t at, uint32_t v) { WriteLE32(&f[at], v); }

}  // namespace

// Every count and offset of both chunks is checked: a corrupt value fails the load with a message
// and never reads outside the file.
TEST_F(TagsTest, CorruptChunksAreRefused) {
    const std::vector<uint8_t> good = kztools::DataWin_BuildOrThrow(TaggedGame());
    const uint32_t tags = BodyOf(good, "TAGS");
    const uint32_t lang = BodyOf(good, "LANG");
    ASSERT_NE(tags, 0u);
    ASSERT_NE(lang, 0u);
    // The tag count is at +4 and its text offsets start at +8, so with four tags the asset count
    // is at +24. This n must follow the number of tags in TaggedGame.
    const uint32_t n = 4, assetsAt = tags + 8 + 4 * n;
    // Offsets are counted from the start of the file, so the value indexes the buffer directly. In
    // the record, the tag count is at +4 and the first tag offset at +8.
    const uint32_t rec0 = ReadLE32(&good[assetsAt + 4]);
    // In LANG the entry names start at +12. Two names take 8 bytes and the first language's own
    // name and region 8 more, so its first text offset is at +28. An offset of size - 2 starts
    // inside the file but leaves only half a word to read.
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* message;
        uint32_t at2 = 0, value2 = 0;  // a second word, for counts that are only wrong together
    } cases[] = {
        {"tag count", tags + 4, 0x40000000, "TAGS chunk"},
        {"tag text offset", tags + 8, 0xFFFFFFF0, "TAGS chunk"},
        {"asset count", assetsAt, 0x10000000, "TAGS chunk"},
        {"asset record offset", assetsAt + 4, (uint32_t)good.size() - 2, "TAGS chunk"},
        {"record tag count", rec0 + 4, 0x7FFFFFFF, "TAGS chunk"},
        {"negative tag count", rec0 + 4, 0xFFFFFFFF, "TAGS chunk"},
        {"record tag offset", rec0 + 8, (uint32_t)good.size(), "TAGS chunk"},
        {"language count", lang + 4, 0x7FFFFFFF, "LANG chunk"},
        {"entry count", lang + 8, 0x40000000, "LANG chunk"},
        {"entry name offset", lang + 12, 0xFFFFFFFF, "LANG chunk"},
        {"language text offset", lang + 12 + 8 + 8, (uint32_t)good.size() + 100, "LANG chunk"},
        // 12 + 4E + 4(E + 2)L is 2^64 + 4 for these: the table's size must not wrap to fit.
        {"counts whose table size wraps", lang + 4, 0x7FFFFFFF, "LANG chunk", lang + 8, 0x7FFFFFFE},
    };
    for (const Case& c : cases) {
        // Each case starts from the intact file, so a failure comes from its own patch alone.
        std::vector<uint8_t> bad = good;
        Put32(bad, c.at, c.value);
        if (c.at2) Put32(bad, c.at2, c.value2);
        CConsoleCapture cap;
        auto r = LoadBytes(bad);
        EXPECT_FALSE(r.secondPass) << c.what;
        EXPECT_TRUE(cap.Has(c.message)) << c.what;
        // TearDown runs only once, after the whole loop, so each case unloads for itself before
        // the next load.
        UnloadAll();
    }
}
