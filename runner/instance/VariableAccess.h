// Variable access for compiled code and the interpreter: reads and writes of instance, struct and
// global variables by variable id, with the owner named by an object value or by a target number
// (-1 self, -2 other, -3 all, -4 none, -5 global, 0..99999 object index, 100000+ instance id).
// Built-in variables of instances go to their getters and setters; other ids are looked up in the
// holder's storage and then along its prototype chain. The module also keeps the global-variable
// flags table and saves and loads the globals.
//
// Main thread only. The current variable holder and the error flags are plain globals.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class CInstance;
class KZObjectBase;
class IBuffer;

constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kFirstInstanceId = 100000;

// The object whose storage holds the variable being read (an object of the prototype chain when
// the variable was found there); the owner for element reads and the write barrier.
extern KZObjectBase* g_CurrentVariableHolder;
// Set by the target resolution when a number named no live instance.
extern bool g_VariableNoInstance;

// Services of the interpreter and the rollback code; each may be null.
struct VariableServices {
    // The static struct of the code the interpreter runs (prototype fallback), or null.
    KZObjectBase* (*runningStaticStruct)();
    // The instance id of the running interpreter frame's self; false when there is no frame.
    bool (*runningSelfId)(int32_t* id);
    // Rollback: active, the read-only count and its reason text, whether an object is managed.
    bool (*rollbackActive)();
    int32_t (*rollbackReadOnlyCount)();
    const char* (*rollbackReadOnlyReason)();
    // A global's name for the function-name fallback (default: the variable-name registry).
    const char* (*globalName)(int32_t index);
};
extern VariableServices g_VariableServices;

bool Variable_GetValue(RValue* target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
bool Variable_GetValueById(int32_t number, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
bool Variable_GetValueByObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
bool Variable_GetValueDirect(KZObjectBase* holder, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
bool Variable_GetValueSelfOther(RValue* target, int32_t id, int32_t arrayIndex, RValue* out, CInstance* self, CInstance* other);
bool Variable_GetValueByIdChecked(int32_t number, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_ResolveAndGet(int32_t number, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
void Variable_SetValue(RValue* target, int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_SetValueChecked(RValue* target, int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_SetValueDirect(KZObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_SetValueById(int32_t number, int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_SetValueByIdChecked(int32_t number, int32_t id, int32_t arrayIndex, RValue* value);
bool Variable_Global_GetValue(int32_t index, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
// What a read of the global object found unset becomes when the variable's name is the name of a
// built-in function or script: a method of that routine, in out (true). Anything else leaves out
// alone (false). Variable_Global_GetValue ends with it; the interpreter's global reads call it too.
bool Variable_Global_FunctionValue(int32_t index, RValue* out);
void Variable_Global_SetValue(int32_t index, int32_t arrayIndex, RValue* value);
bool Variable_IsGlobalId(int32_t id);
void Variable_Global_Init();
void Variable_Global_Free();
// The number of declared globals (the save format's count).
void Variable_Global_SetCount(int32_t count);
int32_t Variable_Global_GetCount();
// The entries of the global object's map that are not declared globals (the save format's map count).
int32_t Variable_Global_GetMapCount();
void Variable_Global_Save(IBuffer* buffer);
bool Variable_Global_Load(IBuffer* buffer);
const char* Variable_GetTargetTypeName(CInstance* self, CInstance* other, int32_t number);
CInstance* Instance_FindByObjectOrId(int32_t number);
// Marks a user variable id as a global (the flags table).
void Variable_SetGlobalId(int32_t id, bool on);
