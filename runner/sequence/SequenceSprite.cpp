// A sprite's own sequence: read with the sprite's record, it drives the image of every instance
// that shows the sprite through its frames track (the first track, of type sprite frames).
#include "runner/sequence/SequenceSprite.h"
#include "runner/instance/Instance.h"
#include "runner/run/EventPasses.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceEvents.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceKeys.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include <cmath>

namespace {
CSequence* SpriteSequence(int32_t sprite)
{
    const CSprite* s = Sprite_Exists(sprite) ? Sprite_GetByIndex(sprite) : nullptr;
    return s ? s->sequence : nullptr;
}
} // namespace

CSequenceBaseTrack* Sequence_SpriteFramesTrack(const CSequence* sequence)
{
    CSequenceBaseTrack* t = sequence ? sequence->firstTrack : nullptr;
    return t && t->type == TRACK_TYPE_SPRITE_FRAMES ? t : nullptr;
}

bool Sequence_SpriteFirstKeyframe(int32_t sprite, float* start)
{
    CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(SpriteSequence(sprite));
    IKeyframeStore* store = frames ? frames->GetEffectiveKeyframeStore() : nullptr;
    if (!store || store->count == 0 || !start) return false;
    *start = store->items[0]->frame;
    return true;
}

CSequence* Sequence_ReadSpriteSequence(uint32_t offset)
{
    auto* sequence = new CSequence();
    // A record that does not check leaves the sprite without a sequence; the collector takes the
    // empty object.
    return Sequence_ReadRecord(sequence, offset) ? sequence : nullptr;
}

void Sequence_SetInstanceSequencePosition(CInstance* inst, float position, bool setByGame)
{
    const float from = inst->sequencePosition;
    const float moveDirection = position < from ? -1.0f : 1.0f; // before the loop rule wraps it
    inst->previousSequencePosition = inst->sequencePosition;
    CSequence* sequence = SpriteSequence(inst->sprite_index);
    bool finished = false;
    if (sequence) {
        float direction = position < inst->previousSequencePosition ? -1.0f : 1.0f;
        bool wrapped = false;
        Sequence_WrapHeadPosition(sequence, position, direction, finished, wrapped);
    }
    inst->sequencePosition = position;
    if (CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(sequence)) {
        const float frame = frames->GetSpriteFrameAt(position);
        if (frame >= 0.0f) inst->image_index = frame;
    }
    // The sequence's broadcast messages between the old and the new position, for an instance that
    // is a layer element of the room (the animation's own moves only).
    if (!setByGame && sequence && sequence->playbackSpeed != 0.0f && sequence->messageEventKeyframes &&
        sequence->messageEventKeyframes->count > 0 && g_RunRoom) {
        if (CLayerInstanceElement** element = g_RunRoom->layers.instanceMap.Find(inst->id)) {
            const double fps = Sequence_RunServices().gameSpeed ? Sequence_RunServices().gameSpeed() : 60.0;
            Sequence_CollectSpriteMessageEvents(sequence, (*element)->id, fps, inst->sequenceSpeedScale,
                                                moveDirection, from, position);
        }
    }
    if (finished) Run_PerformEvent(inst, 7, 7);
}

bool Sequence_StepSpriteAnimation(CInstance* inst, double gameSpeed)
{
    CSequence* sequence = SpriteSequence(inst->sprite_index);
    if (!sequence) return false;
    CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(sequence);
    IKeyframeStore* store = frames ? frames->GetEffectiveKeyframeStore() : nullptr;
    if (store && store->count > 0) {
        const float shown = frames->GetSpriteFrameAt(inst->sequencePosition);
        if (std::fabs(shown - inst->image_index) > 1e-5f) {
            // The game set image_index itself: the position follows it, at the keyframe of that
            // frame (the loop's fraction times the keyframe count).
            const float count = float(store->count);
            float at = std::fmod(inst->image_index, count);
            if (at < 0.0f) at += count;
            int32_t k = int32_t(std::floor(at));
            if (float(k + 1) - at < 1e-5f) ++k;
            k = k < 0 ? 0 : k >= store->count ? store->count - 1 : k;
            inst->SetSequencePosition(store->items[k]->frame, true);
        }
    }
    double speed = double(sequence->playbackSpeed);
    if (sequence->playbackSpeedType == 0) speed = gameSpeed != 0.0 ? speed / gameSpeed : 0.0;
    inst->SetSequencePosition(
        inst->sequencePosition + float(double(inst->image_speed) * inst->sequenceSpeedScale * speed), false);
    return true;
}

bool Sequence_StepLayerSpriteElement(CLayerSpriteElement* e, float fps)
{
    const CSprite* sprite = e && Sprite_Exists(e->sprite_index) ? Sprite_GetByIndex(e->sprite_index) : nullptr;
    CSequence* sequence = sprite ? sprite->sequence : nullptr;
    if (!sequence) return false;
    const float per = sprite->speedType != 0 ? 1.0f : fps;
    if (per == 0.0f) return true;  // per second without a game speed: the head stays
    const float from = e->framePos;
    float head = from + sprite->speed / per * e->frameDir * e->image_speed;
    const float moved = head < from ? -1.0f : 1.0f;  // before the loop rule wraps it
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(sequence, head, e->frameDir, finished, wrapped);
    e->framePos = head;
    if (CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(sequence)) {
        IKeyframeStore* store = frames->GetEffectiveKeyframeStore();
        if (store && store->count > 0) {
            const int32_t k = store->FindKeyframeAt(head, sequence->length);
            const auto* key = k >= 0 ? static_cast<const CSpriteFramesTrackKey*>(store->items[k]->FirstChannelEntry())
                                     : nullptr;
            e->image_index = key ? float(key->imageIndex) : -1.0f;
        }
    }
    if (head != from && sequence->messageEventKeyframes && sequence->messageEventKeyframes->count > 0)
        Sequence_CollectSpriteMessageEvents(sequence, e->id, fps, 1.0f, moved, from, head);
    if (head != from && sequence->momentKeyframes && sequence->momentKeyframes->count > 0)
        Sequence_CollectSpriteMomentEvents(sequence, fps, 1.0f, moved, from, head);
    return true;
}
