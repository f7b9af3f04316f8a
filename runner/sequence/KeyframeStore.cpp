/*
 * Keeps ordered lists of keyframes and finds which of them a moving play head crosses or stands
 * on. A keyframe owns a hash map from channel number to key; a store owns an array of keyframe
 * pointers, and its searches halve that array, so they rely on ascending positions. AddKeyframe
 * keeps that order itself, while ReplaceKeyframes, reached from the script accessor, takes the
 * order it is given. GetKeyframeRange turns each loop mode into one or two FindKeyframesInWindow
 * calls. Change stamps climb from keys to keyframe to store, and stored object pointers are
 * reported through write barriers.
 */
#include "runner/sequence/KeyframeStore.h"
#include "runner/value/Error.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceProperties.h"
#include <algorithm>
#include <cstring>
#include <vector>

// ---- KeyframeBase --------------------------------------------------------------------------------

KeyframeBase::KeyframeBase(SequenceKeyClass cls)
    : CSequenceBaseClass(OBJECT_KIND_KEYFRAME), channels(new KeyChannelMap(1)), keyClass(cls)
{
    SequenceProperties_Setup(this, SEQ_ROW_KEYFRAME);
}

KeyframeBase::~KeyframeBase() { delete channels; }

CTrackKeyBase* KeyframeBase::FindKey(int32_t channel) const
{
    CTrackKeyBase* const* key = channels ? channels->Find(channel) : nullptr;
    return key ? *key : nullptr;
}

CTrackKeyBase* KeyframeBase::FirstChannelEntry() const
{
    if (!channels) return nullptr;
    // A zero hash marks an empty slot, so the walk covers the capacity rather than a count. Slot
    // order follows the hash, so the key found need not be the one with the lowest channel number.
    for (int32_t i = 0; i < channels->capacity; ++i)
        if (channels->entries[i].hash) return channels->entries[i].value;
    return nullptr;
}

void KeyframeBase::SetChannels(KeyChannelMap* map)
{
    // Setting the same map again must stop here, or the delete below would free the map being
    // kept. A null map leaves the current one, so AddKeyframe without a map keeps the
    // constructor's empty one.
    if (!map || map == channels) return;
    delete channels;
    channels = map;
    channels->ForEach([this](KeyChannelMap::Entry& e) { GC_WriteBarrier(this, e.value); });
}

void KeyframeBase::SetKey(CTrackKeyBase* key)
{
    if (!key) return;
    channels->Insert(key->channel, key);
    GC_WriteBarrier(this, key);
}

void KeyframeBase::UpdateStampFromChildren()
{
    // The starting stamp is kept apart because changeStamp rises inside the loop. From stamp 5
    // with sources at 9 and 7, both are compared with 5, and the maximum leaves 9 whatever the
    // slot order.
    int32_t s = changeStamp;
    bool curveKeys = keyClass == KEY_CLASS_REAL || keyClass == KEY_CLASS_AUDIO_EFFECT;
    for (int32_t i = 0; i < channels->capacity; ++i) {
        if (!channels->entries[i].hash) continue;
        CTrackKeyBase* key = channels->entries[i].value;
        if (!key) continue;
        CSequenceBaseClass* source = key;
        if (curveKeys) {
            // The keys' own values and embedded curves are not consulted: only a table curve.
            source = static_cast<CCurveTrackKey*>(key)->GetTableCurve();
            if (!source) continue;
        }
        if (source->IsChangedSince(s)) changeStamp = std::max(changeStamp, source->changeStamp);
    }
}

void KeyframeBase::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    for (int32_t i = 0; i < channels->capacity; ++i)
        if (channels->entries[i].hash) Visit(fn, ctx, channels->entries[i].value);
}

// ---- IKeyframeStore ------------------------------------------------------------------------------

