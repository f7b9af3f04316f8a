/*
 * Turns variable names into numeric ids and back. The map answers name to id, while the tables
 * answer id to name by position, so a new user variable in table mode is written to both. The
 * get-or-add functions search what exists, ask the built-in lookup, and only then assign the next
 * id. List mode keeps its own array and bypasses the map. Resetting the tables frees the stored
 * names, so pointers obtained from Variable_GetName for user variables in table mode do not
 * survive it.
 */
#include "runner/gc/VariableNames.h"
#include "runner/gc/CHashMap.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/MurmurHash3.h"
#include <cstring>

uint32_t Hash_Murmur3(const char* text) { return MurmurHash3_x86_32(text, int(std::strlen(text)), 0); }

int32_t g_VariableDisposeSlot = -1;
uint32_t g_VariableNamesEpoch = 0;

namespace {
void NoteId(const char* name, int32_t id)
{
    // Runs on each path that gives a name a user or registered id; the latest id wins.
    if (std::strcmp(name, "@@Dispose@@") == 0) g_VariableDisposeSlot = id;
}

struct NameTraits {
    // Hash 0 marks an empty map entry (Variable_GetName skips those), so a real key must never
    // have it: 0x80000000 masks to 0 and becomes 1.
    static uint32_t Hash(const char* k) { uint32_t h = Hash_Murmur3(k) & 0x7FFFFFFFu; return h ? h : 1u; }
    static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};
using NameMap = CHashMap<const char*, int32_t, NameTraits>;

struct NameTable {
    char** names = nullptr;
    int32_t used = 0;
    int32_t capacity = 0;
};

// The registry owns private copies of every name it stores.
char* DupName(const char* s)
{
    size_t n = std::strlen(s);
    char* d = static_cast<char*>(KZ_ALLOC(n + 1));
    std::memcpy(d, s, n + 1);
    return d;
}

struct Registry {
    bool tableMode = true;
    NameTable globals;
    NameTable instanceVars;
    NameMap* map = nullptr;
    NameTable list; // list mode, grown one entry at a time
    VariableBuiltinLookup builtin{nullptr, nullptr};
};
Registry g_reg;

NameMap& Map()
{
    // Created on first use, so lookups work even before Variable_InitNameTables.
    if (!g_reg.map) g_reg.map = new NameMap(8);
    return *g_reg.map;
}

// With no lookup installed this gives -1, which callers treat as "not a built-in" and carry on.
int32_t BuiltinIndex(const char* name) { return g_reg.builtin.findIndex ? g_reg.builtin.findIndex(name) : -1; }

// Frees a table with its names (each table and the name map own separate copies) and makes a new
// one of the given capacity.
void ResetTable(NameTable& t, int32_t capacity)
{
    for (int32_t i = 0; i < t.used; ++i) KZ_FREE(t.names[i]);
    KZ_FREE(t.names);
    t.names = nullptr;
    t.used = 0;
    t.capacity = 0;
    if (capacity > 0) {
        // Only room is made here: used stays 0, and ids still follow the order of appends.
        t.names = static_cast<char**>(KZ_CALLOC(sizeof(char*) * uint64_t(capacity)));
        t.capacity = capacity;
    }
}

// Takes ownership of name, which ResetTable later frees, and returns its index.
int32_t AppendGrowing(NameTable& t, char* name)
{
    if (t.used >= t.capacity) {
        // Grows by half, rounded up: 0 becomes 1, 2 becomes 4, 10 becomes 16.
        int32_t cap = (t.capacity * 3 + 2) / 2;
        if (cap <= t.used) cap = t.used + 1;
        t.names = static_cast<char**>(KZ_REALLOC(t.names, sizeof(char*) * uint64_t(cap)));
        t.capacity = cap;
    }
    t.names[t.used] = name;
    return t.used++;
}

// The caller must already have missed in the map, as duplicates are not checked here. Index 3
// gives id 100003.
int32_t AddInstanceVariable(const char* name)
{
    int32_t index = AppendGrowing(g_reg.instanceVars, DupName(name));
    int32_t id = kVariableFirstUserId + index;
    Map().Insert(DupName(name), id);
    NoteId(name, id);
    return id;
}
} // namespace

void Variable_SetBuiltinLookup(const VariableBuiltinLookup& lookup) { g_reg.builtin = lookup; }
void Variable_SetTableMode(bool tableMode) { g_reg.tableMode = tableMode; }
bool Variable_IsTableMode() { return g_reg.tableMode; }

void Variable_InitNameTables(int32_t globalCount, int32_t instanceVariableCount)
{
    ResetTable(g_reg.globals, globalCount);
    ResetTable(g_reg.instanceVars, instanceVariableCount);
    if (g_reg.map) {
        // The map does not own its key text, so the keys are freed before the map goes.
        g_reg.map->ForEach([](NameMap::Entry& e) { KZ_FREE(const_cast<char*>(e.key)); });
        delete g_reg.map;
    }
    g_reg.map = new NameMap(8);
    g_VariableDisposeSlot = -1;
    ++g_VariableNamesEpoch;
}

