// The biquad filters (high-pass, low-pass, peak, high shelf, low shelf) and the EQ chain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/kzal/bus/AudioEffects.h"

namespace {

// Turns a filter's frequency, q and gain into five normalised coefficients and runs them as
// second-order recursions in place over interleaved blocks, and also chains other effects into
// one. A parameter or rate change goes through SetParam or OnDeviceChanged to Publish, which
// recomputes the whole set from the stored values. Process fetches one copy of that set through
// Coefficients at the start of a block and then touches just the per-channel history. The rate
// must be set before the frequency, because the frequency's upper bound depends on it. The chain
// holds its children weakly and keeps an untouched copy of the input so that bypass can undo their
// output.
constexpr double kMaxDouble = std::numeric_limits<double>::max();

// Selects the parameter table rows that supply a shape's defaults in the constructor. The return
// after the switch covers a value outside the listed shapes.
int32_t TypeOf(EBiquadShape shape)
{
    switch (shape) {
        case EBiquadShape::HighPass: return kAudioEffect_HPF2;
        case EBiquadShape::LowPass: return kAudioEffect_LPF2;
        case EBiquadShape::Peak: return kAudioEffect_PeakEQ;
        case EBiquadShape::HighShelf: return kAudioEffect_HiShelf;
        case EBiquadShape::LowShelf: return kAudioEffect_LoShelf;
    }
    return kAudioEffect_LPF2;
}

bool HasGain(EBiquadShape shape) { return shape != EBiquadShape::HighPass && shape != EBiquadShape::LowPass; }

// The framework's clamping rule with explicit bounds (NaN gives the minimum).
double Clamp(double value, double minimum, double maximum)
{
    // Both comparisons are false for NaN, so it falls through to the minimum. The minimum is
    // applied last and therefore wins if the bounds ever cross: at a rate of 20, 0.45 x rate is 9
    // and the frequency becomes 10.
    double v = value > maximum ? maximum : value;
    return v > minimum ? v : minimum;
}

}  // namespace

// Expects a positive rate and a non-zero q, since both are divisors; a peak also needs a positive
// gain, because it divides by A. Every coefficient is divided by a0, so the recursion needs no
// division per sample. Example for a low-pass at a quarter of the rate with q 1: c is about 0,
// alpha 0.5 and a0 1.5, giving b0 = b2 = 1/3, b1 = 2/3, a1 about 0 and a2 = 1/3.
BiquadCoefficients Biquad_Compute(EBiquadShape shape, int32_t rate, double f, double q, double gain)
{
    // 2 pi in single precision, as the filters have always used it.
    const double w0 = f * 6.2831854820251465 / double(rate);
    const double c = std::cos(w0), s = std::sin(w0);
    const double alpha = s / (2.0 * q);
    // The peak and shelf formulas reach A squared at full effect, so the square root makes that
    // equal the requested gain: gain 4 gives A = 2 and a peak of 4 at the centre frequency.
    const double A = std::sqrt(gain);  // the gain is a linear amplitude factor
    BiquadCoefficients k;
    double a0 = 1.0;
    switch (shape) {
        case EBiquadShape::LowPass:
            a0 = 1.0 + alpha;
            k.b0 = (1.0 - c) / 2.0 / a0;
            k.b1 = (1.0 - c) / a0;
            k.b2 = k.b0;
            k.a1 = -2.0 * c / a0;
            k.a2 = (1.0 - alpha) / a0;
            break;
        case EBiquadShape::HighPass:
            a0 = 1.0 + alpha;
            k.b0 = (1.0 + c) / 2.0 / a0;
            k.b1 = -(1.0 + c) / a0;
            k.b2 = k.b0;
            k.a1 = -2.0 * c / a0;
            k.a2 = (1.0 - alpha) / a0;
            break;
        case EBiquadShape::Peak:
            a0 = 1.0 + alpha / A;
            k.b0 = (1.0 + alpha * A) / a0;
            k.b1 = -2.0 * c / a0;
            k.b2 = (1.0 - alpha * A) / a0;
            k.a1 = -2.0 * c / a0;
            k.a2 = (1.0 - alpha / A) / a0;
            break;
        case EBiquadShape::HighShelf: {
            const double kk = 2.0 * std::sqrt(A) * alpha;
            a0 = (A + 1.0) - (A - 1.0) * c + kk;
            k.b0 = A * ((A + 1.0) + (A - 1.0) * c + kk) / a0;
            k.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
            k.b2 = A * ((A + 1.0) + (A - 1.0) * c - kk) / a0;
            k.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
            k.a2 = ((A + 1.0) - (A - 1.0) * c - kk) / a0;
            break;
        }
        case EBiquadShape::LowShelf: {
            const double kk = 2.0 * std::sqrt(A) * alpha;
            a0 = (A + 1.0) + (A - 1.0) * c + kk;
            k.b0 = A * ((A + 1.0) - (A - 1.0) * c + kk) / a0;
            k.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0;
            k.b2 = A * ((A + 1.0) - (A - 1.0) * c - kk) / a0;
            k.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c) / a0;
            k.a2 = ((A + 1.0) + (A - 1.0) * c - kk) / a0;
            break;
        }
    }
    return k;
}

