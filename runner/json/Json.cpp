// JSON and script values (see Json.h).
#include "runner/json/Json.h"
#include "runner/json/JsonDs.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/code/ScriptRuntime.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/Function_Types.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueText.h"

namespace {

// The slot of the runtime's hidden static-initialisation marker (never written).
constexpr int32_t kStaticInitSlot = 99999;
// The ds markers' container kinds in the reference table.
constexpr int64_t kFamilyAsset = 0x01, kFamilyDs = 0x02, kFamilyInstance = 0x04, kFamilyBuffer = 0x08;

JsonState s_state;

// A method object: the filters and revivers the mapping calls (the built-ins turn script numbers
// into methods before they set them).
bool IsMethod(const RValue* v) { return v && v->Kind() == VALUE_OBJECT && KZObjectBase_IsFunction(v->obj); }

// Holds a container in the visited set while it is being converted (also when a filter raises).
struct VisitScope {
    const void* p;
    explicit VisitScope(const void* pointer) : p(pointer) { RValue_MarkVisited(p); }
    ~VisitScope() { RValue_UnmarkVisited(p); }
    VisitScope(const VisitScope&) = delete;
    VisitScope& operator=(const VisitScope&) = delete;
};

struct JsonPut {
    void operator()(json_object* o) const { json_object_put(o); }
};
using JsonPtr = std::unique_ptr<json_object, JsonPut>;

json_object* Convert(const char* key, const RValue* value, int32_t depth);

// "@i64@...$i64$" of the 64-bit pattern.
json_object* MarkedInt64(int64_t v)
{
    char text[48];
    std::snprintf(text, sizeof text, "@i64@%llx$i64$", (unsigned long long)(uint64_t)v);
    return json_object_new_string(text);
}

json_object* MarkedReal(double d)
{
    if (std::isnan(d)) return json_object_new_string("@@nan$$");
    return json_object_new_string(d > 0 ? "@@infinity$$" : "@@-infinity$$");
}

json_object* MarkedRef(int64_t payload)
{
    const int64_t tag = int64_t(uint64_t(payload) >> 32);
    const int32_t index = int32_t(uint32_t(uint64_t(payload)));
    const int64_t family = (tag >> 24) & 0xFF;
    std::string text = "@ref ";
    text += RValue_RefTypeName(tag);
    if (family == kFamilyAsset) {
        const char* name = Asset_GetName(index, int32_t(tag & 0xFFFFFF));
        text += "(";
        text += name ? name : "-1";
        text += ")";
    } else if (family == kFamilyDs || family == kFamilyInstance || family == kFamilyBuffer) {
        text += "(" + std::to_string(index) + ")";
    }
    return json_object_new_string(text.c_str());
}

// The index a marked ds value holds.
int32_t MarkedIndex(const RValue* v)
{
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return std::isfinite(v->val) ? int32_t(v->val) : -1;
    case VALUE_INT32: return v->v32;
    case VALUE_INT64:
    case VALUE_REF: return int32_t(uint32_t(uint64_t(v->v64)));
    default: return -1;
    }
}

json_object* MapToJson(int32_t index, int32_t depth)
{
    CDS_Map* map = DS_GetMap(index);
    if (!map || RValue_IsVisited(map)) return nullptr;
    VisitScope visiting(map);
    JsonPtr o(json_object_new_object());
    std::string key;
    for (DSMapNode* n = map->FirstEntry(); n; n = map->After(n)) {
        if (n->key.Kind() == VALUE_STRING) {
            key = RValue_StringOrEmpty(&n->key);
        } else {
            // Other keys by the value-text rules (1 -> "1", 2.5 -> "2.50").
            char start[64];
            start[0] = 0;
            char* buffer = start;
            char* cursor = start;
            int32_t capacity = sizeof start;
            RValue_AppendText(&cursor, &buffer, &capacity, &n->key, start);
            key = buffer;
            if (buffer != start) KZ_FREE(buffer);
        }
        json_object_object_add(o.get(), key.c_str(), Convert(key.c_str(), &n->value, depth + 1));
    }
    return o.release();
}

json_object* ListToJson(int32_t index, int32_t depth)
{
    CDS_List* list = (index >= 0 && index < g_DSLists.count) ? g_DSLists.items[index] : nullptr;
    if (!list || RValue_IsVisited(list)) return nullptr;
    VisitScope visiting(list);
    JsonPtr a(json_object_new_array_ext(list->count > 0 ? list->count : 1));
    char key[16];
    // The list may change under a filter: its count is read at every step.
    for (int32_t i = 0; i < list->count; ++i) {
        std::snprintf(key, sizeof key, "%d", i);
        RValue item = list->items[i];
        json_object_array_add(a.get(), Convert(key, &item, depth + 1));
    }
    return a.release();
}

