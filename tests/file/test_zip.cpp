// Zip extraction: the path check, the synchronous form and the asynchronous form with its one
// completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/ConsoleCapture.h"
#include "runner/file/Zip.h"
#include "runner/platform/JobManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/value/Error.h"
#include "tests/file/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(KZ_TEST_BINARY_DIR) / "zip_work" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root);
        dest = (root / "out").string();
        AsyncCompletion_Clear();
    }
    void TearDown() override { Zip_SetAsyncGroupQuery(nullptr); }
    fs::path root;
    std::string dest;
};

// Every file below `dir`, as paths relative to `top` (to see where extraction wrote).
std::vector<std::string> FilesBelow(const fs::path& top) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), top).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ZipSafePath, Cases) {
    struct Case {
        const char* dest;
        const char* full;
        bool safe;
    } cases[] = {
        {"save/out", "save/out/a.txt", true},
        {"save/out", "save/out/sub/a.txt", true},
        {"save/out", "SAVE/Out/a.txt", true},            // destination compared without case
        {"save/out", "save/out\\sub\\a.txt", true},
        {"save/out", "save/out/x/..y", true},            // dots that are not a whole component
        {"save/out", "save/out/..a/b", true},
        {"save/out", "save/out/a..", true},
        {"save/out", "save/out/../a", false},
        {"save/out", "save/out/..\\a", false},
        {"save/out", "save/out/a/../../b", false},
        {"save/out", "save/out/a\\..\\..\\b", false},
        {"save/out", "save/out//..\\x", false},          // absolute name (the old rules let it pass)
        {"save/out", "save/out/\\..\\x", false},
        {"save/out", "save/out//etc/passwd", false},     // absolute name
        {"save/out", "save/out/\\windows\\x", false},
        {"save/out", "save/out/C:\\x", false},           // drive letter
        {"save/out", "save/out/c:x", false},
        {"save/out", "save/out/a/..", false},            // ends in ".."
        {"save/out", "save/out/..", false},
        {"save/out", "save/out/", false},                // empty rest
        {"save/out", "save/out", false},                 // not longer than the destination
        {"save/out", "save/outer/a", false},             // no separator after the destination
        {"save/out", "other/out/a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Zip_IsSafePath(c.dest, c.full), c.safe) << c.full;
    EXPECT_FALSE(Zip_IsSafePath(nullptr, "a/b"));
    EXPECT_FALSE(Zip_IsSafePath("a", nullptr));
}

TEST_F(ZipTest, SyncExtractsSafeEntriesAndSkipsEscapes) {
    const std::string archive = (root / "a.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"hello.txt", "hello"},
                                       {"sub/deeper/data.bin", std::string("\0\1\2\3", 4)},
                                       {"../escape.txt", "bad"},
                                       {"sub/../../escape2.txt", "bad"},
                                       {"/abs.txt", "bad"},
                                       {"empty.txt", ""},
                                       {"x/..y", "dots"}}));
    char slots[8][256];
    std::memset(slots, 0, sizeof slots);
    CConsoleCapture cap;
    EXPECT_EQ(Zip_Unzip(archive.c_str(), dest.c_str(), 8, 256, &slots[0][0]), 7);
    EXPECT_EQ(ReadAll(fs::path(dest) / "hello.txt"), "hello");
    EXPECT_EQ(ReadAll(fs::path(dest) / "sub/deeper/data.bin"), std::string("\0\1\2\3", 4));
    EXPECT_EQ(ReadAll(fs::path(dest) / "x/..y"), "dots");
    // Nothing was written outside the destination, and the empty entry made no file.
    EXPECT_EQ(FilesBelow(root), (std::vector<std::string>{"a.zip", "out/hello.txt", "out/sub/deeper/data.bin",
                                                          "out/x/..y"}));
    EXPECT_TRUE(cap.Has("UNZIP: Suspicious zip entry file will be ignored: " + dest + "/../escape.txt\n"));
    EXPECT_TRUE(cap.Has("UNZIP: Suspicious zip entry file will be ignored: " + dest + "//abs.txt\n"));
    // Name slots: safe entries only, in archive order by entry number; the empty entry is listed.
    EXPECT_STREQ(slots[0], (dest + "/hello.txt").c_str());
    EXPECT_STREQ(slots[1], (dest + "/sub/deeper/data.bin").c_str());
    EXPECT_STREQ(slots[2], "");
    EXPECT_STREQ(slots[5], (dest + "/empty.txt").c_str());
    EXPECT_STREQ(slots[6], (dest + "/x/..y").c_str());
}

