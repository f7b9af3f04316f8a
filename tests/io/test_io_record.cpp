// The input recorder, the command-line frame block and the input built-ins.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/AsyncMaps.h"
#include "common/BuiltinCall.h"
#include "runner/code/Code_Function.h"
#include "host/dialog/Dialog.h"
#include "runner/function/Function_Input.h"
#include "runner/function/Function_Platform.h"
#include "runner/function/Function_Window.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_Input.h"
#include "runner/io/IO_Record.h"
#include "runner/io/IO_State.h"
#include "runner/platform/Random.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/variable/Variable_Instance.h"

namespace {

void RecordFrame()
{
    IO_CopyContactsForFrame();
    IO_Update();
}

struct IORecordTest : ::testing::Test {
    void SetUp() override
    {
        IO_SetCommandLineFile(nullptr, false);
        InputRecorder_Reset();
        IO_Init();
        RecordFrame();
    }
    void TearDown() override
    {
        InputRecorder_Reset();
        IO_SetCommandLineFile(nullptr, false);
        IO_Shutdown();
    }
};

// What one frame showed: a digest of the state a recording with all flags carries.
std::string Snapshot()
{
    std::string s;
    for (int32_t k = 0; k < 256; ++k)
        if (IO_KeyDown(k) || IO_KeyPressed(k) || IO_KeyReleased(k))
            s += "k" + std::to_string(k) + std::to_string(IO_KeyDown(k)) + std::to_string(IO_KeyPressed(k)) +
                 std::to_string(IO_KeyReleased(k));
    for (int32_t d = 0; d < kIODevices; ++d)
        for (int32_t b = 1; b <= 5; ++b)
            if (IO_ButtonDown(b, d) || IO_ButtonPressed(b, d) || IO_ButtonReleased(b, d))
                s += "b" + std::to_string(d) + std::to_string(b) + std::to_string(IO_ButtonDown(b, d)) +
                     std::to_string(IO_ButtonPressed(b, d)) + std::to_string(IO_ButtonReleased(b, d));
    s += "x" + std::to_string(IO_GetDeviceRawX(0)) + "y" + std::to_string(IO_GetDeviceRawY(0));
    s += "s" + IO_GetInputString() + "l" + std::to_string(IO_GetLastKey()) + "c" + std::to_string(IO_GetLastChar());
    return s;
}

// A scripted play: keys, typed text and clicks spread over the frames.
void Inject(int frame)
{
    if (frame % 7 == 0) IO_OnKeyDown(37 + frame % 4);
    if (frame % 7 == 3) IO_OnKeyUp(37 + (frame - 3) % 4);
    if (frame % 5 == 0) {
        IO_OnChar('a' + frame % 26);
        IO_OnChar('A' + frame % 26);  // two characters in one frame
    }
    if (frame % 9 == 8) IO_OnChar(8);  // backspace: the string gets shorter
    if (frame % 11 == 0) IO_OnMouseDown(1, frame, 2 * frame);
    if (frame % 11 == 4) IO_OnMouseUp(1, frame, 2 * frame);
    IO_OnMouseMove(frame, 2 * frame);
}

TEST_F(IORecordTest, RecordedPlayReplaysTheSameInputAndRandomNumbers)
{
    Random_SetSeed(1234);
    InputRecorder_StartRecording(kInputRecordDevice0 | kInputRecordKeyboard);
    std::vector<std::string> seen;
    std::vector<uint32_t> draws;
    for (int f = 0; f < 100; ++f) {
        Inject(f);
        RecordFrame();
        seen.push_back(Snapshot());
        draws.push_back(Random_Next());
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(InputRecorder_Compress(&file));
    InputRecorder_Reset();
    Random_SetSeed(999);  // the replay must restore the generator itself

    IO_Init();
    ASSERT_TRUE(InputRecorder_LoadBytes(file.data(), file.size()));
    EXPECT_EQ(InputRecorder_LastMessage(), "Found input playback of 100 frames \n");
    InputRecorder_StartPlayback();
    for (int f = 0; f < 100; ++f) {
        RecordFrame();  // no live input at all
        ASSERT_EQ(Snapshot(), seen[size_t(f)]) << "frame " << f;
        ASSERT_EQ(Random_Next(), draws[size_t(f)]) << "frame " << f;
    }
    EXPECT_TRUE(InputRecorder_IsPlaying());
    // The end: one system event telling the game that the replay stopped.
    static std::vector<std::pair<int32_t, std::map<std::string, std::string>>> events;
    events.clear();
    AsyncCompletion_Clear();  // what earlier playbacks left queued
    AsyncCompletion_SetDispatch([](int32_t subtype) { events.push_back({subtype, async_maps::Contents(g_AsyncLoadMap)}); });
    RecordFrame();
    EXPECT_FALSE(InputRecorder_IsPlaying());
    EXPECT_EQ(InputRecorder_LastMessage().rfind("Ending playback as we have reached the end of the buffer", 0), 0u);
    RecordFrame();
    Async_Poll();
    AsyncCompletion_SetDispatch(nullptr);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 75);
    EXPECT_EQ(events[0].second, (std::map<std::string, std::string>{{"type", "ReplayPlaybackStopped"}}));
}

TEST_F(IORecordTest, FlagsChooseWhatAFrameHolds)
{
    struct Case {
        int32_t flags;
        bool keys, device0, device3;
    };
    const Case cases[] = {{4, true, false, false}, {1, false, true, false}, {3, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        InputRecorder_Reset();
        IO_Init();
        InputRecorder_StartRecording(c.flags);
        IO_OnKeyDown('K');
        IO_OnMouseDown(1, 50, 60);  // the mouse takes contact 0, the fingers contacts 1 to 3
        IO_OnPointerDown(11, 1, 1);
        IO_OnPointerDown(12, 2, 2);
        IO_OnPointerDown(13, 3, 3);
        RecordFrame();
        RecordFrame();
        std::vector<uint8_t> file;
        ASSERT_TRUE(InputRecorder_Compress(&file));
        InputRecorder_Reset();
        IO_Init();
        RecordFrame();
        ASSERT_TRUE(InputRecorder_LoadBytes(file.data(), file.size()));
        InputRecorder_StartPlayback();
        RecordFrame();
        EXPECT_EQ(IO_KeyPressed('K'), c.keys);
        EXPECT_EQ(IO_ButtonPressed(1, 0), c.device0);
        EXPECT_EQ(IO_ButtonPressed(1, 3), c.device3);
    }
}

TEST_F(IORecordTest, RefusalsPrintTheirLines)
{
    struct Step {
        void (*act)();
        const char* line;
    };
    const Step steps[] = {
        {[] { InputRecorder_Save("x"); }, "Unable to find RecordBuffer, can't save recording\n"},
        {[] { InputRecorder_RecordFrame(); }, "Not recording, can't record frame\n"},
        {[] { InputRecorder_PlayFrame(); }, "Unable to find PlayBuffer, can't playback frame\n"},
        {[] { InputRecorder_StartRecording(4); }, "Unable to find PlayBuffer, can't playback frame\n"},
        {[] { InputRecorder_StartRecording(4); }, "Input already recording, can't record\n"},
        {[] { InputRecorder_StartPlayback(); }, "Input already recording, can't playback\n"},
        {[] { InputRecorder_PlayFrame(); }, "Recording, can't playback frame\n"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(InputRecorder_LastMessage(), s.line);
    }
    EXPECT_FALSE(InputRecorder_IsPlaying());

    // A save that cannot write keeps the recording's buffer, so a new recording is refused; a
    // recording is refused during a playback too.
    InputRecorder_Reset();
    InputRecorder_StartRecording(kInputRecordKeyboard);
    RecordFrame();
    std::vector<uint8_t> file;
    ASSERT_TRUE(InputRecorder_Compress(&file));
    EXPECT_FALSE(InputRecorder_Save(nullptr));
    EXPECT_FALSE(InputRecorder_IsRecording());
    InputRecorder_StartRecording(kInputRecordKeyboard);
    EXPECT_EQ(InputRecorder_LastMessage(), "Record buffer already set, can't record\n");
    EXPECT_FALSE(InputRecorder_IsRecording());
    InputRecorder_Reset();
    ASSERT_TRUE(InputRecorder_LoadBytes(file.data(), file.size()));
    InputRecorder_StartPlayback();
    InputRecorder_StartRecording(kInputRecordKeyboard);
    EXPECT_EQ(InputRecorder_LastMessage(), "Input already playing back, can't record\n");
    EXPECT_FALSE(InputRecorder_IsRecording());
    EXPECT_TRUE(InputRecorder_IsPlaying());
    InputRecorder_Reset();

    // Not a compressed stream; a wrong version.
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_FALSE(InputRecorder_LoadBytes(junk, sizeof junk));
    InputRecorder_Reset();
    std::vector<uint8_t> plain(100, 0);
    plain[0] = 1;  // version 1
    std::vector<uint8_t> packed(200);
    uLongf n = packed.size();
    ASSERT_EQ(compress(packed.data(), &n, plain.data(), plain.size()), 0);
    EXPECT_FALSE(InputRecorder_LoadBytes(packed.data(), n));
    EXPECT_EQ(InputRecorder_LastMessage(), "Version mismatch in input playback 1 to 20833 \n");

    // A recording cut short: its compressed stream ends early, or the header itself is cut. Each is
    // refused with its own line, and the random generator is left alone.
    InputRecorder_Reset();
    InputRecorder_StartRecording(kInputRecordKeyboard);
    RecordFrame();
    ASSERT_TRUE(InputRecorder_Compress(&file));
    InputRecorder_Reset();
    RandomState before;
    Random_GetState(&before);
    EXPECT_FALSE(InputRecorder_LoadBytes(file.data(), file.size() / 2));
    EXPECT_EQ(InputRecorder_LastMessage(), "Unable to decompress input playback\n");
    EXPECT_FALSE(InputRecorder_LoadBytes(junk, sizeof junk));
    EXPECT_EQ(InputRecorder_LastMessage(), "Unable to decompress input playback\n");
    plain.assign(40, 0xFF);
    plain[0] = uint8_t(20833 & 0xFF);
    plain[1] = uint8_t(20833 >> 8);
    plain[2] = plain[3] = 0;
    n = packed.size();
    ASSERT_EQ(compress(packed.data(), &n, plain.data(), plain.size()), 0);
    EXPECT_FALSE(InputRecorder_LoadBytes(packed.data(), n));
    EXPECT_EQ(InputRecorder_LastMessage(), "Input playback cut short: 40 bytes, its header needs 84\n");
    RandomState after;
    Random_GetState(&after);
    EXPECT_EQ(after.seed, before.seed);
    EXPECT_EQ(after.index, before.index);
    InputRecorder_StartPlayback();
    RecordFrame();
    EXPECT_EQ(InputRecorder_LastMessage(), "Unable to find PlayBuffer, can't playback frame\n");
}

TEST_F(IORecordTest, PlaybackCharacterCountIsBoundedByTheBytesLeftAndTheString)
{
    // A hand-made recording: keyboard flag, one frame claiming a million characters.
    std::vector<uint8_t> plain;
    auto put = [&plain](int32_t v) {
        for (int i = 0; i < 4; ++i) plain.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    put(20833);
    for (int i = 0; i < 18; ++i) put(i);
    put(0);
    put(1);
    put(4);
    plain.push_back(4);
    plain.push_back(0);
    put('a');
    put('a');
    put('x');
    put(1000000);
    for (int i = 0; i < 2000; ++i) put('x');
    std::vector<uint8_t> packed(plain.size() * 2 + 64);
    uLongf n = packed.size();
    ASSERT_EQ(compress(packed.data(), &n, plain.data(), plain.size()), 0);
    ASSERT_TRUE(InputRecorder_LoadBytes(packed.data(), n));
    InputRecorder_StartPlayback();
    RecordFrame();
    EXPECT_EQ(IO_GetKeyboardStringLength(), 1024);
}

// Pad 0 as the game reads it: connected, face1 (stored at 12) held and pressed, the left stick.
std::string PadSnapshot()
{
    const CGamepad* g = Gamepad_Get(0);
    if (!g) return "none";
    return std::to_string(g->IsConnected()) + std::to_string(g->ButtonDown(12)) + std::to_string(g->ButtonPressed(12)) +
           "h" + std::to_string(g->AxisValue(0)) + "v" + std::to_string(g->StoredAxis(1));
}

TEST_F(IORecordTest, CommandLineBlockRoundTripsThroughAFile)
{
    const std::string path = std::string(KZ_TEST_BINARY_DIR) + "/io_cmdline.rec";
    IO_SetCommandLineFile(path.c_str(), false);
    IO_Init();
    Gamepad_Init(true);
    std::vector<std::string> seen;
    for (int f = 0; f < 30; ++f) {
        Inject(f);
        // Pad 0 as a polled pad would store it: connected from frame 4, face1 held in frames 6-9,
        // the stick moving; a dead zone the game set does not change what is recorded.
        CGamepad* pad = Gamepad_Get(0);
        ASSERT_NE(pad, nullptr);
        pad->SetAxisDeadZone(0.2f);
        if (f == 4) pad->SetConnected(true);
        float buttons[16] = {}, axes[4] = {float(f) / 40.0f, -0.5f, 0.0f, 1.0f};
        buttons[12] = f >= 6 && f <= 9 ? 1.0f : 0.0f;
        if (f >= 4) pad->Store(buttons, axes, nullptr);
        RecordFrame();
        seen.push_back(Snapshot() + PadSnapshot());
    }
    IO_Shutdown();
    FILE* fp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::fseek(fp, 0, SEEK_END);
    EXPECT_EQ(std::ftell(fp), 30L * kIOFrameBlockSize);
    std::fclose(fp);

    IO_SetCommandLineFile(path.c_str(), true);
    IO_Init();
    Gamepad_Init(true);
    Gamepad_Get(0)->SetAxisDeadZone(0.2f);
    for (int f = 0; f < 30; ++f) {
        IO_OnKeyDown('Q');  // live input is ignored while the file plays
        RecordFrame();
        ASSERT_EQ(Snapshot() + PadSnapshot(), seen[size_t(f)]) << "frame " << f;
    }
    // What was recorded: no pad yet, face1 pressed (the stick inside the dead zone), face1 released
    // with the stick past it (0.25 read as (0.25 - 0.2) / 0.8).
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(endsWith(seen[2], "000h0.000000v0.000000")) << seen[2];
    EXPECT_TRUE(endsWith(seen[6], "111h0.000000v-0.500000")) << seen[6];
    EXPECT_TRUE(endsWith(seen[10], "100h0.062500v-0.500000")) << seen[10];
    // Past the end: edges cleared, everything else kept.
    RecordFrame();
    EXPECT_FALSE(IO_KeyPressed('Q'));
    IO_Shutdown();

    // A file cut inside its third frame plays two frames, then says once where it ends and keeps
    // the second frame's state.
    fp = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> head(size_t(kIOFrameBlockSize) * 2 + 100);
    ASSERT_EQ(std::fread(head.data(), 1, head.size(), fp), head.size());
    std::fclose(fp);
    fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fwrite(head.data(), 1, head.size(), fp);
    std::fclose(fp);
    IO_SetCommandLineFile(path.c_str(), true);
    IO_Init();
    RecordFrame();
    RecordFrame();
    auto held = [] {
        return IO_GetInputString() + "l" + std::to_string(IO_GetLastKey()) + "x" + std::to_string(IO_GetMouseX()) +
               "d" + std::to_string(IO_KeyDown(37));
    };
    const std::string second = held();
    testing::internal::CaptureStderr();
    RecordFrame();
    RecordFrame();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Input playback file " + path + " ends inside a frame: 100 of its " +
                        std::to_string(kIOFrameBlockSize) + " bytes\n");
    EXPECT_EQ(held(), second);
    EXPECT_EQ(second, "aA" "l37" "x1" "d1");
    std::remove(path.c_str());
}

// ---- built-ins ----

using builtin_call::Call;
using builtin_call::Num;

struct InputBuiltinTest : IORecordTest {
    void SetUp() override
    {
        IORecordTest::SetUp();
        int32_t index = -1;
        if (!Code_Function_Find("keyboard_check", &index)) Input_RegisterBuiltins();
    }
};

TEST_F(InputBuiltinTest, KeyAndButtonArguments)
{
    struct Case {
        const char* fn;
        int arg;
        bool before, after;
    };
    // before: nothing down; after: 'A' and the left button held.
    const Case cases[] = {
        {"keyboard_check", 0, true, false},   {"keyboard_check", 1, false, true},
        {"keyboard_check", -1, false, false}, {"keyboard_check", 256, false, false},
        {"keyboard_check", 'A', false, true}, {"mouse_check_button", 0, true, false},
        {"mouse_check_button", -1, false, true}, {"mouse_check_button", 1, false, true},
        {"mouse_check_button", 6, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Num(Call(c.fn, {c.arg})) != 0, c.before) << c.fn << " " << c.arg;
    IO_OnKeyDown('A');
    IO_OnMouseDown(1, 0, 0);
    RecordFrame();
    for (const Case& c : cases) EXPECT_EQ(Num(Call(c.fn, {c.arg})) != 0, c.after) << c.fn << " " << c.arg;
    // The queries answer the real numbers 1 and 0; only the virtual keyboard's status is a bool.
    for (const char* fn : {"keyboard_check", "keyboard_check_pressed", "keyboard_check_released", "keyboard_check_direct",
                           "mouse_check_button", "mouse_check_button_pressed", "mouse_check_button_released"}) {
        const RValue v = Call(fn, {1});
        EXPECT_EQ(RValue_Kind(&v), VALUE_REAL) << fn;
    }
    for (const char* fn : {"mouse_wheel_up", "mouse_wheel_down", "keyboard_get_numlock", "keyboard_virtual_status"}) {
        const RValue v = Call(fn, {});
        EXPECT_EQ(RValue_Kind(&v), std::string(fn) == "keyboard_virtual_status" ? VALUE_BOOL : VALUE_REAL) << fn;
    }
    EXPECT_TRUE(Interaction_KeyboardCheck('A'));
    RValue args[2];
    RValue r;
    RValue_SetReal(&args[0], 0);
    RValue_SetReal(&args[1], 1);
    F_device_mouse_check_button(r, nullptr, nullptr, 2, args);
    EXPECT_TRUE(Num(r) != 0);
    EXPECT_EQ(RValue_Kind(&r), VALUE_REAL);
    // A device outside 0 to 9 holds nothing: only "no button" answers true for it.
    for (const double device : {10.0, -1.0}) {
        RValue_SetReal(&args[0], device);
        for (const double button : {1.0, -1.0, 0.0}) {
            RValue_SetReal(&args[1], button);
            F_device_mouse_check_button(r, nullptr, nullptr, 2, args);
            EXPECT_EQ(Num(r) != 0, button == 0) << device << " " << button;
        }
    }
    // io_clear drops what is held.
    Call("io_clear", {});
    EXPECT_FALSE(Num(Call("keyboard_check", {'A'})) != 0);
}

TEST_F(InputBuiltinTest, KeyMapAndSettingsRoundTrip)
{
    Call("keyboard_set_map", {'A', 'B'});
    EXPECT_EQ(Num(Call("keyboard_get_map", {'A'})), 'B');
    EXPECT_EQ(Num(Call("keyboard_get_map", {300})), 300);
    Call("keyboard_unset_map", {});
    EXPECT_EQ(Num(Call("keyboard_get_map", {'A'})), 'A');

    struct Case {
        const char* set;
        const char* get;
        double value, expected;
    };
    const Case cases[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.2, 0.2},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.0000019, 0.000001},  // whole microseconds
        {"gesture_flick_speed", "gesture_get_flick_speed", 3.5, 3.5},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 30, 30},
        {"gesture_tap_count", "gesture_get_tap_count", 0, 0},
        {"gesture_tap_count", "gesture_get_tap_count", 5, 1},
    };
    for (const Case& c : cases) {
        Call(c.set, {c.value});
        EXPECT_NEAR(Num(Call(c.get, {})), c.expected, 1e-9) << c.set;
    }
    // A time that no integer of microseconds holds (NaN, too large) is kept as the most negative one.
    for (double bad : {std::nan(""), 1e300}) {
        Call("gesture_rotate_time", {bad});
        EXPECT_EQ(Num(Call("gesture_get_rotate_time", {})), double(INT64_MIN) / 1000000.0) << bad;
    }
    EXPECT_TRUE(Num(Call("keyboard_virtual_status", {})) != 0);
    // keyboard_key_press never changes this frame's state.
    Call("keyboard_key_press", {65});
    EXPECT_FALSE(Num(Call("keyboard_check", {65})) != 0);
    Call("keyboard_key_release", {65});
}

// Each run of a game starts with the gesture defaults and the virtual keyboard shown, also a game
// started by game_change after one that changed them.
TEST_F(InputBuiltinTest, EachRunStartsWithTheDefaults)
{
    Call("keyboard_virtual_hide", {});
    Call("gesture_drag_time", {0.5});
    Call("gesture_tap_count", {0});
    ASSERT_EQ(Num(Call("keyboard_virtual_status", {})), 0.0);
    Code_Function_Free();
    Input_RegisterBuiltins();
    EXPECT_EQ(Num(Call("keyboard_virtual_status", {})), 1.0);
    EXPECT_EQ(Num(Call("gesture_get_drag_time", {})), 0.16);
    EXPECT_EQ(Num(Call("gesture_get_tap_count", {})), 1.0);
}

TEST_F(InputBuiltinTest, ShowMessageClearsHeldInput)
{
    int32_t index = -1;
    if (!Code_Function_Find("show_message", &index)) Function_Window_RegisterMessages();
    Dialog_SetMode(DialogMode::kConsole);
    Dialog_SetConsoleWriter([](const char*) {});
    IO_OnKeyDown('W');
    IO_OnMouseDown(1, 0, 0);
    RecordFrame();
    ASSERT_TRUE(IO_KeyDown('W'));
    Call("show_message", {"held"});
    EXPECT_FALSE(IO_KeyDown('W'));
    EXPECT_FALSE(IO_ButtonDown(1));
    // Still held on the keyboard, but not seen as held until pressed again.
    RecordFrame();
    EXPECT_FALSE(IO_KeyDown('W'));
    Dialog_SetConsoleWriter(nullptr);
    Dialog_SetMode(DialogMode::kAuto);
}

// debug_input_playback starts playback even when its file does not load: the frames then report
// that there is nothing to play, and a second playback is refused as already running.
TEST_F(InputBuiltinTest, PlaybackStartsWhateverTheLoadDid)
{
    int32_t index = -1;
    if (!Code_Function_Find("debug_input_playback", &index)) Platform_RegisterBuiltins();
    Call("debug_input_playback", {"no_such_recording.rec"});
    EXPECT_EQ(InputRecorder_LastMessage(), "Unable to load file unable to playback input no_such_recording.rec\n");
    EXPECT_TRUE(InputRecorder_IsPlaying());
    RecordFrame();
    EXPECT_EQ(InputRecorder_LastMessage(), "Unable to find PlayBuffer, can't playback frame\n");
    Call("debug_input_playback", {"no_such_recording.rec"});
    EXPECT_EQ(InputRecorder_LastMessage(), "Input already playing back\n");
}

}  // namespace
