// Shared set-up of the pad tests: the device layer over SDL's virtual joysticks (no hardware, no
// display), fresh slots per test, and every asynchronous event recorded with its map.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/AsyncMaps.h"
#include "host/gamepad/HostPad.h"
#include "runner/io/Gamepad.h"
#include "runner/io/GamepadMapping.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/variable/Variable_Instance.h"

namespace padtest {

struct Event {
    int32_t subtype;
    std::map<std::string, std::string> values;
};

inline std::vector<Event>& Events()
{
    static std::vector<Event> events;
    return events;
}

class PadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only SDL's virtual devices: no device scanning of the machine the tests run on.
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        AsyncCompletion_Clear();
        Events().clear();
        AsyncCompletion_SetDispatch([](int32_t subtype) {
            Events().push_back({subtype, async_maps::Contents(g_AsyncLoadMap)});
        });
        GamepadMappingDB_Clear();
        Gamepad_SetStandardEnabled(true);
        Gamepad_Init(NoRawPads());
        ASSERT_TRUE(Gamepad_IsSupported());
    }
    void TearDown() override
    {
        Gamepad_Shutdown();
        GamepadMappingDB_Clear();
        AsyncCompletion_SetDispatch(nullptr);
        AsyncCompletion_Clear();
    }
    virtual bool NoRawPads() const { return false; }

    // One frame: devices and states read, then the frame's asynchronous events fired.
    void Frame()
    {
        Gamepad_Update();
        Async_Poll();
    }
    // "discovered 4", "lost 0" ... for the events fired so far (then forgotten).
    std::vector<std::string> TakeConnectionEvents()
    {
        std::vector<std::string> out;
        for (const Event& e : Events()) {
            if (e.subtype != kAsyncEventSystem) continue;
            auto type = e.values.find("event_type");
            auto pad = e.values.find("pad_index");
            out.push_back((type == e.values.end() ? "?" : type->second) + " " + (pad == e.values.end() ? "?" : pad->second));
        }
        Events().clear();
        return out;
    }
};

}  // namespace padtest
