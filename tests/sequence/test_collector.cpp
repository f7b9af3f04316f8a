// The collector and the sequence objects: what each class keeps alive, what leaves the tables when
// an object is freed, and that verification (a full shadow mark before every sweep) agrees with
// every class's marking through generations and write barriers.
#include "SequenceFixture.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sequence/SequenceEvents.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceKeys.h"
#include "runner/sequence/SequenceProperties.h"

namespace {

class SequenceCollectorTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        GC_SetVerify(true);
    }
    void TearDown() override
    {
        EXPECT_EQ(g_GC.verifyFailures, 0);
        GC_SetVerify(false);
        SequenceTest::TearDown();
    }
    static bool Gone(CWeakRef* w) { return w->target == nullptr; }
    static void CollectAll()
    {
        for (int g = 0; g <= 4; ++g) GC_Collect(g);
    }
};

TEST_F(SequenceCollectorTest, AScriptCurveIsFreedOnceOutOfTheTable)
{
    CAnimCurve* curve = TableCurve({Channel(ANIMCURVE_SMOOTH, 4, {{0, 0}, {0.5f, 1}, {1, 0}})});
    CAnimCurveChannel* channel = curve->channels[0];
    CWeakRef* wc = Watch(curve);
    CWeakRef* wch = Watch(channel);
    CWeakRef* wp = Watch(channel->points[2]);
    CollectAll();
    EXPECT_FALSE(Gone(wc)); // a table curve is a root, and keeps its channels and points
    EXPECT_FALSE(Gone(wp));
    EXPECT_NEAR(channel->Evaluate(0.5f), 1, 1e-5);
    AnimCurveManager::DestroyCurve(curve);
    CollectAll();
    EXPECT_TRUE(Gone(wc));
    EXPECT_TRUE(Gone(wch));
    EXPECT_TRUE(Gone(wp));
    EXPECT_EQ(AnimCurveManager::Count(), 0);

    // Freed while still in the table (an explicit free): it takes itself out first.
    CAnimCurve* other = AnimCurveManager::AddNewCurve();
    const int32_t slot = other->index;
    GC_FreeObject(other, false);
    EXPECT_EQ(AnimCurveManager::GetCurveFromID(slot), nullptr);
    EXPECT_EQ(AnimCurveManager::Count(), 0);
}

TEST_F(SequenceCollectorTest, AFreedTrackLeavesTheRegistryAndTakesItsCurvesOutOfTheTable)
{
    CSequence* seq = SequenceManager::CreateSequence();
    auto* group = static_cast<CSequenceGroupTrack*>(Sequence_CreateTrack(TRACK_TYPE_GROUP));
    seq->AppendTrack(group);
    CSequenceRealTrack* real = new CSequenceRealTrack();
    group->AppendSubTrack(real);
    CAnimCurve* owned = TableCurve({Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 1}})});
    real->AddOwnedCurve(owned);
    CRealTrackKey* key = RealKey(0, 0);
    key->hasEmbeddedCurve = 1;
    key->SetEmbeddedCurve(owned);
    ASSERT_TRUE(real->keyframes->AddKeyframe(0, 10, false, false, Keys({key})));
    const int32_t realId = real->id, groupId = group->id;
    CWeakRef* wReal = Watch(real);
    CWeakRef* wKey = Watch(key);
    CWeakRef* wCurve = Watch(owned);

    CollectAll();
    EXPECT_FALSE(Gone(wReal));
    EXPECT_FALSE(Gone(wKey));
    EXPECT_EQ(Sequence_FindTrack(realId), real);

    // Unlinked from its parent, the track is garbage: the registry and the curve table let go.
    group->firstSubTrack = group->lastSubTrack = nullptr;
    CollectAll();
    EXPECT_TRUE(Gone(wReal));
    EXPECT_TRUE(Gone(wKey));
    EXPECT_EQ(Sequence_FindTrack(realId), nullptr);
    EXPECT_FALSE(AnimCurveManager::ContainsCurve(owned) && !Gone(wCurve));
    CollectAll();
    EXPECT_TRUE(Gone(wCurve));
    EXPECT_EQ(AnimCurveManager::Count(), 0);
    EXPECT_EQ(Sequence_FindTrack(groupId), group);

    // Out of the sequence table the whole sequence goes.
    CWeakRef* wGroup = Watch(group);
    CWeakRef* wSeq = Watch(seq);
    SequenceManager::DestroySequence(seq);
    CollectAll();
    EXPECT_TRUE(Gone(wSeq));
    EXPECT_TRUE(Gone(wGroup));
    EXPECT_EQ(Sequence_TrackRegistryCount(), 0);
}

