// Building archives with zip_save where the golden game cannot go: binary bytes byte for byte, an
// archive no script holds any more while it saves, a save after a failed one, a failing write, and
// the buffer group refusal. Each save is pumped to its one save/load event with a job manager of
// the test's own.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "code/ContractFixture.h"
#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/datafile/Options.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
#include "runner/file/ZipSave.h"
#include "runner/function/BuiltinTables.h"
#include "runner/platform/JobManager.h"
#include "runner/run/AsyncCompletion.h"

namespace fs = std::filesystem;

namespace {

using builtin_call::Arg;
using builtin_call::Call;

// One finished save, copied out of the AsyncCompletion while the drain callback has it. The id is
// later compared with the number zip_save returned.
struct Ended {
    int32_t subtype, id, status;
};

// Each test works in a directory named after itself, so archives and sources of one test cannot
// satisfy the checks of another. The fixture owns the job manager and only lends the zip code a
// pointer, which has to be taken back before the fixture is destroyed.
class ZipSaveTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        // The tests check refusals by their text, so script errors are recorded here, and the list
        // is emptied so that an older message cannot match.
        VM_SetErrorHandler(builtin_call::Record);
        builtin_call::Errors().clear();
        root = fs::path(KZ_TEST_BINARY_DIR) / "zip_save" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A leftover from an earlier run would break checks that an archive is absent, such as
        // never.zip and two.zip.
        fs::remove_all(root);
        fs::create_directories(root / "save");
        fs::create_directories(root / "bundle");
        File_SetRoots((root / "bundle").string().c_str(), (root / "save").string().c_str());
        Options_Get().allowLeavingSandbox = false;
        File_RegisterBuiltins();
        AsyncCompletion_Clear();
        // The job manager is started before the zip code gets its address; TearDown undoes the two
        // in the reverse order.
        jobs.Init();
        Zip_SetJobManager(&jobs);
    }
    void TearDown() override
    {
        Zip_SetJobManager(nullptr);
        jobs.Shutdown();
        // A failed ASSERT leaves a test early, possibly with its own I/O table or group query
        // still installed. FailedWriteEndsTheSave installs a table that lives on its stack, so the
        // pointer must not outlast the test.
        Zip_SetSaveIo(nullptr);
        Zip_SetAsyncGroupQuery(nullptr);
        AsyncCompletion_Clear();
        File_SetRoots(nullptr, nullptr);
        Buffer_FreeAll();
        ContractTest::TearDown();
    }
    // Runs the main-thread jobs until every save has ended; the events posted meanwhile.
    std::vector<Ended> Pump()
    {
        // The limit turns a save that does not end into a failed expectation instead of a hung
        // run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Zip_SavesInProgress() > 0 && std::chrono::steady_clock::now() < limit) {
            jobs.TimingWait(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(Zip_SavesInProgress(), 0);
        std::vector<Ended> ended;
        // With no save in progress the loop above is skipped and the drain simply hands over what
        // is queued, so an empty result means that no event was posted.
        AsyncCompletion_Drain([&](const AsyncCompletion& c) { ended.push_back({c.subtype, c.id, c.status}); });
        return ended;
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // An ofstream does not create directories, so a name such as "src/all.bin" needs "src"
        // made first.
        fs::create_directories((root / "save" / name).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // next call already sees the whole file.
        std::ofstream(root / "save" / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name)
    {
        // A file that cannot be opened reads as an empty string, the same as an empty file. A test
        // that cares about the difference needs another check, such as the count from zip_unzip.
        std::ifstream f(root / "save" / name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    RValue NewArchive()
    {
        RValue zip = Call("zip_create", {});
        EXPECT_NE(Zip_ArchiveOf(&zip), nullptr);
        return zip;
    }
    fs::path root;
    JobManager jobs;
};

// Every byte value, in a file the collector's sweep could free if the save did not root its
// archive: the event comes with status 0 and the unpacked bytes are the same.
TEST_F(ZipSaveTest, SavedBytesUnpackIdentically)
{
    std::string all;
    // The 256 values include zero, carriage return and line feed, so a copy that stops at a
    // terminator or translates line ends would change the 512 bytes written below.
    for (int i = 0; i < 256; ++i) all += char(i);
    Write("src/all.bin", all + all);
    Write("src/empty.bin", "");
    double id = -1;
    {
        // The value is declared in an inner block so that it is gone when the collector runs; only
        // the id is carried out.
        RValue zip = NewArchive();
        Call("zip_add_file", {Arg(zip), "bytes/all.bin", "src/all.bin"});
        Call("zip_add_file", {Arg(zip), "empty.bin", "src/empty.bin"});
        id = builtin_call::Num(Call("zip_save", {Arg(zip), "out.zip"}));
    }
    // The collection has to come before Pump, because afterwards the save has ended and no longer
    // needs its archive.
    GC_CollectAll();
    ASSERT_GE(id, 0);
    const std::vector<Ended> ended = Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].subtype, kAsyncEventSaveLoad);
    EXPECT_EQ(ended[0].id, int32_t(id));
    EXPECT_EQ(ended[0].status, 0);
    // The count of 2 is what covers empty.bin, since Read could not tell it from a file that was
    // not unpacked.
    EXPECT_EQ(builtin_call::Num(Call("zip_unzip", {"out.zip", "unpacked"})), 2);
    EXPECT_EQ(Read("unpacked/bytes/all.bin"), all + all);
}

// A failed save does not fail the next one: the status starts from 0 at every zip_save.
TEST_F(ZipSaveTest, StatusStartsAgainAtEverySave)
{
    RValue zip = NewArchive();
    // The source does not exist yet and adding it is still accepted: sources are opened by the
    // save, so the failure shows up only in the event and on the console.
    Call("zip_add_file", {Arg(zip), "a.txt", "src/a.txt"});
    CConsoleCapture console;
    Call("zip_save", {Arg(zip), "again.zip"});
    std::vector<Ended> ended = Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].status, -1);
    EXPECT_TRUE(console.Has("Couldn't load file: src/a.txt to add to zip: again.zip"));
    Write("src/a.txt", "now here");
    // The archive is not touched between the two saves. The entry added earlier picks up the file
    // written just above, under the same output name.
    const double second = builtin_call::Num(Call("zip_save", {Arg(zip), "again.zip"}));
    ended = Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].id, int32_t(second));
    EXPECT_EQ(ended[0].status, 0);
    Call("zip_unzip", {"again.zip", "u"});
    EXPECT_EQ(Read("u/a.txt"), "now here");
}

