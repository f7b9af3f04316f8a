// Instance variables kept in the instance's own block: the block boxes are the map's boxes, so the
// general paths (reads by id, removal, save and load, copies, the collector) and the fast ones
// (compiled code's typed access, InlineBox) must always agree on what exists and what it holds.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "host/system/PageMemory.h"
#include "runner/code/CodeAccess.h"
#include "runner/function/Function_Variable.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/common/BufferBytes.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {

// A unit's references live for the process, as the link's do (CodeUnitSelf names them as template
// arguments); each test prepares them for its own slots.
VariableRef g_unitHp = {"hp", -1}, g_unitMana = {"mana", -1}, g_unitX = {"x", -1}, g_unitY = {"y", -1};

class LayoutTest : public InstTest {
protected:
    int32_t hp = 0, name = 0, mana = 0;
    const int32_t whole = kArrayWholeValue;

    void SetUp() override
    {
        InstTest::SetUp();
        Variable_BuiltIn_InstallGroups();
        Variable_BuiltIn_Init();
        kztools::CGame game;
        game.header.lastInstanceId = 100010;
        game.objects = {Obj("obj_parent"), Obj("obj_child"), Obj("obj_other")};
        game.objects[1].parent = 0;
        Load(game);
        EnterRoom();
        hp = Variable_GetOrAddSlot("hp");
        name = Variable_GetOrAddSlot("name");
        mana = Variable_GetOrAddSlot("mana");
    }
    void TearDown() override
    {
        InstTest::TearDown();
        Variable_BuiltIn_Free();
        Variable_BuiltIn_SetGroups({nullptr, nullptr, nullptr});
    }

    CInstance* Make(int32_t objectIndex) { return CRoom::CreateInstance(g_RunRoom, 10, 20, objectIndex); }

    // The variable as the general read gives it: whether it exists and its number.
    static bool Read(CInstance* i, int32_t slot, double* out)
    {
        RValue v;
        bool found = Variable_GetValueDirect(i, slot, kArrayWholeValue, &v, false, false);
        *out = found && v.Kind() == VALUE_REAL ? v.val : -999;
        return found;
    }
    static void SetString(CInstance* i, int32_t slot, const char* text)
    {
        RValue v;
        RValue_InitString(&v, text);
        Variable_SetValueDirect(i, slot, kArrayWholeValue, &v);
        RValue_Free(&v);
    }
    static std::string String(CInstance* i, int32_t slot)
    {
        RValue* b = i->FindMapVar(slot);
        return b && b->Kind() == VALUE_STRING ? RValue_StringOrEmpty(b) : "<none>";
    }
    static void Remove(CInstance* i, int32_t slot)
    {
        RValue args[2], result;
        RValue_InitObject(&args[0], i);
        RValue_InitReal(&args[1], slot);
        F_struct_remove_from_hash(result, i, i, 2, args);
    }
};

// Removal leaves the block box reading "not there" on every path and never hands it to the box
// pool; adding the variable again brings the same box back.
TEST_F(LayoutTest, RemovedThenReAddedVariable)
{
    CInstance* first = Make(0);
    Code_SetReal(first, hp, 1);  // teaches obj_parent's layout
    CInstance* i = Make(0);
    Code_SetReal(i, hp, 5);
    SetString(i, name, "knight");
    RValue* box = i->InlineBox(hp);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box, i->FindMapVar(hp));  // one box for both paths
    EXPECT_NE(i->InlineBox(name), nullptr);
    double d = 0;
    EXPECT_TRUE(Read(i, hp, &d));
    EXPECT_EQ(d, 5);

    int64_t freeBefore = VarPool_GetFreeBytes();
    Remove(i, hp);
    EXPECT_EQ(i->InlineBox(hp), nullptr);
    EXPECT_EQ(i->FindMapVar(hp), nullptr);
    EXPECT_FALSE(Read(i, hp, &d));
    EXPECT_TRUE(std::isnan(Code_GetReal(i, hp)) || Code_GetReal(i, hp) == 0);  // an unset value's number
    EXPECT_EQ(VarPool_GetFreeBytes(), freeBefore);  // the block box was not given to the pool
    EXPECT_EQ(String(i, name), "knight");

    Code_SetReal(i, hp, 9);
    EXPECT_EQ(i->InlineBox(hp), box);
    EXPECT_TRUE(Read(i, hp, &d));
    EXPECT_EQ(d, 9);
    EXPECT_EQ(Code_GetReal(i, hp), 9);
    EXPECT_EQ(Code_GetReal(first, hp), 1);
    EXPECT_TRUE(VarPool_CheckFreeList());
}