TEST_F(ZipTest, SyncSlotsAreCutAndCapped) {
    const std::string archive = (root / "b.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"a_long_name.txt", "1"}, {"b.txt", "2"}}));
    char slots[1][8];
    std::memset(slots, 'Z', sizeof slots);
    EXPECT_EQ(Zip_Unzip(archive.c_str(), dest.c_str(), 1, 8, &slots[0][0]), 2);
    EXPECT_EQ(std::string(slots[0]), (dest + "/a_long_name.txt").substr(0, 7));
    EXPECT_EQ(ReadAll(fs::path(dest) / "b.txt"), "2");
}

TEST_F(ZipTest, SyncBadArchive) {
    CConsoleCapture cap;
    const std::string missing = (root / "missing.zip").string();
    EXPECT_EQ(Zip_Unzip(missing.c_str(), dest.c_str(), 0, 0, nullptr), 0);
    EXPECT_TRUE(cap.Has("Unable to open " + missing + " for decompression\n"));
    const std::string junk = (root / "junk.zip").string();
    std::ofstream(junk) << "this is not a zip archive at all";
    EXPECT_EQ(Zip_Unzip(junk.c_str(), dest.c_str(), 0, 0, nullptr), 0);
    EXPECT_FALSE(fs::exists(dest));
}

TEST_F(ZipTest, SyncWriteFailureIsReported) {
    const std::string archive = (root / "c.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"f", "x"}}));
    std::ofstream(dest) << "a file where the destination folder should be";
    CConsoleCapture cap;
    EXPECT_EQ(Zip_Unzip(archive.c_str(), dest.c_str(), 0, 0, nullptr), 1);
    EXPECT_TRUE(cap.Has("UNZIP: Failed to write compressed file entry :o\n"));
}

namespace {

// Runs main-thread jobs until the extraction has finished (a safety limit only, not a timing test).
void PumpUntilDone(JobManager& jm) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((Zip_PendingJobs() > 0 || AsyncCompletion_Count() == 0) && std::chrono::steady_clock::now() < limit) {
        jm.TimingWait(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    jm.TimingWait(1000);
}

struct AsyncRun {
    std::vector<AsyncCompletion> done;
};

AsyncRun RunAsync(const std::string& archive, const std::string& dest, int32_t* idOut) {
    JobManager jm;
    jm.Init();
    Zip_SetJobManager(&jm);
    *idOut = Zip_UnzipAsync(archive.c_str(), dest.c_str());
    AsyncRun run;
    if (*idOut >= 0) PumpUntilDone(jm);
    EXPECT_EQ(AsyncCompletion_Count(), *idOut >= 0 ? 1 : 0);
    AsyncCompletion_Drain([&](const AsyncCompletion& c) { run.done.push_back(c); });
    Zip_SetJobManager(nullptr);
    jm.Shutdown();
    return run;
}

}  // namespace

TEST_F(ZipTest, AsyncExtractsAndQueuesExactlyOneCompletion) {
    const std::string archive = (root / "a.zip").string();
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 13);
    ASSERT_TRUE(WriteTestZip(archive, {{"one.txt", "1"},
                                       {"dir/two.txt", "22"},
                                       {"dir\\three.txt", "333"},
                                       {"../evil.txt", "bad"},
                                       {"big.bin", big},
                                       {"empty", ""}}));
    CConsoleCapture cap;
    int32_t id = -1;
    AsyncRun run = RunAsync(archive, dest, &id);
    ASSERT_GE(id, 0);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].id, id);
    EXPECT_EQ(run.done[0].status, 0);
    EXPECT_EQ(run.done[0].subtype, 72);
    EXPECT_EQ(Zip_PendingJobs(), 0);
    EXPECT_EQ(ReadAll(fs::path(dest) / "one.txt"), "1");
    EXPECT_EQ(ReadAll(fs::path(dest) / "dir/two.txt"), "22");
    EXPECT_EQ(ReadAll(fs::path(dest) / "dir/three.txt"), "333");
    EXPECT_EQ(ReadAll(fs::path(dest) / "big.bin"), big);
    EXPECT_FALSE(fs::exists(root / "evil.txt"));
    EXPECT_FALSE(fs::exists(fs::path(dest) / "empty"));
    EXPECT_TRUE(cap.Has("UNZIP: Suspicious zip entry file will be ignored: " + dest + "/../evil.txt\n"));
}

