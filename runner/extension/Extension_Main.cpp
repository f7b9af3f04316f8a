// Extension packages: the EXTN loader, lookups by name, option decoding, init/final functions and
// the binding of extension ids to native definitions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/extension/DLL.h"
#include "runner/extension/Extension.h"
#include "runner/extension/ExtensionInterface.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/platform/Base64.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// Turns the EXTN chunk into a list of packages, binds their native functions and answers lookups
// by name or id. Extension_LoadChunk sets the order: Extension_Load builds the packages through
// CExtnReader, then Extension_LoadLibraries loads the libraries and fills two tables indexed by
// function id. Extension_CallFunction and the native branch of RunFileFunction go through these
// tables to DLL_Call. Extension_Initialize and Extension_Finalize walk the files and run the
// function each one names. Packages, tables and script hooks are shared state; Extension_Free
// clears all but the hooks.
CExtensionPackage** g_packages = nullptr;
int32_t g_packageCount = 0;
// Largest id the two tables below cover; both hold g_highestId + 1 entries, so an id must be
// checked against it before indexing.
int32_t g_highestId = 0;
// Per id: 0 when a native definition was bound, -1 when none was.
int32_t* g_bindingKind = nullptr;
int32_t* g_definitionIndex = nullptr;
// Runs script `index` (number + 100000) with an argument list of sixteen real zeros and no arguments.
bool PerformScript(int32_t index, CInstance* self, CInstance* other)
{
    RValue values[16];
    for (RValue& v : values) RValue_InitReal(&v, 0.0);
    ScriptArgumentList list{16, values};
    RValue result;
    return Script_PerformWithList(index, self, other, 0, &result, &list);
}

// Replaceable through Extension_SetScriptHooks, which puts these defaults back when given null.
ExtensionScriptFind g_scriptFind = Script_FindIndex;
ExtensionScriptPerform g_scriptPerform = PerformScript;

// Checked reads of the chunk. Entry offsets are absolute file positions and must lie inside the
// chunk body; text offsets may point anywhere in the image (0: no text).
class CExtnReader {
public:
    // Only a reference is kept, so the chunk must outlive the reader.
    explicit CExtnReader(const CChunk& c) : m_chunk(c) {}

    // Keeps the first error only, since that is the one closest to the cause. It returns false so
    // that callers can write "read || Fail(...)".
    bool Fail(uint32_t offset, const char* what)
    {
        if (m_error.empty()) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "EXTN: %s at offset %u is outside the chunk or malformed", what, offset);
            m_error = buf;
        }
        return false;
    }
    // Reads the u32 at absolute `pos` (+ `field`).
    bool U32(uint32_t pos, uint32_t field, uint32_t* out, const char* what)
    {
        // Added in 64 bits: position 0xFFFFFFFC plus field 8 would wrap to 4 in 32 bits and could
        // look valid.
        uint64_t p = uint64_t(pos) + field;
        // All four bytes must lie in the body. With fileOffset 1000 and size 40, the last position
        // accepted is 1036.
        if (p < m_chunk.fileOffset || p + 4 > uint64_t(m_chunk.fileOffset) + m_chunk.size) return Fail(uint32_t(p), what);
        return m_chunk.U32(uint32_t(p - m_chunk.fileOffset), out) || Fail(uint32_t(p), what);
    }
    bool Text(uint32_t pos, uint32_t field, const char** out, const char* what)
    {
        uint32_t offset;
        if (!U32(pos, field, &offset, what)) return false;
        return DataImage_NameChecked(offset, out) || Fail(offset, what);
    }
    // A counted list at absolute `pos`: the count must fit in the chunk as `count` offsets. Every
    // slot of every list read becomes an object, and each slot of a chunk whose entries are not
    // shared is a 4-byte word of its own, so all lists together hold at most size / 4 slots; lists
    // that point at the same entries again could otherwise make a few kilobytes describe billions
    // of objects.
    bool List(uint32_t pos, uint32_t* count, const char* what)
    {
        if (!U32(pos, 0, count, what)) return false;
        // Also 64-bit, because a count of 0x40000000 times 4 would wrap to 0 and pass the end
        // test.
        uint64_t end = uint64_t(pos) + 4 + uint64_t(*count) * 4;
        if (end > uint64_t(m_chunk.fileOffset) + m_chunk.size) return Fail(pos, what);
        // The sum runs over the reader's whole life and is never reset. A chunk of 400 bytes
        // allows 100 slots in all lists together. The test also keeps each count small enough for
        // the casts to int32_t.
        m_slots += *count;
        if (m_slots > m_chunk.size / 4) return Fail(pos, "list sharing entries (more slots than the chunk holds)");
        return true;
    }
    const std::string& Error() const { return m_error; }

