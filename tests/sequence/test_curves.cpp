// Animation curves: evaluation, the three bakers, the curve table and the script properties.
#include "SequenceFixture.h"
#include "tests/common/ConsoleCapture.h"
#include "runner/function/Function_Asset.h"
#include "runner/run/RunModules.h"
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

using Points = std::vector<std::pair<double, double>>;

// Centripetal Catmull-Rom through the points, in plain double precision, with the values
// normalised by `range` above `lowest`: the expected samples of a smooth bake.
Points ReferenceSmooth(const Points& pts, int iterations, double lowest, double range)
{
    std::vector<std::pair<double, double>> e;
    e.push_back({pts.front().first, (pts.front().second - lowest) / range});
    for (const auto& p : pts) e.push_back({p.first, (p.second - lowest) / range});
    e.push_back({pts.back().first, (pts.back().second - lowest) / range});
    auto knot = [](std::pair<double, double> a, std::pair<double, double> b) {
        double d = (b.first - a.first) * (b.first - a.first) + (b.second - a.second) * (b.second - a.second);
        return std::pow(d == 0 ? 0.0001 : d, 0.25);
    };
    auto lerp = [](double ta, double tb, std::pair<double, double> p, std::pair<double, double> q, double t) {
        return std::pair<double, double>{((tb - t) * p.first + (t - ta) * q.first) / (tb - ta),
                                         ((tb - t) * p.second + (t - ta) * q.second) / (tb - ta)};
    };
    Points out;
    for (size_t s = 0; s + 1 < pts.size(); ++s) {
        auto p0 = e[s], p1 = e[s + 1], p2 = e[s + 2], p3 = e[s + 3];
        double t0 = 0, t1 = knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
        double previous = p1.first;
        for (int j = 0; j < iterations; ++j) {
            double t = t1 + j * (t2 - t1) / iterations;
            auto a1 = lerp(t0, t1, p0, p1, t), a2 = lerp(t1, t2, p1, p2, t), a3 = lerp(t2, t3, p2, p3, t);
            auto b1 = lerp(t0, t2, a1, a2, t), b2 = lerp(t1, t3, a2, a3, t);
            auto c = lerp(t1, t2, b1, b2, t);
            double x = std::min(std::max(c.first, previous), p2.first);
            previous = x;
            out.push_back({x, c.second * range + lowest});
        }
    }
    out.push_back(pts.back());
    return out;
}

double MaxDifference(const CAnimCurveChannel* ch, const Points& expected)
{
    double worst = 0;
    for (int32_t i = 0; i < ch->sampleCount; ++i)
        worst = std::max({worst, std::fabs(ch->samples[i].x - expected[size_t(i)].first),
                          std::fabs(ch->samples[i].y - expected[size_t(i)].second)});
    return worst;
}

TEST_F(SequenceTest, LinearChannelsInterpolateAndExtrapolate)
{
    CAnimCurveChannel* ramp = Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    CAnimCurveChannel* late = Channel(ANIMCURVE_LINEAR, 16, {{0.2f, 1}, {0.4f, 3}});
    CAnimCurveChannel* single = Channel(ANIMCURVE_LINEAR, 16, {{0.5f, 4}});
    CAnimCurveChannel* none = Channel(ANIMCURVE_LINEAR, 16, {});
    CAnimCurveChannel* steps = Channel(ANIMCURVE_LINEAR, 16, {{0, 1}, {0.5f, 1}, {0.5f, 9}, {1, 9}});
    const struct {
        CAnimCurveChannel* channel;
        float x, value;
    } cases[] = {
        {ramp, 0.25f, 2.5f}, {ramp, -3, 0}, {ramp, 7, 10},    // x is clamped to [0, 1] first
        {late, 0, -1},       {late, 1, 9},                     // the first and last pairs extrapolate
        {single, 0.9f, 4},   {none, 0.3f, 0},                  // fewer than two samples
        {steps, 0.5f, 9},    {steps, 0.75f, 9}, {steps, 0.25f, 1},
        {Channel(ANIMCURVE_LINEAR, 16, {{0.5f, 3}, {0.5f, 8}}), 0.2f, 3}, // a zero-width pair gives its first value
        {Channel(7, 16, {{0, 2}, {1, 4}}), 0.5f, 3},           // an unknown type bakes as linear
    };
    for (const auto& c : cases) EXPECT_NEAR(c.channel->Evaluate(c.x), c.value, 1e-5) << c.x;
}