// An instance keeps the layout its block was made for when it changes object; instances of the
// parent and the child learn their own layouts in their own orders.
TEST_F(LayoutTest, ObjectChangeAndParentChildLayouts)
{
    CInstance* p = Make(0);
    Code_SetReal(p, hp, 1);
    Code_SetReal(p, mana, 2);
    CInstance* c = Make(1);
    Code_SetReal(c, mana, 3);  // the child's layout starts with mana
    Code_SetReal(c, hp, 4);
    ASSERT_NE(p->varLayout, nullptr);
    ASSERT_NE(c->varLayout, nullptr);
    EXPECT_NE(p->varLayout, c->varLayout);
    EXPECT_EQ(p->varLayout->Find(hp), 0);
    EXPECT_EQ(c->varLayout->Find(hp), 1);
    EXPECT_EQ(Code_GetReal(p, hp), 1);
    EXPECT_EQ(Code_GetReal(c, hp), 4);
    EXPECT_EQ(Code_GetReal(c, mana), 3);

    CVarLayout* before = p->varLayout;
    p->ChangeObject(2);
    p->ApplyObjectChange();
    EXPECT_EQ(p->object, Object_Find(2));
    EXPECT_EQ(p->varLayout, before);
    double d = 0;
    EXPECT_TRUE(Read(p, hp, &d));
    EXPECT_EQ(d, 1);
    SetString(p, name, "after");  // learnt into the layout the instance has
    EXPECT_EQ(String(p, name), "after");
    EXPECT_NE(p->InlineBox(name), nullptr);
    // A fresh instance of the new object has that object's own (empty) layout.
    CInstance* o = Make(2);
    Code_SetReal(o, mana, 7);
    EXPECT_NE(o->varLayout, before);
    EXPECT_EQ(Code_GetReal(o, mana), 7);
    EXPECT_EQ(Code_GetReal(p, mana), 2);
}

// Save and load, and the map copy of instance_copy, give every variable (block, pool, and past the
// layout's limit) to the other instance; a copy over an instance with its own block boxes
// replaces them without sharing a box.
TEST_F(LayoutTest, SaveLoadAndCopyKeepEveryVariable)
{
    CInstance* a = Make(0);
    std::vector<int32_t> slots;
    for (int k = 0; k < kVarLayoutMax + 6; ++k) {
        int32_t s = Variable_GetOrAddSlot(("v" + std::to_string(k)).c_str());
        slots.push_back(s);
        Code_SetReal(a, s, k * 1.5);
    }
    SetString(a, name, "saved");
    CInstance* b = Make(0);  // the layout is full: block boxes for the first variables only
    for (size_t k = 0; k < slots.size(); ++k) Code_SetReal(b, slots[k], -1);
    SetString(b, name, "old");
    EXPECT_NE(b->InlineBox(slots[0]), nullptr);
    EXPECT_EQ(b->InlineBox(slots.back()), nullptr);

    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    a->WriteToBuffer(&buffer);
    auto* loaded = new CInstance(0, 0, 1, -1, false);
    GC_AddPermanentRoot(loaded);
    buffer.Seek(0, 0);
    ASSERT_TRUE(loaded->ReadFromBuffer(&buffer, false));
    KZObjectBase_CopyMapVariables(b, a, false);
    for (CInstance* i : {loaded, b}) {
        for (size_t k = 0; k < slots.size(); ++k) EXPECT_EQ(Code_GetReal(i, slots[k]), k * 1.5) << k;
        EXPECT_EQ(String(i, name), "saved");
        EXPECT_EQ(i->varMap->count, int32_t(slots.size()) + 1);
    }
    // Writes stay apart: no box is shared between the instances.
    Code_SetReal(b, slots[0], 100);
    EXPECT_EQ(Code_GetReal(a, slots[0]), 0);
    EXPECT_EQ(Code_GetReal(loaded, slots[0]), 0);
    EXPECT_TRUE(VarPool_CheckFreeList());
    GC_RemovePermanentRoot(loaded);
}

// The collector frees an unreachable instance whose variables sit in its block (a string among
// them) and in pool boxes: exactly the pool boxes go back to the pool.
TEST_F(LayoutTest, CollectorFreesInstanceWithBlockBoxes)
{
    Make(2);  // the instances' prototype is made with the first instance
    GC_CollectAll();  // whatever the set-up left unreachable goes first
    for (int k = 0; k < kVarLayoutMax + 3; ++k) Variable_GetOrAddSlot(("w" + std::to_string(k)).c_str());
    int64_t freeBefore = VarPool_GetFreeBytes();
    {
        auto* lost = new CInstance(0, 0, 5, 0, false);
        SetString(lost, name, "gone with the instance");
        for (int k = 0; k < kVarLayoutMax + 3; ++k)
            Code_SetReal(lost, Variable_GetOrAddSlot(("w" + std::to_string(k)).c_str()), k);
        EXPECT_NE(lost->InlineBox(name), nullptr);
        // Marked at registration as an object with things to let go of: the collector's thread
        // frees a plain struct without its PreFree, which would leave the block's boxes in the map.
        ASSERT_GE(lost->gcSlot, 0);
        EXPECT_TRUE(g_GC.table.attention[lost->gcSlot]);
    }
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_EQ(VarPool_GetFreeBytes(), freeBefore);
    EXPECT_TRUE(VarPool_CheckFreeList());
}

