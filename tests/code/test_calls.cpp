// Built-in calls by index, method calls and their binding, values made for compiled code, the
// constructor guard, static structs and the small string services.
#include <cstring>
#include <vector>

#include "ContractFixture.h"
#include "runner/code/Builtin.h"
#include "runner/datafile/Options.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Script.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/value/SharedString.h"

namespace {

// What the most recent callee was given. The calls field carries over from one record to the next,
// so it counts calls since g_seen was last cleared.
struct Seen {
    CInstance* self;
    CInstance* other;
    int argc;
    bool argsNull;
    uint32_t resultKind;
    std::string name;
    int calls;
};
Seen g_seen;

// Built-in that doubles its first argument, or gives -1 when there is none, so the result shows
// both that it ran and which value arrived.
void Recorder(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    // Must come before the result is set, because it captures the kind the caller left there. The
    // old call count is read before the assignment replaces the record.
    g_seen = {self, other, argc, args == nullptr, result.Kind(), Code_CurrentFunctionName(), g_seen.calls + 1};
    RValue_SetReal(&result, argc > 0 ? args[0].val * 2 : -1);
}

// Compiled script counterpart of Recorder. It takes an array of pointers to values where a
// built-in takes one block of values, and its fixed result of 100 tells the two apart.
RValue& RecorderUnit(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    ScriptTraceScope trace("vxl_Script_recorder", 1);
    RValue_SetUndefined(&result);
    g_seen = {self, other, argc, args == nullptr, VALUE_UNDEFINED, "vxl_Script_recorder", g_seen.calls + 1};
    RValue_SetReal(&result, 100);
    return result;
}

// Compiled constructor body: it hands the new object and the static struct of script 1 to
// VM_BeginConstructor. The index is written out, so vxl_Script_Point has to stay the second slot
// of the script table.
RValue& CtorUnit(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    VM_BeginConstructor(reinterpret_cast<KZObjectBase*>(self), VM_GetStaticStruct(kFunctionIndexScript + 1));
    return result;
}

// The names must match those of the script slots set in SetUp, since both tables describe the same
// two scripts.
CompiledFunctionEntry g_callUnits[] = {
    {"vxl_Script_recorder", reinterpret_cast<void*>(&RecorderUnit), nullptr},
    {"vxl_Script_Point", reinterpret_cast<void*>(&CtorUnit), nullptr},
};

class CallTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        // The record is a global that outlives each test, so its call count would otherwise carry
        // over.
        g_seen = {};
        CompiledCodeLink_Register([](CompiledCodeLink* link) {
            link->unitCount = 2;
            link->units = g_callUnits;
        });
        // Comes after Register, so that the link is built with the two units the callback
        // supplies.
        CompiledCodeLink_Create();
        ScriptSlotDesc slots[] = {{"vxl_Script_recorder", 0, false}, {"vxl_Script_Point", int32_t(0x80000001u), false}};
        Script_SetTable(slots, 2);
        // The first record of an empty registry, hence index 0 in the calls below. It is called
        // with 0, 1 and 40 arguments, so its declared count of -1 sets no fixed number.
        Code_Function_Add("recorder", Recorder, -1, false);
        Options_Get().methodCallsSetOther = true;
    }
    void TearDown() override
    {
        // The options are global and MethodBindingTable changes this one, so it is put back for
        // whatever runs next.
        Options_Get().methodCallsSetOther = true;
        ContractTest::TearDown();
    }
};

