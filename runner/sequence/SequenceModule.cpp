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
#include "runner/sequence/SequenceEvents.h"
#include "runner/sequence/SequenceAudio.h"
#include "runner/sequence/SequenceSprite.h"
#include "runner/instance/Instance.h"
#include "runner/sprite/Sprite.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_SequenceDraw.h"
#include "runner/sequence/TrackEvalNode.h"
#include <vector>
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
    // The create method may already reach the instance through its element.
    const int32_t index = instance->index;
    element->instanceIndex = index;
    SequenceManager::PerformInstanceEvent(instance, 0, 0);
    return index;
}

// The drawing's view of an instance's evaluated nodes: the same tree, one draw node per evaluation
// node (both pair a node with every enabled track that is not a parameter track), rebuilt for each
// element drawn. The pool is reused from draw to draw.
std::vector<SequenceDrawNode> s_drawNodes;

size_t CountNodes(const TrackEvalNode* n)
{
    size_t count = 0;
    for (; n; n = n->next) count += 1 + CountNodes(n->firstChild);
    return count;
}

SequenceDrawNode* BuildDrawNodes(const TrackEvalNode* n, size_t& at)
{
    SequenceDrawNode* first = nullptr;
    SequenceDrawNode* last = nullptr;
    for (; n; n = n->next) {
        SequenceDrawNode* d = &s_drawNodes[at++];
        *d = SequenceDrawNode{};
        // A node not evaluated yet has an all-zero matrix: it stays at the identity.
        bool evaluated = false;
        for (float v : n->matrix.m) evaluated |= v != 0.0f;
        if (evaluated) d->matrix = n->matrix;
        for (int c = 0; c < 4; ++c) {
            d->multiply[c] = n->colormultiply[c];
            d->add[c] = n->coloradd[c];
        }
        const uint64_t set = n->setMask;
        if (set & SequenceParamBit(PARAM_IMAGE_INDEX)) {
            d->flags |= kSeqNodeImageIndexSet;
            d->imageIndex = n->imageindex;
        }
        if (set & SequenceParamBit(PARAM_IMAGE_SPEED)) {
            d->flags |= kSeqNodeImageSpeedSet;
            d->imageSpeed = n->imagespeed;
        }
        if (set & SequenceParamBit(PARAM_FRAME_SIZE)) {
            d->flags |= kSeqNodeFrameSizeSet;
            d->frameSizeX = n->frameSizeX;
            d->frameSizeY = n->frameSizeY;
        }
        if (set & SequenceParamBit(PARAM_CHARACTER_SPACING)) {
            d->flags |= kSeqNodeCharSpacingSet;
            d->charSpacing = n->characterSpacing;
        }
        if (set & SequenceParamBit(PARAM_LINE_SPACING)) {
            d->flags |= kSeqNodeLineSpacingSet;
            d->lineSpacing = n->lineSpacing;
        }
        if (set & SequenceParamBit(PARAM_PARAGRAPH_SPACING)) {
            d->flags |= kSeqNodeParagraphSpacingSet;
            d->paragraphSpacing = n->paragraphSpacing;
        }
        if (n->track && n->track->type == TRACK_TYPE_PARTICLE) d->particleSystem = n->particleSystemID;
        d->firstChild = BuildDrawNodes(n->firstChild, at);
        if (last) last->next = d;
        else first = d;
        last = d;
    }
    return first;
}

// The evaluated tree of an element's instance, or null (the drawing then uses neutral nodes).
SequenceDrawNode* ElementDrawNodes(CLayerSequenceElement* element)
{
    CSequenceInstance* instance = SequenceManager::GetInstanceFromID(element->instanceIndex);
    const TrackEvalNode* root = instance ? instance->rootNode : nullptr;
    if (!root) return nullptr;
    s_drawNodes.resize(CountNodes(root));
    size_t at = 0;
    return BuildDrawNodes(root, at);
}

// Shutdown: the sequence state, then the animation curves.
void AnimCurve_FreeAll()
{
    SequenceManager::FreeAll();
    AnimCurveManager::FreeAll();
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
    Sequence_ResetEvents();
    Sequence_InstallAudioParamTables();
    g_GCServices.makePlainStruct = [](KZObjectBase* object) { Struct_MakePlain(object); };
    // Sequences go first: they hold the curves their keys name.
    Sequence_RunServices().gameSpeed = [] { return g_FrameTimer.GetFPS(); };
    g_LayerServices.sequenceCreate = CreateElementInstance;
    g_LayerServices.sequenceNodes = ElementDrawNodes;
    g_LayerServices.sequenceFree = [](int32_t index) {
        CSequenceInstance* instance = SequenceManager::GetInstanceFromID(index);
        SequenceManager::PerformInstanceEvent(instance, 12, 0);
        // The clean-up method may have freed it already (its slot may hold another by now).
        if (SequenceManager::GetInstanceFromID(index) == instance) SequenceManager::DestroyInstance(instance);
    };
    g_LayerServices.sequenceEvent = [](int32_t index, int32_t type, int32_t subtype) {
        SequenceManager::PerformInstanceEvent(SequenceManager::GetInstanceFromID(index), type, subtype);
    };
    g_RoomServices.sequencesLoad = SequenceManager::AddRoomSequences;
    // A sprite's own sequence.
    Sprite_SetSequenceReader(Sequence_ReadSpriteSequence);
    g_InstanceServices.spriteFirstKeyframe = Sequence_SpriteFirstKeyframe;
    g_InstanceServices.spriteSequencePosition = Sequence_SetInstanceSequencePosition;
    Run_ModuleHooks().animCurvesFree = AnimCurve_FreeAll;
}
