// Gamepad slots: the value rules of a pad (dead zone, threshold, axis directions read as buttons,
// hats), the translation of control codes per slot, and real devices through SDL's virtual
// joysticks: standard pads in slots 0-3, raw ones from slot 4 on (mapped or not), connection
// events, slot reuse and the legacy joystick reading.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "GamepadFixture.h"

namespace {

using padtest::PadFixture;

// A pad with 2 buttons, 1 axis and 1 hat and the given current and previous values.
struct TestPad {
    // The last three arguments are the button, axis and hat counts. They have to agree with the
    // lengths of the arrays that the constructor passes to Store.
    CGamepad pad{5, 2, 1, 1};
    TestPad(float axis, float axisPrev = 0.0f, float b0 = 0.0f, float b0Prev = 0.0f)
    {
        const float prevButtons[2] = {b0Prev, 0.0f}, buttons[2] = {b0, 0.0f};
        const float prevAxes[1] = {axisPrev}, axes[1] = {axis};
        const int32_t hats[1] = {6};
        // Store turns the values it held into the previous ones, so the older set must go in
        // first. Pressed and released come from comparing the two sets, and swapping these calls
        // would exchange them.
        pad.Store(prevButtons, prevAxes, hats);
        pad.Store(buttons, axes, hats);
    }
};

TEST(GamepadValueTest, DeadZoneTable)
{
    struct Case {
        float deadZone, value, expected;
    };
    // Outside the dead zone the rest of the range is stretched back to 0..1: (0.6 - 0.2) / (1 -
    // 0.2) = 0.5. A value equal to the dead zone still reads 0. A dead zone of 1 leaves nothing to
    // divide by, and there full deflection alone gets through, as 1 or -1.
    const Case cases[] = {
        {0.0f, 0.1f, 0.1f},  {0.0f, -1.0f, -1.0f}, {0.2f, 0.1f, 0.0f},  {0.2f, 0.6f, 0.5f},
        {0.2f, -0.6f, -0.5f}, {0.5f, 0.75f, 0.5f},  {0.5f, -0.4f, 0.0f}, {0.5f, 0.5f, 0.0f},
        {1.0f, 0.99f, 0.0f}, {1.0f, 1.0f, 1.0f},   {1.0f, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        TestPad t(c.value);
        // The dead zone is set after the values are stored and still takes effect, so it is
        // applied when an axis is read.
        t.pad.SetAxisDeadZone(c.deadZone);
        EXPECT_NEAR(t.pad.AxisValue(0), c.expected, 1e-6) << "dz " << c.deadZone << " v " << c.value;
        // The flag turns the sign of the result after the dead zone has been applied.
        EXPECT_NEAR(t.pad.AxisValue(0 | kPadAxisNegated), -c.expected, 1e-6);
    }
    TestPad t(0.3f);
    EXPECT_EQ(t.pad.AxisValue(1), 0.0f);   // past the axis count
    EXPECT_EQ(t.pad.AxisValue(-1), 0.0f);
}

TEST(GamepadValueTest, FlagsReadAxesAsButtonsAndButtonsAsAxes)
{
    struct Case {
        float deadZone, axis, axisPrev;
        int32_t index;
        float value;
        bool down, pressed, released;
    };
    // Read as a button, an axis outside the dead zone gives its stored size without stretching:
    // 0.7 with a dead zone of 0.2 stays 0.7, where AxisValue would give 0.625. The chosen
    // direction reads as a positive value and the opposite one as 0. In the fifth row the axis has
    // come back from -0.9, which counts as a release.
    const Case cases[] = {
        {0.2f, -0.1f, 0.0f, kPadCrossRead, 0.0f, false, false, false},               // inside the dead zone
        {0.2f, 0.7f, 0.0f, kPadCrossRead, 0.7f, true, true, false},                  // positive direction
        {0.2f, 0.7f, 0.0f, kPadCrossRead | kPadNegativeDir, 0.0f, false, false, false},
        {0.2f, -0.7f, 0.0f, kPadCrossRead | kPadNegativeDir, 0.7f, true, true, false},
        {0.0f, 0.0f, -0.9f, kPadCrossRead | kPadNegativeDir | kPadFlag4000, 0.0f, false, false, true},
        {0.0f, 0.7f, 0.0f, kPadCrossRead | 1, 0.0f, false, false, false},            // axis 1 does not exist
    };
    for (const Case& c : cases) {
        TestPad t(c.axis, c.axisPrev);
        t.pad.SetAxisDeadZone(c.deadZone);
        EXPECT_NEAR(t.pad.ButtonValue(c.index), c.value, 1e-6) << std::hex << c.index << " " << c.axis;
        EXPECT_EQ(t.pad.ButtonDown(c.index), c.down) << std::hex << c.index << " " << c.axis;
        EXPECT_EQ(t.pad.ButtonPressed(c.index), c.pressed) << std::hex << c.index << " " << c.axis;
        EXPECT_EQ(t.pad.ButtonReleased(c.index), c.released) << std::hex << c.index << " " << c.axis;
    }
    // An axis query with the flag reads the button.
    TestPad b(0.0f, 0.0f, 0.25f);
    // The button's analog value comes back as it is, with no threshold applied. Index 9 is past
    // the two buttons and reads 0.
    EXPECT_FLOAT_EQ(b.pad.AxisValue(kPadCrossRead | 0), 0.25f);
    EXPECT_FLOAT_EQ(b.pad.AxisValue(kPadCrossRead | 9), 0.0f);
}

TEST(GamepadValueTest, ThresholdEdgesHatsAndMotors)
{
    // A trigger at 128/255 is down at the default threshold, 127/255 is not.
    TestPad up(0.0f, 0.0f, 128.0f / 255.0f, 0.0f);
    EXPECT_TRUE(up.pad.ButtonDown(0));
    EXPECT_TRUE(up.pad.ButtonPressed(0));
    // 127/255 is about 0.498 and 128/255 about 0.502, so the default threshold of one half falls
    // between them. The previous value of 1 makes this pad's button a release.
    TestPad under(0.0f, 0.0f, 127.0f / 255.0f, 1.0f);
    EXPECT_FALSE(under.pad.ButtonDown(0));
    EXPECT_TRUE(under.pad.ButtonReleased(0));
    // The stored value has not changed, yet the button is now down: the threshold is compared at
    // each query, not when values are stored.
    under.pad.SetButtonThreshold(0.4f);
    EXPECT_TRUE(under.pad.ButtonDown(0));
    // The pad has buttons 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(under.pad.ButtonDown(2));
    EXPECT_FALSE(under.pad.ButtonDown(-1));

    EXPECT_EQ(up.pad.HatValue(0), 6);
    EXPECT_EQ(up.pad.HatValue(1), 0);
    EXPECT_EQ(up.pad.HatValue(-1), 0);

    // Strengths are clamped to 0..1.
    up.pad.SetVibration(1.5f, -0.5f);
    EXPECT_EQ(up.pad.LeftMotor(), 1.0f);
    EXPECT_EQ(up.pad.RightMotor(), 0.0f);
    // A strength that is no number stops that motor.
    up.pad.SetVibration(std::nanf(""), 0.25f);
    EXPECT_EQ(up.pad.LeftMotor(), 0.0f);
    // The number that could not be used affects the left motor alone; the right one still takes
    // its new strength.
    EXPECT_EQ(up.pad.RightMotor(), 0.25f);
}

// A description keeps 512 characters, whole: a name of two-byte letters is not cut to 256 of
// them, nor inside one.
TEST(GamepadValueTest, DescriptionKeeps512WholeCharacters)
{
    CGamepad pad(4, 1, 1, 0);
    std::string wide;
    // Each letter takes two bytes, so the limit of 512 characters is reached at 1024 bytes, the
    // length compared below.
    for (int i = 0; i < 600; ++i) wide += "\xC3\xA9";
    pad.SetDescription(wide);
    EXPECT_EQ(pad.Description(), wide.substr(0, 1024));
    // The 511 letters and the first three-byte character make 512 characters in 514 bytes. The
    // second one is dropped whole, leaving no partial UTF-8 sequence.
    pad.SetDescription(std::string(511, 'a') + "\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(pad.Description(), std::string(511, 'a') + "\xE2\x82\xAC");
    pad.SetDescription("Pad");
    EXPECT_EQ(pad.Description(), "Pad");
}

TEST(GamepadCodeTest, CodesTranslatePerSlot)
{
    struct Case {
        int32_t code, standard, raw;
    };
    // On a raw slot the codes from 32769 count up from button 0, so 32784 gives 15. A second run
    // continues from 32799 as 16 up to 32810 as 27, and has no counterpart on a standard slot,
    // hence -1. Small numbers such as 7 are already indices and pass through on both. 32790 is no
    // button code: a raw slot returns it unchanged.
    const Case buttons[] = {
        {32769, 12, 0}, {32772, 15, 3},  {32773, 8, 4},   {32775, 10, 6},  {32776, 11, 7},
        {32777, 5, 8},  {32778, 4, 9},   {32779, 6, 10},  {32780, 7, 11},  {32781, 0, 12},
        {32784, 3, 15}, {32799, -1, 16}, {32810, -1, 27}, {32790, -1, 32790}, {7, 7, 7},
    };
    for (const Case& c : buttons) {
        EXPECT_EQ(Gamepad_MapButton(0, c.code), c.standard) << c.code;
        EXPECT_EQ(Gamepad_MapButton(4, c.code), c.raw) << c.code;
    }
    // The standard slots add the negation flag to the two vertical axes, while raw slots give the
    // bare index. An unknown code differs too: 32790 becomes axis 0 on a standard slot and stays
    // as it is on a raw one.
    const Case axes[] = {
        {32785, 0, 0}, {32786, 1 | kPadAxisNegated, 1}, {32787, 2, 2}, {32788, 3 | kPadAxisNegated, 3},
        {32790, 0, 32790}, {3, 3, 3},
    };
    for (const Case& c : axes) {
        // Slots 3 and 11 are the last of their groups, while the button loop above used the first
        // ones, 0 and 4.
        EXPECT_EQ(Gamepad_MapAxis(3, c.code), c.standard) << c.code;
        EXPECT_EQ(Gamepad_MapAxis(11, c.code), c.raw) << c.code;
    }
}

TEST_F(PadFixture, StandardPadReadsInTheFixedLayout)
{
    EXPECT_EQ(Gamepad_Count(), 12);
    const int32_t id = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Test standard pad");
    ASSERT_GE(id, 0);
    // Attaching a device changes no slot by itself. The pad and its event appear once a frame has
    // run, and the same goes for the inputs set further down.
    Frame();
    EXPECT_EQ(TakeConnectionEvents(), std::vector<std::string>{"gamepad discovered 0"});
    CGamepad* pad = Gamepad_Get(0);
    ASSERT_TRUE(pad->IsConnected());
    // A standard slot reports a fixed description and an empty GUID; the name given to the device
    // does not show.
    EXPECT_EQ(pad->Description(), "XInput STANDARD GAMEPAD");
    EXPECT_EQ(pad->Guid(), "");
    EXPECT_EQ(pad->ButtonCount(), 16);
    EXPECT_EQ(pad->AxisCount(), 4);
    EXPECT_EQ(pad->HatCount(), 0);

    // SDL's controller inputs: 0 A, 9 left shoulder, 11 d-pad up; axes 1 left Y (down positive), 4 left trigger.
    HostPad_SetVirtualButton(id, 0, true);
    HostPad_SetVirtualButton(id, 9, true);
    HostPad_SetVirtualAxis(id, 1, -32768);  // pushed up
    HostPad_SetVirtualAxis(id, 0, -32768);  // pushed left
    HostPad_SetVirtualAxis(id, 4, 32767);   // left trigger fully in
    Frame();
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(0, 32769)));       // bit 12
    EXPECT_TRUE(pad->ButtonPressed(12));
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(0, 32773)));       // left shoulder, bit 8
    EXPECT_FALSE(pad->ButtonDown(Gamepad_MapButton(0, 32770)));
    // Code 32775 maps to button 10, which is the left trigger: the axis SDL reports is read here
    // as a button with an analog value.
    EXPECT_FLOAT_EQ(pad->ButtonValue(Gamepad_MapButton(0, 32775)), 1.0f);
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(0, 32785)), -1.0f);
    // SDL's -32768 for up is stored as +1, and the negation flag added by Gamepad_MapAxis turns it
    // into -1 for the caller.
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(0, 32786)), -1.0f);  // up reads -1
    EXPECT_FLOAT_EQ(pad->AxisValue(1), 1.0f);                           // the raw vertical axis is up positive

    HostPad_SetVirtualButton(id, 0, false);
    Frame();
    EXPECT_TRUE(pad->ButtonReleased(12));

    // The slot's object stays in place when its device goes. The same pointer is read afterwards
    // and shows an empty, disconnected pad.
    ASSERT_TRUE(HostPad_DetachVirtual(id));
    Frame();
    EXPECT_EQ(TakeConnectionEvents(), std::vector<std::string>{"gamepad lost 0"});
    EXPECT_FALSE(pad->IsConnected());
    EXPECT_EQ(pad->Description(), "");
    EXPECT_EQ(pad->ButtonCount(), 0);
}