TEST_F(ZipTest, AsyncFailuresEndInOneFailedCompletion) {
    CConsoleCapture cap;
    int32_t id = -1;
    const std::string missing = (root / "missing.zip").string();
    AsyncRun run = RunAsync(missing, dest, &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].id, id);
    EXPECT_EQ(run.done[0].status, -1);
    EXPECT_TRUE(cap.Has("Couldn't load zip file: " + missing + "\n"));

    const std::string junk = (root / "junk.zip").string();
    std::ofstream(junk) << "PK not really";
    run = RunAsync(junk, dest, &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].status, -1);
    EXPECT_TRUE(cap.Has("Unable to open " + junk + " for decompression\n"));

    // One failed write (a folder stands where the file goes) fails the request, but the other
    // files are still written.
    const std::string archive = (root / "w.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"ok.txt", "fine"}, {"fail.txt", "nope"}}));
    fs::create_directories(fs::path(dest) / "fail.txt" / "inside");
    run = RunAsync(archive, dest, &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].status, -1);
    EXPECT_EQ(ReadAll(fs::path(dest) / "ok.txt"), "fine");
    EXPECT_TRUE(cap.Has("Couldn't write file: " + dest + "/fail.txt\n"));
}

TEST_F(ZipTest, AsyncArchiveWithNothingToWriteStillCompletes) {
    const std::string archive = (root / "e.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"empty", ""}, {"../bad", "x"}}));
    int32_t id = -1;
    AsyncRun run = RunAsync(archive, dest, &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].status, 0);
}

