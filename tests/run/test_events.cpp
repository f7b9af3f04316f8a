// Event dispatch: the recursion guard, the pending-room-change rule, clean-up before create, the
// saved event context, non-instance and destroyed targets, and timeline moments.
#include "runner/run/EventPasses.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
class EventTest : public InstTest {
protected:
    std::vector<std::string> seen;
    CInstance* a = nullptr;  // obj_a
    CInstance* p = nullptr;  // obj_p (persistent)

    void SetUp() override
    {
        InstTest::SetUp();
        kztools::CGame g;
        std::vector<kztools::SEvent> events = {Ev(0, 0, 2), Ev(1, 0, 2), Ev(2, 0, 2), Ev(3, 0, 1), Ev(7, 10, 2),
                                               Ev(8, 0, 2), Ev(12, 0, 2), Ev(14, 0, 2), Ev(3, 2, 3)};
        g.objects.push_back(Obj("obj_a", events));
        kztools::SObject persistent = Obj("obj_p", events);
        persistent.persistent = true;
        g.objects.push_back(persistent);
        g.objects.push_back(Obj("obj_child"));
        g.objects[2].parent = 0;  // inherits obj_a's events
        Load(g);
        // Code 2 records (type, subtype, object) of the running event.
        EventCode()[2] = [this](CInstance* self, CInstance*) {
            seen.push_back(std::to_string(self->id) + ":" + std::to_string(g_EventType) + "/" +
                           std::to_string(g_EventNumber) + "/" + std::to_string(g_EventObject));
        };
        CRoom* r = EnterRoom();
        a = CRoom::CreateInstance(r, 0, 0, 0);
        p = CRoom::CreateInstance(r, 0, 0, 1);
    }
};
}  // namespace

TEST_F(EventTest, ContextIsSetForTheEventAndRestoredAfter)
{
    g_EventType = 55;
    g_EventNumber = 66;
    g_EventObject = 77;
    EXPECT_TRUE(Event_Perform(a, a, 7, 10));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::to_string(a->id) + ":7/10/0");
    EXPECT_EQ(g_EventType, 55);
    EXPECT_EQ(g_EventNumber, 66);
    EXPECT_EQ(g_EventObject, 77);
    EXPECT_EQ(g_EventDepth, 0);
    // An inherited event reports the object that owns it.
    CInstance* c = CRoom::CreateInstance(g_RunRoom, 0, 0, 2);
    seen.clear();
    EXPECT_TRUE(Event_Perform(c, c, 7, 10));
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(c->id) + ":7/10/0"}));
    // No such event or object: true, nothing runs.
    seen.clear();
    EXPECT_TRUE(Event_Perform(a, a, 7, 11));
    EXPECT_TRUE(PerformEvent(a, a, 40, 7, 10, false));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(Event_Perform(nullptr, a, 7, 10));
}

TEST_F(EventTest, RecursionStopsAtThirtyTwoLevels)
{
    int levels = 0, deepest = 0;
    EventCode()[1] = [&](CInstance* self, CInstance* other) {
        ++levels;
        if (g_EventDepth > deepest) deepest = g_EventDepth;
        PerformEvent(self, other, self->object_index, 3, 0, false);
    };
    EXPECT_TRUE(Event_Perform(a, a, 3, 0));
    EXPECT_EQ(levels, 32);
    EXPECT_EQ(deepest, 32);
    EXPECT_EQ(g_EventDepth, 0);
    EXPECT_EQ(Log::Errors().size(), 1u);
    EXPECT_TRUE(Log::Has("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"));
}

TEST_F(EventTest, PendingRoomChangeRule)
{
    g_NewRoom = 3;
    struct Case {
        int32_t type;
        bool persistentInstance, persistentRoom, force, runs;
    } cases[] = {
        {2, false, false, false, false}, {2, true, false, false, true},  {2, false, true, false, true},
        {7, true, false, false, true},   {0, true, false, false, true},  {1, true, false, false, true},
        {14, true, false, false, true},  {8, true, false, false, false}, {8, false, true, false, false},
        {3, true, true, false, false},   {8, false, false, true, true},
    };
    for (const Case& c : cases) {
        seen.clear();
        CInstance* target = c.persistentInstance ? p : a;
        g_RunRoom->persistent = c.persistentRoom;
        int32_t subtype = c.type == 7 ? 10 : 0;
        if (c.type == 3) EventCode()[1] = EventCode()[2];
        bool result = PerformEvent(target, target, target->object_index, c.type, subtype, c.force);
        EXPECT_EQ(result, c.runs) << c.type << " " << c.persistentInstance << c.persistentRoom << c.force;
        EXPECT_EQ(seen.size(), c.runs ? 1u : 0u) << c.type;
    }
    // Nothing at all for Event_PerformAll while the change is pending.
    seen.clear();
    g_RunRoom->persistent = true;
    Event_PerformAll(2, 0);
    EXPECT_TRUE(seen.empty());
    g_NewRoom = -1;
    Event_PerformAll(2, 0);
    EXPECT_EQ(seen.size(), 2u);
    g_RunRoom = nullptr;
    EXPECT_FALSE(PerformEvent(a, a, 0, 2, 0, true));
}

