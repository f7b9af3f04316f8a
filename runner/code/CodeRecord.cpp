/*
 * Makes, keeps and runs the records of the game's code entries. A record takes its code from the
 * compiled link's unit table when a link exists, and otherwise from the byte-code entry that the
 * installed entry source locates in the data image. The link and the entry source must therefore
 * be in place before Code_Add makes records. Records are owned by a growing table, addressed by
 * position, and listed ones are also chained from g_pFirstCode. Code_Execute picks the way to run
 * a record from its kind and from what loading filled in.
 */
#include "runner/code/CodeRecord.h"
#include "runner/debug/Profiler.h"

#include <cstring>

#include "runner/code/CodeLink.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/GC.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/gc/ScriptObject.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/platform/MemoryManager.h"
#include "runner/datafile/DataImage.h"
#include "runner/script/Script.h"

bool g_CodeGameRunning = true;
CCode* g_pFirstCode = nullptr;
int32_t g_TotalCodeBlocks = 0;

namespace {
// Owns its records; a slot may be null, so a position from Code_Add does not promise a record.
CCode** g_table = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;
CodeEntrySource g_source;

// Reads a little-endian u32 at a file offset of the image; false outside it.
bool ImageU32(uint32_t offset, uint32_t* out) { return DataImage_ReadU32(offset, out); }

// Fills a record from its byte-code entry in the data image. Every field is read through the
// image's checked reads; an entry or byte-code block outside the image leaves the record empty.
void LoadByteCode(CCode* c, int32_t index, int32_t indexArgument)
{
    uint32_t entry = g_source.entryOffset ? g_source.entryOffset(uint32_t(index)) : 0;
    uint32_t nameOff = 0, length = 0, words = 0;
    // Both layouts start with three words: name offset, code length, and a word holding the local
    // count in its low half and the argument word in its high half.
    if (!entry || !ImageU32(entry, &nameOff) || !ImageU32(entry + 4, &length) || !ImageU32(entry + 8, &words)) return;
    uint16_t locals = uint16_t(words & 0xFFFF);
    uint16_t argWord = uint16_t(words >> 16);
    uint32_t codeStart = entry + 12;
    if (g_source.newLayout) {
        uint32_t rel = 0, codeOffset = 0;
        if (!ImageU32(entry + 12, &rel) || !ImageU32(entry + 16, &codeOffset)) return;
        // The new layout's offset is signed and counts from its own field at entry + 12: with
        // entry 1000 and rel -200 the code starts at 812. In the old layout the code directly
        // follows the 12-byte header.
        codeStart = uint32_t(int64_t(entry) + 12 + int32_t(rel));
        c->localCount = locals;
        c->argumentCount = uint16_t(argWord & 0x1FFF);
        // The argument word's top three bits become flags 0 to 2, and bit 31 comes from the index
        // argument. An argument word of 0x2002 gives two arguments and flag 1.
        c->codeFlags = int32_t(argWord >> 13) | (indexArgument & int32_t(0x80000000u));
        c->signature = int32_t(codeOffset);
    }
    uint8_t* bytes = DataImage_At(codeStart, length);
    // A zero-length block is accepted without bytes; Code_Execute later skips it by its size.
    if (!bytes && length) return;
    VMBuffer* b = new VMBuffer;
    b->size = int32_t(length);
    b->localsCount = locals;
    b->argsCount = argWord & 0x1FFF;
    b->flags = c->codeFlags;
    b->entryOffset = c->signature;
    b->code = bytes;
    c->code = b;
    c->name = DataImage_Name(nameOff);
    if (g_source.sourceOffset) {
        const char* src = DataImage_Name(g_source.sourceOffset(uint32_t(index)));
        if (src) c->source = c->messageText = src;
    }
    if (g_source.sourceText) {
        if (const char* src = g_source.sourceText(uint32_t(index))) c->source = src;
    }
    if (g_source.debugOffset) {
        uint32_t dbg = g_source.debugOffset(uint32_t(index)), n = 0;
        // The length is computed in 64 bits so that a huge count cannot wrap: 0x40000000 words
        // would come to 0 bytes in 32 bits and pass the check.
        if (dbg && ImageU32(dbg, &n) && DataImage_Has(dbg + 4, uint64_t(n) * 4)) {
            VMBuffer* lines = new VMBuffer;
            lines->size = int32_t(n * 4);
            // Line tables are data, never prepared as code.
            lines->code = DataImage_At(dbg + 4, uint64_t(n) * 4);
            c->lineTable = lines;
            // The interpreter's source-position table: the word count, then the words.
            c->sourcePositions = reinterpret_cast<const int32_t*>(DataImage_At(dbg, 4 + uint64_t(n) * 4));
        }
    }
}
} // namespace