json_object* ArrayToJson(ScriptArray* arr, int32_t depth)
{
    if (!arr) return json_object_new_array();
    if (RValue_IsVisited(arr)) return nullptr;
    VisitScope visiting(arr);
    JsonPtr a(json_object_new_array_ext(arr->length > 0 ? arr->length : 1));
    char key[16];
    for (int32_t i = 0; i < arr->length; ++i) {
        std::snprintf(key, sizeof key, "%d", i);
        RValue item = arr->items[i];
        json_object_array_add(a.get(), Convert(key, &item, depth + 1));
    }
    return a.release();
}

// The slots of one object's own members in its variable table's order.
void MemberSlots(KZObjectBase* o, std::vector<int32_t>* out)
{
    out->clear();
    if (o->slots)
        for (int32_t i = 0; i < o->numSlots; ++i) out->push_back(i);
    if (o->varMap) o->varMap->ForEach([out](SlotMap::Entry& e) { out->push_back(e.key); });
}

RValue* MemberBox(KZObjectBase* o, int32_t slot)
{
    if (o->slots && slot < o->numSlots) return &o->slots[slot];
    return o->FindMapVar(slot);
}

json_object* ObjectToJson(KZObjectBase* object, int32_t depth)
{
    JsonPtr j(json_object_new_object());
    std::vector<int32_t> slots;
    for (KZObjectBase* o = object; o; o = o->prototype) {
        MemberSlots(o, &slots);
        for (int32_t slot : slots) {
            RValue* box = MemberBox(o, slot);
            if (!box || box->Kind() == VALUE_UNSET || slot == kStaticInitSlot) continue;
            if (box->Kind() == VALUE_OBJECT && KZObjectBase_IsFunction(box->obj)) continue;
            const char* name = Variable_GetName(slot);
            if (!name || std::strncmp(name, "@@", 2) == 0) continue;
            // Own members hide inherited ones.
            if (json_object_object_get_ex(j.get(), name, nullptr)) continue;
            RValue member;
            if (box->Kind() == VALUE_ACCESSOR) {
                RValue property = *box;
                JS_CallGetter(o, &member, &property);
            } else {
                member = *box;
            }
            json_object_object_add(j.get(), name, Convert(name, &member, depth + 1));
        }
    }
    return j.release();
}

json_object* ConvertKind(const RValue* v, int32_t depth)
{
    // ds containers nested by their markers.
    if (v->kind & kDSMarks) {
        if (depth >= kJsonMaxDepth) return nullptr;
        const int32_t index = MarkedIndex(v);
        return (v->kind & kDSMarkMap) ? MapToJson(index, depth) : ListToJson(index, depth);
    }
    switch (v->Kind()) {
    case VALUE_REAL: return std::isfinite(v->val) ? json_object_new_double(v->val) : MarkedReal(v->val);
    case VALUE_STRING: return json_object_new_string(RValue_StringOrEmpty(v));
    case VALUE_ARRAY: return depth >= kJsonMaxDepth ? nullptr : ArrayToJson(v->arr, depth);
    case VALUE_PTR: {
        if (!v->ptr) return nullptr;
        char text[24];
        std::snprintf(text, sizeof text, "%p", v->ptr);
        return json_object_new_string(text);
    }
    case VALUE_OBJECT:
        if (!v->obj || depth >= kJsonMaxDepth || RValue_IsVisited(v->obj)) return nullptr;
        {
            VisitScope visiting(v->obj);
            return ObjectToJson(v->obj, depth);
        }
    case VALUE_INT32: return json_object_new_int(v->v32);
    case VALUE_INT64: {
        const int64_t n = v->v64;
        if (n >= -2147483647 && n <= 2147483646) return json_object_new_int(int32_t(n));
        const double d = double(n);
        // The double must hold it exactly (2^63, which INT64_MAX rounds to, is no int64).
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && int64_t(d) == n) return json_object_new_double(d);
        return MarkedInt64(n);
    }
    case VALUE_BOOL: return json_object_new_boolean(v->val != 0);
    case VALUE_REF: return MarkedRef(v->v64);
    default: return nullptr;  // undefined, unset, null, vectors, accessors, iterators
    }
}

