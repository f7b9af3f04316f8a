// Secure map files (ds_map_secure_save / ds_map_secure_load and their buffer forms): the device key
// of this machine, then the base64 of the map's JSON text with its zero byte. A file made on
// another machine (another key) loads as no map.
//
// The JSON of maps is the JSON module's (runner/json/JsonDs.h: Json_EncodeMap, Json_DecodeToMap,
// json_encode's and json_decode's conversions); a test may put another codec in its place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct DSJsonCodec {
    // The JSON text of a live map (a value marked as a map or list becomes the nested container's
    // JSON object or array); false, leaving out alone, when the index names no live map.
    bool (*encodeMap)(int32_t map, std::string* out) = nullptr;
    // Parses zero-terminated text into a new map (map < 0, made under the lock) or into the given
    // map; its index, or -1 when the text does not parse.
    int32_t (*decodeToMap)(const char* text, int32_t map) = nullptr;
};
void DS_SetJsonCodec(const DSJsonCodec& codec);
// The installed codec, the JSON module's when none was installed.
const DSJsonCodec& DS_GetJsonCodec();

// The machine identifier the device key derives from (a digest of the machine's id and the game's
// id, or "NOT SUPPORTED"); tests may replace the source.
void DS_SetMachineIdSource(std::string (*source)());

// The content of a secure file: the 80-character device key, then the base64 (with '=' padding) of
// the JSON text including its terminating zero byte. A missing map encodes as "{ }".
std::string DS_SecureEncode(int32_t map);
// The map the content decodes to, or -1 unless it begins with this machine's key and its text
// parses. The content need not be terminated; its length is all that is read.
int32_t DS_SecureDecode(const uint8_t* bytes, size_t size);
