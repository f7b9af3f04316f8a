// UTF-8 coding, base64, MurmurHash3 and the small support routines, against published vectors.
#include "runner/platform/Base64.h"
#include "runner/platform/ErrorHook.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/MurmurHash3.h"
#include "runner/platform/Support.h"
#include "runner/platform/UTF8.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// A text in a block of exactly its size, so a sanitizer build catches any read past the terminator.
struct ExactText {
    // The count of size() + 1 takes in the terminator that c_str() guarantees, so the block ends
    // right after it with no slack.
    explicit ExactText(const std::string& s) : bytes(new char[s.size() + 1])
    {
        std::memcpy(bytes, s.c_str(), s.size() + 1);
    }
    // The object owns its block and frees it once here, so instances stay plain locals and are not
    // copied.
    ~ExactText() { delete[] bytes; }
    char* bytes;
};
}

TEST(UTF8, EncodeMatchesPublishedForms)
{
    // The values sit on both sides of each change in encoded length: 0x7F/0x80, 0x7FF/0x800 and
    // 0xFFFF/0x10000, up to the last code point 0x10FFFF. For example 0x20AC splits into the bits
    // 0010, 000010 and 101100, giving E2 82 AC.
    struct Case {
        uint32_t cp;
        const char* bytes;
    } cases[] = {{0x24, "\x24"},           {0x7F, "\x7F"},           {0x80, "\xC2\x80"},
                 {0xA2, "\xC2\xA2"},       {0x7FF, "\xDF\xBF"},      {0x800, "\xE0\xA0\x80"},
                 {0x20AC, "\xE2\x82\xAC"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
                 {0x10348, "\xF0\x90\x8D\x88"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        // Zero filling supplies the terminator for the string comparison, which then also fails if
        // extra non-zero bytes follow the encoded ones.
        char buffer[8] = {};
        int n = UTF8_Encode(buffer, c.cp);
        EXPECT_EQ(n, int(std::strlen(c.bytes)));
        EXPECT_STREQ(buffer, c.bytes);
        const char* cursor = c.bytes;
        // Peeking takes the pointer by value, while UTF8_GetChar takes its address and must move
        // it by exactly the n bytes that encoding produced.
        EXPECT_EQ(UTF8_PeekChar(c.bytes), c.cp);
        EXPECT_EQ(UTF8_GetChar(&cursor), c.cp);
        EXPECT_EQ(cursor, c.bytes + n);
    }
    char text[16] = {};
    char* writer = text;
    UTF8_PutChar(&writer, 'a');
    UTF8_PutChar(&writer, 0x20AC);
    // One byte for 'a' plus three for 0x20AC moves the writer by 4.
    EXPECT_EQ(writer, text + 4);
    EXPECT_STREQ(text, "a\xE2\x82\xAC");
}

TEST(UTF8, DecodeStopsAtTheTerminator)
{
    ExactText text("a\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88");
    const char* c = text.bytes;
    EXPECT_EQ(UTF8_GetChar(&c), 0x61u);
    EXPECT_EQ(UTF8_GetChar(&c), 0xA2u);
    EXPECT_EQ(UTF8_GetChar(&c), 0x20ACu);
    EXPECT_EQ(UTF8_GetChar(&c), 0x10348u);
    EXPECT_EQ(UTF8_GetChar(&c), 0u);
    EXPECT_EQ(UTF8_GetChar(&c), 0u);   // stays on the terminator

    // Sequences cut short by the terminator: a replacement character, cursor on the terminator.
    for (const char* cut : {"\xC2", "\xE2\x82", "\xF0\x90\x8D", "x\xF0"}) {
        ExactText t(cut);
        const char* p = t.bytes;
        // Only the final decoded value is kept, because "x\xF0" first yields a valid 'x' and then
        // the replacement character.
        uint32_t last = 0;
        while (*p) last = UTF8_GetChar(&p);
        EXPECT_EQ(last, 0xFFFDu) << cut;
        EXPECT_EQ(p, t.bytes + std::strlen(cut));
        // This peeks at the last byte alone, which is a lead byte in "\xC2" but a stray
        // continuation byte in "\xE2\x82"; both must give 0xFFFD.
        EXPECT_EQ(UTF8_PeekChar(t.bytes + std::strlen(cut) - 1), 0xFFFDu);
    }
}

TEST(UTF8, LengthCountsCodePointsWithoutOverreading)
{
    EXPECT_EQ(UTF8_Length(""), 0);
    EXPECT_EQ(UTF8_Length("\xC2\xA2\xE2\x82\xAC"), 2);
    // Every length from 0 to 40 in blocks of exactly that size, mixing one- to four-byte forms.
    const std::string pieces[] = {"a", "\xC2\xA2", "\xE2\x82\xAC", "\xF0\x90\x8D\x88"};
    std::string s;
    int points = 0;
    // The check runs before a piece is appended, so points always matches the current text. The
    // sizes tested run 0, 1, 3, 6, 10, 11, 13 and so on up to 36; reaching 40 ends the loop.
    for (int i = 0; s.size() < 40; ++i) {
        ExactText t(s);
        EXPECT_EQ(UTF8_Length(t.bytes), points) << s.size();
        s += pieces[i % 4];
        ++points;
    }
}

TEST(UTF8, Comparisons)
{
    EXPECT_EQ(UTF8_CompareNoCase("Hello", "hELLO"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("abc", "abd"), 'c' - 'd');
    // Case is ignored only when looking for the first difference. The result then subtracts the
    // unfolded characters, here 67 - 100 = -33.
    EXPECT_EQ(UTF8_CompareNoCase("ABC", "abd"), 'C' - 'd');   // the code points as they stand
    // The shorter text contributes its terminator as 0, so the result is 0 - 'c'.
    EXPECT_EQ(UTF8_CompareNoCase("ab", "abc"), -'c');
    EXPECT_EQ(UTF8_CompareNoCase("abc", "ab"), 'c');
    EXPECT_EQ(UTF8_CompareNoCase("\xE2\x82\xAC", "\xE2\x82\xAC"), 0);

    EXPECT_EQ(UTF8_CompareN("abcd", "abce", 3), 0);
    EXPECT_EQ(UTF8_CompareN("abcd", "abce", 4), 'd' - 'e');
    EXPECT_EQ(UTF8_CompareN("ab", "ab", 9), 0);
    // The limit counts code points, not bytes: the second one is compared whole, giving 0x20AC -
    // 0xA2.
    EXPECT_EQ(UTF8_CompareN("a\xE2\x82\xAC", "a\xC2\xA2", 2), 0x20AC - 0xA2);
    EXPECT_EQ(UTF8_CompareN("x", "y", 0), 0);
}

TEST(UTF8, FindLastOf)
{
    const char* path = "dir/sub\\file.txt";
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '\\'), path + 7);
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '/'), path + 3);
    // Searching for 0 matches the terminator itself, so the result points at the end of the text
    // instead of being null.
    EXPECT_EQ(UTF8_FindLastOf(path, 0, 'q'), path + std::strlen(path));
    EXPECT_EQ(UTF8_FindLastOf(path, 'q', 'z'), nullptr);
    const char* euros = "\xE2\x82\xAC" "x" "\xE2\x82\xAC" "y";
    // The result points at the first byte of the match: three bytes of the first euro sign plus
    // 'x' put the second at offset 4.
    EXPECT_EQ(UTF8_FindLastOf(euros, 0x20AC, 0x20AC), euros + 4);
    EXPECT_EQ(UTF8_FindLastOf(euros, 0x20AC, 'q'), euros + 4);
    EXPECT_EQ(UTF8_FindLastOf("", 'a', 'b'), nullptr);
}

