// Numeric forms of built-ins: for a routine whose result for one real argument (or two) is a plain
// real and which does nothing else with such arguments (no error, no state read or written), the
// same computation as a function of doubles. The interpreter calls it directly for a call with one
// (two) real arguments; every other call goes to the routine.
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

// The same for two real arguments (first, second): for a routine whose result for two reals is a
// plain real and which does nothing else with them (min, max, power, arctan2). The interpreter
// calls it directly for a call with two real arguments whose flags are clear (the form's result
// is a real with none, as the routine's is for such arguments); every other call goes to the
// routine.
using BuiltinRealForm2 = double (*)(double, double);
extern BuiltinRealForm2* g_BuiltinRealForms2;
void Code_Function_SetRealForm2(BuiltinRoutine routine, BuiltinRealForm2 form);

// Quick forms of built-ins (BuiltinFunction::quick): the routine's work for the argument kinds it
// is most often given, done where nothing around the call need be set up. A quick form reads the
// argc arguments (all present, at 8-aligned addresses) and either sets result (undefined on entry;
// the caller then owns it) and returns true, or returns false having done nothing, and the routine
// runs as usual. It must not raise an error, run script code, read self or other, or store into
// any struct: it runs with no trace frame, no current built-in and no write container. It may store
// into an array only what the routine would store there, and only values that need no write
// barrier (no collected object), where the routine would neither copy the array nor grow its block.
//
// Gives every record with this routine the quick form. A record whose routine is replaced
// (Code_Function_Replace) loses it.
void Code_Function_SetQuickForm(BuiltinRoutine routine, BuiltinQuickForm form);
