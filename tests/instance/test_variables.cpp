// Variable access by target: every target number, built-in dispatch, struct look-ups, the write
// rules, the exact failure messages and the globals' save and load.
#include <cstdio>
#include <functional>
#include <iterator>

#include "runner/code/CodeAccess.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/value/ValueConvert.h"
#include "tests/common/BufferBytes.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
bool GetX(CInstance* self, int32_t, RValue* out)
{
    RValue_SetReal(out, self->x);
    return true;
}
bool SetX(CInstance* self, int32_t, const RValue* value)
{
    self->x = (float)value->val;
    return true;
}
bool GetId(CInstance* self, int32_t, RValue* out)
{
    RValue_SetReal(out, self->id);
    return true;
}

class VariableTest : public InstTest {
protected:
    CInstance* a = nullptr;  // obj_a, id 100011
    CInstance* b = nullptr;  // obj_b, id 100012
    int32_t hp = 0, g = 0;
    const int32_t whole = kArrayWholeValue;

    void SetUp() override
    {
        InstTest::SetUp();
        Variable_BuiltIn_SetGroups({[] {
                                        Variable_BuiltIn_Add("x", GetX, SetX);
                                        Variable_BuiltIn_Add("id", GetId, nullptr);
                                    },
                                    nullptr, nullptr});
        Variable_BuiltIn_Init();
        kztools::CGame game;
        game.header.lastInstanceId = 100010;
        game.objects = {Obj("obj_a"), Obj("obj_b"), Obj("obj_c")};
        game.objects[1].parent = 0;
        Load(game);
        CRoom* r = EnterRoom();
        a = CRoom::CreateInstance(r, 1, 2, 0);
        b = CRoom::CreateInstance(r, 3, 4, 1);
        hp = Variable_GetOrAddSlot("hp");
        g = Variable_GetOrAddSlot("gval");
        a->AddSlotReal(hp, 5, 7);
        b->AddSlotReal(hp, 7, 7);
        global->AddSlotReal(g, 9, 7);
    }
    void TearDown() override
    {
        InstTest::TearDown();
        Variable_BuiltIn_Free();
        Variable_BuiltIn_SetGroups({nullptr, nullptr, nullptr});
    }
    static RValue Real(double d)
    {
        RValue v;
        RValue_InitReal(&v, d);
        return v;
    }
    static RValue Obj(KZObjectBase* o)
    {
        RValue v;
        RValue_InitObject(&v, o);
        return v;
    }
    static double Num(const RValue& v) { return v.val; }
    using InstTest::Obj;
};
}  // namespace

TEST_F(VariableTest, ReadsByEveryTargetNumber)
{
    struct Case {
        int32_t number;
        bool ok;
        uint32_t kind;
        double value;
        const char* message;
    } cases[] = {
        {-1, false, VALUE_REAL, 0, "Variable Get -1 (100000, -2147483648)"},
        {-2, false, VALUE_REAL, 0, "Variable Get -2 (100000, -2147483648)"},
        {-3, true, VALUE_REAL, 5, nullptr},
        {-4, true, VALUE_UNDEFINED, 0, nullptr},
        {-5, false, VALUE_REAL, 0, "Variable Get -5"},  // hp is not on the global object
        {-6, false, VALUE_REAL, 0, "Variable Get -6"},
        {0, true, VALUE_REAL, 5, nullptr},      // obj_a: its first instance
        {1, true, VALUE_REAL, 7, nullptr},      // obj_b
        {2, true, VALUE_REAL, -1, nullptr},     // obj_c has no instance: out untouched
        {100012, true, VALUE_REAL, 7, nullptr}, // by id
        {100099, true, VALUE_REAL, -1, nullptr},// no such id: out untouched
    };
    ASSERT_GE(hp, 100000);
    char getSelf[64], getOther[64];
    snprintf(getSelf, sizeof getSelf, "Variable Get -1 (%d, -2147483648)", hp);
    snprintf(getOther, sizeof getOther, "Variable Get -2 (%d, -2147483648)", hp);
    cases[0].message = getSelf;
    cases[1].message = getOther;
    for (const Case& c : cases) {
        Log::Errors().clear();
        RValue out = Real(-1);
        bool ok = Variable_GetValueById(c.number, hp, whole, &out, false, false);
        EXPECT_EQ(ok, c.ok) << c.number;
        if (c.ok) {
            EXPECT_EQ(RValue_Kind(&out), c.kind) << c.number;
            if (c.kind == VALUE_REAL) {
                EXPECT_EQ(Num(out), c.value) << c.number;
            }
        }
        if (c.message) {
            EXPECT_TRUE(Log::Has(c.message)) << c.number;
        } else {
            EXPECT_TRUE(Log::Errors().empty()) << c.number;
        }
    }
    RValue out;
    EXPECT_TRUE(Variable_GetValueById(-5, g, whole, &out, false, false));
    EXPECT_EQ(Num(out), 9.0);
    // Self is replaced by the running frame's self in the message.
    g_VariableServices.runningSelfId = [](int32_t* id) {
        *id = 100011;
        return true;
    };
    Log::Errors().clear();
    Variable_GetValueById(-1, hp, 3, &out, false, false);
    snprintf(getSelf, sizeof getSelf, "Variable Get 100011 (%d, 3)", hp);
    EXPECT_TRUE(Log::Has(getSelf));
}

