// The string, variable, date and debug built-ins where a script run cannot show the difference: the
// pieces a long debug message is written in, what debug commands print and record, case mapping
// under a process locale that knows only ASCII, a local time zone other than UTC, nesting too deep
// for the machine stack, and results too large to make.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "function/BuiltinCall.h"
#include "runner/code/BuiltinRealForm.h"
#include "runner/debug/DebugEvents.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Date.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_Event.h"
#include "runner/platform/UTF8.h"
#include "runner/run/Console.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/FrameTimer.h"
#include "tests/code/ContractFixture.h"

namespace {

RValue RValue_Bool(bool b)
{
    RValue v;
    RValue_SetBool(&v, b);
    return v;
}
RValue undefined() { return RValue(); }

class TextAndDebugTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        Code_Function_Free();
        Math_RegisterBuiltins();
        Misc_RegisterBuiltins();
    }
    void TearDown() override
    {
        Date_SetUTC(false);
        ContractTest::TearDown();
    }
    static std::string S(const RValue& v) { return RValue_StringOrEmpty(&v); }
};

// Every text the consoles print, one entry per print call.
struct PrintLog {
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> t;
        return t;
    }
    explicit PrintLog(bool withDebug)
    {
        Texts().clear();
        if (withDebug) Console_SetDebugOutputFile((std::string(KZ_TEST_BINARY_DIR) + "/text_and_debug.log").c_str());
        Console_SetOutputHook([](const char* text) { Texts().push_back(text); });
    }
    ~PrintLog()
    {
        Console_SetOutputHook(nullptr);
        Console_SetDebugOutputFile(nullptr);
    }
};

// A text longer than 1024 bytes goes out in pieces of 1023 bytes, the last one with the line end;
// exactly 1024 bytes go out whole.
TEST_F(TextAndDebugTest, LongDebugMessagesArePrintedInPieces)
{
    {
        PrintLog log(false);
        CallBuiltin("show_debug_message", {Str(std::string(3000, 'x').c_str())});
        ASSERT_EQ(PrintLog::Texts().size(), 3u);
        EXPECT_EQ(PrintLog::Texts()[0], std::string(1023, 'x'));
        EXPECT_EQ(PrintLog::Texts()[1], std::string(1023, 'x'));
        EXPECT_EQ(PrintLog::Texts()[2], std::string(954, 'x') + "\n");
    }
    {
        PrintLog log(false);
        CallBuiltin("show_debug_message", {Str(std::string(1024, 'y').c_str())});
        ASSERT_EQ(PrintLog::Texts().size(), 1u);
        EXPECT_EQ(PrintLog::Texts()[0], std::string(1024, 'y') + "\n");
    }
}

// "ResourceCounts" with quiet prints nothing; without, a header, each family's line after its
// members, the single counts together and no instance line outside a room.
TEST_F(TextAndDebugTest, ResourceCountsPrintUnlessQuiet)
{
    {
        PrintLog log(true);
        RValue r = CallBuiltin("debug_event", {Str("ResourceCounts"), RValue_Bool(true)});
        EXPECT_TRUE(PrintLog::Texts().empty());
        ASSERT_EQ(r.Kind(), uint32_t(VALUE_OBJECT));
        EXPECT_NE(KZObjectBase_FindVarByName(r.obj, "timelineCount"), nullptr);
        EXPECT_EQ(KZObjectBase_FindVarByName(r.obj, "instanceCount"), nullptr);
    }
    PrintLog log(true);
    CallBuiltin("debug_event", {Str("ResourceCounts")});
    std::vector<std::string> lines = PrintLog::Texts();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Resource Counts\n");
    EXPECT_EQ(lines[1], "DS Lists: 0 (Max Index 0 Allocated Size 0)\n");
    EXPECT_EQ(lines[8], "Buffers : 0 (Max Index -1 Allocated Size 0)\n");
    EXPECT_EQ(lines[10], "Audio Emitters : 0 (Max Index 0 Allocated Size 0)\n");
    EXPECT_EQ(lines[12], "Particle Types : 0 (Max Index 0 Allocated Size 0)\n");
    EXPECT_EQ(lines[13], "Surfaces: 0\n");
    EXPECT_EQ(lines[20], "Timelines: 0\n");
}

