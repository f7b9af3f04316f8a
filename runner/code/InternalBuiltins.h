// The built-ins through which the compiler and the interpreter express language constructs
// (object and array literals, new, typeof, instanceof, delete, self/other/global/null, accessor
// properties, statics, try/catch hooks), and a few test-harness functions. Ordinary entries of the
// built-in table, registered in this order by InternalBuiltins_Register.
#pragma once
#include <cstdint>

class KZObjectBase;
class CCode;
class CInstance;
struct RValue;

void InternalBuiltins_Register();

// The code the interpreter is running (for @@CopyStatic@@ and @@SetStatic@@): installed by the
// interpreter; null when no interpreted code runs.
void InternalBuiltins_SetRunningCodeQuery(CCode* (*query)());

// @@NewObject@@: a struct literal, its arguments the members' name, value, ... pairs.
void F_NewObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The struct of a literal whose name list was made before (the names the same string constants,
// in the same order), made as F_NewObject makes it from the name, value, ... pairs in args; its
// names are then pinned string records (whose release does nothing). Nothing on this path can
// raise an error or run script code, so the interpreter takes it without the call around it.
// Where the struct is: in place of the last value, args[argc - 1], when no value held anything to
// release; else in *result (which held nothing), the values then the caller's to release. Null, with
// nothing done, for any other argument list: the call then makes it (and reports what is wrong).
RValue* InternalBuiltins_NewKnownLiteral(RValue* args, int32_t argc, RValue* result);
