// Timelines: the TMLN loader, the table operations, moment searches and edits, and the per-step pass.
#include "runner/object/Timeline.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Timeline.h"
#include "runner/function/Function_Method.h"
#include "runner/code/VM_Entry.h"

#include <cstring>
#include <functional>
#include <string>
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
class TimelineTest : public InstTest {
protected:
    void SetUp() override
    {
        InstTest::SetUp();
        kztools::CGame game;
        game.objects = {Obj("obj_a")};
        kztools::STimeline a{"tl_a", {{0, 1}, {10, 2}, {20, 3}}};
        kztools::STimeline b{"tl_b", {{5, -1}}};
        game.timelines = {a, b};
        Load(game);
        TimeLine_InstallEventSource();
    }
    void TearDown() override
    {
        TimeLine_Free();
        InstTest::TearDown();
    }
    static std::vector<int32_t> Times(const CTimeLine* t)
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < t->GetMomentCount(); ++i) v.push_back(t->GetMomentTime(i));
        return v;
    }
};
}  // namespace

TEST_F(TimelineTest, LoadsTheChunk)
{
    ASSERT_EQ(TimeLine_GetCount(), 2);
    EXPECT_STREQ(TimeLine_GetName(0), "tl_a");
    EXPECT_EQ(TimeLine_FindByName("tl_b"), 1);
    EXPECT_EQ(TimeLine_FindByName("nope"), -1);
    CTimeLine* t = TimeLine_GetByIndex(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{0, 10, 20}));
    intptr_t a = t->GetMomentAction(1);
    ASSERT_FALSE(TimeLine_IsScriptAction(a));
    EXPECT_EQ(reinterpret_cast<CEvent*>(a)->code, 2);
    EXPECT_EQ(t->GetMomentTime(-1), 0);
    EXPECT_EQ(t->GetMomentAction(3), 0);
    EXPECT_EQ(TimeLine_GetByIndex(2), nullptr);
    EXPECT_STREQ(TimeLine_GetName(-1), "<undefined>");
}

TEST_F(TimelineTest, MomentSearches)
{
    CTimeLine t;
    for (int32_t m : {5, 10, 20}) t.AddMoment(m, 0);
    struct { double x; int32_t first, last; } cases[] = {{7.5, 1, 0}, {25, 3, 2}, {4, 0, -1}, {10, 1, 1}};
    for (auto& c : cases) {
        EXPECT_EQ(t.FirstMomentAtOrAfter(c.x), c.first) << c.x;
        EXPECT_EQ(t.LastMomentAtOrBefore(c.x), c.last) << c.x;
    }
    CTimeLine empty;
    EXPECT_EQ(empty.FirstMomentAtOrAfter(0), 0);
    EXPECT_EQ(empty.LastMomentAtOrBefore(0), -1);
}

