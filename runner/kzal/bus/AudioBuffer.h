// A block of interleaved float samples: the sample of channel c in frame f is at c + f * channels.
//
// The mixer's bus buffers, its scratch buffer and the delay lines of the effects are AudioBuffers.
// Memory comes from the audio layer's host allocator. A resize reallocates only when a capacity
// is too small, so a buffer sized once per block allocates nothing after its first block.
#pragma once
#include <cstdint>

class AudioBuffer {
public:
    AudioBuffer() = default;
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Each count is raised to at least 1; when the capacity in channels or in frames is smaller,
    // the old block is freed and a block of channels x frames floats becomes the capacity. Then the
    // size in use is set and channels x frames floats are set to 0.
    virtual void Resize(int32_t channels, int32_t frames);

    float* Data() { return m_data; }
    const float* Data() const { return m_data; }
    int32_t Channels() const { return m_channels; }
    int32_t Frames() const { return m_frames; }
    // 0 outside the size in use.
    float Get(int32_t channel, int32_t frame) const;
    // Ignored outside the size in use.
    void Set(int32_t channel, int32_t frame, float value);

protected:
    float* m_data = nullptr;
    int32_t m_capacityChannels = 0;
    int32_t m_capacityFrames = 0;
    int32_t m_channels = 0;
    int32_t m_frames = 0;
};

// The same, as free functions.
inline float* AudioBuffer_Data(AudioBuffer* b) { return b->Data(); }
inline int32_t AudioBuffer_Channels(const AudioBuffer* b) { return b->Channels(); }
inline int32_t AudioBuffer_Frames(const AudioBuffer* b) { return b->Frames(); }
inline void AudioBuffer_Resize(AudioBuffer* b, int32_t channels, int32_t frames) { b->Resize(channels, frames); }
inline float AudioBuffer_Get(const AudioBuffer* b, int32_t channel, int32_t frame) { return b->Get(channel, frame); }
inline void AudioBuffer_Set(AudioBuffer* b, int32_t channel, int32_t frame, float v) { b->Set(channel, frame, v); }
