// The bitcrusher and the tremolo (with its oscillator and shape tables).
#include <algorithm>
#include <cmath>

#include "runner/kzal/bus/AudioEffects.h"

namespace {

// This bounds both the table array and the clamp in SetShape, so a new shape needs a larger count
// and its own row filled in the ShapeTables constructor.
constexpr int32_t kShapeCount = 5;
constexpr int32_t kTableSize = 512;

// The five shape tables, built once for the process (the first oscillator's construction) and
// only read afterwards.
struct ShapeTables {
    double t[kShapeCount][kTableSize];
    ShapeTables()
    {
        // Entry i samples the period at i / 512, so x runs from 0 to 511/512 and the end point 1
        // is not stored. TremoloOscillator::Next wraps back to entry 0 for it.
        for (int32_t i = 0; i < kTableSize; ++i) {
            const double x = double(i) / kTableSize;
            t[0][i] = 1.0 - x;
            t[1][i] = x;
            // The quarter-period shift makes the sine start at its lowest point: 0 at entry 0, 0.5
            // at entry 128 and 1 at entry 256.
            t[2][i] = (std::sin(2.0 * M_PI * x - M_PI / 2.0) + 1.0) / 2.0;
            t[3][i] = x < 0.5 ? 0.0 : 1.0;
            t[4][i] = x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
        }
    }
};

const ShapeTables& Tables()
{
    static const ShapeTables tables;
    return tables;
}

// The table pointer is dereferenced unchecked, so callers must pass an index that has a row.
// SetParam therefore rejects or switches on the index before calling this.
const AudioEffectParamInfo& Row(int32_t type, int32_t index) { return *AudioEffect_ParamInfo(type, index); }

}  // namespace

// ---- Bitcrusher ----

BitcrusherEffect::BitcrusherEffect(const double* params, int32_t count)
{
    auto p = [&](int32_t i) { return AudioEffect_ParamOrDefault(kAudioEffect_Bitcrusher, params, count, i); };
    AudioEffect_SetBypass(this, p(0));
    m_gain.SetNow(AudioEffect_ClampParam(Row(kAudioEffect_Bitcrusher, 1), p(1)));
    m_factor.store(int32_t(AudioEffect_ClampParam(Row(kAudioEffect_Bitcrusher, 2), p(2))));
    m_resolution.store(int32_t(AudioEffect_ClampParam(Row(kAudioEffect_Bitcrusher, 3), p(3))));
    m_mix.Init(float(AudioEffect_ClampParam(Row(kAudioEffect_Bitcrusher, 4), p(4))));
}

void BitcrusherEffect::SetParam(int32_t index, double value)
{
    if (index < 0 || index > 4) return;
    if (index == 0) return AudioEffect_SetBypass(this, value);
    const double v = AudioEffect_ClampParam(Row(kAudioEffect_Bitcrusher, index), value);
    switch (index) {
        // Only the target changes here. Process moves the current gain towards it frame by frame,
        // so a jump in the parameter does not become a jump in the signal.
        case 1: m_gain.target.store(v, std::memory_order_relaxed); break;
        case 2: m_factor.store(int32_t(v), std::memory_order_relaxed); break;
        case 3: m_resolution.store(int32_t(v), std::memory_order_relaxed); break;
        case 4: m_mix.Request(v); break;
    }
}

// Per frame: the gain is smoothed and the mix ramp ticks; every `factor` frames each channel takes
// a new held value (the input times the gain, clamped to [-1, 1]); unless bypassed the held value
// is quantised to the resolution (q - 1 steps above zero, q below) and blended with the input.
// While bypassed the samples pass unchanged and the held values and counter keep running.
void BitcrusherEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    m_mix.TakeRequest();
    const double target = m_gain.target.load(std::memory_order_relaxed);
    double gain = m_gain.current.load(std::memory_order_relaxed);
    // The factor is the divisor of the counter's modulo below, so it must never be 0.
    const int32_t factor = std::max(1, m_factor.load(std::memory_order_relaxed));
    // A resolution of 8 gives q = 128, hence 127 steps above zero and 128 below, like a signed
    // 8-bit sample.
    const double q = std::ldexp(1.0, m_resolution.load(std::memory_order_relaxed) - 1);
    const bool bypass = Bypass();
    const int32_t n = std::min(channels, kAudioEffectMaxChannels);
    for (int32_t f = 0; f < frames; ++f) {
        gain = OnePoleSmoother::Step(target, gain);
        const float mix = m_mix.Next();
        float* s = samples + int64_t(f) * channels;
        for (int32_t j = 0; j < n; ++j) {
            const float x = s[j];
            // One counter serves all channels, so they take new values on the same frame. It
            // survives between blocks: with a factor of 3, frames 0, 3 and 6 sample even where a
            // block ends in between.
            if (m_holdCounter == 0) {
                const double h = double(x) * gain;
                m_held[j] = h > 1.0 ? 1.0 : h > -1.0 ? h : -1.0;  // NaN gives -1
            }
            if (bypass) continue;
            const double held = m_held[j];
            const double k = held > 0.0 ? q - 1.0 : q;
            // With q = 128 a held 0.3 becomes round(38.1) / 127, about 0.2992. The result is
            // stored back, and quantising it again on the following held frames gives the same
            // step.
            m_held[j] = std::round(held * k) / k;
            s[j] = float(double(float((1.0f - mix) * x)) + double(mix) * m_held[j]);
        }
        // The modulo also copes with a factor that shrank between blocks: a counter of 7 with a
        // new factor of 4 goes to 0.
        m_holdCounter = (m_holdCounter + 1) % factor;
    }
    m_gain.current.store(gain, std::memory_order_relaxed);
}

