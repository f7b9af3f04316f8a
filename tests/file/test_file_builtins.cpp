// The file built-ins where the golden games cannot reach: directory_destroy never leaves the save
// area through a link, and shutdown writes the binary files still open (text files are dropped).
#include <unistd.h>

#include "common/BuiltinCall.h"
#include "file/FileFixture.h"
#include "runner/file/FileSlots.h"
#include "runner/function/BuiltinTables.h"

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

}  // namespace
