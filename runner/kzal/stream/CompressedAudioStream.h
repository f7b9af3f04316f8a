// The base of every decoding stream: the record a decoding task drives between decodes, its states
// and the loop and position rules.
//
// States: 0 closed, 1 opening, 2 open (decoding), 3 open at its end (decodes nothing until a seek or
// a loop change gives it more to decode), 4 failed (the error text says why). States 2 and 3 count
// as open.
//
// Positions are frames of the decoded stream. Loop start and end are set in seconds and stored in
// frames; a loop end of 0 seconds (or beyond the stream) means the end of the stream.
//
// Threads: a stream belongs to the decoding task that owns it and is touched only by the worker
// thread that runs that task (the one-shot helpers of VorbisStream.h use a stream of their own).
#pragma once
#include <cstdint>
#include <string>

struct PcmChunk;

class CompressedAudioStream {
public:
    // Memory data (not copied: the data must outlive the stream).
    CompressedAudioStream(const uint8_t* data, uint64_t size);
    // A stream of a file: no data.
    CompressedAudioStream();
    virtual ~CompressedAudioStream();
    CompressedAudioStream(const CompressedAudioStream&) = delete;
    CompressedAudioStream& operator=(const CompressedAudioStream&) = delete;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void SetError(const char* text) = 0;
    virtual void DecodeInto(PcmChunk* chunk) = 0;
    virtual void Seek(double seconds) = 0;

    const uint8_t* sourceData = nullptr;
    uint64_t encodedSize = 0;
    int64_t totalFrames = 0;
    int64_t readPosition = 0;  // bytes, memory reader
    int64_t position = 0;      // frames
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    bool loopOn = false;
    double duration = -1.0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t state = 0;
    std::string errorText;
};

constexpr int32_t kStreamClosed = 0;
constexpr int32_t kStreamOpening = 1;
constexpr int32_t kStreamOpen = 2;
constexpr int32_t kStreamAtEnd = 3;
constexpr int32_t kStreamFailed = 4;

int32_t CompressedAudioStream_GetState(const CompressedAudioStream* stream);
bool CompressedAudioStream_IsOpen(const CompressedAudioStream* stream);
// loop start <= position < loop end.
bool CompressedAudioStream_IsInLoop(const CompressedAudioStream* stream);
// At its end (state 3) with the position below the total, or with the loop on and the position
// inside the loop: decoding again (state 2). Nothing in any other state.
void CompressedAudioStream_ResumeIfMoreData(CompressedAudioStream* stream);
void CompressedAudioStream_SetLooping(CompressedAudioStream* stream, bool on);
// f = trunc(rate x seconds); at or past the total: max(total - 1, 0); below 0: 0; at or past the
// loop end: max(loop end - 1, 0).
void CompressedAudioStream_SetLoopStart(CompressedAudioStream* stream, double seconds);
// f = trunc(rate x seconds); 0 or past the total: the total; below 0: 1; at or before the loop
// start: min(total, loop start + 1).
void CompressedAudioStream_SetLoopEnd(CompressedAudioStream* stream, double seconds);
// trunc(rate x seconds) as a signed 64-bit frame count, saturating instead of overflowing (NaN: 0).
int64_t CompressedAudioStream_Frames(int32_t rate, double seconds);
