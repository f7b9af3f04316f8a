// Engine-side audio effects: what every effect has in common, the shared parameter table, the two
// smoothing schemes, and the simplest effect, GainEffect, which is also every bus's gain stage.
//
// A bus runs up to eight effects in slot order over its float buffer, then its gain stage
// (runner/kzal/bus/AudioMixBus.h). The script-side effect structs create the engine effects and
// forward each parameter change to SetParam.
//
// Threads: Process runs on the render thread inside the mixer, which holds the bus manager's lock
// for the whole block. SetParam is called from the game thread WITHOUT that lock, so a parameter
// may change in the middle of a block: every field SetParam writes and Process reads is an atomic
// or goes through a mailbox the next block takes (a block sees the old or the new value, never a
// torn one; AudioEffects.h lists the ways). OnDeviceChanged is called under the bus manager's lock.
#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

// Flushes denormal results and inputs to zero for one block of effect processing and restores the
// caller's floating-point mode afterwards. Decaying feedback loops (filters, delay, reverb) would
// otherwise spend their tails in slow denormal arithmetic; values below the smallest normal float
// are far below anything audible. A no-op where the processor offers no such mode.
class DenormalFlushScope {
public:
    DenormalFlushScope();
    ~DenormalFlushScope();
    DenormalFlushScope(const DenormalFlushScope&) = delete;
    DenormalFlushScope& operator=(const DenormalFlushScope&) = delete;

private:
    uint32_t m_saved = 0;
};

// Effect types (the factory's numbering).
enum EAudioEffectType : int32_t {
    kAudioEffect_Bitcrusher = 0,
    kAudioEffect_Delay = 1,
    kAudioEffect_Gain = 2,
    kAudioEffect_HPF2 = 3,
    kAudioEffect_LPF2 = 4,
    kAudioEffect_Reverb1 = 5,
    kAudioEffect_Tremolo = 6,
    kAudioEffect_PeakEQ = 7,
    kAudioEffect_HiShelf = 8,
    kAudioEffect_LoShelf = 9,
    kAudioEffect_EQ = 10,
    kAudioEffect_Compressor = 11,
    kAudioEffect_Count = 12,
};

// One row of the effect parameter table. Index 0 of every type is "bypass" (0..1, default 0,
// integer). "max" stands for the largest finite double.
struct AudioEffectParamInfo {
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    bool integer;
};
// Number of parameters of a type (bypass included); 0 for an unknown type.
int32_t AudioEffect_ParamCount(int32_t type);
// The row of (type, index), or null when the type has no such parameter.
const AudioEffectParamInfo* AudioEffect_ParamInfo(int32_t type, int32_t index);
// The clamping rule every effect applies: v = value > max ? max : value; v = v > min ? v : min (so
// NaN becomes the minimum); integer parameters are then truncated toward zero.
double AudioEffect_ClampParam(const AudioEffectParamInfo& info, double value);
// params[index] when the array holds it, else the table default of (type, index) (0 when none).
double AudioEffect_ParamOrDefault(int32_t type, const double* params, int32_t count, int32_t index);

// Something that adapts to the output device (sample rate and channel count).
class DeviceDependent {
public:
    virtual ~DeviceDependent() = default;
    // Called for every live effect after the output device was replaced.
    virtual void OnDeviceChanged(int32_t sampleRate, int32_t channels) = 0;
};

class AudioEffect : public DeviceDependent {
public:
    AudioEffect();  // takes the next id of a process-wide counter (from 0; ids are never reused)
    ~AudioEffect() override = default;

    // Processes one block in place: interleaved samples, channel count, frame count.
    virtual void Process(float* samples, int32_t channels, int32_t frames) = 0;
    // Changes one parameter; indices the effect does not have are ignored. Index 0 is bypass.
    virtual void SetParam(int32_t index, double value) = 0;

    int32_t Id() const { return m_id; }
    bool Bypass() const { return m_bypass.load(std::memory_order_relaxed); }

protected:
    friend void AudioEffect_SetBypass(AudioEffect* effect, double value);
    int32_t m_id;
    std::atomic<bool> m_bypass{false};
};

// Bypass = value clamped to [0, 1] (NaN counts as 0) is not 0.
void AudioEffect_SetBypass(AudioEffect* effect, double value);

// The sample as an effect's own state (filter history, delay and comb lines) takes it in: an
// infinite or NaN sample counts as silence there. Once inside a recursion such a value never leaves
// it, and the bus would stay silent or NaN for as long as the effect lives. A compare and a select,
// which the compiler keeps branch-free.
inline float AudioEffect_StateSample(float v)
{
    return std::fabs(v) <= std::numeric_limits<float>::max() ? v : 0.0f;
}

// One-pole smoothing of gain-like parameters: once per frame, before the frame's samples are
// processed, current = (1 - a) * target + a * current in double, a = e^-(2 pi / 240) (single
// precision constant 0.02617993950843811).
struct OnePoleSmoother {
    static const double kA;
    static const double kOneMinusA;
    std::atomic<double> target{0.0};
    std::atomic<double> current{0.0};
    // Sets target and current at once (a change that takes effect at once).
    void SetNow(double v)
    {
        target.store(v, std::memory_order_relaxed);
        current.store(v, std::memory_order_relaxed);
    }
    static double Step(double target, double current) { return kOneMinusA * target + kA * current; }
};

// Linear ramp of mix-like parameters: 720 frames from the current value to a new target.
//
// The ramp itself belongs to the render thread. The game thread asks for a new target with Request
// (a lock-free mailbox); the effect's Process takes the latest request at the start of its next
// block (TakeRequest) and starts the ramp there. Two requests between blocks end as the last one
// alone would: starting a ramp depends only on the target and the current value.
struct LinearRamp {
    static constexpr int32_t kLength = 720;
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
    int32_t remaining = 0;
    std::atomic<float> requested{std::numeric_limits<float>::quiet_NaN()};  // NaN: none waiting
    void Init(float v)
    {
        target = current = v;
        step = 0.0f;
        remaining = 0;
    }
    // Game thread: the clamped value the ramp should move to (never NaN).
    void Request(double v) { requested.store(float(v), std::memory_order_release); }
    // Render thread: starts the ramp to the latest requested value, if any.
    void TakeRequest()
    {
        const float v = requested.exchange(std::numeric_limits<float>::quiet_NaN(), std::memory_order_acquire);
        if (v == v) Set(v);
    }
    // target = v, remaining = length, step = (target - current) / length in double, stored as float.
    void Set(double v)
    {
        target = float(v);
        remaining = kLength;
        step = float((double(target) - double(current)) / kLength);
    }
    // One frame: moves current one step, or lands on the target once the ramp has run out.
    float Next()
    {
        if (remaining > 0) {
            current += step;
            remaining -= 1;
        } else {
            current = target;
            step = 0.0f;
            remaining = 0;
        }
        return current;
    }
};

// Effect type 2, and the gain stage of every bus. Parameters: 0 bypass, 1 gain (0..max).
class GainEffect final : public AudioEffect {
public:
    // The bus gain stage: target = current = 1.0, not bypassed.
    GainEffect();
    // From parameter values in index order (count of them given; missing ones take the defaults).
    GainEffect(const double* params, int32_t count);

    void OnDeviceChanged(int32_t, int32_t) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    // Clamps to [0, max] and sets target and current, so the change takes effect at once.
    void SetGain(double value);
    double TargetGain() const { return m_gain.target.load(std::memory_order_relaxed); }
    double CurrentGain() const { return m_gain.current.load(std::memory_order_relaxed); }

private:
    OnePoleSmoother m_gain;
};
