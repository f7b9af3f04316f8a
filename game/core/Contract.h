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
#include <string>
#include <type_traits>

#include "runner/code/CodeAccess.h"
#include "runner/code/CodeLink.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/RValue.h"
#include "runner/value/RealCast.h"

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

// A global variable (`global.name`), resolved by name at load time. The link hands the runner the
// globals first, each name once (a repeated name there would be taken for a global index), so every
// Global of one name reads and writes through the reference of the first one declared.
struct Global {
    mutable VariableRef ref;
    VariableRef* shared;  // the reference the link resolves for this name
    explicit Global(const char* name);
    int32_t Slot() const { return shared->slot; }
};

// A literal of a unit's source: a constant string value made before the program's entry point and
// released at exit (the runner's allocator works that early). Its text is the literal itself, never
// copied and never freed, and its length carries the constant mark; a copy held elsewhere takes a
// reference of its own and outlives the constant. A source declares each distinct literal once,
// in a namespace of its own, at namespace scope:
//     namespace k { const Const dia{"Dia"}, noite{"Noite"}; }
// and uses it wherever the literal stands (a built-in's argument, a stored value, a key).
struct Const {
    RValue v;  // its destructor is the release registered at exit
    explicit Const(const char* text) { RValue_SetConstString(&v, text); }
    Const(const Const&) = delete;
    Const& operator=(const Const&) = delete;
    operator const RValue&() const { return v; }
    const char* Text() const { return v.str->text; }
};

// The link's null-terminated tables of every reference declared.
FunctionRef** Contract_Functions();
VariableRef** Contract_Variables();
int32_t Contract_VariableCount();
int32_t Contract_GlobalCount();
// Fills a link record with an executable's units (and their pass forms, one per unit or null),
// its trace head and the reference tables above.
void Contract_FillLink(CompiledCodeLink* link, CompiledFunctionEntry* units, int32_t unitCount, CompiledPassFn* passes,
                       ScriptTraceFrame** traceHead);

// A value argument: numbers, texts and values. Most calls pass numbers, made and dropped around
// every built-in call: those are set in place and need no release, so only a value that holds a
// reference (a text, an array, an object) goes through the value's own destructor.
struct Arg {
    union {
        RValue v;
    };
    Arg(double d) : v() { SetNumber(d, VALUE_REAL); }
    Arg(int i) : v() { SetNumber(double(i), VALUE_REAL); }
    Arg(bool b) : v() { SetNumber(b ? 1.0 : 0.0, VALUE_BOOL); }
    Arg(const char* s) : v() { RValue_SetString(&v, s); }
    Arg(const RValue& value) : v(value) {}
    Arg(const Const& c) : v(c.v) {}
    Arg(const Arg& other) : v(other.v) {}
    Arg& operator=(const Arg& other)
    {
        v = other.v;
        return *this;
    }
    ~Arg()
    {
        if (RValue_HoldsReference(&v)) v.~RValue();
    }

private:
    void SetNumber(double d, uint32_t kind)
    {
        v.val = d;
        v.kind = kind;
    }
};

// The undefined value a missing argument reads as.
extern const RValue kMissingParam;
// Argument i of a script unit's call; undefined when the caller passed fewer. Inline: every unit
// reads its arguments through it, several per call on the paths each hit of a battle takes.
inline const RValue& Param(int argc, RValue** args, int i) { return i < argc && args[i] ? *args[i] : kMissingParam; }

// Calls a built-in with the arguments given; the result is the built-in's.
RValue Call(CInstance* self, CInstance* other, const Builtin& fn, std::initializer_list<Arg> args = {});
double CallReal(CInstance* self, CInstance* other, const Builtin& fn, std::initializer_list<Arg> args = {});

// Calls another game function (a script or a method's body) directly, as a script call does.
RValue CallFn(CInstance* self, CInstance* other, CompiledScriptFn fn, std::initializer_list<Arg> args = {});