TEST_F(CallTest, BuiltinCallPresetsResultAndNamesTheCurrentBuiltin)
{
    RValue result;
    // Starts with a string so that the undefined kind seen by the callee can only come from
    // VM_CallBuiltin clearing the result first.
    RValue_SetString(&result, "old text");
    KZObjectBase* s = NewStruct();
    VM_CallBuiltin(Inst(s), nullptr, &result, 0, 0, nullptr);
    EXPECT_EQ(g_seen.argc, 0);
    EXPECT_TRUE(g_seen.argsNull);
    EXPECT_EQ(g_seen.resultKind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(g_seen.name, "recorder");
    EXPECT_EQ(g_seen.self, Inst(s));
    // The current name holds only for the length of the call; afterwards the placeholder is back.
    EXPECT_STREQ(Code_CurrentFunctionName(), "Unknown Function");
    RValue a;
    RValue_SetReal(&a, 21);
    // Callers pass pointers to values, while the built-in receives the values themselves side by
    // side, so the call has to gather them into a block.
    RValue* args[] = {&a};
    VM_CallBuiltin(nullptr, nullptr, &result, 1, 0, args);
    EXPECT_EQ(result.val, 42);
    // Many arguments go through a heap block.
    std::vector<RValue> many(40);
    std::vector<RValue*> ptrs;
    for (auto& v : many) ptrs.push_back(&v);
    // Only the first of the 40 values is set, and the result of 4 * 2 = 8 shows that it reached
    // the front of the block.
    RValue_SetReal(&many[0], 4);
    VM_CallBuiltin(nullptr, nullptr, &result, 40, 0, ptrs.data());
    EXPECT_EQ(g_seen.argc, 40);
    EXPECT_EQ(result.val, 8);
}

// A built-in reached through a value (a method, a function index, script_execute) with fewer
// arguments than it declares sees the count given (so its own count check still reports) and reads
// undefined past them up to its declared count, never past the block.
TEST_F(CallTest, BuiltinThroughAValueReadsUndefinedPastTheArgumentsGiven)
{
    // Static because the lambda below has to convert to a plain function pointer and so cannot
    // capture locals.
    static int seenArgc;
    static std::vector<uint32_t> seenKinds;
    auto pair = [](RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
        seenArgc = argc;
        seenKinds = {args[0].Kind(), args[1].Kind()};  // both declared arguments, whatever the count
        RValue_SetReal(&r, argc);
    };
    // A new record goes at the end of the table, so the count before the add is its index.
    const int32_t index = g_BuiltinFunctionCount;
    Code_Function_Add("pair_of_args", pair, 2, false);
    RValue result, method, a;
    RValue_SetReal(&a, 7);
    RValue* one[] = {&a};
    const std::vector<uint32_t> padded{VALUE_REAL, VALUE_UNDEFINED};
    RValue_SetReal(&method, index);
    VM_CallMethod(nullptr, nullptr, &result, 1, &method, one);
    EXPECT_EQ(seenArgc, 1);
    EXPECT_EQ(seenKinds, padded);
    VM_CallMethod(nullptr, nullptr, &result, 0, &method, nullptr);
    EXPECT_EQ(seenArgc, 0);
    EXPECT_EQ(seenKinds, (std::vector<uint32_t>{VALUE_UNDEFINED, VALUE_UNDEFINED}));
    // script_execute(pair_of_args, 7)
    RValue args[2];
    RValue_SetReal(&args[0], index);
    RValue_SetReal(&args[1], 7);
    // The first argument names the function and is not passed on, so 2 arguments here become a
    // count of 1 in the callee.
    F_script_execute(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(seenArgc, 1);
    EXPECT_EQ(seenKinds, padded);
    // More than declared passes through as given.
    RValue b;
    // Three arguments for two declared: the count reaches the callee uncut, so a check of its own
    // can still see the surplus.
    RValue* three[] = {&a, &a, &b};
    VM_CallMethod(nullptr, nullptr, &result, 3, &method, three);
    EXPECT_EQ(seenArgc, 3);
}

// Argument blocks padded to a count: the caller's block itself when it holds enough; otherwise
// counted copies then undefined values (inline, or on the heap past the inline room), released
// with the padder, so the caller's string keeps its count and a write into a copy leaves it as it
// was.
TEST_F(CallTest, PaddedArgumentBlocksCopyWithCountsAndReleaseThem)
{
    RValue given[2];
    RValue_SetString(&given[0], "kept text");
    RValue_SetReal(&given[1], 5);
    SharedString* text = given[0].str;
    ASSERT_NE(text, nullptr);
    // Baseline for the count checks: a copied block adds one while it lives, and the count must
    // return to this value.
    const int32_t before = text->count.load();
    struct Case {
        int32_t argc, declared;
        bool copied;
        int32_t count;
    };
    // Declared 2 or 1 with 2 given uses the caller's block and keeps the count at 2. One given of
    // 3 declared copies one value and adds two undefined ones, and 2 of 20 adds eighteen. A count
    // of -1 is treated as 0, which with 0 declared needs no copy.
    for (const Case& c : {Case{2, 2, false, 2}, Case{2, 1, false, 2}, Case{1, 3, true, 3}, Case{2, 20, true, 20},
                          Case{-1, 0, false, 0}, Case{0, 2, true, 2}}) {
        {
            PaddedArguments padded(c.argc, given, c.declared);
            EXPECT_EQ(padded.values != given, c.copied) << c.argc << " " << c.declared;
            EXPECT_EQ(padded.count, c.count) << c.argc << " " << c.declared;
            // Leaves the whole round, including the checks after the inner block, since without a
            // copy there are no extra counts to follow.
            if (!c.copied) continue;
            const int32_t kept = c.argc < 0 ? 0 : c.argc;
            for (int32_t i = 0; i < padded.count; ++i)
                EXPECT_EQ(padded.values[i].Kind(), i < kept ? given[i].Kind() : uint32_t(VALUE_UNDEFINED)) << i;
            // Only the first given value is a string, so keeping one or two values adds the same
            // single count.
            EXPECT_EQ(text->count.load(), before + (kept > 0 ? 1 : 0));
            // Overwriting the copy gives up the copy's count on the shared text and must leave the
            // caller's value alone; the checks after the block confirm both.
            if (kept > 0) RValue_SetString(&padded.values[0], "written by the callee");
        }
        EXPECT_EQ(text->count.load(), before);
        EXPECT_STREQ(RValue_StringOrEmpty(&given[0]), "kept text");
    }
    {
        // The same padding with the declared count as a template argument: one value given, so
        // args[1] and args[2] are undefined. With no values given the block may be null, and with
        // enough given args is the caller's own block.
        BuiltinArgs<3> in(1, given);
        EXPECT_STREQ(RValue_StringOrEmpty(&in.args[0]), "kept text");
        EXPECT_EQ(in.args[2].Kind(), uint32_t(VALUE_UNDEFINED));
        BuiltinArgs<2> none(0, nullptr);
        EXPECT_EQ(none.args[1].Kind(), uint32_t(VALUE_UNDEFINED));
        BuiltinArgs<1> enough(2, given);
        EXPECT_EQ(enough.args, given);
    }
    EXPECT_EQ(text->count.load(), before);
    for (RValue& v : given) RValue_Free(&v);
}

// Method binding: how the method is given x option bit 32 (clear: a bound method's other is the
// caller's self; set: the caller's other).
// The routine -> index lookup the profiler uses follows the table as it changes: the last record of a
// routine wins, records added or replaced after a lookup are seen, and a routine of no record is -1.
TEST_F(CallTest, RoutineIndexFollowsTheTable)
{
    // The three bodies differ, so a linker that merges identical functions cannot give two of them
    // the same address, which would make the lookups ambiguous.
    auto a = [](RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&r, 1); };
    auto b = [](RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&r, 2); };
    auto c = [](RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&r, 3); };
    const BuiltinRoutine ra = a, rb = b, rc = c;
    const int32_t first = g_BuiltinFunctionCount;
    Code_Function_Add("index_a", ra, 0, false);
    Code_Function_Add("index_b", rb, 0, false);
    EXPECT_EQ(Code_Function_IndexOfRoutine(ra), first);
    EXPECT_EQ(Code_Function_IndexOfRoutine(rb), first + 1);
    EXPECT_EQ(Code_Function_IndexOfRoutine(rc), -1);
    EXPECT_EQ(Code_Function_IndexOfRoutine(nullptr), -1);
    Code_Function_Add("index_a_again", ra, 0, false);
    // The routine now has two records, at first and first + 2, and the later one answers.
    EXPECT_EQ(Code_Function_IndexOfRoutine(ra), first + 2);
    // Replacing keeps the record at first + 1 and changes only its routine. The old routine has no
    // other record, so its lookup falls to -1.
    Code_Function_Replace("index_b", rc);
    EXPECT_EQ(Code_Function_IndexOfRoutine(rb), -1);
    EXPECT_EQ(Code_Function_IndexOfRoutine(rc), first + 1);
    // Records past the first 500 (the table grows) are found too.
    for (int32_t k = 0; k < 600; ++k) Code_Function_Add("index_filler", Recorder, 0, false);
    Code_Function_Add("index_b_last", rb, 0, false);
    // The newest record is last, and the final filler sits just before it. Recorder also has
    // record 0 from SetUp, but the last filler wins.
    EXPECT_EQ(Code_Function_IndexOfRoutine(rb), g_BuiltinFunctionCount - 1);
    EXPECT_EQ(Code_Function_IndexOfRoutine(Recorder), g_BuiltinFunctionCount - 2);
}

