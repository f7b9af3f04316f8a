// Event dispatch: the recursion guard, the pending-room-change rule, clean-up before create, the
// saved event context, non-instance and destroyed targets, and timeline moments.
#include <algorithm>

#include "runner/function/Function_Variable.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/run/EventPasses.h"
#include "runner/run/Run.h"
#include "runner/variable/BuiltinVariables.h"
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
                                               Ev(8, 0, 2), Ev(12, 0, 2), Ev(14, 0, 2), Ev(3, 2, 3),
                                               Ev(7, 62, 4)};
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

// An asynchronous result reaches every listener, also after one of them asked for another room:
// the pending-room-change rule is not applied to it (a second non-persistent instance in a
// non-persistent room still hears it). A destroyed listener is passed over.
TEST_F(EventTest, AsynchronousResultsReachEveryListenerAfterARoomChangeRequest)
{
    CInstance* b = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    CInstance* gone = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    gone->instFlags |= kInstDestroyed;
    g_RunRoom->persistent = false;
    EventCode()[4] = [this](CInstance* self, CInstance* other) {
        seen.push_back(std::to_string(self->id) + (other == self ? "" : "?"));
        g_NewRoom = 3;
    };
    ObjectLists_Build();
    Async_DispatchEvent(62);
    ObjectLists_Free();
    g_NewRoom = -1;
    EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(a->id), std::to_string(b->id), std::to_string(p->id)}));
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

// ---- a unit's pass form ----

