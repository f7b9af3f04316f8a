// Fixture for the time-source tests: a fresh collector with a rooted global object, fresh time-source
// roots, recorded script errors and debug-console lines, and a test built-in used as the callback
// (it logs each call and can run an action inside the call, to exercise re-entrancy).
#pragma once
#include "runner/code/Code_Function.h"
#include "runner/function/TimeSource.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Gives time-source tests a controlled environment in which everything the code under test reports
// ends up in one static log. The fixture installs an error handler and a console that append to
// that log, then brings up the name tables, the collector, the callback built-ins and the
// time-source manager in that order. A test creates a source whose callback is a function index,
// feeds it time with a step, and reads the recorded calls back. Teardown shuts the manager and
// collector down and restores the previous console and handler.
struct TSCall {
    int32_t argc;
    std::vector<double> args; // numbers (strings as NaN)
    std::vector<std::string> texts;
};

// The members are static because the callbacks are plain functions with no fixture object to
// reach. SetUp clears the records, but the two indices outlive a test, as the built-in table does.
struct TSLog {
    static inline std::vector<std::string> errors;
    static inline std::vector<std::string> lines;
    static inline std::vector<TSCall> calls;
    static inline std::function<void()> action; // run inside the next callback calls
    static inline int32_t tickIndex = -1;
    static inline int32_t tick2Index = -1;
    static inline int tick2Calls = 0;
};

class CTSConsole : public tagIConsole {
public:
    bool Test() override { return true; }
    // Keeps the formatted line instead of printing it. Text beyond 511 characters is cut off.
    char* Output(const char* format, ...) override
    {
        char buf[512];
        va_list ap;
        va_start(ap, format);
        vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        TSLog::lines.emplace_back(buf);
        return nullptr;
    }
};

inline void TS_TickRoutine(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    TSCall c{argc, {}, {}};
    // Both vectors grow together, so position i in each describes argument i: a string gives NaN
    // and its text, a number its value and an empty text.
    for (int32_t i = 0; i < argc; ++i) {
        if (args[i].Kind() == VALUE_STRING) {
            c.args.push_back(std::nan(""));
            c.texts.emplace_back(RValue_StringOrEmpty(&args[i]));
        } else {
            c.args.push_back(args[i].val);
            c.texts.emplace_back();
        }
    }
    // Recorded before the action runs, so an action that triggers another callback finds this call
    // already logged, with the nested one after it.
    TSLog::calls.push_back(c);
    RValue_SetReal(&result, 42.0);
    if (TSLog::action) TSLog::action();
}

inline void TS_Tick2Routine(RValue&, CInstance*, CInstance*, int32_t, RValue*) { ++TSLog::tick2Calls; }

class TimeSourceTest : public ::testing::Test {
protected:
    KZObjectBase* global = nullptr;
    CTSConsole console;
    tagIConsole* previousConsole = nullptr;
    VMErrorHandler previousHandler = nullptr;

    void SetUp() override
    {
        TSLog::errors.clear();
        TSLog::lines.clear();
        TSLog::calls.clear();
        TSLog::action = nullptr;
        TSLog::tick2Calls = 0;
        previousHandler = VM_SetErrorHandler([](const char* m) { TSLog::errors.emplace_back(m); });
        previousConsole = g_pDebugConsole;
        g_pDebugConsole = &console;
        Variable_InitNameTables(0, 16);
        GC_Init();
        g_ArrayCopyOnWrite = true;
        Array_CurrentOwner = 0;
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        // A game run earlier in this process frees the built-in table: register again then.
        if (!Code_Function_Find("test_time_tick", &TSLog::tickIndex)) {
            // The count before the add is the index the new built-in receives, so it has to be
            // read first.
            TSLog::tickIndex = g_BuiltinFunctionCount;
            Code_Function_Add("test_time_tick", TS_TickRoutine, -1, false);
        }
        if (!Code_Function_Find("test_time_tick2", &TSLog::tick2Index)) {
            TSLog::tick2Index = g_BuiltinFunctionCount;
            Code_Function_Add("test_time_tick2", TS_Tick2Routine, -1, false);
        }
        TimeSource_SetScriptHooks({});
        TimeSource_Init();
    }
    void TearDown() override
    {
        // The action may capture locals of the finished test, so it is dropped before shutdown.
        TSLog::action = nullptr;
        TimeSource_Shutdown();
        GC_Shutdown();
        g_pDebugConsole = previousConsole;
        VM_SetErrorHandler(previousHandler);
    }

    // A callback is passed as a real number holding its function index.
    static RValue Tick()
    {
        RValue v;
        RValue_SetReal(&v, TSLog::tickIndex);
        return v;
    }
    static RValue Tick2()
    {
        RValue v;
        RValue_SetReal(&v, TSLog::tick2Index);
        return v;
    }
    // A source with the tick callback, started.
    static int32_t Started(int32_t parent, double period, int32_t units, int64_t reps = 1,
                           int32_t expiry = kTimeSourceAfter, const RValue* args = nullptr)
    {
        RValue cb = Tick();
        int32_t id = TimeSource_Create(parent, period, units, &cb, args, reps, expiry);
        TimeSource_Start(id);
        return id;
    }
    // One main-loop iteration's real time and one step.
    static void Step(int64_t realUs, int64_t stepUs)
    {
        // Real time is fed before the update that uses it. Both values are microseconds, so 300000
        // with a step of 16666 is 0.3 seconds passing within one frame.
        TimeSource_FeedRealTime(realUs);
        TimeSource_UpdateAll(stepUs);
    }
    static size_t Calls() { return TSLog::calls.size(); }
    static bool SawLine(const std::string& line)
    {
        for (const std::string& l : TSLog::lines)
            if (l == line) return true;
        return false;
    }
    static bool Alive(KZObjectBase* o)
    {
        const GCObjectTable& t = g_GC.table;
        // The table is searched by address and the object is read only after a match, so a pointer
        // to a collected object is never followed. The slot stored in the object must agree with
        // its place in the table.
        for (int32_t i = 0; i < t.capacity; ++i)
            if (t.objects[i] == o) return o->gcSlot == i;
        return false;
    }
};
