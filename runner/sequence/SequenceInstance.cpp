// Sequence instances, the instance half of SequenceManager, the loop rule and the per-frame update.
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceProperties.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/Command_Instances.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Command_Motion.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/layer/Layer.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/sequence/SequenceMaps.h"
#include "runner/particle/Particle.h"
#include "runner/sound/AudioBuses.h"
#include "runner/sound/AudioInterface.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceEvents.h"
#include <cmath>
#include <vector>

namespace {
// Plays sequences through a table of instances whose index is their slot. Each step goes over the
// room's sequence elements: an instance's first update makes its track instances and audio
// emitters, and each update then moves the play head, applies the loop rule, builds the root
// transform and evaluates the tracks. Events that the head crossed are queued meanwhile and handed
// to scripts after the last element. The caches are keyed by the path on SequencePathStack, so a
// walk must push its scopes in the same order to find an entry again. Scripts run by create or
// destroy events may remove an instance, so callers compare it with its slot afterwards.
struct InstanceTable {
    CSequenceInstance** slots = nullptr;
    // Occupied slots only. Destroying an instance leaves a hole, so a live index can be greater
    // than or equal to this count.
    int32_t count = 0;
    int32_t capacity = 0;
} g_instances;

SequenceRunServices g_runServices;

// The positive remainder of a by period; a unchanged for a period of 0 or less.
float WrapFloat(float a, float period)
{
    // Written as a negated test so that a period that is not a number also returns a unchanged.
    if (!(period > 0.0f)) return a;
    float r = std::fmod(a, period);
    if (r < 0.0f) r += period;
    // Adding the period to a tiny negative remainder can round up to the period itself, which lies
    // outside the half-open range, so that case becomes 0.
    return r >= period ? 0.0f : r;
}
} // namespace

SequenceRunServices& Sequence_RunServices() { return g_runServices; }

CSequenceInstance::CSequenceInstance() : CSequenceBaseClass(OBJECT_KIND_SEQUENCE_INSTANCE)
{
    SequenceProperties_Setup(this, SEQ_ROW_SEQUENCE_INSTANCE);
    // Gives code that reads the transform before the first update an identity matrix;
    // UpdateInstance replaces it from then on.
    Matrix_Identity(&rootTransform);
}

void CSequenceInstance::Pause()
{
    if (paused) return;
    paused = true;
    // Voices that are already paused are left alone, and entries with voice -1 have nothing
    // playing.
    audioCache.ForEach([](auto& e) {
        if (e.value.voice != -1 && !Audio_SoundIsPaused(e.value.voice)) Audio_SoundPause(e.value.voice);
    });
    SetInstancesInSequence(false);
}

void CSequenceInstance::Resume()
{
    if (!paused) return;
    paused = false;
    // Goes by the state of each voice now: a cached voice that is paused resumes, whichever call
    // paused it.
    audioCache.ForEach([](auto& e) {
        if (e.value.voice != -1 && Audio_SoundIsPaused(e.value.voice)) Audio_SoundResume(e.value.voice);
    });
}

