// The evaluation work of graphic, instance, sequence, particle and text tracks.
#include "runner/gc/WriteBarrier.h"
#include "runner/value/RealCast.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleAsset.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include <cmath>

namespace {
// The first key of a keyframe of the expected class, or null.
template <class K> K* KeyOf(const KeyframeBase* keyframe)
{
    // The class tag is compared before the cast, so a keyframe holding another kind of key yields
    // null instead of a mistyped pointer. A null keyframe is accepted too, which lets callers pass
    // a lookup result straight in.
    CTrackKeyBase* key = keyframe ? keyframe->FirstChannelEntry() : nullptr;
    return key && key->keyClass == K::kClass ? static_cast<K*>(key) : nullptr;
}

IKeyframeStore* StoreOf(CSequenceBaseTrack* track, SequenceKeyClass keyClass)
{
    // Callers treat a null track, a track without a store and a store of another key class alike:
    // there is nothing to evaluate.
    IKeyframeStore* store = track ? track->GetEffectiveKeyframeStore() : nullptr;
    return store && store->keyClass == keyClass ? store : nullptr;
}

double GameSpeed()
{
    auto fn = Sequence_RunServices().gameSpeed;
    // Without a game speed service the rate falls back to 60 frames per second.
    return fn ? fn() : 60.0;
}

// The positive remainder of a by period (period > 0).
float Wrap(float a, float period)
{
    float r = std::fmod(a, period);
    if (r < 0.0f) r += period;
    // Adding the period to a tiny negative remainder can round to the period itself, so that case
    // becomes 0 and the result stays below period.
    return r >= period ? 0.0f : r;
}
} // namespace

// Yields how many frames of the sprite's sequence pass for one frame of the sequence showing it;
// callers multiply a frame offset by it.
float Sequence_SpriteSequenceRate(const CSequence* spriteSequence, const CSequence* shown, double gameSpeed)
{
    // A missing sequence or a shown speed of 0 gives the neutral rate 1, which also keeps the
    // divisions below from dividing by zero.
    if (!spriteSequence || !shown || shown->playbackSpeed == 0.0f) return 1.0f;
    // Speed type 0 counts per second and needs no game speed: 30 shown by a sequence at 60 gives
    // 0.5.
    if (spriteSequence->playbackSpeedType == 0) return spriteSequence->playbackSpeed / shown->playbackSpeed;
    // Any other type counts per game frame, so the game speed turns it into a per second rate
    // first: 1 at game speed 60, shown at 30, gives 1 * (60 / 30) = 2.
    return float(double(spriteSequence->playbackSpeed) * (gameSpeed / double(shown->playbackSpeed)));
}

// Maps an unbounded position into the sequence by its loop mode. The direction may be null, and
// only a ping-pong fold writes it, so callers must set a starting value.
float Sequence_FoldPosition(const CSequence* sequence, float p, float* direction)
{
    const float length = sequence->length;
    switch (sequence->loopmode) {
    // Playing once clamps and includes the end, so a finished head rests exactly on length.
    case SEQUENCE_PLAY_ONCE: return p < 0.0f ? 0.0f : p > length ? length : p;
    case SEQUENCE_LOOP:
        // The end is excluded when looping: with length 60, 60 becomes 0, 65 becomes 5 and -5
        // becomes 55. A length of 0 gives 0 rather than a remainder by zero.
        if (p < 0.0f || p >= length) return length > 0.0f ? Wrap(p, length) : 0.0f;
        return p;
    case SEQUENCE_PING_PONG: {
        // A position already in range returns early and leaves the caller's direction as it was.
        if (!(p < 0.0f || p >= length)) return p;
        // No fold exists for a length of 0 or less: an infinite quotient must not reach an integer.
        if (!(length > 0.0f) || !std::isfinite(p)) return 0.0f;
        // Positions before the start reflect off it, so -10 continues as 10.
        p = std::fabs(p);
        const float r = Wrap(p, length);
        // The number of whole lengths passed decides the leg. With length 60, 70 has remainder 10
        // and 1 fold, so it is 50 going backward; 130 has remainder 10 and 2 folds, so it is 10
        // going forward.
        const double folds = std::trunc(double(p) / double(length));
        const bool odd = std::fmod(folds, 2.0) != 0.0;
        if (direction) *direction = odd ? -1.0f : 1.0f;
        return odd ? length - r : r;
    }
    default: return p;
    }
}

