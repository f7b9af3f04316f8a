// Sequence instances and their play heads: the loop rule, the per-update advance by speed type and
// game speed, when an update happens (paused, finished, changed), the root transform, the instance
// table, and the message keyframes collected at the ends.
#include "SequenceFixture.h"
#include "runner/layer/Layer.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceEvents.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceKeys.h"
#include <cmath>
#include <vector>

namespace {

class PlaybackTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        Sequence_RunServices().gameSpeed = [] { return 60.0; };
    }
    void TearDown() override
    {
        SequenceManager::FreeAll();
        SequenceTest::TearDown();
    }
    static CSequence* Seq(int32_t loopmode, float length, float speed = 30, int32_t speedType = 0)
    {
        CSequence* s = SequenceManager::CreateSequence();
        s->loopmode = loopmode;
        s->length = length;
        s->playbackSpeed = speed;
        s->playbackSpeedType = speedType;
        return s;
    }
    // An element showing a new instance of the sequence.
    CSequenceInstance* Play(CSequence* s, CLayerSequenceElement& e, float head = 0, float direction = 1)
    {
        CSequenceInstance* inst = SequenceManager::CreateInstance();
        inst->sequenceIndex = s->index;
        inst->headPosition = head;
        inst->headDirection = direction;
        e.seq_id = s->index;
        e.instanceIndex = inst->index;
        return inst;
    }
};

TEST_F(PlaybackTest, WrapRule)
{
    struct Case {
        int32_t mode;
        float length, head, direction;
        float wantHead, wantDirection;
        bool finished, wrapped;
    };
    const Case cases[] = {
        {SEQUENCE_PLAY_ONCE, 60, 60.5f, 1, 60, 1, true, true},
        {SEQUENCE_PLAY_ONCE, 60, -0.5f, -1, 0, -1, true, true},
        {SEQUENCE_PLAY_ONCE, 60, -0.5f, 1, 0, 1, false, false}, // clamped while moving forwards
        {SEQUENCE_PLAY_ONCE, 60, 61, -1, 60, -1, false, false},
        {SEQUENCE_PLAY_ONCE, 60, 30, 1, 30, 1, false, false},
        {SEQUENCE_LOOP, 60, 61, 1, 1, 1, false, true},
        {SEQUENCE_LOOP, 60, -1, -1, 59, -1, false, true},
        {SEQUENCE_LOOP, 60, 60, 1, 0, 1, false, true},
        {SEQUENCE_PING_PONG, 60, 65, 1, 55, -1, false, true},
        {SEQUENCE_PING_PONG, 60, -5, -1, 5, 1, false, true},
        {SEQUENCE_PING_PONG, 60, 125, -1, 5, 1, false, true}, // two folds: forwards again
        {SEQUENCE_PING_PONG, 0, 3, 1, 0, 1, false, true},     // no length: no NaN, head 0
        {SEQUENCE_PING_PONG, -4, 3, -1, 0, -1, false, true},
        {SEQUENCE_LOOP, 0, 3, 1, 3, 1, false, true},          // no length: the head stays, wrapped
        {SEQUENCE_LOOP, -2, -7, -1, -7, -1, false, true},
        {7, 60, 99, 1, 99, 1, false, false}, // unknown mode: untouched
    };
    for (const Case& c : cases) {
        CSequence* s = Seq(c.mode, c.length);
        float head = c.head, direction = c.direction;
        bool finished = true, wrapped = false;
        Sequence_WrapHeadPosition(s, head, direction, finished, wrapped);
        const std::string where = "mode " + std::to_string(c.mode) + " length " + std::to_string(c.length) +
                                  " head " + std::to_string(c.head);
        EXPECT_EQ(head, c.wantHead) << where;
        EXPECT_EQ(direction, c.wantDirection) << where;
        EXPECT_EQ(finished, c.finished) << where;
        EXPECT_EQ(wrapped, c.wrapped) << where;
    }
}

