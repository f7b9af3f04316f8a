// runner/json: JSON and script values. The mapping between script values and JSON trees (json-c),
// used by json_stringify and json_parse and offered to other modules (the ds JSON of JsonDs.h, the
// UI layer's JSON assets, the secure map files).
//
// Values JSON cannot carry travel as marked strings, and reading recognises the marks:
//   NaN, +inf, -inf          "@@nan$$", "@@infinity$$", "@@-infinity$$"
//   int64 a double cannot    "@i64@<lower-case hex of the 64-bit pattern>$i64$"
//   hold exactly (outside -2147483647 .. 2147483646)
//   asset reference          "@ref sprite(spr_name)" ("-1" in place of a name that does not exist)
//   ds / instance / buffer   "@ref ds_map(3)" (the decimal index)
//   other references         "@ref <type name>"
//
// Hostile input: json-c's tokener is made with the nesting limit kJsonMaxDepth: a value nested
// deeper than kJsonMaxDepth levels (the root is level 1) refuses the text with "nesting too deep".
// Writing stops at the same depth (a container whose members would lie deeper is written as
// null), so whatever is written can be read back; with a filter, values that reach that depth
// raise "<built-in> :: the filter's values nest deeper than 128 levels" (the filter makes a new
// container at every level). Cycles are written as null. Numbers beyond
// int64 saturate in json-c's reader (integers) or become infinities (doubles); an "@i64@" mark
// with anything but 1 to 16 hexadecimal digits stays a string. Bytes that are not UTF-8 pass
// through unchanged.
//
// Main thread only: conversions run script callbacks (filters and revivers) and read ds
// containers under the ds lock.
#pragma once
#include <cstdint>

struct json_object;
struct RValue;
class KZObjectBase;

// The levels of nesting (the root value is level 1): containers (arrays, structs, marked ds maps and
// lists) at this level or deeper are written as null, and text with values deeper does not parse.
constexpr int32_t kJsonMaxDepth = 128;
// The longest JSON text written (256 MiB, the bound of the string built-ins' results): a longer one
// raises "<built-in> :: the JSON text would be too long" and gives the empty text.
constexpr int64_t kJsonMaxTextBytes = int64_t(1) << 28;

// ---- the per-call state -------------------------------------------------------------------------

// The process-wide state of the mapping. Each built-in saves it on entry and restores it on every
// way out (JsonStateScope), so a filter or reviver that calls the JSON built-ins again sees its own.
struct JsonState {
    const RValue* filter = nullptr;   // the stringify filter (null: none); the caller keeps it alive
    const RValue* reviver = nullptr;  // the parse reviver (null: none)
    bool keepMarkedStrings = false;   // json_parse's third argument
    const char* lastError = "";       // a constant text, set when parsing fails
};
JsonState& Json_State();

class JsonStateScope {
public:
    JsonStateScope() : m_saved(Json_State()) {}
    ~JsonStateScope() { Json_State() = m_saved; }
    JsonStateScope(const JsonStateScope&) = delete;
    JsonStateScope& operator=(const JsonStateScope&) = delete;

private:
    JsonState m_saved;
};

// ---- values to JSON -----------------------------------------------------------------------------

// A new JSON tree for the value, or null (JSON null). The key (null: the empty key) is passed only
// to the filter, which sees every value, the root first. The caller owns the tree (json_object_put).
json_object* Json_FromRValue(const char* key, const RValue* value);
// The same with the empty key (the value core's callers).
json_object* Json_FromRValue(const RValue* value);
// A struct's members as a new JSON object (own members, then the prototypes'; unset members and
// functions left out).
json_object* Json_StructToJson(KZObjectBase* object);

// The JSON text of a value as json_stringify prints it: plain (no white space) or pretty (two
// blanks of indentation); a null tree prints "null".
void Json_Stringify(RValue* out, const RValue* value, bool pretty);

// ---- JSON to values -----------------------------------------------------------------------------

// Fills result (its old content released) from the tree: null -> undefined, booleans, doubles as
// reals, integers as reals up to 2147483647 in magnitude and int64 beyond, objects as new plain
// structs (members in text order), arrays as new arrays, strings with the marked forms decoded
// unless the keep-marked-strings flag is set. The reviver, when set and callable, is called for
// every value, children first, with the key as a string.
void Json_ToRValue(RValue* result, const char* key, json_object* tree);
// Decodes one string as a JSON string value would be decoded (marks recognised unless keep).
void Json_DecodeString(RValue* result, const char* text, int32_t length, bool keepMarked);

// Parses text into result: true on success; on failure false with the reason in
// Json_State().lastError. A null text gives undefined and true. Strict JSON (the game's option)
// refuses anything but white space after the value.
bool Json_ParseText(RValue* result, const char* text);
// The same over a length-bounded text (need not be terminated).
bool Json_ParseBytes(RValue* result, const char* text, int32_t length);

// json-c's parse of length-bounded text with the nesting limit: the tree (caller owns it) or null
// with *error set ("" when the text was the JSON null). *used receives the characters consumed.
json_object* Json_Tokenize(const char* text, int32_t length, const char** error, int32_t* used);
