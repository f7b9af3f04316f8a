// Sequence element built-ins: place sequence assets on layers as sequence elements (kind 8), move,
// scale and turn them (marking what changed for the sequence step), and control the playback of the
// sequence instance a realised element owns. An element of a room that is not running has no
// instance yet: its playback built-ins do nothing while its placement built-ins work.
#include "runner/layer/Layer_ElementArgs.h"
#include "runner/layer/Layer_ElementFunctions.h"
#include "runner/run/Console.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceInstance.h"

using namespace layer_args;

namespace {

// Passed to KZGRef with the table's capacity when a sequence argument is neither a string nor an
// object.
constexpr int64_t kRefTagSequence = 0x1000009;

// Looks in the target room and asks for the sequence kind. The callers take null as "no such
// element", so the lookup itself reports nothing.
CLayerSequenceElement* SequenceElementOf(int32_t id)
{
    return ElementOfKind<CLayerSequenceElement>(LayerManager::GetTargetRoom(), id, kLayerElementSequence);
}

// The live instance of a sequence element (null when unrealised or gone).
CSequenceInstance* InstanceOf(const CLayerSequenceElement* e)
{
    // A null element is accepted, so the result of SequenceElementOf can be passed straight in.
    // The sign test comes before the lookup because a negative index marks an element that has no
    // instance yet.
    return e && e->instanceIndex >= 0 ? SequenceManager::GetInstanceFromID(e->instanceIndex) : nullptr;
}

// The instance behind the first argument, after the count check; the result preset first.
CSequenceInstance* PlaybackTarget(const char* name, RValue& result, int32_t argc, RValue* args, int32_t want,
                                  double preset, CLayerSequenceElement** element = nullptr)
{
    // Written before the count check, so each early exit leaves a defined result. The getters
    // replace it only once an instance is found: layer_sequence_get_headdir answers 1 for an
    // unrealised element, where layer_sequence_get_headpos answers -1.
    SetReal(result, preset);
    if (!Count(name, argc, want)) return nullptr;
    int32_t id = KZGI32(args, 0);
    CLayerSequenceElement* e = SequenceElementOf(id);
    // Filled in even when there is no instance. After a failed count it is not written at all, so
    // a caller has to start its pointer at null. A non-null return implies a non-null element.
    if (element) *element = e;
    return InstanceOf(e);
}

// A sequence argument: a name (exact), a sequence asset struct, or an index or reference checked
// against the table's size. -1 when none results.
int32_t Sequence_GetFromValue(RValue* args, int index)
{
    const RValue* v = &args[index];
    switch (RValue_Kind(v)) {
    case VALUE_STRING: return Sequence_FindIndexByName(RValue_StringOrNull(v));
    case VALUE_OBJECT: {
        KZObjectBase* o = v->obj;
        // The kind is tested before the cast below, so index is read only from an object marked as
        // a sequence. The second test then refuses a sequence struct the manager does not hold.
        if (!o || o->objectKind != OBJECT_KIND_SEQUENCE || !SequenceManager::ContainsSequence(o)) return -1;
        return static_cast<CSequence*>(o)->index;
    }
    default: {
        // The capacity bounds the slots of the table, not the filled ones. A number inside the
        // range can therefore still name an empty slot, which Sequence_Exists turns into -1.
        int32_t i = KZGRef(args, index, kRefTagSequence, SequenceManager::Capacity());
        return Sequence_Exists(i) ? i : -1;
    }
    }
}

// Releases what the result holds before the object goes in. Both callers arrive with the -1 preset
// stored, so a script gets either the struct or -1.
void SetObject(RValue& result, KZObjectBase* object)
{
    RValue_Free(&result);
    RValue_InitObject(&result, object);
}

}  // namespace

