// Instance tracks of a playing sequence: the first update makes an instance per key, in the
// sequence and owned by the sequence instance before its pre-create event; overrides replace an
// object or hand over an existing instance; destruction destroys only the owned ones; a nested
// sequence that names itself is entered once; a linked track without keys of its own gets none; a
// create event that destroys the sequence instance ends the pass.
#include "runner/function/Function_SequenceRes.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Command_Instances.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Command_Motion.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceModule.h"
#include "runner/sequence/SequenceTracks.h"
#include "tests/instance/InstFixture.h"

namespace {
using namespace insttest;
using namespace kztools;

constexpr int32_t kA = 0, kB = 1, kC = 2;

SSeqKeyframe Frame(float at, std::vector<SSeqKey> keys)
{
    SSeqKeyframe f;
    f.position = at;
    f.length = 10;
    f.keys = std::move(keys);
    return f;
}
SSeqKey TrackKey(int32_t channel, int32_t value)
{
    SSeqKey k;
    k.channel = channel;
    k.value = value;
    return k;
}

class InstanceTrackTest : public InstTest {
protected:
    struct Seen {
        int32_t object;
        uint32_t flags;
        KZObjectBase* owner;
    };
    std::vector<Seen> preCreate, create;

    void SetUp() override
    {
        InstTest::SetUp();
        Sequence_Init();
        Sequence_RunServices().gameSpeed = [] { return 60.0; };
        CGame g;
        g.header.lastInstanceId = 100000;
        for (const char* name : {"obj_a", "obj_b", "obj_c"}) g.objects.push_back(Obj(name, {Ev(14, 0, 0), Ev(0, 0, 1), Ev(1, 0, 2)}));
        // Sequence 0: an instance track (obj_a at 0, obj_b at 10), a track linked to it without keys,
        // and a sequence track naming sequence 0 itself.
        SSequence s;
        s.name = "seq";
        SSeqTrack objects;
        objects.model = "InstanceTrack";
        objects.keyframes = {Frame(0, {TrackKey(0, kA)}), Frame(10, {TrackKey(0, kB)})};
        SSeqTrack linked;
        linked.model = "InstanceTrack";
        linked.tags = {{0, 0}};
        SSeqTrack self;
        self.model = "SequenceTrack";
        self.keyframes = {Frame(0, {TrackKey(0, 0)})};
        s.tracks = {objects, linked, self};
        g.sequences = {s};
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        Load(g);
        EnterRoom();
        EventCode()[0] = [this](CInstance* i, CInstance*) { preCreate.push_back({i->object_index, i->instFlags, i->sequenceInstance}); };
        EventCode()[1] = [this](CInstance* i, CInstance*) { create.push_back({i->object_index, i->instFlags, i->sequenceInstance}); };
    }
    void TearDown() override
    {
        SequenceManager::FreeAll();
        InstTest::TearDown();
    }
    CSequenceInstance* Start(CLayerSequenceElement& e)
    {
        CSequenceInstance* inst = SequenceManager::CreateInstance();
        inst->sequenceIndex = 0;
        e.seq_id = 0;
        e.instanceIndex = inst->index;
        return inst;
    }
    static std::vector<CInstance*> Live()
    {
        std::vector<CInstance*> out;
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
            if (!(i->instFlags & kInstGone)) out.push_back(i);
        return out;
    }
};

TEST_F(InstanceTrackTest, FirstUpdateMakesOwnedInstancesInTheSequence)
{
    CLayerSequenceElement e;
    CSequenceInstance* inst = Start(e);
    SequenceManager::UpdateInstance(&e, false);
    ASSERT_EQ(create.size(), 2u);
    ASSERT_EQ(preCreate.size(), 2u);
    EXPECT_EQ(create[0].object, kA);
    EXPECT_EQ(create[1].object, kB);
    for (const auto* list : {&preCreate, &create})
        for (const Seen& s : *list) {
            EXPECT_EQ(s.flags & (kInstInSequence | kInstMadeBySequence), kInstInSequence | kInstMadeBySequence);
            EXPECT_EQ(s.owner, inst);
        }
    EXPECT_EQ(inst->instanceCache.Count(), 2); // none for the linked track
    EXPECT_EQ(SequencePathStack::Top(), 0);
    // A second update makes nothing more.
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_EQ(create.size(), 2u);
    // The collector keeps them through the sequence instance.
    for (int gen = 0; gen <= 4; ++gen) GC_Collect(gen);
    EXPECT_EQ(Live().size(), 2u);
    SequenceManager::DestroyInstance(inst);
    EXPECT_TRUE(Live().empty());
}

TEST_F(InstanceTrackTest, OverridesReplaceObjectsOrHandOverInstances)
{
    CInstance* given = Command_CreateInstanceAtDepth(kC, 5, 5, 0, nullptr);
    ASSERT_NE(given, nullptr);
    ASSERT_GT(given->id, 9999);
    create.clear();
    CLayerSequenceElement e;
    CSequenceInstance* inst = Start(e);
    CSequence* s = SequenceManager::GetSequenceFromID(0);
    {
        SequencePathScope scope(s);
        inst->CreateTrackInstances(s->firstTrack, kA, kC, -1);       // obj_a's key makes obj_c
        inst->CreateTrackInstances(s->firstTrack, kB, given->id, -1); // obj_b's key takes `given`
    }
    // An override pass is a creation pass for the keys it does not match: the first makes obj_b's
    // instance (which the second then destroys for `given`), the second makes obj_a's waiting
    // replacement. The update then makes nothing more, and never an obj_a.
    ASSERT_EQ(create.size(), 2u);
    EXPECT_EQ(create[0].object, kB);
    EXPECT_EQ(create[1].object, kC);
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_EQ(create.size(), 2u);
    EXPECT_EQ(Live().size(), 2u);
    // Destruction destroys the owned instance and only detaches the given one.
    given->instFlags |= kInstInSequence;
    SequenceManager::DestroyInstance(inst);
    const std::vector<CInstance*> left = Live();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], given);
    EXPECT_FALSE(given->instFlags & kInstInSequence);
    EXPECT_EQ(given->sequenceInstance, nullptr);
}