// global.name, and an element of a global array (read and written as a unit's global[i] is).
RValue GetGlobal(const Global& var);
double GetGlobalReal(const Global& var);
// The global's own value read in place, without a copy: null when the game has no global storage
// or the global was never stored. Valid until the global is next written (the per-frame questions
// whose answer is a global that rarely changes).
const RValue* GlobalIn(const Global& var);
void SetGlobal(const Global& var, const Arg& value);
// Element `index` of a global array. A negative index, and for a read one past the array's end, is
// the error the runtime's element read of the global gives (as CheckedElement: "index out of
// bounds request %d maximum size is %d", or "trying to index variable that is not an array" for a
// global that holds no array): nothing is read (undefined) or written. The negative indices include
// INT32_MIN, which the runtime takes for "the whole value": only GetGlobal and SetGlobal reach it.
// A write past the end grows the array.
RValue GetGlobalAt(const Global& var, int32_t index);
void SetGlobalAt(const Global& var, int32_t index, const Arg& value);
// A script number used as an array index, truncated toward zero; NaN and numbers outside the int
// range give INT32_MIN (never a valid index), so that the access they are used for reports the
// index error. A plain int32_t cast of such a number is undefined.
inline int32_t ScriptIndex(double v) { return Real_TruncToInt32(v); }
// A script number as the runtime's int64 conversion takes it: the integer that the script's integer
// operators (shifts, bitwise operations) work on. NaN gives 0, an infinity the end of its sign,
// any other number its truncation toward zero (the most negative integer outside the range).
int64_t Int64Of(double v);
// The element reads below are inline: the attribute tables and hit lists are read element by
// element, many times for every hit of a crowded battle.
// Element `index` of an array value (undefined outside it or for a value that is no array).
RValue ElementOf(const RValue& array, int32_t index);
// The same element read in place, without a copy: null outside the array or for a value that is no
// array. Valid until the array next changes (the loops over a table's rows and cells).
inline const RValue* ElementAt(const RValue& array, int32_t index)
{
    if (RValue_Kind(&array) != VALUE_ARRAY || !array.arr || index < 0 || index >= Array_GetLength(array.arr)) return nullptr;
    return Array_GetItemAddress(array.arr, index);
}
// The length of an array value (0 for a value that is no array).
inline int32_t LengthOf(const RValue& array)
{
    return RValue_Kind(&array) == VALUE_ARRAY && array.arr ? Array_GetLength(array.arr) : 0;
}
// Every element of an array value read in place: the first (null for a value that is no array)
// and their number in *n (0 then). Valid until the array next changes (the searches of a list).
inline const RValue* ElementsOf(const RValue& array, int32_t* n)
{
    *n = LengthOf(array);
    return *n > 0 ? Array_GetItemAddress(array.arr, 0) : nullptr;
}
// Element `index` of an array value as a unit's array[index] reads it: the runtime's script errors
// for a value that is no array ("trying to index variable that is not an array") and for an index
// outside it ("index out of bounds request %d maximum size is %d"). The element stays the array's.
const RValue& CheckedElementOrError(const RValue& array, int32_t index);
inline const RValue& CheckedElement(const RValue& array, int32_t index)
{
    if (const RValue* element = ElementAt(array, index)) return *element;
    return CheckedElementOrError(array, index);
}
// Sets element `index` of an array value (a new element grows it), as a unit's array[i] = value.
void SetElement(RValue& array, int32_t index, const Arg& value);
// The same store made in the array itself, as array_set makes it: every holder of the array sees
// it (no copy on write), and an index past the end grows the array.
void StoreElement(const RValue& array, int32_t index, const Arg& value);
// Whether a store into any element of an array value would only replace it: the array is writable
// and none of its elements is a property accessor (a store into one calls its setter instead). An
// editing built-in such as array_delete then leaves the array as stores of the elements it keeps
// followed by a resize would.
bool ElementStoresPlain(const RValue& array);

// self.name
double GetReal(CInstance* self, const Variable& var);
RValue Get(CInstance* self, const Variable& var);
void Set(CInstance* self, const Variable& var, const Arg& value);
// A value that is not a number, stored by the general write.
void SetValue(CInstance* self, const Variable& var, const Arg& value);

