// Fuzz target for controller mapping text: any text parses into the database without a crash or
// an overread (bad lines and values are only reported), every standard control evaluates from raw
// inputs within its range, and a formatted line parses back to the same line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runner/io/GamepadMapping.h"

namespace fuzz_gamepad_mapping {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    GamepadMappingDB_Clear();
    GamepadMappingDB_ParseText(reinterpret_cast<const char*>(data), size);
    const float axes[3] = {-1.0f, 0.25f, 1.0f};
    const float buttons[2] = {0.0f, 1.0f};
    const int32_t hats[1] = {9};
    for (const GamepadMapping* m = GamepadMappingDB_Head(); m; m = m->next) {
        for (int32_t key = 0; key < kGamepadMappingKeys; ++key) {
            const float v = getMappedPadValueForMappingInput(m, key, axes, 3, buttons, 2, hats, 1);
            if (!(v >= -1.0f && v <= 1.0f)) __builtin_trap();
        }
        const std::string line = GamepadMapping_ToString(m);
        GamepadMapping* again = GamepadMapping_ParseString(line.c_str());
        if (!again) __builtin_trap();
        const bool same = GamepadMapping_ToString(again) == line;
        delete again;
        if (!same) __builtin_trap();
        (void)GamepadMappingDB_Find(m->guid.c_str());
    }
    GamepadMappingDB_Clear();
    return 0;
}

}  // namespace fuzz_gamepad_mapping
