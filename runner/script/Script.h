// Scripts: the game's named global functions. The SCPT chunk gives each script its name, its
// number (function index 100000 + number) and the compiled unit that implements it; GLOB lists
// the global scripts that run before the first room.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/value/RValue.h"

class KZObjectBase;
class CInstance;
class CCode;
struct CChunk;
struct CompiledFunctionEntry;
struct VMExec;

struct CScript {
    CCode* code = nullptr;
    CompiledFunctionEntry* entry = nullptr;
    KZObjectBase* staticStruct = nullptr;
    int32_t codeIndex = 0; // bit 31: constructor
    const char* name = nullptr;

    explicit CScript(const char* name);
    virtual ~CScript();
};

// ---- the running script's arguments (argument0.., argument, argument_count) ----

// A byte-code run keeps its frames' arguments on its own stack and sets no global at each call:
// while a run is the innermost code (run set), the current frame reads its own arguments from its
// frame record (Script_CurrentArguments). That holds for the run's bottom frame too, whose record
// holds what the run was started with: a method that a built-in calls (array_map, method_call)
// sees the arguments of that call, not those of the code that called the built-in. A native call
// (Script_Perform) clears run for its callee.
struct ScriptArgumentState {
    RValue* args;
    int32_t count;
    VMExec* run;
};
extern ScriptArgumentState g_ScriptArguments;
// The arguments of the code running now: those argument0.., argument and argument_count read.
ScriptArgumentState Script_CurrentArguments();
// Sets the arguments for the scope, restores the previous ones on every exit.
struct ScriptArgumentsScope {
    ScriptArgumentState saved;
    ScriptArgumentsScope(RValue* args, int32_t count) : saved(g_ScriptArguments)
    {
        g_ScriptArguments = {args, count, nullptr};
    }
    ~ScriptArgumentsScope() { g_ScriptArguments = saved; }
    ScriptArgumentsScope(const ScriptArgumentsScope&) = delete;
    ScriptArgumentsScope& operator=(const ScriptArgumentsScope&) = delete;
};

// ---- loading and lifetime ----

void Script_Init();
bool Script_Load(const CChunk& chunk);
bool Script_Prepare();
void Script_Free();
// Registers the SCPT loader with the chunk dispatcher and the script lookup with the function
// registry.
void Script_Register();

// ---- queries ----

int32_t Script_GetCount();
CScript* Script_Get(int32_t number);
bool Script_Exists(int32_t index);
const char* Script_GetName(int32_t index);
int32_t Script_FindIndex(const char* name);
int32_t Script_FindByName(const char* name);
CScript* Script_FindByFunction(void* function);
CScript* Script_FindByCodeIndex(int32_t codeIndex);
void Script_CollectIds(std::vector<int32_t>& ids);

// Test and tooling: makes the table from (name, code index) pairs as SCPT would (names are kept,
// not copied; null name = empty slot when emptySlot is set).
struct ScriptSlotDesc {
    const char* name;
    int32_t codeIndex;
    bool empty;
};
void Script_SetTable(const ScriptSlotDesc* slots, int32_t count);

// ---- execution ----

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result, RValue* args);
struct ScriptArgumentList {
    int32_t count;
    RValue* values;
};
bool Script_PerformWithList(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result,
                            ScriptArgumentList* list);

// The global-script code records made by Script_Prepare.
int32_t Script_GetGlobalScriptCount();
// The room-change state at which a global script's game end stops the rest (-100). The shell
// supplies the current state.
void Script_SetRoomStateQuery(int32_t (*query)());
