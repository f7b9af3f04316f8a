// Native libraries: a real shared library (tests/extension/lib/testext.c) loaded through an extension
// package and through external_define, the runner interface it receives, "RegisterCallbacks", typed
// calls with mixed arguments, and every failure path giving its printed line and a neutral result.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/dialog/Dialog.h"
#include "host/system/DynLib.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/datafile/Options.h"
#include "runner/run/CommandLine.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/extension/ExtensionInterface.h"
#include "runner/extension/KZExtensionApi.h"
#include "runner/file/FileResolve.h"
#include "runner/function/BuiltinTables.h"
#include "runner/gc/ScriptObject.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "tools/datawin/Png.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/common/AsyncMaps.h"
#include "tests/common/LoopbackHttp.h"
#include "tests/extension/ExtFixture.h"

using namespace exttest;

namespace {

int g_dummyRoutines[4];

kztools::CGame NativeGame()
{
    kztools::CGame g = BaseGame();
    kztools::SExtensionPackage p;
    p.name = "TestExt";
    p.owner = "tests";
    p.version = "0.4.2";
    p.options = {{"greeting", "hello", 2}};
    kztools::SExtensionFile f;
    f.fileName = "testext.so";
    f.initFunction = "ext_init";
    f.finalFunction = "ext_final";
    f.functions = {
        Fn("ext_init", 1, {}),
        Fn("ext_final", 11, {}),
        Fn("register", 2, {2, 2, 2, 2}, 2, "RegisterCallbacks"),
        Fn("mix4", 3, {2, 1, 2, 1}),
        Fn("concat", 4, {1, 2}, 1),
        Fn("null_text", 5, {}, 1),
        Fn("sum16", 6, std::vector<int32_t>(16, 2)),
        Fn("helper", 8, {2, 2, 2, 2}, 2, "MyRegisterCallbacksHelper"),
        Fn("argcount", 10, {}),
        Fn("missing_symbol", 12, {2}),
    };
    p.files.push_back(f);
    g.extensions.push_back(p);
    return g;
}

// Reads the library's query functions through a second handle on the same file.
class CLibProbe {
public:
    CLibProbe() : m_h(DynLib_Open(KZ_TESTEXT_DIR "/testext.so")) {}
    ~CLibProbe() { DynLib_Close(m_h); }
    template <typename R, typename... A>
    R Call(const char* name, A... a)
    {
        void* s = DynLib_Symbol(m_h, name);
        EXPECT_NE(s, nullptr) << name;
        return s ? reinterpret_cast<R (*)(A...)>(s)(a...) : R{};
    }
    void* Symbol(const char* name) { return DynLib_Symbol(m_h, name); }

private:
    DynLibHandle m_h;
};

struct CArgs {
    std::vector<RValue> v;
    CArgs& Num(double d)
    {
        v.emplace_back();
        RValue_InitReal(&v.back(), d);
        return *this;
    }
    CArgs& Str(const char* s)
    {
        v.emplace_back();
        RValue_InitString(&v.back(), s);
        return *this;
    }
    int32_t n() const { return int32_t(v.size()); }
    RValue* p() { return v.data(); }
};

void CallBuiltin(const char* name, CArgs& args, RValue* out)
{
    int32_t index = -1;
    if (!Code_Function_Find(name, &index)) Misc_RegisterBuiltins();
    ASSERT_TRUE(Code_Function_Find(name, &index));
    g_BuiltinFunctions[index].routine(*out, nullptr, nullptr, args.n(), args.p());
}

class NativeTest : public ExtTest {
protected:
    void SetUp() override
    {
        ExtTest::SetUp();
        int32_t index;
        if (!Code_Function_Find("external_call", &index)) Misc_RegisterBuiltins();
        DLL_SetCallbackRoutines({&g_dummyRoutines[0], &g_dummyRoutines[1], &g_dummyRoutines[2], &g_dummyRoutines[3]});
    }
};

}  // namespace

TEST_F(NativeTest, PackageLibraryReceivesInterfaceAndCallbacks)
{
    CConsoleCapture capture;
    CLibProbe probe;
    int initBefore = probe.Call<int>("testext_init_calls");
    int registerBefore = probe.Call<int>("testext_register_calls");
    int containsBefore = probe.Call<int>("testext_contains_calls");
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    EXPECT_EQ(probe.Call<int>("testext_init_calls"), initBefore + 1);
    EXPECT_EQ(probe.Call<size_t>("testext_table_size"), 800u);
    // The library called back into the runner during its entry point.
    EXPECT_TRUE(capture.Has("testext: initialised with 800 bytes\n")) << capture.Get();
    int32_t externalCall = -1;
    ASSERT_TRUE(Code_Function_Find("external_call", &externalCall));
    EXPECT_EQ(probe.Call<int>("testext_found_index"), externalCall);
    EXPECT_STREQ(probe.Call<const char*>("testext_option"), "hello");
    const KZRunnerInterface* table = probe.Call<const KZRunnerInterface*>("testext_table");
    EXPECT_NE(table->ArgReal, nullptr);
    EXPECT_NE(table->StructCreate, nullptr);
    // Slot 65: a 6-byte source needs at least 12 bytes of output.
    char out[16];
    EXPECT_FALSE(table->Base64Encode("abcdef", 6, out, 11));
    EXPECT_TRUE(table->Base64Encode("abcdef", 6, out, 12));
    EXPECT_STREQ(out, "YWJjZGVm");
    // "RegisterCallbacks" got the four routines, in order, and so did the function whose name holds
    // it in its middle.
    EXPECT_EQ(probe.Call<int>("testext_register_calls"), registerBefore + 1);
    EXPECT_EQ(probe.Call<int>("testext_contains_calls"), containsBefore + 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(probe.Call<void*>("testext_callback", i), &g_dummyRoutines[i]) << i;
        EXPECT_EQ(probe.Call<void*>("testext_contains_callback", i), &g_dummyRoutines[i]) << i;
    }
    // The symbol that does not exist left its id without a definition, with a printed line.
    EXPECT_EQ(Extension_GetBindingKind(12), 0);
    EXPECT_EQ(Extension_GetDefinitionIndex(12), -1);
    EXPECT_TRUE(capture.Has("Could not find function \"missing_symbol\" in \"" KZ_TESTEXT_DIR "/testext.so\" with argument types [0].\n"))
        << capture.Get();
    EXPECT_EQ(Extension_GetHighestId(), 12);
}

