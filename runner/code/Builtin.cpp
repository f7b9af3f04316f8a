#include "runner/code/Builtin.h"

const BuiltinFunction* g_CodeCurrentBuiltin = nullptr;

const char* Code_GetFunctionName(const BuiltinFunction* function)
{
    return (function && function->name) ? function->name : "Unknown Function";
}

const char* Code_CurrentFunctionName() { return Code_GetFunctionName(g_CodeCurrentBuiltin); }