TEST_F(TimelineTest, AddSetAndClearMoments)
{
    CTimeLine t;
    t.AddMoment(20, 1);
    t.AddMoment(5, 2);
    t.AddMoment(10, 3);
    EXPECT_EQ(Times(&t), (std::vector<int32_t>{5, 10, 20}));
    t.AddMoment(20, 9);  // already a moment: unchanged
    EXPECT_EQ(TimeLine_ActionScript(t.GetMomentAction(2)), 1);
    t.SetMoment(20, 9);
    EXPECT_EQ(TimeLine_ActionScript(t.GetMomentAction(2)), 9);
    EXPECT_EQ(t.GetMomentCount(), 3);
    t.ClearMoment(5);
    EXPECT_EQ(Times(&t), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(TimeLine_ActionScript(t.GetMomentAction(0)), 3);
    t.ClearMoment(15);  // not a moment
    t.ClearMoment(99);
    EXPECT_EQ(t.GetMomentCount(), 2);
}

TEST_F(TimelineTest, AddAndDeleteKeepTheSlotCount)
{
    int32_t n = TimeLine_Add();
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline2");
    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_EQ(TimeLine_GetCount(), 3);
    EXPECT_STREQ(TimeLine_GetName(0), "tl_b");
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline2");
    EXPECT_FALSE(TimeLine_Exists(2));
    EXPECT_FALSE(TimeLine_Delete(2));
    EXPECT_EQ(TimeLine_CountUsed(), 2);
    std::vector<int> idx;
    TimeLine_ListIndices(idx);
    EXPECT_EQ(idx, (std::vector<int>{0, 1}));
    EXPECT_TRUE(TimeLine_Prepare());
}

TEST_F(TimelineTest, CorruptChunkIsRejected)
{
    uint8_t body[8] = {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};  // 3 offsets announced, one present
    CChunk c;
    c.data = body;
    c.size = sizeof body;
    EXPECT_FALSE(TimeLine_Load(c));
}

// Moments at 0, 10, 20 with speed 1 and looping: each passed moment plays once, in order, and the
// position wraps after the last one.
TEST_F(TimelineTest, StepPassPlaysMomentsInOrderAndLoops)
{
    std::vector<int32_t> played;
    for (int code : {1, 2, 3})
        EventCode()[code] = [&played, code](CInstance*, CInstance*) { played.push_back(code); };
    CInstance* a = CRoom::CreateInstance(EnterRoom(), 0, 0, 0);
    a->SetTimelineIndex(0);
    a->instFlags |= kInstTimelineRunning | kInstTimelineLoop;
    for (int step = 0; step < 22; ++step) TimeLine_StepAll();
    EXPECT_EQ(played, (std::vector<int32_t>{1, 2, 3, 1}));
    // Speed 0 and a position moved forward by a script play the moments jumped over.
    played.clear();
    a->instFlags &= ~kInstTimelineLoop;
    a->SetTimelineSpeed(0);
    a->SetTimelineStepPosition(0);
    a->SetTimelinePosition(15);
    TimeLine_StepAll();
    EXPECT_EQ(played, (std::vector<int32_t>{1, 2}));
    // A stopped timeline plays nothing.
    played.clear();
    a->instFlags &= ~kInstTimelineRunning;
    a->SetTimelinePosition(0);
    a->SetTimelineSpeed(1);
    TimeLine_StepAll();
    EXPECT_TRUE(played.empty());
}

// Played backwards, each moment runs once as the position passes it (times q < t <= p for a step
// from p to q), also when the speed lands the position exactly on a moment's time; with looping the
// position wraps from below 0 to the last moment's time.
TEST_F(TimelineTest, NegativeSpeedPlaysEachMomentOnceGoingBack)
{
    std::vector<int32_t> played;
    for (int code : {1, 2, 3})
        EventCode()[code] = [&played, code](CInstance*, CInstance*) { played.push_back(code); };
    CInstance* a = CRoom::CreateInstance(EnterRoom(), 0, 0, 0);
    a->SetTimelineIndex(0);
    a->instFlags |= kInstTimelineRunning | kInstTimelineLoop;
    struct Case {
        float start, speed;
        int steps;
        std::vector<int32_t> want;
    } cases[] = {
        {20, -1, 21, {3, 2, 1}},
        {21, -1, 24, {3, 2, 1, 3}},   // from 0 the position wraps to 20 and plays it going on
        {25, -2.5f, 11, {3, 2, 1}},  // 22.5, 20, 17.5 (moment 20 once) ... 0, -2.5 (moment 0)
        {15, -10, 2, {2, 1}},
    };
    for (const Case& c : cases) {
        played.clear();
        a->SetTimelinePosition(c.start);
        a->SetTimelineStepPosition(c.start);
        a->SetTimelineSpeed(c.speed);
        for (int step = 0; step < c.steps; ++step) TimeLine_StepAll();
        EXPECT_EQ(played, c.want) << c.start << " " << c.speed;
    }
}

// Two timelines with the same moments 0, 10 and 20 (codes 1, 2, 3), for moments that edit the
// timeline they run in.
class TimelineEditTest : public InstTest {
protected:
    void SetUp() override
    {
        InstTest::SetUp();
        kztools::CGame game;
        game.objects = {Obj("obj_a")};
        kztools::STimeline t{"tl", {{0, 1}, {10, 2}, {20, 3}}};
        game.timelines = {t, t};
        Load(game);
        TimeLine_InstallEventSource();
    }
    void TearDown() override
    {
        TimeLine_Free();
        InstTest::TearDown();
    }
};

// A moment that empties or deletes the timeline it runs in: the pass plays none of the moments it
// had planned after it and reads no freed moment, and the position still advances, as the moment
// left it alone.
TEST_F(TimelineEditTest, AMomentThatClearsOrDeletesItsTimelineEndsThePass)
{
    std::vector<int32_t> played;
    std::function<void()> edit;
    EventCode()[1] = [&](CInstance*, CInstance*) {
        played.push_back(1);
        edit();
    };
    for (int code : {2, 3})
        EventCode()[code] = [&played, code](CInstance*, CInstance*) { played.push_back(code); };
    CInstance* a = CRoom::CreateInstance(EnterRoom(), 0, 0, 0);
    a->instFlags |= kInstTimelineRunning | kInstTimelineLoop;
    const struct {
        int32_t index;
        std::function<void()> edit;
    } cases[] = {
        {0, [] { TimeLine_GetByIndex(0)->Clear(); }},
        {1, [] { TimeLine_Delete(1); }},  // the last slot: nothing moves into it
    };
    for (const auto& c : cases) {
        played.clear();
        edit = c.edit;
        a->SetTimelineIndex(c.index);
        a->SetTimelinePosition(0);
        a->SetTimelineStepPosition(0);
        a->SetTimelineSpeed(25);  // one step covers all three moments
        TimeLine_StepAll();
        EXPECT_EQ(played, (std::vector<int32_t>{1})) << c.index;
        EXPECT_EQ(a->pathTimeline->timeline_position, 25.0f) << c.index;
    }
    EXPECT_EQ(TimeLine_GetByIndex(0)->GetMomentCount(), 0);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_GetCount(), 2);
}