void Variable_AddGlobalName(const char* name) { AppendGrowing(g_reg.globals, DupName(name)); }

// Run-time registration: the name map, then the built-in table, else a new user id.
int32_t Variable_GetOrAddSlot(KZObjectBase*, const char* name)
{
    if (!name) return -1;
    // The map comes first, so a name entered through Variable_RegisterName takes precedence over a
    // built-in.
    if (int32_t* id = Map().Find(name)) return *id;
    int32_t b = BuiltinIndex(name);
    if (b >= 0) return b;
    return AddInstanceVariable(name);
}

// Load-time resolution: declared globals first (linear, load time only), then the map, the
// built-in table, else a new user id.
int32_t Variable_GetOrAddSlotForLoad(const char* name)
{
    if (!name) return -1;
    // The result is a bare global index, in the same number range as built-ins: Variable_GetName
    // would read 5 as built-in 5.
    for (int32_t i = 0; i < g_reg.globals.used; ++i)
        if (g_reg.globals.names[i] && std::strcmp(g_reg.globals.names[i], name) == 0) return i;
    // A negative stored id counts as a miss here, whereas Variable_GetOrAddSlot returns it as it
    // stands.
    if (int32_t* id = Map().Find(name); id && *id >= 0) return *id;
    int32_t b = BuiltinIndex(name);
    if (b >= 0) return b;
    return AddInstanceVariable(name);
}

int32_t Variable_GetOrAddSlotList(const char* name)
{
    if (!name) return -1;
    int32_t b = BuiltinIndex(name);
    if (b >= 0) return b;
    NameTable& l = g_reg.list;
    for (int32_t i = 0; i < l.used; ++i)
        if (std::strcmp(l.names[i], name) == 0) return kVariableFirstUserId + i;
    l.names = static_cast<char**>(KZ_REALLOC(l.names, sizeof(char*) * uint64_t(l.used + 1)));
    l.capacity = l.used + 1;
    l.names[l.used] = DupName(name);
    NoteId(name, kVariableFirstUserId + l.used);
    // used rises only now, so the id noted above and the one returned agree. The map is untouched,
    // so Variable_FindSlot does not see this name.
    return kVariableFirstUserId + l.used++;
}

void Variable_RegisterName(const char* name, int32_t id)
{
    if (!name) return;
    if (int32_t* existing = Map().Find(name)) *existing = id; // keep the stored copy
    else Map().Insert(DupName(name), id);
    NoteId(name, id);
}

int32_t Variable_FindSlot(const char* name)
{
    if (!name) return -1;
    int32_t* id = Map().Find(name);
    return id ? *id : -1;
}

int32_t Variable_FindSlotOrBuiltIn(KZObjectBase*, const char* name)
{
    if (!name) return -1;
    if (int32_t* id = Map().Find(name)) return *id;
    return BuiltinIndex(name);
}

int32_t Variable_FindSlotByKind(const char* name, int32_t kind)
{
    if (!name) return -1;
    int32_t b = BuiltinIndex(name);
    if (b >= 0) return b;
    // Built-ins win here, before the map; other kinds can resolve to nothing else.
    if (kind == 0 || kind == 1 || kind == 2 || kind == 4) {
        if (int32_t* id = Map().Find(name)) return *id;
    }
    return -1;
}

// Ids below 100000 name built-ins; user ids are looked up in the table, then (for ids entered with
// Variable_RegisterName beyond the table) in the name map by their id.
const char* Variable_GetName(KZObjectBase*, int32_t id)
{
    if (id < kVariableFirstUserId) {
        const char* n = (g_reg.builtin.getName && id >= 0) ? g_reg.builtin.getName(id) : nullptr;
        return n ? n : "<unknown built-in variable>";
    }
    int32_t i = id - kVariableFirstUserId;
    if (g_reg.tableMode) {
        if (i < g_reg.instanceVars.used) return i < g_reg.instanceVars.capacity ? g_reg.instanceVars.names[i] : nullptr;
        NameMap& m = Map();
        // A linear scan of the whole map, from the end; if several names share the id, the one in
        // the highest entry is returned.
        for (int32_t e = m.capacity - 1; e >= 0; --e)
            if (m.entries[e].hash != 0 && m.entries[e].value == id) return m.entries[e].key;
        return "<unknown variable>";
    }
    return i < g_reg.list.used ? g_reg.list.names[i] : "<unknown variable>";
}

int32_t Variable_NameCount() { return g_reg.tableMode ? g_reg.instanceVars.used : g_reg.list.used; }
