// The system built-ins without a family of their own, and the stubs that stand for other
// platforms' services, called by name as scripts call them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/code/Code_Function.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Platform.h"
#include "runner/function/Function_Stubs.h"
#include "runner/function/Function_VertexBuffer.h"
#include "runner/io/IO_State.h"
#include "runner/io/IO_VirtualKey.h"
#include "runner/room/Room_View.h"

namespace fs = std::filesystem;
using namespace builtin_call;

namespace {

// Runs built-ins through the name registry, as a script call would, and checks the returned value,
// the recorded errors, the console text and the GUI, key and device state they leave behind. Each
// test begins with an emptied registry holding two tables; a test that needs rows from another
// table registers it in its own body. Recorded errors pile up within a test, so the list must be
// cleared between failures that are expected, or a later check could pass on an earlier message.
// GUI settings and virtual keys are reset by the fixture, while pointer state and release mode are
// put back by the tests that change them.
class PlatformBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration appends rows, so without emptying the registry first, each further test
        // would add the same names again.
        Code_Function_Free();
        Platform_RegisterBuiltins();
        TileNotification_RegisterBuiltins();
        VirtualKey_Init();
        // The settings outlive a test; a fresh value drops scales and widths such as the 7 and 300
        // written below.
        GUI_Settings() = GuiSettings{};
    }
    void TearDown() override { VirtualKey_Shutdown(); }
    ErrorRecorder errors;
};

TEST_F(PlatformBuiltins, VirtualKeyHandlesStartAtOneHiddenAndRunOut)
{
    // Handles are the slot number plus one: handle 1 is the key read back from slot 0.
    EXPECT_EQ(Num(Call("virtual_key_add", {10, 20, 30, 40, 65})), 1);
    const VirtualKey* k = VirtualKey_Get(0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->flags & kVirtualKeyVisible, 0) << "a new key is hidden until shown";
    Call("virtual_key_show", {1});
    EXPECT_NE(VirtualKey_Get(0)->flags & kVirtualKeyVisible, 0);
    // Starts at 1 because slot 0 is already taken, so the loop fills exactly the slots that are
    // left.
    for (int i = 1; i < kVirtualKeySlots; ++i) Call("virtual_key_add", {0, 0, 1, 1, 65});
    EXPECT_EQ(Num(Call("virtual_key_add", {0, 0, 1, 1, 65})), -1) << "the table is full";
    EXPECT_TRUE(Errors().empty());
    // The nearest handles outside the valid range of 1 to kVirtualKeySlots, one on each side.
    for (double bad : {0.0, double(kVirtualKeySlots + 1)}) {
        Errors().clear();
        Call("virtual_key_delete", {bad});
        EXPECT_TRUE(HasError("Illegal virtual key handle")) << bad;
    }
}

