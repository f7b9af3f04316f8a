// JSON and ds containers: json_encode prints a ds_map as JSON, json_decode builds a tree of new
// ds_maps and ds_lists from JSON text, and the secure map files (ds_map_secure_*) store their maps
// through the same two conversions (the ds module's JSON codec).
//
// Nested containers are tied together by the ds markers (runner/ds/DS.h): a value marked as a map
// is written as that map's JSON object, one marked as a list as the list's array; decoding marks
// the nested containers it makes the same way. Everything runs under the ds lock. Text is parsed
// with the nesting limit of Json.h (kJsonMaxDepth).
#pragma once
#include <cstdint>
#include <string>

struct json_object;
struct RValue;

// The JSON object of a live map (null for an index that names none), its entries in bucket order;
// string keys as they are, other keys by the value-text rules. The caller owns the tree.
json_object* Json_DsMapToJson(int32_t map);
// The JSON text of a live map as json-c prints it with the flags (JSON_C_TO_STRING_*); false,
// leaving out alone, for an index that names no map.
bool Json_WriteMap(int32_t map, int flags, std::string* out);
// The JSON text of a live map, not pretty-printed, in json-c's spaced style (the secure files'
// form: "{ \"a\": 1.0 }"); false, leaving out alone, for an index that names no map.
bool Json_EncodeMap(int32_t map, std::string* out);
// Parses text (no strict check) that must be a JSON object. With a negative map index a new map is
// made from it and its index returned; otherwise its members are added to that live map (keys
// already there keep their values) and -1 is returned. -1 as well when the text does not parse to
// an object or the map does not exist.
int32_t Json_DecodeToMap(const char* text, int32_t map);

// json_encode of a map index: the JSON text (pretty or plain), "" for an index that names no map.
std::string Json_EncodeMapText(int32_t map, bool pretty);
// json_decode: a new map from the text; anything but a JSON object is wrapped as {"default": v}
// (the text itself as a string when it does not parse). -1 when the map cannot be made.
int32_t Json_DecodeTextToMap(const char* text);
// json_decode of a non-string argument: a new map {"default": number}.
int32_t Json_DecodeNumberToMap(double number);