CCode::CCode(int32_t idx, int32_t argument, bool isUnlisted)
{
    constant.kind = VALUE_UNSET;
    // Bit 31 is a mark, not part of the index: 0x80000003 loads entry 3, but stays negative in
    // idx, which keeps the record off the list below.
    index = idx & 0x7FFFFFFF;
    if (CompiledCodeLink_Get()) {
        compiled = CompiledCodeLink_Unit(index);
        name = compiled ? compiled->name : nullptr;
        // For a compiled unit this is a yes or no that tells Code_Execute which function type to
        // call; for byte code the same field holds the entry's code offset.
        signature = (name && (std::strncmp(name, "vxl_Script", 10) == 0 || std::strncmp(name, "vxl_GlobalScript", 16) == 0)) ? 1 : 0;
    } else if (uint32_t(index) < g_source.count) {
        LoadByteCode(this, index, idx);
    }
    desc.name = name ? name : "";
    desc.buffer = code;
    desc.sourceText = source;
    desc.sourcePositions = sourcePositions;
    // The descriptor points into this record, so a record must stay at its address; the table can
    // grow because it moves only pointers.
    desc.staticSource = &staticStruct;
    desc.codeIndex = index;
    kind = uint8_t(argument + 1);
    unlisted = isUnlisted ? 1 : 0;
    if (idx >= 0 && !unlisted) {
        next = g_pFirstCode;
        g_pFirstCode = this;
        ++g_TotalCodeBlocks;
    }
}

CCode::~CCode()
{
    if (!unlisted) {
        // Walking the links themselves lets the head be removed like any other record. A record
        // left out for its negative index is not found, and the count stays as it was.
        for (CCode** p = &g_pFirstCode; *p; p = &(*p)->next) {
            if (*p == this) {
                *p = next;
                --g_TotalCodeBlocks;
                break;
            }
        }
    }
    delete code;
    delete lineTable;
    if (staticStruct) GC_RemovePermanentRoot(staticStruct);
}

void Code_SetEntrySource(const CodeEntrySource& source) { g_source = source; }

// Growth by half again, or from empty to the number of code entries; a failed growth adds nothing.
int32_t Code_Add(int32_t index, int32_t argument)
{
    if (g_count >= g_capacity) {
        // A capacity of 10 grows to 15. The first allocation covers the larger of the entry count
        // and the unit count, and the check below ensures room for at least one more.
        int32_t want = g_capacity ? (g_capacity * 3 + 1) / 2 : int32_t(g_source.count);
        if (CompiledCodeLink_Get() && !g_capacity && want < CompiledCodeLink_UnitCount()) want = CompiledCodeLink_UnitCount();
        if (want <= g_count) want = g_count + 1;
        void* grown = KZ_REALLOC(g_table, sizeof(CCode*) * uint64_t(want));
        if (!grown) return 0;
        g_table = static_cast<CCode**>(grown);
        g_capacity = want;
    }
    bool present = CompiledCodeLink_Get() || g_source.count > 0;
    // An index of -1, or having no code at all, still uses up a position, so later positions keep
    // their numbering.
    g_table[g_count] = (present && index != -1) ? new CCode(index, argument) : nullptr;
    return g_count++;
}

CCode* Code_Get(int32_t position) { return (position < 0 || position >= g_count) ? nullptr : g_table[position]; }
int32_t Code_GetCount() { return g_count; }

void Code_FreeTable()
{
    for (int32_t i = 0; i < g_count; ++i) delete g_table[i];
    KZ_FREE(g_table);
    g_table = nullptr;
    g_count = g_capacity = 0;
}

void Code_SetGameRunning(bool running) { g_CodeGameRunning = running; }

// Returns true even when nothing ran. Compiled code is preferred to byte code, and a kind 3 record
// just hands over its constant.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t flags)
{
    if (!g_CodeGameRunning || !code) return true;
    VM_SetErrorSeen(false);
    if ((code->kind == 1 || code->kind == 2) && code->compiled && code->compiled->function) {
        if (code->signature) {
            // The script form binds result as a reference, so the caller must supply one; the
            // event form leaves result untouched.
            reinterpret_cast<CompiledScriptFn>(code->compiled->function)(self, other, *result, 0, nullptr);
        } else {
            reinterpret_cast<CompiledEventFn>(code->compiled->function)(self, other);
        }
    } else if ((code->kind == 1 || code->kind == 2) && code->code && code->code->size != 0) {
        ProfilerScope region(kProfilerKindCode, uint32_t(code->index));
        // Nested byte code sees the arguments of the code running now (the current frame's when a
        // byte-code script is running).
        const ScriptArgumentState a = Script_CurrentArguments();
        VM_ExecuteCode(&code->desc, reinterpret_cast<KZObjectBase*>(self), reinterpret_cast<KZObjectBase*>(other),
                       result, nullptr, a.count, a.args);
        (void)flags;
    } else if (code->kind == 3) {
        RValue_Assign(result, &code->constant);
    }
    return true;
}

bool Code_ExecuteScript(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t flags)
{
    return Code_Execute(self, other, code, result, flags);
}

KZObjectBase* Code_CreateStaticStruct()
{
    RValue v;
    KZObjectBase* s = VM_NewStruct(&v);
    s->flags |= kObjFlagExtensible;
    s->className = "[[Method]]";
    s->prototype = JS_CreateObjectPrototype();
    s->getHook = JS_StandardGetHook;
    GC_WriteBarrier(s, s->prototype);
    // The permanent root keeps the struct alive without other references; ~CCode removes the root
    // of the struct its record holds.
    GC_AddPermanentRoot(s);
    return s;
}

void* Code_Alloc(uint64_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, false); }
void Code_Free(void* block) { MemoryManager_Free(block, false); }
void* Code_Realloc(void* block, uint64_t size) { return MemoryManager_Realloc(block, size, __FILE__, __LINE__); }