// Splits a world matrix into position, angle and scale, the separate values an instance stores.
// The node's rotation is used only to decide which axis carries a mirror.
SequenceDecomposed Sequence_DecomposeWorld(const Matrix4x4& w, float nodeRotation)
{
    SequenceDecomposed d;
    const float m00 = w.m[0], m01 = w.m[1], m10 = w.m[4], m11 = w.m[5];
    // The factor is -180 / pi: it converts radians to degrees and flips the sign of the angle.
    d.angle = std::atan2(m01, m00) * -57.295776f;
    // Row lengths are never negative, so a mirrored axis is lost here and has to be recovered from
    // the determinant below.
    d.sx = std::sqrt(m00 * m00 + m01 * m01);
    d.sy = std::sqrt(m10 * m10 + m11 * m11);
    d.x = w.m[12];
    d.y = w.m[13];
    // A negative determinant means one axis is mirrored. If the measured angle disagrees with the
    // node's rotation, x takes the flip: a row of (-1, 0) measures -180 against a rotation of 0,
    // and becomes -360 with sx = -1. If they agree, y takes it.
    if (m11 * m00 - m10 * m01 < 0.0f) {
        if (std::fabs(d.angle - nodeRotation) > 0.0001f) {
            d.angle += -180.0f;
            d.sx = -d.sx;
        } else {
            d.sy = -d.sy;
        }
    }
    return d;
}

// ---- graphic -------------------------------------------------------------------------------------

void Sequence_EvaluateGraphicTrack(TrackEvalNode* node, CSequenceInstance*, CSequenceBaseTrack* track, float head,
                                   float sequenceLength, bool addOrigin)
{
    // Reset first, so each early return below leaves the node showing no sprite.
    node->spriteIndex = -1;
    IKeyframeStore* store = StoreOf(track, KEY_CLASS_GRAPHIC);
    if (!store) return;
    auto* key = KeyOf<CGraphicTrackKey>(store->At(store->FindKeyframeAt(head, sequenceLength)));
    if (!key || !Sprite_Exists(key->spriteIndex)) return;
    node->spriteIndex = key->spriteIndex;
    // The sprite index is set in either case; only the origin depends on the caller's request,
    // because it is added to the node's value and not assigned.
    if (!addOrigin) return;
    const CSprite* sprite = Sprite_GetByIndex(key->spriteIndex);
    if (!sprite) return;
    // Each axis is checked by itself: an origin flagged as set on the node is kept, while the
    // other axis still takes the sprite's.
    if (!(node->changedFlags & kNodeXOriginSet)) node->xorigin += float(sprite->xOrigin);
    if (!(node->changedFlags & kNodeYOriginSet)) node->yorigin += float(sprite->yOrigin);
    // The broadcast messages of the sprite's own sequence are collected with the sequence events.
}

// ---- instance ------------------------------------------------------------------------------------

namespace {
// The image index of a sprite's own sequence at a frame offset of the showing sequence.
void PoseFromSpriteSequence(CInstance* inst, const TrackEvalNode* node, const CSequence* shown)
{
    const CSprite* sprite = Sprite_Exists(inst->sprite_index) ? Sprite_GetByIndex(inst->sprite_index) : nullptr;
    const CSequence* own = sprite ? sprite->sequence : nullptr;
    // A negative frame offset leaves the instance's current image untouched.
    if (!own || node->frameOffset < 0.0f) return;
    const float rate = Sequence_SpriteSequenceRate(own, shown, GameSpeed());
    // With rate 0.5, offset 50 lands on 25, which a looping sequence of length 10 folds to 5. Only
    // the position matters here, so no direction is requested.
    const float p = Sequence_FoldPosition(own, node->frameOffset * rate, nullptr);
    CSequenceBaseTrack* frames = own->firstTrack;
    if (!frames || frames->type != TRACK_TYPE_SPRITE_FRAMES) return;
    IKeyframeStore* store = StoreOf(frames, KEY_CLASS_SPRITE_FRAMES);
    if (!store) return;
    auto* key = KeyOf<CSpriteFramesTrackKey>(store->At(store->FindKeyframeAt(p, own->length)));
    inst->image_index = key ? float(key->imageIndex) : -1.0f;
}
} // namespace

