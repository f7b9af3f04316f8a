#include "runner/code/CodeLink.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "runner/code/CodeAccess.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/VariableNames.h"
#include "runner/run/Console.h"

namespace {

CompiledCodeLinkFillFn g_fill = nullptr;
CompiledCodeLink* g_link = nullptr;
int32_t g_variGlobal = 0, g_variInstance = 0, g_variLocals = 0;
std::unordered_set<std::string> g_referenced;

void NoteReference(const char* name)
{
    if (name) g_referenced.emplace(name);
}

void DefaultFatal(const char* message)
{
    Error_Raise(message, true, true);
    std::fflush(nullptr);
    std::exit(1);
}
LinkFatalFn g_fatal = DefaultFatal;

void Fatal(const char* format, const char* name)
{
    char message[1024];
    std::snprintf(message, sizeof message, format, name ? name : "");
    g_fatal(message);
}

// A chain can hold at most one use per 8 bytes of the image (instruction and operand words), so a
// larger count is corrupt; refusing it also bounds the walk of a chain that loops on itself.
bool UseCountPlausible(uint32_t uses) { return uint64_t(uses) * 8 <= uint64_t(DataImage_Size()); }

bool ChainError(const char* chunk, uint32_t entry, uint32_t position)
{
    KZ_ERROR_PRINTF("%s chunk: the reference chain of entry %u reaches offset %u, outside the data file\n", chunk, entry,
                    position);
    return false;
}

// Walks one function chain: each use's operand holds the signed offset to the next use (relative
// to this use's position); it is replaced by the index, or by a script reference constant when the
// instruction's low half is 0xFFF5. The image's chain walker checks every read and write.
bool PatchFunctionChain(uint32_t entry, uint32_t position, uint32_t uses, int32_t index, bool newFormat)
{
    uint32_t operandPos = newFormat ? position : position + 4;
    if (!newFormat && operandPos < position) return ChainError("FUNC", entry, position);
    bool ok = DataImage_PatchChain(operandPos, uses, [&](uint32_t instruction, uint32_t operand, uint32_t* out, int64_t* delta) {
        *out = (newFormat && (instruction & 0xFFFF) == 0xFFF5) ? (uint32_t(index) | 0x05000000u) : uint32_t(index);
        *delta = int32_t(operand);
    });
    return ok || ChainError("FUNC", entry, position);
}

// Walks one variable chain: the operand's low bits (28 in the new format, 29 in the old) hold the
// signed offset to the next use; its top five bits (the variable's kind) stay.
bool PatchVariableChain(uint32_t entry, uint32_t position, uint32_t uses, int32_t slot, int offsetBits)
{
    if (position + 4 < position) return ChainError("VARI", entry, position);
    bool ok = DataImage_PatchChain(position + 4, uses, [&](uint32_t, uint32_t operand, uint32_t* out, int64_t* delta) {
        *delta = int32_t(operand << (32 - offsetBits)) >> (32 - offsetBits);
        *out = (operand & 0xF8000000u) | (uint32_t(slot) & 0x07FFFFFFu);
    });
    return ok || ChainError("VARI", entry, position);
}

bool EntryName(const char* chunk, uint32_t entry, uint32_t nameOffset, const char** name)
{
    if (DataImage_NameChecked(nameOffset, name) && *name) return true;
    KZ_ERROR_PRINTF("%s chunk: entry %u names text at offset %u, outside the data file\n", chunk, entry, nameOffset);
    return false;
}

} // namespace

bool Link_CodeRefersTo(const char* name) { return name && g_referenced.count(name) != 0; }
void Link_ForgetReferencedNames() { g_referenced.clear(); }

void Link_SetFatalHandler(LinkFatalFn fn) { g_fatal = fn ? fn : DefaultFatal; }

void CompiledCodeLink_Register(CompiledCodeLinkFillFn fill) { g_fill = fill; }

void CompiledCodeLink_Create()
{
    CompiledCodeLink_Free();
    if (!g_fill) return;
    g_link = new CompiledCodeLink;
    g_fill(g_link);
    if (g_link->traceHead) ScriptTrace_SetHeadAddress(g_link->traceHead);
    DataFile_SetCompiledCodePresent(true);
}