json_object* Convert(const char* key, const RValue* value, int32_t depth)
{
    RValue filtered;
    const RValue* v = value;
    const RValue* filter = s_state.filter;
    // A ds-marked value is the runner's, not a script value: marks never reach a filter.
    if (IsMethod(filter) && !(value->kind & kDSMarks)) {
        RValue args[2];
        RValue_SetString(&args[0], key ? key : "");
        RValue_Assign(&args[1], value);
        RValue method = *filter;
        JS_CallMethodOnSelf(reinterpret_cast<CInstance*>(GC_GetGlobalObject()), &filtered, &method, 2, args);
        if (filtered.Kind() == VALUE_UNSET) RValue_SetUndefined(&filtered);
        v = &filtered;
    }
    DSLockScope lock;
    return ConvertKind(v, depth);
}

// ---- reading ----

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "@ref type(content)".
void DecodeRef(RValue* out, const char* text, int32_t length)
{
    const char* body = text + 5;
    const char* end = text + length;
    const char* open = static_cast<const char*>(std::memchr(body, '(', size_t(end - body)));
    if (!open) return;  // undefined
    const std::string typeName(body, open);
    const char* close = static_cast<const char*>(std::memchr(open + 1, ')', size_t(end - open - 1)));
    const std::string content(open + 1, close ? close : end);
    const int64_t tag = RValue_RefTypeByName(typeName.c_str());
    if (tag < 0) return;
    const int64_t family = (tag >> 24) & 0xFF;
    int32_t index = -1;
    if (family == kFamilyAsset) {
        int32_t type = -1;
        const int32_t found = Asset_FindIndexByName(content.c_str(), &type);
        if (found >= 0 && type == int32_t(tag & 0xFFFFFF) && Handle_IsValid(tag, found)) index = found;
    } else if (family == kFamilyDs || family == kFamilyInstance || family == kFamilyBuffer) {
        const int32_t n = std::atoi(content.c_str());
        if (Handle_IsValid(tag, n)) index = n;
        else if (tag == kRefTagInstance) index = -4;
    } else {
        return;
    }
    out->flags = 0;
    out->kind = VALUE_REF;
    out->v64 = int64_t((uint64_t(tag) << 32) | uint64_t(uint32_t(index)));
}

// Builds the value of a tree without the reviver's work at this node.
void Build(RValue* result, const char* key, json_object* tree, int32_t depth);

void Revive(RValue* result, const char* key)
{
    const RValue* reviver = s_state.reviver;
    if (!IsMethod(reviver)) return;
    RValue args[2];
    RValue_SetString(&args[0], key ? key : "");
    RValue_Assign(&args[1], result);
    RValue method = *reviver;
    RValue revived;
    JS_CallMethodOnSelf(reinterpret_cast<CInstance*>(GC_GetGlobalObject()), &revived, &method, 2, args);
    if (revived.Kind() == VALUE_UNSET) RValue_SetUndefined(&revived);
    RValue_Assign(result, &revived);
}

void Build(RValue* result, const char*, json_object* tree, int32_t depth)
{
    RValue_Free(result);
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    switch (json_object_get_type(tree)) {
    case json_type_null: break;
    case json_type_boolean: RValue_SetBool(result, json_object_get_boolean(tree) != 0); break;
    case json_type_double: RValue_SetReal(result, json_object_get_double(tree)); break;
    case json_type_int: {
        const int64_t n = json_object_get_int64(tree);
        // A positive integer beyond int64 (json-c keeps it unsigned) is kept as its magnitude.
        if (n == INT64_MAX && json_object_get_uint64(tree) > uint64_t(INT64_MAX))
            RValue_SetReal(result, double(json_object_get_uint64(tree)));
        else if (n >= -2147483647 && n <= 2147483647)
            RValue_SetReal(result, double(n));
        else
            RValue_SetInt64(result, n);
        break;
    }
    case json_type_string:
        Json_DecodeString(result, json_object_get_string(tree), json_object_get_string_len(tree),
                          s_state.keepMarkedStrings);
        break;
    case json_type_object: {
        KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_MakePlain(o);
        o->className = "___struct___";
        RValue_InitObject(result, o);
        RValue member;
        json_object_object_foreach(tree, name, child)
        {
            Build(&member, name, child, depth + 1);
            Revive(&member, name);
            o->AddValue(name, &member, 7);
        }
        break;
    }
    case json_type_array: {
        Array_MakeValue(result, nullptr);
        const int32_t n = int32_t(json_object_array_length(tree));
        RValue element;
        char index[16];
        for (int32_t i = n - 1; i >= 0; --i) {
            std::snprintf(index, sizeof index, "%d", i);
            Build(&element, index, json_object_array_get_idx(tree, size_t(i)), depth + 1);
            Revive(&element, index);
            Array_SetElement(result, &element, nullptr, i);
        }
        break;
    }
    }
}

}  // namespace

JsonState& Json_State() { return s_state; }