TEST_F(TextAndDebugTest, DebugCommandsMatchTheirLeadingCharacters)
{
    RValue quiet = RValue_Bool(true);
    RValue mem = CallBuiltin("debug_event", {Str("DumpMeXYZ"), quiet});
    EXPECT_NE(KZObjectBase_FindVarByName(mem.obj, "totalUsed"), nullptr);
    RValue none = CallBuiltin("debug_event", {Str("DumpM"), quiet});
    EXPECT_EQ(none.obj->varMap ? none.obj->varMap->count : 0, 0);
    g_VMTrace = false;
    CallBuiltin("debug_event", {Str("VMTraceOn")});
    EXPECT_TRUE(g_VMTrace);
    CallBuiltin("debug_event", {Str("VMTraceOff")});
    EXPECT_FALSE(g_VMTrace);
    CallBuiltin("debug_event", {Str("OutputDebugOn")});
    EXPECT_TRUE(Console_GetOutputDebugString());
    CallBuiltin("debug_event", {Str("OutputDebugOff")});
    EXPECT_FALSE(Console_GetOutputDebugString());
    CallBuiltin("debug_event", {Str("MultithreadGCOff")});
    EXPECT_FALSE(g_GC.threadRequested);
    CallBuiltin("debug_event", {Str("MultithreadGCOn")});
    EXPECT_TRUE(g_GC.threadRequested);
    RValue used = CallBuiltin("debug_event", {Str("GetUsedMem")});
    RValue* usedMem = KZObjectBase_FindVarByName(used.obj, "usedMem");
    ASSERT_NE(usedMem, nullptr);
    EXPECT_EQ(usedMem->Kind(), uint32_t(VALUE_INT64));
    EXPECT_GT(usedMem->v64, 0);
}

// "CrashNow" ends the process through the crash report with exit code 1.
TEST_F(TextAndDebugTest, CrashNowEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CallBuiltin("debug_event", {Str("CrashNow")}), ::testing::ExitedWithCode(1), "");
}

// The overlay bits and their limits.
TEST_F(TextAndDebugTest, OverlayScaleAlphaAndCollapsedFps)
{
    CallBuiltin("show_debug_overlay", {RValue_Bool(true), RValue_Bool(false), Real(10), Real(-1)});
    EXPECT_FLOAT_EQ(DebugOverlay_GetScale(), 4.0f);
    EXPECT_FLOAT_EQ(DebugOverlay_GetAlpha(), 0.0f);
    EXPECT_EQ(DebugOverlay_GetCollapsed() & kOverlayFPS, 0u);
    EXPECT_NE(DebugOverlay_GetWindows() & kOverlayOpen, 0u);
    CallBuiltin("show_debug_overlay", {RValue_Bool(false)});
    EXPECT_EQ(DebugOverlay_GetWindows() & kOverlayOpen, 0u);
    EXPECT_NE(DebugOverlay_GetWindows() & kOverlayFPS, 0u); // the windows keep their bits
    CallBuiltin("show_debug_log", {RValue_Bool(true)});
    EXPECT_EQ(DebugOverlay_GetWindows() & (kOverlayOpen | kOverlayFPS | kOverlayLog),
              kOverlayOpen | kOverlayFPS | kOverlayLog);
    CallBuiltin("show_debug_overlay", {RValue_Bool(false), undefined(), Real(0.1), Real(2)});
    EXPECT_FLOAT_EQ(DebugOverlay_GetScale(), 0.5f);
    EXPECT_FLOAT_EQ(DebugOverlay_GetAlpha(), 1.0f);
    // A NaN scale or alpha takes the lower limit: the overlay's layout divides by the scale.
    CallBuiltin("show_debug_overlay", {RValue_Bool(false), undefined(), Real(NAN), Real(NAN)});
    EXPECT_FLOAT_EQ(DebugOverlay_GetScale(), 0.5f);
    EXPECT_FLOAT_EQ(DebugOverlay_GetAlpha(), 0.0f);
    CallBuiltin("show_debug_log", {RValue_Bool(false)});
}

