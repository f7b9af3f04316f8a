/*
 * Hashes the id from the first usable file together with the game number using SHA-1, so the same
 * machine gives a different string for each game.
 */
#include "host/system/MachineId.h"

#include <cstdio>
#include <string>

#include "runner/platform/Digest.h"

namespace {

// The first line of the file without surrounding white space; false when unreadable or empty.
bool ReadId(const char* path, std::string* out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[256];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    std::string s(buf, n);
    // Only the first line counts: a file that opens with a line break is rejected below, even if
    // later lines hold text.
    const size_t end = s.find_first_of("\r\n");
    if (end != std::string::npos) s.resize(end);
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t");
    if (a == std::string::npos) return false;
    *out = s.substr(a, b - a + 1);
    return true;
}

}  // namespace

std::string OS_GetMachineIdFrom(const char* const* files, int count, uint32_t gameId)
{
    std::string raw;
    bool found = false;
    // Order is priority: the loop stops at the first file that yields an id.
    for (int i = 0; i < count && !found; ++i) found = ReadId(files[i], &raw);
    if (!found) return "NOT SUPPORTED";
    // Id "ab" with game 7 is hashed as "ab:7".
    raw += ":" + std::to_string(gameId);
    SHA1Context c;
    SHA1_Reset(&c);
    SHA1_Input(&c, raw.data(), raw.size());
    // A 20-byte SHA-1 digest makes 40 hex digits, plus the closing zero.
    char hex[41] = {};
    if (!SHA1_Result(&c)) return "NOT SUPPORTED";
    SHA1_ToHex(&c, hex);
    // The raw id is not kept beyond this call.
    for (char& ch : raw) ch = 0;
    return hex;
}

std::string OS_GetMachineId(uint32_t gameId)
{
    static const char* const kFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    return OS_GetMachineIdFrom(kFiles, 2, gameId);
}
