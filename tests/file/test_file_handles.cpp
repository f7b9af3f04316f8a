// Buffered file handles and the directory services on a temporary tree.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/ConsoleCapture.h"
#include "file/FileFixture.h"
#include "runner/buffer/IBuffer.h"
#include "runner/file/LoadSave.h"

namespace {

using FileHandles = FileTest;

TEST_F(FileHandles, AppendToABundleFileWritesASaveAreaCopy)
{
    Write(fs::path(Bundle()) / "log.txt", "abc");
    LoadSaveFile* f = LoadSave_fopen("log.txt", "a");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LoadSave_ftell(f), 3);
    EXPECT_EQ(LoadSave_fwrite("d", 1, 1, f), 1);
    EXPECT_TRUE(LoadSave_fclose(f));
    EXPECT_EQ(Read(fs::path(Save()) / "log.txt"), "abcd");
    EXPECT_EQ(Read(fs::path(Bundle()) / "log.txt"), "abc");
    // Write mode starts empty and never reads the old file.
    f = LoadSave_fopen("log.txt", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(LoadSave_fclose(f));
    EXPECT_EQ(Read(fs::path(Save()) / "log.txt"), "");
    // A read-only open of a missing file gives no handle; a read handle writes nothing on close.
    EXPECT_EQ(LoadSave_fopen("missing.txt", "r"), nullptr);
    f = LoadSave_fopen("log.txt", "r");  // the bundle is read first
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->buffer->Size(), 3);
    EXPECT_FALSE(LoadSave_fclose(f));
}

TEST_F(FileHandles, TextModeLineEndsAndTheByteOrderMark)
{
    LoadSaveFile* f = LoadSave_fopen("t.txt", "wt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LoadSave_WriteText(f, "\na\r\nb\n"), 8);  // LF, CR LF and a final LF: CR LF three times
    LoadSave_fclose(f);
    EXPECT_EQ(Read(fs::path(Save()) / "t.txt"), "\r\na\r\nb\r\n");
    Write(fs::path(Bundle()) / "bom.txt", "\xEF\xBB\xBFhi");
    f = LoadSave_fopen("bom.txt", "rt");
    EXPECT_EQ(LoadSave_fgetc(f), 'h');
    LoadSave_fclose(f);
    f = LoadSave_fopen("bom.txt", "r");
    EXPECT_EQ(LoadSave_fgetc(f), 0xEF);
    LoadSave_fclose(f);
}

TEST_F(FileHandles, ReadingAtTheEndAndNumbers)
{
    Write(fs::path(Bundle()) / "n.txt", "  12.5abc\r\nx");
    LoadSaveFile* f = LoadSave_fopen("n.txt", "r");
    ASSERT_NE(f, nullptr);
    double v = -1;
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 4);
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(LoadSave_fgetc(f), 'a');
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 0);  // no number: 0, nothing used
    EXPECT_EQ(v, 0.0);
    LoadSave_fseek(f, 2, 1);
    EXPECT_TRUE(LoadSave_eoln(f));
    LoadSave_fseek(f, -1, 2);
    EXPECT_EQ(LoadSave_fgetc(f), 'x');
    EXPECT_TRUE(LoadSave_feof(f));
    EXPECT_EQ(LoadSave_fgetc(f), 255);
    EXPECT_EQ(LoadSave_fgetc(f), 255);
    EXPECT_EQ(LoadSave_ftell(f), 14);  // the position moves on each time
    EXPECT_TRUE(LoadSave_feof(f));
    EXPECT_TRUE(LoadSave_eoln(f));
    EXPECT_EQ(LoadSave_fseek(f, 0, 9), 14);
    LoadSave_fclose(f);
    // A number that runs to the end of the data stops there (the data has no terminator).
    Write(fs::path(Bundle()) / "d.txt", "7");
    f = LoadSave_fopen("d.txt", "r");
    EXPECT_EQ(LoadSave_ReadReal(f, &v), 1);
    EXPECT_EQ(v, 7.0);
    LoadSave_fclose(f);
    // Only decimal numbers: a hexadecimal prefix reads as the 0 before its "x".
    for (const char* hex : {"0x1A", "-0X10"}) {
        Write(fs::path(Bundle()) / "hex.txt", hex);
        f = LoadSave_fopen("hex.txt", "r");
        EXPECT_EQ(LoadSave_ReadReal(f, &v), hex[0] == '-' ? 2 : 1) << hex;
        EXPECT_EQ(v, 0.0) << hex;
        EXPECT_EQ(LoadSave_fgetc(f), hex[0] == '-' ? 'X' : 'x') << hex;
        LoadSave_fclose(f);
    }
    // A number longer than any short copy is read whole: the next read starts after it.
    const struct {
        std::string number;
        double value;
    } longs[] = {{"0." + std::string(600, '0') + "5", 0.0}, {"1" + std::string(600, '0'), HUGE_VAL},
                 {std::string(700, '0') + "3.25", 3.25}};
    for (const auto& c : longs) {
        Write(fs::path(Bundle()) / "long.txt", c.number + " 7");
        f = LoadSave_fopen("long.txt", "r");
        EXPECT_EQ(LoadSave_ReadReal(f, &v), int32_t(c.number.size()));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(LoadSave_ReadReal(f, &v), 1);
        EXPECT_EQ(v, 7.0);
        LoadSave_fclose(f);
    }
}

