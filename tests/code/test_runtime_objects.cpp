// Runtime objects and the internal built-ins: literals, new, typeof, instanceof, delete, accessor
// properties, the struct printer and JSON.
#include <json-c/json.h>

#include <cstring>

#include "ContractFixture.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/debug/Profiler.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/instance/Instance.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/JSNumber.h"

namespace {

int g_ctorRuns = 0;
KZObjectBase* g_ctorSelf = nullptr;
RValue& PointCtor(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    VM_BeginConstructor(reinterpret_cast<KZObjectBase*>(self), VM_GetStaticStruct(kFunctionIndexScript + 0));
    ++g_ctorRuns;
    g_ctorSelf = reinterpret_cast<KZObjectBase*>(self);
    if (argc > 0) g_ctorSelf->AddValue("x", args[0], 7);
    return result;
}
RValue& PlainFn(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    ++g_ctorRuns;
    RValue_SetUndefined(&result);
    return result;
}
CompiledFunctionEntry g_objectUnits[] = {
    {"vxl_Script_Point", reinterpret_cast<void*>(&PointCtor), nullptr},
    {"vxl_Script_plain", reinterpret_cast<void*>(&PlainFn), nullptr},
};

class RuntimeTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        g_ctorRuns = 0;
        g_ctorSelf = nullptr;
        CompiledCodeLink_Register([](CompiledCodeLink* link) {
            link->unitCount = 2;
            link->units = g_objectUnits;
        });
        CompiledCodeLink_Create();
        ScriptSlotDesc slots[] = {{"vxl_Script_Point", int32_t(0x80000000u), false}, {"vxl_Script_plain", 1, false}};
        Script_SetTable(slots, 2);
        InternalBuiltins_Register();
    }
    // Calls an internal built-in by name through the call entry.
    RValue Call(const char* name, std::vector<RValue> args, KZObjectBase* self = nullptr)
    {
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
        std::vector<RValue*> ptrs;
        for (auto& a : args) ptrs.push_back(&a);
        RValue result;
        VM_CallBuiltin(Inst(self), Inst(self), &result, int(args.size()), index, ptrs.data());
        return result;
    }
    static RValue Real(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static RValue Str(const char* s)
    {
        RValue v;
        RValue_SetString(&v, s);
        return v;
    }
    static std::string Print(const RValue& v)
    {
        RValue out;
        out.kind = VALUE_UNSET;
        F_JS_ToString(&out, &v);
        return Text(out);
    }
};