// Walks the sibling list in a loop and goes down by recursion. Each scope pushes its object for
// the length of its block, so at a key the stack holds the whole route from the sequence through
// track, keyframe and key. That route is the cache key, which lets the same nested sequence have
// separate emitters under two different parent keys.
void CSequenceInstance::CreateTrackEmitters(CSequenceBaseTrack* tracks)
{
    for (CSequenceBaseTrack* t = tracks; t; t = t->next) {
        SequencePathScope trackScope(t);
        IKeyframeStore* store = t->keyframes;
        if (store && t->type == TRACK_TYPE_AUDIO && store->keyClass == KEY_CLASS_AUDIO) {
            for (int32_t k = 0; k < store->count; ++k) {
                KeyframeBase* keyframe = store->items[k];
                SequencePathScope keyframeScope(keyframe);
                keyframe->channels->ForEach([&](auto& e) {
                    auto* key = static_cast<CAudioTrackKey*>(e.value);
                    // Returning from the lambda skips this key only; the walk goes on with the
                    // next channel.
                    if (key->soundIndex == -1) return;
                    SequencePathScope keyScope(key);
                    // The exact path (a hash match of another path must not stand for it).
                    if (audioCache.Find(SequencePathStack::View()) >= 0) return;
                    const int32_t emitter = Audio_EmitterCreate();
                    // Checked before the insert, so a failed creation leaves no entry for the path
                    // and every entry added here starts with an existing emitter.
                    if (emitter < 0 || !Audio_EmitterExists(emitter)) return;
                    AudioTrackEntry entry;
                    entry.emitter = emitter;
                    audioCache.Insert(SequencePathStack::View(), entry);
                });
            }
        } else if (t->type == TRACK_TYPE_CLIP_MASK) {
            // Takes the mask part before the subject part. The recursive call also walks the
            // siblings after the part it is given, and the recursion at the end of the loop visits
            // the sub-tracks again under the same path. The exact path lookup above stops these
            // repeated visits from giving a key a second emitter.
            for (int32_t part : {TRACK_TYPE_CLIP_MASK_MASK, TRACK_TYPE_CLIP_MASK_SUBJECT})
                for (CSequenceBaseTrack* sub = t->firstSubTrack; sub; sub = sub->next)
                    if (sub->type == part) {
                        CreateTrackEmitters(sub);
                        break;
                    }
        } else if (store && t->type == TRACK_TYPE_SEQUENCE && store->keyClass == KEY_CLASS_SEQUENCE) {
            for (int32_t k = 0; k < store->count; ++k) {
                KeyframeBase* keyframe = store->items[k];
                SequencePathScope keyframeScope(keyframe);
                keyframe->channels->ForEach([&](auto& e) {
                    auto* key = static_cast<CSequenceTrackKey*>(e.value);
                    if (key->sequence == -1) return;
                    SequencePathScope keyScope(key);
                    CSequence* nested = SequenceManager::GetSequenceFromID(key->sequence);
                    // A sequence that nests itself (or an ancestor) is entered once.
                    if (!nested || SequencePathStack::Contains(nested)) return;
                    SequencePathScope nestedScope(nested);
                    CreateTrackEmitters(nested->firstTrack);
                });
            }
        }
        CreateTrackEmitters(t->firstSubTrack);
    }
}

// Used when playback finishes: the voices end but the emitters stay in their entries, to be freed
// by DestroyInstance or PreFree.
void CSequenceInstance::StopTrackVoices(bool detachBuses)
{
    audioCache.ForEach([&](auto& e) {
        Audio_SoundStop(e.value.voice);
        if (detachBuses && e.value.emitter != -1) {
            AudioBusStruct* bus = Audio_EmitterGetBus(e.value.emitter);
            if (bus && static_cast<KZObjectBase*>(bus) != Audio_GetMainBus()) Audio_BusClearEmitters(bus);
        }
        // Marks the entry as silent, so that Pause, Resume and PreFree pass over its voice.
        e.value.voice = -1;
    });
}

void CSequenceInstance::PreFree()
{
    // Entries that DestroyInstance has already emptied hold -1 for both ids and are skipped, so an
    // emitter it freed is not freed a second time.
    audioCache.ForEach([](auto& e) {
        if (e.value.voice != -1) Audio_SoundStop(e.value.voice);
        if (e.value.emitter != -1 && Audio_EmitterExists(e.value.emitter)) Audio_EmitterFree(e.value.emitter);
        e.value.voice = -1;
        e.value.emitter = -1;
    });
    CSequenceBaseClass::PreFree();
}

