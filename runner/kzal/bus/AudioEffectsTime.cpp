// The delay (a fractional, gliding delay line with feedback) and the reverb (per channel, eight
// damped comb filters in parallel and four all-passes in series, with a wet/dry mix).
#include <algorithm>
#include <cstring>

#include "runner/kzal/bus/AudioEffects.h"
#include "runner/kzal/host/KzalHost.h"

namespace {

const AudioEffectParamInfo& TimeRow(int32_t type, int32_t index) { return *AudioEffect_ParamInfo(type, index); }

float Clamp01(float v) { return v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f; }

// Zero and denormal values (all exponent bits clear) read as 0 in the reverb's feedback loops.
// Where the block runs with denormals flushed by the processor (DenormalFlushScope) no such value
// can arise, and the test is left out of the loops.
inline float Flush(float v)
{
#if defined(__SSE2__)
    return v;
#else
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return (bits & 0x7F800000u) ? v : 0.0f;
#endif
}

int32_t LineFrames(int32_t rate) { return 1 + int32_t(float(rate) * 5.0f); }

// The reverb works in chunks of this many frames per filter (no allocation, the arrays live on
// the stack).
constexpr int32_t kChunk = 256;

}  // namespace

// ---- Delay line ----

DelayLine::~DelayLine() { KZAL_Free(m_positions); }

void DelayLine::Resize(int32_t channels, int32_t frames)
{
    if (channels < 1) channels = 1;
    if (!m_positions || m_positionCount < channels) {
        KZAL_Free(m_positions);
        m_positions = static_cast<int32_t*>(KZAL_Alloc(sizeof(int32_t) * size_t(channels)));
        m_positionCount = m_positions ? channels : 0;
    }
    AudioBuffer::Resize(channels, frames);
}

// ---- Delay ----

DelayEffect::DelayEffect(const double* params, int32_t count, int32_t sampleRate, int32_t channels)
    : m_rate(sampleRate > 0 ? sampleRate : 48000)
{
    auto p = [&](int32_t i) { return AudioEffect_ParamOrDefault(kAudioEffect_Delay, params, count, i); };
    AudioEffect_SetBypass(this, p(0));
    m_time.Init(float(AudioEffect_ClampParam(TimeRow(kAudioEffect_Delay, 1), p(1))));
    m_feedback.Init(float(AudioEffect_ClampParam(TimeRow(kAudioEffect_Delay, 2), p(2))));
    m_mix.Init(float(AudioEffect_ClampParam(TimeRow(kAudioEffect_Delay, 3), p(3))));
    m_line.Resize(channels, LineFrames(m_rate));
}

void DelayEffect::SetParam(int32_t index, double value)
{
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); break;
        case 1: m_time.Request(AudioEffect_ClampParam(TimeRow(kAudioEffect_Delay, 1), value)); break;
        case 2: m_feedback.Request(AudioEffect_ClampParam(TimeRow(kAudioEffect_Delay, 2), value)); break;
        case 3: m_mix.Request(AudioEffect_ClampParam(TimeRow(kAudioEffect_Delay, 3), value)); break;
        default: break;
    }
}

// The line is emptied; write positions survive unless the position array had to grow.
void DelayEffect::OnDeviceChanged(int32_t sampleRate, int32_t channels)
{
    if (sampleRate > 0) m_rate = sampleRate;
    m_line.Resize(channels, LineFrames(m_rate));
}

// Per frame the three ramps tick (the mix reads 0 while bypassed); per channel, with D = rate x
// time frames, the line is read n = trunc(D) and n + 1 frames behind the write position and
// interpolated by D - n, the position moves on, and the input plus the echo times the feedback is
// written there (an infinite or NaN input is written as silence, so that it cannot circle in the
// line for good). A sample written at frame k therefore comes back D + 1 frames later. Only the
// channels the line was built for are processed; others pass through.
void DelayEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    DenormalFlushScope flush;
    m_time.TakeRequest();
    m_feedback.TakeRequest();
    m_mix.TakeRequest();
    float* line = m_line.Data();
    int32_t* positions = m_line.Positions();
    const int32_t lineChannels = m_line.Channels();
    const int64_t L = m_line.Frames();
    const int32_t n = std::min({channels, lineChannels, m_line.PositionCapacity()});
    if (!line || !positions || L <= 0) return;
    const bool bypass = Bypass();
    for (int32_t f = 0; f < frames; ++f) {
        const float t = m_time.Next();
        const float g = m_feedback.Next();
        const float mixValue = m_mix.Next();
        const float m = bypass ? 0.0f : mixValue;
            const double D = double(m_rate) * double(t);
        // The line holds 1 + 5 x rate frames and the time is at most 5 s, so one wrap suffices.
        const int64_t whole = std::min<int64_t>(int64_t(D), L - 1);
        const double frac = D - double(whole);
        float* s = samples + int64_t(f) * channels;
        for (int32_t j = 0; j < n; ++j) {
            int64_t p = positions[j];
            int64_t r0 = p - whole;
            if (r0 < 0) r0 += L;
            const int64_t r1 = r0 > 0 ? r0 - 1 : L - 1;
            const float s0 = line[j + r0 * lineChannels];
            const float s1 = line[j + r1 * lineChannels];
            p = p + 1 < L ? p + 1 : 0;
            const float e = float(double(s1 - s0) * frac + double(s0));
            const float x = s[j];
            line[j + p * lineChannels] = e * g + AudioEffect_StateSample(x);
            s[j] = float(x * (1.0f - m)) + e * m;
            positions[j] = int32_t(p);
        }
    }
}

