// Evaluation-node properties against plain struct variables: one read and one write of `posx`
// through the member access the interpreter uses (Variable_GetValueDirect / SetValueDirect), on a
// node (a native property: the prototype's accessor runs the getter and setter, the setter also
// rebuilds the node's matrix) and on a plain struct with a `posx` variable. The second pair reaches
// the object first as element 0 of an array-valued member: `activeTracks[0]` of a sequence
// instance (a native list property) against element 0 of a struct's array variable.
//
// Target: a node access within 3x of the plain variable (thread CPU ns per read + write, counter
// ratio_vs_plain on the node cases, against the matching plain case of the same run). Run with
// --benchmark_repetitions=5 on a busy machine and read the medians.
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/VariableAccess.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceModule.h"
#include "runner/value/ValueConvert.h"
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

struct World {
    KZObjectBase* global = nullptr;
    KZObjectBase* plain = nullptr;
    KZObjectBase* holder = nullptr; // plain struct with `items` = [plain]
    CSequenceInstance* instance = nullptr;
    TrackEvalNode* node = nullptr;
    int32_t posx = -1, items = -1, activeTracks = -1;

    World()
    {
        Variable_InitNameTables(0, 64);
        GC_Init();
        g_GCServices.gameRunning = [] { return true; };
        g_GCServices.callMethod = [](RValue*, KZObjectBase*) {};
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        Sequence_Init();
        posx = Variable_GetOrAddSlot("posx");
        items = Variable_GetOrAddSlot("items");
        activeTracks = Variable_GetOrAddSlot("activeTracks");

        plain = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        RValue zero;
        RValue_InitReal(&zero, 0);
        plain->AddSlotValue(posx, &zero, 7);
        holder = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        RValue array;
        Array_MakeValue(&array, holder);
        RValue element;
        RValue_InitObject(&element, plain);
        Array_StoreElement(&array, &element, nullptr, 0);
        holder->AddSlotValue(items, &array, 7);
        RValue_Free(&array);

        instance = SequenceManager::CreateInstance();
        node = new TrackEvalNode();
        instance->rootNode = node;
        // Keep the bench's objects reachable from the global object.
        Keep("plain", plain);
        Keep("holder", holder);
        Keep("node", node);
    }
    void Keep(const char* name, KZObjectBase* o)
    {
        RValue v;
        RValue_InitObject(&v, o);
        global->AddSlotValue(Variable_GetOrAddSlot(name), &v, 7);
    }
    ~World()
    {
        SequenceManager::FreeAll();
        GC_Shutdown();
        g_GCServices.gameRunning = nullptr;
        g_GCServices.callMethod = nullptr;
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

// One read and one write of posx on an object; returns the value read.
inline double ReadWrite(KZObjectBase* o, int32_t posx, double next)
{
    RValue out;
    out.kind = VALUE_UNDEFINED;
    Variable_GetValueDirect(o, posx, kArrayWholeValue, &out, false, false);
    double got = RValue_ToReal(&out);
    RValue_Free(&out);
    RValue v;
    RValue_InitReal(&v, next);
    Variable_SetValueDirect(o, posx, kArrayWholeValue, &v);
    return got;
}

// Element 0 of an array-valued member (a list property or a plain array variable).
inline KZObjectBase* Element0(KZObjectBase* o, int32_t member)
{
    RValue out;
    out.kind = VALUE_UNDEFINED;
    Variable_GetValueDirect(o, member, 0, &out, false, false);
    KZObjectBase* e = out.Kind() == VALUE_OBJECT ? out.obj : nullptr;
    RValue_Free(&out);
    return e;
}

// Thread CPU time: the machine may be shared, and wall time would count other programs' turns.
double ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Runs the case; a node case first times its plain counterpart for a moment (2^18 accesses) so the
// ratio compares two measurements of the same moment of a possibly busy machine.
template <class F, class G> void Run(benchmark::State& state, F body, G plain)
{
    double plainNs = 0;
    if (plain) {
        double sum = 0;
        const int32_t n = 1 << 18;
        const double t0 = ThreadCpuNs();
        for (int32_t i = 0; i < n; ++i) sum += (*plain)(double(i));
        plainNs = (ThreadCpuNs() - t0) / n;
        benchmark::DoNotOptimize(sum);
    }
    double x = 0, sum = 0;
    const double start = ThreadCpuNs();
    int64_t n = 0;
    for (auto _ : state) {
        sum += body(x);
        x += 1;
        ++n;
    }
    double ns = (ThreadCpuNs() - start) / double(n ? n : 1);
    benchmark::DoNotOptimize(sum);
    if (x > 1 && sum <= 0) state.SkipWithError("the property never read back what was written");
    state.counters["ns_per_read_write"] = ns;
    if (plainNs > 0) state.counters["ratio_vs_plain"] = ns / plainNs;
}

using Body = double (*)(double);
double PlainPosx(double x) { return ReadWrite(TheWorld().plain, TheWorld().posx, x + 1); }
double NodePosx(double x) { return ReadWrite(TheWorld().node, TheWorld().posx, x + 1); }
double PlainElementPosx(double x) { return ReadWrite(Element0(TheWorld().holder, TheWorld().items), TheWorld().posx, x + 1); }
double ActiveTracksPosx(double x)
{
    return ReadWrite(Element0(TheWorld().instance, TheWorld().activeTracks), TheWorld().posx, x + 1);
}
const Body kPlainPosx = PlainPosx;
const Body kPlainElementPosx = PlainElementPosx;

void BM_PlainStructPosx(benchmark::State& state) { Run(state, PlainPosx, static_cast<const Body*>(nullptr)); }
void BM_NodePosx(benchmark::State& state) { Run(state, NodePosx, &kPlainPosx); }
void BM_PlainArrayElementPosx(benchmark::State& state) { Run(state, PlainElementPosx, static_cast<const Body*>(nullptr)); }
void BM_ActiveTracksElementPosx(benchmark::State& state) { Run(state, ActiveTracksPosx, &kPlainElementPosx); }

BENCHMARK(BM_PlainStructPosx);
BENCHMARK(BM_NodePosx);
BENCHMARK(BM_PlainArrayElementPosx);
BENCHMARK(BM_ActiveTracksElementPosx);

} // namespace

BENCHMARK_MAIN();
