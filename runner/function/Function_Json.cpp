// The JSON built-ins (see Function_Json.h). Each call saves the mapping's state (filter, reviver,
// keep-marked flag, last error) and restores it on every way out, also when a filter, a reviver or
// the call itself raises a script error.
#include "runner/function/Function_Json.h"

#include "runner/ds/DS.h"
#include "runner/function/Function_Types.h"
#include "runner/json/Json.h"
#include "runner/json/JsonDs.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

// A callable argument as a method value (a function number becomes one); undefined for anything
// else, which the mapping then ignores.
RValue CallableArg(RValue* args, int index, CInstance* self, CInstance* other)
{
    RValue method;
    if (RValue_IsCallable(&args[index])) {
        if (RValue* m = KZGMethod(args, index, self, other)) method = *m;
    }
    return method;
}

}  // namespace

// json_stringify(value, [pretty = false], [filter]): the JSON text.
void F_json_stringify(R& r, CInstance* self, CInstance* other, int32_t argc, R* a)
{
    if (argc < 1) {
        VM_ErrorText("json_stringify expects a parameter");
        return;
    }
    JsonStateScope scope;
    const bool pretty = argc > 1 && KZGB(a, 1);
    RValue filter;
    if (argc > 2) filter = CallableArg(a, 2, self, other);
    Json_State().filter = filter.Kind() == VALUE_OBJECT ? &filter : nullptr;
    RValue text;
    Json_Stringify(&text, &a[0], pretty);
    RValue_Assign(&r, &text);
}

// json_parse(text, [reviver], [keep_marked = false]): the value; a text that does not parse raises
// "JSON parse error : <reason>".
void F_json_parse(R& r, CInstance* self, CInstance* other, int32_t argc, R* a)
{
    if (argc < 1 || a[0].Kind() != VALUE_STRING) {
        VM_ErrorText("json_parse : expects a string argument");
        return;
    }
    JsonStateScope scope;
    RValue reviver;
    if (argc > 1 && a[1].Kind() != VALUE_UNDEFINED) reviver = CallableArg(a, 1, self, other);
    Json_State().reviver = reviver.Kind() == VALUE_OBJECT ? &reviver : nullptr;
    Json_State().keepMarkedStrings = argc > 2 && KZGB(a, 2);
    // The argument's record is held for the parse: a reviver may overwrite the variable it came from.
    RValue source = a[0];
    const SharedString* s = source.str;
    const char* text = s && s->text ? s->text : "";
    const int32_t length = s && s->text ? int32_t(uint32_t(s->length) & 0x7FFFFFFFu) : 0;
    RValue value;
    if (!Json_ParseBytes(&value, text, length)) {
        VM_Error("JSON parse error : %s", Json_State().lastError);
        return;
    }
    RValue_Assign(&r, &value);
}

// json_encode(map, [pretty = false]): the map as JSON text, "" for an index that names no map.
void F_json_encode(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    const int32_t map = argc > 0 ? KZGI32(a, 0) : -1;
    const bool pretty = argc > 1 && KZGB(a, 1);
    RValue_SetString(&r, Json_EncodeMapText(map, pretty).c_str());
}

// json_decode(text): a new ds_map reference; anything but a JSON object is wrapped as "default".
void F_json_decode(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    int32_t map = -1;
    if (argc > 0 && a[0].Kind() == VALUE_STRING) map = Json_DecodeTextToMap(RValue_StringOrEmpty(&a[0]));
    else map = Json_DecodeNumberToMap(argc > 0 ? KZGR(a, 0) : 0.0);
    DS_SetHandle(&r, kRefTagDsMapHandle, map);
}
