// Extension packages: the named bundles of native-library files, functions and options that the
// data file declares (chunk EXTN). This header is the package model, the EXTN loader, the lookups
// by name, option decoding, the running of every file's init/final function, and the binding of
// extension ids to native definitions (Extension_LoadLibraries).
//
// Extension function ids are unique over the game; the shared function index of id is 500000 + id.
#pragma once
#include <cstdint>

#include "runner/datafile/DataImage.h"

struct RValue;
class CInstance;

class CExtensionPackage;

// One function of an extension file.
class CExtensionFunction {
public:
    char* name = nullptr;
    char* externalName = nullptr;
    int32_t kind = 0;
    int32_t id = 0;
    int32_t argc = -1;
    int32_t argTypes[16];       // 1 text, 2 number
    int32_t returnType = 2;     // 1 text, 2 number
    char* extraText = nullptr;  // freed by the destructor; never set
    CExtensionPackage* package = nullptr;

    CExtensionFunction();
    virtual ~CExtensionFunction();
    void SetName(const char* text);
    void SetExternalName(const char* text);
    // The type of argument i; 2 (number) for any i outside 0..15.
    int32_t GetArgType(int32_t i) const { return i >= 0 && i < 16 ? argTypes[i] : 2; }
};

// One file of a package: a native library or a file of another kind.
class CExtensionFile {
public:
    char* fileName = nullptr;
    int32_t kind = 0;
    char* initFunction = nullptr;
    char* finalFunction = nullptr;
    CExtensionFunction** functions = nullptr;
    int32_t functionCapacity = 0;
    int32_t functionCount = 0;

    virtual ~CExtensionFile();
    void SetFileName(const char* text);
    void SetInitFunction(const char* text);
    void SetFinalFunction(const char* text);
    // Resizes to n (n < 0 taken as 0): objects above n are deleted, new positions get defaults.
    void ResizeFunctions(int32_t n);
};

// One named option; the value is stored base64-encoded.
class CExtensionOption {
public:
    char* name = nullptr;
    char* value = nullptr;
    int32_t kind = 0;  // 0 boolean, 1 real, 2 text

    virtual ~CExtensionOption();
    void SetName(const char* text);
    void SetValue(const char* text);
};

class CExtensionPackage {
public:
    char* name = nullptr;
    char* version = nullptr;
    char* owner = nullptr;
    char* extra = nullptr;
    CExtensionFile** files = nullptr;
    int32_t fileCapacity = 0;
    int32_t fileCount = 0;
    CExtensionOption** options = nullptr;
    int32_t optionCapacity = 0;
    int32_t optionCount = 0;

    // The owner starts as "temp" followed by a random integer in [0, 999).
    CExtensionPackage();
    virtual ~CExtensionPackage();
    void SetName(const char* text);
    void SetVersion(const char* text);
    void SetOwner(const char* text);
    void SetExtra(const char* text);
    void ResizeFiles(int32_t n);
    void ResizeOptions(int32_t n);
    // First function (files in order, functions in order) / option with exactly this name, or null.
    CExtensionFunction* FindFunction(const char* name) const;
    CExtensionOption* FindOption(const char* name) const;
    // Engine packages are listed but never loaded and their ids are not counted.
    bool IsEnginePackage() const;
};

// The owner name that marks a package of the engine itself.
constexpr const char* kExtensionEngineOwner = "TavroGames";

// ---- Module state ----
int32_t Extension_GetPackageCount();
CExtensionPackage* Extension_GetPackage(int32_t index);  // null outside the list or for an empty slot
// Deletes every package and the binding tables (between tests and at a reload).
void Extension_Free();

// ---- Loading ----
// Loader of EXTN in the data file's first pass; runs Extension_LoadLibraries after a successful read.
// False, with a message naming the chunk and offset, when the chunk is corrupt (nothing is kept).
bool Extension_LoadChunk(const CChunk& chunk);
// Reads EXTN into the package list; every count and offset is checked against the chunk and image.
bool Extension_Load(const CChunk& chunk);

// ---- Lookups (read-only after loading) ----
int32_t Extension_Find(const char* name);
// Id of the first function called `name` (packages in order, files in order); -1 when none. This is
// the extension resolver that the shared function lookup installs.
int32_t Extension_FindFunctionId(const char* name);

// ---- Option and version queries (out value: undefined for a bad index or a missing option) ----
void Extension_GetVersion(int32_t index, RValue* out);
void Extension_GetOptionCount(int32_t index, RValue* out);
void Extension_GetOptionNames(int32_t index, RValue* out);
void Extension_GetOptionValue(int32_t index, const char* optionName, RValue* out);
void Extension_GetOptions(int32_t index, RValue* out);
// Decodes an option's value by its kind: bool (exactly "True"), real (strtod), string; else undefined.
void Extension_DecodeOption(const CExtensionOption* option, RValue* out);

// ---- Init / final functions ----
// How init/final functions that name scripts are found and run: `find` gives the script number of
// a "vxl_Script_"-prefixed name (-1 none); `perform` runs script index (number + 100000) with no
// arguments and answers false when it raised an error. They default to the script module's own
// lookup and call; tests replace them (null restores the defaults).
using ExtensionScriptFind = int32_t (*)(const char* name);
using ExtensionScriptPerform = bool (*)(int32_t index, CInstance* self, CInstance* other);
void Extension_SetScriptHooks(ExtensionScriptFind find, ExtensionScriptPerform perform);
// Runs every file's initialisation (finalisation) function, packages and files in order. False when
// one could not be found or a script raised an error (reported through the runtime error report).
bool Extension_Initialize();
bool Extension_Finalize();

// ---- Native bindings of extension ids ----
// Assigns bindings, loads the libraries of non-engine packages, defines their functions and calls
// their entry points. Run by Extension_LoadChunk.
void Extension_LoadLibraries();
// The highest extension id over non-engine packages (0 when none).
int32_t Extension_GetHighestId();
// Binding kind of id (-1 none, 0 native function) and its native definition index (-1 none).
int32_t Extension_GetBindingKind(int32_t id);
int32_t Extension_GetDefinitionIndex(int32_t id);
// Calls extension function `id` (a function index >= 500000 has 500000 taken off first). False when
// the id has no native binding; otherwise the result is always written.
bool Extension_CallFunction(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args, RValue* result);

// The script built-ins of this module (extension_* and external_*), registered by the miscellaneous
// module's table (BuiltinTables.h).
void F_ExtensionExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetVersion(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptionCount(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptionNames(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptions(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionGetOptionValue(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExternalDefine(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExternalFree(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
