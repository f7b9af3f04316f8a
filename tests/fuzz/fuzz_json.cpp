// Fuzz target for the JSON readers: text to script values (json_parse's path) and text to ds
// containers (json_decode's and the secure files' path). No input may crash, read past its end or
// nest the converters deeper than the limit, and whatever parses must write a text that parses
// back and writes the same JSON again (one pass settles marks, depth cuts and number forms). The
// same JSON, not the same text: a struct's members and a map's entries come out in the order of
// their hash tables, which depends on the order they were added in.
#include <json-c/json.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runner/ds/DS.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/json/Json.h"
#include "runner/json/JsonDs.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_json {

namespace {

// The two texts hold the same JSON (objects compared without regard to member order).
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
        "{\"a\":1.0,\"b\":[true,null,\"x\"],\"c\":{\"d\":\"@@nan$$\"}}",
        "[\"@i64@20000000000001$i64$\",\"@ref sprite(none)\",\"@ref ds_map(3)\",\"@@-infinity$$\"]",
        "[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]",
        "{\"n\":-0.0,\"e\":1e999,\"i\":3000000000,\"u\":18446744073709551615,\"s\":\"\\ud83d\\ude00\\u0000\"}",
    };
    int i = 0;
    for (const char* s : seeds)
        fuzzseeds::Write(folder + "/seed" + std::to_string(i++), std::vector<uint8_t>(s, s + std::strlen(s)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    fuzzseeds::FromArguments(*argc, *argv, "json", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    // Script values; the bytes are given with their length only (no terminator to lean on).
    {
        RValue v;
        if (Json_ParseBytes(&v, text, int32_t(size))) {
            const std::string once = Write(v);
            RValue again;
            if (!Json_ParseBytes(&again, once.data(), int32_t(once.size()))) __builtin_trap();
            const std::string twice = Write(again);
            RValue third;
            if (!Json_ParseBytes(&third, twice.data(), int32_t(twice.size()))) __builtin_trap();
            if (!SameJson(Write(third), twice)) __builtin_trap();
        }
    }
    // ds containers (the readers take terminated texts).
    std::string terminated(text, size);
    const size_t zero = terminated.find('\0');
    if (zero != std::string::npos) terminated.resize(zero);
    const int32_t map = Json_DecodeToMap(terminated.c_str(), -1);
    if (map >= 0) {
        std::string once, twice;
        if (!Json_EncodeMap(map, &once)) __builtin_trap();
        const int32_t back = Json_DecodeToMap(once.c_str(), -1);
        if (back < 0 || !Json_EncodeMap(back, &twice)) __builtin_trap();
        const int32_t third = Json_DecodeToMap(twice.c_str(), -1);
        std::string thrice;
        if (third < 0 || !Json_EncodeMap(third, &thrice) || !SameJson(thrice, twice)) __builtin_trap();
        DS_MapDestroy(map);
        DS_MapDestroy(back);
        DS_MapDestroy(third);
    }
    const int32_t wrapped = Json_DecodeTextToMap(terminated.c_str());
    if (wrapped < 0) __builtin_trap();
    DS_MapDestroy(wrapped);
    static int runs = 0;
    if (++runs % 256 == 0) GC_CollectAll();
    return 0;
}

}  // namespace fuzz_json