// Places the instances a track's keyframes own: the ones under the active keyframe are shown and
// posed, the others hidden. Properties that neither the track nor the element drives are not
// written, so values the game gave them survive.
void Sequence_EvaluateInstanceTrack(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalNode* node, const Matrix4x4& world, CSequenceBaseTrack* track, float head)
{
    node->instanceID = -4;
    IKeyframeStore* store = StoreOf(track, KEY_CLASS_INSTANCE);
    if (!store || !instance) return;
    const SequenceDecomposed d = Sequence_DecomposeWorld(world, node->rotation);
    // When no keyframe covers the head this index is negative, matches no i below, and every
    // instance found is hidden.
    const int32_t active = store->FindKeyframeAt(head, sequence->length);
    const uint64_t elementBits = element ? element->changedMask : 0;
    const bool layerOffset = element && element->layer && (element->layer->xoffset != 0.0f || element->layer->yoffset != 0.0f);
    const uint32_t blend = element ? uint32_t(element->image_blend) : 0xFFFFFFFFu;
    const bool white = (blend & 0xFFFFFFu) == 0xFFFFFFu;
    const float elementAlpha = element ? element->image_alpha : 1.0f;
    const uint64_t set = node->setMask;
    // All keyframes are visited, not just the active one, because instances of the inactive ones
    // must be hidden.
    for (int32_t i = 0; i < store->count; ++i) {
        KeyframeBase* keyframe = store->items[i];
        // The scopes extend the current path with the keyframe and then the key. That path is the
        // cache key, so both must be in place before the lookup, and the same key reached through
        // different nesting has its own instance.
        SequencePathScope keyframeScope(keyframe);
        keyframe->channels->ForEach([&](auto& entry) {
            SequencePathScope keyScope(entry.value);
            const int32_t slot = instance->instanceCache.Find(SequencePathStack::View());
            // Returning from the lambda skips this entry only; the remaining channels are still
            // processed.
            if (slot < 0) return;
            const int32_t id = instance->instanceCache.ValueAt(slot).instanceId;
            // The cache holds an id and not a pointer, so an instance that no longer exists is
            // simply not found.
            CInstance* inst = id >= 0 ? Instance_FindById(id) : nullptr;
            if (!inst) return;
            inst->instFlags |= kInstMadeBySequence | kInstInSequence;
            inst->sequenceInstance = instance;
            // The collector must be told of the reference just stored in the instance.
            GC_WriteBarrier(inst, instance);
            if (i != active) {
                inst->SetVisible(false);
                return;
            }
            node->instanceID = inst->id;
            inst->SetVisible(true);
            // An instance on a non-room layer is positioned every time; others only when the
            // track, the element or a layer offset moves them.
            if ((inst->instFlags & kInstNonRoomLayer) || (set & SequenceParamBit(PARAM_POSITION)) ||
                (elementBits & kSeqElementPositionChanged) || layerOffset)
                inst->SetPosition(d.x, d.y);
            if ((set & SequenceParamBit(PARAM_ROTATION)) || (elementBits & kSeqElementAngleChanged))
                inst->SetImageAngle(d.angle);
            if ((set & SequenceParamBit(PARAM_SCALE)) || (elementBits & kSeqElementScaleChanged)) {
                inst->SetImageXScale(d.sx);
                inst->SetImageYScale(d.sy);
            }
            // Colour and alpha are written together when the track sets a blend, or the element
            // has a tint or an alpha other than 1.
            if ((set & SequenceParamBit(PARAM_BLEND_MULTIPLY)) || !white || elementAlpha != 1.0f) {
                uint32_t c[3];
                for (int32_t k = 0; k < 3; ++k) {
                    float v = node->colormultiply[k];
                    if (!white) v *= float((blend >> (8 * k)) & 0xFFu) / 255.0f;
                    // The product is truncated, not rounded: 0.5 with a white element gives 127.5
                    // and is stored as 127. Channel 0 is the lowest byte, both when reading the
                    // element's blend and when packing the result.
                    c[k] = uint32_t(Real_TruncToInt32(double(v * 255.0f))) & 0xFFu;
                }
                inst->SetImageBlend(c[2] << 16 | c[1] << 8 | c[0]);
                inst->SetImageAlpha(elementAlpha * node->colormultiply[3]);
            }
            if (set & SequenceParamBit(PARAM_IMAGE_SPEED)) {
                inst->image_speed = node->imagespeed;
                // An animated speed without an explicit image index takes the image from the
                // sprite's own sequence; a set index has priority and is written last.
                if (!(set & SequenceParamBit(PARAM_IMAGE_INDEX))) PoseFromSpriteSequence(inst, node, sequence);
            }
            if (set & SequenceParamBit(PARAM_IMAGE_INDEX)) inst->image_index = node->imageindex;
        });
    }
}