TEST_F(ZipTest, AsyncInsideBufferGroupIsRefused) {
    Zip_SetAsyncGroupQuery([] { return true; });
    std::string seen;
    static std::string* s_seen;
    s_seen = &seen;
    VMErrorHandler old = VM_SetErrorHandler([](const char* m) { *s_seen = m; });
    EXPECT_EQ(Zip_UnzipAsync("x.zip", dest.c_str()), -1);
    VM_SetErrorHandler(old);
    EXPECT_EQ(seen, "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    EXPECT_EQ(AsyncCompletion_Count(), 0);
}

// An empty destination names nothing here (the built-ins turn "" into the top of the save area):
// nothing is written, not even relative to the working folder.
TEST_F(ZipTest, EmptyDestinationIsRefused) {
    const std::string archive = (root / "r.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"rel.txt", "here"}}));
    char slot[64] = {};
    EXPECT_EQ(Zip_Unzip(archive.c_str(), "", 1, sizeof slot, slot), 0);
    EXPECT_STREQ(slot, "");
    EXPECT_FALSE(fs::exists("rel.txt"));
    int32_t id = -1;
    AsyncRun run = RunAsync(archive, "", &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].status, -1);
}

namespace {

// Rewrites the uncompressed size that the local and the central header of entry `index` claim.
void PatchClaimedSize(const fs::path& zip, int index, uint32_t size) {
    std::string bytes = ReadAll(zip);
    int local = 0, central = 0;
    for (size_t i = 0; i + 30 < bytes.size(); ++i) {
        if (bytes.compare(i, 4, "PK\x03\x04") == 0 && local++ == index) std::memcpy(&bytes[i + 22], &size, 4);
        if (bytes.compare(i, 4, "PK\x01\x02") == 0 && central++ == index) std::memcpy(&bytes[i + 24], &size, 4);
    }
    std::ofstream(zip, std::ios::binary) << bytes;
}

// Files left anywhere below the work folder besides the archives themselves.
std::vector<std::string> LeftBehind(const fs::path& top) {
    std::vector<std::string> out;
    for (const std::string& f : FilesBelow(top))
        if (f.size() < 4 || f.compare(f.size() - 4, 4, ".zip") != 0) out.push_back(f);
    return out;
}

}  // namespace

// Archives that would unpack to more than they should are refused, before or while extracting,
// and nothing of them is left behind (not even the good entries read before the bad one).
TEST_F(ZipTest, ZipBombsAreRefusedWithNothingLeftBehind) {
    CConsoleCapture cap;
    // Headers claiming 3 GiB twice: refused before anything is read.
    const fs::path claims = root / "claims.zip";
    ASSERT_TRUE(WriteTestZip(claims.string(), {{"a.bin", std::string(10, 'a')}, {"b.bin", std::string(10, 'b')}}));
    PatchClaimedSize(claims, 0, 0xC0000000u);
    PatchClaimedSize(claims, 1, 0xC0000000u);
    EXPECT_EQ(Zip_Unzip(claims.string().c_str(), dest.c_str(), 0, 0, nullptr), 0);
    EXPECT_TRUE(cap.Has("UNZIP: " + claims.string() + " refused: it would unpack to more than the limit\n"));
    // A megabyte of zeros whose header says 100 bytes, after a good entry.
    const fs::path liar = root / "liar.zip";
    ASSERT_TRUE(WriteTestZip(liar.string(), {{"good.txt", "fine"}, {"bomb.bin", std::string(1 << 20, '\0')}}));
    PatchClaimedSize(liar, 1, 100);
    EXPECT_EQ(Zip_Unzip(liar.string().c_str(), dest.c_str(), 0, 0, nullptr), 0);
    EXPECT_TRUE(cap.Has("is damaged or its size differs from its header\n"));
    int32_t id = -1;
    AsyncRun run = RunAsync(liar.string(), dest, &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].status, -1);
    // More entries than allowed (the limit lowered for the test; 65,536 by default).
    const fs::path many = root / "many.zip";
    ASSERT_TRUE(WriteTestZip(many.string(), {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}));
    Zip_SetLimits(0, 3);
    EXPECT_EQ(Zip_Unzip(many.string().c_str(), dest.c_str(), 0, 0, nullptr), 0);
    Zip_SetLimits(0, 0);
    EXPECT_TRUE(cap.Has("UNZIP: " + many.string() + " refused: too many entries\n"));
    EXPECT_EQ(LeftBehind(root), std::vector<std::string>{});
    // The same archive within the limits extracts.
    EXPECT_EQ(Zip_Unzip(many.string().c_str(), dest.c_str(), 0, 0, nullptr), 4);
    EXPECT_EQ(LeftBehind(root), (std::vector<std::string>{"out/1", "out/2", "out/3", "out/4"}));
}