// ---- Reverb ----

const int32_t Reverb1Effect::kCombLengths[kCombsPerChannel] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int32_t Reverb1Effect::kAllPassLengths[kAllPassesPerChannel] = {556, 441, 341, 225};

Reverb1Effect::Reverb1Effect(const double* params, int32_t count, int32_t sampleRate, int32_t channels)
{
    auto p = [&](int32_t i) { return AudioEffect_ParamOrDefault(kAudioEffect_Reverb1, params, count, i); };
    AudioEffect_SetBypass(this, p(0));
    SetParam(1, p(1));
    SetParam(2, p(2));
    m_mix.Init(float(AudioEffect_ClampParam(TimeRow(kAudioEffect_Reverb1, 3), p(3))));
    m_channels = 0;
    OnDeviceChanged(sampleRate, channels);
    m_appliedVersion = m_tuningVersion.load();
}

Reverb1Effect::~Reverb1Effect()
{
    for (int32_t c = 0; c < kAudioEffectMaxChannels; ++c) FreeChannel(c);
}

void Reverb1Effect::SetParam(int32_t index, double value)
{
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); return;
        case 1: {
            const double v = AudioEffect_ClampParam(TimeRow(kAudioEffect_Reverb1, 1), value);
            m_roomSize.store(float(v * double(0.28f) + double(0.7f)), std::memory_order_relaxed);
            break;
        }
        case 2: {
            const double v = AudioEffect_ClampParam(TimeRow(kAudioEffect_Reverb1, 2), value);
            m_damping.store(float(v * double(0.4f)), std::memory_order_relaxed);
            break;
        }
        case 3: m_mix.Request(AudioEffect_ClampParam(TimeRow(kAudioEffect_Reverb1, 3), value)); return;
        default: return;
    }
    m_tuningVersion.fetch_add(1, std::memory_order_release);
}

// Comb feedback = room size, damp1 = damping, damp2 = 1 - damp1 (each clamped to [0, 1]).
void Reverb1Effect::ApplyTuning(int32_t firstChannel, int32_t endChannel)
{
    const float feedback = Clamp01(m_roomSize.load(std::memory_order_relaxed));
    const float damp1 = Clamp01(m_damping.load(std::memory_order_relaxed));
    for (int32_t c = firstChannel; c < endChannel; ++c) {
        for (int32_t k = 0; k < kCombsPerChannel; ++k) {
            ReverbComb& comb = m_combs[c * kCombsPerChannel + k];
            comb.feedback = feedback;
            comb.damp1 = damp1;
            comb.damp2 = 1.0f - damp1;
        }
    }
}

void Reverb1Effect::FreeChannel(int32_t c)
{
    for (int32_t k = 0; k < kCombsPerChannel; ++k) {
        KZAL_Free(m_combs[c * kCombsPerChannel + k].buffer);
        m_combs[c * kCombsPerChannel + k] = ReverbComb();
    }
    for (int32_t k = 0; k < kAllPassesPerChannel; ++k) {
        KZAL_Free(m_allPasses[c * kAllPassesPerChannel + k].buffer);
        m_allPasses[c * kAllPassesPerChannel + k] = ReverbAllPass();
    }
}

