// Numeric forms of built-ins: for a routine whose result for one real argument is a plain real and
// which does nothing else with such an argument (no error, no state read or written), the same
// computation as a function of a double. The interpreter calls it directly for a call with one
// real argument; every other call goes to the routine.
#pragma once
#include <cstdint>

#include "runner/code/Builtin.h"

using BuiltinRealForm = double (*)(double);

// One entry per registered built-in, by index (null: none); valid for indices below the record
// count of the registry (Code_Function.h).
extern BuiltinRealForm* g_BuiltinRealForms;

// Gives every record with this routine the numeric form. A record whose routine is replaced
// (Code_Function_Replace) loses it.
void Code_Function_SetRealForm(BuiltinRoutine routine, BuiltinRealForm form);
