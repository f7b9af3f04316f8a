// JSON and script values where the golden games cannot reach: kinds a script cannot make (int32,
// pointers, every reference family), the integer boundaries both ways, hostile text, the state a
// failed call restores, the struct member rules and the ds codec of the secure map files.
#include <json-c/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "code/ContractFixture.h"
#include "common/BuiltinCall.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Secure.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_DS.h"
#include "runner/json/Json.h"
#include "runner/json/JsonDs.h"

namespace {

class JsonTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        DS_RegisterFunctions();
        File_RegisterBuiltins();
    }
    void TearDown() override
    {
        DS_FreeAll();
        ContractTest::TearDown();
    }
    static std::string Stringify(const RValue& v)
    {
        RValue out;
        Json_Stringify(&out, &v, false);
        return RValue_StringOrEmpty(&out);
    }
    static RValue Parse(const char* text)
    {
        RValue out;
        EXPECT_TRUE(Json_ParseText(&out, text)) << text << ": " << Json_State().lastError;
        return out;
    }
    static RValue Kind(uint32_t kind, int64_t payload)
    {
        RValue v;
        v.v64 = payload;
        v.flags = 0;
        v.kind = kind;
        return v;
    }
    static RValue Ref(int64_t tag, int32_t index)
    {
        return Kind(VALUE_REF, int64_t((uint64_t(tag) << 32) | uint32_t(index)));
    }
};

// Every kind a value can have, written as json_stringify writes it.
TEST_F(JsonTest, KindsAreWrittenByTheirRules)
{
    int dummy = 0;
    const struct {
        RValue value;
        const char* json;
    } cases[] = {
        {Kind(VALUE_INT32, 7), "7"},
        {Kind(VALUE_INT32, uint32_t(-5)), "-5"},
        {Kind(VALUE_INT64, 2147483646), "2147483646"},
        {Kind(VALUE_INT64, 2147483647), "2147483647.0"},
        {Kind(VALUE_INT64, -2147483647), "-2147483647"},
        {Kind(VALUE_INT64, -2147483648LL), "-2147483648.0"},
        {Kind(VALUE_INT64, INT64_MAX), "\"@i64@7fffffffffffffff$i64$\""},
        {Kind(VALUE_INT64, INT64_MIN), "-9.2233720368547758e+18"},
        {Kind(VALUE_INT64, (int64_t(1) << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {Kind(VALUE_INT64, -(int64_t(1) << 53) - 1), "\"@i64@ffdfffffffffffff$i64$\""},
        {Kind(VALUE_PTR, 0), "null"},
        {Kind(VALUE_UNDEFINED, 0), "null"},
        {Kind(VALUE_NULL, 0), "null"},
        {Kind(VALUE_VEC3, 0), "null"},
        {Ref(0x8000001, 3), "\"@ref buffer(3)\""},
        {Ref(0x2000004, 2), "\"@ref ds_grid(2)\""},
        {Ref(0x4000002, 5), "\"@ref dbgref(5)\""},
        {Ref(0x8000005, 1), "\"@ref time_source(1)\""},
        {Ref(0x1000001, 4), "\"@ref sprite(-1)\""},
        {Ref(0x7000000, 1), "\"@ref unknown\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Stringify(c.value), c.json) << c.json;
    RValue p = Kind(VALUE_PTR, 0);
    p.ptr = &dummy;
    const std::string text = Stringify(p);
    EXPECT_EQ(text.substr(0, 3), "\"0x");
}

// The text written directly is what json-c prints of the same value's tree, in every style:
// nesting, empty containers, escapes and control bytes, numbers of every form.
TEST_F(JsonTest, TextIsJsonCsPrintOfTheTree)
{
    const char* source =
        "{\"a\":[1,2.5,-0.0,1e300,1e-7,123456789012,[],{},[[]],{\"e\":{}}],\"s\":\"q\\\"/\\\\\\b\\f\\n\\r\\t\\u0001"
        "\\u001f\xc3\xa9\",\"t\":true,\"n\":null,\"o\":{\"x\":{\"y\":[{\"z\":\"deep\"}]}},\"big\":3000000000}";
    RValue value = Parse(source);
    json_object* tree = Json_FromRValue(&value);
    ASSERT_NE(tree, nullptr);
    const std::string plain = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
    const std::string pretty = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PRETTY);
    json_object_put(tree);
    EXPECT_EQ(Stringify(value), plain);
    RValue text;
    Json_Stringify(&text, &value, true);
    EXPECT_EQ(Text(text), pretty);
    // Maps in the spaced style of the secure files.
    const int32_t map = Json_DecodeToMap(source, -1);
    ASSERT_GE(map, 0);
    json_object* mapTree = Json_DsMapToJson(map);
    std::string spaced;
    ASSERT_TRUE(Json_EncodeMap(map, &spaced));
    EXPECT_EQ(spaced, json_object_to_json_string_ext(mapTree, JSON_C_TO_STRING_SPACED));
    EXPECT_EQ(Json_EncodeMapText(map, true), json_object_to_json_string_ext(mapTree, JSON_C_TO_STRING_PRETTY));
    json_object_put(mapTree);
}

// Every real is written as json-c writes it ("%.17g", ".0" added without point or exponent), the
// values written without printf (multiples of 1/1024 below 10^6) included.
TEST_F(JsonTest, RealsAsJsonCWritesThem)
{
    auto expected = [](double d) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", d);
        std::string s = text;
        if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) s += ".0";
        return s;
    };
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 1.0 / 1024, -1.0 / 1024, 1.0 / 2048, 999999.9990234375,
                                  1e6, -1e6, 1e6 - 1.0 / 1024, 123456.75, 0.1, 1e-5, 2.5e-4, 1e300, 4503599627370496.0};
    uint64_t state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 100000; ++i) {
        const uint64_t r = next();
        values.push_back(double(int64_t(r % 2048000001) - 1024000000) / 1024.0);   // dyadic, around the limit
        values.push_back(double(int64_t(r >> 20) % 2000000) / double(1u << (r % 16)));  // finer steps
        double any;
        std::memcpy(&any, &state, sizeof any);
        if (std::isfinite(any)) values.push_back(any);
    }
    for (double d : values) {
        RValue v;
        RValue_SetReal(&v, d);
        ASSERT_EQ(Stringify(v), expected(d)) << d;
    }
}

