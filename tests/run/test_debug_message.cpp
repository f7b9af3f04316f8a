// The debug-message printer and the placeholder substitution behind show_debug_message and
// show_debug_message_ext.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/function/Function_Run.h"
#include "runner/run/Console.h"

namespace {

std::vector<std::string> g_pieces;

TEST(DebugMessage, LongTextsGoOutInPiecesOf1023Bytes)
{
    Console_ResetSettings();
    Console_SetOutputHook([](const char* text) { g_pieces.emplace_back(text); });
    struct Case {
        size_t length;
        std::vector<size_t> pieces;  // lengths of the console writes, the last with its line end
    };
    const Case cases[] = {
        {0, {1}}, {1023, {1024}}, {1024, {1025}},  // up to 1024 bytes: one write
        {1025, {1023, 3}},                         // (1025 - 1) / 1023 = 1 piece, then 2 bytes + "\n"
        {3000, {1023, 1023, 955}},                 // two pieces, then 954 bytes + "\n"
        {5000, {1023, 1023, 1023, 1023, 909}},     // past the console's own 4095-byte limit
    };
    for (const Case& c : cases) {
        g_pieces.clear();
        std::string text;
        for (size_t i = 0; i < c.length; ++i) text += char('a' + i % 26);
        ::testing::internal::CaptureStdout();
        DebugMessage_PrintText(text);
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, text + "\n") << c.length;
        std::vector<size_t> lengths;
        for (const std::string& p : g_pieces) lengths.push_back(p.size());
        EXPECT_EQ(lengths, c.pieces) << c.length;
    }
    Console_SetOutputHook(nullptr);
}

TEST(DebugMessage, Placeholders)
{
    struct Case {
        const char* format;
        std::vector<std::string> values;
        const char* expect;
    };
    const Case cases[] = {
        {"{0}+{1}={2}", {"1", "2", "3"}, "1+2=3"},
        {"{1} and {0}", {"a", "b"}, "b and a"},
        {"{{0}}", {"x"}, "{0}"},
        {"{5} { } {0", {"a", "b"}, "{5} { } {0"},        // no value, lone braces: as written
        {"{{0}} {0}", {}, "{{0}} {0}"},                  // no values: unchanged, braces not collapsed
        {"{0}{0}", {"é"}, "éé"},                         // a value used twice; UTF-8 kept whole
        {"ü{0}ü", {"{1}"}, "ü{1}ü"},                     // a value's own braces are not read again
        {"{10}", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, "k"},
        {"{1}0}", {"a", "b"}, "b0}"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text_FormatPlaceholders(c.format, c.values), c.expect) << c.format;
}

}  // namespace
