/*
 * Builds and runs the small byte-code programs the interpreter tests are made of. SetUp registers
 * the test built-ins and makes the fixture's scope the interpreter's; Script then assembles text,
 * patches variable and function ids into the bytes and files the result under a number in that
 * scope. Run and RunError execute such a script and turn a script exception into a C++ exception
 * or a plain message. The scope and the string table point into the fixture, so TearDown detaches
 * both before the fixture goes away.
 */
#include "VMTestSupport.h"
#include "runner/value/ValueConvert.h"
#include <stdexcept>

namespace {

void Bi_Sum(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    double s = 0;
    for (int32_t i = 0; i < argc; ++i) s += RValue_ToReal(&args[i]);
    RValue_SetReal(&result, s);
}
void Bi_Throw(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    VM_Error("thrown from a built-in: %s", argc > 0 ? RValue_StringOrEmpty(&args[0]) : "");
}
// try_hook(catchOffset, finallyOffset): a try record at the stack position after the call.
void Bi_TryHook(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Each argument takes 16 bytes and args[0] lies lowest, so this is the address just past the
    // arguments: args + 32 for try_hook/2. Without a second argument the finally offset is -1, the
    // value the tests pass for none.
    VM_PushTry(g_pCurrentExec, reinterpret_cast<uint8_t*>(args) + 16 * argc, RValue_ToInt32(&args[0]),
               argc > 1 ? RValue_ToInt32(&args[1]) : -1);
}
void Bi_TryEnd(RValue&, CInstance*, CInstance*, int32_t, RValue*) { VM_PopTry(g_pCurrentExec); }
// run_script(n, arg): runs script number n as a nested run.
CTestScope* g_testScope = nullptr;
void Bi_RunScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    VMCodeDesc* d = g_testScope->GetScript(RValue_ToInt32(&args[0]));
    // The script number is dropped from the arguments, so args[1] becomes the nested script's
    // argument0; run_script/1 passes none.
    VM_ExecuteCode(d, reinterpret_cast<KZObjectBase*>(self), reinterpret_cast<KZObjectBase*>(other), &result, nullptr,
                   argc - 1, args + 1);
}
// Outlives each fixture, as the built-in registry does, so the built-ins are not added again for
// every test.
bool g_registered = false;

} // namespace

void VMTest_SetLoopMode(VMLoopMode mode)
{
    // All three settings are written on every call, so nothing lingers from the mode before. Debug
    // also selects goto dispatch without fusion.
    VM_SetDispatch(mode == VMLoopMode::Switch || mode == VMLoopMode::SwitchUnfused ? VMDispatch::Switch : VMDispatch::Goto);
    VM_SetFusion(mode == VMLoopMode::Goto || mode == VMLoopMode::Switch);
    g_VMDebuggerConnected = mode == VMLoopMode::Debug;
}

const char* VMTest_LoopModeName(VMLoopMode mode)
{
    switch (mode) {
    case VMLoopMode::Goto: return "goto";
    case VMLoopMode::Switch: return "switch";
    case VMLoopMode::GotoUnfused: return "goto without fusion";
    case VMLoopMode::SwitchUnfused: return "switch without fusion";
    case VMLoopMode::Debug: return "debug loop";
    }
    return "?";
}

