// Sequence events, moments and messages: linking, collection and delivery.
#include "runner/sequence/SequenceEvents.h"
#include "runner/code/Code_Function.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/ds/DS.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/layer/Layer.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventPasses.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sequence/TrackEvalNode.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/variable/Variable_Instance.h"
#include <vector>

namespace {
const char* const kEventNames[] = {"event_create",     "event_destroy",  "event_clean_up",    "event_step",
                                   "event_step_begin", "event_step_end", "event_async_system"};

struct MessageEntry {
    KeyframeBase* keyframe;
    int32_t elementId;
    void Hold() const;
    void Release() const;
};
struct MomentEntry {
    KeyframeBase* keyframe;
    CSequenceInstance* instance;
    void Hold() const;
    void Release() const;
};
// A moment of a sprite's own sequence, crossed by a layer sprite element: no sequence instance
// plays it, so the sprite's sequence itself is the moment's self.
struct SpriteMomentEntry {
    KeyframeBase* keyframe;
    CSequence* sequence;
    void Hold() const;
    void Release() const;
};

// A list of crossed keyframes waiting for delivery. The scripts that earlier entries run may
// destroy a sequence, its instance or its layer and start a collection before the later entries
// are reached, so every object an entry names is held as a collector root from the moment it is
// collected until the list is emptied.
template <class Entry> class PendingList {
public:
    void push_back(const Entry& e)
    {
        e.Hold();
        entries_.push_back(e);
    }
    size_t size() const { return entries_.size(); }
    const Entry& operator[](size_t i) const { return entries_[i]; }
    void clear()
    {
        std::vector<Entry> gone;
        gone.swap(entries_);
        for (const Entry& e : gone) e.Release();
    }

private:
    std::vector<Entry> entries_;
};

void HoldObject(KZObjectBase* o) { if (o) GC_HoldRoot(o); }
void ReleaseObject(KZObjectBase* o) { if (o) GC_ReleaseRoot(o); }

void MessageEntry::Hold() const { HoldObject(keyframe); }
void MessageEntry::Release() const { ReleaseObject(keyframe); }
void MomentEntry::Hold() const
{
    HoldObject(keyframe);
    HoldObject(instance);
}
void MomentEntry::Release() const
{
    ReleaseObject(keyframe);
    ReleaseObject(instance);
}
void SpriteMomentEntry::Hold() const
{
    HoldObject(keyframe);
    HoldObject(sequence);
}
void SpriteMomentEntry::Release() const
{
    ReleaseObject(keyframe);
    ReleaseObject(sequence);
}

PendingList<MessageEntry> g_messages;
PendingList<MomentEntry> g_moments;
PendingList<MessageEntry> g_spriteMessages;
PendingList<SpriteMomentEntry> g_spriteMoments;
bool g_collecting = false;

// The store's index ranges crossed between from and to (GetKeyframeRange's two ranges, each -1
// when absent), visited in crossing order.
template <typename Fn>
void VisitCrossed(IKeyframeStore* store, int32_t loopMode, float step, float length, float from, float to,
                  float direction, bool wrapped, Fn&& fn)
{
    if (!store || store->GetNumKeyframes() == 0) return;
    if (step < 0.0f) {
        step = -step;
        direction = -direction;
    }
    int32_t first[2], last[2];
    store->GetKeyframeRange(loopMode, 1.0f / step, length, from, to, direction, first, last, true, wrapped);
    for (int32_t r = 0; r < 2; ++r) {
        if (first[r] == -1) continue;
        const int32_t d = first[r] <= last[r] ? 1 : -1;
        for (int32_t i = first[r];; i += d) {
            if (KeyframeBase* k = store->At(i)) fn(k);
            if (i == last[r]) break;
        }
    }
}

float StepOf(const CSequence* sequence, double gameSpeed, float speedScale)
{
    float step = sequence->playbackSpeed;
    if (sequence->playbackSpeedType == 0) step = float(double(step) / gameSpeed);
    if (speedScale != 0.0f) step *= speedScale;
    return step;
}

// One message: the map in event_data, the playing sequences' broadcast methods, then the
// broadcast-message event of every instance that existed before the delivery began.
void Deliver(const char* eventType, int32_t elementId, const char* message)
{
    const DSMapPair pairs[3] = {{"event_type", 0, eventType}, {"element_id", double(elementId), nullptr},
                                {"message", 0, message}};
    // The map goes and event_data is -1 again even when a script error leaves the delivery.
    struct MapScope {
        int32_t map;
        explicit MapScope(int32_t m) : map(m) { g_EventDataMap = m; }
        ~MapScope()
        {
            DS_MapDestroy(map);
            g_EventDataMap = -1;
        }
    } scope(DS_MapCreateFromPairs(3, pairs));
    SequenceManager::PerformEvent(g_RunRoom, 7, 76);
    const int64_t stamp = Run_TakePassStamp();
    Run_WalkEventList(7, 76, stamp, [](CInstance* inst) { Run_PerformEvent(inst, 7, 76); });
}

void DeliverList(PendingList<MessageEntry>& list, const char* eventType)
{
    // By index: a delivery may (through scripts) append to the list.
    for (size_t i = 0; i < list.size(); ++i) {
        const MessageEntry entry = list[i];
        if (entry.keyframe->keyClass != KEY_CLASS_MESSAGE_EVENT) continue;
        auto* key = static_cast<CMessageEventKey*>(entry.keyframe->FirstChannelEntry());
        if (!key) continue;
        // The pending entry holds the keyframe, whose key a script may replace between two texts.
        const GCRootScope holdKey(key);
        for (int32_t m = 0; m < key->eventCount; ++m)
            Deliver(eventType, entry.elementId, key->events[m] ? key->events[m] : "");
    }
}

void StoreMethod(KZObjectBase* holder, const char* name, int32_t function);

// The method held by `holder`'s variable `name`, run with `self` as self and other: its bound self
// is cleared, it gets no arguments and its result is dropped. Nothing when the variable is absent
// or holds no method.
void CallMethodOn(KZObjectBase* holder, const char* name, KZObjectBase* self)
{
    if (!holder || !self) return;
    RValue* var = KZObjectBase_FindVarByName(holder, name);
    if (!var || var->Kind() != VALUE_OBJECT || !var->obj || var->obj->objectKind != OBJECT_KIND_METHOD) return;
    RValue method = *var; // collected object: a plain copy of the reference
    auto* ref = static_cast<CScriptRef*>(method.obj);
    RValue_Free(&ref->boundSelf);
    RValue_InitReal(&ref->boundSelf, 0.0);
    RValue result;
    RValue_InitUnset(&result);
    JS_CallMethodOnSelf(reinterpret_cast<CInstance*>(self), &result, &method, 0, nullptr);
    RValue_Free(&result);
}

// Every moment key of a sequence whose function name resolves gets the method in its variable
// "event"; the names are freed either way, so a sequence is linked once.
void LinkMoments(CSequence* sequence)
{
    IKeyframeStore* moments = sequence ? sequence->momentKeyframes : nullptr;
    if (!moments || moments->keyClass != KEY_CLASS_MOMENT_EVENT) return;
    for (int32_t k = 0; k < moments->count; ++k)
        moments->items[k]->channels->ForEach([](auto& e) {
            auto* key = static_cast<CMomentEventKey*>(e.value);
            if (!key->eventName) return;
            int32_t index = -1;
            if (Code_Function_Find(key->eventName, &index)) StoreMethod(key, "event", index);
            KZ_FREE(key->eventName);
            key->eventName = nullptr;
        });
}

// The method in a variable of the event map's kind, made from a function index.
void StoreMethod(KZObjectBase* holder, const char* name, int32_t function)
{
    RValue method;
    RValue_InitUndefined(&method);
    Method_MakeFromIndex(&method, double(function));
    if (method.Kind() != VALUE_OBJECT || !method.obj) {
        RValue_Free(&method);
        return;
    }
    RValue* slot = KZObjectBase_GetVarRefByName(holder, name);
    RValue_Free(slot);
    *slot = method;
    GC_WriteBarrier(holder, method.obj);
}
} // namespace

