// The JSON codec that stands in for the JSON built-ins' module until it installs its own
// (DS_SetJsonCodec): enough for the secure map files to round-trip the common content of a map.
//
// Encoding: string keys as they are, other keys as their printed number; reals, strings, bools,
// int32 and int64 values, undefined as null, arrays element by element, a value marked as a map or
// list as the nested container's object or array. Structs and the other kinds become null. Nesting
// (arrays, marked containers, cycles among them) stops at kDSMaxNesting with null.
//
// Decoding (json-c, with its depth limit): an object becomes a map, a nested object a map marked
// in its parent, an array a list (marked as a list in its parent map or list), numbers reals,
// true/false bools, null undefined. A top level other than an object does not parse.
#include <json-c/json.h>

#include <cstdio>
#include <string>

#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Secure.h"
#include "runner/ds/DS_Text.h"
#include "runner/gc/ScriptArray.h"

namespace {

json_object* ValueToJson(const RValue* v, int depth);

json_object* MapToJson(const CDS_Map* m, int depth)
{
    json_object* o = json_object_new_object();
    for (DSMapNode* n = m->FirstEntry(); n; n = m->After(n)) {
        std::string key;
        if ((n->key.kind & kKindMask) == VALUE_STRING) {
            key = RValue_StringOrEmpty(&n->key);
        } else {
            char buf[64];
            const uint32_t k = n->key.kind & kKindMask;
            const double d = k == VALUE_INT32 ? double(n->key.v32) : k == VALUE_INT64 ? double(n->key.v64) : n->key.val;
            std::snprintf(buf, sizeof buf, "%.17g", d);
            key = buf;
        }
        json_object_object_add(o, key.c_str(), ValueToJson(&n->value, depth + 1));
    }
    return o;
}

json_object* ListToJson(const CDS_List* l, int depth)
{
    json_object* a = json_object_new_array();
    for (int32_t i = 0; i < l->count; ++i) json_object_array_add(a, ValueToJson(&l->items[i], depth + 1));
    return a;
}

int32_t MarkedIndex(const RValue* v)
{
    const uint32_t k = v->kind & kKindMask;
    if (k == VALUE_REAL || k == VALUE_BOOL) return int32_t(v->val);
    if (k == VALUE_INT32 || k == VALUE_REF || k == VALUE_INT64) return v->v32;
    return -1;
}

json_object* ValueToJson(const RValue* v, int depth)
{
    if (depth > kDSMaxNesting) return nullptr;
    if (v->kind & kDSMarkMap) {
        const CDS_Map* m = g_DSMaps.Get(MarkedIndex(v));
        return m ? MapToJson(m, depth) : nullptr;
    }
    if (v->kind & kDSMarkList) {
        const CDS_List* l = g_DSLists.Get(MarkedIndex(v));
        return l ? ListToJson(l, depth) : nullptr;
    }
    switch (v->kind & kKindMask) {
    case VALUE_REAL:
        return json_object_new_double(v->val);
    case VALUE_STRING:
        return json_object_new_string(RValue_StringOrEmpty(v));
    case VALUE_BOOL:
        return json_object_new_boolean(v->val != 0.0);
    case VALUE_INT32:
        return json_object_new_int64(v->v32);
    case VALUE_INT64:
        return json_object_new_int64(v->v64);
    case VALUE_ARRAY: {
        json_object* a = json_object_new_array();
        if (v->arr)
            for (int32_t i = 0; i < v->arr->length; ++i) json_object_array_add(a, ValueToJson(&v->arr->items[i], depth + 1));
        return a;
    }
    default:
        return nullptr;
    }
}

bool EncodeMap(int32_t map, std::string* out)
{
    DSLockScope lock;
    const CDS_Map* m = g_DSMaps.Get(map);
    if (!m) return false;
    json_object* o = MapToJson(m, 0);
    *out = json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN);
    json_object_put(o);
    return true;
}

// ---- decoding -----------------------------------------------------------------------------------

int32_t NewMap();
int32_t NewList();

// A JSON value as a container value; nested objects and arrays become containers whose index is
// stored with the mark of their kind.
void JsonToValue(json_object* j, RValue* out)
{
    switch (json_object_get_type(j)) {
    case json_type_boolean:
        RValue_SetBool(out, json_object_get_boolean(j));
        break;
    case json_type_double:
    case json_type_int:
        RValue_SetReal(out, json_object_get_double(j));
        break;
    case json_type_string:
        RValue_SetString(out, json_object_get_string(j));
        break;
    case json_type_object: {
        const int32_t index = NewMap();
        CDS_Map* m = g_DSMaps.Get(index);
        json_object_object_foreach(j, key, member)
        {
            RValue k, v;
            RValue_SetString(&k, key);
            JsonToValue(member, &v);
            m->Add(&k, &v);
        }
        RValue_SetReal(out, double(index));
        out->kind |= kDSMarkMap;
        break;
    }
    case json_type_array: {
        const int32_t index = NewList();
        CDS_List* l = g_DSLists.Get(index);
        const size_t n = json_object_array_length(j);
        for (size_t i = 0; i < n; ++i) {
            RValue v;
            JsonToValue(json_object_array_get_idx(j, i), &v);
            l->Add(&v);
        }
        RValue_SetReal(out, double(index));
        out->kind |= kDSMarkList;
        break;
    }
    default:
        RValue_SetUndefined(out);
        break;
    }
}

int32_t NewMap()
{
    const int32_t index = g_DSMaps.Alloc();
    g_DSMaps.items[index] = new CDS_Map();
    return index;
}

int32_t NewList()
{
    const int32_t index = g_DSLists.Alloc();
    g_DSLists.items[index] = new CDS_List();
    return index;
}

int32_t DecodeToMap(const char* text, int32_t map)
{
    if (!text) return -1;
    json_tokener* tok = json_tokener_new_ex(kDSMaxNesting);
    if (!tok) return -1;
    json_object* root = json_tokener_parse_ex(tok, text, -1);
    const bool ok = root && json_tokener_get_error(tok) == json_tokener_success &&
                    json_object_get_type(root) == json_type_object;
    json_tokener_free(tok);
    if (!ok) {
        json_object_put(root);
        return -1;
    }
    DSLockScope lock;
    CDS_Map* target = map >= 0 ? g_DSMaps.Get(map) : nullptr;
    if (map >= 0 && !target) {
        json_object_put(root);
        return -1;
    }
    if (!target) {
        map = NewMap();
        target = g_DSMaps.Get(map);
    }
    json_object_object_foreach(root, key, member)
    {
        RValue k, v;
        RValue_SetString(&k, key);
        JsonToValue(member, &v);
        target->Add(&k, &v);
    }
    json_object_put(root);
    return map;
}

} // namespace

DSJsonCodec DS_JsonStandIn()
{
    DSJsonCodec c;
    c.encodeMap = EncodeMap;
    c.decodeToMap = DecodeToMap;
    return c;
}
