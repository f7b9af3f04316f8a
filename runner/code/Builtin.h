// The built-in function record and the "current built-in": the record of the built-in being called,
// set by the call entry around each built-in call. Argument-getter messages begin with its name.
// The registry that owns these records builds on this header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runner/code/ArgumentPadding.h"

struct RValue;
class CInstance;

// The signature of every built-in routine: (result, self, other, argc, args).
using BuiltinRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// A quick form of a routine (BuiltinRealForm.h): the routine's work for the arguments it takes,
// done with nothing set up around the call; false, having done nothing, for any other arguments.
using BuiltinQuickForm = bool (*)(RValue& result, const RValue* args, int32_t argc);

// One registered built-in: the script name (kept, not copied), the routine, the declared argument
// count (-1 for any number), the routine's quick form (null: none; Code_Function_SetQuickForm).
struct BuiltinFunction {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
    BuiltinQuickForm quick = nullptr;
};

// The current built-in, or null when none is being called. Set around every call from byte code,
// so kept where the setter inlines (use the functions below).
extern const BuiltinFunction* g_CodeCurrentBuiltin;
inline const BuiltinFunction* Code_GetCurrentBuiltin() { return g_CodeCurrentBuiltin; }
// Makes a record the current built-in; returns the previous one so callers can restore it.
inline const BuiltinFunction* Code_SetCurrentBuiltin(const BuiltinFunction* function)
{
    const BuiltinFunction* old = g_CodeCurrentBuiltin;
    g_CodeCurrentBuiltin = function;
    return old;
}
// The record's name, or "Unknown Function" for a null record or a record without a name.
const char* Code_GetFunctionName(const BuiltinFunction* function);
// The name of the current built-in (as above).
const char* Code_CurrentFunctionName();

// A call's arguments made up to a count known only at the call (small counts kept inline).
using PaddedArguments = CodePaddedArguments<16>;

// Calls the routine with the arguments given and their count, in a block at least as long as its
// declared count, the slots past the given ones undefined. A call can pass fewer than the declared
// count (code calling a built-in with optional arguments, a method value, method_call,
// script_execute): routines that check the count still report it, and those that read their
// declared arguments without looking at it read undefined rather than past the block.
void Code_CallBuiltinPadded(BuiltinRoutine routine, int32_t declared, RValue& result, CInstance* self, CInstance* other,
                            int32_t argc, RValue* args);
