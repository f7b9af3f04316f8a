/*
 * Keeps the parameter tables of the effect types, the lookup and clamping built on them, and the
 * gain effect that uses both. A type number picks a table and a parameter index picks a row in it.
 * Parameter changes are clamped and then published through atomics, which Process reads with
 * relaxed order at the start of a block.
 */
#include "runner/kzal/bus/AudioEffect.h"

#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

// Serves as an upper bound with no practical limit, though an infinite value is still pulled down
// to this largest finite double.
constexpr double kMax = std::numeric_limits<double>::max();

// Row 0 of each table, so index 0 means bypass for every type. A row's position is its parameter
// index; inserting a row shifts the meaning of the indices after it.
#define BYPASS {"bypass", 0, 1, 0, true}
const AudioEffectParamInfo kBitcrusher[] = {BYPASS, {"gain", 0, kMax, 1.0, false}, {"factor", 1, 100, 20, true},
                                            {"resolution", 2, 16, 8, true}, {"mix", 0, 1, 0.8, false}};
const AudioEffectParamInfo kDelay[] = {BYPASS, {"time", 0, 5, 0.2, false}, {"feedback", 0, 1, 0.5, false},
                                       {"mix", 0, 1, 0.35, false}};
const AudioEffectParamInfo kGain[] = {BYPASS, {"gain", 0, kMax, 0.5, false}};
const AudioEffectParamInfo kHPF2[] = {BYPASS, {"cutoff", 10, 21600, 1500, false}, {"q", 1, 100, 1.5, false}};
const AudioEffectParamInfo kLPF2[] = {BYPASS, {"cutoff", 10, 21600, 500, false}, {"q", 1, 100, 1.5, false}};
const AudioEffectParamInfo kReverb1[] = {BYPASS, {"size", 0, 1, 0.7, false}, {"damp", 0, 1, 0.1, false},
                                         {"mix", 0, 1, 0.35, false}};
const AudioEffectParamInfo kTremolo[] = {BYPASS, {"rate", 0, 20, 5, false}, {"intensity", 0, 1, 1, false},
                                         {"offset", 0, 1, 0, false}, {"shape", 0, 4, 0, true}};
const AudioEffectParamInfo kPeakEQ[] = {BYPASS, {"freq", 10, 21600, 1500, false}, {"q", 1, 100, 1, false},
                                        {"gain", 0.000001, kMax, 0.01, false}};
const AudioEffectParamInfo kHiShelf[] = {BYPASS, {"freq", 10, 21600, 5000, false}, {"q", 1, 100, 1, false},
                                         {"gain", 0.000001, kMax, 0.01, false}};
const AudioEffectParamInfo kLoShelf[] = {BYPASS, {"freq", 10, 21600, 500, false}, {"q", 1, 100, 1, false},
                                         {"gain", 0.000001, kMax, 0.01, false}};
const AudioEffectParamInfo kEQ[] = {BYPASS};
const AudioEffectParamInfo kCompressor[] = {BYPASS,
                                            {"ingain", 0, kMax, 1, false},
                                            {"threshold", 0.001, 1, 0.125, false},
                                            {"ratio", 1, kMax, 4, false},
                                            {"attack", 0.001, 0.1, 0.05, false},
                                            {"release", 0.01, 1, 0.25, false},
                                            {"outgain", 0, kMax, 1, false}};
#undef BYPASS

struct TypeRow {
    const AudioEffectParamInfo* rows;
    int32_t count;
};
// Takes the count from the array itself, so it follows when a row is added; kGain gives 2. The
// argument must be a real array, not a pointer.
#define ROW(a) {a, int32_t(sizeof(a) / sizeof(a[0]))}
// Indexed directly by type number, so the order here has to match the numbering of the effect
// types.
const TypeRow kTypes[kAudioEffect_Count] = {ROW(kBitcrusher), ROW(kDelay),   ROW(kGain),    ROW(kHPF2),
                                            ROW(kLPF2),       ROW(kReverb1), ROW(kTremolo), ROW(kPeakEQ),
                                            ROW(kHiShelf),    ROW(kLoShelf), ROW(kEQ),      ROW(kCompressor)};
#undef ROW

// Effect ids: a plain counter touched only on the game thread (effects are made there).
int32_t g_nextEffectId = 0;

}  // namespace

#if defined(__SSE2__)
// MXCSR bits: flush-to-zero (15) and denormals-are-zero (6).
DenormalFlushScope::DenormalFlushScope() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | 0x8040u); }
// Puts back the whole saved register, so nested scopes unwind correctly and the caller's own
// floating-point modes return.
DenormalFlushScope::~DenormalFlushScope() { _mm_setcsr(m_saved); }
#else
DenormalFlushScope::DenormalFlushScope() {}
DenormalFlushScope::~DenormalFlushScope() {}
#endif

