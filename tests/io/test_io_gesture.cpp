// Gesture recognisers on a fake clock and a fixed 100 DPI (so 10 window pixels are 0.1 inch).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/FakeClock.h"
#include "runner/io/IO_Gesture.h"
#include "runner/io/IO_GestureSettings.h"
#include "runner/io/IO_State.h"
#include "runner/variable/Variable_Instance.h"

namespace {

struct Posted {
    int32_t kind;
    std::map<std::string, double> values;
};
std::vector<Posted> g_posted;
int32_t g_listeners = 1;

struct GestureTest : ::testing::Test {
    FakeClockScope clock;
    void SetUp() override
    {
        IO_SetCommandLineFile(nullptr, false);
        IO_Init();
        Gesture_ResetSettings();
        Gesture_SetDpi(100, 100);
        g_listeners = 1;
        Gesture_SetListenerCounter([] { return g_listeners; });
        Gesture_SetObserver([](int32_t kind, const std::vector<std::pair<std::string, double>>& values) {
            Posted p{kind, {}};
            for (const auto& v : values) p.values[v.first] = v.second;
            g_posted.push_back(p);
        });
        Gesture_Reset();
        g_posted.clear();
    }
    void TearDown() override
    {
        Gesture_Reset();
        Gesture_SetObserver(nullptr);
        Gesture_SetListenerCounter(nullptr);
        Gesture_SetDpi(0, 0);
        Gesture_ResetSettings();
        IO_Shutdown();
    }
    // One frame 20 ms after the previous: input update, then the gesture update.
    std::vector<Posted> Frame(int64_t ms = 20)
    {
        clock.clock.Advance(ms * 1000);
        g_posted.clear();
        IO_CopyContactsForFrame();
        IO_Update();
        Gesture_Update();
        return g_posted;
    }
};

std::vector<int32_t> Kinds(const std::vector<Posted>& p)
{
    std::vector<int32_t> k;
    for (const Posted& e : p) k.push_back(e.kind);
    return k;
}

TEST_F(GestureTest, NoListenersNoTracks)
{
    g_listeners = 0;
    Gesture_SetListenerCounter([] { return g_listeners; });
    IO_OnPointerDown(1, 10, 10);
    Frame();
    Frame();
    EXPECT_EQ(Gesture_TrackCount(), 0);
    EXPECT_EQ(Gesture_Count(), 0);
}

TEST_F(GestureTest, TapThenSecondTapGivesTapCountTwoAndDoubleTap)
{
    IO_OnPointerDown(1, 100, 100);
    EXPECT_TRUE(Kinds(Frame()).empty());
    EXPECT_EQ(Gesture_TrackCount(), 1);
    IO_OnPointerUp(1, 100, 100);
    std::vector<Posted> p = Frame();
    ASSERT_EQ(Kinds(p), std::vector<int32_t>{kGestureTap});
    EXPECT_EQ(p[0].values["tapcount"], 1);
    EXPECT_EQ(p[0].values["rawposX"], 100);
    EXPECT_EQ(p[0].values["touch"], 0);
    EXPECT_EQ(g_EventDataMap, -1);  // outside handlers

    IO_OnPointerDown(2, 103, 101);
    EXPECT_TRUE(Kinds(Frame()).empty());
    IO_OnPointerUp(2, 103, 101);
    p = Frame();
    ASSERT_EQ(Kinds(p), (std::vector<int32_t>{kGestureTap, kGestureDoubleTap}));
    EXPECT_EQ(p[0].values["tapcount"], 2);
    // Nothing more once the double-tap time has passed.
    EXPECT_TRUE(Kinds(Frame(150)).empty());
    EXPECT_EQ(Gesture_Count(), 0);
}

TEST_F(GestureTest, TapCountOffWaitsForTheDoubleTapTime)
{
    Gesture_Settings().tapCount = false;
    IO_OnPointerDown(1, 100, 100);
    Frame();
    IO_OnPointerUp(1, 100, 100);
    EXPECT_TRUE(Kinds(Frame()).empty());
    EXPECT_TRUE(Kinds(Frame(50)).empty());  // 50 ms after the release: still within 0.1 s
    std::vector<Posted> p = Frame(60);
    ASSERT_EQ(Kinds(p), std::vector<int32_t>{kGestureTap});
    EXPECT_EQ(p[0].values["tapcount"], 1);
}

TEST_F(GestureTest, SecondPressDecidesBetweenDoubleTapTapsAndDrag)
{
    // A first tap at (100, 100), then a second press at x2 held for `hold` ms before its release.
    struct Case {
        bool tapCount;
        int32_t x2;
        int32_t hold;
        std::vector<int32_t> afterFirst, atSecondPress, duringHold, atSecondRelease;
    };
    const std::vector<int32_t> none;
    const std::vector<int32_t> tap{kGestureTap};
    const Case cases[] = {
        // Far away: two separate single taps.
        {true, 200, 20, tap, none, none, tap},
        {false, 200, 20, none, tap, none, none},
        // Nearby with tap count off: only the double tap, no tap.
        {false, 101, 20, none, none, none, {kGestureDoubleTap}},
        // Nearby and held: a drag; with tap count off the first tap comes with it.
        {true, 101, 200, tap, none, {kGestureDragStart}, {kGestureDragEnd}},
        {false, 101, 200, none, none, {kGestureTap, kGestureDragStart}, {kGestureDragEnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tapCount) + " " + std::to_string(c.x2) + " " + std::to_string(c.hold));
        Gesture_Reset();
        Gesture_Settings().tapCount = c.tapCount;
        IO_OnPointerDown(1, 100, 100);
        Frame();
        IO_OnPointerUp(1, 100, 100);
        EXPECT_EQ(Kinds(Frame()), c.afterFirst);
        IO_OnPointerDown(1, c.x2, 100);
        EXPECT_EQ(Kinds(Frame()), c.atSecondPress);
        std::vector<int32_t> held;
        for (int32_t t = 20; t < c.hold; t += 20)
            for (int32_t k : Kinds(Frame())) held.push_back(k);
        EXPECT_EQ(held, c.duringHold);
        IO_OnPointerUp(1, c.x2, 100);
        EXPECT_EQ(Kinds(Frame()), c.atSecondRelease);
        for (int32_t t = 0; t < 3; ++t) Frame(200);
        EXPECT_EQ(Gesture_Count(), 0);
    }
}

TEST_F(GestureTest, HoldStartsADragAndAFastReleaseFlicks)
{
    IO_OnPointerDown(1, 100, 100);
    Frame();
    // Slow movement, 5 pixels (0.05 inch) a frame, starts nothing before 0.16 s.
    for (int i = 1; i <= 7; ++i) {
        IO_OnPointerUpdate(1, 100 + 5 * i, 100);
        EXPECT_TRUE(Kinds(Frame()).empty()) << i;  // up to 140 ms
    }
    IO_OnPointerUpdate(1, 140, 100);
    std::vector<Posted> p = Frame(30);  // 170 ms: the drag starts at the start point
    ASSERT_EQ(Kinds(p), std::vector<int32_t>{kGestureDragStart});
    EXPECT_EQ(p[0].values["rawposX"], 100);
    EXPECT_EQ(p[0].values["rawstartposX"], 100);
    IO_OnPointerUpdate(1, 150, 100);
    p = Frame();
    ASSERT_EQ(Kinds(p), std::vector<int32_t>{kGestureDragging});
    EXPECT_EQ(p[0].values["rawdiffX"], 10);
    EXPECT_TRUE(Kinds(Frame()).empty());  // no movement, no dragging
    // 50 pixels in 20 ms: 25 inches per second.
    IO_OnPointerUpdate(1, 200, 100);
    Frame();
    IO_OnPointerUp(1, 200, 100);
    p = Frame();
    ASSERT_EQ(Kinds(p), (std::vector<int32_t>{kGestureDragEnd, kGestureFlick}));
    EXPECT_EQ(p[0].values["isflick"], 1);
}

TEST_F(GestureTest, SlowReleaseIsNoFlick)
{
    IO_OnPointerDown(1, 100, 100);
    Frame();
    IO_OnPointerUpdate(1, 130, 100);  // 0.3 inch in one frame: a drag at once
    EXPECT_EQ(Kinds(Frame()), std::vector<int32_t>{kGestureDragStart});
    IO_OnPointerUpdate(1, 131, 100);  // then 0.01 inch in 20 ms: 0.5 inch per second
    Frame();
    IO_OnPointerUp(1, 131, 100);
    std::vector<Posted> p = Frame();
    ASSERT_EQ(Kinds(p), std::vector<int32_t>{kGestureDragEnd});
    EXPECT_EQ(p[0].values["isflick"], 0);
}

std::vector<Posted> Only(const std::vector<Posted>& p, int32_t from, int32_t to)
{
    std::vector<Posted> out;
    for (const Posted& e : p)
        if (e.kind >= from && e.kind <= to) out.push_back(e);
    return out;
}

TEST_F(GestureTest, PinchStartOutAndEnd)
{
    IO_OnPointerDown(1, 200, 200);
    IO_OnPointerDown(2, 300, 200);
    Frame();
    std::vector<Posted> all;
    for (int i = 1; i <= 3; ++i) {
        IO_OnPointerUpdate(1, 200 - 10 * i, 200);
        IO_OnPointerUpdate(2, 300 + 10 * i, 200);
        for (const Posted& e : Only(Frame(), kGesturePinchStart, kGesturePinchEnd)) all.push_back(e);
    }
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].kind, kGesturePinchStart);
    EXPECT_EQ(all[0].values["relativescale"], 1);
    EXPECT_EQ(all[0].values["touch1"], 0);
    EXPECT_EQ(all[0].values["touch2"], 1);
    EXPECT_EQ(all[1].kind, kGesturePinchOut);
    // From 140 to 160 pixels apart.
    EXPECT_NEAR(all[1].values["relativescale"], 160.0 / 140.0, 1e-5);
    IO_OnPointerUp(2, 330, 200);
    std::vector<Posted> end = Only(Frame(), kGesturePinchStart, kGesturePinchEnd);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].kind, kGesturePinchEnd);
    EXPECT_EQ(end[0].values["absolutescale"], 1);
}