IKeyframeStore::IKeyframeStore(SequenceKeyClass cls) : CSequenceBaseClass(OBJECT_KIND_KEYFRAME_STORE), keyClass(cls)
{
    Struct_MakePlain(this);
    className = "SequenceKeyframeStore";
    // "keyframes": an accessor whose owner is the store itself.
    KZObjectBase* acc = Code_CreatePropertyAccessor(this, KeyframeStore_GetKeyframes, KeyframeStore_SetKeyframes);
    RValue* box = GetOrAddVarRef(Variable_GetOrAddSlot("keyframes"));
    RValue_Free(box);
    box->obj = acc;
    box->flags = kMemberConfigurable | kMemberWritable;
    box->kind = VALUE_OBJECT;
    GC_WriteBarrier(this, acc);
}

IKeyframeStore::~IKeyframeStore() { KZ_FREE(items); }

// Both refusals are decided before the array, the count or the map is touched, so false leaves the
// store as it was.
bool IKeyframeStore::AddKeyframe(float position, float length, bool stretch, bool disabled, KeyChannelMap* map)
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i]->frame == position) return false;
    if (map) {
        bool foreign = false;
        // A null value counts as foreign too. The flag is accumulated because the test runs inside
        // a callback for each entry.
        map->ForEach([&](KeyChannelMap::Entry& e) { foreign |= !e.value || e.value->keyClass != keyClass; });
        if (foreign) return false;
    }
    if (count + 1 > capacity) {
        int32_t grown = capacity ? capacity * 2 : 1;
        items = static_cast<KeyframeBase**>(KZ_REALLOC(items, sizeof(KeyframeBase*) * uint64_t(grown)));
        capacity = grown;
    }
    int32_t at = count;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i]->frame > position) {
            at = i;
            break;
        }
    }
    // The loop above found the first later keyframe, or count to append. Inserting 15 among 0, 10
    // and 20 gives at = 2, and one pointer moves from slot 2 to 3. The ranges can overlap, hence
    // memmove, and the sum needs the count from before the increment.
    std::memmove(items + at + 1, items + at, sizeof(KeyframeBase*) * size_t(count - at));
    count++;
    KeyframeBase* kf = NewKeyframe();
    kf->frame = position;
    kf->length = length;
    kf->stretch = stretch;
    kf->disabled = disabled;
    kf->SetChannels(map);
    items[at] = kf;
    GC_WriteBarrier(this, kf);
    kf->MarkChanged();
    MarkChanged();
    return true;
}

namespace {
// Index of the last keyframe whose position passes the test against v (0 when none does), by the
// halving search playback uses.
template <class Test> int32_t SearchLast(KeyframeBase* const* items, int32_t count, Test passes)
{
    // Positions below lo pass and those from hi on fail, so the test has to be true up to some
    // point and false after it. For positions 0, 10, 20, 30 and "at most 15", probe 2 fails, probe
    // 1 passes and 1 is returned. A result of 0 does not prove that keyframe 0 passes.
    int32_t lo = 0, hi = count, mid = count / 2;
    while (mid != lo) {
        // Both keyframes the next probe may read are fetched while this one is compared, and the
        // step is written as selects: the outcome of each probe is unpredictable.
        __builtin_prefetch(&items[(mid + hi) / 2]->frame);
        __builtin_prefetch(&items[(lo + mid) / 2]->frame);
        const bool pass = passes(items[mid]->frame);
        lo = pass ? mid : lo;
        hi = pass ? hi : mid;
        mid = (lo + hi) / 2;
    }
    return mid;
}
} // namespace