TEST_F(SequenceTest, BakersMakeTheirSampleCounts)
{
    CConsoleCapture console;
    const struct {
        int32_t type, iterations, points, samples;
    } cases[] = {
        {ANIMCURVE_BEZIER, 16, 3, 65}, {ANIMCURVE_SMOOTH, 16, 3, 33}, {ANIMCURVE_BEZIER, 0, 3, 1},
        {ANIMCURVE_SMOOTH, 0, 3, 1},   {ANIMCURVE_SMOOTH, 4, 1, 0},   {ANIMCURVE_BEZIER, 4, 1, 0},
        {ANIMCURVE_LINEAR, 4, 3, 3},
        // Iteration counts whose bake the sample count cannot hold (2 x 2^30 overflowed it): each of
        // the two segments takes its share of the most samples a bake makes, 2^22.
        {ANIMCURVE_BEZIER, 1 << 30, 3, (1 << 22) - 1}, {ANIMCURVE_SMOOTH, INT32_MAX, 3, (1 << 22) - 1},
    };
    for (const auto& c : cases) {
        std::vector<CCurvePoint*> pts;
        for (int32_t i = 0; i < c.points; ++i) {
            pts.push_back(new CCurvePoint());
            pts.back()->posx = 0.5f * float(i);
            pts.back()->value = float(i * i);
        }
        auto* ch = new CAnimCurveChannel();
        ch->type = c.type;
        ch->iterations = c.iterations;
        ch->SetPoints(pts.data(), int32_t(pts.size()));
        float v = ch->Evaluate(0.5f);
        EXPECT_EQ(ch->sampleCount, c.samples) << c.type << " " << c.iterations;
        // With iterations 0 only the last point is baked: its value is the answer everywhere.
        if (c.samples == 1) {
            EXPECT_EQ(v, float((c.points - 1) * (c.points - 1)));
        }
    }
    EXPECT_TRUE(console.Has("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required"));
    EXPECT_TRUE(console.Has("Cannot evaluate bezier animation curve, a minimum of 2 points is required"));
}

TEST_F(SequenceTest, BezierSamplesFollowTheControlPoints)
{
    // Handles a third of the way along each side: the curve is the straight line y = x, sampled at
    // x(t) = 3u²t/3 + 3ut²·2/3 + t³ = t.
    auto* a = new CCurvePoint();
    auto* b = new CCurvePoint();
    b->posx = b->value = 1;
    a->outHandleX = a->outHandleY = 1.0f / 3;
    b->inHandleX = b->inHandleY = -1.0f / 3;
    CCurvePoint* pts[] = {a, b};
    auto* ch = new CAnimCurveChannel();
    ch->type = ANIMCURVE_BEZIER;
    ch->iterations = 2;
    ch->SetPoints(pts, 2);
    ch->EnsureBaked();
    ASSERT_EQ(ch->sampleCount, 5);
    for (int32_t j = 0; j < 5; ++j) {
        EXPECT_NEAR(ch->samples[j].x, 0.25 * j, 1e-6);
        EXPECT_NEAR(ch->samples[j].y, 0.25 * j, 1e-6);
    }
    EXPECT_NEAR(ch->Evaluate(0.6f), 0.6f, 1e-6);
}

TEST_F(SequenceTest, SmoothBakeNormalisesByTheValueRange)
{
    const struct {
        Points points;
        double lowest, range, wrongRange;
    } cases[] = {
        // Values span 0..0.5: a range not above 1 is taken as 1.
        {{{0, 0}, {0.3, 0.5}, {1, 0.1}}, 0, 1, 0.5},
        // All values below zero: the highest stays the smallest positive normal float, so the range
        // is about 5 (not -3 - -5 = 2).
        {{{0, -5}, {0.4, -3}, {1, -4.5}}, -5, 5 + double(FLT_MIN), 2},
        {{{0, 10}, {0.5, 40}, {1, 20}}, 10, 30, 1},
    };
    for (const auto& c : cases) {
        auto* ch = new CAnimCurveChannel();
        ch->type = ANIMCURVE_SMOOTH;
        ch->iterations = 16;
        std::vector<CCurvePoint*> pts;
        for (const auto& p : c.points) {
            pts.push_back(new CCurvePoint());
            pts.back()->posx = float(p.first);
            pts.back()->value = float(p.second);
        }
        ch->SetPoints(pts.data(), int32_t(pts.size()));
        ch->EnsureBaked();
        ASSERT_EQ(ch->sampleCount, 33);
        Points expected = ReferenceSmooth(c.points, 16, c.lowest, c.range);
        Points wrong = ReferenceSmooth(c.points, 16, c.lowest, c.wrongRange);
        EXPECT_LT(MaxDifference(ch, expected), 2e-5) << c.range;
        EXPECT_GT(MaxDifference(ch, wrong), 1e-3) << c.range; // the range matters to the shape
        // Samples never step back in x and the curve passes through its points.
        for (int32_t i = 1; i < ch->sampleCount; ++i) EXPECT_GE(ch->samples[i].x, ch->samples[i - 1].x);
        EXPECT_NEAR(ch->samples[16].y, c.points[1].second, 1e-4);
    }
}

