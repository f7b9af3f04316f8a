// The built-in variable table: every built-in variable (x, image_index, room, argument0, fps ...) is
// a getter and an optional setter registered under its script name; its index in registration order
// names it everywhere (compiled code, the interpreter, the variable-name registry).
//
// The table holds at most 500 records. Reads and writes by index are one bounds test and one call.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class CInstance;

constexpr int32_t kBuiltinVariableMax = 500;
constexpr int32_t kBuiltinNoArrayIndex = INT32_MIN; // no index written after the variable

// Getter: writes the value into out and returns true; reports and returns false on a bad request.
using BuiltinVariableGetter = bool (*)(CInstance* self, int32_t arrayIndex, RValue* out);
// Setter: receives the value read-only (the caller keeps it), converts and checks it against what
// the variable accepts (kind, range, array index), applies it and returns true; reports and returns
// false on a bad value. See the checked helpers below.
using BuiltinVariableSetter = bool (*)(CInstance* self, int32_t arrayIndex, const RValue* value);

struct BuiltinVariable {
    char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
    bool settable;
};

// The groups registered by Variable_BuiltIn_Init, in order: instance variables, global variables,
// then the late read-only registrations. Installed by the modules that own the variables.
struct BuiltinVariableGroups {
    void (*instance)();
    void (*global)();
    void (*late)();
};
void Variable_BuiltIn_SetGroups(const BuiltinVariableGroups& groups);

void Variable_BuiltIn_Init();
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter);
// The index of a name (hash and text compared), -1 when none.
int32_t Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_GetName(int32_t index);
bool Variable_BuiltIn_Get(CInstance* self, int32_t index, int32_t arrayIndex, RValue* out);
bool Variable_BuiltIn_Set(CInstance* self, int32_t index, int32_t arrayIndex, const RValue* value);
void Variable_BuiltIn_Free();

int32_t Variable_BuiltIn_Count();
// The record of an index below the count (null otherwise): for callers that keep the getter and
// setter of a variable to call them directly. A registration or a new table changes the records
// (and tells the interpreter, whose inline paths keep them).
const BuiltinVariable* Variable_BuiltIn_Record(int32_t index);
int32_t Variable_BuiltIn_FirstGlobalIndex();
bool Variable_BuiltIn_IsSettable(int32_t index);

// The plain-number built-ins compiled code reads and writes without a value in between
// (runner/code/CodeAccess.h): the field of a record's getter and setter, set by the module that
// registers the variable, which must do exactly what that getter and setter do.
enum BuiltinRealField : uint8_t {
    kRealFieldNone = 0,
    kRealFieldX, kRealFieldY, kRealFieldXPrevious, kRealFieldYPrevious, kRealFieldXStart, kRealFieldYStart,
    kRealFieldHSpeed, kRealFieldVSpeed, kRealFieldDirection, kRealFieldSpeed, kRealFieldFriction,
    kRealFieldGravity, kRealFieldGravityDirection, kRealFieldImageSpeed,
    kRealFieldRoomWidth, kRealFieldRoomHeight,  // read only this way (a write resizes the room)
};
// By record index; kRealFieldNone past the count and for every other variable.
extern uint8_t g_BuiltinRealField[kBuiltinVariableMax];
// Names the field of the record registered under name (nothing when there is none).
void Variable_BuiltIn_SetRealField(const char* name, BuiltinRealField field);

// Shown when a registration does not fit the table (the top-most message box of the shell; the
// default writes to the error console).
void Variable_BuiltIn_SetMessageBox(void (*show)(const char* text));

// ---- checked helpers for getters and setters ----

// The running script's argument `index` (the `argument` array and argument0..15): the element
// when 0 <= index < argument count, else a report naming the variable and null.
RValue* BuiltinVariable_ArgumentSlot(const char* variable, int32_t index);
// The text of a string value, or a report "<variable>: expected a string" and null for any other
// kind (a number's payload is never read as a text pointer).
const char* BuiltinVariable_StringArg(const char* variable, const RValue* value);