TEST_F(PadFixture, RawPadsTakeSlotsFromFourAndReturnThem)
{
    // For a raw device the counts are given as axes, buttons and hats, in that order, which the
    // three count checks below confirm.
    const int32_t a = HostPad_AttachVirtual(false, 2, 3, 1, 0x1234, 0x0001, "Raw A");
    const int32_t b = HostPad_AttachVirtual(false, 1, 1, 0, 0x1234, 0x0002, "Raw B");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Frame();
    EXPECT_EQ(TakeConnectionEvents(), (std::vector<std::string>{"gamepad discovered 4", "gamepad discovered 5"}));
    CGamepad* pad = Gamepad_Get(4);
    EXPECT_EQ(pad->Description(), "Raw A");  // no mapping: the device's name
    EXPECT_EQ(pad->Guid().size(), 32u);
    EXPECT_EQ(pad->ButtonCount(), 3);
    EXPECT_EQ(pad->AxisCount(), 2);
    EXPECT_EQ(pad->HatCount(), 1);

    struct HatCase {
        uint8_t sdl;
        int32_t mask;
    };
    // The cases include two bits at once, 3 being 1 and 2 and 12 being 4 and 8, and end with 0 to
    // show that a released hat clears.
    for (const HatCase& h : {HatCase{1, 1}, HatCase{2, 2}, HatCase{3, 3}, HatCase{12, 12}, HatCase{0, 0}}) {
        HostPad_SetVirtualHat(a, 0, h.sdl);
        Frame();
        EXPECT_EQ(pad->HatValue(0), h.mask);
    }
    HostPad_SetVirtualAxis(a, 1, 32767);
    HostPad_SetVirtualButton(a, 2, true);
    Frame();
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(4, 32786)), 1.0f);  // no negation on a raw slot
    EXPECT_TRUE(pad->ButtonDown(2));

    // Slot 4 comes free and the next device plugged in takes it.
    ASSERT_TRUE(HostPad_DetachVirtual(a));
    Frame();
    EXPECT_EQ(TakeConnectionEvents(), std::vector<std::string>{"gamepad lost 4"});
    const int32_t c = HostPad_AttachVirtual(false, 1, 1, 0, 0x1234, 0x0003, "Raw C");
    Frame();
    EXPECT_EQ(TakeConnectionEvents(), std::vector<std::string>{"gamepad discovered 4"});
    EXPECT_EQ(Gamepad_Get(4)->Description(), "Raw C");
    HostPad_DetachVirtual(b);
    HostPad_DetachVirtual(c);
}

