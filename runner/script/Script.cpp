/*
 * Holds the table of the game's scripts and runs them by index. Script_Load or Script_SetTable
 * fills the slots, linking gives each script its compiled entry, and Script_Prepare then makes
 * byte-code records for those without one and runs the global scripts. Lookups go by number, name,
 * native function or code index, the last two through caches that live as long as the table.
 * Script_Perform is the common way in for scripts and built-ins, and publishes the arguments for
 * the length of the call. The table, the caches and the current arguments are plain globals
 * without locking.
 */
#include "runner/extension/Extension.h"
#include "runner/script/Script.h"

#include <cstdio>
#include <cstring>

#include "runner/gc/CHashMap.h"
#include "runner/code/Code_Function.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/gc/GC.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/function/Function_Method.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/vm/VM_Exec.h"

ScriptArgumentState g_ScriptArguments = {nullptr, 0, nullptr};

// Works on a copy, so the global state is not changed. A run that has no frame yet falls back to
// the stored arguments.
ScriptArgumentState Script_CurrentArguments()
{
    ScriptArgumentState s = g_ScriptArguments;
    if (s.run && s.run->frame) {
        s.args = VM_RunArgs(s.run);
        s.count = VM_RunArgc(s.run);
    }
    return s;
}

namespace {

// Two parallel arrays of g_count slots. g_names holds copies of its own, freed with the table,
// while CScript::name only points to text kept elsewhere. An empty slot is null in both.
CScript** g_scripts = nullptr;
char** g_names = nullptr;
int32_t g_count = 0;
CCode** g_globals = nullptr;
int32_t g_globalCount = 0;
int32_t (*g_roomState)() = nullptr;

// Function pointers hash as (p >> 8) + 1; code indices with the integer-key hash.
struct FnTraits {
    // The result is never 0 and fits in 31 bits: 0x1200 gives 0x12 + 1 = 0x13, and a sum that
    // masks to 0 becomes 1.
    static uint32_t Hash(void* p)
    {
        uint32_t h = (uint32_t(int64_t(reinterpret_cast<intptr_t>(p)) >> 8) + 1u) & 0x7FFFFFFFu;
        return h ? h : 1u;
    }
    static bool Equal(void* a, void* b) { return a == b; }
};
// Made on first use. Both caches hold pointers into the script table, so they must go whenever the
// scripts are deleted; FreeSlots sees to that.
CHashMap<void*, CScript*, FnTraits>* g_fnCache = nullptr;
CHashMap<int32_t, CScript*, CHashIntTraits<int32_t>>* g_codeCache = nullptr;

void ClearCaches()
{
    delete g_fnCache;
    delete g_codeCache;
    g_fnCache = nullptr;
    g_codeCache = nullptr;
}

void FreeSlots()
{
    for (int32_t i = 0; i < g_count; ++i) {
        delete g_scripts[i];
        KZ_FREE(g_names[i]);
    }
    KZ_FREE(g_scripts);
    KZ_FREE(g_names);
    g_scripts = nullptr;
    g_names = nullptr;
    g_count = 0;
    ClearCaches();
}

// Sets the slot count and nulls the new slots. With n = 0 one element is still allocated, so
// g_scripts is non-null for a loaded but empty table. The scripts of dropped slots are not
// deleted, so callers run FreeSlots first.
bool Resize(int32_t n)
{
    g_scripts = static_cast<CScript**>(MemoryManager_Realloc(g_scripts, sizeof(CScript*) * uint64_t(n ? n : 1), __FILE__, __LINE__));
    g_names = static_cast<char**>(MemoryManager_Realloc(g_names, sizeof(char*) * uint64_t(n ? n : 1), __FILE__, __LINE__));
    for (int32_t i = g_count; i < n; ++i) g_scripts[i] = nullptr, g_names[i] = nullptr;
    g_count = n;
    return true;
}

// Linking cannot fail: a unit index outside the link leaves the script without an entry.
void LinkScripts()
{
    // Bit 31 marks a constructor and is no part of the unit number: 0x80000005 links to unit 5.
    for (int32_t i = 0; i < g_count; ++i)
        if (g_scripts[i]) g_scripts[i]->entry = CompiledCodeLink_Unit(g_scripts[i]->codeIndex & 0x7FFFFFFF);
}

} // namespace

CScript::CScript(const char* n) : name(n) {}
// Only the byte-code record is owned; entry, staticStruct and name are left alone.
CScript::~CScript() { delete code; }

void Script_Init()
{
    if (!g_scripts) return;
    KZ_INFO_PRINTF("Script_Init called with Script_Main_number %d\n", g_count);
    FreeSlots();
}

