// Native library calls. Libraries come only from the game's own folder: a name with folder parts or
// an absolute path is refused, and the writable save area is never searched, so a save-area file or
// a planted path can never be run as code.
#include "runner/extension/DLL.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/system/DynLib.h"
#include "runner/code/Builtin.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"

namespace {

// Opens native libraries by file name, binds their functions to integer indexes and calls them
// with script values turned into doubles and C strings. DLL_DefineByName loads a library and
// passes it to DLL_Define, which finds the entry point and records its signature; DLL_Call later
// takes the returned index. Two shared tables hold the state: g_modules has the open libraries by
// path, and g_functions has the definitions by position. Freeing a library closes its module but
// leaves the definitions in place without one, and only DLL_Reset empties both tables.
constexpr uint32_t kPathMax = 1024;
// An export found only under this prefix has the interpreter's own builtin signature and is
// recorded with callKind 2.
constexpr const char* kRunnerFormPrefix = "KZBuiltin_";

// Entries are owned here and are never removed singly, so an index already handed out keeps its
// meaning until DLL_Reset.
std::vector<DLL_RFunction*> g_functions;  // definition index = position
struct OpenModule {
    std::string path;
    void* module;
};
std::vector<OpenModule> g_modules;  // every library this module holds open, by resolved path
std::string g_gameFolder;
bool g_noNativeCalls = false;
bool g_liveWallpaper = false;
bool g_loadsAllowed = true;
std::string g_diagPath, g_diagText;  // one-entry cache of the last load-failure diagnosis
int32_t g_diagRuns = 0;
DLL_CallbackRoutines g_callbacks = {nullptr, nullptr, nullptr, nullptr};

void* FindOpenModule(const char* path)
{
    for (const OpenModule& m : g_modules)
        if (m.path == path) return m.module;
    return nullptr;
}

// Resolves, reuses or opens one candidate; null when it cannot be loaded.
void* LoadCandidate(const char* name)
{
    char path[kPathMax];
    // An alternative name goes through the same name check and the same table of open modules as
    // the one that was asked for.
    if (!DLL_ResolveName(name, path, sizeof path)) return nullptr;
    if (void* m = FindOpenModule(path)) return m;
    void* m = DynLib_Open(path);
    if (m) g_modules.push_back({path, m});
    return m;
}

void CopyOut(char* out, uint32_t size, const char* text)
{
    // A null or zero-sized buffer is accepted, which makes the output path optional for callers.
    // Longer text is cut and still terminated.
    if (!out || size == 0) return;
    std::snprintf(out, size, "%s", text);
}

// ---- typed calls --------------------------------------------------------------------------
// Every allowed shape is a distinct function type, so the compiler places each argument by the
// platform's calling convention: up to 4 parameters mixing double and text, or 5..16 doubles.

template <bool Text>
struct ArgPick;
// Chooses the source array at compile time, so that each argument expression has exactly the type
// its parameter has in the function type: text from p, numbers from n, both indexed by argument
// position.
template <>
struct ArgPick<true> {
    static const char* Get(const double*, const char* const* p, size_t i) { return p[i]; }
};
template <>
struct ArgPick<false> {
    static double Get(const double* n, const char* const*, size_t i) { return n[i]; }
};

// Bit i of Mask makes parameter i text. With three parameters and Mask 2 the type is R (*)(double,
// const char*, double), and the call is fn(n[0], p[1], n[2]).
template <typename R, unsigned Mask, size_t... I>
R CallMixed(void* fn, [[maybe_unused]] const double* n, [[maybe_unused]] const char* const* p, std::index_sequence<I...>)
{
    using F = R (*)(std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>...);
    return reinterpret_cast<F>(fn)(ArgPick<((Mask >> I) & 1u) != 0>::Get(n, p, I)...);
}

// Turns the runtime mask into a template argument by trying M = 0, 1, 2 and so on. For N = 2 it
// tests 0 to 3; M = 4 ends the recursion and yields a zero or null result without calling
// anything.
template <typename R, size_t N, unsigned M>
R DispatchMask(unsigned mask, void* fn, const double* n, const char* const* p)
{
    if constexpr (M == (1u << N)) {
        return R{};
    } else {
        if (mask == M) return CallMixed<R, M>(fn, n, p, std::make_index_sequence<N>{});
        return DispatchMask<R, N, M + 1>(mask, fn, n, p);
    }
}

// Ignores its index, so expanding it over a pack of N indexes spells out N double parameters.
template <size_t>
using Dbl = double;
template <typename R, size_t... I>
R CallDoubles(void* fn, const double* n, std::index_sequence<I...>)
{
    using F = R (*)(Dbl<I>...);
    return reinterpret_cast<F>(fn)(n[I]...);
}

// Finds the argument count the same way, starting from N = 0. Up to 4 arguments go on to the mask
// search; 5 to 16 ignore the mask and read each value from n. The N > 16 branch is what stops the
// template recursion.
template <typename R, size_t N>
R DispatchCount(size_t argc, unsigned mask, void* fn, const double* n, const char* const* p)
{
    if constexpr (N > 16) {
        return R{};
    } else {
        if (argc == N) {
            if constexpr (N <= 4)
                return DispatchMask<R, N, 0>(mask, fn, n, p);
            else
                return CallDoubles<R>(fn, n, std::make_index_sequence<N>{});
        }
        return DispatchCount<R, N + 1>(argc, mask, fn, n, p);
    }
}

void Diagnose(const char* path, std::string* out)
{
    // A game that keeps retrying the same missing library gets the stored text, so the diagnosis
    // runs again only when the path differs from the last one.
    if (g_diagPath == path) {
        *out = g_diagText;
        return;
    }
    ++g_diagRuns;
    g_diagText = DynLib_Diagnose(path);
    g_diagPath = path;
    *out = g_diagText;
}

void CallRegisterCallbacks(void* entry)
{
    using F = void (*)(void*, void*, void*, void*);
    // The routines are passed exactly as they were set, in this fixed order, and any of them may
    // still be null.
    reinterpret_cast<F>(entry)(g_callbacks.postMapEvent, g_callbacks.mapCreateFromPairs, g_callbacks.mapAddNumber,
                               g_callbacks.mapAddString);
}

} // namespace

