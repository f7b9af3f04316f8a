// The gain of each output channel for one mix of a source, and two small render-side services: the
// device-change flag and the mix clock.
//
// Source_ComputeGains: distance attenuation by the source's distance model, the sound cone, the
// minimum gain and the listener gain, the Doppler shift, and panning around the listener over up to
// nine output channels through the device's panning table. It reads the source and the context and
// writes nothing but its outputs; the mixer runs it on the render thread with the context lock held.
#pragma once
#include <cstdint>

struct ALSource;
struct AudioContext;
class ALCdevice_struct;

// out[0..8]: gains of output positions 0 to 8 (those from the device's speaker count on are 0);
// out[9]: the pitch factor, which the mixer multiplies by the source's pitch. gain is the gain to
// start from (the mixer passes the source's target gain); panning off gives every speaker the plain
// gain.
void Source_ComputeGains(const ALSource* source, const AudioContext* context, const ALCdevice_struct* device,
                         float gain, float* out, bool panning);

// The pan index (0 to 511) of a direction with forward component f and side component x: 0 ahead,
// 128 right, 256 behind, 384 left.
int32_t Source_PanIndex(float forward, float side);

// ---- Device change ----
// From the device notification side: clears the device-valid flag and the first-device flag (which
// never comes back). Answers the old device-valid flag.
bool SignalDeviceChange();
// Once per audio update: sets the device-valid flag again; true when it had been cleared (the
// layer then replaces the device).
bool ConsumeDeviceChange();
// True until the first device change (a device built after it starts with catch-up pending).
bool IsFirstDevice();
// Back to the initial state (both flags set). Tests and layer start-up.
void DeviceChange_Reset();

// ---- Mix clock (render side only) ----
// The steady clock of the layer (KZAL_ClockNow), in nanoseconds.
int64_t MixClock_Now();
// After each mix: next due = last mix time + (frames / rate, an integer division) x 1e9 ns.
void MixClock_SetNextDue(int64_t lastMixNs, uint32_t frames, uint32_t rate);
// Sleeps 1 ms at a time until at least `frames` frames (at `rate`) have passed since the next-due
// time, counting the fraction carried from the last call; keeps the new fraction and answers the
// frames that passed beyond `frames`.
int32_t MixClock_FramesBehind(uint32_t frames, uint32_t rate);
// Clears the mix clock (tests and layer start-up).
void MixClock_Reset();
