// The gamepad built-ins as scripts call them: registration order, the range errors, the defaults
// of devices out of range, texts of slots without a GUID or mapping, the once-per-run warning,
// the database built-ins and a virtual pad read through the built-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GamepadFixture.h"
#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/code/Code_Function.h"
#include "runner/file/FileResolve.h"

namespace {

using namespace builtin_call;

class GamepadBuiltinTest : public padtest::PadFixture {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        padtest::PadFixture::SetUp();
        Gamepad_RegisterBuiltins();  // also builds the database from SDL's list
    }
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(GamepadBuiltinTest, RegisteredInOrder)
{
    const char* const names[] = {
        "gamepad_is_supported", "gamepad_get_device_count", "gamepad_is_connected", "gamepad_get_description",
        "gamepad_get_button_threshold", "gamepad_set_button_threshold", "gamepad_get_axis_deadzone",
        "gamepad_set_axis_deadzone", "gamepad_button_count", "gamepad_button_check", "gamepad_button_check_pressed",
        "gamepad_button_check_released", "gamepad_button_value", "gamepad_axis_count", "gamepad_axis_value",
        "gamepad_hat_value", "gamepad_hat_count", "gamepad_remove_mapping", "gamepad_test_mapping",
        "gamepad_get_mapping", "gamepad_get_guid", "gamepad_set_vibration", "gamepad_enumerate",
        "gamepad_add_hardware_mapping_from_string", "gamepad_add_hardware_mapping_from_file",
        "gamepad_get_hardware_mappings", "gamepad_set_color", "gamepad_set_colour", "gamepad_set_option",
        "gamepad_get_option"};
    int32_t first = -1;
    ASSERT_TRUE(Code_Function_Find(names[0], &first));
    for (int32_t i = 0; i < 30; ++i) {
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(names[i], &index)) << names[i];
        EXPECT_EQ(index, first + i) << names[i];
    }
    EXPECT_EQ(Num(Call("gamepad_is_supported", {})), 1.0);
    EXPECT_EQ(Num(Call("gamepad_get_device_count", {})), 12.0);
}

TEST_F(GamepadBuiltinTest, RangeErrorsAfterTheDeviceCheck)
{
    ErrorRecorder errors;
    struct Case {
        const char* setter;
        double value;
        bool accepted;
    };
    const Case cases[] = {
        {"gamepad_set_axis_deadzone", 1.0, true},    {"gamepad_set_axis_deadzone", 0.0, true},
        {"gamepad_set_axis_deadzone", 0.5, true},    {"gamepad_set_axis_deadzone", 1.01, false},
        {"gamepad_set_axis_deadzone", -0.01, false}, {"gamepad_set_button_threshold", 1.0, true},
        {"gamepad_set_button_threshold", 0.0, true}, {"gamepad_set_button_threshold", 1.5, false},
    };
    for (const Case& c : cases) {
        Errors().clear();
        const bool deadZone = std::string(c.setter) == "gamepad_set_axis_deadzone";
        const char* getter = deadZone ? "gamepad_get_axis_deadzone" : "gamepad_get_button_threshold";
        const double before = Num(Call(getter, {2}));
        Call(c.setter, {2, c.value});
        const char* message = deadZone ? "Axis dead zone is outside the accepted range"
                                       : "Button threshold is outside the accepted range";
        EXPECT_EQ(HasError(message), !c.accepted) << c.setter << " " << c.value;
        EXPECT_FLOAT_EQ(float(Num(Call(getter, {2}))), float(c.accepted ? c.value : before)) << c.setter << " " << c.value;
    }
    // A device out of range with a bad value: no error.
    Errors().clear();
    Call("gamepad_set_axis_deadzone", {99, 5.0});
    Call("gamepad_set_button_threshold", {-1, 5.0});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GamepadBuiltinTest, DevicesOutOfRangeGiveDefaults)
{
    CConsoleCapture out;
    for (int slot : {-1, 12, 99}) {
        EXPECT_EQ(Num(Call("gamepad_is_connected", {slot})), 0.0);
        EXPECT_EQ(Str(Call("gamepad_get_description", {slot})), "");
        EXPECT_EQ(Str(Call("gamepad_get_guid", {slot})), "device index out of range");
        EXPECT_EQ(Str(Call("gamepad_get_mapping", {slot})), "device index out of range");
        EXPECT_EQ(Num(Call("gamepad_get_button_threshold", {slot})), 0.0);
        EXPECT_EQ(Num(Call("gamepad_get_axis_deadzone", {slot})), 0.0);
        EXPECT_EQ(Num(Call("gamepad_button_count", {slot})), 0.0);
        EXPECT_EQ(Num(Call("gamepad_button_check", {slot, 32769})), 0.0);
        EXPECT_EQ(Num(Call("gamepad_axis_value", {slot, 32785})), 0.0);
        EXPECT_EQ(Num(Call("gamepad_hat_value", {slot, 0})), 0.0);
        EXPECT_EQ(Num(Call("gamepad_set_option", {slot, "x", 1})), 0.0);
        RValue opt = Call("gamepad_get_option", {slot, "x"});
        EXPECT_EQ(RValue_Kind(&opt), VALUE_UNDEFINED);
    }
    EXPECT_FALSE(out.Has("option"));  // silently
    // A slot that exists but has neither GUID nor mapping.
    EXPECT_EQ(Str(Call("gamepad_get_guid", {0})), "none");
    EXPECT_EQ(Str(Call("gamepad_get_mapping", {0})), "no mapping");
    EXPECT_EQ(Num(Call("gamepad_get_button_threshold", {0})), 0.5);
}