namespace {
// A step written as a body over its self (CodePass.h): n += 1 and x += 1 through the tested accesses,
// then, after Leave(), what the scenario gives the instance to do. Each run logs what the unit finds
// on entry: the instance, the event context, the error flag, the trace's top frame and whether the
// self tests passed.
VariableRef g_passN = {"n", -1}, g_passX = {"x", -1};
struct PassScenario {
    std::map<CInstance*, std::string> names;
    // By name, in the acting pass; by "name@pass" in that pass.
    std::map<std::string, std::function<void(CInstance*)>> actions;
    std::vector<std::string> log;
    bool actingPass = true;
    int passIndex = 0;
};
PassScenario* g_pass = nullptr;

struct CountingStep {
    static constexpr const char* kName = "counting_step";
    using Self = CodeUnitSelfOf<CodeBuiltins<CodeBuiltinName{kRealFieldX, &g_passX}>, g_passN>;
    static void Body(Self& self, CInstance* other, ScriptTraceFrame& trace)
    {
        CInstance* const me = self.Checked().self;
        const ScriptTraceFrame* top = ScriptTrace_Head();
        const std::string name = g_pass->names.count(me) ? g_pass->names[me] : "?";
        g_pass->log.push_back(name + (other == me ? "" : " other") + " " + std::to_string(g_EventType) + "/" +
                              std::to_string(g_EventNumber) + "/" + std::to_string(g_EventObject) + " d" +
                              std::to_string(g_EventDepth) + (g_ArgumentRelative ? " rel" : "") +
                              (VM_GetErrorSeen() ? " err" : "") + " " + (top ? top->name : "-") + ":" +
                              std::to_string(top ? top->line : -1) + (self.Tested() ? " T" : ""));
        self.SetOwn<0>(self.GetOwn<0>() + 1);
        trace.line = 2;
        self.Set<kRealFieldX>(g_passX, self.Get<kRealFieldX>(g_passX) + 1);
        auto it = g_pass->actions.find(name + "@" + std::to_string(g_pass->passIndex));
        if (it == g_pass->actions.end() && g_pass->actingPass) it = g_pass->actions.find(name);
        if (it == g_pass->actions.end()) return;
        self.Leave();
        it->second(me);
    }
};

// What a scenario leaves: the logs of two step passes, each instance's n and x, and how often the
// collision module heard of a move (the solid instance's moves among them).
// Scenario 0 changes the instances around the runs that leave the tested accesses; scenario 1 changes
// instances further ahead, so that the pass meets them after runs that stayed tested (made during
// the pass, destroyed, deactivated, given a flag the collision module watches). Scenario 2 leaves
// obj_a's list as it is for two passes, so that its certificate answers for the third (*certified
// says whether it did), which changes instances ahead of certified runs: a variable taken away, an
// object changed, an instance made, a number made a text.
std::vector<std::string> RunPassScenario(bool passForms, int32_t* handled, int scenarioIndex = 0,
                                         bool* certified = nullptr)
{
    PassScenario scenario;
    g_pass = &scenario;
    Variable_BuiltIn_InstallGroups();
    Variable_BuiltIn_Init();
    g_passN.slot = Variable_GetOrAddSlot("n");
    g_passX.slot = Variable_BuiltIn_Find("x");
    Code_PrepareVariableRef(&g_passN);
    Code_PrepareVariableRef(&g_passX);
    // Moves of these instances need no word to the collision module (as in a game without solids).
    g_InstanceServices.collisionWatchObjectFlags = kObjectCollides;
    g_InstanceServices.collisionWatchInstanceFlags = kInstSolid;
    static int32_t s_marks;
    s_marks = 0;
    g_InstanceServices.collisionMarkDirty = [](CInstance*) { ++s_marks; };
    // Unit 1 (the step of obj_a, inherited by obj_child, and of obj_p) is the counting step.
    static CompiledFunctionEntry units[kUnits];
    static CompiledPassFn passes[kUnits];
    std::copy(Units(), Units() + kUnits, units);
    units[1].function = reinterpret_cast<void*>(&Code_UnitEntry<CountingStep>);
    passes[1] = &Code_UnitPass<CountingStep>;
    CompiledCodeLink* link = CompiledCodeLink_Get();
    link->units = units;
    link->unitPasses = passForms ? passes : nullptr;

    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) scenario.names[i] = i->object_index == 0 ? "a" : "p";
    std::vector<CInstance*> m;
    for (int k = 0; k < 15; ++k) {
        CInstance* i = CRoom::CreateInstance(g_RunRoom, float(k), 0, 0);
        scenario.names[i] = "m" + std::to_string(k);
        if (k == 3) {
            RValue text;
            RValue_InitString(&text, "text");
            Variable_SetValueDirect(i, g_passN.slot, kArrayWholeValue, &text);
            RValue_Free(&text);
        } else {
            Code_SetReal(i, g_passN.slot, 10 * k);
        }
        m.push_back(i);
    }
    // A solid one after a plain one: the move must reach the collision module.
    m[1]->instFlags |= kInstSolid;
    auto& act = scenario.actions;
    if (scenarioIndex == 0) {
        act["m1"] = [&](CInstance*) {
            m[2]->instFlags |= kInstDestroyed;
            ++g_RoomDestroyedCount;
        };
        act["m4"] = [&](CInstance*) { scenario.names[CRoom::CreateInstance(g_RunRoom, 0, 0, 0)] = "new"; };
        act["m5"] = [&](CInstance*) { m[6]->Deactivate(); };
        act["m7"] = [&](CInstance*) { m[8]->ChangeObject(2); };
        act["m9"] = [](CInstance* self) { self->ChangeObject(2); };
        act["m10"] = [](CInstance*) { throw KZVXLException(RValue()); };
        act["m11"] = [](CInstance*) {
            g_EventType = 99;
            g_ArgumentRelative = true;
            VM_SetErrorSeen(true);
        };
        act["m13"] = [](CInstance*) { g_NewRoom = 5; };
    } else if (scenarioIndex == 2) {
        // Every member of obj_a's list with a number n, so that the certificate has it. Each change
        // comes in a pass of its own, after two passes that left the list as it was.
        Code_SetReal(g_RunRoom->active.head, g_passN.slot, 1);
        act["m2@2"] = [&](CInstance*) { m[7]->ChangeObject(1); };
        act["m9@5"] = [&](CInstance*) {
            CInstance* made = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
            scenario.names[made] = "new";
            Code_SetReal(made, g_passN.slot, 500);
        };
    } else {
        act["m0"] = [&](CInstance*) {
            // With its number in place: nothing but its stamp tells the pass to leave it.
            CInstance* made = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
            scenario.names[made] = "new";
            Code_SetReal(made, g_passN.slot, 500);
        };
        act["m4"] = [&](CInstance*) {
            m[7]->instFlags |= kInstDestroyed;
            ++g_RoomDestroyedCount;
        };
        act["m5"] = [&](CInstance*) { m[9]->Deactivate(); };
        act["m6"] = [&](CInstance*) { m[11]->instFlags |= kInstSolid; };
    }

