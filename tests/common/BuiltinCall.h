// Calling registered built-ins from tests: values for arguments, the call by name, and the script
// errors the call reported (the report handler records them and returns, so a routine ends with
// its preset result).
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace builtin_call {

inline std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}
inline void Record(const char* message) { Errors().push_back(message); }

// One argument: a real, a text or a value.
struct Arg {
    RValue v;
    Arg(double d) { RValue_SetReal(&v, d); }
    Arg(int d) { RValue_SetReal(&v, d); }
    Arg(const char* t) { RValue_SetString(&v, t); }
    Arg(const std::string& t) { RValue_SetString(&v, t.c_str()); }
    Arg(const RValue& value) : v(value) {}
};

// Calls the built-in `name` as the interpreter would (it is the current built-in during the call).
inline RValue Call(const char* name, std::initializer_list<Arg> args)
{
    int32_t index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    if (index < 0) return RValue();
    std::vector<RValue> a;
    for (const Arg& x : args) a.push_back(x.v);
    RValue r;
    const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
    g_BuiltinFunctions[index].routine(r, nullptr, nullptr, int32_t(a.size()), a.data());
    Code_SetCurrentBuiltin(previous);
    return r;
}

inline bool HasError(const std::string& text)
{
    for (const std::string& e : Errors())
        if (e.find(text) != std::string::npos) return true;
    return false;
}

inline double Num(const RValue& v) { return RValue_AsReal(&v); }
inline std::string Str(const RValue& v) { return RValue_StringOrEmpty(&v); }

// Installs the recording handler for a test's life and clears the record.
struct ErrorRecorder {
    VMErrorHandler previous;
    ErrorRecorder() : previous(VM_SetErrorHandler(Record)) { Errors().clear(); }
    ~ErrorRecorder() { VM_SetErrorHandler(previous); }
};

}  // namespace builtin_call
