// Sequence playback at scale: 1,000 sequence instances of one looping sequence with 10 graphic
// tracks, each with 3 real sub-tracks (position, rotation, scale; 3 keyframes each). One frame is
// every instance's update: head advance, loop rule, root transform and the track evaluation into
// the instance's nodes (parameters applied, local matrices composed).
//
// Target: <= 2 ms a frame on one core, no heap allocation in steady state (the counter
// "allocs_per_frame" counts malloc, calloc and realloc calls during the timed frames).
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/layer/Layer.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceModule.h"
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

// Every heap allocation of the program passes here (the build wraps malloc, calloc and realloc).
namespace {
std::atomic<int64_t> g_news{0};
}
extern "C" {
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
void* __wrap_malloc(size_t n)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t m)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    return __real_calloc(n, m);
}
void* __wrap_realloc(void* p, size_t n)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    return __real_realloc(p, n);
}
}

namespace {

volatile float g_sink;

struct Scene {
    CSequence* sequence = nullptr;
    std::vector<CSequenceParameterTrack*> reals;
    std::vector<CLayerSequenceElement> elements;
    int64_t firstFrameAllocs = 0; // the first update makes the nodes: shows the counter sees them
};

CSequenceRealTrack* RealTrack(int32_t subType, float a, float b)
{
    auto* t = new CSequenceRealTrack();
    t->subType = subType;
    t->interpolation = 1;
    const float at[3] = {0, 40, 80};
    const float values[3] = {a, b, a};
    for (int k = 0; k < 3; ++k) {
        auto* map = new KeyChannelMap(1);
        for (int32_t channel = 0; channel < 2; ++channel) {
            auto* key = new CRealTrackKey();
            key->channel = channel;
            key->value = values[k] + float(channel);
            map->Insert(channel, key);
        }
        t->GetKeyframeStore()->AddKeyframe(at[k], 40, false, false, map);
    }
    return t;
}

Scene& GetScene()
{
    static Scene scene;
    if (scene.sequence) return scene;
    Variable_InitNameTables(0, 16);
    GC_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
    g_GC.gc_enable = false; // nothing here is garbage; keep the collector out of the timings
    Sequence_Init();
    Sequence_RunServices().gameSpeed = [] { return 60.0; };
    CSequence* s = SequenceManager::CreateSequence();
    s->loopmode = SEQUENCE_LOOP;
    s->length = 120;
    s->xorigin = 8;
    for (int g = 0; g < 10; ++g) {
        CSequenceBaseTrack* graphic = Sequence_CreateTrack(TRACK_TYPE_GRAPHIC);
        for (int32_t subType : {14, 8, 15}) {
            CSequenceRealTrack* real = RealTrack(subType, float(g), float(g + 10));
            graphic->AppendSubTrack(real);
            scene.reals.push_back(real);
        }
        s->AppendTrack(graphic);
    }
    scene.sequence = s;
    scene.elements.resize(1000);
    for (size_t i = 0; i < scene.elements.size(); ++i) {
        CSequenceInstance* inst = SequenceManager::CreateInstance();
        inst->sequenceIndex = s->index;
        inst->headPosition = float(i % 120);
        CLayerSequenceElement& e = scene.elements[i];
        e.seq_id = s->index;
        e.instanceIndex = inst->index;
        e.x = float(i);
        e.image_angle = float(i % 360);
    }
    const int64_t start = g_news.load();
    for (CLayerSequenceElement& e : scene.elements) SequenceManager::UpdateInstance(&e, false);
    scene.firstFrameAllocs = g_news.load() - start;
    return scene;
}

void BM_SequenceFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    const int64_t before = g_news.load();
    state.counters["allocs_first_frame"] = double(scene.firstFrameAllocs);
    int64_t frames = 0;
    for (auto _ : state) {
        float sink = 0;
        for (CLayerSequenceElement& e : scene.elements) {
            SequenceManager::UpdateInstance(&e, false);
            sink += SequenceManager::GetInstanceFromID(e.instanceIndex)->rootNode->matrix.m[12];
        }
        g_sink = sink;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(g_news.load() - before) / double(frames) : 0.0;
    state.counters["instances"] = double(scene.elements.size());
    state.counters["real_tracks_each"] = double(scene.reals.size());
}
BENCHMARK(BM_SequenceFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
