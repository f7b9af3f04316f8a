// Game objects from the OBJT chunk: fields, parents, inherited events, collision spreading, the
// internal object, the per-event object lists and the collision pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/path/Path.h"
#include "tests/common/ConsoleCapture.h"
#include "runner/datafile/DataFile.h"
#include "tools/datawin/Corrupt.h"
#include "tools/datawin/DataWinWriter.h"

using kztools::CGame;
using kztools::SEvent;
using kztools::SObject;

namespace {
SObject Obj(const std::string& name, int parent = -1, std::vector<SEvent> events = {}) {
    SObject o;
    o.name = name;
    o.parent = parent;
    o.events = std::move(events);
    return o;
}

// File offset of OBJT entry i.
uint32_t ObjectEntry(const std::vector<uint8_t>& bytes, uint32_t i) {
    auto objt = kztools::DataWin_FindChunk(bytes, "OBJT");
    const size_t at = objt->data + 4 + 4 * i;
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | ((uint32_t)bytes[at + 3] << 24);
}

class ObjectTest : public ::testing::Test {
protected:
    void TearDown() override {
        ObjectLists_Free();
        Object_FreeAll();
        Path_FreeAll();
        Game_Unload();
    }
    bool Load(const CGame& g) { return LoadBytes(kztools::DataWin_BuildOrThrow(g)); }
    bool LoadBytes(const std::vector<uint8_t>& bytes) {
        Game_Unload();
        DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
        bool first = Code_Load(DataImage_Start(), DataImage_Size());
        return LoadGameData() && first;
    }
    static CGame Game(std::vector<SObject> objects) {
        CGame g;
        g.objects = std::move(objects);
        for (int i = 0; i < 6; ++i) {
            kztools::SSprite sp;
            sp.name = "spr" + std::to_string(i);
            g.sprites.push_back(sp);
        }
        kztools::SCodeEntry c;
        for (int i = 0; i < 8; ++i) {
            c.name = "code" + std::to_string(i);
            g.code.push_back(c);
        }
        return g;
    }
};
}  // namespace

TEST_F(ObjectTest, FieldsPhysicsAndTheInternalObject) {
    SObject a = Obj("obj_a");
    a.sprite = 5;
    a.visible = false;
    a.solid = a.persistent = true;
    a.depth = -20;
    a.mask = 3;
    a.physics.enabled = true;
    a.physics.friction = 0.75f;
    a.physics.vertices = {{1, 2}, {3, 4}};
    CGame g = Game({a, Obj("obj_b")});
    ASSERT_TRUE(Load(g));
    EXPECT_EQ(Object_GetCount(), 3);
    EXPECT_EQ(Object_GetInternalIndex(), 2);
    EXPECT_STREQ(Object_GetName(2), "__KZInternalObject__2");
    CObject* o = Object_Find(0);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->name, "obj_a");
    EXPECT_EQ(o->spriteIndex, 5);
    EXPECT_EQ(o->flags, kObjectSolid | kObjectPersistent | kObjectMayEnterTree | kObjectCollisionsSpread);
    EXPECT_EQ(o->depth, -20);
    EXPECT_EQ(o->maskIndex, 3);
    EXPECT_TRUE(o->usesPhysics);
    EXPECT_FLOAT_EQ(o->friction, 0.75f);
    ASSERT_EQ(o->vertexCount, 2);
    EXPECT_FLOAT_EQ(o->physicsVertices[3], 4);
    EXPECT_EQ(Object_FindByName("obj_b"), 1);
    EXPECT_EQ(Object_FindByName("nope"), -1);
    EXPECT_STREQ(Object_GetName(7), "<undefined>");
    std::vector<int32_t> ids;
    Object_GetIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1}));
}