// Calls each kind of method value under both option settings and compares the self and other
// received. Only a method bound to an object gets a different self, and only there does the option
// change other; the last two kinds are refused.
TEST_F(CallTest, MethodBindingTable)
{
    KZObjectBase* callerSelf = NewStruct();
    KZObjectBase* callerOther = NewStruct();
    KZObjectBase* bound = NewStruct();
    enum Target { UnboundMethod, BoundObject, BoundReal, BoundReference, BoundUndefined, IndexReal, IndexReference,
                  ReferenceNotScript, Undefined };
    const struct {
        Target target;
        bool optionSet;
        KZObjectBase* self;  // expected; null: an error
        KZObjectBase* other;
    } rows[] = {
        {UnboundMethod, false, callerSelf, callerOther},   {UnboundMethod, true, callerSelf, callerOther},
        {BoundObject, false, bound, callerSelf},           {BoundObject, true, bound, callerOther},
        {BoundReal, false, callerSelf, callerOther},       {BoundReal, true, callerSelf, callerOther},
        {BoundReference, false, callerSelf, callerOther},  {BoundReference, true, callerSelf, callerOther},
        {BoundUndefined, false, callerSelf, callerOther},  {BoundUndefined, true, callerSelf, callerOther},
        {IndexReal, false, callerSelf, callerOther},       {IndexReal, true, callerSelf, callerOther},
        {IndexReference, false, callerSelf, callerOther},  {IndexReference, true, callerSelf, callerOther},
        {ReferenceNotScript, false, nullptr, nullptr},     {ReferenceNotScript, true, nullptr, nullptr},
        {Undefined, false, nullptr, nullptr},              {Undefined, true, nullptr, nullptr},
    };
    RecordErrors();
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(row++);
        // The field has the opposite sense of the option bit: a set bit means methodCallsSetOther
        // is false.
        Options_Get().methodCallsSetOther = !r.optionSet;
        RValue method;
        switch (r.target) {
        case UnboundMethod: VM_MakeMethod(&method, reinterpret_cast<void*>(&RecorderUnit), nullptr); break;
        case BoundObject: VM_MakeMethod(&method, reinterpret_cast<void*>(&RecorderUnit), bound); break;
        case BoundReal:
        case BoundReference:
        case BoundUndefined: {
            // Made unbound first, then boundSelf is overwritten in place, which gives bindings
            // that are not objects. All three fall back to the caller's self and other.
            VM_MakeMethod(&method, reinterpret_cast<void*>(&RecorderUnit), nullptr);
            RValue& b = static_cast<CScriptRef*>(method.obj)->boundSelf;
            // The reference names an instance that this fixture never creates, so it leads to no
            // object.
            if (r.target == BoundReal) RValue_SetReal(&b, 3);
            else if (r.target == BoundReference) b.kind = VALUE_REF, b.v64 = (kRefTagInstance << 32) | 100001;
            else RValue_SetUndefined(&b);
            break;
        }
        // The first script of the table, vxl_Script_recorder, given as a number; the next case
        // gives the same index as a script reference.
        case IndexReal: RValue_SetReal(&method, kFunctionIndexScript + 0); break;
        case IndexReference: method.kind = VALUE_REF, method.v64 = (kRefTagScript << 32) | kFunctionIndexScript; break;
        case ReferenceNotScript: method.kind = VALUE_REF, method.v64 = (kRefTagObject << 32) | 0; break;
        case Undefined: break;
        }
        // Cleared for every row, so that calls is exactly 1 after a successful call and 0 after a
        // refused one.
        g_seen = {};
        ContractLog::Errors().clear();
        RValue result;
        // A marker value: a refused call must leave -7 in place, while a successful one replaces
        // it with 100.
        RValue_SetReal(&result, -7);
        VM_CallMethod(Inst(callerSelf), Inst(callerOther), &result, 0, &method, nullptr);
        if (!r.self) {
            EXPECT_EQ(g_seen.calls, 0);
            EXPECT_EQ(ContractLog::Errors(), std::vector<std::string>{"argument is not a method, unable to call"});
            EXPECT_EQ(result.val, -7); // unchanged
            // The remaining checks expect a call that took place, which a refused row never has.
            continue;
        }
        EXPECT_TRUE(ContractLog::Errors().empty());
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.self, Inst(r.self));
        EXPECT_EQ(g_seen.other, Inst(r.other));
        EXPECT_EQ(result.val, 100);
    }
}

