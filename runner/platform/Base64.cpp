/*
 * Turns bytes into base64 text and back, over buffers that the caller owns and sizes. Encoding
 * checks the whole output size before it writes, so a short buffer gets no partial text, while
 * decoding runs until the text or the buffer ends. Both decoding and the length count classify
 * characters through Sextet, and nothing is kept between calls.
 */
#include "runner/platform/Base64.h"
#include "runner/platform/ErrorHook.h"
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a character, or -1 for any character outside the alphabet.
int Sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}

bool Base64_Encode(const void* bytes, int n, char* out, int size)
{
    if (n < 0) n = 0;
    int64_t encoded = int64_t(n + 2) / 3 * 4;
    // Equality fails too, because the terminator needs one more byte: 4 input bytes give 8
    // characters and need a size of 9.
    if (int64_t(size) <= encoded) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size %d\n",
                      int(encoded), size);
        if (out && size > 0) out[0] = 0;
        ErrorHook_Report(message);
        return false;
    }
    const auto* in = static_cast<const unsigned char*>(bytes);
    char* o = out;
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    // One leftover byte gives two characters and "==", two give three and "="; the missing bytes
    // count as zero bits.
    if (i < n) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (i + 1 < n) v |= uint32_t(in[i + 1]) << 8;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    *o = 0;
    return true;
}

int Base64_Decode(const char* text, void* out, int size)
{
    auto* o = static_cast<unsigned char*>(out);
    int written = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (;;) {
        int values[4];
        int got = 0;
        while (got < 4) {
            int v = Sextet(s[got]);   // the terminator is outside the alphabet: no read beyond it
            if (v < 0) break;
            values[got++] = v;
        }
        s += got;
        uint32_t group = 0;
        for (int k = 0; k < got; ++k) group |= uint32_t(values[k]) << (18 - 6 * k);
        // Only whole bytes count: 2 characters carry 12 bits and give 1 byte, 3 carry 18 and give
        // 2, a lone one gives none.
        int bytes = got == 4 ? 3 : got == 3 ? 2 : got == 2 ? 1 : 0;
        for (int k = 0; k < bytes && written < size; ++k) o[written++] = static_cast<unsigned char>(group >> (16 - 8 * k));
        if (got < 4 || written >= size) return written;
    }
}

int Base64_DecodedLength(const char* text)
{
    size_t length = std::strlen(text);
    if (length == 0) return 0;
    size_t groups = (length + 3) / 4;
    size_t last = (groups - 1) * 4;
    int count = 0;
    // Earlier groups count as full without being examined. "TWFuTQ==" has 2 groups and last = 4;
    // only 'Q' counts, so the answer is 3 + 1 = 4.
    for (size_t i = last + 1; i < length && i < last + 4 && Sextet(static_cast<unsigned char>(text[i])) >= 0; ++i) ++count;
    return int((groups - 1) * 3) + count;
}