int32_t DLL_GetDiagnosisRuns() { return g_diagRuns; }

void DLL_SetGameFolder(const char* folder) { g_gameFolder = folder ? folder : ""; }
const char* DLL_GetGameFolder() { return g_gameFolder.c_str(); }
void DLL_SetNoNativeCalls(bool on) { g_noNativeCalls = on; }
bool DLL_GetNoNativeCalls() { return g_noNativeCalls; }
void DLL_SetLiveWallpaper(bool on) { g_liveWallpaper = on; }
void DLL_SetLoadsAllowed(bool allowed) { g_loadsAllowed = allowed; }
void DLL_SetCallbackRoutines(const DLL_CallbackRoutines& routines) { g_callbacks = routines; }
const DLL_CallbackRoutines& DLL_GetCallbackRoutines() { return g_callbacks; }

// A plain file name only: the loader would otherwise search system folders for a bare name, or
// open any path the data or a script names. The result always contains a '/', so the system
// loader takes it as a path and never searches.
bool DLL_ResolveName(const char* name, char* outPath, uint32_t outSize)
{
    // Clears the output first, so a refused name leaves an empty string rather than an old path.
    CopyOut(outPath, outSize, "");
    if (!name || !*name || std::strchr(name, '/') || std::strchr(name, '\\') || std::strcmp(name, "..") == 0 ||
        std::strcmp(name, ".") == 0)
        return false;
    std::string folder = g_gameFolder.empty() ? std::string(".") : g_gameFolder;
    if (folder.back() != '/') folder += '/';
    std::string path = folder + name;
    // Counts the terminator and refuses a path that doesn't fit, since a shortened one would name
    // a different file. "/game" and "a.so" make "/game/a.so", which needs 11 bytes.
    if (path.size() + 1 > outSize || path.size() + 1 > kPathMax) return false;
    CopyOut(outPath, outSize, path.c_str());
    return true;
}

