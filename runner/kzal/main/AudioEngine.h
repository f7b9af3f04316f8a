// The engine core of the audio layer: whether it runs, the voice limit, the debug mode with its
// signal buffer, and the decoder through which streamed and compressed sounds are fed.
//
// The decode worker belongs to the streaming system, which installs it with AudioEngine_SetDecoder
// when it lands. Until a decoder is installed, a sound that needs one (streamed or compressed) is
// refused at start with a console line, and Wake has nothing to wake.
//
// The debug signal: while debug mode is on, the mixer's final float block of every mix is copied
// into one of two buffers (render thread); Acquire hands the game thread the last complete block,
// which the render thread never writes while it is held; Release gives it back.
//
// Main thread, except the debug tap (render thread, its own lock).
#pragma once
#include <cstdint>

struct AudioVoice;
struct AudioAsset;

// A command for a voice's decoding task: kind 0 loop flag, 1 loop start, 2 loop end, 3 seek
// (seconds), 4 stop (value 1).
struct AudioDecodeCommand {
    int32_t kind;
    double value;
};

struct AudioDecoder {
    // Creates and submits the decoding task of a voice; false when it cannot.
    bool (*submit)(AudioVoice* voice, AudioAsset* asset);
    void (*postCommand)(uint32_t voiceId, const AudioDecodeCommand& command);
    void (*wake)();
    // The next task that failed (its voice id and error text); false when there is none.
    bool (*nextFailedTask)(uint32_t* voiceId, const char** error);
    // The voice limit changed (the worker resizes what it keeps per voice).
    void (*setNumVoices)(int32_t n);
};

void AudioEngine_Start();
void AudioEngine_Destroy();
bool AudioEngine_IsRunning();
// Wakes the decode worker (nothing without one).
void AudioEngine_Wake();

// The voice limit (128 until changed; never above kAudioMaxVoices).
constexpr int32_t kAudioDefaultVoices = 128;
constexpr int32_t kAudioMaxVoices = 4096;
int32_t AudioEngine_GetNumVoices();
void AudioEngine_SetNumVoices(int32_t n);

// The decoder (null: none). The table is copied.
void AudioEngine_SetDecoder(const AudioDecoder* decoder);
const AudioDecoder* AudioEngine_Decoder();
void AudioEngine_PostVoiceCommand(uint32_t voiceId, int32_t kind, double value);

bool AudioEngine_IsDebugMode();
void AudioEngine_SetDebugMode(bool on);
// The last complete block (interleaved floats); false while debug mode is off.
bool AudioEngine_AcquireDebugSignal(const float** data, int32_t* channels, int32_t* frames);
void AudioEngine_ReleaseDebugSignal();
