// Sequence tracks (object kind 10): the base track with its tree links, tags, owned curves and
// keyframe store, the track-id registry, link resolution, and the track classes of every type
// except the parameter tracks (ParameterTrack.h).
//
// Ids and the registry: every track takes the next id of a run-wide counter and stays in the
// registry (id -> track) from its constructor until its PreFree. A link tag names its target by id.
//
// Links: a linked track reads and extends the keyframe store at the end of its link chain. A chain
// that comes back to a track it already passed has no end; such a track uses its own store.
//
// Tree links (parent, sub-track list, next/prev) are plain pointers stored with the write barrier;
// every track keeps its parent, its sub-tracks and the track after it alive.
#pragma once
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceMaps.h"

class CAnimCurve;
class CSequenceBaseTrack;

enum SequenceTrackType : int32_t {
    TRACK_TYPE_GRAPHIC = 1,
    TRACK_TYPE_AUDIO = 2,
    TRACK_TYPE_REAL = 3,
    TRACK_TYPE_COLOUR = 4,
    TRACK_TYPE_BOOL = 5,
    TRACK_TYPE_STRING = 6,
    TRACK_TYPE_SEQUENCE = 7,
    TRACK_TYPE_CLIP_MASK = 8,
    TRACK_TYPE_CLIP_MASK_MASK = 9,
    TRACK_TYPE_CLIP_MASK_SUBJECT = 10,
    TRACK_TYPE_GROUP = 11,
    TRACK_TYPE_SPRITE_FRAMES = 13,
    TRACK_TYPE_INSTANCE = 14,
    TRACK_TYPE_TEXT = 17,
    TRACK_TYPE_PARTICLE = 18,
    TRACK_TYPE_AUDIO_EFFECT = 19,
};

enum TrackTagKind : int32_t { TAG_LINK = 0, TAG_INVISIBLE = 1, TAG_DISABLE = 2 };

// Track tags are plain heap records owned by their track's tag map.
struct TrackTag {
    int32_t kind;
    explicit TrackTag(int32_t k) : kind(k) {}
    virtual ~TrackTag() = default;
};
struct TagInvisible : TrackTag {
    TagInvisible() : TrackTag(TAG_INVISIBLE) {}
};
struct TagDisable : TrackTag {
    TagDisable() : TrackTag(TAG_DISABLE) {}
};
struct TagLink : TrackTag {
    int32_t linkedTrackId;
    CSequenceBaseTrack* linkedTrack = nullptr; // resolved on first use
    explicit TagLink(int32_t id) : TrackTag(TAG_LINK), linkedTrackId(id) {}
    ~TagLink() override { linkedTrack = nullptr; }
};

class CSequenceBaseTrack : public CSequenceBaseClass {
public:
    int32_t id;
    int32_t type = 0;
    char* name = nullptr; // owned
    int32_t subType = 0;
    int32_t traits = 0; // bit 0: children do not inherit the origin
    bool inheritFlag = false;
    int32_t ownedCurveCount = 0;
    int32_t ownedCurveCapacity = 0;
    CAnimCurve** ownedCurves = nullptr; // curves read with the track; also in the curve table
    CSequenceBaseTrack* parent = nullptr;
    CSequenceBaseTrack* firstSubTrack = nullptr;
    CSequenceBaseTrack* lastSubTrack = nullptr;
    IntKeyMap<TrackTag*>* tags = nullptr; // made with the first tag
    CSequenceBaseTrack* next = nullptr;
    CSequenceBaseTrack* prev = nullptr;
    IKeyframeStore* keyframes = nullptr; // the track's own store; null for group and clip-mask tracks

    // Takes an id and enters the registry; makes the store of storeClass (none for a negative one).
    CSequenceBaseTrack(int32_t type, int32_t storeClass);
    ~CSequenceBaseTrack() override;

    virtual void SetupProperties();
    // The address of the store field (through which a caller may replace the store), null for the
    // classes without a store.
    virtual IKeyframeStore** GetKeyframeStoreSlot();
    virtual IKeyframeStore* GetKeyframeStore();
    // The keyframe count of the effective store for a linked track, else of its own; 0 without.
    int32_t GetNumKeyframes();
    // The link tag's target (resolved by id and cached), or null.
    CSequenceBaseTrack* GetLinkedTrack();
    // The store of the end of the link chain; the track's own store for an unlinked track or a
    // chain that loops.
    IKeyframeStore* GetEffectiveKeyframeStore();
    // The frame of a sprite-frames track at position x (the instance animation of a sprite's own
    // sequence): interpolated between the covering key and the next, or advanced by the covering
    // key's length; the next key's frame before any key covers; -1 without keys.
    float GetSpriteFrameAt(float x);

    void SetName(const char* text);
    // Appends a curve to the owned curves (growth by doubling from 1; write barrier).
    void AddOwnedCurve(CAnimCurve* curve);
    // Tags: a new tag replaces (and frees) one of the same kind.
    void SetTag(TrackTag* tag);
    TrackTag* FindTag(int32_t kind) const;
    bool RemoveTag(int32_t kind);
    // False when the track carries a disable (resp. invisible) tag.
    bool IsEnabled() const { return FindTag(TAG_DISABLE) == nullptr; }
    bool IsVisible() const { return FindTag(TAG_INVISIBLE) == nullptr; }
    // Appends a sub-track at the end of this track's list (links and write barriers).
    void AppendSubTrack(CSequenceBaseTrack* child);
    // The first sub-track of a type is replaced by newTrack; without one, newTrack goes first.
    static void SetSubTrackOfType(CSequenceBaseTrack* track, CSequenceBaseTrack* newTrack, int32_t type);

