// Methods: the built-ins that make a method from a function and a context (method), take methods
// apart (method_get_index, method_get_self) and call a method with arguments taken from an array
// (method_call); the prototype every method inherits; and the cache that makes `method` of an
// unbound function index return the same object every time. Registered by the math module's table
// (BuiltinTables.h).
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

class CInstance;
class CScriptRef;
class KZObjectBase;
struct RValue;
struct VMCodeDesc;

// The prototype of every method (made on first use, kept for the whole run): class "[[Method]]",
// one member "toString" giving "function <name>".
KZObjectBase* Method_GetPrototype();
// The function index of a method value: 100000 + script index for a script (-1 when no script slot
// runs it), the registry index of a wrapped built-in (-1 when none); -1 for anything else.
int32_t Method_GetIndex(const RValue* method);
// The value core's hook for a function given by number: out becomes `method(undefined, function)`
// (the old content of out is released first).
void Method_MakeFromIndex(RValue* out, double function);

// Binds a method to self (a struct or an instance): its calls then run on it.
void Method_Bind(CScriptRef* method, KZObjectBase* self);
// out becomes a new method of the same function as `from` (its script, built-in or compiled
// function, held value, static struct, hooks, constructor flag, class and prototype), bound to self.
void Method_CopyBoundTo(RValue* out, const CScriptRef* from, KZObjectBase* self);

// Calls a method value as VM_CallMethod does (a bound method runs on its bound self, other as the
// game option says), with args as the callee's own argument values: the caller keeps them alive
// and releases them after, so no further copy is made. For calls repeated many times (a sort's
// comparison). Anything but a method object goes through VM_CallMethod.
void Method_Call(CInstance* self, CInstance* other, RValue* result, RValue* method, int32_t argc, RValue* args);
// The code record a method value's call runs directly in the interpreter, with *self and *other
// set to what it runs with (a bound method's target); null when the call takes another path.
VMCodeDesc* Method_DirectCode(RValue* method, CInstance** self, CInstance** other);

KZ_BUILTIN(F_method);
KZ_BUILTIN(F_method_get_index);
KZ_BUILTIN(F_method_get_self);
KZ_BUILTIN(F_method_call);
