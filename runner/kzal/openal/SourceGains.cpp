/*
 * Turns a source's position, velocity, cone and distance settings into one gain per output speaker
 * plus a pitch factor, and keeps the device-change flags and the clock that paces mixing.
 * Source_ComputeGains moves the source into listener space, multiplies distance and cone gains,
 * then looks up the direction in the device's panning table, so InitPanning must have filled that
 * table first. The device flags are atomic and may be used across threads. The clock values are
 * plain statics, so their callers must be serialised; MixClock_SetNextDue sets the base time that
 * MixClock_FramesBehind then measures from.
 */
#include "runner/kzal/openal/SourceGains.h"

#include <atomic>
#include <cmath>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/AudioContext.h"

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// Normalising a zero vector leaves it zero.
Vec3 Normalise(Vec3 a)
{
    const float l = Length(a);
    // The negated test also catches a NaN length, which a plain l <= 0 would let through.
    if (!(l > 0.0f)) return {0, 0, 0};
    const float inv = 1.0f / l;
    return {a.x * inv, a.y * inv, a.z * inv};
}

// Distance gain for one source. With ref 100, max 500, k 1 and d 300, inverse gives 100 / 300 =
// 0.33 and linear gives 1 - 200 / 400 = 0.5. Settings that would divide by zero or invert the
// range give 1, meaning no attenuation.
float Attenuation(int32_t model, float d, float ref, float max, float k)
{
    const float dc = std::fmin(std::fmax(d, ref), max);
    auto inverse = [&](float dist) {
        const float div = (dist - ref) * k + ref;
        return ref > 0.0f && div > 0.0f ? ref / div : 1.0f;
    };
    auto linear = [&](float dist) { return max != ref ? 1.0f - (std::fmin(dist, max) - ref) * k / (max - ref) : 1.0f; };
    auto exponent = [&](float dist) { return dist > 0.0f && ref > 0.0f ? std::pow(dist / ref, -k) : 1.0f; };
    switch (model) {
        case KZAL_INVERSE_DISTANCE: return inverse(d);
        case KZAL_INVERSE_DISTANCE_CLAMPED: return max < ref ? 1.0f : inverse(dc);
        case KZAL_LINEAR_DISTANCE: return linear(d);
        case KZAL_LINEAR_DISTANCE_CLAMPED: return max < ref ? 1.0f : linear(dc);
        case KZAL_EXPONENT_DISTANCE: return exponent(d);
        case KZAL_EXPONENT_DISTANCE_CLAMPED: return max < ref ? 1.0f : exponent(dc);
        // The power term fades from 1 at ref to 0 at max, so unlike the plain inverse curve this
        // one reaches silence: at 300 in the example above it is 0.5 ^ 0.6 * 0.33 = 0.22.
        case KZAL_LINEAR_INVERSE_DISTANCE: {
            const float q = (dc - ref) * k + ref;
            if (ref < max && ref > 0.0f && q > 0.0f) return std::pow((max - dc) / (max - ref), dc / max) * (ref / q);
            return 1.0f;
        }
        case KZAL_LINEAR_EXPONENT_DISTANCE:
            if (ref < max && ref > 0.0f) return std::pow((max - dc) / (max - ref), dc / max) * std::pow(dc / ref, -k);
            return 1.0f;
        default: return 1.0f;
    }
}

float ConeGain(float theta, float inner, float outer, float outerGain)
{
    if (theta < inner || theta > outer) return theta <= outer ? 1.0f : outerGain;
    if (outer == inner) return 1.0f;  // theta == inner == outer: the edge of a zero-width cone
    // Linear blend between the two angles: inner 60, outer 120, outer gain 0.2 and theta 90 give 1
    // + 0.5 * -0.8 = 0.6.
    return 1.0f + (theta - inner) / (outer - inner) * (outerGain - 1.0f);
}

// 0 from a signalled change until ConsumeDeviceChange sets it back to 1.
std::atomic<int32_t> g_deviceValid{1};
std::atomic<int32_t> g_firstDevice{1};