// A target that is neither an object nor a number is converted like any integer argument: a
// numeric text names the instance and undefined is reported.
TEST_F(VariableTest, TargetsOfOtherKindsAreConvertedToNumbers)
{
    RValue text;
    RValue_InitString(&text, "100012");
    RValue out = Real(-1);
    Log::Errors().clear();
    EXPECT_TRUE(Variable_GetValue(&text, hp, whole, &out, false, false));
    EXPECT_EQ(Num(out), 7.0);
    EXPECT_TRUE(Log::Errors().empty());
    RValue seven = Real(8);
    Variable_SetValue(&text, hp, whole, &seven);
    EXPECT_TRUE(Variable_GetValueById(100012, hp, whole, &out, false, false));
    EXPECT_EQ(Num(out), 8.0);
    RValue_Free(&text);

    RValue undef;
    undef.kind = VALUE_UNDEFINED;
    Variable_GetValue(&undef, hp, whole, &out, false, false);
    EXPECT_TRUE(Log::Has("I32 argument is undefined"));
}

TEST_F(VariableTest, DestroyedInstancesAreNotRead)
{
    a->instFlags |= kInstDestroyed;
    RValue out = Real(-1);
    EXPECT_TRUE(Variable_GetValueById(100011, hp, whole, &out, false, false));
    EXPECT_EQ(Num(out), -1.0);  // untouched, no report
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_TRUE(Variable_GetValueById(-3, hp, whole, &out, false, false));
    EXPECT_EQ(Num(out), 7.0);  // the first *active* instance of the room is b
    EXPECT_FALSE(Variable_ResolveAndGet(100011, hp, whole, &out, false, false));
    EXPECT_TRUE(g_VariableNoInstance);
    EXPECT_FALSE(Variable_GetValueByIdChecked(100011, hp, whole, &out));
    EXPECT_TRUE(Log::Has(std::string("Unable to find any instance for object index '100011' name '") +
                         Object_GetName(100011) + "'"));
    // Deferred destruction hides it the same way.
    a->instFlags = (a->instFlags & ~kInstDestroyed) | kInstDestroyPending;
    out = Real(-1);
    EXPECT_TRUE(Variable_GetValueById(100011, hp, whole, &out, false, false));
    EXPECT_EQ(Num(out), -1.0);
    // Reads by object index go on to the pending lists.
    b->instFlags |= kInstDestroyed;
    CInstance* c = CRoom::CreateInstance(g_RunRoom, 0, 0, 2);
    CRoom::RemoveInstance(g_RunRoom, c, false, false, true);
    c->ChangeObject(1);  // waiting in the object-change list, filed under obj_c still
    c->AddSlotReal(hp, 11, 7);
    EXPECT_TRUE(Variable_GetValueByObject(1, hp, whole, &out, false, false));
    EXPECT_EQ(Num(out), 11.0);
}

