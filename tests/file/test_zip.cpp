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
    Zip_SetFileWriter([](const char*, const uint8_t*, size_t) { return false; });
    CConsoleCapture cap;
    EXPECT_EQ(Zip_Unzip(archive.c_str(), dest.c_str(), 0, 0, nullptr), 1);
    Zip_SetFileWriter(nullptr);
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

    // One failed write fails the request but the other files are still written.
    const std::string archive = (root / "w.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"ok.txt", "fine"}, {"fail.txt", "nope"}}));
    Zip_SetFileWriter([](const char* path, const uint8_t* b, size_t n) {
        if (std::strstr(path, "fail")) return false;
        std::ofstream(path, std::ios::binary).write((const char*)b, (std::streamsize)n);
        return true;
    });
    fs::create_directories(dest);
    run = RunAsync(archive, dest, &id);
    Zip_SetFileWriter(nullptr);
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

// An empty destination is the top of the save area (here the working folder), never the root of
// the file system.
TEST_F(ZipTest, EmptyDestinationStaysRelative) {
    const std::string archive = (root / "r.zip").string();
    ASSERT_TRUE(WriteTestZip(archive, {{"rel.txt", "here"}}));
    static std::vector<std::string> s_paths;
    s_paths.clear();
    Zip_SetFileWriter([](const char* path, const uint8_t*, size_t) {
        s_paths.push_back(path);
        return true;
    });
    char slot[64] = {};
    EXPECT_EQ(Zip_Unzip(archive.c_str(), "", 1, sizeof slot, slot), 1);
    Zip_SetFileWriter(nullptr);
    EXPECT_EQ(s_paths, (std::vector<std::string>{"./rel.txt"}));
    EXPECT_STREQ(slot, "./rel.txt");
}
