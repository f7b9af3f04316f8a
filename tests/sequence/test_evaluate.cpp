// Track evaluation: node binding by position, dirty-only parameter work, matrices and colours of a
// graphic track's parameter children, origin inheritance, inherit-flagged parameters, subTypes from
// names, channel integration, display lengths, sprite-frame positions, world decomposition and the
// active span of a nested sequence key.
#include "SequenceFixture.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceInstance.h"
#include <cmath>

namespace {

class EvaluateTest : public SequenceTest {
protected:
    void TearDown() override
    {
        SequenceManager::FreeAll();
        SequenceTest::TearDown();
    }
    static CSequence* Seq(float length)
    {
        CSequence* s = SequenceManager::CreateSequence();
        s->length = length;
        s->playbackSpeed = 60;
        s->playbackSpeedType = 1;
        return s;
    }
    // A real track of a parameter kind with keyframes (position, one value per channel).
    static CSequenceRealTrack* Param(CSequenceBaseTrack* parent, const char* name,
                                     std::initializer_list<std::pair<float, std::vector<float>>> keys,
                                     bool interpolate = true)
    {
        auto* t = new CSequenceRealTrack();
        t->SetName(name);
        SetSubTypeFromName(t);
        t->interpolation = interpolate;
        for (const auto& k : keys) {
            auto* map = new KeyChannelMap(1);
            for (size_t c = 0; c < k.second.size(); ++c) map->Insert(int32_t(c), RealKey(int32_t(c), k.second[c]));
            EXPECT_TRUE(t->keyframes->AddKeyframe(k.first, 1, false, false, map));
        }
        if (parent) parent->AppendSubTrack(t);
        return t;
    }
    static CSequenceColorTrack* Colour(CSequenceBaseTrack* parent, const char* name,
                                       std::initializer_list<std::pair<float, uint32_t>> keys)
    {
        auto* t = new CSequenceColorTrack();
        t->SetName(name);
        SetSubTypeFromName(t);
        t->interpolation = 1;
        for (const auto& k : keys) {
            auto* key = new CColorTrackKey();
            key->channel = 0;
            key->colour = k.second;
            EXPECT_TRUE(t->keyframes->AddKeyframe(k.first, 1, false, false, Keys({key})));
        }
        if (parent) parent->AppendSubTrack(t);
        return t;
    }
    // Evaluates the sequence's tracks into the instance's nodes (identity world).
    static void Eval(CSequence* s, CSequenceInstance* inst, float head, float previous = -1)
    {
        Matrix4x4 world;
        Matrix_Identity(&world);
        SequencePathScope scope(s);
        SequenceManager::EvaluateTracks(nullptr, s, inst, &inst->rootNode, inst, world, nullptr, s->firstTrack, head,
                                        previous < 0 ? head : previous, 1, false);
    }
};

TEST_F(EvaluateTest, GraphicTrackNodeAtHeads)
{
    CSequence* s = Seq(30);
    auto* g = new CSequenceGraphicTrack();
    s->AppendTrack(g);
    Param(g, "position", {{0, {0, 0}}, {30, {30, 60}}});
    Param(g, "rotation", {{0, {0}}, {30, {90}}});
    Param(g, "scale", {{0, {1, 1}}, {30, {3, 3}}});
    Colour(g, "blend_multiply", {{0, 0xFFFFFFFFu}, {30, 0x00000000u}});
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    const struct {
        float head, x, y, angle, scale, colour;
    } cases[] = {
        {0, 0, 0, 0, 1, 1},
        {15, 15, 30, 45, 2, 127 / 255.0f}, // 127.5 truncated to a byte
        {30, 30, 60, 90, 3, 0},
    };
    for (const auto& c : cases) {
        Eval(s, inst, c.head);
        TrackEvalNode* n = inst->rootNode;
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->track, g);
        EXPECT_EQ(n->spriteIndex, -1); // no sprite in the key
        const uint64_t want = SequenceParamBit(PARAM_POSITION) | SequenceParamBit(PARAM_ROTATION) |
                              SequenceParamBit(PARAM_SCALE) | SequenceParamBit(PARAM_BLEND_MULTIPLY);
        EXPECT_EQ(n->setMask, want);
        // Row vectors: S . Rz . T with Rz's rows (c, -s), (s, c).
        const double r = c.angle * M_PI / 180.0;
        const float expected[16] = {float(c.scale * std::cos(r)), float(-c.scale * std::sin(r)), 0, 0,
                                    float(c.scale * std::sin(r)), float(c.scale * std::cos(r)), 0, 0,
                                    0, 0, 1, 0,
                                    c.x, c.y, 0, 1};
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(n->matrix.m[i], expected[i], 1e-4) << "head " << c.head << " m" << i;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(n->colormultiply[i], c.colour, 1e-6) << "head " << c.head;
        EXPECT_EQ(n->next, nullptr); // parameter tracks take no node
        EXPECT_EQ(n->firstChild, nullptr);
    }
    EXPECT_EQ(SequencePathStack::Top(), 0);
}

