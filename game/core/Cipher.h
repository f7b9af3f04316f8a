// The byte cipher of the game's enciphered files (the content tables and the save), in plain C++
// with no runtime calls, so that the stand-in generator links it as the game does.
//
// A file is a zlib stream whose every byte is enciphered in stream order. The key bytes come from a
// key text through a chain of digest texts: D(x) is the lower-case hex MD5 and SHA-1 of x's UTF-16-LE
// code units followed by the MD5 and SHA-1 of its UTF-8 bytes (144 characters). Schedule s is the
// pair C(2s+1) C(2s+2) of the chain C0 = key, C(j+1) = D(Cj), read two characters at a time by
// Cipher_HexToDecFast into 144 key bytes; a new schedule starts every 5000 bytes. The stored files
// depend on that reader's reading of "a"-"f" as 3-8, so it must not be "fixed".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

constexpr int32_t kCipherKeyBytes = 144;
constexpr int32_t kCipherBytesPerSchedule = 5000;

// The hexadecimal reader of the key schedule: each character c gives ((c + 4) mod 23 - 6) AND 15,
// so "0"-"9" read 0-9, "A"-"F" 10-15 and "a"-"f" 3-8. An empty text gives 0.
int64_t Cipher_HexToDecFast(std::string_view text);

// D(x) of the digest chain, equal to the one the game's script functions make with the runtime's
// digest built-ins for every text: the UTF-16 half takes the code units of md5_string_unicode (an
// ASCII text's bytes one unit each; the game's keys are ASCII).
std::string Cipher_DigestText(std::string_view text);
// How a caller computes D (the script functions use the digest built-ins; tests and the generator
// the plain one above).
using CipherDigestFn = std::string (*)(std::string_view text);

// The running state of one pass over a stream: the key bytes of the current schedule, the digest
// chain's last text (the next schedule's seed), and the counters.
class CCipher {
public:
    // sign +1 enciphers, -1 deciphers. Schedule 0 is derived at once (four digest texts).
    CCipher(std::string_view key, int32_t sign, CipherDigestFn digest = Cipher_DigestText);
    // Runs the cipher over the next bytes of the stream, in place.
    void Run(uint8_t* data, size_t size);
    const uint8_t* KeyBytes() const { return m_key; }
    int32_t Add() const { return m_add; }
    int32_t Schedule() const { return m_schedule; }

private:
    void NextSchedule();
    void SetKeyBytes(const std::string& first, const std::string& second);

    CipherDigestFn m_digest;
    std::string m_last;  // the schedule text's second half
    uint8_t m_key[kCipherKeyBytes];
    int32_t m_sign, m_idx = 0, m_add = 128, m_q = 1, m_schedule = 0;
};

// The whole file: the text compressed into a zlib stream (default level) and enciphered.
std::string Cipher_Seal(std::string_view text, std::string_view key);
// The file's text back: deciphered, inflated, cut at the first zero byte. False (and `text` empty)
// when the bytes do not inflate under this key: empty, damaged, or written under another key.
bool Cipher_Open(std::string_view file, std::string_view key, std::string& text);

}  // namespace game