// game_set_speed in its two units, and units it does not know.
TEST_F(TextAndDebugTest, GameSpeedUnits)
{
    CallBuiltin("game_set_speed", {Real(60), Real(1)});
    EXPECT_NEAR(g_FrameTimer.GetRate(), 1000000.0 / 60.0, 1e-9);
    EXPECT_NEAR(CallBuiltin("game_get_speed", {Real(1)}).val, 60.0, 1e-9);
    CallBuiltin("game_set_speed", {Real(30), Real(2)});
    EXPECT_NEAR(g_FrameTimer.GetRate(), 1000000.0 / 60.0, 1e-9);
    CallBuiltin("game_set_speed", {Real(50), Real(0)});
    EXPECT_EQ(CallBuiltin("game_get_speed", {Real(0)}).val, 50.0);
    EXPECT_EQ(CallBuiltin("game_get_speed", {Real(1)}).val, 20000.0);
    EXPECT_EQ(ThrownMessage([] { CallBuiltin("game_set_speed", {Real(-1), Real(0)}); }),
              "game_set_speed() - game time can't run backwards");
    EXPECT_EQ(g_FrameTimer.GetRate(), 50.0);
}

// Messages and commands are recorded for a debugger only while the data file leaves debugging on;
// no game is loaded here, so nothing is kept.
TEST_F(TextAndDebugTest, DebuggerEventsKeepAtMostTheLimit)
{
    Debug_TakeEvents();
    CallBuiltin("debug_event", {Str("glDebug")});
    EXPECT_TRUE(Debug_TakeEvents().empty());
    for (int i = 0; i < kDebugEventLimit + 3; ++i) Debug_AddEvent(1, "%d", i);
    EXPECT_TRUE(Debug_EventsOverflowed());
    std::vector<DebugEvent> events = Debug_TakeEvents();
    ASSERT_EQ(events.size(), size_t(kDebugEventLimit));
    EXPECT_EQ(events.back().text, std::to_string(kDebugEventLimit - 1));
    Debug_AddEvent(1, "%s", std::string(600, 'z').c_str());
    EXPECT_EQ(Debug_TakeEvents()[0].text.size(), 511u);
}

// Case mapping follows the Unicode tables even when the process runs in the "C" locale.
TEST_F(TextAndDebugTest, CaseMappingIgnoresTheProcessLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(S(CallBuiltin("string_lower", {Str("\xC3\x80" "B")})), "\xC3\xA0" "b");
    EXPECT_EQ(S(CallBuiltin("string_upper", {Str("\xC3\xA7\xCE\xB1z")})), "\xC3\x87\xCE\x91Z");
    EXPECT_EQ(UTF8_CompareNoCase("\xC3\x80", "\xC3\xA0"), 0);
    std::setlocale(LC_ALL, saved.c_str());
}

