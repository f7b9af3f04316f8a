// Fixture for the end-to-end time-source and timeline tests: a game built by the data-file writer
// from JSON and assembly, started the way the executable starts it, run frame by frame. Two test
// built-ins are registered before start-up (the data file's function table resolves them by name):
//   test_log(...)        records "<frame>:<arg>,<arg>,..." (strings as text, numbers as %g);
//   test_bind(fn, obj)   a method of function number fn bound to obj (a struct or an instance).
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueHooks.h"
#include "common/RunnerProcess.h"
#include "tools/datawin/GameJson.h"

namespace timegame {

struct Log {
    static inline std::vector<std::string> lines;
    static inline int frame = 0;  // the main-loop iteration being run (0: start-up)
};

inline std::string ValueText(const RValue& v)
{
    char buf[64];
    switch (v.Kind()) {
    case VALUE_STRING: return RValue_StringOrEmpty(&v);
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        std::snprintf(buf, sizeof buf, "%g", RValue_ToReal(&v));
        return buf;
    case VALUE_UNDEFINED: return "undefined";
    default: return "?";
    }
}

inline void TestLog(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    std::string s = std::to_string(Log::frame) + ":";
    for (int32_t i = 0; i < argc; ++i) s += (i ? "," : "") + ValueText(args[i]);
    Log::lines.push_back(s);
}

// test_bind(function, struct or instance): the `method` built-in with the context first.
inline void TestBind(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 2 || args[1].Kind() != VALUE_OBJECT || !args[1].obj) return;
    RValue pair[2] = {args[1], args[0]};
    F_method(result, self, other, 2, pair);
}

// Assembly lines as one JSON string value (quotes escaped, lines joined with \n).
inline std::string Asm(const std::vector<std::string>& lines)
{
    std::string s = "\"";
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k) s += "\\n";
        for (char c : lines[k]) {
            if (c == '"') s += "\\\"";
            else s += c;
        }
    }
    return s + "\"";
}

// Writes a game from its JSON description into the test's binary folder; returns the path.
inline std::string WriteGame(const char* file, const std::string& json) { return WriteJsonGameFile(file, json); }

// Starts the game the way the executable does, with the test built-ins registered first.
inline void StartGame(const std::string& path)
{
    Log::lines.clear();
    Log::frame = 0;
    Code_Function_Add("test_log", TestLog, -1, false);
    Code_Function_Add("test_bind", TestBind, 2, false);
    // The literal constructors (@@NewVXLArray@@, @@NewObject@@, @@This@@): start-up does not
    // register the internal built-ins yet.
    InternalBuiltins_Register();
    std::vector<std::string> args = {"-game", path};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
}

// One frame, logged under the next frame number.
inline void Frame()
{
    ++Log::frame;
    Run_MainLoopIteration();
}

inline void ShutDown()
{
    if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}

// The log lines of one frame.
inline std::vector<std::string> LinesOf(int frame)
{
    std::vector<std::string> out;
    std::string prefix = std::to_string(frame) + ":";
    for (const std::string& l : Log::lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

}  // namespace timegame