void* DLL_LoadLibrary(const char* name, char* outPath, uint32_t outSize)
{
    if (g_liveWallpaper) {
        KZ_INFO_PRINTF("Unable to load DLL %s in Live Wallpaper\n", name ? name : "");
        return nullptr;
    }
    char path[kPathMax];
    bool resolved = DLL_ResolveName(name, path, sizeof path);
    // The caller gets the resolved path, or the raw name when it was refused, even if the load
    // then fails. The live wallpaper return above comes earlier and leaves the buffer untouched.
    CopyOut(outPath, outSize, resolved ? path : (name ? name : ""));
    // Tested before the table of open modules, so with loads disallowed even a library that is
    // already open is not returned.
    if (!g_loadsAllowed) return nullptr;
    if (!resolved) {
        KZ_INFO_PRINTF("dlopen(\"%s\") failed with error code %d (\"%s\"). %s\n", name ? name : "", 1,
                       "refused", "Libraries load only from the game's own folder, by file name.");
        return nullptr;
    }
    if (void* m = FindOpenModule(path)) return m;
    if (void* m = DynLib_Open(path)) {
        g_modules.push_back({path, m});
        return m;
    }
    // The error is read now because the attempts below may replace it; the final message reports
    // the name that was asked for.
    std::string message = DynLib_LastError();
    int32_t code = DynLib_LastErrorCode();
    // Alternative names from the base: "lib%s.so", then "%s.so".
    const char* dot = std::strrchr(name, '.');
    // The base ends at the last dot: "foo.dll" tries "libfoo.so" and then "foo.so", while "foo.so"
    // tries only "libfoo.so" because the second form equals the name. A name without a dot has no
    // alternatives. The output path keeps the requested name even when an alternative opens.
    if (dot) {
        std::string base(name, size_t(dot - name));
        for (const char* pattern : {"lib%s.so", "%s.so"}) {
            char candidate[kPathMax];
            std::snprintf(candidate, sizeof candidate, pattern, base.c_str());
            if (std::strcmp(candidate, name) == 0) continue;
            if (void* m = LoadCandidate(candidate)) return m;
        }
    }
    std::string diagnosis;
    Diagnose(path, &diagnosis);
    KZ_INFO_PRINTF("dlopen(\"%s\") failed with error code %d (\"%s\")%s%s\n", path, code,
                   message.empty() ? "?" : message.c_str(), diagnosis.empty() ? "" : ". ", diagnosis.c_str());
    return nullptr;
}

int32_t DLL_Define(void* module, const char* libraryPath, const char* symbol, int32_t hint, int32_t argc,
                   std::span<const int32_t> isText, bool returnsText)
{
    // Flags missing from a short span count as numbers.
    auto textAt = [&](int32_t i) { return size_t(i) < isText.size() && isText[size_t(i)] != 0; };
    if (!module || !symbol) return -1;
    if (!libraryPath) libraryPath = "";
    int32_t index = -1;
    // A library path and symbol together identify a definition. Defining the pair again returns
    // the same index and refreshes only the argument count, text flags and return type further
    // down.
    for (size_t i = 0; i < g_functions.size(); ++i) {
        DLL_RFunction* f = g_functions[i];
        if (f && std::strcmp(f->libraryPath, libraryPath) == 0 && std::strcmp(f->symbolName, symbol) == 0) {
            index = int32_t(i);
            break;
        }
    }
    if (index < 0) {
        int32_t callKind = 0;
        // The plain name wins; the prefixed form is looked up only when the plain one is absent.
        void* entry = DynLib_Symbol(module, symbol);
        if (!entry) {
            std::string runnerForm = std::string(kRunnerFormPrefix) + symbol;
            entry = DynLib_Symbol(module, runnerForm.c_str());
            if (entry) callKind = 2;
        }
        // The limits come from the typed calls, so they don't apply to builtin-style entries,
        // which take an argument array. When no entry was found, the hint stands in for the
        // missing call kind and decides whether a limit error is reported.
        bool skipLimits = entry ? callKind == 2 : hint == 2;
        if (!skipLimits) {
            if (argc > 16) {
                KZ_ERROR_PRINTF("ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n", symbol, argc);
                return -1;
            }
            bool anyText = false;
            for (int32_t i = 0; i < argc && i < 16; ++i) anyText |= textAt(i);
            if (argc > 4 && anyText) {
                KZ_ERROR_PRINTF("ERROR :: Extension function %s has more than 4 parameters and they are not all numbers\n", symbol);
                return -1;
            }
        }
        if (!entry) {
            // Flags given (even none, for a function without arguments) name the missing symbol;
            // the entry-point probe gives no flags and stays silent.
            if (isText.data() != nullptr) {
                std::string types;
                for (int32_t i = 0; i < argc && i < 17; ++i) {
                    if (i) types += ", ";
                    types += std::to_string(size_t(i) < isText.size() ? isText[size_t(i)] : 0);
                    if (types.size() > 500) break;
                }
                KZ_INFO_PRINTF("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", symbol, libraryPath,
                               types.c_str());
            }
            return -1;
        }
        DLL_RFunction* f = new DLL_RFunction;
        // Both strings are copies owned by the record, and DLL_Reset releases them.
        f->libraryPath = String_Dup(libraryPath);
        f->symbolName = String_Dup(symbol);
        f->module = module;
        f->entry = entry;
        f->callKind = callKind;
        if (g_functions.size() == g_functions.capacity()) g_functions.reserve(g_functions.size() + 5);
        g_functions.push_back(f);
        index = int32_t(g_functions.size() - 1);
    }
    DLL_RFunction* f = g_functions[size_t(index)];
    f->argc = argc;
    // Clears the flags of an earlier definition, so one with fewer parameters doesn't inherit text
    // flags from a longer one.
    std::memset(f->isText, 0, sizeof f->isText);
    for (int32_t i = 0; i < argc && i < 16; ++i) f->isText[i] = textAt(i) ? 1 : 0;
    f->returnsText = returnsText ? 1 : 0;
    // Any name that contains it: libraries prefix or suffix their callback registrars.
    if (f->module && f->callKind == 0 && std::strstr(symbol, "RegisterCallbacks")) CallRegisterCallbacks(f->entry);
    return index;
}

