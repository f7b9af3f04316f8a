// Delivery of the crossed message keyframes to the instances' broadcast-message events, while the
// events' scripts change the sequence objects under it.
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/motion/Command_Motion.h"
#include "runner/object/ObjectLists.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceEvents.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceKeys.h"
#include "runner/sequence/SequenceMaps.h"
#include "runner/sequence/SequenceModule.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/instance/InstFixture.h"

namespace {
using namespace insttest;
using namespace kztools;

class EventDeliveryTest : public InstTest {
protected:
    void SetUp() override
    {
        InstTest::SetUp();
        Sequence_Init();
        Sequence_RunServices().gameSpeed = [] { return 60.0; };
        CGame g;
        g.objects.push_back(Obj("obj_listener", {Ev(7, 76, 0)}));
        // seq: played once, 1 frame per game frame; a message keyframe at 1 with two texts.
        SSequence s;
        s.name = "seq";
        s.speed = 1;
        s.speedType = 1;
        SSeqKeyframe f;
        f.position = 1;
        f.length = 1;
        SSeqKey k;
        k.channel = 0;
        k.messages = {"first", "second"};
        f.keys = {k};
        s.messageKeyframes = {f};
        g.sequences = {s};
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        Load(g);
        ObjectLists_Build();
        EnterRoom();
    }
    void TearDown() override
    {
        Sequence_ResetEvents();
        SequenceManager::FreeAll();
        ObjectLists_Free();
        InstTest::TearDown();
    }
};

// The first delivery's event drops the keyframe's key (a new channel map, as a script's write of
// "channels" does) and lets a collection run: the key's second text is still delivered from it,
// and the key is garbage once the step's lists are emptied.
TEST_F(EventDeliveryTest, AKeyDroppedByAnEarlierMessageStillDeliversItsOtherTexts)
{
    ASSERT_NE(Command_CreateInstanceAtDepth(0, 0, 0, 0, nullptr), nullptr);
    CSequence* seq = SequenceManager::GetSequenceFromID(0);
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->messageEventKeyframes->count, 1);
    KeyframeBase* keyframe = seq->messageEventKeyframes->items[0];
    CTrackKeyBase* key = keyframe->FirstChannelEntry();
    ASSERT_NE(key, nullptr);
    auto* watch = new CWeakRef();
    watch->SetTarget(key);
    key->AddWeakRef(watch);
    GC_AddPermanentRoot(watch);

    int32_t deliveries = 0;
    bool goneInTheEvent = false;
    EventCode()[0] = [&](CInstance*, CInstance*) {
        EXPECT_NE(g_EventDataMap, -1);
        if (++deliveries != 1) return;
        keyframe->SetChannels(new KeyChannelMap(1));
        for (int gen = 0; gen <= 4; ++gen) GC_Collect(gen);
        goneInTheEvent = watch->target == nullptr;
    };
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    inst->sequenceIndex = 0;
    inst->previousHeadPosition = 0;
    inst->headPosition = 2;
    Sequence_CollectMessageEvents(inst, seq, 5, 60.0);
    ASSERT_EQ(Sequence_PendingEvents().messages, 1);
    Sequence_DeliverMessageEvents();
    EXPECT_FALSE(goneInTheEvent);
    EXPECT_EQ(deliveries, 2);
    EXPECT_EQ(g_EventDataMap, -1);
    Sequence_ClearStepEvents();
    for (int gen = 0; gen <= 4; ++gen) GC_Collect(gen);
    EXPECT_EQ(watch->target, nullptr);
    SequenceManager::DestroyInstance(inst);
}

} // namespace
