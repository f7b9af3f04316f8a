// Gamepads: parsing SDL's compiled-in controller mapping list into the database (target: under
// 5 ms), and one frame's pad update with one standard and one mapped raw virtual pad attached.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "host/gamepad/HostPad.h"
#include "runner/io/Gamepad.h"
#include "runner/io/GamepadMapping.h"

namespace {

void BM_ParseSdlMappingList(benchmark::State& state)
{
    HostPad_Init();
    // Fetched once, outside the loop, so the timing covers only the clear and the parse.
    const std::string text = HostPad_BuiltinMappings();
    int32_t lines = 0;
    for (auto _ : state) {
        // Each pass starts from an empty database; otherwise later passes would parse over the
        // entries left by the one before.
        GamepadMappingDB_Clear();
        lines = GamepadMappingDB_ParseText(text.data(), text.size());
        benchmark::DoNotOptimize(lines);
    }
    GamepadMappingDB_Clear();
    state.counters["lines"] = lines;
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ParseSdlMappingList)->Unit(benchmark::kMillisecond);

void BM_PadFrame(benchmark::State& state)
{
    // Set before Gamepad_Init because SDL reads these as hints while starting up; the final 1
    // replaces any value already in the environment.
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
    Gamepad_Init(false);
    const int32_t standard = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Bench standard");
    const int32_t raw = HostPad_AttachVirtual(false, 6, 16, 1, 0x1234, 0x0099, "Bench raw");
    Gamepad_Update();
    CGamepad* pad = Gamepad_Get(4);
    // SDL's mapping form: GUID, name, then target:source pairs. For example, dpup:h0.1 is hat 0
    // with mask 1, and leftx:a0 is axis 0.
    const std::string line = pad->Guid() + ",Bench,a:b0,b:b1,x:b2,y:b3,dpup:h0.1,dpdown:h0.4,leftx:a0,lefty:a1,"
                                           "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,platform:linux,";
    pad->SetTestMapping(GamepadMapping_ParseString(line.c_str()));
    int16_t v = 0;
    for (auto _ : state) {
        HostPad_SetVirtualAxis(standard, 0, v);
        HostPad_SetVirtualAxis(raw, 0, v);
        // Gives both pads a new axis value every frame. The sum is an int, and the cast wraps it:
        // step 338 makes 32786, stored as -32750.
        v = int16_t(v + 97);
        Gamepad_Update();
    }
    Gamepad_Shutdown();
}
BENCHMARK(BM_PadFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