const char* Sequence_EventVariableName(int32_t kind) { return kind >= 0 && kind <= 6 ? kEventNames[kind] : nullptr; }

void Sequence_LinkEventFunctions()
{
    const int32_t capacity = SequenceManager::Capacity();
    for (int32_t s = 0; s < capacity; ++s) {
        CSequence* sequence = SequenceManager::GetSequenceFromID(s);
        if (!sequence) continue;
        sequence->eventFunctions.ForEach([&](auto& e) {
            // A kind outside the table names no variable: the entry is ignored.
            if (const char* name = Sequence_EventVariableName(e.key)) StoreMethod(sequence, name, e.value);
        });
        LinkMoments(sequence);
    }
    // Sprites' own sequences are not in the table; their moments run for the layer sprite
    // elements that show them.
    const int32_t sprites = Sprite_Count();
    for (int32_t s = 0; s < sprites; ++s)
        if (CSprite* sprite = Sprite_Exists(s) ? Sprite_GetByIndex(s) : nullptr) LinkMoments(sprite->sequence);
}

void Sequence_CallEventMethod(KZObjectBase* holder, const char* name, CSequenceInstance* instance)
{
    CallMethodOn(holder, name, instance);
}

void SequenceManager::PerformEvent(CRoom* room, int32_t eventType, int32_t subtype)
{
    const char* name = nullptr;
    if (eventType == 3 && subtype == 0) name = "event_step";
    else if (eventType == 3 && subtype == 1) name = "event_step_begin";
    else if (eventType == 3 && subtype == 2) name = "event_step_end";
    else if (eventType == 7 && subtype == 75) name = "event_async_system";
    else if (eventType == 7 && subtype == 76) name = "event_broadcast_message";
    if (!name || !room || room->sequenceCount <= 0) return;
    // A snapshot: a method may add or remove elements.
    std::vector<int32_t> ids(room->sequenceElements, room->sequenceElements + room->sequenceCount);
    for (int32_t id : ids) {
        CLayerElementBase* e = LayerManager::GetElementFromID(room, id);
        if (!e || e->type != kLayerElementSequence) continue;
        CSequenceInstance* instance = GetInstanceFromID(static_cast<CLayerSequenceElement*>(e)->instanceIndex);
        if (!instance || instance->paused || instance->finished) continue;
        CSequence* sequence = GetSequenceFromID(instance->sequenceIndex);
        if (sequence) Sequence_CallEventMethod(sequence, name, instance);
    }
}