// The built-in as a game calls it, before the first update: the key of obj_a gets an obj_c, the
// first update makes no obj_a, and the keys the override does not match are made at depth 0 by the
// override's own pass, whatever layer the element is on.
TEST_F(InstanceTrackTest, OverrideBuiltinReplacesTheObjectAtTheFirstUpdate)
{
    CLayer* layer = LayerManager::AddLayer(g_RunRoom, 50, "seqs", 0);
    ASSERT_NE(layer, nullptr);
    CLayerSequenceElement* e = LayerManager::GetNewSequenceElement();
    LayerManager::AddNewElement(g_RunRoom, layer, e, false);
    CSequenceInstance* inst = Start(*e);
    inst->elementID = e->id; // as after a read of its "elementID" property
    RValue args[3], result;
    RValue_InitObject(&args[0], inst);
    RValue_InitReal(&args[1], kA);
    RValue_InitReal(&args[2], kC);
    RValue_InitUndefined(&result);
    F_sequence_instance_override_object(result, nullptr, nullptr, 3, args);
    EXPECT_EQ(SequencePathStack::Top(), 0);
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(create[0].object, kB);
    SequenceManager::UpdateInstance(e, false);
    ASSERT_EQ(create.size(), 2u);
    EXPECT_EQ(create[1].object, kC);
    for (CInstance* i : Live()) {
        EXPECT_NE(i->object_index, kA);
        if (i->object_index == kB) {
            EXPECT_NE(i->layer, layer->id) << "made by the override's pass at depth 0";
        } else if (i->object_index == kC) {
            EXPECT_EQ(i->layer, layer->id) << "made by the first update on the element's layer";
        }
    }
    RValue_Free(&result);
}

