// File-name resolution on a temporary tree: reads land in the bundle, writes in the save area,
// the sandbox refuses the rest (with the console line for writes), whitelists open exact places,
// and the process's current folder is never read or changed. Then the whole-file functions.
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "file/FileFixture.h"
#include "runner/platform/JobManager.h"
#include "runner/function/BuiltinTables.h"
#include "runner/platform/MemoryManager.h"

namespace {

using FileResolve = FileTest;

TEST_F(FileResolve, ResolutionTable)
{
    const std::string B = Bundle(), S = Save(), R = root.string();
    const fs::path cwdBefore = fs::current_path();
    Write(root / "Saves2" / "x", "x");
    File_WhitelistAdd(eWhitelist_Write, (R + "/Saves").c_str(), true);
    File_WhitelistAdd(eWhitelist_Write, (R + "/chosen/save.dat").c_str(), false);  // a save dialog's pick
    File_WhitelistAdd(eWhitelist_Read, (R + "/shared").c_str(), true);
    File_WhitelistAdd(eWhitelist_Write, (R + "/relat\xC3\xB3rios").c_str(), true);
    struct Case {
        bool write;
        std::string name;
        std::string expected;  // "" = refused
    } cases[] = {
        {false, "data/a.txt", B + "/data/a.txt"},
        {true, "data/a.txt", S + "/data/a.txt"},
        {false, "data\\a.txt", B + "/data/a.txt"},           // backslash separates folders
        {true, "x/./y/../a.txt", S + "/x/a.txt"},            // folded lexically
        {false, "../outside.txt", ""},                       // ".." out of the bundle
        {true, "../outside.txt", ""},                        // ".." out of the save area
        {true, "a/../../outside.txt", ""},
        {false, R + "/elsewhere.txt", ""},                   // absolute, outside
        {true, R + "/elsewhere.txt", ""},
        {true, B + "/sub/b.txt", S + "/sub/b.txt"},          // the game's files: redirected
        {true, S + "/c.txt", S + "/c.txt"},                  // the save area itself
        {false, S + "/c.txt", ""},                           // reading never looks outside the bundle
        {true, R + "/chosen/save.dat", R + "/chosen/save.dat"},  // a save dialog's file
        {true, R + "/chosen/other.dat", ""},                 // but not its neighbours
        {true, R + "/Saves/deep/f", R + "/Saves/deep/f"},    // a whitelisted folder
        {true, R + "/Saves2/x", ""},                         // "/a/Saves" does not hold "/a/Saves2/x"
        {true, R + "/saves/f", R + "/saves/f"},              // entries match in any letter case
        {true, R + "/CHOSEN/Save.DAT", R + "/CHOSEN/Save.DAT"},
        {true, R + "/Relat\xC3\x93rios/f", R + "/Relat\xC3\x93rios/f"},  // code points beyond ASCII too
        {false, R + "/SHARED/f.txt", R + "/SHARED/f.txt"},
        {false, R + "/shared/f.txt", R + "/shared/f.txt"},   // the read whitelist
        {true, R + "/shared/f.txt", ""},                     // is not the write whitelist
        {false, B + "2/a.txt", ""},                          // a sibling whose name begins like the bundle
    };
    CConsoleCapture cap;
    for (const Case& c : cases) {
        const std::string got = c.write ? File_ResolveForWrite(c.name.c_str()) : File_ResolveForRead(c.name.c_str());
        EXPECT_EQ(got, c.expected) << (c.write ? "write " : "read ") << c.name;
    }
    EXPECT_TRUE(cap.Has("Error! not allowing file operation with filename '" + R + "/elsewhere.txt'.\n"));
    EXPECT_TRUE(cap.Has("Error! not allowing file operation with filename '" + R + "/outside.txt'.\n"));
    // A whitelisted name inside the save area is noted as a redirection.
    File_WhitelistAdd(eWhitelist_Write, (S + "/w.dat").c_str(), false);
    EXPECT_EQ(File_ResolveForWrite((S + "/w.dat").c_str()), S + "/w.dat");
    EXPECT_TRUE(cap.Has("Warning! Save location - redirected to: '" + S + "/w.dat'\n"));
    EXPECT_EQ(fs::current_path(), cwdBefore);
}

TEST_F(FileResolve, SandboxOffAllowsAbsoluteNames)
{
    Options_Get().allowLeavingSandbox = true;
    const std::string R = root.string();
    EXPECT_EQ(File_ResolveForRead((R + "/elsewhere.txt").c_str()), R + "/elsewhere.txt");
    EXPECT_EQ(File_ResolveForWrite((R + "/elsewhere.txt").c_str()), R + "/elsewhere.txt");
    EXPECT_EQ(File_ResolveForWrite("rel.txt"), Save() + "/rel.txt");  // relative names still go to the save area
    EXPECT_EQ(File_ResolveForWrite("../up.txt"), R + "/up.txt");
}

TEST_F(FileResolve, CallerBuffersAndEmptyNames)
{
    char out[2048];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(File_ResolveSavePath(out, sizeof out, ""), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(File_ResolveBundlePath(out, sizeof out, nullptr), -1);
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(File_ResolveBundlePath(out, sizeof out, ""), 0);  // refused: not the game's folder
    EXPECT_STREQ(out, "");
    EXPECT_EQ(File_ResolveBundlePath(out, sizeof out, "a.txt"), 0);
    EXPECT_EQ(std::string(out), Bundle() + "/a.txt");
    // A path that does not fit the caller's buffer is refused, not cut.
    char small[8];
    EXPECT_EQ(File_ResolveBundlePath(small, sizeof small, "a.txt"), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(FileResolve, BundleReadsFallBackToAnyCase)
{
    Write(fs::path(Bundle()) / "Data" / "Hero.PNG", "png");
    EXPECT_EQ(File_ResolveForRead("data/hero.png"), Bundle() + "/Data/Hero.PNG");
    EXPECT_EQ(File_ResolveForRead("Data/Hero.PNG"), Bundle() + "/Data/Hero.PNG");
    EXPECT_EQ(File_ResolveForRead("data/missing.png"), Bundle() + "/Data/missing.png");  // the folder found
    EXPECT_EQ(File_ResolveForRead("other/x.png"), Bundle() + "/other/x.png");  // what exists in no case: as asked
    // A find mask looks in the folder found, as it does in the save area.
    EXPECT_EQ(File_ResolveForRead("DATA/*.png"), Bundle() + "/Data/*.png");
    FileFindList list;
    FileFind_Collect(&list, nullptr, File_ResolveForRead("data/*.PNG").c_str(), 0);
    EXPECT_EQ(list.names, std::vector<std::string>{"Hero.PNG"});
    int32_t size = 0;
    uint8_t* bytes = File_LoadFromBundle("DATA/HERO.png", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 3);
    MemoryManager_Free(bytes);
}

// The game spells its own save files in any case, as a case-blind file system lets it: a save-area
// path that does not exist as spelt takes the entries that differ only in case, part by part; what
// exists in no case stays as given. An exact spelling always wins.
TEST_F(FileResolve, SaveAreaNamesMatchTheGamesOwnFilesInAnyCase)
{
    const std::string S = Save(), B = Bundle();
    Write(fs::path(S) / "Saves" / "Slot1.DAT", "1");
    Write(fs::path(S) / "a.txt", "lower");
    Write(fs::path(S) / "A.txt", "upper");
    const struct {
        std::string name, expected;
    } cases[] = {
        {"saves/slot1.dat", S + "/Saves/Slot1.DAT"},
        {"SAVES/new.txt", S + "/Saves/new.txt"},         // the folder found, the new file as given
        {"saves/*.dat", S + "/Saves/*.dat"},             // a find mask looks in the folder found
        {"other/x.txt", S + "/other/x.txt"},
        {"a.txt", S + "/a.txt"},                         // exact spellings win
        {"A.txt", S + "/A.txt"},
        {S + "/SAVES/SLOT1.dat", S + "/Saves/Slot1.DAT"},  // absolute, inside the save area
        {B + "/saves/slot1.dat", S + "/Saves/Slot1.DAT"},  // redirected from the game's folder
    };
    for (const auto& c : cases) EXPECT_EQ(File_ResolveForWrite(c.name.c_str()), c.expected) << c.name;
    EXPECT_TRUE(File_ExistsInSaveArea("SAVES/SLOT1.DAT"));
    int32_t size = 0;
    uint8_t* bytes = File_LoadFromSaveArea("saves/slot1.dat", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 1);
    MemoryManager_Free(bytes);
    // Writing through another spelling replaces the file the game wrote, under its first name.
    EXPECT_TRUE(File_SaveToSaveArea("saves/SLOT1.dat", "22", 2));
    EXPECT_EQ(Read(fs::path(S) / "Saves" / "Slot1.DAT"), "22");
    EXPECT_FALSE(fs::exists(fs::path(S) / "saves"));
}

// A rename to the same name in other letters gives the file the new spelling (the new name would
// otherwise resolve to the file itself).
TEST_F(FileResolve, ARenameCanChangeTheLetterCase)
{
    Code_Function_Free();
    File_RegisterBuiltins();
    Write(fs::path(Save()) / "dir" / "slot.dat", "s");
    EXPECT_EQ(builtin_call::Num(builtin_call::Call("file_rename", {"DIR/slot.dat", "dir/Slot.DAT"})), 1.0);
    EXPECT_EQ(Read(fs::path(Save()) / "dir" / "Slot.DAT"), "s");
    EXPECT_FALSE(fs::exists(fs::path(Save()) / "dir" / "slot.dat"));
    Code_Function_Free();
}

TEST_F(FileResolve, WholeFiles)
{
    Write(fs::path(Bundle()) / "empty.bin", "");
    int32_t size = 77;
    uint8_t* bytes = File_LoadFromBundle("empty.bin", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(bytes[0], 0);
    MemoryManager_Free(bytes);
    size = 77;
    EXPECT_EQ(File_LoadFromBundle("missing.bin", &size), nullptr);
    EXPECT_EQ(size, 77);
    // A FIFO is not a file: refused at once instead of blocking the reader.
    const std::string fifo = Bundle() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(File_ExistsInBundle("pipe"));
    EXPECT_EQ(File_LoadWhole(fifo.c_str(), &size), nullptr);
    // Saving makes the folders; nothing but the file is left.
    EXPECT_TRUE(File_SaveToSaveArea("a/b/c.txt", "abc", 3));
    EXPECT_EQ(Read(fs::path(Save()) / "a" / "b" / "c.txt"), "abc");
    int files = 0;
    for (auto& e : fs::recursive_directory_iterator(Save())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(File_ExistsInSaveArea("a/b/c.txt"));
    EXPECT_FALSE(File_ExistsInBundle("a/b/c.txt"));
    // Deleting a name that exists only in the bundle deletes nothing: the name means the save area.
    Write(fs::path(Bundle()) / "keep.txt", "k");
    EXPECT_FALSE(File_DeleteFromSaveArea("keep.txt"));
    EXPECT_TRUE(fs::exists(fs::path(Bundle()) / "keep.txt"));
    EXPECT_TRUE(File_DeleteFromSaveArea("a/b/c.txt"));
    EXPECT_FALSE(File_ExistsInSaveArea("a/b/c.txt"));
    EXPECT_FALSE(File_SaveToSaveArea((root / "out.txt").c_str(), "x", 1));
}

TEST_F(FileResolve, AsynchronousLoadResolvesNowAndReadsOnAWorker)
{
    Write(fs::path(Bundle()) / "async.txt", "later");
    JobManager_Global().Init();
    static std::atomic<int> s_done{0};
    static std::string s_bytes;
    static int s_user = 0;
    s_done = 0;
    EXPECT_TRUE(File_LoadAsync("async.txt", [](uint8_t* b, int32_t n, void* user) {
        s_bytes.assign(reinterpret_cast<char*>(b), size_t(n));
        MemoryManager_Free(b);
        *static_cast<int*>(user) = 7;
        s_done = 1;
    }, &s_user));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!s_done && std::chrono::steady_clock::now() < limit) {
        JobManager_Global().TimingWait(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s_done, 1);
    EXPECT_EQ(s_bytes, "later");
    EXPECT_EQ(s_user, 7);
    EXPECT_FALSE(File_LoadAsync(nullptr, [](uint8_t*, int32_t, void*) {}, nullptr));
    JobManager_Global().Shutdown();
}

}  // namespace
