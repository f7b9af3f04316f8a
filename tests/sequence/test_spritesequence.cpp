// A sprite's own sequence, read with the sprite's record: an instance showing the sprite takes its
// image from the sequence's frames track, its position advancing by image_speed and the sequence's
// speed; the loop mode wraps it; an image_index set by the game moves the position to that frame's
// keyframe; a finished play-once sequence raises animation end; a new sprite starts at the first
// keyframe.
#include "runner/instance/Instance.h"
#include "runner/instance/Command_Instances.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Activation.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/motion/Command_Motion.h"
#include "runner/sequence/SequenceModule.h"
#include "runner/sequence/SequenceSprite.h"
#include "runner/sequence/Sequence.h"
#include "tests/instance/InstFixture.h"
#include <memory>

namespace {
using namespace insttest;
using namespace kztools;

class SpriteSequenceTest : public InstTest {
protected:
    int animationEnds = 0;

    // Sprites 0 (looping) and 1 (played once): frames tracks with keys at 1, 2, 3, 4 showing
    // images 5, 6, 7, 8, one frame long each, 1 frame per game frame.
    void SetUp() override
    {
        InstTest::SetUp();
        Sequence_Init();
        CGame g;
        g.header.lastInstanceId = 100000;
        for (int32_t mode : {1, 0}) {
            auto seq = std::make_shared<SSequence>();
            seq->name = mode ? "seq_loop" : "seq_once";
            seq->loopMode = mode;
            seq->speed = 1;
            seq->speedType = 1;
            seq->length = 5;
            SSeqTrack frames;
            frames.model = "SpriteFramesTrack";
            for (int k = 0; k < 4; ++k) {
                SSeqKeyframe f;
                f.position = float(k + 1);
                f.length = 1;
                SSeqKey key;
                key.channel = 0;
                key.value = 5 + k;
                f.keys = {key};
                frames.keyframes.push_back(f);
            }
            seq->tracks = {frames};
            SSprite s;
            s.name = mode ? "spr_loop" : "spr_once";
            s.version = 2;
            s.sequence = seq;
            g.sprites.push_back(s);
        }
        g.objects.push_back(Obj("obj", {Ev(7, 7, 0)}));
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        Load(g);
        EnterRoom();
        EventCode()[0] = [this](CInstance*, CInstance*) { ++animationEnds; };
    }
    void TearDown() override
    {
        SequenceManager::FreeAll();
        InstTest::TearDown();
    }
};

TEST_F(SpriteSequenceTest, TheFramesTrackDrivesTheImage)
{
    CInstance* i = Command_CreateInstanceAtDepth(0, 0, 0, 0, nullptr);
    ASSERT_NE(i, nullptr);
    i->SetSpriteIndex(0);
    EXPECT_FLOAT_EQ(i->sequencePosition, 1); // the first keyframe's start
    i->image_index = 5;                      // what the frames track shows there
    // Positions 2, 3, 4, then 5 wraps to 0 (before the first key: its image), then 1.
    const float images[] = {6, 7, 8, 5, 5};
    const float positions[] = {2, 3, 4, 0, 1};
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(Sequence_StepSpriteAnimation(i, 60));
        EXPECT_FLOAT_EQ(i->sequencePosition, positions[step]) << step;
        EXPECT_FLOAT_EQ(i->image_index, images[step]) << step;
    }
    EXPECT_EQ(animationEnds, 0);
    // The game sets image 2 of 4 keyframes: the position moves to the third keyframe, then on.
    i->image_index = 2;
    ASSERT_TRUE(Sequence_StepSpriteAnimation(i, 60));
    EXPECT_FLOAT_EQ(i->sequencePosition, 4);
    EXPECT_FLOAT_EQ(i->image_index, 8);
    // Half speed through image_speed.
    i->image_speed = 0.5f;
    i->image_index = 5;
    i->sequencePosition = 1;
    ASSERT_TRUE(Sequence_StepSpriteAnimation(i, 60));
    EXPECT_FLOAT_EQ(i->sequencePosition, 1.5f);
}

TEST_F(SpriteSequenceTest, APlayOnceSequenceFinishesWithAnimationEnd)
{
    CInstance* i = Command_CreateInstanceAtDepth(0, 0, 0, 0, nullptr);
    ASSERT_NE(i, nullptr);
    i->SetSpriteIndex(1);
    i->image_index = 5;
    for (int step = 0; step < 3; ++step) Sequence_StepSpriteAnimation(i, 60);
    EXPECT_EQ(animationEnds, 0);
    EXPECT_FLOAT_EQ(i->sequencePosition, 4);
    Sequence_StepSpriteAnimation(i, 60); // reaches the end, 5
    EXPECT_FLOAT_EQ(i->sequencePosition, 5);
    EXPECT_EQ(animationEnds, 1);
    // A sprite without a sequence is left to the plain image step.
    i->SetSpriteIndex(-1);
    EXPECT_FALSE(Sequence_StepSpriteAnimation(i, 60));
}

// A sprite element of a room layer showing the looping sprite: each layer step moves its head by
// the sprite's speed (here one frame per game frame) x its image speed, the loop folds it, and the
// image is the frame of the keyframe at the head, -1 before the first key. Timed per second, the
// head moves by speed / fps, and not at all without a game speed.
TEST_F(SpriteSequenceTest, ALayerSpriteElementPlaysTheSequence)
{
    CSprite* sprite = Sprite_GetByIndex(0);
    ASSERT_NE(sprite, nullptr);
    sprite->speed = 1;
    sprite->speedType = 1;
    CLayer* layer = LayerManager::AddLayer(g_RunRoom, 0, "sprites", kLayerKindRoom);
    ASSERT_NE(layer, nullptr);
    auto* e = static_cast<CLayerSpriteElement*>(LayerManager::TakeElement(kLayerElementSprite));
    e->sprite_index = 0;
    e->framePos = 1;
    e->id = Layer_NextElementId();
    LayerManager::LinkElement(g_RunRoom, layer, e, true);
    const float images[] = {6, 7, 8, -1, 5};
    const float positions[] = {2, 3, 4, 0, 1};
    for (int step = 0; step < 5; ++step) {
        CRoom::AnimateLayers(g_RunRoom, 60);
        EXPECT_FLOAT_EQ(e->framePos, positions[step]) << step;
        EXPECT_FLOAT_EQ(e->image_index, images[step]) << step;
    }
    sprite->speedType = 0;
    sprite->speed = 30;
    e->image_speed = 2;
    CRoom::AnimateLayers(g_RunRoom, 60);  // 30 / 60 x 2
    EXPECT_FLOAT_EQ(e->framePos, 2);
    CRoom::AnimateLayers(g_RunRoom, 0);
    EXPECT_FLOAT_EQ(e->framePos, 2);
}

} // namespace