TEST_F(NativeTest, ExtensionCallsConvertArgumentsAndResults)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    CLibProbe probe;
    {
        CArgs a;
        a.Num(1).Str("ab").Num(3).Str("xyz");
        CValue r;
        ASSERT_TRUE(Extension_CallFunction(nullptr, nullptr, 500003, a.n(), a.p(), r.p()));
        EXPECT_EQ(r.Kind(), VALUE_REAL);
        EXPECT_EQ(r.Real(), 1 + 20 + 300 + 3000);
    }
    {
        CArgs a;
        a.Str("hi").Num(2.5);
        CValue r;
        ASSERT_TRUE(Extension_CallFunction(nullptr, nullptr, 4, a.n(), a.p(), r.p()));
        EXPECT_EQ(r.Kind(), VALUE_STRING);
        EXPECT_EQ(r.Text(), "hi:2.5");
    }
    {
        CArgs a;
        CValue r;
        ASSERT_TRUE(Extension_CallFunction(nullptr, nullptr, 5, 0, a.p(), r.p()));
        EXPECT_EQ(r.Kind(), VALUE_STRING);  // a null text: a string value without text
        EXPECT_EQ(r.Text(), "");
    }
    {
        CArgs a;
        for (int i = 1; i <= 16; ++i) a.Num(i);
        CValue r;
        ASSERT_TRUE(Extension_CallFunction(nullptr, nullptr, 6, a.n(), a.p(), r.p()));
        EXPECT_EQ(r.Real(), 1496.0);  // sum of i * i
    }
    {
        CArgs a;
        a.Num(1).Num(2).Num(3);
        CValue r;
        ASSERT_TRUE(Extension_CallFunction(nullptr, nullptr, 10, a.n(), a.p(), r.p()));
        EXPECT_EQ(r.Text(), "argc=3");  // the runner form takes any count
    }
    {
        // A text parameter given a number receives "" rather than a null pointer.
        CArgs a;
        a.Num(1).Num(2).Num(3).Num(4);
        CValue r;
        ASSERT_TRUE(Extension_CallFunction(nullptr, nullptr, 3, a.n(), a.p(), r.p()));
        EXPECT_EQ(r.Real(), 1 + 300);
    }
    // Argument-count mismatch, unbound id, id outside the table.
    for (int32_t id : {3, 7, 99, -1}) {
        CArgs a;
        a.Num(1);
        CValue r;
        bool bound = Extension_CallFunction(nullptr, nullptr, id, a.n(), a.p(), r.p());
        EXPECT_EQ(bound, id == 3) << id;
        if (bound) {
            EXPECT_EQ(r.Kind(), VALUE_REAL);
            EXPECT_EQ(r.Real(), 0.0);
        }
    }
    // "-ext": plain calls give the real 0, runner-form calls still run.
    DLL_SetNoNativeCalls(true);
    {
        CArgs a;
        a.Num(1).Str("ab").Num(3).Str("xyz");
        CValue r, rf;
        Extension_CallFunction(nullptr, nullptr, 3, a.n(), a.p(), r.p());
        EXPECT_EQ(r.Kind(), VALUE_REAL);
        EXPECT_EQ(r.Real(), 0.0);
        Extension_CallFunction(nullptr, nullptr, 10, 0, a.p(), rf.p());
        EXPECT_EQ(rf.Text(), "argc=0");
    }
    DLL_SetNoNativeCalls(false);
}

TEST_F(NativeTest, InitAndFinalFunctionsCallTheLibrary)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    CLibProbe probe;
    int init = probe.Call<int>("testext_ext_init"), final = probe.Call<int>("testext_ext_final");
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_TRUE(Extension_Finalize());
    EXPECT_EQ(probe.Call<int>("testext_ext_init"), init + 1);
    EXPECT_EQ(probe.Call<int>("testext_ext_final"), final + 1);
}

