// Fuzz target for flex panel nodes built from JSON text: text to a node tree (any keys, any values,
// any nesting), the tree back to a struct, that struct to a second tree and back again, layout at an
// owner size taken from the input, and deletion of both trees. No input may crash or read out of
// bounds, and from the second reading on the struct form must be settled: the same JSON each time.
#include <json-c/json.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "runner/flex/FlexPanel.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/json/Json.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_flex_json {

namespace {

bool SameJson(const std::string& a, const std::string& b)
{
    json_object* x = json_tokener_parse(a.c_str());
    json_object* y = json_tokener_parse(b.c_str());
    const bool same = (x == nullptr) == (y == nullptr) && (!x || json_object_equal(x, y));
    json_object_put(x);
    json_object_put(y);
    return same;
}

std::string Write(const RValue& v)
{
    RValue out;
    Json_Stringify(&out, &v, false);
    return RValue_StringOrEmpty(&out);
}

void MakeSeeds(const std::string& folder)
{
    const char* seeds[] = {
        R"({"width":"50%","height":"auto","flexBasis":"auto","marginLeft":"10px","nodes":[{"name":"a"},{}]})",
        R"({"flexDirection":"row","flexWrap":"wrap","gap":4,"padding":"12.5%","nodes":[{"width":30,"flexGrow":1},)"
        R"({"width":"40%","aspectRatio":2,"position":"absolute","left":3,"bottom":"10%"}]})",
        R"({"alignItems":"center","justifyContent":"space-evenly","direction":"rtl","border":2,"marginInline":5,)"
        R"("nodes":[{"nodes":[{"nodes":[{"minWidth":10,"maxWidth":"90%","display":"none"}]}]}]})",
        R"({"data":{"hp":3},"clipContent":true,"rowGap":1,"gapColumn":2,"flex":1,"unknown":0})",
    };
    int i = 0;
    for (const char* s : seeds)
        fuzzseeds::Write(folder + "/seed" + std::to_string(i++), std::vector<uint8_t>(s, s + std::strlen(s)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    fuzzseeds::FromArguments(*argc, *argv, "flex_json", MakeSeeds);
    return 0;
}

namespace {

// One input's trees. The values it holds live in this function's frame, which the collector does
// not see: they must all be released (on return) before the caller collects.
void Run(const uint8_t* data, size_t size)
{
    RValue v;
    if (!Json_ParseBytes(&v, reinterpret_cast<const char*>(data), int32_t(size))) return;
    FlexNode first = FlexPanel_CreateNode(nullptr);
    FlexNode second = FlexPanel_CreateNode(nullptr);
    FlexNode third = FlexPanel_CreateNode(nullptr);
    FlexPanel_StructToNode(first, &v);
    RValue once, twice, thrice;
    FlexPanel_NodeToStruct(first, &once);
    FlexPanel_StructToNode(second, &once);
    FlexPanel_NodeToStruct(second, &twice);
    FlexPanel_StructToNode(third, &twice);
    FlexPanel_NodeToStruct(third, &thrice);
    if (!SameJson(Write(twice), Write(thrice))) __builtin_trap();

    float w = NAN, h = NAN;
    if (size >= 2) {
        w = float(data[0]) * 4.0f;
        h = data[1] & 1 ? NAN : float(data[1]) * 4.0f;
    }
    FlexPanel_CalculateLayout(first, w, h, size > 2 ? data[2] % 4 : 1);
    FlexPanel_CalculateLayout(third, w, h, 1);
    float box[4];
    FlexPanel_GetLayout(first, box);
    FlexPanel_FreeNode(first, true);
    FlexPanel_FreeNode(second, true);
    FlexPanel_FreeNode(third, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    Run(data, size);
    // The first input collects too, so that a replay of one input shows what a collection frees.
    static int runs = 0;
    if (runs++ % 256 == 0) GC_CollectAll();
    return 0;
}

}  // namespace fuzz_flex_json
