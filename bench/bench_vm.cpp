// The interpreter beside Lua 5.4 on the same small programs, execution only: recursive fib(27), a
// 10^7-iteration counter loop, 10^5 string appends, a 10^6-element array fill and sum, and 10^6
// struct field increments. Each benchmark reports ours_s, lua54_s and ratio_vs_lua; Lua runs in
// this process (the static library), turn about with our runs.
#include "runner/code/Code_Function.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"
#include "tools/datawin/Assembler.h"
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One assembled program. buffer.code points into bytes and desc.buffer points at buffer, so a Prog
// must stay at one address once Build has filled it.
struct Prog {
    std::vector<uint8_t> bytes;
    VMBuffer buffer;
    VMCodeDesc desc;
};

// Held by pointer, so growing the vector never moves a Prog whose desc is already in use. The
// index is the number that GetScript takes.
std::vector<std::unique_ptr<Prog>> g_progs;

// Counts only the time this thread spends on a processor, in seconds: 2 s and 500,000,000 ns give
// 2.5.
double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
// Program name to its index in g_progs. An entry is never removed, so building a name again reuses
// its slot and its number.
std::map<std::string, int32_t> g_numbers;

// Struct-only scope with the test numbering of the argument variables.
class BenchScope : public IVMScope {
public:
    // Finds the slot of a variable in a struct. A missing variable is added only with create;
    // otherwise the answer is null, as it is for a null object or a negative id.
    static RValue* Box(KZObjectBase* h, int32_t var, bool create)
    {
        if (!h || var < 0) return nullptr;
        return create ? h->GetOrAddVarRef(var) : h->FindMapVar(var);
    }
    bool ResolveAndGet(int32_t, int32_t, int32_t, RValue*, bool, bool) override { return false; }
    bool SetById(int32_t, int32_t, int32_t, const RValue*) override { return false; }
    bool GetDirect(KZObjectBase* h, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        RValue* b = Box(h, var, forWrite);
        if (!b) return true;
        // Whole reads of a plain number skip the array code, which keeps the hot loops short.
        // Element reads, writes and other kinds take the general path below.
        if (index == kArrayWholeValue && !forWrite && b->Kind() == VALUE_REAL) {
            *out = *b;
            return true;
        }
        return Array_GetElement(out, b, h, index, forWrite, grow);
    }
    bool SetDirect(KZObjectBase* h, int32_t var, int32_t index, const RValue* value) override
    {
        RValue* b = Box(h, var, true);
        // The short path overwrites the slot in place, so it needs both a number coming in and a
        // number or nothing in the slot. Any other old value goes through Array_SetElement instead
        // of being overwritten raw.
        if (index == kArrayWholeValue && value->Kind() == VALUE_REAL && (b->Kind() == VALUE_REAL || b->Kind() == VALUE_UNSET)) {
            b->val = value->val;
            b->kind = VALUE_REAL;
            return true;
        }
        Array_SetElement(b, value, h, index);
        return true;
    }
    RValue* PlainSlot(KZObjectBase* h, int32_t var) override { return Box(h, var, false); }
    KZObjectBase* GlobalObject() override { return GC_GetGlobalObject(); }
    bool IsGlobalId(int32_t) override { return false; }
    int32_t BuiltinFirstGlobal() override { return 0; }
    int32_t BuiltinCount() override { return 0; }
    bool BuiltinGet(int32_t, KZObjectBase*, int32_t, RValue*) override { return false; }
    bool BuiltinSet(int32_t, KZObjectBase*, int32_t, const RValue*, bool* r) override { *r = true; return false; }
    const char* BuiltinName(int32_t) override { return ""; }
    KZObjectBase* Instance_ResolveTarget(KZObjectBase*, KZObjectBase*, int32_t) override { return nullptr; }
    int32_t CollectWithTargets(int32_t, KZObjectBase**, int32_t, int32_t* t) override { *t = 0; return 0; }
    // Numbers outside g_progs give null instead of indexing past its end.
    VMCodeDesc* GetScript(int32_t n) override { return n >= 0 && n < int32_t(g_progs.size()) ? &g_progs[size_t(n)]->desc : nullptr; }
    bool CallExtension(int32_t, KZObjectBase*, KZObjectBase*, int32_t, RValue*, RValue*) override { return false; }
    const char* TargetName(int32_t) override { return ""; }
    const char* VariableName(int32_t) override { return ""; }
};

