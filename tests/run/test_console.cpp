/*
 * Drives the global info, error and debug consoles and checks where each text arrives: standard
 * output, the log files, the output hook or the debug-string channel. A test first picks the
 * destinations, then starts gtest's capture of standard output, prints, and only then compares the
 * capture with the file and the recorded hook calls. The console settings are process-wide, so the
 * fixture resets them around each test. The recording vectors lie outside that reset, and the
 * tests that read them clear them first.
 */
#include "runner/run/Console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps CR and LF bytes as they are on disk, which the line-end checks depend on.
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test starts from the default settings with fresh log files in the build folder.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Console_ResetSettings();
        // The running test's name is part of the path, so two tests never share a log.
        const std::string base = std::string(KZ_TEST_BINARY_DIR) + "/console_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        outFile = base + "_out.log";
        debugFile = base + "_debug.log";
        // Text left by an earlier run would spoil the exact comparisons. A missing file is fine,
        // so the result is ignored.
        std::remove(outFile.c_str());
        std::remove(debugFile.c_str());
    }
    void TearDown() override { Console_ResetSettings(); }

    std::string outFile, debugFile;
};

std::vector<std::string> g_hooked;
// Stores a copy, so the record stays valid whatever the console does with its buffer after the
// call.
void RecordHook(const char* text) { g_hooked.emplace_back(text); }
std::vector<std::string> g_channel;
void RecordChannel(const char* text) { g_channel.emplace_back(text); }

} // namespace

TEST_F(ConsoleTest, LineEndsNormalisedOnStdoutButKeptInLogFile)
{
    Console_SetOutputFile(outFile.c_str());
    ::testing::internal::CaptureStdout();
    // "\r\n" and "\n\r" each count as one line end, but "\r\r" is no pair and stays, as does the
    // text that %d adds after it.
    g_pInfoConsole->Output("a\r\nb\n\rc\r\rd%d\n", 7);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "a\nb\nc\r\rd7\n");
    EXPECT_EQ(ReadFile(outFile), "a\r\nb\n\rc\r\rd7\n");
}

TEST(ConsoleNormalise, Cases)
{
    // Pairs are taken from the left: in "\n\r\n" the first two characters make one line end and
    // the last "\n" a second. Two equal characters never pair, so "\n\n" stays two.
    struct Case { const char* in; const char* out; } cases[] = {
        {"", ""}, {"\r\n\r\n", "\n\n"}, {"\n\r\n", "\n\n"}, {"\r", "\r"}, {"x\n", "x\n"}, {"\n\n", "\n\n"},
    };
    for (const Case& c : cases) {
        char buf[32];
        int n = Console_NormaliseLineEnds(c.in, buf, sizeof buf);
        EXPECT_STREQ(buf, c.out) << c.in;
        EXPECT_EQ(n, (int)std::strlen(c.out));
    }
    // Four bytes hold three characters and the terminator. The result is the length written, 3,
    // not the 6 that the whole text would need as with snprintf.
    char small[4];
    EXPECT_EQ(Console_NormaliseLineEnds("abcdef", small, sizeof small), 3);
    EXPECT_STREQ(small, "abc");
}

TEST_F(ConsoleTest, LongFormattedTextIsCutAt4095)
{
    Console_SetOutputFile(outFile.c_str());
    std::string big(5000, 'x');
    ::testing::internal::CaptureStdout();
    // The formatted text would be 5000 + 2 = 5002 characters, so the cut at 4095 loses the "|7" as
    // well.
    g_pInfoConsole->Output("%s|%d", big.c_str(), 7);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.size(), 4095u);
    EXPECT_EQ(ReadFile(outFile).size(), 4095u);

    // Pre-formatted text through the printing path is cut the same way.
    Console_SetOutputHook(RecordHook);
    g_hooked.clear();
    ::testing::internal::CaptureStdout();
    Console_Print(0, big.c_str());
    ::testing::internal::GetCapturedStdout();
    // One call means the rest of the text is dropped, not sent as a second piece. ASSERT, because
    // the next line indexes the vector.
    ASSERT_EQ(g_hooked.size(), 1u);
    EXPECT_EQ(g_hooked[0].size(), 4095u);
}

// A text printed whole ("%s", "%s\n": a value's text) keeps its end and its line end at any
// length, on standard output, in the log file and through the hook; line ends are still
// normalised on standard output only.
TEST_F(ConsoleTest, TextPrintedWholeKeepsItsEndAndLineEnd)
{
    Console_SetOutputFile(outFile.c_str());
    Console_SetOutputHook(RecordHook);
    g_hooked.clear();
    // 6005 bytes, with the CR LF beyond the 4095 bound, so a cut or a normalisation that stopped
    // at the bound would show.
    std::string big = std::string(6000, 'y') + "\r\nEND";
    ::testing::internal::CaptureStdout();
    g_pInfoConsole->Output("%s\n", big.c_str());
    g_pInfoConsole->Output("%s", big.c_str());
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string normalised = std::string(6000, 'y') + "\nEND";
    EXPECT_EQ(out, normalised + "\n" + normalised);
    EXPECT_EQ(ReadFile(outFile), big + "\n" + big);
    ASSERT_EQ(g_hooked.size(), 2u);
    EXPECT_EQ(g_hooked[0], big + "\n");
    EXPECT_EQ(g_hooked[1], big);

    // Exactly at the bound and one past it.
    for (size_t n : {4094u, 4095u, 4096u}) {
        // With the "\n" added the outputs are 4095, 4096 and 4097 bytes long.
        std::string t(n, 'z');
        ::testing::internal::CaptureStdout();
        g_pInfoConsole->Output("%s\n", t.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), t + "\n") << n;
    }
}