TEST_F(VariableTest, BuiltinVariablesDispatchToGetterAndSetter)
{
    int32_t x = Variable_BuiltIn_Find("x"), id = Variable_BuiltIn_Find("id");
    ASSERT_EQ(x, 0);
    RValue out;
    EXPECT_TRUE(Variable_GetValueDirect(a, x, whole, &out, false, false));
    EXPECT_EQ(Num(out), 1.0);
    RValue v = Real(42);
    EXPECT_TRUE(Variable_SetValueDirect(a, x, whole, &v));
    EXPECT_EQ(a->x, 42.0f);
    EXPECT_EQ(a->FindMapVar(x), nullptr);
    EXPECT_FALSE(Variable_SetValueDirect(a, id, whole, &v));
    EXPECT_TRUE(Log::Has("unable to set built in variable id\n"));
    EXPECT_EQ(a->id, 100011);
    RValue target = Real(100011);
    EXPECT_TRUE(Variable_SetValueChecked(&target, x, whole, &v));
    // A struct has no built-in variables: the id is an ordinary member there.
    RValue s;
    KZObjectBase* st = VM_NewStruct(&s);
    EXPECT_TRUE(Variable_SetValueDirect(st, x, whole, &v));
    ASSERT_NE(st->FindMapVar(x), nullptr);
}

// Numbers stored over numbers take a plain copy; every other pairing (a value with a reference, a
// box of another kind, a built-in) must still end as the general write would leave it.
TEST_F(VariableTest, WholeValueWritesChangeKindsAndReferencesCorrectly)
{
    RValue out;
    // A string over a number, read back, then a number over the string (the string is released).
    RValue text;
    RValue_InitString(&text, "abc");
    EXPECT_TRUE(Variable_SetValueDirect(a, hp, whole, &text));
    EXPECT_TRUE(Variable_GetValueDirect(a, hp, whole, &out, false, false));
    ASSERT_EQ(RValue_Kind(&out), (uint32_t)VALUE_STRING);
    EXPECT_STREQ(RValue_StringOrEmpty(&out), "abc");
    RValue n = Real(4);
    EXPECT_TRUE(Variable_SetValueDirect(a, hp, whole, &n));
    EXPECT_STREQ(RValue_StringOrEmpty(&out), "abc");  // the reader's copy outlives the overwrite
    EXPECT_TRUE(Variable_GetValueDirect(a, hp, whole, &out, false, false));
    EXPECT_EQ(RValue_Kind(&out), (uint32_t)VALUE_REAL);
    EXPECT_EQ(Num(out), 4.0);
    // An object over a number is a reference the holder now keeps.
    RValue sv;
    KZObjectBase* st = VM_NewStruct(&sv);
    EXPECT_TRUE(Variable_SetValueDirect(a, hp, whole, &sv));
    EXPECT_TRUE(Variable_GetValueDirect(a, hp, whole, &out, false, false));
    ASSERT_EQ(RValue_Kind(&out), (uint32_t)VALUE_OBJECT);
    EXPECT_EQ(out.obj, st);

    // The typed access of compiled units: numbers in place, anything else through the general paths.
    int32_t x = Variable_BuiltIn_Find("x");
    Code_SetReal(a, x, 9);
    EXPECT_EQ(a->x, 9.0f);
    EXPECT_EQ(Code_GetReal(a, x), 9.0);
    EXPECT_EQ(a->FindMapVar(x), nullptr);
    Code_SetReal(a, hp, 2.5);  // over the object
    EXPECT_EQ(RValue_Kind(a->FindMapVar(hp)), (uint32_t)VALUE_REAL);
    EXPECT_EQ(Code_GetReal(a, hp), 2.5);
    RValue i32;
    i32.v64 = 0;
    i32.v32 = 7;
    i32.kind = VALUE_INT32;
    EXPECT_TRUE(Variable_SetValueDirect(a, hp, whole, &i32));
    EXPECT_EQ(Code_GetReal(a, hp), 7.0);  // an integer reads as its number
    Code_SetReal(a, hp, 1.5);
    EXPECT_EQ(RValue_Kind(a->FindMapVar(hp)), (uint32_t)VALUE_REAL);
    EXPECT_EQ(b->FindMapVar(hp)->val, 7.0);  // the other instance's own variable is untouched
    // A variable the instance lacks is created on it.
    int32_t fresh = Variable_GetOrAddSlot("fresh");
    Code_SetReal(b, fresh, 3);
    ASSERT_NE(b->FindMapVar(fresh), nullptr);
    EXPECT_EQ(Code_GetReal(b, fresh), 3.0);
    EXPECT_EQ(a->FindMapVar(fresh), nullptr);
}

