/*
 * Holds the table of built-in routines and turns names, routines and indices into one another.
 * Code_Function_Add fills the table, with two further arrays running parallel to it, so slot i of
 * all three describes the same built-in. Optional faster forms are attached afterwards by routine.
 * Adding, replacing and freeing all go through TableChanged, which makes the reverse map rebuild
 * at its next use and moves the epoch on, so that lookups kept elsewhere can be seen to be out of
 * date.
 */
#include "runner/code/Code_Function.h"
#include "runner/code/BuiltinRealForm.h"
#include "runner/platform/MemoryManager.h"
#include <cstring>
#include <unordered_map>

BuiltinFunction* g_BuiltinFunctions = nullptr;
int32_t g_BuiltinFunctionCount = 0;
int32_t g_BuiltinFunctionCapacity = 0;
BuiltinRealForm* g_BuiltinRealForms = nullptr;
BuiltinRealForm2* g_BuiltinRealForms2 = nullptr;

namespace {
// Both stay null until resolvers are installed; Code_Function_Find then skips that step and goes
// on to the next.
int32_t (*g_scriptFind)(const char*) = nullptr;
int32_t (*g_extensionFind)(const char*) = nullptr;
constexpr int32_t kGrowRecords = 500;

// Routine -> its table index (the last record with that routine), for the profiler, which names
// the built-ins called through method values. Built on first use and again after the table
// changed, so a run without the profiler never builds it.
std::unordered_map<BuiltinRoutine, int32_t> g_routineIndex;
bool g_routineIndexStale = true;
// Counts the changes of the table (from 1, so that 0 is never current).
uint32_t g_tableEpoch = 1;
// The table changed: the routine map is built again, and what was read of the table goes stale.
void TableChanged()
{
    g_routineIndexStale = true;
    ++g_tableEpoch;
}
} // namespace

uint32_t Code_Function_TableEpoch() { return g_tableEpoch; }

void Code_Function_SetResolvers(int32_t (*scriptFindIndex)(const char*), int32_t (*extensionFindFunctionId)(const char*))
{
    g_scriptFind = scriptFindIndex;
    g_extensionFind = extensionFindFunctionId;
}

// Appends a record. Growth is by a fixed 500 records; indices handed out earlier stay valid.
void Code_Function_Add(const char* name, BuiltinRoutine routine, int32_t argc, bool)
{
    // All three arrays grow together: the first add takes the capacity from 0 to 500, the 501st to
    // 1000. Growth may move the blocks, so keep an index across an add, not a pointer to a record.
    if (g_BuiltinFunctionCount >= g_BuiltinFunctionCapacity) {
        g_BuiltinFunctionCapacity += kGrowRecords;
        g_BuiltinFunctions = static_cast<BuiltinFunction*>(MemoryManager_Realloc(
            g_BuiltinFunctions, sizeof(BuiltinFunction) * uint64_t(g_BuiltinFunctionCapacity), __FILE__, __LINE__));
        g_BuiltinRealForms = static_cast<BuiltinRealForm*>(MemoryManager_Realloc(
            g_BuiltinRealForms, sizeof(BuiltinRealForm) * uint64_t(g_BuiltinFunctionCapacity), __FILE__, __LINE__));
        g_BuiltinRealForms2 = static_cast<BuiltinRealForm2*>(MemoryManager_Realloc(
            g_BuiltinRealForms2, sizeof(BuiltinRealForm2) * uint64_t(g_BuiltinFunctionCapacity), __FILE__, __LINE__));
    }
    // A null slot means the built-in has no such form. It is written here because growth gives the
    // new slots no value.
    g_BuiltinRealForms[g_BuiltinFunctionCount] = nullptr;
    g_BuiltinRealForms2[g_BuiltinFunctionCount] = nullptr;
    // The name is kept as a pointer, not copied, so the string must outlive the table.
    g_BuiltinFunctions[g_BuiltinFunctionCount++] = {name, routine, argc, nullptr};
    TableChanged();
}