RValue VMTest_Real(double d)
{
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

RValue VMTest_Object(KZObjectBase* o)
{
    // The value does not root the object; a test that collects must keep it reachable itself.
    RValue v;
    v.kind = VALUE_OBJECT;
    v.obj = o;
    return v;
}

void VMTest_SetMember(KZObjectBase* o, const char* name, const RValue& v)
{
    RValue* box = o->GetOrAddVarRef(Variable_GetOrAddSlot(name));
    // Lets go of the member's old value before the box is overwritten.
    RValue_Free(box);
    RValue_InitCopy(box, &v);
}

std::string VMTest_ExceptionMessage(const RValue& v)
{
    if (v.Kind() != VALUE_OBJECT || !v.obj) return "<not an exception>";
    RValue* m = KZObjectBase_FindVarByName(v.obj, "message");
    return m ? RValue_StringOrEmpty(m) : "<no message>";
}

void VMTest::SetUp()
{
    GCTest::SetUp();
    previousRaise = VM_InstallErrorRaise();
    // (Again after a test that ran a whole game: its shutdown frees the built-in registry.)
    if (!g_registered || BuiltinIndex("test_sum") < 0) {
        Code_Function_Add("test_sum", Bi_Sum, -1, false);
        Code_Function_Add("test_throw", Bi_Throw, -1, false);
        Code_Function_Add("try_hook", Bi_TryHook, -1, false);
        Code_Function_Add("try_end", Bi_TryEnd, 0, false);
        Code_Function_Add("run_script", Bi_RunScript, -1, false);
        g_registered = true;
    }
    g_testScope = &scope;
    VM_SetScope(&scope);
    // These flags are global, so an earlier test that ended in an error could leave them set.
    g_VMUnwinding = false;
    g_VMErrorFlag = false;
}

void VMTest::TearDown()
{
    // A failed ASSERT can leave a test in the middle of its mode loop.
    VMTest_SetLoopMode(VMLoopMode::Goto);
    codes.clear();
    VM_SetScope(nullptr);
    VM_SetStringTable(nullptr, 0);
    VM_SetErrorHandler(previousRaise);
    GCTest::TearDown();
}

VMScript& VMTest::Script(const std::string& name, const std::string& text)
{
    kztools::CStringPool pool;
    // The table set below replaces the whole string table, so it must also hold the strings of
    // scripts assembled earlier.
    for (auto& s : strings) pool.Intern(s);
    kztools::SAsmOptions opt;
    kztools::SAsmOutput out;
    std::string err;
    if (!kztools::Asm_Assemble(text, pool, opt, out, err)) throw std::runtime_error("assembly: " + err);
    strings = pool.All();
    stringPtrs.clear();
    for (auto& s : strings) stringPtrs.push_back(s.c_str());
    VM_SetStringTable(stringPtrs.data(), int32_t(stringPtrs.size())); // (values keep their records)

    // A deque does not move its elements when it grows, so the references returned and the desc
    // pointers held by the scope stay valid.
    codes.emplace_back();
    VMScript& s = codes.back();
    // The name gets its number before function uses are resolved, which lets a script call itself.
    if (!scope.scriptNumbers.count(name)) {
        scope.scriptNumbers[name] = int32_t(scope.scripts.size());
        scope.scripts.push_back(&s.desc);
    }
    s.name = name;
    s.bytes = out.code.bytes;
    // Variable ids through the name registry, locals too, as the data file's loader numbers them:
    // a local's id is the game-wide id of its name (large and sparse), not a count of locals.
    std::map<std::string, int32_t> locals;
    for (auto& u : out.code.varUses) {
        int32_t id;
        if (u.cls == kztools::EVarClass::Local) {
            auto it = locals.find(u.name);
            if (it == locals.end()) it = locals.emplace(u.name, Variable_GetOrAddSlot(u.name.c_str())).first;
            id = it->second;
        } else if (u.name == "argument") {
            id = 1; // the built-in variable table of the test scope: argument, argument0...
        } else if (u.name.rfind("argument", 0) == 0 && u.name.size() > 8 && isdigit(u.name[8])) {
            // argument2 becomes id 4, matching a scope whose firstGlobal is 0.
            id = 2 + atoi(u.name.c_str() + 8);
        } else {
            id = Variable_GetOrAddSlot(u.name.c_str());
        }
        uint32_t w;
        memcpy(&w, &s.bytes[u.pos + 4], 4);
        // Only the low 27 bits take the id; the upper five keep what the assembler put there. With
        // id 4, 0xA0000000 becomes 0xA0000004.
        w = (w & ~0x07FFFFFFu) | uint32_t(id);
        memcpy(&s.bytes[u.pos + 4], &w, 4);
    }
    for (auto& u : out.code.funcUses) {
        // Assembly names are identifiers: internal_X stands for the internal built-in "@@X@@".
        std::string fname = u.name.rfind("internal_", 0) == 0 ? "@@" + u.name.substr(9) + "@@" : u.name;
        int32_t idx = BuiltinIndex(fname.c_str());
        if (idx < 0) {
            auto it = scope.scriptNumbers.find(u.name);
            if (it == scope.scriptNumbers.end()) throw std::runtime_error("unknown function " + u.name);
            // Built-ins are looked up first, so one hides a script of the same name. Script number
            // 3 is encoded as 100003.
            idx = 100000 + it->second;
        }
        memcpy(&s.bytes[u.pos + 4], &idx, 4);
    }
    s.buffer = std::make_unique<VMBuffer>();
    // Points into s.bytes, which must not be resized from here on.
    s.buffer->code = s.bytes.data();
    s.buffer->size = int32_t(s.bytes.size());
    // A script may declare more locals than it names: one declared and none named gives 1.
    s.buffer->localsCount = std::max<int32_t>(out.code.locals, int32_t(locals.size()));
    s.buffer->argsCount = out.code.args;
    s.buffer->flags = out.code.flags;
    s.buffer->entryOffset = int32_t(out.code.entryOffset);
    s.desc.name = s.name.c_str();
    s.desc.buffer = s.buffer.get();
    // A script replaced under its number: call sites must look it up again.
    VM_InvalidateCallTargets();
    auto it = scope.scriptNumbers.find(name);
    if (it == scope.scriptNumbers.end()) {
        scope.scriptNumbers[name] = int32_t(scope.scripts.size());
        scope.scripts.push_back(&s.desc);
    } else {
        // The number stays the same, so callers linked earlier reach the new code; the old record
        // remains in codes.
        scope.scripts[size_t(it->second)] = &s.desc;
    }
    return s;
}

// Self is passed as other too. The arguments are the function's own copies, so a script storing
// into them leaves the caller's values alone. Native exceptions pass through unchanged.
RValue VMTest::Run(VMScript& s, KZObjectBase* self, std::vector<RValue> args)
{
    RValue result;
    try {
        VM_ExecuteCode(&s.desc, self, self, &result, nullptr, int32_t(args.size()), args.data());
    } catch (KZVXLException& e) {
        throw std::runtime_error("script exception: " + VMTest_ExceptionMessage(e.value));
    }
    return result;
}

// Passes no arguments, so declared ones read as undefined.
std::string VMTest::RunError(VMScript& s, KZObjectBase* self)
{
    try {
        RValue result;
        VM_ExecuteCode(&s.desc, self, self, &result, nullptr, 0, nullptr);
    } catch (KZVXLException& e) {
        return VMTest_ExceptionMessage(e.value);
    }
    return "";
}

int32_t VMTest::MarkerOffset(const VMScript& s, int16_t marker)
{
    // Looks at every word, operands included, so the marker should be a value that occurs nowhere
    // else, such as 30001. A marker at offset 40 gives 44; callers wanting the marker itself
    // subtract 4.
    for (size_t o = 0; o + 4 <= s.bytes.size(); o += 4) {
        uint32_t w;
        memcpy(&w, &s.bytes[o], 4);
        if ((w >> 24) == 0x84 && int16_t(w & 0xFFFF) == marker) return int32_t(o) + 4;
    }
    return -1;
}