TEST_F(CallTest, MethodFromFunctionIndex)
{
    RecordErrors();
    RValue result, method, a;
    RValue_SetReal(&a, 5);
    RValue* args[] = {&a};
    // As a method value, a plain number is a function index: 0 reaches Recorder, which doubles 5
    // to 10.
    RValue_SetReal(&method, 0); // the built-in "recorder"
    VM_CallMethod(nullptr, nullptr, &result, 1, &method, args);
    EXPECT_EQ(result.val, 10);
    RValue_SetReal(&method, -1);
    VM_CallMethod(nullptr, nullptr, &result, 0, &method, nullptr);
    RValue_SetReal(&method, kFunctionIndexScript + 7); // no such script
    VM_CallMethod(nullptr, nullptr, &result, 0, &method, nullptr);
    // Each bad index reports twice, first for the index and then for the value that did not become
    // a method. The second report appears only because errors are recorded here instead of thrown.
    // Script 7 shows up as 100007, the script base of 100000 plus 7.
    EXPECT_EQ(ContractLog::Errors(), (std::vector<std::string>{
                                         "attempting to call invalid function with script index -1",
                                         "argument is not a method, unable to call",
                                         "attempting to call invalid function with script index 100007",
                                         "argument is not a method, unable to call"}));
}

TEST_F(CallTest, MakeMethodMarksConstructorsAndSharesTheStaticStruct)
{
    RValue m1, m2, plain;
    VM_MakeMethod(&m1, reinterpret_cast<void*>(&CtorUnit), nullptr);
    VM_MakeMethod(&m2, reinterpret_cast<void*>(&CtorUnit), nullptr);
    VM_MakeMethod(&plain, reinterpret_cast<void*>(&RecorderUnit), nullptr);
    auto* r1 = static_cast<CScriptRef*>(m1.obj);
    EXPECT_TRUE(r1->flags & 4);
    EXPECT_FALSE(static_cast<CScriptRef*>(plain.obj)->flags & 4);
    // Asserted rather than expected because className is read through this pointer below, and a
    // null would crash the test.
    ASSERT_NE(r1->staticStruct, nullptr);
    EXPECT_EQ(r1->staticStruct, static_cast<CScriptRef*>(m2.obj)->staticStruct);
    EXPECT_STREQ(r1->staticStruct->className, "vxl_Script_Point");
    EXPECT_EQ(VM_GetStaticStruct(kFunctionIndexScript + 1), r1->staticStruct);
    RValue unknown;
    // Its address belongs to no registered unit. A method object is still made, but without a
    // static struct, so users of staticStruct must allow for null.
    int dummy;
    VM_MakeMethod(&unknown, &dummy, nullptr);
    EXPECT_EQ(static_cast<CScriptRef*>(unknown.obj)->staticStruct, nullptr);
}