TEST_F(GamepadBuiltinTest, OptionsAreNeverDefined)
{
    CConsoleCapture out;
    EXPECT_EQ(Num(Call("gamepad_set_option", {3, "Rumble", 1})), 0.0);
    EXPECT_TRUE(out.Has("Failed to set option 'Rumble' for gamepad 3.\n"));
    RValue opt = Call("gamepad_get_option", {5, "led"});
    EXPECT_EQ(RValue_Kind(&opt), VALUE_UNDEFINED);
    EXPECT_TRUE(out.Has("Could not get option 'led' for gamepad 5.\n"));
    // A value of any kind is offered to the slot, which has no option to take it: no script error.
    ErrorRecorder errors;
    RValue nothing;
    RValue_SetUndefined(&nothing);
    EXPECT_EQ(Num(Call("gamepad_set_option", {1, "light", "red"})), 0.0);
    EXPECT_EQ(Num(Call("gamepad_set_option", {1, "light", nothing})), 0.0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_EQ(Count(out.Get(), "Failed to set option 'light' for gamepad 1.\n"), 2u);
}

TEST_F(GamepadBuiltinTest, NotFoundLinePrintedOncePerRun)
{
    Gamepad_Shutdown();  // the device layer is gone: pads cannot be read
    Gamepad_Init(false);
    Gamepad_Shutdown();
    ASSERT_FALSE(Gamepad_IsSupported());
    CConsoleCapture out;
    Call("gamepad_button_check", {0, 32769});
    Call("gamepad_button_check", {0, 32769});
    Call("gamepad_axis_value", {0, 32785});
    EXPECT_EQ(Count(out.Get(), "not found. Gamepad support disabled"), 1u) << out.Get();
    // The next game in this process registers the built-ins again and is told once more.
    Code_Function_Free();
    Gamepad_RegisterBuiltins();
    Gamepad_Shutdown();  // registration starts the device layer
    Call("gamepad_button_check", {0, 32769});
    Call("gamepad_button_check", {0, 32769});
    EXPECT_EQ(Count(out.Get(), "not found. Gamepad support disabled"), 2u) << out.Get();
    Gamepad_Init(false);
}

TEST_F(GamepadBuiltinTest, DatabaseBuiltInsNewestFirst)
{
    const std::string builtin = Str(Call("gamepad_get_hardware_mappings", {}));
    // SDL's own list, as this platform's lines.
    EXPECT_GT(Count(builtin, "\n"), 50u);
    EXPECT_GT(Count(builtin, ",platform:linux,"), 50u);

    Call("gamepad_add_hardware_mapping_from_string", {"03000000aaaa0000bbbb000000000000,Added pad,b:b1,a:b0,"});
    const std::string after = Str(Call("gamepad_get_hardware_mappings", {}));
    EXPECT_EQ(after.substr(0, after.find('\n')), "03000000aaaa0000bbbb000000000000,Added pad,platform:linux,a:b0,b:b1,");
    EXPECT_EQ(after.size(), builtin.size() + after.find('\n') + 1);

    CConsoleCapture out;
    Call("gamepad_add_hardware_mapping_from_string", {"no commas"});
    EXPECT_TRUE(out.Has("Unable to parse mapping string - no commas\n"));
    EXPECT_EQ(Num(Call("gamepad_add_hardware_mapping_from_file", {"no_such_file.txt"})), 0.0);
}

// A game started by game_change registers the built-ins again in the same process: its database is
// the built-in list once more, without the lines the last game added, and with its own mapping file
// and the environment's line; a pad still open keeps a mapping of the new database.
TEST_F(GamepadBuiltinTest, ANewRunStartsAFreshDatabaseWithItsOwnStartupLines)
{
    namespace fs = std::filesystem;
    const std::string builtin = Str(Call("gamepad_get_hardware_mappings", {}));
    const int32_t raw = HostPad_AttachVirtual(false, 2, 4, 0, 0x1234, 0x0077, "Raw pad");
    Frame();
    const std::string guid = Str(Call("gamepad_get_guid", {4}));
    ASSERT_EQ(guid.size(), 32u);
    Call("gamepad_add_hardware_mapping_from_string", {guid + ",First game's line,a:b0,"});
    // The pad takes the added line as it binds again.
    HostPad_DetachVirtual(raw);
    Frame();
    const int32_t again = HostPad_AttachVirtual(false, 2, 4, 0, 0x1234, 0x0077, "Raw pad");
    Frame();
    ASSERT_EQ(Str(Call("gamepad_get_mapping", {4})), guid + ",First game's line,platform:linux,a:b0,");

    const fs::path root = fs::path(KZ_TEST_BINARY_DIR) / "gamepad_second_run";
    fs::remove_all(root);
    fs::create_directories(root / "save");
    fs::create_directories(root / "bundle");
    std::ofstream(root / "bundle" / "gamecontrollerdb.txt") << guid << ",Second game's file,a:b2,platform:linux,\n";
    File_SetRoots((root / "bundle").string().c_str(), (root / "save").string().c_str());
    setenv("SDL_GAMECONTROLLERCONFIG", "e,From the environment,a:b3,platform:linux,", 1);
    Code_Function_Free();
    Gamepad_RegisterBuiltins();
    const std::string second = Str(Call("gamepad_get_hardware_mappings", {}));
    EXPECT_EQ(second.size(), builtin.size());  // the lists are long: their sizes tell more than a dump
    EXPECT_TRUE(second == builtin);
    // The open pad's mapping is the built-in list's for its GUID (it has none there).
    EXPECT_EQ(Str(Call("gamepad_get_mapping", {4})), "no mapping");
    HostPad_DetachVirtual(again);
    Gamepad_Shutdown();
    Gamepad_Init(false);
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    File_SetRoots(nullptr, nullptr);
    const std::string read = "e,From the environment,platform:linux,a:b3,\n" + guid +
                             ",Second game's file,platform:linux,a:b2,\n";
    const std::string withStartup = Str(Call("gamepad_get_hardware_mappings", {}));
    EXPECT_EQ(withStartup.substr(0, read.size()), read);
    EXPECT_TRUE(withStartup == read + builtin);
    // The device layer started afresh: a pad of that model binds to the new file's line.
    const int32_t third = HostPad_AttachVirtual(false, 2, 4, 0, 0x1234, 0x0077, "Raw pad");
    Frame();
    EXPECT_EQ(Str(Call("gamepad_get_mapping", {4})), guid + ",Second game's file,platform:linux,a:b2,");
    HostPad_DetachVirtual(third);
    fs::remove_all(root);
}

TEST_F(GamepadBuiltinTest, VirtualPadsThroughTheBuiltIns)
{
    const int32_t standard = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Standard");
    const int32_t raw = HostPad_AttachVirtual(false, 2, 4, 1, 0x1234, 0x0042, "Raw pad");
    Frame();
    EXPECT_EQ(Num(Call("gamepad_is_connected", {0})), 1.0);
    EXPECT_EQ(Num(Call("gamepad_is_connected", {4})), 1.0);
    EXPECT_EQ(Num(Call("gamepad_is_connected", {1})), 0.0);
    EXPECT_EQ(Num(Call("gamepad_button_count", {4})), 4.0);
    EXPECT_EQ(Num(Call("gamepad_hat_count", {4})), 1.0);
    EXPECT_EQ(Num(Call("gamepad_axis_count", {0})), 4.0);

    HostPad_SetVirtualButton(standard, 0, true);  // A
    HostPad_SetVirtualAxis(standard, 0, 16384);   // left stick half right
    HostPad_SetVirtualHat(raw, 0, 8);
    Frame();
    EXPECT_EQ(Num(Call("gamepad_button_check", {0, 32769})), 1.0);
    EXPECT_EQ(Num(Call("gamepad_button_check_pressed", {0, 32769})), 1.0);
    EXPECT_EQ(Num(Call("gamepad_button_check", {0, 32770})), 0.0);
    // The yes-or-no queries answer real numbers; only gamepad_set_option answers a bool.
    const RValue answers[] = {Call("gamepad_is_supported", {}), Call("gamepad_is_connected", {0}),
                              Call("gamepad_button_check", {0, 32769}), Call("gamepad_button_check_pressed", {0, 32769}),
                              Call("gamepad_button_check_released", {0, 32769})};
    for (const RValue& v : answers) EXPECT_EQ(RValue_Kind(&v), VALUE_REAL) << &v - answers;
    EXPECT_NEAR(Num(Call("gamepad_axis_value", {0, 32785})), 0.5, 1e-4);
    Call("gamepad_set_axis_deadzone", {0, 0.5});
    EXPECT_NEAR(Num(Call("gamepad_axis_value", {0, 32785})), 0.0, 1e-4);  // 0.50002 is just past 0.5
    EXPECT_EQ(Num(Call("gamepad_hat_value", {4, 0})), 8.0);

    // The raw pad in the mapped layout.
    const std::string guid = Str(Call("gamepad_get_guid", {4}));
    ASSERT_EQ(guid.size(), 32u);
    const std::string line = guid + ",Mapped,platform:linux,a:b3,dpleft:h0.8,";
    Call("gamepad_test_mapping", {4, line});
    EXPECT_EQ(Str(Call("gamepad_get_mapping", {4})), line);
    HostPad_SetVirtualButton(raw, 3, true);
    Frame();
    EXPECT_EQ(Num(Call("gamepad_button_check", {4, 32769})), 1.0);
    EXPECT_EQ(Num(Call("gamepad_button_check", {4, 32783})), 1.0);  // d-pad left from the hat
    EXPECT_EQ(Num(Call("gamepad_button_count", {4})), 28.0 + 3.0);
    Call("gamepad_remove_mapping", {4});
    EXPECT_EQ(Str(Call("gamepad_get_mapping", {4})), "no mapping");
    Frame();
    EXPECT_EQ(Num(Call("gamepad_button_count", {4})), 4.0);

    Call("gamepad_set_vibration", {0, 0.25, 2.0});
    EXPECT_FLOAT_EQ(Gamepad_Get(0)->LeftMotor(), 0.25f);
    EXPECT_FLOAT_EQ(Gamepad_Get(0)->RightMotor(), 1.0f);
    Frame();  // the motors are driven (a virtual pad has none: nothing fails)

    HostPad_DetachVirtual(standard);
    HostPad_DetachVirtual(raw);
}

}  // namespace