private:
    const CChunk& m_chunk;
    std::string m_error;
    uint64_t m_slots = 0;  // list slots read so far
};

// Reads the fixed fields first and changes fn only once they are all good. A bad argument type can
// still leave fn half filled; the caller then drops the whole load.
bool ReadFunction(CExtnReader& r, uint32_t at, CExtensionFunction* fn)
{
    const char *name, *external;
    uint32_t id, kind, ret, argc;
    if (!r.Text(at, 0, &name, "function name") || !r.U32(at, 4, &id, "function id") || !r.U32(at, 8, &kind, "function kind") ||
        !r.U32(at, 12, &ret, "function return type") || !r.Text(at, 16, &external, "function external name") ||
        !r.U32(at, 20, &argc, "function argument count"))
        return false;
    fn->SetName(name);
    fn->id = int32_t(id);
    fn->kind = int32_t(kind);
    fn->returnType = int32_t(ret);
    fn->SetExternalName(external);
    fn->argc = int32_t(argc);
    // argc keeps the stored number, but at most 16 types are read. With argc 20 the types of
    // arguments 16 to 19 are ignored.
    uint32_t stored = argc < 16 ? argc : 16;
    for (uint32_t a = 0; a < stored; ++a) {
        uint32_t t;
        // Types follow the six fixed words, so the third one (a = 2) is at byte 32 of the entry.
        if (!r.U32(at, 24 + 4 * a, &t, "function argument type")) return false;
        fn->argTypes[a] = int32_t(t);
    }
    return true;
}

bool ReadFile(CExtnReader& r, uint32_t at, CExtensionFile* file)
{
    const char *name, *final, *init;
    uint32_t kind, count;
    // The finalisation name comes before the initialisation name in the entry. The function list
    // starts at byte 16 with its count, which puts the first function offset at byte 20.
    if (!r.Text(at, 0, &name, "file name") || !r.Text(at, 4, &final, "file finalisation function") ||
        !r.Text(at, 8, &init, "file initialisation function") || !r.U32(at, 12, &kind, "file kind") ||
        !r.List(at + 16, &count, "file function list"))
        return false;
    file->SetFileName(name);
    file->SetFinalFunction(final);
    file->SetInitFunction(init);
    file->kind = int32_t(kind);
    // Creates one function object per slot before any is read, so a zero entry below leaves a
    // default function and not a null pointer.
    file->ResizeFunctions(int32_t(count));
    for (uint32_t f = 0; f < count; ++f) {
        uint32_t entry;
        if (!r.U32(at, 20 + 4 * f, &entry, "function entry")) return false;
        if (entry && !ReadFunction(r, entry, file->functions[f])) return false;
    }
    return true;
}