// Pads unplugged and others plugged in between two frames: the old ones are lost before the new
// ones take their slots, and nothing the old ones held shows as held or released on the new ones.
TEST_F(PadFixture, PadsSwappedBetweenFramesTakeTheSlotsWithNoStaleState)
{
    const int32_t a = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Std A");
    const int32_t r = HostPad_AttachVirtual(false, 2, 3, 1, 0x1234, 0x0001, "Raw A");
    Frame();
    HostPad_SetVirtualButton(a, 0, true);
    HostPad_SetVirtualButton(r, 1, true);
    Frame();
    // The swap proves nothing unless both buttons were really held beforehand, so these are
    // assertions that stop the test.
    ASSERT_TRUE(Gamepad_Get(0)->ButtonDown(12));
    ASSERT_TRUE(Gamepad_Get(4)->ButtonDown(1));
    // Dropping the events of the first connections leaves just those of the swap for the
    // comparison below.
    TakeConnectionEvents();
    // No frame runs between the two detaches and the two attaches, so the next one has to deal
    // with the losses and the arrivals together.
    ASSERT_TRUE(HostPad_DetachVirtual(a));
    ASSERT_TRUE(HostPad_DetachVirtual(r));
    const int32_t b = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Std B");
    const int32_t r2 = HostPad_AttachVirtual(false, 1, 2, 0, 0x1234, 0x0002, "Raw B");
    Frame();
    EXPECT_EQ(TakeConnectionEvents(), (std::vector<std::string>{"gamepad lost 0", "gamepad lost 4", "gamepad discovered 0",
                                                                 "gamepad discovered 4"}));
    EXPECT_EQ(Gamepad_Get(4)->Description(), "Raw B");
    EXPECT_EQ(Gamepad_Get(4)->ButtonCount(), 2);
    // These are the buttons the old pads held. A leftover current value would show as down, and a
    // leftover previous value as released.
    for (auto [slot, button] : {std::pair{0, 12}, std::pair{4, 1}}) {
        const CGamepad* pad = Gamepad_Get(slot);
        EXPECT_TRUE(pad->IsConnected()) << slot;
        EXPECT_FALSE(pad->ButtonDown(button) || pad->ButtonPressed(button) || pad->ButtonReleased(button)) << slot;
    }
    // The same buttons must still work on the new pads, and as nothing was carried over, the first
    // push counts as pressed.
    HostPad_SetVirtualButton(b, 0, true);
    HostPad_SetVirtualButton(r2, 1, true);
    Frame();
    EXPECT_TRUE(Gamepad_Get(0)->ButtonPressed(12));
    EXPECT_TRUE(Gamepad_Get(4)->ButtonPressed(1));
    HostPad_DetachVirtual(b);
    HostPad_DetachVirtual(r2);
}