TEST_F(ObjectTest, SpriteFlagBit) {
    CGame g = Game({Obj("obj_a")});
    auto bytes = kztools::DataWin_BuildOrThrow(g);
    auto objt = kztools::DataWin_FindChunk(bytes, "OBJT");
    ASSERT_TRUE(objt);
    uint32_t at = bytes[objt->data + 4] | (bytes[objt->data + 5] << 8) | (bytes[objt->data + 6] << 16) |
                  ((uint32_t)bytes[objt->data + 7] << 24);
    ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, at + 4, 0x80000005u));
    ASSERT_TRUE(LoadBytes(bytes));
    EXPECT_EQ(Object_Find(0)->spriteIndex, 5);
    ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, at + 4, 0x90000005u));
    ASSERT_TRUE(LoadBytes(bytes));
    EXPECT_EQ(Object_Find(0)->spriteIndex, (int32_t)0x90000005u);
}

TEST_F(ObjectTest, InheritanceKeepsOwnEventsAndSharesRecords) {
    // 0 parent: create(code 0), step(code 1); 1 child: create(code 2); 2 grandchild: nothing.
    CGame g = Game({Obj("obj_parent", -1, {{0, 0, 0}, {3, 0, 1}}), Obj("obj_child", 0, {{0, 0, 2}}),
                    Obj("obj_grandchild", 1)});
    ASSERT_TRUE(Load(g));
    CObject* p = Object_Find(0);
    CObject* c = Object_Find(1);
    CObject* gc = Object_Find(2);
    EXPECT_EQ(c->parent, p);
    EXPECT_EQ(gc->parent, c);
    EXPECT_EQ(p->children.count, 1);
    EXPECT_EQ(c->FindEvent(ev_create, 0)->code, 2);
    EXPECT_EQ(c->FindEvent(ev_step, 0), p->FindEvent(ev_step, 0));
    EXPECT_EQ(gc->FindEvent(ev_create, 0), c->FindEvent(ev_create, 0));
    EXPECT_EQ(gc->FindEvent(ev_step, 0)->owner, 0);
    EXPECT_FALSE(p->HasEvent(ev_step, 1));
    EXPECT_TRUE(Object_IsDescendantOf(gc, 0));
    EXPECT_FALSE(Object_IsDescendantOf(gc, 2));
    EXPECT_FALSE(Object_IsDescendantOf(p, 1));
    // Freeing frees each record once (checked by the sanitizer build), and a reload is clean.
    Object_FreeAll();
    ASSERT_TRUE(Load(g));
    EXPECT_EQ(Object_Find(2)->FindEvent(ev_step, 0)->code, 1);
}

// The draw passes ask HasDrawEvent of every instance; its kept answer follows inheritance, a change
// of the map's entries and a reload of the same object without the event.
TEST_F(ObjectTest, TheKeptDrawEventAnswerFollowsTheMap) {
    CGame g = Game({Obj("obj_drawn", -1, {{8, 0, 0}}), Obj("obj_heir", 0), Obj("obj_plain", -1, {{8, 64, 1}})});
    ASSERT_TRUE(Load(g));
    CObject* drawn = Object_Find(0);
    CObject* plain = Object_Find(2);
    EXPECT_TRUE(drawn->HasDrawEvent());
    EXPECT_TRUE(Object_Find(1)->HasDrawEvent());
    EXPECT_FALSE(plain->HasDrawEvent());
    CEvent* record = drawn->FindEvent(ev_draw, 0);
    ASSERT_TRUE(drawn->events.Remove(Event_Key(ev_draw, 0)));
    EXPECT_FALSE(drawn->HasDrawEvent());
    drawn->events.Insert(Event_Key(ev_draw, 0), record);
    EXPECT_TRUE(drawn->HasDrawEvent());
    plain->events.Insert(Event_Key(ev_draw, 0), record);
    EXPECT_TRUE(plain->HasDrawEvent());
    // Swapping one entry for another keeps the count: such a change says so itself.
    ASSERT_TRUE(plain->events.Remove(Event_Key(ev_draw, 0)));
    plain->events.Insert(Event_Key(ev_step, 0), record);
    plain->ForgetDrawEvent();
    EXPECT_FALSE(plain->HasDrawEvent());
    plain->events.Remove(Event_Key(ev_step, 0));
    // A reload without the event answers anew.
    CGame without = Game({Obj("obj_drawn"), Obj("obj_heir", 0), Obj("obj_plain")});
    ASSERT_TRUE(Load(without));
    EXPECT_FALSE(Object_Find(0)->HasDrawEvent());
    EXPECT_FALSE(Object_Find(1)->HasDrawEvent());
}