// Scripts shadow extension functions, which shadow built-ins; the first built-in with the name wins.
bool Code_Function_Find(const char* name, int32_t* outIndex)
{
    *outIndex = -1;
    if (!name || !*name) return false;
    if (g_scriptFind) {
        int32_t s = g_scriptFind(name);
        // Script 7 comes back as 100007; a negative number from the resolver lets the search go
        // on.
        if (s >= 0) { *outIndex = kFunctionIndexScript + s; return true; }
    }
    if (g_extensionFind) {
        int32_t e = g_extensionFind(name);
        if (e >= 0) { *outIndex = kFunctionIndexExtension + e; return true; }
    }
    *outIndex = -1;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        if (g_BuiltinFunctions[i].name && std::strcmp(g_BuiltinFunctions[i].name, name) == 0) {
            *outIndex = i;
            return true;
        }
    }
    return false;
}

void Code_Function_GetInfo(int32_t index, const char** outName, BuiltinRoutine* outRoutine, int32_t* outArgc)
{
    // An index outside the table, -1 included, leaves the outputs untouched, so the caller has to
    // preset them.
    if (index < 0 || index >= g_BuiltinFunctionCount) return;
    const BuiltinFunction& f = g_BuiltinFunctions[index];
    if (outName) *outName = f.name;
    if (outRoutine) *outRoutine = f.routine;
    if (outArgc) *outArgc = f.argc;
}

void Code_Function_Replace(const char* name, BuiltinRoutine routine)
{
    if (!name) return;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        if (g_BuiltinFunctions[i].name && std::strcmp(g_BuiltinFunctions[i].name, name) == 0) {
            // The record keeps its index, name and argument count, so indices already resolved now
            // reach the new routine.
            g_BuiltinFunctions[i].routine = routine;
            TableChanged();
            // The forms belonged to the old routine; left in place, a call through one would still
            // run the old code.
            g_BuiltinRealForms[i] = nullptr;
            g_BuiltinRealForms2[i] = nullptr;
            g_BuiltinFunctions[i].quick = nullptr;
            return;
        }
    }
}

int32_t Code_Function_IndexOfRoutine(BuiltinRoutine routine)
{
    if (g_routineIndexStale) {
        // Cleared first so that replaced routines do not linger. Later records overwrite earlier
        // ones: a routine at 3 and 9 maps to 9.
        g_routineIndex.clear();
        g_routineIndex.reserve(size_t(g_BuiltinFunctionCount));
        for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
            if (g_BuiltinFunctions[i].routine) g_routineIndex[g_BuiltinFunctions[i].routine] = i;
        g_routineIndexStale = false;
    }
    const auto found = g_routineIndex.find(routine);
    return found == g_routineIndex.end() ? -1 : found->second;
}

// Matches by routine, so every name registered for it gets the form. It reaches only records
// already added, and does not move the epoch.
void Code_Function_SetRealForm(BuiltinRoutine routine, BuiltinRealForm form)
{
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        if (g_BuiltinFunctions[i].routine == routine) g_BuiltinRealForms[i] = form;
}

void Code_Function_SetRealForm2(BuiltinRoutine routine, BuiltinRealForm2 form)
{
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        if (g_BuiltinFunctions[i].routine == routine) g_BuiltinRealForms2[i] = form;
}

void Code_Function_SetQuickForm(BuiltinRoutine routine, BuiltinQuickForm form)
{
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        if (g_BuiltinFunctions[i].routine == routine) g_BuiltinFunctions[i].quick = form;
}

void Code_Function_Free()
{
    KZ_FREE(g_BuiltinFunctions);
    KZ_FREE(g_BuiltinRealForms);
    KZ_FREE(g_BuiltinRealForms2);
    g_BuiltinFunctions = nullptr;
    g_BuiltinRealForms = nullptr;
    g_BuiltinRealForms2 = nullptr;
    // With count and capacity at zero, searches find nothing and the next add allocates afresh.
    g_BuiltinFunctionCount = 0;
    g_BuiltinFunctionCapacity = 0;
    g_routineIndex.clear();
    // The epoch moves on rather than restarting, so a lookup kept from the freed table cannot
    // match a refilled one.
    TableChanged();
}
