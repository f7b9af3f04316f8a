/*
 * Turns a track's keyframes into rows of (x, y) samples, one row per channel, and reads values
 * back by binary search with optional linear blending. Each evaluation first calls RefreshRows,
 * which bakes again when the wanted row is empty or the store has changed. Samples are appended in
 * keyframe order, so the lookup depends on an ascending store. Colour tracks bake four component
 * rows and pack them into one value; audio-effect tracks replace the evaluation to bring in
 * parameter defaults.
 */
#include "runner/sequence/ParameterTrack.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/sequence/SequenceAudio.h"
#include "runner/sequence/SequenceProperties.h"
#include <algorithm>
#include <cmath>
#include <cstring>

// ---- rows ----------------------------------------------------------------------------------------

CSequenceParameterTrack::~CSequenceParameterTrack()
{
    for (int32_t i = 0; i < rowCount; ++i) KZ_FREE(rows[i]);
    KZ_FREE(rows);
    KZ_FREE(sampleCounts);
    KZ_FREE(sampleCapacities);
}

void CSequenceParameterTrack::EnsureRow(int32_t row)
{
    // Rows are added but not removed. Asking an empty track for row 3 makes rows 0 to 3 with a
    // count of -1, meaning not baked; a count of 0 means baked without samples, and RefreshRows
    // tells the two apart.
    if (row < rowCount) return;
    int32_t n = row + 1;
    sampleCounts = static_cast<int32_t*>(KZ_REALLOC(sampleCounts, sizeof(int32_t) * uint64_t(n)));
    sampleCapacities = static_cast<int32_t*>(KZ_REALLOC(sampleCapacities, sizeof(int32_t) * uint64_t(n)));
    rows = static_cast<SequenceSample**>(KZ_REALLOC(rows, sizeof(SequenceSample*) * uint64_t(n)));
    for (int32_t i = rowCount; i < n; ++i) {
        sampleCounts[i] = -1;
        sampleCapacities[i] = 0;
        rows[i] = nullptr;
    }
    rowCount = n;
}

// The returned pointer is good only until the next sample is added to the same row, because
// growing may move the block. BakeRow therefore fills in each sample before it asks for another.
SequenceSample* CSequenceParameterTrack::AddRowSample(int32_t row)
{
    EnsureRow(row);
    if (sampleCounts[row] < 0) sampleCounts[row] = 0;
    if (sampleCounts[row] == sampleCapacities[row]) {
        int32_t grown = sampleCapacities[row] ? sampleCapacities[row] * 2 : 1;
        rows[row] = static_cast<SequenceSample*>(KZ_REALLOC(rows[row], sizeof(SequenceSample) * uint64_t(grown)));
        sampleCapacities[row] = grown;
    }
    SequenceSample* s = &rows[row][sampleCounts[row]++];
    s->x = s->y = 0.0f;
    return s;
}

bool CSequenceParameterTrack::IsStoreChanged(int32_t stamp) { return keyframes ? keyframes->IsChangedSince(stamp) : false; }

int32_t CSequenceParameterTrack::GetStoreStamp() { return keyframes ? keyframes->changeStamp : -1; }

bool CSequenceParameterTrack::HasKeyframes() { return keyframes && keyframes->GetNumKeyframes() > 0; }

namespace {
bool IsCurveKeyClass(int32_t c) { return c == KEY_CLASS_REAL || c == KEY_CLASS_AUDIO_EFFECT || c == KEY_CLASS_COLOUR; }

float PlainValue(const CTrackKeyBase* key, int32_t row, bool colour)
{
    if (colour) {
        // Row 0 is the top byte and rows 1 to 3 run upward from the lowest byte. For 0x80402010
        // they are 0x80, 0x10, 0x20 and 0x40, so row 0 gives 128 / 255, about 0.502.
        uint32_t c = static_cast<const CColorTrackKey*>(key)->colour;
        uint32_t component;
        switch (row) {
        case 0: component = c >> 24; break;
        case 1: component = c & 0xFF; break;
        case 2: component = (c >> 8) & 0xFF; break;
        case 3: component = (c >> 16) & 0xFF; break;
        default: component = 0; break;
        }
        return float(component) / 255.0f;
    }
    if (key->keyClass == KEY_CLASS_AUDIO_EFFECT) return static_cast<const CAudioEffectTrackKey*>(key)->value;
    return static_cast<const CRealTrackKey*>(key)->value;
}
} // namespace

