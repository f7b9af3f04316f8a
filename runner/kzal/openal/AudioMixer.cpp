#include "runner/kzal/openal/AudioMixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/openal/SourceGains.h"

namespace {

std::atomic<int64_t> g_lastMixTime{0};
void (*g_debugTap)(void*, const AudioBuffer&) = nullptr;
void* g_debugTapUser = nullptr;

constexpr uint64_t kFracMask = 16383;
constexpr float kFracScale = 0.00006103515625f;  // 1 / 16384

inline float ToFloat(uint8_t v) { return float(int(v) - 128) * 0.0078125f; }
inline float ToFloat(int16_t v) { return float(v) * (1.0f / 32768.0f); }
inline float ToFloat(float v) { return v; }

// A run of samples converted as they are (the whole-frame steps of pitch 1).
template <typename T>
void ConvertRun(const T* __restrict in, float* __restrict out, uint64_t n)
{
    for (uint64_t k = 0; k < n; ++k) out[k] = ToFloat(in[k]);
}
#if defined(__SSE2__)
template <>
void ConvertRun<int16_t>(const int16_t* __restrict in, float* __restrict out, uint64_t n)
{
    uint64_t k = 0;
    const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
    for (; k + 8 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        // Sign-extend each half to 32 bits: the sample in the high half, shifted down arithmetically.
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_storeu_ps(out + k, _mm_mul_ps(_mm_cvtepi32_ps(lo), scale));
        _mm_storeu_ps(out + k + 4, _mm_mul_ps(_mm_cvtepi32_ps(hi), scale));
    }
    for (; k < n; ++k) out[k] = ToFloat(in[k]);
}
#endif

// The buffer a source continues in past the end of `b`: the next queued buffer of a streaming
// source, none otherwise.
inline const ALBuffer* NextBuffer(const ALSource* s, const ALBuffer* b)
{
    return s->sourceType == KZAL_STREAMING ? b->queueNext : nullptr;
}

// Resamples up to `count` frames of the source into out (CH floats per frame) from its stored
// position, following loops and queued buffers on copies of the position. Answers the frames
// written: count, or fewer when the source runs out (the frame at which it runs out counts).
//
// Per output frame: out = cur * (1 - F/16384) + partner * (F/16384), where partner is the frame
// after cur, or the loop start when cur is the last frame before the loop end of a looping source,
// or the next queued buffer's first frame past the end of the buffer, or cur itself when nothing
// follows. Then F += S, cur moves by F >> 14, F keeps 14 bits; a looping source that crosses its
// loop end wraps back into the loop; past the end the next queued buffer takes over at the
// overshoot, or the source ends.
//
// Runs of frames whose partner is simply the next frame, and whose steps cannot reach a loop end
// or buffer end, go through a tight loop; the boundary frames go through the general rules. Both
// give the same samples.
template <int CH, typename T>
uint32_t MixFunction(float* out, uint32_t count, const ALBuffer* buf, const ALSource* src, int64_t step)
{
    const ALBuffer* b = buf;
    uint64_t pos = src->samplePosition;
    uint64_t F = src->sampleFraction & kFracMask;
    const uint64_t S = uint64_t(step);
    const bool loop = src->looping;
    uint32_t written = 0;

    // A position at or past the end (an offset set to the length) continues in the queue or ends.
    while (pos >= b->length) {
        const ALBuffer* next = NextBuffer(src, b);
        if (!next) return 0;
        pos -= b->length;
        b = next;
    }

    while (written < count) {
        const T* data = static_cast<const T*>(b->data);
        const uint64_t len = b->length;
        const uint64_t loopEnd = b->loopEnd;
        const bool inLoop = loop && pos < loopEnd;
        const uint64_t boundary = inLoop ? std::min<uint64_t>(loopEnd, len) : len;
        uint64_t oldPos;
        if (pos + 1 < boundary) {
            // Frames k = 0..n-1 sit at pos + ((F + k*S) >> 14), all at most boundary - 2.
            const uint64_t room = ((boundary - 2 - pos) << 14) + (kFracMask - F);
            uint64_t n = S ? room / S + 1 : uint64_t(count - written);
            n = std::min<uint64_t>(n, count - written);
            uint64_t acc = F;
            float* o = out + size_t(written) * CH;
            if (std::is_integral_v<T> && S == 16384 && F == 0) {
                // Whole-frame steps: the fraction stays 0, so each frame is cur * 1 + partner * 0,
                // which for integer samples is cur exactly.
                ConvertRun(data + pos * CH, o, n * CH);
                acc += n * S;
            } else {
                for (uint64_t k = 0; k < n; ++k) {
                    const T* p = data + (pos + (acc >> 14)) * CH;
                    const float t = float(acc & kFracMask) * kFracScale;
                    const float u = 1.0f - t;
                    for (int c = 0; c < CH; ++c) o[c] = ToFloat(p[c]) * u + ToFloat(p[CH + c]) * t;
                    o += CH;
                    acc += S;
                }
            }
            written += uint32_t(n);
            oldPos = pos + ((acc - S) >> 14);
            pos += acc >> 14;
            F = acc & kFracMask;
            if (written == count) break;
        } else {
            // One boundary frame with the general partner rule.
            const T* cur = data + pos * CH;
            const T* partner;
            if (inLoop && pos + 1 >= loopEnd) {
                partner = data + uint64_t(b->loopStart) * CH;
            } else if (pos + 1 >= len) {
                const ALBuffer* next = NextBuffer(src, b);
                partner = next && next->length ? static_cast<const T*>(next->data) : cur;
            } else {
                partner = cur + CH;
            }
            const float t = float(F) * kFracScale;
            const float u = 1.0f - t;
            float* o = out + size_t(written) * CH;
            for (int c = 0; c < CH; ++c) o[c] = ToFloat(cur[c]) * u + ToFloat(partner[c]) * t;
            ++written;
            F += S;
            oldPos = pos;
            pos += F >> 14;
            F &= kFracMask;
            if (written == count) break;
        }
        // The step rules for the last step taken.
        if (loop && oldPos < loopEnd && pos >= loopEnd) {
            const uint64_t loopLen = loopEnd - b->loopStart;
            pos = loopLen ? (pos - loopEnd) % loopLen + b->loopStart : b->loopStart;
        }
        while (pos >= b->length) {
            const ALBuffer* next = NextBuffer(src, b);
            if (!next) return written;
            pos -= b->length;
            b = next;
        }
    }
    return written;
}

using MixFn = uint32_t (*)(float*, uint32_t, const ALBuffer*, const ALSource*, int64_t);
// [source channels][bytes per sample]; 0 channels, 3 bytes and 8-byte samples have no function.
const MixFn kMixFunctions[3][5] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, MixFunction<1, uint8_t>, MixFunction<1, int16_t>, nullptr, MixFunction<1, float>},
    {nullptr, MixFunction<2, uint8_t>, MixFunction<2, int16_t>, nullptr, MixFunction<2, float>},
};