void SequenceManager::PerformInstanceEvent(CSequenceInstance* instance, int32_t eventType, int32_t subtype)
{
    const char* name = nullptr;
    switch (eventType) {
    case 0: name = "event_create"; break;
    case 1: name = "event_destroy"; break;
    case 3: name = subtype == 0 ? "event_step" : subtype == 1 ? "event_step_begin" : subtype == 2 ? "event_step_end" : nullptr; break;
    case 12: name = "event_clean_up"; break;
    default: break;
    }
    if (!name || !instance) return;
    if (CSequence* sequence = GetSequenceFromID(instance->sequenceIndex)) Sequence_CallEventMethod(sequence, name, instance);
}

void Sequence_CollectMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double gameSpeed)
{
    if (!instance || !sequence) return;
    IKeyframeStore* store = sequence->messageEventKeyframes;
    if (!store || store->keyClass != KEY_CLASS_MESSAGE_EVENT) return;
    VisitCrossed(store, sequence->loopmode, StepOf(sequence, gameSpeed, instance->speedScale), sequence->length,
                 instance->previousHeadPosition, instance->headPosition, instance->headDirection, instance->wrapped,
                 [&](KeyframeBase* k) { g_messages.push_back({k, elementId}); });
}

void Sequence_CollectMomentEvents(CSequenceInstance* instance, CSequence* sequence, int32_t, double gameSpeed)
{
    if (!instance || !sequence) return;
    IKeyframeStore* store = sequence->momentKeyframes;
    if (!store || store->keyClass != KEY_CLASS_MOMENT_EVENT) return;
    VisitCrossed(store, sequence->loopmode, StepOf(sequence, gameSpeed, instance->speedScale), sequence->length,
                 instance->previousHeadPosition, instance->headPosition, instance->headDirection, instance->wrapped,
                 [&](KeyframeBase* k) { g_moments.push_back({k, instance}); });
}

void Sequence_CollectSpriteMessageEvents(CSequence* spriteSequence, int32_t elementId, double gameSpeed,
                                         float speedScale, float direction, float from, float to)
{
    if (!spriteSequence) return;
    IKeyframeStore* store = spriteSequence->messageEventKeyframes;
    if (!store || store->keyClass != KEY_CLASS_MESSAGE_EVENT) return;
    VisitCrossed(store, spriteSequence->loopmode, StepOf(spriteSequence, gameSpeed, speedScale), spriteSequence->length,
                 from, to, direction, false, [&](KeyframeBase* k) { g_spriteMessages.push_back({k, elementId}); });
}