// The bake of one row from the track's own store. A keyframe contributes the samples of its key's
// curve stretched over its span, or its plain value held over its length (a colour hold ends one
// frame earlier).
void CSequenceParameterTrack::BakeRow(int32_t row, float sequenceLength, bool colour)
{
    EnsureRow(row);
    // Set to 0 before the store is checked, so the row counts as baked even without a store. The
    // capacity stays, and a new bake reuses the block.
    sampleCounts[row] = 0;
    IKeyframeStore* store = keyframes;
    if (!store || !IsCurveKeyClass(store->keyClass)) return;
    // One frame past the length: in a sequence of 60 a last stretched keyframe is held up to 61.
    const float end = sequenceLength + 1.0f;
    const int32_t n = store->count;
    for (int32_t i = 0; i < n; ++i) {
        KeyframeBase* kf = store->items[i];
        CTrackKeyBase* key = kf->FindKey(row);
        if (!key) {
            key = kf->FirstChannelEntry();
            if (!key) continue;
            // A real or effect keyframe lends another channel's key only for its curve.
            if (!colour && !static_cast<CCurveTrackKey*>(key)->HasCurve()) continue;
        }
        auto* ck = static_cast<CCurveTrackKey*>(key);
        KeyframeBase* next = i + 1 < n ? store->items[i + 1] : nullptr;
        if (ck->HasCurve()) {
            float span;
            if (kf->stretch) {
                if (!next) {
                    if (!(end > 0.0f)) continue;
                    span = end - kf->frame;
                } else {
                    // Falls back to the keyframe's own length when the next one does not start
                    // later, which keeps a stretch from getting a zero or negative span here.
                    span = next->frame > kf->frame ? next->frame - kf->frame : kf->length;
                }
            } else {
                span = kf->length;
            }
            span = std::trunc(span);
            CAnimCurve* curve = ck->GetCurve();
            if (!curve) {
                KZ_DEBUG_PRINTF("Could not find anim curve.\n");
                continue;
            }
            if (curve->channelCount <= 0) continue;
            // A curve with too few channels lends its last one: with two channels, row 3 reads
            // channel 1.
            int32_t channel = row < curve->channelCount ? row : curve->channelCount - 1;
            // The factor of 1/255 for colours matches the division in PlainValue, so curve keys
            // and plain keys share one scale within a row.
            curve->AppendChannelSamples(channel, this, row, kf->frame, span, colour ? 1.0f / 255.0f : 1.0f);
            continue;
        }
        const float v = PlainValue(key, row, colour);
        const float hold = colour ? 1.0f : 0.0f;
        SequenceSample* s = AddRowSample(row);
        s->x = kf->frame;
        s->y = v;
        if (!kf->stretch) {
            // A real keyframe at 10 with length 5 gets samples at 10 and 15, a colour one at 10
            // and 14. A length of 1 or less gets a single sample.
            if (kf->length > 1.0f) {
                s = AddRowSample(row);
                s->x = kf->frame + kf->length - hold;
                s->y = v;
            }
        } else if (!next) {
            if (end - kf->frame > 1.0f) {
                s = AddRowSample(row);
                s->x = (end - kf->frame) + kf->frame;
                s->y = v;
            }
        } else if (next->frame > kf->frame + 1.0f) {
            s = AddRowSample(row);
            // With the next keyframe at 20, a real hold ends at 20, where the next value also
            // starts, so the value jumps there. A colour hold ends at 19, so with interpolation
            // the change is spread over the last frame.
            s->x = next->frame - hold;
            s->y = v;
        }
    }
}

void CSequenceParameterTrack::BakeChannel(int32_t row, float sequenceLength) { BakeRow(row, sequenceLength, false); }