TEST_F(EvaluateTest, NodesAreBoundByPositionAndRecomputedOnlyWhenTheHeadMoves)
{
    CSequence* s = Seq(30);
    auto* a = new CSequenceGroupTrack();
    auto* b = new CSequenceGroupTrack();
    s->AppendTrack(Param(nullptr, "position", {{0, {1, 1}}})); // a top-level parameter track: no node
    s->AppendTrack(a);
    s->AppendTrack(b);
    Param(b, "position", {{0, {0, 0}}, {30, {30, 0}}});
    a->SetTag(new TagDisable());
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    Eval(s, inst, 10);
    TrackEvalNode* first = inst->rootNode;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->track, b); // the disabled track's slot goes to the next one
    EXPECT_EQ(first->next, nullptr);
    EXPECT_FLOAT_EQ(first->posx, 10);

    // The head stands still: a value written into the node stays.
    first->posx = 99;
    Eval(s, inst, 10);
    EXPECT_FLOAT_EQ(first->posx, 99);
    Eval(s, inst, 20);
    EXPECT_FLOAT_EQ(first->posx, 20);

    // Enabled again, `a` takes the first node and `b` a new second one (made dirty at once).
    a->RemoveTag(TAG_DISABLE);
    Eval(s, inst, 20);
    EXPECT_EQ(inst->rootNode, first);
    EXPECT_EQ(first->track, a);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->track, b);
    EXPECT_FLOAT_EQ(first->next->posx, 20);
    EXPECT_FLOAT_EQ(first->next->lastHeadPosition, 20);
}

TEST_F(EvaluateTest, ChildrenArePlacedAtTheParentsOriginUnlessTraitsSayOtherwise)
{
    for (int32_t traits : {0, 1}) {
        CSequence* s = Seq(30);
        auto* parent = new CSequenceGroupTrack();
        parent->traits = traits;
        s->AppendTrack(parent);
        Param(parent, "origin", {{0, {10, 20}}});
        Colour(parent, "blend_multiply", {{0, 0xFF808080u}});
        auto* child = new CSequenceGroupTrack();
        parent->AppendSubTrack(child);
        Colour(child, "blend_multiply", {{0, 0xFF808080u}});
        auto* grandchild = new CSequenceGroupTrack();
        child->AppendSubTrack(grandchild);
        CSequenceInstance* inst = SequenceManager::CreateInstance();
        Eval(s, inst, 5);
        TrackEvalNode* p = inst->rootNode;
        ASSERT_NE(p, nullptr);
        // The parent's own matrix moves its origin to 0, 0.
        EXPECT_FLOAT_EQ(p->matrix.m[12], -10);
        EXPECT_FLOAT_EQ(p->matrix.m[13], -20);
        TrackEvalNode* c = p->firstChild;
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->parent, p);
        EXPECT_FLOAT_EQ(c->matrix.m[12], traits ? 0 : 10) << traits;
        EXPECT_FLOAT_EQ(c->matrix.m[13], traits ? 0 : 20) << traits;
        // Colours multiply down the tree; a node without its own takes the parent's.
        const float half = 128 / 255.0f;
        EXPECT_NEAR(c->colormultiply[0], half * half, 1e-6);
        EXPECT_NEAR(c->colormultiply[3], 1, 1e-6);
        ASSERT_NE(c->firstChild, nullptr);
        EXPECT_NEAR(c->firstChild->colormultiply[1], half * half, 1e-6);
        EXPECT_TRUE(c->firstChild->setMask & SequenceParamBit(PARAM_BLEND_MULTIPLY));
        SequenceManager::FreeAll();
    }
}