TEST_F(NativeTest, ExternalDefineCallAndFree)
{
    CConsoleCapture capture;
    CValue id;
    {
        CArgs a;
        a.Str("testext.so").Str("mix4").Num(0).Num(0).Num(4).Num(0).Num(1).Num(0).Num(1);
        CallBuiltin("external_define", a, id.p());
    }
    ASSERT_GE(id.Real(), 0.0);
    // "RegisterCallbacks" is called at each definition, the repeated one included.
    {
        CLibProbe probe;
        int before = probe.Call<int>("testext_register_calls");
        for (int i = 0; i < 2; ++i) {
            CArgs a;
            a.Str("testext.so").Str("RegisterCallbacks").Num(0).Num(0).Num(4).Num(0).Num(0).Num(0).Num(0);
            CValue r;
            CallBuiltin("external_define", a, r.p());
            EXPECT_GE(r.Real(), 0.0);
        }
        EXPECT_EQ(probe.Call<int>("testext_register_calls"), before + 2);
    }
    {
        CArgs a;
        a.Str("testext.so").Str("mix4").Num(0).Num(0).Num(4).Num(0).Num(1).Num(0).Num(1);
        CValue again;
        CallBuiltin("external_define", a, again.p());
        EXPECT_EQ(again.Real(), id.Real());  // same library and symbol: same index
    }
    CValue textId;
    {
        CArgs a;
        a.Str("testext.so").Str("concat").Num(0).Num(1).Num(2).Num(1).Num(0);
        CallBuiltin("external_define", a, textId.p());
    }
    {
        CArgs a;
        a.Num(id.Real()).Num(2).Str("a").Num(1).Str("bb");
        CValue r;
        CallBuiltin("external_call", a, r.p());
        EXPECT_EQ(r.Real(), 2 + 10 + 100 + 2000);
    }
    {
        CArgs a;
        a.Num(textId.Real()).Str("x").Num(7);
        CValue r;
        CallBuiltin("external_call", a, r.p());
        EXPECT_EQ(r.Text(), "x:7");
    }
    {
        CArgs a;  // one argument fewer than declared
        a.Num(id.Real()).Num(2).Str("a").Num(1);
        CValue r;
        CallBuiltin("external_call", a, r.p());
        EXPECT_EQ(r.Kind(), VALUE_REAL);
        EXPECT_EQ(r.Real(), 0.0);
    }
    {
        CArgs a;
        a.Str("testext.so");
        CValue r;
        CallBuiltin("external_free", a, r.p());
    }
    for (double which : {id.Real(), textId.Real(), 12345.0}) {
        CArgs a;
        a.Num(which).Num(2).Str("a").Num(1).Str("bb");
        CValue r;
        CallBuiltin("external_call", a, r.p());
        EXPECT_EQ(r.Kind(), VALUE_REAL) << which;
        EXPECT_EQ(r.Real(), 0.0) << which;
    }
}

TEST_F(NativeTest, DefinitionLimitsAndMissingSymbols)
{
    CConsoleCapture capture;
    struct Case {
        const char* symbol;
        int32_t argc;
        int32_t textAt;  // -1: all numbers
        const char* message;
    } cases[] = {
        {"sum6", 5, 2, "ERROR :: Extension function sum6 has more than 4 parameters and they are not all numbers\n"},
        {"sum16", 17, -1, "ERROR :: Extension function sum16 has too many parameters (limit 16) - has 17\n"},
        {"no_such", 2, 1, "Could not find function \"no_such\" in \"" KZ_TESTEXT_DIR "/testext.so\" with argument types [0, 1].\n"},
    };
    for (const Case& c : cases) {
        int32_t flags[17] = {};
        if (c.textAt >= 0) flags[c.textAt] = 1;
        Errors().clear();
        EXPECT_EQ(DLL_DefineByName("testext.so", c.symbol, 0, c.argc, flags, false), -1) << c.symbol;
        EXPECT_TRUE(capture.Has(c.message)) << capture.Get();
    }
    // The runner form is accepted with any count; the script built-in reports a failed definition.
    int32_t flags[17] = {};
    EXPECT_GE(DLL_DefineByName("testext.so", "argcount", 0, 40, flags, false), 0);
    CArgs a;
    a.Str("testext.so").Str("no_such").Num(0).Num(0).Num(0);
    CValue r;
    CallBuiltin("external_define", a, r.p());
    EXPECT_EQ(r.Real(), -1.0);
    EXPECT_NE(Errors().find("Error defining an external function."), std::string::npos);
}