TEST_F(InstanceTrackTest, CreateEventThatDestroysTheSequenceInstanceEndsThePass)
{
    CLayerSequenceElement e;
    CSequenceInstance* inst = Start(e);
    EventCode()[1] = [&](CInstance* i, CInstance*) {
        create.push_back({i->object_index, i->instFlags, i->sequenceInstance});
        SequenceManager::DestroyInstance(inst);
    };
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_EQ(create.size(), 1u);
    EXPECT_EQ(SequenceManager::GetInstanceFromID(0), nullptr);
    EXPECT_EQ(SequencePathStack::Top(), 0);
}

// A create event that destroys the sequence and lets a collection run: nothing reaches the
// sequence any more, but the pass is still walking its tracks, keyframes and keys, which must stay
// alive until it is done (it goes on with the keyframe at 10), and are garbage afterwards.
TEST_F(InstanceTrackTest, CreateEventThatDestroysTheSequenceLeavesThePassItsTracks)
{
    CLayerSequenceElement e;
    Start(e);
    CSequence* s = SequenceManager::GetSequenceFromID(0);
    CSequenceBaseTrack* track = s->firstTrack;
    while (track && !(track->type == TRACK_TYPE_INSTANCE && track->keyframes->count == 2)) track = track->next;
    ASSERT_NE(track, nullptr);
    std::vector<CWeakRef*> watched;
    for (KZObjectBase* o : {static_cast<KZObjectBase*>(s), static_cast<KZObjectBase*>(track),
                            static_cast<KZObjectBase*>(track->keyframes->items[1]),
                            static_cast<KZObjectBase*>(track->keyframes->items[1]->FirstChannelEntry())}) {
        auto* w = new CWeakRef();
        w->SetTarget(o);
        o->AddWeakRef(w);
        GC_AddPermanentRoot(w);
        watched.push_back(w);
    }
    auto collectAll = [] {
        for (int gen = 0; gen <= 4; ++gen) GC_Collect(gen);
    };
    int32_t goneDuringThePass = 0;
    EventCode()[1] = [&](CInstance* i, CInstance*) {
        create.push_back({i->object_index, i->instFlags, i->sequenceInstance});
        if (i->object_index != kA) return;
        SequenceManager::DestroySequence(s);
        collectAll();
        for (CWeakRef* w : watched) goneDuringThePass += w->target == nullptr;
    };
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_EQ(goneDuringThePass, 0);
    ASSERT_EQ(create.size(), 2u);
    EXPECT_EQ(create[1].object, kB);
    EXPECT_EQ(SequencePathStack::Top(), 0);
    collectAll();
    for (CWeakRef* w : watched) EXPECT_EQ(w->target, nullptr);
}

// The destroy event of the last owned instance destroys the sequence instance a second time (as
// layer_sequence_destroy of its element would) and lets a collection run: the outer destruction
// still finds the instance it is working on and ends without touching the table again.
TEST_F(InstanceTrackTest, DestroyEventThatDestroysTheSequenceInstanceAgain)
{
    CLayerSequenceElement e;
    CSequenceInstance* inst = Start(e);
    SequenceManager::UpdateInstance(&e, false);
    ASSERT_EQ(Live().size(), 2u);
    auto* watch = new CWeakRef();
    watch->SetTarget(inst);
    inst->AddWeakRef(watch);
    GC_AddPermanentRoot(watch);
    int32_t destroyEvents = 0;
    bool goneInTheEvent = false;
    EventCode()[2] = [&](CInstance*, CInstance*) {
        if (++destroyEvents != 2) return; // the last one: nothing else names the instance then
        SequenceManager::DestroyInstance(inst);
        for (int gen = 0; gen <= 4; ++gen) GC_Collect(gen);
        goneInTheEvent = watch->target == nullptr;
    };
    SequenceManager::DestroyInstance(inst);
    EXPECT_FALSE(goneInTheEvent);
    EXPECT_EQ(destroyEvents, 2);
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(SequenceManager::InstanceCount(), 0);
    for (int gen = 0; gen <= 4; ++gen) GC_Collect(gen);
    EXPECT_EQ(watch->target, nullptr);
}

