// Code inspection: code positions, source lines with and without "#line" directives, the text of a
// source line, and the byte-code listing's arguments and branch targets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/debug/DebugCode.h"

namespace {

int32_t LineAt(const char* text, int32_t position, std::string* file = nullptr)
{
    const DebugCodePosition p{0, position};
    return Debug_MapSourceLine(&p, text, file);
}

TEST(DebugCode, SourcePositionsMapToLinesAndLineDirectivesRenumberTheRest)
{
    // Line 3 is one space and the directive: it becomes line 40 of part2, and line 4 line 41.
    static const char text[] = "a\nb\n #line part2 40\nd\ne";
    struct Case {
        int32_t position;
        int32_t line;
        const char* file;
    } cases[] = {{0, 1, ""}, {2, 2, ""}, {4, 40, "part2"}, {20, 41, "part2"}, {22, 42, "part2"}, {23, -1, ""}};
    for (const Case& c : cases) {
        std::string file;
        EXPECT_EQ(LineAt(text, c.position, &file), c.line) << "position " << c.position;
        EXPECT_EQ(file, c.file) << "position " << c.position;
    }
    // A text without newlines is one line; a directive at the first character is not one.
    EXPECT_EQ(LineAt("no newline here", 0), 1);
    EXPECT_EQ(LineAt("no newline here", 14), 1);
    static const char first[] = "a\n#line x 9\nc";
    EXPECT_EQ(LineAt(first, 2), 2);
    EXPECT_EQ(LineAt(first, 12), 3);
    EXPECT_EQ(Debug_MapSourceLine(nullptr, text), -1);
    // Code points, not bytes: "é" is one position.
    EXPECT_EQ(LineAt("\xc3\xa9\nx", 2), 2);
    Debug_ClearLineTables();
}

TEST(DebugCode, TheCodePositionIsTheLastRecordNotAboveTheOffset)
{
    const int32_t table[] = {6, 0, 0, 8, 5, 20, 9};
    DebugCodePosition p{};
    ASSERT_TRUE(Debug_FindCodePosition(table, 7, &p));
    EXPECT_EQ(p.sourcePosition, 0);
    ASSERT_TRUE(Debug_FindCodePosition(table, 8, &p));
    EXPECT_EQ(p.sourcePosition, 5);
    ASSERT_TRUE(Debug_FindCodePosition(table, 400, &p));
    EXPECT_EQ(p.sourcePosition, 9);
    const int32_t late[] = {2, 4, 1};
    EXPECT_FALSE(Debug_FindCodePosition(late, 0, &p));
    EXPECT_FALSE(Debug_FindCodePosition(nullptr, 0, &p));
    EXPECT_STREQ(Debug_GetSourceLineText(nullptr, "x"), "<unknown source line>");
    const DebugCodePosition past{0, 99};
    EXPECT_STREQ(Debug_GetSourceLineText(&past, "one\ntwo"), "two");
    const DebugCodePosition second{0, 5};
    EXPECT_STREQ(Debug_GetSourceLineText(&second, "one\ntwo\nthree"), "two");
}

// The listing of one instruction word (and its operand) at a byte offset.
std::string List(std::vector<uint32_t> words, int32_t offset)
{
    std::vector<uint8_t> code(words.size() * 4);
    std::memcpy(code.data(), words.data(), code.size());
    int32_t length = 0;
    return VM_ListInstruction(code.data(), int32_t(code.size()), offset, &length);
}

TEST(DebugCode, ListingArgumentsAndBranchTargets)
{
    struct Case {
        std::vector<uint32_t> words;
        int32_t offset;
        const char* mnemonic;
        const char* argument;
    } cases[] = {
        {{0x840FFFFFu}, 0, " push.i.e ", "-1"},              // push.i of 0xFFFF
        {{0, 0, 0xB67FFFFFu}, 8, " b ", "0x00000004"},      // a branch field of all ones: o - 4
        {{0xB6000002u}, 0, " b ", "0x00000008"},
        {{0xC0040000u, 1}, 0, " push.b ", "true"},
        {{0xFFFF0000u}, 0, " break ", ""},
        {{0xFFFFFFFFu}, 0, " chkindex ", ""},
        {{0x01000000u}, 0, " unknown.d.d", ""},
    };
    for (const Case& c : cases) {
        const std::string line = List(c.words, c.offset);
        EXPECT_NE(line.find(c.mnemonic), std::string::npos) << line;
        const std::string end = std::string(c.argument) + "\n";
        ASSERT_GE(line.size(), end.size());
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    }
    // An operand that runs past the code is not read.
    EXPECT_NE(List({0xC0000000u}, 0).find("push.d"), std::string::npos);
}

} // namespace