// Under a local zone two hours east of UTC the same fields build instants two hours apart, and a
// breakdown in local time shows the local hour.
TEST_F(TextAndDebugTest, LocalTimeZoneOffset)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "XYZ-02", 1);
    tzset();
    Date_SetUTC(false);
    const double local = CallBuiltin("date_create_datetime", {Real(2024), Real(3), Real(1), Real(12), Real(0), Real(0)}).val;
    EXPECT_EQ(CallBuiltin("date_get_hour", {Real(local)}).val, 12.0);
    CallBuiltin("date_set_timezone", {Real(1)});
    const double utc = CallBuiltin("date_create_datetime", {Real(2024), Real(3), Real(1), Real(12), Real(0), Real(0)}).val;
    EXPECT_NEAR((utc - local) * 24.0, 2.0, 1e-9);
    EXPECT_EQ(CallBuiltin("date_get_hour", {Real(local)}).val, 10.0);
    EXPECT_EQ(CallBuiltin("date_get_timezone", {}).val, 1.0);
    // The first local second of 1970 lies before the range in UTC.
    CallBuiltin("date_set_timezone", {Real(0)});
    EXPECT_FALSE(ThrownMessage([] {
                     CallBuiltin("date_create_datetime", {Real(1970), Real(1), Real(1), Real(1), Real(0), Real(0)});
                 }).empty());
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// A 100,000-deep array prints up to the printer's limit, then a warning; variable_clone copies it
// whole without recursing on the machine stack.
TEST_F(TextAndDebugTest, DeepNestingIsBounded)
{
    RValue deep = ArrayOf({});
    for (int i = 0; i < 100000; ++i) deep = ArrayOf({deep});
    std::string text = S(CallBuiltin("string", {deep}));
    EXPECT_NE(text.find("\"Warning: nesting too deep\""), std::string::npos);
    EXPECT_EQ(text.size(), 512u * 4 + 27);
    RValue copy = CallBuiltin("variable_clone", {deep, Real(200000)});
    int depth = 0;
    const RValue* a = &copy;
    const RValue* b = &deep;
    while (a->Kind() == VALUE_ARRAY && a->arr->length == 1) {
        ASSERT_NE(a->arr, b->arr);
        a = &a->arr->items[0];
        b = &b->arr->items[0];
        ++depth;
    }
    EXPECT_EQ(depth, 100000);
    // Structs nested deeper than the limit print the same warning.
    RValue nest;
    JS_NewObject(&nest);
    for (int i = 0; i < 2000; ++i) {
        RValue outer;
        KZObjectBase* o = JS_NewObject(&outer);
        o->AddValue("in", &nest, 7);
        nest = outer;
    }
    text = S(CallBuiltin("string", {nest}));
    EXPECT_EQ(text.substr(0, 14), "{ in : { in : ");
    EXPECT_NE(text.find("{ in : \"Warning: nesting too deep\" }"), std::string::npos);
}

// Results that would be too large are refused with a script error instead of being allocated.
TEST_F(TextAndDebugTest, OversizedResultsAreRefused)
{
    EXPECT_EQ(ThrownMessage([] { CallBuiltin("string_repeat", {Str("ab"), Real(2000000000)}); }),
              "string_repeat :: the result would be too long");
    EXPECT_EQ(ThrownMessage([] { CallBuiltin("string_format", {Real(1), Real(2147483647), Real(2147483647)}); }),
              "string_format :: the result would be too long");
    EXPECT_EQ(S(CallBuiltin("string_format", {Real(1e308), Real(0), Real(0)})).size(), 309u);
    // A depth far beyond any nesting reserves nothing up front.
    EXPECT_EQ(CallBuiltin("variable_clone", {Real(5), Real(2147483647)}).val, 5.0);
}

// The empty text has no byte to read; missing arguments read as undefined.
TEST_F(TextAndDebugTest, EmptyTextsAndMissingArguments)
{
    EXPECT_EQ(CallBuiltin("string_byte_at", {Str(""), Real(1)}).val, 0.0);
    EXPECT_EQ(S(CallBuiltin("string", {})), "undefined");
}