TEST_F(InstanceTrackTest, OnlyTheActiveKeyframesInstancesShowAndFollowTheElement)
{
    CLayerSequenceElement e;
    CSequenceInstance* inst = Start(e);
    SequenceManager::UpdateInstance(&e, false); // head 0.5: obj_a's keyframe
    ASSERT_EQ(Live().size(), 2u);
    CInstance* a = nullptr;
    CInstance* b = nullptr;
    for (CInstance* i : Live()) (i->object_index == kA ? a : b) = i;
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->instFlags & kInstVisible);
    EXPECT_FALSE(b->instFlags & kInstVisible);
    // The node of the track with keys of its own (top-level tracks load in reverse order).
    auto objectsNode = [&]() -> TrackEvalNode* {
        for (TrackEvalNode* n = inst->rootNode; n; n = n->next)
            if (n->track->type == TRACK_TYPE_INSTANCE && n->track->keyframes->count > 0) return n;
        return nullptr;
    };
    ASSERT_NE(objectsNode(), nullptr);
    EXPECT_EQ(objectsNode()->instanceID, a->id);

    // The head set to 12: obj_b's keyframe; nothing is destroyed.
    inst->headPosition = 12;
    e.changedMask = kSeqElementHeadChanged;
    SequenceManager::UpdateInstance(&e, true);
    EXPECT_FALSE(a->instFlags & kInstVisible);
    EXPECT_TRUE(b->instFlags & kInstVisible);
    EXPECT_EQ(objectsNode()->instanceID, b->id);
    EXPECT_EQ(Live().size(), 2u);

    // With the head standing still the shown instance follows the element's move, turn and scale.
    e.x = 40;
    e.y = 30;
    e.image_angle = 90;
    e.image_xscale = 2;
    e.changedMask = kSeqElementPositionChanged | kSeqElementAngleChanged | kSeqElementScaleChanged;
    SequenceManager::UpdateInstance(&e, true);
    EXPECT_FLOAT_EQ(b->x, 40);
    EXPECT_FLOAT_EQ(b->y, 30);
    EXPECT_NEAR(b->image_angle, 90, 1e-4);
    EXPECT_NEAR(b->image_xscale, 2, 1e-5);
    EXPECT_NEAR(b->image_yscale, 1, 1e-5);
    EXPECT_FLOAT_EQ(a->x, 0); // the hidden one is left where it was
    // A tinted, half-transparent element tints the shown instance.
    e.image_blend = 0x0080FF; // red 0xFF, green 0x80, blue 0
    e.image_alpha = 0.5f;
    e.changedMask = kSeqElementHeadChanged;
    SequenceManager::UpdateInstance(&e, true);
    EXPECT_EQ(b->image_blend, 0x0080FFu);
    EXPECT_FLOAT_EQ(b->image_alpha, 0.5f);
    EXPECT_FALSE(b->instFlags & kInstPlainDraw);
}

// Evaluation only shows and poses the instances the first update made: one that a script destroys
// is not made again, whichever keyframe becomes active.
TEST_F(InstanceTrackTest, AnInstanceDestroyedByAScriptIsNotMadeAgain)
{
    CLayerSequenceElement e;
    CSequenceInstance* inst = Start(e);
    SequenceManager::UpdateInstance(&e, false);
    ASSERT_EQ(Live().size(), 2u);
    for (CInstance* i : Live())
        if (i->object_index == kA) Command_DestroyInstance(i);
    for (float head : {2.0f, 12.0f, 3.0f}) {
        inst->headPosition = inst->previousHeadPosition = head;
        e.changedMask = kSeqElementHeadChanged;
        SequenceManager::UpdateInstance(&e, false);
    }
    EXPECT_EQ(create.size(), 2u);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0]->object_index, kB);
    SequenceManager::DestroyInstance(inst);
    EXPECT_TRUE(Live().empty());
}

} // namespace