// An instance a moment creates is not stepped in the same pass.
TEST_F(TimelineTest, InstancesCreatedDuringThePassWait)
{
    std::vector<int32_t> ids;
    CRoom* room = EnterRoom();
    auto start = [](CInstance* i) {
        i->SetTimelineIndex(0);
        i->instFlags |= kInstTimelineRunning;
    };
    EventCode()[1] = [&ids, room, start](CInstance* self, CInstance*) {
        ids.push_back(self->id);
        if (ids.size() == 1) start(CRoom::CreateInstance(room, 0, 0, 0));
    };
    CInstance* a = CRoom::CreateInstance(room, 0, 0, 0);
    start(a);
    TimeLine_StepAll();
    ASSERT_EQ(ids.size(), 1u);
    TimeLine_StepAll();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[1], a->id);
}

// A hand-made image: slot 0 empty (offset 0), slot 1 a timeline with no name and one moment without
// an event, slot 2 a record past the end of the image.
TEST_F(TimelineTest, EmptySlotsAndRecordsOutsideTheImage)
{
    std::vector<uint8_t> img(40, 0);
    auto put = [&img](size_t at, uint32_t v) { WriteLE32(img.data() + at, v); };
    put(0, 2);   // two slots
    put(4, 0);   // empty
    put(8, 12);  // record at 12
    put(12, 0);  // no name
    put(16, 1);  // one moment
    put(20, 7);  // time 7
    put(24, 0);  // no event record
    DataFile_SetImageCopy(img.data(), (uint32_t)img.size());
    CChunk c;
    c.data = DataImage_Start();
    c.size = 12;
    ASSERT_TRUE(TimeLine_Load(c));
    EXPECT_FALSE(TimeLine_Exists(0));
    EXPECT_STREQ(TimeLine_GetName(0), "<undefined>");
    ASSERT_TRUE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_GetByIndex(1)->GetMomentTime(0), 7);
    EXPECT_EQ(reinterpret_cast<CEvent*>(TimeLine_GetByIndex(1)->GetMomentAction(0))->code, -1);
    EXPECT_EQ(TimeLine_FindByName("<undefined>"), -1);

    put(8, 36);  // the record's moment count lies past the image
    DataFile_SetImageCopy(img.data(), (uint32_t)img.size());
    c.data = DataImage_Start();
    EXPECT_FALSE(TimeLine_Load(c));
    put(8, 12);
    put(16, 0x10000000);  // more moments than the image holds
    DataFile_SetImageCopy(img.data(), (uint32_t)img.size());
    c.data = DataImage_Start();
    EXPECT_FALSE(TimeLine_Load(c));
}

// ---- the timeline built-ins ----

namespace {
class TimelineBuiltinTest : public TimelineTest {
protected:
    static inline int32_t first = -1;
    void SetUp() override
    {
        TimelineTest::SetUp();
        if (first < 0) {
            first = g_BuiltinFunctionCount;
            Resource_RegisterBuiltins();
        }
    }
    static RValue Call(const char* name, std::vector<RValue> args)
    {
        int32_t index = -1;
        for (int32_t i = first; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].name, name) == 0) index = i;
        EXPECT_GE(index, 0) << name;
        RValue result;
        if (index < 0) return result;
        const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        g_BuiltinFunctions[index].routine(result, nullptr, nullptr, int32_t(args.size()),
                                          args.empty() ? nullptr : args.data());
        Code_SetCurrentBuiltin(previous);
        return result;
    }
    static RValue R(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static RValue Ref(int32_t index)
    {
        RValue v;
        v.v64 = int64_t((uint64_t(kRefTagTimeline) << 32) | uint32_t(index));
        v.kind = VALUE_REF;
        return v;
    }
};
}  // namespace

TEST_F(TimelineBuiltinTest, RegistersNineFunctionsInOrder)
{
    const char* names[] = {"timeline_exists", "timeline_get_name", "timeline_add", "timeline_delete", "timeline_clear",
                           "timeline_moment_clear", "timeline_moment_add_script", "timeline_size",
                           "timeline_max_moment"};
    const int32_t counts[] = {1, 1, 0, 1, 1, 2, 3, 1, 1};
    int32_t start = -1;
    for (int32_t i = first; i < g_BuiltinFunctionCount && start < 0; ++i)
        if (std::strcmp(g_BuiltinFunctions[i].name, names[0]) == 0) start = i;
    ASSERT_GE(start, 0);
    ASSERT_GE(g_BuiltinFunctionCount - start, 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_STREQ(g_BuiltinFunctions[start + i].name, names[i]);
        EXPECT_EQ(g_BuiltinFunctions[start + i].argc, counts[i]) << names[i];
    }
}