// Once freeing has begun (PreFree), a variable written to the instance takes a pooled box: the
// block is closed, so nothing of it can reach the pool through the map.
TEST_F(LayoutTest, BlockClosedOnceFreeingBegins)
{
    auto* inst = new CInstance(0, 0, 6, 0, false);
    Code_SetReal(inst, hp, 3);
    ASSERT_NE(inst->InlineBox(hp), nullptr);
    inst->PreFree();
    EXPECT_EQ(inst->InlineBox(hp), nullptr);
    Code_SetReal(inst, mana, 4);
    EXPECT_EQ(inst->InlineBox(mana), nullptr);
    RValue* box = inst->FindMapVar(mana);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->val, 4);
    GC_CollectAll();  // unreachable: the collector frees it, the pooled box with it
    GC_CollectAll();
    EXPECT_TRUE(VarPool_CheckFreeList());
}

// A freed instance's memory is taken by the next instance made: the new one starts with no
// variables of the old one, the old id finds nothing, and a load into it fills its own block.
TEST_F(LayoutTest, ReusedInstanceMemoryStartsClean)
{
    CInstance* keep = Make(0);  // another live instance: the freed memory goes on the reuse list
    GC_CollectAll();
    CInstance* a = Make(0);
    const int32_t oldId = a->id;
    Code_SetReal(a, hp, 5);
    SetString(a, name, "first");
    ASSERT_NE(a->InlineBox(hp), nullptr);
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    a->WriteToBuffer(&buffer);
    void* const oldMemory = a;
    CRoom::RemoveInstance(g_RunRoom, a, true, true, false);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_EQ(Instance_FindById(oldId), nullptr);

    auto* b = new CInstance(0, 0, oldId + 50, 0, false);
    GC_AddPermanentRoot(b);
    ASSERT_EQ(static_cast<void*>(b), oldMemory);
    EXPECT_EQ(Instance_FindById(oldId), nullptr);
    double d = 0;
    EXPECT_FALSE(Read(b, hp, &d));
    EXPECT_EQ(String(b, name), "<none>");
    EXPECT_EQ(b->InlineBox(hp), nullptr);
    Code_SetReal(b, mana, 9);
    EXPECT_EQ(Code_GetReal(b, mana), 9);
    EXPECT_EQ(Code_GetReal(keep, mana), 0);

    buffer.Seek(0, 0);
    ASSERT_TRUE(b->ReadFromBuffer(&buffer, false));
    EXPECT_EQ(Code_GetReal(b, hp), 5);
    EXPECT_EQ(String(b, name), "first");
    RValue* box = b->InlineBox(hp);
    ASSERT_NE(box, nullptr);
    // A small object's block lies inside the instance itself.
    EXPECT_TRUE(reinterpret_cast<char*>(box) >= reinterpret_cast<char*>(b) &&
                reinterpret_cast<char*>(box) < reinterpret_cast<char*>(b) + sizeof(CInstance));
    EXPECT_TRUE(VarPool_CheckFreeList());
    GC_RemovePermanentRoot(b);
}

// Compiled code's typed access to the plain-number built-ins does what their setters do: float
// storage, and a position change marks the collision state stale.
TEST_F(LayoutTest, TypedBuiltinsMatchGetterAndSetter)
{
    CInstance* i = Make(0);
    int32_t x = Variable_BuiltIn_Find("x"), hs = Variable_BuiltIn_Find("hspeed");
    int32_t rw = Variable_BuiltIn_Find("room_width"), xp = Variable_BuiltIn_Find("xprevious");
    ASSERT_GE(x, 0);
    i->instFlags &= ~kInstBBoxStale;
    Code_SetReal(i, x, 0.1);
    EXPECT_EQ(i->x, 0.1f);
    EXPECT_TRUE(i->instFlags & kInstBBoxStale);
    EXPECT_EQ(Code_GetReal(i, x), double(0.1f));
    Code_SetReal(i, hs, 3);  // through SetHSpeed: speed and direction follow
    EXPECT_EQ(i->speed, 3.0f);
    EXPECT_EQ(Code_GetReal(i, hs), 3.0);
    Code_SetReal(i, xp, std::nan(""));
    EXPECT_TRUE(std::isnan(i->xprevious));
    g_RunRoom->width = 640;
    EXPECT_EQ(Code_GetReal(i, rw), 640);
    RValue v;
    Variable_BuiltIn_Get(i, rw, whole, &v);
    EXPECT_EQ(v.val, 640);
    // Every built-in read straight from an instance field gives what its getter gives.
    const char* fields[] = {"x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction",
                            "speed", "friction", "gravity", "gravity_direction", "image_speed"};
    for (const char* f : fields) {
        const int32_t slot = Variable_BuiltIn_Find(f);
        RValue set;
        RValue_InitReal(&set, 7.25);
        ASSERT_TRUE(Variable_BuiltIn_Set(i, slot, whole, &set)) << f;
        Variable_BuiltIn_Get(i, slot, whole, &v);
        EXPECT_EQ(Code_GetReal(i, slot), RValue_AsReal(&v)) << f;
    }
}

