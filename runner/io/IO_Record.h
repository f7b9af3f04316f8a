// The input recorder: records chosen parts of each frame's input state into memory, saves them
// compressed into the save area, and replays such a file, restoring the random generator first so
// that a replay draws the same random numbers.
//
// Flags of a recording: bit 0 device 0, bit 1 all ten devices (wins over bit 0), bit 2 keyboard.
// Refusals print their line on the debug console and change nothing else.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kInputRecordVersion = 20833;
constexpr int32_t kInputRecordDevice0 = 1;
constexpr int32_t kInputRecordAllDevices = 2;
constexpr int32_t kInputRecordKeyboard = 4;
// The async system event subtype posted when playback reaches the end.
constexpr int32_t kInputRecordStoppedSubtype = 75;

void InputRecorder_StartRecording(int32_t flags);
// False when nothing was written (no recording buffer, compression failed, file not written).
bool InputRecorder_Save(const char* file);
// Loads and checks a recording (from the bundle, else the save area).
bool InputRecorder_Load(const char* file);
// Loads from bytes already read (the compressed file), or from the decompressed recording.
bool InputRecorder_LoadBytes(const uint8_t* data, size_t size);
bool InputRecorder_LoadPlain(const uint8_t* data, size_t size);
void InputRecorder_StartPlayback();
void InputRecorder_RecordFrame();
void InputRecorder_PlayFrame();
bool InputRecorder_IsRecording();
bool InputRecorder_IsPlaying();
int32_t InputRecorder_GetFrameCount();
// The recorder back to idle, buffers dropped (start-up and tests).
void InputRecorder_Reset();
// The last line printed (for checks; the console itself may be silent).
const std::string& InputRecorder_LastMessage();
// The current recording as Save would write it, compressed or not (for tests and tools).
bool InputRecorder_Compress(std::vector<uint8_t>* out);
bool InputRecorder_Serialise(std::vector<uint8_t>* out);
// Replaces the "ReplayPlaybackStopped" asynchronous event at the end of playback (null: the event).
void InputRecorder_SetStopNotifier(void (*notify)());
