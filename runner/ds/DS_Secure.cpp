// The device key and the secure map content (see DS_Secure.h).
#include "runner/ds/DS_Secure.h"
#include "runner/json/JsonDs.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/system/MachineId.h"
#include "runner/datafile/DataFile.h"
#include "runner/ds/DS.h"
#include "runner/platform/Base64.h"
#include "runner/platform/Digest.h"

namespace {

DSJsonCodec s_codec;
bool s_codecSet = false;

std::string DefaultMachineId() { return OS_GetMachineId(Game_GetHeader().gameId); }
std::string (*s_machineId)() = DefaultMachineId;

// The two one-byte constants that turn the character at the key position into its three digits.
constexpr uint8_t kOddPositionByte = 0x5A;
constexpr uint8_t kEvenPositionByte = 0xA7;

void Digest(const std::string& text, uint32_t out[5])
{
    SHA1Context c;
    SHA1_Reset(&c);
    SHA1_Input(&c, text.data(), text.size());
    SHA1_Result(&c);
    std::memcpy(out, c.hash, sizeof c.hash);
}

} // namespace

void DS_SetJsonCodec(const DSJsonCodec& codec)
{
    s_codec = codec;
    s_codecSet = codec.encodeMap && codec.decodeToMap;
}

const DSJsonCodec& DS_GetJsonCodec()
{
    static const DSJsonCodec json{Json_EncodeMap, Json_DecodeToMap};
    return s_codecSet ? s_codec : json;
}

void DS_SetMachineIdSource(std::string (*source)()) { s_machineId = source ? source : DefaultMachineId; }

// The key is rebuilt on every call from the identifier alone: a position inside it (the code of its
// third character modulo its length), the character there written as three decimal digits through
// a one-byte constant and inserted at that position, the SHA-1 of the result and the SHA-1 of the
// position as six digits, their five words interleaved as eight hex digits each.
void DS_SecureDeviceKey(char out[81])
{
    std::string id = s_machineId();
    if (id.empty()) id = "NOT SUPPORTED";
    const size_t len = id.size();
    const size_t pos = (size_t(uint8_t(id[2 % len])) % len) % len;
    const uint8_t k = (pos & 1) ? kOddPositionByte : kEvenPositionByte;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", int(uint8_t(id[pos]) ^ k));
    std::string salted = id;
    salted.insert(pos, digits);
    char position[16];
    std::snprintf(position, sizeof position, "%06d", int(pos));
    uint32_t a[5], b[5];
    Digest(salted, a);
    Digest(position, b);
    for (int i = 0; i < 5; ++i) std::snprintf(out + 16 * i, 17, "%08x%08x", a[i], b[i]);
    out[80] = 0;
}

bool DS_SecureKeyMatches(const char* text)
{
    if (!text) return false;
    char key[81];
    DS_SecureDeviceKey(key);
    for (int group = 0; group < 10; ++group)
        if (std::strncmp(text + 8 * group, key + 8 * group, 8) != 0) return false;
    return true;
}

std::string DS_SecureEncode(int32_t map)
{
    std::string json;
    if (!DS_GetJsonCodec().encodeMap(map, &json)) json = "{ }";
    const int n = int(json.size()) + 1; // the terminating zero byte is part of the content
    std::vector<char> b64(size_t(4 * ((n + 2) / 3) + 1));
    Base64_Encode(json.c_str(), n, b64.data(), int(b64.size()));
    char key[81];
    DS_SecureDeviceKey(key);
    return std::string(key, 80) + b64.data();
}

// The stored text and the decoded JSON are both terminated here: neither the file nor the decoded
// bytes need to carry a zero byte of their own.
int32_t DS_SecureDecode(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 80) return -1;
    char head[81];
    std::memcpy(head, bytes, 80);
    head[80] = 0;
    if (!DS_SecureKeyMatches(head)) return -1;
    const std::string text(reinterpret_cast<const char*>(bytes) + 80, size - 80);
    const size_t room = text.size() * 3 / 4 + 4;
    std::vector<char> decoded(room + 1, 0);
    const int n = Base64_Decode(text.c_str(), decoded.data(), int(room));
    decoded[size_t(n < 0 ? 0 : n)] = 0;
    return DS_GetJsonCodec().decodeToMap(decoded.data(), -1);
}
