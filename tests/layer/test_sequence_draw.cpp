// Sequence element drawing with hand-made evaluated nodes: the element transform and the sequence
// origin, node pairing past a disabled track, a graphic track's frame from the sprite's speed, a
// nested sequence's local head, the active keyframe rule, and clip masks leaving the level and the
// GPU state as they found them.
#include <cmath>
#include <vector>

#include "runner/layer/Layer_SequenceDraw.h"
#include "runner/particle/Particle.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/layer/LayerFixture.h"

using namespace layertest;

namespace {

// One record per call of the draw observer. The observer fills it by position, so the fields must
// stay in this order: type, world matrix, colour, alpha, value. What value holds depends on type:
// the tests read it as the image frame for a graphic track, the local head for a nested sequence
// and the system index for a particle track.
struct Seen {
    int32_t type;
    Matrix4x4 world;
    uint32_t colour;
    float alpha;
    double value;
};
// The observer lambda captures nothing and so cannot reach the fixture; it and the tests meet in
// this function's static list. The list outlives a single test, which is why SetUp empties it and
// tests that draw in a loop clear it on each pass.
std::vector<Seen>& SeenDraws()
{
    static std::vector<Seen> s;
    return s;
}

// Gives each test an entered room with one layer, a null graphics device and an observer that logs
// sequence draws. The helpers build sprites, tracks and elements in code, so a test can call
// DrawSequenceElement directly and check the log.
class SequenceDrawTest : public LayerTest {
protected:
    CRoom* room = nullptr;
    CLayer* layer = nullptr;

    void SetUp() override
    {
        // The order matters: the base fixture comes first, the one-room game must be loaded before
        // EnterRoom, and the device factory must be in place before GR_D3D_Init asks for a device.
        LayerTest::SetUp();
        kztools::CGame g;
        kztools::SRoom r;
        r.name = "rm";
        g.rooms = {r};
        g.header.roomOrder = {0};
        Load(g);
        g_RenderStateManager = RenderStateManager();
        Graphics_SetDeviceFactory([]() -> IGpuDevice* {
            NullDevice() = new CGpuNullDevice;
            NullDevice()->SetKeepDraws(true);
            return NullDevice();
        });
        // A failed assertion leaves SetUp at this point, with room and layer still null; the test
        // body is then skipped, but TearDown still runs.
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
        SequenceManager::Reset();
        room = EnterRoom();
        layer = Layer(room, 0, "Seq");
        SeenDraws().clear();
        Layer_SetSequenceDrawObserver([](int32_t type, const Matrix4x4& w, uint32_t c, float a, double v) {
            SeenDraws().push_back({type, w, c, a, v});
        });
    }
    void TearDown() override
    {
        // The observer goes first, so nothing freed below can add to the list, and the base
        // fixture goes last, mirroring SetUp.
        Layer_SetSequenceDrawObserver(nullptr);
        SequenceManager::FreeAll();
        VertexFormat_FreeAll();
        Graphics_Shutdown();
        Graphics_SetDeviceFactory(nullptr);
        LayerTest::TearDown();
    }