inline double GetReal(CInstance* self, const OwnVariable& var) { return Code_GetOwnReal(self, var.ref); }
// self.name read in place, for a variable of the instance's own that is in its block: the value as
// Get would copy it out, valid until the instance's variables next change. Null otherwise (then
// Get answers). Inline: where the general read looks first for such a variable, the instance's
// block, read a few times for every hit of a battle.
inline const RValue* OwnIn(CInstance* self, const OwnVariable& var)
{
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE || self->slots || var.ref.realField != kRealFieldNone) return nullptr;
    return self->InlineBox(var.ref.slot);
}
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
// self.id, with `id` the reference of the built-in variable: for an instance its reference, as the
// variable's getter makes it, without the general read's lookup (every contact of a projectile
// reads two ids); any other self is read the general way.
RValue IdOf(CInstance* self, const Variable& id);
// self.object_index as a number, with `objectIndex` the reference of the built-in variable: for an
// instance its object's number read from it (the variable's getter makes an object reference of
// that number, which reads as it); any other self is read the general way.
inline double ObjectIndexOf(CInstance* self, const Variable& objectIndex)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) return double(self->object_index);
    return GetReal(self, objectIndex);
}
// A game-wide built-in variable (working_directory), read with no instance: script file bodies run
// before any instance exists.
RValue GetBuiltinGlobal(const Variable& var);
// An element of a built-in array variable (view_camera[0]).
RValue GetAt(CInstance* self, const Variable& var, int32_t index);
// target.name: target is an object number (its first instance) or an instance id.
double GetRealOn(int32_t target, const Variable& var);
RValue GetOn(int32_t target, const Variable& var);
void SetOn(int32_t target, const Variable& var, const Arg& value);
// target.name for a variable of the instance's own: read in place when the target is an instance
// whose block holds it (no search of the instance's variables, no copy; valid until that instance's
// variables next change), else read as GetOn reads it into `held`, which is returned.
const RValue& GetOnOwn(int32_t target, const OwnVariable& var, RValue& held);
// target.name[index] = value (alarm[0] of an instance, or of every instance of an object).
void SetOnAt(int32_t target, const Variable& var, int32_t index, const Arg& value);

// The characters of a string value; any other kind gives the empty text (a number's text comes from the
// string built-in).
const char* Text(const RValue& v);
// The text the string built-in writes for a value: a string's own characters, any other kind's
// text form (12 as "12"), which is how the runtime's text built-ins take a value that is not a text.
std::string TextForm(CInstance* self, const RValue& v);
// A value as arithmetic takes it (a number, or the number a text spells). A number is answered
// inline (most reads are of numbers); any other kind goes through the runtime's conversion.
double RealConverted(const RValue& v);
inline double Real(const RValue& v)
{
    const uint32_t kind = RValue_Kind(&v);
    return kind == VALUE_REAL || kind == VALUE_BOOL ? v.val : RealConverted(v);
}
// A value as a condition of the game's code takes it: true above 0.5.
inline bool Truthy(const RValue& v) { return Real(v) > 0.5; }
// The comparisons of compiled code, with the runtime's epsilon: values that cannot be ordered are
// never below one another, and texts equal by content.
bool Equal(const RValue& a, const RValue& b);
bool Less(const RValue& a, const RValue& b);
// The same for two reals (no value to build at the call), the one rule for every comparison of
// numbers the game's code makes: the runtime's comparison with the epsilon in force (1e-05 unless a
// script changed it with math_set_epsilon). Reals whose difference is at most the epsilon are equal
// (the boundary included), and so are two infinities of one sign; a NaN on either side is never
// equal, below or at most, and is always above and at least (the comparison's "different").
bool Less(double a, double b);
bool LessEq(double a, double b);
bool Greater(double a, double b);
bool GreaterEq(double a, double b);
bool Equal(double a, double b);

// Raises a script error with the message, as the runtime's own errors are raised: the run that
// called the unit ends (unless a try catches it). The report may return (a test's handler, a
// debugger's watch): the caller then goes on as after any refused call, with nothing done.
void ScriptError(const char* message);

// Whether an instance of this id is in the game, active or deactivated (instance_exists answers
// for active ones alone).
bool InstanceKnown(int32_t id);
// instance_exists's answer for a target naming one instance by its id (an instance reference, or a
// whole number at or above the first instance id), found without a call of the built-in: 1 while
// that instance is in the game and active (neither destroyed nor deactivated), else 0. -1 for any
// other target (an object, a keyword, another kind), which the built-in answers.
int32_t InstanceExistsById(const RValue& target);
// instance_exists(self)'s answer: the instance is active.
bool InstanceLive(const CInstance* self);
// The same answer, with the instance a read of target.name reaches through that id in *reached
// (as InstanceById finds it; null when there is none or the answer is -1): a caller that tests a
// target and then reads it finds the instance once.
int32_t InstanceExistsById(const RValue& target, CInstance** reached);
// The instance a read of target.name reads for an instance id (at or above the first instance id):
// in the game, active or deactivated, and not destroyed. Null for any other id. With OwnIn it reads
// another instance's variable in place, where GetOn would find the instance again for every read.
CInstance* InstanceById(int32_t id);