TEST_F(RuntimeTest, RegistrationOrder)
{
    const char* first[] = {"@@NewVXLObject@@", "@@NewVXLArray@@", "@@This@@", "@@Global@@", "@@try_hook@@"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(g_BuiltinFunctions[i].name, first[i]);
    EXPECT_STREQ(g_BuiltinFunctions[g_BuiltinFunctionCount - 1].name, "@@SetStatic@@");
    EXPECT_EQ(g_BuiltinFunctionCount, 28);
}

TEST_F(RuntimeTest, StructLiteralAndPrinter)
{
    RValue s = Call("@@NewObject@@", {Str("a"), Real(1), Str("b")});
    ASSERT_EQ(s.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(KZObjectBase_FindVarByName(s.obj, "a")->flags, 7u);
    EXPECT_EQ(KZObjectBase_FindVarByName(s.obj, "b")->Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Print(s), "{ a : 1, b : undefined }");
    // A name given twice is one member with the later value; a literal with more members than a
    // small map holds grows it and loses none.
    RValue d = Call("@@NewObject@@", {Str("a"), Real(1), Str("a"), Str("x")});
    EXPECT_EQ(d.obj->varMap->count, 1);
    EXPECT_EQ(Print(d), "{ a : \"x\" }");
    std::vector<RValue> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back(Str(("m" + std::to_string(i)).c_str()));
        many.push_back(Real(i));
    }
    RValue m = Call("@@NewObject@@", many);
    ASSERT_EQ(m.obj->varMap->count, 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(KZObjectBase_FindVarByName(m.obj, ("m" + std::to_string(i)).c_str())->val, i);
    // A struct that holds itself prints a warning instead of recursing.
    s.obj->AddValue("me", &s, 7);
    EXPECT_NE(Print(s).find("me : \"Warning: recursive struct found\""), std::string::npos);
    // JSON of a struct leaves functions out.
    RValue fn;
    VM_MakeMethod(&fn, reinterpret_cast<void*>(&PlainFn), nullptr);
    RValue t = Call("@@NewObject@@", {Str("n"), Real(2), Str("s"), Str("x"), Str("f"), fn});
    json_object* j = JS_StructToJson(t.obj);
    EXPECT_EQ(json_object_object_length(j), 2); // member order is map order
    json_object* n = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(j, "n", &n));
    EXPECT_EQ(json_object_get_int(n), 2);
    EXPECT_FALSE(json_object_object_get_ex(j, "f", nullptr));
    json_object_put(j);
}

// A literal made again with the same name constants (pinned records, as the interpreter's string
// constants are) takes its names from what the first one found; it must build the same struct.
TEST_F(RuntimeTest, RepeatedLiteralsWithConstantNames)
{
    // Pinned records are never freed: kept reachable here for the life of the process.
    static auto* records = new std::vector<SharedString*>();
    auto constant = [](const char* text) {
        SharedString* record = SharedString_InitFromText(text);
        SharedString_Pin(record);
        records->push_back(record);
        RValue v;
        v.str = record;
        v.flags = 0;
        v.kind = VALUE_STRING;
        return v;
    };
    const RValue a = constant("a"), b = constant("b"), c = constant("c"), a2 = constant("a");
    const RValue d = constant("d"), e = constant("e"), f = constant("f"), dispose = constant("@@Dispose@@");
    RValue text = Str("text");
    RValue inner = Call("@@NewObject@@", {constant("x"), Real(5)});
    struct Case {
        const char* what;
        std::vector<RValue> args;
        const char* printed;
    };
    std::vector<Case> cases = {
        {"two plain members", {a, Real(1), b, Real(2)}, "{ a : 1, b : 2 }"},
        {"same first name and count, another second", {a, Real(3), c, Real(4)}, "{ a : 3, c : 4 }"},
        {"the same text in another record", {a2, Real(5), b, Real(6)}, "{ a : 5, b : 6 }"},
        {"reversed (printed in map order)", {b, Real(7), a, Real(8)}, "{ a : 8, b : 7 }"},
        {"a string and a struct", {a, text, b, inner}, "{ a : \"text\", b : { x : 5 } }"},
        {"a name given twice", {a, Real(1), a, Real(9)}, "{ a : 9 }"},
        {"a name without a value", {a, Real(1), b}, "{ a : 1, b : undefined }"},
        {"five members, the most a small map holds", {e, Real(5), d, Real(4), c, Real(3), b, Real(2), a, Real(1)},
         "{ e : 5, d : 4, a : 1, b : 2, c : 3 }"},
        {"six members, a larger map", {a, Real(1), b, Real(2), c, Real(3), d, Real(4), e, Real(5), f, Real(6)},
         "{ a : 1, b : 2, c : 3, e : 5, d : 4, f : 6 }"},
        {"the dispose variable (not printed)", {a, Real(1), dispose, Real(2)}, "{ a : 1 }"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The first of each goes the general way; the others reuse its names.
        for (int round = 0; round < 3; ++round) {
            RValue made = Call("@@NewObject@@", test.args);
            ASSERT_EQ(made.Kind(), uint32_t(VALUE_OBJECT));
            EXPECT_EQ(Print(made), test.printed) << "round " << round;
            // The collector hears of a dispose variable however the struct was built.
            EXPECT_EQ((made.obj->flags & kObjFlagDisposable) != 0, test.args.size() > 2 && test.args[2].str == dispose.str);
            made.obj->varMap->ForEach([](SlotMap::Entry& e) { EXPECT_EQ(e.value->flags, 7u); });
            GC_FreeObject(made.obj, true);
        }
    }
    // Every struct's copy of the string went with it.
    cases.clear();
    EXPECT_EQ(text.str->count.load(), 1);
    // A name registry that starts over (another game) may give the same names other slots, and
    // the slots these names had to other names.
    Variable_InitNameTables(0, 16);
    const int32_t taken[] = {Variable_GetOrAddSlot("first"), Variable_GetOrAddSlot("second"), Variable_GetOrAddSlot("third")};
    for (int round = 0; round < 2; ++round) {
        RValue again = Call("@@NewObject@@", {a, Real(1), b, Real(2)});
        for (int32_t slot : taken) EXPECT_EQ(again.obj->FindMapVar(slot), nullptr);
        ASSERT_NE(KZObjectBase_FindVarByName(again.obj, "a"), nullptr);
        ASSERT_NE(KZObjectBase_FindVarByName(again.obj, "b"), nullptr);
        EXPECT_EQ(KZObjectBase_FindVarByName(again.obj, "a")->val, 1.0);
        EXPECT_EQ(KZObjectBase_FindVarByName(again.obj, "b")->val, 2.0);
        GC_FreeObject(again.obj, true);
    }
}

TEST_F(RuntimeTest, ArrayLiteral)
{
    RValue a = Call("@@NewVXLArray@@", {Real(1), Str("two"), Real(3)}, NewStruct());
    ASSERT_EQ(a.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(a.arr->length, 3);
    EXPECT_EQ(Text(a.arr->items[1]), "two");
    EXPECT_EQ(a.arr->items[2].val, 3);
}

TEST_F(RuntimeTest, TypeofTable)
{
    RValue arr = Call("@@NewVXLArray@@", {});
    RValue fn;
    VM_MakeMethod(&fn, reinterpret_cast<void*>(&PlainFn), nullptr);
    RValue null;
    null.kind = VALUE_NULL;
    RValue unset;
    unset.kind = VALUE_UNSET;
    RValue b;
    RValue_SetBool(&b, true);
    RValue obj;
    VM_NewStruct(&obj);
    const std::pair<RValue, const char*> cases[] = {
        {Real(1), "number"}, {Str("s"), "string"}, {RValue(), "undefined"}, {unset, "undefined"}, {fn, "function"},
        {obj, "object"},     {null, "object"},     {b, "boolean"},          {arr, "[[unknown]]"},
    };
    for (const auto& [value, name] : cases) EXPECT_EQ(Text(Call("@@typeof@@", {value})), name) << name;
}

TEST_F(RuntimeTest, NewOfAScriptIndexMakesTheGlobalConstructor)
{
    RValue p = Call("@@NewVXLObject@@", {Real(kFunctionIndexScript + 0), Real(9)});
    ASSERT_EQ(p.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(g_ctorRuns, 1);
    EXPECT_EQ(g_ctorSelf, p.obj);
    EXPECT_EQ(KZObjectBase_FindVarByName(p.obj, "x")->val, 9);
    EXPECT_STREQ(p.obj->className, "vxl_Script_Point");
    EXPECT_EQ(p.obj->prototype, VM_GetStaticStruct(kFunctionIndexScript + 0));
    EXPECT_EQ(g_VM_PendingConstructor, 0);
    RValue* ctor = KZObjectBase_FindVarByName(global, "Point");
    ASSERT_TRUE(ctor && ctor->Kind() == VALUE_OBJECT);
    KZObjectBase* first = ctor->obj;
    Call("@@NewVXLObject@@", {Real(kFunctionIndexScript + 0)});
    EXPECT_EQ(KZObjectBase_FindVarByName(global, "Point")->obj, first); // found, not made again
    EXPECT_EQ(g_ctorRuns, 2);
}

TEST_F(RuntimeTest, NewOfANonConstructorReportsButRuns)
{
    RecordErrors();
    Call("@@NewVXLObject@@", {Real(kFunctionIndexScript + 1)});
    EXPECT_EQ(ContractLog::Errors(), std::vector<std::string>{"target function for 'new' must be a constructor"});
    EXPECT_EQ(g_ctorRuns, 1);
    ContractLog::Errors().clear();
    RValue notAFunction;
    VM_NewStruct(&notAFunction);
    Call("@@NewVXLObject@@", {notAFunction});
    EXPECT_EQ(ContractLog::Errors(), std::vector<std::string>{"Trying to construct something that isn't a function"});
}

TEST_F(RuntimeTest, InstanceofAndReferenceErrors)
{
    RValue unset;
    unset.kind = VALUE_UNSET;
    // Reference errors are error objects; with no handler they are reported as such.
    auto noHandler = [](const std::string& got, const char* message) {
        EXPECT_EQ(got.rfind("Unable to find a handler for exception ", 0), 0u) << got;
        EXPECT_NE(got.find(std::string("message : \"") + message + "\", name : \"ReferenceError\""), std::string::npos) << got;
    };
    noHandler(ThrownMessage([&] { Call("@@instanceof@@", {Real(1), unset}); }), "lhs of instanceof does not exist");
    noHandler(ThrownMessage([&] { Call("@@instanceof@@", {unset, Real(1)}); }), "rhs of instanceof does not exist");
    noHandler(ThrownMessage([&] { Call("@@NewVXLObject@@", {unset}); }), "Trying to find a constructor which does not exist");
    RecordErrors();
    RValue r = Call("@@instanceof@@", {Real(1), Real(2)});
    EXPECT_EQ(ContractLog::Errors(), std::vector<std::string>{"Trying to look for instances of something which isn't an object"});
    EXPECT_EQ(r.Kind(), uint32_t(VALUE_BOOL));
    // A function object whose slot 0 holds the prototype a value inherits from.
    CScriptRef* f = JS_CreateBuiltinFunction(nullptr, 0, false);
    RValue proto;
    KZObjectBase* p = VM_NewStruct(&proto);
    RValue_Assign(f->GetOrAddVarRef(0), &proto);
    RValue instance;
    VM_NewStruct(&instance)->prototype = p;
    RValue fv;
    fv.obj = f, fv.kind = VALUE_OBJECT, fv.flags = 0;
    EXPECT_EQ(Call("@@instanceof@@", {fv, instance}).val, 1.0);
    RValue other;
    VM_NewStruct(&other);
    EXPECT_EQ(Call("@@instanceof@@", {fv, other}).val, 0.0);
}

TEST_F(RuntimeTest, SpecialValuesAndDelete)
{
    KZObjectBase* self = NewStruct();
    EXPECT_EQ(Call("@@This@@", {}, self).obj, self);
    EXPECT_EQ(Call("@@Global@@", {}).obj, global);
    EXPECT_EQ(Call("@@GlobalScope@@", {}).obj, global);
    EXPECT_EQ(Call("@@Null@@", {}).Kind(), uint32_t(VALUE_NULL));
    RValue no = Call("@@NullObject@@", {});
    EXPECT_TRUE(no.Kind() == VALUE_OBJECT && no.obj == nullptr);
    EXPECT_EQ(Call("@@GetInstance@@", {Real(-1)}, self).obj, self);
    {
        auto* inst = new CInstance(0, 0, 100777, -1, false);
        GC_AddPermanentRoot(inst);
        inst->AddToIdMap();
        EXPECT_EQ(Call("@@GetInstance@@", {Real(100777)}, self).obj, inst); // an instance id
        RValue none = Call("@@GetInstance@@", {Real(100778)}, self);
        EXPECT_TRUE(none.Kind() == VALUE_OBJECT && none.obj == nullptr);
        EXPECT_EQ(Call("@@GetInstance@@", {Real(-5)}, self).obj, global);
    }
    // @@delete@@ releases its argument in place: the interpreter hands it its own stack slot (a call
    // through VM_CallBuiltin would pass a bit copy, which must not be released twice).
    {
        int32_t del = -1;
        Code_Function_Find("@@delete@@", &del);
        RValue victim = Str("x"), result;
        g_BuiltinFunctions[del].routine(result, nullptr, nullptr, 1, &victim);
        EXPECT_EQ(victim.Kind(), uint32_t(VALUE_UNDEFINED));
        EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
    }
    // Member delete: a literal member goes, a runtime-made one (not configurable) stays.
    RValue s = Call("@@NewObject@@", {Str("a"), Real(1)});
    s.obj->AddReal("length", 3, 6 & ~kMemberConfigurable);
    RValue out;
    JS_DeleteHook(s.obj, &out, "a", 0);
    EXPECT_EQ(out.val, 1.0);
    JS_DeleteHook(s.obj, &out, "length", 0);
    EXPECT_EQ(out.val, 0.0);
    EXPECT_EQ(KZObjectBase_FindVarByName(s.obj, "length")->val, 3);
}

void GetterRoutine(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, reinterpret_cast<KZObjectBase*>(self) ? 77 : -1);
}

TEST_F(RuntimeTest, AccessorPropertyAndPrototypeLookup)
{
    RValue getter;
    getter.obj = JS_CreateBuiltinFunction(GetterRoutine, 0, false), getter.kind = VALUE_OBJECT, getter.flags = 0;
    RValue undef;
    RValue prop = Call("@@NewProperty@@", {undef, getter});
    ASSERT_EQ(prop.obj->objectKind, OBJECT_KIND_ACCESSOR);
    RValue s = Call("@@NewObject@@", {Str("p"), prop, Str("n"), Real(4)});
    RValue out;
    JS_GetPropertyValue(s.obj, &out, "p");
    EXPECT_EQ(out.val, 77);
    RValue child;
    KZObjectBase* c = JS_NewObject(&child);
    c->prototype = s.obj;
    JS_GetPropertyValue(c, &out, "n");
    EXPECT_EQ(out.val, 4);
    EXPECT_TRUE(JS_HasProperty(c, "n"));
    EXPECT_FALSE(JS_HasProperty(c, "zzz"));
    RValue v = Real(5);
    JS_PutProperty(c, &v, "m", false);
    EXPECT_EQ(KZObjectBase_FindVarByName(c, "m")->val, 5);
    EXPECT_EQ(KZObjectBase_FindVarByName(c, "m")->flags, 7u);
}

// A property whose "functions" are not objects has none: reading it calls nothing, and the
// collector, which traces both slots, does not take their payloads for objects.
TEST_F(RuntimeTest, PropertyWithValuesThatAreNotFunctions)
{
    RValue prop = Call("@@NewProperty@@", {Real(5), Str("getter")});
    ASSERT_EQ(prop.obj->objectKind, OBJECT_KIND_ACCESSOR);
    RValue s = Call("@@NewObject@@", {Str("p"), prop});
    global->AddValue("holder", &s, 7);
    RValue out;
    JS_GetPropertyValue(s.obj, &out, "p");
    EXPECT_NE(out.Kind(), uint32_t(VALUE_REAL));
    GC_CollectAll();
    EXPECT_EQ(KZObjectBase_FindVarByName(s.obj, "p")->obj, prop.obj);
}

// A "toString" member that is not a function is only looked at: printing the struct (here as a
// member of another) must leave the member's string with its own references.
TEST_F(RuntimeTest, ToStringMemberThatIsNotAFunctionKeepsItsReference)
{
    RValue text = Str("not a function");
    RValue inner = Call("@@NewObject@@", {Str("toString"), text});
    RValue outer = Call("@@NewObject@@", {Str("in"), inner});
    const int count = text.str->count.load();
    for (int i = 0; i < 3; ++i) {
        Print(outer);
        EXPECT_EQ(text.str->count.load(), count);
    }
    EXPECT_EQ(Text(*KZObjectBase_FindVarByName(inner.obj, "toString")), "not a function");
}

TEST_F(RuntimeTest, TestHarnessBuiltins)
{
    RecordErrors();
    Call("$FAIL", {Str("%s%n should not be a format")});
    Call("testFailed", {Real(3)});
    EXPECT_EQ(ContractLog::Errors(), (std::vector<std::string>{"%s%n should not be a format", "3"}));
}

} // namespace

namespace {

struct InterpretedSeen {
    int32_t argc = -1;
    uint32_t lastKind = 0;
    KZObjectBase* locals = nullptr;
    int32_t localSlots = 0;
    bool hadArguments = false;
    std::string localsClass;
};
InterpretedSeen g_interp;

void FakeInterpreter(CInstance*, CInstance*, RValue* result, CCode*, KZObjectBase* locals, int32_t argc, RValue* args,
                     RValue* argumentsObject)
{
    g_interp.argc = argc;
    g_interp.lastKind = argc > 0 ? args[argc - 1].Kind() : 0;
    g_interp.locals = locals;
    g_interp.localSlots = locals ? locals->numSlots : 0;
    g_interp.localsClass = locals && locals->className ? locals->className : "";
    g_interp.hadArguments = argumentsObject && argumentsObject->Kind() == VALUE_OBJECT &&
                            std::string(argumentsObject->obj->className) == "Arguments";
    RValue_SetReal(result, 1);
}

TEST_F(RuntimeTest, InterpretedCallsGetLocalsPaddingAndArguments)
{
    JS_SetInterpretedCall(FakeInterpreter);
    g_VM_MaxLocalCount = 4;
    CScript* script = Script_Get(1);
    script->code = new CCode(-1, 0, true); // an unlisted byte-code record
    script->code->codeFlags = 1;           // asks for an arguments object
    RValue fn;
    CScriptRef* f = static_cast<CScriptRef*>(VM_NewScriptRef(&fn));
    f->script = script;
    f->AddInt("length", 3, 0);
    RValue one, result;
    RValue_SetReal(&one, 1);
    EXPECT_EQ(JS_CallFunction(nullptr, nullptr, &result, f, 1, &one), 0);
    EXPECT_EQ(g_interp.argc, 3);
    EXPECT_EQ(g_interp.lastKind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(g_interp.localSlots, 4);
    EXPECT_EQ(g_interp.localsClass, "Locals");
    EXPECT_TRUE(g_interp.hadArguments);
    EXPECT_EQ(result.val, 1);
    // While profiling, the run is a region of the code's own.
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    ASSERT_TRUE(Profiler_Active());
    EXPECT_EQ(JS_CallFunction(nullptr, nullptr, &result, f, 1, &one), 0);
    const uint32_t id = kProfilerKindCode << 28 | (uint32_t(script->code->index) & 0x0FFFFFFF);
    int regions = 0;
    for (int32_t i = 0; i < Profiler::NodeCount(); ++i)
        if (Profiler::Node(i)->id == id) regions += int(Profiler::Node(i)->calls);
    EXPECT_EQ(regions, 1);
    Profiler::EndFrame();
    Profiler::SetEnabled(false);
    Profiler::Free();
    JS_SetInterpretedCall(nullptr);
    g_VM_MaxLocalCount = 0;
}

void CountedRoutine(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    ++g_ctorRuns;
    RValue_SetReal(&result, 2);
}

// While profiling, a built-in of the table called through a function value is a region of the
// built-in's own index; a routine that is not in the table opens none.
TEST_F(RuntimeTest, BuiltinsCalledThroughFunctionValuesAreProfiled)
{
    Code_Function_Add("counted_routine", CountedRoutine, 0, false);
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("counted_routine", &index));
    CScriptRef* listed = JS_CreateBuiltinFunction(CountedRoutine, 0, false);
    CScriptRef* unlisted = JS_CreateBuiltinFunction([](RValue& r, CInstance*, CInstance*, int, RValue*) {
        RValue_SetReal(&r, 3);
    }, 0, false);
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    RValue result;
    EXPECT_EQ(JS_CallFunction(nullptr, nullptr, &result, listed, 0, nullptr), 0);
    EXPECT_EQ(result.val, 2);
    EXPECT_EQ(JS_CallFunction(nullptr, nullptr, &result, unlisted, 0, nullptr), 0);
    EXPECT_EQ(result.val, 3);
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::NodeCount(), 2);  // the root and the one built-in
    const ProfilerNode* node = Profiler::Node(1);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->id, kProfilerKindBuiltin << 28 | uint32_t(index));
    EXPECT_EQ(node->calls, 1u);
    Profiler::SetEnabled(false);
    Profiler::Free();
}

// The argument a routine reads past those it is given (the kind of that slot), for the test below.
int32_t g_readsArgument = 0;
uint32_t g_kindRead = 0;
void ReadsPastItsArguments(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    g_kindRead = args[g_readsArgument].Kind();
    RValue_SetReal(&result, 1);
}

// A function value looks its built-in up in the table once, and again after the table changed:
// once a later entry holds the routine with more declared arguments, a call with fewer is padded
// up to the new count and profiled under the new index.
TEST_F(RuntimeTest, FunctionValuesLookTheirBuiltinUpAgainAfterTheTableChanged)
{
    Code_Function_Add("reads_past", ReadsPastItsArguments, 2, false);
    CScriptRef* f = JS_CreateBuiltinFunction(ReadsPastItsArguments, 0, false);
    RValue one = Real(1), result;
    g_readsArgument = 1;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(JS_CallFunction(nullptr, nullptr, &result, f, 1, &one), 0);
        EXPECT_EQ(g_kindRead, uint32_t(VALUE_UNDEFINED));
    }
    Code_Function_Add("reads_past_more", ReadsPastItsArguments, 5, false);
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("reads_past_more", &index));
    g_readsArgument = 4;
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    EXPECT_EQ(JS_CallFunction(nullptr, nullptr, &result, f, 1, &one), 0);
    EXPECT_EQ(g_kindRead, uint32_t(VALUE_UNDEFINED));
    Profiler::EndFrame();
    ASSERT_EQ(Profiler::NodeCount(), 2);
    EXPECT_EQ(Profiler::Node(1)->id, kProfilerKindBuiltin << 28 | uint32_t(index));
    Profiler::SetEnabled(false);
    Profiler::Free();
}

} // namespace

