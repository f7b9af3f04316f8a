// JSON and script values: the reading half and the per-call state (see Json.h; the writing half is
// JsonWrite.cpp).
#include "runner/json/Json.h"
#include "runner/json/JsonInternal.h"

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

using namespace json_internal;

// Turns JSON text into script values in two stages: json-c parses the text into a tree, then a
// recursive walk converts each node, decoding marked strings and passing finished values to the
// reviver. The parse entry points own the tree and release it once the walk is over. The walk
// takes its reviver and keep-marks flag from this shared state, so a caller sets them before
// parsing, and failed parses leave their reason here.
JsonState s_state;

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
    // A missing closing parenthesis is tolerated: the content then runs to the end of the text.
    const std::string content(open + 1, close ? close : end);
    const int64_t tag = RValue_RefTypeFromName(typeName.c_str());
    if (tag < 0) return;
    // The tag holds the family in bits 24 to 31 and, for assets, the asset type in the 24 bits
    // below.
    const int64_t family = (tag >> 24) & 0xFF;
    int32_t index = -1;
    if (family == kFamilyAsset) {
        int32_t type = -1;
        const int32_t found = Asset_FindIndexByName(content.c_str(), &type);
        // The name must belong to an asset of the type the mark states. Otherwise the index stays
        // -1 and the result is still a reference, not undefined.
        if (found >= 0 && type == int32_t(tag & 0xFFFFFF) && Handle_IsValid(tag, found)) index = found;
    } else if (family == kFamilyDs || family == kFamilyInstance || family == kFamilyBuffer) {
        const int32_t n = std::atoi(content.c_str());
        // atoi gives 0 for content that does not start with a number, so such a mark is tested as
        // index 0.
        if (Handle_IsValid(tag, n)) index = n;
        else if (tag == kRefTagInstance) index = -4;
    } else {
        return;
    }
    out->flags = 0;
    out->kind = VALUE_REF;
    // The index goes through uint32_t so that -1 fills only the low half; sign extension would
    // overwrite the tag in the high half.
    out->v64 = int64_t((uint64_t(tag) << 32) | uint64_t(uint32_t(index)));
}

// Builds the value of a tree without the reviver's work at this node.
void Build(RValue* result, const char* key, json_object* tree, int32_t depth);

// Swaps a finished value for the reviver's answer, or leaves it alone when no method is set. Build
// calls it on each child before storing it, and Json_ToRValue calls it last for the root.
void Revive(RValue* result, const char* key)
{
    const RValue* reviver = s_state.reviver;
    if (!IsMethod(reviver)) return;
    RValue args[2];
    RValue_SetString(&args[0], key ? key : "");
    RValue_Assign(&args[1], result);
    RValue method = *reviver;
    RValue revived;
    // The method runs with the global object as self and gets the key and the value as its two
    // arguments.
    JS_CallMethodOnSelf(reinterpret_cast<CInstance*>(GC_GetGlobalObject()), &revived, &method, 2, args);
    if (revived.Kind() == VALUE_UNSET) RValue_SetUndefined(&revived);
    RValue_Assign(result, &revived);
}

void Build(RValue* result, const char*, json_object* tree, int32_t depth)
{
    // Callers reuse one RValue for all members or elements, so the previous content is released
    // before the new value is written.
    RValue_Free(result);
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    switch (json_object_get_type(tree)) {
    case json_type_null: break;
    case json_type_boolean: RValue_SetBool(result, json_object_get_boolean(tree) != 0); break;
    case json_type_double: RValue_SetReal(result, json_object_get_double(tree)); break;
    case json_type_int: {
        // Beyond int64 the reader saturates (json-c keeps a larger positive integer unsigned and
        // answers INT64_MAX for it): such an integer is the int64 INT64_MAX, as INT64_MIN below.
        const int64_t n = json_object_get_int64(tree);
        // 2147483647 becomes a real, while 2147483648 and -2147483648 become int64.
        if (n >= -2147483647 && n <= 2147483647)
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
        // Elements are built from the last to the first, so a reviver on a three-element array
        // sees the keys "2", "1", "0".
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

void Json_DecodeString(RValue* result, const char* text, int32_t length, bool keepMarked)
{
    if (!text) text = "";
    // Text without a leading '@' cannot be a mark and skips the comparisons below.
    if (keepMarked || length <= 0 || text[0] != '@') {
        RValue_SetString(result, text);
        return;
    }
    // This is the answer for an "@ref" mark that cannot be resolved; the other paths overwrite it.
    RValue_SetUndefined(result);
    if (length >= 5 && std::strncmp(text, "@ref ", 5) == 0) {
        DecodeRef(result, text, length);
        return;
    }
    if (std::strcmp(text, "@@nan$$") == 0) return RValue_SetReal(result, std::nan(""));
    if (std::strcmp(text, "@@infinity$$") == 0) return RValue_SetReal(result, INFINITY);
    if (std::strcmp(text, "@@-infinity$$") == 0) return RValue_SetReal(result, -INFINITY);
    // The prefix and suffix take five characters each, so a length above 10 leaves at least one
    // digit between them.
    if (length > 10 && std::strncmp(text, "@i64@", 5) == 0 && std::strcmp(text + length - 5, "$i64$") == 0) {
        // 1 to 16 hexadecimal digits exactly; anything else is not a mark.
        const int32_t digits = length - 10;
        bool ok = digits >= 1 && digits <= 16;
        uint64_t n = 0;
        for (int32_t i = 0; ok && i < digits; ++i) {
            const char c = text[5 + i];
            // Each digit shifts the number by four bits: "1f" gives 1, then 31. Setting bit 0x20
            // folds upper-case letters to lower case.
            if (!IsHex(c)) ok = false;
            else n = (n << 4) | uint64_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        // The digits are a bit pattern, not a magnitude: sixteen f digits give -1.
        if (ok) return RValue_SetInt64(result, int64_t(n));
    }
    // Text that merely begins with '@', or a malformed int64 mark, is kept as an ordinary string.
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
        // The second call counted its position within the one-character terminator, so the end is
        // set to the whole text instead.
        end = length;
    }
    // A null tree with a success code is the JSON null: the error stays empty, which is how
    // callers tell it from a failure. The descriptions are json-c's constant strings and outlive
    // the tokener.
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
    // The owning pointer releases the tree on every return below, including the strict refusal.
    JsonPtr tree(Json_Tokenize(text, length, &error, &used));
    if (!tree && *error) {
        s_state.lastError = error;
        return false;
    }
    // The tokener stops after the first complete value. Strict mode therefore scans the rest
    // itself: "[1] x" is refused at the x, while trailing blanks pass. Without it the rest is
    // ignored.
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
    // For the JSON null there is no tree to convert, and the undefined set at the start is the
    // result.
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
    // The tokener takes an int32_t length, so a longer text is refused before the cast could wrap
    // it.
    if (n > size_t(INT32_MAX)) {
        s_state.lastError = "text too long";
        return false;
    }
    return Json_ParseBytes(result, text, int32_t(n));
}