void CSequenceInstance::VisitChildren(SequenceVisitFn fn, void* ctx)
{
    // The sequence and the track instances are kept as ids, not pointers, so they are looked up on
    // each visit. Ownership is not tested below: an existing instance supplied as a replacement is
    // reported too.
    Visit(fn, ctx, SequenceManager::GetSequenceFromID(sequenceIndex));
    Visit(fn, ctx, rootNode);
    // An instance of an instance track lives as long as its sequence instance.
    instanceCache.ForEach([&](auto& e) {
        if (e.value.instanceId >= 0) Visit(fn, ctx, Instance_FindById(e.value.instanceId));
    });
}

namespace {
// Null means that the creation failed; the callers then add no instance to the cache. The barrier
// informs the collector of the new link from owner to instance, which the owner stores only as an
// id.
CInstance* MakeTrackInstance(CSequenceInstance* owner, int32_t object, int32_t layerId)
{
    CInstance* inst = layerId == -1 ? Command_CreateInstanceAtDepth(object, 0, 0, 0, nullptr, owner)
                                    : Command_CreateInstanceOnLayer(object, 0, 0, layerId, nullptr, owner);
    if (inst) GC_WriteBarrier(owner, inst);
    return inst;
}
} // namespace

// Each key ends in one of three ways. A key matching objectFilter gets a fresh cache entry but no
// instance yet. A key whose entry still waits for its object gets that object created. A key
// without an entry gets an instance of its own object. So filter 5 with replacement 7 records
// object 7, and the later pass with filter -1 creates it in place of object 5.
void CSequenceInstance::CreateTrackInstances(CSequenceBaseTrack* tracks, int32_t objectFilter, int32_t replacement,
                                             int32_t layerId)
{
    const int32_t self = index;
    // Create events run scripts that may destroy this instance's element (and so this instance):
    // the pass stops once the instance has left the table.
    auto alive = [&] { return self < 0 || SequenceManager::GetInstanceFromID(self) == this; };
    // They may also drop the sequence's tracks, keyframes or keys and let a collection run: what
    // the pass stands on is held until it leaves it.
    const GCRootScope holdSelf(this);
    for (CSequenceBaseTrack* t = tracks; t && alive(); t = t->next) {
        // A held track keeps the rest of its list (and its store) alive for the next step.
        const GCRootScope holdTrack(t);
        SequencePathScope trackScope(t);
        IKeyframeStore* store = t->keyframes;
        if (store && t->type == TRACK_TYPE_INSTANCE && store->keyClass == KEY_CLASS_INSTANCE) {
            for (int32_t k = 0; k < store->count && alive(); ++k) {
                KeyframeBase* keyframe = store->items[k];
                const GCRootScope holdKeyframe(keyframe);
                SequencePathScope keyframeScope(keyframe);
                // A snapshot of the keys: scripts may change the map while instances are made.
                std::vector<CInstanceTrackKey*> keys;
                keyframe->channels->ForEach([&](auto& e) { keys.push_back(static_cast<CInstanceTrackKey*>(e.value)); });
                for (CInstanceTrackKey* key : keys) {
                    if (!alive()) break;
                    const GCRootScope holdKey(key);
                    // Also gives the filter -1 its meaning: keys with object -1 never reach the
                    // comparison below, so that filter matches nothing and the pass only creates.
                    if (key->objectIndex == -1) continue;
                    SequencePathScope keyScope(key);
                    const TrackPath path = SequencePathStack::View();
                    int32_t slot = instanceCache.Find(path);
                    if (objectFilter == -3 || objectFilter == key->objectIndex) {
                        if (slot >= 0) {
                            // Copied by value, since the slot is erased before the old instance is
                            // destroyed. A script run by the destroy event therefore no longer
                            // finds the old entry.
                            const InstanceTrackEntry old = instanceCache.ValueAt(slot);
                            // The exact entry of this path goes (a hash match of another path must not).
                            instanceCache.EraseAt(slot);
                            CInstance* inst = old.instanceId >= 0 ? Instance_FindById(old.instanceId) : nullptr;
                            if (old.owned && inst) Command_DestroyInstance(inst);
                        }
                        InstanceTrackEntry entry;
                        entry.key = key;
                        // Ids above 9999 stand for existing instances, lower values for objects: 7
                        // is created later and owned, 100012 is linked and never destroyed from
                        // here. A replacement of -1 leaves an entry with nothing to create, so
                        // later creating passes make no instance for that key.
                        if (replacement > 9999) {
                            entry.instanceId = replacement;
                            entry.owned = false;
                        } else {
                            entry.objectToCreate = replacement;
                            entry.owned = true;
                        }
                        instanceCache.Insert(SequencePathStack::View(), entry);
                    } else if (slot >= 0) {
                        InstanceTrackEntry& entry = instanceCache.ValueAt(slot);
                        if (entry.objectToCreate != -1 && entry.instanceId == -1) {
                            // Read out before the create event runs, because a changed cache may
                            // leave the entry reference invalid; it must not be used after the
                            // creation.
                            const int32_t object = entry.objectToCreate;
                            CInstance* inst = MakeTrackInstance(this, object, layerId);
                            if (!inst || !alive()) continue;
                            // The create event may have changed the cache: find the entry again.
                            slot = instanceCache.Find(SequencePathStack::View());
                            if (slot >= 0) instanceCache.ValueAt(slot).instanceId = inst->id;
                        }
                    } else {
                        CInstance* inst = MakeTrackInstance(this, key->objectIndex, layerId);
                        // When the instance has left the table, the loop ends at its next alive
                        // test, and nothing is written to the cache of a destroyed owner.
                        if (!inst || !alive()) continue;
                        InstanceTrackEntry entry;
                        entry.key = key;
                        entry.instanceId = inst->id;
                        entry.owned = true;
                        instanceCache.Insert(SequencePathStack::View(), entry);
                    }
                }
            }
        } else if (store && t->type == TRACK_TYPE_SEQUENCE && store->keyClass == KEY_CLASS_SEQUENCE) {
            for (int32_t k = 0; k < store->count && alive(); ++k) {
                KeyframeBase* keyframe = store->items[k];
                const GCRootScope holdKeyframe(keyframe);
                SequencePathScope keyframeScope(keyframe);
                std::vector<CSequenceTrackKey*> keys;
                keyframe->channels->ForEach([&](auto& e) { keys.push_back(static_cast<CSequenceTrackKey*>(e.value)); });
                for (CSequenceTrackKey* key : keys) {
                    if (!alive()) break;
                    const GCRootScope holdKey(key);
                    if (key->sequence == -1) continue;
                    SequencePathScope keyScope(key);
                    CSequence* nested = SequenceManager::GetSequenceFromID(key->sequence);
                    // A sequence that nests itself (or an ancestor) is entered once.
                    if (!nested || SequencePathStack::Contains(nested)) continue;
                    const GCRootScope holdNested(nested);
                    SequencePathScope nestedScope(nested);
                    CreateTrackInstances(nested->firstTrack, objectFilter, replacement, layerId);
                }
            }
        }
        if (alive()) CreateTrackInstances(t->firstSubTrack, objectFilter, replacement, layerId);
    }
}

