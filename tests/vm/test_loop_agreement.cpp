// Every loop mode gives what the debug loop gives (every instruction through its handler) over
// small generated programs: operands of every item type and value kind (locals, arguments,
// constants, converted items) meeting each arithmetic, logic and comparison instruction, with their
// results returned, stored and read back, or compared and branched on. The fast loops recognise
// many of these shapes as fused steps; a fused step that gives another result, kind or error than
// the handlers is caught here.
#include "VMTestSupport.h"
#include "runner/value/ValueConvert.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::string error; // the script error's message ("" when the run ended normally)
    uint32_t kind = 0;
    uint64_t bits = 0;
    std::string text;
    bool operator==(const Outcome& o) const
    {
        return error == o.error && kind == o.kind && bits == o.bits && text == o.text;
    }
};

std::string Describe(const Outcome& o)
{
    std::ostringstream s;
    if (!o.error.empty()) s << "error \"" << o.error << "\"";
    else {
        s << "kind " << o.kind << " bits " << std::hex << o.bits;
        if (!o.text.empty()) s << " text \"" << o.text << "\"";
    }
    return s.str();
}

std::string DescribeArgs(const std::vector<RValue>& args)
{
    std::ostringstream s;
    for (const RValue& a : args) {
        s << " [kind " << a.Kind() << " ";
        if (a.Kind() == VALUE_STRING) s << '"' << RValue_StringOrEmpty(&a) << '"';
        else if (a.Kind() == VALUE_INT32) s << a.v32;
        else if (a.Kind() == VALUE_INT64) s << a.v64;
        else s << a.val;
        s << "]";
    }
    return s.str();
}

class VMLoopAgreement : public VMTest {
protected:
    Outcome RunOn(VMScript& s, KZObjectBase* self) { return RunWith(s, {}, self); }
    Outcome RunWith(VMScript& s, const std::vector<RValue>& args, KZObjectBase* self = nullptr)
    {
        Outcome o;
        RValue result;
        try {
            VM_ExecuteCode(&s.desc, self, self, &result, nullptr, int32_t(args.size()),
                           const_cast<RValue*>(args.data()));
        } catch (KZVXLException& e) {
            o.error = VMTest_ExceptionMessage(e.value);
            return o;
        }
        o.kind = result.Kind();
        if (o.kind == VALUE_STRING) o.text = RValue_StringOrEmpty(&result);
        else if (o.kind == VALUE_REAL || o.kind == VALUE_BOOL) {
            double d = result.val;
            if (std::isnan(d)) d = NAN; // NaN payloads are not compared
            memcpy(&o.bits, &d, 8);
        } else if (o.kind == VALUE_INT32) o.bits = uint32_t(result.v32);
        else if (o.kind == VALUE_INT64) o.bits = uint64_t(result.v64);
        RValue_Free(&result);
        return o;
    }
};

// One operand: the lines that push it and its item type letter.
struct Operand {
    std::string code;
    char type;
};

const char* kDoubles[] = {"0", "1", "-1", "2", "7.5", "-7.5", "2.5", "0.4", "0.00000000001", "3000000000", "-9.3e18",
                          "1e300", "0.5", "31", "64", "-0.0"};
const char* kInts[] = {"0", "1", "-1", "2", "3", "7", "-7", "31", "32", "33", "63", "64", "2147483647", "-2147483648", "100000"};
const char* kShorts[] = {"0", "1", "-1", "2", "3", "4", "7", "-7", "8", "16", "31", "63", "64", "255", "-32768", "32767"};
const char* kLongs[] = {"0", "1", "-1", "3", "-9223372036854775808", "9223372036854775807", "1099511627776", "-5", "64"};
const char* kTexts[] = {"", "4", "x", "2.7", "-3", "true", "ab", "1e3"};

template <size_t N>
const char* Pick(std::mt19937& rng, const char* (&list)[N])
{
    return list[rng() % N];
}

Operand Constant(std::mt19937& rng)
{
    switch (rng() % 6) {
    case 0: return {std::string("push.d ") + Pick(rng, kDoubles) + "\n", 'd'};
    case 1: return {std::string("push.i ") + Pick(rng, kInts) + "\n", 'i'};
    case 2: return {std::string("pushi.e ") + Pick(rng, kShorts) + "\n", 'i'};
    case 3: return {std::string("push.l ") + Pick(rng, kLongs) + "\n", 'l'};
    case 4: return {std::string("push.b ") + (rng() % 2 ? "true" : "false") + "\n", 'b'};
    default: return {std::string("push.s \"") + Pick(rng, kTexts) + "\"\n", 's'};
    }
}