namespace {

// An instance stands for its id where a number is wanted: the number conversion and so every
// number argument of a built-in.
TEST_F(RuntimeTest, InstanceConvertsToItsId)
{
    auto* inst = new CInstance(0, 0, 100123, -1, false);
    GC_AddPermanentRoot(inst);
    RValue v;
    v.obj = inst, v.kind = VALUE_OBJECT, v.flags = 0;
    RValue out;
    EXPECT_EQ(F_JS_ToNumber(&out, &v, false), 0);
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(out.val, 100123);
    EXPECT_EQ(KZGI32(&v, 0), 100123);
    EXPECT_EQ(KZGR(&v, 0), 100123);
}

// A member that is neither configurable nor writable keeps its value; defining it again with the
// same value and other (allowed) attributes is accepted and takes them.
TEST_F(RuntimeTest, DefiningAFrozenMemberAcceptsOnlyItsOwnValue)
{
    RValue s;
    KZObjectBase* o = JS_NewObject(&s);
    o->AddReal("k", 3, kMemberEnumerable);
    struct Case {
        double value;
        uint32_t flags;
        bool throwOnReject;
        int result;
        uint32_t flagsAfter;
    } cases[] = {
        {4, kMemberEnumerable, false, 0, kMemberEnumerable},                   // another value
        {4, kMemberEnumerable, true, 2, kMemberEnumerable},                    // ... thrown
        {3, kMemberEnumerable | kMemberWritable, false, 0, kMemberEnumerable}, // made writable
        {3, kMemberEnumerable | kMemberConfigurable, false, 0, kMemberEnumerable},
        {3, 0, false, 1, 0}, // the same value, no longer enumerable
    };
    for (const Case& c : cases) {
        RValue v = Real(c.value);
        v.flags = c.flags;
        EXPECT_EQ(JS_DefineOwnProperty(o, "k", &v, c.throwOnReject), c.result) << c.value << " " << c.flags;
        RValue* box = KZObjectBase_FindVarByName(o, "k");
        EXPECT_EQ(box->val, 3);
        EXPECT_EQ(box->flags, c.flagsAfter) << c.value << " " << c.flags;
    }
}

} // namespace