// Changes only the in-sequence flag and the owner link; kInstMadeBySequence and the cache entries
// stay as they are. Entries whose instance no longer exists are skipped.
void CSequenceInstance::SetInstancesInSequence(bool on)
{
    instanceCache.ForEach([&](auto& e) {
        CInstance* inst = e.value.instanceId >= 0 ? Instance_FindById(e.value.instanceId) : nullptr;
        if (!inst) return;
        if (on) {
            inst->instFlags |= kInstInSequence;
            inst->sequenceInstance = this;
        } else {
            inst->instFlags &= ~kInstInSequence;
            inst->sequenceInstance = nullptr;
        }
        GC_WriteBarrier(inst, this);
    });
}

void CSequenceInstance::ReleaseTrackInstances()
{
    // Destroy events run scripts: collect first, then detach and destroy.
    std::vector<std::pair<int32_t, bool>> made;
    instanceCache.ForEach([&](auto& e) {
        if (e.value.instanceId >= 0) made.emplace_back(e.value.instanceId, e.value.owned);
        // Cleared before any destroy event runs, so a script that reaches this cache, or calls
        // DestroyInstance again, finds nothing left to release.
        e.value.instanceId = -1;
    });
    for (const auto& m : made) {
        // Looked up again for each id, since the destroy event of an earlier instance may have
        // removed a later one.
        CInstance* inst = Instance_FindById(m.first);
        if (!inst) continue;
        inst->instFlags &= ~(kInstInSequence | kInstMadeBySequence);
        inst->sequenceInstance = nullptr;
        GC_WriteBarrier(inst, this);
        // Replacements that were supplied by id are not owned: they are detached above and live
        // on.
        if (m.second) Command_DestroyInstance(inst);
    }
}

