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
#include "runner/sequence/SequenceInstance.h"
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