TEST_F(SequenceTest, ChangedPointsRebakeWithAFreshStamp)
{
    CAnimCurveChannel* ch = Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    EXPECT_NEAR(ch->Evaluate(0.5f), 5, 1e-6);
    const int32_t baked = ch->changeStamp;
    EXPECT_EQ(baked, Sequence_ChangeCounter() - 1); // a stamp of its own
    ch->points[1]->value = 20;
    ch->points[1]->MarkChanged(); // the very next stamp after the bake: still seen as newer
    EXPECT_EQ(ch->points[1]->changeStamp, baked + 1);
    EXPECT_NEAR(ch->Evaluate(0.5f), 10, 1e-6);
    EXPECT_FALSE(ch->NeedsBake());
}

TEST_F(SequenceTest, CurveTableReusesFreedSlots)
{
    CAnimCurve* c[4];
    for (int i = 0; i < 4; ++i) c[i] = AnimCurveManager::AddNewCurve();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i]->index, i);
    c[1]->SetName("ac_one");
    EXPECT_EQ(AnimCurveManager::FindCurveByName("ac_one"), 1);
    EXPECT_EQ(AnimCurveManager::FindCurveByName("ac_none"), -1);
    EXPECT_STREQ(AnimCurveManager::GetCurveName(1), "ac_one");
    AnimCurveManager::DestroyCurve(c[2]);
    EXPECT_EQ(AnimCurveManager::GetCurveFromID(2), nullptr);
    EXPECT_FALSE(AnimCurveManager::CurveExists(2));
    EXPECT_FALSE(AnimCurveManager::ContainsCurve(c[2]));
    EXPECT_EQ(AnimCurveManager::Count(), 3);
    std::vector<int32_t> ids;
    AnimCurveManager::ListCurveIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 3}));
    CAnimCurve* again = AnimCurveManager::AddNewCurve();
    EXPECT_EQ(again->index, 2);
    ids.clear();
    AnimCurveManager::ListCurveIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3}));
    for (int32_t bad : {-1, 4, 1000}) EXPECT_EQ(AnimCurveManager::GetCurveFromID(bad), nullptr) << bad;
    AnimCurveManager::DestroyCurve(c[2]); // no longer in the table: nothing happens
    EXPECT_EQ(AnimCurveManager::Count(), 4);

    // Curves are assets to the asset lookups.
    int32_t type = -1;
    EXPECT_EQ(Asset_FindIndexByName("ac_one", &type), 1);
    EXPECT_EQ(type, ASSET_ANIMCURVE);
    EXPECT_STREQ(Asset_GetName(1, ASSET_ANIMCURVE), "ac_one");
    EXPECT_EQ(Asset_GetName(0, ASSET_ANIMCURVE), nullptr);

    // The shutdown step empties the table and hands every curve back to the collector.
    ASSERT_NE(Run_ModuleHooks().animCurvesFree, nullptr);
    Run_ModuleStep(Run_ModuleHooks().animCurvesFree);
    EXPECT_EQ(AnimCurveManager::Count(), 0);
    EXPECT_EQ(AnimCurveManager::GetCurveFromID(1), nullptr);
    EXPECT_EQ(c[1]->index, -1);
}