TEST_F(VariableTest, StructMembersPrototypesAndProperties)
{
    RValue sv;
    KZObjectBase* st = VM_NewStruct(&sv);
    RValue pv;
    KZObjectBase* proto = VM_NewStruct(&pv);
    st->prototype = proto;
    int32_t shared = Variable_GetOrAddSlot("shared"), missing = Variable_GetOrAddSlot("missing");
    proto->AddSlotReal(shared, 3, 7);
    RValue out;
    EXPECT_TRUE(Variable_GetValueDirect(st, shared, whole, &out, false, false));
    EXPECT_EQ(Num(out), 3.0);
    EXPECT_EQ(g_CurrentVariableHolder, nullptr);  // restored after the read
    EXPECT_FALSE(Variable_GetValueDirect(st, missing, whole, &out, false, false));
    EXPECT_EQ(out.kind, (uint32_t)VALUE_UNSET);
    RValue target = Obj(st);
    EXPECT_FALSE(Variable_GetValue(&target, missing, whole, &out, false, false));
    char expect[128];
    snprintf(expect, sizeof expect, "Unable to get variable missing from object %p\n", (void*)st);
    EXPECT_TRUE(Log::Has(expect));
    EXPECT_TRUE(Variable_GetValueDirect(st, missing, 0, &out, true, true));
    RValue* made = st->FindMapVar(missing);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(RValue_Kind(made), (uint32_t)VALUE_ARRAY);
    // A write of a member found only on the prototype creates it on the object itself.
    RValue v = Real(8);
    EXPECT_TRUE(Variable_SetValueDirect(st, shared, whole, &v));
    EXPECT_EQ(st->FindMapVar(shared)->val, 8.0);
    EXPECT_EQ(proto->FindMapVar(shared)->val, 3.0);
}

TEST_F(VariableTest, ArrayIndexOutOfRangeIsReported)
{
    int32_t arr = Variable_GetOrAddSlot("arr");
    RValue v = Real(1);
    Variable_SetValueDirect(a, arr, 0, &v);
    Variable_SetValueDirect(a, arr, 1, &v);
    RValue out;
    Array_ClearIndexError();
    EXPECT_FALSE(Variable_GetValueById(100011, arr, 5, &out, false, false));
    char expect[128];
    snprintf(expect, sizeof expect, "Variable Index [5] out of range [2] - 100011.%d(%d,5)", arr, arr);
    EXPECT_TRUE(Log::Has(expect)) << (Log::Errors().empty() ? "" : Log::Errors().back());
    Array_ClearIndexError();
}