// Damaged archives (a wrong CRC, an unknown method, data cut off or pointing past the end) are
// refused whole in both forms, leaving nothing behind; ZIP64 records, directory entries and a
// name given twice extract (the later entry wins).
TEST_F(ZipTest, DamagedArchivesAreRefusedAndOddButValidOnesExtract) {
    const std::vector<RawEntry> good = {{"a.txt", "alpha"}, {"dir/", ""}, {"dir/b.txt", "beta"}};
    std::string truncated = RawZip(good);
    truncated.erase(40, 6);  // the first entry's data no longer where the central directory says
    std::string pastEnd = RawZip({{"a.txt", "alpha"}});
    std::memset(&pastEnd[pastEnd.size() - 6], 0x7F, 4);  // central directory offset past the end
    struct Bad {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"crc", RawZip({{"a.txt", "alpha"}, {"b.txt", "beta", 0, true}})},
        {"method", RawZip({{"a.txt", "alpha"}, {"b.txt", "beta", 77}})},
        {"truncated", truncated},
        {"past end", pastEnd},
        {"cut", RawZip(good).substr(0, 30)},
        {"empty file", ""},
    };
    CConsoleCapture cap;
    for (const Bad& b : bad) {
        const fs::path zip = root / "bad.zip";
        std::ofstream(zip, std::ios::binary) << b.bytes;
        EXPECT_EQ(Zip_Unzip(zip.string().c_str(), dest.c_str(), 0, 0, nullptr), 0) << b.what;
        int32_t id = -1;
        AsyncRun run = RunAsync(zip.string(), dest, &id);
        ASSERT_EQ(run.done.size(), 1u) << b.what;
        EXPECT_EQ(run.done[0].status, -1) << b.what;
        EXPECT_EQ(LeftBehind(root), std::vector<std::string>{}) << b.what;
        EXPECT_EQ(Zip_ExtractFromMemory(reinterpret_cast<const uint8_t*>(b.bytes.data()), b.bytes.size(),
                                        dest.c_str(), "bad.zip", nullptr, nullptr),
                  -1)
            << b.what;
    }
    const fs::path zip = root / "ok.zip";
    std::vector<RawEntry> odd = good;
    odd.push_back({"big.bin", std::string(5000, 'z'), 0, false, true});
    odd.push_back({"a.txt", "second"});
    std::ofstream(zip, std::ios::binary) << RawZip(odd, true);
    EXPECT_EQ(Zip_Unzip(zip.string().c_str(), dest.c_str(), 0, 0, nullptr), 5);
    EXPECT_EQ(ReadAll(fs::path(dest) / "a.txt"), "second");
    EXPECT_EQ(ReadAll(fs::path(dest) / "dir/b.txt"), "beta");
    EXPECT_EQ(ReadAll(fs::path(dest) / "big.bin"), std::string(5000, 'z'));
    fs::remove_all(dest);
    int32_t id = -1;
    AsyncRun run = RunAsync(zip.string(), dest, &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].status, 0);
    EXPECT_EQ(LeftBehind(root), (std::vector<std::string>{"out/a.txt", "out/big.bin", "out/dir/b.txt"}));
}

// A file name as long as a folder entry may be (255 bytes) still extracts: the temporary file it
// is written through must not need a longer name.
TEST_F(ZipTest, LongestFileNamesExtract) {
    const std::string longName(255, 'n');
    const std::string archive = (root / "long.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{longName, "long"}, {"sub/" + longName.substr(0, 250), "250"}}));
    EXPECT_EQ(Zip_Unzip(archive.c_str(), dest.c_str(), 0, 0, nullptr), 2);
    EXPECT_EQ(ReadAll(fs::path(dest) / longName), "long");
    EXPECT_EQ(ReadAll(fs::path(dest) / "sub" / longName.substr(0, 250)), "250");
    fs::remove_all(dest);
    int32_t id = -1;
    AsyncRun run = RunAsync(archive, dest, &id);
    ASSERT_EQ(run.done.size(), 1u);
    EXPECT_EQ(run.done[0].status, 0);
    EXPECT_EQ(LeftBehind(root), (std::vector<std::string>{"out/" + longName, "out/sub/" + longName.substr(0, 250)}));
}
