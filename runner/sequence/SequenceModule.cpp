#include "runner/sequence/SequenceModule.h"
#include "runner/gc/GC.h"
#include "runner/run/RunModules.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sequence/SequenceMaps.h"
#include "runner/sequence/SequenceProperties.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceSprite.h"
#include "runner/instance/Instance.h"
#include "runner/sprite/Sprite.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/run/FrameTimer.h"
#include "runner/gc/WriteBarrier.h"

namespace {
// Realising a sequence element: an instance of the element's sequence at its head position.
int32_t CreateElementInstance(CLayerSequenceElement* element)
{
    CSequenceInstance* instance = SequenceManager::CreateInstance();
    if (!instance) return -1;
    instance->sequenceIndex = element->seq_id;
    instance->headPosition = element->head_position;
    if (CSequence* sequence = SequenceManager::GetSequenceFromID(element->seq_id)) {
        GC_WriteBarrier(instance, sequence);
        instance->speedScale = element->image_speed;
    }
    return instance->index;
}
} // namespace

void Sequence_Init()
{
    SequenceProperties_Reset();
    Struct_ResetPlainPrototype();
    AnimCurveManager::Reset();
    SequenceManager::Reset();
    Sequence_ResetTracks();
    SequencePathStack::Reset();
    g_GCServices.makePlainStruct = [](KZObjectBase* object) { Struct_MakePlain(object); };
    // Sequences go first: they hold the curves their keys name.
    Sequence_RunServices().gameSpeed = [] { return g_FrameTimer.GetFPS(); };
    g_LayerServices.sequenceCreate = CreateElementInstance;
    g_LayerServices.sequenceFree = [](int32_t index) {
        SequenceManager::DestroyInstance(SequenceManager::GetInstanceFromID(index));
    };
    g_RoomServices.sequencesLoad = SequenceManager::AddRoomSequences;
    // A sprite's own sequence.
    Sprite_SetSequenceReader(Sequence_ReadSpriteSequence);
    g_InstanceServices.spriteFirstKeyframe = Sequence_SpriteFirstKeyframe;
    g_InstanceServices.spriteSequencePosition = Sequence_SetInstanceSequencePosition;
    Run_ModuleHooks().animCurvesFree = [] {
        SequenceManager::FreeAll();
        AnimCurveManager::FreeAll();
    };
}