// ---- Oscillator ----

double Tremolo_ShapeTable(int32_t shape, int32_t i) { return Tables().t[shape][i]; }

void TremoloOscillator::SetRate(int32_t r)
{
    // A rate of zero or less keeps the previous rate and increment, which also protects the
    // divisions by the rate. The increment is in periods per sample, so 5 Hz at 48000 gives
    // 5/48000.
    if (r <= 0) return;
    rate = r;
    increment = frequency / double(r);
}

void TremoloOscillator::SetFrequency(double v)
{
    v = std::min(v, 20.0);
    v = std::max(v, 0.0);
    // A NaN passes through both the min and the max above because its comparisons are false, so it
    // needs its own test. A frequency of 0 freezes the phase where it stands.
    if (v != v) v = 0.0;
    frequency = v;
    increment = v / double(rate);
}

void TremoloOscillator::SetShape(int32_t s) { shape = std::clamp(s, 0, kShapeCount - 1); }

void TremoloOscillator::SetPhase(double p)
{
    p += offset;
    double whole;
    double frac = std::modf(p, &whole);  // keeps the sign
    if (frac < 0.0) frac += 1.0;
    // Adding 1 to a tiny negative fraction can round to exactly 1.0, which would lie outside the
    // [0, 1) range that the phase keeps.
    if (frac >= 1.0 || frac != frac) frac = 0.0;
    phase = frac;
}

void TremoloOscillator::SetOffset(double o)
{
    // Only the difference is added, so the old offset is replaced and the running position is
    // kept: phase 0.9 with the offset going from 0.25 to 0.5 becomes 1.15, then 0.15.
    phase += o - offset;
    offset = o;
    while (phase >= 1.0) phase -= 1.0;
    while (phase < 0.0) phase += 1.0;
}

// Returns the value at the current phase and then advances. A phase of 0.3 scales to 153.6, so the
// result lies 0.6 of the way from entry 153 to entry 154.
double TremoloOscillator::Next()
{
    const double* table = Tables().t[shape];
    const double scaled = phase * kTableSize;
    int32_t i = int32_t(scaled);
    const double t = scaled - double(i);
    if (i >= kTableSize) i -= kTableSize;
    const double a = table[i];
    const double b = table[i + 1 < kTableSize ? i + 1 : 0];
    phase += increment;
    while (phase >= 1.0) phase -= 1.0;
    return a + (b - a) * t;
}

// ---- Tremolo ----

TremoloEffect::TremoloEffect(const double* params, int32_t count, int32_t sampleRate)
{
    (void)Tables();  // built on the game thread, before any block reads them
    auto p = [&](int32_t i) { return AudioEffect_ParamOrDefault(kAudioEffect_Tremolo, params, count, i); };
    m_intensity.SetNow(0.0);
    // The rate must be set before ApplyRate, because SetFrequency divides by it.
    for (TremoloOscillator& o : m_osc) o.SetRate(sampleRate > 0 ? sampleRate : 48000);
    const double phase0 = m_osc[0].phase;
    // All oscillators start from one common phase. ApplyOffset later moves the odd ones away from
    // it.
    for (TremoloOscillator& o : m_osc) o.SetPhase(phase0);
    AudioEffect_SetBypass(this, p(0));
    ApplyRate(AudioEffect_ClampParam(Row(kAudioEffect_Tremolo, 1), p(1)));
    ApplyOffset(AudioEffect_ClampParam(Row(kAudioEffect_Tremolo, 3), p(3)));
    ApplyShape(std::trunc(p(4)));
    m_intensity.SetNow(AudioEffect_ClampParam(Row(kAudioEffect_Tremolo, 2), p(2)));
}

