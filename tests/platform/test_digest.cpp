/*
 * Checks the SHA-1 and MD5 context functions against published digests and against their own
 * results for split input. Two helpers run the full order of calls (start a context, feed it,
 * finish it, format the hash as hex), and the vector tests go through them. The later tests drive
 * the contexts directly and set length fields by hand, because counter carry and overflow would
 * otherwise need enormous messages.
 */
#include "runner/platform/Digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Sha1Hex(const std::string& msg, size_t repeat = 1)
{
    SHA1Context c;
    SHA1_Reset(&c);
    for (size_t i = 0; i < repeat; ++i) SHA1_Input(&c, msg.data(), msg.size());
    EXPECT_TRUE(SHA1_Result(&c));
    char hex[41];
    SHA1_ToHex(&c, hex);
    return hex;
}

std::string Md5Hex(const std::string& msg, size_t repeat = 1)
{
    MD5Context c;
    MD5_Init(&c);
    for (size_t i = 0; i < repeat; ++i) MD5_Update(&c, msg.data(), msg.size());
    MD5_Final(&c);
    char hex[33];
    MD5_ToHex(&c, hex);
    return hex;
}

// Padding adds at least one marker byte and eight length bytes: 56 + 1 + 8 = 65, one more than a
// 64-byte block holds.
const std::string k56 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";  // two final blocks

} // namespace

// FIPS 180-1 / RFC 3174 test vectors (and the empty message).
TEST(Digest, Sha1PublishedVectors)
{
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    ASSERT_EQ(k56.size(), 56u);
    EXPECT_EQ(Sha1Hex(k56), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // One byte per call, ending exactly on a block boundary (1000000 = 15625 * 64), so the padding
    // takes a whole block of its own.
    EXPECT_EQ(Sha1Hex("a", 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1Hex("0123456701234567012345670123456701234567012345670123456701234567", 10),
              "dea356a2cddd90c7a7ecedc5ebb563934f460452");
}

// RFC 1321 test suite, plus the 56-byte message that needs two final blocks.
TEST(Digest, Md5PublishedVectors)
{
    struct Case { const char* msg; const char* hex; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.msg), c.hex) << '"' << c.msg << '"';
    EXPECT_EQ(Md5Hex("a", 1000000), "7707d6ae4e027c70eea2a935c2296f21");
}

// Feeding a message in two pieces split anywhere gives the digest of the whole.
TEST(Digest, IncrementalInputMatchesOneShot)
{
    std::string msg;
    // The cast keeps the low eight bits, so the text holds a zero byte at index 145 (145 * 37 + 11
    // = 21 * 256); lengths must come from size().
    for (int i = 0; i < 200; ++i) msg += static_cast<char>(i * 37 + 11);
    const std::string sha = Sha1Hex(msg), md5 = Md5Hex(msg);
    // Splits 0 and 200 leave one piece empty; 64, 128 and 192 end the first piece on a block
    // boundary.
    for (size_t split = 0; split <= msg.size(); ++split) {
        SHA1Context s;
        SHA1_Reset(&s);
        SHA1_Input(&s, msg.data(), split);
        SHA1_Input(&s, msg.data() + split, msg.size() - split);
        ASSERT_TRUE(SHA1_Result(&s));
        char h[41];
        SHA1_ToHex(&s, h);
        ASSERT_EQ(sha, h) << split;

        MD5Context m;
        MD5_Init(&m);
        MD5_Update(&m, msg.data(), split);
        MD5_Update(&m, msg.data() + split, msg.size() - split);
        MD5_Final(&m);
        char h5[33];
        MD5_ToHex(&m, h5);
        ASSERT_EQ(md5, h5) << split;
    }
}

TEST(Digest, Sha1ResultStates)
{
    SHA1Context c;
    SHA1_Reset(&c);
    SHA1_Input(&c, "abc", 3);
    ASSERT_TRUE(SHA1_Result(&c));
    uint32_t first[5];
    std::memcpy(first, c.hash, sizeof first);
    EXPECT_EQ(c.hash[0], 0xA9993E36u);
    EXPECT_EQ(c.computed, 1);

    // A second result: true and the digest unchanged.
    EXPECT_TRUE(SHA1_Result(&c));
    EXPECT_EQ(std::memcmp(first, c.hash, sizeof first), 0);

    // An empty input changes nothing; any other input after the result corrupts the context.
    SHA1_Input(&c, "x", 0);
    EXPECT_EQ(c.corrupted, 0);
    SHA1_Input(&c, "x", 1);
    EXPECT_EQ(c.corrupted, 1);
    EXPECT_FALSE(SHA1_Result(&c));

    // A message length past 2^64 - 1 bits corrupts the context.
    SHA1_Reset(&c);
    // This stands for 2^64 - 8 bits, so one more byte wraps the 64-bit count to zero. It must be
    // set after SHA1_Reset, which starts the count afresh.
    c.lengthLow = 0xFFFFFFF8u;
    c.lengthHigh = 0xFFFFFFFFu;
    SHA1_Input(&c, "y", 1);
    EXPECT_EQ(c.corrupted, 1);
    EXPECT_FALSE(SHA1_Result(&c));
}

TEST(Digest, Md5CountsBitsWithCarry)
{
    MD5Context m;
    MD5_Init(&m);
    m.bitCount[0] = 0xFFFFFFF8u;  // one byte short of a carry into the high word
    // The bit count implies 63 buffered bytes (0xFFFFFFF8 / 8 is 63 modulo 64). None were
    // supplied, so they get a defined value before the next byte completes the block.
    std::memset(m.input, 0, sizeof m.input);
    MD5_Update(&m, "z", 1);
    EXPECT_EQ(m.bitCount[0], 0u);
    EXPECT_EQ(m.bitCount[1], 1u);
}
