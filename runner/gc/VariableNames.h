// Variable-name registry: every script variable is stored by a numeric id. Built-in variables keep
// their built-in table index (below 10000), user variables (instance and struct members, globals
// named at run time) get ids from 100000 in registration order, declared globals their 0-based
// global index. Main thread only.
#pragma once
#include <cstdint>

class KZObjectBase;

constexpr int32_t kVariableFirstUserId = 100000;

// The id of "@@Dispose@@" once the registry has given it one, else -1 (the collector keeps the
// objects that have this variable in a set of their own).
extern int32_t g_VariableDisposeSlot;
// Changes each time the registry starts over (Variable_InitNameTables): a slot kept from before
// may name another variable since, so whoever keeps slots by name keeps this with them.
extern uint32_t g_VariableNamesEpoch;

// The built-in variable table is owned by the built-in variable module; it hands the registry its
// name lookup here when it registers its table (before the game data is read).
struct VariableBuiltinLookup {
    int32_t (*findIndex)(const char* name); // table index or -1
    const char* (*getName)(int32_t index);  // null outside the table
};
void Variable_SetBuiltinLookup(const VariableBuiltinLookup& lookup);

// Table mode (data files with byte-code version 15 and above) or the older list mode.
void Variable_SetTableMode(bool tableMode);
bool Variable_IsTableMode();

void        Variable_InitNameTables(int32_t globalCount, int32_t instanceVariableCount);
int32_t     Variable_GetOrAddSlot(KZObjectBase* unused, const char* name);
inline int32_t Variable_GetOrAddSlot(const char* name) { return Variable_GetOrAddSlot(nullptr, name); }
int32_t     Variable_GetOrAddSlotForLoad(const char* name);
int32_t     Variable_GetOrAddSlotList(const char* name);
void        Variable_RegisterName(const char* name, int32_t id);
int32_t     Variable_FindSlot(const char* name);
int32_t     Variable_FindSlotOrBuiltIn(KZObjectBase* unused, const char* name);
int32_t     Variable_FindSlotByKind(const char* name, int32_t kind);
const char* Variable_GetName(KZObjectBase* unused, int32_t id);
// How many user variable names the table holds (ids 100000 up to 100000 + the count).
int32_t     Variable_NameCount();
inline const char* Variable_GetName(int32_t id) { return Variable_GetName(nullptr, id); }
// Appends a declared global's name (in global-index order); used by the loader.
void        Variable_AddGlobalName(const char* name);

// 32-bit MurmurHash3 (seed 0) of a NUL-terminated text; the name map's hash before its top bit is
// cleared.
uint32_t Hash_Murmur3(const char* text);