void CompiledCodeLink_Free()
{
    if (g_link && g_link->traceHead) ScriptTrace_SetHeadAddress(nullptr);
    delete g_link;
    g_link = nullptr;
}

CompiledCodeLink* CompiledCodeLink_Get() { return g_link; }
int32_t CompiledCodeLink_UnitCount() { return g_link ? g_link->unitCount : 0; }
CompiledFunctionEntry* CompiledCodeLink_Unit(int32_t index)
{
    if (!g_link || !g_link->units || index < 0 || index >= g_link->unitCount) return nullptr;
    return &g_link->units[index];
}

CompiledPassFn CompiledCodeLink_UnitPass(const CompiledFunctionEntry* unit)
{
    if (!g_link || !g_link->unitPasses || !unit || unit < g_link->units || unit >= g_link->units + g_link->unitCount)
        return nullptr;
    return g_link->unitPasses[unit - g_link->units];
}

bool Functions_Resolve(const CChunk& chunk, bool newFormat)
{
    uint32_t count = 0, base = 0;
    if (newFormat) {
        if (!chunk.U32(0, &count) || !chunk.Has(4, uint64_t(count) * 12)) {
            KZ_ERROR_PRINTF("FUNC chunk: %u entries do not fit the chunk's %u bytes\n", count, chunk.size);
            return false;
        }
        base = 4;
    } else {
        count = chunk.size / 12;
    }
    for (uint32_t e = 0; e < count; ++e) {
        uint32_t nameOff = 0, uses = 0, position = 0;
        chunk.U32(base + e * 12, &nameOff);
        chunk.U32(base + e * 12 + 4, &uses);
        chunk.U32(base + e * 12 + 8, &position);
        const char* name = nullptr;
        if (!EntryName("FUNC", e, nameOff, &name)) return false;
        NoteReference(name);
        int32_t index = -1;
        if (!Code_Function_Find(name, &index)) {
            Fatal("Error on load\nUnable to find function %s\n", name);
            return false;
        }
        if (!UseCountPlausible(uses)) return ChainError("FUNC", e, position);
        if (!PatchFunctionChain(e, position, uses, index, newFormat)) return false;
    }
    return true;
}

bool Variables_Resolve(const CChunk& chunk, bool newFormat)
{
    if (chunk.size < 32) {
        Variable_InitNameTables(0, 0);
        return false;
    }
    if (newFormat) {
        uint32_t globals = 0, instances = 0, locals = 0;
        chunk.U32(0, &globals);
        chunk.U32(4, &instances);
        chunk.U32(8, &locals);
        // Every declared global has an entry of its own, so a larger count is corrupt (and would
        // size the registry's global table from untrusted data).
        uint32_t entries = (chunk.size - 12) / 20;
        if (globals > entries) {
            KZ_ERROR_PRINTF("VARI chunk: %u globals announced but only %u entries fit the chunk\n", globals, entries);
            Variable_InitNameTables(0, 0);
            return false;
        }
        g_variGlobal = int32_t(globals);
        g_variInstance = instances ? int32_t(instances) : 2;
        g_variLocals = int32_t(locals);
        g_VM_MaxLocalCount = g_variLocals;
        Variable_InitNameTables(int32_t(globals), int32_t((chunk.size - 12 + 19) / 20));
        for (uint32_t off = 12, e = 0; chunk.Has(off, 20); off += 20, ++e) {
            uint32_t nameOff = 0, uses = 0, position = 0;
            chunk.U32(off, &nameOff);
            if (!nameOff) break;
            chunk.U32(off + 12, &uses);
            chunk.U32(off + 16, &position);
            const char* name = nullptr;
            if (!EntryName("VARI", e, nameOff, &name)) return false;
            NoteReference(name);
            int32_t slot = Variable_GetOrAddSlotForLoad(name);
            if (slot < 0) {
                Fatal("Error on load\nUnable to find variable %s\n", name);
                return false;
            }
            if (!UseCountPlausible(uses)) return ChainError("VARI", e, position);
            if (!PatchVariableChain(e, position, uses, slot, 28)) return false;
        }
        return true;
    }
    for (uint32_t off = 0, e = 0; chunk.Has(off, 12); off += 12, ++e) {
        uint32_t nameOff = 0, uses = 0, position = 0;
        chunk.U32(off, &nameOff);
        chunk.U32(off + 4, &uses);
        chunk.U32(off + 8, &position);
        const char* name = nullptr;
        if (!EntryName("VARI", e, nameOff, &name)) return false;
        NoteReference(name);
        int32_t slot = Variable_GetOrAddSlotList(name);
        if (slot < 0) {
            Fatal("Error on load\nUnable to find variable %s\n", name);
            return false;
        }
        if (!UseCountPlausible(uses)) return ChainError("VARI", e, position);
        if (!PatchVariableChain(e, position, uses, slot, 29)) return false;
    }
    return true;
}

