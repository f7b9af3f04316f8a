// The built-ins through which the compiler and the interpreter express language constructs
// (object and array literals, new, typeof, instanceof, delete, self/other/global/null, accessor
// properties, statics, try/catch hooks), and a few test-harness functions. Ordinary entries of the
// built-in table, registered in this order by InternalBuiltins_Register.
#pragma once
#include <cstdint>

class KZObjectBase;
class CCode;

void InternalBuiltins_Register();

// The code the interpreter is running (for @@CopyStatic@@ and @@SetStatic@@): installed by the
// interpreter; null when no interpreted code runs.
void InternalBuiltins_SetRunningCodeQuery(CCode* (*query)());
