// Keyboard, mouse and pointer state: the pending-to-frame update, the key map, the keyboard string,
// the mouse lock, touch contacts and virtual keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runner/io/IO_Input.h"
#include "runner/io/IO_State.h"
#include "runner/io/IO_VirtualKey.h"

namespace {

// Frames as the shell runs them: contacts copied, then the update.
void Frame()
{
    IO_CopyContactsForFrame();
    IO_Update();
}

struct IOStateTest : ::testing::Test {
    void SetUp() override
    {
        IO_SetWindowHooks(IOWindowHooks{});
        IO_SetCommandLineFile(nullptr, false);
        IO_SetMouseLocked(false);
        IO_Init();
        Frame();
    }
    void TearDown() override
    {
        IO_SetWindowHooks(IOWindowHooks{});
        IO_SetMouseLocked(false);
        IO_Shutdown();
    }
};

TEST_F(IOStateTest, KeyPressedOnceDownWhileHeldReleasedAfterKeyUp)
{
    IO_OnKeyDown('A');
    Frame();
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_TRUE(IO_KeyDown('A'));
    // Auto-repeat keeps it held without a new press.
    IO_OnKeyDown('A', 0, true);
    Frame();
    EXPECT_FALSE(IO_KeyPressed('A'));
    EXPECT_TRUE(IO_KeyDown('A'));
    IO_OnKeyUp('A');
    Frame();
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_TRUE(IO_KeyReleased('A'));
    Frame();
    EXPECT_FALSE(IO_KeyReleased('A'));
    // A press and release between two frames is still seen as pressed and released.
    IO_OnKeyDown('B');
    IO_OnKeyUp('B');
    Frame();
    EXPECT_TRUE(IO_KeyPressed('B'));
    EXPECT_TRUE(IO_KeyReleased('B'));
    EXPECT_FALSE(IO_KeyDown('B'));
}

TEST_F(IOStateTest, KeyboardKeyFallsBackToTheKeyStillHeld)
{
    IO_OnKeyDown('A');
    IO_OnKeyDown('B');
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 'B');
    IO_OnKeyUp('B');
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    EXPECT_EQ(IO_GetLastKey(), 'B');
    IO_OnKeyUp('A');
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(IOStateTest, ScriptSetLastKeyGivesNoHeldKeyNextFrame)
{
    IO_OnKeyDown('A');
    Frame();
    IO_SetLastKey(7);
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), 7);
    // Held-key setter: 0 to 255 only.
    IO_SetCurrentKey(300);
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    IO_SetCurrentKey(65);
    EXPECT_EQ(IO_GetCurrentKey(), 65);
}

TEST_F(IOStateTest, KeyboardStringRules)
{
    // Backspace on the empty string stores nothing.
    IO_OnChar(8);
    Frame();
    EXPECT_EQ(IO_GetInputString(), "");
    EXPECT_EQ(IO_GetKeyboardStringLength(), 0);
    // Control characters only become the last character.
    IO_OnChar('x');
    IO_OnChar(13);
    Frame();
    EXPECT_EQ(IO_GetInputString(), "x");
    EXPECT_EQ(IO_GetLastChar(), 13u);
    IO_OnChar(8);
    Frame();
    EXPECT_EQ(IO_GetInputString(), "");
    // 1023 characters, then one more: the string is cut to its last character plus the new one.
    for (int i = 0; i < 1022; ++i) IO_OnChar('a');
    IO_OnChar('z');
    Frame();
    EXPECT_EQ(IO_GetKeyboardStringLength(), 1023);
    IO_OnChar('q');
    Frame();
    EXPECT_EQ(IO_GetInputString(), "zq");
    // The setter keeps 1024 characters of UTF-8 and reads back the same text.
    IO_SetInputString(std::string(2000, 'k').c_str());
    EXPECT_EQ(IO_GetKeyboardStringLength(), 1024);
    IO_SetInputString("h\xC3\xA9llo \xF0\x9F\x98\x80");
    Frame();
    EXPECT_EQ(IO_GetInputString(), "h\xC3\xA9llo \xF0\x9F\x98\x80");
    IO_SetInputString(nullptr);
    EXPECT_EQ(IO_GetInputString(), "");
}