TEST_F(TimelineBuiltinTest, AddEditAndInspect)
{
    RValue t = Call("timeline_add", {});
    ASSERT_EQ(t.Kind(), (uint32_t)VALUE_REF);
    EXPECT_EQ(int64_t(uint64_t(t.v64) >> 32), kRefTagTimeline);
    int32_t index = int32_t(uint32_t(t.v64));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Call("timeline_max_moment", {t}).val, 0);  // a new timeline has no moments
    EXPECT_EQ(Call("timeline_size", {t}).val, 0);
    Call("timeline_moment_add_script", {t, R(10), R(100001)});
    Call("timeline_moment_add_script", {t, R(5), R(100002)});
    EXPECT_EQ(Call("timeline_size", {t}).val, 2);
    EXPECT_EQ(Call("timeline_max_moment", {t}).val, 10);
    Call("timeline_moment_add_script", {R(index), R(10), R(100003)});  // the same step: replaced
    CTimeLine* tl = TimeLine_GetByIndex(index);
    ASSERT_NE(tl, nullptr);
    EXPECT_EQ(tl->GetMomentCount(), 2);
    EXPECT_EQ(TimeLine_ActionScript(tl->GetMomentAction(1)), 100003);
    Call("timeline_moment_clear", {t, R(7)});  // no such moment: nothing
    EXPECT_EQ(tl->GetMomentCount(), 2);
    Call("timeline_moment_clear", {t, R(5)});
    EXPECT_EQ(Times(tl), (std::vector<int32_t>{10}));
    Call("timeline_clear", {t});
    EXPECT_EQ(tl->GetMomentCount(), 0);
    EXPECT_EQ(Call("timeline_exists", {t}).val, 1);
    RValue name = Call("timeline_get_name", {R(0)});
    EXPECT_STREQ(RValue_StringOrEmpty(&name), "tl_a");
    RValue gone = Call("timeline_get_name", {R(42)});
    EXPECT_STREQ(RValue_StringOrEmpty(&gone), "<undefined>");
}

// A method moment stores the number of what the method runs: a built-in's index, or -1 without
// a report for a function that is neither a script nor a built-in.
TEST_F(TimelineBuiltinTest, MethodMomentsStoreTheMethodsNumber)
{
    RValue t = Call("timeline_add", {});
    CTimeLine* tl = TimeLine_GetByIndex(int32_t(uint32_t(t.v64)));
    ASSERT_NE(tl, nullptr);
    int32_t size = -1;
    for (int32_t i = first; i < g_BuiltinFunctionCount; ++i)
        if (std::strcmp(g_BuiltinFunctions[i].name, "timeline_size") == 0) size = i;
    RValue builtin;
    Method_MakeFromIndex(&builtin, size);
    Call("timeline_moment_add_script", {t, R(4), builtin});
    static int anonymous = 0;
    RValue loose;
    VM_MakeMethod(&loose, &anonymous, nullptr);
    Call("timeline_moment_add_script", {t, R(8), loose});
    EXPECT_TRUE(Log::Errors().empty());
    ASSERT_EQ(tl->GetMomentCount(), 2);
    EXPECT_EQ(TimeLine_ActionScript(tl->GetMomentAction(0)), size);
    EXPECT_EQ(TimeLine_ActionScript(tl->GetMomentAction(1)), -1);
    RValue_Free(&builtin);
    RValue_Free(&loose);
}

TEST_F(TimelineBuiltinTest, MissingTimelinesAndBadReferences)
{
    // Lenient reads: no report.
    EXPECT_EQ(Call("timeline_exists", {R(99)}).val, 0);
    RValue undef;
    RValue_SetUndefined(&undef);
    EXPECT_EQ(Call("timeline_exists", {undef}).val, 0);
    EXPECT_TRUE(Log::Errors().empty());
    // Strict reads: an index outside the table is the reference error.
    EXPECT_EQ(Call("timeline_max_moment", {R(5)}).val, -1);
    EXPECT_TRUE(Log::Has("timeline_max_moment argument 1 invalid reference to"));
    Log::Errors().clear();
    EXPECT_EQ(Call("timeline_delete", {Ref(1)}).val, 1);
    EXPECT_EQ(TimeLine_GetCount(), 2);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_EQ(Call("timeline_size", {Ref(1)}).val, -1);  // an empty slot inside the table: missing
    EXPECT_EQ(Call("timeline_delete", {Ref(1)}).val, 0);
    EXPECT_TRUE(Log::Has("Trying to delete non-existing timeline."));
}