TEST_F(ObjectTest, CollisionEventsSpreadToDescendants) {
    // 0 X, 1 X1 (child of X), 2 X2 (child of X1), 3 P: collision with X (code 3),
    // 4 Q (child of P): own collision with X1 (code 4).
    CGame g = Game({Obj("X"), Obj("X1", 0), Obj("X2", 1), Obj("P", -1, {{4, 0, 3}}), Obj("Q", 3, {{4, 1, 4}})});
    ASSERT_TRUE(Load(g));
    CObject* p = Object_Find(3);
    CObject* q = Object_Find(4);
    CEvent* pX = p->FindEvent(ev_collision, 0);
    ASSERT_NE(pX, nullptr);
    EXPECT_EQ(p->FindEvent(ev_collision, 1), pX);
    EXPECT_EQ(p->FindEvent(ev_collision, 2), pX);
    EXPECT_EQ(q->FindEvent(ev_collision, 0), pX);
    EXPECT_EQ(q->FindEvent(ev_collision, 1)->code, 4);
    EXPECT_EQ(q->FindEvent(ev_collision, 2)->code, 4);  // spread from Q's own event for X1
    EXPECT_TRUE(q->flags & kObjectCollisionsSpread);
}

TEST_F(ObjectTest, ParentCyclesAreRefused) {
    // The writer refuses cycles: patch B's and C's parent fields afterwards.
    CGame g = Game({Obj("A", 1, {{3, 0, 0}}), Obj("B", -1, {{3, 1, 1}}), Obj("C")});
    auto bytes = kztools::DataWin_BuildOrThrow(g);
    ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, ObjectEntry(bytes, 1) + 28, 0));
    ASSERT_TRUE(kztools::Corrupt_PatchU32(bytes, ObjectEntry(bytes, 2) + 28, 2));
    CConsoleCapture cap;
    ASSERT_TRUE(LoadBytes(bytes));
    EXPECT_TRUE(cap.Has("would make it its own ancestor")) << cap.Get();
    CObject* a = Object_Find(0);
    CObject* b = Object_Find(1);
    EXPECT_EQ(a->parent, b);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->parentIndex, -1);
    EXPECT_EQ(Object_Find(2)->parent, nullptr);  // its own parent
    EXPECT_TRUE(a->HasEvent(ev_step, 1));
    EXPECT_FALSE(b->HasEvent(ev_step, 0));
    EXPECT_FALSE(Object_IsDescendantOf(b, 0));
}

TEST_F(ObjectTest, EventMapGrowsAtTheSixthEntry) {
    std::vector<SEvent> events;
    for (int i = 0; i < 6; ++i) events.push_back({2, i, -1});
    CGame g = Game({Obj("five", -1, {events.begin(), events.begin() + 5}), Obj("six", -1, events)});
    ASSERT_TRUE(Load(g));
    EXPECT_EQ(Object_Find(0)->events.capacity, 8);
    EXPECT_EQ(Object_Find(1)->events.capacity, 16);
}