// The ends may come in either order; the direction decides which one is closed. Forward, the low
// end is closed and the high end open, so a keyframe starting at 5 is left out of the step 0 to 5
// and found by the step 5 to 10. Backward it is the other way round.
bool IKeyframeStore::FindKeyframesInWindow(float a, float b, int32_t& first, int32_t& last, float direction,
                                           bool includeEnds, float sequenceLength)
{
    if (count == 0) return false;
    float low = std::min(a, b), high = std::max(a, b);
    bool reversed = a > b;
    bool lowInclusive, highInclusive;
    if (direction > 0.0f) {
        lowInclusive = true;
        // The far end is open so that the next step can pick up what starts there. At the exact
        // end of the sequence includeEnds closes it, so a keyframe there is found on arrival.
        highInclusive = includeEnds && high == sequenceLength;
    } else {
        highInclusive = true;
        lowInclusive = includeEnds && low == 0.0f;
    }
    KeyframeBase* firstKf = items[0];
    if (firstKf->frame > high || (firstKf->frame == high && !highInclusive)) return false;
    KeyframeBase* lastKf = items[count - 1];
    if (!lastKf->stretch) {
        float end = lastKf->frame + lastKf->length;
        if (low > end || (low == end && !lowInclusive)) return false;
    }
    const int32_t f0 = SearchLast(items, count, [low](float p) { return p <= low; });
    int32_t f = f0;
    float fEnd = items[f]->frame + items[f]->length;
    // The keyframe at or before the low end may already be over. With one at 0 of length 2 and the
    // next at 10, a window from 5 to 12 moves f to 1 and finds keyframe 1; a window from 5 to 8
    // gives l = 0, below f, and finds nothing.
    if (low > fEnd || (low == fEnd && !lowInclusive)) f++;
    auto belowHigh = [high, highInclusive](float p) { return highInclusive ? p <= high : p < high; };
    int32_t l;
    if (belowHigh(items[f0]->frame)) {
        // The last keyframe below the high end lies at or after the one found for the low end, and
        // a step's window is short: gallop forward from there, then halve.
        int32_t lo = f0, step = 1;
        // lo always passes, and the loop stops where lo + step fails or leaves the array. From 3,
        // with 8 the last to pass out of 20, it moves to 4 and 6 and fails at 10; halving between
        // 6 and 10 then ends at 8.
        while (lo + step < count && belowHigh(items[lo + step]->frame)) {
            lo += step;
            step *= 2;
        }
        int32_t hi = std::min(lo + step, count);
        while (hi - lo > 1) {
            const int32_t mid = (lo + hi) / 2;
            const bool pass = belowHigh(items[mid]->frame);
            lo = pass ? mid : lo;
            hi = pass ? hi : mid;
        }
        l = lo;
    } else {
        // In an ordered store this is reached only by a window of zero width with an open high
        // end, standing exactly on a keyframe's position.
        l = SearchLast(items, count, belowHigh);
    }
    if (l < f) return false;
    // The order follows travel: indexes 2 to 4 crossed downward come back as first 4 and last 2,
    // so a caller walks from first towards last.
    first = reversed ? l : f;
    last = reversed ? f : l;
    return true;
}

bool IKeyframeStore::GetKeyframeRange(int32_t loopMode, float stepInverse, float sequenceLength, float from, float to,
                                      float direction, int32_t first[2], int32_t last[2], bool includeEnds, bool wrapped)
{
    // A search that finds nothing leaves its outputs alone, so these -1 values mark the missing
    // range. After a wrap, slot 0 can be -1 while slot 1 is filled.
    first[0] = first[1] = last[0] = last[1] = -1;
    switch (loopMode) {
    case 0:
        return FindKeyframesInWindow(from, to, first[0], last[0], direction, includeEnds, sequenceLength);
    case 1: {
        if (direction > 0.0f) {
            if (!wrapped && from <= to)
                return FindKeyframesInWindow(from, to, first[0], last[0], direction, includeEnds, sequenceLength);
            // The head passed the end: the rest up to the end, then from the start.
            bool a = false;
            // With length 60, a step from 55 to 3 becomes 55 to 60 and 0 to 3. A head already
            // standing on the end skips the first part, since includeEnds closed that end for the
            // step that arrived there.
            if (!(includeEnds && from == sequenceLength))
                a = FindKeyframesInWindow(from, sequenceLength, first[0], last[0], direction, includeEnds, sequenceLength);
            bool b = FindKeyframesInWindow(0.0f, to, first[1], last[1], direction, includeEnds, sequenceLength);
            // Both searches have to run before the results are joined, because each fills its own
            // slot.
            return b ? true : a;
        }
        if (!wrapped && to <= from)
            return FindKeyframesInWindow(from, to, first[0], last[0], direction, includeEnds, sequenceLength);
        bool a = false;
        if (!(includeEnds && from == 0.0f))
            a = FindKeyframesInWindow(from, 0.0f, first[0], last[0], direction, includeEnds, sequenceLength);
        bool b = FindKeyframesInWindow(sequenceLength, to, first[1], last[1], direction, includeEnds, sequenceLength);
        return b ? true : a;
    }
    case 2: {
        // A step shorter than (almost) the head's per-step distance is a turn.
        float threshold = stepInverse > 0.0f ? 0.99f * (1.0f / stepInverse) : 0.0f;
        if (direction > 0.0f) {
            if (!wrapped && from <= to && !(to - from < threshold))
                return FindKeyframesInWindow(from, to, first[0], last[0], direction, false, -1.0f);
            // Turned at 0: back down to 0 against the new direction, then up to `to`.
            bool a = false;
            if (!(includeEnds && from <= 0.0f))
                a = FindKeyframesInWindow(from, 0.0f, first[0], last[0], -direction, false, -1.0f);
            bool b = FindKeyframesInWindow(0.0f, to, first[1], last[1], direction, includeEnds, sequenceLength);
            return b ? true : a;
        }
        // The mirror of the case above. With length 60, a head that went up from 59, turned and
        // now stands at 59.5 searches 59 to 60 first and then 60 to 59.5.
        if (!wrapped && to <= from && !(from - to < threshold))
            return FindKeyframesInWindow(from, to, first[0], last[0], direction, false, -1.0f);
        // Turned at the end: up to the end against the new direction, then back down to `to`.
        bool a = false;
        if (!(includeEnds && sequenceLength <= from))
            a = FindKeyframesInWindow(from, sequenceLength, first[0], last[0], -direction, false, -1.0f);
        bool b = FindKeyframesInWindow(sequenceLength, to, first[1], last[1], direction, includeEnds, sequenceLength);
        return b ? true : a;
    }
    default:
        return false;
    }
}

