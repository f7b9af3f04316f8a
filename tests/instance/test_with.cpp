// Target iteration and with-statements over a room of writer-built objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "tests/instance/InstFixture.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/instance/With.h"

namespace {

using namespace insttest;

// Objects: 0 parent, 1 child of 0, 2 unrelated.
class WithTest : public InstTest {
protected:
    CRoom* room = nullptr;
    void SetUp() override {
        InstTest::SetUp();
        kztools::CGame g;
        // Ids are handed out upwards from here, so the first instance made gets 100001 and the
        // tests can use 100999 as an id that no instance holds.
        g.header.lastInstanceId = 100000;
        g.objects.push_back(Obj("obj_parent"));
        kztools::SObject child = Obj("obj_child");
        // The parent is given as an index into the object list, so the order of the pushes fixes
        // the numbers 0, 1 and 2 that the tests pass as targets.
        child.parent = 0;
        g.objects.push_back(child);
        g.objects.push_back(Obj("obj_other"));
        Load(g);
        room = EnterRoom();
    }
    CInstance* Make(int object) {
        CInstance* i = CRoom::CreateInstance(room, 0, 0, object);
        EXPECT_NE(i, nullptr);
        i->instFlags |= kInstCreated;  // what the create command does after the create event
        return i;
    }
    static RValue Num(double v) {
        RValue r;
        r.kind = VALUE_REAL;
        r.val = v;
        return r;
    }
    // Runs a with-statement in the compiled form and returns the selves and others seen.
    std::vector<KZObjectBase*> Run(RValue target, KZObjectBase*& self, KZObjectBase*& other, int* begin = nullptr,
                                   std::vector<KZObjectBase*>* others = nullptr,
                                   const std::function<void(KZObjectBase*)>& body = {}) {
        std::vector<KZObjectBase*> seen;
        WithIterator it;
        // Begin takes the addresses of self and other because it rewrites both for the body. Its
        // result is the number of targets to visit, 0 when the target names nothing that exists,
        // or -1 when there is nothing to run.
        int n = VM_WithBegin(&it, &self, &other, &target);
        if (begin) *begin = n;
        if (n > 0) {
            // The test comes last because begin has already put the first target in self; next
            // only moves on to the following ones.
            do {
                seen.push_back(self);
                if (others) others->push_back(other);
                if (body) body(self);
            } while (VM_WithNext(&it, &self));
        }
        // End runs even when the body did not, so self and other are back to the caller's values
        // on every normal path.
        VM_WithEnd(&it, &self, &other);
        return seen;
    }
    // Walks the targets with the iterator alone: self and other are passed by value to resolve -1
    // and -2 and are never switched, and a null current object marks the end.
    std::vector<KZObjectBase*> Iterate(int32_t target, KZObjectBase* self, KZObjectBase* other, bool deact = false) {
        std::vector<KZObjectBase*> out;
        CWithIterator it;
        it.Init(target, self, other, deact);
        for (KZObjectBase* p; (p = it.Current()) != nullptr; it.Next()) out.push_back(p);
        return out;
    }
};

TEST_F(WithTest, AllVisitsTheRoomInReverseAndRestores) {
    CInstance* a = Make(0);
    CInstance* b = Make(1);
    CInstance* c = Make(2);
    KZObjectBase *self = a, *other = c;
    std::vector<KZObjectBase*> others;
    int n = 0;
    auto seen = Run(Num(-3), self, other, &n, &others);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(seen, (std::vector<KZObjectBase*>{c, b, a}));
    for (KZObjectBase* o : others) EXPECT_EQ(o, a);  // other is the enclosing self
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, c);
}

TEST_F(WithTest, NooneUndefinedAndOtherNegativesRunNothing) {
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    for (double t : {-4.0, -5.0, -7.0}) {
        KZObjectBase *self = a, *other = b;
        // Starts from a value that begin never returns here, so the check proves the count was
        // written.
        int n = 99;
        EXPECT_TRUE(Run(Num(t), self, other, &n).empty());
        EXPECT_EQ(n, -1) << t;
        EXPECT_EQ(self, a);
        EXPECT_EQ(other, b);
    }
    for (double t : {-8.0, -9.0, -100.0, 5.0, 100999.0}) {  // no such object / instance
        KZObjectBase *self = a, *other = b;
        int n = 99;
        EXPECT_TRUE(Run(Num(t), self, other, &n).empty());
        EXPECT_EQ(n, 0) << t;
    }
    KZObjectBase *self = a, *other = b;
    int n = 0;
    // A default-constructed value is handled like -4: the result is -1 and self and other stay as
    // they were.
    EXPECT_TRUE(Run(RValue(), self, other, &n).empty());
    EXPECT_EQ(n, -1);
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, b);
}

