// How compiled units reach the runner: only through the compiled-code contract, the game's units
// and the showcase's alike. Every built-in is a FunctionRef and every variable a VariableRef, each
// filled by name when the data file loads; a built-in is called by its index (VM_CallBuiltin), a
// variable is read and written through its reference on self (numbers by the typed access of
// CodeAccess.h) and by its slot on an object's instance (a target number) or on an instance id.
//
// The references are declared where they are used (Builtin / Variable objects at namespace scope)
// and collect themselves into the tables the link hands over.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "runner/code/CodeAccess.h"
#include "runner/code/CodeLink.h"
#include "runner/code/VM_Entry.h"
#include "runner/value/RValue.h"

class CInstance;

namespace game {

// A built-in the units call, resolved by name at load time.
struct Builtin {
    FunctionRef ref;
    explicit Builtin(const char* name);
};
// A variable the units use (built-in or instance variable), resolved by name at load time. The typed
// reads and writes remember where they found it (CodeAccess.h), hence the mutable reference.
struct Variable {
    mutable VariableRef ref;
    explicit Variable(const char* name);
};
// A variable whose kind the compiler knows: one of the instance's own (no built-in has its name), or
// a plain-number built-in (Field is its kRealField value). Number reads and writes of these on self
// take the kind forms of the typed access.
struct OwnVariable : Variable {
    using Variable::Variable;
};
template <uint8_t Field>
struct BuiltinNumber : Variable {
    using Variable::Variable;
};

// The link's null-terminated tables of every reference declared.
FunctionRef** Contract_Functions();
VariableRef** Contract_Variables();
int32_t Contract_VariableCount();
// Fills a link record with an executable's units (and their pass forms, one per unit or null),
// its trace head and the reference tables above.
void Contract_FillLink(CompiledCodeLink* link, CompiledFunctionEntry* units, int32_t unitCount, CompiledPassFn* passes,
                       ScriptTraceFrame** traceHead);

// A value argument: numbers, texts and values.
struct Arg {
    RValue v;
    Arg(double d) { RValue_SetReal(&v, d); }
    Arg(int i) { RValue_SetReal(&v, double(i)); }
    Arg(bool b) { RValue_SetBool(&v, b); }
    Arg(const char* s) { RValue_SetString(&v, s); }
    Arg(const RValue& value) : v(value) {}
};

// Calls a built-in with the arguments given; the result is the built-in's.
RValue Call(CInstance* self, CInstance* other, const Builtin& fn, std::initializer_list<Arg> args = {});
double CallReal(CInstance* self, CInstance* other, const Builtin& fn, std::initializer_list<Arg> args = {});

// self.name
double GetReal(CInstance* self, const Variable& var);
RValue Get(CInstance* self, const Variable& var);
void Set(CInstance* self, const Variable& var, const Arg& value);
// A value that is not a number, stored by the general write.
void SetValue(CInstance* self, const Variable& var, const Arg& value);

inline double GetReal(CInstance* self, const OwnVariable& var) { return Code_GetOwnReal(self, var.ref); }
template <uint8_t Field>
inline double GetReal(CInstance* self, const BuiltinNumber<Field>& var)
{
    return Code_GetBuiltinReal<Field>(self, var.ref);
}
inline void Set(CInstance* self, const OwnVariable& var, const Arg& value)
{
    if (RValue_Kind(&value.v) == VALUE_REAL) Code_SetOwnReal(self, var.ref, value.v.val);
    else SetValue(self, var, value);
}
template <uint8_t Field>
inline void Set(CInstance* self, const BuiltinNumber<Field>& var, const Arg& value)
{
    if (RValue_Kind(&value.v) == VALUE_REAL) Code_SetBuiltinReal<Field>(self, var.ref, value.v.val);
    else SetValue(self, var, value);
}
// An element of a built-in array variable (view_camera[0]).
RValue GetAt(CInstance* self, const Variable& var, int32_t index);
// target.name: target is an object number (its first instance) or an instance id.
double GetRealOn(int32_t target, const Variable& var);
void SetOn(int32_t target, const Variable& var, const Arg& value);

// The text of a value (strings as they are, numbers as the string built-in writes them).
const char* Text(const RValue& v);

// A method value of a compiled function (a callback for the built-ins that take one, such as
// call_later or layer_script_end), bound to no instance.
RValue Method(CompiledScriptFn function);

}  // namespace game
