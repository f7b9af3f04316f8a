// The file built-ins where the golden games cannot reach: no built-in leaves the save area through a
// link, and shutdown writes the binary files still open (text files are dropped).
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/BuiltinCall.h"
#include "file/FileFixture.h"
#include "file/ZipFixture.h"
#include "host/system/FileSystem.h"
#include "runner/file/FileSlots.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Buffer.h"
#include "runner/graphics/ImageFormats.h"

namespace {

using builtin_call::Call;

class FileBuiltinTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        Code_Function_Free();
        VM_SetErrorHandler(builtin_call::Record);
        builtin_call::Errors().clear();
        File_RegisterBuiltins();
    }
    void TearDown() override
    {
        FileSlots_Reset();
        Code_Function_Free();
        VM_SetErrorHandler(nullptr);
        FileTest::TearDown();
    }
};

// A link inside the folder is removed as a link: what it points at outside survives. A link
// named as the folder itself is refused, and so is the save area (by any name that resolves to it).
TEST_F(FileBuiltinTest, DirectoryDestroyStaysInside)
{
    const fs::path outside = root / "outside";
    Write(outside / "keep.txt", "keep");
    Write(fs::path(Save()) / "tree" / "sub" / "f.txt", "x");
    fs::create_directory_symlink(outside, fs::path(Save()) / "tree" / "link");
    fs::create_directory_symlink(outside, fs::path(Save()) / "alias");
    Call("directory_destroy", {"tree"});
    EXPECT_FALSE(fs::exists(fs::path(Save()) / "tree"));
    EXPECT_EQ(Read(outside / "keep.txt"), "keep");
    Call("directory_destroy", {"alias"});
    EXPECT_EQ(Read(outside / "keep.txt"), "keep");
    Write(fs::path(Save()) / "stays.txt", "s");
    for (const char* name : {"", ".", "a/..", "/"}) Call("directory_destroy", {name});
    EXPECT_EQ(Read(fs::path(Save()) / "stays.txt"), "s");
}

// Links planted in the save area (a folder link "out", a file link "link.txt", a dangling
// "dangling.txt", all pointing outside) lead no file built-in out of it: nothing outside is read,
// written, renamed, copied, listed or deleted. Run with openat2 and with the folder-by-folder walk
// that stands in for it on older kernels.
TEST_F(FileBuiltinTest, LinksInTheSaveAreaAreNeverFollowed)
{
    using builtin_call::Num;
    using builtin_call::Str;
    const fs::path outside = root / "outside";
    const fs::path save = Save();
    Write(outside / "secret.txt", "secret");
    Write(outside / "secret.ini", "[s]\nk=secret\n");
    Write(outside / "sub" / "keep.txt", "keep");
    Write(save / "mine.txt", "mine");
    ASSERT_TRUE(WriteTestZip((save / "pack.zip").string(), {{"z.txt", "z"}, {"d/z.txt", "z"}}));
    Buffer_RegisterBuiltins();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    for (const bool openat2 : {true, false}) {
        SCOPED_TRACE(openat2 ? "openat2" : "walk");
        FileSystem_UseOpenat2(openat2);
        // A write replaces a file link with a file of the save area: the links are planted anew.
        for (const char* name : {"out", "link.txt", "dangling.txt"}) fs::remove(save / name);
        fs::create_directory_symlink(outside, save / "out");
        fs::create_symlink(outside / "secret.txt", save / "link.txt");
        fs::create_symlink(outside / "new.txt", save / "dangling.txt");
        // Reading.
        for (const char* name : {"out/secret.txt", "link.txt"}) {
            EXPECT_EQ(Num(Call("file_exists", {name})), 0.0) << name;
            EXPECT_EQ(Num(Call("file_text_open_read", {name})), -1.0) << name;
            EXPECT_EQ(Num(Call("file_bin_open", {name, 0})), -1.0) << name;
            EXPECT_EQ(Num(Call("buffer_load", {name})), -1.0) << name;
            EXPECT_EQ(Num(Call("file_copy", {name, "copy.txt"})), -1.0) << name;
        }
        Call("ini_open", {"out/secret.ini"});
        EXPECT_EQ(Str(Call("ini_read_string", {"s", "k", "none"})), "none");
        Call("ini_close", {});
        EXPECT_EQ(Num(Call("directory_exists", {"out"})), 0.0);
        EXPECT_EQ(Str(Call("file_find_first", {"out/*", 0})), "");
        Call("file_find_close", {});
        // Writing, through every way a file is made.
        for (const char* name : {"out/w.txt", "dangling.txt", "link.txt"}) {
            const double t = Num(Call("file_text_open_write", {name}));
            Call("file_text_write_string", {t, "x"});
            Call("file_text_close", {t});
            const double a = Num(Call("file_text_open_append", {name}));
            Call("file_text_write_string", {a, "x"});
            Call("file_text_close", {a});
        }
        const double b = Num(Call("file_bin_open", {"out/b.bin", 1}));
        Call("file_bin_write_byte", {b, 65});
        Call("file_bin_close", {b});
        const RValue buffer = Call("buffer_create", {4, 1, 1});
        Call("buffer_save", {buffer, "out/buffer.bin"});
        Call("buffer_delete", {buffer});
        Call("ini_open", {"out/w.ini"});
        Call("ini_write_string", {"s", "k", "v"});
        Call("ini_close", {});
        EXPECT_FALSE(write_png_file("out/shot.png", pixel, 1, 1));
        Call("zip_unzip", {"pack.zip", "out/"});
        EXPECT_EQ(Num(Call("file_copy", {"mine.txt", "out/c.txt"})), -1.0);
        EXPECT_EQ(Num(Call("directory_create", {"out/made"})), 0.0);
        // Moving and deleting.
        EXPECT_EQ(Num(Call("file_rename", {"out/secret.txt", "stolen.txt"})), 0.0);
        EXPECT_EQ(Num(Call("file_rename", {"mine.txt", "out/put.txt"})), 0.0);
        EXPECT_EQ(Num(Call("file_delete", {"out/secret.txt"})), 0.0);
        Call("directory_destroy", {"out/sub"});

        EXPECT_EQ(Read(outside / "secret.txt"), "secret");
        EXPECT_EQ(Read(outside / "sub" / "keep.txt"), "keep");
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(outside)) found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::string>{"secret.ini", "secret.txt", "sub"}));
        EXPECT_FALSE(fs::exists(save / "stolen.txt"));
        EXPECT_FALSE(fs::exists(save / "copy.txt"));
        EXPECT_EQ(Read(save / "mine.txt"), "mine");
    }
    FileSystem_UseOpenat2(true);
    // What is inside stays usable: a plain file and folder of the save area work as before.
    EXPECT_EQ(Num(Call("file_copy", {"mine.txt", "dir/copy.txt"})), 0.0);
    EXPECT_EQ(Read(save / "dir" / "copy.txt"), "mine");
    EXPECT_EQ(Num(Call("file_rename", {"dir/copy.txt", "moved.txt"})), 1.0);
    EXPECT_EQ(Num(Call("file_exists", {"moved.txt"})), 1.0);
}