// Integers up to 2147483647 in magnitude are reals, larger ones int64; beyond int64 the reader
// saturates on both sides (json-c holds a positive integer beyond it unsigned); doubles beyond the
// range are infinities. The ds containers' reader takes the same kinds.
TEST_F(JsonTest, NumbersReadByMagnitude)
{
    const struct {
        const char* text;
        uint32_t kind;
        double value;
    } cases[] = {
        {"2147483647", VALUE_REAL, 2147483647.0},
        {"-2147483647", VALUE_REAL, -2147483647.0},
        {"2147483648", VALUE_INT64, 2147483648.0},
        {"-2147483648", VALUE_INT64, -2147483648.0},
        {"9223372036854775807", VALUE_INT64, 9223372036854775807.0},
        {"-99999999999999999999", VALUE_INT64, -9223372036854775808.0},
        {"18446744073709551615", VALUE_INT64, 9223372036854775807.0},
        {"99999999999999999999", VALUE_INT64, 9223372036854775807.0},
        {"1.5", VALUE_REAL, 1.5},
        {"1e400", VALUE_REAL, INFINITY},
        {"-1e400", VALUE_REAL, -INFINITY},
    };
    for (const auto& c : cases) {
        RValue v = Parse(c.text);
        EXPECT_EQ(v.Kind(), c.kind) << c.text;
        EXPECT_EQ(v.Kind() == VALUE_INT64 ? double(v.v64) : v.val, c.value) << c.text;
        const int32_t map = Json_DecodeToMap((std::string("{\"n\": ") + c.text + "}").c_str(), -1);
        ASSERT_GE(map, 0) << c.text;
        RValue key;
        RValue_SetString(&key, "n");
        const auto* entry = g_DSMaps.Get(map)->Find(&key);
        ASSERT_NE(entry, nullptr) << c.text;
        const RValue& d = entry->value;
        EXPECT_EQ(d.Kind(), c.kind) << c.text;
        EXPECT_EQ(d.Kind() == VALUE_INT64 ? double(d.v64) : d.val, c.value) << c.text;
    }
    for (const char* text : {"9223372036854775807", "18446744073709551615"})
        EXPECT_EQ(Parse(text).v64, INT64_MAX) << text;
}

// Text from outside: nothing crashes, nothing reads past the text, failures name their reason.
TEST_F(JsonTest, HostileTextFailsCleanly)
{
    const struct {
        std::string text;
        const char* error;  // null: parses
    } cases[] = {
        {"", "unexpected end of data"},
        {"   ", "unexpected end of data"},
        {"tru", "unexpected end of data"},
        {"\"open", "unexpected end of data"},
        {"{\"a\":", "unexpected end of data"},
        {"[1]]", "extra characters at the end of JSON"},
        {std::string(127, '[') + "1" + std::string(127, ']'), nullptr},
        {std::string(128, '[') + "1" + std::string(128, ']'), "nesting too deep"},
        {std::string(100000, '['), "nesting too deep"},
        {"\"\\ud800\"", nullptr},
        {"\"\xff\xfe\"", nullptr},
        {"[1e99999, -0, 0.0000000000000000000000001]", nullptr},
    };
    for (const auto& c : cases) {
        RValue out;
        Json_State().lastError = "";
        const bool ok = Json_ParseBytes(&out, c.text.data(), int32_t(c.text.size()));
        EXPECT_EQ(ok, c.error == nullptr) << c.text.substr(0, 40);
        if (c.error) {
            EXPECT_STREQ(Json_State().lastError, c.error) << c.text.substr(0, 40);
        }
    }
    // Bytes that are not UTF-8 pass through; a lone surrogate escape becomes U+FFFD; an escaped
    // zero ends the text there.
    EXPECT_EQ(Text(Parse("\"\xff\xfe\"")), "\xff\xfe");
    EXPECT_EQ(Text(Parse("\"\\ud800\"")), "\xef\xbf\xbd");
    EXPECT_EQ(Text(Parse("\"a\\u0000b\"")), "a");
    // A length-bounded text is not read past its end even without a terminator.
    const char unterminated[] = {'[', '1', ',', '2', ']', 'X'};
    RValue out;
    ASSERT_TRUE(Json_ParseBytes(&out, unterminated, 5));
    EXPECT_EQ(out.arr->length, 2);
}