TEST_F(GestureTest, RotationAcrossZeroReportsSmallRelativeAngles)
{
    // The line from finger 1 to finger 2 turns from -20 to +40 degrees around (300, 300), 2 degrees
    // a frame, crossing the 0/360 line.
    const double r = 100, deg = 3.14159265358979 / 180;
    auto place = [&](double a) {
        const int32_t dx = int32_t(std::lround(r * std::sin(a * deg))), dy = int32_t(std::lround(r * std::cos(a * deg)));
        return std::pair<int32_t, int32_t>{dx, dy};
    };
    auto [dx0, dy0] = place(-20);
    IO_OnPointerDown(1, 300 - dx0, 300 - dy0);
    IO_OnPointerDown(2, 300 + dx0, 300 + dy0);
    Frame();
    std::vector<Posted> all;
    for (double a = -18; a <= 40; a += 2) {
        auto [dx, dy] = place(a);
        IO_OnPointerUpdate(1, 300 - dx, 300 - dy);
        IO_OnPointerUpdate(2, 300 + dx, 300 + dy);
        for (const Posted& e : Only(Frame(), kGestureRotateStart, kGestureRotateEnd)) all.push_back(e);
    }
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].kind, kGestureRotateStart);
    bool crossed = false;
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i].kind, kGestureRotating);
        EXPECT_LT(std::fabs(all[i].values["relativeangle"]), 3.0) << i;
        crossed |= all[i].values["absoluteangle"] > 20;
    }
    EXPECT_TRUE(crossed);
}