// file_rename never replaces: a new name that exists (in any letter case, a folder too) answers 0
// and both files stay as they were; a free name still moves the file, the openat2 walk and the
// folder-by-folder one alike.
TEST_F(FileBuiltinTest, RenameOntoAnExistingNameKeepsBothFiles)
{
    using builtin_call::Num;
    const fs::path save = Save();
    for (bool openat2 : {true, false}) {
        FileSystem_UseOpenat2(openat2);
        Write(save / "save.dat", "new");
        Write(save / "backup.dat", "old");
        fs::create_directories(save / "dir");
        const struct { const char* to; } taken[] = {{"backup.dat"}, {"BACKUP.DAT"}, {"dir"}, {"save.dat"}};
        for (const auto& c : taken) {
            EXPECT_EQ(Num(Call("file_rename", {"save.dat", c.to})), 0.0) << c.to;
            EXPECT_EQ(Read(save / "save.dat"), "new") << c.to;
            EXPECT_EQ(Read(save / "backup.dat"), "old") << c.to;
        }
        EXPECT_TRUE(fs::is_empty(save / "dir"));
        EXPECT_EQ(Num(Call("file_rename", {"save.dat", "moved.dat"})), 1.0);
        EXPECT_EQ(Read(save / "moved.dat"), "new");
        EXPECT_FALSE(fs::exists(save / "save.dat"));
        fs::remove(save / "moved.dat");
    }
    FileSystem_UseOpenat2(true);
}

// Shutdown closes the binary files as file_bin_close does (written) and drops the text files.
TEST_F(FileBuiltinTest, ShutdownWritesBinaryFilesOnly)
{
    const double bin = builtin_call::Num(Call("file_bin_open", {"open.bin", 1}));
    Call("file_bin_write_byte", {bin, 65});
    Call("file_bin_write_byte", {bin, 66});
    const double text = builtin_call::Num(Call("file_text_open_write", {"open.txt"}));
    Call("file_text_write_string", {text, "lost"});
    FileSlots_CloseAll();
    EXPECT_EQ(Read(fs::path(Save()) / "open.bin"), "AB");
    EXPECT_FALSE(fs::exists(fs::path(Save()) / "open.txt"));
    // The ids are free again.
    EXPECT_EQ(builtin_call::Num(Call("file_bin_open", {"open.bin", 0})), bin);
    EXPECT_EQ(builtin_call::Num(Call("file_text_open_read", {"open.bin"})), text);
}

