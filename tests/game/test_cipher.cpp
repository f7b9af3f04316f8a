// The game's byte cipher and key schedule against values worked out apart from the code: the key
// bytes of schedules 0 and 1 of the default content key were computed with Python's hashlib (MD5 and
// SHA-1 of the UTF-16-LE and UTF-8 forms, read in pairs by the hex reader's formula); the byte at
// offset 5000 and the first byte are recomputed here from those bytes alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Cipher.h"
#include "game/core/Settings.h"

namespace {

const uint8_t kSchedule0[144] = {
    71,  117, 3,   114, 56,  40,  84,  98,  117, 117, 81,  34,  96,  120, 85,  101, 115, 20,  137, 101, 54,  4,   119, 133,
    64,  52,  69,  99,  73,  38,  51,  6,   69,  102, 73,  105, 147, 99,  32,  98,  56,  133, 80,  149, 152, 136, 56,  70,
    20,  148, 86,  121, 131, 19,  100, 104, 97,  71,  136, 3,   132, 118, 150, 153, 55,  57,  149, 66,  101, 71,  41,  35,
    24,  103, 20,  25,  101, 130, 70,  104, 57,  19,  36,  132, 22,  85,  137, 68,  119, 115, 115, 86,  97,  68,  41,  153,
    54,  128, 84,  53,  147, 102, 150, 136, 134, 54,  150, 20,  118, 67,  51,  21,  99,  86,  137, 121, 115, 33,  80,  121,
    134, 55,  4,   9,   34,  38,  65,  37,  6,   53,  99,  120, 98,  131, 2,   102, 83,  128, 86,  134, 87,  100, 88,  8};
const uint8_t kSchedule1[144] = {
    129, 104, 116, 21,  132, 34,  6,   54,  133, 100, 52,  134, 102, 82,  49,  80,  114, 53,  51,  19,  118, 53,  71,  85,
    115, 104, 67,  40,  99,  72,  89,  83,  101, 85,  24,  134, 117, 135, 137, 2,   104, 84,  135, 70,  116, 66,  98,  120,
    22,  131, 6,   53,  135, 20,  119, 39,  149, 102, 118, 71,  56,  19,  37,  36,  137, 134, 99,  133, 100, 149, 53,  148,
    81,  100, 103, 117, 137, 89,  120, 54,  102, 51,  52,  149, 100, 6,   133, 84,  54,  120, 89,  100, 153, 137, 96,  102,
    66,  118, 102, 71,  6,   21,  33,  133, 65,  116, 88,  52,  71,  7,   96,  97,  8,   132, 121, 118, 32,  103, 68,  98,
    133, 5,   69,  4,   136, 86,  56,  119, 55,  70,  56,  136, 71,  131, 3,   130, 88,  70,  133, 131, 114, 150, 103, 132};

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(rng());
    return v;
}

TEST(GameCipher, HexReaderReadsLowerCaseLettersAsThreeToEight)
{
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {{"ff", 136}, {"FF", 255}, {"0a", 3}, {"7e", 119}, {"", 0}, {"10", 16},
                 // any other character gives a digit of its code point by the same formula, the
                 // AND taken on the negative remainder too
                 {"\x13", 10}, {"\xC3\xA9", 1}, {"a\xE2\x82\xAC", 61}};
    for (const auto& c : cases) EXPECT_EQ(game::Cipher_HexToDecFast(c.text), c.value) << '"' << c.text << '"';
}

// D of a text beyond ASCII equals the game's (the runtime's digest built-ins): worked out with
// Python's hashlib over the code units md5_string_unicode makes, U+1F600 as F600 then 0001 (no
// surrogate pair), and a lead byte FF taking the next byte into a sequence that the end cuts short,
// which reads U+FFFD. A zero byte ends the text, as it ends a text the built-ins are given.
TEST(GameCipher, DigestTextTakesTheRuntimesCodeUnits)
{
    EXPECT_EQ(game::Cipher_DigestText("\xF0\x9F\x98\x80x"),
              "d37d9f63581915b98edc16fa16b32ff2" "0e4038fe238f03449e9f74db7e4b77ec16b000de"
              "387521b62098c4bb1c77dc464d1b265c" "8b1d691b0f3ce4ef62149b1718846cd1c3b6a0df");
    EXPECT_EQ(game::Cipher_DigestText("a\xFF" "b"),
              "2906b24272d606fe454f840d8e8299d8" "8ee8e620dd794c3d4ed7977bedb36844585d2a40"
              "45b560b6678f428bcc2226dbdf5f23dd" "2b962856b5d3a293cc64cbfaf1e1580c7cefeba7");
    EXPECT_EQ(game::Cipher_DigestText(std::string_view("ab\0cd", 5)), game::Cipher_DigestText("ab"));
}

TEST(GameCipher, DefaultKeySchedulesMatchTheIndependentVector)
{
    game::CCipher cipher(game::kDefaultContentKey, +1);
    EXPECT_EQ(std::vector<uint8_t>(cipher.KeyBytes(), cipher.KeyBytes() + 144), std::vector<uint8_t>(kSchedule0, kSchedule0 + 144));
    std::vector<uint8_t> data(game::kCipherBytesPerSchedule);
    cipher.Run(data.data(), data.size());
    EXPECT_EQ(cipher.Schedule(), 1);
    EXPECT_EQ(std::vector<uint8_t>(cipher.KeyBytes(), cipher.KeyBytes() + 144), std::vector<uint8_t>(kSchedule1, kSchedule1 + 144));
}