// RFC 4648 section 10 test vectors, both ways.
TEST(Base64, RfcVectors)
{
    struct Case {
        const char* plain;
        const char* coded;
    } cases[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        int n = int(std::strlen(c.plain));
        char out[32];
        EXPECT_TRUE(Base64_Encode(c.plain, n, out, sizeof out));
        EXPECT_STREQ(out, c.coded);
        EXPECT_EQ(Base64_DecodedLength(c.coded), n);
        char back[32] = {};
        EXPECT_EQ(Base64_Decode(c.coded, back, sizeof back), n);
        // The string is built from the explicit length n, so the comparison does not depend on a
        // terminator after the decoded bytes.
        EXPECT_EQ(std::string(back, size_t(n)), c.plain);
    }
}

TEST(Base64, BinaryRoundTripAndStops)
{
    unsigned char all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
    // 256 bytes make 85 full groups of three and one left over, so 86 groups of four characters
    // plus the terminator. The buffer fits exactly, which proves that an exact fit is accepted.
    char coded[4 * 86 + 1];
    ASSERT_TRUE(Base64_Encode(all, 256, coded, sizeof coded));
    EXPECT_EQ(std::strlen(coded), 4u * 86);
    ExactText exact(coded);
    int length = Base64_DecodedLength(exact.bytes);
    EXPECT_EQ(length, 256);
    // The extra byte is a guard: it must still hold 0xCC after decoding into the 256 bytes before
    // it.
    std::vector<unsigned char> back(size_t(length) + 1, 0xCC);
    EXPECT_EQ(Base64_Decode(exact.bytes, back.data(), length), 256);
    EXPECT_EQ(std::memcmp(back.data(), all, 256), 0);
    EXPECT_EQ(back[256], 0xCC);

    // Decoding stops at '=' or at a character outside the alphabet, and never passes size.
    char out[16] = {};
    EXPECT_EQ(Base64_Decode("Zm9v!Zm9v", out, sizeof out), 3);
    // Three characters before the '=' carry 18 bits, which yields two whole bytes; the valid group
    // after it is ignored.
    EXPECT_EQ(Base64_Decode("Zm9=Zm9v", out, sizeof out), 2);
    std::memset(out, 0xCC, sizeof out);
    // The input holds six bytes, so a size of 4 cuts the second group after its first byte.
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", out, 4), 4);
    EXPECT_EQ(static_cast<unsigned char>(out[4]), 0xCC);
    EXPECT_EQ(Base64_Decode("", out, sizeof out), 0);
    EXPECT_EQ(Base64_DecodedLength("QUI="), 2);
    EXPECT_EQ(Base64_DecodedLength("QUJD!"), 3);
}