// A reference remembers where it last found its variable: a layout and an index in it. Used on
// instances of another layout, on one without the variable, over a value that is not a number, after
// the variable was removed, every read and write must give the general path's result.
TEST_F(LayoutTest, ReferenceRemembersThePlaceOnlyForItsLayout)
{
    VariableRef ref = {"hp", hp};
    Code_PrepareVariableRef(&ref);
    auto general = [](KZObjectBase* self, int32_t slot) {
        RValue out;
        Variable_GetValueDirect(self, slot, kArrayWholeValue, &out, false, false);
        return RValue_AsReal(&out);
    };
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    CInstance* p = Make(0);
    CInstance* c = Make(1);
    Code_SetReal(c, mana, 1);  // the child's layout has mana first
    Code_SetReal(p, ref, 10);
    Code_SetReal(c, ref, 20);
    ASSERT_NE(p->varLayout->Find(hp), c->varLayout->Find(hp));
    CInstance* fresh = Make(0);  // the parent's layout, without the variable
    CInstance* text = Make(1);
    SetString(text, hp, "12");
    // The second round runs on the places the first one taught the reference.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Code_GetReal(p, ref), 10);
        EXPECT_EQ(Code_GetReal(c, ref), 20);
        EXPECT_TRUE(same(Code_GetReal(fresh, ref), general(fresh, hp)));
        EXPECT_TRUE(same(Code_GetReal(text, ref), general(text, hp)));
        EXPECT_EQ(String(text, hp), "12");
    }
    Code_SetReal(text, ref, 5);  // a number over the string
    Code_SetReal(fresh, ref, 6);  // made on the instance
    Code_SetReal(p, ref, 11);
    double d = 0;
    for (auto [inst, want] : {std::pair{text, 5.0}, std::pair{fresh, 6.0}, std::pair{p, 11.0}, std::pair{c, 20.0}}) {
        EXPECT_TRUE(Read(inst, hp, &d));
        EXPECT_EQ(d, want);
        EXPECT_EQ(Code_GetReal(inst, ref), want);
    }
    Remove(p, hp);
    EXPECT_FALSE(Read(p, hp, &d));
    EXPECT_TRUE(same(Code_GetReal(p, ref), general(p, hp)));
    EXPECT_EQ(Code_GetReal(fresh, ref), 6);
}

// Instances come from pages of the system's huge-page size, a chunk each in creation order, and each
// lies so that its hot line (the base object's slot array to the block's bookkeeping) ends a
// 128-byte pair, the walk line starts the next pair and the own-list link, the creation stamp and
// the variable block complete it, three boxes of the block on that line. More instances than one
// page holds take a second page; the room's end gives them all back.
TEST_F(LayoutTest, InstancesFillPagesInCreationOrder)
{
    const int32_t n = int32_t(kPageMemoryHugeBytes / kInstanceChunkBytes) + 10;
    std::vector<CInstance*> made;
    for (int32_t k = 0; k < n; ++k) made.push_back(Make(0));
    int32_t adjacent = 0;
    for (int32_t k = 0; k < n; ++k) {
        const uintptr_t hot = reinterpret_cast<uintptr_t>(&made[k]->slots);
        ASSERT_EQ(hot % kInstanceChunkAlign, 64u) << k;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&made[k]->next), hot + 64);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&made[k]->ownNext), hot + 128);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&made[k]->ownBlock[0]), hot + 144);
        EXPECT_LE(reinterpret_cast<uintptr_t>(&made[k]->ownBlock[3]), hot + 192);
        if (k && reinterpret_cast<char*>(made[k]) - reinterpret_cast<char*>(made[k - 1]) == ptrdiff_t(kInstanceChunkBytes))
            ++adjacent;
    }
    // Only the step to a new page (and chunks freed by earlier tests, taken first) breaks the order.
    EXPECT_GE(adjacent, n - 16);
    Code_SetReal(made.back(), hp, 3);
    EXPECT_EQ(Code_GetReal(made.back(), hp), 3);
}

