// PCM chunks, the buffer-format table and WAV images.
//
// A PcmChunk is a block of interleaved samples on its way from a decoding stream to a source-layer
// buffer; its markers record where in the stream each run of frames came from, so playback
// positions can be given in stream time. The memory is the stream's; the chunk never owns it.
//
// Wav_CreateBuffer turns a RIFF WAVE image (integer PCM, 8 or 16 bits, mono or stereo) into a
// source-layer buffer that refers to the image's sample bytes: the image must outlive the buffer.
// Every length and offset is checked against the given size; a malformed image gives 0 and never
// leaves a buffer behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct PcmChunkMarker {
    uint64_t frame;           // frame index in this chunk
    uint64_t streamPosition;  // position in the stream, in frames
};

struct PcmChunk {
    uint8_t* data = nullptr;
    uint64_t capacity = 0;  // bytes at data
    uint64_t used = 0;      // bytes filled
    std::vector<PcmChunkMarker> markers;
    int32_t bufferId = -1;
    int32_t sampleRate = 0;
    int32_t format = -1;
};

void PcmChunk_Init(PcmChunk* chunk, uint8_t* data, uint64_t capacity, int32_t bufferId);
// Moves every field; the source keeps no markers.
void PcmChunk_Move(PcmChunk* destination, PcmChunk* source);
// Stores the rate and the table's format; a layout without one leaves format -1 and logs
// "Error: Failed to set buffer format\n" (level 2).
void PcmChunk_SetFormat(PcmChunk* chunk, int32_t sampleRate, int32_t channels, int32_t bytesPerSample);
void PcmChunk_AddMarker(PcmChunk* chunk, uint64_t frame, uint64_t streamPosition);
void PcmChunk_Clear(PcmChunk* chunk);
void PcmChunk_AddUsed(PcmChunk* chunk, uint64_t bytes);
int64_t PcmChunk_FreeBytes(const PcmChunk* chunk);
uint8_t* PcmChunk_WritePointer(PcmChunk* chunk);

// The format code of (channels, bytes per sample): channels 1, 2, 4, 6, 7, 8 with 1, 2 or 4
// (float) bytes, and mono and stereo with 8 (double); -1 for any other pair.
int32_t Format_FromLayout(int32_t channels, int32_t bytesPerSample);

// A buffer made from a WAV image, or 0. Data bytes that sit at an address the sample size does not
// divide are copied into a block the buffer owns; a data chunk that is not a whole number of frames
// loses its last partial frame.
int32_t Wav_CreateBuffer(const void* data, size_t size);