int32_t IKeyframeStore::FindKeyframeAt(float time, float sequenceLength)
{
    if (count == 0) return -1;
    // A keyframe covers position <= time < position + span; a stretched keyframe spans up to the
    // next keyframe, and the last one without end.
    auto covers = [&](int32_t i) {
        const KeyframeBase* k = items[i];
        if (time < k->frame) return false;
        if (k->stretch) return i == count - 1 || time < items[i + 1]->frame;
        return time < k->frame + k->length;
    };
    int32_t lo = 0, hi = count, mid = count >> 1;
    if (count > 1) {
        while (mid != lo) {
            __builtin_prefetch(&items[(mid + hi) >> 1]->frame);
            __builtin_prefetch(&items[(lo + mid) >> 1]->frame);
            // A probe that covers the time ends the search early. Otherwise the halving ends on
            // the last keyframe that starts at or before the time, or on 0.
            if (covers(mid)) return mid;
            if (time < items[mid]->frame) hi = mid;
            else lo = mid;
            mid = (lo + hi) >> 1;
        }
    }
    if (covers(mid)) return mid;
    // The very end of the sequence belongs to a last keyframe that ends exactly there.
    if (mid == count - 1 && time == sequenceLength) {
        const KeyframeBase* k = items[mid];
        // A keyframe at 50 of length 10 covers times below 60 only; in a sequence of length 60
        // this returns it for time 60 as well.
        if (!k->stretch && k->frame + k->length == sequenceLength) return mid;
    }
    return -1;
}

void IKeyframeStore::ReplaceKeyframes(KeyframeBase* const* keyframes, int32_t n)
{
    // The order and any equal positions are taken as given, so the caller answers for the
    // ascending order the searches need. The array only grows: 5 keyframes make room for 8.
    if (n < 0) n = 0;
    if (capacity < n) {
        int32_t grown = 1;
        while (grown < n) grown <<= 1;
        items = static_cast<KeyframeBase**>(KZ_REALLOC(items, sizeof(KeyframeBase*) * uint64_t(grown)));
        capacity = grown;
    }
    for (int32_t i = 0; i < n; ++i) {
        items[i] = keyframes[i];
        GC_WriteBarrier(this, keyframes[i]);
    }
    count = n;
}

void IKeyframeStore::UpdateStampFromChildren()
{
    int32_t s = changeStamp;
    for (int32_t i = 0; i < count; ++i)
        if (items[i]->IsChangedSince(s)) changeStamp = std::max(changeStamp, items[i]->changeStamp);
}