// Each benchmark calls this first, but only the first call does the work: the name tables,
// collector and global object are shared by the whole process. The global struct is allocated
// after GC_Init and then handed over as a root.
void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    VM_InstallErrorRaise();
    // Static because the VM is given its address and goes on using it after Setup returns.
    static BenchScope scope;
    VM_SetScope(&scope);
}

// Assembles the text, then links it by hand: the operands of variables and calls are overwritten
// with the ids used in this process. A text that does not assemble ends the process.
VMCodeDesc* Build(const std::string& name, const std::string& text)
{
    kztools::CStringPool pool;
    kztools::SAsmOptions opt;
    kztools::SAsmOutput out;
    std::string err;
    // The slot is taken before the calls are linked, so a recursive program such as fib finds its
    // own number below.
    if (!g_numbers.count(name)) {
        g_numbers[name] = int32_t(g_progs.size());
        g_progs.push_back(std::make_unique<Prog>());
    }
    Prog& p = *g_progs[size_t(g_numbers[name])];
    if (!kztools::Asm_Assemble(text, pool, opt, out, err)) {
        fprintf(stderr, "%s\n", err.c_str());
        abort();
    }
    // The table handed to the VM is made of raw pointers, so the strings behind it must outlive
    // this call. All strings are in place before the first c_str() is taken, since a later move
    // could invalidate it. Each Build replaces the whole table, so a program that uses strings
    // must run before the next one is built.
    static std::vector<std::string> strings;
    static std::vector<const char*> ptrs;
    strings = pool.All();
    ptrs.clear();
    for (auto& s : strings) ptrs.push_back(s.c_str());
    VM_SetStringTable(ptrs.data(), int32_t(ptrs.size()));
    p.bytes = out.code.bytes;
    // Locals get ids from 0 in order of first use; a repeated name keeps its id. Uses of a, i, a
    // give 0, 1, 0.
    std::map<std::string, int32_t> locals;
    for (auto& u : out.code.varUses) {
        int32_t id;
        if (u.cls == kztools::EVarClass::Local) {
            auto it = locals.emplace(u.name, int32_t(locals.size())).first;
            id = it->second;
        } else if (u.name.rfind("argument", 0) == 0 && u.name.size() > 8) {
            // The digits after the eight letters of "argument" give the id: argument0 becomes 2,
            // argument1 becomes 3.
            id = 2 + atoi(u.name.c_str() + 8);
        } else {
            id = Variable_GetOrAddSlot(u.name.c_str());
        }
        // The id goes into the low 27 bits of the word after the instruction; the top five bits
        // are kept. For example, 0xA0000000 with id 3 becomes 0xA0000003. memcpy is used because
        // the byte buffer promises no alignment.
        uint32_t w;
        memcpy(&w, &p.bytes[u.pos + 4], 4);
        w = (w & ~0x07FFFFFFu) | uint32_t(id);
        memcpy(&p.bytes[u.pos + 4], &w, 4);
    }
    for (auto& u : out.code.funcUses) {
        // Calls carry 100000 plus the program's index, so program 0 is called as 100000. A name
        // that was never built makes at() throw.
        int32_t idx = 100000 + g_numbers.at(u.name);
        memcpy(&p.bytes[u.pos + 4], &idx, 4);
    }
    p.buffer.FreePrepared();
    VM_InvalidateCallTargets();
    // Set again on each build, because the assignment to p.bytes may have moved the storage the
    // old pointer referred to.
    p.buffer.code = p.bytes.data();
    p.buffer.size = int32_t(p.bytes.size());
    // The larger of the two counts, so that each local id given out above has room in the frame.
    p.buffer.localsCount = int32_t(std::max<size_t>(out.code.locals, locals.size()));
    p.buffer.argsCount = out.code.args;
    p.buffer.entryOffset = 0;
    p.desc.name = g_numbers.count(name) ? name.c_str() : "";
    p.desc.buffer = &p.buffer;
    return &p.desc;
}