// Operands as a compiler emits them: a local, an argument, a constant, or a constant made a value.
Operand MakeOperand(std::mt19937& rng, const std::vector<std::string>& locals, int args)
{
    switch (rng() % 5) {
    case 0:
    case 1: return {"pushloc.v " + locals[rng() % locals.size()] + "\n", 'v'};
    case 2: return {"push.v arguments.argument" + std::to_string(rng() % args) + "\n", 'v'};
    case 3: {
        Operand c = Constant(rng);
        return {c.code + "conv." + std::string(1, c.type) + ".v\n", 'v'};
    }
    default: return Constant(rng);
    }
}

const char* kBinary[] = {"add", "sub", "mul", "div", "rem", "mod", "and", "or", "xor", "shl", "shr"};
const char* kCompare[] = {"lt", "le", "eq", "ne", "ge", "gt"};

// Arguments of every kind the operands meet.
RValue MakeArgument(std::mt19937& rng)
{
    RValue v;
    switch (rng() % 7) {
    case 0: RValue_InitReal(&v, std::strtod(Pick(rng, kDoubles), nullptr)); break;
    case 1: v.kind = VALUE_INT32; v.v32 = int32_t(std::strtoll(Pick(rng, kInts), nullptr, 10)); break;
    case 2: v.kind = VALUE_INT64; v.v64 = std::strtoll(Pick(rng, kLongs), nullptr, 10); break;
    case 3: RValue_SetBool(&v, rng() % 2); break;
    case 4: RValue_InitString(&v, Pick(rng, kTexts)); break;
    case 5: RValue_InitReal(&v, NAN); break;
    default: break; // undefined
    }
    return v;
}

// A program: locals given values, then a statement over operands, then one of the ends.
std::string MakeProgram(std::mt19937& rng)
{
    std::vector<std::string> locals = {"a", "b", "c"};
    std::string code = ".locals 4\n.args 3\n";
    for (const std::string& l : locals) {
        Operand c = MakeOperand(rng, {"a"}, 3);
        if (c.code.find("pushloc") != std::string::npos) c = Constant(rng);
        code += c.code + "pop.v." + std::string(1, c.type) + " local." + l + "\n";
    }
    // At least one value operand, so that the result is a value of its kind.
    Operand left = MakeOperand(rng, locals, 3), right = MakeOperand(rng, locals, 3);
    if (left.type != 'v' && right.type != 'v') {
        Operand& o = rng() % 2 ? left : right;
        o.code = "pushloc.v " + locals[rng() % 3] + "\n";
        o.type = 'v';
    }
    const unsigned shape = rng() % 6;
    if (shape == 0) {
        // unary
        code += left.code + (rng() % 2 ? "neg.v\n" : "not.v\n") + "ret.v\n";
        return code;
    }
    code += left.code + right.code;
    const bool compare = shape == 5;
    if (compare) {
        code += std::string("set.") + right.type + "." + left.type + " " + kCompare[rng() % 6] + "\n";
        if (rng() % 2) code += "conv.b.v\nret.v\n";
        else code += "bt yes\npushi.e 1\nconv.i.v\nret.v\nyes:\npushi.e 2\nconv.i.v\nret.v\n";
        return code;
    }
    code += std::string(kBinary[rng() % 11]) + "." + right.type + "." + left.type + "\n";
    switch (shape) {
    case 1: code += "ret.v\n"; break;
    case 2: code += "pop.v.v local." + locals[rng() % 3] + "\npushloc.v a\npushloc.v b\npushloc.v c\n" +
                    "pop.v.v local.d\npop.v.v local.d\nret.v\n"; break;
    case 3: {
        // a second operation with a constant, its result stored
        Operand k = Constant(rng);
        if (k.type == 'b' || k.type == 's') k = {"pushi.e 3\n", 'i'};
        code += k.code + kBinary[rng() % 11] + "." + k.type + ".v\npop.v.v local.a\npushloc.v a\nret.v\n";
        break;
    }
    default: {
        // compared with a constant and branched on
        Operand k = Constant(rng);
        if (k.type == 's') k = {"pushi.e 0\n", 'i'};
        code += k.code + "set." + k.type + ".v " + kCompare[rng() % 6] + "\nbf no\npushi.e 1\nconv.i.v\nret.v\n" +
                "no:\npushi.e 2\nconv.i.v\nret.v\n";
        break;
    }
    }
    return code;
}