TEST_F(PadFixture, RawPadWithAMappingReadsTheStandardLayout)
{
    const int32_t id = HostPad_AttachVirtual(false, 3, 4, 1, 0x1234, 0x0004, "Raw mapped");
    Frame();
    CGamepad* pad = Gamepad_Get(4);
    ASSERT_TRUE(pad->IsConnected());
    // The mapping uses raw buttons 2 and 0, hat 0 and axes 2 and 0. That leaves buttons 1 and 3
    // and axis 1 without a place in the standard layout.
    const std::string line = pad->Guid() + ",Test layout,a:b2,b:b0,dpup:h0.1,leftx:a2,lefty:a0~,platform:Linux,";
    pad->SetTestMapping(GamepadMapping_ParseString(line.c_str()));
    HostPad_SetVirtualButton(id, 2, true);
    HostPad_SetVirtualButton(id, 3, true);
    HostPad_SetVirtualAxis(id, 2, 32767);
    HostPad_SetVirtualAxis(id, 1, -32768);
    HostPad_SetVirtualHat(id, 0, 1);
    Frame();
    // 28 standard buttons then the unmapped buttons 1 and 3; 4 standard axes then axis 1.
    EXPECT_EQ(pad->ButtonCount(), 30);
    EXPECT_EQ(pad->AxisCount(), 5);
    EXPECT_EQ(pad->HatCount(), 0);
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(4, 32769)));   // a <- raw button 2
    EXPECT_FALSE(pad->ButtonDown(Gamepad_MapButton(4, 32770)));  // b <- raw button 0
    // Code 32781 gives index 12 on slot 4, the place where the mapped pad keeps d-pad up.
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(4, 32781)));   // d-pad up <- hat 0 up
    EXPECT_FALSE(pad->ButtonDown(28));                           // raw button 1
    EXPECT_TRUE(pad->ButtonDown(29));                            // raw button 3
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(4, 32785)), 1.0f);
    EXPECT_FLOAT_EQ(pad->AxisValue(4), -1.0f);                   // raw axis 1
    HostPad_DetachVirtual(id);
}