// The forms a unit picks by what its compiler knows of a name (a built-in number field, a variable of
// the instance's own) answer exactly as the general typed access does, also when the reference turns
// out to be something else (another built-in, an own variable, a built-in for the own form) and when
// self is a struct; the second round runs on the places the first one taught the references.
TEST_F(LayoutTest, KindFormsAgreeWithTheGeneralForms)
{
    VariableRef refs[] = {{"x", Variable_BuiltIn_Find("x")},
                          {"y", Variable_BuiltIn_Find("y")},
                          {"room_width", Variable_BuiltIn_Find("room_width")},
                          {"hspeed", Variable_BuiltIn_Find("hspeed")},
                          {"hp", hp},
                          {"name", name}};
    for (VariableRef& r : refs) Code_PrepareVariableRef(&r);
    g_RunRoom->width = 300;
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    auto general = [](KZObjectBase* self, int32_t slot) {
        RValue out;
        Variable_GetValueDirect(self, slot, kArrayWholeValue, &out, false, false);
        return RValue_AsReal(&out);
    };
    using Get = double (*)(CInstance*, VariableRef&);
    using Set = void (*)(CInstance*, VariableRef&, double);
    const std::pair<const char*, Get> gets[] = {{"x", Code_GetBuiltinReal<kRealFieldX>},
                                                {"y", Code_GetBuiltinReal<kRealFieldY>},
                                                {"room_width", Code_GetBuiltinReal<kRealFieldRoomWidth>},
                                                {"hspeed", Code_GetBuiltinReal<kRealFieldHSpeed>},
                                                {"own", Code_GetOwnReal}};
    const std::pair<const char*, Set> sets[] = {{"x", Code_SetBuiltinReal<kRealFieldX>},
                                                {"y", Code_SetBuiltinReal<kRealFieldY>},
                                                {"hspeed", Code_SetBuiltinReal<kRealFieldHSpeed>},
                                                {"own", Code_SetOwnReal}};
    CInstance* p = Make(0);
    CInstance* c = Make(1);
    Code_SetReal(c, mana, 1);  // another layout
    Code_SetReal(p, hp, 4);
    Code_SetReal(c, hp, 5);
    SetString(c, name, "text");
    RValue holder;
    KZObjectBase* st = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue_InitObject(&holder, st);
    GC_AddPermanentRoot(st);
    st->AddSlotReal(hp, 9, kMemberEnumerable | kMemberWritable);
    for (int round = 0; round < 2; ++round) {
        for (CInstance* self : {p, c, reinterpret_cast<CInstance*>(st)}) {
            for (VariableRef& r : refs) {
                if (self == reinterpret_cast<CInstance*>(st) && r.slot != hp) continue;
                const double want = general(self, r.slot);
                EXPECT_TRUE(same(Code_GetReal(self, r), want)) << r.name;
                for (auto [form, get] : gets) EXPECT_TRUE(same(get(self, r), want)) << form << " " << r.name;
            }
        }
        // A write through each form against the same write through the general form, on twins.
        for (VariableRef& r : refs) {
            if (r.slot == refs[2].slot) continue;  // a write of the room's size resizes the room
            for (auto [form, set] : sets) {
                CInstance* a = Make(1);
                CInstance* b = Make(1);
                for (CInstance* i : {a, b}) i->instFlags &= ~kInstBBoxStale;
                Code_SetReal(a, r, 12.75 + round);
                set(b, r, 12.75 + round);
                EXPECT_EQ(general(a, r.slot), general(b, r.slot)) << form << " " << r.name;
                EXPECT_EQ(a->x, b->x);
                EXPECT_EQ(a->speed, b->speed) << form << " " << r.name;
                EXPECT_EQ(a->instFlags & kInstBBoxStale, b->instFlags & kInstBBoxStale) << form << " " << r.name;
            }
        }
    }
    for (auto [form, set] : sets) set(reinterpret_cast<CInstance*>(st), refs[4], 3);
    EXPECT_EQ(general(st, hp), 3);
    GC_RemovePermanentRoot(st);
}

// The rollback checks follow the instance's object: an instance changed into a managed object keeps
// its own managed flag clear, and every typed write to it is refused as the general write refuses it
// (and the reverse change makes its writes plain again).
TEST_F(LayoutTest, TypedWritesFollowTheManagedFlagOfTheCurrentObject)
{
    VariableRef hpRef = {"hp", hp}, xRef = {"x", Variable_BuiltIn_Find("x")};
    Code_PrepareVariableRef(&hpRef);
    Code_PrepareVariableRef(&xRef);
    Object_Find(2)->flags |= kObjectManaged;
    g_VariableServices.rollbackReadOnlyCount = [] { return 1; };
    using Set = void (*)(CInstance*, VariableRef&, double);
    const struct {
        const char* form;
        Set set;
        VariableRef& ref;
    } writes[] = {{"any", [](CInstance* i, VariableRef& r, double d) { Code_SetReal(i, r, d); }, hpRef},
                  {"own", [](CInstance* i, VariableRef& r, double d) { Code_SetOwnReal(i, r, d); }, hpRef},
                  {"x", Code_SetBuiltinReal<kRealFieldX>, xRef}};
    for (const auto& w : writes) {
        g_VariableServices.rollbackActive = nullptr;
        CInstance* changed = Make(1);
        Code_SetReal(changed, hp, 4);
        Code_SetReal(changed, hpRef, 4);  // the reference learns the block place
        changed->ChangeObject(2);
        ASSERT_FALSE(changed->instFlags & kInstManaged);
        CInstance* plain = Make(2);  // managed from the start
        Code_SetReal(plain, hp, 4);
        g_VariableServices.rollbackActive = [] { return true; };
        for (CInstance* i : {changed, plain}) {
            Log::Errors().clear();
            w.set(i, w.ref, 9);
            EXPECT_TRUE(Log::Has("in managed object 'obj_other' which is read-only")) << w.form;
            double v = 0;
            Read(i, w.ref.slot, &v);
            EXPECT_EQ(v, w.ref.slot == hp ? 4 : 10) << w.form;
        }
        // Back into an object that is not managed: the write is made, without a report.
        changed->ChangeObject(1);
        Log::Errors().clear();
        w.set(changed, w.ref, 9);
        double v = 0;
        Read(changed, w.ref.slot, &v);
        EXPECT_EQ(v, 9) << w.form;
        EXPECT_TRUE(Log::Errors().empty()) << w.form;
    }
}