void TremoloEffect::ApplyRate(double v)
{
    for (TremoloOscillator& o : m_osc) o.SetFrequency(v);
}

// Only the odd (right-hand) channels carry the offset.
void TremoloEffect::ApplyOffset(double v)
{
    for (int32_t j = 1; j < kAudioEffectMaxChannels; j += 2) m_osc[j].SetOffset(v);
}

void TremoloEffect::ApplyShape(double v)
{
    // The bounds keep the conversion to int32_t defined for huge values, and NaN is caught first
    // because clamp would let it through. SetShape then narrows the number to a valid table.
    const double c = v != v ? 0.0 : std::clamp(v, -1e9, 1e9);
    for (TremoloOscillator& o : m_osc) o.SetShape(int32_t(c));
}

// Rate, offset and shape are left as a wanted value plus a pending bit, since applying them
// rewrites oscillator state that Process is advancing. Intensity needs no bit because Process
// reads its target at every block.
void TremoloEffect::SetParam(int32_t index, double value)
{
    uint32_t bit = 0;
    switch (index) {
        case 0: return AudioEffect_SetBypass(this, value);
        case 1:
            m_wantRate.store(AudioEffect_ClampParam(Row(kAudioEffect_Tremolo, 1), value), std::memory_order_relaxed);
            bit = 1;
            break;
        case 2:
            m_intensity.target.store(AudioEffect_ClampParam(Row(kAudioEffect_Tremolo, 2), value),
                                     std::memory_order_relaxed);
            return;
        case 3:
            m_wantOffset.store(AudioEffect_ClampParam(Row(kAudioEffect_Tremolo, 3), value), std::memory_order_relaxed);
            bit = 2;
            break;
        case 4:
            m_wantShape.store(std::trunc(value), std::memory_order_relaxed);
            bit = 4;
            break;
        default: return;
    }
    // The value is stored before the bit is raised with release order, so a TakeRequests that sees
    // the bit with its acquire exchange also sees that value or a newer one.
    m_pending.fetch_or(bit, std::memory_order_release);
}

void TremoloEffect::TakeRequests()
{
    // Reading and clearing in one step loses no request: a bit raised afterwards stays for the
    // next call. Repeated changes to one parameter before a block collapse into the latest.
    const uint32_t bits = m_pending.exchange(0, std::memory_order_acquire);
    if (bits & 1u) ApplyRate(m_wantRate.load(std::memory_order_relaxed));
    if (bits & 2u) ApplyOffset(m_wantOffset.load(std::memory_order_relaxed));
    if (bits & 4u) ApplyShape(m_wantShape.load(std::memory_order_relaxed));
}

void TremoloEffect::OnDeviceChanged(int32_t sampleRate, int32_t)
{
    // Pending changes go first, so that a newly requested offset is already in place when the
    // phases are realigned below.
    TakeRequests();
    for (TremoloOscillator& o : m_osc) o.SetRate(sampleRate);
    const double phase0 = m_osc[0].phase;
    // Realigning to oscillator 0, which ApplyOffset never touches, restores the exact offset
    // between even and odd channels.
    for (TremoloOscillator& o : m_osc) o.SetPhase(phase0);
}

// Per frame: the intensity i is smoothed; each channel's oscillator gives v (taken even while
// bypassed, so the oscillators keep running) and the sample becomes (1 - i) x + x v i.
void TremoloEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    TakeRequests();
    const double target = m_intensity.target.load(std::memory_order_relaxed);
    double intensity = m_intensity.current.load(std::memory_order_relaxed);
    const bool bypass = Bypass();
    const int32_t n = std::min(channels, kAudioEffectMaxChannels);
    for (int32_t f = 0; f < frames; ++f) {
        intensity = OnePoleSmoother::Step(target, intensity);
        float* s = samples + int64_t(f) * channels;
        for (int32_t j = 0; j < n; ++j) {
            const double v = m_osc[j].Next();
            if (bypass) continue;
            const float x = s[j];
            // With an intensity of 0.5, a sample of 0.8 becomes 0.4 where v is 0 and stays 0.8
            // where v is 1, so intensity sets how deep the dips go.
            s[j] = float(double(float((1.0 - intensity) * x)) + double(x) * v * intensity);
        }
    }
    m_intensity.current.store(intensity, std::memory_order_relaxed);
}
