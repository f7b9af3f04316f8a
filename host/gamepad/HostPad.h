// Game controllers through SDL's joystick and game-controller layers.
//
// Two kinds of device: "standard" pads (SDL knows them as Xbox 360 or Xbox One controllers) are
// read through SDL's game-controller layer in a fixed layout of 16 buttons and 4 axes; every other
// joystick is read raw (its own axes, buttons and hats). Devices are named by SDL's instance id,
// which is never reused during a run.
//
// Main thread only. HostPad_Update refreshes the device list and the states the reads return.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HostPadInfo {
    int32_t id = -1;
    bool standard = false;    // read with HostPad_ReadStandard
    std::string guid;         // SDL's joystick GUID as 32 lower-case hex digits
    std::string name;
    int32_t axes = 0, buttons = 0, hats = 0;  // raw counts
};

// Starts SDL's game-controller subsystem; false when it cannot start (no pad is ever seen then).
// Test tooling: with KZ_VIRTUAL_PAD="x,y" set, a standard virtual pad is attached at once, its
// left stick held at SDL values x and y (y down positive).
bool HostPad_Init();
bool HostPad_IsStarted();
void HostPad_Shutdown();

// Finds attached and removed devices and reads every device's state.
void HostPad_Update();
// The attached devices in SDL's device order.
const std::vector<int32_t>& HostPad_Devices();
bool HostPad_GetInfo(int32_t id, HostPadInfo* out);

// Standard layout: buttons 0 d-pad up, 1 down, 2 left, 3 right, 4 start, 5 back, 6 left stick,
// 7 right stick, 8 left shoulder, 9 right shoulder, 10 left trigger, 11 right trigger (0 to 1),
// 12 A, 13 B, 14 X, 15 Y; axes as signed 16-bit values with up positive on the vertical axes:
// 0 left X, 1 left Y, 2 right X, 3 right Y. False when the device is gone or not standard.
bool HostPad_ReadStandard(int32_t id, float buttons[16], int16_t axes[4]);
// Raw state: axes as signed 16-bit values, buttons 0 or 1, hats as masks (1 up, 2 right, 4 down,
// 8 left). Reads at most the given counts.
bool HostPad_ReadRaw(int32_t id, int16_t* axes, int32_t axisCount, uint8_t* buttons, int32_t buttonCount,
                     int32_t* hats, int32_t hatCount);
// Motor strengths 0 to 1 for the next second; nothing on a device without motors.
void HostPad_Rumble(int32_t id, float left, float right);

// SDL's compiled-in controller mappings, one line each, "platform:Linux," appended.
std::string HostPad_BuiltinMappings();

// The first two joysticks in device order as the legacy joystick calls read them: x and y from 0
// to 65535 (centre 32768), bit k of buttons is button k. False when there is no such joystick.
bool HostPad_LegacyRead(int32_t index, uint32_t* x, uint32_t* y, uint32_t* buttons);

// ---- virtual devices (tests and demos without hardware) ----

// Attaches a virtual joystick. standard: an Xbox 360 controller (vendor 0x045E, product 0x028E)
// whose inputs are set with the standard indices below; otherwise a raw joystick with the given
// counts and ids. Returns its instance id, -1 on failure. Visible after the next HostPad_Update.
int32_t HostPad_AttachVirtual(bool standard, int32_t axes, int32_t buttons, int32_t hats, uint16_t vendor,
                              uint16_t product, const char* name);
// Standard virtual pads: button indices as SDL's controller buttons (0 A, 1 B, 2 X, 3 Y, 4 back,
// 5 guide, 6 start, 7 left stick, 8 right stick, 9 left shoulder, 10 right shoulder, 11 d-pad up,
// 12 down, 13 left, 14 right) and axes (0 left X, 1 left Y down positive, 2 right X, 3 right Y,
// 4 left trigger, 5 right trigger). Values apply at the next HostPad_Update.
bool HostPad_SetVirtualAxis(int32_t id, int32_t axis, int16_t value);
bool HostPad_SetVirtualButton(int32_t id, int32_t button, bool down);
bool HostPad_SetVirtualHat(int32_t id, int32_t hat, uint8_t mask);
bool HostPad_DetachVirtual(int32_t id);
