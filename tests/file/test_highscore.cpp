// The high-score table: rank order and ties, the bytes of "hiscore.dat", the round trip through
// the save area, and files that are short, foreign or cut, which leave the table as it was (or,
// for a bad entry, take the entries before it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Highscore.h"
#include "runner/function/Function_Dialog.h"

namespace fs = std::filesystem;
using namespace builtin_call;

namespace {

using Bytes = std::vector<uint8_t>;

void U32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// A file with the given entries (name, score) and the right total size; fewer than ten entries
// make a cut file.
Bytes File(const std::vector<std::pair<std::string, int32_t>>& entries)
{
    Bytes b = {'H', 'I', 'S', 'C'};
    U32(b, 0);
    for (const auto& e : entries) {
        U32(b, uint32_t(e.first.size()));
        b.insert(b.end(), e.first.begin(), e.first.end());
        while (b.size() % 4) b.push_back(0xF0);
        U32(b, uint32_t(e.second));
    }
    for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(b.size() >> (8 * i));
    return b;
}

std::vector<std::pair<std::string, int32_t>> Table()
{
    std::vector<std::pair<std::string, int32_t>> t;
    for (int p = 1; p <= 10; ++p) {
        const char* n = Highscore_GetName(p);
        t.emplace_back(n ? n : "", Highscore_GetScore(p));  // as the built-in returns it
    }
    return t;
}

class Highscores : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::path(KZ_TEST_BINARY_DIR) / "highscore" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "save");
        File_SetRoots((root / "bundle").c_str(), (root / "save").c_str());
        Highscore_Clear();
        Highscore_LoadFromBytes(nullptr, 0);  // clears the changed flag
        Highscore_SetLoaded(false);
    }
    void TearDown() override { File_SetRoots(nullptr, nullptr); }
    fs::path root;
};

TEST_F(Highscores, RankOrderTiesAndScoresThatDoNotEnter)
{
    Highscore_Add("ann", 100);
    EXPECT_EQ(Table()[0], std::make_pair(std::string("ann"), 100));
    EXPECT_EQ(Table()[9], std::make_pair(std::string("<nobody>"), 0));
    EXPECT_TRUE(Highscore_IsDirty());
    Highscore_Add("bob", 100);  // equal scores keep the older entry above
    Highscore_Add("cy", 150);
    EXPECT_EQ(Table()[0].first, "cy");
    EXPECT_EQ(Table()[1].first, "ann");
    EXPECT_EQ(Table()[2].first, "bob");
    for (int i = 0; i < 7; ++i) Highscore_Add("fill", 50);
    EXPECT_EQ(Table()[9], std::make_pair(std::string("fill"), 50));
    Highscore_Save();  // clears the changed flag
    Highscore_Add("low", 50);  // not above the tenth: nothing changes
    EXPECT_EQ(Table()[9].first, "fill");
    EXPECT_FALSE(Highscore_IsDirty());
    EXPECT_EQ(Highscore_GetName(0), nullptr);
    EXPECT_EQ(Highscore_GetScore(11), 0);
}

// A 5-byte name: its length, its bytes, three bytes of 0xF0, the score; a 4-byte one has no
// padding; a nameless entry is its length 0 and its score. The file round-trips.
TEST_F(Highscores, TheFileBytesAndTheRoundTrip)
{
    Highscore_Add("abcde", 7);
    Highscore_Add("wxyz", 5);
    Highscore_Add("", 3);
    const Bytes bytes = Highscore_Serialise();
    Bytes want = {'H', 'I', 'S', 'C'};
    U32(want, 0);
    U32(want, 5);
    for (char c : std::string("abcde")) want.push_back(uint8_t(c));
    want.insert(want.end(), {0xF0, 0xF0, 0xF0});
    U32(want, 7);
    U32(want, 4);
    for (char c : std::string("wxyz")) want.push_back(uint8_t(c));
    U32(want, 5);
    U32(want, 0);
    U32(want, 3);
    for (int i = 0; i < 7; ++i) {
        U32(want, 8);
        for (char c : std::string("<nobody>")) want.push_back(uint8_t(c));
        U32(want, 0);
    }
    for (int i = 0; i < 4; ++i) want[4 + i] = uint8_t(want.size() >> (8 * i));
    EXPECT_EQ(bytes, want);

    const auto before = Table();
    Highscore_Save();
    ASSERT_TRUE(fs::exists(root / "save" / "hiscore.dat"));
    Highscore_Clear();
    Highscore_Load();
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(Highscore_GetName(3), nullptr);  // the empty name comes back nameless
    EXPECT_EQ(Highscore_GetScore(3), 3);
}