// Long texts with ASCII runs between multibyte characters (two, three and four bytes, a stray
// continuation byte that starts two bytes, a lead byte cut short by the end): every position reads the character the
// lead-byte rule steps to, whichever way the stepping goes over the runs.
TEST_F(TextAndDebugTest, CharacterPositionsInLongMixedTexts)
{
    const std::string pieces[] = {"abcdefghij", "\xC3\xA9", "0123456789abcdefghijklmnop", "\xE2\x82\xAC", "xy",
                                  "\xF0\x9F\x98\x80", "qrstuvwxyzABCDEFG", "\x80H", "IJKLMNOPQ"};
    std::string text;
    std::vector<std::string> chars;
    for (int round = 0; round < 3; ++round) {
        for (const std::string& piece : pieces) {
            text += piece;
            if (piece[0] & 0x80) {
                chars.push_back(piece);
            } else {
                for (char c : piece) chars.push_back(std::string(1, c));
            }
        }
    }
    for (const std::string& t : {text, text + "\xE2\x82"}) {
        if (t.size() > text.size()) chars.push_back("\xE2\x82");
        const int n = int(chars.size());
        for (int i = 1; i <= n + 1; ++i) {
            std::string want = i <= n ? chars[size_t(i - 1)] : "";
            EXPECT_EQ(S(CallBuiltin("string_char_at", {Str(t.c_str()), Real(i)})), want) << i;
            if (i + 2 <= n) {
                EXPECT_EQ(S(CallBuiltin("string_copy", {Str(t.c_str()), Real(i), Real(3)})),
                          chars[size_t(i - 1)] + chars[size_t(i)] + chars[size_t(i + 1)]) << i;
            }
        }
        EXPECT_EQ(CallBuiltin("string_ord_at", {Str(t.c_str()), Real(n + 2)}).val, -1.0);
    }
}

// One string value read at many positions, forward and back, with reads of other strings in
// between: a long ASCII run, the multibyte character after it, positions before the first and past
// the last character, and the one-character and empty results every read shares.
TEST_F(TextAndDebugTest, CharacterPositionsOfTextsReadAgainAndAgain)
{
    std::string run;
    for (int i = 0; i < 150; ++i) run += char('!' + i % 90);
    const std::string texts[] = {run, run + "\xC3\xA9z" + run, "hi", ""};
    std::vector<RValue> values;
    for (const std::string& t : texts) values.push_back(Str(t.c_str()));
    auto expected = [&](size_t which, int pos) -> std::string {
        const std::string& t = texts[which];
        const size_t at = size_t(pos < 1 ? 0 : pos - 1);
        if (which == 1 && at == run.size()) return "\xC3\xA9";
        const size_t byte = which == 1 && at > run.size() ? at + 1 : at;
        return byte < t.size() ? t.substr(byte, 1) : "";
    };
    std::vector<int> order;
    for (int pos = -2; pos <= 310; ++pos) order.push_back(pos);
    for (int pos = 310; pos >= -2; pos -= 7) order.push_back(pos);
    for (int pos : order) {
        for (size_t which = 0; which < values.size(); ++which) {
            EXPECT_EQ(S(CallBuiltin("string_char_at", {values[which], Real(pos)})), expected(which, pos))
                << which << " at " << pos;
        }
    }
    for (RValue& v : values) RValue_Free(&v);
    EXPECT_EQ(S(CallBuiltin("chr", {Real(65)})), "A");
    EXPECT_EQ(S(CallBuiltin("chr", {Real(0)})), "");
    EXPECT_EQ(S(CallBuiltin("chr", {Real(233)})), "\xC3\xA9");
    EXPECT_EQ(S(CallBuiltin("ansi_char", {Real(127)})), "\x7F");
    EXPECT_EQ(S(CallBuiltin("ansi_char", {Real(200)})), "\xC8");
}