// A unit that tests self once on entry (CodeUnitSelf) gives what the same unit through the checked
// forms gives, on twins in every situation the entry test must see: its fast accesses are taken only
// for an instance of a plain, unwatched object whose layout holds both variables as numbers (a string
// in either leaves the whole run to the checked forms, as the fast accesses test no kind), and a move
// of a watched instance still reaches the collision hook.
TEST_F(LayoutTest, UnitSelfTestedOnceAgreesWithTheCheckedForms)
{
    g_unitHp.slot = hp;
    g_unitMana.slot = mana;
    g_unitX.slot = Variable_BuiltIn_Find("x");
    g_unitY.slot = Variable_BuiltIn_Find("y");
    for (VariableRef* r : {&g_unitHp, &g_unitMana, &g_unitX, &g_unitY}) Code_PrepareVariableRef(r);
    static int32_t hookCalls;
    hookCalls = 0;
    const InstanceServices savedServices = g_InstanceServices;
    g_InstanceServices.collisionMarkDirty = [](CInstance*) { ++hookCalls; };
    g_InstanceServices.collisionWatchObjectFlags = kObjectCollides;
    g_InstanceServices.collisionWatchInstanceFlags = kInstSolid;

    auto general = [](KZObjectBase* self, int32_t slot) {
        RValue out;
        Variable_GetValueDirect(self, slot, kArrayWholeValue, &out, false, false);
        return RValue_AsReal(&out);
    };
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    // x += 1; hp = hp + mana; mana = x; then y written with its own value (staying put leaves).
    struct Outcome {
        double hp, mana;
        bool testedOnEntry, testedBeforeStay;
    };
    auto unitTested = [](CInstance* self) {
        CodeUnitSelf<g_unitHp, g_unitMana> u(self);
        const bool onEntry = u.Tested();
        u.Set<kRealFieldX>(g_unitX, u.Get<kRealFieldX>(g_unitX) + 1);
        const double h = u.GetOwn<0>(), m = u.GetOwn<1>();
        u.SetOwn<0>(h + m);
        u.SetOwn<1>(u.Get<kRealFieldX>(g_unitX));
        const bool beforeStay = u.Tested();
        u.Set<kRealFieldY>(g_unitY, u.Get<kRealFieldY>(g_unitY));
        EXPECT_FALSE(u.Tested());
        return Outcome{h, m, onEntry, beforeStay};
    };
    auto unitChecked = [](CInstance* self) {
        const CodeSelf s(self);
        Code_SetBuiltinReal<kRealFieldX>(s, g_unitX, Code_GetBuiltinReal<kRealFieldX>(s, g_unitX) + 1);
        const double h = Code_GetOwnReal(s, g_unitHp), m = Code_GetOwnReal(s, g_unitMana);
        Code_SetOwnReal(s, g_unitHp, h + m);
        Code_SetOwnReal(s, g_unitMana, Code_GetBuiltinReal<kRealFieldX>(s, g_unitX));
        Code_SetBuiltinReal<kRealFieldY>(s, g_unitY, Code_GetBuiltinReal<kRealFieldY>(s, g_unitY));
        return Outcome{h, m, false, false};
    };

    CObject* parent = Object_Find(0);
    const uint32_t parentFlags = parent->flags;
    const struct Case {
        const char* name;
        int32_t object;
        bool hasHp, hpText, manaText, watched, solid;
        bool testedOnEntry, testedBeforeStay;
        bool xNotANumber = false;  // x a NaN: its store moves the instance on the checked forms
    } cases[] = {
        {"plain", 0, true, false, false, false, false, true, true},
        {"variable missing", 0, false, false, false, false, false, false, false},
        {"text in the first variable", 0, true, true, false, false, false, false, false},
        {"text in the second variable", 0, true, false, true, false, false, false, false},
        {"object watched", 0, true, false, false, true, false, false, false},
        {"instance watched", 0, true, false, false, false, true, false, false},
        {"another layout", 1, true, false, false, false, false, false, false},
        {"plain again", 0, true, false, false, false, false, true, true},
        {"x not a number", 0, true, false, false, false, false, true, false, true},
    };
    CInstance* teacher = Make(0);  // teaches the references obj_parent's places
    Code_SetReal(teacher, hp, 0);
    Code_SetReal(teacher, mana, 0);
    unitChecked(teacher);
    for (const Case& c : cases) {
        parent->flags = c.watched ? parentFlags | kObjectCollides : parentFlags;
        CInstance* twins[2];
        for (CInstance*& t : twins) {
            t = Make(c.object);
            if (c.object == 1) Code_SetReal(t, Variable_GetOrAddSlot("other"), 1);  // the child's own order
            if (c.manaText) SetString(t, mana, "2.5");
            else Code_SetReal(t, mana, 2.5);
            if (c.hpText) SetString(t, hp, "12");
            else if (c.hasHp) Code_SetReal(t, hp, 4);
            if (c.solid) t->instFlags |= kInstSolid;
            if (c.xNotANumber) t->x = std::numeric_limits<float>::quiet_NaN();
            t->instFlags &= ~kInstBBoxStale;
        }
        // The tested form first: the checked one teaches the references the places of the layout it
        // runs on.
        hookCalls = 0;
        const Outcome got = unitTested(twins[1]);
        const int32_t gotCalls = hookCalls;
        hookCalls = 0;
        const Outcome want = unitChecked(twins[0]);
        EXPECT_EQ(got.testedOnEntry, c.testedOnEntry) << c.name;
        EXPECT_EQ(got.testedBeforeStay, c.testedBeforeStay) << c.name;
        EXPECT_TRUE(same(got.hp, want.hp)) << c.name;
        EXPECT_TRUE(same(got.mana, want.mana)) << c.name;
        EXPECT_EQ(gotCalls, hookCalls) << c.name;
        for (int32_t slot : {hp, mana}) EXPECT_TRUE(same(general(twins[1], slot), general(twins[0], slot))) << c.name;
        EXPECT_TRUE(same(twins[1]->x, twins[0]->x)) << c.name;
        EXPECT_EQ(std::isnan(twins[1]->x), c.xNotANumber) << c.name;
        EXPECT_EQ(twins[1]->y, twins[0]->y) << c.name;
        EXPECT_EQ(twins[1]->instFlags & kInstBBoxStale, twins[0]->instFlags & kInstBBoxStale) << c.name;
        // The runs on the other layout taught the references its places: the parent's are learnt
        // back, and the next tested run on the parent's layout must look at them again.
        if (c.object == 1) unitChecked(teacher);
    }
    parent->flags = parentFlags;

    // A struct as self takes the checked forms throughout.
    RValue holder;
    KZObjectBase* st = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue_InitObject(&holder, st);
    GC_AddPermanentRoot(st);
    st->AddSlotReal(hp, 9, kMemberEnumerable | kMemberWritable);
    {
        CodeUnitSelf<g_unitHp> u(reinterpret_cast<CInstance*>(st));
        EXPECT_FALSE(u.Tested());
        EXPECT_EQ(u.GetOwn<0>(), 9);
        u.SetOwn<0>(10);
    }
    EXPECT_EQ(general(st, hp), 10);
    GC_RemovePermanentRoot(st);

    // Leave(): what runs after it may change a variable the entry tested; the accesses see it.
    CInstance* i = Make(0);
    Code_SetReal(i, hp, 1);
    Code_SetReal(i, mana, 1);
    {
        CodeUnitSelf<g_unitHp, g_unitMana> u(i);
        ASSERT_TRUE(u.Tested());
        u.Leave();
        Remove(i, hp);
        SetString(i, mana, "text");
        EXPECT_TRUE(same(u.GetOwn<0>(), general(i, hp)));
        EXPECT_TRUE(same(u.GetOwn<1>(), general(i, mana)));
        u.SetOwn<1>(3);
    }
    EXPECT_EQ(general(i, mana), 3);

    // Built-ins named with their fields are tested on entry: a reference named as another built-in
    // than its slot's fails the test, and the access still reads the variable the slot names.
    using Named = CodeUnitSelfOf<CodeBuiltins<CodeBuiltinName{kRealFieldX, &g_unitX}>, g_unitHp>;
    using Misnamed = CodeUnitSelfOf<CodeBuiltins<CodeBuiltinName{kRealFieldY, &g_unitX}>, g_unitHp>;
    CInstance* j = Make(0);  // at (10, 20)
    Code_SetReal(j, hp, 1);
    j->instFlags &= ~kInstBBoxStale;
    {
        Named u(j);
        ASSERT_TRUE(u.Tested());
        u.Set<kRealFieldX>(g_unitX, u.Get<kRealFieldX>(g_unitX) + 1);
        EXPECT_TRUE(u.Tested());
    }
    EXPECT_EQ(j->x, 11);
    {
        Misnamed u(j);
        EXPECT_FALSE(u.Tested());
        EXPECT_EQ(u.Get<kRealFieldY>(g_unitX), 11);
    }

    // The room's size is kept as floats while tested: a size a float cannot hold exactly leaves the
    // run to the checked forms, and every size reads, and compares with x, as its getter gives it.
    static VariableRef roomW = {"room_width", -1}, roomH = {"room_height", -1};
    roomW.slot = Variable_BuiltIn_Find("room_width");
    roomH.slot = Variable_BuiltIn_Find("room_height");
    for (VariableRef* r : {&roomW, &roomH}) Code_PrepareVariableRef(r);
    using Sized = CodeUnitSelfOf<CodeBuiltins<CodeBuiltinName{kRealFieldRoomWidth, &roomW},
                                              CodeBuiltinName{kRealFieldRoomHeight, &roomH}>,
                                 g_unitHp>;
    const int32_t savedW = g_RunRoom->width, savedH = g_RunRoom->height;
    const struct Size {
        int32_t w, h;
        bool tested;
    } sizes[] = {{640, 480, true},          {(1 << 24) + 1, 480, false}, {640, (1 << 24) + 3, false},
                 {1 << 24, 1 << 24, true},  {-(1 << 24), 0, true},       {0, -(1 << 24) - 1, false}};
    for (const Size& z : sizes) {
        g_RunRoom->width = z.w;
        g_RunRoom->height = z.h;
        j->x = float(z.w);  // 2^24 + 1 rounds down to 2^24: x is then below the width
        Sized u(j);
        EXPECT_EQ(u.Tested(), z.tested) << z.w << " x " << z.h;
        EXPECT_EQ(u.Get<kRealFieldRoomWidth>(roomW), double(z.w)) << z.w;
        EXPECT_EQ(u.Get<kRealFieldRoomHeight>(roomH), double(z.h)) << z.h;
        EXPECT_EQ(double(j->x) < u.Get<kRealFieldRoomWidth>(roomW), double(float(z.w)) < double(z.w)) << z.w;
    }
    g_RunRoom->width = savedW;
    g_RunRoom->height = savedH;
    g_InstanceServices = savedServices;
}

}  // namespace