int64_t g_mixTime = 0;
int64_t g_baseTime = 0;
// Fraction of a frame, below 1, left over from the last MixClock_FramesBehind.
double g_carry = 0.0;

}  // namespace

// Maps a direction (f ahead, x right) to a panning table entry, using the same quarter-turn steps
// as DirectionAngle. For example (1, 1) gives 64, (-1, 1) gives 192 and (1, -1) gives 448. The
// final modulo folds 512, reached just left of straight ahead, back to 0.
int32_t Source_PanIndex(float f, float x)
{
    const float ax = std::fabs(x), af = std::fabs(f);
    int32_t e = 0;
    if (ax + af > 0.0f) e = int32_t(128.0f * ax / (af + ax) + 0.5f);
    int32_t idx = f >= 0.0f ? e : 256 - e;
    if (x < 0.0f) idx = 512 - idx;
    return ((idx % 512) + 512) % 512;
}

namespace {

// Fills ten floats: out[0] to out[8] are gains by output slot, zero past the speaker count, and
// out[9] is the pitch factor.
void ComputeGains(const ALSource* S, const AudioContext* C, const ALCdevice_struct* D, float g, float* out,
                  bool panning)
{
    Vec3 pos, dir, vs, vl;
    if (!S->relative) {
        const Vec3 F = Normalise(V(C->listenerAt));
        const Vec3 U = Normalise(V(C->listenerUp));
        const Vec3 R = Normalise(Cross(F, U));
        // Listener space has x right, y up and z behind, hence the minus on the forward axis. At
        // (0, 0, -1) with up (0, 1, 0) leaves axes unchanged.
        auto toListener = [&](Vec3 p) { return Vec3{Dot(p, R), Dot(p, U), -Dot(p, F)}; };
        pos = toListener(Sub(V(S->position), V(C->listenerPosition)));
        dir = toListener(V(S->direction));
        vs = toListener(V(S->velocity));
        vl = toListener(V(C->listenerVelocity));
    } else {
        pos = V(S->position);
        dir = V(S->direction);
        vs = V(S->velocity);
        vl = {0, 0, 0};
    }
    const float d = Length(pos);
    Vec3 N = {0, 0, 0};
    if (d > 0.0f) {
        const float inv = -1.0f / d;
        // N points from the source towards the listener, so a positive Dot(N, vs) means the source
        // is approaching.
        N = {pos.x * inv, pos.y * inv, pos.z * inv};
    }
    dir = Normalise(dir);

    const float a = Attenuation(S->distanceModel, d, S->referenceDistance, S->maxDistance, S->rolloffFactor);
    // theta lies in [0, 180]: with both angles at 180 or above (the defaults are 360) the cone
    // always gives 1. An outer angle below theta gives the outer gain even when the inner angle
    // is wider.
    float cone = 1.0f;
    if (!(S->coneInnerAngle > 180.0f && S->coneOuterAngle >= 180.0f)) {
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN.
        const float cosTheta = std::fmin(1.0f, std::fmax(-1.0f, Dot(N, dir)));
        const float theta = std::acos(cosTheta) * (180.0f / 3.1415927f);
        cone = ConeGain(theta, S->coneInnerAngle, S->coneOuterAngle, S->coneOuterGain);
    }
    // The minimum gain is applied before the listener gain, so a listener gain of 0 still mutes
    // every source.
    const float G = std::fmax(S->minGain, a * g * cone) * C->listenerGain;

    int32_t n = D->speakerCount;
    if (n > 9) n = 9;
    if (n < 0) n = 0;
    for (int i = 0; i < 9; ++i) out[i] = 0.0f;

    if (S->flat) {
        for (int i = 0; i < n; ++i) out[i] = G;
        out[9] = 1.0f;
        return;
    }

    const float DF = S->dopplerFactor * C->dopplerFactor;
    float factor = 1.0f;
    if (DF != 0.0f) {
        const float SS = C->speedOfSound * C->dopplerVelocity;
        const float L = SS / DF;
        // Holds speeds just inside L, so the divisor below cannot reach zero. With SS 340 and DF
        // 1, a source approaching at 34 gives 340 / 306 = 1.11.
        auto clampV = [&](float v) { return v >= L ? L - 1.0f : v <= -L ? 1.0f - L : v; };
        const float vsN = clampV(Dot(N, vs));
        const float vlN = clampV(Dot(N, vl));
        factor = (SS - vlN * DF) / (SS - vsN * DF);
    }
    out[9] = factor;

    float x = pos.x, z = pos.z;
    // Inside the reference distance r falls below 1 and the sound spreads over the speakers
    // instead of jumping sides as it passes the listener. Straight ahead at half that distance in
    // stereo, each side gets 0.5 * 0.707 + 0.5 / 1.414 = 0.707 of G.
    const float s = std::fmax(S->referenceDistance, d);
    if (s > 0.0f) {
        const float inv = 1.0f / s;
        x *= inv;
        z *= inv;
    }
    const int32_t index = Source_PanIndex(-z, x);
    const float r = std::sqrt(x * x + z * z);
    const float spread = (1.0f - r) / std::sqrt(float(n ? n : 1));
    for (int i = 0; i < n; ++i) {
        const int32_t kind = D->speakerOrder[i];
        // The table is indexed by channel name, not output slot. Channel 3, low-frequency, has no
        // direction and takes the full gain.
        if (panning && kind != 3 && kind >= 0 && kind < 9)
            out[i] = (r * D->panTable[index][kind] + spread) * G;
        else
            out[i] = G;
    }
}

}  // namespace

