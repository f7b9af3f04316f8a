// Keyframes and keyframe stores.
//
// A keyframe (object kind 15) has a position and a length in frames, the stretch and disabled
// flags, and a channel map from channel number to a key of its store's key class. A store (object
// kind 14) keeps its keyframes in strictly ascending order of position with no two at one position
// and answers playback's three questions: how many keyframes, which keyframes the play head crossed
// in one step (loop mode included), and which keyframe is active at a moment.
//
// One store class per key class: CKeyFrameStore<K> and Keyframe<K> are thin typed faces over the
// shared IKeyframeStore and KeyframeBase, which hold every algorithm; the key class number recorded
// in each lets untyped callers refuse keys and keyframes of another class.
//
// A store is a plain struct ("SequenceKeyframeStore") whose only variable, "keyframes", is an
// accessor bound to the store that reads and replaces its keyframe list.
#pragma once
#include "runner/sequence/SequenceKeys.h"
#include "runner/sequence/SequenceMaps.h"

class CInstance;
class CSequenceBaseTrack;

using KeyChannelMap = IntKeyMap<CTrackKeyBase*>;

class KeyframeBase : public CSequenceBaseClass {
public:
    float frame = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    KeyChannelMap* channels; // owned; capacity 1 when made
    const SequenceKeyClass keyClass;

    explicit KeyframeBase(SequenceKeyClass keyClass);
    ~KeyframeBase() override;

    // The key of a channel, or null.
    CTrackKeyBase* FindKey(int32_t channel) const;
    // The key of the first occupied slot of the channel map (slot order), or null.
    CTrackKeyBase* FirstChannelEntry() const;
    // Replaces the channel map (the old one is freed; not its keys) and runs the write barrier to
    // every key of the new one.
    void SetChannels(KeyChannelMap* map);
    // Puts one key in the channel map under its own channel number (write barrier).
    void SetKey(CTrackKeyBase* key);

    // A real or audio-effect keyframe follows the table curves its keys name (a curve that changed
    // raises the keyframe's stamp); any other keyframe follows its keys.
    void UpdateStampFromChildren() override;

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

template <class K> class Keyframe : public KeyframeBase {
public:
    Keyframe() : KeyframeBase(K::kClass) {}
    K* Key(int32_t channel) const { return static_cast<K*>(FindKey(channel)); }
};

class IKeyframeStore : public CSequenceBaseClass {
public:
    KeyframeBase** items = nullptr; // count in use, ascending positions
    int32_t count = 0;
    int32_t capacity = 0;
    const SequenceKeyClass keyClass;

    explicit IKeyframeStore(SequenceKeyClass keyClass);
    ~IKeyframeStore() override;

    virtual int32_t GetNumKeyframes() { return count; }
    // The keyframes crossed by the play head in one step, as up to two index ranges (first[i],
    // last[i]); all four are -1 for a range not found. False when nothing was found.
    virtual bool GetKeyframeRange(int32_t loopMode, float stepInverse, float sequenceLength, float from, float to,
                                  float direction, int32_t first[2], int32_t last[2], bool includeEnds, bool wrapped);

    // Inserts a keyframe in position order and gives it the channel map (taken over on success,
    // left to the caller on failure). False when a keyframe stands at that position already, or
    // when the map holds a key of another class.
    bool AddKeyframe(float position, float length, bool stretch, bool disabled, KeyChannelMap* channels);
    // One index range of the keyframes in a window (see GetKeyframeRange). Outputs untouched when
    // nothing is found.
    bool FindKeyframesInWindow(float a, float b, int32_t& first, int32_t& last, float direction, bool includeEnds,
                               float sequenceLength);
    // Index of the keyframe active at a time, or -1.
    int32_t FindKeyframeAt(float time, float sequenceLength);
    KeyframeBase* At(int32_t i) const { return i >= 0 && i < count ? items[i] : nullptr; }
    // The span a key is drawn for: its length, or for a stretched key up to the next key's position
    // (end for the last) minus 1; 0 for an index outside the store.
    float GetDisplayLength(int32_t index, float end) const;
    // Replaces the whole keyframe list in the given order (the script property's write; no
    // position test). The array grows to the next power of two at or above n when needed.
    void ReplaceKeyframes(KeyframeBase* const* keyframes, int32_t n);

    void UpdateStampFromChildren() override;

protected:
    // Makes the store's keyframe object.
    virtual KeyframeBase* NewKeyframe() = 0;
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

template <class K> class CKeyFrameStore : public IKeyframeStore {
public:
    CKeyFrameStore() : IKeyframeStore(K::kClass) {}
    Keyframe<K>* KeyframeAt(int32_t i) const { return static_cast<Keyframe<K>*>(At(i)); }

protected:
    KeyframeBase* NewKeyframe() override { return new Keyframe<K>(); }
};

// A new store of a key class (null outside the classes).
IKeyframeStore* Sequence_CreateKeyframeStore(SequenceKeyClass keyClass);

// The "keyframes" accessor of a store (built-in routine signature; self is the store).
void KeyframeStore_GetKeyframes(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void KeyframeStore_SetKeyframes(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