MixFn FindMixFunction(int channels, int bytes)
{
    if (channels < 0 || channels > 2 || bytes < 0 || bytes > 4) return nullptr;
    return kMixFunctions[channels][bytes];
}

void WriteSilence(void* out, uint32_t frames, const ALCdevice_struct* d)
{
    if (!out) return;
    const int bytes = Format_BytesPerSample(d->format);
    const size_t n = size_t(frames) * size_t(std::max(d->outputChannels, 1)) * size_t(bytes > 0 ? bytes : 0);
    memset(out, bytes == 1 ? 0x80 : 0, n);  // unsigned 8-bit silence is 128
}

void ConvertOut(const float* src, void* out, size_t n, int bytes)
{
    if (bytes == 2) {
        auto* o = static_cast<int16_t*>(out);
        for (size_t i = 0; i < n; ++i) {
            float v = src[i] * 32768.0f;
            v = v < -32768.0f ? -32768.0f : v > 32767.0f ? 32767.0f : v;
            o[i] = v == v ? int16_t(v) : int16_t(0);
        }
    } else {
        memcpy(out, src, n * sizeof(float));
    }
}

// Steps 3 to 5 of a mix, under the context lock (the caller holds the bus lock): refill and start
// pending sources, size the buffers, and mix every active source with a matching listener mask
// into its bus.
void MixSourcesIntoBuses(ALCdevice_struct* device, AudioContext* ctx, AudioBusManager* mgr, uint32_t frames,
                         int32_t outCh)
{
    HostLock ctxLock(ctx->lock);

    for (ALSource* s : ctx->sources)
        if (s->state != KZAL_INITIAL && s->state != KZAL_STOPPED) BufferNewData(ctx, s);

    int32_t maxCh = 0;
    for (ALSource* s : ctx->active)
        if ((s->listenerMask & device->listenerMask) && s->currentBuffer)
            maxCh = std::max(maxCh, Format_Channels(s->currentBuffer->format));
    mgr->PrepareBuffers(maxCh, outCh, int32_t(frames));
    float* scratch = mgr->Scratch().Data();

    if (device->mixLog) device->mixLog->OnMixBegin(*ctx, frames);
    const int64_t lastMix = g_lastMixTime.load(std::memory_order_relaxed);

    for (ALSource* s : ctx->active) {
        if (!(s->listenerMask & device->listenerMask)) {
            // No listener of this device hears it: it is not mixed, but its time goes on at its own
            // pitch (no Doppler shift without a listener), so that it ends when it would have. With
            // the pitch factor of a mix it never had (0) it stood still and played for good.
            s->lastPitchFactor = 1.0f;
            continue;
        }
        if (!s->bus) s->bus = &mgr->MainBus();
        float* dest = s->bus->Buffer().Data();
        const ALBuffer* b = s->currentBuffer;
        if (!b) continue;

        // Scheduled start: a source still at frame 0 starts as far into this block as its start
        // stamp lies after the last mix (counted in device frames).
        uint32_t offset = 0, count = frames;
        s->framesThisBlock = 0;
        if (s->samplePosition == 0 && lastMix > 0) {
            const double dd = double(s->startTime - lastMix) / 1e9 * double(device->frequency);
            if (dd > 0.0 && dd < double(frames)) {
                const uint32_t d = uint32_t(dd);
                if (d > 0) {
                    offset = d;
                    count = frames - d;
                    s->framesThisBlock = int32_t(count);
                }
            }
        }

        uint32_t rampLen = count;
        if (s->firstMix) {
            s->currentGain = s->targetGain;
            Source_ComputeGains(s, ctx, device, s->targetGain, s->prevGains, true);
            s->firstMix = false;
            rampLen = 0;
        }
        float gains[10];
        Source_ComputeGains(s, ctx, device, s->targetGain, gains, true);

        const int srcCh = Format_Channels(b->format);
        const int srcBytes = Format_BytesPerSample(b->format);
        const MixFn fn = FindMixFunction(srcCh, srcBytes);
        if (!fn) {
            KZAL_Print(KZAL_LOG_ERROR, "no mixing function for %d source channels %d source bytes\n", srcCh, srcBytes);
            continue;
        }
        s->lastPitchFactor = gains[9];
        const int64_t step = Mixer_Step(gains[9], s->pitch, b->frequency, device->frequency);
        const uint32_t n = fn(scratch, count, b, s, step);
        MixWithGainRamp(device, srcCh, scratch, outCh, dest + size_t(offset) * outCh, s->prevGains, gains, rampLen,
                        std::min(count, n));
        memcpy(s->prevGains, gains, sizeof gains);
        s->currentGain = s->targetGain;
        if (device->mixLog) device->mixLog->OnSourceMixed(*s, gains, s->bus->Id());
    }

}

}  // namespace

