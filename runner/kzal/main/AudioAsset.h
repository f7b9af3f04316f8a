// Sound records (AudioAsset) and the four sound tables of the audio layer.
//
// Sounds and voices share one id space:
//   0-99999          sounds of the game data file, id = slot
//   100000-199999    buffer sounds (100000 + slot)
//   200000-299999    play queues (200000 + slot)
//   300000-399999    streams (300000 + slot)
//   400001 and up    voices (AudioVoices.h)
// Every entry that takes a sound or a voice splits on 400000.
//
// The data-file table keeps a parallel vector of names and a map from name to slot. A new record of
// any kind takes the first empty slot of its table, else is appended; freeing deletes the record
// and leaves the slot empty. The tables outlive KZAL_Init/KZAL_Quit: the data-file readers fill
// them before the layer starts, and KZAL_Quit empties them.
//
// A data-file sound's file image is length-prefixed (u32 byte count, then the bytes) and lives in
// the data file or an audio-group file; `imageCapacity` is how many bytes from `image` on belong to
// it, so Prepare never reads past what the reader vouched for.
//
// Threads: main thread, except that an audio group's loader thread prepares the sounds of its own
// group (it writes only those records; the main thread does not touch them until the group reads
// as loaded).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runner/kzal/main/GainFade.h"

struct AudioVoice;

constexpr int32_t kAudioVoiceIdBase = 400000;
constexpr int32_t kAudioBufferSoundBase = 100000;
constexpr int32_t kAudioQueueBase = 200000;
constexpr int32_t kAudioStreamBase = 300000;

struct AudioAsset {
    std::string name;
    GainFade gain{1.0f};
    float pitch = 1.0f;
    double loopStart = 0.0;
    double loopEnd = 0.0;        // seconds; 0 or less: the end of the sound
    const uint8_t* image = nullptr;  // length-prefixed image, or null
    uint64_t imageCapacity = 0;      // bytes from `image` on that belong to it
    uint32_t runnerBufferId = 0;
    uint32_t indexInGroup = 0;
    int32_t alBuffer = -1;       // -1 or 0: none
    uint8_t streamed = 0;
    uint8_t compressed = 0;
    uint8_t decompressOnLoad = 0;
    const uint8_t* compressedData = nullptr;
    uint32_t compressedSize = 0;
    std::string path;
    double duration = -1.0;      // seconds; below 0 while not known
    uint32_t sampleRate = 0;
    uint32_t channelCount = 0;
    float startPosition = 0.0f;
    uint32_t group = 0;
    uint32_t queueFormat = 0;
    uint32_t queueLayout = 0;
    AudioVoice* queueVoice = nullptr;
    uint8_t isPlayQueue = 0;
    uint8_t queueEvents = 0;

    // Streamed or compressed: played through the decoder.
    bool NeedsDecoder() const { return streamed || compressed; }
    // Clips and stores a loop end / loop start with the warnings of the layer (level 3).
    void SetLoopEnd(double x);
    void SetLoopStart(double x);
    // The effective loop end: 0 while the duration is unknown, else the loop end when above 0, else
    // the duration.
    double GetLoopEnd() const;
};

// ---- Tables ----
// The record of a sound id (any of the four kinds), or null (negative id, slot outside its table or
// empty).
AudioAsset* Audio_FindAsset(int32_t id);
// True for ids in 200000-299999.
inline bool AudioAsset_IsQueueId(int64_t id) { return id >= kAudioQueueBase && id < kAudioStreamBase; }

// The data-file table.
std::vector<AudioAsset*>& AudioAsset_DataTable();
std::vector<std::string>& AudioAsset_DataNames();
// Slot of a data-file name, or -1.
int32_t AudioAsset_FindName(const char* name);
// Stores a record in the first empty data-file slot (or appends), maps its name; answers the slot.
int32_t AudioAsset_AddDataSound(AudioAsset* asset);
// The three other tables.
std::vector<AudioAsset*>& AudioAsset_BufferTable();
std::vector<AudioAsset*>& AudioAsset_QueueTable();
std::vector<AudioAsset*>& AudioAsset_StreamTable();
// Every id in use: data-file slots, then 100000 + buffer-sound slots, 200000 + queue slots, 300000
// + stream slots, each in slot order.
void AudioAsset_ListIds(std::vector<int32_t>* out);
int32_t AudioAsset_CountIds();
// Deletes every record of the four tables (their AL buffers too) and forgets the names.
void AudioAsset_FreeAll();

// ---- Data ----
// Deletes the sound's AL buffer when the source layer knows it; the field becomes -1.
void FreeALBuffer(AudioAsset* asset);
// Attaches a new image (the old AL buffer goes first). Not prepared.
void AudioAsset_SetImage(AudioAsset* asset, const uint8_t* image, uint64_t capacity);
// Makes the sound playable from its image (see the .cpp for the kinds). Nothing without an image
// or for a streamed sound.
void AudioAsset_Prepare(AudioAsset* asset);