int32_t DLL_DefineByName(const char* library, const char* symbol, int32_t hint, int32_t argc,
                         std::span<const int32_t> isText, bool returnsText)
{
    char path[kPathMax];
    void* module = DLL_LoadLibrary(library, path, sizeof path);
    // The path buffer is used only after a successful load, as a failed one may not have written
    // it.
    if (!module) return -1;
    return DLL_Define(module, path, symbol, hint, argc, isText, returnsText);
}

DLL_RFunction* DLL_GetFunction(int32_t index)
{
    if (index < 0 || size_t(index) >= g_functions.size()) return nullptr;
    return g_functions[size_t(index)];
}

int32_t DLL_GetFunctionCount() { return int32_t(g_functions.size()); }

void DLL_Call(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args, RValue* result)
{
    // Sets the answer for each early return below, so a call that is refused yields 0.
    RValue_SetReal(result, 0.0);
    DLL_RFunction* f = DLL_GetFunction(index);
    if (!f || !f->module || !f->entry) return;
    // Builtin-style entries receive the script values as they are, so neither the argument count
    // check nor the conversion applies to them.
    if (f->callKind == 2) {
        reinterpret_cast<BuiltinRoutine>(f->entry)(*result, self, other, argc, args);
        return;
    }
    // The count must match the definition exactly, because it selects the function type that is
    // called.
    if (argc != f->argc || argc < 0 || argc > 16) return;
    // Both arrays are indexed by argument position and start at zero. A string given for a number
    // parameter is therefore passed as 0.0, and a number given for a text parameter leaves a null
    // that the check at the end of the loop replaces.
    double numbers[16] = {};
    const char* pointers[16] = {};
    for (int32_t i = 0; i < argc; ++i) {
        switch (RValue_Kind(&args[i])) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF: numbers[i] = KZGR(args, i); break;
        case VALUE_STRING: pointers[i] = args[i].str ? args[i].str->text : nullptr; break;
        case VALUE_PTR: pointers[i] = static_cast<const char*>(args[i].ptr); break;
        default: break;
        }
        // A text parameter that received no text gets "" rather than a null the library may read.
        if (f->isText[i] && !pointers[i]) pointers[i] = "";
    }
    // Comes after the conversion, so the arguments are still read in this mode and the result
    // stays 0.
    if (g_noNativeCalls) return;
    // Mirrors the template mask: the parameters number, text, number give 2. Four bits are enough,
    // because longer calls ignore the mask.
    unsigned mask = 0;
    for (int32_t i = 0; i < argc && i < 4; ++i)
        if (f->isText[i]) mask |= 1u << i;
    if (f->returnsText) {
        const char* text = DispatchCount<const char*, 0>(size_t(argc), mask, f->entry, numbers, pointers);
        if (text) {
            RValue_SetString(result, text);
        } else {
            // A null return becomes a string value without text, so the script still sees the
            // string type rather than the 0 set at the start.
            RValue_Free(result);
            result->str = nullptr;
            result->kind = VALUE_STRING;
        }
    } else {
        double r = DispatchCount<double, 0>(size_t(argc), mask, f->entry, numbers, pointers);
        RValue_SetReal(result, r);
    }
}