void CSequenceInstance::DestroyTrackParticles()
{
    std::vector<int32_t> systems;
    // Only the systems still the ones the tracks made (a slot may hold another system by now).
    particleCache.ForEach([&](auto& e) {
        if (e.value.system != -1 && ParticleSystem_Serial(e.value.system) == e.value.serial)
            systems.push_back(e.value.system);
    });
    // Emptied entry by entry (each erase may move the others).
    while (particleCache.Count() > 0) {
        int32_t slot = -1;
        particleCache.ForEach([&](auto& e) {
            if (slot < 0) slot = particleCache.Find(e.key);
        });
        // Without this exit, a pass that finds no slot would repeat forever, as the count would
        // not fall.
        if (slot < 0) break;
        particleCache.EraseAt(slot);
    }
    // Runs after the cache is empty, from the ids collected above. The existence test lets an id
    // that is listed twice be destroyed only once.
    for (int32_t s : systems)
        if (ParticleSystem_Exists(s)) ParticleSystem_Destroy(s);
}

// ---- the table -----------------------------------------------------------------------------------

CSequenceInstance* SequenceManager::CreateInstance()
{
    auto* instance = new CSequenceInstance();
    InstanceTable& t = g_instances;
    // The capacity grows 1, 2, 4, 8 and only when every slot is taken. Otherwise a hole exists,
    // and the scan below takes the lowest one, so the scan finds a place either way.
    if (t.count == t.capacity) {
        const int32_t grown = t.capacity ? t.capacity * 2 : 1;
        t.slots = static_cast<CSequenceInstance**>(KZ_REALLOC(t.slots, sizeof(CSequenceInstance*) * uint64_t(grown)));
        // Reallocated memory is not cleared, and the scan and GetInstanceFromID both read null as
        // a free slot.
        for (int32_t i = t.capacity; i < grown; ++i) t.slots[i] = nullptr;
        t.capacity = grown;
    }
    for (int32_t i = 0; i < t.capacity; ++i) {
        if (!t.slots[i]) {
            t.slots[i] = instance;
            instance->index = i;
            t.count++;
            break;
        }
    }
    GC_AddPermanentRoot(instance);
    return instance;
}

CSequenceInstance* SequenceManager::GetInstanceFromID(int32_t index)
{
    // Tested against the capacity, not the count: with four slots and slot 1 freed the count is 3,
    // yet index 3 is still valid. A freed slot gives null.
    return index >= 0 && index < g_instances.capacity ? g_instances.slots[index] : nullptr;
}

