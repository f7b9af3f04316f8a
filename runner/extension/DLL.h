// Native library calls: the table of defined native functions, loading libraries from the game's
// own folder, resolving symbols, the definition limits, calls with script values, unloading, and
// the named pre-graphics call. Every failure is a printed line and a neutral result (null, -1, or
// the real 0), never a script error.
#pragma once
#include <cstdint>
#include <span>

struct RValue;
class CInstance;

// One defined native function. Records are never removed, so a definition index stays valid.
struct DLL_RFunction {
    char* libraryPath = nullptr;  // owned copy
    void* module = nullptr;       // null once the library was freed
    char* symbolName = nullptr;   // owned copy
    void* entry = nullptr;
    int32_t callKind = 0;         // 0 plain symbol, 2 runner form (built-in signature)
    int32_t argc = 0;
    int32_t isText[17] = {};
    int32_t returnsText = 0;
};

// The folder libraries are loaded from (the game's own folder, where the data file is). Start-up
// sets it; "" means the current working folder.
void DLL_SetGameFolder(const char* folder);
const char* DLL_GetGameFolder();
// The "-ext" switch: plain native calls do nothing (runner-form calls still run).
void DLL_SetNoNativeCalls(bool on);
bool DLL_GetNoNativeCalls();
// Live-wallpaper mode refuses every library load.
void DLL_SetLiveWallpaper(bool on);
// Whether libraries may be loaded at all (on by default). Fuzzing and tools that read untrusted
// data files turn it off so that nothing named in the data is ever mapped as code.
void DLL_SetLoadsAllowed(bool allowed);

// Resolves a library name to a path in the game's folder. Only plain file names (no folder parts,
// no "..", not absolute) resolve; false otherwise (the out path then holds "").
bool DLL_ResolveName(const char* name, char* outPath, uint32_t outSize);

// Loads a library by name (with the alternative names "lib%s.so" and "%s.so" from its base); the
// resolution of the name as asked for goes to outPath. Null on failure, after printing why.
void* DLL_LoadLibrary(const char* name, char* outPath, uint32_t outSize);
// Defines symbol `symbol` of `module`; the hint is accepted and does not matter. `isText` holds one
// flag per argument (non-zero: a text); arguments beyond its size are numbers. Answers the
// definition index, or -1 (with a printed message when the limits are broken or flags were given:
// a span over an array, even of no flags; the default span gives none).
int32_t DLL_Define(void* module, const char* libraryPath, const char* symbol, int32_t hint, int32_t argc,
                   std::span<const int32_t> isText, bool returnsText);
int32_t DLL_DefineByName(const char* library, const char* symbol, int32_t hint, int32_t argc,
                         std::span<const int32_t> isText, bool returnsText);
DLL_RFunction* DLL_GetFunction(int32_t index);
int32_t DLL_GetFunctionCount();
// Calls a defined function with script values; the result is always written (the real 0 when
// nothing is called: bad index, freed library, argument-count mismatch, "-ext").
void DLL_Call(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args, RValue* result);
// Unloads a library by name, closing whatever it was opened as (also a "lib%s.so" or "%s.so"
// alternative); its functions then give the real 0.
void DLL_FreeLibrary(const char* name);
// How many libraries are held open (tests).
int32_t DLL_OpenLibraryCount();
// Loads a library, resolves a procedure of one text argument and calls it once: 0, or -1.
int32_t DLL_CallNamed(const char* library, const char* procedure, const char* argument);
// For each "|"-separated name of `list`, the first that exists in the game folder is called with
// DLL_CallNamed; when none exists, prints "Failed to initialized extension, tried files: %s.\n".
void Extension_PreGraphicsInit(const char* list, const char* procedure, const char* argument);
// Forgets every definition and unloads every library (tests, reload); the diagnosis cache too.
void DLL_Reset();
// How many times a failed load inspected a file (the diagnosis is cached per path).
int32_t DLL_GetDiagnosisRuns();

// The four routines handed to a "RegisterCallbacks" function. They act on the runner's data
// structures when that module is present; the table holds them so tests can replace them.
struct DLL_CallbackRoutines {
    void* postMapEvent;
    void* mapCreateFromPairs;
    void* mapAddNumber;
    void* mapAddString;
};
void DLL_SetCallbackRoutines(const DLL_CallbackRoutines& routines);
const DLL_CallbackRoutines& DLL_GetCallbackRoutines();
