// The engine's audio effects beyond the gain stage: the biquad filters and the EQ chain, the
// bitcrusher and the tremolo, the delay and the reverb, and the compressor, plus the factory that
// makes any of the twelve types (AudioEffect.h has the base class, the parameter table and the gain).
//
// Every class follows the framework of AudioEffect.h: index 0 is bypass, other indices are clamped
// with the shared table's rule, unknown indices are ignored.
//
// Threads. Process runs on the render thread with the bus manager's lock held; OnDeviceChanged runs
// under the same lock; SetParam runs on the game thread without it, possibly in the middle of a
// block. So what SetParam changes reaches Process in one of three lock-free ways:
//   - plain values the block reads (bypass, the smoothed gains' targets, the bitcrusher's factor and
//     resolution, the compressor's dynamics): relaxed or sequentially consistent atomics;
//   - the biquads' coefficients: published whole under a sequence counter, read once per block, so
//     a block runs with the old set or the new one, never a mix of the two;
//   - anything that moves render-thread state (the ramps, the tremolo's oscillators, the reverb's
//     comb settings): a mailbox the next block takes at its start, with the same result as the
//     change made in place at that frame.
//
// Channels. An effect processes every frame of the block (frames are `channels` samples apart) but
// no more channels than it keeps state for: eight for the per-channel effects, and for the delay
// and the reverb the channel count they were built for (the device's). Channels beyond that pass
// through unchanged.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "runner/kzal/bus/AudioBuffer.h"
#include "runner/kzal/bus/AudioEffect.h"

constexpr int32_t kAudioEffectMaxChannels = 8;

// ---- Biquad filters (types 3, 4, 7, 8, 9) ----

// Coefficients already divided by a0.
struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

enum class EBiquadShape : int32_t { HighPass, LowPass, Peak, HighShelf, LowShelf };

// Audio EQ Cookbook formulas for one shape at (rate, frequency, q, linear gain); all in double.
BiquadCoefficients Biquad_Compute(EBiquadShape shape, int32_t rate, double frequency, double q, double gain);

class BiquadEffect : public AudioEffect {
public:
    // Parameters: 0 bypass, 1 frequency, 2 q, 3 gain (peak and shelves).
    BiquadEffect(EBiquadShape shape, const double* params, int32_t count, int32_t sampleRate);

    // Stores the rate and recomputes; the frequency is not clamped again.
    void OnDeviceChanged(int32_t sampleRate, int32_t channels) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    // Every set recomputes the coefficients at once. Frequency: v = min(value, 0.45 x rate), then
    // max(v, 10) (so NaN gives 10). q: [1, 100]. Gain: [0.000001, max].
    void SetParam(int32_t index, double value) override;

    EBiquadShape Shape() const { return m_shape; }
    int32_t SampleRate() const { return m_rate; }
    double Frequency() const { return m_frequency; }
    double Q() const { return m_q; }
    double Gain() const { return m_gain; }
    // The published set (any thread).
    BiquadCoefficients Coefficients() const;

private:
    void Publish();

    EBiquadShape m_shape;
    // Game-thread state (written by SetParam and OnDeviceChanged only).
    int32_t m_rate;
    double m_frequency = 0, m_q = 1, m_gain = 1;
    // The published coefficients: odd sequence while being written.
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<double> m_coef[5] = {};
    // Render-thread history per channel.
    float m_x1[kAudioEffectMaxChannels] = {}, m_x2[kAudioEffectMaxChannels] = {};
    float m_y1[kAudioEffectMaxChannels] = {}, m_y2[kAudioEffectMaxChannels] = {};
};

class HPF2Effect final : public BiquadEffect {
public:
    HPF2Effect(const double* p, int32_t n, int32_t rate) : BiquadEffect(EBiquadShape::HighPass, p, n, rate) {}
};
class LPF2Effect final : public BiquadEffect {
public:
    LPF2Effect(const double* p, int32_t n, int32_t rate) : BiquadEffect(EBiquadShape::LowPass, p, n, rate) {}
};
class PeakEQEffect final : public BiquadEffect {
public:
    PeakEQEffect(const double* p, int32_t n, int32_t rate) : BiquadEffect(EBiquadShape::Peak, p, n, rate) {}
};
class HiShelfEffect final : public BiquadEffect {
public:
    HiShelfEffect(const double* p, int32_t n, int32_t rate) : BiquadEffect(EBiquadShape::HighShelf, p, n, rate) {}
};
class LoShelfEffect final : public BiquadEffect {
public:
    LoShelfEffect(const double* p, int32_t n, int32_t rate) : BiquadEffect(EBiquadShape::LowShelf, p, n, rate) {}
};