TEST_F(EventTest, CleanUpNeedsACreatedInstanceAndNoPendingError)
{
    EXPECT_FALSE(Event_Perform(a, a, 12, 0));
    a->instFlags |= kInstCreated;
    g_VM_ExceptionPending = true;
    EXPECT_FALSE(Event_Perform(a, a, 12, 0));
    g_VM_ExceptionPending = false;
    EXPECT_TRUE(Event_Perform(a, a, 12, 0));
    EXPECT_EQ(seen.size(), 1u);
    // The forced form for asynchronous events has none of the guards.
    g_NewRoom = 1;
    a->instFlags &= ~kInstCreated;
    EXPECT_TRUE(Event_PerformForObject(a, a, 0, 12, 0));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(EventTest, NonInstanceTargetsAreRefused)
{
    RValue v;
    KZObjectBase* st = VM_NewStruct(&v);
    EXPECT_FALSE(PerformEvent(reinterpret_cast<CInstance*>(st), nullptr, 0, 7, 10, true));
    EXPECT_TRUE(Log::Has("Attempt to dispatch event on non-instance object"));
    EXPECT_TRUE(seen.empty());
}

TEST_F(EventTest, DestroyedInstancesReceiveNoEvents)
{
    a->instFlags |= kInstDestroyed;
    EXPECT_FALSE(Event_Perform(a, a, 7, 10));
    EXPECT_TRUE(seen.empty());
    CInstance* d = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    d->instFlags |= kInstDeactivated;
    CInstance* q = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    q->instFlags |= kInstDestroyPending;
    Event_PerformAll(7, 10);
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(p->id) + ":7/10/1"}));
}

TEST_F(EventTest, DestroyDuringAWalkKeepsTheWalkGoing)
{
    // An event that destroys the next instance: it stays linked until the flush and is skipped.
    CInstance* c = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    EventCode()[2] = [&](CInstance* self, CInstance*) {
        seen.push_back(std::to_string(self->id));
        if (self == a) {
            p->instFlags |= kInstDestroyed;
            ++g_RoomDestroyedCount;
        }
    };
    Event_PerformAll(7, 10);
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(a->id), std::to_string(c->id)}));
    EXPECT_EQ(g_RunRoom->active.count, 3);
    CRoom::FlushDestroyed(g_RunRoom, false);
    EXPECT_EQ(g_RunRoom->active.count, 2);
}

// The step pass walks each object's own instances itself, in the order they joined: an instance
// made during the pass and one deactivated during it are left out of that pass, and the new one
// takes its steps from the next pass on, behind the others.
TEST_F(EventTest, StepPassSkipsInstancesMadeOrDeactivatedDuringIt)
{
    CInstance* b = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    CInstance* c = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    CInstance* made = nullptr;
    std::vector<CInstance*> stepped;
    EventCode()[1] = [&](CInstance* self, CInstance*) {
        stepped.push_back(self);
        EXPECT_EQ(g_EventType, 3);
        if (self == a && !made) {
            made = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
            c->Deactivate();
        }
    };
    ObjectLists_Build();
    HandleStep(0);
    // Object by object: obj_a's instances, then p (obj_p).
    EXPECT_EQ(stepped, (std::vector<CInstance*>{a, b, p}));
    stepped.clear();
    HandleStep(0);
    EXPECT_EQ(stepped, (std::vector<CInstance*>{a, b, made, p}));
    EXPECT_EQ(g_EventType, 0);
    EXPECT_EQ(g_EventDepth, 0);
    ObjectLists_Free();
}

TEST_F(EventTest, UncaughtScriptExceptionsGoToTheHandler)
{
    static int handled = 0;
    handled = 0;
    Event_SetUncaughtHandler([](KZVXLException&) { ++handled; });
    EventCode()[2] = [](CInstance*, CInstance*) { throw KZVXLException(RValue()); };
    EXPECT_FALSE(Event_Perform(a, a, 7, 10));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(g_EventDepth, 0);  // the depth and the context unwind with the exception
    EXPECT_EQ(g_EventType, 0);
    Event_SetUncaughtHandler(nullptr);
}

TEST_F(EventTest, TimelineMomentsSetTheirContext)
{
    static CEvent moment;
    moment.code = 2;
    moment.owner = -1;
    Event_SetTimelineSource({[](int32_t timeline, int32_t index, int32_t* time, int32_t* action, CEvent** event) {
        if (timeline != 4 || index != 1) return false;
        *time = 30;
        *action = 0;
        *event = &moment;
        return true;
    }});
    Event_PerformTimelineMoment(a, a, 4, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(a->id) + ":100000/30/4"}));
    Event_PerformTimelineMoment(a, a, 4, 2);  // no such moment
    g_NewRoom = 2;
    Event_PerformTimelineMoment(a, a, 4, 1);  // room change pending
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(g_EventDepth, 0);
    Event_SetTimelineSource({nullptr});
}