TEST_F(PlatformBuiltins, GuiSizeAndMaximiseRules)
{
    Call("display_set_gui_size", {640, 360});
    EXPECT_EQ(Num(Call("display_get_gui_width", {})), 640);
    EXPECT_EQ(Num(Call("display_get_gui_height", {})), 360);
    EXPECT_FALSE(GUI_Settings().maximise);

    // A scale left out becomes 1. The value -1 stands for 1 only when both scales are -1: {-1, -1}
    // gives 1 and 1, but {-1, 2} keeps -1 for x.
    struct Case {
        std::vector<double> args;
        float xscale, yscale;
    } cases[] = {{{-1, -1}, 1, 1}, {{-1, 2}, -1, 2}, {{3}, 3, 1}, {{}, 1, 1}};
    for (const Case& c : cases) {
        // No case expects 7, so a scale the routine failed to write shows up as a mismatch.
        GUI_Settings().xscale = GUI_Settings().yscale = 7;
        std::vector<RValue> a;
        for (double d : c.args) {
            RValue v;
            RValue_SetReal(&v, d);
            a.push_back(v);
        }
        RValue r;
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find("display_set_gui_maximise", &index));
        // The number of arguments varies by case, so the routine is called from its table row with
        // an explicit count, which is 0 for the last case.
        g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(a.size()), a.data());
        EXPECT_TRUE(GUI_Settings().maximise);
        // A width of -1 means no size is set; maximising discards the 640 given earlier.
        EXPECT_EQ(GUI_Settings().width, -1);
        EXPECT_EQ(GUI_Settings().xscale, c.xscale) << c.args.size();
        EXPECT_EQ(GUI_Settings().yscale, c.yscale) << c.args.size();
    }
    // A set size with a zero scale divides by 1; the other spelling is the same routine.
    GUI_Settings().width = 300;
    GUI_Settings().xscale = 0;
    EXPECT_EQ(Num(Call("display_get_gui_width", {})), 300);
    // The reported width is the set width divided by the scale: 300 / 2 = 150.
    GUI_Settings().xscale = 2;
    EXPECT_EQ(Num(Call("display_get_gui_width", {})), 150);
    int32_t a = -1, b = -2;
    ASSERT_TRUE(Code_Function_Find("display_set_gui_maximise", &a));
    ASSERT_TRUE(Code_Function_Find("display_set_gui_maximize", &b));
    EXPECT_EQ(g_BuiltinFunctions[a].routine, g_BuiltinFunctions[b].routine);
}

// A GUI half the window's size with an offset: window pixel (3, 5) lands on (1.75, 2.75), which
// reads back rounded down; a device outside 0..9 answers nothing.
TEST_F(PlatformBuiltins, PointerInGuiSpaceIsRoundedDownAndNeedsAKnownDevice)
{
    IO_SetGuiMatrixSource([](IOGuiMatrix* m) {
        m->m00 = m->m11 = 0.5f;
        m->m30 = 0.25f;
        m->m31 = 0.25f;
    });
    IO_SetDeviceState(0, 3, 5, 0, 0);
    EXPECT_EQ(Num(Call("device_mouse_x_to_gui", {0})), 1);
    EXPECT_EQ(Num(Call("device_mouse_y_to_gui", {0})), 2);
    // -3 * 0.5 + 0.25 is -1.25, which rounds down to -2; cutting off the fraction would give -1.
    IO_SetDeviceState(0, -3, -5, 0, 0);
    EXPECT_EQ(Num(Call("device_mouse_x_to_gui", {0})), -2) << "down, not towards zero";
    for (double device : {-1.0, 10.0}) {
        const RValue x = Call("device_mouse_x_to_gui", {device}), y = Call("device_mouse_y_to_gui", {device});
        EXPECT_EQ(RValue_Kind(&x), VALUE_UNDEFINED) << device;
        EXPECT_EQ(RValue_Kind(&y), VALUE_UNDEFINED) << device;
    }
    // Device state and matrix source are shared by the whole process, so both are put back for
    // later tests.
    IO_SetDeviceState(0, 0, 0, 0, 0);
    IO_SetGuiMatrixSource(nullptr);
}