// Each side runs its program five times and keeps its best time: a single run on a shared machine
// mostly measures the neighbours. KZ_BENCH_REPS overrides the count (profiling).
int Reps()
{
    // Unset, zero, negative or non-numeric text all give 5, so the result is at least 1.
    const char* e = getenv("KZ_BENCH_REPS");
    int n = e ? atoi(e) : 5;
    return n > 0 ? n : 5;
}

// The Lua side: the program compiled once, then run as a function.
struct LuaProgram {
    lua_State* L = nullptr;
    int ref = LUA_NOREF;
    explicit LuaProgram(const std::string& body)
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Loading only compiles the chunk. luaL_ref then pops it into the registry, from where
        // each Run can push it again without compiling.
        if (luaL_loadstring(L, body.c_str()) != LUA_OK) {
            fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            abort();
        }
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaProgram() { lua_close(L); }
    // CPU seconds of one run, like os.clock() around it; the state's garbage is collected after.
    double Run()
    {
        // Pushed before the clock starts. The call consumes it and asks for no results, so the
        // stack is level again after a good run.
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        double t0 = ThreadCpuSeconds();
        int rc = lua_pcall(L, 0, 0, 0);
        double t = ThreadCpuSeconds() - t0;
        if (rc != LUA_OK) {
            fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            abort();
        }
        lua_gc(L, LUA_GCCOLLECT);
        return t;
    }
};

// Times the program against its Lua twin and checks our result against expect. The Lua result is
// not compared; only an error there is noticed.
void RunSideBySide(benchmark::State& state, VMCodeDesc* code, std::vector<RValue> args, const std::string& lua, double expect)
{
    KZObjectBase* self = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // Only this C++ local refers to the struct, so without the root the collections between runs
    // could free it.
    GC_AddPermanentRoot(self);
    LuaProgram luaProgram(lua);
    for (auto _ : state) {
        // Turn about, each side keeping its best run: both see the same machine.
        double ours = 1e30, l = 1e30;
        // At least one repetition runs, so the 1e30 start values are replaced before the ratio is
        // taken.
        for (int rep = 0; rep < Reps(); ++rep) {
            RValue result;
            // CPU time of this thread, like Lua's os.clock: a loaded machine skews wall time.
            double t0 = ThreadCpuSeconds();
            VM_ExecuteCode(code, self, self, &result, nullptr, int32_t(args.size()), args.data());
            ours = std::min(ours, ThreadCpuSeconds() - t0);
            // Exact comparison works here: the expected values are whole numbers far below 2^53,
            // which a double holds without rounding.
            if (result.Kind() != VALUE_REAL || result.val != expect) state.SkipWithError("wrong result");
            RValue_Free(&result);
            // What the run left behind is collected between runs, as a game's frames do: runs
            // otherwise pile up garbage (a 16 MB array each) and every run pays fresh pages.
            GC_CollectAll();
            l = std::min(l, luaProgram.Run());
        }
        state.counters["ours_s"] = ours;
        state.counters["lua54_s"] = l;
        // Below 1 means our side was faster: 0.5 s against 1.0 s gives 0.5.
        state.counters["ratio_vs_lua"] = ours / l;
    }
    GC_RemovePermanentRoot(self);
}

// Returns the argument when it is below 2, otherwise branches to rec and adds two recursive calls.
// For 27 that makes 635,621 calls, so the call path dominates.
const char* kFib =
    ".args 1\n"
    "push.v arguments.argument0\npushi.e 2\nconv.i.v\nset.v.v lt\nbf rec\n"
    "push.v arguments.argument0\nret.v\n"
    "rec:\n"
    "push.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i fib/1\n"
    "push.v arguments.argument0\npushi.e 2\nsub.i.v\ncall.i fib/1\n"
    "add.v.v\nret.v\n";