TEST(Base64, TooSmallABufferIsReported)
{
    // Static storage lets the hook lambda write to it without a capture. It outlives a single run
    // of the test, hence the clear().
    static std::string report;
    report.clear();
    ErrorHook_SetReport([](const char* m) { report = m; });
    char out[8];
    std::memset(out, 0xCC, sizeof out);
    // Six bytes need eight characters, more than the five offered.
    EXPECT_FALSE(Base64_Encode("foobar", 6, out, 5));
    ErrorHook_SetReport(nullptr);
    EXPECT_EQ(report,
              "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 8, buffer size 5\n");
    // A refused call leaves an empty text in the buffer and does not touch the byte just past the
    // stated size.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(static_cast<unsigned char>(out[5]), 0xCC);
}

// Vectors of the reference implementation (as widely republished).
TEST(MurmurHash3, PublishedVectors)
{
    // The length is stored separately because some inputs contain zero bytes, where strlen would
    // stop early. The hash works on four-byte blocks, so lengths 1 to 3 exercise the tail alone,
    // and 13 is three blocks plus one tail byte.
    struct Case {
        const char* text;
        int length;
        uint32_t seed;
        uint32_t hash;
    } cases[] = {
        {"", 0, 0, 0},
        {"", 0, 1, 0x514E28B7},
        {"", 0, 0xFFFFFFFF, 0x81F16F39},
        {"\0\0\0\0", 4, 0, 0x2362F9DE},
        {"\xFF\xFF\xFF\xFF", 4, 0, 0x76293B50},
        {"\x21\x43\x65\x87", 4, 0, 0xF55B516B},
        {"\x21\x43\x65\x87", 4, 0x5082EDEE, 0x2362F9DE},
        {"\x21\x43\x65", 3, 0, 0x7E4A8634},
        {"\x21\x43", 2, 0, 0xA0F7B07A},
        {"\x21", 1, 0, 0x72661CF4},
        {"aaaa", 4, 0x9747B28C, 0x5A97808A},
        {"aaa", 3, 0x9747B28C, 0x283E0130},
        {"aa", 2, 0x9747B28C, 0x5D211726},
        {"a", 1, 0x9747B28C, 0x7FA09EA6},
        {"abcd", 4, 0x9747B28C, 0xF0478627},
        {"abc", 3, 0x9747B28C, 0xC84A62DD},
        {"Hello, world!", 13, 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 43, 0x9747B28C, 0x2FA826CD},
    };
    for (const Case& c : cases) EXPECT_EQ(MurmurHash3_x86_32(c.text, c.length, c.seed), c.hash) << c.text << " " << c.seed;
}

