// The compressor, and the factory that makes an effect of any of the twelve types.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runner/kzal/bus/AudioEffects.h"

namespace {

const AudioEffectParamInfo& Row(int32_t index) { return *AudioEffect_ParamInfo(kAudioEffect_Compressor, index); }

double FollowerCoefficient(int32_t rate, double seconds) { return std::exp(-1.0 / (double(rate) * seconds)); }

// Decibels per natural-log unit of amplitude (20 / ln 10) and the inverse: the per-frame level and
// gain conversions through exp and log, which cost less than log10 and pow.
constexpr double kDbPerLog = 8.6858896380650365;
constexpr double kLogPerDb = 0.11512925464970229;

constexpr double kMaxEnvelope = std::numeric_limits<double>::max();

}  // namespace

// ---- Compressor ----

CompressorEffect::CompressorEffect(const double* params, int32_t count, int32_t sampleRate)
{
    auto p = [&](int32_t i) { return AudioEffect_ParamOrDefault(kAudioEffect_Compressor, params, count, i); };
    const int32_t rate = sampleRate > 0 ? sampleRate : 48000;
    m_attackRate = m_releaseRate = rate;
    m_attackTime = Row(4).defaultValue;
    m_releaseTime = Row(5).defaultValue;
    m_attackCoef = FollowerCoefficient(rate, m_attackTime);
    m_releaseCoef = FollowerCoefficient(rate, m_releaseTime);
    AudioEffect_SetBypass(this, p(0));
    for (int32_t i = 2; i <= 5; ++i) SetParam(i, p(i));
    m_in.SetNow(AudioEffect_ClampParam(Row(1), p(1)));
    m_out.SetNow(AudioEffect_ClampParam(Row(6), p(6)));
}

void CompressorEffect::SetParam(int32_t index, double value)
{
    if (index < 0 || index > 6) return;
    if (index == 0) return AudioEffect_SetBypass(this, value);
    const double v = AudioEffect_ClampParam(Row(index), value);
    switch (index) {
        case 1: m_in.target.store(v, std::memory_order_relaxed); break;
        case 2: m_threshold.store(v); break;
        case 3: m_ratio.store(v); break;
        case 4: m_attack.store(v); break;
        case 5: m_release.store(v); break;
        case 6: m_out.target.store(v, std::memory_order_relaxed); break;
    }
}

// Per frame: the input gain is smoothed and applied; the loudest channel (all channels linked)
// gives the level above the threshold in dB (0 when not above it); the envelope follows it with
// the attack coefficient when rising and the release coefficient otherwise; unless bypassed, the
// gain reduction 10^((env / ratio - env) / 20) and the smoothed output gain scale every sample.
// While bypassed the samples stay as they came in, the envelope keeps following and the
// output-gain smoothing pauses. A non-finite envelope (after an infinite sample) is reset to 0.
void CompressorEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    DenormalFlushScope flush;
    const double inTarget = m_in.target.load(std::memory_order_relaxed);
    const double outTarget = m_out.target.load(std::memory_order_relaxed);
    double gi = m_in.current.load(std::memory_order_relaxed);
    double go = m_out.current.load(std::memory_order_relaxed);
    const double threshold = m_threshold.load();
    const double ratio = m_ratio.load();
    const double attack = m_attack.load();
    const double release = m_release.load();
    // The follower's coefficients follow the parameters (a NaN time never matches, so it is
    // recomputed every time, as a changed one is).
    if (!(attack == m_attackTime)) {
        m_attackCoef = FollowerCoefficient(m_attackRate, attack);
        m_attackTime = attack;
    }
    if (!(release == m_releaseTime)) {
        m_releaseCoef = FollowerCoefficient(m_releaseRate, release);
        m_releaseTime = release;
    }
    const double thresholdDb = 20.0 * std::log10(threshold);
    const bool bypass = Bypass();
    const int32_t n = std::min(channels, kAudioEffectMaxChannels);
    double scaled[kAudioEffectMaxChannels];
    double env = m_envelope;
    for (int32_t f = 0; f < frames; ++f) {
        gi = OnePoleSmoother::Step(inTarget, gi);
        float* s = samples + int64_t(f) * channels;
        double peak = 0.0;
        for (int32_t j = 0; j < n; ++j) {
            scaled[j] = double(s[j]) * gi;
            const double a = std::fabs(scaled[j]);
            if (a > peak) peak = a;
        }
        double over = kDbPerLog * std::log(peak) - thresholdDb;  // 20 log10(peak)
        if (!(over > 0.0)) over = 0.0;
        env = over + (env - over) * (over > env ? m_attackCoef : m_releaseCoef);
        // An infinite sample makes the level infinite and the follower inf - inf: the envelope
        // starts again from 0 rather than staying NaN (and the bus silent) from then on.
        if (!(env <= kMaxEnvelope)) env = 0.0;
        if (bypass) continue;
        const double reduction = std::exp((env / ratio - env) * kLogPerDb);  // 10^(x / 20)
        go = OnePoleSmoother::Step(outTarget, go);
        for (int32_t j = 0; j < n; ++j) s[j] = float(scaled[j] * reduction * go);
    }
    m_envelope = env;
    m_in.current.store(gi, std::memory_order_relaxed);
    m_out.current.store(go, std::memory_order_relaxed);
}

// ---- Factory ----

std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* params, int32_t count, int32_t sampleRate,
                                                int32_t channels)
{
    const int32_t rate = sampleRate > 0 ? sampleRate : 48000;
    switch (type) {
        case kAudioEffect_Bitcrusher: return std::make_shared<BitcrusherEffect>(params, count);
        case kAudioEffect_Delay: return std::make_shared<DelayEffect>(params, count, rate, channels);
        case kAudioEffect_Gain: return std::make_shared<GainEffect>(params, count);
        case kAudioEffect_HPF2: return std::make_shared<HPF2Effect>(params, count, rate);
        case kAudioEffect_LPF2: return std::make_shared<LPF2Effect>(params, count, rate);
        case kAudioEffect_Reverb1: return std::make_shared<Reverb1Effect>(params, count, rate, channels);
        case kAudioEffect_Tremolo: return std::make_shared<TremoloEffect>(params, count, rate);
        case kAudioEffect_PeakEQ: return std::make_shared<PeakEQEffect>(params, count, rate);
        case kAudioEffect_HiShelf: return std::make_shared<HiShelfEffect>(params, count, rate);
        case kAudioEffect_LoShelf: return std::make_shared<LoShelfEffect>(params, count, rate);
        case kAudioEffect_EQ: return std::make_shared<EQEffect>(params, count);
        case kAudioEffect_Compressor: return std::make_shared<CompressorEffect>(params, count, rate);
        default: return nullptr;
    }
}