// Fills a package from its entry. On failure the package stays partly filled but valid to delete,
// because each resize has already created the objects it counts.
bool ReadPackage(CExtnReader& r, uint32_t at, CExtensionPackage* p)
{
    const char *owner, *name, *version, *extra;
    uint32_t files, options;
    if (!r.Text(at, 0, &owner, "package owner") || !r.Text(at, 4, &name, "package name") ||
        !r.Text(at, 8, &version, "package version") || !r.Text(at, 12, &extra, "package extra text") ||
        !r.U32(at, 16, &files, "package file list") || !r.U32(at, 20, &options, "package option list"))
        return false;
    p->SetOwner(owner);
    p->SetName(name);
    p->SetVersion(version);
    p->SetExtra(extra);
    // Offset 0 means that the package has no file list; the option list below follows the same
    // rule.
    if (files) {
        uint32_t count;
        if (!r.List(files, &count, "file list")) return false;
        p->ResizeFiles(int32_t(count));
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t entry;
            if (!r.U32(files, 4 + 4 * i, &entry, "file entry")) return false;
            if (entry && !ReadFile(r, entry, p->files[i])) return false;
        }
    }
    if (options) {
        uint32_t count;
        if (!r.List(options, &count, "option list")) return false;
        p->ResizeOptions(int32_t(count));
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t entry;
            if (!r.U32(options, 4 + 4 * i, &entry, "option entry")) return false;
            // The slot keeps its fresh option without a name. It still counts in optionCount, but
            // lookups by name pass over it.
            if (!entry) continue;
            const char *oname, *value;
            uint32_t kind;
            if (!r.Text(entry, 0, &oname, "option name") || !r.Text(entry, 4, &value, "option value") ||
                !r.U32(entry, 8, &kind, "option kind"))
                return false;
            p->options[i]->SetName(oname);
            p->options[i]->SetValue(value);
            p->options[i]->kind = int32_t(kind);
        }
    }
    return true;
}

void FreePackages(CExtensionPackage** list, int32_t count)
{
    // Slots may be null here, from zero entries or from a load that stopped early; delete ignores
    // them.
    for (int32_t i = 0; i < count; ++i) delete list[i];
    if (list) KZ_FREE(list);
}

// The instance an init (or final) function runs with as self and other, at (0, 0) with id 0 and
// no object: an init function's stays alive (the library or script may keep it), a final
// function's is destroyed after the call.
CInstance* MakeHost()
{
    CInstance* host = new CInstance(0, 0, 0, -1, false);
    // Rooted so that a collection during the call cannot take the host away.
    GC_AddPermanentRoot(host);
    return host;
}

void DropHost(CInstance* host)
{
    GC_RemovePermanentRoot(host);
    // The root is removed first. In any phase other than 0 the host is just left unrooted and not
    // freed here.
    if (g_GC.phase == 0) GC_FreeObject(host, false);
}

// Runs the init (or final) function `name` of a file of package `p`. False when it was not found
// or a script it named failed (the error was reported).
bool RunFileFunction(CExtensionPackage* p, const char* name, bool init)
{
    CInstance* host = MakeHost();
    // Drops a finalisation host on every way out, including the early returns for a failed script
    // or a missing function.
    struct Temporary {
        CInstance* host;
        bool init;
        ~Temporary()
        {
            if (!init) DropHost(host);
        }
    } temporary{host, init};
    // A script called "vxl_Script_" plus the name takes precedence; the package's own functions
    // are searched only when no such script exists.
    if (g_scriptFind) {
        std::string scriptName = std::string("vxl_Script_") + name;
        int32_t n = g_scriptFind(scriptName.c_str());
        if (n >= 0) {
            // The perform hook expects the offset index, not the script number: script 12 is
            // passed as 100012.
            if (g_scriptPerform && !g_scriptPerform(n + kFunctionIndexScript, host, host)) {
                VM_ErrorText("Error running extension script");
                return false;
            }
            return true;
        }
    }
    // Searches the whole package, so the function may belong to another file than the one that
    // names it.
    CExtensionFunction* fn = p->FindFunction(name);
    if (!fn) {
        char buf[1024];
        std::snprintf(buf, sizeof buf, init ? "Could not locate initialization function %s" : "Could not locate finalization function %s",
                      name);
        VM_ErrorText(buf);
        return false;
    }
    // A function that was found but has no binding is not an error: nothing is called and the
    // result is still true.
    if (fn->id >= 0 && fn->id <= g_highestId && g_bindingKind && g_bindingKind[fn->id] == 0) {
        RValue result;
        RValue args[16];
        DLL_Call(host, host, g_definitionIndex[fn->id], 0, args, &result);
    }
    return true;
}