// An index error or a missing instance an earlier access left behind (reported already, or raised
// by a write that reports nothing) is not the cause of a later read's failure: that read names its
// own.
TEST_F(VariableTest, AFailedReadReportsItsOwnCauseNotAnEarlierOne)
{
    int32_t arr = Variable_GetOrAddSlot("arr"), missing = Variable_GetOrAddSlot("missing");
    RValue v = Real(1);
    Variable_SetValueDirect(a, arr, 0, &v);
    RValue out;
    const auto outOfRange = [&] { Variable_GetValueById(100011, arr, 5, &out, false, false); };
    const std::function<void()> earlier[] = {
        outOfRange,
        [&] {  // a refused write, which reports nothing
            RValue plain = Real(0);
            Array_SetElement(&plain, &v, nullptr, -1);
        },
        [&] { Variable_ResolveAndGet(100099, arr, whole, &out, false, false); },  // no such instance
    };
    char byId[96], byObject[128];
    snprintf(byId, sizeof byId, "Variable Get 100011 (%d, -2147483648)", missing);
    snprintf(byObject, sizeof byObject, "Unable to get variable missing from object %p\n", (void*)a);
    RValue target = Obj(a);
    const struct {
        std::function<bool()> read;
        const char* message;
    } reads[] = {
        {[&] { return Variable_GetValueById(100011, missing, whole, &out, false, false); }, byId},
        {[&] { return Variable_GetValueByIdChecked(100011, missing, whole, &out); }, byId},
        {[&] { return Variable_GetValue(&target, missing, whole, &out, false, false); }, byObject},
    };
    for (size_t e = 0; e < std::size(earlier); ++e)
        for (const auto& r : reads) {
            earlier[e]();
            Log::Errors().clear();
            EXPECT_FALSE(r.read());
            ASSERT_EQ(Log::Errors().size(), 1u) << e;
            EXPECT_EQ(Log::Errors()[0], r.message) << e;
        }
    // An index error of the read itself is still the one reported.
    earlier[1]();
    Log::Errors().clear();
    outOfRange();
    char expect[128];
    snprintf(expect, sizeof expect, "Variable Index [5] out of range [1] - 100011.%d(%d,5)", arr, arr);
    EXPECT_TRUE(Log::Has(expect));
}

TEST_F(VariableTest, WritesByTargetNumber)
{
    RValue v = Real(1);
    EXPECT_TRUE(Variable_SetValueById(-3, hp, whole, &v));  // every active instance
    EXPECT_EQ(a->FindMapVar(hp)->val, 1.0);
    EXPECT_EQ(b->FindMapVar(hp)->val, 1.0);
    EXPECT_FALSE(Variable_SetValueById(-1, hp, whole, &v));
    EXPECT_FALSE(Variable_SetValueById(-2, hp, whole, &v));
    v = Real(2);
    EXPECT_TRUE(Variable_SetValueById(0, hp, whole, &v));  // obj_a and its child obj_b
    EXPECT_EQ(a->FindMapVar(hp)->val, 2.0);
    EXPECT_EQ(b->FindMapVar(hp)->val, 2.0);
    v = Real(3);
    EXPECT_TRUE(Variable_SetValueById(2, hp, whole, &v));  // no instance: nothing, no report
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_FALSE(Variable_SetValueByIdChecked(2, hp, whole, &v));
    EXPECT_TRUE(Log::Has("Unable to find any instance for object index '2' name 'obj_c'"));
    EXPECT_FALSE(Variable_SetValueByIdChecked(40, hp, whole, &v));
    EXPECT_TRUE(Log::Has("Unable to find any instance for object index '40' name '(null)'"));
    EXPECT_FALSE(Variable_SetValueByIdChecked(100099, hp, whole, &v));
    EXPECT_TRUE(Log::Has("Unable to find any instance for object index '100099'"));
    a->instFlags |= kInstDestroyed;
    Log::Errors().clear();
    EXPECT_FALSE(Variable_SetValueByIdChecked(100011, hp, whole, &v));
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_EQ(a->FindMapVar(hp)->val, 2.0);
    EXPECT_TRUE(Variable_SetValueById(100011, hp, whole, &v));  // unchecked: silently nothing
    EXPECT_EQ(a->FindMapVar(hp)->val, 2.0);
    b->instFlags |= kInstDestroyed;
    EXPECT_FALSE(Variable_SetValueByIdChecked(-3, hp, whole, &v));
    EXPECT_TRUE(Log::Has("Unable to find any instance for object index '-3'"));
    g_RunRoom = nullptr;
    EXPECT_FALSE(Variable_SetValueByIdChecked(-3, hp, whole, &v));
    EXPECT_TRUE(Variable_SetValueById(-3, hp, whole, &v));
}