TEST_F(SequenceTest, CurvePropertiesReadWriteAndRefuse)
{
    CAnimCurveChannel* x = Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    CAnimCurveChannel* y = Channel(ANIMCURVE_LINEAR, 16, {{0, 5}, {1, 5}});
    CAnimCurve* curve = TableCurve({x, y});
    EXPECT_STREQ(curve->className, "AnimationCurve");
    EXPECT_STREQ(curve->prototype->className, "AnimationCurvePrototype");
    EXPECT_STREQ(x->prototype->className, "AnimationCurveChannelPrototype");
    EXPECT_STREQ(x->points[0]->prototype->className, "CurvePointPrototype");

    RValue name;
    RValue_SetString(&name, "ac_wave");
    Set(AnimCurve_SetName, curve, name);
    EXPECT_STREQ(curve->name, "ac_wave");
    RValue read = Get(AnimCurve_GetName, curve);
    EXPECT_STREQ(RValue_StringOrNull(&read), "ac_wave");
    RValue channels = Get(AnimCurve_GetChannels, curve);
    ASSERT_EQ(channels.arr->length, 2);
    EXPECT_EQ(channels.arr->items[1].obj, y);
    EXPECT_EQ(Get(AnimCurve_GetChannels, curve, 0).obj, x);
    EXPECT_EQ(Get(AnimCurveChannel_GetType, x).val, 0.0);
    EXPECT_EQ(Get(AnimCurveChannel_GetIterations, x).val, 16.0);
    EXPECT_EQ(Get(CurvePoint_GetValue, x->points[1]).val, 10.0);
    EXPECT_TRUE(Errors().empty());

    const struct {
        std::function<void()> call;
        const char* error;
    } refusals[] = {
        {[&] { Get(AnimCurve_GetChannels, curve, 2); }, "Trying to access entry 2 in an array with 2 elements"},
        {[&] { Get(AnimCurveChannel_GetPoints, x, -1); }, "Trying to access entry -1 in an array with 2 elements"},
        {[&] { Get(AnimCurve_GetName, curve, 0); }, "trying to index a property which is not an array"},
        {[&] { Set(CurvePoint_SetPosX, x->points[0], Real(3), 1); }, "trying to index a property which is not an array"},
        {[&] { Set(AnimCurve_SetChannels, curve, Objects({y}), 0); },
         "Can't currently set an individual element of the channels property"},
        {[&] { Set(AnimCurve_SetChannels, curve, Objects({y, x->points[0]})); },
         "Entry 1 in array passed to channels property is not an animation curve channel"},
        {[&] { Set(AnimCurveChannel_SetPoints, x, Objects({x->points[0]}), 1); },
         "Can't currently set an individual element of the points property"},
        {[&] { Set(AnimCurveChannel_SetPoints, x, Objects({y})); }, "Entry 0 in array passed to points property is not a point"},
    };
    for (const auto& r : refusals) {
        Errors().clear();
        r.call();
        EXPECT_TRUE(ErrorSeen(r.error)) << r.error;
    }
    // Nothing changed; a value that is not an array is ignored without a message.
    Errors().clear();
    Set(AnimCurve_SetChannels, curve, Real(4));
    EXPECT_TRUE(Errors().empty());
    ASSERT_EQ(curve->channelCount, 2);
    EXPECT_EQ(curve->channels[0], x);
    EXPECT_EQ(x->pointCount, 2);
    EXPECT_EQ(x->points[0]->posx, 0.0f);

    // Writes: points empty the bake, posx marks the point changed, type empties the bake.
    EXPECT_NEAR(x->Evaluate(0.5f), 5, 1e-6);
    const int32_t stamp = curve->changeStamp;
    Set(AnimCurveChannel_SetPoints, x, Objects({y->points[0], x->points[1]}));
    EXPECT_EQ(x->sampleCount, 0);
    EXPECT_NEAR(x->Evaluate(0.5f), 7.5, 1e-6);
    EXPECT_TRUE(curve->IsChangedSince(stamp));
    Set(CurvePoint_SetPosX, x->points[1], Real(0.5));
    EXPECT_NEAR(x->Evaluate(0.25f), 7.5, 1e-6);
    Set(AnimCurveChannel_SetType, x, Real(1));
    EXPECT_EQ(x->sampleCount, 0);
    EXPECT_EQ(x->type, 1);
    Set(AnimCurve_SetChannels, curve, Objects({y}));
    EXPECT_EQ(curve->channelCount, 1);
}

} // namespace