// A failed json_parse raises, and the mapping's state is what it was before the call.
TEST_F(JsonTest, StateIsRestoredOnEveryWayOut)
{
    Code_Function_Free();
    File_RegisterBuiltins();
    RValue keep = Kind(VALUE_UNDEFINED, 0);
    Json_State().reviver = &keep;
    Json_State().keepMarkedStrings = false;
    const std::string message = ThrownMessage([] {
        RValue args[3];
        RValue_SetString(&args[0], "[1,");
        args[1] = RValue();
        RValue_SetBool(&args[2], true);
        builtin_call::Call("json_parse", {builtin_call::Arg(args[0]), builtin_call::Arg(args[1]), builtin_call::Arg(args[2])});
    });
    EXPECT_EQ(message, "JSON parse error : unexpected end of data");
    EXPECT_EQ(Json_State().reviver, &keep);
    EXPECT_FALSE(Json_State().keepMarkedStrings);
    Json_State().reviver = nullptr;
}

// Data nested past the depth bound is written with null there. A filter whose values reach the
// bound is making a container at every level (the array literal's routine as a filter, [key, value]
// for every value, doubles the document with each level): the call raises instead of writing a
// document without end, and the mapping's state is restored.
TEST_F(JsonTest, FilterValuesReachingTheDepthBoundRaise)
{
    Code_Function_Add("pair", [](RValue& r, CInstance*, CInstance*, int32_t, RValue* a) {
        Array_MakeValue(&r, nullptr);
        Array_StoreElement(&r, &a[1], nullptr, 1);
        Array_StoreElement(&r, &a[0], nullptr, 0);
    }, 2, false);
    Code_Function_Add("same", [](RValue& r, CInstance*, CInstance*, int32_t, RValue* a) { RValue_Assign(&r, &a[1]); }, 2,
                      false);
    int32_t pair = -1, same = -1;
    ASSERT_TRUE(Code_Function_Find("pair", &pair));
    ASSERT_TRUE(Code_Function_Find("same", &same));
    // 200 arrays, each holding the next.
    RValue deep, inner;
    Array_MakeValue(&deep, nullptr);
    for (int i = 0; i < 200; ++i) {
        Array_MakeValue(&inner, nullptr);
        Array_StoreElement(&inner, &deep, nullptr, 0);
        deep = inner;
    }
    const std::string written = Stringify(deep);
    EXPECT_EQ(written, std::string(kJsonMaxDepth - 1, '[') + "null" + std::string(kJsonMaxDepth - 1, ']'));
    const struct {
        RValue value;
        int32_t filter;
    } cases[] = {{Kind(VALUE_REAL, 0), pair}, {deep, same}};
    for (const auto& c : cases) {
        const std::string message = ThrownMessage([&] {
            builtin_call::Call("json_stringify", {builtin_call::Arg(c.value), builtin_call::Arg(0.0),
                                                  builtin_call::Arg(double(c.filter))});
        });
        EXPECT_EQ(message, "json_stringify :: the filter's values nest deeper than 128 levels");
        EXPECT_EQ(Json_State().filter, nullptr);
    }
}

// Own members come first and hide the prototype's; unset members and functions are left out.
TEST_F(JsonTest, StructMembersOwnThenInherited)
{
    KZObjectBase* proto = NewStruct();
    proto->AddReal("shared", 1, 7);
    proto->AddReal("hidden", 2, 7);
    KZObjectBase* own = NewStruct();
    own->prototype = proto;
    own->AddReal("hidden", 3, 7);
    RValue unset;
    RValue_InitUnset(&unset);
    own->AddValue("gone", &unset, 7);
    RValue fn;
    fn.obj = JS_CreateBuiltinFunction([](RValue&, CInstance*, CInstance*, int32_t, RValue*) {}, 0, false);
    fn.flags = 0;
    fn.kind = VALUE_OBJECT;
    own->AddValue("fn", &fn, 7);
    RValue v;
    RValue_InitObject(&v, own);
    json_object* j = Json_FromRValue(&v);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(json_object_object_length(j), 2);
    json_object* m = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(j, "hidden", &m));
    EXPECT_EQ(json_object_get_double(m), 3.0);
    ASSERT_TRUE(json_object_object_get_ex(j, "shared", &m));
    EXPECT_EQ(json_object_get_double(m), 1.0);
    json_object_put(j);
}