// ---- sequence ------------------------------------------------------------------------------------

void Sequence_EvaluateSequenceTrack(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                    TrackEvalNode* node, const Matrix4x4& world, CSequenceBaseTrack* track, float head,
                                    float previousHead, float direction, int32_t pass, bool forced)
{
    node->sequenceID = -1;
    node->sequence = nullptr;
    IKeyframeStore* store = StoreOf(track, KEY_CLASS_SEQUENCE);
    if (!store || !sequence) return;
    int32_t first[2], last[2];
    // The range search gets the absolute speed, so the sign of a negative playback speed has to
    // move into the direction.
    const float dir = sequence->playbackSpeed < 0.0f ? -direction : direction;
    store->GetKeyframeRange(sequence->loopmode, std::fabs(sequence->playbackSpeed), sequence->length, previousHead,
                            head, dir, first, last, false, false);
    // The crossed window leaves out a key that starts exactly where the head arrived (and every key
    // while the head stands on a key's start); the key covering the head is a candidate as well.
    const int32_t covering = store->FindKeyframeAt(head, sequence->length);
    // Coverage is tested on whole frames: head 12.7 counts as frame 12, so a key at 12 with length
    // 1 still holds it.
    const float t = std::trunc(head);
    // Rounds 0 and 1 walk the two possible crossed ranges, where a negative start means empty;
    // round 2 tries the covering key alone.
    for (int32_t r = 0; r < 3; ++r) {
        int32_t from = r < 2 ? first[r] : covering, to = r < 2 ? last[r] : covering;
        if (from < 0 || from > to) continue;
        for (int32_t k = from; k <= to && k < store->count; ++k) {
            // Walked once: the covering key is skipped when a crossed range held it.
            if (r == 2 && ((first[0] >= 0 && k >= first[0] && k <= last[0]) || (first[1] >= 0 && k >= first[1] && k <= last[1])))
                continue;
            KeyframeBase* keyframe = store->items[k];
            auto* key = KeyOf<CSequenceTrackKey>(keyframe);
            CSequence* nested = key ? SequenceManager::GetSequenceFromID(key->sequence) : nullptr;
            // A sequence that shows itself (or an ancestor) is not entered again.
            if (!nested || SequencePathStack::Contains(nested)) continue;
            // These scopes must follow the Contains test above, or the nested sequence would find
            // itself on the path and never be entered.
            SequencePathScope keyframeScope(keyframe);
            SequencePathScope keyScope(key);
            SequencePathScope nestedScope(nested);
            float span = keyframe->length;
            // A stretched key lasts until the next keyframe or the end of the sequence: one at 10
            // followed by one at 40 spans 30 frames, whatever its own length.
            if (keyframe->stretch)
                span = (k + 1 < store->count ? store->items[k + 1]->frame : sequence->length) - keyframe->frame;
            // A key that was crossed but no longer covers the head is dropped here.
            if (!(keyframe->frame <= t && t < keyframe->frame + span)) continue;
            // Pass 0 only gathers the nested origin, and only when forced; the node's sequence and
            // its children are handled in the other passes.
            if (pass == 0) {
                if (forced) {
                    if (!(node->changedFlags & kNodeXOriginSet)) node->xorigin += nested->xorigin;
                    if (!(node->changedFlags & kNodeYOriginSet)) node->yorigin += nested->yorigin;
                }
                continue;
            }
            node->sequenceID = nested->index;
            node->sequence = nested;
            GC_WriteBarrier(node, nested);
            // Clamps a head into the key and makes it relative to the key's start: for a key at 10
            // spanning 30, 45 becomes 30 and 5 becomes 0.
            auto local = [&](float h) {
                return std::min(std::max(h, keyframe->frame), keyframe->frame + span) - keyframe->frame;
            };
            float localHead = local(head), localPrevious = local(previousHead);
            float rate = 1.0f;
            if (sequence->playbackSpeed != 0.0f) {
                rate = nested->playbackSpeed;
                // A nested speed of 30 inside a sequence at 60 gives rate 0.5, so 20 frames into
                // the key is frame 10 of the nested sequence.
                if (sequence->playbackSpeedType == 0) rate /= sequence->playbackSpeed;
            }
            localHead *= rate;
            localPrevious *= rate;
            float localDirection = head < previousHead ? -1.0f : 1.0f;
            // The fold may turn the direction round on a ping-pong's backward leg, so it has to
            // run before the direction is handed to the nested tracks. The previous head is passed
            // on unfolded.
            localHead = Sequence_FoldPosition(nested, localHead, &localDirection);
            // The nested tracks build their nodes under this node's child list, with this node as
            // parent, while the three path scopes are still open.
            SequenceManager::EvaluateTracks(element, nested, instance, &node->firstChild, node, world, track,
                                            nested->firstTrack, localHead, localPrevious, localDirection, forced);
        }
    }
}

