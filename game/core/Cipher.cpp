// The byte cipher of the game's enciphered files: key schedule, byte loop, and the whole-file forms
// (see Cipher.h).
#include "game/core/Cipher.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "runner/platform/Digest.h"
#include "runner/platform/UTF8.h"

namespace game {

namespace {

std::string Md5Hex(const void* data, size_t size)
{
    MD5Context m;
    MD5_Init(&m);
    MD5_Update(&m, data, size);
    MD5_Final(&m);
    char hex[33];
    MD5_ToHex(&m, hex);
    return hex;
}

std::string Sha1Hex(const void* data, size_t size)
{
    SHA1Context c;
    SHA1_Reset(&c);
    SHA1_Input(&c, data, size);
    SHA1_Result(&c);
    char hex[41];
    SHA1_ToHex(&c, hex);
    return hex;
}

// The text's 16-bit code units as the runtime's md5_string_unicode and sha1_string_unicode take
// them, so that this D equals the game's: the text up to its first zero byte, decoded as the
// runtime decodes script texts (the lead byte alone gives a sequence's length; one cut short by the
// end reads U+FFFD), a code point above U+FFFF as its low 16 bits and then its high bits.
std::vector<uint8_t> Utf16Le(const std::string& text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    auto unit = [&](uint32_t u) {
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    };
    for (const char* p = text.c_str(); *p;) {
        const uint32_t cp = UTF8_GetChar(&p);
        if (cp <= 0xFFFF) {
            unit(cp);
        } else {
            unit(cp & 0xFFFF);
            unit(cp >> 16);
        }
    }
    return out;
}

}  // namespace

int64_t Cipher_HexToDecFast(std::string_view text)
{
    // One digit per character, read from its code point as the runtime's ord of each character
    // reads it (the digest texts are ASCII, where the two are the same).
    const std::string terminated(text);
    uint64_t n = 0;
    for (const char* p = terminated.c_str(); *p;) {
        const int64_t c = UTF8_GetChar(&p);
        n = n * 16 + uint64_t(((c + 4) % 23 - 6) & 15);
    }
    return int64_t(n);
}

std::string Cipher_DigestText(std::string_view text)
{
    // The digest built-ins take a text up to its first zero byte.
    const std::string x(text.substr(0, text.find('\0')));
    const std::vector<uint8_t> u16 = Utf16Le(x);
    return Md5Hex(u16.data(), u16.size()) + Sha1Hex(u16.data(), u16.size()) + Md5Hex(x.data(), x.size()) +
           Sha1Hex(x.data(), x.size());
}

CCipher::CCipher(std::string_view key, int32_t sign, CipherDigestFn digest) : m_digest(digest), m_sign(sign)
{
    const std::string first = m_digest(key);
    SetKeyBytes(first, m_digest(first));
}

void CCipher::SetKeyBytes(const std::string& first, const std::string& second)
{
    m_last = second;
    const std::string s = first + second;
    // A digest function of the wrong length would leave bytes unset: they read as zero.
    std::memset(m_key, 0, sizeof m_key);
    for (int32_t i = 0; i < kCipherKeyBytes && size_t(2 * i + 1) < s.size(); ++i)
        m_key[i] = uint8_t(Cipher_HexToDecFast(std::string_view(s).substr(size_t(2 * i), 2)));
}

void CCipher::NextSchedule()
{
    const std::string first = m_digest(m_last);
    SetKeyBytes(first, m_digest(first));
    ++m_schedule;
}

void CCipher::Run(uint8_t* data, size_t size)
{
    for (size_t n = 0; n < size; ++n) {
        const int32_t k = m_key[m_idx];
        const int32_t x = data[n];
        const int32_t q = m_q & 255;
        const int32_t y = m_sign > 0 ? (((x + m_add + k) & 255) ^ k ^ q) : (((x ^ k ^ q) + m_add - k) & 255);
        if (++m_q > kCipherBytesPerSchedule) {
            m_q = 1;
            NextSchedule();
        }
        m_add += m_sign * (m_key[kCipherKeyBytes - 1 - m_idx] & 1);
        if (m_add > 255) m_add = 1;
        else if (m_add < 1) m_add = 255;
        if (++m_idx >= kCipherKeyBytes) m_idx = 0;
        data[n] = uint8_t(y);
    }
}

std::string Cipher_Seal(std::string_view text, std::string_view key)
{
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size())) !=
        Z_OK)
        return {};
    out.resize(size);
    CCipher(key, +1).Run(reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}

bool Cipher_Open(std::string_view file, std::string_view key, std::string& text)
{
    text.clear();
    std::string bytes(file);
    CCipher(key, -1).Run(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    int rc = Z_OK;
    char chunk[16384];
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END) text.append(chunk, sizeof chunk - z.avail_out);
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;  // truncated
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        text.clear();
        return false;
    }
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return true;
}

}  // namespace game
