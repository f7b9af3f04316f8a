// Input scripts: a text of key, text, mouse and pad events per frame (syntax in tools/README.md),
// turned into a recording that `runner -playback FILE` replays. The recording is made by the
// runner's own input module, fed the events as the window would have delivered them, one frame
// block per frame: so it holds exactly what `-record` would have written for that play. Pad 0's
// buttons and axes come from the script.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kztools {

struct SInputEvent {
    enum Kind { kKeyDown, kKeyUp, kChar, kClearText, kMouse, kButtonDown, kButtonUp, kWheelUp, kWheelDown, kPadButton, kPadAxis };
    Kind kind = kKeyDown;
    int32_t code = 0;  // key (0-255), mouse button (1-5), UTF-16 unit, pad button or axis index
    int32_t x = 0, y = 0;
    float value = 0.0f;  // pad button (0 to 1) or axis (-1 to 1) as the pad stores it
};

struct SInputScript {
    // frames[f]: the events that arrive before frame f's input update, in order.
    std::vector<std::vector<SInputEvent>> frames;
    // Pad 0 is connected for the whole recording when the script names it.
    bool usesPad = false;
};

// The most frames a script may span (an hour at 60 frames a second).
constexpr int32_t kInputScriptMaxFrames = 216000;

// Parses a script; false with "line N: what is wrong" in error.
bool InputScript_Parse(const std::string& text, SInputScript& out, std::string& error);
// Writes the recording (one block per frame) to path; false with the reason in error.
bool InputScript_WriteRecording(const SInputScript& script, const std::string& path, std::string& error);

}  // namespace kztools