// A write that fails ends the save on the main thread with status -1 and every buffer released;
// the archive can save again.
TEST_F(ZipSaveTest, FailedWriteEndsTheSave)
{
    Write("src/a.txt", "A");
    // Starting from a copy of the built-in table replaces the write alone, so the source file is
    // still read normally.
    ZipSaveIo io = Zip_BuiltInSaveIo();
    io.saveAsync = [](int32_t, const char*, ZipIoDone done, void* user) {
        // The completion runs before the request id is returned, so the save also has to cope with
        // a write that finishes inside the call that starts it.
        done(user, false);
        return Async_NextRequestId();
    };
    Zip_SetSaveIo(&io);
    int32_t highest = -1, length = 0;
    // The baseline is taken before the archive exists, so a buffer left behind by any step of the
    // failed save would show as a higher count.
    const int32_t buffersBefore = Buffer_CountLive(&highest, &length);
    RValue zip = NewArchive();
    Call("zip_add_file", {Arg(zip), "a.txt", "src/a.txt"});
    CConsoleCapture console;
    Call("zip_save", {Arg(zip), "never.zip"});
    std::vector<Ended> ended = Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].status, -1);
    EXPECT_TRUE(console.Has("Couldn't write file: never.zip"));
    EXPECT_EQ(Buffer_CountLive(&highest, &length), buffersBefore);
    EXPECT_FALSE(fs::exists(root / "save" / "never.zip"));
    Zip_SetSaveIo(nullptr);
    Call("zip_save", {Arg(zip), "now.zip"});
    ended = Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].status, 0);
    EXPECT_TRUE(fs::exists(root / "save" / "now.zip"));
}