int64_t Mixer_Step(float ratio, float pitch, int32_t bufferRate, uint32_t deviceRate)
{
    if (deviceRate == 0) return 0;
    const float v = ((ratio * pitch) * float(bufferRate)) / float(deviceRate) * 16384.0f;
    if (!(v > 0.0f)) return 0;
    if (v >= float(kKzalMaxStep)) return kKzalMaxStep;
    return int64_t(v);
}

float ChannelGain(const ALCdevice_struct* d, int32_t srcCh, int32_t outCh, int32_t j, int32_t k)
{
    if (srcCh == 1) return 1.0f;
    if (srcCh != 2) return 0.0f;
    if (outCh == 1) return 0.707f;
    if (outCh != 2 && outCh != 4 && (outCh < 6 || outCh > 8)) return 0.0f;
    enum { FL = 0, FR = 1, FC = 2, BL = 4, BR = 5, BC = 6, SL = 7, SR = 8 };
    const int32_t c = d->speakerOrder[k];
    const bool left = j == 0;
    if (outCh == 2) return (left && c == FL) || (!left && c == FR) ? 1.0f : 0.0f;
    // 4, 6, 7 and 8 channels: left into front and back left, right into front and back right.
    if (left ? (c == FL || c == BL) : (c == FR || c == BR)) return 1.0f;
    if (outCh >= 6 && c == FC) return 0.707f;
    if (outCh == 7 && c == BC) return 0.707f;
    if (outCh == 8 && (left ? c == SL : c == SR)) return 0.5f;
    return 0.0f;
}