// The script built-in checks its own arguments before anything is loaded: each case raises its
// message and gives -1 without reaching the definition.
TEST_F(NativeTest, ExternalDefineChecksItsArgumentsAndCallTakesNegativeIds)
{
    CConsoleCapture capture;
    auto define = [](std::vector<double> numbers) {
        CArgs a;
        a.Str("testext.so").Str("sum6");
        for (double d : numbers) a.Num(d);
        CValue r;
        CallBuiltin("external_define", a, r.p());
        return r.Real();
    };
    struct Case {
        std::vector<double> numbers;  // calling convention, result kind, count, kinds...
        const char* message;
    } cases[] = {
        {{0, 0}, "Wrong number of arguments to external_define()"},
        {{0, 0, 1}, "Wrong number of arguments to external_define()"},
        {{0, 0, 2, 0, 0, 0}, "Wrong number of arguments to external_define()"},
        {{0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "DLL functions can have at most 16 arguments"},
        {{0, 0, 6, 0, 0, 1, 0, 0, 0}, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{0, 0, 6, 0, 0, 0, 0, 0, 2}, "DLL functions with more than 4 arguments cannot have string arguments"},
    };
    for (const Case& c : cases) {
        Errors().clear();
        EXPECT_EQ(define(c.numbers), -1.0) << c.message;
        EXPECT_NE(Errors().find(c.message), std::string::npos) << Errors();
        EXPECT_EQ(Errors().find("Error defining"), std::string::npos) << Errors();
    }
    // Five arguments and a count of 0: a function without arguments.
    Errors().clear();
    CValue id;
    {
        CArgs a;
        a.Str("testext.so").Str("null_text").Num(0).Num(1).Num(0);
        CallBuiltin("external_define", a, id.p());
    }
    EXPECT_GE(id.Real(), 0.0);
    EXPECT_TRUE(Errors().empty()) << Errors();
    for (auto c : {std::pair<double, double>{-1, -1}, {-7, -1}, {double(DLL_GetFunctionCount()), 0}}) {
        CArgs a;
        a.Num(c.first);
        CValue r;
        CallBuiltin("external_call", a, r.p());
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.first;
        EXPECT_EQ(r.Real(), c.second) << c.first;
    }
    CArgs lib;
    lib.Str("no_such_library.so");
    CValue freed;
    RValue_SetReal(freed.p(), 5);
    CallBuiltin("external_free", lib, freed.p());
    EXPECT_EQ(freed.Kind(), VALUE_UNDEFINED);
}

// "-ext" and "-wallpaper" reach the native calls: plain calls give 0, and in wallpaper mode the
// three built-ins raise their refusal while libraries no longer load.
TEST_F(NativeTest, CommandLineSwitchesReachNativeCalls)
{
    CConsoleCapture capture;
    CValue id;
    {
        CArgs a;
        a.Str("testext.so").Str("text_first").Num(0).Num(0).Num(2).Num(1).Num(0);
        CallBuiltin("external_define", a, id.p());
    }
    ASSERT_GE(id.Real(), 0.0);
    auto call = [&] {
        CArgs a;
        a.Num(id.Real()).Str("abc").Num(1);
        CValue r;
        CallBuiltin("external_call", a, r.p());
        return r.Real();
    };
    EXPECT_EQ(call(), 4.0);
    const std::vector<std::string> withExt{"game", "-ext"}, plain{"game"}, wallpaper{"game", "-wallpaper"};
    Runner_ParseCommandLine(&withExt);
    EXPECT_EQ(call(), 0.0);
    Runner_ParseCommandLine(&plain);
    EXPECT_EQ(call(), 4.0);

    Runner_ParseCommandLine(&wallpaper);
    Errors().clear();
    EXPECT_EQ(call(), 0.0);
    for (const char* name : {"external_define", "external_call", "external_free"}) {
        CArgs a;
        a.Str("testext.so").Str("text_first").Num(0).Num(0).Num(0);
        CValue r;
        CallBuiltin(name, a, r.p());
        EXPECT_NE(Errors().find(std::string("Error :: ") + name + " invalid in a Live Wallpaper"), std::string::npos)
            << name << Errors();
    }
    EXPECT_EQ(DLL_LoadLibrary("testext.so", nullptr, 0), nullptr);
    EXPECT_TRUE(capture.Has("Unable to load DLL testext.so in Live Wallpaper\n"));
    Runner_Settings().wallpaper = false;
    Runner_ParseCommandLine(&plain);
    EXPECT_EQ(call(), 4.0);
}

// Libraries load only from the game's folder by file name; the alternative names come from the
// base of the name; a failed load says why, inspecting a file once per path.
TEST_F(NativeTest, LoadingRulesAndDiagnosis)
{
    CConsoleCapture capture;
    char path[1024];
    // Folder parts and absolute paths are refused even when the file exists.
    for (const char* name : {KZ_TESTEXT_DIR "/testext.so", "../extgame/testext.so", "sub/testext.so", ".."}) {
        EXPECT_EQ(DLL_LoadLibrary(name, path, sizeof path), nullptr) << name;
    }
    EXPECT_TRUE(capture.Has("Libraries load only from the game's own folder")) << capture.Get();
    // "testext.dll" is missing; "testext.so" from its base is found.
    void* m = DLL_LoadLibrary("testext.dll", path, sizeof path);
    EXPECT_NE(m, nullptr);
    EXPECT_STREQ(path, KZ_TESTEXT_DIR "/testext.dll");  // the resolution of the name as asked for
    EXPECT_EQ(DLL_LoadLibrary("testext.so", path, sizeof path), m);

    auto write = [](const char* name, const std::string& bytes) {
        std::ofstream(std::string(KZ_TESTEXT_DIR "/") + name, std::ios::binary) << bytes;
    };
    std::string pe = "MZ" + std::string(200, '\0');
    std::string macho = std::string("\xCA\xFE\xBA\xBE", 4) + std::string(200, '\0');
    std::string elf32 = std::string("\x7F" "ELF\x01\x01", 6) + std::string(200, '\0');
    std::string arm = std::string("\x7F" "ELF\x02\x01", 6) + std::string(12, '\0') + std::string("\xB7\x00", 2) + std::string(200, '\0');
    write("pe_file.so", pe);
    write("macho_file.so", macho);
    write("elf32_file.so", elf32);
    write("arm_file.so", arm);
    write("tiny_file.so", "abc");
    write("empty_file.so", "");
    struct Case {
        const char* name;
        const char* diagnosis;
    } cases[] = {
        {"absent.so", "File doesn't exist."},
        {"empty_file.so", "The file is empty."},
        {"tiny_file.so", "The file is too small to be a valid shared library."},
        {"pe_file.so", "(expected a 0x464c457f signature, got 0x00005a4d). Looks like a Windows binary (PE)."},
        {"macho_file.so", "got 0xbebafeca). Looks like a Mac binary (DyLib)."},
        {"elf32_file.so", "The file is not a 64-bit library (ELF class 1)."},
        {"arm_file.so", "Machine type mismatch - library is type 183 (AArch64), game is type 62 (x86-64)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DLL_LoadLibrary(c.name, path, sizeof path), nullptr) << c.name;
        EXPECT_TRUE(capture.Has(std::string("dlopen(\"") + KZ_TESTEXT_DIR + "/" + c.name + "\") failed with error code"))
            << capture.Get();
        EXPECT_TRUE(capture.Has(c.diagnosis)) << c.name << "\n" << capture.Get();
    }
    // The same failing path twice: one inspection.
    int32_t runs = DLL_GetDiagnosisRuns();
    EXPECT_EQ(DLL_LoadLibrary("arm_file.so", path, sizeof path), nullptr);
    EXPECT_EQ(DLL_GetDiagnosisRuns(), runs);
    // Live wallpaper refuses every load.
    DLL_SetLiveWallpaper(true);
    EXPECT_EQ(DLL_LoadLibrary("testext.so", path, sizeof path), nullptr);
    EXPECT_TRUE(capture.Has("Unable to load DLL testext.so in Live Wallpaper\n"));
    DLL_SetLiveWallpaper(false);
    // With loads turned off nothing is mapped, even a library that exists.
    DLL_Reset();
    DLL_SetLoadsAllowed(false);
    EXPECT_EQ(DLL_LoadLibrary("testext.so", path, sizeof path), nullptr);
    DLL_SetLoadsAllowed(true);
    EXPECT_NE(DLL_LoadLibrary("testext.so", path, sizeof path), nullptr);
}

// A library asked for as "testext.dll" is opened as "testext.so" (from its base name); freeing it by
// the name it was asked for closes that handle, and its functions then give the real 0.
TEST_F(NativeTest, FreeClosesALibraryOpenedUnderAnAlternativeName)
{
    CConsoleCapture capture;
    DLL_Reset();
    ASSERT_EQ(DLL_OpenLibraryCount(), 0);
    const int32_t types[] = {1, 0};
    int32_t index = DLL_DefineByName("testext.dll", "concat", 0, 2, types, true);
    ASSERT_GE(index, 0) << capture.Get();
    EXPECT_EQ(DLL_OpenLibraryCount(), 1);
    DLL_FreeLibrary("testext.dll");
    EXPECT_EQ(DLL_OpenLibraryCount(), 0);
    CArgs a;
    a.Num(index).Str("x").Num(7);
    CValue r;
    CallBuiltin("external_call", a, r.p());
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.Real(), 0.0);
}

// The argument-type flags come with their count: a definition given fewer flags than arguments
// reads no further than it was given (the rest are numbers).
TEST_F(NativeTest, DefinitionReadsOnlyTheFlagsItIsGiven)
{
    CConsoleCapture capture;
    const int32_t oneText[] = {1};
    EXPECT_EQ(DLL_DefineByName("testext.so", "no_such", 0, 3, oneText, false), -1);
    EXPECT_TRUE(capture.Has("with argument types [1, 0, 0].")) << capture.Get();
    // A script definition of a function without arguments gives its (empty) flags too: the missing
    // symbol is named. Only the entry-point probe, which gives none, stays silent.
    CArgs a;
    a.Str("testext.so").Str("no_such_noargs").Num(0).Num(0).Num(0);
    CValue r;
    CallBuiltin("external_define", a, r.p());
    EXPECT_EQ(r.Real(), -1.0);
    EXPECT_TRUE(capture.Has("Could not find function \"no_such_noargs\" in \"" KZ_TESTEXT_DIR
                            "/testext.so\" with argument types [].\n"))
        << capture.Get();
    char path[1024];
    void* module = DLL_LoadLibrary("testext.so", path, sizeof path);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(DLL_Define(module, path, "no_such_probe", 0, 0, {}, false), -1);
    EXPECT_FALSE(capture.Has("no_such_probe")) << capture.Get();
}

TEST_F(NativeTest, NamedCallAndPreGraphicsHook)
{
    CConsoleCapture capture;
    CLibProbe probe;
    EXPECT_EQ(DLL_CallNamed("testext.so", "no_proc", "x"), -1);
    EXPECT_TRUE(capture.Has("Could not find function \"no_proc\" in \"" KZ_TESTEXT_DIR "/testext.so\" with argument types [1].\n"));
    EXPECT_EQ(DLL_CallNamed("absent.so", "text_first", "x"), -1);
    Extension_PreGraphicsInit("absent.so|other.so", "PreGraphicsInitialisation", "");
    EXPECT_TRUE(capture.Has("Failed to initialized extension, tried files: absent.so|other.so.\n"));
    Extension_PreGraphicsInit("|absent.so||testext.so", "PreGraphicsInitialisation", "arg");
    EXPECT_STREQ(probe.Call<const char*>("testext_pre_arg"), "arg");
    EXPECT_EQ(DLL_CallNamed("testext.so", "PreGraphicsInitialisation", "direct"), 0);
    EXPECT_STREQ(probe.Call<const char*>("testext_pre_arg"), "direct");

    // The runner's options.ini reader runs the hook for every section that names files.
    const std::string ini = std::string(KZ_TEST_BINARY_DIR) + "/pregraphics_options.ini";
    std::ofstream(ini) << "[first]\nPreGraphicsInitFile=absent.so|testext.so\nPreGraphicsInitArg=from ini\n"
                       << "[second]\nPreGraphicsInitFile=gone.so\n";
    ASSERT_TRUE(Runner_ReadOptionsIni(ini.c_str()));
    EXPECT_STREQ(probe.Call<const char*>("testext_pre_arg"), "from ini");
    EXPECT_TRUE(capture.Has("Failed to initialized extension, tried files: gone.so.\n"));
    std::remove(ini.c_str());
}

// The table the library kept reaches the runner's services: messages, errors, values, structs and
// options, through the library's own copy after its entry point returned.
TEST_F(NativeTest, InterfaceSlotsReachRunnerServices)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    CLibProbe probe;
    const KZRunnerInterface* t = probe.Call<const KZRunnerInterface*>("testext_table");
    static std::string shown;
    shown.clear();
    Dialog_SetMode(DialogMode::kConsole);
    Dialog_SetConsoleWriter([](const char* text) { shown += text; });
    t->ShowMessage("hello from a library");
    Dialog_SetConsoleWriter(nullptr);
    Dialog_SetMode(DialogMode::kAuto);
    EXPECT_NE(shown.find("hello from a library"), std::string::npos) << shown;

    Errors().clear();
    t->RaiseError("bad %s %d", "thing", 3);
    EXPECT_NE(Errors().find("bad thing 3"), std::string::npos) << Errors();

    CArgs a;
    a.Num(2.5).Str("txt");
    EXPECT_EQ(t->ArgReal(a.p(), 0), 2.5);
    EXPECT_STREQ(t->ArgString(a.p(), 1), "txt");
    EXPECT_EQ(t->ValueKind(a.p() + 1), int(VALUE_STRING));

    CValue s;
    t->StructCreate(s.p());
    t->StructAddDouble(s.p(), "x", 4.0);
    t->StructAddString(s.p(), "name", "n");
    RValue* x = t->StructGetMember(s.p(), "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(t->ValueAsReal(x), 4.0);
    EXPECT_EQ(t->StructGetMember(s.p(), "missing"), nullptr);
    const char* keys[4] = {};
    int room = 1;
    EXPECT_EQ(t->StructGetKeys(s.p(), keys, &room), 2);
    EXPECT_EQ(room, 1);
    ASSERT_NE(keys[0], nullptr);
    EXPECT_TRUE(std::strcmp(keys[0], "x") == 0 || std::strcmp(keys[0], "name") == 0) << keys[0];
    room = 4;
    EXPECT_EQ(t->StructGetKeys(s.p(), keys, &room), 2);
    EXPECT_EQ(room, 2);

    CValue arr;
    const double reals[] = {1, 2, 3};
    t->ValueSetRealArray(arr.p(), 3, reals);
    EXPECT_EQ(t->ArrayLength(arr.p()), 3);
    EXPECT_EQ(t->ArrayLength(a.p()), -1);

    EXPECT_STREQ(t->ExtVersion("TestExt"), "0.4.2");
    EXPECT_EQ(t->ExtVersion("Nope"), nullptr);
    CValue opt;
    t->ExtOptionGetValue(opt.p(), "TestExt", "greeting");
    EXPECT_EQ(opt.Text(), "hello");

    void* m = t->MutexCreate("ext");
    t->MutexLock(m);
    t->MutexUnlock(m);
    t->MutexDestroy(m);
    t->MutexDestroy(nullptr);
}

// The buffer and file slots: buffers by index, the resolvers and the whitelists, each called through
// the table a library receives.
TEST_F(NativeTest, BufferAndFileSlots)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    CLibProbe probe;
    const KZRunnerInterface* t = probe.Call<const KZRunnerInterface*>("testext_table");
    const std::filesystem::path root = std::filesystem::path(KZ_TEST_BINARY_DIR) / "ext_file_slots";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "game");
    std::filesystem::create_directories(root / "save" / "dir");
    std::ofstream(root / "game" / "in.txt") << "bundle";
    File_SetRoots((root / "game").c_str(), (root / "save").c_str());
    File_WhitelistClear();
    Options_Get().allowLeavingSandbox = false;

    const int index = t->CreateBuffer(4, 1, 1);  // a grow buffer
    ASSERT_GE(index, 0);
    EXPECT_EQ(t->BufferWriteContent(index, 2, "abc", 3, true, false), 5);
    void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(t->BufferGetContent(index, &data, &size));
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(static_cast<char*>(data) + 2, "abc", 3), 0);
    t->Free(data);
    EXPECT_FALSE(t->BufferGetContent(index + 1, &data, &size));
    EXPECT_EQ(t->BufferWriteContent(index + 1, 0, "x", 1, true, false), -1);
    KZExtBuffer* b = t->BufferFromIndex(index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(t->BufferTell(b), 0);
    EXPECT_EQ(t->BufferGet(b), static_cast<void*>(Buffer_Get(index)->Data()));
    EXPECT_EQ(t->BufferFromIndex(index + 1), nullptr);
    Buffer_Delete(index);

    char out[1024];
    EXPECT_TRUE(t->BundleFileExists("in.txt"));
    EXPECT_FALSE(t->SaveFileExists("in.txt"));
    ASSERT_TRUE(t->BundleFileName(out, sizeof out, "in.txt"));
    EXPECT_EQ(std::string(out), (root / "game" / "in.txt").string());
    ASSERT_TRUE(t->SaveFileName(out, sizeof out, "in.txt"));
    EXPECT_EQ(std::string(out), (root / "save" / "in.txt").string());
    EXPECT_FALSE(t->SaveFileName(out, sizeof out, ""));
    EXPECT_STREQ(t->FilePrePend(), (root / "save").string().append("/").c_str());
    EXPECT_TRUE(t->DirExists((root / "save" / "dir").c_str()));
    EXPECT_FALSE(t->DirExists((root / "save" / "none").c_str()));
    // Whitelists: outside places become readable or writable once listed.
    const std::string other = (root / "other").string();
    EXPECT_FALSE(t->WhitelistIsDirectoryIn((other + "/a").c_str()));
    EXPECT_TRUE(t->AddDirectoryToBundleWhitelist(other.c_str()));
    EXPECT_TRUE(t->WhitelistIsDirectoryIn((other + "/a").c_str()));
    EXPECT_TRUE(t->AddFileToBundleWhitelist((root / "single.txt").c_str()));
    EXPECT_EQ(File_ResolveForRead((root / "single.txt").c_str()), (root / "single.txt").string());
    EXPECT_FALSE(t->WhiteListIsFilenameIn((other + "/w").c_str()));
    EXPECT_TRUE(t->AddDirectoryToSaveWhitelist(other.c_str()));
    EXPECT_TRUE(t->WhiteListIsFilenameIn((other + "/w").c_str()));
    EXPECT_TRUE(t->AddFileToSaveWhitelist((root / "w.dat").c_str()));
    EXPECT_TRUE(t->WhiteListIsFilenameIn((root / "w.dat").c_str()));
    EXPECT_STREQ(t->WhiteListAddTo((root / "x/../y").c_str(), true), (root / "y").c_str());
    EXPECT_TRUE(t->WhitelistIsDirectoryIn((root / "y" / "z").c_str()));
    File_WhitelistClear();
    File_SetRoots(nullptr, nullptr);
}