// A mask naming a root itself, or ending in a separator, lists nothing: the root's own name lives
// in the folder above it, outside both roots. A mask naming a folder inside lists that folder.
TEST_F(FileBuiltinTest, FindListsNothingForARootOrAFolderWithItsSeparator)
{
    using builtin_call::Str;
    Write(fs::path(Bundle()) / "sub" / "a.txt", "a");
    Write(fs::path(Save()) / "mine.txt", "m");
    for (const char* mask : {"", ".", "sub/..", "sub/", "./"}) {
        EXPECT_EQ(Str(Call("file_find_first", {mask, 16})), "") << mask;
        EXPECT_EQ(Str(Call("file_find_next", {})), "") << mask;
    }
    EXPECT_EQ(Str(Call("file_find_first", {"sub", 16})), "sub");
    EXPECT_EQ(Str(Call("file_find_first", {"sub/*", 0})), "a.txt");
    EXPECT_EQ(Str(Call("file_find_first", {"*.txt", 0})), "mine.txt");
    Call("file_find_close", {});
    // The empty name names no entry at all, in either root.
    EXPECT_EQ(builtin_call::Num(Call("directory_exists", {""})), 0.0);
    EXPECT_EQ(builtin_call::Num(Call("file_attributes", {"", 255})), 0.0);
    EXPECT_EQ(builtin_call::Num(Call("directory_exists", {"sub"})), 1.0);
}

}  // namespace