// ---- EQ chain (type 10): up to eight other effects run in slot order as one effect ----
class EQEffect final : public AudioEffect {
public:
    EQEffect(const double* params, int32_t count);

    void OnDeviceChanged(int32_t, int32_t) override {}  // the children are told themselves
    // The children always run (their state advances); bypassed, the input is restored exactly.
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;  // only bypass

    // Slot 0 to 7 takes a weak reference (the child lives as long as its owner keeps it; an expired
    // slot is skipped). The caller holds the bus manager's lock, so no block runs meanwhile.
    void SetSlot(int32_t slot, const std::shared_ptr<AudioEffect>& effect);
    std::shared_ptr<AudioEffect> Slot(int32_t slot) const;

private:
    std::weak_ptr<AudioEffect> m_slots[8];
    AudioBuffer m_dry;
};

// ---- Bitcrusher (type 0) ----
class BitcrusherEffect final : public AudioEffect {
public:
    // Parameters: 0 bypass, 1 gain, 2 factor (hold length in frames), 3 resolution (bits), 4 mix.
    BitcrusherEffect(const double* params, int32_t count);

    void OnDeviceChanged(int32_t, int32_t) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    int32_t Factor() const { return m_factor.load(std::memory_order_relaxed); }
    int32_t Resolution() const { return m_resolution.load(std::memory_order_relaxed); }
    double GainTarget() const { return m_gain.target.load(std::memory_order_relaxed); }
    double Held(int32_t channel) const { return m_held[channel]; }

private:
    OnePoleSmoother m_gain;
    std::atomic<int32_t> m_factor{20};
    std::atomic<int32_t> m_resolution{8};
    LinearRamp m_mix;
    double m_held[kAudioEffectMaxChannels] = {};
    int32_t m_holdCounter = 0;
};

// ---- Tremolo (type 6) and its oscillator ----

// A table-driven low-frequency oscillator. Shapes (of the phase x in [0, 1)): 0 falling saw 1 - x,
// 1 rising saw x, 2 sine (sin(2 pi x - pi/2) + 1) / 2, 3 square (0 below 0.5, else 1), 4 triangle;
// each a process-wide table of 512 entries read with linear interpolation.
struct TremoloOscillator {
    int32_t rate = 48000;
    int32_t shape = 0;
    double frequency = 1.0;
    double phase = 0.0;
    double increment = 0.0;
    double offset = 0.0;

    void SetRate(int32_t r);
    void SetFrequency(double v);  // [0, 20]
    void SetShape(int32_t s);     // [0, 4]
    // Adds the offset; keeps the fractional part, made non-negative.
    void SetPhase(double p);
    // Moves the phase by the change of offset, then into [0, 1).
    void SetOffset(double o);
    double Next();
};
// Entry i of a shape's table (shape 0 to 4, i 0 to 511).
double Tremolo_ShapeTable(int32_t shape, int32_t i);

class TremoloEffect final : public AudioEffect {
public:
    // Parameters: 0 bypass, 1 rate (Hz), 2 intensity, 3 offset (odd channels), 4 shape.
    TremoloEffect(const double* params, int32_t count, int32_t sampleRate);

    // Every oscillator takes the rate; the phases are set again from oscillator 0's.
    void OnDeviceChanged(int32_t sampleRate, int32_t channels) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    // Render-side view (tests read it between blocks).
    const TremoloOscillator& Oscillator(int32_t i) const { return m_osc[i]; }
    double IntensityTarget() const { return m_intensity.target.load(std::memory_order_relaxed); }

private:
    void TakeRequests();
    void ApplyRate(double v);
    void ApplyOffset(double v);
    void ApplyShape(double v);

    OnePoleSmoother m_intensity;
    TremoloOscillator m_osc[kAudioEffectMaxChannels];
    // Mailbox of the oscillator parameters (bit 0 rate, 1 offset, 2 shape).
    std::atomic<uint32_t> m_pending{0};
    std::atomic<double> m_wantRate{0}, m_wantOffset{0}, m_wantShape{0};
};

// ---- Delay (type 1) ----

// The delay's sample store: an AudioBuffer with one write position per channel.
class DelayLine final : public AudioBuffer {
public:
    ~DelayLine() override;
    // Channels below 1 count as 1; the position array is made (zeroed) when missing or too small for
    // the channel count, else kept; then the samples are resized and zero-filled.
    void Resize(int32_t channels, int32_t frames) override;
    int32_t* Positions() { return m_positions; }
    int32_t PositionCapacity() const { return m_positionCount; }

private:
    int32_t* m_positions = nullptr;
    int32_t m_positionCount = 0;
};