namespace {

// dest[2f] += g0 * in[f], dest[2f + 1] += g1 * in[f] for f in [from, to): a mono source into a
// stereo bus. The same multiply and add per sample as the plain loop, four frames at a time.
void AddMonoToStereo(const float* __restrict in, float* __restrict dest, float g0, float g1, uint32_t from,
                     uint32_t to)
{
    uint32_t f = from;
#if defined(__SSE2__)
    const __m128 g = _mm_setr_ps(g0, g1, g0, g1);
    for (; f + 4 <= to; f += 4) {
        const __m128 v = _mm_loadu_ps(in + f);
        float* o = dest + 2 * size_t(f);
        const __m128 lo = _mm_mul_ps(g, _mm_unpacklo_ps(v, v));
        const __m128 hi = _mm_mul_ps(g, _mm_unpackhi_ps(v, v));
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), lo));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), hi));
    }
#endif
    for (; f < to; ++f) {
        dest[2 * size_t(f)] += g0 * in[f];
        dest[2 * size_t(f) + 1] += g1 * in[f];
    }
}

// dest[i] += g[i & 1] * in[i] over the stereo frames [from, to): a stereo source whose left goes
// only to the left output and right only to the right.
void AddStereoToStereo(const float* __restrict in, float* __restrict dest, float gl, float gr, uint32_t from,
                       uint32_t to)
{
    size_t i = 2 * size_t(from);
    const size_t end = 2 * size_t(to);
#if defined(__SSE2__)
    const __m128 g = _mm_setr_ps(gl, gr, gl, gr);
    for (; i + 4 <= end; i += 4)
        _mm_storeu_ps(dest + i, _mm_add_ps(_mm_loadu_ps(dest + i), _mm_mul_ps(g, _mm_loadu_ps(in + i))));
#endif
    for (; i < end; ++i) dest[i] += (i & 1 ? gr : gl) * in[i];
}

}  // namespace