TEST_F(Highscores, AnUnchangedTableIsNotWritten)
{
    Highscore_Save();
    EXPECT_FALSE(fs::exists(root / "save" / "hiscore.dat"));
}

TEST_F(Highscores, ShortForeignAndCutFilesLeaveTheTableAsItWas)
{
    const std::vector<std::pair<std::string, int32_t>> ten(10, {"zed", 9});
    const Bytes good = File(ten);
    Bytes badMagic = good;
    badMagic[0] = 'X';
    Bytes tooShortForItsSize = good;
    tooShortForItsSize.pop_back();
    Bytes longName = File({{"a", 1}});
    longName[8] = 1;  // length 257
    longName[9] = 1;
    for (int i = 0; i < 4; ++i) longName[4 + i] = uint8_t(longName.size() >> (8 * i));
    Bytes hugeLength = File({{"a", 1}});
    for (int i = 8; i < 12; ++i) hugeLength[size_t(i)] = 0xFF;
    Bytes cutScore = File({{"one", 1}, {"two", 2}, {"three", 3}});
    cutScore.resize(cutScore.size() - 2);
    for (int i = 0; i < 4; ++i) cutScore[4 + i] = uint8_t(cutScore.size() >> (8 * i));

    struct Case {
        const char* what;
        Bytes bytes;
        int taken;  // entries read before the load stopped
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"seven bytes", Bytes(good.begin(), good.begin() + 7), 0},
        {"bad magic", badMagic, 0},
        {"shorter than its size", tooShortForItsSize, 0},
        {"header only", File({}), 0},
        {"name of 257 bytes", longName, 0},
        {"name length 2^32 - 1", hugeLength, 0},
        {"third score cut", cutScore, 2},
        {"whole", good, 10},
    };
    for (const Case& c : cases) {
        Highscore_Clear();
        Highscore_LoadFromBytes(c.bytes.data(), c.bytes.size());
        const auto t = Table();
        for (int p = 0; p < 10; ++p) {
            if (p < c.taken) {
                EXPECT_NE(t[size_t(p)].first, "<nobody>") << c.what << " " << p;
            } else {
                EXPECT_EQ(t[size_t(p)], std::make_pair(std::string("<nobody>"), 0)) << c.what << " " << p;
            }
        }
    }
    Highscore_Clear();
    Highscore_LoadFromBytes(cutScore.data(), cutScore.size());
    EXPECT_EQ(Table()[1], std::make_pair(std::string("two"), 2));
}

// The built-ins load the file on first use; highscore_clear marks the table loaded, so the file is
// not read again in the run.
TEST_F(Highscores, BuiltinsLoadOnFirstUse)
{
    {
        const Bytes b = File(std::vector<std::pair<std::string, int32_t>>(10, {"disk", 40}));
        std::ofstream(root / "save" / "hiscore.dat", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    ErrorRecorder errors;
    Code_Function_Free();
    Dialog_RegisterBuiltins();
    EXPECT_EQ(Str(Call("highscore_name", {1})), "disk");
    Call("highscore_add", {"new", 41});
    EXPECT_EQ(Num(Call("highscore_value", {1})), 41);
    EXPECT_EQ(Str(Call("highscore_name", {10})), "disk");
    Call("highscore_clear", {});
    EXPECT_EQ(Str(Call("highscore_name", {1})), "<nobody>");
    EXPECT_TRUE(Errors().empty());
    Code_Function_Free();
}

}  // namespace
