// Pads in a running game: the legacy joystick events of joysticks 1 and 2 (the first two
// controllers) and the system event for each pad found, through the runner's own frame; with
// "-nodirectinput" there are four slots and no legacy joystick events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/AsyncMaps.h"
#include "host/gamepad/HostPad.h"
#include "runner/instance/Instance.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_State.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/variable/Variable_Instance.h"
#include "tools/datawin/GameJson.h"

namespace {

std::vector<std::string> g_seen;
// Joystick events as "6,subtype"; pad system events as their type and slot (other modules post
// system events too).
void Hook(CInstance*, int32_t type, int32_t subtype)
{
    if (type == 6) g_seen.push_back("6," + std::to_string(subtype));
    if (type != 7 || subtype != 75) return;
    auto values = async_maps::Contents(g_AsyncLoadMap);
    if (values["event_type"].rfind("gamepad", 0) == 0) g_seen.push_back(values["event_type"] + " " + values["pad_index"]);
}

std::string Join()
{
    std::string s;
    for (const std::string& e : g_seen) s += (s.empty() ? "" : " ") + e;
    return s;
}

struct PadGameTest : ::testing::Test {
    std::string path;
    int32_t pads[2] = {-1, -1};

    void Start(const std::vector<std::string>& extra)
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        // Every joystick subtype of both joysticks, and the system event.
        const char* json = R"({
          "name": "pads",
          "objects": [{"name": "obj_p", "events": [
            {"type": "mouse", "subtype": 16, "asm": ""}, {"type": "mouse", "subtype": 17, "asm": ""},
            {"type": "mouse", "subtype": 18, "asm": ""}, {"type": "mouse", "subtype": 19, "asm": ""},
            {"type": "mouse", "subtype": 21, "asm": ""}, {"type": "mouse", "subtype": 22, "asm": ""},
            {"type": "mouse", "subtype": 28, "asm": ""}, {"type": "mouse", "subtype": 31, "asm": ""},
            {"type": "mouse", "subtype": 34, "asm": ""}, {"type": "mouse", "subtype": 36, "asm": ""},
            {"type": "mouse", "subtype": 43, "asm": ""}, {"type": "other", "subtype": 75, "asm": ""}]}],
          "rooms": [{"name": "rm", "instances": [{"object": "obj_p", "x": 0, "y": 0, "id": 100001}]}]
        })";
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(kztools::GameJson_BuildDataWin(json, KZ_TEST_BINARY_DIR, bytes, error)) << error;
        path = std::string(KZ_TEST_BINARY_DIR) + "/" + std::to_string(getpid()) + "_pads.win";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", path, "-headless"};
        args.insert(args.end(), extra.begin(), extra.end());
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(HostPad_Init());
        pads[0] = HostPad_AttachVirtual(false, 2, 8, 0, 0x1234, 0x0101, "Joystick one");
        pads[1] = HostPad_AttachVirtual(false, 2, 8, 0, 0x1234, 0x0102, "Joystick two");
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        ASSERT_TRUE(Run_IsRunning());
        Run_SetEventHook(&Hook);
    }
    void TearDown() override
    {
        Run_SetEventHook(nullptr);
        Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        Runner_Settings() = CRunSettings();
        IO_Clear();
        Gamepad_Shutdown();
        std::remove(path.c_str());
    }
    std::string Frame()
    {
        g_seen.clear();
        Run_MainLoopIteration();
        return Join();
    }
};

TEST_F(PadGameTest, LegacyJoysticksAndDiscoveryEvents)
{
    Start({});
    EXPECT_EQ(Gamepad_Count(), 12);
    EXPECT_EQ(Frame(), "gamepad discovered 4 gamepad discovered 5");
    EXPECT_EQ(Frame(), "");           // centred sticks, no buttons
    // Joystick 1 right and up, button 2 and button 8; joystick 2 left and down, button 1.
    HostPad_SetVirtualAxis(pads[0], 0, 32767);
    HostPad_SetVirtualAxis(pads[0], 1, -32768);
    HostPad_SetVirtualButton(pads[0], 1, true);
    HostPad_SetVirtualButton(pads[0], 7, true);
    HostPad_SetVirtualAxis(pads[1], 0, -32768);
    HostPad_SetVirtualAxis(pads[1], 1, 32767);
    HostPad_SetVirtualButton(pads[1], 0, true);
    HostPad_SetVirtualButton(pads[1], 7, true);
    EXPECT_EQ(Frame(), "6,17 6,18 6,22 6,28 6,31 6,34 6,36 6,43");
    // Just inside the dead band (20000 and 44000 of 0..65535) nothing is raised.
    HostPad_SetVirtualAxis(pads[0], 0, 44000 - 32768);
    HostPad_SetVirtualAxis(pads[0], 1, 20000 - 32768);
    for (int b : {1, 7}) HostPad_SetVirtualButton(pads[0], b, false);
    HostPad_DetachVirtual(pads[1]);
    EXPECT_EQ(Frame(), "gamepad lost 5");  // joystick 2 gone; joystick 1 quiet
}

TEST_F(PadGameTest, NoDirectInputKeepsFourSlotsAndNoLegacyJoysticks)
{
    Start({"-nodirectinput"});
    EXPECT_EQ(Gamepad_Count(), 4);
    HostPad_SetVirtualAxis(pads[0], 0, 32767);
    HostPad_SetVirtualButton(pads[0], 0, true);
    Frame();
    EXPECT_EQ(Frame(), "");
}

}  // namespace
