/*
 * Keeps a table of built-in variables, each with a name, a getter and an optional setter, and
 * routes reads and writes to them by index. Variable_BuiltIn_Init empties the table and runs the
 * group callbacks, so the groups must be set before it. Variable_BuiltIn_Add gives each new record
 * the next index, and the name map leads from a name back to it. Adding or clearing records also
 * invalidates what the interpreter keeps of them.
 */
#include "runner/variable/BuiltinVariables.h"

#include <cstring>

#include "runner/gc/CHashMap.h"
#include "runner/value/Error.h"
#include "runner/gc/VariableNames.h"
#include "runner/vm/VM_Exec.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/value/SharedString.h"

namespace {

// The name map keeps the registering code's own text pointer (not the record's copy). Lookups
// compare the text after the 31-bit hash, so two names whose hashes collide stay apart.
struct NameTraits {
    static uint32_t Hash(const char* s)
    {
        // The result lies between 1 and 0x7FFFFFFF, since a masked hash of 0 becomes 1.
        uint32_t h = Hash_Murmur3(s) & 0x7FFFFFFFu;
        return h ? h : 1u;
    }
    static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};
using NameMap = CHashMap<const char*, int32_t, NameTraits>;

BuiltinVariable g_records[kBuiltinVariableMax];
int32_t g_count = 0;
int32_t g_firstGlobal = 0;
NameMap* g_map = nullptr;
BuiltinVariableGroups g_groups = {};

void DefaultMessageBox(const char* text) { KZ_ERROR_PRINTF("%s\n", text); }
void (*g_messageBox)(const char*) = DefaultMessageBox;

const char* NameOrNull(int32_t index) { return (index >= 0 && index < g_count) ? g_records[index].name : nullptr; }

} // namespace

uint8_t g_BuiltinRealField[kBuiltinVariableMax];

void Variable_BuiltIn_SetRealField(const char* name, BuiltinRealField field)
{
    // The name must be registered already: an unknown one is ignored, and Variable_BuiltIn_Add
    // clears the field of the record it fills.
    int32_t i = Variable_BuiltIn_Find(name);
    if (i >= 0 && i < kBuiltinVariableMax) g_BuiltinRealField[i] = field;
}

void Variable_BuiltIn_SetGroups(const BuiltinVariableGroups& groups) { g_groups = groups; }
void Variable_BuiltIn_SetMessageBox(void (*show)(const char*)) { g_messageBox = show ? show : DefaultMessageBox; }

void Variable_BuiltIn_Init()
{
    delete g_map;
    g_map = new NameMap(8);
    for (BuiltinVariable& r : g_records) {
        KZ_FREE(r.name);
        r = {};
    }
    g_count = 0;
    std::memset(g_BuiltinRealField, 0, sizeof g_BuiltinRealField);
    VM_InvalidateCallTargets();
    Variable_SetBuiltinLookup({Variable_BuiltIn_Find, NameOrNull});
    if (g_groups.instance) g_groups.instance();
    // If the instance group adds 40 variables, they take 0 to 39 and this becomes 40, where the
    // global and then the late ones begin.
    g_firstGlobal = g_count;
    if (g_groups.global) g_groups.global();
    if (g_groups.late) g_groups.late();
}

// A registration past the table's 500 records changes nothing: earlier indices stay, the name
// stays unknown.
void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter)
{
    if (!name) return;
    if (g_count >= kBuiltinVariableMax) {
        g_messageBox("INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (!g_map) g_map = new NameMap(8);
    BuiltinVariable& r = g_records[g_count];
    KZ_FREE(r.name);
    // The record owns this copy, but the map holds the caller's pointer, so the caller's text must
    // outlive the map.
    r.name = String_Dup(name);
    r.getter = getter;
    r.setter = setter;
    r.settable = setter != nullptr;
    g_BuiltinRealField[g_count] = kRealFieldNone;  // a record replaced keeps no typed form
    g_map->Insert(name, g_count);
    ++g_count;
    VM_InvalidateCallTargets(); // the interpreter's inline paths keep the records
}

int32_t Variable_BuiltIn_Find(const char* name)
{
    if (!name || !g_map) return -1;
    int32_t* v = g_map->Find(name);
    return v ? *v : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index)
{
    const char* n = NameOrNull(index);
    return n ? n : "<unknown built-in variable>";
}

bool Variable_BuiltIn_Get(CInstance* self, int32_t index, int32_t arrayIndex, RValue* out)
{
    // A failed lookup thus leaves out unset. The old content is not released here, so out must not
    // own a reference on entry.
    out->kind = VALUE_UNSET;
    // As unsigned, a negative index becomes a huge number and fails before the table is read.
    if (uint32_t(index) > 9999 || index >= g_count || !g_records[index].getter) return false;
    return g_records[index].getter(self, arrayIndex, out);
}

bool Variable_BuiltIn_Set(CInstance* self, int32_t index, int32_t arrayIndex, const RValue* value)
{
    if (uint32_t(index) > 9999 || index >= g_count || !g_records[index].setter) return false;
    return g_records[index].setter(self, arrayIndex, value);
}

void Variable_BuiltIn_Free()
{
    // Groups and message box stay set, so Variable_BuiltIn_Init can fill the table again.
    for (BuiltinVariable& r : g_records) {
        KZ_FREE(r.name);
        r = {};
    }
    g_count = 0;
    g_firstGlobal = 0;
    std::memset(g_BuiltinRealField, 0, sizeof g_BuiltinRealField);
    delete g_map;
    g_map = nullptr;
    VM_InvalidateCallTargets();
}

int32_t Variable_BuiltIn_Count() { return g_count; }
// Points into the table itself, so a later Init or Free blanks the record behind it.
const BuiltinVariable* Variable_BuiltIn_Record(int32_t index) { return index >= 0 && index < g_count ? &g_records[index] : nullptr; }
int32_t Variable_BuiltIn_FirstGlobalIndex() { return g_firstGlobal; }
bool Variable_BuiltIn_IsSettable(int32_t index) { return index >= 0 && index < g_count && g_records[index].settable; }

RValue* BuiltinVariable_ArgumentSlot(const char* variable, int32_t index)
{
    // With 2 arguments, indices 0 and 1 are valid. The result is the slot itself, so writing
    // through it changes the argument; callers must handle null, as VM_Error may return.
    const ScriptArgumentState a = Script_CurrentArguments();
    if (index < 0 || index >= a.count || !a.args) {
        VM_Error("%s: argument index %d is out of range (the script has %d arguments)", variable, index, a.count);
        return nullptr;
    }
    return &a.args[index];
}

const char* BuiltinVariable_StringArg(const char* variable, const RValue* value)
{
    // Nothing is converted: a number is reported, not turned into text.
    if (!value || value->Kind() != VALUE_STRING) {
        VM_Error("%s: expected a string", variable);
        return nullptr;
    }
    return RValue_StringOrEmpty(value);
}