void Sequence_CollectSpriteMomentEvents(CSequence* spriteSequence, double gameSpeed, float speedScale, float direction,
                                        float from, float to)
{
    if (!spriteSequence) return;
    IKeyframeStore* store = spriteSequence->momentKeyframes;
    if (!store || store->keyClass != KEY_CLASS_MOMENT_EVENT) return;
    VisitCrossed(store, spriteSequence->loopmode, StepOf(spriteSequence, gameSpeed, speedScale), spriteSequence->length,
                 from, to, direction, false, [&](KeyframeBase* k) { g_spriteMoments.push_back({k, spriteSequence}); });
}

void Sequence_SetCollecting(bool on) { g_collecting = on; }

void Sequence_GraphicTrackSpriteMessages(TrackEvalNode* node, CSequence* sequence, CSequenceInstance* instance,
                                         CSequenceBaseTrack* track, float head, float previousHead, float direction)
{
    if (!g_collecting || !node || !sequence || !instance || !track || head == previousHead) return;
    // A frame set by a parameter track is not the sprite's own animation.
    if (node->changedFlags & kNodeImageIndexSet) return;
    if (node->spriteIndex < 0 || !Sprite_Exists(node->spriteIndex)) return;
    const CSprite* sprite = Sprite_GetByIndex(node->spriteIndex);
    CSequence* own = sprite ? sprite->sequence : nullptr;
    if (!own || sprite->frameCount < 2 || !own->messageEventKeyframes || own->messageEventKeyframes->count == 0) return;
    if (!own->firstTrack || own->firstTrack->type != TRACK_TYPE_SPRITE_FRAMES) return;
    IKeyframeStore* store = track->GetEffectiveKeyframeStore();
    const int32_t k = store ? store->FindKeyframeAt(head, sequence->length) : -1;
    if (k < 0) return;
    const float start = store->items[k]->frame;
    const float end = start + store->GetDisplayLength(k, sequence->length);
    const double fps = Sequence_RunServices().gameSpeed ? Sequence_RunServices().gameSpeed() : 60.0;
    const float rate = Sequence_SpriteSequenceRate(own, sequence, fps);
    auto local = [&](float h) {
        const float t = (h < start ? start : h > end ? end : h) - start;
        return Sequence_FoldPosition(own, t * rate, nullptr);
    };
    float to = local(head);
    if ((node->changedFlags & kNodeImageSpeedSet) && node->frameOffset >= 0.0f)
        to = Sequence_FoldPosition(own, node->frameOffset * rate, nullptr);
    // The step of the collection is the sprite sequence's own (speed scale 1).
    Sequence_CollectSpriteMessageEvents(own, instance->index, fps, 1.0f, direction, local(previousHead), to);
}

void Sequence_DeliverMessageEvents() { DeliverList(g_messages, "sequence event"); }

void Sequence_RunMomentEvents()
{
    for (size_t i = 0; i < g_moments.size(); ++i) {
        const MomentEntry entry = g_moments[i];
        // The instance may have gone with an earlier moment's script.
        if (SequenceManager::GetInstanceFromID(entry.instance->index) != entry.instance) continue;
        if (entry.keyframe->keyClass != KEY_CLASS_MOMENT_EVENT) continue;
        Sequence_CallEventMethod(entry.keyframe->FirstChannelEntry(), "event", entry.instance);
    }
}

void Sequence_ClearStepEvents()
{
    g_messages.clear();
    g_moments.clear();
}

void Sequence_DeliverSpriteMessageEvents() { DeliverList(g_spriteMessages, "sprite event"); }

void Sequence_RunSpriteMomentEvents()
{
    // By index: a moment's script may move a sprite element's head and collect more.
    for (size_t i = 0; i < g_spriteMoments.size(); ++i) {
        const SpriteMomentEntry entry = g_spriteMoments[i];
        if (entry.keyframe->keyClass != KEY_CLASS_MOMENT_EVENT) continue;
        CallMethodOn(entry.keyframe->FirstChannelEntry(), "event", entry.sequence);
    }
}

void Sequence_ClearSpriteMessageEvents()
{
    g_spriteMessages.clear();
    g_spriteMoments.clear();
}

void Sequence_ResetEvents()
{
    g_messages.clear();
    g_moments.clear();
    g_spriteMessages.clear();
    g_spriteMoments.clear();
}

SequenceEventCounts Sequence_PendingEvents()
{
    return {int32_t(g_messages.size()), int32_t(g_moments.size()), int32_t(g_spriteMessages.size()),
            int32_t(g_spriteMoments.size())};
}