TEST_F(EvaluateTest, ParameterApplication)
{
    auto* owner = new CSequenceGraphicTrack();
    auto* flagged = Param(owner, "position", {{0, {5, 6}}});
    flagged->inheritFlag = true;
    auto* node = new TrackEvalNode();
    auto apply = [&](uint32_t mask = 0xFFFFFFFFu) { ApplyParameterTracks(owner, 0, 60, node, mask); };
    apply();
    EXPECT_FLOAT_EQ(node->posx, 5);
    EXPECT_TRUE(node->appliedMask & SequenceParamBit(PARAM_POSITION));
    // Applied once and then kept: the next call skips it.
    node->posx = 0;
    apply();
    EXPECT_FLOAT_EQ(node->posx, 0);
    EXPECT_FALSE(node->setMask & SequenceParamBit(PARAM_POSITION));
    // A later position child without the flag clears the bit (and sets its own value) ...
    auto* plain = Param(owner, "position", {{0, {7, 8}}});
    apply();
    EXPECT_FLOAT_EQ(node->posx, 7);
    // ... so the flagged child is applied again on the next call.
    plain->SetTag(new TagDisable());
    apply();
    EXPECT_FLOAT_EQ(node->posx, 5);
    // A parent mask without the bit also lets it through again.
    node->posx = 0;
    apply(~uint32_t(SequenceParamBit(PARAM_POSITION)));
    EXPECT_FLOAT_EQ(node->posx, 5);

    // Colour kinds without keyframes fall back to white (multiply) and zero (add); a paragraph
    // spacing child changes paragraph spacing only.
    auto* other = new CSequenceTextTrack();
    Colour(other, "blend_multiply", {});
    Colour(other, "blend_add", {});
    Param(other, "paragraph_spacing", {{0, {3}}});
    auto* n2 = new TrackEvalNode();
    for (float& f : n2->colormultiply) f = 0.25f;
    for (float& f : n2->coloradd) f = 0.25f;
    ApplyParameterTracks(other, 0, 60, n2, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(n2->colormultiply[i], 1.0f);
        EXPECT_EQ(n2->coloradd[i], 0.0f);
    }
    EXPECT_FLOAT_EQ(n2->paragraphSpacing, 3);
    EXPECT_EQ(n2->lineSpacing, 0);
    EXPECT_EQ(n2->characterSpacing, 0);
    EXPECT_EQ(n2->frameSizeX, 0);

    // A bool track named as a transform has no value and sets nothing.
    auto* third = new CSequenceGroupTrack();
    auto* flag = new CSequenceBoolTrack();
    flag->SetName("rotation");
    SetSubTypeFromName(flag);
    third->AppendSubTrack(flag);
    auto* n3 = new TrackEvalNode();
    ApplyParameterTracks(third, 0, 60, n3, 0xFFFFFFFFu);
    EXPECT_EQ(n3->setMask, 0u);
    EXPECT_EQ(n3->rotation, 0);
}