void BM_Fib27(benchmark::State& state)
{
    Setup();
    Build("fib", kFib);
    VMCodeDesc* c = Build("fib", kFib);
    RValue a;
    RValue_InitReal(&a, 27);
    RunSideBySide(state, c, {a},
                  "local function fib(n) if n < 2 then return n end return fib(n-1) + fib(n-2) end\nlocal r = fib(27)", 196418);
}

void BM_CounterLoop(benchmark::State& state)
{
    Setup();
    // The test sits at the bottom, after the increment, so the body runs 10^7 times and the
    // returned counter is exactly 1e7.
    VMCodeDesc* c = Build("loop",
                          "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                          "top:\npushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                          "pushloc.v i\npush.i 10000000\nconv.i.v\nset.v.v lt\nbt top\n"
                          "pushloc.v i\nret.v\n");
    RunSideBySide(state, c, {}, "local i = 0\nwhile i < 10000000 do i = i + 1 end", 1e7);
}

void BM_StringAppend(benchmark::State& state)
{
    Setup();
    // Returns the counter and not the string, so the result check proves the number of appends,
    // not the text.
    VMCodeDesc* c = Build("strcat",
                          "push.s \"\"\nconv.s.v\npop.v.v local.s\n"
                          "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                          "top:\npushloc.v s\npush.s \"x\"\nconv.s.v\nadd.v.v\npop.v.v local.s\n"
                          "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                          "pushloc.v i\npush.i 100000\nconv.i.v\nset.v.v lt\nbt top\n"
                          "pushloc.v i\nret.v\n");
    RunSideBySide(state, c, {}, "local s = ''\nlocal i = 0\nwhile i < 100000 do s = s .. 'x'; i = i + 1 end", 1e5);
}

void BM_ArrayFillSum(benchmark::State& state)
{
    Setup();
    // A store takes the index first, then the value on top. The sum of 0 to 999999 is 999999 *
    // 1000000 / 2 = 499999500000.
    VMCodeDesc* c = Build("array",
                          // The array grows by exact-size copies, so it is sized once up front
                          // (element 999999 written first); the fill then runs forwards.
                          "push.i 999999\npushi.e 0\nconv.i.v\npop.i.v local.a[]\n"
                          "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                          "fill:\npushloc.v i\nconv.v.i\npushloc.v i\npop.i.v local.a[]\n"
                          "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                          "pushloc.v i\npush.i 1000000\nconv.i.v\nset.v.v lt\nbt fill\n"
                          "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                          "pushi.e 0\nconv.i.v\npop.v.v local.sum\n"
                          "sum:\npushloc.v sum\npushloc.v i\nconv.v.i\npush.v local.a[]\nadd.v.v\npop.v.v local.sum\n"
                          "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                          "pushloc.v i\npush.i 1000000\nconv.i.v\nset.v.v lt\nbt sum\n"
                          "pushloc.v sum\nret.v\n");
    // Lua's indices are shifted by one to fit its 1-based arrays; the values summed are the same.
    RunSideBySide(state, c, {},
                  "local a = {}\nfor i = 0, 999999 do a[i + 1] = i end\nlocal s = 0\nfor i = 1, 1000000 do s = s + a[i] end",
                  499999500000.0);
}

void BM_StructField(benchmark::State& state)
{
    Setup();
    // self outlives the repetitions, so x must be reset here; otherwise the second run would
    // return 2e6 and fail the check.
    VMCodeDesc* c = Build("field",
                          "pushi.e 0\nconv.i.v\npop.v.v self.x\n"
                          "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                          "top:\npush.v self.x\npushi.e 1\nadd.i.v\npop.v.v self.x\n"
                          "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                          "pushloc.v i\npush.i 1000000\nconv.i.v\nset.v.v lt\nbt top\n"
                          "push.v self.x\nret.v\n");
    RunSideBySide(state, c, {}, "local o = {x = 0}\nfor i = 1, 1000000 do o.x = o.x + 1 end", 1e6);
}

// One iteration is enough for these benchmarks, since RunSideBySide repeats inside it; the figures
// to read are its counters.
BENCHMARK(BM_Fib27)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CounterLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StringAppend)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArrayFillSum)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StructField)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
