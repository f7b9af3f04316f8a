/*
 * Manages a zero-initialised block of float samples, which Resize prepares and Get and Set then
 * access with bounds checks. The stride between frames is the channel count in use, not the
 * capacity.
 */
#include "runner/kzal/bus/AudioBuffer.h"

#include "runner/kzal/host/KzalHost.h"

#include <cstring>

AudioBuffer::~AudioBuffer() { KZAL_Free(m_data); }

void AudioBuffer::Resize(int32_t channels, int32_t frames)
{
    if (channels < 1) channels = 1;
    if (frames < 1) frames = 1;
    // Both capacities must cover the request: after 2 x 512, asking for 1 x 1024 reallocates
    // although the float count is equal.
    if (m_capacityChannels < channels || m_capacityFrames < frames) {
        KZAL_Free(m_data);
        m_data = static_cast<float*>(KZAL_Alloc(sizeof(float) * size_t(channels) * size_t(frames)));
        m_capacityChannels = channels;
        m_capacityFrames = frames;
    }
    m_channels = channels;
    m_frames = frames;
    if (m_data) memset(m_data, 0, sizeof(float) * size_t(channels) * size_t(frames));
}

float AudioBuffer::Get(int32_t channel, int32_t frame) const
{
    if (channel < 0 || frame < 0 || channel >= m_channels || frame >= m_frames) return 0.0f;
    return m_data[channel + int64_t(frame) * m_channels];
}

void AudioBuffer::Set(int32_t channel, int32_t frame, float value)
{
    if (channel < 0 || frame < 0 || channel >= m_channels || frame >= m_frames) return;
    m_data[channel + int64_t(frame) * m_channels] = value;
}