void SequenceManager::DestroyInstance(CSequenceInstance* instance)
{
    if (!instance) return;
    InstanceTable& t = g_instances;
    // A second call on the same instance, or one on an unregistered instance, ends here, because
    // its index is -1 or its slot holds something else.
    if (instance->index < 0 || instance->index >= t.capacity || t.slots[instance->index] != instance) return;
    // The destroy events may destroy it again and let a collection run: it is still read after them.
    const GCRootScope holdInstance(instance);
    instance->ReleaseTrackInstances();
    // The destroy events may have destroyed it already.
    if (instance->index < 0 || t.slots[instance->index] != instance) return;
    instance->audioCache.ForEach([](auto& e) {
        if (e.value.emitter == -1 || !Audio_EmitterExists(e.value.emitter)) return;
        Audio_SoundStop(e.value.voice);
        Audio_EmitterFree(e.value.emitter);
        e.value.voice = -1;
        e.value.emitter = -1;
    });
    instance->DestroyTrackParticles();
    // From here on the lookups by index no longer find the instance, which is what the alive tests
    // rely on. Dropping the root comes last and leaves the memory to the collector.
    t.slots[instance->index] = nullptr;
    t.count--;
    instance->index = -1;
    GC_RemovePermanentRoot(instance);
}

int32_t SequenceManager::InstanceCount() { return g_instances.count; }
int32_t SequenceManager::InstanceCapacity() { return g_instances.capacity; }

void SequenceManager::FreeAllInstances()
{
    // Teardown: the instances are released as roots only; the room's own teardown ends the
    // instances the tracks made (no events run from here).
    InstanceTable& t = g_instances;
    for (int32_t i = 0; i < t.capacity; ++i)
        if (CSequenceInstance* s = t.slots[i]) {
            // Emptying the slot and setting the index to -1 makes a later DestroyInstance on this
            // instance do nothing.
            t.slots[i] = nullptr;
            s->index = -1;
            GC_RemovePermanentRoot(s);
        }
    t.count = 0;
}

void SequenceManager::ResetInstances()
{
    // Frees the slot array only. FreeAllInstances has to come first, or the instances would stay
    // permanent roots with no slot leading to them.
    KZ_FREE(g_instances.slots);
    g_instances = InstanceTable();
}

// ---- playback ------------------------------------------------------------------------------------

void Sequence_WrapHeadPosition(const CSequence* sequence, float& head, float& direction, bool& finished, bool& wrapped)
{
    // Only finished is reset here. wrapped is set but never cleared, so the caller must pass it in
    // as false, as UpdateInstance does.
    finished = false;
    if (!sequence) return;
    const float length = sequence->length;
    switch (sequence->loopmode) {
    case SEQUENCE_PLAY_ONCE:
        if (head <= 0.0f) {
            head = 0.0f;
            // Resting on the end it moves away from does not finish a sequence: head 0 with
            // direction 1 is a normal start, while head 0 with direction -1 is the end of backward
            // play.
            if (direction < 0.0f) finished = wrapped = true;
        } else if (head >= length) {
            head = length;
            if (direction > 0.0f) finished = wrapped = true;
        }
        break;
    case SEQUENCE_LOOP:
        if (head < 0.0f || head >= length) {
            wrapped = true;
            // A sequence without length leaves the head where it is (it still counts as wrapped).
            head = WrapFloat(head, length);
        }
        break;
    case SEQUENCE_PING_PONG:
        if (head < 0.0f || head >= length) {
            wrapped = true;
            if (!(length > 0.0f) || !std::isfinite(head)) {
                // No fold exists; an infinite quotient must not reach an integer.
                head = 0.0f;
                break;
            }
            head = std::fabs(head);
            // With length 60, head 65 leaves r = 5 and one fold; odd, so the head is 55 and runs
            // backward. Head 130 leaves r = 10 and two folds, so it is 10 and runs forward. Head
            // -5 becomes 5, forward. Exactly 60 stays at 60 and turns backward. The parity is
            // taken in double, so a huge quotient never has to fit an integer.
            const float r = WrapFloat(head, length);
            const double folds = std::trunc(double(head) / double(length));
            if (std::fmod(folds, 2.0) != 0.0) {
                head = length - r;
                direction = -1.0f;
            } else {
                head = r;
                direction = 1.0f;
            }
        }
        break;
    default: break;
    }
}