// ---- particle ------------------------------------------------------------------------------------

void Sequence_EvaluateParticleTrack(CSequence* sequence, CSequenceInstance* instance, TrackEvalNode* node,
                                    const Matrix4x4& world, CSequenceBaseTrack* track, float head)
{
    node->particleSystemID = -1;
    if (!instance || !sequence) return;
    IKeyframeStore* store = StoreOf(track, KEY_CLASS_PARTICLE);
    // A null key does not return yet: the cached system of an earlier key must first be destroyed
    // below.
    CParticleTrackKey* key =
        store ? KeyOf<CParticleTrackKey>(store->At(store->FindKeyframeAt(head, sequence->length))) : nullptr;
    // Only the track joins the path, not the keyframe, so one cache entry serves all keys of the
    // track and its stored key reveals a change.
    SequencePathScope trackScope(track);
    auto& cache = instance->particleCache;
    int32_t slot = cache.Find(SequencePathStack::View());
    if (slot >= 0) {
        ParticleTrackEntry& e = cache.ValueAt(slot);
        // A system the track made may have gone without it (a room end destroys the room's
        // systems while a persistent sequence lives on), and its slot may hold another system by
        // now: the track then makes its own again and leaves that one alone.
        if (e.system != -1 && ParticleSystem_Serial(e.system) != e.serial) e.system = -1;
        // Runs after the serial check, so only a system this track made is destroyed. It also
        // covers a head that has left all keys, since the null key differs from the stored one.
        if (e.system != -1 && e.key != key) {
            ParticleSystem_Destroy(e.system);
            e.system = -1;
        }
    }
    if (!key || key->particleSystemIndex == -1) return;
    if (slot < 0) {
        cache.Insert(SequencePathStack::View(), ParticleTrackEntry());
        // The entry is looked up again because the code below works with its slot number.
        slot = cache.Find(SequencePathStack::View());
        if (slot < 0) return;
    }
    ParticleTrackEntry& e = cache.ValueAt(slot);
    if (e.system == -1) {
        e.system = ParticleSystem_InstantiateAsset(key->particleSystemIndex, -1, false, -1, nullptr);
        // The serial is kept with the id so a later evaluation can tell this system from another
        // one reusing the slot.
        e.serial = ParticleSystem_Serial(e.system);
        if (e.system != -1) {
            // The sequence draws and advances the system.
            ParticleSystem_AutomaticDraw(e.system, false);
            ParticleSystem_AutomaticUpdate(e.system, false);
        }
    }
    e.key = key;
    if (e.system == -1 || !ParticleSystem_Exists(e.system)) return;
    node->particleSystemID = e.system;
    // The matrix is set before the update at the end, so that step already runs with the current
    // placement.
    ParticleSystem_SetMatrix(e.system, world.m);
    // When the instance has wrapped, emitters draw a new delay, and those of mode 1 that are
    // enabled, alive and left with no delay burst again at once.
    if (instance->wrapped) {
        CParticleSystem* ps = ParticleSystem_Get(e.system);
        for (int32_t i = 0; ps && i < ps->emitterCount; ++i) {
            CParticleEmitter* em = ps->emitters[i];
            if (!em) continue;
            ParticleEmitter_RedrawDelay(em);
            if (em->enabled && em->exists && !em->dying && em->mode == 1 && em->delayLeft <= 0.0)
                ParticleEmitter_Burst(e.system, i, em->particleType, em->number);
        }
    }
    // Automatic updating was switched off at creation, so this call is what advances the system.
    ParticleSystem_Update(e.system);
}

