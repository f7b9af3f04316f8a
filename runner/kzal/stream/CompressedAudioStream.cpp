/*
 * Keeps the loop range and the open or at-end state of a stream consistent as settings change. The
 * setters turn seconds into frames, clamp them against the total and the other loop edge, and then
 * let a stream that had run out decode again if the change gave it more.
 */
#include "runner/kzal/stream/CompressedAudioStream.h"

#include <algorithm>

CompressedAudioStream::CompressedAudioStream(const uint8_t* data, uint64_t size) : sourceData(data), encodedSize(size) {}
CompressedAudioStream::CompressedAudioStream() = default;
CompressedAudioStream::~CompressedAudioStream() = default;

int32_t CompressedAudioStream_GetState(const CompressedAudioStream* s) { return s->state; }

bool CompressedAudioStream_IsOpen(const CompressedAudioStream* s)
{
    return s->state == kStreamOpen || s->state == kStreamAtEnd;
}

bool CompressedAudioStream_IsInLoop(const CompressedAudioStream* s)
{
    return s->loopStart <= s->position && s->position < s->loopEnd;
}

void CompressedAudioStream_ResumeIfMoreData(CompressedAudioStream* s)
{
    if (s->state != kStreamAtEnd) return;
    if (s->position < s->totalFrames || (s->loopOn && CompressedAudioStream_IsInLoop(s))) s->state = kStreamOpen;
}

void CompressedAudioStream_SetLooping(CompressedAudioStream* s, bool on)
{
    s->loopOn = on;
    CompressedAudioStream_ResumeIfMoreData(s);
}

int64_t CompressedAudioStream_Frames(int32_t rate, double seconds)
{
    const double f = double(rate) * seconds;
    // Only NaN differs from itself.
    if (!(f == f)) return 0;
    // The limit is 2 to the 63rd; converting a double at or beyond it to int64_t is undefined, so
    // it is caught before the cast.
    if (f >= 9.2233720368547758e18) return INT64_MAX;
    if (f <= -9.2233720368547758e18) return INT64_MIN;
    return int64_t(f);
}

void CompressedAudioStream_SetLoopStart(CompressedAudioStream* s, double seconds)
{
    int64_t f = CompressedAudioStream_Frames(s->sampleRate, seconds);
    // With a total of 1000 and a loop end of 500, a start at frame 700 becomes 499.
    if (f >= s->totalFrames)
        f = std::max<int64_t>(s->totalFrames - 1, 0);
    else if (f < 0)
        f = 0;
    else if (f >= s->loopEnd)
        f = std::max<int64_t>(s->loopEnd - 1, 0);
    s->loopStart = f;
    CompressedAudioStream_ResumeIfMoreData(s);
}

void CompressedAudioStream_SetLoopEnd(CompressedAudioStream* s, double seconds)
{
    int64_t f = CompressedAudioStream_Frames(s->sampleRate, seconds);
    // Truncation means a time shorter than one frame also selects the stream's end. With a start
    // of 400, an end at frame 300 becomes 401.
    if (f == 0 || f > s->totalFrames)
        f = s->totalFrames;
    else if (f < 0)
        f = 1;
    else if (f <= s->loopStart)
        f = std::min(s->totalFrames, s->loopStart + 1);
    s->loopEnd = f;
    CompressedAudioStream_ResumeIfMoreData(s);
}
