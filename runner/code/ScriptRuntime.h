// The script runtime's own object layer: the root "Object" prototype, "Function" objects wrapping
// built-in routines, error objects, "Arguments" objects, accessor properties, the member hooks,
// calls of function values, and the ToPrimitive / ToString conversions.
//
// Hook slots of KZObjectBase used here: getHook (object, out, name), hasHook is the delete hook
// (object, out, name, strict), putHook is the define hook (object, name, value, throw). On a
// CScriptRef, callHook holds the instanceof hook and constructHook the construct hook.
#pragma once
#include <cstdint>

#include "runner/code/Builtin.h"
#include "runner/value/RValue.h"

struct LiteralLayout;

class KZObjectBase;
class CScriptRef;
class CInstance;
struct json_object;

// Status of the calls and conversions: 0 done, 1 error / not callable, 2 an exception is unwinding.
enum JSStatus : int { JS_OK = 0, JS_FAIL = 1, JS_UNWINDING = 2 };

using JSInstanceofHook = int (*)(KZObjectBase* function, const RValue* value);
using JSConstructHook = void (*)(RValue* out);

// ---- runtime objects ----

KZObjectBase* JS_CreateObjectPrototype();   // the root "Object" prototype (made once)
KZObjectBase* JS_GetObjectPrototype();      // null until made
// The prototype of "Function" objects (the method prototype, made by Script_Prepare or on demand).
KZObjectBase* JS_GetFunctionPrototype();
void JS_SetFunctionPrototype(KZObjectBase* prototype);
// A new extensible struct with the root prototype, class "Object" and the standard get hook.
KZObjectBase* JS_NewObject(RValue* out);
// JS_NewObject with a literal's members (KZObjectBase_AllocLiteral: the caller sets up the write
// container when a value is an array or a struct).
KZObjectBase* JS_NewObjectLiteral(RValue* out, LiteralLayout& layout, const RValue* pairs, int32_t count, uint32_t memberFlags);
CScriptRef* JS_CreateBuiltinFunction(BuiltinRoutine routine, int32_t length, bool isConstructor);
// Forgets the runtime's prototypes (after the collector was reset; tests and restarts).
void JS_ResetRuntimeObjects();

// ---- hooks ----

void JS_StandardGetHook(KZObjectBase* object, RValue* out, const char* name);
void JS_ArrayGetHook(KZObjectBase* object, RValue* out, const char* name);
void JS_DeleteHook(KZObjectBase* object, RValue* out, const char* name, int32_t strict);
int JS_FunctionInstanceofHook(KZObjectBase* function, const RValue* value);
// The struct printer (the root prototype's "toString" routine).
void Struct_DefaultToString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// ---- calls ----

// Runs a script's byte code: installed by the interpreter. JS_CallFunction prepares the Locals
// object, the padded arguments and the arguments object (null when the code does not ask for one).
class CCode;
using JSInterpretedCall = void (*)(CInstance* self, CInstance* other, RValue* result, CCode* code, KZObjectBase* locals,
                                   int32_t argc, RValue* args, RValue* argumentsObject);
void JS_SetInterpretedCall(JSInterpretedCall call); // null restores the interpreter's entry
// Whether byte code runs through the interpreter's own entry (VM_ExecuteCode), not a replacement.
bool JS_InterpretedCallIsDefault();

int JS_CallFunction(CInstance* self, CInstance* other, RValue* result, CScriptRef* function, int32_t argc, RValue* args);
int JS_CallMethod(CInstance* self, CInstance* other, RValue* result, RValue* method, int32_t argc, RValue* args);
int JS_CallMethodOnSelf(CInstance* self, RValue* result, RValue* method, int32_t argc, RValue* args);
void JS_CallGetter(KZObjectBase* self, RValue* out, RValue* property);
void JS_CallSetter(KZObjectBase* self, RValue* value, RValue* property);
void JS_CreateArgumentsObject(RValue* out, CScriptRef* function, int32_t argc, RValue* args, bool noCallee);

// ---- members ----

void JS_GetOwnProperty(KZObjectBase* object, RValue* out, const char* name);
void JS_GetProperty(KZObjectBase* object, RValue* out, const char* name);
bool JS_HasProperty(KZObjectBase* object, const char* name);
void JS_GetPropertyValue(KZObjectBase* object, RValue* out, const char* name);
void JS_PutProperty(KZObjectBase* object, RValue* value, const char* name, bool strict);
int JS_DefineOwnProperty(KZObjectBase* object, const char* name, RValue* value, bool throwOnReject);
bool JS_IsWritable(KZObjectBase* object, const char* name);
bool JS_SameValue(const RValue* a, const RValue* b);

// ---- conversions ----

int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint);
int F_JS_ToString(RValue* out, const RValue* value);
bool JS_IsCallable(const RValue* value);
// A new json-c object of the struct's members (own, then prototypes), functions left out; the
// JSON module's conversion (runner/json/Json.h, which also has Json_FromRValue).
json_object* JS_StructToJson(KZObjectBase* object);

// Installs the object conversions of the value core (toNumber, callToString) that use this layer.
void JS_InstallValueHooks();