void CSequenceParameterTrack::RefreshRows(int32_t row, float sequenceLength)
{
    // A row never baked (-1) is baked when it is asked for, like an empty one.
    bool rebake = row >= rowCount || sampleCounts[row] <= 0;
    // The global counter is a cheap first test: if it has not moved since the last look, the store
    // is not asked at all.
    if (!rebake && refreshStamp < Sequence_ChangeCounter()) {
        rebake = IsStoreChanged(changeStamp);
        refreshStamp = Sequence_ChangeCounter();
    }
    if (!rebake) return;
    const int32_t upTo = std::max(rowCount, row + 1);
    for (int32_t i = 0; i < upTo; ++i) {
        // Rows baked earlier are baked again with the wanted one because the whole track shares
        // one changeStamp; raising it with a row left stale would hide the change from that row.
        // The bound on i comes before the array read, since rows from rowCount on do not exist
        // yet.
        if (i != row && i < rowCount && sampleCounts[i] == -1) continue;
        BakeChannel(i, sequenceLength);
    }
    changeStamp = std::max(changeStamp, GetStoreStamp());
}

bool CSequenceParameterTrack::EvaluateChannel(int32_t row, float time, float sequenceLength, float* out)
{
    if (!out || row < 0) return false;
    RefreshRows(row, sequenceLength);
    const int32_t n = sampleCounts[row];
    if (n <= 0) return false;
    const SequenceSample* s = rows[row];
    if (time < s[0].x) {
        *out = s[0].y;
        return true;
    }
    if (time > s[n - 1].x) {
        *out = s[n - 1].y;
        return true;
    }
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (s[mid].x <= time) lo = mid;
        else hi = mid;
        mid = (lo + hi) / 2;
    }
    // The search leaves mid on the last sample at or before the time, so of two samples at one x
    // the later wins. On the very last sample there is no right neighbour to blend with.
    if (interpolation && mid != n - 1) {
        float w = s[mid + 1].x - s[mid].x;
        // Between (10, 0) and (20, 100), time 15 gives g = 0.5 and the value 50; without
        // interpolation it would be 0.
        float g = w > 0.0f ? (time - s[mid].x) / w : 0.0f;
        *out = (1.0f - g) * s[mid].y + g * s[mid + 1].y;
    } else {
        *out = s[mid].y;
    }
    return true;
}

bool CSequenceParameterTrack::GetChannelSource(int32_t row, float time, float sequenceLength, SequenceChannelValue* out)
{
    if (!out || !IsEnabled() || !HasKeyframes()) return false;
    return EvaluateChannel(row, time, sequenceLength, &out->value);
}

// ---- real tracks ---------------------------------------------------------------------------------

CSequenceRealTrack::CSequenceRealTrack() : CSequenceParameterTrack(TRACK_TYPE_REAL, KEY_CLASS_REAL) { SetupProperties(); }
void CSequenceRealTrack::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_REAL_TRACK); }
CKeyFrameStore<CRealTrackKey>* CSequenceRealTrack::Keyframes() const
{
    return keyframes && keyframes->keyClass == KEY_CLASS_REAL ? static_cast<CKeyFrameStore<CRealTrackKey>*>(keyframes) : nullptr;
}

// ---- colour tracks -------------------------------------------------------------------------------

CSequenceColorTrack::CSequenceColorTrack() : CSequenceParameterTrack(TRACK_TYPE_COLOUR, KEY_CLASS_COLOUR) { SetupProperties(); }
void CSequenceColorTrack::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_COLOUR_TRACK); }
CKeyFrameStore<CColorTrackKey>* CSequenceColorTrack::Keyframes() const
{
    return keyframes && keyframes->keyClass == KEY_CLASS_COLOUR ? static_cast<CKeyFrameStore<CColorTrackKey>*>(keyframes) : nullptr;
}

// RefreshRows bakes through this override, so a colour track's rows always hold components scaled
// to 0..1.
void CSequenceColorTrack::BakeChannel(int32_t row, float sequenceLength) { BakeRow(row, sequenceLength, true); }