TEST_F(IOStateTest, KeyMapTranslatesWindowKeys)
{
    IO_SetKeyMap('A', 'B');
    EXPECT_EQ(IO_GetKeyMap('A'), 'B');
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    IO_OnKeyDown('A');
    Frame();
    EXPECT_TRUE(IO_KeyDown('B'));
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_EQ(IO_GetLastKey(), 'B');
    IO_OnKeyUp('A');
    Frame();
    EXPECT_TRUE(IO_KeyReleased('B'));
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap('A'), 'A');
}

// The window side of the lock, recorded by hooks.
int32_t g_warpX = -1, g_warpY = -1;

TEST_F(IOStateTest, MouseLockReportsTenQuietFramesThenDeltaFromCentre)
{
    IOWindowHooks h;
    h.clientSize = [](int32_t* w, int32_t* ht) {
        *w = 200;
        *ht = 100;
    };
    h.warpMouse = [](int32_t x, int32_t y) {
        g_warpX = x;
        g_warpY = y;
    };
    IO_SetWindowHooks(h);
    IO_SetMouseLocked(true);
    EXPECT_EQ(IO_GetLockSkipCounter(), 10);
    for (int i = 0; i < 10; ++i) {
        IO_OnMouseMove(150 + i, 80);
        Frame();
        EXPECT_EQ(IO_GetMouseDeltaX(), 0) << i;
        EXPECT_EQ(IO_GetMouseDeltaY(), 0) << i;
    }
    EXPECT_EQ(g_warpX, 100);
    EXPECT_EQ(g_warpY, 50);
    IO_OnMouseMove(107, 45);
    Frame();
    EXPECT_EQ(IO_GetMouseDeltaX(), 7);
    EXPECT_EQ(IO_GetMouseDeltaY(), -5);
    // Unlocked: the delta is the movement since the last frame.
    IO_SetMouseLocked(false);
    IO_OnMouseMove(110, 40);
    Frame();
    EXPECT_EQ(IO_GetMouseDeltaX(), 3);
    EXPECT_EQ(IO_GetMouseDeltaY(), -5);
    // The input start-up of the next run (a game started by game_change) begins unlocked, the
    // window's own flag being reset with it: no cursor held at the centre of the new game's window.
    IO_SetMouseLocked(true);
    IO_Init();
    EXPECT_FALSE(IO_GetMouseLocked());
    EXPECT_EQ(IO_GetLockSkipCounter(), 0);
    g_warpX = g_warpY = -1;
    IO_OnMouseMove(120, 30);
    Frame();
    Frame();
    EXPECT_EQ(g_warpX, -1);
}

TEST_F(IOStateTest, TouchOnContactZeroDrivesDeviceZeroButtonOne)
{
    IO_OnPointerDown(5, 30, 40);
    Frame();
    EXPECT_TRUE(IO_ButtonPressed(1, 0));
    EXPECT_TRUE(IO_ButtonDown(1, 0));
    EXPECT_EQ(IO_GetDeviceRawX(0), 30);
    // The mouse does not move device 0 while a touch holds contact 0.
    IO_OnMouseMove(99, 99);
    IO_OnPointerUpdate(5, 31, 41);
    Frame();
    EXPECT_FALSE(IO_ButtonPressed(1, 0));
    EXPECT_TRUE(IO_ButtonDown(1, 0));
    EXPECT_EQ(IO_GetDeviceRawX(0), 31);
    IO_OnPointerUp(5, 32, 42);
    Frame();
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    EXPECT_FALSE(IO_ButtonDown(1, 0));
    // With the contact free the mouse drives device 0 again.
    IO_OnMouseMove(12, 13);
    Frame();
    EXPECT_EQ(IO_GetDeviceRawX(0), 12);
    // A second finger is device 1.
    IO_OnPointerDown(7, 1, 2);
    IO_OnPointerDown(8, 3, 4);
    Frame();
    EXPECT_TRUE(IO_ButtonPressed(1, 1));
    EXPECT_EQ(IO_GetDeviceRawX(1), 3);
    EXPECT_EQ(IO_GetDeviceRawX(10), 0);
    EXPECT_FALSE(IO_ButtonDown(1, 10));
}

