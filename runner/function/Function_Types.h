// Type tests (is_*), class queries (instanceof, is_instanceof), conversions (real, bool, int64,
// ptr) and handle_parse, which turns the printed form of a handle ("ref sprite spr_player") back
// into a handle. The math module's table (BuiltinTables.h) registers them.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

struct RValue;

// Whether a reference (type tag, index) names a live thing: an existing asset, a data structure
// that ds_exists accepts, a live-range instance id, or an index below the slot count of its kind.
bool Handle_IsValid(int64_t tag, int32_t index);
// The slot count behind Handle_IsValid for a kind whose module keeps numbered slots (debug
// references, particle systems and types, buffers, vertex buffers, surfaces). Debug references,
// buffers, vertex buffers and surfaces count by their modules' own tables; a count installed here
// takes the place of that (null gives it back). Particle systems and types have none until their
// module installs it.
void Handle_SetSlotCount(int64_t tag, int32_t (*count)());

// A method object, or a number or script reference naming a registered built-in or an existing
// script.
bool RValue_IsCallable(const RValue* value);

// Gives the type tests that read a value's kind alone their quick forms (the math module's
// registration calls it).
void Types_RegisterQuickForms();

KZ_BUILTIN(F_is_real);
KZ_BUILTIN(F_is_string);
KZ_BUILTIN(F_is_array);
KZ_BUILTIN(F_is_ptr);
KZ_BUILTIN(F_is_undefined);
KZ_BUILTIN(F_is_int32);
KZ_BUILTIN(F_is_int64);
KZ_BUILTIN(F_is_bool);
KZ_BUILTIN(F_is_handle);
KZ_BUILTIN(F_is_numeric);
KZ_BUILTIN(F_is_struct);
KZ_BUILTIN(F_is_method);
KZ_BUILTIN(F_is_callable);
KZ_BUILTIN(F_is_nan);
KZ_BUILTIN(F_is_infinity);
KZ_BUILTIN(F_instanceof);
KZ_BUILTIN(F_is_instanceof);
KZ_BUILTIN(F_real);
KZ_BUILTIN(F_bool);
KZ_BUILTIN(F_int64);
KZ_BUILTIN(F_ptr);
KZ_BUILTIN(F_handle_parse);