// ---- text ----------------------------------------------------------------------------------------

void Sequence_EvaluateTextTrack(TrackEvalNode* node, CSequenceBaseTrack* track, float head, float sequenceLength)
{
    IKeyframeStore* store = StoreOf(track, KEY_CLASS_TEXT);
    // Without a key at the head the node's text effects stay as they were.
    if (!store || store->FindKeyframeAt(head, sequenceLength) < 0) return;
    SequenceTextEffects* fx = node->TextEffects();
    fx->effectsEnabled = false;
    const uint64_t set = node->setMask;
    auto has = [&](int32_t kind) { return (set & SequenceParamBit(kind)) != 0; };
    uint64_t textKinds = 0;
    // Builds a mask over the whole run of text parameters, so it relies on their constants being
    // consecutive from thickness to shadow colour.
    for (int32_t k = PARAM_TEXT_THICKNESS; k <= PARAM_TEXT_SHADOW_COLOUR; ++k) textKinds |= SequenceParamBit(k);
    if (!(set & textKinds)) return;
    // A parameter that is set but holds its neutral value enables nothing: thickness 0, or a white
    // core colour with alpha 1.
    if ((has(PARAM_TEXT_THICKNESS) && fx->thickness != 0.0f) ||
        (has(PARAM_TEXT_CORE_COLOUR) && ((fx->coreColour & 0xFFFFFFu) != 0xFFFFFFu || fx->coreColourAlpha != 1.0f)))
        fx->effectsEnabled = true;
    fx->glowEnabled = (has(PARAM_TEXT_GLOW_START) && fx->glowStart != 0.0f) ||
                      (has(PARAM_TEXT_GLOW_END) && fx->glowEnd != 0.0f);
    fx->outlineEnabled = has(PARAM_TEXT_OUTLINE_DIST) && fx->outlineDist != 0.0f;
    fx->dropShadowEnabled = (has(PARAM_TEXT_SHADOW_SOFTNESS) && fx->shadowSoftness != 0.0f) ||
                            (has(PARAM_TEXT_SHADOW_OFFSET) && (fx->shadowOffsetX != 0.0f || fx->shadowOffsetY != 0.0f));
    // Any single effect also needs the general switch, even when thickness and core colour are
    // neutral.
    if (fx->glowEnabled || fx->outlineEnabled || fx->dropShadowEnabled) fx->effectsEnabled = true;
}