TEST_F(VariableTest, RollbackRulesForManagedObjects)
{
    Object_Find(0)->flags |= kObjectManaged;
    g_VariableServices.rollbackActive = [] { return true; };
    g_VariableServices.rollbackReadOnlyCount = [] { return 1; };
    RValue v = Real(50);
    EXPECT_TRUE(Variable_SetValueDirect(a, hp, whole, &v));
    EXPECT_TRUE(Log::Has("Writing to variable 'hp' in managed object 'obj_a' which is read-only. No error"));
    EXPECT_EQ(a->FindMapVar(hp)->val, 5.0);
    g_VariableServices.rollbackReadOnlyCount = [] { return 0; };
    RValue ref;
    RValue_InitRef(&ref, 100012);
    ref.v64 = ((int64_t)1 << 32) | 100012;
    EXPECT_TRUE(Variable_SetValueDirect(a, hp, whole, &ref));
    EXPECT_TRUE(Log::Has("Writing reference to unmanaged object 'obj_b' to variable 'hp' in managed object 'obj_a'."));
    EXPECT_EQ(a->FindMapVar(hp)->val, 5.0);
    EXPECT_TRUE(Variable_SetValueDirect(a, hp, whole, &v));
    EXPECT_EQ(a->FindMapVar(hp)->val, 50.0);
}

TEST_F(VariableTest, GlobalsSaveAndLoadRoundTrip)
{
    RValue v = Real(4);
    Variable_Global_SetValue(2, whole, &v);
    RValue text;
    RValue_InitString(&text, "name");
    Variable_Global_SetValue(3, whole, &text);
    RValue_Free(&text);
    EXPECT_EQ(global->FindMapVar(2)->flags, 7u);
    Variable_SetGlobalId(g, true);
    EXPECT_TRUE(Variable_IsGlobalId(g));
    EXPECT_FALSE(Variable_IsGlobalId(hp));
    EXPECT_FALSE(Variable_IsGlobalId(5));
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    Variable_Global_Save(&buffer);

    v = Real(-1);
    Variable_Global_SetValue(2, whole, &v);
    global->AddSlotReal(g, 0, 7);
    Variable_Global_Init();
    buffer.Seek(0, 0);
    ASSERT_TRUE(Variable_Global_Load(&buffer));
    EXPECT_TRUE(Log::Errors().empty());
    RValue out;
    EXPECT_TRUE(Variable_Global_GetValue(2, whole, &out, false, false));
    EXPECT_EQ(Num(out), 4.0);
    EXPECT_TRUE(Variable_Global_GetValue(3, whole, &out, false, false));
    EXPECT_STREQ(RValue_StringOrEmpty(&out), "name");
    EXPECT_EQ(global->FindMapVar(g)->val, 9.0);
    EXPECT_TRUE(Variable_IsGlobalId(g));

    Variable_Global_SetCount(5);
    buffer.Seek(0, 0);
    EXPECT_FALSE(Variable_Global_Load(&buffer));
    EXPECT_TRUE(Log::Has("Save game format has changed"));
    auto cutHolder = BufferOver(buffer.Data(), 10);
    IBuffer& cut = *cutHolder;
    Variable_Global_SetCount(4);
    EXPECT_FALSE(Variable_Global_Load(&cut));
}

