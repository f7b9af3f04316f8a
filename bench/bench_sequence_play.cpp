// Sequence playback at scale: 1,000 sequence instances of one looping sequence with 10 graphic
// tracks, each with 3 real sub-tracks (position, rotation, scale; 3 keyframes each). One frame is
// every instance's update (head advance, loop rule, root transform) and the evaluation of every
// real sub-track's rows at the instance's head.
//
// Target: <= 2 ms a frame on one core.
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/layer/Layer.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceModule.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

volatile float g_sink;

struct Scene {
    CSequence* sequence = nullptr;
    std::vector<CSequenceParameterTrack*> reals;
    std::vector<CLayerSequenceElement> elements;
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
        for (int32_t subType : {1, 8, 7}) {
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
    return scene;
}

void BM_SequenceFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    const float length = scene.sequence->length;
    for (auto _ : state) {
        float sink = 0;
        for (CLayerSequenceElement& e : scene.elements) {
            SequenceManager::UpdateInstance(&e, false);
            const float head = SequenceManager::GetInstanceFromID(e.instanceIndex)->headPosition;
            for (CSequenceParameterTrack* t : scene.reals)
                for (int32_t row = 0; row < 2; ++row) {
                    SequenceChannelValue v;
                    if (t->GetChannelSource(row, head, length, &v)) sink += v.value;
                }
        }
        g_sink = sink;
    }
    state.counters["instances"] = double(scene.elements.size());
    state.counters["real_tracks_each"] = double(scene.reals.size());
}
BENCHMARK(BM_SequenceFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