// A library asked for as "x.so" may have been opened as "libx.so" or "x.so" from the base name; its
// functions keep the asked-for path, so the handles to close are those of the functions defined
// under that path plus any module opened under the path or one of its alternative names.
void DLL_FreeLibrary(const char* name)
{
    char path[kPathMax];
    if (!DLL_ResolveName(name, path, sizeof path)) return;
    std::vector<void*> handles;
    // One library can back many functions, so each handle is collected once.
    auto note = [&](void* m) {
        if (m && std::find(handles.begin(), handles.end(), m) == handles.end()) handles.push_back(m);
    };
    for (DLL_RFunction* f : g_functions)
        if (f && f->module && std::strcmp(f->libraryPath, path) == 0) note(f->module);
    // Repeats the naming scheme of DLL_LoadLibrary; the two pattern lists have to stay in step, or
    // a library opened under an alternative name would not be found here.
    std::vector<std::string> names{path};
    if (const char* dot = std::strrchr(name, '.')) {
        std::string base(name, size_t(dot - name));
        for (const char* pattern : {"lib%s.so", "%s.so"}) {
            char candidate[kPathMax], resolved[kPathMax];
            std::snprintf(candidate, sizeof candidate, pattern, base.c_str());
            if (DLL_ResolveName(candidate, resolved, sizeof resolved)) names.emplace_back(resolved);
        }
    }
    for (const OpenModule& m : g_modules)
        if (std::find(names.begin(), names.end(), m.path) != names.end()) note(m.module);
    // Definitions lose their module before it is closed. They keep their index, and DLL_Call
    // refuses a definition without a module.
    for (DLL_RFunction* f : g_functions)
        if (f && std::find(handles.begin(), handles.end(), f->module) != handles.end()) f->module = nullptr;
    // Walks backwards so that erasing an entry doesn't shift those still to be visited.
    for (size_t i = g_modules.size(); i-- > 0;) {
        if (std::find(handles.begin(), handles.end(), g_modules[i].module) == handles.end()) continue;
        DynLib_Close(g_modules[i].module);
        g_modules.erase(g_modules.begin() + long(i));
    }
}

int32_t DLL_OpenLibraryCount() { return int32_t(g_modules.size()); }

// Calls a procedure once without adding a definition. It returns 0 when the procedure was called
// and -1 when the library or the procedure wasn't found; the procedure's own result isn't read.
// The library stays open afterwards.
int32_t DLL_CallNamed(const char* library, const char* procedure, const char* argument)
{
    char path[kPathMax];
    void* module = DLL_LoadLibrary(library, path, sizeof path);
    if (!module) return -1;
    void* entry = procedure ? DynLib_Symbol(module, procedure) : nullptr;
    if (!entry) {
        KZ_INFO_PRINTF("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", procedure ? procedure : "",
                       path, "1");
        return -1;
    }
    reinterpret_cast<void (*)(const char*)>(entry)(argument ? argument : "");
    return 0;
}

void Extension_PreGraphicsInit(const char* list, const char* procedure, const char* argument)
{
    std::string all = list ? list : "";
    size_t start = 0;
    // Splits at each bar and skips empty pieces, so "a.so||b.so" tries two names. The comparison
    // includes the end position, which lets a trailing bar or an empty list finish through the
    // break.
    while (start <= all.size()) {
        size_t bar = all.find('|', start);
        std::string candidate = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!candidate.empty()) {
            char path[kPathMax];
            if (DLL_ResolveName(candidate.c_str(), path, sizeof path) && DynLib_FileExists(path)) {
                DLL_CallNamed(candidate.c_str(), procedure, argument);
                // The first file that exists ends the search, whatever DLL_CallNamed returned, so
                // the error below is reported only when no listed file was found.
                return;
            }
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    KZ_ERROR_PRINTF("Failed to initialized extension, tried files: %s.\n", all.c_str());
}

void DLL_Reset()
{
    // Definitions go before the modules they point into. Their strings and the record itself are
    // released by different means, matching how DLL_Define allocated them.
    for (DLL_RFunction* f : g_functions) {
        if (!f) continue;
        KZ_FREE(f->libraryPath);
        KZ_FREE(f->symbolName);
        delete f;
    }
    g_functions.clear();
    // Closes each table entry once, matching the single open that added it. The game folder, the
    // mode flags and the callback routines are left as set.
    for (OpenModule& m : g_modules) DynLib_Close(m.module);
    g_modules.clear();
    g_diagPath.clear();
    g_diagText.clear();
    g_diagRuns = 0;
}