void MixWithGainRamp(const ALCdevice_struct* d, int32_t srcCh, const float* scratch, int32_t outCh, float* dest,
                     float* old, const float* nw, uint32_t rampLen, uint32_t count)
{
    // Per source channel j and output position k: start gain g = c * old[k], increment
    // m = (c * new[k] - g) / rampLen (0 without a ramp). When |m| exceeds float epsilon the first
    // min(rampLen, count) frames ramp (add g * sample, then g += m); a ramp that ran its full
    // length lands on new[k]; old[k] keeps the gain reached, so a later source channel that shares
    // output k starts from it. The remaining frames use the constant g.
    //
    // The ramps run first, source channel by source channel (each reads the old gains the ones
    // before it left); the constant tails follow in the same channel order. Every output sample
    // therefore still receives its additions in source-channel order, and the output positions of
    // one source channel are walked together.
    const float inv = rampLen > 0 ? 1.0f / float(rampLen) : 0.0f;
    const uint32_t rampFrames = std::min(rampLen, count);
    struct Lane {
        int32_t ks[9];
        float g[9];
        int32_t active = 0;
        uint32_t tailFrom = 0;
    };
    Lane lanes[2];  // mixing functions exist for one and two source channels only
    if (srcCh < 1 || srcCh > 2) return;
    for (int32_t j = 0; j < srcCh; ++j) {
        Lane& L = lanes[j];
        float m[9];
        bool ramps[9];
        bool anyRamp = false;
        for (int32_t k = 0; k < outCh && k < 9; ++k) {
            const float c = ChannelGain(d, srcCh, outCh, j, k);
            if (c == 0.0f) continue;
            const int32_t a = L.active++;
            L.ks[a] = k;
            L.g[a] = c * old[k];
            m[a] = (c * nw[k] - L.g[a]) * inv;
            ramps[a] = std::fabs(m[a]) > 1.1920929e-7f;
            anyRamp = anyRamp || ramps[a];
        }
        if (!L.active || !anyRamp) continue;
        const float* s = scratch + j;
        for (uint32_t f = 0; f < rampFrames; ++f) {
            const float v = s[size_t(f) * srcCh];
            float* o = dest + size_t(f) * outCh;
            for (int32_t a = 0; a < L.active; ++a) {
                o[L.ks[a]] += L.g[a] * v;
                if (ramps[a]) L.g[a] += m[a];
            }
        }
        for (int32_t a = 0; a < L.active; ++a) {
            if (!ramps[a]) continue;
            if (rampFrames == rampLen) L.g[a] = nw[L.ks[a]];
            old[L.ks[a]] = L.g[a];
        }
        L.tailFrom = rampFrames;
    }
    // A stereo source on a stereo bus: left to left, right to right, one pass.
    if (srcCh == 2 && outCh == 2 && lanes[0].active == 1 && lanes[1].active == 1 && lanes[0].ks[0] == 0 &&
        lanes[1].ks[0] == 1 && lanes[0].tailFrom == lanes[1].tailFrom) {
        AddStereoToStereo(scratch, dest, lanes[0].g[0], lanes[1].g[0], lanes[0].tailFrom, count);
        return;
    }
    for (int32_t j = 0; j < srcCh; ++j) {
        const Lane& L = lanes[j];
        if (!L.active) continue;
        const float* s = scratch + j;
        if (srcCh == 1 && outCh == 2 && L.active == 2) {
            AddMonoToStereo(s, dest, L.g[0], L.g[1], L.tailFrom, count);
            continue;
        }
        for (uint32_t f = L.tailFrom; f < count; ++f) {
            const float v = s[size_t(f) * srcCh];
            float* o = dest + size_t(f) * outCh;
            for (int32_t a = 0; a < L.active; ++a) o[L.ks[a]] += L.g[a] * v;
        }
    }
}

void MixSources(ALCdevice_struct* device, void* out, uint32_t frames)
{
    AudioContext* ctx = AudioContext_GetCurrent();
    AudioBusManager* mgr = Audio_MainMixBus();
    const int bytes = Format_BytesPerSample(device->format);
    const int32_t outCh = std::max(device->outputChannels, 1);
    if (!ctx || !mgr || frames == 0) {
        WriteSilence(out, frames, device);
        return;
    }
    HostLock busLock(mgr->Lock());
    MixSourcesIntoBuses(device, ctx, mgr, frames, outCh);
    // The buses run with only the bus lock held.
    AudioBuffer& final = mgr->Scratch();
    final.Resize(outCh, int32_t(frames));
    mgr->Render(final.Data(), outCh, int32_t(frames));
    if (g_debugTap) g_debugTap(g_debugTapUser, final);

    const size_t n = size_t(outCh) * frames;
    if (bytes == 2 || bytes == 4)
        ConvertOut(final.Data(), out, n, bytes);
    else
        WriteSilence(out, frames, device);

    const int64_t now = KZAL_ClockNow();
    g_lastMixTime.store(now, std::memory_order_relaxed);
    MixClock_SetNextDue(now, frames, device->frequency);
}

