// The two-operand instructions over values of every kind: the exact error of each kind that is
// not a number, on either side; the kind of the result for each pairing of numeric kinds; and the
// fused steps of the fast loops, which must give what the handlers give for every kind of value
// a local, an argument, a member or a global may hold.
#include "VMTestSupport.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/TextBuilder.h"
#include "runner/vm/VM_Internal.h"
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Kinded {
    const char* name;
    RValue v;
};

class OperandKinds : public VMTest {
protected:
    // Every kind a value operand may hold (the array holds the number 1).
    std::vector<Kinded> Values()
    {
        auto raw = [](uint32_t kind, uint64_t bits) {
            RValue v;
            v.v64 = int64_t(bits);
            v.kind = kind;
            return v;
        };
        RValue i64, truth, three, ab, undef, arr, one, ptr;
        RValue_InitInt64(&i64, 7);
        RValue_InitBool(&truth, 1);
        RValue_InitString(&three, "3");
        RValue_InitString(&ab, "ab");
        RValue_InitUndefined(&undef);
        Array_MakeValue(&arr, nullptr);
        RValue_InitReal(&one, 1);
        Array_SetElement(&arr, &one, nullptr, 0);
        RValue_InitPointer(&ptr, reinterpret_cast<void*>(0x10));
        const RValue object = VMTest_Object(NewStruct());
        // Held by the global object, so no collection takes them while the tests use them.
        VMTest_SetMember(global, "kindsArray", arr);
        VMTest_SetMember(global, "kindsStruct", object);
        std::vector<Kinded> v = {
            {"2.5", VMTest_Real(2.5)}, {"0", VMTest_Real(0)}, {"NaN", VMTest_Real(NAN)}, {"inf", VMTest_Real(INFINITY)},
            {"int32 7", raw(VALUE_INT32, 7)}, {"int32 -7", raw(VALUE_INT32, uint32_t(-7))}, {"int32 0", raw(VALUE_INT32, 0)},
            {"int64 7", i64}, {"true", truth}, {"\"3\"", three}, {"\"ab\"", ab}, {"undefined", undef}, {"array", arr},
            {"struct", object}, {"ref", raw(VALUE_REF, (uint64_t(0x1000001) << 32) | 2)}, {"ptr", ptr},
        };
        for (RValue* r : {&three, &ab, &arr}) RValue_Free(r);
        return v;
    }

    // The outcome of code run over two arguments (RunOver). A run that raises must give back every count it took of its argument strings (the operand
    // stack's copies, the operands an instruction had read when it raised): once the members the
    // codes store into are emptied, a count left behind shows as " [string count +n]" after the
    // outcome.
    std::string Outcome(VMScript& s, KZObjectBase* self, const RValue& a, const RValue& b)
    {
        auto count = [](const RValue& v) { return v.Kind() == VALUE_STRING && v.str ? int32_t(v.str->count) : 0; };
        const int32_t before = count(a) + count(b);
        std::string text = RunOver(s, self, a, b);
        const RValue undefined;
        if (self)
            for (const char* name : {"a", "b"}) VMTest_SetMember(self, name, undefined);
        VMTest_SetMember(global, "g", undefined);
        const int32_t after = count(a) + count(b);
        if (after != before) text += " [string count " + std::string(after > before ? "+" : "") + std::to_string(after - before) + "]";
        return text;
    }

    // The result of code run over two arguments, or the message of the error it raised.
    static std::string RunOver(VMScript& s, KZObjectBase* self, const RValue& a, const RValue& b)
    {
        RValue args[2] = {a, b};
        try {
            RValue result;
            VM_ExecuteCode(&s.desc, self, self, &result, nullptr, 2, args);
            TextBuilder t{};
            TextBuilder_AppendValue(&t, &result);
            std::string text = std::to_string(result.Kind()) + ":" + TextBuilder_Text(&t);
            TextBuilder_Free(&t);
            if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL) {
                char bits[32];
                snprintf(bits, sizeof bits, " %a", result.val);
                text += bits;
            }
            RValue_Free(&result);
            return text;
        } catch (KZVXLException& e) {
            return "error " + VMTest_ExceptionMessage(e.value);
        }
    }
};

const char* const kOps[] = {"add", "sub", "mul", "div", "rem", "mod", "and", "or", "xor", "shl", "shr"};
const char* const kHandlers[] = {"DoAdd", "DoSub", "DoMul", "DoDiv", "DoRem", "DoMod", "DoAnd", "DoOr", "DoXor", "DoShl", "DoShr"};