// The argument checks in their order, an archive without entries (-1, no event), and a second save
// or an added file while a save runs.
TEST_F(ZipSaveTest, ArgumentErrorsEmptyArchiveAndSaveInProgress)
{
    RValue zip = NewArchive();
    // Each row has one wrong argument or a wrong count. zip_save takes exactly two arguments, so
    // both one and three are refused.
    const struct {
        const char* name;
        std::vector<Arg> args;
        const char* message;
    } cases[] = {
        {"zip_add_file", {Arg(zip), "a"}, "zip_add_file() - wrong number of arguments passed to function"},
        {"zip_add_file", {5, "a", "b"}, "zip_add_file() - first argument should be zip file object"},
        {"zip_add_file", {Arg(zip), 1, "b"},
         "zip_add_file() - second argument should be path to destination location in zip file"},
        {"zip_add_file", {Arg(zip), "a", 2}, "zip_add_file() - third argument should be path to source file"},
        {"zip_save", {Arg(zip)}, "zip_save() - wrong number of arguments passed to function"},
        {"zip_save", {Arg(zip), "x.zip", 1}, "zip_save() - wrong number of arguments passed to function"},
        {"zip_save", {"not an archive", "x.zip"}, "zip_save() - first argument should be zip file object"},
        {"zip_save", {Arg(zip), 3}, "zip_save() - second argument should be output path"},
    };
    for (const auto& c : cases) {
        builtin_call::Errors().clear();
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &index));
        std::vector<RValue> a;
        for (const Arg& x : c.args) a.push_back(x.v);
        RValue r;
        // The routine is called directly from the table, so the row's arguments reach its own
        // checks. The current built-in is set for the call and put back afterwards.
        const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(a.size()), a.data());
        Code_SetCurrentBuiltin(previous);
        // Exactly one message per call shows that the routine stops at the first check that fails.
        ASSERT_EQ(builtin_call::Errors().size(), 1u) << c.message;
        EXPECT_EQ(builtin_call::Errors()[0], c.message);
    }
    builtin_call::Errors().clear();
    // Here -1 comes without a script error, unlike the refusals below, which return -1 and also
    // raise one.
    EXPECT_EQ(builtin_call::Num(Call("zip_save", {Arg(zip), "empty.zip"})), -1);
    EXPECT_TRUE(builtin_call::Errors().empty());
    EXPECT_TRUE(Pump().empty());
    Write("src/a.txt", "A");
    EXPECT_EQ(builtin_call::Num(Call("zip_add_file", {Arg(zip), "a.txt", "src/a.txt"})), 0);
    const double id = builtin_call::Num(Call("zip_save", {Arg(zip), "one.zip"}));
    EXPECT_GE(id, 0);
    // Pump has not run yet, so the save of one.zip still counts as in progress. The single event
    // and the absent two.zip below show that the refused call started nothing.
    EXPECT_EQ(builtin_call::Num(Call("zip_save", {Arg(zip), "two.zip"})), -1);
    EXPECT_TRUE(builtin_call::HasError(
        "zip_save() - can't trigger save as a save of the specified zip file is currently in progress"));
    EXPECT_EQ(builtin_call::Num(Call("zip_add_file", {Arg(zip), "b.txt", "src/a.txt"})), -1);
    EXPECT_TRUE(builtin_call::HasError(
        "zip_add_file() - can't add new file as specified zip file is currently being saved"));
    const std::vector<Ended> ended = Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].id, int32_t(id));
    EXPECT_EQ(ended[0].status, 0);
    EXPECT_FALSE(fs::exists(root / "save" / "two.zip"));
}