// Walks packages and files in load order and stops at the first failure, so the functions after it
// do not run.
bool RunAll(bool init)
{
    for (int32_t i = 0; i < g_packageCount; ++i) {
        CExtensionPackage* p = g_packages[i];
        for (int32_t f = 0; p && f < p->fileCount; ++f) {
            CExtensionFile* file = p->files[f];
            const char* name = file ? (init ? file->initFunction : file->finalFunction) : nullptr;
            if (!name || !*name) continue;
            if (!RunFileFunction(p, name, init)) return false;
        }
    }
    return true;
}

} // namespace

int32_t Extension_GetPackageCount() { return g_packageCount; }

// The range check the Extension_Get functions rely on: a -1 from Extension_Find comes out as null.
// A valid index can give null too, when its entry was zero.
CExtensionPackage* Extension_GetPackage(int32_t index)
{
    return index >= 0 && index < g_packageCount ? g_packages[index] : nullptr;
}

// Leaves the state as it was before any load, so calling it twice or with nothing loaded does no
// harm.
void Extension_Free()
{
    FreePackages(g_packages, g_packageCount);
    g_packages = nullptr;
    g_packageCount = 0;
    if (g_bindingKind) KZ_FREE(g_bindingKind);
    if (g_definitionIndex) KZ_FREE(g_definitionIndex);
    g_bindingKind = g_definitionIndex = nullptr;
    g_highestId = 0;
}

bool Extension_Load(const CChunk& chunk)
{
    // The old packages and tables go before anything is read, so a failed load leaves no packages
    // at all.
    Extension_Free();
    CExtnReader r(chunk);
    uint32_t count;
    if (!r.List(chunk.fileOffset, &count, "package list")) {
        KZ_ERROR_PRINTF("%s\n", r.Error().c_str());
        return false;
    }
    // Must be zero-filled: slots with a zero entry stay null, and FreePackages may run over slots
    // not reached yet.
    CExtensionPackage** list = count ? static_cast<CExtensionPackage**>(KZ_CALLOC(sizeof(CExtensionPackage*) * count)) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry;
        bool ok = r.U32(chunk.fileOffset, 4 + 4 * i, &entry, "package entry");
        if (ok && entry) {
            // Stored in the list before it is read, so that FreePackages also deletes a package
            // whose reading fails.
            list[i] = new CExtensionPackage;
            ok = ReadPackage(r, entry, list[i]);
        }
        if (!ok) {
            KZ_ERROR_PRINTF("%s\n", r.Error().c_str());
            FreePackages(list, int32_t(count));
            return false;
        }
    }
    // Published only when every entry was read, so lookups never see a partial list.
    g_packages = list;
    g_packageCount = int32_t(count);
    return true;
}

bool Extension_LoadChunk(const CChunk& chunk)
{
    // The resolver and the library loader both work on the loaded packages, so neither is set
    // going after a failed load.
    if (!Extension_Load(chunk)) return false;
    // Name lookup order: scripts, then extension functions, then built-ins.
    Code_Function_SetResolvers(Script_FindIndex, Extension_FindFunctionId);
    Extension_LoadLibraries();
    return true;
}

int32_t Extension_Find(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < g_packageCount; ++i)
        if (g_packages[i] && g_packages[i]->name && std::strcmp(g_packages[i]->name, name) == 0) return i;
    return -1;
}

// Gives the id stored in the data, not a position. When several packages have the name, the first
// one wins.
int32_t Extension_FindFunctionId(const char* name)
{
    for (int32_t i = 0; i < g_packageCount; ++i)
        if (g_packages[i])
            if (CExtensionFunction* fn = g_packages[i]->FindFunction(name)) return fn->id;
    return -1;
}