// Even channels use the base tuning, odd channels the base plus 23 samples.
void Reverb1Effect::BuildChannel(int32_t c)
{
    FreeChannel(c);
    const int32_t spread = (c & 1) ? 23 : 0;
    for (int32_t k = 0; k < kCombsPerChannel; ++k) {
        ReverbComb& comb = m_combs[c * kCombsPerChannel + k];
        comb.size = std::max(kCombLengths[k] + spread, 1);
        comb.buffer = static_cast<float*>(KZAL_Alloc(sizeof(float) * size_t(comb.size)));
    }
    for (int32_t k = 0; k < kAllPassesPerChannel; ++k) {
        ReverbAllPass& ap = m_allPasses[c * kAllPassesPerChannel + k];
        ap.size = std::max(kAllPassLengths[k] + spread, 1);
        ap.buffer = static_cast<float*>(KZAL_Alloc(sizeof(float) * size_t(ap.size)));
        ap.feedback = 0.5f;
    }
    ApplyTuning(c, c + 1);
}

void Reverb1Effect::OnDeviceChanged(int32_t, int32_t channels)
{
    const int32_t next = std::clamp(channels, 0, kAudioEffectMaxChannels);
    for (int32_t c = m_channels; c < next; ++c) BuildChannel(c);
    for (int32_t c = next; c < m_channels; ++c) FreeChannel(c);
    m_channels = next;
}

// Each filter runs over a chunk of frames at a time: a comb's or an all-pass's state depends only
// on its own input stream, and the comb outputs are summed in comb order per frame, so the result
// is the frame-by-frame one. All arithmetic in single precision; an infinite or NaN input enters the
// combs as silence (their feedback would keep it for good). Channels beyond the ones the reverb
// was built for pass through.
void Reverb1Effect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    DenormalFlushScope flush;
    m_mix.TakeRequest();
    const uint32_t version = m_tuningVersion.load(std::memory_order_acquire);
    if (version != m_appliedVersion) {
        ApplyTuning(0, m_channels);
        m_appliedVersion = version;
    }
    const bool bypass = Bypass();
    const int32_t n = std::min(channels, m_channels);
    float mix[kChunk], in[kChunk], sum[kChunk];
    for (int32_t start = 0; start < frames; start += kChunk) {
        const int32_t count = std::min(kChunk, frames - start);
        for (int32_t f = 0; f < count; ++f) {
            const float m = m_mix.Next();
            mix[f] = bypass ? 0.0f : m;
        }
        for (int32_t j = 0; j < n; ++j) {
            float* s = samples + int64_t(start) * channels + j;
            for (int32_t f = 0; f < count; ++f) {
                in[f] = s[int64_t(f) * channels] * 0.015f;
                sum[f] = 0.0f;
            }
            // Over the contiguous copy, where it vectorises.
            for (int32_t f = 0; f < count; ++f) in[f] = AudioEffect_StateSample(in[f]);
            // All eight combs in one pass: eight independent recursions side by side, their outputs
            // added in comb order.
            {
                ReverbComb* c = &m_combs[j * kCombsPerChannel];
                bool built = true;
                for (int q = 0; q < kCombsPerChannel; ++q) built = built && c[q].buffer;
                if (built) {
                    float st[kCombsPerChannel], d1[kCombsPerChannel], d2[kCombsPerChannel], fb[kCombsPerChannel];
                    int32_t idx[kCombsPerChannel];
                    for (int q = 0; q < kCombsPerChannel; ++q)
                        st[q] = c[q].store, d1[q] = c[q].damp1, d2[q] = c[q].damp2, fb[q] = c[q].feedback,
                        idx[q] = c[q].index;
                    for (int32_t f = 0; f < count; ++f) {
                        float acc = 0.0f;
                        for (int q = 0; q < kCombsPerChannel; ++q) {
                            const float o = Flush(c[q].buffer[idx[q]]);
                            st[q] = Flush(o * d2[q] + st[q] * d1[q]);
                            c[q].buffer[idx[q]] = in[f] + st[q] * fb[q];
                            if (++idx[q] == c[q].size) idx[q] = 0;
                            acc += o;
                        }
                        sum[f] = acc;
                    }
                    for (int q = 0; q < kCombsPerChannel; ++q) c[q].store = st[q], c[q].index = idx[q];
                }
            }
            for (int32_t k = 0; k < kAllPassesPerChannel; ++k) {
                ReverbAllPass& a = m_allPasses[j * kAllPassesPerChannel + k];
                if (!a.buffer) continue;
                int32_t idx = a.index;
                const float fb = a.feedback;
                for (int32_t f = 0; f < count; ++f) {
                    const float b = Flush(a.buffer[idx]);
                    const float v = sum[f];
                    a.buffer[idx] = v + b * fb;
                    sum[f] = b - v;
                    if (++idx == a.size) idx = 0;
                }
                a.index = idx;
            }
            for (int32_t f = 0; f < count; ++f) {
                float& x = s[int64_t(f) * channels];
                x = (1.0f - mix[f]) * x + sum[f] * mix[f];
            }
        }
    }
}
