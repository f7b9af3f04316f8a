// Variable sites the loop reads and writes itself: struct members through the stack scope (with
// the per-site cache of the map entry, across structs whose members sit at different entries),
// self, other and globals, method calls on structs, and the shared string constants. Each runs in
// every loop mode and, where the scope matters, with the scope finding slots itself and without.
#include "VMTestSupport.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

class VMSites : public VMTest {
protected:
    // A struct with the named members (numbers), added in the order given.
    KZObjectBase* Struct(std::initializer_list<std::pair<const char*, double>> members)
    {
        KZObjectBase* o = NewStruct();
        for (auto& [name, v] : members) VMTest_SetMember(o, name, VMTest_Real(v));
        return o;
    }
    // The message of the error a run with one argument raised ("" when none).
    std::string ErrorOf(VMScript& s, const RValue& arg)
    {
        try {
            Run(s, nullptr, {arg});
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // What two runs of a script give ("R; R; " or "error E; "), each result described: the second
    // run meets the sites' kept entries.
    std::string RunTwice(VMScript& script, std::vector<RValue> args)
    {
        std::string got;
        for (int round = 0; round < 2; ++round) {
            try {
                RValue r = Run(script, nullptr, args);
                got += Describe(&r) + "; ";
                RValue_Free(&r);
            } catch (const std::exception& e) {
                got += std::string("error ") + e.what() + "; ";
            }
        }
        return got;
    }
    // An unbound method value running the test script of that name.
    RValue Method(const char* script)
    {
        RValue method;
        VM_MakeMethod(&method, nullptr, nullptr);
        for (auto& s : codes)
            if (s.name == script) static_cast<CScriptRef*>(method.obj)->script = reinterpret_cast<CScript*>(&s.desc);
        return method;
    }
    double Member(KZObjectBase* o, const char* name)
    {
        RValue* b = KZObjectBase_FindVarByName(o, name);
        return b ? RValue_ToReal(b) : -1;
    }
    // Values of each kind the tests store and read, and how a value reads back in a message.
    enum Kind { Real, Text, Int64, Bool, Undefined, AStruct, AnArray, NaN, Accessor };
    void MakeValue(Kind k, RValue* out)
    {
        switch (k) {
        case Real: RValue_InitReal(out, 2.5); break;
        case Text: RValue_InitString(out, "text"); break;
        case Int64: RValue_InitInt64(out, int64_t(1) << 40); break;
        case Bool: RValue_InitBool(out, 1); break;
        case Undefined: RValue_InitUndefined(out); break;
        case AStruct: {
            KZObjectBase* o = NewStruct();
            VMTest_SetMember(o, "m", VMTest_Real(7));
            *out = VMTest_Object(o);
            break;
        }
        case AnArray: {
            RValue_InitUndefined(out);
            RValue one = VMTest_Real(1);
            Array_SetElement(out, &one, nullptr, 0);
            break;
        }
        case NaN: RValue_InitReal(out, std::nan("")); break;
        case Accessor: *out = VMTest_Object(NewAccessor()); break;
        }
    }
    std::string Describe(const RValue* v)
    {
        char b[64];
        switch (v->Kind()) {
        case VALUE_REAL: snprintf(b, sizeof b, "%g", v->val); return b;
        case VALUE_STRING: snprintf(b, sizeof b, "'%s'#%d", RValue_StringOrEmpty(v), int(v->str ? v->str->count.load() : 0)); return b;
        case VALUE_INT64: return "i" + std::to_string(v->v64);
        case VALUE_BOOL: return v->val ? "true" : "false";
        case VALUE_UNDEFINED: return "undefined";
        case VALUE_OBJECT:
            if (v->obj && v->obj->objectKind == OBJECT_KIND_PROPERTY) return "accessor";
            snprintf(b, sizeof b, "struct m=%g", Member(v->obj, "m"));
            return b;
        case VALUE_ARRAY: {
            std::string s = "[";
            for (int32_t i = 0; v->arr && i < v->arr->length; ++i) s += (i ? "," : "") + Describe(&v->arr->items[i]);
            return s + "]";
        }
        default: return "kind " + std::to_string(v->Kind());
        }
    }
};

// s = 0; for each struct of the argument array: s += it.x; it.x = it.x + 1. The structs keep x
// at different map entries (members added in different orders, maps of different sizes), so the
// sites' cached entries must be checked for every struct.
TEST_F(VMSites, StructMembersThroughTheStackScope)
{
    const char* code = ".args 1\n"
                       "pushi.e 0\npop.v.i local.s\npushi.e 0\npop.v.i local.i\n"
                       "c:\npushloc.v i\npushi.e 5\nset.i.v lt\nbf d\n"
                       "pushloc.v s\npushloc.v i\nconv.v.i\npush.v arguments.argument0[]\npushi.e -9\npush.v stack.x\nadd.v.v\n"
                       "pop.v.v local.s\n"
                       "pushloc.v i\nconv.v.i\npush.v arguments.argument0[]\npushi.e -9\npush.v stack.x\npushi.e 1\nadd.i.v\n"
                       "pushloc.v i\nconv.v.i\npush.v arguments.argument0[]\npushi.e -9\npop.v.v stack.x\n"
                       "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
                       "d:\npushloc.v s\nret.v\n";
    // A member whose map entry is the one x takes in a small map: in a struct that holds it first,
    // x moves to the next entry.
    int32_t xh = int32_t(SlotMapTraits::Hash(Variable_GetOrAddSlot("x")) & 7);
    std::string collider;
    for (int k = 0; collider.empty(); ++k) {
        std::string n = "k" + std::to_string(k);
        if (int32_t(SlotMapTraits::Hash(Variable_GetOrAddSlot(n.c_str())) & 7) == xh) collider = n;
    }
    for (bool objectStorage : {true, false}) {
        scope.objectStorage = objectStorage;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            KZObjectBase* a = Struct({{"x", 1}, {"y", 2}});
            KZObjectBase* e = Struct({{collider.c_str(), 0}, {"x", 10000}});
            KZObjectBase* b = Struct({{"y", 2}, {"x", 10}});
            KZObjectBase* c = Struct({{"p", 0}, {"q", 0}, {"r", 0}, {"s", 0}, {"t", 0}, {"u", 0}, {"x", 100}});
            KZObjectBase* d = Struct({{"x", 1000}});
            RValue arr;
            Array_MakeValue(&arr, nullptr);
            int32_t k = 0;
            for (KZObjectBase* o : {a, e, b, c, d}) {
                RValue v = VMTest_Object(o);
                Array_SetElement(&arr, &v, nullptr, k++);
            }
            RValue r = Run(Script("members", code), nullptr, {arr});
            const char* m = VMTest_LoopModeName(mode);
            EXPECT_EQ(r.val, 11111) << m;
            EXPECT_EQ(Member(e, "x"), 10001) << m;
            EXPECT_EQ(Member(e, collider.c_str()), 0) << m;
            EXPECT_EQ(Member(a, "x"), 2) << m;
            EXPECT_EQ(Member(b, "x"), 11) << m;
            EXPECT_EQ(Member(c, "x"), 101) << m;
            EXPECT_EQ(Member(d, "x"), 1001) << m;
            EXPECT_EQ(Member(a, "y"), 2) << m;
            RValue_Free(&arr);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// One site pair reading and storing o.x (o.x = o.x + 1, o.x given back) over a struct that changes
// between runs: members added until its map grows (x moves to another entry), x removed with a
// prototype holding x in its place, and a second struct whose prototype is the first. Every loop
// mode gives what the debug loop gives, and the sites never write into the wrong struct.
TEST_F(VMSites, MemberSitesFollowTheStructAcrossChanges)
{
    VMScript& bump = Script("bump_x", ".args 1\npush.v arguments.argument0\npushi.e -9\npush.v stack.x\npushi.e 1\nadd.i.v\n"
                                      "push.v arguments.argument0\npushi.e -9\npop.v.v stack.x\n"
                                      "push.v arguments.argument0\npushi.e -9\npush.v stack.x\nret.v\n");
    const int32_t xSlot = Variable_GetOrAddSlot("x");
    auto removeX = [&](KZObjectBase* o) {
        RValue* box = *o->varMap->Find(xSlot);
        RValue_Free(box);
        box->kind = VALUE_UNDEFINED;
        o->ReleaseMapBox(box);
        o->varMap->Remove(xSlot);
    };
    // The results of the runs and the x each struct holds after them (-1: none of its own).
    auto scenario = [&]() {
        std::vector<double> seen;
        auto run = [&](KZObjectBase* o) {
            try {
                RValue r = Run(bump, nullptr, {VMTest_Object(o)});
                seen.push_back(r.Kind() == VALUE_REAL ? r.val : -999);
            } catch (const std::exception&) {
                seen.push_back(-888); // an error (a member read that found nothing)
            }
        };
        KZObjectBase* o = Struct({{"x", 1}});
        run(o);
        for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}) {
            VMTest_SetMember(o, n, VMTest_Real(0));
            run(o);
        }
        KZObjectBase* proto = Struct({{"q", 0}, {"x", 100}});
        removeX(o);
        o->prototype = proto;
        run(o);
        run(o);
        KZObjectBase* child = Struct({{"y", 5}});
        child->prototype = o;
        run(child);
        run(o);
        for (KZObjectBase* s : {o, proto, child}) {
            RValue** b = s->varMap->Find(xSlot);
            seen.push_back(b ? RValue_ToReal(*b) : -1);
        }
        return seen;
    };
    VMTest_SetLoopMode(VMLoopMode::Debug);
    const std::vector<double> want = scenario();
    ASSERT_EQ(want.size(), 20u);
    EXPECT_EQ(want[12], 14) << "x found again after the map grew";
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        EXPECT_EQ(scenario(), want) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// o.x = o.x + 1 with o a local (the member read and store run as one step each when fused), over
// a struct and over an instance id in the local (the general path).
TEST_F(VMSites, MembersOfAStructInALocal)
{
    const char* code = ".args 1\npush.v arguments.argument0\npop.v.v local.o\npushi.e 0\npop.v.i local.i\n"
                       "c:\npushloc.v i\npushi.e 3\nset.i.v lt\nbf d\n"
                       "pushloc.v o\npushi.e -9\npush.v stack.x\npushi.e 1\nadd.i.v\npushloc.v o\npushi.e -9\npop.v.v stack.x\n"
                       "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
                       "d:\npushloc.v o\npushi.e -9\npush.v stack.x\npushloc.v o\npushi.e -9\npush.v stack.name\nadd.v.v\nret.v\n";
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        KZObjectBase* o = Struct({{"x", 5}});
        RValue text;
        RValue_SetString(&text, "7");
        VMTest_SetMember(o, "name", text);
        RValue_Free(&text);
        RValue r = Run(Script("local_members", code), nullptr, {VMTest_Object(o)});
        EXPECT_EQ(r.Kind(), VALUE_REAL) << VMTest_LoopModeName(mode);
        EXPECT_EQ(r.val, 8 + 7) << VMTest_LoopModeName(mode); // 8 + the string "7" as a number
        EXPECT_EQ(Member(o, "x"), 8) << VMTest_LoopModeName(mode);
        // A number in the local names an instance by id: there is none here.
        EXPECT_NE(RunError(Script("not_struct", ".locals 1\npushi.e 3\npop.v.i local.o\npushloc.v o\npushi.e -9\npush.v stack.x\nret.v\n")),
                  "")
            << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// o.x = o.x op k runs in place only where the store names the same member of the same local:
// o.y = o.x * 3 and p.x = o.x - 1 leave o.x as it was.
TEST_F(VMSites, MemberUpdateInPlaceOnlyForTheSameMember)
{
    const char* code = ".args 2\npush.v arguments.argument0\npop.v.v local.o\npush.v arguments.argument1\npop.v.v local.p\n"
                       "pushloc.v o\npushi.e -9\npush.v stack.x\npushi.e 3\nmul.i.v\npushloc.v o\npushi.e -9\npop.v.v stack.y\n"
                       "pushloc.v o\npushi.e -9\npush.v stack.x\npushi.e 1\nsub.i.v\npushloc.v p\npushi.e -9\npop.v.v stack.x\n"
                       "pushloc.v o\npushi.e -9\npush.v stack.x\npushi.e 2\nmul.i.v\npushloc.v o\npushi.e -9\npop.v.v stack.x\n"
                       "pushloc.v o\npushi.e -9\npush.v stack.x\nret.v\n";
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        KZObjectBase* o = Struct({{"x", 5}, {"y", 0}});
        KZObjectBase* p = Struct({{"x", 0}});
        RValue r = Run(Script("member_update", code), nullptr, {VMTest_Object(o), VMTest_Object(p)});
        EXPECT_EQ(r.val, 10) << VMTest_LoopModeName(mode);
        EXPECT_EQ(Member(o, "y"), 15) << VMTest_LoopModeName(mode);
        EXPECT_EQ(Member(p, "x"), 4) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// a.b.c.n = a.b.c.n + i over a chain of structs (each link after the first read from the struct
// value on top), a string member at the end of a chain, and a link that is no struct (an error).
TEST_F(VMSites, MemberChains)
{
    const char* code = ".args 1\npush.v arguments.argument0\npop.v.v local.a\npushi.e 0\npop.v.i local.i\n"
                       "c:\npushloc.v i\npushi.e 3\nset.i.v lt\nbf d\n"
                       "pushloc.v a\npushi.e -9\npush.v stack.b\npushi.e -9\npush.v stack.c\npushi.e -9\npush.v stack.n\n"
                       "pushloc.v i\nadd.v.v\n"
                       "pushloc.v a\npushi.e -9\npush.v stack.b\npushi.e -9\npush.v stack.c\npushi.e -9\npop.v.v stack.n\n"
                       "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
                       "d:\npushloc.v a\npushi.e -9\npush.v stack.b\npushi.e -9\npush.v stack.c\npushi.e -9\npush.v stack.n\n"
                       "pushloc.v a\npushi.e -9\npush.v stack.b\npushi.e -9\npush.v stack.name\nadd.v.v\nret.v\n";
    for (bool objectStorage : {true, false}) {
        scope.objectStorage = objectStorage;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            const char* m = VMTest_LoopModeName(mode);
            KZObjectBase* c = Struct({{"m", 0}, {"n", 1}});
            KZObjectBase* b = Struct({{"k", 0}});
            VMTest_SetMember(b, "c", VMTest_Object(c));
            RValue text;
            RValue_SetString(&text, "7");
            VMTest_SetMember(b, "name", text);
            RValue_Free(&text);
            KZObjectBase* a = NewStruct();
            VMTest_SetMember(a, "b", VMTest_Object(b));
            RValue r = Run(Script("chain", code), nullptr, {VMTest_Object(a)});
            EXPECT_EQ(r.Kind(), VALUE_REAL) << m;
            EXPECT_EQ(r.val, 1 + 0 + 1 + 2 + 7) << m; // n, plus the string "7" as a number
            EXPECT_EQ(Member(c, "n"), 4) << m;
            EXPECT_EQ(Member(c, "m"), 0) << m;
            // a.b a number: its member is read from no struct.
            KZObjectBase* bad = Struct({{"b", 3}});
            EXPECT_NE(ErrorOf(Script("chain", code), VMTest_Object(bad)), "") << m;
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Members that are not numbers: a string is read as a copy with its reference, a missing member
// is an error, a string stored over a number goes through the general store.
TEST_F(VMSites, StackScopeMembersOfOtherKinds)
{
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        KZObjectBase* o = NewStruct();
        RValue text;
        RValue_SetString(&text, "hello");
        VMTest_SetMember(o, "name", text);
        VMTest_SetMember(o, "n", VMTest_Real(1));
        RValue r = Run(Script("str", ".args 1\npush.v arguments.argument0\npushi.e -9\npush.v stack.name\n"
                                     "push.v arguments.argument0\npushi.e -9\npush.v stack.name\nadd.v.v\nret.v\n"),
                       nullptr, {VMTest_Object(o)});
        ASSERT_EQ(r.Kind(), VALUE_STRING) << VMTest_LoopModeName(mode);
        EXPECT_STREQ(RValue_StringOrEmpty(&r), "hellohello");
        RValue_Free(&r);
        RValue* box = KZObjectBase_FindVarByName(o, "name");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->str->count.load(), 2) << "held by the member and by the value it was set from, no more";
        VMScript& miss = Script("miss", ".args 1\npush.v arguments.argument0\npushi.e -9\npush.v stack.nothere\nret.v\n");
        try {
            Run(miss, nullptr, {VMTest_Object(o)});
            ADD_FAILURE() << "reading a missing member succeeded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("not set before reading"), std::string::npos) << e.what();
        }
        Run(Script("over", ".args 1\npush.s \"s\"\nconv.s.v\npush.v arguments.argument0\npushi.e -9\npop.v.v stack.n\n"), nullptr,
            {VMTest_Object(o)});
        RValue* n = KZObjectBase_FindVarByName(o, "n");
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Kind(), VALUE_STRING);
        RValue_Free(&text);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A member of every kind read through each form of member read: from a local (o.x), from a value
// (arguments, the stack scope), at the end of a chain (o.me.x, me being o itself; longer ones, with
// the member in the middle or a link missing) and as a call's function (o.x()). Each read gives
// what the debug loop's gives, with the same references held (a string's count) and the same error
// where there is one. (A number called names a built-in or a script by index: the call form reads
// only members that are no number.)
TEST_F(VMSites, MemberReadsOfEveryKindAsTheDebugLoopReadsThem)
{
    const char* prologue = ".args 1\npush.v arguments.argument0\npop.v.v local.o\n";
    const std::pair<const char*, std::string> forms[] = {
        {"local", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.x\nret.v\n"},
        {"value", ".args 1\npush.v arguments.argument0\npushi.e -9\npush.v stack.x\nret.v\n"},
        {"chain from a local", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.x\nret.v\n"},
        {"chain from a value",
         ".args 1\npush.v arguments.argument0\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.x\nret.v\n"},
        // Longer chains: links between that are never pushed, a member of each kind in the middle
        // of one (where the walk stops, an error past a number or an accessor), a missing link.
        {"long chain from a local", std::string(prologue) + "pushloc.v o\n"
                                        "pushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.me\n"
                                        "pushi.e -9\npush.v stack.x\nret.v\n"},
        {"long chain from a value", ".args 1\npush.v arguments.argument0\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.me\n"
                                    "pushi.e -9\npush.v stack.x\nret.v\n"},
        {"in a chain's middle", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.x\n"
                                                        "pushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.x\nret.v\n"},
        {"a missing link", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.nothere\n"
                                                   "pushi.e -9\npush.v stack.x\nret.v\n"},
        {"call", std::string(prologue) + "pushloc.v o\ndup.v 0\npushi.e -9\npush.v stack.x\ncall.v 0\nret.v\n"},
    };
    for (const auto& [form, code] : forms) {
        for (Kind kind : {Real, Text, Int64, Bool, Undefined, AStruct, AnArray, NaN, Accessor}) {
            if (std::string(form) == "call" && kind != Text && kind != Undefined && kind != AStruct && kind != AnArray) continue;
            std::string want;
            for (VMLoopMode mode : {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused,
                                    VMLoopMode::SwitchUnfused}) {
                VMTest_SetLoopMode(mode);
                KZObjectBase* o = NewStruct();
                RValue x;
                MakeValue(kind, &x);
                VMTest_SetMember(o, "x", x);
                VMTest_SetMember(o, "me", VMTest_Object(o));
                // (A string's description counts its references: the runs, read or raised, leave
                // none behind, wherever in a chain the error comes.)
                const std::string before = Describe(KZObjectBase_FindVarByName(o, "x"));
                std::string got = RunTwice(Script("read", code), {VMTest_Object(o)});
                got += "held " + Describe(KZObjectBase_FindVarByName(o, "x"));
                EXPECT_EQ(Describe(KZObjectBase_FindVarByName(o, "x")), before) << form << " " << VMTest_LoopModeName(mode);
                RValue_Free(&x);
                if (mode == VMLoopMode::Debug)
                    want = got;
                else
                    EXPECT_EQ(got, want) << form << " " << Describe(KZObjectBase_FindVarByName(o, "x")) << " "
                                         << VMTest_LoopModeName(mode);
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A member at the end of a chain stored into (o.me.x = v, me being o itself), from a local and from
// a value, over a member of each kind and with a number or a string stored, through a missing link
// and past a member that is no struct: the member (or the error) as the debug loop leaves it, the
// stored string's count the same.
TEST_F(VMSites, ChainStoresAsTheDebugLoopStoresThem)
{
    const char* prologue = ".args 2\npush.v arguments.argument0\npop.v.v local.o\npush.v arguments.argument1\n";
    const char* back = "pushloc.v o\npushi.e -9\npush.v stack.x\nret.v\n";
    const std::pair<const char*, std::string> forms[] = {
        {"from a local", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.me\npushi.e -9\npop.v.v stack.x\n" + back},
        {"longer", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.me\n"
                                           "pushi.e -9\npop.v.v stack.x\n" + back},
        {"from a value", std::string(prologue) + "push.v arguments.argument0\npushi.e -9\npush.v stack.me\npushi.e -9\n"
                                                 "push.v stack.me\npushi.e -9\npop.v.v stack.x\n" + back},
        {"a missing link", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.nothere\npushi.e -9\n"
                                                   "pop.v.v stack.x\n" + back},
        {"past the member", std::string(prologue) + "pushloc.v o\npushi.e -9\npush.v stack.me\npushi.e -9\npush.v stack.x\n"
                                                    "pushi.e -9\npop.v.v stack.x\n" + back},
    };
    for (const auto& [form, code] : forms) {
        for (Kind kind : {Real, Text, Undefined, AStruct, Accessor}) {
            for (Kind stored : {Real, Text}) {
                std::string want;
                for (VMLoopMode mode : {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused,
                                        VMLoopMode::SwitchUnfused}) {
                    VMTest_SetLoopMode(mode);
                    KZObjectBase* o = NewStruct();
                    RValue x, v;
                    MakeValue(kind, &x);
                    MakeValue(stored, &v);
                    VMTest_SetMember(o, "x", x);
                    VMTest_SetMember(o, "me", VMTest_Object(o));
                    std::string got = RunTwice(Script("store", code), {VMTest_Object(o), v});
                    got += "held " + Describe(KZObjectBase_FindVarByName(o, "x"));
                    RValue_Free(&x);
                    RValue_Free(&v);
                    if (mode == VMLoopMode::Debug)
                        want = got;
                    else
                        EXPECT_EQ(got, want) << form << " kind " << int(kind) << " stored " << int(stored) << " "
                                             << VMTest_LoopModeName(mode);
                }
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A string constant stored into a local that holds a value of each kind (the argument), then the
// same constant again (the local holds its record already) or after another one, and the local
// compared with it: every mode as the debug loop, the argument's text keeping its count.
TEST_F(VMSites, StringConstantsStoredIntoLocalsOfEveryKind)
{
    // (y makes both constants' records first, so that the stores into x find them made)
    const char* head = ".args 1\npush.s \"apple\"\npop.v.s local.y\npush.s \"banana\"\npop.v.s local.y\n"
                       "push.v arguments.argument0\npop.v.v local.x\n";
    const char* tail = "pushloc.v x\npush.s \"apple\"\nset.s.v eq\nbf no\npushloc.v x\nret.v\nno:\npushi.e 0\nconv.i.v\nret.v\n";
    const std::pair<const char*, bool> stores[] = { // (whether x ends as "apple")
        {"push.s \"apple\"\npop.v.s local.x\npush.s \"apple\"\npop.v.s local.x\n", true},
        {"push.s \"banana\"\npop.v.s local.x\npush.s \"apple\"\npop.v.s local.x\n", true},
        {"push.s \"banana\"\npop.v.s local.x\n", false},
        // in a loop: the store meets its own record from the second turn on
        {"pushi.e 0\npop.v.i local.i\nc:\npushloc.v i\npushi.e 3\nset.i.v lt\nbf d\npush.s \"apple\"\npop.v.s local.x\n"
         "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\nd:\n",
         true},
    };
    for (const auto& [store, apple] : stores) {
        const std::string code = std::string(head) + store + tail;
        for (Kind kind : {Real, Text, Int64, Bool, Undefined, AStruct, AnArray, NaN}) {
            std::string want;
            for (VMLoopMode mode : {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused,
                                    VMLoopMode::SwitchUnfused}) {
                VMTest_SetLoopMode(mode);
                RValue x;
                MakeValue(kind, &x);
                std::string got;
                try {
                    RValue r = Run(Script("store", code), nullptr, {x});
                    got = Describe(&r);
                    RValue_Free(&r);
                } catch (const std::exception& e) {
                    got = std::string("error ") + e.what();
                }
                got += "; argument " + Describe(&x);
                RValue_Free(&x);
                if (mode == VMLoopMode::Debug) {
                    want = got;
                    EXPECT_EQ(got.rfind(apple ? "'apple'#" : "0; ", 0), 0u) << got;
                } else {
                    EXPECT_EQ(got, want) << store << " " << VMTest_LoopModeName(mode);
                }
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// self and other (a struct with a slot array, one with a map), and globals holding numbers and
// strings; r = r + other.b over reals and r > 100 deciding a branch.
TEST_F(VMSites, SelfOtherAndGlobals)
{
    const char* code = "pushi.e 5\npop.v.i self.a\npush.v self.a\npushi.e 2\nmul.i.v\npop.v.v self.a\n"
                       "push.v other.b\npush.v self.a\nadd.v.v\npop.v.v other.b\n"
                       "push.v self.r\npush.v other.b\nadd.v.v\npop.v.v self.r\n"
                       "push.v self.r\npush.d 100\nset.d.v gt\nbf skip\npush.v self.r\npush.d 0.25\nsub.d.v\npop.v.v self.r\nskip:\n"
                       "pushi.e 3\npop.v.i global.g\npushglb.v g\npush.v global.g\nadd.v.v\npop.v.v global.g\n"
                       "push.s \"t\"\nconv.s.v\npop.v.v global.h\npushglb.v h\npushglb.v h\nadd.v.v\npop.v.v global.h\n"
                       "push.v self.a\npush.v other.b\nadd.v.v\npushglb.v g\nadd.v.v\nret.v\n";
    for (bool objectStorage : {true, false}) {
        scope.objectStorage = objectStorage;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            KZObjectBase* self = NewStruct();
            VMTest_SetMember(self, "r", VMTest_Real(0.5));
            KZObjectBase* other = KZObjectBase_Alloc(Variable_GetOrAddSlot("b") + 1, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
            VMTest_SetMember(other, "b", VMTest_Real(100));
            RValue result;
            VM_ExecuteCode(&Script("so", code).desc, self, other, &result, nullptr, 0, nullptr);
            const char* m = VMTest_LoopModeName(mode);
            EXPECT_EQ(result.val, 10 + 110 + 6) << m;
            EXPECT_EQ(Member(other, "b"), 110) << m;
            EXPECT_EQ(Member(self, "r"), 110.25) << m;
            RValue* h = KZObjectBase_FindVarByName(GC_GetGlobalObject(), "h");
            ASSERT_NE(h, nullptr) << m;
            EXPECT_STREQ(RValue_StringOrEmpty(h), "tt") << m;
            GC_FreeObject(other, false);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A built-in that makes the global gx anew in another box holding 42 (the old box released last,
// so the two never share an address), as removing and adding the variable again would.
void Bi_RemakeGlobal(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitUndefined(&result);
    KZObjectBase* g = GC_GetGlobalObject();
    int32_t id = Variable_GetOrAddSlot("gx");
    RValue** old = g->varMap ? g->varMap->Find(id) : nullptr;
    RValue* box = old ? *old : nullptr;
    if (box) g->varMap->Remove(id);
    *g->GetOrAddVarRef(id) = VMTest_Real(42);
    if (box) {
        *box = VMTest_Real(-1);
        g->ReleaseMapBox(box);
    }
}

// Globals read and written one after another, two of them in turn, and one made anew by a built-in
// between two reads: each read gives the variable's current value.
TEST_F(VMSites, GlobalsInTurnAndOneMadeAnewBetweenReads)
{
    if (BuiltinIndex("test_remake_global") < 0) Code_Function_Add("test_remake_global", Bi_RemakeGlobal, 0, false);
    const char* code = "pushi.e 5\nconv.i.v\npop.v.v global.gx\npushi.e 7\nconv.i.v\npop.v.v global.gy\n"
                       // gy = gx - gy; gx = gy * gx (in turn, no out-of-line step between them)
                       "pushglb.v gx\npushglb.v gy\nsub.v.v\npop.v.v global.gy\n"
                       "pushglb.v gy\npushglb.v gx\nmul.v.v\npop.v.v global.gx\n"
                       "call.i test_remake_global/0\npopz.v\n"
                       // gx (42) + gx (42) + gy (-2)
                       "pushglb.v gx\npushglb.v gx\nadd.v.v\npushglb.v gy\nadd.v.v\nret.v\n";
    for (bool objectStorage : {true, false}) {
        scope.objectStorage = objectStorage;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            RValue result = Run(Script("remake", code));
            const char* m = VMTest_LoopModeName(mode);
            EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL)) << m;
            EXPECT_EQ(result.val, 82) << m;
            EXPECT_EQ(Member(GC_GetGlobalObject(), "gy"), -2) << m;
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// What the built-in test_change_global does to the global gx (held as 5) between two reads.
enum class GlobalChange { None, Grow, Text, Remove, Replace };
GlobalChange g_globalChange = GlobalChange::None;
void Bi_ChangeGlobal(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitUndefined(&result);
    KZObjectBase* g = GC_GetGlobalObject();
    int32_t id = Variable_GetOrAddSlot("gx");
    switch (g_globalChange) {
    case GlobalChange::None: break;
    case GlobalChange::Grow: // the map grows round gx's box many times over
        for (int32_t i = 0; i < 200; ++i) *g->GetOrAddVarRef(Variable_GetOrAddSlot(("grow" + std::to_string(i)).c_str())) = VMTest_Real(i);
        break;
    case GlobalChange::Text: RValue_SetString(g->GetOrAddVarRef(id), "text"); break;
    case GlobalChange::Remove: {
        RValue** found = g->varMap->Find(id);
        RValue* box = *found;
        g->varMap->Remove(id);
        *box = VMTest_Real(-1);
        g->ReleaseMapBox(box);
        break;
    }
    case GlobalChange::Replace: { // another global object, holding its own gx
        KZObjectBase* other = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        *other->GetOrAddVarRef(id) = VMTest_Real(99);
        GC_ReleaseRoots();
        GC_InitGameRoots(other, false);
        break;
    }
    }
}

// A global read, a built-in call that changes it (or something round it), and the global read
// again: the second read sees the change whatever the first one kept.
TEST_F(VMSites, GlobalReadAgainAfterABuiltInChangedIt)
{
    if (BuiltinIndex("test_change_global") < 0) Code_Function_Add("test_change_global", Bi_ChangeGlobal, 0, false);
    const char* code = "pushi.e 5\nconv.i.v\npop.v.v global.gx\npushglb.v gx\npopz.v\n"
                       "call.i test_change_global/0\npopz.v\npushglb.v gx\nret.v\n";
    struct Case {
        GlobalChange change;
        const char* expected; // the result, or "error" for a read that fails
    } cases[] = {
        {GlobalChange::None, "5"},
        {GlobalChange::Grow, "5"},
        {GlobalChange::Text, "text"},
        {GlobalChange::Remove, "error"},
        {GlobalChange::Replace, "99"},
    };
    for (const Case& c : cases) {
        for (bool objectStorage : {true, false}) {
            scope.objectStorage = objectStorage;
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                g_globalChange = c.change;
                std::string got;
                try {
                    RValue r = Run(Script("change", code));
                    got = r.Kind() == VALUE_STRING ? RValue_StringOrEmpty(&r) : r.Kind() == VALUE_REAL ? std::to_string(int(r.val)) : "?";
                    RValue_Free(&r);
                } catch (const std::exception&) {
                    got = "error";
                }
                EXPECT_EQ(got, c.expected) << int(c.change) << " " << VMTest_LoopModeName(mode) << " " << objectStorage;
            }
        }
    }
    g_globalChange = GlobalChange::None;
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Three globals read and written in rotation (more than the loop keeps boxes of) with a fourth as
// the index of element stores into a global array, over three turns: every read gives the value
// the last store left.
TEST_F(VMSites, GlobalsInRotationAndAGlobalArrayIndexedByAGlobal)
{
    const char* code = "pushi.e 0\npop.v.i local.k\n"
                       "c:\npushloc.v k\npushi.e 3\nset.i.v lt\nbf d\n"
                       "pushglb.v ga\npushglb.v gb\nadd.v.v\npop.v.v global.ga\n"
                       "pushglb.v gb\npushglb.v gc\nadd.v.v\npop.v.v global.gb\n"
                       "pushglb.v gc\npushglb.v ga\nadd.v.v\npop.v.v global.gc\n"
                       "pushglb.v ga\npushglb.v gh\nconv.v.i\npop.v.v global.ring[]\n"
                       "pushglb.v gh\npushi.e 1\nadd.i.v\npop.v.v global.gh\n"
                       "pushloc.v k\npush.e 1\nadd.i.v\npop.v.v local.k\nb c\n"
                       "d:\npushglb.v gc\nret.v\n";
    KZObjectBase* g = GC_GetGlobalObject();
    for (bool objectStorage : {true, false}) {
        scope.objectStorage = objectStorage;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            const char* names[] = {"ga", "gb", "gc", "gh"};
            const double starts[] = {1, 2, 3, 0};
            for (int32_t i = 0; i < 4; ++i) VMTest_SetMember(g, names[i], VMTest_Real(starts[i]));
            RValue* ring = g->GetOrAddVarRef(Variable_GetOrAddSlot("ring"));
            RValue_Free(ring);
            RValue_InitUndefined(ring);
            RValue zero = VMTest_Real(0);
            for (int32_t i = 0; i < 3; ++i) Array_SetElement(ring, &zero, g, i);
            RValue result = Run(Script("rotate", code));
            const char* m = VMTest_LoopModeName(mode);
            // (1, 2, 3) -> (3, 5, 6) -> (8, 11, 14) -> (19, 25, 33); ring gets ga of each turn.
            EXPECT_EQ(result.val, 33) << m;
            EXPECT_EQ(Member(g, "ga"), 19) << m;
            EXPECT_EQ(Member(g, "gb"), 25) << m;
            EXPECT_EQ(Member(g, "gh"), 3) << m;
            ASSERT_EQ(ring->Kind(), uint32_t(VALUE_ARRAY)) << m;
            EXPECT_EQ(ring->arr->items[0].val, 3) << m;
            EXPECT_EQ(ring->arr->items[1].val, 8) << m;
            EXPECT_EQ(ring->arr->items[2].val, 19) << m;
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// o.add(k) on a struct (an unbound method: self is the struct), and the same method bound to
// another struct (self is the bound one).
TEST_F(VMSites, MethodCallsOnStructs)
{
    Script("m_add", ".args 1\npush.v self.n\npush.v arguments.argument0\nadd.v.v\npop.v.v self.n\nexit.e\n");
    const char* code = ".args 2\n"
                       "pushi.e 0\npop.v.i local.i\n"
                       "c:\npushloc.v i\npushi.e 5\nset.i.v lt\nbf d\n"
                       "pushloc.v i\npush.v arguments.argument0\ndup.v 0\npushi.e -9\npush.v stack.add\ncall.v 1\npopz.v\n"
                       "pushloc.v i\npush.v arguments.argument1\ndup.v 0\npushi.e -9\npush.v stack.add\ncall.v 1\npopz.v\n"
                       "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
                       "d:\npush.v arguments.argument0\npushi.e -9\npush.v stack.n\nret.v\n";
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        KZObjectBase* o = NewStruct();
        KZObjectBase* p = NewStruct();
        KZObjectBase* bound = NewStruct();
        VMTest_SetMember(o, "n", VMTest_Real(0));
        VMTest_SetMember(bound, "n", VMTest_Real(0));
        RValue unboundMethod = Method("m_add"), boundMethod;
        VM_MakeMethod(&boundMethod, nullptr, bound);
        static_cast<CScriptRef*>(boundMethod.obj)->script = static_cast<CScriptRef*>(unboundMethod.obj)->script;
        VMTest_SetMember(o, "add", unboundMethod);
        VMTest_SetMember(p, "add", boundMethod);
        RValue r = Run(Script("calls", code), nullptr, {VMTest_Object(o), VMTest_Object(p)});
        const char* m = VMTest_LoopModeName(mode);
        EXPECT_EQ(r.val, 10) << m;
        EXPECT_EQ(Member(bound, "n"), 10) << m << ": the bound method adds to the struct it is bound to";
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// o.add(k) with o a local (the target and the method pushed by one step when fused): the same site
// meets structs whose members sit at other map entries, a struct whose method was removed after a
// run (the error names the member) and re-added, and a local holding a number (an instance id with
// no instance). Every mode makes the same object copies (the collector's copy hook, counted).
TEST_F(VMSites, MethodCallsThroughALocal)
{
    Script("m_add", ".args 1\npush.v self.n\npush.v arguments.argument0\nadd.v.v\npop.v.v self.n\nexit.e\n");
    VMScript& calls = Script("calls_local", ".args 1\npush.v arguments.argument0\npop.v.v local.o\npushi.e 0\npop.v.i local.i\n"
                                            "c:\npushloc.v i\npushi.e 4\nset.i.v lt\nbf d\n"
                                            "pushloc.v i\npushloc.v o\ndup.v 0\npushi.e -9\npush.v stack.add\ncall.v 1\npopz.v\n"
                                            "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
                                            "d:\n");
    static int64_t copies = 0;
    void (*saved)(KZObjectBase*) = g_ValueObjectHooks.copied;
    g_ValueObjectHooks.copied = [](KZObjectBase* o) {
        ++copies;
        GC_ObjectCopied(o);
    };
    const int32_t addSlot = Variable_GetOrAddSlot("add");
    std::vector<int64_t> copiesByMode;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        RValue method = Method("m_add");
        KZObjectBase* a = Struct({{"n", 0}});
        VMTest_SetMember(a, "add", method);
        KZObjectBase* b = Struct({{"p", 0}, {"q", 0}, {"r", 0}, {"s", 0}, {"t", 0}, {"n", 100}});
        VMTest_SetMember(b, "add", method);
        copies = 0;
        Run(calls, nullptr, {VMTest_Object(a)});
        Run(calls, nullptr, {VMTest_Object(b)});
        EXPECT_EQ(Member(a, "n"), 6) << m;
        EXPECT_EQ(Member(b, "n"), 106) << m;
        copiesByMode.push_back(copies);
        // The method leaves a's map between two runs of the same site, then comes back.
        RValue* box = *a->varMap->Find(addSlot);
        RValue_Free(box);
        box->kind = VALUE_UNDEFINED;
        a->ReleaseMapBox(box);
        a->varMap->Remove(addSlot);
        EXPECT_NE(ErrorOf(calls, VMTest_Object(a)).find("add"), std::string::npos) << m;
        VMTest_SetMember(a, "add", method);
        Run(calls, nullptr, {VMTest_Object(a)});
        EXPECT_EQ(Member(a, "n"), 12) << m;
        EXPECT_NE(ErrorOf(calls, VMTest_Real(3)), "") << m;
        RValue_Free(&method);
    }
    g_ValueObjectHooks.copied = saved;
    for (int64_t c : copiesByMode) EXPECT_EQ(c, copiesByMode[0]);
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// o.add(k) at one site while the method's "length" changes between runs: a "length" above the
// argument count pads the call (the callee can store into its third argument), one at or below it,
// or one that is no number, does not (the same store then fails), whether the method has no
// members at all or others beside it.
TEST_F(VMSites, MethodCallSiteReadsTheMethodsLengthAtEveryCall)
{
    Script("m_pad", ".args 1\npush.v self.n\npush.v arguments.argument0\nadd.v.v\npop.v.v self.n\n"
                    "pushi.e 7\nconv.i.v\npop.v.v arguments.argument2\nexit.e\n");
    VMScript& calls = Script("calls_pad", ".args 1\npush.v arguments.argument0\npop.v.v local.o\npushi.e 0\npop.v.i local.i\n"
                                          "c:\npushloc.v i\npushi.e 3\nset.i.v lt\nbf d\n"
                                          "pushloc.v i\npushloc.v o\ndup.v 0\npushi.e -9\npush.v stack.add\ncall.v 1\npopz.v\n"
                                          "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\nd:\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        RValue method = Method("m_pad");
        KZObjectBase* o = Struct({{"n", 0}});
        VMTest_SetMember(o, "add", method);
        RValue text;
        RValue_SetString(&text, "3");
        struct Step {
            const char* member;
            RValue value;
            bool pads;
        } steps[] = {{nullptr, {}, false},
                     {"length", VMTest_Real(3), true},
                     {"length", VMTest_Real(1), false},
                     {"length", VMTest_Real(4), true},
                     {"length", text, false},
                     {"name", VMTest_Real(0), false},
                     {"length", VMTest_Real(3), true}};
        for (const Step& st : steps) {
            if (st.member) VMTest_SetMember(method.obj, st.member, st.value);
            RValue_SetReal(KZObjectBase_FindVarByName(o, "n"), 0);
            std::string err = ErrorOf(calls, VMTest_Object(o));
            EXPECT_EQ(err.empty(), st.pads) << m << " " << (st.member ? st.member : "(none)") << ": " << err;
            EXPECT_EQ(Member(o, "n"), st.pads ? 3 : 0) << m;
        }
        RValue_Free(&text);
        RValue_Free(&method);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// self.n = self.n op argumentN (one step when fused, over reals) gives what the instructions one by
// one give, the debug loop's handlers deciding: strings, a missing argument, a bool, division by
// zero, a struct with a slot array and one with a map.
TEST_F(VMSites, SelfMemberWithAnArgument)
{
    struct Case {
        const char* op;
        RValue n, arg;
    };
    RValue a, b;
    RValue_SetString(&a, "a");
    RValue_SetString(&b, "b");
    RValue t;
    t.kind = VALUE_BOOL;
    t.val = 1;
    const Case cases[] = {{"add", VMTest_Real(1), VMTest_Real(2.5)}, {"sub", VMTest_Real(1), VMTest_Real(2.5)},
                          {"mul", VMTest_Real(3), VMTest_Real(-2)},  {"div", VMTest_Real(1), VMTest_Real(0)},
                          {"add", a, b},                             {"add", VMTest_Real(1), a},
                          {"add", VMTest_Real(1), t},                {"mod", VMTest_Real(7), VMTest_Real(4)}};
    for (bool slotArray : {false, true}) {
        for (const Case& c : cases) {
            for (int32_t argc : {1, 0}) {
                std::string code = ".args 1\npush.v self.n\npush.v arguments.argument0\n" + std::string(c.op) +
                                   ".v.v\npop.v.v self.n\npush.v self.n\nret.v\n";
                std::string want;
                for (VMLoopMode mode : {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused}) {
                    VMTest_SetLoopMode(mode);
                    KZObjectBase* self = slotArray ? KZObjectBase_Alloc(Variable_GetOrAddSlot("n") + 1, VALUE_UNSET, OBJECT_KIND_STRUCT, true)
                                                   : NewStruct();
                    VMTest_SetMember(self, "n", c.n);
                    std::string got;
                    try {
                        std::vector<RValue> args;
                        if (argc) args.push_back(c.arg);
                        RValue r = Run(Script("self_arg", code), self, args);
                        char num[32];
                        std::snprintf(num, sizeof num, "%.17g", r.val);
                        got = std::to_string(r.Kind()) + ":" + (r.Kind() == VALUE_STRING ? RValue_StringOrEmpty(&r) : num);
                        RValue_Free(&r);
                    } catch (const std::exception& e) {
                        got = std::string("error ") + e.what();
                    }
                    if (mode == VMLoopMode::Debug) want = got;
                    EXPECT_EQ(got, want) << VMTest_LoopModeName(mode) << " " << c.op << " argc " << argc;
                    if (slotArray) GC_FreeObject(self, false);
                }
                if (std::string(c.op) == "add" && c.arg.Kind() == VALUE_REAL && argc == 1) {
                    EXPECT_EQ(want, std::to_string(VALUE_REAL) + ":3.5");
                }
            }
        }
    }
    RValue_Free(&a);
    RValue_Free(&b);
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// push.s shares one record per string-table entry; a value made from it outlives the table, and a
// new table (announced, as every replacement is) gives its own texts.
TEST_F(VMSites, StringConstantsAreSharedAndFollowTheTable)
{
    VMScript& s1 = Script("s1", "push.s \"alpha\"\nconv.s.v\nret.v\n");
    RValue first = Run(s1);
    RValue again = Run(s1);
    ASSERT_EQ(first.Kind(), VALUE_STRING);
    ASSERT_EQ(again.Kind(), VALUE_STRING);
    EXPECT_EQ(first.str, again.str) << "one record for the entry";
    RValue other = Run(Script("s2", "push.s \"beta\"\nconv.s.v\nret.v\n"));
    EXPECT_STREQ(RValue_StringOrEmpty(&other), "beta");
    // A table replaced by one whose first entry is another text.
    strings.clear();
    RValue gamma = Run(Script("s3", "push.s \"gamma\"\nconv.s.v\nret.v\n"));
    EXPECT_STREQ(RValue_StringOrEmpty(&gamma), "gamma");
    EXPECT_STREQ(RValue_StringOrEmpty(&first), "alpha") << "a value keeps its text";
    for (RValue* v : {&first, &again, &other, &gamma}) RValue_Free(v);
}

// The steps that take a constant's record where it was made (stored into a local, a local compared
// with it) follow a table refilled in place: the same address and size, other texts at the same
// entries. In every loop mode, after runs that made the first table's records.
TEST_F(VMSites, StringConstantStepsFollowATableRefilledInPlace)
{
    // t = k; t == k deciding a bf; t == "other" deciding a bt; t returned, or "no".
    auto code = [](const char* k) {
        return std::string("push.s \"") + k + "\"\npop.v.s local.t\npushloc.v t\npush.s \"" + k +
               "\"\nset.s.v eq\nbf no\npushloc.v t\npush.s \"other\"\nset.s.v eq\nbt no\n"
               "pushloc.v t\nret.v\nno:\npush.s \"no\"\nconv.s.v\nret.v\n";
    };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        strings.clear();
        VMScript& first = Script("refill", code("alpha"));
        const char* const* table = stringPtrs.data();
        const size_t size = stringPtrs.size();
        for (int run = 0; run < 2; ++run) {
            RValue r = Run(first);
            EXPECT_STREQ(RValue_StringOrEmpty(&r), "alpha") << m;
            RValue_Free(&r);
        }
        strings.clear();
        VMScript& second = Script("refill", code("gamma"));
        ASSERT_EQ(stringPtrs.data(), table) << "the table is refilled where it lay";
        ASSERT_EQ(stringPtrs.size(), size);
        for (int run = 0; run < 2; ++run) {
            RValue r = Run(second);
            EXPECT_STREQ(RValue_StringOrEmpty(&r), "gamma") << m;
            RValue_Free(&r);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// v[i] = x for v a variable of self, other or the global object holding an array: every loop mode
// (the debug loop runs the instruction's general handler) leaves the same arrays, string counts and
// error texts, for values and old elements of every kind, indices in range, at and past the end
// and refused, arrays shared with another owner (copy-on-write on and off), an immutable array, a
// property accessor element, and a variable holding no array.
TEST_F(VMSites, ElementStoresIntoVariableArrays)
{
    // The element stored and the one it replaces (index 1 of [0, old, 2]).
    struct Row {
        Kind value, old;
        int32_t index;
        const char* layout; // "" an array of the run's own, "shared", "immutable", "number", "undefined"
        bool copyOnWrite;
    };
    const Row rows[] = {
        {Real, Real, 1, "", true},         {Text, Text, 1, "", true},          {AStruct, AStruct, 1, "", true},
        {Int64, Undefined, 1, "", true},   {Bool, AnArray, 1, "", true},         {Undefined, AStruct, 1, "", true},
        {AnArray, Real, 1, "", true},        {NaN, Text, 1, "", true},           {AStruct, Accessor, 1, "", true},
        {Real, Real, 3, "", true},         {Text, Real, 6, "", true},          {Real, Real, -1, "", true},
        {Real, Real, 0x8000000, "", true}, {AStruct, Real, 1, "shared", true},  {Text, Real, 1, "shared", false},
        {Real, Real, 1, "immutable", true}, {AStruct, Real, 2, "number", true}, {Text, Real, 0, "undefined", true},
    };
    const char* targets[] = {"self", "other", "global"};
    for (const Row& row : rows) {
        for (const char* target : targets) {
            std::string code = std::string(".args 2\npush.v arguments.argument0\npush.v arguments.argument1\nconv.v.i\npop.v.v ") +
                               target + ".v[]\n";
            VMScript& s = Script("store", code);
            std::string reference;
            for (bool objectStorage : {true, false}) {
                scope.objectStorage = objectStorage;
                for (VMLoopMode mode : {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused,
                                        VMLoopMode::SwitchUnfused}) {
                    VMTest_SetLoopMode(mode);
                    g_ArrayCopyOnWrite = row.copyOnWrite;
                    SetterCalls() = 0;
                    KZObjectBase* self = NewStruct();
                    KZObjectBase* other = NewStruct();
                    KZObjectBase* holder = target[0] == 's' ? self : target[0] == 'o' ? other : GC_GetGlobalObject();
                    RValue* box = holder->GetOrAddVarRef(Variable_GetOrAddSlot("v"));
                    RValue_Free(box);
                    RValue_InitUndefined(box);
                    RValue elems[3], kept;
                    RValue_InitReal(&elems[0], 0);
                    MakeValue(row.old, &elems[1]);
                    RValue_InitReal(&elems[2], 2);
                    RValue_InitUndefined(&kept);
                    std::string layout = row.layout;
                    if (layout == "number") {
                        RValue_SetReal(box, 4);
                    } else if (layout != "undefined") {
                        for (int32_t i = 0; i < 3; ++i) Array_SetElement(box, &elems[i], holder, i);
                        if (layout == "shared") {
                            RValue_Assign(&kept, box);
                            box->arr->owner = 0x5150; // made by another frame
                        } else if (layout == "immutable") {
                            box->arr->flags |= kArrayFlagImmutable;
                        }
                    }
                    RValue args[2];
                    MakeValue(row.value, &args[0]);
                    RValue_InitReal(&args[1], row.index);
                    std::string error;
                    try {
                        RValue result;
                        VM_ExecuteCode(&s.desc, self, other, &result, nullptr, 2, args);
                    } catch (KZVXLException& e) {
                        error = VMTest_ExceptionMessage(e.value);
                    }
                    // (The replaced element's string count: the store must release it.)
                    std::string state = Describe(box) + " kept " + Describe(&kept) + " setter " + std::to_string(SetterCalls()) +
                                        " error '" + error + "' old " + Describe(&elems[1]);
                    // Every store leaves the write-container stack as it found it, a raised error too.
                    EXPECT_EQ(GC_WriteContainerDepth(), 0) << target << " " << row.layout << " " << VMTest_LoopModeName(mode);
                    for (RValue* v : {&args[0], &args[1], &elems[0], &elems[1], &elems[2], &kept}) RValue_Free(v);
                    RValue_Free(box);
                    RValue_InitUndefined(box);
                    if (mode == VMLoopMode::Debug && objectStorage) reference = state;
                    EXPECT_EQ(state, reference) << target << " " << row.index << " " << row.layout << " " << VMTest_LoopModeName(mode)
                                                << (objectStorage ? "" : " (slots through the scope)");
                }
            }
            if (row.index == 1 && std::string(row.layout).empty() && row.value == Real && row.old == Real) {
                EXPECT_EQ(reference, "[0,2.5,2] kept undefined setter 0 error '' old 2.5");
            }
            if (row.index == 1 && std::string(row.layout).empty() && row.value == Text) {
                EXPECT_EQ(reference, "[0,'text'#2,2] kept undefined setter 0 error '' old 'text'#1") << "the element and the argument hold it";
            }
            std::string layout = row.layout;
            if (row.old == Accessor) {
                EXPECT_NE(reference.find("setter 1"), std::string::npos) << "the accessor's setter ran";
            }
            if (layout == "shared" && row.copyOnWrite) {
                EXPECT_EQ(reference, "[0,struct m=7,2] kept [0,2.5,2] setter 0 error '' old 2.5");
            }
            if (layout == "shared" && !row.copyOnWrite) {
                EXPECT_EQ(reference, "[0,'text'#2,2] kept [0,'text'#2,2] setter 0 error '' old 2.5");
            }
            if (row.index < 0) {
                EXPECT_NE(reference.find("Variable Index [-1] out of range [3]"), std::string::npos) << reference;
            }
        }
    }
    g_ArrayCopyOnWrite = true;
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A young struct stored into an element of an old array held by a global is kept by the next young
// collection (the store remembers the array's holder), in every loop mode.
TEST_F(VMSites, YoungStructStoredIntoAnOldGlobalArraySurvivesAYoungCollection)
{
    VMScript& s = Script("keep", ".args 1\npush.v arguments.argument0\npushi.e 1\npop.v.v global.ring[]\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        GC_SetAllocationGeneration(3);
        RValue* ring = GC_GetGlobalObject()->GetOrAddVarRef(Variable_GetOrAddSlot("ring"));
        RValue_Free(ring);
        RValue_InitUndefined(ring);
        RValue zero = VMTest_Real(0);
        for (int32_t i = 0; i < 3; ++i) Array_SetElement(ring, &zero, GC_GetGlobalObject(), i);
        GC_SetAllocationGeneration(0);
        KZObjectBase* holder = ring->arr->holder;
        ASSERT_EQ(holder->generation, 3);
        KZObjectBase* young = NewStruct();
        VMTest_SetMember(young, "m", VMTest_Real(7));
        RValue arg = VMTest_Object(young);
        RValue result;
        VM_ExecuteCode(&s.desc, nullptr, nullptr, &result, nullptr, 1, &arg);
        const char* m = VMTest_LoopModeName(mode);
        EXPECT_TRUE(InRemembered(0, holder)) << m;
        GC_Collect(0);
        EXPECT_TRUE(Alive(young)) << m;
        ASSERT_EQ(ring->arr->items[1].Kind(), uint32_t(VALUE_OBJECT)) << m;
        EXPECT_EQ(ring->arr->items[1].obj, young) << m;
    }
}

} // namespace