    static int32_t* s_handled;
    s_handled = handled;
    Event_SetUncaughtHandler([](KZVXLException&) { ++*s_handled; });
    ObjectLists_Build();
    std::vector<std::string> out;
    const int passCount = scenarioIndex == 2 ? 7 : 2;
    for (int pass = 0; pass < passCount; ++pass) {
        scenario.log.clear();
        scenario.actingPass = pass == 0 && scenarioIndex != 2;
        scenario.passIndex = pass;
        if ((pass == 2 || pass == 5) && certified) *certified &= Object_Find(0)->ownInstances.Certified();
        HandleStep(0);
        // The object changes take effect between the passes, as in the update.
        if (scenarioIndex == 2) UpdateActiveLists();
        g_NewRoom = -1;
        out.push_back(::testing::PrintToString(scenario.log));
        // Nothing of the pass is left in the context or on the trace.
        out.push_back(std::to_string(g_EventType) + " " + std::to_string(g_EventDepth) + " " +
                      std::to_string(g_ArgumentRelative) + " " + (ScriptTrace_Head() ? "frame left" : "no frame"));
    }
    for (CInstance* i : m) out.push_back(scenario.names[i] + " " + std::to_string(Code_GetReal(i, g_passN.slot)) + " " +
                                         std::to_string(i->x));
    out.push_back("collision marks " + std::to_string(s_marks));
    ObjectLists_Free();
    Event_SetUncaughtHandler(nullptr);
    Variable_BuiltIn_Free();
    Variable_BuiltIn_SetGroups({nullptr, nullptr, nullptr});
    g_pass = nullptr;
    return out;
}
}  // namespace

// The pass form gives what the entry per instance gives, whatever the units do to the instances ahead
// (destroy, create, deactivate, change object), to themselves (change object), to the context or
// the error flag, with an exception or a room change in the middle of the pass: the same instances
// run, in the same order, each in the same context with the same trace, and leave the same values.
TEST_F(EventTest, UnitPassFormRunsAsTheEntryPerInstance)
{
    int32_t handledWithPass = 0, handledPerInstance = 0;
    const std::vector<std::string> withPass = RunPassScenario(true, &handledWithPass);
    TearDown();
    SetUp();
    const std::vector<std::string> perInstance = RunPassScenario(false, &handledPerInstance);
    EXPECT_EQ(withPass, perInstance);
    EXPECT_EQ(handledWithPass, 1);
    EXPECT_EQ(handledPerInstance, 1);

    // The scenario did what it says: m2 and m6 are left out; m8, changed by m7, runs through the
    // general path (obj_child's inherited step); m12 runs in a fresh context after m11's changes; the
    // room change from m13 stops the rest of the pass; the instance made in the first pass runs in
    // the second, after the others.
    ASSERT_EQ(withPass.size(), 4u + 15u + 1u);
    const std::string first = withPass[0], second = withPass[2];
    auto order = [](const std::string& log) {
        std::string names;
        for (size_t at = log.find('"'); at != std::string::npos; at = log.find('"', log.find('"', at + 1) + 1))
            names += log.substr(at + 1, log.find(' ', at) - at - 1) + " ";
        return names;
    };
    EXPECT_EQ(order(first), "a m0 m1 m3 m4 m5 m7 m8 m9 m10 m11 m12 m13 ");
    EXPECT_EQ(order(second), "a m0 m1 m3 m4 m5 m7 m8 m9 m10 m11 m12 m13 m14 new p ");
    EXPECT_NE(first.find("\"m12 3/0/0 d1 counting_step:1 T\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"m0 3/0/0 d1 counting_step:1 T\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"m1 3/0/0 d1 counting_step:1\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"a 3/0/0 d1 counting_step:1\""), std::string::npos) << first;
    EXPECT_EQ(withPass[1], "0 0 0 no frame");
    EXPECT_EQ(withPass[4 + 2], "m2 20.000000 2.000000");   // never stepped
    EXPECT_EQ(withPass[4 + 0], "m0 2.000000 2.000000");     // two steps
    EXPECT_EQ(withPass[4 + 14], "m14 141.000000 15.000000");  // the second pass only
}