TEST_F(ObjectTest, EventListsAndCollisionPairs) {
    SObject o0 = Obj("alarm_no_code", -1, {{2, 1, -1}, {0, 0, -1}, {5, 200, 1}, {5, 65, 1}});
    SObject o1 = Obj("create_and_step", -1, {{0, 0, 2}, {3, 0, 3}});
    SObject o2 = Obj("inherits_step", 1);
    SObject o3 = Obj("hits7", -1, {{4, 7, 4}});
    SObject o7 = Obj("hits3", -1, {{4, 3, 5}});
    o7.managed = true;  // asks for the pair set
    CGame g = Game({o0, o1, o2, o3, Obj("o4"), Obj("o5"), Obj("o6"), o7});
    ASSERT_TRUE(Load(g));
    ObjectLists_Build();
    auto list = [](int t, int s) {
        const CObjectList* l = ObjectLists_Get(t, s);
        return std::vector<int32_t>(l->objects, l->objects + l->count);
    };
    EXPECT_EQ(list(ev_alarm, 1), (std::vector<int32_t>{0}));
    EXPECT_EQ(list(ev_create, 0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(list(ev_step, 0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(list(ev_keyboard, 65), (std::vector<int32_t>{0}));
    EXPECT_TRUE(list(ev_keyboard, 200).empty());
    EXPECT_EQ(ObjectLists_Get(15, 0), nullptr);
    EXPECT_EQ(ObjectLists_GetPairCount(), 1);
    EXPECT_TRUE(ObjectLists_HasCollisionPair(3, 7));
    EXPECT_EQ(ObjectLists_PairKey(3, 7), (7ull << 32) | 3);
    EXPECT_TRUE(Object_Find(3)->flags & kObjectCollides);
    EXPECT_TRUE(Object_Find(7)->flags & kObjectCollides);
    EXPECT_FALSE(Object_Find(4)->flags & kObjectCollides);
}

TEST_F(ObjectTest, CollisionTrackingMarksDescendants) {
    CGame g = Game({Obj("root"), Obj("kid", 0), Obj("grandkid", 1)});
    ASSERT_TRUE(Load(g));
    Object_Find(0)->SetCollisionTracked();
    EXPECT_TRUE(Object_Find(2)->flags & kObjectCollisionTracked);
}

TEST_F(ObjectTest, CorruptEntriesFailCleanly) {
    CGame g = Game({Obj("a", -1, {{0, 0, 1}, {3, 0, 1}}), Obj("b")});
    const auto good = kztools::DataWin_BuildOrThrow(g);
    auto objt = kztools::DataWin_FindChunk(good, "OBJT");
    ASSERT_TRUE(objt);
    const uint32_t entry = good[objt->data + 4] | (good[objt->data + 5] << 8) | (good[objt->data + 6] << 16) |
                           ((uint32_t)good[objt->data + 7] << 24);
    // Fields after the fixed part: physics vertex count, the event type count, a list offset.
    for (uint32_t at : {entry + 68, entry + 84, entry + 88, entry + 0}) {
        auto bad = good;
        ASSERT_TRUE(kztools::Corrupt_PatchU32(bad, at, 0x7FFFFFF0u));
        EXPECT_FALSE(LoadBytes(bad)) << at - entry;
        EXPECT_EQ(Object_Find(0), nullptr);
        EXPECT_NE(Object_Find(1), nullptr);
    }
}

// Instances are listed on their own object and on the all-instances list of every ancestor.
TEST_F(ObjectTest, InstanceListsFollowTheParentChain) {
    CGame g = Game({Obj("root"), Obj("mid", 0), Obj("leaf", 1), Obj("other")});
    ASSERT_TRUE(Load(g));
    // Two instances of no object, added to the lists by hand.
    Variable_InitNameTables(4, 16);
    GC_Init();
    CInstance* a = new CInstance(0, 0, 100001, -1, false);
    CInstance* b = new CInstance(0, 0, 100002, -1, false);
    CObject* leaf = Object_Find(2);
    CObject::AddInstance(leaf, a);
    CObject::AddInstance(Object_Find(1), b);
    EXPECT_EQ(leaf->ownInstances.count, 1);
    EXPECT_EQ(Object_Find(0)->allInstances.count, 2);
    EXPECT_EQ(Object_Find(1)->allInstances.count, 2);
    EXPECT_EQ(Object_Find(1)->ownInstances.count, 1);
    EXPECT_EQ(Object_Find(3)->allInstances.count, 0);
    CObject::RemoveInstance(leaf, a);
    EXPECT_EQ(leaf->ownInstances.count, 0);
    EXPECT_EQ(Object_Find(0)->allInstances.count, 1);
    EXPECT_EQ(Object_Find(0)->allInstances.head->value, b);
    Object_ClearInstanceLists();
    EXPECT_EQ(Object_Find(1)->allInstances.count, 0);
    EXPECT_EQ(Object_Find(0)->allInstances.head, nullptr);
    GC_Shutdown();
}

// Whether an object is the internal one follows its name through every way of changing it (the
// answer is kept between asks).
TEST_F(ObjectTest, InternalObjectFollowsItsName) {
    ASSERT_TRUE(Load(Game({Obj("obj_a")})));
    CObject* o = Object_Find(0);
    CObject* internal = Object_Find(Object_GetInternalIndex());
    EXPECT_FALSE(Object_IsInternal(o));
    EXPECT_TRUE(Object_IsInternal(internal));
    EXPECT_FALSE(Object_IsInternal(nullptr));
    o->SetName("__KZInternalObject__7");
    EXPECT_TRUE(Object_IsInternal(o));
    o->TakeName(strdup("obj_b"));
    EXPECT_FALSE(Object_IsInternal(o));
    char* direct = strdup("__KZInternalObject__8");
    char* old = o->name;
    o->name = direct;  // replaced without SetName
    EXPECT_TRUE(Object_IsInternal(o));
    free(old);
    o->SetName(nullptr);
    EXPECT_FALSE(Object_IsInternal(o));
}

// The all-instances lists keep joining order through leaves and re-joins (their nodes are reused
// from a pool), links stay consistent both ways, and every node goes back when the lists empty.
TEST_F(ObjectTest, InstanceListsKeepJoiningOrderWhileNodesAreReused) {
    CGame g = Game({Obj("root"), Obj("leaf", 0)});
    ASSERT_TRUE(Load(g));
    Variable_InitNameTables(4, 16);
    GC_Init();
    const int64_t liveBefore = ObjectInstanceNodes_Live();
    std::vector<CInstance*> made;
    for (int k = 0; k < 6; ++k) made.push_back(new CInstance(0, 0, 100001 + k, -1, false));
    CObject* root = Object_Find(0);
    CObject* leaf = Object_Find(1);
    for (CInstance* i : made) CObject::AddInstance(leaf, i);
    EXPECT_EQ(ObjectInstanceNodes_Live(), liveBefore + 12);  // on the leaf's list and the root's
    // Leave from the head, the middle and the tail, then join again: the re-joined go last, in
    // the order they joined again.
    for (int k : {0, 3, 5}) CObject::RemoveInstance(leaf, made[size_t(k)]);
    for (int k : {5, 0}) CObject::AddInstance(leaf, made[size_t(k)]);
    const std::vector<CInstance*> expected = {made[1], made[2], made[4], made[5], made[0]};
    for (CObject* o : {leaf, root}) {
        SCOPED_TRACE(o->index);
        std::vector<CInstance*> forward, backward;
        for (auto* n = o->allInstances.head; n; n = n->next) forward.push_back(n->value);
        for (auto* n = o->allInstances.tail; n; n = n->previous) backward.insert(backward.begin(), n->value);
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(o->allInstances.count, 5);
    }
    EXPECT_FALSE(leaf->allInstances.Remove(made[3]));  // not listed: nothing changes
    EXPECT_EQ(ObjectInstanceNodes_Live(), liveBefore + 10);
    Object_ClearInstanceLists();
    EXPECT_EQ(ObjectInstanceNodes_Live(), liveBefore);
    GC_Shutdown();
}