TEST(Support, NextPowerOfTwo)
{
    // Powers of two map to themselves and 0 stays 0. 1 << 30 is the largest power of two that a
    // 32-bit int can hold.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {17, 32}, {32, 32}, {33, 64}, {1 << 30, 1 << 30}};
    for (const auto& c : cases) EXPECT_EQ(Support_NextPowerOfTwo(c[0]), c[1]) << c[0];
    EXPECT_FALSE(Support_IsBigEndian());
}

TEST(Support, FilenamePath)
{
    // The cut is at the last separator of either kind. The flag only decides whether that
    // separator is kept, so "/x" gives "/" or an empty text.
    struct Case {
        const char* text;
        bool withSeparator;
        const char* path;
    } cases[] = {{"file.txt", true, ""},          {"a/b/", true, "a/b/"},   {"a/b/c.txt", false, "a/b"},
                 {"C:\\x\\y.txt", true, "C:\\x\\"}, {"/x", false, ""},       {"/x", true, "/"},
                 {"a\\b/c", false, "a\\b"},        {"a/b\\c", true, "a/b\\"}, {"", true, ""}};
    for (const Case& c : cases) {
        char* path = Support_FilenamePath(c.text, c.withSeparator);
        EXPECT_STREQ(path, c.path) << c.text;
        // The caller frees each result, including the empty ones.
        KZ_FREE(path);
    }
}

TEST(Support, WideToNarrow)
{
    // Each UTF-16 unit keeps only its low byte, so U+0141 becomes 0x41 and the result reads
    // "AbAz".
    char* narrow = String_WideToNarrow(u"Ab\u0141z");
    EXPECT_STREQ(narrow, "Ab\x41z");
    KZ_FREE(narrow);
    EXPECT_EQ(String_WideToNarrow(nullptr), nullptr);
}

namespace {
struct Grid {
    int columns = 0, rows = 0;
    std::vector<std::vector<std::string>> cells;
};
Grid ParseCSV(const std::string& text)
{
    Grid grid;
    // The lambda captures nothing and reaches the grid through the user pointer. Rows and cells
    // grow on demand, so a short line keeps only the cells it was given.
    auto keep = [](void* user, int column, int row, const char* cell) {
        auto& cells = static_cast<Grid*>(user)->cells;
        if (cells.size() <= size_t(row)) cells.resize(size_t(row) + 1);
        if (cells[size_t(row)].size() <= size_t(column)) cells[size_t(row)].resize(size_t(column) + 1);
        cells[size_t(row)][size_t(column)] = cell;
    };
    CSVShape shape = Support_ParseCSV(text.data(), text.size(), keep, &grid);
    grid.columns = shape.columns;
    grid.rows = shape.rows;
    return grid;
}
}

TEST(Support, CSVQuotingAndLineEnds)
{
    // The quotes protect the comma, and each doubled quote inside them becomes a single one.
    Grid g = ParseCSV("a,\"b,\"\"c\"\"\",d");
    ASSERT_EQ(g.rows, 1);
    ASSERT_EQ(g.columns, 3);
    EXPECT_EQ(g.cells[0], (std::vector<std::string>{"a", "b,\"c\"", "d"}));

    // '\r', '\n' and "\r\n" end lines (the pair once); a last line without an end counts; cells
    // past the first line's column count are dropped; a quoted line end stays in its cell.
    g = ParseCSV("x,y\r\nz,w,extra\rq\n\"multi\nline\",v");
    // The first line, "x,y", fixes the count at two, which is why "extra" is dropped from the
    // second.
    EXPECT_EQ(g.columns, 2);
    ASSERT_EQ(g.rows, 4);
    EXPECT_EQ(g.cells[0], (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(g.cells[1], (std::vector<std::string>{"z", "w"}));
    EXPECT_EQ(g.cells[2], (std::vector<std::string>{"q"}));
    EXPECT_EQ(g.cells[3], (std::vector<std::string>{"multi\nline", "v"}));

    g = ParseCSV("one\n");
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(ParseCSV("").rows, 0);
    // Blank lines count as rows, yet a final line end opens no further one, so two line ends give
    // two rows.
    EXPECT_EQ(ParseCSV("\n\n").rows, 2);
}