// Instances changed well ahead of the run that changes them are met after runs that stayed tested:
// the one made during the pass waits for the next pass, the destroyed and the deactivated one are
// left out, and the one made solid has its moves reach the collision module, as with the entry.
TEST_F(EventTest, UnitPassFormMeetsChangedInstancesAfterTestedRuns)
{
    int32_t handledWithPass = 0, handledPerInstance = 0;
    const std::vector<std::string> withPass = RunPassScenario(true, &handledWithPass, 1);
    TearDown();
    SetUp();
    const std::vector<std::string> perInstance = RunPassScenario(false, &handledPerInstance, 1);
    EXPECT_EQ(withPass, perInstance);
    ASSERT_EQ(withPass.size(), 4u + 15u + 1u);
    EXPECT_NE(withPass[0].find("\"m6 3/0/0 d1 counting_step:1 T\""), std::string::npos) << withPass[0];
    EXPECT_EQ(withPass[0].find("\"m7 "), std::string::npos) << withPass[0];
    EXPECT_EQ(withPass[0].find("\"m9 "), std::string::npos) << withPass[0];
    EXPECT_EQ(withPass[0].find("\"new "), std::string::npos) << withPass[0];
    EXPECT_NE(withPass[2].find("\"new "), std::string::npos) << withPass[2];
    EXPECT_EQ(withPass[4 + 11], "m11 112.000000 13.000000");
    EXPECT_EQ(withPass.back(), perInstance.back());
}

// Runs over a list whose certificate answers for them (no object, layout, place or creation test of
// each instance) meet what changes ahead of them as the runs without it do: the instance whose
// object changed takes the general path (obj_p's step), the one made during the pass waits for the
// next, as with the entry.
TEST_F(EventTest, UnitPassFormMeetsChangesAheadOfCertifiedRuns)
{
    int32_t handledWithPass = 0, handledPerInstance = 0;
    bool certified = true;
    const std::vector<std::string> withPass = RunPassScenario(true, &handledWithPass, 2, &certified);
    TearDown();
    SetUp();
    const std::vector<std::string> perInstance = RunPassScenario(false, &handledPerInstance, 2);
    EXPECT_TRUE(certified);
    EXPECT_EQ(withPass, perInstance);
    ASSERT_EQ(withPass.size(), 14u + 15u + 1u);
    const std::string changed = withPass[2 * 2], made = withPass[2 * 5], after = withPass[2 * 6];
    EXPECT_NE(changed.find("\"m7 3/0/1 d1 counting_step:1 T\""), std::string::npos) << changed;
    EXPECT_NE(changed.find("\"m8 3/0/0 d1 counting_step:1 T\""), std::string::npos) << changed;
    EXPECT_EQ(made.find("\"new "), std::string::npos) << made;
    EXPECT_NE(after.find("\"new "), std::string::npos) << after;
    // m3's n is a text: the certified runs meet it as they meet it in every pass, and it runs on the
    // checked forms from the start (the tested accesses read their numbers without a kind test);
    // the run after it is tested again.
    const std::string first = withPass[0];
    EXPECT_NE(first.find("\"m3 3/0/0 d1 counting_step:1\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"m4 3/0/0 d1 counting_step:1 T\""), std::string::npos) << first;
}
