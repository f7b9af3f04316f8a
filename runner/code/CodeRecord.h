// runner/code: the compiled-code contract: code records, link, built-ins, exceptions, script runtime.
//
// Code records: every piece of game code the runner can run (object events, script bodies, room
// creation code, time-line moments, constants) is a CCode in one global code table, addressed by
// its position. Whether a record runs a compiled unit or byte code is decided per record when it is
// made: a compiled unit when the compiled-code link supplies one, else the data file's byte code.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"
#include "runner/vm/VM_Exec.h"

class KZObjectBase;
class CInstance;
struct CompiledFunctionEntry;

// Byte code lives in the interpreter's VMBuffer (VM_Exec.h); a record hands the interpreter a
// VMCodeDesc naming its buffer, name, source and static struct.
class CCode {
public:
    CCode* next = nullptr;
    uint8_t kind = 0;         // 1 and 2 code, 3 constant
    int32_t one = 1;
    const char* source = "";
    RValue constant;
    VMBuffer* code = nullptr;
    VMBuffer* lineTable = nullptr;
    const int32_t* sourcePositions = nullptr; // the line table with its word count (byte code)
    const char* messageText = "";
    const char* name = nullptr;
    int32_t index = 0;
    CompiledFunctionEntry* compiled = nullptr;
    int32_t unlisted = 0;
    int32_t signature = 0;    // compiled: 1 script, 0 event; byte code: the code offset word
    uint16_t localCount = 0;
    uint16_t argumentCount = 0;
    int32_t codeFlags = 0;
    KZObjectBase* staticStruct = nullptr;
    VMCodeDesc desc; // what the interpreter runs (byte-code mode)

    CCode(int32_t index, int32_t argument, bool unlisted = false);
    virtual ~CCode();
};

// The global list of live records and its count.
extern CCode* g_pFirstCode;
extern int32_t g_TotalCodeBlocks;

// The global code table.
int32_t Code_Add(int32_t index, int32_t argument);
CCode* Code_Get(int32_t position);
int32_t Code_GetCount();
// Deletes every record of the table and frees it.
void Code_FreeTable();

// Runs a record (always true; errors leave as script exceptions). flags are the interpreter's.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t flags);
// The second entry used by Script_Perform.
bool Code_ExecuteScript(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t flags);

// A new empty static struct: class "[[Method]]", root prototype, permanent root.
KZObjectBase* Code_CreateStaticStruct();

void* Code_Alloc(uint64_t size);
void Code_Free(void* block);
void* Code_Realloc(void* block, uint64_t size);

// Whether the game is running (Code_Execute does nothing otherwise). The shell sets it.
void Code_SetGameRunning(bool running);
// Read inline by the event walks, once per instance they run an event on.
extern bool g_CodeGameRunning;
inline bool Code_IsGameRunning() { return g_CodeGameRunning; }


// Where code entries of the data file come from in byte-code mode (set by the loader): the CODE
// chunk list, the new layout flag, and the optional source and debug tables (offsets per index).
struct CodeEntrySource {
    uint32_t count = 0;
    uint32_t (*entryOffset)(uint32_t index) = nullptr; // 0: none
    bool newLayout = true;
    uint32_t (*sourceOffset)(uint32_t index) = nullptr;
    uint32_t (*debugOffset)(uint32_t index) = nullptr;
    // The source text of a code entry from the debug-information file (null: none); code positions
    // of the debug table are positions in it.
    const char* (*sourceText)(uint32_t index) = nullptr;
};
void Code_SetEntrySource(const CodeEntrySource& source);