TEST_F(EvaluateTest, SubTypesFromNames)
{
    const struct {
        const char* name;
        int32_t subType;
    } cases[] = {{"IMAGE_ANGLE", 8}, {"Position", 14}, {"image_blend", 10}, {"frame_size", 20}, {"FRAMESIZE", 20},
                 {"TEXTEFFECT_glowEnd", 27}, {"audioeffect_tremolo", 45}, {"positions", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(Sequence_SubTypeFromName(c.name), c.subType) << (c.name ? c.name : "null");
}

TEST_F(EvaluateTest, IntegrateChannel)
{
    auto* constant = Param(nullptr, "image_speed", {{0, {2}}}, false);
    auto* ramp = Param(nullptr, "image_speed", {{0, {0}}, {10, {10}}}, true);
    auto* steps = Param(nullptr, "image_speed", {{0, {1}}, {10, {3}}}, false);
    auto* unbaked = Param(nullptr, "image_speed", {{0, {1}}});
    float v = 0;
    for (auto* t : {constant, ramp, steps}) t->EvaluateChannel(0, 0, 60, &v); // bake
    const struct {
        CSequenceBaseTrack* track;
        float from, to, want;
    } cases[] = {
        {constant, 3, 7, 8}, {ramp, 0, 10, 50}, {ramp, 5, 10, 37.5f}, {steps, 5, 15, 20},
        {steps, -5, 0, 5},   {constant, 7, 3, 0},
    };
    for (const auto& c : cases) {
        float r = -1;
        EXPECT_TRUE(Sequence_IntegrateChannel(c.track, 0, c.from, c.to, &r));
        EXPECT_NEAR(r, c.want, 1e-4) << c.from << ".." << c.to;
    }
    float r = -1;
    EXPECT_FALSE(Sequence_IntegrateChannel(unbaked, 0, 0, 1, &r));
    EXPECT_FALSE(Sequence_IntegrateChannel(constant, 0, 0, 1, nullptr));
    constant->SetTag(new TagDisable());
    EXPECT_FALSE(Sequence_IntegrateChannel(constant, 0, 0, 1, &r));
}

TEST_F(EvaluateTest, DisplayLengthsAndSpriteFramePositions)
{
    auto* store = Sequence_CreateKeyframeStore(KEY_CLASS_SPRITE_FRAMES);
    auto frames = [](int32_t image) {
        auto* k = new CSpriteFramesTrackKey();
        k->channel = 0;
        k->imageIndex = image;
        return Keys({k});
    };
    ASSERT_TRUE(store->AddKeyframe(0, 1, false, false, frames(0)));
    ASSERT_TRUE(store->AddKeyframe(4, 2, false, false, frames(2)));
    ASSERT_TRUE(store->AddKeyframe(10, 1, true, false, frames(6)));
    ASSERT_TRUE(store->AddKeyframe(20, 1, true, false, frames(8)));
    EXPECT_EQ(store->GetDisplayLength(1, 60), 2);
    EXPECT_EQ(store->GetDisplayLength(2, 60), 9);  // stretched up to the next key, minus 1
    EXPECT_EQ(store->GetDisplayLength(3, 60), 39); // the last one up to the end
    EXPECT_EQ(store->GetDisplayLength(4, 60), 0);
    EXPECT_EQ(store->GetDisplayLength(-1, 60), 0);

    auto* track = new CSequenceSpriteFramesTrack();
    *track->GetKeyframeStoreSlot() = store;
    const struct {
        float x, frame;
    } cases[] = {
        {0.5f, 0.25f},          // covered by key 0 (frame 0), towards key 4 (frame 2)
        {2, 2},                 // nothing covers 2: the next key's frame
        {5, 2 + 4 * (1.0f / 6)}, // covered by key 4, towards key 10 (frame 6)
        {25, 8 + 5},            // the last key alone: + (x - position) / length
    };
    for (const auto& c : cases) EXPECT_NEAR(track->GetSpriteFrameAt(c.x), c.frame, 1e-5) << c.x;
    auto* empty = new CSequenceSpriteFramesTrack();
    EXPECT_EQ(empty->GetSpriteFrameAt(3), -1);
}

TEST_F(EvaluateTest, WorldDecomposition)
{
    auto build = [](float sx, float sy, float angle, float x, float y) {
        Matrix4x4 s, r, t, a, out;
        Matrix_Identity(&s);
        s.m[0] = sx;
        s.m[5] = sy;
        Matrix_BuildRotationZ(&r, angle);
        Matrix_Identity(&t);
        t.m[12] = x;
        t.m[13] = y;
        Matrix_Multiply(&a, &s, &r);
        Matrix_Multiply(&out, &a, &t);
        return out;
    };
    const struct {
        float sx, sy, angle, nodeRotation;
        SequenceDecomposed want;
    } cases[] = {
        {2, 3, 30, 0, {30, 2, 3, 5, 6}},
        // Mirrored in x: kept as a negative y scale when the angle matches the node's rotation,
        // else turned by -180 with a negative x scale (the same transform either way).
        {-1, 1, 30, -150, {-150, 1, -1, 5, 6}},
        {-1, 1, 30, 30, {-330, -1, 1, 5, 6}},
    };
    for (const auto& c : cases) {
        const SequenceDecomposed d = Sequence_DecomposeWorld(build(c.sx, c.sy, c.angle, 5, 6), c.nodeRotation);
        EXPECT_NEAR(d.angle, c.want.angle, 1e-3);
        EXPECT_NEAR(d.sx, c.want.sx, 1e-5);
        EXPECT_NEAR(d.sy, c.want.sy, 1e-5);
        EXPECT_NEAR(d.x, 5, 1e-5);
        EXPECT_NEAR(d.y, 6, 1e-5);
    }
}

TEST_F(EvaluateTest, NestedSequenceKeyIsActiveOverItsSpanAndCyclesAreEnteredOnce)
{
    CSequence* outer = Seq(60);
    CSequence* nested = Seq(5);
    nested->xorigin = 3;
    auto* track = new CSequenceSequenceTrack();
    outer->AppendTrack(track);
    auto sequenceKey = [](int32_t index) {
        auto* k = new CSequenceTrackKey();
        k->channel = 0;
        k->sequence = index;
        return Keys({k});
    };
    ASSERT_TRUE(track->keyframes->AddKeyframe(10, 5, false, false, sequenceKey(nested->index)));
    // The nested sequence shows the outer one, which shows itself: each is entered once per walk.
    auto* back = new CSequenceSequenceTrack();
    nested->AppendTrack(back);
    ASSERT_TRUE(back->keyframes->AddKeyframe(0, 5, false, false, sequenceKey(outer->index)));
    auto* inner = new CSequenceGroupTrack();
    nested->AppendTrack(inner);
    CSequenceInstance* inst = SequenceManager::CreateInstance();
    const struct {
        float previous, head;
        bool active;
    } cases[] = {{9.5f, 9.99f, false}, {9.5f, 10, true}, {14.5f, 14.99f, true}, {14.99f, 15, false}};
    for (const auto& c : cases) {
        Eval(outer, inst, c.head, c.previous);
        TrackEvalNode* n = inst->rootNode;
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->sequenceID, c.active ? nested->index : -1) << c.head;
        EXPECT_EQ(n->sequence, c.active ? nested : nullptr) << c.head;
        EXPECT_FLOAT_EQ(n->xorigin, c.active ? 3 : 0) << c.head;
        if (c.active) {
            // The nested sequence's tracks fill the node's children: `back` (which does not enter
            // the outer sequence again) and `inner`.
            ASSERT_NE(n->firstChild, nullptr);
            EXPECT_EQ(n->firstChild->track, back);
            EXPECT_EQ(n->firstChild->sequenceID, -1);
            ASSERT_NE(n->firstChild->next, nullptr);
            EXPECT_EQ(n->firstChild->next->track, inner);
        }
        EXPECT_EQ(SequencePathStack::Top(), 0);
    }
}

// A nested sequence's local head is brought into its own range by its own loop mode; a ping-pong
// fold sets the local direction (replaced, not flipped), anything in range keeps it.
TEST_F(EvaluateTest, NestedHeadsFoldByTheNestedLoopMode)
{
    const struct {
        int32_t mode;
        float head, direction, wantHead, wantDirection;
    } cases[] = {
        {SEQUENCE_PLAY_ONCE, 7, 1, 5, 1},     {SEQUENCE_PLAY_ONCE, -2, -1, 0, -1},
        {SEQUENCE_PLAY_ONCE, 5, 1, 5, 1},     {SEQUENCE_LOOP, 7, 1, 2, 1},
        {SEQUENCE_LOOP, -1, -1, 4, -1},       {SEQUENCE_LOOP, 5, 1, 0, 1},
        {SEQUENCE_PING_PONG, 7, 1, 3, -1},    {SEQUENCE_PING_PONG, 12, -1, 2, 1},
        {SEQUENCE_PING_PONG, 5, 1, 5, -1},    {SEQUENCE_PING_PONG, -2, -1, 2, 1},
        {SEQUENCE_PING_PONG, 3, -1, 3, -1},   {SEQUENCE_PING_PONG, INFINITY, 1, 0, 1},
    };
    for (const auto& c : cases) {
        CSequence* nested = Seq(5);
        nested->loopmode = c.mode;
        float direction = c.direction;
        EXPECT_EQ(Sequence_FoldPosition(nested, c.head, &direction), c.wantHead) << c.mode << " " << c.head;
        EXPECT_EQ(direction, c.wantDirection) << c.mode << " " << c.head;
    }
}

} // namespace
