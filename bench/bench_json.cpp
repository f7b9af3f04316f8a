// json_parse and json_stringify of a 1 MB document beside json-c alone on the same text, in this
// process, turn about: parsing the text into json-c's tree (and freeing it) against json_parse's
// whole path (the same tokener, then script values: structs, arrays, strings); printing json-c's
// tree of the document against json_stringify of the parsed script value (building json-c's tree
// from values, then printing it). The target: ours within 1.5x of json-c alone.
//
// Each benchmark reports the best of KZ_BENCH_REPS runs (default 5) in CPU time: milliseconds per
// document for both sides and the ratio.
#include <benchmark/benchmark.h>
#include <json-c/json.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/json/Json.h"
#include "runner/value/RValue.h"

namespace {

double Cpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int Reps()
{
    const char* e = getenv("KZ_BENCH_REPS");
    const int n = e ? atoi(e) : 5;
    return n > 0 ? n : 5;
}

void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    Variable_InitNameTables(0, 16);
    GC_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
}

// A save-game-like document of about 1 MB: records with names, numbers, flags, nested positions and
// short lists.
const std::string& Document()
{
    static const std::string doc = [] {
        std::string s = "{\"version\":3,\"records\":[";
        for (int i = 0; s.size() < 1000000; ++i) {
            if (i) s += ',';
            s += "{\"id\":" + std::to_string(i) + ",\"name\":\"entity_" + std::to_string(i * 7919 % 100000) +
                 "\",\"hp\":" + std::to_string(10 + i % 90) + ".5,\"alive\":" + (i % 3 ? "true" : "false") +
                 ",\"pos\":{\"x\":" + std::to_string(i * 0.25) + ",\"y\":" + std::to_string(-i * 0.125) +
                 "},\"tags\":[\"a\",\"bb\",\"ccc\"],\"inventory\":[1,2,3,4,5],\"note\":null}";
        }
        s += "]}";
        return s;
    }();
    return doc;
}

void BM_JsonParse(benchmark::State& state)
{
    Setup();
    const std::string& doc = Document();
    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            double t0 = Cpu();
            json_tokener* tok = json_tokener_new_ex(kJsonMaxDepth);
            json_object* tree = json_tokener_parse_ex(tok, doc.data(), int(doc.size()));
            json_tokener_free(tok);
            json_object_put(tree);
            theirs = std::min(theirs, Cpu() - t0);
            if (!tree) abort();
            t0 = Cpu();
            RValue value;
            if (!Json_ParseBytes(&value, doc.data(), int32_t(doc.size()))) abort();
            ours = std::min(ours, Cpu() - t0);
            RValue_SetUndefined(&value);
            GC_CollectAll();
        }
        state.counters["ours_ms"] = ours * 1e3;
        state.counters["json_c_ms"] = theirs * 1e3;
        state.counters["ratio"] = ours / theirs;
    }
}

void BM_JsonStringify(benchmark::State& state)
{
    Setup();
    const std::string& doc = Document();
    RValue value;
    if (!Json_ParseBytes(&value, doc.data(), int32_t(doc.size()))) abort();
    json_object* tree = json_tokener_parse(doc.c_str());
    size_t theirLength = 0, ourLength = 0;
    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            double t0 = Cpu();
            size_t n = 0;
            json_object_to_json_string_length(tree, JSON_C_TO_STRING_PLAIN, &n);
            theirs = std::min(theirs, Cpu() - t0);
            theirLength = n;
            t0 = Cpu();
            RValue text;
            Json_Stringify(&text, &value, false);
            ours = std::min(ours, Cpu() - t0);
            ourLength = std::strlen(RValue_StringOrEmpty(&text));
        }
        state.counters["ours_ms"] = ours * 1e3;
        state.counters["json_c_ms"] = theirs * 1e3;
        state.counters["ratio"] = ours / theirs;
        state.counters["bytes"] = double(ourLength);
    }
    if (ourLength < theirLength / 2) abort();
    json_object_put(tree);
}

}  // namespace

BENCHMARK(BM_JsonParse)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonStringify)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