TEST_F(PlatformBuiltins, DigestsOfTextInBothEncodings)
{
    // Expected digests computed by a separate tool over the UTF-8 and UTF-16LE bytes.
    const char* text = "h\xC3\xA9llo \xE2\x82\xAC";  // "héllo €"
    // The text takes 10 bytes in UTF-8, with characters of one, two and three bytes, but 14 in
    // UTF-16, so the two encodings cannot share a digest.
    EXPECT_EQ(Str(Call("md5_string_utf8", {text})), "6a1950b864488746748ba6312d3ce712");
    EXPECT_EQ(Str(Call("md5_string_unicode", {text})), "7ccd190cae24b8ea46e88574a709e583");
    EXPECT_EQ(Str(Call("sha1_string_utf8", {text})), "144bed3790b0177516d8ea116d60f267a163fe62");
    EXPECT_EQ(Str(Call("sha1_string_unicode", {text})), "78c4b3aed5032c41b22e18124e16d440a8793c8f");
    // Above U+FFFF: the low 16 bits, then the code point shifted right by 16 (00 F6 01 00).
    EXPECT_EQ(Str(Call("md5_string_unicode", {"\xF0\x9F\x98\x80"})), "3a027bf5e5541e10f98dc576cc42b991");
    EXPECT_EQ(Str(Call("md5_string_utf8", {""})), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(PlatformBuiltins, FileDigestsLookInTheSaveAreaThenTheBundle)
{
    const fs::path root = fs::path(KZ_TEST_BINARY_DIR) / "platform_digest";
    // Files from an earlier run must go: an old save/a.txt would hide the bundle's copy in the
    // first checks.
    fs::remove_all(root);
    fs::create_directories(root / "save");
    fs::create_directories(root / "bundle");
    File_SetRoots((root / "bundle").c_str(), (root / "save").c_str());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // digest reads it.
    std::ofstream(root / "bundle" / "a.txt") << "abc";
    EXPECT_EQ(Str(Call("md5_file", {"a.txt"})), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Str(Call("sha1_file", {"a.txt"})), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Its content differs from the bundle's "abc", so the changed digest shows which copy was
    // read.
    std::ofstream(root / "save" / "a.txt") << "";  // the save area's copy wins
    EXPECT_EQ(Str(Call("md5_file", {"a.txt"})), "d41d8cd98f00b204e9800998ecf8427e");
    const RValue missing = Call("md5_file", {"missing.txt"});
    // The kind is checked apart from the text, so that an undefined result cannot pass for an
    // empty string.
    EXPECT_EQ(RValue_Kind(&missing), uint32_t(VALUE_STRING));
    EXPECT_EQ(Str(missing), "");
    EXPECT_EQ(Str(Call("sha1_file", {"missing.txt"})), "");
}

TEST_F(PlatformBuiltins, Base64)
{
    // The lengths cover each padding case: one byte left over gives two equals signs, two give
    // one, and a multiple of three gives none. The 11 bytes of "hello world" leave two over.
    struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"hello world", "aGVsbG8gd29ybGQ="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Str(Call("base64_encode", {c.plain})), c.encoded);
        EXPECT_EQ(Str(Call("base64_decode", {c.encoded})), c.plain);
    }
    EXPECT_EQ(Str(Call("base64_decode", {"YQBi"})), "a") << "the bytes a 0 b stop at the zero";
    // "YW" carries 12 bits: one whole byte, "a", and four spare bits that are dropped.
    EXPECT_EQ(Str(Call("base64_decode", {"YW*Jj"})), "a") << "stops at a character outside the alphabet";
}

TEST_F(PlatformBuiltins, CloudAndAnalyticsArgumentRules)
{
    Call("cloud_string_save", {5, "description"});
    EXPECT_TRUE(Errors().empty()) << "a number and a string pass";
    Call("cloud_string_save", {5, 6});
    EXPECT_TRUE(HasError("Illegal argument type"));
    Errors().clear();
    Call("cloud_string_save", {"only one"});
    EXPECT_TRUE(HasError("Illegal argument count"));
    Errors().clear();
    CConsoleCapture console;
    // A file that cannot be opened is reported on the console and answered with 0, without raising
    // a script error.
    EXPECT_EQ(Num(Call("cloud_file_save", {"no_such_file.sav", "d"})), 0);
    EXPECT_TRUE(console.Has("ERROR!!! :: Failed to open file:"));
    EXPECT_TRUE(Errors().empty());

    // After the event name, arguments are read as name and value pairs; "odd" has no partner.
    Call("analytics_event_ext", {"level", "score", 10.0, "odd"});
    EXPECT_TRUE(Errors().empty()) << "a trailing odd argument is ignored";
    // The same 10 that passed as a real is refused as an int32: the pair check looks at the kind,
    // not just the numeric value.
    RValue int32Value;
    RValue_SetUndefined(&int32Value);
    int32Value.v32 = 10;
    int32Value.kind = VALUE_INT32;
    Call("analytics_event_ext", {"level", "score", int32Value});
    EXPECT_TRUE(HasError("malformed analytics parameter must be string, number pair"));
}

TEST_F(PlatformBuiltins, ClipboardRoundTrip)
{
    Misc_RegisterBuiltins();  // the clipboard rows live in the miscellaneous table
    Call("clipboard_set_text", {"caf\xC3\xA9"});
    EXPECT_EQ(Num(Call("clipboard_has_text", {})), 1);
    EXPECT_EQ(Str(Call("clipboard_get_text", {})), "caf\xC3\xA9");
    Call("clipboard_set_text", {""});
    EXPECT_EQ(Num(Call("clipboard_has_text", {})), 0);
}

TEST_F(PlatformBuiltins, StubsAnswerTheirValueWithAnyArguments)
{
    struct {
        const char* name;
        double value;
    } cases[] = {{"xboxone_get_user_count", -1}, {"psn_account_id_for_pad", -1}, {"switch_mask_profanity", -1},
                 {"achievement_available", 0},   {"winphone_tile_title", 0},     {"extension_stubfunc_real", 0},
                 {"push_local_notification", 0}, {"uwp_check_privilege", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Num(Call(c.name, {})), c.value) << c.name;
        EXPECT_EQ(Num(Call(c.name, {1, "two", 3.5})), c.value) << c.name;
    }
    const RValue s = Call("extension_stubfunc_string", {1, 2});
    EXPECT_EQ(RValue_Kind(&s), uint32_t(VALUE_STRING));
    EXPECT_EQ(Str(s), "");
    EXPECT_TRUE(Errors().empty());

    CConsoleCapture console;
    EXPECT_EQ(Num(Call("win8_livetile_tile_clear", {})), 0);
    EXPECT_EQ(Num(Call("win8_livetile_tile_clear", {"x"})), 0);
    EXPECT_EQ(Num(Call("uwp_appbar_enable", {})), 0);
    const std::string& out = console.Get();
    const std::string w8 = "Windows8 functionality not supported\n";
    size_t n = 0;
    // Each search resumes one past the last hit, so n counts every occurrence; two calls must
    // print two lines, not one notice for the whole run.
    for (size_t at = out.find(w8); at != std::string::npos; at = out.find(w8, at + 1)) ++n;
    EXPECT_EQ(n, 2u) << "one line per call";
    EXPECT_TRUE(console.Has("Windows UWP functionality not supported\n"));
}

// The release-mode switch: a flag of at least 0.5 swaps in the unchecked vertex writers, anything
// else (NaN included) keeps or restores the checked ones.
TEST_F(PlatformBuiltins, ReleaseModeNeedsAFlagOfAtLeastAHalf)
{
    VertexBuffer_RegisterBuiltins();
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("vertex_position", &index));
    // Taken before any switch, as the reference for the checked writer. The index stays usable
    // because switching replaces the routine inside the same row.
    const BuiltinRoutine checked = g_BuiltinFunctions[index].routine;
    // The order matters: 0.49 and NaN each follow a case that switched release mode on, so they
    // prove the checked writer is restored, while -1 proves it is kept.
    const struct {
        double flag;
        bool release;
    } cases[] = {{1, true}, {0.49, false}, {0.5, true}, {std::nan(""), false}, {-1, false}};
    for (const auto& c : cases) {
        Call("vxl_release_mode", {c.flag});
        EXPECT_EQ(g_BuiltinFunctions[index].routine != checked, c.release) << c.flag;
    }
    // The mode is global, so it is switched off here whichever case came last.
    VertexBuffer_SetReleaseMode(false);
}

}  // namespace
