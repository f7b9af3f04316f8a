// JSON and ds containers (see JsonDs.h).
#include "runner/json/JsonDs.h"

#include <json-c/json.h>

#include <cstring>
#include <memory>

#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/json/Json.h"
#include "runner/json/JsonInternal.h"
#include "runner/value/RValue.h"

namespace {

using json_internal::JsonPtr;

int32_t NewMap()
{
    const int32_t index = g_DSMaps.Alloc();
    if (index >= 0) g_DSMaps.items[index] = new CDS_Map();
    return index;
}

int32_t NewList()
{
    const int32_t index = g_DSLists.Alloc();
    if (index >= 0) g_DSLists.items[index] = new CDS_List();
    return index;
}

void ToContainerValue(json_object* j, RValue* out);

// The members of a JSON object added to a map; a member whose key is already there keeps the old
// value, and the container a refused value made is destroyed again.
void AddMembers(CDS_Map* map, json_object* object)
{
    json_object_object_foreach(object, name, member)
    {
        RValue key, value;
        RValue_SetString(&key, name);
        ToContainerValue(member, &value);
        if (!map->Add(&key, &value)) DS_DestroyMarked(&value);
    }
}

// A JSON value as a stored container value: objects and arrays become new containers whose index
// is stored with the mark of their kind; booleans are the reals 1 and 0.
void ToContainerValue(json_object* j, RValue* out)
{
    switch (json_object_get_type(j)) {
    case json_type_null: RValue_SetUndefined(out); break;
    case json_type_boolean: RValue_SetReal(out, json_object_get_boolean(j) ? 1.0 : 0.0); break;
    case json_type_double: RValue_SetReal(out, json_object_get_double(j)); break;
    case json_type_int: {
        const int64_t n = json_object_get_int64(j); // saturated beyond int64
        if (n >= -2147483647 && n <= 2147483647)
            RValue_SetReal(out, double(n));
        else
            RValue_SetInt64(out, n);
        break;
    }
    case json_type_string:
        Json_DecodeString(out, json_object_get_string(j), json_object_get_string_len(j), false);
        break;
    case json_type_object: {
        const int32_t index = NewMap();
        if (index < 0) return RValue_SetUndefined(out);
        AddMembers(g_DSMaps.items[index], j);
        RValue_SetReal(out, double(index));
        out->kind |= kDSMarkMap;
        break;
    }
    case json_type_array: {
        const int32_t index = NewList();
        if (index < 0) return RValue_SetUndefined(out);
        CDS_List* list = g_DSLists.items[index];
        const size_t n = json_object_array_length(j);
        for (size_t i = 0; i < n; ++i) {
            RValue v;
            ToContainerValue(json_object_array_get_idx(j, i), &v);
            list->Add(&v);
        }
        RValue_SetReal(out, double(index));
        out->kind |= kDSMarkList;
        break;
    }
    }
}

// json-c's parse without the strict check; *failed tells a text that does not parse from the JSON
// null (both give no tree).
json_object* Parse(const char* text, bool* failed = nullptr)
{
    if (failed) *failed = true;
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    if (n > size_t(INT32_MAX)) return nullptr;
    const char* error = "";
    int32_t used = 0;
    json_object* tree = Json_Tokenize(text, int32_t(n), &error, &used);
    if (failed) *failed = !tree && *error;
    return tree;
}

// A new map from a JSON object.
int32_t MapFromObject(json_object* object)
{
    DSLockScope lock;
    const int32_t index = NewMap();
    if (index >= 0) AddMembers(g_DSMaps.items[index], object);
    return index;
}

// {"default": value} as a new map (the value is taken over).
int32_t WrapDefault(json_object* value)
{
    JsonPtr wrapper(json_object_new_object());
    if (json_object_object_add(wrapper.get(), "default", value) != 0) {
        json_object_put(value);
        return -1;
    }
    return MapFromObject(wrapper.get());
}

}  // namespace

bool Json_EncodeMap(int32_t map, std::string* out) { return Json_WriteMap(map, JSON_C_TO_STRING_SPACED, out); }

int32_t Json_DecodeToMap(const char* text, int32_t map)
{
    JsonPtr root(Parse(text));
    if (!root || json_object_get_type(root.get()) != json_type_object) return -1;
    if (map < 0) return MapFromObject(root.get());
    DSLockScope lock;
    CDS_Map* target = DS_GetMap(map);
    if (target) AddMembers(target, root.get());
    return -1;
}

std::string Json_EncodeMapText(int32_t map, bool pretty)
{
    std::string text;
    Json_WriteMap(map, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN, &text);
    return text;
}

int32_t Json_DecodeTextToMap(const char* text)
{
    if (!text) text = "";
    bool failed = false;
    json_object* root = Parse(text, &failed);
    if (root && json_object_get_type(root) == json_type_object) {
        JsonPtr owned(root);
        return MapFromObject(root);
    }
    // Text that does not parse is kept as a string; the JSON null is wrapped as null.
    if (failed) return WrapDefault(json_object_new_string(text));
    return WrapDefault(root);
}

int32_t Json_DecodeNumberToMap(double number) { return WrapDefault(json_object_new_double(number)); }