    // Sets the frame count and speed directly on an empty sprite. With speedType 0 the speed
    // counts frames per second, as the frame test below relies on.
    static int32_t SpriteOf(int32_t frames, float speed, int32_t speedType = 0)
    {
        int32_t i = Sprite_AddEmpty();
        CSprite* s = Sprite_GetByIndex(i);
        s->frameCount = frames;
        s->speed = speed;
        s->speedType = speedType;
        return i;
    }
    static CSequence* NewSequence(float length, float speed = 30)
    {
        CSequence* s = SequenceManager::CreateSequence();
        s->length = length;
        s->playbackSpeed = speed;
        return s;
    }
    // Appends a graphic track with a single keyframe that starts at from and lasts length sequence
    // frames; the sprite key sits in channel 0. Returns the track so that a test can add
    // sub-tracks, a tag or more keyframes.
    static CSequenceGraphicTrack* Graphic(CSequence* seq, int32_t sprite, float from, float length)
    {
        auto* t = new CSequenceGraphicTrack();
        seq->AppendTrack(t);
        auto* key = new CGraphicTrackKey();
        key->spriteIndex = sprite;
        auto* channels = new KeyChannelMap(1);
        channels->Insert(0, key);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a pointer.
        EXPECT_TRUE(t->keyframes->AddKeyframe(from, length, false, false, channels));
        return t;
    }
    // An element on the layer with a live instance of the sequence at head h.
    CLayerSequenceElement* Element(CSequence* seq, float h)
    {
        CLayerSequenceElement* e = LayerManager::GetNewSequenceElement();
        e->seq_id = seq->index;
        LayerManager::AddNewElement(room, layer, e, false);
        CSequenceInstance* inst = SequenceManager::CreateInstance();
        inst->sequenceIndex = seq->index;
        // Both heads get the same value, so the instance stands still at h instead of appearing to
        // have just moved there.
        inst->headPosition = inst->previousHeadPosition = h;
        e->instanceIndex = inst->index;
        return e;
    }
    // Where the world matrix of a draw puts a local point.
    static void Apply(const Matrix4x4& m, float x, float y, float* ox, float* oy)
    {
        *ox = x * m.m[0] + y * m.m[4] + m.m[12];
        *oy = x * m.m[1] + y * m.m[5] + m.m[13];
    }
};

TEST_F(SequenceDrawTest, TheElementTransformPutsTheSequenceOriginOnThePosition)
{
    CSequence* seq = NewSequence(10);
    seq->xorigin = 10;
    Graphic(seq, SpriteOf(1, 0), 0, 10);
    CLayerSequenceElement* e = Element(seq, 0);
    e->x = 100;
    e->y = 50;
    e->image_angle = 90;
    DrawSequenceElement(layer, e, nullptr);
    ASSERT_EQ(SeenDraws().size(), 1u);
    float x, y;
    // Local x 10 is the sequence's own origin, so it must land exactly on the element's position
    // (100, 50) whatever the rotation.
    Apply(SeenDraws()[0].world, 10, 0, &x, &y);
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 50, 1e-4);
    // A point 5 along the sequence's x axis is turned a quarter: it lies 5 away along y.
    Apply(SeenDraws()[0].world, 15, 0, &x, &y);
    // The absolute values accept a quarter turn either way: (100, 45) and (100, 55) both pass.
    EXPECT_NEAR(std::fabs(x - 100), 0, 1e-4);
    EXPECT_NEAR(std::fabs(y - 50), 5, 1e-4);
}

TEST_F(SequenceDrawTest, ADisabledTrackKeepsTheNodesPairedAndTheNodeColourApplies)
{
    CSequence* seq = NewSequence(10);
    auto* off = Graphic(seq, SpriteOf(1, 0), 0, 10);
    auto* sub = new CSequenceGraphicTrack();
    // The sub-track checks that the whole disabled branch is skipped when nodes are paired, not
    // just its top track.
    off->AppendSubTrack(sub);
    off->SetTag(new TagDisable());
    Graphic(seq, SpriteOf(1, 0), 0, 10);
    CLayerSequenceElement* e = Element(seq, 2);
    e->image_blend = 0x00FF80;  // blue 0, green 255, red 128
    e->image_alpha = 0.5f;
    // One node: the disabled track (and its sub-track) have none.
    SequenceDrawNode node;
    // The element itself stays at x 0, so a 7 in the logged matrix shows that the second track
    // received this node.
    node.matrix.m[12] = 7;
    node.multiply[0] = 0.5f;  // red halved
    node.add[1] = -0.5f;      // green halved
    node.multiply[3] = 4;     // alpha 4 x 0.5 = 2, capped at 1
    DrawSequenceElement(layer, e, &node);
    ASSERT_EQ(SeenDraws().size(), 1u);
    EXPECT_EQ(SeenDraws()[0].world.m[12], 7);
    // Red is the low byte: 128 x 0.5 = 64, or 0x40. Green is 255 less half of full scale, 127.5,
    // which is stored as 0x7F. Blue stays 0.
    EXPECT_EQ(SeenDraws()[0].colour, 0x007F40u);
    EXPECT_EQ(SeenDraws()[0].alpha, 1.0f);
}