TEST_F(VMLoopAgreement, GeneratedStatementsGiveTheHandlersResults)
{
    std::mt19937 rng(20261221);
    int disagreements = 0;
    for (int n = 0; n < 1000 && disagreements < 12; ++n) {
        const std::string code = MakeProgram(rng);
        std::vector<RValue> args;
        for (int i = 0; i < 3; ++i) args.push_back(MakeArgument(rng));
        VMTest_SetLoopMode(VMLoopMode::Debug);
        const Outcome want = RunWith(Script("gen", code), args);
        for (VMLoopMode mode : kVMLoopModes) {
            if (mode == VMLoopMode::Debug) continue;
            VMTest_SetLoopMode(mode);
            const Outcome got = RunWith(Script("gen", code), args);
            if (!(got == want)) {
                ++disagreements;
                ADD_FAILURE() << VMTest_LoopModeName(mode) << ": " << Describe(got) << ", debug loop: " << Describe(want)
                              << "\narguments:" << DescribeArgs(args) << "\n"
                              << code;
                break;
            }
        }
        for (RValue& a : args) RValue_Free(&a);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Array programs: elements of two local arrays and of self's array written and read at indices
// from constants and from locals of every kind (negative, past the end, NaN, huge, strings),
// arrays copied into another local before a write (the copy on write), and a grid's elements
// written through pushac and popaf and read through pushaf. The reads are summed into the result.
std::string MakeArrayProgram(std::mt19937& rng)
{
    static const char* kOddIndices[] = {"-1", "5", "31999", "32000", "3"};
    static const char* kIndexLocals[] = {"push.d 1.9\nconv.d.v", "push.d -0.5\nconv.d.v", "push.d 3e9\nconv.d.v",
                                         "pushi.e 2\nconv.i.v", "push.l 1\nconv.l.v", "push.s \"1\"\nconv.s.v",
                                         "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v", "push.b true\nconv.b.v",
                                         "push.s \"x\"\nconv.s.v", "pushi.e -3\nconv.i.v", "pushi.e 0\nconv.i.v",
                                         "pushi.e 1\nconv.i.v"};
    const char* arrays[] = {"local.a", "local.b", "self.arr"};
    std::string code = ".locals 6\n";
    code += "pushi.e 0\nconv.i.v\npop.v.v local.s\n";
    code += std::string(kIndexLocals[rng() % 12]) + "\npop.v.v local.i\n";
    code += std::string(kIndexLocals[rng() % 12]) + "\npop.v.v local.j\n";
    // Three elements in each array and a 3 x 3 grid, so that reads have something to find.
    for (const char* a : arrays)
        for (int e = 0; e < 3; ++e)
            code += "push.i " + std::to_string(e) + "\npushi.e " + std::to_string(e + 1) + "\nconv.i.v\npop.i.v " + a + "[]\n";
    code += "push.i 0\npushi.e 0\nconv.i.v\npop.i.v local.g[]\n";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            code += "pushi.e " + std::to_string(10 * r + c) + "\nconv.i.v\npushloc.v g\npush.i " + std::to_string(r) +
                    "\npushac\npush.i " + std::to_string(c) + "\npopaf\n";
    auto index = [&]() -> std::string {
        const unsigned k = rng() % 10;
        if (k < 5) return "push.i " + std::to_string(int(rng() % 3)) + "\n";
        if (k < 6) return std::string("push.i ") + kOddIndices[rng() % 5] + "\n";
        if (k < 8) return "pushloc.v i\nconv.v.i\n";
        return "pushloc.v j\nconv.v.i\n";
    };
    auto value = [&]() -> std::string {
        switch (rng() % 4) {
        case 0: return "pushi.e " + std::to_string(int(rng() % 9)) + "\nconv.i.v\n";
        case 1: return "pushloc.v s\n";
        case 2: return "push.d 0.5\nconv.d.v\n";
        default: return "push.s \"t\"\nconv.s.v\n";
        }
    };
    const int statements = 2 + int(rng() % 6);
    for (int k = 0; k < statements; ++k) {
        const std::string a = arrays[rng() % 3];
        switch (rng() % 7) {
        case 0: code += index() + value() + "pop.i.v " + a + "[]\n"; break;
        case 1: code += value() + index() + "pop.v.v " + a + "[]\n"; break;
        case 2:
        case 3: code += "pushloc.v s\n" + index() + "push.v " + a + "[]\nadd.v.v\npop.v.v local.s\n"; break;
        case 4: code += std::string("push.v ") + arrays[rng() % 3] + "\npop.v.v " + (rng() % 2 ? "local.a" : "local.b") + "\n"; break;
        case 5: code += value() + "pushloc.v g\n" + index() + "pushac\n" + index() + "popaf\n"; break;
        default:
            code += "pushloc.v s\npushloc.v g\n" + index() + "pushaf\n" + index() + "pushaf\nadd.v.v\npop.v.v local.s\n";
            break;
        }
    }
    // The result: the sum, then every element the program started with, so that a lost or
    // misplaced write shows.
    code += "pushloc.v s\nconv.v.s\nconv.s.v\n";
    for (const char* a : arrays)
        for (int e = 0; e < 3; ++e)
            code += "push.s \",\"\nconv.s.v\nadd.v.v\npush.i " + std::to_string(e) + "\npush.v " + std::string(a) +
                    "[]\nconv.v.s\nconv.s.v\nadd.v.v\n";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            code += "push.s \",\"\nconv.s.v\nadd.v.v\npushloc.v g\npush.i " + std::to_string(r) + "\npushaf\npush.i " +
                    std::to_string(c) + "\npushaf\nconv.v.s\nconv.s.v\nadd.v.v\n";
    code += "ret.v\n";
    return code;
}

TEST_F(VMLoopAgreement, GeneratedArrayProgramsGiveTheHandlersResults)
{
    std::mt19937 rng(7);
    int disagreements = 0;
    for (int n = 0; n < 500 && disagreements < 12; ++n) {
        const std::string code = MakeArrayProgram(rng);
        VMTest_SetLoopMode(VMLoopMode::Debug);
        KZObjectBase* self = NewStruct();
        const Outcome want = RunOn(Script("arr", code), self);
        for (VMLoopMode mode : kVMLoopModes) {
            if (mode == VMLoopMode::Debug) continue;
            VMTest_SetLoopMode(mode);
            KZObjectBase* other = NewStruct();
            const Outcome got = RunOn(Script("arr", code), other);
            if (!(got == want)) {
                ++disagreements;
                ADD_FAILURE() << VMTest_LoopModeName(mode) << ": " << Describe(got) << ", debug loop: " << Describe(want) << "\n"
                              << code;
                break;
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Loops as a compiler lays them out: a counter started at a number of any kind (int32, real,
// int64, a numeric string, NaN), stepped up or down by a constant or a local, tested against a
// constant or a local bound at the top or at the bottom with each comparison, over a body that
// accumulates. The fast loops take many of these as fused turns; they must end at the same turn
// with the same values and count the same taken branches. A branch limit ends the loops that never
// meet their bound, at the same branch in every mode.
std::string MakeLoopProgram(std::mt19937& rng)
{
    static const char* kStarts[] = {"pushi.e 0\npop.v.i", "push.d 0.5\npop.v.d", "push.l 2\npop.v.l",
                                    "push.s \"1\"\nconv.s.v\npop.v.v", "push.d 0\npush.d 0\ndiv.d.d\npop.v.d",
                                    "pushi.e 9\npop.v.i", "push.d -2.5\npop.v.d", "push.i 2147483645\npop.v.i"};
    static const char* kSteps[] = {"pushi.e 1\nadd.i.v", "push.e 1\nadd.i.v", "pushi.e 1\nsub.i.v", "push.d 0.5\nadd.d.v",
                                   "pushi.e 2\nadd.i.v", "pushloc.v k\nadd.v.v", "pushloc.v k\nsub.v.v", "pushi.e 3\nsub.i.v"};
    static const char* kBounds[] = {"pushi.e 5\n", "push.d 4.5\n", "pushloc.v n\n", "push.i 7\n", "push.l 6\n"};
    static const char kBoundTypes[] = {'i', 'd', 'v', 'i', 'l'};
    static const char* kCompares[] = {"lt", "le", "gt", "ge", "ne", "eq"};
    static const char* kBodies[] = {
        "pushloc.v s\npushloc.v i\nadd.v.v\npop.v.v local.s\n",
        "pushloc.v s\npushi.e 3\nmul.i.v\npushi.e 1\nadd.i.v\npop.v.v local.s\n",
        "pushloc.v s\npush.e 1\nadd.i.v\npop.v.v local.s\n",
        "pushloc.v i\npushi.e 7\nmod.i.v\npushloc.v s\nadd.v.v\npop.v.v local.s\n",
        "pushloc.v s\npushloc.v i\nmul.v.v\npushi.e 1000\nmod.i.v\npop.v.v local.s\n",
        "pushloc.v i\npushi.e 2\nmod.i.v\npushi.e 0\nset.i.v eq\nbf odd\npushloc.v s\npushi.e 1\nadd.i.v\npop.v.v local.s\nodd:\n",
    };
    std::string code = ".locals 6\n";
    code += std::string(kStarts[rng() % 8]) + " local.i\n";
    code += std::string(rng() % 2 ? "pushi.e 6\npop.v.i" : "push.d 5.5\npop.v.d") + " local.n\n";
    code += std::string(rng() % 2 ? "pushi.e 1\npop.v.i" : "push.d -1\npop.v.d") + " local.k\n";
    code += "pushi.e 0\npop.v.i local.s\n";
    const unsigned b = rng() % 5;
    const std::string test = std::string("pushloc.v i\n") + kBounds[b] + "set." + kBoundTypes[b] + ".v " + kCompares[rng() % 6] + "\n";
    const std::string body = kBodies[rng() % 6];
    const std::string step = std::string("pushloc.v i\n") + kSteps[rng() % 8] + "\npop.v.v local.i\n";
    if (rng() % 2) code += "top:\n" + test + "bf done\n" + body + step + "b top\ndone:\n";
    else code += "top:\n" + body + step + test + "bt top\n";
    code += "pushloc.v s\nconv.v.s\nconv.s.v\npush.s \"/\"\nconv.s.v\nadd.v.v\npushloc.v i\nconv.v.s\nconv.s.v\nadd.v.v\nret.v\n";
    return code;
}

TEST_F(VMLoopAgreement, GeneratedLoopsEndAtTheSameTurn)
{
    std::mt19937 rng(11);
    int disagreements = 0;
    for (int n = 0; n < 1500 && disagreements < 12; ++n) {
        const std::string code = MakeLoopProgram(rng);
        // A loop that ends within the budget runs again without one (a limit keeps every turn on
        // the general path); one that does not is compared under the limit.
        VMTest_SetLoopMode(VMLoopMode::Debug);
        VM_SetBranchLimit(300);
        const bool ends = RunOn(Script("loop", code), nullptr).error.find("Execution limit") == std::string::npos;
        const uint64_t limit = ends ? 0 : 300;
        VM_SetBranchLimit(limit);
        uint32_t before = VM_BranchCount();
        const Outcome want = RunOn(Script("loop", code), nullptr);
        const uint32_t wantBranches = VM_BranchCount() - before;
        for (VMLoopMode mode : kVMLoopModes) {
            if (mode == VMLoopMode::Debug) continue;
            VMTest_SetLoopMode(mode);
            VM_SetBranchLimit(limit); // a budget for each run
            before = VM_BranchCount();
            const Outcome got = RunOn(Script("loop", code), nullptr);
            const uint32_t branches = VM_BranchCount() - before;
            if (!(got == want) || branches != wantBranches) {
                ++disagreements;
                ADD_FAILURE() << VMTest_LoopModeName(mode) << ": " << Describe(got) << " after " << branches
                              << " branches, debug loop: " << Describe(want) << " after " << wantBranches << "\n"
                              << code;
                break;
            }
        }
    }
    VM_SetBranchLimit(0);
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// With-statements inside counted loops: over a struct value, over an object's instances (one,
// two, three or five), left early by a break (the popenv exit) or by a return from the body, and
// nested; the bodies count and accumulate self's and other's members. Every loop mode must give
// the debug loop's result and leave self as it was.
std::string MakeWithProgram(std::mt19937& rng)
{
    static const char* kTargets[] = {"push.i 7\n", "push.i 8\n", "push.i 9\n", "push.i 10\n",
                                     "push.v arguments.argument0\npushi.e -9\n", "pushi.e -1\n", "pushi.e -4\n"};
    static const char* kBodies[] = {
        "pushloc.v s\npush.v self.tag\nadd.v.v\npop.v.v local.s\n",
        "pushloc.v s\npush.v other.tag\nadd.v.v\npop.v.v local.s\n",
        "push.v self.n\npushi.e 1\nadd.i.v\npop.v.v self.n\npushloc.v s\npush.v self.n\nconv.v.s\nconv.s.v\nadd.v.v\n"
        "pop.v.v local.s\n",
    };
    std::string code = ".locals 4\n.args 1\npush.s \"\"\npop.v.s local.s\npushi.e 0\npop.v.i local.i\n";
    const std::string limit = std::to_string(1 + int(rng() % 4));
    const std::string stop = std::to_string(int(rng() % 4));
    const unsigned exit = rng() % 3; // 0 none, 1 break out of the with, 2 return from the body
    const bool nested = rng() % 3 == 0;
    code += "top:\npushloc.v i\npushi.e " + limit + "\nset.i.v lt\nbf done\n";
    code += std::string(kTargets[rng() % 7]) + "pushenv w_end\nw_body:\n";
    code += kBodies[rng() % 3];
    if (nested) code += std::string(kTargets[rng() % 7]) + "pushenv n_end\nn_body:\n" + kBodies[rng() % 3] + "n_end:\npopenv n_body\n";
    if (exit) {
        code += "pushloc.v i\npushi.e " + stop + "\nset.i.v eq\nbf go_on\n";
        if (exit == 1) code += "popenv exit\nb next\n";
        else code += "popenv exit\npushloc.v s\npush.s \"!\"\nconv.s.v\nadd.v.v\nret.v\n";
        code += "go_on:\n";
    }
    code += "w_end:\npopenv w_body\n";
    code += "next:\npushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\nb top\n";
    code += "done:\npushloc.v s\npush.s \"/\"\nconv.s.v\nadd.v.v\npush.v self.tag\nadd.v.v\nret.v\n";
    return code;
}

TEST_F(VMLoopAgreement, GeneratedWithStatementsInLoops)
{
    std::mt19937 rng(5);
    auto tagged = [&](const char* tag) {
        KZObjectBase* o = NewStruct();
        VMTest_SetMember(o, "tag", [&] { RValue v; RValue_InitString(&v, tag); return v; }());
        VMTest_SetMember(o, "n", VMTest_Real(0));
        GC_AddPermanentRoot(o);
        return o;
    };
    std::vector<KZObjectBase*> all;
    KZObjectBase* me = all.emplace_back(tagged("me"));
    KZObjectBase* st = all.emplace_back(tagged("st"));
    const int counts[] = {1, 2, 3, 5};
    const char* names = "abcdefghijk";
    for (int o = 0, next = 0; o < 4; ++o)
        for (int k = 0; k < counts[o]; ++k) scope.objects[7 + o].push_back(all.emplace_back(tagged(std::string(1, names[next++]).c_str())));
    // Each run starts from the same members.
    auto run = [&](const std::string& code) {
        for (KZObjectBase* o : all) VMTest_SetMember(o, "n", VMTest_Real(0));
        return RunWith(Script("with", code), {VMTest_Object(st)}, me);
    };
    int disagreements = 0;
    for (int n = 0; n < 800 && disagreements < 12; ++n) {
        const std::string code = MakeWithProgram(rng);
        VMTest_SetLoopMode(VMLoopMode::Debug);
        const Outcome want = run(code);
        for (VMLoopMode mode : kVMLoopModes) {
            if (mode == VMLoopMode::Debug) continue;
            VMTest_SetLoopMode(mode);
            const Outcome got = run(code);
            if (!(got == want)) {
                ++disagreements;
                ADD_FAILURE() << VMTest_LoopModeName(mode) << ": " << Describe(got) << ", debug loop: " << Describe(want) << "\n"
                              << code;
                break;
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

} // namespace