ELEMENT_BUILTIN(F_LayerSequenceCreate)
{
    // Stays the answer on each failure path: a wrong count, no such layer or no such sequence.
    SetReal(result, -1);
    if (!Count("layer_sequence_create", argc, 4)) return;
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer) {
        VM_Error("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // Index 0 is a valid sequence, so only a negative value counts as not found.
    int32_t sequence = Sequence_GetFromValue(args, 3);
    if (sequence < 0) {
        VM_Error("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    // The arguments are read before the element is taken: a reading error then leaves nothing behind.
    const float x = (float)KZGR(args, 1), y = (float)KZGR(args, 2);
    // The position and the asset index are filled in before AddElement hands the element to the
    // layer, and the id it returns goes to the script. The instance index is not set here.
    CLayerSequenceElement* e = LayerManager::GetNewSequenceElement();
    e->x = x;
    e->y = y;
    e->seq_id = sequence;
    SetReal(result, AddElement(room, layer, e));
}

// The destroy event runs while the element still holds its instance; removing the element then runs
// the clean-up event and frees the instance.
ELEMENT_BUILTIN(F_LayerSequenceDestroy)
{
    // Nothing below changes the result, so a script reads -1 after a successful destroy too.
    SetReal(result, -1);
    if (!Count("layer_sequence_destroy", argc, 1)) return;
    int32_t id = KZGI32(args, 0);
    CRoom* room = LayerManager::GetTargetRoom();
    // Tested here because the room itself is passed on to RemoveElement below.
    if (!room) return;
    CLayerSequenceElement* e = ElementOfKind<CLayerSequenceElement>(room, id, kLayerElementSequence);
    // The event needs both a live instance and an installed service. InstanceOf returns null for a
    // null element, so e is dereferenced only when it was found.
    if (InstanceOf(e) && g_LayerServices.sequenceEvent) g_LayerServices.sequenceEvent(e->instanceIndex, 1, 0);
    LayerManager::RemoveElement(room, id, true, false);
}

ELEMENT_BUILTIN(F_LayerSequenceExists)
{
    // A wrong count, an unknown layer and an undefined id all read as "does not exist" and raise
    // no further error here.
    SetReal(result, 0);
    if (!Count("layer_sequence_exists", argc, 2)) return;
    CLayer* layer = LayerArg(LayerManager::GetTargetRoom(), args, 0);
    // The undefined test has to come before KZGI32 reads the argument as a number. An undefined id
    // then simply answers 0.
    if (!layer || RValue_Kind(&args[1]) == VALUE_UNDEFINED) return;
    SetReal(result, LayerHolds(layer, KZGI32(args, 1), kLayerElementSequence) ? 1 : 0);
}

ELEMENT_BUILTIN(F_LayerSequenceGetInstance)
{
    // The script receives the instance struct itself, or the number -1 when the element is missing
    // or unrealised.
    if (CSequenceInstance* inst = PlaybackTarget("layer_sequence_get_instance", result, argc, args, 1, -1))
        SetObject(result, inst);
}

ELEMENT_BUILTIN(F_LayerSequenceGetSequence)
{
    // The sequence is found through the instance and not through the element's seq_id. An
    // unrealised element therefore answers -1 although it already has an asset assigned.
    if (CSequenceInstance* inst = PlaybackTarget("layer_sequence_get_sequence", result, argc, args, 1, -1))
        if (CSequence* seq = SequenceManager::GetSequenceFromID(inst->sequenceIndex)) SetObject(result, seq);
}

// Stores the value on the element and marks the change. The bit is or-ed in, so several changes
// made before the mask is read add up. The result is -1 on success as well, and an unknown element
// only prints a debug message. The last argument is read only after the element is found.
#define SEQ_PLACEMENT(fn, name, field, bit)                                    \
    ELEMENT_BUILTIN(fn)                                                        \
    {                                                                          \
        SetReal(result, -1);                                                   \
        if (!Count(name, argc, 2)) return;                                     \
        int32_t id = KZGI32(args, 0);                                          \
        CLayerSequenceElement* e = SequenceElementOf(id);                      \
        if (!e) {                                                              \
            KZ_DEBUG_PRINTF("%s() - invalid sequence element specified", name); \
            return;                                                            \
        }                                                                      \
        e->field = KZGF(args, 1);                                              \
        e->changedMask |= bit;                                                 \
    }

// Position and scale are marked per pair: changing x sets the same bit as changing y. The mask
// alone does not tell which axis moved, so a reader has to take both fields.
SEQ_PLACEMENT(F_LayerSequenceX, "layer_sequence_x", x, kSeqElementPositionChanged)
SEQ_PLACEMENT(F_LayerSequenceY, "layer_sequence_y", y, kSeqElementPositionChanged)
SEQ_PLACEMENT(F_LayerSequenceXScale, "layer_sequence_xscale", image_xscale, kSeqElementScaleChanged)
SEQ_PLACEMENT(F_LayerSequenceYScale, "layer_sequence_yscale", image_yscale, kSeqElementScaleChanged)
SEQ_PLACEMENT(F_LayerSequenceAngle, "layer_sequence_angle", image_angle, kSeqElementAngleChanged)

#define SEQ_PLACEMENT_GETTER(fn, name, field)                            \
    ELEMENT_BUILTIN(fn)                                                  \
    {                                                                    \
        SetReal(result, -1);                                             \
        if (!Count(name, argc, 1)) return;                               \
        int32_t id = KZGI32(args, 0);                                    \
        if (CLayerSequenceElement* e = SequenceElementOf(id)) SetReal(result, e->field); \
    }

SEQ_PLACEMENT_GETTER(F_LayerSequenceGetX, "layer_sequence_get_x", x)
SEQ_PLACEMENT_GETTER(F_LayerSequenceGetY, "layer_sequence_get_y", y)
SEQ_PLACEMENT_GETTER(F_LayerSequenceGetXScale, "layer_sequence_get_xscale", image_xscale)
SEQ_PLACEMENT_GETTER(F_LayerSequenceGetYScale, "layer_sequence_get_yscale", image_yscale)
SEQ_PLACEMENT_GETTER(F_LayerSequenceGetAngle, "layer_sequence_get_angle", image_angle)

// Kept inside 0 .. length (NaN is 0); a head already there since the last step changes nothing, so
// the step is not asked to jump.
ELEMENT_BUILTIN(F_LayerSequenceHeadPos)
{
    // Needed besides the instance because the change mark at the end belongs to the element.
    CLayerSequenceElement* e = nullptr;
    CSequenceInstance* inst = PlaybackTarget("layer_sequence_headpos", result, argc, args, 2, -1, &e);
    if (!inst) return;
    CSequence* seq = SequenceManager::GetSequenceFromID(inst->sequenceIndex);
    float p = KZGF(args, 1);
    // Written as a negated comparison so that NaN, which fails every ordering test, lands on 0
    // together with negative values. A plain "p <= 0" would let NaN through.
    if (!(p > 0)) p = 0;
    // With a length of 60, 75 becomes 60 and 59.5 stays. The length itself is a permitted head. If
    // the sequence cannot be found, only the lower bound is applied.
    if (seq && !(p < seq->length)) p = seq->length;
    // Both heads are compared because playback can have reached p by itself. With the head at 10
    // and the previous head at 9, a request for 10 still has to set the previous head and mark the
    // element.
    if (inst->headPosition == p && inst->previousHeadPosition == p) return;
    inst->headPosition = p;
    // Both heads get the same value, so no span from the old position to the new one is left
    // between them.
    inst->previousHeadPosition = p;
    e->changedMask |= kSeqElementHeadChanged;
}

ELEMENT_BUILTIN(F_LayerSequenceHeadDir)
{
    CSequenceInstance* inst = PlaybackTarget("layer_sequence_headdir", result, argc, args, 2, -1);
    if (!inst) return;
    // Only the sign counts: 0.25 gives 1 and -3 gives -1. Zero and NaN match neither test and
    // leave the direction as it was. The rate is kept apart, in speedScale.
    float d = KZGF(args, 1);
    if (d > 0) inst->headDirection = 1;
    else if (d < 0) inst->headDirection = -1;
}

ELEMENT_BUILTIN(F_LayerSequenceSpeedScale)
{
    // Stored as given, without a clamp or a sign test.
    if (CSequenceInstance* inst = PlaybackTarget("layer_sequence_speedscale", result, argc, args, 2, -1))
        inst->speedScale = KZGF(args, 1);
}

ELEMENT_BUILTIN(F_LayerSequencePause)
{
    if (CSequenceInstance* inst = PlaybackTarget("layer_sequence_pause", result, argc, args, 1, -1)) inst->Pause();
}

// Resumes; a finished instance is rewound to the end it plays away from.
ELEMENT_BUILTIN(F_LayerSequencePlay)
{
    CSequenceInstance* inst = PlaybackTarget("layer_sequence_play", result, argc, args, 1, -1);
    if (!inst) return;
    // Done before the finished test, so a paused instance that has not finished goes on from its
    // present head. Only a finished one is moved below.
    inst->Resume();
    if (!inst->finished) return;
    // Playing forwards restarts at 0. Playing backwards restarts one frame before the length, so a
    // length of 60 gives 59. If the sequence cannot be found in the backward case, the heads stay
    // where they are.
    if (inst->headDirection < 0) {
        if (CSequence* seq = SequenceManager::GetSequenceFromID(inst->sequenceIndex)) {
            inst->headPosition = seq->length - 1;
            inst->previousHeadPosition = seq->length - 1;
        }
    } else {
        inst->headPosition = 0;
        inst->previousHeadPosition = 0;
    }
    // Cleared in both directions. Left set, it would make the next play call rewind an instance
    // that is already running.
    inst->finished = false;
}

// The expression is pasted in where the instance is in scope, so it must use the name inst. The
// preset answers for a wrong count and for a missing instance alike.
#define SEQ_PLAYBACK_GETTER(fn, name, preset, expr)                                             \
    ELEMENT_BUILTIN(fn)                                                                         \
    {                                                                                           \
        if (CSequenceInstance* inst = PlaybackTarget(name, result, argc, args, 1, preset)) SetReal(result, expr); \
    }

// The two yes-or-no getters have three answers: 1, 0, and -1 when there is no instance to ask.
SEQ_PLAYBACK_GETTER(F_LayerSequenceGetHeadPos, "layer_sequence_get_headpos", -1, inst->headPosition)
SEQ_PLAYBACK_GETTER(F_LayerSequenceGetHeadDir, "layer_sequence_get_headdir", 1, inst->headDirection)
SEQ_PLAYBACK_GETTER(F_LayerSequenceGetSpeedScale, "layer_sequence_get_speedscale", -1, inst->speedScale)
SEQ_PLAYBACK_GETTER(F_LayerSequenceIsPaused, "layer_sequence_is_paused", -1, inst->paused ? 1 : 0)
SEQ_PLAYBACK_GETTER(F_LayerSequenceIsFinished, "layer_sequence_is_finished", -1, inst->finished ? 1 : 0)

ELEMENT_BUILTIN(F_LayerSequenceGetLength)
{
    // The length belongs to the asset the instance plays, so -1 remains when either the instance
    // or its sequence cannot be found.
    CSequenceInstance* inst = PlaybackTarget("layer_sequence_get_length", result, argc, args, 1, -1);
    if (!inst) return;
    if (CSequence* seq = SequenceManager::GetSequenceFromID(inst->sequenceIndex)) SetReal(result, seq->length);
}