// The sprite slots: a library that fetched an image itself makes an empty sprite (38), has the image
// decoded into it with the result map (36) and frees the record (37).
TEST_F(NativeTest, SpriteSlots)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    CLibProbe probe;
    std::vector<uint8_t> rgba(8 * 4 * 4, 255);
    std::vector<uint8_t> png;
    ASSERT_TRUE(kztools::Png_EncodeRGBA(rgba, 8, 4, png));
    using Deliver = int (*)(const uint8_t*, int, int, int*, int*);
    auto deliver = reinterpret_cast<Deliver>(probe.Symbol("testext_deliver_sprite"));
    ASSERT_NE(deliver, nullptr);
    int subtype = 0, map = -1;
    const int index = deliver(png.data(), int(png.size()), 200, &subtype, &map);
    ASSERT_GE(index, 0);
    EXPECT_EQ(subtype, 60);
    EXPECT_GE(map, 0);
    DS_MapDestroy(map);
    const CSprite* s = Sprite_GetByIndex(index);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 4);
    EXPECT_EQ(s->xOrigin, 1);
    // A failed fetch leaves the sprite empty.
    const int empty = deliver(nullptr, 0, 404, &subtype, &map);
    DS_MapDestroy(map);
    EXPECT_EQ(Sprite_GetByIndex(empty)->frameCount, 0);
    Sprite_ResetTable();
}