TEST_F(WithTest, SelfOtherIdsAndStructs) {
    CInstance* a = Make(0);
    CInstance* b = Make(2);
    KZObjectBase *self = a, *other = b;
    std::vector<KZObjectBase*> others;
    // With self a and other b, target -2 makes b the self and a the other. Run restores both, so
    // each following call starts from the same pair.
    EXPECT_EQ(Run(Num(-2), self, other, nullptr, &others), (std::vector<KZObjectBase*>{b}));
    EXPECT_EQ(others, (std::vector<KZObjectBase*>{a}));
    EXPECT_EQ(Run(Num(-1), self, other), (std::vector<KZObjectBase*>{a}));
    EXPECT_EQ(Run(Num(b->id), self, other), (std::vector<KZObjectBase*>{b}));
    b->instFlags |= kInstDeactivated;
    EXPECT_TRUE(Run(Num(b->id), self, other).empty());
    b->instFlags &= ~kInstDeactivated;
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue sv;
    sv.kind = VALUE_OBJECT;
    sv.obj = s;
    EXPECT_EQ(Run(sv, self, other), (std::vector<KZObjectBase*>{s}));
    sv.kind = VALUE_UNDEFINED;  // the struct belongs to the collector
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, b);
}

TEST_F(WithTest, ObjectTargetsIncludeDescendantsAndPendingChangesOnce) {
    CInstance* p1 = Make(0);
    CInstance* c1 = Make(1);
    CInstance* u = Make(2);
    KZObjectBase *self = u, *other = nullptr;
    auto seen = Run(Num(0), self, other);
    // Compared as a set because the order does not matter here; the size check below is what
    // catches a target visited twice.
    EXPECT_EQ(std::set<KZObjectBase*>(seen.begin(), seen.end()), (std::set<KZObjectBase*>{p1, c1}));
    EXPECT_EQ(seen.size(), 2u);
    // c1 changes to the parent object: it is now in the change list and still filed under the
    // parent (as a child): visited once.
    c1->ChangeObject(0);
    seen = Run(Num(0), self, other);
    EXPECT_EQ(seen.size(), 2u);
    // u changes to the child object during the pass: a with on the child finds it through the
    // pending list, and the iterator does too.
    u->ChangeObject(1);
    seen = Run(Num(1), self, other);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), u), 1);
    auto iter = Iterate(1, nullptr, nullptr);
    EXPECT_EQ(std::count(iter.begin(), iter.end(), u), 1);
    // Every pass above has ended by now, so no target list may still be held.
    EXPECT_EQ(WithList_Count(), 0);
}

TEST_F(WithTest, DestroyingEveryTargetInsideTheBodyStillVisitsAll) {
    std::vector<CInstance*> made;
    // Alternates objects 0 and 1, three of each, so target 0 reaches all six through the parent.
    for (int i = 0; i < 6; ++i) made.push_back(Make(i % 2));
    KZObjectBase *self = made[0], *other = nullptr;
    int created = 0;
    auto seen = Run(Num(0), self, other, nullptr, nullptr, [&](KZObjectBase* s) {
        static_cast<CInstance*>(s)->instFlags |= kInstDestroyed;  // destroyed, flushed after the pass
        // The flag is set by hand, so the room's count of destroyed instances has to be raised by
        // hand with it.
        ++g_RoomDestroyedCount;
        if (created++ < 2) Make(0);  // created inside the body: not visited
    });
    EXPECT_EQ(seen.size(), 6u);
    CRoom::FlushDestroyed(room, false);
    KZObjectBase *s2 = nullptr, *o2 = nullptr;
    // Six of the eight instances were flagged and flushed, which leaves two.
    EXPECT_EQ(Run(Num(0), s2, o2).size(), 2u);  // only the two made inside the body remain
}

TEST_F(WithTest, AnExceptionLeavingTheBodyRestoresSelfAndOther) {
    CInstance* a = Make(0);
    CInstance* b = Make(1);
    KZObjectBase *self = a, *other = nullptr;
    RValue t = Num(-3);
    try {
        WithIterator it;
        // Declared after the iterator, so unwinding destroys the scope first, while the iterator
        // it refers to still exists.
        CWithScope scope(&it, &self, &other);
        if (VM_WithBegin(&it, &self, &other, &t) > 0) {
            // Target -3 visits the newest instance first, so b comes before a.
            EXPECT_EQ(self, b);
            throw std::runtime_error("thrown from the body");
        }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(self, a);
    EXPECT_EQ(other, nullptr);
}

TEST_F(WithTest, IteratorTargets) {
    CInstance* p1 = Make(0);
    CInstance* c1 = Make(1);
    CInstance* c2 = Make(1);
    EXPECT_EQ(Iterate(-2, p1, c1), (std::vector<KZObjectBase*>{c1}));
    EXPECT_EQ(Iterate(0, nullptr, nullptr), (std::vector<KZObjectBase*>{p1, c1, c2}));  // filing order
    EXPECT_EQ(Iterate(-3, nullptr, nullptr).size(), 3u);
    EXPECT_TRUE(Iterate(100999, nullptr, nullptr).empty());
    EXPECT_TRUE(Iterate(2, nullptr, nullptr).empty());
    EXPECT_TRUE(Iterate(77, nullptr, nullptr).empty());
    // The iterator resolves -5 to the global object, whereas a with-statement on -5 runs nothing.
    EXPECT_EQ(Iterate(-5, nullptr, nullptr), (std::vector<KZObjectBase*>{GC_GetGlobalObject()}));
    // Without a running room, -3 has no instances to walk and must give an empty result.
    g_RunRoom = nullptr;
    EXPECT_TRUE(Iterate(-3, nullptr, nullptr).empty());
}

}  // namespace