void AdvanceSources(ALCdevice_struct* device, uint32_t frames)
{
    AudioContext* ctx = AudioContext_GetCurrent();
    if (!ctx) return;
    HostLock lock(ctx->lock);
    // Backwards: finishing a source moves the last member into its place, which was visited.
    for (size_t i = ctx->active.size(); i-- > 0;) {
        if (i >= ctx->active.size()) continue;
        ALSource* s = ctx->active[i];
        if (s->state == KZAL_PLAYING && s->currentBuffer) {
            const uint64_t n = s->framesThisBlock > 0 ? uint64_t(s->framesThisBlock) : frames;
            s->framesThisBlock = 0;
            const int64_t step = Mixer_Step(s->lastPitchFactor, s->pitch, s->currentBuffer->frequency, device->frequency);
            const uint64_t acc = uint64_t(s->sampleFraction & kFracMask) + n * uint64_t(step);
            uint64_t old = s->samplePosition;
            uint64_t pos = old + (acc >> 14);
            s->sampleFraction = uint32_t(acc & kFracMask);
            bool finished = false;
            for (;;) {
                ALBuffer* b = s->currentBuffer;
                if (s->looping && old < b->loopEnd && pos >= b->loopEnd) {
                    const uint64_t loopLen = uint64_t(b->loopEnd) - b->loopStart;
                    pos = loopLen ? (pos - b->loopEnd) % loopLen + b->loopStart : b->loopStart;
                    old = pos;
                } else if (pos < b->length) {
                    break;
                } else if (s->sourceType == KZAL_STREAMING) {
                    pos -= b->length;
                    old = 0;
                    ALBuffer* next = b->queueNext;
                    if (!next) {
                        AudioContext_SourceFinished(ctx, s);
                        finished = true;
                        break;
                    }
                    s->currentBuffer = next;
                    s->buffersProcessed += 1;
                    Source_UnqueueProcessed(ctx, s);
                } else {
                    AudioContext_SourceFinished(ctx, s);
                    finished = true;
                    break;
                }
            }
            if (!finished) s->samplePosition = uint32_t(pos);
        } else if (s->state == KZAL_STOPPING) {
            // A fade that has reached silence ends the source. One that the device never mixes
            // (its listener mask shares no bit with the device's) could never get there: it ends
            // now rather than staying in the active set for good.
            if (s->currentGain == 0.0f || !(s->listenerMask & device->listenerMask) || !s->currentBuffer)
                AudioContext_SourceFinished(ctx, s);
        }
    }
    if (ctx->onFinished && !ctx->finishedIds.empty()) {
        ctx->onFinished(ctx->onFinishedUser, ctx->finishedIds.data(), ctx->finishedIds.size());
        ctx->finishedIds.clear();
    }
}

void CatchUpSources(ALCdevice_struct* device, uint32_t frames)
{
    if (!device->catchUpPending) return;
    const int32_t behind = MixClock_FramesBehind(frames, device->frequency);
    if (behind > 0) AdvanceSources(device, uint32_t(behind));
    device->catchUpPending = false;
}

void Device_Render(ALCdevice_struct* device, void* out, uint32_t frames)
{
    MixSources(device, out, frames);
    AdvanceSources(device, frames);
}

int64_t AudioMixer_LastMixTime() { return g_lastMixTime.load(std::memory_order_relaxed); }
void AudioMixer_Reset() { g_lastMixTime.store(0, std::memory_order_relaxed); }

void AudioMixer_SetDebugTap(void (*tap)(void*, const AudioBuffer&), void* user)
{
    g_debugTap = tap;
    g_debugTapUser = user;
}