// The same snapshot of the globals loads alike from a buffer read in place and from one whose
// typed reads pad every value (read one by one); a cut inside the flag words is refused without
// replacing the flags, and the buffer's position ends after the section either way.
TEST_F(VariableTest, GlobalsLoadInPlaceAndThroughTypedReadsAlike)
{
    Variable_SetGlobalId(g, true);
    Variable_SetGlobalId(hp, false);
    for (int alignment : {1, 8}) {
        SCOPED_TRACE(alignment);
        RValue v = Real(2.5);
        Variable_Global_SetValue(2, whole, &v);
        RValue text;
        RValue_InitString(&text, "kept");
        Variable_Global_SetValue(3, whole, &text);
        RValue_Free(&text);
        Buffer_Standard buffer(0, eBuffer_Grow, alignment);
        Variable_Global_Save(&buffer);
        const int32_t end = buffer.Tell();
        v = Real(-1);
        Variable_Global_SetValue(2, whole, &v);
        Variable_Global_SetValue(3, whole, &v);
        Variable_SetGlobalId(g, false);
        buffer.Seek(0, 0);
        ASSERT_TRUE(Variable_Global_Load(&buffer));
        EXPECT_EQ(buffer.Tell(), end);
        RValue out;
        EXPECT_TRUE(Variable_Global_GetValue(2, whole, &out, false, false));
        EXPECT_EQ(Num(out), 2.5);
        EXPECT_TRUE(Variable_Global_GetValue(3, whole, &out, false, false));
        EXPECT_STREQ(RValue_StringOrEmpty(&out), "kept");
        EXPECT_TRUE(Variable_IsGlobalId(g));
        EXPECT_FALSE(Variable_IsGlobalId(hp));
    }
    // In place: the flag words are cut two bytes short.
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    Variable_Global_Save(&buffer);
    buffer.Seek(0, 0);
    ASSERT_TRUE(Variable_Global_Load(&buffer));
    const int32_t flagsEnd = buffer.Tell() - 4;  // the map entry count follows the flags
    auto cut = BufferOver(buffer.Data(), size_t(flagsEnd - 2));
    EXPECT_FALSE(Variable_Global_Load(cut.get()));
    EXPECT_TRUE(Variable_IsGlobalId(g));
}

TEST_F(VariableTest, TargetTypeNamesAndFinding)
{
    EXPECT_STREQ(Variable_GetTargetTypeName(a, b, -1), "obj_a");
    EXPECT_STREQ(Variable_GetTargetTypeName(a, b, -2), "obj_b");
    EXPECT_STREQ(Variable_GetTargetTypeName(a, b, 100012), "obj_b");
    g_VariableNoInstance = false;
    EXPECT_STREQ(Variable_GetTargetTypeName(a, b, 2), "<unknown_object>");
    EXPECT_TRUE(g_VariableNoInstance);
    RValue sv;
    KZObjectBase* st = VM_NewStruct(&sv);
    st->className = "___struct___12";
    EXPECT_STREQ(Variable_GetTargetTypeName(reinterpret_cast<CInstance*>(st), nullptr, -1), "struct");
    st->className = "vxl_Script_Vector";
    EXPECT_STREQ(Variable_GetTargetTypeName(reinterpret_cast<CInstance*>(st), nullptr, -1), "Vector");

    EXPECT_EQ(Instance_FindByObjectOrId(0), a);
    EXPECT_EQ(Instance_FindByObjectOrId(100012), b);
    b->instFlags |= kInstDestroyed;
    EXPECT_EQ(Instance_FindByObjectOrId(100012), b);  // by id whatever its flags
    EXPECT_EQ(Instance_FindByObjectOrId(2), nullptr);
    EXPECT_TRUE(Log::Has("Unable to find any instance for object index '2' name 'obj_c'"));

    // The value routine that finds the object a value designates reaches the same instances.
    RValue byId, byObject, byRef, byObjectRef, text;
    RValue_SetReal(&byId, 100012);
    RValue_SetInt64(&byObject, 0);
    byRef.kind = VALUE_REF;
    byRef.v64 = int64_t(uint64_t(kRefTagInstance) << 32 | 100012);
    byObjectRef.kind = VALUE_REF;
    byObjectRef.v64 = int64_t(uint64_t(kRefTagObject) << 32);
    RValue_SetString(&text, "100012");
    EXPECT_EQ(RValue_ToObject(&byId), b);
    EXPECT_EQ(RValue_ToObject(&byObject), a);
    EXPECT_EQ(RValue_ToObject(&byRef), b);
    EXPECT_EQ(RValue_ToObject(&byObjectRef), a);
    EXPECT_EQ(RValue_ToObject(&text), nullptr);
    EXPECT_EQ(RValue_ToObject(&sv), st);
}