TEST_F(CallTest, ConstructorGuard)
{
    RecordErrors();
    // First a direct call with no `new` pending: the guard reports it, yet the object still gets
    // its prototype, so the report does not stop construction.
    KZObjectBase* self = NewStruct();
    RValue result;
    CtorUnit(Inst(self), nullptr, result, 0, nullptr);
    EXPECT_EQ(ContractLog::Errors(),
              std::vector<std::string>{"calling a constructor directly - constructors should only be called using new\n"});
    EXPECT_EQ(self->prototype, VM_GetStaticStruct(kFunctionIndexScript + 1)); // set all the same
    ContractLog::Errors().clear();
    // Starts the second half with no pending `new`, whatever the direct call left behind.
    g_VM_PendingConstructor = 0;
    {
        // Stands for a `new` expression around the constructor call. The nested scope does the
        // same for an inner object, and both calls must go through without a report.
        PendingConstructorScope outerNew;
        CtorUnit(Inst(self), nullptr, result, 0, nullptr);
        {
            PendingConstructorScope nestedNew;
            CtorUnit(Inst(NewStruct()), nullptr, result, 0, nullptr);
        }
        // Zero once the inner scope has ended means that no mark is left over from either `new`,
        // so a later direct call would still be caught.
        EXPECT_EQ(g_VM_PendingConstructor, 0);
    }
    EXPECT_TRUE(ContractLog::Errors().empty());
    EXPECT_EQ(g_VM_PendingConstructor, 0);
}

