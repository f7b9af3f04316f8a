// Keyframe stores: ordered insertion, the windows the play head crosses (loop and ping-pong
// included), and the keyframe active at a moment.
#include "SequenceFixture.h"

namespace {

struct KF {
    float frame, length;
    bool stretch = false;
};

class KeyframeStoreTest : public SequenceTest {
protected:
    IKeyframeStore* Store(std::initializer_list<KF> keyframes)
    {
        auto* s = new CKeyFrameStore<CGraphicTrackKey>();
        for (const KF& k : keyframes) EXPECT_TRUE(s->AddKeyframe(k.frame, k.length, k.stretch, false, nullptr));
        return s;
    }
};

TEST_F(KeyframeStoreTest, KeyframesAreKeptInPositionOrderOnePerPosition)
{
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    auto* key = new CGraphicTrackKey();
    key->channel = 2;
    EXPECT_TRUE(store->AddKeyframe(10, 1, false, false, nullptr));
    EXPECT_TRUE(store->AddKeyframe(0, 1, false, true, nullptr));
    EXPECT_TRUE(store->AddKeyframe(5, 1, false, false, Keys({key})));
    KeyChannelMap* again = Keys({new CGraphicTrackKey()});
    EXPECT_FALSE(store->AddKeyframe(5, 3, true, false, again)); // the map stays the caller's
    delete again;
    ASSERT_EQ(store->count, 3);
    EXPECT_EQ(store->At(0)->frame, 0.0f);
    EXPECT_EQ(store->At(1)->frame, 5.0f);
    EXPECT_EQ(store->At(2)->frame, 10.0f);
    EXPECT_TRUE(store->At(0)->disabled); // kept, and still found by the queries
    EXPECT_EQ(store->FindKeyframeAt(0.5f, 20), 0);
    EXPECT_EQ(store->KeyframeAt(1)->Key(2), key);
    EXPECT_EQ(store->At(1)->length, 1.0f);
    EXPECT_STREQ(store->At(1)->className, "SequenceKeyframe");
    // A map holding a key of another class is refused.
    KeyChannelMap* wrong = Keys({RealKey(0, 1)});
    EXPECT_FALSE(store->AddKeyframe(7, 1, false, false, wrong));
    delete wrong;
    EXPECT_EQ(store->count, 3);
}

TEST_F(KeyframeStoreTest, WindowsFollowTheirInclusiveEnds)
{
    IKeyframeStore* pair = Store({{10, 1}, {20, 1}});
    IKeyframeStore* touching = Store({{3, 2}});
    const struct {
        IKeyframeStore* store;
        float a, b, direction;
        bool includeEnds;
        float length;
        bool found;
        int32_t first, last;
    } cases[] = {
        {pair, 10, 20, 1, false, 20, true, 0, 0},   // high end exclusive
        {pair, 10, 20, 1, true, 20, true, 0, 1},    // inclusive at the sequence's end
        {pair, 10, 20, 1, true, 30, true, 0, 0},    // ...but only there
        {pair, 20, 10, -1, false, 20, true, 1, 0},  // backward: later first
        {pair, 11, 19, 1, false, 20, true, 0, 0},    // low end touches the end at 11
        {pair, 11.5f, 19, 1, false, 20, false, -9, -9},
        {pair, 21.5f, 25, 1, false, 30, false, -9, -9}, // past the last keyframe's end
        {pair, 0, 9, 1, false, 30, false, -9, -9},   // before the first
        {touching, 5, 7, 1, false, 10, true, 0, 0},  // inclusive low end touches the end at 5
        {touching, 7, 5, -1, false, 10, false, -9, -9},
        {touching, 0, 3, -1, false, 10, true, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t first = -9, last = -9;
        bool found = c.store->FindKeyframesInWindow(c.a, c.b, first, last, c.direction, c.includeEnds, c.length);
        EXPECT_EQ(found, c.found) << c.a << " -> " << c.b;
        EXPECT_EQ(first, c.first) << c.a << " -> " << c.b;
        EXPECT_EQ(last, c.last) << c.a << " -> " << c.b;
    }
}

TEST_F(KeyframeStoreTest, LoopAndPingPongStepsAreSplitWhereTheHeadTurned)
{
    IKeyframeStore* store = Store({{1, 1}, {30, 1}, {58.5f, 0.25f}, {59.5f, 0.25f}});
    const struct {
        int32_t loop;
        float stepInverse, from, to, direction;
        bool wrapped, found;
        int32_t first0, last0, first1, last1;
    } cases[] = {
        {1, 0.5f, 58, 2, 1, true, true, 2, 3, 0, 0},    // loop 58 -> 2: 58..60 then 0..2
        {1, 0.5f, 28, 31, 1, false, true, 1, 1, -1, -1}, // an ordinary forward step
        {1, 0.5f, 2, 59, -1, true, true, 0, 0, 3, 3},   // backward past 0: 2..0 then 60..59
        {0, 0.5f, 28, 31, 1, false, true, 1, 1, -1, -1},
        {0, 0.5f, 3, 29, 1, false, false, -1, -1, -1, -1},
        // Ping-pong, per-step distance 2: 59 -> 59 moving backward reflected at the end.
        {2, 0.5f, 59, 59, -1, false, true, 3, 3, 3, 3},
        // A full step backward is no turn: one window.
        {2, 0.5f, 59, 57, -1, false, true, 2, 2, -1, -1},
        // Reflected at 0 while moving forward: 1.5 -> 0.5.
        {2, 0.5f, 1.5f, 0.5f, 1, false, true, 0, 0, -1, -1},
        {3, 0.5f, 0, 10, 1, false, false, -1, -1, -1, -1}, // no such loop mode
    };
    for (const auto& c : cases) {
        int32_t first[2], last[2];
        bool found = store->GetKeyframeRange(c.loop, c.stepInverse, 60, c.from, c.to, c.direction, first, last, false, c.wrapped);
        EXPECT_EQ(found, c.found) << c.loop << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(first[0], c.first0) << c.loop << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(last[0], c.last0) << c.loop << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(first[1], c.first1) << c.loop << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(last[1], c.last1) << c.loop << ": " << c.from << " -> " << c.to;
    }
}

TEST_F(KeyframeStoreTest, ActiveKeyframeAtAMoment)
{
    IKeyframeStore* endsAtLength = Store({{0, 10}, {10, 10}});
    IKeyframeStore* endsEarly = Store({{0, 10}, {10, 5}});
    IKeyframeStore* stretched = Store({{10, 0, true}, {20, 10}});
    IKeyframeStore* stretchedLast = Store({{0, 2}, {5, 0, true}});
    const struct {
        IKeyframeStore* store;
        float time;
        int32_t index;
    } cases[] = {
        {endsAtLength, 20, 1},  // the very end belongs to a last keyframe that ends there
        {endsAtLength, 9.99f, 0},
        {endsEarly, 20, -1},
        {endsEarly, 14.9f, 1},
        {stretched, 10, 0},
        {stretched, 19.99f, 0},
        {stretched, 20, 1},
        {stretched, 25, 1},
        {stretched, 9, -1},
        {stretchedLast, 1000, 1},
        {stretchedLast, 3, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.store->FindKeyframeAt(c.time, 20), c.index) << c.time;
}

TEST_F(KeyframeStoreTest, AnEmptyStoreFindsNothing)
{
    IKeyframeStore* empty = Store({});
    int32_t first[2] = {7, 7}, last[2] = {7, 7};
    EXPECT_FALSE(empty->GetKeyframeRange(1, 1, 60, 0, 10, 1, first, last, true, false));
    EXPECT_EQ(first[0], -1);
    EXPECT_EQ(last[1], -1);
    int32_t f = 7, l = 8;
    EXPECT_FALSE(empty->FindKeyframesInWindow(0, 10, f, l, 1, false, 60));
    EXPECT_EQ(f, 7);
    EXPECT_EQ(l, 8);
    EXPECT_EQ(empty->FindKeyframeAt(0, 60), -1);
}

} // namespace