void Source_ComputeGains(const ALSource* S, const AudioContext* C, const ALCdevice_struct* D, float g, float* out,
                         bool panning)
{
    ComputeGains(S, C, D, g, out, panning);
    // A position or gain out of float range (a NaN, or an infinity met by a zero) must not reach
    // the mix: one NaN sample spreads over the whole bus and stays in its effects. Such a source is
    // silent and unshifted.
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(out[i])) out[i] = 0.0f;
    if (!std::isfinite(out[9])) out[9] = 1.0f;
}

bool SignalDeviceChange()
{
    // Cleared before the valid flag, so a thread that consumes the change already sees
    // IsFirstDevice as false.
    g_firstDevice.store(0);
    // True only for the first signal since the last consume; repeated signals merge into one
    // change.
    return g_deviceValid.exchange(0) != 0;
}

bool ConsumeDeviceChange() { return g_deviceValid.exchange(1) == 0; }
bool IsFirstDevice() { return g_firstDevice.load() != 0; }
void DeviceChange_Reset()
{
    g_deviceValid.store(1);
    g_firstDevice.store(1);
}

int64_t MixClock_Now() { return KZAL_ClockNow(); }

void MixClock_SetNextDue(int64_t lastMixNs, uint32_t frames, uint32_t rate)
{
    g_mixTime = lastMixNs;
    g_baseTime = lastMixNs + (rate ? int64_t(frames / rate) : 0) * 1000000000;
}

// Blocks until at least frames frames have elapsed since the base time, then returns the excess.
// At rate 48000, 25 ms is 1200 frames, so a 1024-frame request returns 176. The rate must be
// nonzero, or the count never grows and the wait does not end.
int32_t MixClock_FramesBehind(uint32_t frames, uint32_t rate)
{
    for (;;) {
        const double e = double(MixClock_Now() - g_baseTime) / 1e9 * double(rate) + g_carry;
        const double whole = std::trunc(e);
        if (whole >= double(frames)) {
            g_carry = e - whole;
            const double behind = whole - double(frames);
            return behind > 2147483647.0 ? 2147483647 : int32_t(behind);
        }
        KZAL_Sleep(1);
    }
}

void MixClock_Reset()
{
    g_mixTime = g_baseTime = 0;
    g_carry = 0.0;
}