TEST_F(OperandKinds, ErrorsOfOperandsThatAreNotNumbers)
{
    // A value operand of these kinds stops the instruction, whichever side it is on: the handler's
    // name and the side (:1: the top, :2: the one below), except that mul gives the bare text (and
    // "Variable is malformed" for an array below) and shl names no side for the top operand.
    struct Bad {
        const char* name;
        const char* text;
        const char* mulText;
    } bad[] = {
        {"undefined", "undefined value", "undefined value"},
        {"array", "illegal array use", "Variable is malformed"},
        {"ptr", "illegal pointer use", "illegal pointer use"},
        {"struct", "Malformed variable", "Variable is malformed"},
        {"ref", "Malformed variable", "Variable is malformed"},
    };
    std::vector<Kinded> values = Values();
    auto value = [&](const char* name) {
        for (const Kinded& k : values)
            if (std::string(k.name) == name) return k.v;
        return RValue();
    };
    const RValue number = VMTest_Real(1);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        for (size_t o = 0; o < std::size(kOps); ++o) {
            const std::string op = kOps[o], name = kHandlers[o];
            VMScript& s = Script("pair", "push.v arguments.argument0\npush.v arguments.argument1\n" + op + ".v.v\nret.v");
            for (const Bad& b : bad) {
                const RValue v = value(b.name);
                std::string top, below;
                if (op == "mul") {
                    top = b.text == std::string("Malformed variable") ? b.mulText : b.text;
                    below = b.mulText;
                } else {
                    top = (op == "shl" ? name + " :: " : name + " :1: ") + b.text;
                    below = name + " :2: " + b.text;
                }
                EXPECT_EQ(Outcome(s, nullptr, number, v), "error " + top) << op << " 1, " << b.name << " (" << m << ")";
                EXPECT_EQ(Outcome(s, nullptr, v, number), "error " + below) << op << " " << b.name << ", 1 (" << m << ")";
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

TEST_F(OperandKinds, ResultKindOfEveryNumericPairing)
{
    // Two int32 values stay int32, an int64 on either side makes int64, and a real or a bool value
    // (read as its number) makes a real, for every operation.
    std::vector<Kinded> values = Values();
    auto value = [&](const char* name) {
        for (const Kinded& k : values)
            if (std::string(k.name) == name) return k.v;
        return RValue();
    };
    struct Pair {
        const char* a;
        const char* b;
        uint32_t kind;
    } pairs[] = {
        {"int32 7", "int32 -7", VALUE_INT32}, {"int32 7", "int64 7", VALUE_INT64}, {"int64 7", "int32 7", VALUE_INT64},
        {"true", "int32 7", VALUE_REAL},      {"int32 7", "true", VALUE_REAL},     {"2.5", "int32 7", VALUE_REAL},
    };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        for (const char* op : kOps) {
            VMScript& s = Script("pair", std::string("push.v arguments.argument0\npush.v arguments.argument1\n") + op + ".v.v\nret.v");
            for (const Pair& p : pairs) {
                std::string got = Outcome(s, nullptr, value(p.a), value(p.b));
                EXPECT_EQ(got.substr(0, got.find(':')), std::to_string(p.kind))
                    << op << " " << p.a << ", " << p.b << ": " << got << " (" << VMTest_LoopModeName(mode) << ")";
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The shapes the fast loops fuse (an operation of a local, argument, member or global with a
// constant, its result stored, carried to another operation or compared; a compare deciding a
// branch), each over every kind of value: the fused loops must agree with the debug loop, which
// runs every instruction through its handler, in result and in error text.
TEST_F(OperandKinds, FusedStepsAgreeWithTheHandlersOverEveryKind)
{
    KZObjectBase* self = NewStruct();
    std::vector<Kinded> values = Values();
    struct K {
        const char* code;
        const char* t;
    } constants[] = {{"pushi.e 2", "i"}, {"pushi.e 0", "i"}, {"push.d 2.5", "d"}, {"push.l 3", "l"}, {"push.s \"2\"", "s"},
                     {"push.b true", "b"}};
    const std::string x = "push.v arguments.argument0\npop.v.v local.x\n";
    const std::string ret1 = "\nbf no\npushi.e 1\nconv.i.v\nret.v\nno:\npushi.e 0\nconv.i.v\nret.v";
    std::vector<std::string> codes;
    for (const K& k : constants) {
        const std::string K = k.code, t = k.t;
        for (const char* op : kOps) {
            const std::string kv = std::string(op) + "." + t + ".v", vk = std::string(op) + ".v." + t;
            codes.push_back(x + "pushloc.v x\n" + K + "\n" + kv + "\nret.v");
            codes.push_back(x + "pushloc.v x\n" + K + "\n" + kv + "\npop.v.v local.y\npushloc.v y\nret.v");
            codes.push_back(x + "pushloc.v x\n" + K + "\n" + kv + "\npop.v.v local.x\npushloc.v x\nret.v");
            codes.push_back(x + K + "\npushloc.v x\n" + vk + "\nret.v");
            codes.push_back("push.v arguments.argument0\n" + K + "\n" + kv + "\nret.v");
            codes.push_back("push.v arguments.argument0\npop.v.v self.a\npush.v self.a\n" + K + "\n" + kv +
                            "\npop.v.v self.a\npush.v self.a\nret.v");
            codes.push_back("push.v arguments.argument0\npop.v.v global.g\npush.v global.g\n" + K + "\n" + kv +
                            "\npop.v.v global.g\npush.v global.g\nret.v");
            codes.push_back(x + "pushloc.v x\n" + K + "\n" + kv + "\npushi.e 1\nadd.i.v\nret.v");
            codes.push_back(x + "pushloc.v x\n" + K + "\n" + kv + "\npushi.e 3\nset.i.v lt" + ret1);
        }
        for (const char* c : {"lt", "le", "eq", "ne", "ge", "gt"}) {
            const std::string set = std::string("set.") + t + ".v " + c;
            codes.push_back(x + "pushloc.v x\n" + K + "\n" + set + ret1);
            codes.push_back(x + "pushloc.v x\n" + K + "\n" + set + "\nconv.b.v\nret.v");
            codes.push_back(x + K + "\npushloc.v x\nset.v." + t + " " + c + ret1);
            codes.push_back("push.v arguments.argument0\n" + K + "\n" + set + ret1);
            codes.push_back("push.v arguments.argument0\npop.v.v self.a\npush.v self.a\n" + K + "\n" + set + ret1);
            codes.push_back("push.v arguments.argument0\npop.v.v global.g\npush.v global.g\n" + K + "\n" + set + ret1);
            codes.push_back(x + "pushloc.v x\ndup.v 0\n" + K + "\n" + set + "\nbf no\nret.v\nno:\npopz.v\npushi.e 0\nconv.i.v\nret.v");
        }
    }
    // Each loop mode runs every code over every value; the debug loop's outcomes come first.
    const VMLoopMode modes[] = {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused,
                                VMLoopMode::SwitchUnfused};
    std::vector<std::vector<std::string>> outcomes(std::size(modes));
    for (size_t m = 0; m < std::size(modes); ++m) {
        VMTest_SetLoopMode(modes[m]);
        for (const std::string& code : codes) {
            VMScript& s = Script("shape", code);
            for (const Kinded& v : values) outcomes[m].push_back(Outcome(s, self, v.v, VMTest_Real(0)));
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    size_t at = 0;
    for (const std::string& code : codes) {
        for (const Kinded& v : values) {
            EXPECT_EQ(outcomes[0][at].find("[string count"), std::string::npos) << code << "\nover " << v.name << ": " << outcomes[0][at];
            for (size_t m = 1; m < std::size(modes); ++m)
                EXPECT_EQ(outcomes[m][at], outcomes[0][at]) << code << "\nover " << v.name << " (" << VMTest_LoopModeName(modes[m]) << ")";
            ++at;
        }
    }
}

// The same over two values of every pairing of kinds: operations and compares of two locals, two
// arguments, an argument and a local, two members; a result carried into a second operation or a
// compare with a third operand; increments in counted loops; and chains of equality tests.
TEST_F(OperandKinds, FusedStepsOverTwoValuesAgreeWithTheHandlers)
{
    KZObjectBase* self = NewStruct();
    std::vector<Kinded> all = Values(), values;
    for (const char* name : {"2.5", "NaN", "int32 -7", "int64 7", "true", "\"3\"", "\"ab\"", "undefined", "array", "ptr"})
        for (const Kinded& k : all)
            if (std::string(k.name) == name) values.push_back(k);
    const std::string xy = "push.v arguments.argument0\npop.v.v local.x\npush.v arguments.argument1\npop.v.v local.y\n";
    const std::string args = "push.v arguments.argument0\npush.v arguments.argument1\n";
    const std::string members = "push.v arguments.argument0\npop.v.v self.a\npush.v arguments.argument1\npop.v.v self.b\n"
                                "push.v self.a\npush.v self.b\n";
    const std::string ret1 = "\nbf no\npushi.e 1\nconv.i.v\nret.v\nno:\npushi.e 0\nconv.i.v\nret.v";
    std::vector<std::string> codes;
    for (const char* o : kOps) {
        const std::string op = std::string(o) + ".v.v", opk = std::string(o) + ".i.v";
        codes.push_back(xy + "pushloc.v x\npushloc.v y\n" + op + "\nret.v");
        codes.push_back(xy + "pushloc.v x\npushloc.v y\n" + op + "\npop.v.v local.x\npushloc.v x\nret.v");
        codes.push_back(xy + "pushloc.v x\npushloc.v y\n" + op + "\npushi.e 3\nset.i.v lt" + ret1);
        codes.push_back(xy + "pushloc.v x\npushi.e 1\n" + opk + "\npushloc.v y\nset.v.v lt" + ret1);
        codes.push_back(xy + "pushloc.v y\npushloc.v x\npushi.e 1\n" + opk + "\nset.v.v gt" + ret1);
        codes.push_back(xy + "pushloc.v x\npushi.e 1\nsub.i.v\npushloc.v y\n" + op + "\npushi.e 2\nset.i.v lt" + ret1);
        codes.push_back(xy + "pushloc.v x\npushi.e 3\n" + opk + "\npushloc.v y\n" + op + "\npop.v.v local.x\npushloc.v x\nret.v");
        codes.push_back(xy + "pushloc.v x\npushloc.v y\n" + op + "\npushi.e 255\nand.i.v\npop.v.v local.x\npushloc.v x\nret.v");
        codes.push_back(args + op + "\nret.v");
        codes.push_back(args + op + "\npop.v.v local.z\npushloc.v z\nret.v");
        codes.push_back("push.v arguments.argument0\npop.v.v local.x\npushloc.v x\npush.v arguments.argument1\n" + op + "\nret.v");
        codes.push_back("push.v arguments.argument1\npop.v.v local.y\npush.v arguments.argument0\npushloc.v y\n" + op +
                        "\npop.v.v local.z\npushloc.v z\nret.v");
        codes.push_back(members + op + "\npop.v.v self.a\npush.v self.a\nret.v");
    }
    for (const char* c : {"lt", "le", "eq", "ne", "ge", "gt"}) {
        const std::string set = std::string("set.v.v ") + c;
        codes.push_back(xy + "pushloc.v x\npushloc.v y\n" + set + ret1);
        codes.push_back(xy + "pushloc.v x\npushloc.v y\n" + set + "\nconv.b.v\nret.v");
        codes.push_back(args + set + ret1);
        codes.push_back("push.v arguments.argument0\npop.v.v local.x\npushloc.v x\npush.v arguments.argument1\n" + set + ret1);
        codes.push_back(members + set + ret1);
    }
    // x += 1 four times in a counted loop; a loop counting up while below y (at most six turns).
    codes.push_back(xy + "pushi.e 0\npop.v.i local.n\ntop:\npushloc.v x\npushi.e 1\nadd.i.v\npop.v.v local.x\npushloc.v n\n"
                         "pushi.e 1\nadd.i.v\npop.v.v local.n\npushloc.v n\npushi.e 4\nset.i.v lt\nbt top\npushloc.v x\nret.v");
    codes.push_back(xy + "pushi.e 0\npop.v.i local.n\ntop:\npushloc.v n\npushi.e 1\nadd.i.v\npop.v.v local.n\npushloc.v n\n"
                         "pushloc.v y\nset.v.v lt\nbf out\npushloc.v n\npushi.e 6\nset.i.v lt\nbt top\nout:\npushloc.v n\nret.v");
    // A switch over x: int32, text and real cases.
    codes.push_back(xy + "pushloc.v x\ndup.v 0\npushi.e 7\nset.i.v eq\nbt A\ndup.v 0\npush.s \"3\"\nset.s.v eq\nbt B\ndup.v 0\n"
                         "push.d 2.5\nset.d.v eq\nbt C\npopz.v\npushi.e 0\nconv.i.v\nret.v\nA:\npopz.v\npushi.e 1\nconv.i.v\nret.v\n"
                         "B:\npopz.v\npushi.e 2\nconv.i.v\nret.v\nC:\npopz.v\npushi.e 3\nconv.i.v\nret.v");
    const VMLoopMode modes[] = {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused,
                                VMLoopMode::SwitchUnfused};
    std::vector<std::vector<std::string>> outcomes(std::size(modes));
    for (size_t m = 0; m < std::size(modes); ++m) {
        VMTest_SetLoopMode(modes[m]);
        for (const std::string& code : codes) {
            VMScript& s = Script("pairs", code);
            for (const Kinded& a : values)
                for (const Kinded& b : values) outcomes[m].push_back(Outcome(s, self, a.v, b.v));
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    size_t at = 0;
    for (const std::string& code : codes)
        for (const Kinded& a : values)
            for (const Kinded& b : values) {
                EXPECT_EQ(outcomes[0][at].find("[string count"), std::string::npos)
                    << code << "\nover " << a.name << ", " << b.name << ": " << outcomes[0][at];
                for (size_t m = 1; m < std::size(modes); ++m)
                    EXPECT_EQ(outcomes[m][at], outcomes[0][at])
                        << code << "\nover " << a.name << ", " << b.name << " (" << VMTest_LoopModeName(modes[m]) << ")";
                ++at;
            }
}

} // namespace