TEST_F(PlaybackTest, PlayOnceFinishesInTheUpdateReachingTheEnd)
{
    for (float direction : {1.0f, -1.0f}) {
        CSequence* s = Seq(SEQUENCE_PLAY_ONCE, 60);
        CLayerSequenceElement e;
        CSequenceInstance* inst = Play(s, e, direction > 0 ? 0 : 60, direction);
        for (int i = 1; i <= 119; ++i) SequenceManager::UpdateInstance(&e, false);
        EXPECT_FLOAT_EQ(inst->headPosition, direction > 0 ? 59.5f : 0.5f); // 0.5 a frame: 30 fps at 60
        EXPECT_FALSE(inst->finished);
        EXPECT_TRUE(inst->started);
        SequenceManager::UpdateInstance(&e, false);
        EXPECT_EQ(inst->headPosition, direction > 0 ? 60.0f : 0.0f);
        EXPECT_TRUE(inst->finished);
        EXPECT_TRUE(inst->wrapped);
        // A finished instance stays until something changes.
        inst->headPosition = 10;
        SequenceManager::UpdateInstance(&e, false);
        EXPECT_EQ(inst->headPosition, 10.0f);
    }
}

TEST_F(PlaybackTest, SpeedTypesAndGameSpeed)
{
    struct Case {
        int32_t speedType;
        double gameSpeed;
        float speed, scale, want;
    };
    static double s_speed;
    Sequence_RunServices().gameSpeed = [] { return s_speed; };
    const Case cases[] = {
        {0, 60, 30, 1, 0.5f}, {0, 30, 30, 1, 1.0f}, {0, 60, 30, 2, 1.0f},
        {1, 60, 2, 1, 2.0f},  {1, 15, 2, 1, 2.0f}, // per game frame: the game speed does not matter
    };
    for (const Case& c : cases) {
        s_speed = c.gameSpeed;
        CSequence* s = Seq(SEQUENCE_LOOP, 1000, c.speed, c.speedType);
        CLayerSequenceElement e;
        CSequenceInstance* inst = Play(s, e);
        inst->speedScale = c.scale;
        SequenceManager::UpdateInstance(&e, false);
        EXPECT_FLOAT_EQ(inst->headPosition, c.want) << c.speedType << " " << c.gameSpeed;
        EXPECT_EQ(inst->previousHeadPosition, 0.0f);
    }
}

TEST_F(PlaybackTest, WhenAnUpdateHappens)
{
    CSequence* s = Seq(SEQUENCE_LOOP, 60);
    CLayerSequenceElement e;
    CSequenceInstance* inst = Play(s, e, 10);
    // The draw pass alone neither advances nor updates an unchanged element.
    SequenceManager::UpdateInstance(&e, true);
    EXPECT_FALSE(inst->started);
    // A paused instance is updated once (to start) but does not advance.
    inst->Pause();
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_TRUE(inst->started);
    EXPECT_EQ(inst->headPosition, 10.0f);
    // A head set by a script with the head bit is taken (and wrapped) without an advance; both
    // positions agree, so no events fire for the jump.
    inst->headPosition = inst->previousHeadPosition = 75;
    e.changedMask = kSeqElementHeadChanged;
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_EQ(inst->headPosition, 15.0f);
    EXPECT_EQ(e.changedMask, 0u);
    inst->Resume();
    SequenceManager::UpdateInstance(&e, false);
    EXPECT_FLOAT_EQ(inst->headPosition, 15.5f);
    // An instance whose sequence is gone starts and stays still.
    CLayerSequenceElement lost;
    CSequenceInstance* orphan = Play(s, lost, 3);
    orphan->sequenceIndex = 99;
    SequenceManager::UpdateInstance(&lost, false);
    EXPECT_TRUE(orphan->started);
    EXPECT_EQ(orphan->headPosition, 3.0f);
}