TEST_F(IOStateTest, MouseButtonsWithDeviceRanges)
{
    IO_OnMouseDown(1, 10, 20);
    IO_OnMouseDown(3, 10, 20);
    Frame();
    EXPECT_TRUE(IO_ButtonPressed(1));
    EXPECT_TRUE(IO_ButtonDown(3));
    EXPECT_EQ(IO_GetMouseButton(), 3);
    EXPECT_EQ(IO_GetDeviceRawX(0), 10);
    EXPECT_FALSE(IO_ButtonDown(0));
    EXPECT_FALSE(IO_ButtonDown(6));
    IO_OnMouseUp(1, 10, 20);
    Frame();
    EXPECT_TRUE(IO_ButtonReleased(1));
    EXPECT_EQ(IO_GetMouseLastButton(), 3);
    IO_ClearButton(3, 0);
    EXPECT_FALSE(IO_ButtonDown(3));
    Frame();
    EXPECT_FALSE(IO_ButtonDown(3));
    // Variable setters: 1 to 5 only.
    IO_SetMouseButton(9);
    EXPECT_EQ(IO_GetMouseButton(), 0);
    IO_SetMouseButton(2);
    EXPECT_EQ(IO_GetMouseButton(), 2);
}

TEST_F(IOStateTest, ClearDropsFrameAndPendingState)
{
    IO_OnKeyDown('K');
    IO_OnChar('k');
    IO_OnMouseDown(2, 0, 0);
    Frame();
    IO_OnKeyDown('L');
    IO_Clear();
    EXPECT_FALSE(IO_KeyDown('K'));
    EXPECT_FALSE(IO_ButtonDown(2));
    Frame();
    EXPECT_FALSE(IO_KeyDown('K'));
    EXPECT_FALSE(IO_KeyPressed('L'));
    EXPECT_FALSE(IO_ButtonDown(2));
    EXPECT_EQ(IO_GetInputString(), "");
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(IOStateTest, StateSetBeforeTheFirstFrameSurvivesIt)
{
    IO_Init();
    IO_SetInputString("kept");
    IO_SetLastKey(66);
    Frame();
    EXPECT_EQ(IO_GetInputString(), "kept");
    EXPECT_EQ(IO_GetLastKey(), 66);
}

// The keys the keyboard pass visits (IO_NextKeyWithState from 0 on) against the keys whose frame
// entries are set, after each way the frame's key tables are written.
std::vector<int32_t> KeysVisited()
{
    std::vector<int32_t> keys;
    for (int32_t k = IO_NextKeyWithState(0); k < kIOKeyCount; k = IO_NextKeyWithState(k + 1)) keys.push_back(k);
    return keys;
}
std::vector<int32_t> KeysWithState()
{
    std::vector<int32_t> keys;
    for (int32_t k = 0; k < kIOKeyCount; ++k)
        if (IO_KeyDown(k) || IO_KeyPressed(k) || IO_KeyReleased(k)) keys.push_back(k);
    return keys;
}

bool g_shiftDown[2] = {};

TEST_F(IOStateTest, KeysWithStateFollowEveryWriterOfTheTables)
{
    EXPECT_EQ(KeysVisited(), std::vector<int32_t>{});
    IOWindowHooks h;
    h.systemKeyDown = [](int32_t vk) { return vk == 161 && g_shiftDown[1]; };
    IO_SetWindowHooks(h);
    const struct Step {
        const char* what;
        void (*run)();
        std::vector<int32_t> keys;
    } steps[] = {
        {"press A, held 63 (a word's end) and 64", [] { IO_OnKeyDown('A'); IO_OnKeyDown(63); IO_OnKeyDown(64); Frame(); }, {63, 64, 'A'}},
        {"pending only", [] { IO_OnKeyDown(200); }, {63, 64, 'A'}},
        {"held, 200 pressed", [] { Frame(); }, {63, 64, 'A', 200}},
        {"A released", [] { IO_OnKeyUp('A'); Frame(); }, {63, 64, 'A', 200}},
        {"release over", [] { Frame(); }, {63, 64, 200}},
        {"a tap within a frame", [] { IO_OnKeyDown(255); IO_OnKeyUp(255); Frame(); }, {63, 64, 200, 255}},
        {"cleared key", [] { IO_ClearKey(64); }, {63, 200, 255}},
        {"set tables", [] { IO_SetKeyTables(9, false, true, false); IO_SetKeyTables(200, false, false, false); }, {9, 63, 255}},
        {"next frame: 200 still held in the window", [] { Frame(); }, {63, 200}},
        {"right shift from the system", [] { g_shiftDown[1] = true; IO_OnKeyDown(16); Frame(); }, {16, 63, 161, 200}},
        {"its release", [] { g_shiftDown[1] = false; IO_OnKeyUp(16); Frame(); }, {16, 63, 161, 200}},
        {"frame block", [] {
             IO_SetKeyTables(100, true, false, true);
             uint8_t block[kIOFrameBlockSize];
             IO_WriteFrameBlock(block);
             IO_ClearKeys();
             IO_ReadFrameBlock(block);
         }, {16, 63, 100, 161, 200}},
        {"all cleared", [] { IO_ClearKeys(); Frame(); }, {}},
        {"set before the first frame", [] { IO_Init(); IO_SetKeyTables(30, true, false, false); Frame(); }, {30}},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(KeysWithState(), step.keys) << step.what;
        EXPECT_EQ(KeysVisited(), step.keys) << step.what;
    }
    EXPECT_EQ(IO_NextKeyWithState(31), kIOKeyCount);
    EXPECT_EQ(IO_NextKeyWithState(-5), 30);
}

TEST_F(IOStateTest, LeftAndRightShiftFromTheSystemState)
{
    IOWindowHooks h;
    h.systemKeyDown = [](int32_t vk) { return (vk == 160 && g_shiftDown[0]) || (vk == 161 && g_shiftDown[1]); };
    IO_SetWindowHooks(h);
    g_shiftDown[0] = true;
    IO_OnKeyDown(16);
    Frame();
    EXPECT_TRUE(IO_KeyPressed(160));
    EXPECT_TRUE(IO_KeyDown(160));
    EXPECT_FALSE(IO_KeyDown(161));
    Frame();
    EXPECT_FALSE(IO_KeyPressed(160));
    EXPECT_TRUE(IO_KeyDown(160));
    g_shiftDown[0] = false;
    IO_OnKeyUp(16);
    Frame();
    EXPECT_TRUE(IO_KeyReleased(160));
    EXPECT_FALSE(IO_KeyDown(160));
}

TEST_F(IOStateTest, WindowToGuiTransformHook)
{
    EXPECT_FLOAT_EQ(IO_TransformWindowX(10, 20), 10);
    IO_SetGuiMatrixSource([](IOGuiMatrix* m) {
        m->m00 = 0.5f;
        m->m11 = 2.0f;
        m->m10 = 1.0f;
        m->m30 = 3.0f;
        m->m31 = -1.0f;
    });
    // gx = x m00 + y m10 + m30, gy = x m01 + y m11 + m31.
    EXPECT_FLOAT_EQ(IO_TransformWindowX(10, 20), 5 + 20 + 3);
    EXPECT_FLOAT_EQ(IO_TransformWindowY(10, 20), 40 - 1);
    IO_SetGuiMatrixSource(nullptr);
}

// ---- virtual keys ----

void Touch(int32_t id, int32_t x, int32_t y, bool down)
{
    if (down) IO_OnPointerDown(id, x, y);
    else IO_OnPointerUp(id, x, y);
}

TEST_F(IOStateTest, VirtualKeyOnAButtonPressesHoldsAndReleases)
{
    const int32_t handle = VirtualKey_Add(100, 100, 50, 50, 0);
    ASSERT_EQ(handle, 1);
    VirtualKey_Get(handle - 1)->button = 1;
    // Contact 0 outside the key (so it is not device 0's own button), contact 1 inside.
    Touch(3, 0, 0, true);
    Frame();
    Touch(4, 120, 120, true);
    Frame();
    EXPECT_TRUE(IO_ButtonPressed(1, 0));
    IO_OnPointerUpdate(4, 121, 121);
    Frame();
    EXPECT_FALSE(IO_ButtonPressed(1, 0));
    EXPECT_TRUE(IO_ButtonDown(1, 0));
    IO_OnPointerUpdate(4, 300, 300);
    Frame();
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
}

TEST_F(IOStateTest, VirtualKeyWithAKeyCodeAndSlotLimits)
{
    // Fill slots 0 to 39 elsewhere, so the key under test lands in slot 40.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(VirtualKey_Add(1000, 1000, 1, 1, 'Z'), i + 1);
    const int32_t late = VirtualKey_Add(0, 0, 50, 50, 'L');
    EXPECT_EQ(late, 41);
    VirtualKey_Delete(0);
    const int32_t slot0 = VirtualKey_Add(0, 0, 50, 50, 'E');
    EXPECT_EQ(slot0, 1);
    IO_OnPointerDown(9, 10, 10);
    Frame();
    EXPECT_TRUE(IO_KeyPressed('E'));
    EXPECT_TRUE(IO_KeyDown('E'));
    EXPECT_FALSE(IO_KeyDown('L'));  // slot 40 has no bit in the hit mask
    IO_OnPointerUpdate(9, 11, 11);
    Frame();
    EXPECT_FALSE(IO_KeyPressed('E'));
    EXPECT_TRUE(IO_KeyDown('E'));
    IO_OnPointerUp(9, 11, 11);
    Frame();
    EXPECT_TRUE(IO_KeyReleased('E'));
    EXPECT_FALSE(IO_KeyDown('E'));
    // A full table refuses; handles outside 1 to 128 are refused.
    for (int i = 0; i < 200; ++i) VirtualKey_Add(0, 0, 1, 1, 'Z');
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 'Z'), -1);
    EXPECT_FALSE(VirtualKey_Show(0, true));
    EXPECT_FALSE(VirtualKey_Show(129, true));
    EXPECT_TRUE(VirtualKey_Show(128, true));
    // A key's far edges are held to the int32 range whatever position and size it is given.
    VirtualKey_DeleteAll();
    ASSERT_EQ(VirtualKey_Add(INT32_MAX - 5, INT32_MIN + 5, 100, -100, 'F'), 1);
    EXPECT_EQ(VirtualKey_Get(0)->right, INT32_MAX);
    EXPECT_EQ(VirtualKey_Get(0)->bottom, INT32_MIN);
}