TEST_F(PadFixture, DatabaseMappingAndRestartEvents)
{
    // The GUID is made for the device, so a first copy is plugged in just to read it. The second
    // copy, with the same arguments, then has the GUID written into the database line.
    const int32_t probe = HostPad_AttachVirtual(false, 1, 2, 0, 0x1234, 0x0005, "Known pad");
    Frame();
    const std::string guid = Gamepad_Get(4)->Guid();
    HostPad_DetachVirtual(probe);
    Frame();
    const std::string line = guid + ",Known layout,a:b1,platform:Linux,";
    // The line has to be in the database before the device is attached again, so that the mapping
    // is there when the slot is filled.
    GamepadMappingDB_ParseText(line.data(), line.size());
    const int32_t id = HostPad_AttachVirtual(false, 1, 2, 0, 0x1234, 0x0005, "Known pad");
    const int32_t standard = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Standard");
    Frame();
    TakeConnectionEvents();
    EXPECT_EQ(Gamepad_Get(4)->Description(), "Known layout");
    ASSERT_NE(Gamepad_Get(4)->Mapping(), nullptr);
    // Raw button 1 is used by the mapping, so of the device's two buttons one is appended: 28 + 1
    // = 29.
    EXPECT_EQ(Gamepad_Get(4)->ButtonCount(), 29);  // 28 standard and raw button 0
    // The events are posted again for pads already connected, in slot order, and are delivered by
    // the poll that follows.
    Gamepad_PostAllDiscovered();
    Async_Poll();
    EXPECT_EQ(TakeConnectionEvents(), (std::vector<std::string>{"gamepad discovered 0", "gamepad discovered 4"}));

    uint32_t x = 0, y = 0, buttons = 0;
    HostPad_SetVirtualAxis(id, 0, -32768);
    HostPad_SetVirtualButton(id, 1, true);
    Frame();
    ASSERT_TRUE(HostPad_LegacyRead(0, &x, &y, &buttons));
    // The legacy reading moves the signed axis up by 32768, so -32768 becomes 0 and a centred axis
    // 32768. Buttons form a bit mask, where button 1 is bit 1, value 2.
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 32768u);
    EXPECT_EQ(buttons, 2u);
    // The legacy index follows the attached devices and not the slots: the raw pad in slot 4 is
    // number 0, the second device is 1, and 2 finds none.
    EXPECT_TRUE(HostPad_LegacyRead(1, &x, &y, &buttons));
    EXPECT_FALSE(HostPad_LegacyRead(2, &x, &y, &buttons));
    HostPad_DetachVirtual(id);
    HostPad_DetachVirtual(standard);
}

// Runs the same fixture with the raw slots switched off, which leaves just the four standard ones.
class NoRawPadsFixture : public PadFixture {
protected:
    bool NoRawPads() const override { return true; }
};

TEST_F(NoRawPadsFixture, OnlyTheStandardSlots)
{
    EXPECT_EQ(Gamepad_Count(), 4);
    const int32_t id = HostPad_AttachVirtual(false, 1, 1, 0, 0x1234, 0x0006, "Raw");
    Frame();
    EXPECT_TRUE(TakeConnectionEvents().empty());
    // A slot number past the count gives null here, unlike an unconnected slot inside the range,
    // so callers have to check before using the result.
    EXPECT_EQ(Gamepad_Get(4), nullptr);
    HostPad_DetachVirtual(id);
}

}  // namespace