json_object* Json_FromRValue(const char* key, const RValue* value)
{
    if (!value) return nullptr;
    return Convert(key ? key : "", value, 1);
}

json_object* Json_FromRValue(const RValue* value) { return Json_FromRValue(nullptr, value); }

json_object* Json_DsMapToJson(int32_t map)
{
    DSLockScope lock;
    return MapToJson(map, 1);
}

json_object* Json_StructToJson(KZObjectBase* object)
{
    if (!object) return json_object_new_object();
    DSLockScope lock;
    if (RValue_IsVisited(object)) return nullptr;
    VisitScope visiting(object);
    return ObjectToJson(object, 1);
}

void Json_Stringify(RValue* out, const RValue* value, bool pretty)
{
    JsonPtr tree(Json_FromRValue(nullptr, value));
    const char* text = tree ? json_object_to_json_string_ext(tree.get(), pretty ? JSON_C_TO_STRING_PRETTY
                                                                                 : JSON_C_TO_STRING_PLAIN)
                            : "null";
    RValue_SetString(out, text);
}

void Json_DecodeString(RValue* result, const char* text, int32_t length, bool keepMarked)
{
    if (!text) text = "";
    if (keepMarked || length <= 0 || text[0] != '@') {
        RValue_SetString(result, text);
        return;
    }
    RValue_SetUndefined(result);
    if (length >= 5 && std::strncmp(text, "@ref ", 5) == 0) {
        DecodeRef(result, text, length);
        return;
    }
    if (std::strcmp(text, "@@nan$$") == 0) return RValue_SetReal(result, std::nan(""));
    if (std::strcmp(text, "@@infinity$$") == 0) return RValue_SetReal(result, INFINITY);
    if (std::strcmp(text, "@@-infinity$$") == 0) return RValue_SetReal(result, -INFINITY);
    if (length > 10 && std::strncmp(text, "@i64@", 5) == 0 && std::strcmp(text + length - 5, "$i64$") == 0) {
        // 1 to 16 hexadecimal digits exactly; anything else is not a mark.
        const int32_t digits = length - 10;
        bool ok = digits >= 1 && digits <= 16;
        uint64_t n = 0;
        for (int32_t i = 0; ok && i < digits; ++i) {
            const char c = text[5 + i];
            if (!IsHex(c)) ok = false;
            else n = (n << 4) | uint64_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        if (ok) return RValue_SetInt64(result, int64_t(n));
    }
    RValue_SetString(result, text);
}

void Json_ToRValue(RValue* result, const char* key, json_object* tree)
{
    Build(result, key ? key : "", tree, 1);
    Revive(result, key ? key : "");
}

json_object* Json_Tokenize(const char* text, int32_t length, const char** error, int32_t* used)
{
    *error = "";
    *used = 0;
    if (!text || length < 0) return nullptr;
    json_tokener* tok = json_tokener_new_ex(kJsonMaxDepth);
    if (!tok) {
        *error = "out of memory";
        return nullptr;
    }
    json_object* tree = json_tokener_parse_ex(tok, text, length);
    enum json_tokener_error err = json_tokener_get_error(tok);
    int32_t end = int32_t(json_tokener_get_parse_end(tok));
    if (err == json_tokener_continue) {
        // The tokener cannot tell a value that ends with the text ("7", "null") from one cut off
        // there: a terminator says the text is over, and a cut-off value then fails.
        tree = json_tokener_parse_ex(tok, "", 1);
        err = json_tokener_get_error(tok);
        end = length;
    }
    if (!tree && err != json_tokener_success) *error = json_tokener_error_desc(err);
    else *used = end;
    json_tokener_free(tok);
    return tree;
}

bool Json_ParseBytes(RValue* result, const char* text, int32_t length)
{
    RValue_SetUndefined(result);
    if (!text) return true;
    const char* error = "";
    int32_t used = 0;
    JsonPtr tree(Json_Tokenize(text, length, &error, &used));
    if (!tree && *error) {
        s_state.lastError = error;
        return false;
    }
    if (Options_Get().strictJSON) {
        int32_t i = used;
        while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                              text[i] == '\f' || text[i] == '\v'))
            ++i;
        if (i < length) {
            s_state.lastError = "extra characters at the end of JSON";
            return false;
        }
    }
    if (tree) Json_ToRValue(result, "", tree.get());
    return true;
}

bool Json_ParseText(RValue* result, const char* text)
{
    if (!text) {
        RValue_SetUndefined(result);
        return true;
    }
    const size_t n = std::strlen(text);
    if (n > size_t(INT32_MAX)) {
        s_state.lastError = "text too long";
        return false;
    }
    return Json_ParseBytes(result, text, int32_t(n));
}