// A GUI mapping that sends touches beyond the integers (infinite or not a number) hits no key on
// the screen; such a point reads as the lowest coordinate.
TEST_F(IOStateTest, VirtualKeysUnderAGuiMappingBeyondTheIntegers)
{
    const int32_t onScreen = VirtualKey_Add(0, 0, 500, 500, 'S');
    const int32_t lowest = VirtualKey_Add(INT32_MIN, INT32_MIN, 1, 1, 'W');
    ASSERT_EQ(lowest, onScreen + 1);
    for (float scale : {std::numeric_limits<float>::infinity(), std::nanf(""), 1e30f}) {
        static float s_scale;
        s_scale = scale;
        IO_SetGuiMatrixSource([](IOGuiMatrix* m) {
            m->m00 = s_scale;
            m->m11 = s_scale;
        });
        Touch(5, 10, 10, true);
        Frame();
        EXPECT_FALSE(IO_KeyDown('S')) << scale;
        EXPECT_TRUE(IO_KeyDown('W')) << scale;
        Touch(5, 10, 10, false);
        Frame();
    }
    IO_SetGuiMatrixSource(nullptr);
}

TEST_F(IOStateTest, VisibleVirtualKeysMapFromGuiOntoTheSurfaceArea)
{
    VirtualKey_Add(10, 20, 30, 40, 'A');  // hidden: never drawn
    VirtualKey_Add(0, 0, 160, 120, 'B');
    VirtualKey_Add(80, 60, 16, 8, 'C');
    VirtualKey_Show(2, true);
    VirtualKey_Show(3, true);
    std::vector<float> rects;
    // A 320 x 240 GUI on a 640 x 480 area placed at (100, 50).
    VirtualKey_GetDrawRects(100, 50, 640, 480, 320, 240, &rects);
    const std::vector<float> want = {100, 50, 420, 290, 260, 170, 292, 186};
    EXPECT_EQ(rects, want);
}