// A library name that is a FIFO is refused before the system loader opens it (which would wait for
// a writer forever); the diagnosis says what it is. Run in a child so a wait cannot hang the suite.
// The download slots composed as a library uses them: slot 33 fetches with slot 36 as its process
// routine, slot 37 as its clean-up and slot 38's record as user data; the poller hands both the
// request record, and the image ends in the sprite with the image-loaded event.
TEST_F(NativeTest, SpriteSlotsAsTheProcessRoutineOfAnHttpGet)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    std::vector<uint8_t> rgba(8 * 4 * 4, 255);
    std::vector<uint8_t> png;
    ASSERT_TRUE(kztools::Png_EncodeRGBA(rgba, 8, 4, png));
    loopback::Server server({{"/strip.png", {200, png}}, {"/gone.png", {404, {}}}});
    KZRunnerInterface table{};
    ExtensionInterface_Fill(&table);
    using Get = void (*)(const char*, void*, void*, void*);
    AsyncCompletion_Clear();  // what earlier tests left queued fires nothing here
    static std::vector<std::map<std::string, std::string>> events;
    events.clear();
    AsyncCompletion_SetDispatch([](int32_t subtype) {
        std::map<std::string, std::string> e = async_maps::Contents(g_AsyncLoadMap);
        // A poll that finds a download still arriving fires its progress event (status 1) first.
        if (subtype == kAsyncEventHttp && e["status"] == "1") return;
        e["subtype"] = std::to_string(subtype);
        events.push_back(e);
    });
    int32_t strip = -1, gone = -1;
    void* stripRecord = table.AddSpriteQueue(&strip, 1, 2, 2, 0);
    void* goneRecord = table.AddSpriteQueue(&gone, 0, 0, 1, 0);
    const std::string stripUrl = server.Url("/strip.png"), goneUrl = server.Url("/gone.png");
    reinterpret_cast<Get>(table.HTTP_Get)(stripUrl.c_str(), reinterpret_cast<void*>(table.AsyncSpriteAdd),
                                          reinterpret_cast<void*>(table.AsyncSpriteCleanup), stripRecord);
    reinterpret_cast<Get>(table.HTTP_Get)(goneUrl.c_str(), reinterpret_cast<void*>(table.AsyncSpriteAdd),
                                          reinterpret_cast<void*>(table.AsyncSpriteCleanup), goneRecord);
    for (int i = 0; i < 3000 && events.size() < 2; ++i) {  // at most 30 s on a loaded machine
        Async_Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    AsyncCompletion_SetDispatch(nullptr);
    ASSERT_EQ(events.size(), 2u);
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.at("id") < b.at("id"); });
    const std::map<std::string, std::string> want[] = {
        {{"subtype", "60"}, {"filename", stripUrl}, {"id", std::to_string(strip)}, {"http_status", "200"}, {"status", "0"}},
        {{"subtype", "60"}, {"filename", goneUrl}, {"id", std::to_string(gone)}, {"http_status", "404"}, {"status", "-1"}},
    };
    EXPECT_EQ(events[0], want[strip < gone ? 0 : 1]);
    EXPECT_EQ(events[1], want[strip < gone ? 1 : 0]);
    const CSprite* s = Sprite_GetByIndex(strip);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 4);
    EXPECT_EQ(Sprite_GetByIndex(gone)->frameCount, 0);
    Sprite_ResetTable();
}