void Extension_DecodeOption(const CExtensionOption* option, RValue* out)
{
    // An option without a stored value (its entry left it empty) has no value of any kind.
    if (!option || !option->value) return RValue_SetUndefined(out);
    const char* stored = option->value;
    int len = int(std::strlen(stored));
    // Base64 turns 4 characters into 3 bytes, and the extra 4 leave room for rounding and the
    // terminator: 8 characters give a size of 10, of which 9 are offered to the decoder.
    int size = (len * 3) / 4 + 4;
    char* buffer = static_cast<char*>(KZ_CALLOC(uint64_t(size)));
    int n = Base64_Decode(stored, buffer, size - 1);
    // A negative count becomes an empty text, which then reads as false, 0 or "" depending on the
    // kind.
    buffer[n < 0 ? 0 : n] = '\0';
    switch (option->kind) {
    // Only the exact text "True" gives true; "true" and "1" give false.
    case 0: RValue_SetBool(out, std::strcmp(buffer, "True") == 0); break;
    // Text that does not start with a number gives 0.
    case 1: RValue_SetReal(out, std::strtod(buffer, nullptr)); break;
    case 2: RValue_SetString(out, buffer); break;
    default: RValue_SetUndefined(out); break;
    }
    KZ_FREE(buffer);
}

void Extension_GetVersion(int32_t index, RValue* out)
{
    CExtensionPackage* p = Extension_GetPackage(index);
    if (!p) return RValue_SetUndefined(out);
    RValue_SetString(out, p->version);
}

void Extension_GetOptionCount(int32_t index, RValue* out)
{
    CExtensionPackage* p = Extension_GetPackage(index);
    if (!p) return RValue_SetUndefined(out);
    RValue_SetReal(out, p->optionCount);
}

void Extension_GetOptionNames(int32_t index, RValue* out)
{
    CExtensionPackage* p = Extension_GetPackage(index);
    if (!p) return RValue_SetUndefined(out);
    RValue arr;
    Array_MakeValue(&arr, nullptr);
    // Element i always belongs to option i; a nameless option gives an empty text, so the
    // positions and the length still match the option count.
    for (int32_t i = p->optionCount - 1; i >= 0; --i) {
        RValue t;
        RValue_InitString(&t, p->options[i] && p->options[i]->name ? p->options[i]->name : "");
        Array_SetElement(&arr, &t, nullptr, i);
    }
    *out = std::move(arr);
}

void Extension_GetOptionValue(int32_t index, const char* optionName, RValue* out)
{
    CExtensionPackage* p = Extension_GetPackage(index);
    CExtensionOption* o = p ? p->FindOption(optionName) : nullptr;
    if (!o) return RValue_SetUndefined(out);
    Extension_DecodeOption(o, out);
}

void Extension_GetOptions(int32_t index, RValue* out)
{
    CExtensionPackage* p = Extension_GetPackage(index);
    if (!p) return RValue_SetUndefined(out);
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    for (int32_t i = 0; i < p->optionCount; ++i) {
        CExtensionOption* o = p->options[i];
        // Nameless options have no key, so the struct can have fewer members than
        // Extension_GetOptionCount reports.
        if (!o || !o->name) continue;
        RValue v;
        Extension_DecodeOption(p->FindOption(o->name), &v);  // same name: the first option's value
        s->AddValue(o->name, &v, 7);
    }
    // The struct is complete before out is touched; the old value is released first because the
    // init call follows.
    RValue_Free(out);
    RValue_InitObject(out, s);
}

void Extension_SetScriptHooks(ExtensionScriptFind find, ExtensionScriptPerform perform)
{
    g_scriptFind = find ? find : Script_FindIndex;
    g_scriptPerform = perform ? perform : PerformScript;
}

bool Extension_Initialize() { return RunAll(true); }
bool Extension_Finalize() { return RunAll(false); }

int32_t Extension_GetHighestId() { return g_highestId; }

// -1 covers an id outside the tables, an id without a binding and tables not built yet.
int32_t Extension_GetBindingKind(int32_t id)
{
    return g_bindingKind && id >= 0 && id <= g_highestId ? g_bindingKind[id] : -1;
}

int32_t Extension_GetDefinitionIndex(int32_t id)
{
    return g_definitionIndex && id >= 0 && id <= g_highestId ? g_definitionIndex[id] : -1;
}