bool CSequenceColorTrack::GetChannelSource(int32_t, float time, float sequenceLength, SequenceChannelValue* out)
{
    if (!out || !IsEnabled() || !HasKeyframes()) return false;
    uint32_t component[4];
    for (int32_t r = 0; r < 4; ++r) {
        float v = 1.0f;
        // One component without samples fails the whole colour, and out is left untouched.
        if (!EvaluateChannel(r, time, sequenceLength, &v)) return false;
        // Undoes the division made in the bake: 0.5 becomes 127.5 and then 127.
        float f = v * 255.0f;
        // Truncated toward zero, clamped to 0..255 (NaN reads as 0).
        component[r] = !(f > 0.0f) ? 0u : f >= 255.0f ? 255u : uint32_t(f);
    }
    // Puts the rows back at the bit positions PlainValue took them from; the two have to change
    // together.
    out->colour = (component[0] << 24) | (component[3] << 16) | (component[2] << 8) | component[1];
    return true;
}

// ---- audio-effect tracks -------------------------------------------------------------------------

CSequenceAudioEffectTrack::CSequenceAudioEffectTrack() : CSequenceParameterTrack(TRACK_TYPE_AUDIO_EFFECT, KEY_CLASS_AUDIO_EFFECT)
{
    SetupProperties();
}
void CSequenceAudioEffectTrack::SetupProperties() { SequenceProperties_Setup(this, SEQ_ROW_AUDIO_EFFECT_TRACK); }
CKeyFrameStore<CAudioEffectTrackKey>* CSequenceAudioEffectTrack::Keyframes() const
{
    return keyframes && keyframes->keyClass == KEY_CLASS_AUDIO_EFFECT ? static_cast<CKeyFrameStore<CAudioEffectTrackKey>*>(keyframes)
                                                                       : nullptr;
}

void CSequenceAudioEffectTrack::SetEffect(KZObjectBase* effectStruct)
{
    // No samples are dropped, because the bake does not use the effect. Only EvaluateChannel does,
    // and it looks up the parameter table on each call that gets that far.
    effect = effectStruct;
    GC_WriteBarrier(this, effectStruct);
}

void CSequenceAudioEffectTrack::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    CSequenceParameterTrack::VisitChildren(fn, ctx);
    Visit(fn, ctx, effect);
}

bool CSequenceAudioEffectTrack::EvaluateChannel(int32_t row, float time, float sequenceLength, float* out)
{
    if (!out || row < 0) return false;
    RefreshRows(row, sequenceLength);
    const int32_t n = sampleCounts[row];
    if (n <= 0) return false;
    const SequenceSample* s = rows[row];
    // Only the far side is held here. A time before the first sample goes on with mid ending at 0,
    // so that the parameter's default can be used.
    if (time > s[n - 1].x) {
        *out = s[n - 1].y;
        return true;
    }
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (s[mid].x <= time) lo = mid;
        else hi = mid;
        mid = (lo + hi) / 2;
    }
    SequenceAudioParamTable table = Sequence_AudioParamTable(subType, effect);
    // A row beyond the table has no entry: its default is 0 and its value is not rounded.
    const SequenceAudioParam* param = row < table.count ? &table.entries[row] : nullptr;
    const float defaultValue = param ? float(param->defaultValue) : 0.0f;
    const bool whole = param && param->wholeNumber;
    const bool beforeFirst = time < s[0].x;
    if (interpolation && mid != n - 1) {
        // Before the first sample the value runs from the default at time 0. With default 1 and a
        // first sample (10, 3), time 5 gives 2. A single sample does not get here and leaves the
        // default unblended until its x.
        SequenceSample a = beforeFirst ? SequenceSample{0.0f, defaultValue} : s[mid];
        SequenceSample b = beforeFirst ? s[0] : s[mid + 1];
        if (row == 0) {
            *out = a.y; // bypass switches, it never fades
        } else {
            // A pair of zero (or negative) width gives its first value, never a division by zero.
            float w = b.x - a.x;
            float g = w > 0.0f ? (time - a.x) / w : 0.0f;
            // For a whole-number parameter the blend is rounded down next: 2.7 gives 2.
            float v = (1.0f - g) * a.y + g * b.y;
            *out = whole ? std::floor(v) : v;
        }
    } else {
        *out = beforeFirst ? defaultValue : s[mid].y;
    }
    return true;
}
