// The compiled-code link: how compiled units hand the runner their tables, and the name resolution
// that fills their reference records (and the FUNC / VARI reference chains of the data file's byte
// code) at load time.
//
// The link is a registration hook: an executable that carries compiled units (the game) registers
// its link at start-up; the runner alone registers none and runs byte code. Tests register small
// links of their own.
#pragma once
#include <cstdint>

#include "runner/code/VM_Entry.h"

struct CChunk;
class CInstance;
struct CVarLayout;

struct FunctionRef {
    const char* name;
    int32_t index;
};
// A variable the compiled code names. The link fills `slot` by name; the rest is the runner's, for
// the units' typed number access (CodeAccess.h), and starts empty (a unit declares only the name and
// the slot). Set with the slot: `realField`, the plain-number built-in the slot names
// (kRealFieldNone for any other variable), and `instanceReal`, the instance's own field that
// built-in reads, when it reads one. Learnt as the units run: where the variable was last found in
// an instance's variable block (the block's layout, the variable's place in it and its index's
// presence bit; a bit of 0 matches no instance). A layout never moves an index and lives for the
// process (VarLayout.h), so the place stays right for every instance with that layout; the link
// prepares every reference again whenever it resolves them.
//
// The runner's fields have types that no store of a unit's numbers (doubles, floats, 32-bit words)
// can alias, so that a unit compiled with its accesses inline keeps them in registers across its own
// writes instead of reading them again after each (a one-byte field would alias every store). The
// block place is a byte offset from the block's start.
struct VariableRef {
    const char* name;
    int32_t slot;
    uint16_t realField = 0;
    float CInstance::*instanceReal = nullptr;
    const CVarLayout* blockLayout = nullptr;
    uint64_t blockBit = 0;
    uint64_t blockOffset = 0;
};
struct CompiledFunctionEntry {
    const char* name;
    void* function;
    FunctionRef* self;
};
static_assert(sizeof(FunctionRef) == 16, "FunctionRef is a 16-byte record");
static_assert(sizeof(CompiledFunctionEntry) == 24, "CompiledFunctionEntry is a 24-byte record");

// A unit's pass form (CodePass.h): runs the unit as the event of a run of an object's instances from
// `first`, and returns the first instance it hands back to the walk (null at the list's end).
struct CodePassRun;
using CompiledPassFn = CInstance* (*)(CInstance* first, CodePassRun& run);

struct CompiledCodeLink {
    const uint8_t* embeddedImage = nullptr;
    uint32_t embeddedImageSize = 0;
    int32_t globalVariableCount = 0;
    int32_t instanceVariableCount = 0;
    int32_t unitCount = 0;
    VariableRef** variables = nullptr;  // null-terminated
    FunctionRef** functions = nullptr;  // null-terminated
    CompiledFunctionEntry* units = nullptr;
    ScriptTraceFrame** traceHead = nullptr;
    // Optional: the units' pass forms, one per unit in the units' order (null where a unit has
    // none). The walk over an object's instances calls a step unit's pass form when it has one.
    CompiledPassFn* unitPasses = nullptr;
};

// The executable's link routine: fills the record from its own tables.
using CompiledCodeLinkFillFn = void (*)(CompiledCodeLink* link);
// Registers (or, with null, removes) the link routine. Must happen before the game is loaded.
void CompiledCodeLink_Register(CompiledCodeLinkFillFn fill);
// RunnerLoadGame's step: creates the link from the registered routine (none: byte-code mode), and
// takes the unit count and the trace head from it.
void CompiledCodeLink_Create();
void CompiledCodeLink_Free();
// The current link, or null in byte-code mode.
CompiledCodeLink* CompiledCodeLink_Get();
// Compiled unit by index; null outside the table or without a link.
CompiledFunctionEntry* CompiledCodeLink_Unit(int32_t index);
int32_t CompiledCodeLink_UnitCount();
// The pass form of a unit of the current link's table; null when it has none.
CompiledPassFn CompiledCodeLink_UnitPass(const CompiledFunctionEntry* unit);

// FUNC chains: resolves every function name and patches its uses in the image. A name that
// resolves to nothing reports "Error on load\nUnable to find function %s\n" and exits with 1. A
// chain position or entry outside the image is a load error (false), never a write outside it.
bool Functions_Resolve(const CChunk& chunk, bool newFormat);
// VARI chains: the same for variables ("Error on load\nUnable to find variable %s\n").
bool Variables_Resolve(const CChunk& chunk, bool newFormat);
// The largest local count and the variable counts announced by VARI (new format).
int32_t Link_GetVariGlobalCount();
int32_t Link_GetVariInstanceCount();
int32_t Link_GetVariMaxLocals();

// The names of built-in functions and variables the game's code refers to, byte code and compiled
// units alike, as the loads resolve them: what a frame may do is judged from them before any code
// runs. Forgotten when the game ends.
bool Link_CodeRefersTo(const char* name);
void Link_ForgetReferencedNames();

// The second pass's prelude and tail when a link exists.
void Link_PrepareVariables();
void Link_Resolve();

// Chunk loaders for the dispatcher (format from the general header).
bool Functions_LoadChunk(const CChunk& chunk);
bool Variables_LoadChunk(const CChunk& chunk);
// Installs the FUNC loader in the dispatcher's second pass.
void CodeLink_RegisterChunkLoaders();

// How a fatal load error ends the process (tests replace it to observe the message). The default
// reports through the error display and exits with code 1.
using LinkFatalFn = void (*)(const char* message);
void Link_SetFatalHandler(LinkFatalFn fn);