TEST_F(FileHandles, FindMasksAndAttributes)
{
    Write(fs::path(Save()) / "dir" / "a.txt", "a");
    Write(fs::path(Save()) / "dir" / ".hidden", "h");
    fs::create_directories(fs::path(Save()) / "dir" / "sub");
    Write(fs::path(Bundle()) / "dir" / "a.txt", "bundle copy");
    Write(fs::path(Bundle()) / "dir" / "b.txt", "b");
    const std::string save = File_ResolveForWrite("dir/*"), bundle = File_ResolveForRead("dir/*");
    auto find = [&](double mask) {
        FileFindList list;
        FileFind_Collect(&list, save.c_str(), bundle.c_str(), mask);
        std::sort(list.names.begin(), list.names.end());
        return list.names;
    };
    EXPECT_EQ(find(0), (std::vector<std::string>{".hidden", "a.txt", "b.txt"}));  // files only, each once
    EXPECT_EQ(find(16), (std::vector<std::string>{".hidden", "a.txt", "b.txt", "sub"}));
    EXPECT_EQ(find(32), (std::vector<std::string>{".hidden", "a.txt", "b.txt"}));
    EXPECT_EQ(find(2), (std::vector<std::string>{".hidden"}));
    FileFindList txt;
    FileFind_Collect(&txt, File_ResolveForWrite("dir/*.txt").c_str(), "", 0);
    EXPECT_EQ(txt.names, std::vector<std::string>{"a.txt"});
    // Masks match in any letter case, as the save area's and the bundle's names do.
    FileFindList upper;
    FileFind_Collect(&upper, File_ResolveForWrite("DIR/*.TXT").c_str(), File_ResolveForRead("Dir/B.*").c_str(), 0);
    EXPECT_EQ(upper.names, (std::vector<std::string>{"a.txt", "b.txt"}));
    // The names come in name order in any letter case, the same on every machine: each folder's
    // own order is the file system's. The save area's come first.
    for (const char* n : {"m.txt", "B.txt", "a10.txt", "z.txt", "A1.txt", "c.txt", "K.txt", "a.txt"})
        Write(fs::path(Save()) / "order" / n, "x");
    for (const char* n : {"y.txt", "0.txt", "Q.txt"}) Write(fs::path(Bundle()) / "order" / n, "x");
    FileFindList ordered;
    FileFind_Collect(&ordered, File_ResolveForWrite("order/*").c_str(), File_ResolveForRead("order/*").c_str(), 0);
    EXPECT_EQ(ordered.names, (std::vector<std::string>{"a.txt", "A1.txt", "a10.txt", "B.txt", "c.txt", "K.txt", "m.txt",
                                                       "z.txt", "0.txt", "Q.txt", "y.txt"}));
    EXPECT_EQ(File_GetAttributes("dir/a.txt"), 32);
    EXPECT_EQ(File_GetAttributes("dir/b.txt"), 32);  // from the bundle when the save area lacks it
    EXPECT_EQ(File_GetAttributes("dir/sub"), 16);
    EXPECT_EQ(File_GetAttributes("dir/.hidden"), 34);
    EXPECT_EQ(File_GetAttributes("dir/none"), 0);
    chmod((fs::path(Save()) / "dir" / "a.txt").c_str(), 0444);
    if (geteuid() != 0) {
        EXPECT_EQ(File_GetAttributes("dir/a.txt"), 33);
    }
}