TEST(DynLibSpecialFiles, FifoIsRefusedWithoutWaiting)
{
    std::string path = std::string(KZ_TEST_BINARY_DIR) + "/" + std::to_string(getpid()) + "_fifo.so";
    unlink(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(20);
        bool refused = DynLib_Open(path.c_str()) == nullptr &&
                       DynLib_LastError().find("not a regular file") != std::string::npos &&
                       DynLib_Diagnose(path.c_str()).find("special file") != std::string::npos;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    unlink(path.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the open waited on the FIFO";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The map and list slots: a library builds a map holding a nested list that holds a nested map,
// and clearing the list through its slot destroys the map it owns.
TEST_F(NativeTest, MapAndListSlotsBuildNestedContainers)
{
    ASSERT_TRUE(LoadFirstPass(kztools::DataWin_BuildOrThrow(NativeGame())));
    CLibProbe probe;
    int list = -1, child = -1;
    const int map = probe.Call<int>("testext_build_ds", &list, &child);
    ASSERT_GE(map, 0);
    CDS_Map* m = DS_GetMap(map);
    ASSERT_NE(m, nullptr);
    auto find = [&](const char* key) {
        RValue k;
        RValue_SetString(&k, key);
        DSMapNode* n = m->Find(&k);
        return n ? &n->value : nullptr;
    };
    ASSERT_NE(find("id"), nullptr);
    EXPECT_EQ(find("id")->val, 3.0); // the first value stays
    EXPECT_STREQ(RValue_StringOrEmpty(find("status")), "ok");
    EXPECT_STREQ(RValue_StringOrEmpty(find("name")), "ext");
    EXPECT_EQ(find("big")->Kind(), uint32_t(VALUE_INT64));
    EXPECT_EQ(find("big")->v64, int64_t(1) << 40);
    EXPECT_EQ(find("flag")->Kind(), uint32_t(VALUE_BOOL));
    EXPECT_TRUE(find("items")->kind & kDSMarkList);
    CDS_List* l = g_DSLists.Get(list);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->count, 2);
    EXPECT_EQ(l->items[0].Kind(), uint32_t(VALUE_INT64));
    EXPECT_TRUE(l->items[1].kind & kDSMarkMap);

    const KZRunnerInterface* t = probe.Call<const KZRunnerInterface*>("testext_table");
    t->DsListClear(list);
    EXPECT_EQ(DS_GetMap(child), nullptr);
    EXPECT_FALSE(t->DsMapAddBool(map + 100, "x", true));
    RValue v;
    RValue_SetReal(&v, 5);
    t->DsMapAddRValue(map, "copied", reinterpret_cast<const struct RValue*>(&v));
    EXPECT_EQ(find("copied")->val, 5.0);
    t->DsMapClear(map);
    EXPECT_EQ(m->Size(), 0);
    EXPECT_EQ(g_DSLists.Get(list), nullptr); // the map owned the list
    t->DestroyDsMap(map);
    EXPECT_EQ(DS_GetMap(map), nullptr);
    DS_FreeAll();
}
