#include "runner/code/Builtin.h"

namespace {
const BuiltinFunction* g_current = nullptr;
}

const BuiltinFunction* Code_GetCurrentBuiltin() { return g_current; }

const BuiltinFunction* Code_SetCurrentBuiltin(const BuiltinFunction* function)
{
    const BuiltinFunction* old = g_current;
    g_current = function;
    return old;
}

const char* Code_GetFunctionName(const BuiltinFunction* function)
{
    return (function && function->name) ? function->name : "Unknown Function";
}

const char* Code_CurrentFunctionName() { return Code_GetFunctionName(g_current); }