// Frames of a plain sprite run at its own speed against the sequence's: 16 sequence frames at 30
// per second are 8 sprite frames at 15 per second, frame 8 of 8 is frame 0.
TEST_F(SequenceDrawTest, AGraphicTracksFrameFollowsTheSpritesSpeed)
{
    const struct {
        float head, from;
        int32_t frames;
        float speed;
        double frame;
    } cases[] = {{16, 0, 8, 15, 0}, {14, 0, 8, 15, 7}, {26, 10, 8, 15, 0}, {5, 0, 1, 15, 0}, {5, 0, 8, 0, 5}};
    for (const auto& c : cases) {
        SeenDraws().clear();
        CSequence* seq = NewSequence(100, 30);
        Graphic(seq, SpriteOf(c.frames, c.speed), c.from, 60);
        DrawSequenceElement(layer, Element(seq, c.head), nullptr);
        ASSERT_EQ(SeenDraws().size(), 1u) << c.head;
        EXPECT_EQ(SeenDraws()[0].value, c.frame) << c.head << " from " << c.from;
    }
}

TEST_F(SequenceDrawTest, ANestedKeyframePlaysFromItsOwnStart)
{
    CSequence* inner = NewSequence(100, 30);
    Graphic(inner, SpriteOf(1, 0), 0, 100);
    const struct {
        float from, length, head, local;
    } cases[] = {{10, 30, 25, 15}, {10, 30, 39.5f, 29}, {10, 0.5f, 10.2f, 0}};
    for (const auto& c : cases) {
        SeenDraws().clear();
        CSequence* outer = NewSequence(100, 30);
        auto* t = new CSequenceSequenceTrack();
        outer->AppendTrack(t);
        auto* key = new CSequenceTrackKey();
        key->sequence = inner->index;
        auto* channels = new KeyChannelMap(1);
        channels->Insert(0, key);
        ASSERT_TRUE(t->keyframes->AddKeyframe(c.from, c.length, false, false, channels));
        DrawSequenceElement(layer, Element(outer, c.head), nullptr);
        // Not a check for exactly one draw, since the inner sequence has a graphic track of its
        // own; the nested track's record has to be the first.
        ASSERT_FALSE(SeenDraws().empty()) << c.head;
        EXPECT_EQ(SeenDraws()[0].type, TRACK_TYPE_SEQUENCE);
        EXPECT_FLOAT_EQ((float)SeenDraws()[0].value, c.local) << c.head;
    }
}

TEST_F(SequenceDrawTest, TheActiveKeyframeCoversItsExtentAndTheLastOneTheEnd)
{
    CSequence* seq = NewSequence(50);
    // This test asks for keyframe indices and draws nothing, so the sprite index and the null
    // channels below play no part.
    auto* t = Graphic(seq, 0, 0, 10);
    ASSERT_TRUE(t->keyframes->AddKeyframe(20, 5, true, false, nullptr));  // stretches to 40
    ASSERT_TRUE(t->keyframes->AddKeyframe(40, 5, false, false, nullptr));
    const struct {
        float h;
        int32_t k;
    } cases[] = {{0, 0}, {9.9f, 0}, {10, -1}, {20, 1}, {39, 1}, {40, 2}, {44.9f, 2}, {45, 2}, {46, -1}, {50, 2}};
    for (const auto& c : cases) EXPECT_EQ(Layer_SequenceActiveKeyframe(t->keyframes, c.h, 50), c.k) << c.h;
}