// The same turn of two fingers is a rotation with the default rotate time and none with a time at
// either end of its range (a script's setting the time cannot hold becomes the lowest), whose
// horizon is held to the clock's range instead of wrapping round it.
TEST_F(GestureTest, RotateTimesAtTheEndsOfTheRangeFindNoRotation)
{
    const std::pair<int64_t, bool> cases[] = {{160000, true}, {INT64_MIN, false}, {INT64_MAX, false}};
    for (auto [t, rotates] : cases) {
        SCOPED_TRACE(t);
        Gesture_Reset();
        Gesture_Settings().rotateTime = t;
        IO_OnPointerDown(1, 200, 300);
        IO_OnPointerDown(2, 400, 300);
        std::vector<Posted> got;
        for (int i = 0; i <= 20; ++i) {
            const double a = 0.05 * i;
            IO_OnPointerUpdate(1, int32_t(std::lround(300 - 100 * std::cos(a))), int32_t(std::lround(300 - 100 * std::sin(a))));
            IO_OnPointerUpdate(2, int32_t(std::lround(300 + 100 * std::cos(a))), int32_t(std::lround(300 + 100 * std::sin(a))));
            for (const Posted& e : Only(Frame(), kGestureRotateStart, kGestureRotateEnd)) got.push_back(e);
        }
        EXPECT_EQ(!got.empty(), rotates);
        IO_OnPointerUp(1, 0, 0);
        IO_OnPointerUp(2, 0, 0);
        Frame();
    }
}

// A pinch or rotation found in one frame posts its start in the next even when a finger lifts
// then, and its end the frame after: every start has its end.
TEST_F(GestureTest, TwoFingerGestureStartsAndEndsWhenAFingerLiftsAtOnce)
{
    struct Case {
        const char* name;
        int32_t start, end;
        std::pair<int32_t, int32_t> (*finger2)(int i);  // finger 1 mirrors it about (250, 200)
    };
    const Case cases[] = {
        {"pinch", kGesturePinchStart, kGesturePinchEnd, [](int i) { return std::pair<int32_t, int32_t>{300 + 10 * i, 200}; }},
        {"rotate", kGestureRotateStart, kGestureRotateEnd,
         [](int i) {
             const double a = 0.05 * i;
             return std::pair<int32_t, int32_t>{int32_t(std::lround(250 + 50 * std::cos(a))),
                                                int32_t(std::lround(200 + 50 * std::sin(a)))};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gesture_Reset();
        auto [x0, y0] = c.finger2(0);
        IO_OnPointerDown(1, 500 - x0, 400 - y0);
        IO_OnPointerDown(2, x0, y0);
        Frame();
        for (int i = 1; i <= 30 && Gesture_Count() < 3; ++i) {
            auto [x, y] = c.finger2(i);
            IO_OnPointerUpdate(1, 500 - x, 400 - y);
            IO_OnPointerUpdate(2, x, y);
            Frame();
        }
        EXPECT_EQ(Gesture_Count(), 3) << "each finger's own gesture and the two-finger one";
        IO_OnPointerUp(2, 330, 200);
        std::vector<Posted> got = Only(Frame(), c.start, c.end);
        for (const Posted& e : Only(Frame(), c.start, c.end)) got.push_back(e);
        EXPECT_EQ(Kinds(got), (std::vector<int32_t>{c.start, c.end}));
        if (got.size() == 2) {
            EXPECT_EQ(got[1].values["touch2"], -1) << "the lifted finger's track is gone by then";
        }
        IO_OnPointerUp(1, 0, 0);
        Frame();
    }
}

}  // namespace