// A runner-backed object keeps its properties as accessors in its class's shared prototype: they
// are written with what their getter gives for that object, as a script read gives it, and not as
// the accessor records themselves.
TEST_F(JsonTest, NativePropertiesAreReadThroughTheirGetters)
{
    static KZObjectBase* object = nullptr;
    static KZObjectBase* prototype = nullptr;
    prototype = nullptr;
    const BuiltinRoutine size = [](RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
        RValue_SetReal(&r, reinterpret_cast<KZObjectBase*>(self) == object ? 7.0 : -1.0);
    };
    const KZObjectBase::NativeAccessor properties[] = {{"size", reinterpret_cast<void*>(size), nullptr}};
    object = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->InitNativeClass(&prototype, "Probe", "ProbePrototype", properties, 1);
    RValue v;
    RValue_InitObject(&v, object);
    EXPECT_EQ(Stringify(v), "{\"size\":7.0}");
    KZObjectBase* holder = NewStruct();
    holder->AddValue("o", &v, 7);
    RValue h;
    RValue_InitObject(&h, holder);
    EXPECT_EQ(Stringify(h), "{\"o\":{\"size\":7.0}}");
    json_object* tree = Json_FromRValue(&v);
    ASSERT_NE(tree, nullptr);
    json_object* member = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(tree, "size", &member));
    EXPECT_EQ(json_object_get_double(member), 7.0);
    json_object_put(tree);
}

// The secure files' codec: spaced text; decoding into an existing map keeps its keys and leaves no
// container behind for a refused member; a map holding itself writes the inner occurrence as null.
TEST_F(JsonTest, DsCodecOfTheSecureFiles)
{
    EXPECT_EQ(DS_GetJsonCodec().encodeMap, &Json_EncodeMap);
    EXPECT_EQ(DS_GetJsonCodec().decodeToMap, &Json_DecodeToMap);
    const int32_t map = Json_DecodeToMap("{\"a\": 1, \"l\": [true, \"x\"]}", -1);
    ASSERT_GE(map, 0);
    std::string text;
    ASSERT_TRUE(Json_EncodeMap(map, &text));
    // Bucket order puts either key first; both are spaced.
    EXPECT_TRUE(text == "{ \"a\": 1.0, \"l\": [ 1.0, \"x\" ] }" || text == "{ \"l\": [ 1.0, \"x\" ], \"a\": 1.0 }") << text;
    int32_t maxIndex = 0, allocated = 0;
    const int32_t listsBefore = DS_CountListsInUse(&maxIndex, &allocated);
    EXPECT_EQ(Json_DecodeToMap("{\"a\": 2, \"l\": [9], \"new\": \"n\"}", map), -1);
    EXPECT_EQ(DS_CountListsInUse(&maxIndex, &allocated), listsBefore);
    CDS_Map* m = g_DSMaps.Get(map);
    RValue key;
    RValue_SetString(&key, "a");
    EXPECT_EQ(m->Find(&key)->value.val, 1.0);
    RValue_SetString(&key, "new");
    EXPECT_STREQ(RValue_StringOrEmpty(&m->Find(&key)->value), "n");
    EXPECT_EQ(Json_DecodeToMap("[1]", -1), -1);
    EXPECT_EQ(Json_DecodeToMap("{", -1), -1);
    EXPECT_FALSE(Json_EncodeMap(-1, &text));
    // A map marked inside itself.
    RValue self;
    RValue_SetReal(&self, map);
    self.kind |= kDSMarkMap;
    RValue_SetString(&key, "self");
    DS_MapAdd(map, &key, &self);
    ASSERT_TRUE(Json_EncodeMap(map, &text));
    EXPECT_NE(text.find("\"self\": null"), std::string::npos) << text;
    m->Find(&key)->value.kind &= ~kDSMarks;
    m->Delete(&key);
    // The secure files round-trip through the codec.
    const std::string secure = DS_SecureEncode(map);
    const int32_t back = DS_SecureDecode(reinterpret_cast<const uint8_t*>(secure.data()), secure.size());
    ASSERT_GE(back, 0);
    RValue_SetString(&key, "new");
    EXPECT_STREQ(RValue_StringOrEmpty(&g_DSMaps.Get(back)->Find(&key)->value), "n");
}

}  // namespace