// Every slot offset and name offset is checked against the image; a bad one fails the load.
bool Script_Load(const CChunk& chunk)
{
    // The count is followed by one 4-byte offset per script. The size is worked out in 64 bits
    // because a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass the test.
    uint32_t n = 0;
    if (!chunk.U32(0, &n) || !chunk.Has(4, uint64_t(n) * 4)) {
        KZ_ERROR_PRINTF("SCPT chunk: the script count %u does not fit the chunk's %u bytes\n", n, chunk.size);
        return false;
    }
    FreeSlots();
    Resize(int32_t(n));
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t off = 0;
        chunk.U32(4 + 4 * i, &off);
        // Offset 0 marks an empty slot. It keeps its place, so the numbers of the scripts after it
        // do not shift.
        if (!off) continue;
        uint32_t nameOff = 0, codeIndex = 0;
        const char* name = nullptr;
        if (!DataImage_ReadU32(off, &nameOff) || !DataImage_ReadU32(off + 4, &codeIndex) ||
            !DataImage_NameChecked(nameOff, &name)) {
            KZ_ERROR_PRINTF("SCPT chunk: script entry %u at offset %u lies outside the data file\n", i, off);
            return false;
        }
        CScript* s = new CScript("");
        s->name = name;
        s->codeIndex = int32_t(codeIndex);
        g_scripts[i] = s;
        g_names[i] = name ? String_Dup(name) : nullptr;
    }
    return true;
}

// Replaces the whole table and links it at once, so compiled entries can be found without
// Script_Prepare.
void Script_SetTable(const ScriptSlotDesc* slots, int32_t count)
{
    FreeSlots();
    Resize(count);
    for (int32_t i = 0; i < count; ++i) {
        if (slots[i].empty) continue;
        CScript* s = new CScript("");
        s->name = slots[i].name;
        s->codeIndex = slots[i].codeIndex;
        g_scripts[i] = s;
        g_names[i] = slots[i].name ? String_Dup(slots[i].name) : nullptr;
    }
    LinkScripts();
}

bool Script_Prepare()
{
    Method_GetPrototype();
    LinkScripts();
    // A script without a compiled unit runs its byte code (method calls and Script_Perform read it).
    for (int32_t i = 0; i < g_count; ++i)
        if (g_scripts[i] && !g_scripts[i]->entry && !g_scripts[i]->code) g_scripts[i]->code = new CCode(g_scripts[i]->codeIndex, 0);
    uint32_t m = Glob_GetCount();
    KZ_FREE(g_globals);
    // Zero-filled because the loop below may stop early: the remaining records stay null, which
    // Script_Free can delete harmlessly. g_globalCount still covers all of them.
    g_globals = static_cast<CCode**>(KZ_CALLOC(sizeof(CCode*) * uint64_t(m ? m : 1)));
    g_globalCount = int32_t(m);
    KZObjectBase* global = GC_GetGlobalObject();
    CInstance* g = reinterpret_cast<CInstance*>(global);
    for (uint32_t j = 0; j < m; ++j) {
        // Asked before each script, so one that ends the game still finishes, but those after it
        // do not start. Without a query set, all of them run.
        if (g_roomState && g_roomState() == -100) break;
        g_globals[j] = new CCode(Glob_Get(j), 0);
        RValue result;
        // Global scripts run with the global object as both self and other; their result is not
        // used.
        Code_Execute(g, g, g_globals[j], &result, 0);
    }
    return true;
}

void Script_Free()
{
    KZ_INFO_PRINTF("Script_Free called with %d and global %d\n", g_count, g_globalCount);
    FreeSlots();
    for (int32_t j = 0; j < g_globalCount; ++j) delete g_globals[j];
    KZ_FREE(g_globals);
    g_globals = nullptr;
    g_globalCount = 0;
}

void Script_Register()
{
    // Name lookup order: scripts, then extension functions, then built-ins.
    Code_Function_SetResolvers(Script_FindIndex, Extension_FindFunctionId);
    DataFile_SetChunkLoader(ChunkTag("SCPT"), Script_Load);
}

int32_t Script_GetCount() { return g_count; }
CScript* Script_Get(int32_t number) { return (number >= 0 && number < g_count) ? g_scripts[number] : nullptr; }

// Takes a script number or a function index: 3 and 100003 mean the same slot.
bool Script_Exists(int32_t index)
{
    if (index >= kFunctionIndexScript) index -= kFunctionIndexScript;
    return Script_Get(index) != nullptr;
}

const char* Script_GetName(int32_t index)
{
    if (index >= kFunctionIndexScript) index -= kFunctionIndexScript;
    CScript* s = Script_Get(index);
    if (!s || !s->name) return "<undefined>";
    // The prefix is 11 characters long, so "vxl_Script_heal" is shown as "heal"; other names are
    // returned whole.
    return std::strncmp(s->name, "vxl_Script_", 11) == 0 ? s->name + 11 : s->name;
}