const double OnePoleSmoother::kA = std::exp(-0.02617993950843811);
// Must stay below kA: both are set in order of definition within this file, and this one reads kA.
const double OnePoleSmoother::kOneMinusA = 1.0 - OnePoleSmoother::kA;

int32_t AudioEffect_ParamCount(int32_t type)
{
    return type >= 0 && type < kAudioEffect_Count ? kTypes[type].count : 0;
}

const AudioEffectParamInfo* AudioEffect_ParamInfo(int32_t type, int32_t index)
{
    if (type < 0 || type >= kAudioEffect_Count || index < 0 || index >= kTypes[type].count) return nullptr;
    return &kTypes[type].rows[index];
}

double AudioEffect_ClampParam(const AudioEffectParamInfo& info, double value)
{
    // The comparisons are arranged so that NaN fails both and ends as the minimum. Truncation
    // comes last, and since integer rows have whole bounds the result stays in range: a resolution
    // of 16.7 becomes 16, and 7.9 becomes 7.
    double v = value > info.maximum ? info.maximum : value;
    v = v > info.minimum ? v : info.minimum;
    if (info.integer) v = std::trunc(v);
    return v;
}

double AudioEffect_ParamOrDefault(int32_t type, const double* params, int32_t count, int32_t index)
{
    // A supplied value is returned as it is, without clamping. The table default is used only when
    // the array is null or too short, and an unknown type or index gives 0.
    if (params && index >= 0 && index < count) return params[index];
    const AudioEffectParamInfo* info = AudioEffect_ParamInfo(type, index);
    return info ? info->defaultValue : 0.0;
}

// The post-increment gives the first effect id 0, and destroying an effect does not free its id
// for reuse.
AudioEffect::AudioEffect() : m_id(g_nextEffectId++) {}

void AudioEffect_SetBypass(AudioEffect* effect, double value)
{
    // Any value above 0 switches bypass on, so 0.3 does too, while negative values switch it off.
    double v = value > 1.0 ? 1.0 : value;
    v = v > 0.0 ? v : 0.0;  // NaN -> 0
    effect->m_bypass.store(v != 0.0, std::memory_order_relaxed);
}

// Starts at unity gain, which leaves samples unchanged, rather than at the table default of 0.5.
GainEffect::GainEffect() { m_gain.SetNow(1.0); }

GainEffect::GainEffect(const double* params, int32_t count)
{
    // Only count decides whether params is read, so params may be null when count is 0 but must
    // otherwise hold the entries counted.
    const double bypass = count > 0 ? params[0] : kGain[0].defaultValue;
    const double gain = count > 1 ? params[1] : kGain[1].defaultValue;
    AudioEffect_SetBypass(this, bypass);
    m_gain.SetNow(AudioEffect_ClampParam(kGain[1], gain));
}

// With a minimum of 0, a negative or NaN gain becomes silence.
void GainEffect::SetGain(double value) { m_gain.SetNow(AudioEffect_ClampParam(kGain[1], value)); }

void GainEffect::SetParam(int32_t index, double value)
{
    if (index == 0)
        AudioEffect_SetBypass(this, value);
    else if (index == 1)
        SetGain(value);
}

// Per frame: smooth the current gain first, then (unless bypassed) scale every sample of the frame,
// in double, stored as float. When the gain sits on a fixed point of the smoothing (target ==
// current and one step leaves it unchanged) the whole block has that one gain, and a gain of
// exactly 1 changes nothing, so the common case costs no per-sample work.
void GainEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    // Target and bypass are read once, so the whole block works with one consistent pair even if
    // the game thread changes them meanwhile.
    const double target = m_gain.target.load(std::memory_order_relaxed);
    double current = m_gain.current.load(std::memory_order_relaxed);
    const bool bypass = Bypass();
    if (current == target && OnePoleSmoother::Step(target, current) == current) {
        if (!bypass && current != 1.0) {
            const int64_t n = int64_t(channels) * frames;
            for (int64_t i = 0; i < n; ++i) samples[i] = float(double(samples[i]) * current);
        }
        return;
    }
    for (int32_t f = 0; f < frames; ++f) {
        // Stepping before the bypass check keeps the gain moving towards its target while
        // bypassed, so the effect resumes at the gain it would have reached. One step per frame
        // gives all channels of that frame the same gain.
        current = OnePoleSmoother::Step(target, current);
        if (bypass) continue;
        float* s = samples + int64_t(f) * channels;
        for (int32_t c = 0; c < channels; ++c) s[c] = float(double(s[c]) * current);
    }
    // A game-thread SetGain during the block set target and current together; keep its value.
    if (m_gain.target.load(std::memory_order_relaxed) == target)
        m_gain.current.store(current, std::memory_order_relaxed);
}