// Ids come from the data file, so the tables are sized by the largest one; an id beyond a sane
// bound is refused rather than allocating gigabytes (its functions then have no binding).
void Extension_LoadLibraries()
{
    constexpr int32_t kMaxId = 1 << 20;
    g_highestId = 0;
    // First pass: finds the table size. It skips the same engine packages as the second pass, and
    // ids above kMaxId do not raise the maximum.
    for (int32_t i = 0; i < g_packageCount; ++i) {
        CExtensionPackage* p = g_packages[i];
        if (!p || p->IsEnginePackage()) continue;
        for (int32_t f = 0; f < p->fileCount; ++f)
            for (int32_t k = 0; p->files[f] && k < p->files[f]->functionCount; ++k) {
                int32_t id = p->files[f]->functions[k]->id;
                if (id > g_highestId && id <= kMaxId) g_highestId = id;
            }
    }
    if (g_bindingKind) KZ_FREE(g_bindingKind);
    if (g_definitionIndex) KZ_FREE(g_definitionIndex);
    // One more than the highest id, because ids index directly from 0: ids 3 and 7 need 8 entries.
    // Without any functions one entry remains.
    g_bindingKind = static_cast<int32_t*>(KZ_ALLOC(sizeof(int32_t) * (uint64_t(g_highestId) + 1)));
    g_definitionIndex = static_cast<int32_t*>(KZ_ALLOC(sizeof(int32_t) * (uint64_t(g_highestId) + 1)));
    // Ids that no function claims, and those of files skipped below, keep this -1.
    for (int32_t i = 0; i <= g_highestId; ++i) g_bindingKind[i] = g_definitionIndex[i] = -1;

    for (int32_t i = 0; i < g_packageCount; ++i) {
        CExtensionPackage* p = g_packages[i];
        if (!p || p->IsEnginePackage()) continue;
        for (int32_t f = 0; f < p->fileCount; ++f) {
            CExtensionFile* file = p->files[f];
            if (!file || !file->fileName) continue;
            const char* dot = std::strrchr(file->fileName, '.');
            // Only the three characters after the last dot are compared. Files with such an
            // ending, or with no dot at all, get no library and their functions stay unbound.
            if (!dot || std::strncmp(dot + 1, "vxl", 3) == 0) continue;
            char path[1024];
            void* module = DLL_LoadLibrary(file->fileName, path, sizeof path);
            for (int32_t k = 0; k < file->functionCount; ++k) {
                CExtensionFunction* fn = file->functions[k];
                fn->package = p;
                int32_t flags[17] = {};
                // Type 1 becomes flag 1 and any other type 0; the 17th entry stays 0.
                for (int32_t l = 0; l < 16; ++l) flags[l] = fn->GetArgType(l) == 1;
                int32_t index = DLL_Define(module, path, fn->externalName ? fn->externalName : "", fn->kind, fn->argc, flags,
                                           fn->returnType == 1);
                // The definition exists by now, but an id outside the tables cannot be recorded
                // and so cannot be called by id.
                if (fn->id < 0 || fn->id > g_highestId) continue;
                // When two functions share an id, the later one replaces the earlier one.
                g_definitionIndex[fn->id] = index;
                g_bindingKind[fn->id] = 0;
            }
            if (!module) continue;
            // The entry point is looked up only in a library that loaded, after the file's own
            // functions are bound. A negative index means there is none to call.
            int32_t entry = DLL_Define(module, path, "KZExtensionInitialise", 0, 0, {}, false);
            if (entry >= 0) ExtensionInterface_CallEntryPoint(DLL_GetFunction(entry)->entry);
        }
    }
}

bool Extension_CallFunction(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args, RValue* result)
{
    // Accepts both forms of id: the plain one from the data and the one raised by
    // kFunctionIndexExtension.
    if (id >= kFunctionIndexExtension) id -= kFunctionIndexExtension;
    if (id < 0 || id > g_highestId || !g_bindingKind) return false;
    // False tells the caller that nothing was called and result is untouched; true means only that
    // the call was handed to DLL_Call.
    if (g_bindingKind[id] != 0) return false;
    DLL_Call(self, other, g_definitionIndex[id], argc, args, result);
    return true;
}