void IKeyframeStore::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    for (int32_t i = 0; i < count; ++i) Visit(fn, ctx, items[i]);
}

IKeyframeStore* Sequence_CreateKeyframeStore(SequenceKeyClass keyClass)
{
    switch (keyClass) {
    case KEY_CLASS_AUDIO_EFFECT: return new CKeyFrameStore<CAudioEffectTrackKey>();
    case KEY_CLASS_AUDIO: return new CKeyFrameStore<CAudioTrackKey>();
    case KEY_CLASS_BOOL: return new CKeyFrameStore<CBoolTrackKey>();
    case KEY_CLASS_COLOUR: return new CKeyFrameStore<CColorTrackKey>();
    case KEY_CLASS_GRAPHIC: return new CKeyFrameStore<CGraphicTrackKey>();
    case KEY_CLASS_INSTANCE: return new CKeyFrameStore<CInstanceTrackKey>();
    case KEY_CLASS_MESSAGE_EVENT: return new CKeyFrameStore<CMessageEventKey>();
    case KEY_CLASS_MOMENT_EVENT: return new CKeyFrameStore<CMomentEventKey>();
    case KEY_CLASS_PARTICLE: return new CKeyFrameStore<CParticleTrackKey>();
    case KEY_CLASS_REAL: return new CKeyFrameStore<CRealTrackKey>();
    case KEY_CLASS_SEQUENCE: return new CKeyFrameStore<CSequenceTrackKey>();
    case KEY_CLASS_SPRITE_FRAMES: return new CKeyFrameStore<CSpriteFramesTrackKey>();
    case KEY_CLASS_STRING: return new CKeyFrameStore<CStringTrackKey>();
    case KEY_CLASS_TEXT: return new CKeyFrameStore<CTextTrackKey>();
    default: return nullptr;
    }
}

// ---- the "keyframes" accessor --------------------------------------------------------------------

void KeyframeStore_GetKeyframes(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    auto* store = reinterpret_cast<IKeyframeStore*>(self);
    if (!store) return;
    int64_t index = args ? args[0].v64 : kArrayWholeValue;
    if (index == kArrayWholeValue) {
        RValue_Free(&result);
        // The script gets a new array, so changes to that array reach the store only when it is
        // assigned back to the property.
        Sequence_MakeObjectArray(&result, reinterpret_cast<KZObjectBase* const*>(store->items), store->count);
        return;
    }
    if (index < 0 || index >= store->count) {
        VM_Error("trying to access index %d from an array with %d elements", int32_t(index), store->count);
        return;
    }
    RValue_Free(&result);
    RValue_InitObject(&result, store->items[index]);
}

// Replaces the store's list with the array's keyframes, in array order. Every element must be a
// keyframe of the store's own key class; anything else is refused before the store changes.
void KeyframeStore_SetKeyframes(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    auto* store = reinterpret_cast<IKeyframeStore*>(self);
    if (!args || !store) return;
    if (args[1].v64 != kArrayWholeValue) {
        VM_Error("Can't currently set an individual element of the keyframes property");
        return;
    }
    const RValue& value = args[0];
    if (value.Kind() != VALUE_ARRAY || !value.arr) return;
    ScriptArray* a = value.arr;
    int32_t n = a->length;
    if (n > 0 && !a->items) {
        VM_Error("Invalid value found in keyframe array passed to keyframes property");
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const RValue& e = a->items[i];
        KZObjectBase* o = e.Kind() == VALUE_OBJECT ? e.obj : nullptr;
        // objectKind is tested before the cast, because keyClass can be read only from an object
        // known to be a keyframe.
        if (!o || o->objectKind != OBJECT_KIND_KEYFRAME || static_cast<KeyframeBase*>(o)->keyClass != store->keyClass) {
            VM_Error("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
    }
    std::vector<KeyframeBase*> list(size_t(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) list[size_t(i)] = static_cast<KeyframeBase*>(a->items[i].obj);
    store->ReplaceKeyframes(list.data(), n);
}