// Built-ins the battle's crowd calls per enemy and per contact, answered without the built-in
// call (no argument array, no dispatch), with the built-in's own conversions: positions and speeds
// narrowed to single precision, the object number truncated.
// random(n): drawn from the runtime's generator as the built-in draws it, so the sequence is one.
double RandomReal(double n);
// instance_nearest(x, y, object): the nearest live instance's reference, noone's when there is none.
RValue InstanceNearest(double x, double y, int32_t object);
// move_towards_point(x, y, speed) with self moving.
void MoveTowardsPoint(CInstance* self, double x, double y, double speed);
// point_distance(x1, y1, x2, y2).
double PointDistance(double x1, double y1, double x2, double y2);
// place_meeting(x, y, target) with self an instance and target naming one instance by its id (an
// instance reference, or a whole number at or above the first instance id): 1 when self moved to
// (x, y) meets it, else 0. -1 for any other target (an object, a keyword, an array, a tilemap) or
// self, which the built-in answers.
int32_t PlaceMeetingId(CInstance* self, double x, double y, const RValue& target);

// Drawing built-ins the battle HUD calls per life bar and per pie section, answered without the
// built-in call, with the built-ins' own conversions: positions, lengths, angles and amounts narrowed
// to single precision, colours and kinds truncated to whole numbers.
// draw_rectangle_colour(x1, y1, x2, y2, colour, colour, colour, colour, outline): one colour at
// every corner, the draw alpha.
void DrawRectangleColour(double x1, double y1, double x2, double y2, double colour, bool outline);
// merge_colour(a, b, amount).
double MergeColour(double a, double b, double amount);
// draw_set_colour(colour), draw_set_alpha(alpha).
void DrawSetColour(double colour);
void DrawSetAlpha(double alpha);
// lengthdir_x(length, direction), lengthdir_y(length, direction).
double LengthdirX(double length, double direction);
double LengthdirY(double length, double direction);
// draw_primitive_begin(kind), draw_vertex(x, y), draw_primitive_end().
void DrawPrimitiveBegin(double kind);
void DrawVertex(double x, double y);
void DrawPrimitiveEnd();

// show_debug_message(string(format, values...)) with numbers for the values, as the game's debug
// lines write it: the same line, printed by the same path (console, log files, the debugger's
// events), without the two built-ins' calls and the string value made between them.
void ShowDebugFormat(const Const& format, std::initializer_list<double> values);

// with (target) { body }: runs body once per instance the target denotes (an object's instances,
// its children's included, or one instance id), with self set to that instance and other to the
// caller, as a unit's with-statement does. A target that denotes nothing (noone, a gone id, an
// object without instances) runs it no times.
using WithBody = void (*)(CInstance* self, CInstance* other, void* context);
void WithRun(CInstance* self, CInstance* other, const RValue& target, WithBody body, void* context);
template <class F>
void With(CInstance* self, CInstance* other, const Arg& target, F&& body)
{
    using Body = std::remove_reference_t<F>;
    WithRun(self, other, target.v, [](CInstance* s, CInstance* o, void* c) { (*static_cast<Body*>(c))(s, o); }, &body);
}

// A method value of a compiled function (a callback for the built-ins that take one, such as
// call_later or layer_script_end), bound to `bound` (null: to no instance).
RValue Method(CompiledScriptFn function, CInstance* bound = nullptr);
// The compiled function a method value calls, and the instance it is bound to in *bound (null: to
// none); null for any other value (a built-in's method, a number, a struct).
CompiledScriptFn MethodFunction(const RValue& method, CInstance** bound);
// Calls a method value of a compiled function in place (VM_CallCompiledMethod): false, with
// nothing called, for any other value, and the caller takes the general call. Every contact of a
// projectile makes two such calls.
inline bool CallCompiledMethod(CInstance* self, CInstance* other, const RValue& method, RValue& result, int argc,
                               RValue** args, CompiledScriptFn instead = nullptr)
{
    return VM_CallCompiledMethod(self, other, method, result, argc, args, instead);
}
// A global script's binding of one of its file's functions: global.name = method of the function.
void BindGlobal(const Global& var, CompiledScriptFn function);

}  // namespace game