TEST_F(IOStateTest, VirtualKeyBlockSavesAndLoads)
{
    VirtualKey_Add(5, 6, 7, 8, 'Q');
    VirtualKey_Show(1, true);
    std::vector<uint8_t> block;
    VirtualKey_Save(&block);
    ASSERT_EQ(block.size(), 8u + 128u * 44u);
    // Slot 0: flags 3, index 0, x 5, y 6, right 12, bottom 14, width 7, height 8, spares, key, 0.
    EXPECT_EQ(block[0], 854 & 0xFF);
    EXPECT_EQ(block[8], 3);
    EXPECT_EQ(block[12], 5);
    EXPECT_EQ(block[20], 12);
    EXPECT_EQ(block[44], 'Q');
    VirtualKey_DeleteAll();
    ASSERT_TRUE(VirtualKey_Load(block.data(), block.size()));
    EXPECT_EQ(VirtualKey_Get(0)->right, 12);
    EXPECT_EQ(VirtualKey_Get(0)->key, 'Q');
    EXPECT_EQ(VirtualKey_Get(1)->index, 1);

    // Refusals leave the table as it was: a wrong magic, more slots than 128, a block cut short.
    std::vector<uint8_t> bad = block;
    bad[0] = 0;
    EXPECT_FALSE(VirtualKey_Load(bad.data(), bad.size()));
    bad = block;
    bad[4] = 129;
    EXPECT_FALSE(VirtualKey_Load(bad.data(), bad.size()));
    EXPECT_FALSE(VirtualKey_Load(block.data(), block.size() - 1));
    EXPECT_EQ(VirtualKey_Get(0)->key, 'Q');

    // A block of fewer slots makes the table that small: handles past it are refused, and a
    // visible key left past it is neither drawn nor given out again.
    VirtualKey_DeleteAll();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(VirtualKey_Add(10 * i, 0, 5, 5, 'A' + i), i + 1);
    ASSERT_TRUE(VirtualKey_Show(5, true));
    block.clear();
    VirtualKey_Save(&block);
    block[4] = 3;
    block.resize(8 + 3 * 44);
    ASSERT_TRUE(VirtualKey_Load(block.data(), block.size()));
    EXPECT_TRUE(VirtualKey_Show(3, true));
    EXPECT_FALSE(VirtualKey_Show(4, true));
    EXPECT_FALSE(VirtualKey_DeleteHandle(5));
    std::vector<float> rects;
    VirtualKey_GetDrawRects(0, 0, 100, 100, 100, 100, &rects);
    EXPECT_EQ(rects, (std::vector<float>{20, 0, 25, 5}));
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 'Z'), -1);
}

}  // namespace
