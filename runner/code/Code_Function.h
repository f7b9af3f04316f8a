// The built-in function registry: every native routine offered to scripts, registered once at
// start-up under its script name. A routine's position is its index; compiled code calls built-ins
// by index only. The registry also resolves a name across scripts, extension functions and
// built-ins into one shared index space:
//   0 .. count-1  built-in      100000 + i  script i      500000 + id  extension function    -1 none
#pragma once
#include <cstdint>

#include "runner/code/Builtin.h"

constexpr int32_t kFunctionIndexScript = 100000;
constexpr int32_t kFunctionIndexExtension = 500000;

// Read directly by the call entry points (no range test on the compiled path).
extern BuiltinFunction* g_BuiltinFunctions;
extern int32_t g_BuiltinFunctionCount;
extern int32_t g_BuiltinFunctionCapacity;

// Script and extension lookups belong to their modules; they install them here. Each returns the
// script number / extension function id, or -1.
void Code_Function_SetResolvers(int32_t (*scriptFindIndex)(const char* name),
                                int32_t (*extensionFindFunctionId)(const char* name));

void Code_Function_Add(const char* name, BuiltinRoutine routine, int32_t argc, bool flag);
bool Code_Function_Find(const char* name, int32_t* outIndex);
void Code_Function_GetInfo(int32_t index, const char** outName, BuiltinRoutine* outRoutine, int32_t* outArgc);
// The table index of a routine (the last entry that has it), -1 when no entry has it (or for null).
// Constant time through a map built at the first lookup after the table changed.
int32_t Code_Function_IndexOfRoutine(BuiltinRoutine routine);
// Changes with every change of the table (a record added, a routine replaced, the table freed as a
// game ends or reloads its data file): a lookup kept with the epoch it was made in holds while the
// epoch is the same. Never 0.
uint32_t Code_Function_TableEpoch();
void Code_Function_Replace(const char* name, BuiltinRoutine routine);
void Code_Function_Free();