TEST_F(SequenceCollectorTest, YoungObjectsStoredIntoOldOnesSurvive)
{
    // Built one step at a time with a young collection after each: every store into an object of
    // an older generation must pass the write barrier, or the young object would be swept.
    CSequence* seq = SequenceManager::CreateSequence();
    GC_Collect(0);
    GC_Collect(1);
    auto* graphic = static_cast<CSequenceGraphicTrack*>(Sequence_CreateTrack(TRACK_TYPE_GRAPHIC));
    seq->AppendTrack(graphic);
    GC_Collect(0);
    auto* colour = new CSequenceColorTrack();
    graphic->AppendSubTrack(colour);
    GC_Collect(0);
    GC_Collect(1);
    auto* sprite = new CGraphicTrackKey();
    sprite->channel = 0;
    ASSERT_TRUE(graphic->Keyframes()->AddKeyframe(0, 5, false, false, Keys({sprite})));
    GC_Collect(0);
    auto* tint = new CColorTrackKey();
    tint->channel = 0;
    ASSERT_TRUE(colour->Keyframes()->AddKeyframe(2, 5, false, false, Keys({tint})));
    GC_Collect(0);
    CAnimCurve* embedded = AnimCurveManager::AddNewCurve();
    AnimCurveManager::DestroyCurve(embedded); // held by the key alone
    tint->SetEmbeddedCurve(embedded);
    GC_Collect(0);
    CAnimCurveChannel* ch = Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 255}});
    embedded->SetChannels(&ch, 1);
    GC_Collect(0);
    auto* mask = Sequence_CreateTrack(TRACK_TYPE_CLIP_MASK_MASK);
    CSequenceBaseTrack::SetSubTrackOfType(graphic, mask, TRACK_TYPE_CLIP_MASK_MASK);
    GC_Collect(0);
    auto* message = new CMessageEventKey();
    message->channel = 0;
    ASSERT_TRUE(seq->messageEventKeyframes->AddKeyframe(1, 0, false, false, Keys({message})));
    CollectAll();
    // Everything is still there and usable.
    EXPECT_EQ(seq->firstTrack, graphic);
    EXPECT_EQ(graphic->firstSubTrack, mask);
    EXPECT_EQ(mask->next, colour);
    EXPECT_EQ(colour->keyframes->At(0)->FindKey(0), tint);
    EXPECT_EQ(tint->embeddedCurve->channels[0]->points[1]->value, 255.0f);
    EXPECT_EQ(seq->messageEventKeyframes->At(0)->FindKey(0), message);
    tint->hasEmbeddedCurve = 1;
    colour->interpolation = 1;
    SequenceChannelValue out;
    ASSERT_TRUE(colour->GetChannelSource(0, 4.5f, 60, &out));
    EXPECT_EQ(out.colour >> 24, 127u); // alpha from the curve at half way: 127.5 / 255 -> 127
}

TEST_F(SequenceCollectorTest, LinkCyclesDoNotStopTheCollector)
{
    CSequence* seq = SequenceManager::CreateSequence();
    CSequenceBaseTrack* a = Sequence_CreateTrack(TRACK_TYPE_GRAPHIC);
    CSequenceBaseTrack* b = Sequence_CreateTrack(TRACK_TYPE_GRAPHIC);
    seq->AppendTrack(a);
    a->SetTag(new TagLink(b->id));
    b->SetTag(new TagLink(a->id));
    CWeakRef* wb = Watch(b);
    CollectAll();
    EXPECT_FALSE(Gone(wb)); // reached only through a's link
    EXPECT_EQ(a->GetNumKeyframes(), 0);
    SequenceManager::DestroySequence(seq);
    CollectAll();
    EXPECT_TRUE(Gone(wb));
}

TEST_F(SequenceCollectorTest, RestartingTheModuleLetsGoOfItsPrototypes)
{
    // Sequence_Init again on the same collector: the prototypes it forgets must stop being roots,
    // or every restart keeps a set of them alive for good.
    ASSERT_NE(g_pObjectContainer, nullptr);
    const auto roots = [] { return g_pObjectContainer->set->count; };
    const auto makeBoth = [] {
        CSequence* seq = SequenceManager::CreateSequence();
        EXPECT_NE(seq->prototype, nullptr);
        EXPECT_NE(Struct_GetPlainPrototype(), nullptr);
        SequenceManager::DestroySequence(seq);
    };
    makeBoth();
    CWeakRef* wclass = Watch(SequenceProperties_Prototype(SEQ_ROW_SEQUENCE));
    const int32_t once = roots();
    for (int k = 0; k < 3; ++k) {
        Sequence_Init();
        makeBoth();
        EXPECT_EQ(roots(), once) << "restart " << k;
    }
    CollectAll();
    EXPECT_TRUE(Gone(wclass));
}

// Moments and messages wait in lists until the sequence step delivers them; the scripts of the
// earlier ones may destroy a sequence or its instance and start a collection before the later
// ones are reached, so what the lists name stays alive until they are emptied.
TEST_F(SequenceCollectorTest, CrossedKeyframesWaitingForDeliveryOutliveTheirSequence)
{
    CSequence* seq = SequenceManager::CreateSequence();
    seq->length = 10;
    seq->playbackSpeed = 1;
    seq->playbackSpeedType = 1;
    auto* moment = new CMomentEventKey();
    auto* message = new CMessageEventKey();
    ASSERT_TRUE(seq->momentKeyframes->AddKeyframe(1, 1, false, false, Keys({moment})));
    ASSERT_TRUE(seq->messageEventKeyframes->AddKeyframe(2, 1, false, false, Keys({message})));
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = seq->index;
    inst->previousHeadPosition = 0;
    inst->headPosition = 3;
    Sequence_CollectMomentEvents(inst, seq, 7, 60);
    Sequence_CollectMessageEvents(inst, seq, 7, 60);
    ASSERT_EQ(Sequence_PendingEvents().moments, 1);
    ASSERT_EQ(Sequence_PendingEvents().messages, 1);
    CWeakRef* watched[] = {Watch(inst), Watch(seq->momentKeyframes->items[0]), Watch(moment),
                           Watch(seq->messageEventKeyframes->items[0]), Watch(message)};

    SequenceManager::DestroyInstance(inst);
    SequenceManager::DestroySequence(seq);
    CollectAll();
    for (CWeakRef* w : watched) EXPECT_FALSE(Gone(w));
    Sequence_RunMomentEvents(); // the instance has left the table: its moment is skipped

    Sequence_ClearStepEvents();
    CollectAll();
    for (CWeakRef* w : watched) EXPECT_TRUE(Gone(w));
}

} // namespace