namespace {

// A read that finds no number leaves the position where it was (white space and line break
// included), so the rest of the line is still there to be read.
TEST_F(FileBuiltinTest, ReadRealWithoutNumberMovesNothing)
{
    using builtin_call::Num;
    using builtin_call::Str;
    struct Case {
        const char* text;
        double value;
        const char* rest;
    } const cases[] = {
        {"  x", 0, "  x"},
        {" \r\nword", 0, " \r\n"},
        {"  -3.5e1 tail", -35, " tail"},
        {"12", 12, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double t = Num(Call("file_text_open_from_string", {c.text}));
        EXPECT_EQ(Num(Call("file_text_read_real", {t})), c.value);
        EXPECT_EQ(Str(Call("file_text_readln", {t})), c.rest);
        Call("file_text_close", {t});
    }
}

}  // namespace

namespace {

// Each table hands out ids 1 to 31; the 32nd open of either kind is refused, whatever the other
// table holds, and a closed id is the next one handed out.
TEST_F(FileBuiltinTest, ThirtyOneFilesOfEachKind)
{
    using builtin_call::HasError;
    using builtin_call::Num;
    for (int i = 1; i <= 31; ++i) {
        EXPECT_EQ(Num(Call("file_bin_open", {"b" + std::to_string(i), 1})), i);
        EXPECT_EQ(Num(Call("file_text_open_write", {"t" + std::to_string(i)})), i);
    }
    EXPECT_TRUE(builtin_call::Errors().empty());
    for (const char* open : {"file_bin_open", "file_text_open_write", "file_text_open_read", "file_text_open_append",
                             "file_text_open_from_string"}) {
        builtin_call::Errors().clear();
        Call(open, {"b1", 0});
        EXPECT_TRUE(HasError("Cannot open another file (maximum exceeded).")) << open;
    }
    builtin_call::Errors().clear();
    EXPECT_EQ(Num(Call("file_text_close", {7})), 1.0);  // written
    EXPECT_EQ(Num(Call("file_text_open_from_string", {"x"})), 7);
    EXPECT_EQ(Num(Call("file_bin_close", {12})), 1.0);
    EXPECT_EQ(Num(Call("file_bin_open", {"b12", 0})), 12);
    EXPECT_TRUE(builtin_call::Errors().empty());
}

// file_text_close answers whether the close wrote the file, as file_bin_close does: 1 for a file
// open for writing, 0 for one open for reading (from a file or from a string) and for an id that is
// not open.
TEST_F(FileBuiltinTest, TextCloseAnswersWhetherItWrote)
{
    using builtin_call::Num;
    const RValue w = Call("file_text_open_write", {"t.txt"});
    EXPECT_EQ(Num(Call("file_text_close", {w})), 1.0);
    const RValue r = Call("file_text_open_read", {"t.txt"});
    EXPECT_EQ(Num(Call("file_text_close", {r})), 0.0);
    const RValue m = Call("file_text_open_from_string", {"x"});
    EXPECT_EQ(Num(Call("file_text_close", {m})), 0.0);
    EXPECT_EQ(Num(Call("file_text_close", {m})), 0.0);
    EXPECT_TRUE(builtin_call::Errors().empty());
}

// A file whose name is as long as a folder entry may be (255 bytes) is still written whole: the
// temporary file it goes through must not need a longer name.
TEST_F(FileBuiltinTest, TheLongestEntryNameIsWrittenThroughItsTemporaryFile)
{
    const std::string longName(255, 'n');
    for (const std::string& name : {longName, "sub/" + longName.substr(0, 240)}) {
        SCOPED_TRACE(name.size());
        ASSERT_TRUE(File_SaveToSaveArea(name.c_str(), "long", 4));
        EXPECT_EQ(Read(fs::path(Save()) / name), "long");
    }
    for (const auto& e : fs::recursive_directory_iterator(Save()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A name ending in a separator names a folder: no writer makes a file of it (one named "saves"
// would stand where the folder belongs and make every later write into it fail), and the folder
// can still be made and written into afterwards.
TEST_F(FileBuiltinTest, NamesEndingInASeparatorAreNeverWrittenAsFiles)
{
    using builtin_call::Num;
    Write(fs::path(Save()) / "src.txt", "src");
    for (const char* name : {"saves/", "deep\\er\\"}) {
        SCOPED_TRACE(name);
        const double bin = Num(Call("file_bin_open", {name, 1}));
        if (bin > 0) Call("file_bin_close", {bin});
        EXPECT_EQ(bin, -1.0);
        EXPECT_EQ(Num(Call("file_bin_open", {name, 2})), -1.0);
        EXPECT_EQ(Num(Call("file_text_open_write", {name})), -1.0);
        EXPECT_EQ(Num(Call("file_text_open_append", {name})), -1.0);
        EXPECT_EQ(Num(Call("file_copy", {"src.txt", name})), -1.0);
        EXPECT_FALSE(File_SaveToSaveArea(name, "x", 1));
    }
    EXPECT_FALSE(fs::exists(fs::path(Save()) / "saves"));
    EXPECT_FALSE(fs::exists(fs::path(Save()) / "deep"));
    EXPECT_EQ(Num(Call("file_copy", {"src.txt", "saves/copy.txt"})), 0.0);
    EXPECT_EQ(Read(fs::path(Save()) / "saves" / "copy.txt"), "src");
}

// A file written a byte at a time ends exactly at its last byte, whatever room its block keeps
// while it is written: the size, reads in read-write mode and the bytes that reach the disk.
TEST_F(FileBuiltinTest, WrittenFilesEndAtTheirLastByte)
{
    using builtin_call::HasError;
    using builtin_call::Num;
    Write(fs::path(Save()) / "rw.bin", "abc");
    const RValue id = Call("file_bin_open", {"rw.bin", 2});
    Call("file_bin_seek", {id, 3});
    for (int b : {'d', 'e'}) Call("file_bin_write_byte", {id, b});
    EXPECT_EQ(Num(Call("file_bin_size", {id})), 5.0);
    EXPECT_EQ(Num(Call("file_bin_position", {id})), 5.0);
    builtin_call::Errors().clear();
    EXPECT_EQ(Num(Call("file_bin_read_byte", {id})), 0.0);
    EXPECT_TRUE(HasError("Error reading byte."));
    Call("file_bin_seek", {id, 4});
    EXPECT_EQ(Num(Call("file_bin_read_byte", {id})), double('e'));
    EXPECT_EQ(Num(Call("file_bin_close", {id})), 1.0);
    EXPECT_EQ(Read(fs::path(Save()) / "rw.bin"), "abcde");

    const RValue big = Call("file_bin_open", {"big.bin", 1});
    for (int i = 0; i < 1000; ++i) Call("file_bin_write_byte", {big, i});
    EXPECT_EQ(Num(Call("file_bin_size", {big})), 1000.0);
    Call("file_bin_close", {big});
    const std::string bytes = Read(fs::path(Save()) / "big.bin");
    ASSERT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(uint8_t(bytes[999]), 999 & 0xFF);

    const RValue text = Call("file_text_open_write", {"lines.txt"});
    for (int i = 0; i < 100; ++i) {
        Call("file_text_write_string", {text, "line"});
        Call("file_text_writeln", {text});
    }
    Call("file_text_close", {text});
    EXPECT_EQ(Read(fs::path(Save()) / "lines.txt").size(), 600u);
}

}  // namespace