TEST(GameCipher, FirstByteAndTheByteAtOffset5000FollowTheFormula)
{
    std::vector<uint8_t> data = RandomBytes(5001, 7);
    const std::vector<uint8_t> plain = data;
    game::CCipher(game::kDefaultContentKey, +1).Run(data.data(), data.size());

    const int k0 = kSchedule0[0];
    EXPECT_EQ(data[0], uint8_t(((plain[0] + 128 + k0) % 256) ^ k0 ^ 1));

    // The add offset before byte 5000, stepped from the key bytes alone: the step after byte 4999
    // already reads schedule 1.
    int add = 128;
    for (int n = 0; n < 5000; ++n) {
        const uint8_t* k = n + 1 >= 5000 ? kSchedule1 : kSchedule0;
        add += k[143 - n % 144] & 1;
        if (add > 255) add = 1;
    }
    const int k = kSchedule1[5000 % 144];
    EXPECT_EQ(data[5000], uint8_t(((plain[5000] + add + k) % 256) ^ k ^ 1));  // q starts again at 1
}

TEST(GameCipher, AddWrapsPastTheEndsToOneAnd255)
{
    for (const int sign : {+1, -1}) {
        game::CCipher cipher(game::kDefaultContentKey, sign);
        int wraps = 0, before = cipher.Add();
        uint8_t byte = 0;
        for (int n = 0; n < 2000; ++n) {
            cipher.Run(&byte, 1);
            const int now = cipher.Add();
            ASSERT_GE(now, 1);
            ASSERT_LE(now, 255);
            if (sign > 0 && before == 255 && now != 255) {
                EXPECT_EQ(now, 1);
                ++wraps;
            }
            if (sign < 0 && before == 1 && now != 1) {
                EXPECT_EQ(now, 255);
                ++wraps;
            }
            before = now;
        }
        EXPECT_GT(wraps, 0) << "sign " << sign;
    }
}

TEST(GameCipher, RoundTripsAcrossScheduleEdges)
{
    for (const size_t n : {0, 1, 143, 144, 145, 4999, 5000, 5001, 10001}) {
        std::vector<uint8_t> data = RandomBytes(n, uint32_t(n));
        const std::vector<uint8_t> plain = data;
        game::CCipher(game::kDefaultContentKey, +1).Run(data.data(), data.size());
        if (n > 16) {
            EXPECT_NE(data, plain) << n;
        }
        game::CCipher(game::kDefaultContentKey, -1).Run(data.data(), data.size());
        EXPECT_EQ(data, plain) << n;
    }
}

TEST(GameCipher, WholeFilesOpenOnlyUnderTheirKey)
{
    std::string text(12000, '\0');
    std::mt19937 rng(3);
    for (char& c : text) c = char('a' + rng() % 26);  // compresses to more than 5000 bytes
    const std::string file = game::Cipher_Seal(text, "key one");
    ASSERT_GT(file.size(), 5000u);
    std::string back;
    ASSERT_TRUE(game::Cipher_Open(file, "key one", back));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(game::Cipher_Open(file + "trailing", "key one", back));  // bytes after the stream are ignored
    EXPECT_EQ(back, text);

    EXPECT_FALSE(game::Cipher_Open(file, "key two", back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(game::Cipher_Open("", "key one", back));
    EXPECT_FALSE(game::Cipher_Open(file.substr(0, file.size() - 1), "key one", back));
    std::string damaged = file;
    damaged[file.size() / 2] ^= 0x40;
    EXPECT_FALSE(game::Cipher_Open(damaged, "key one", back));

    // A zero byte cuts the text.
    ASSERT_TRUE(game::Cipher_Open(game::Cipher_Seal(std::string("ab\0cd", 5), "k"), "k", back));
    EXPECT_EQ(back, "ab");
}

// The access tokens are compared without printing them, also when a comparison fails.
TEST(GameSettings, KeysComeFromTheEnvironmentThenTheFileThenTheDefault)
{
    const std::string file = testing::TempDir() + "/game_settings.ini";
    {
        FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Saved with a byte order mark and CRLF line ends, its first line a key.
        std::fputs("\xEF\xBB\xBF" "content_key = FromFile1\r\n# the game's settings\r\n[online]\r\nfeedback_token = FromFile3\r\n"
                   "analytics_token = FromFile4\r\n", f);
        std::fclose(f);
    }
    setenv("KZ_GAME_SETTINGS", file.c_str(), 1);
    setenv("KZ_SAVE_INI_KEY", "FromEnv2", 1);
    setenv("KZ_ANALYTICS_TOKEN", "FromEnv4", 1);
    game::Settings_Load();
    EXPECT_EQ(game::Settings_ContentKey(), "FromFile1");
    EXPECT_EQ(game::Settings_SaveIniKey(), "FromEnv2");
    EXPECT_TRUE(game::Settings_FeedbackToken() == "FromFile3");
    EXPECT_TRUE(game::Settings_AnalyticsToken() == "FromEnv4");
    unsetenv("KZ_GAME_SETTINGS");
    unsetenv("KZ_SAVE_INI_KEY");
    unsetenv("KZ_ANALYTICS_TOKEN");
    setenv("XDG_CONFIG_HOME", "/nonexistent-settings-folder", 1);
    game::Settings_Load();
    EXPECT_EQ(game::Settings_ContentKey(), game::kDefaultContentKey);
    EXPECT_EQ(game::Settings_SaveIniKey(), game::kDefaultSaveIniKey);
    // The services accept these built-in tokens from a game with no settings at all.
    EXPECT_TRUE(game::Settings_FeedbackToken() == "Rk8TwZq3NvLm6XbHs2GdPy9JcFa4WtUe7") << "feedback token: not the built-in one";
    EXPECT_TRUE(game::Settings_AnalyticsToken() == "Bv4TqLw8PxRm2NzKd6YhGc9FsJt3WuQe") << "analytics token: not the built-in one";
    std::remove(file.c_str());
}

}  // namespace