// The quick forms the interpreter calls in place of string_length, string_char_at, ord and
// array_length give what the routines give for every argument they take (and decline the rest):
// ASCII and multi-byte texts, the empty text, positions before the start, past the end, fractional,
// NaN, beyond int32 (which wrap as the routine reads them), arguments of other kinds, and missing
// or extra arguments. Each form must take the common case (an ASCII position, a string, an array).
TEST_F(TextAndDebugTest, QuickFormsAgreeWithTheirRoutines)
{
    std::string longAscii;
    for (int i = 0; i < 300; ++i) longAscii += char('a' + i % 26);
    const std::vector<RValue> texts = {Str("hello"), Str("h\xC3\xA9llo \xE2\x82\xAC!"), Str(""), Str(longAscii.c_str()),
                                       Str((longAscii + "\xF0\x9F\x98\x80z").c_str()), Real(42), Int32(7), RValue()};
    const std::vector<RValue> positions = {Real(1), Real(2), Real(3), Real(5), Real(6), Real(0), Real(-3), Real(2.7),
                                           Real(std::nan("")), Real(1e10), Real(4294967298.0), Real(300), Real(301),
                                           Real(302), Str("2"), Int32(2), RValue()};
    RValue array = ArrayOf({Real(1), Real(2), Real(3)});
    auto same = [](const RValue& a, const RValue& b) {
        if (a.Kind() != b.Kind()) return false;
        if (a.Kind() == VALUE_STRING) return std::string(RValue_StringOrEmpty(&a)) == RValue_StringOrEmpty(&b);
        if (a.Kind() == VALUE_REAL) return a.val == b.val || (std::isnan(a.val) && std::isnan(b.val));
        return true;
    };
    std::vector<std::vector<RValue>> calls[4];
    for (const RValue& t : texts) {
        calls[0].push_back({t});
        calls[2].push_back({t});
        for (const RValue& p : positions) calls[1].push_back({t, p});
        calls[1].push_back({t});
    }
    calls[1].push_back({texts[0], Real(2), Real(9)});
    calls[3] = {{array}, {texts[0]}, {Real(3)}, {RValue()}, {array, Real(1)}};
    const char* names[] = {"string_length", "string_char_at", "ord", "array_length"};
    for (int which = 0; which < 4; ++which) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(names[which], &index));
        BuiltinQuickForm quick = g_BuiltinFunctions[index].quick;
        ASSERT_NE(quick, nullptr) << names[which];
        int taken = 0;
        for (std::vector<RValue>& args : calls[which]) {
            RValue fast;
            if (!quick(fast, args.data(), int32_t(args.size()))) continue;
            ++taken;
            RValue slow = CallBuiltin(names[which], args);
            std::string what = std::string(names[which]) + " of " + RValue_StringOrEmpty(&args[0]) +
                               (args.size() > 1 && args[1].Kind() == VALUE_REAL ? " at " + std::to_string(args[1].val) : "");
            EXPECT_TRUE(same(fast, slow)) << what << ": " << RValue_StringOrEmpty(&fast) << " / " << RValue_StringOrEmpty(&slow);
            RValue_Free(&fast);
            RValue_Free(&slow);
        }
        EXPECT_GT(taken, 0) << names[which];
    }
    // The common cases are taken, not declined.
    int32_t charAt = -1;
    ASSERT_TRUE(Code_Function_Find("string_char_at", &charAt));
    RValue r;
    const RValue args[] = {texts[3], Real(299)};
    ASSERT_TRUE(g_BuiltinFunctions[charAt].quick(r, args, 2));
    EXPECT_STREQ(RValue_StringOrEmpty(&r), std::string(1, longAscii[298]).c_str());
    RValue_Free(&r);
    for (RValue v : texts) RValue_Free(&v);
    for (RValue v : positions) RValue_Free(&v);
}

// Outside an object event there is no object whose parent to ask.
TEST_F(TextAndDebugTest, EventInheritedOutsideAnObjectEvent)
{
    g_EventObject = -1;
    EXPECT_EQ(ThrownMessage([] { CallBuiltin("event_inherited", {}); }), "Attempt to dispatch event on non-instance object");
}

// variable_struct_set_post gives the value the struct's own member held: a member of the same name
// on its static struct is not the struct's, so a first assignment gives undefined.
TEST_F(TextAndDebugTest, SetPostGivesTheOwnMembersValue)
{
    RValue shared;
    KZObjectBase* s = JS_NewObject(&shared);
    RValue one = Real(1);
    s->AddValue("shared", &one, 7);
    RValue b;
    JS_NewObject(&b);
    CallBuiltin("static_set", {b, shared});
    RValue before = CallBuiltin("variable_struct_set_post", {b, Str("shared"), Real(9)});
    EXPECT_EQ(before.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(CallBuiltin("struct_get", {b, Str("shared")}).val, 9.0);
    EXPECT_EQ(CallBuiltin("struct_get", {shared, Str("shared")}).val, 1.0);
    EXPECT_EQ(CallBuiltin("variable_struct_set_post", {b, Str("shared"), Real(10)}).val, 9.0);
}

} // namespace