// ---- Biquads ----

BiquadEffect::BiquadEffect(EBiquadShape shape, const double* params, int32_t count, int32_t sampleRate)
    : m_shape(shape), m_rate(sampleRate > 0 ? sampleRate : 48000)
{
    const int32_t type = TypeOf(shape);
    // Bypass publishes nothing, but each later call does. The first sets are computed from the
    // members' initial q and gain of 1 and replaced as the remaining parameters arrive.
    SetParam(0, AudioEffect_ParamOrDefault(type, params, count, 0));
    SetParam(1, AudioEffect_ParamOrDefault(type, params, count, 1));
    SetParam(2, AudioEffect_ParamOrDefault(type, params, count, 2));
    if (HasGain(shape)) SetParam(3, AudioEffect_ParamOrDefault(type, params, count, 3));
}

// Writers (the game thread) bump the sequence to odd, store, and bump it to even again.
void BiquadEffect::Publish()
{
    const BiquadCoefficients k = Biquad_Compute(m_shape, m_rate, m_frequency, m_q, m_gain);
    // A plain load and store suffice for the counter because there is a single writer at a time;
    // two overlapping writers could leave it even during a write.
    const uint32_t seq = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(seq + 1, std::memory_order_relaxed);
    // Keeps the odd number ahead of the coefficient stores, so a reader that picks up any new
    // coefficient also finds the sequence changed on its second look.
    std::atomic_thread_fence(std::memory_order_release);
    m_coef[0].store(k.b0, std::memory_order_relaxed);
    m_coef[1].store(k.b1, std::memory_order_relaxed);
    m_coef[2].store(k.b2, std::memory_order_relaxed);
    m_coef[3].store(k.a1, std::memory_order_relaxed);
    m_coef[4].store(k.a2, std::memory_order_relaxed);
    m_sequence.store(seq + 2, std::memory_order_release);
}

// Readers retry until they saw one even sequence number before and after the copy.
BiquadCoefficients BiquadEffect::Coefficients() const
{
    BiquadCoefficients k;
    for (;;) {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if (before & 1u) continue;
        k.b0 = m_coef[0].load(std::memory_order_relaxed);
        k.b1 = m_coef[1].load(std::memory_order_relaxed);
        k.b2 = m_coef[2].load(std::memory_order_relaxed);
        k.a1 = m_coef[3].load(std::memory_order_relaxed);
        k.a2 = m_coef[4].load(std::memory_order_relaxed);
        // Keeps the five copies ahead of the second sequence read; without it, a change during the
        // copy could go unnoticed.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_sequence.load(std::memory_order_relaxed) == before) return k;
    }
}

void BiquadEffect::SetParam(int32_t index, double value)
{
    switch (index) {
        case 0: AudioEffect_SetBypass(this, value); return;
        // At 48000 Hz the upper bound is 21600, so a request for 30000 gives 21600 and one for 3
        // gives 10.
        case 1: m_frequency = Clamp(value, 10.0, 0.45 * double(m_rate)); break;
        case 2: m_q = Clamp(value, 1.0, 100.0); break;
        case 3:
            if (!HasGain(m_shape)) return;
            // The lower bound keeps A at 0.001 or more, so the peak formula never divides by zero.
            m_gain = Clamp(value, 0.000001, kMaxDouble);
            break;
        default: return;
    }
    Publish();
}

void BiquadEffect::OnDeviceChanged(int32_t sampleRate, int32_t)
{
    // A rate of zero or less would break the division in Biquad_Compute, so the old rate and
    // coefficients stay. The history is kept across a change.
    if (sampleRate <= 0) return;
    m_rate = sampleRate;
    Publish();
}