TEST_F(FileHandles, FoldersAndNameParts)
{
    const std::string deep = Save() + "/one/two/three";
    EXPECT_TRUE(File_CreateDirectory(deep.c_str()));
    EXPECT_TRUE(File_DirectoryExists(deep.c_str()));
    EXPECT_TRUE(File_CreateDirectory(deep.c_str()));
    Write(fs::path(Save()) / "blocker", "file");
    CConsoleCapture cap;
    EXPECT_FALSE(File_CreateDirectory((Save() + "/blocker/x").c_str()));
    EXPECT_TRUE(cap.Has("Error creating directory " + Save() + "/blocker (error code 17)\n"));  // the parent is a file
    // Deleting a tree: a read-only file and a read-only folder go; a linked folder is unlinked, not
    // entered, so what it points to stays.
    Write(fs::path(deep) / "ro.txt", "r");
    chmod((fs::path(deep) / "ro.txt").c_str(), 0444);
    chmod((Save() + "/one/two").c_str(), 0555);
    Write(root / "precious" / "keep.txt", "keep");
    fs::create_directory_symlink(root / "precious", fs::path(Save()) / "one" / "link");
    EXPECT_TRUE(Directory_DeleteTree((Save() + "/one").c_str()));
    EXPECT_FALSE(fs::exists(Save() + "/one"));
    EXPECT_EQ(Read(root / "precious" / "keep.txt"), "keep");
    EXPECT_FALSE(Directory_DeleteTree((Save() + "/none").c_str()));
    // Renames and name parts.
    Write(fs::path(Save()) / "r1", "r");
    EXPECT_EQ(File_Rename((Save() + "/r1").c_str(), (Save() + "/r2").c_str()), 0);
    EXPECT_NE(File_Rename((Save() + "/r1").c_str(), (Save() + "/r3").c_str()), 0);
    EXPECT_EQ(File_GetExtension("saves.v2/file"), ".v2/file");  // the last dot of the whole name
    EXPECT_EQ(File_GetExtension("a/b.txt"), ".txt");
    EXPECT_EQ(File_GetExtension("none"), "");
    EXPECT_EQ(File_GetName("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(File_GetName("plain"), "plain");
    EXPECT_EQ(File_GetDrive("C:\\x"), "");
    EXPECT_EQ(File_GetWorkingDirectory(), fs::current_path().string());
}

TEST_F(FileHandles, TemporaryAndCacheFolders)
{
    const std::string tmp = (root / "tmp").string();
    const std::string cache = (root / "cache").string();
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    File_SetSaveFolderName("mygame");
    File_ForgetFolders();
    // A folder of this second's name already exists (another runner's): the next number is taken.
    const long long now = (long long)time(nullptr);
    for (long long n = now; n < now + 3; ++n) fs::create_directories(tmp + "/mygame." + std::to_string(n));
    File_MakeTempDirectory();
    const char* t = File_GetTempDirectory();
    ASSERT_NE(t, nullptr);
    const std::string made = t;
    EXPECT_EQ(made.rfind(tmp + "/mygame.", 0), 0u);
    EXPECT_GE(std::stoll(made.substr(tmp.size() + 8)), now + 3);
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(File_ResolveForWrite((made + "x.bin").c_str()), made + "x.bin");  // on both whitelists
    EXPECT_EQ(File_ResolveForRead((made + "x.bin").c_str()), made + "x.bin");
    File_DeleteTempDirectory();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(File_GetTempDirectory(), nullptr);
    // The cache folder: made 0700 on first use, kept afterwards.
    const char* c = File_GetCacheDirectory();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c), cache + "/mygame/");
    ASSERT_EQ(stat(c, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(File_GetCacheDirectory(), c);
    // A link planted where the cache folder goes is refused.
    File_ForgetFolders();
    fs::remove_all(cache);
    fs::create_directories(cache);
    fs::create_directory_symlink(root / "game", fs::path(cache) / "mygame");
    CConsoleCapture cap;
    EXPECT_EQ(File_GetCacheDirectory(), nullptr);
    EXPECT_TRUE(cap.Has("Unable to create cache directory " + cache + "/mygame/"));
    // Another user's folder is refused too (only a privileged test run can make one).
    if (geteuid() == 0) {
        File_ForgetFolders();
        fs::remove(fs::path(cache) / "mygame");
        fs::create_directories(fs::path(cache) / "mygame");
        ASSERT_EQ(chown((cache + "/mygame").c_str(), 65534, 65534), 0);
        EXPECT_EQ(File_GetCacheDirectory(), nullptr);
    }
    // A name that is not one plain folder makes neither folder (a backslash would fold into a
    // whitelist entry outside the cache base).
    for (const char* name : {"", "..", "..\\up", "a\\..\\..\\b"}) {
        File_SetSaveFolderName(name);
        File_ForgetFolders();
        EXPECT_EQ(File_GetCacheDirectory(), nullptr) << name;
        EXPECT_FALSE(File_WhitelistMatch(eWhitelist_Write, (root / "up" / "x").c_str())) << name;
    }
    File_SetSaveFolderName(nullptr);
    unsetenv("TMPDIR");
    unsetenv("XDG_CACHE_HOME");
}

// The temporary folder goes when the process that made it exits without the runner's shutdown;
// a forked child's exit leaves its parent's folder alone.
TEST_F(FileHandles, TemporaryFolderGoesWithItsProcess)
{
    const std::string tmp = (root / "tmp").string();
    fs::create_directories(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    File_SetSaveFolderName("mygame");
    File_ForgetFolders();
    const auto exitsWith = [](bool makeFolder) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            if (makeFolder) File_MakeTempDirectory();
            std::exit(0);
        }
        int status = -1;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(exitsWith(true));
    EXPECT_TRUE(fs::is_empty(tmp));
    File_MakeTempDirectory();
    ASSERT_NE(File_GetTempDirectory(), nullptr);
    const std::string made = File_GetTempDirectory();
    ASSERT_TRUE(exitsWith(false));
    EXPECT_TRUE(fs::exists(made));
    File_DeleteTempDirectory();
    File_SetSaveFolderName(nullptr);
    File_ForgetFolders();
    unsetenv("TMPDIR");
}

}  // namespace