int32_t Link_GetVariGlobalCount() { return g_variGlobal; }
int32_t Link_GetVariInstanceCount() { return g_variInstance; }
int32_t Link_GetVariMaxLocals() { return g_variLocals; }

void Link_PrepareVariables()
{
    if (!g_link) return;
    int32_t globals = g_variGlobal, instances = g_variInstance;
    if (g_link->globalVariableCount > 0) globals = g_link->globalVariableCount;
    if (g_link->instanceVariableCount > 0) instances = g_link->instanceVariableCount;
    Variable_InitNameTables(globals, instances);
    if (g_VM_VariableSlotCount < globals) g_VM_VariableSlotCount = globals;
    if (!g_link->variables) return;
    for (int32_t i = 0; i < globals && g_link->variables[i]; ++i) {
        VariableRef* ref = g_link->variables[i];
        NoteReference(ref->name);
        ref->slot = Variable_GetOrAddSlotForLoad(ref->name);
        Code_PrepareVariableRef(ref);
        Variable_AddGlobalName(ref->name);
    }
}

void Link_Resolve()
{
    if (!g_link) return;
    if (g_link->variables) {
        // A reference that comes without an id (the units name their variables only) takes the one
        // the registry's own mode gives the name. In table mode that is the name map's, where the
        // lookups by name at run time (the variable built-ins, struct fields, creation structs) find
        // it; the list's ids there would miss the map and repeat ids the instance table hands out.
        const bool tableMode = Variable_IsTableMode();
        for (VariableRef** r = g_link->variables; *r; ++r) {
            VariableRef* ref = *r;
            NoteReference(ref->name);
            if (ref->slot >= kVariableFirstUserId) Variable_RegisterName(ref->name, ref->slot);
            else ref->slot = tableMode ? Variable_GetOrAddSlot(ref->name) : Variable_GetOrAddSlotList(ref->name);
            Code_PrepareVariableRef(ref);
        }
    }
    if (g_link->functions) {
        for (FunctionRef** f = g_link->functions; *f; ++f) {
            int32_t index = -1;
            NoteReference((*f)->name);
            Code_Function_Find((*f)->name, &index);
            (*f)->index = index;
        }
    }
    for (int32_t i = 0; i < g_link->unitCount; ++i) {
        CompiledFunctionEntry& u = g_link->units[i];
        if (!u.self) continue;
        int32_t index = -1;
        Code_Function_Find(u.name, &index);
        if (index > 0) u.self->index = index;
    }
}

bool Functions_LoadChunk(const CChunk& chunk) { return Functions_Resolve(chunk, Game_IsNewFormat()); }

// A chunk too small to hold variables leaves the registry empty; that is not a load failure.
bool Variables_LoadChunk(const CChunk& chunk)
{
    if (chunk.size < 32) {
        Variables_Resolve(chunk, Game_IsNewFormat());
        return true;
    }
    return Variables_Resolve(chunk, Game_IsNewFormat());
}

void CodeLink_RegisterChunkLoaders() { DataFile_SetChunkLoader(ChunkTag("FUNC"), Functions_LoadChunk); }