// An object's list certifies what its members share (InstanceOwnList.h) only after a look that found
// it as the last look left it, and every change that could make that untrue takes the certificate
// away: a member joining or leaving, a member's object changing, a box of a member's block released.
TEST_F(LayoutTest, ListCertificateHoldsOnlyWhileNothingChanged)
{
    std::vector<CInstance*> made;
    for (int k = 0; k < 3; ++k) {
        made.push_back(Make(0));
        Code_SetReal(made.back(), hp, k);
        Code_SetReal(made.back(), mana, k);
    }
    SetString(made[1], name, "only one has it");
    const CObjectInstanceList& list = Object_Find(0)->ownInstances;
    const uint64_t hpBit = uint64_t(1) << made[0]->varLayout->Find(hp);
    const uint64_t manaBit = uint64_t(1) << made[0]->varLayout->Find(mana);
    auto lookTwice = [&] {
        const bool first = list.Certify();
        return !first && list.Certify();
    };
    ASSERT_TRUE(lookTwice());
    EXPECT_EQ(list.certObject, Object_Find(0));
    EXPECT_EQ(list.certLayout, made[0]->varLayout);
    EXPECT_EQ(list.certPresent, hpBit | manaBit);  // what every member has, not name
    EXPECT_TRUE(list.Certify());  // it stays while nothing changes

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    CInstance* leaving = made[2];
    const Change changes[] = {
        {"a member joins", [&] { made.push_back(Make(0)); Code_SetReal(made.back(), hp, 9); Code_SetReal(made.back(), mana, 9); }},
        {"a box is released", [&] { Remove(made[0], mana); }},
        {"a member leaves", [&] { CObject::RemoveInstance(Object_Find(0), leaving); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_FALSE(list.Certified()) << c.what;
        EXPECT_TRUE(lookTwice()) << c.what;  // the members still share an object and a layout
    }
    EXPECT_EQ(list.certPresent, hpBit) << "mana went from one member";

    // A member of another object (changed, not yet moved) fails the look, which is not tried again
    // until the list changes.
    made[1]->ChangeObject(2);
    EXPECT_FALSE(list.Certified());
    EXPECT_FALSE(lookTwice());
    EXPECT_FALSE(list.Certify());
    made[1]->ApplyObjectChange();  // leaves the list
    EXPECT_TRUE(lookTwice());

    // A member without a variable yet has no layout to share; its first one makes its block, a
    // change after which the members share again. A block made apart from the instance (the layout
    // grown past the own block) is one a certificate does not stand for.
    CInstance* bare = Make(0);
    EXPECT_FALSE(lookTwice());
    Code_SetReal(bare, hp, 1);
    EXPECT_TRUE(lookTwice());
    for (int k = 0; k < 6; ++k) Code_SetReal(made[0], Variable_GetOrAddSlot(("extra" + std::to_string(k)).c_str()), k);
    CInstance* wide = Make(0);
    Code_SetReal(wide, hp, 1);
    ASSERT_NE(wide->inlineBoxes, wide->ownBlock);
    EXPECT_FALSE(lookTwice());
}