// Searches from the end, so of two scripts with the same name the one with the higher number wins.
// Returns the bare number, while Script_FindByName returns a function index.
int32_t Script_FindIndex(const char* name)
{
    if (!name) return -1;
    for (int32_t i = g_count - 1; i >= 0; --i)
        if (g_scripts[i] && g_names[i] && std::strcmp(g_names[i], name) == 0) return i;
    return -1;
}

// Accepts the name with or without its prefix. Both forms are compared slot by slot, so the
// highest slot wins whichever form it matched. The buffer cuts the prefixed form at 1023
// characters.
int32_t Script_FindByName(const char* name)
{
    if (!name) return -1;
    char prefixed[1024];
    std::snprintf(prefixed, sizeof prefixed, "vxl_Script_%s", name);
    for (int32_t i = g_count - 1; i >= 0; --i) {
        if (!g_names[i]) continue;
        if (std::strcmp(g_names[i], prefixed) == 0 || std::strcmp(g_names[i], name) == 0) return kFunctionIndexScript + i;
    }
    return -1;
}

// The first call for a function walks the table and takes the lowest matching slot; later calls
// use the cache. A miss is stored as null, so it is not searched for again either.
CScript* Script_FindByFunction(void* function)
{
    if (!g_fnCache) g_fnCache = new CHashMap<void*, CScript*, FnTraits>(8);
    if (CScript** hit = g_fnCache->Find(function)) return *hit;
    CScript* found = nullptr;
    for (int32_t i = 0; i < g_count && !found; ++i)
        if (g_scripts[i] && g_scripts[i]->entry && g_scripts[i]->entry->function == function) found = g_scripts[i];
    g_fnCache->Insert(function, found);
    return found;
}

// Compares the index of the byte-code record, not CScript::codeIndex, so a script without such a
// record is not found.
CScript* Script_FindByCodeIndex(int32_t codeIndex)
{
    if (!g_codeCache) g_codeCache = new CHashMap<int32_t, CScript*, CHashIntTraits<int32_t>>(8);
    if (CScript** hit = g_codeCache->Find(codeIndex)) return *hit;
    CScript* found = nullptr;
    for (int32_t i = 0; i < g_count && !found; ++i)
        if (g_scripts[i] && g_scripts[i]->code && g_scripts[i]->code->index == codeIndex) found = g_scripts[i];
    g_codeCache->Insert(codeIndex, found);
    return found;
}

void Script_CollectIds(std::vector<int32_t>& ids)
{
    // Adds an id for each slot, empty ones included; Script_Exists tells them apart.
    for (int32_t i = 0; i < g_count; ++i) ids.push_back(kFunctionIndexScript + i);
}

// The script arguments, current built-in and trace frame are restored by scope guards, so they are
// back also when an error unwinds out of the callee.
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result, RValue* args)
{
    // Replaces the arguments for built-ins as well as scripts, and clears run, so the callee does
    // not read the frame of the byte code that called it.
    ScriptArgumentsScope arguments(args, argc);
    if (index >= kFunctionIndexScript) {
        CScript* s = Script_Get(index - kFunctionIndexScript);
        if (!s) return false;
        // The compiled function comes first, then the byte code. With neither, the call returns
        // false and leaves result alone.
        void* fn = s->entry ? s->entry->function : nullptr;
        if (!fn) {
            if (s->code) return Code_ExecuteScript(self, other, s->code, result, 0);
            return false;
        }
        // A compiled script takes an array of pointers, not an array of values. Up to 16 fit on
        // the stack; with 17 or more the block is allocated, and the destructor of Block frees it
        // even if the callee throws. The pointers lead to the caller's own values, so what the
        // callee writes there is seen by the caller.
        RValue* small[16];
        RValue** ptrs = small;
        struct Block {
            RValue** p = nullptr;
            ~Block() { KZ_FREE(p); }
        } block;
        if (argc > 16) ptrs = block.p = static_cast<RValue**>(KZ_ALLOC(sizeof(RValue*) * uint64_t(argc)));
        for (int32_t i = 0; i < argc; ++i) ptrs[i] = &args[i];
        reinterpret_cast<CompiledScriptFn>(fn)(self, other, *result, argc, ptrs);
        return true;
    }
    // Indices below the script base are built-ins, which take the values as one contiguous array.
    // Anything outside the table returns false.
    if (index >= 0 && index < g_BuiltinFunctionCount) {
        const BuiltinFunction* f = &g_BuiltinFunctions[index];
        CurrentBuiltinScope current(f);
        ScriptTraceScope trace(f->name, -1);
        f->routine(*result, self, other, argc, args);
        return true;
    }
    return false;
}

bool Script_PerformWithList(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result,
                            ScriptArgumentList* list)
{
    // argc decides how many values are read, not list->count. A null list gives null arguments, so
    // argc must then be 0.
    return Script_Perform(index, self, other, argc, result, list ? list->values : nullptr);
}

int32_t Script_GetGlobalScriptCount() { return g_globalCount; }
void Script_SetRoomStateQuery(int32_t (*query)()) { g_roomState = query; }