TEST_F(SequenceDrawTest, AClipMaskLeavesTheLevelAndTheStatesAsItFoundThem)
{
    CSequence* seq = NewSequence(10);
    auto* clip = new CSequenceClipMaskTrack();
    seq->AppendTrack(clip);
    auto* mask = new CSequenceClipMask_MaskTrack();
    auto* subject = new CSequenceClipMask_SubjectTrack();
    clip->AppendSubTrack(mask);
    clip->AppendSubTrack(subject);
    const int32_t spr = SpriteOf(1, 0);
    // The casts give the braced list one common element type. Mask and subject each get a graphic
    // track with the same sprite, active over the whole sequence.
    for (CSequenceBaseTrack* part : {(CSequenceBaseTrack*)mask, (CSequenceBaseTrack*)subject}) {
        auto* g = new CSequenceGraphicTrack();
        part->AppendSubTrack(g);
        auto* key = new CGraphicTrackKey();
        key->spriteIndex = spr;
        auto* channels = new KeyChannelMap(1);
        channels->Insert(0, key);
        ASSERT_TRUE(g->keyframes->AddKeyframe(0, 10, false, false, channels));
    }
    // Taken before drawing, so the checks compare with whatever was current rather than with
    // assumed defaults. The depth check also catches a saved state left on the stack when the
    // values themselves happen to match.
    const int depth = g_RenderStateManager.Depth();
    const uint32_t before[3] = {g_RenderStateManager.GetState(RS_STENCILENABLE),
                                g_RenderStateManager.GetState(RS_COLORWRITEENABLE),
                                g_RenderStateManager.GetState(RS_ALPHATESTENABLE)};
    DrawSequenceElement(layer, Element(seq, 1), nullptr);
    // The mask, the subject, the mask again.
    ASSERT_EQ(SeenDraws().size(), 3u);
    EXPECT_EQ(Layer_SequenceClipLevel(), 0);
    EXPECT_EQ(g_RenderStateManager.Depth(), depth);
    EXPECT_EQ(g_RenderStateManager.GetState(RS_STENCILENABLE), before[0]);
    EXPECT_EQ(g_RenderStateManager.GetState(RS_COLORWRITEENABLE), before[1]);
    EXPECT_EQ(g_RenderStateManager.GetState(RS_ALPHATESTENABLE), before[2]);
}

}  // namespace

// A particle track draws the system its node names at the track's world transform, in the node's
// colour; a node without a system draws nothing.
TEST_F(SequenceDrawTest, AParticleTrackDrawsTheSystemItsNodeNames)
{
    CSequence* seq = NewSequence(10);
    seq->AppendTrack(new CSequenceParticleTrack());
    CLayerSequenceElement* e = Element(seq, 0);
    const int32_t system = ParticleSystem_Create(-1, false);
    ASSERT_GE(system, 0);
    SequenceDrawNode node;
    node.matrix.m[12] = 12;
    node.matrix.m[13] = 3;
    DrawSequenceElement(layer, e, &node);
    // The node has a transform but its particleSystem is still at its default, so this first draw
    // must log nothing. The second call differs in that one field.
    EXPECT_TRUE(SeenDraws().empty());
    node.particleSystem = system;
    DrawSequenceElement(layer, e, &node);
    ASSERT_EQ(SeenDraws().size(), 1u);
    EXPECT_EQ(SeenDraws()[0].type, TRACK_TYPE_PARTICLE);
    EXPECT_EQ(SeenDraws()[0].value, double(system));
    EXPECT_EQ(SeenDraws()[0].world.m[12], 12);
    EXPECT_EQ(SeenDraws()[0].world.m[13], 3);
    // Neither the element's blend nor the node's multiply and add were changed, so the colour
    // comes through as plain white.
    EXPECT_EQ(SeenDraws()[0].colour, 0xFFFFFFu);
    ParticleSystem_Destroy(system);
}