    // Takes the owned curves still in the curve table out of it and the track out of the registry.
    void PreFree() override;

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

// A track class with a keyframe store of key class K.
template <class K, int32_t Type> class CSequenceKeyTrack : public CSequenceBaseTrack {
public:
    using Key = K;
    CSequenceKeyTrack() : CSequenceBaseTrack(Type, K::kClass) {}
    // The own store as its typed class (null when it was replaced by a store of another class).
    CKeyFrameStore<K>* Keyframes() const
    {
        return keyframes && keyframes->keyClass == K::kClass ? static_cast<CKeyFrameStore<K>*>(keyframes) : nullptr;
    }
};

class CSequenceGraphicTrack : public CSequenceKeyTrack<CGraphicTrackKey, TRACK_TYPE_GRAPHIC> {
public:
    CSequenceGraphicTrack() { SetupProperties(); }
};
class CSequenceAudioTrack : public CSequenceKeyTrack<CAudioTrackKey, TRACK_TYPE_AUDIO> {
public:
    KZObjectBase* bus = nullptr; // the audio bus struct, made on first need
    CSequenceAudioTrack() { SetupProperties(); }
    void SetBus(KZObjectBase* busStruct);

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};
class CSequenceBoolTrack : public CSequenceKeyTrack<CBoolTrackKey, TRACK_TYPE_BOOL> {
public:
    CSequenceBoolTrack() { SetupProperties(); }
};
class CSequenceStringTrack : public CSequenceKeyTrack<CStringTrackKey, TRACK_TYPE_STRING> {
public:
    CSequenceStringTrack() { SetupProperties(); }
};
class CSequenceSequenceTrack : public CSequenceKeyTrack<CSequenceTrackKey, TRACK_TYPE_SEQUENCE> {
public:
    CSequenceSequenceTrack() { SetupProperties(); }
};
class CSequenceSpriteFramesTrack : public CSequenceKeyTrack<CSpriteFramesTrackKey, TRACK_TYPE_SPRITE_FRAMES> {
public:
    CSequenceSpriteFramesTrack() { SetupProperties(); }
};
class CSequenceInstanceTrack : public CSequenceKeyTrack<CInstanceTrackKey, TRACK_TYPE_INSTANCE> {
public:
    CSequenceInstanceTrack() { SetupProperties(); }
};
class CSequenceTextTrack : public CSequenceKeyTrack<CTextTrackKey, TRACK_TYPE_TEXT> {
public:
    CSequenceTextTrack() { SetupProperties(); }
};
class CSequenceParticleTrack : public CSequenceKeyTrack<CParticleTrackKey, TRACK_TYPE_PARTICLE> {
public:
    CSequenceParticleTrack() { SetupProperties(); }
};

// Tracks without a keyframe store.
class CSequenceClipMaskTrack : public CSequenceBaseTrack {
public:
    CSequenceClipMaskTrack() : CSequenceBaseTrack(TRACK_TYPE_CLIP_MASK, -1) { SetupProperties(); }
    void SetupProperties() override;
    IKeyframeStore** GetKeyframeStoreSlot() override { return nullptr; }
    IKeyframeStore* GetKeyframeStore() override { return nullptr; }
};
class CSequenceClipMask_MaskTrack : public CSequenceBaseTrack {
public:
    CSequenceClipMask_MaskTrack() : CSequenceBaseTrack(TRACK_TYPE_CLIP_MASK_MASK, -1) { SetupProperties(); }
    IKeyframeStore** GetKeyframeStoreSlot() override { return nullptr; }
    IKeyframeStore* GetKeyframeStore() override { return nullptr; }
};
class CSequenceClipMask_SubjectTrack : public CSequenceBaseTrack {
public:
    CSequenceClipMask_SubjectTrack() : CSequenceBaseTrack(TRACK_TYPE_CLIP_MASK_SUBJECT, -1) { SetupProperties(); }
    IKeyframeStore** GetKeyframeStoreSlot() override { return nullptr; }
    IKeyframeStore* GetKeyframeStore() override { return nullptr; }
};
class CSequenceGroupTrack : public CSequenceBaseTrack {
public:
    CSequenceGroupTrack() : CSequenceBaseTrack(TRACK_TYPE_GROUP, -1) { SetupProperties(); }
    IKeyframeStore** GetKeyframeStoreSlot() override { return nullptr; }
    IKeyframeStore* GetKeyframeStore() override { return nullptr; }
};

// A new track of a type (null for 12, 15, 16 and numbers outside the table).
CSequenceBaseTrack* Sequence_CreateTrack(int32_t type);

// The registry: the track of an id, or null.
CSequenceBaseTrack* Sequence_FindTrack(int32_t id);
int32_t Sequence_TrackRegistryCount();
// The id the next track takes.
int32_t Sequence_NextTrackId();
// Empties the registry and restarts ids at 0 (start of a run, when no track exists).
void Sequence_ResetTracks();
