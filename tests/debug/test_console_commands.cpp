// Commands typed on the overlay's command line, run against registered built-ins: the echo, the
// result's text, literal arguments (quoted text with blanks, global, true, numbers, bare words),
// built-in variables, errors, and the order of completion candidates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/debug/DebugOverlay.h"
#include "runner/debug/DebugOverlayInternal.h"
#include "runner/function/BuiltinTables.h"
#include "runner/run/Console.h"
#include "runner/value/RValue.h"
#include "runner/variable/BuiltinVariables.h"
#include "tests/code/ContractFixture.h"

namespace {

bool ReadSeven(CInstance*, int32_t, RValue* out)
{
    RValue_SetReal(out, 7.5);
    return true;
}

class ConsoleCommands : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        Code_Function_Free();
        Math_RegisterBuiltins();
        Misc_RegisterBuiltins();
        Variable_BuiltIn_Init();
        Variable_BuiltIn_Add("console_probe_value", ReadSeven, nullptr);
        Console_SetLogSink(DebugOverlay_AppendLog);
    }
    void TearDown() override
    {
        Console_SetLogSink(nullptr);
        DebugOverlay_ClearLog();
        Variable_BuiltIn_Init();
        ContractTest::TearDown();
    }
    static std::string Run(const char* line)
    {
        DebugOverlay_ClearLog();
        DebugConsole_Submit(line);
        const std::vector<char> log = DebugOverlay_GetLog();
        return std::string(log.begin(), log.end());
    }
};

TEST_F(ConsoleCommands, EchoThenResultWithLiteralArguments)
{
    struct Case {
        const char* line;
        const char* log;
    } cases[] = {
        // A quoted argument with blanks is one text, without its quotes.
        {"string_length \"a b\"", ">string_length \"a b\"\n3\n"},
        {"show_debug_message \"hi there\"", ">show_debug_message \"hi there\"\nhi there\nundefined\n"},
        // global is the global object, true a bool, a number a real, anything else a text.
        {"is_struct global", ">is_struct global\n1\n"},
        {"is_string global", ">is_string global\n0\n"},
        {"is_bool true", ">is_bool true\n1\n"},
        {"is_real 1e3", ">is_real 1e3\n1\n"},
        {"is_string abc", ">is_string abc\n1\n"},
        // A built-in variable prints its value; an unknown name says so.
        {"console_probe_value", ">console_probe_value\n7.50\n"},
        {"no_such_name 1", ">no_such_name 1\nERROR : unknown command \"no_such_name\"\n"},
        // A script error inside the call prints its message.
        {"real abc", ">real abc\nERROR : unable to convert string \"abc\" to number\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.log) << c.line;
}

TEST_F(ConsoleCommands, CandidatesThatBeginWithTheWordComeFirstThenShorter)
{
    const std::vector<std::string> expect = {"lengthdir_x",     "lengthdir_y",     "array_length",      "string_length",
                                             "array_length_1d", "array_length_2d", "string_byte_length"};
    std::vector<std::string> got;
    for (const char* c : DebugConsole_FindCandidates("length")) got.emplace_back(c);
    EXPECT_EQ(got, expect);
}

}  // namespace