float Sequence_HeadStep(const CSequence* sequence, float speedScale, float direction, double gameSpeed)
{
    float speed = sequence->playbackSpeed;
    // A playbackSpeed of 30 at 60 game frames per second gives 0.5 per update; with speedScale 2
    // and direction -1 the step is -1.
    if (sequence->playbackSpeedType == 0) speed = float(double(speed) / gameSpeed);
    return speedScale * direction * speed;
}

namespace {
void BuildRootTransform(const CSequence* sequence, const CLayerSequenceElement* e, Matrix4x4* out)
{
    Matrix_Identity(out);
    const float lx = e->layer ? e->layer->xoffset : 0.0f;
    const float ly = e->layer ? e->layer->yoffset : 0.0f;
    // With every value at its default the product below would be the identity already written to
    // out, so the multiplications are skipped.
    if (sequence->xorigin == 0.0f && sequence->yorigin == 0.0f && e->x == 0.0f && e->y == 0.0f &&
        e->image_angle == 0.0f && e->image_xscale == 1.0f && e->image_yscale == 1.0f && lx == 0.0f && ly == 0.0f)
        return;
    Matrix4x4 origin, scale, rotation, place, a, b;
    Matrix_Identity(&origin);
    origin.m[12] = -sequence->xorigin;
    origin.m[13] = -sequence->yorigin;
    Matrix_Identity(&scale);
    scale.m[0] = e->image_xscale;
    scale.m[5] = e->image_yscale;
    Matrix_BuildRotationZ(&rotation, e->image_angle);
    Matrix_Identity(&place);
    place.m[12] = e->x + lx;
    place.m[13] = e->y + ly;
    // The order matters: the origin moves to zero first, so scaling and rotation work around it,
    // and the placement comes last, unscaled. With origin 16, scale 2, no rotation and x 100, a
    // point at 20 goes to 4, then 8, then 108.
    Matrix_Multiply(&a, &origin, &scale);
    Matrix_Multiply(&b, &a, &rotation);
    Matrix_Multiply(out, &b, &place);
}
} // namespace

void SequenceManager::UpdateInstance(CLayerSequenceElement* element, bool drawPass)
{
    if (!element) return;
    CSequenceInstance* instance = GetInstanceFromID(element->instanceIndex);
    if (!instance) return;
    // A change on the element forces an update even in the drawing pass or for a finished
    // instance. Without one, only the step updates, and a paused instance is let through once so
    // that its track objects get made.
    const bool update = element->changedMask != 0 ||
                        (!drawPass && !instance->finished && (!instance->paused || !instance->started));
    if (!update) return;
    const double gameSpeed = g_runServices.gameSpeed ? g_runServices.gameSpeed() : 60.0;
    instance->wrapped = false;
    const int32_t self = instance->index;
    if (!instance->started) {
        if (CSequence* sequence = GetSequenceFromID(instance->sequenceIndex)) {
            // The emitter pass walks the same tracks after the create events have run.
            const GCRootScope holdSequence(sequence);
            // Pushed before both passes, so cached paths begin with this sequence and a nested key
            // that names it again is recognised as a cycle.
            SequencePathScope scope(sequence);
            instance->CreateTrackInstances(sequence->firstTrack, -1, -1, element->layer ? element->layer->id : -1);
            if (GetInstanceFromID(self) == instance) instance->CreateTrackEmitters(sequence->firstTrack);
        }
        // Create events may have destroyed the element and its instance.
        if (GetInstanceFromID(self) != instance) return;
        instance->started = true;
    }
    CSequence* sequence = GetSequenceFromID(instance->sequenceIndex);
    if (!sequence) return;
    SequencePathScope scope(sequence);
    // Stored before the step, so the evaluation gets both ends of the move. When the head is not
    // advanced, both start out equal.
    instance->previousHeadPosition = instance->headPosition;
    if (!drawPass && !instance->paused && !instance->finished)
        instance->headPosition += Sequence_HeadStep(sequence, instance->speedScale, instance->headDirection, gameSpeed);
    bool finishedNow = false, wrappedNow = false;
    Sequence_WrapHeadPosition(sequence, instance->headPosition, instance->headDirection, finishedNow, wrappedNow);
    instance->wrapped = wrappedNow;
    BuildRootTransform(sequence, element, &instance->rootTransform);
    // Only the step's update of a playing instance collects what the head crossed.
    const bool collect = !drawPass && !instance->paused && !instance->finished;
    {
        // Ends the collecting also when a runtime error leaves the evaluation early.
        struct Collecting {
            explicit Collecting(bool on) { Sequence_SetCollecting(on); }
            ~Collecting() { Sequence_SetCollecting(false); }
        } collecting(collect);
        SequenceManager::EvaluateTracks(element, sequence, instance, &instance->rootNode, instance, instance->rootTransform,
                                        nullptr, sequence->firstTrack, instance->headPosition,
                                        instance->previousHeadPosition, instance->headDirection, false);
    }
    // The evaluation moves room objects only; it runs no script, so the instance is still there.
    // The keyframes the head crossed wait for the end of the sequence step (the drawing's update
    // and a paused or finished instance cross nothing).
    if (collect) {
        Sequence_CollectMessageEvents(instance, sequence, element->id, gameSpeed);
        Sequence_CollectMomentEvents(instance, sequence, element->id, gameSpeed);
    }
    if (finishedNow) {
        instance->SetInstancesInSequence(false);
        instance->StopTrackVoices(true);
    }
    // Worked out anew on each update, not latched. If a finished head is set back inside the
    // sequence and the element is marked as changed, this becomes false and the next step plays
    // on.
    instance->finished = finishedNow;
    // Cleared only after a full update; the early returns above keep the bits for the next
    // attempt.
    element->changedMask = 0;
}