TEST_F(CallTest, StaticStructsAndLocals)
{
    // Index 5 lies below the script range, so there is no static struct for it; script 50 is in
    // the range but has no record.
    EXPECT_EQ(VM_GetStaticStruct(5), nullptr);
    EXPECT_EQ(VM_GetStaticStruct(kFunctionIndexScript + 50), nullptr);
    // A code record made later for that index is not seen: the null result was cached.
    Code_Add(50, 0);
    // The cached null lasts until VM_ResetStaticStructCache, which the fixture calls in TearDown
    // so that the next test does not inherit it.
    EXPECT_EQ(VM_GetStaticStruct(kFunctionIndexScript + 50), nullptr);
    KZObjectBase* s0 = VM_GetStaticStruct(kFunctionIndexScript);
    ASSERT_NE(s0, nullptr);
    // A script that is not a constructor gets this generic class name, whereas vxl_Script_Point
    // uses its own name. A repeated request returns the same object.
    EXPECT_STREQ(s0->className, "[[Method]]");
    EXPECT_EQ(s0->prototype, JS_GetObjectPrototype());
    EXPECT_EQ(VM_GetStaticStruct(kFunctionIndexScript), s0);
    // The struct for local variables has no prototype, unlike a static struct, whose chain leads
    // to the object prototype.
    KZObjectBase* locals = VM_NewLocals(3);
    ASSERT_NE(locals, nullptr);
    EXPECT_STREQ(locals->className, "Locals");
    EXPECT_EQ(locals->prototype, nullptr);
    RValue v;
    EXPECT_EQ(VM_NewStruct(&v)->objectKind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(VM_NewScriptRef(&v)->objectKind, OBJECT_KIND_METHOD);
}

// Needs no fixture: it works on plain strings and buffers, without collected objects or script
// tables.
TEST(StringServices, AppendAssignItoaBoundedLength)
{
    RValue a, b;
    RValue_SetString(&a, "ab");
    RValue_SetString(&b, "cd");
    String_AppendAssign(&a, &b);
    EXPECT_STREQ(a.str->text, "abcd");
    // A count of 1 means the joined text belongs to this value alone.
    EXPECT_EQ(a.str->count.load(), 1);
    String_AppendAssign(&a, &a); // reads its own text before releasing it
    EXPECT_STREQ(a.str->text, "abcdabcd");
    EXPECT_EQ(SharedString_Length(a.str), 8u);
    RValue c;
    // The constant text is not extended in place; the value ends up with a new joined text.
    RValue_SetConstString(&c, "const");
    String_AppendAssign(&c, &b);
    EXPECT_STREQ(c.str->text, "constcd");
    // Room for 32 binary digits, a sign and the terminator.
    char buf[40];
    // Only base 10 shows a minus sign here. In base 16 a negative number is written as its 32-bit
    // pattern, so -1 gives eight f digits.
    EXPECT_STREQ(String_Itoa(-255, buf, 10), "-255");
    EXPECT_STREQ(String_Itoa(255, buf, 16), "ff");
    EXPECT_STREQ(String_Itoa(-1, buf, 16), "ffffffff");
    EXPECT_STREQ(String_Itoa(5, buf, 2), "101");
    // The result is the smaller of the text length and the limit: 3 for five characters limited to
    // 3, and 2 for two characters limited to 10.
    EXPECT_EQ(String_BoundedLength("hello", 3), 3);
    EXPECT_EQ(String_BoundedLength("hi", 10), 2);
    EXPECT_STREQ(Runtime_EmptyText(), "");
    // Afterwards the breakpoint table must be empty; the count is checked together with one entry
    // far into the table.
    VM_Init();
    EXPECT_EQ(g_VMBreakpoints[255].address, nullptr);
    EXPECT_EQ(g_VM_BreakpointCount, 0);
}

} // namespace