class DelayEffect final : public AudioEffect {
public:
    // Parameters: 0 bypass, 1 time (s), 2 feedback, 3 mix. The line holds 1 + 5 x rate frames of
    // the device's channel count.
    DelayEffect(const double* params, int32_t count, int32_t sampleRate, int32_t channels);

    // Resizes (and so empties) the line for the new device.
    void OnDeviceChanged(int32_t sampleRate, int32_t channels) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    const DelayLine& Line() const { return m_line; }
    int32_t SampleRate() const { return m_rate; }
    // Render-side ramp values (tests read them between blocks).
    float Time() const { return m_time.current; }

private:
    LinearRamp m_time, m_feedback, m_mix;
    DelayLine m_line;
    int32_t m_rate;
};

// ---- Reverb (type 5): eight damped combs and four all-passes per channel ----
struct ReverbComb {
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float damp1 = 0, damp2 = 0, feedback = 0, store = 0;
};
struct ReverbAllPass {
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float feedback = 0;
};

class Reverb1Effect final : public AudioEffect {
public:
    static constexpr int32_t kCombsPerChannel = 8;
    static constexpr int32_t kAllPassesPerChannel = 4;
    // The tunings (samples, not scaled with the rate); odd channels add 23.
    static const int32_t kCombLengths[kCombsPerChannel];
    static const int32_t kAllPassLengths[kAllPassesPerChannel];

    // Parameters: 0 bypass, 1 size, 2 damp, 3 mix. Builds the device's channels (at most 8).
    Reverb1Effect(const double* params, int32_t count, int32_t sampleRate, int32_t channels);
    ~Reverb1Effect() override;

    // Builds the channels from the old count up to min(channels, 8) and frees those above it;
    // channels below both counts keep their state. The rate is not used.
    void OnDeviceChanged(int32_t sampleRate, int32_t channels) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    int32_t Channels() const { return m_channels; }
    const ReverbComb& Comb(int32_t channel, int32_t k) const { return m_combs[channel * kCombsPerChannel + k]; }
    const ReverbAllPass& AllPass(int32_t channel, int32_t k) const
    {
        return m_allPasses[channel * kAllPassesPerChannel + k];
    }
    float RoomSize() const { return m_roomSize.load(std::memory_order_relaxed); }
    float Damping() const { return m_damping.load(std::memory_order_relaxed); }

private:
    void BuildChannel(int32_t channel);
    void FreeChannel(int32_t channel);
    void ApplyTuning(int32_t firstChannel, int32_t endChannel);

    ReverbComb m_combs[kAudioEffectMaxChannels * kCombsPerChannel];
    ReverbAllPass m_allPasses[kAudioEffectMaxChannels * kAllPassesPerChannel];
    LinearRamp m_mix;
    std::atomic<float> m_roomSize{0};
    std::atomic<float> m_damping{0};
    std::atomic<uint32_t> m_tuningVersion{0};  // bumped by every size or damp change
    uint32_t m_appliedVersion = 0;             // render side: the version the combs carry
    int32_t m_channels = 0;
};

// ---- Compressor (type 11): stereo-linked feed-forward ----
class CompressorEffect final : public AudioEffect {
public:
    // Parameters: 0 bypass, 1 ingain, 2 threshold, 3 ratio, 4 attack, 5 release, 6 outgain. The
    // envelope follower keeps the rate it was made with.
    CompressorEffect(const double* params, int32_t count, int32_t sampleRate);

    void OnDeviceChanged(int32_t, int32_t) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    double Envelope() const { return m_envelope; }
    double AttackCoefficient() const { return m_attackCoef; }
    double ReleaseCoefficient() const { return m_releaseCoef; }
    double Threshold() const { return m_threshold.load(); }
    double Ratio() const { return m_ratio.load(); }

private:
    OnePoleSmoother m_in;
    std::atomic<double> m_threshold{0}, m_ratio{0}, m_attack{0}, m_release{0};
    OnePoleSmoother m_out;
    double m_envelope = 0;
    // Envelope follower.
    double m_attackCoef = 0;
    int32_t m_attackRate = 0;
    double m_releaseCoef = 0;
    int32_t m_releaseRate = 0;
    double m_attackTime = 0;
    double m_releaseTime = 0;
};

// ---- Factory ----
// A new effect of the type (0 to 11) from its parameter values in index order (missing ones take
// the table defaults) and the device's rate and channel count; empty for another type. The
// bitcrusher, gain and EQ take only the values.
std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* params, int32_t count, int32_t sampleRate,
                                                int32_t channels);