// A bypassed filter keeps running, so switching bypass off continues from a warm history. An
// infinite or NaN input sample is filtered as silence (the history stays finite; while bypassed
// the sample itself passes as it came).
void BiquadEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    DenormalFlushScope flush;
    const BiquadCoefficients k = Coefficients();
    const bool bypass = Bypass();
    const int32_t n = std::min(channels, kAudioEffectMaxChannels);
    // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, summed so that the term of the previous output comes
    // last (the recursion's latency is one multiply and one subtraction per frame). Stereo, the
    // common case, runs both channels' recursions side by side.
    if (n == 2 && channels == 2) {
        float x1a = m_x1[0], x2a = m_x2[0], y1a = m_y1[0], y2a = m_y2[0];
        float x1b = m_x1[1], x2b = m_x2[1], y1b = m_y1[1], y2b = m_y2[1];
        float* s = samples;
        for (int32_t f = 0; f < frames; ++f, s += 2) {
            const float xa = AudioEffect_StateSample(s[0]), xb = AudioEffect_StateSample(s[1]);
            const double ya = (k.b0 * xa + k.b1 * x1a + k.b2 * x2a - k.a2 * y2a) - k.a1 * y1a;
            const double yb = (k.b0 * xb + k.b1 * x1b + k.b2 * x2b - k.a2 * y2b) - k.a1 * y1b;
            // The older value must be shifted before the newer one is overwritten. History is kept
            // in float although the sum is formed in double, the same rounding as in the general
            // loop below.
            x2a = x1a, x1a = xa, y2a = y1a, y1a = float(ya);
            x2b = x1b, x1b = xb, y2b = y1b, y1b = float(yb);
            if (!bypass) {
                s[0] = y1a;
                s[1] = y1b;
            }
        }
        m_x1[0] = x1a, m_x2[0] = x2a, m_y1[0] = y1a, m_y2[0] = y2a;
        m_x1[1] = x1b, m_x2[1] = x2b, m_y1[1] = y1b, m_y2[1] = y2b;
        return;
    }
    for (int32_t j = 0; j < n; ++j) {
        float x1 = m_x1[j], x2 = m_x2[j], y1 = m_y1[j], y2 = m_y2[j];
        // Channel j starts at sample j and advances by the full channel count, so channels past
        // the eighth are stepped over untouched.
        float* s = samples + j;
        for (int32_t f = 0; f < frames; ++f, s += channels) {
            const float x = AudioEffect_StateSample(*s);
            const double y = (k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a2 * y2) - k.a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = float(y);
            if (!bypass) *s = float(y);
        }
        m_x1[j] = x1;
        m_x2[j] = x2;
        m_y1[j] = y1;
        m_y2[j] = y2;
    }
}

// ---- EQ chain ----

EQEffect::EQEffect(const double* params, int32_t count)
{
    AudioEffect_SetBypass(this, AudioEffect_ParamOrDefault(kAudioEffect_EQ, params, count, 0));
}

void EQEffect::SetParam(int32_t index, double value)
{
    if (index == 0) AudioEffect_SetBypass(this, value);
}

void EQEffect::SetSlot(int32_t slot, const std::shared_ptr<AudioEffect>& effect)
{
    if (slot < 0 || slot >= 8) return;
    m_slots[slot] = effect;
}

std::shared_ptr<AudioEffect> EQEffect::Slot(int32_t slot) const
{
    // The caller gets an owning pointer, which keeps the child alive while it is held; an
    // out-of-range, empty or expired slot gives null.
    return slot >= 0 && slot < 8 ? m_slots[slot].lock() : nullptr;
}

void EQEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels <= 0 || frames <= 0) return;
    const int32_t n = std::min(channels, kAudioEffectMaxChannels);
    // The copy is packed to n channels while the block keeps its own stride: with 10 channels,
    // frame 3 goes from sample 30 to position 24.
    m_dry.Resize(n, frames);
    float* dry = m_dry.Data();
    // Without a buffer the block passes unchanged and the children do not run.
    if (!dry) return;
    for (int32_t f = 0; f < frames; ++f)
        memcpy(dry + int64_t(f) * n, samples + int64_t(f) * channels, sizeof(float) * size_t(n));
    // Each child works on the previous one's output. The locked pointer keeps it alive until its
    // Process returns, even if its owner lets go meanwhile.
    for (const std::weak_ptr<AudioEffect>& slot : m_slots)
        if (std::shared_ptr<AudioEffect> e = slot.lock()) e->Process(samples, channels, frames);
    // Bypass is read after the children have run, so a switch made during the block already counts
    // for it. This is why the input is copied even when bypass is off at the start.
    if (Bypass())
        for (int32_t f = 0; f < frames; ++f)
            memcpy(samples + int64_t(f) * channels, dry + int64_t(f) * n, sizeof(float) * size_t(n));
}