// Inside a buffer group zip_save raises and starts nothing; a level outside 0-9 is reported and
// replaced by 0.
TEST_F(ZipSaveTest, GroupsAndLevels)
{
    // The query stands in for an open group, so the test needs no real group calls.
    Zip_SetAsyncGroupQuery([] { return true; });
    RValue zip = NewArchive();
    Call("zip_add_file", {Arg(zip), "a.txt", "src/a.txt"});
    EXPECT_EQ(builtin_call::Num(Call("zip_save", {Arg(zip), "x.zip"})), -1);
    EXPECT_TRUE(builtin_call::HasError(
        "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block"));
    EXPECT_EQ(Zip_SavesInProgress(), 0);
    Zip_SetAsyncGroupQuery(nullptr);
    CConsoleCapture console;
    RValue bad = Call("zip_create", {12});
    EXPECT_EQ(Zip_ArchiveOf(&bad)->level, 0);
    EXPECT_TRUE(console.Has(
        "zip_create() - compression level must be between 0 and 9 but specified value was 12 - reverting to default"));
    // The upper bound 9 itself is accepted and stored unchanged.
    RValue good = Call("zip_create", {9});
    EXPECT_EQ(Zip_ArchiveOf(&good)->level, 9);
}

// Every entry takes the writer's default compression (deflate), a PNG's too, and unpacks to the
// bytes given.
TEST(ZipBuild, EveryEntryIsDeflatedAndUnpacksToItsBytes)
{
    // The PNG signature followed by zeros up to 4096 bytes; the copy below differs only in the
    // signature's last byte. The entries thus cover a PNG by name and content, one by name only,
    // and plain text.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.resize(4096, 0);
    const std::vector<uint8_t> text(4096, 'a');
    std::vector<uint8_t> almost = png;
    almost[7] = 0;
    std::vector<uint8_t> zip;
    std::string error;
    ASSERT_TRUE(Zip_BuildInMemory({{"gif_1.png", png}, {"dados.txt", text}, {"almost.png", almost}}, &zip, &error)) << error;
    // Each local header: its method (offset 8) and compressed size (offset 18).
    struct Header {
        uint32_t method, packed;
    };
    std::vector<Header> headers;
    // Zip fields are little-endian. The highest byte read is at offset 29, which the loop's check
    // for 30 remaining bytes covers.
    auto u16 = [&](size_t at) { return uint32_t(zip[at]) | uint32_t(zip[at + 1]) << 8; };
    // Walks from one local header to the next: 30 fixed bytes, then the name, the extra field and
    // the packed data. For "gif_1.png" without an extra field that is 30 + 9 + packed. The central
    // directory has another signature, which ends the loop.
    for (size_t at = 0; at + 30 <= zip.size() && u16(at) == 0x4b50 && u16(at + 2) == 0x0403;) {
        headers.push_back({u16(at + 8), u16(at + 18) | u16(at + 20) << 16});
        at += 30 + u16(at + 26) + u16(at + 28) + headers.back().packed;
    }
    ASSERT_EQ(headers.size(), 3u);
    for (const Header& h : headers) EXPECT_EQ(h.method, 8u);
    // 4096 equal letters shrink to under 100 bytes, so the data is really compressed and not just
    // marked as deflated.
    EXPECT_LT(headers[1].packed, 100u);
    struct Got {
        std::vector<std::vector<uint8_t>> bytes;
    } got;
    // The callback captures nothing, so it reaches the results through the user pointer. Entries
    // arrive in the order they were given, which the indexed comparisons below rely on.
    ASSERT_EQ(Zip_ExtractFromMemory(zip.data(), zip.size(), "/x/", "a.zip",
                                    [](void* user, const char*, const uint8_t* b, size_t n) {
                                        static_cast<Got*>(user)->bytes.emplace_back(b, b + n);
                                    },
                                    &got),
              3);
    EXPECT_EQ(got.bytes[0], png);
    EXPECT_EQ(got.bytes[1], text);
    EXPECT_EQ(got.bytes[2], almost);
}

}  // namespace
