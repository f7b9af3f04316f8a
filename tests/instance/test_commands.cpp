// instance_destroy, instance_change and instance_number on writer-built objects with events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/instance/InstFixture.h"
#include "runner/instance/Command_Instances.h"
#include "runner/motion/Command_Builtins.h"

namespace {

using namespace insttest;

// Objects: 0 a (destroy, clean-up, pre-create, create events log), 1 b (child of a), 2 c.
class CommandTest : public InstTest {
protected:
    CRoom* room = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        InstTest::SetUp();
        kztools::CGame g;
        g.header.lastInstanceId = 100000;
        g.objects.push_back(Obj("obj_a", {Ev(1, 0, 1), Ev(12, 0, 2), Ev(14, 0, 3), Ev(0, 0, 4)}));
        kztools::SObject b = Obj("obj_b");
        b.parent = 0;
        g.objects.push_back(b);
        g.objects.push_back(Obj("obj_c", {Ev(1, 0, 5), Ev(14, 0, 6), Ev(0, 0, 7)}));
        Load(g);
        room = EnterRoom();
        const char* names[] = {"", "destroy a", "cleanup a", "precreate a", "create a", "destroy c", "precreate c",
                               "create c"};
        for (int k = 1; k <= 7; ++k) {
            std::string n = names[k];
            EventCode()[k] = [this, n](CInstance*, CInstance*) { log.push_back(n); };
        }
    }
    CInstance* Make(int object) {
        CInstance* i = CRoom::CreateInstance(room, 0, 0, object);
        i->instFlags |= kInstCreated;
        return i;
    }
};

TEST_F(CommandTest, DestroyRunsItsEventsOnce) {
    CInstance* a = Make(0);
    Command_DestroyInstance(a);
    Command_DestroyInstance(a);
    EXPECT_EQ(log, (std::vector<std::string>{"destroy a", "cleanup a"}));
    EXPECT_TRUE(a->instFlags & kInstDestroyed);
    EXPECT_EQ(g_RoomDestroyedCount, 1);
}

TEST_F(CommandTest, ChangeWithAndWithoutEvents) {
    CInstance* a = Make(0);
    Command_ChangeInstance(a, 2, true);
    EXPECT_EQ(log, (std::vector<std::string>{"destroy a", "cleanup a", "precreate c", "create c"}));
    EXPECT_EQ(a->object_index, 2);
    log.clear();
    Command_ChangeInstance(a, 2, true);  // same object: nothing
    Command_ChangeInstance(a, 0, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->object_index, 0);
    Command_ChangeInstance(a, 42, true);
    EXPECT_TRUE(Log::Has("Asking to change into non-existing object: 42"));
    EXPECT_EQ(a->object_index, 0);
}

TEST_F(CommandTest, NumberCountsPendingChanges) {
    CInstance* a = Make(0);
    Make(1);
    CInstance* c = Make(2);
    EXPECT_EQ(Command_InstanceNumber(0), 2);  // a and the child b
    EXPECT_EQ(Command_InstanceNumber(1), 1);
    EXPECT_EQ(Command_InstanceNumber(-3), 3);
    EXPECT_EQ(Command_InstanceNumber(c->id), 1);
    Command_ChangeInstance(c, 1, false);  // pending: still filed under obj_c
    EXPECT_EQ(Command_InstanceNumber(1), 2);
    EXPECT_EQ(Command_InstanceNumber(0), 3);
    EXPECT_EQ(Command_InstanceNumber(2), 0);
    a->instFlags |= kInstDeactivated;
    EXPECT_EQ(Command_InstanceNumber(0), 2);
    EXPECT_EQ(Command_InstanceNumber(a->id), 0);
    EXPECT_EQ(Command_InstanceNumber(99), 0);
}

// Destroying self or other when that is a struct (a method bound to one, a with over one) is
// reported and destroys nothing; the same call on an instance goes through.
TEST_F(CommandTest, DestroyOfAStructSelfOrOtherIsReported) {
    CInstance* a = Make(0);
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    CInstance* st = reinterpret_cast<CInstance*>(s);
    for (int32_t target : {-1, -2}) {
        Log::Errors().clear();
        Instance_DestroyMatching(st, st, target, true, false);
        EXPECT_EQ(Log::Errors(), (std::vector<std::string>{"not an instance"})) << target;
    }
    Log::Errors().clear();
    Instance_DestroyMatching(nullptr, nullptr, -1, true, false);  // no self at all: nothing to say
    Instance_DestroyMatching(st, a, -2, true, false);
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"destroy a", "cleanup a"}));
}

}  // namespace