TEST_F(PlaybackTest, RootTransform)
{
    CSequence* s = Seq(SEQUENCE_LOOP, 60);
    s->xorigin = 5;
    s->yorigin = 5;
    CLayerSequenceElement e;
    CSequenceInstance* inst = Play(s, e);
    e.x = 10;
    e.y = 20;
    e.image_xscale = 2;
    e.image_yscale = 3;
    e.image_angle = 90;
    SequenceManager::UpdateInstance(&e, false);
    // (1, 0): origin (-4, -5), scale (-8, -15), a quarter turn, then the element's place.
    const float in[4] = {1, 0, 0, 1};
    float out[4];
    Matrix_TransformVec4(&inst->rootTransform, in, out);
    Matrix4x4 turn;
    Matrix_BuildRotationZ(&turn, 90);
    const float scaled[4] = {-8, -15, 0, 1};
    float turned[4];
    Matrix_TransformVec4(&turn, scaled, turned);
    EXPECT_NEAR(out[0], turned[0] + 10, 1e-4);
    EXPECT_NEAR(out[1], turned[1] + 20, 1e-4);
    EXPECT_NEAR(std::fabs(turned[0]) + std::fabs(turned[1]), 23, 1e-4); // the turn swapped the axes
    // Nothing to place: the identity.
    CLayerSequenceElement plain;
    CSequenceInstance* still = Play(Seq(SEQUENCE_LOOP, 60), plain);
    SequenceManager::UpdateInstance(&plain, false);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(still->rootTransform.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST_F(PlaybackTest, InstanceTableReusesSlots)
{
    CSequenceInstance* a = SequenceManager::CreateInstance();
    CSequenceInstance* b = SequenceManager::CreateInstance();
    CSequenceInstance* c = SequenceManager::CreateInstance();
    EXPECT_EQ(SequenceManager::InstanceCapacity(), 4);
    SequenceManager::DestroyInstance(b);
    SequenceManager::DestroyInstance(b); // twice: the table changes once
    EXPECT_EQ(SequenceManager::InstanceCount(), 2);
    EXPECT_EQ(SequenceManager::GetInstanceFromID(1), nullptr);
    CSequenceInstance* d = SequenceManager::CreateInstance();
    EXPECT_EQ(d->index, 1);
    EXPECT_EQ(SequenceManager::GetInstanceFromID(0), a);
    EXPECT_EQ(SequenceManager::GetInstanceFromID(2), c);
    EXPECT_EQ(SequenceManager::GetInstanceFromID(-1), nullptr);
    // Unregistered, b is the collector's to free.
    for (int g = 0; g <= 4; ++g) GC_Collect(g);
    EXPECT_TRUE(Alive(a));
}

// A message keyframe at either end, or next to one, is collected once per crossing: a loop's wrap
// and a ping-pong turn neither repeat nor lose it, and a play-once head collects its last end.
TEST_F(PlaybackTest, MessagesAtTheEndsAreCollectedOncePerCrossing)
{
    struct Case {
        int32_t mode;
        float key, head, direction, scale;
        int updates;
        std::vector<int> want; // the updates that collect the message
    };
    const Case cases[] = {
        {SEQUENCE_LOOP, 0, 0, 1, 1, 240, {0, 120}},
        {SEQUENCE_LOOP, 59.5f, 0, 1, 1, 240, {119, 239}},
        {SEQUENCE_LOOP, 0, 60, -1, 1, 240, {119, 239}},
        {SEQUENCE_LOOP, 0, 0, 1, -1, 240, {119, 239}}, // a negative scale plays backwards
        {SEQUENCE_LOOP, 59.5f, 0, 1, -1, 240, {1, 121}},
        {SEQUENCE_PING_PONG, 0, 0, 1, 1, 480, {0, 240}},
        {SEQUENCE_PING_PONG, 60, 0, 1, 1, 480, {120, 360}},
        {SEQUENCE_PING_PONG, 59.5f, 0, 1, 1, 480, {119, 121, 359, 361}}, // up, then down after the turn
        {SEQUENCE_PING_PONG, 0.5f, 0, 1, 1, 480, {1, 239, 241, 479}},
        {SEQUENCE_PLAY_ONCE, 60, 0, 1, 1, 240, {119}},
        {SEQUENCE_PLAY_ONCE, 0, 60, -1, 1, 240, {119}},
        {SEQUENCE_PLAY_ONCE, 60, 60, -1, 1, 240, {0}},
    };
    for (const Case& c : cases) {
        CSequence* s = Seq(c.mode, 60, 0.5f, 1);
        auto* message = new CMessageEventKey();
        message->channel = 0;
        ASSERT_TRUE(s->messageEventKeyframes->AddKeyframe(c.key, 0, false, false, Keys({message})));
        CLayerSequenceElement e;
        CSequenceInstance* inst = Play(s, e, c.head, c.direction);
        inst->speedScale = c.scale;
        std::vector<int> got;
        for (int i = 0; i < c.updates; ++i) {
            Sequence_ClearStepEvents();
            SequenceManager::UpdateInstance(&e, false);
            if (Sequence_PendingEvents().messages) got.push_back(i);
        }
        Sequence_ClearStepEvents();
        EXPECT_EQ(got, c.want) << "mode " << c.mode << " key " << c.key << " head " << c.head << " scale " << c.scale;
    }
}

} // namespace