// Which console writes where: the info console to "-output", the error console to
// "-debugoutput", the debug console nowhere until "-debugoutput" is set.
TEST_F(ConsoleTest, FileSelectionAndSilentDebugConsole)
{
    Console_SetOutputHook(RecordHook);
    g_hooked.clear();

    ::testing::internal::CaptureStdout();
    g_pDebugConsole->Output("Process Chunk: %s\n", "GEN8");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(g_hooked.empty());

    Console_SetOutputFile(outFile.c_str());
    Console_SetDebugOutputFile(debugFile.c_str());
    ::testing::internal::CaptureStdout();
    g_pInfoConsole->Output("info\n");
    g_pErrorConsole->Output("error\n");
    g_pDebugConsole->Output("debug\n");
    // Setting the debug file also opens standard output to the debug console.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "info\nerror\ndebug\n");
    EXPECT_EQ(ReadFile(outFile), "info\n");
    EXPECT_EQ(ReadFile(debugFile), "error\ndebug\n");
    EXPECT_EQ(g_hooked, (std::vector<std::string>{"info\n", "error\n", "debug\n"}));

    char name[512];
    EXPECT_TRUE(Console_GetDebugOutputFile(name, sizeof name));
    EXPECT_EQ(debugFile, name);

    // Turning the file off silences the debug console again and stops the appends.
    Console_SetDebugOutputFile(nullptr);
    EXPECT_FALSE(Console_GetDebugOutputFile(name, sizeof name));
    // The buffer still held the path from the call above, so this shows that a false result
    // empties it.
    EXPECT_STREQ(name, "");
    ::testing::internal::CaptureStdout();
    g_pDebugConsole->Output("debug2\n");
    g_pErrorConsole->Output("error2\n");
    // The error console loses only its file; standard output stays on.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "error2\n");
    EXPECT_EQ(ReadFile(debugFile), "error\ndebug\n");
}

TEST_F(ConsoleTest, DebugStringChannelOnlyWhenAsked)
{
    // Setting the sink alone sends nothing: "one" is printed before the switch is on and must not
    // be recorded.
    Console_SetDebugStringSink(RecordChannel);
    g_channel.clear();
    ::testing::internal::CaptureStdout();
    g_pErrorConsole->Output("one\n");
    Console_SetOutputDebugString(true);
    g_pErrorConsole->Output("two\r\n");
    ::testing::internal::GetCapturedStdout();
    // The channel gets the text with its "\r\n" unchanged, unlike standard output.
    EXPECT_EQ(g_channel, (std::vector<std::string>{"two\r\n"}));
}

TEST_F(ConsoleTest, NullFormatAndDummyConsole)
{
    Console_SetOutputHook(RecordHook);
    g_hooked.clear();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(g_pErrorConsole->Output(nullptr), nullptr);
    DummyConsole dummy;
    EXPECT_EQ(dummy.Output("%d", 1), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(g_hooked.empty());

    // A console made on the heap prints through the interface and is freed through it.
    tagIConsole* c = new TConsole(0);
    ::testing::internal::CaptureStdout();
    // Null is also the result of a successful print, so callers can't use it to detect failure.
    EXPECT_EQ(c->Output("heap %d\n", 7), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "heap 7\n");
    EXPECT_EQ(g_hooked, std::vector<std::string>{"heap 7\n"});
    delete c;
}

// A function with its own "..." can't hand those arguments on to Output, so it passes a va_list
// instead.
void WrapperPrintf(tagIConsole* console, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Console_VPrintf(console, format, args);
    va_end(args);
}

TEST_F(ConsoleTest, VariadicWrappersPrintThroughAnyConsole)
{
    ::testing::internal::CaptureStdout();
    WrapperPrintf(g_pErrorConsole, "%s=%d%%\n", "x", 5);
    WrapperPrintf(g_pDebugConsole, "silent %d\n", 1);
    // A null console is accepted and the text dropped.
    WrapperPrintf(nullptr, "nothing\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "x=5%\n");
}

// Many threads print long lines at once: every line must arrive whole (lines may interleave, but a
// line is never mixed with another thread's text).
TEST_F(ConsoleTest, ThreadsPrintWholeLines)
{
    Console_SetOutputFile(outFile.c_str());
    // 8 x 200 = 1600 lines. Each is one repeated letter, different for each thread, so foreign
    // text inside a line is visible.
    constexpr int kThreads = 8, kLines = 200, kWidth = 3000;
    ::testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value, since the loop changes it while the threads run.
        threads.emplace_back([t] {
            std::string line(kWidth, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) g_pInfoConsole->Output("%s\n", line.c_str());
        });
    }
    // All threads must be done before the capture is ended and the file read.
    for (auto& th : threads) th.join();
    std::string out = ::testing::internal::GetCapturedStdout();

    for (const std::string& text : {out, ReadFile(outFile)}) {
        std::istringstream lines(text);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            // The length finds lines run together or broken, the letter test finds mixed text of
            // the right length, and the count below finds lost lines.
            ASSERT_EQ(line.size(), static_cast<size_t>(kWidth));
            ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "mixed line " << count;
        }
        EXPECT_EQ(count, kThreads * kLines);
    }
}