void SequenceManager::Step(CRoom* room)
{
    // Comes before the room test, so events of an earlier step are dropped even when there is no
    // room.
    Sequence_ClearStepEvents();
    if (!room) return;
    // A snapshot: an update may realise or destroy elements.
    std::vector<int32_t> ids(room->sequenceElements, room->sequenceElements + room->sequenceCount);
    for (int32_t id : ids) {
        // Looked up by id each time, since an earlier update may have removed the element.
        // Elements added during the loop are not in the snapshot.
        CLayerElementBase* e = LayerManager::GetElementFromID(room, id);
        if (e && e->type == kLayerElementSequence) UpdateInstance(static_cast<CLayerSequenceElement*>(e), false);
    }
    // Every instance is updated before any script sees a message or a moment.
    Sequence_DeliverMessageEvents();
    Sequence_RunMomentEvents();
}

void SequenceManager::AddRoomSequences(CRoom* room, uint32_t listOffset)
{
    uint32_t count = 0;
    // The list is a 32-bit count followed by that many 32-bit sequence indices. The signed test
    // also rejects counts with the top bit set.
    if (!room || !DataImage_ReadU32(listOffset, &count) || int32_t(count) <= 0) return;
    // The size is computed in 64 bits so that a large count cannot wrap. This check covers every
    // read in the loop and comes before AddLayer, so a bad list leaves no empty layer behind.
    if (!DataImage_Has(listOffset + 4, uint64_t(count) * 4)) return;
    CLayer* layer = LayerManager::AddLayer(room, 0, "Sequence", 1);
    if (!layer) return;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        DataImage_ReadU32(listOffset + 4 + 4 * i, &index);
        if (!GetSequenceFromID(int32_t(index))) continue;
        CLayerSequenceElement* e = LayerManager::GetNewSequenceElement();
        e->seq_id = int32_t(index);
        // No instance exists yet; UpdateInstance returns early for this element until it has been
        // given one.
        e->instanceIndex = -1;
        e->x = e->y = 0.0f;
        LayerManager::AddNewElement(room, layer, e, false);
    }
}
