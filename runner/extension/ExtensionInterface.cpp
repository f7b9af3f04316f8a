// The runner interface table. Each slot adapts one runner service to the plain C signature the
// public header declares; the adapters exist because the header cannot name runner types.
#include "runner/extension/ExtensionInterface.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/dialog/Dialog.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/Code_Function.h"
#include "runner/datafile/DataFile.h"
#include "runner/ds/DS.h"
#include "runner/extension/Extension.h"
#include "runner/file/Directory.h"
#include "runner/file/FileResolve.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueText.h"
#include "runner/platform/Base64.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Mutex.h"
#include "runner/platform/Timing.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/run/HttpRequest.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/datafile/DataFile.h"
#include "runner/script/Script.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueText.h"

namespace {

// Scope guard for the buffer module's frame mutex: locked on construction, unlocked when the
// enclosing block ends, so every early return in BufferGetContent and BufferWriteContent releases
// it. It must be a named local; an unnamed temporary would unlock again at the end of its own
// statement.
struct FrameLock {
    FrameLock() { Buffer_FrameMutex().Lock(); }
    ~FrameLock() { Buffer_FrameMutex().Unlock(); }
};

// Adds a whitelist entry unless the list already covers the path; true when it is covered after.
bool AddToList(FileWhitelist list, const char* path, bool isFolder)
{
    // A null path is refused before either lookup sees it, and this is the only way the function
    // answers false.
    if (!path) return false;
    const bool covered = isFolder ? File_WhitelistHasFolder(list, path) : File_WhitelistMatch(list, path);
    if (!covered) File_WhitelistAdd(list, path, isFolder);
    return true;
}

int32_t g_liveConnection = 0;  // slot 54: kept at 0, never read

// Slots 33 to 35: the HTTP requests with the runner's connect timeout. A library's process routine
// receives the request record as an opaque pointer.
void ExtHttpGet(const char* url, void* process, void* cleanup, void* user)
{
    // The library hands its routines over as bare pointers and the casts check nothing, so they
    // must really have the AsyncProcessCallback and AsyncCleanupCallback signatures. The timeout
    // is read at each call, so a changed setting applies from the next request on.
    HTTP_Get(url, reinterpret_cast<AsyncProcessCallback>(process), reinterpret_cast<AsyncCleanupCallback>(cleanup),
             user, HTTP_GetConnectTimeout());
}
void ExtHttpPost(const char* url, const char* body, void* process, void* cleanup, void* user)
{
    HTTP_Post(url, body, reinterpret_cast<AsyncProcessCallback>(process),
              reinterpret_cast<AsyncCleanupCallback>(cleanup), user, HTTP_GetConnectTimeout());
}
void ExtHttpRequest(const char* url, const char* method, const char* headers, const void* body, void* process,
                    void* cleanup, void* user, int bodyLength)
{
    // The body length travels with the pointer here, whereas ExtHttpPost passes text without a
    // length.
    HTTP_Request(url, method, headers, body, reinterpret_cast<AsyncProcessCallback>(process),
                 reinterpret_cast<AsyncCleanupCallback>(cleanup), user, HTTP_GetConnectTimeout(), bodyLength, false);
}
// Slots 45 and 46.
void ExtPostMap(int32_t map, int32_t subtype) { Async_PostMapEvent(map, subtype); }
void ExtPostMapWithBuffer(int32_t map, int32_t buffer, int32_t subtype)
{
    Async_PostMapEventWithBuffer(map, buffer, subtype);
}

// Views a value from the C interface as the runner's own type. Nothing is copied, so a service
// that writes through the result changes the library's value directly. The const overload keeps
// slots that promise not to modify a value from reaching a mutating service by accident.
RValue* V(struct RValue* v) { return reinterpret_cast<RValue*>(v); }
const RValue* V(const struct RValue* v) { return reinterpret_cast<const RValue*>(v); }

// Formats into a fixed stack buffer: vsnprintf keeps at most 1023 characters plus the terminator
// and cuts the rest. ReleaseOutput is the variant that takes text of any length.
void DebugOutput(const char* format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // The finished text goes through "%s", so percent signs that came in with the arguments are
    // not read as format directives a second time.
    KZ_ERROR_PRINTF("%s", buf);
}

// Prints text of any length in two passes: the first vsnprintf only measures, the second writes
// into a block of exactly that size. For "hp=%d" with 42 the first pass gives 5 and the block is 6
// bytes.
void ReleaseOutput(const char* format, ...)
{
    va_list ap, ap2;
    va_start(ap, format);
    // The measuring pass uses up ap, and reading a used list again is undefined, so the copy has
    // to be taken before the first vsnprintf.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    // A negative count is a formatting error; nothing is printed then, but ap2 is still closed
    // below.
    if (n >= 0) {
        // Widening before the + 1 keeps the sum from overflowing int at the largest possible
        // count.
        char* block = static_cast<char*>(KZ_ALLOC(uint64_t(n) + 1));
        std::vsnprintf(block, size_t(n) + 1, format, ap2);
        KZ_INFO_PRINTF("%s", block);
        KZ_FREE(block);
    }
    va_end(ap2);
}

// Builds the whole message before raising, with the same limit of 1023 characters as DebugOutput.
// The argument list is closed before VM_ErrorText, so it is ended even if that call does not come
// back here.
void RaiseError(const char* format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    VM_ErrorText(buf);
}

// A struct slot: the value must hold an object.
KZObjectBase* StructOf(struct RValue* s)
{
    // Null for a null pointer and for any value that is not an object. The StructAdd slots test
    // for it, so adding a member to a number, say, changes nothing and reports nothing.
    return s && RValue_Kind(V(s)) == VALUE_OBJECT ? V(s)->obj : nullptr;
}

// An extension option's value as the package's settings hold it.
void ExtensionOption_GetValue(struct RValue* out, const char* package, const char* option)
{
    // An unknown package needs no check of its own: the option query writes undefined for a bad
    // index just as for a missing option.
    Extension_GetOptionValue(Extension_Find(package), option, V(out));
}

// The real payload of a number or bool option; 0 for any other option and for an unknown one.
double ExtensionOption_GetReal(const char* package, const char* option)
{
    // The kind of the decoded value decides, not how its text looks: a real option stored as 2.5
    // gives 2.5, while a text option holding "12" decodes to a string and gives 0.0. A caller
    // cannot tell a missing option from a stored zero.
    RValue v;
    Extension_GetOptionValue(Extension_Find(package), option, &v);
    return (RValue_Kind(&v) == VALUE_REAL || RValue_Kind(&v) == VALUE_BOOL) ? RValue_AsReal(&v) : 0.0;
}

const char* ExtensionOption_GetString(const char* package, const char* option)
{
    // The local value stands in for an argument list of length one, hence index 0 in the getter
    // below. The text must be duplicated because the value itself is gone once the function
    // returns.
    RValue v;
    Extension_GetOptionValue(Extension_Find(package), option, &v);
    // The text as the argument getters print the value; it lives in a block from the runner's
    // allocator that the caller may keep.
    const char* text = String_Dup(KZGS(&v, 0));
    return text;
}

} // namespace

// Fills a caller-owned table, which must not be null. The lambdas capture nothing, because only
// then do they convert to plain C function pointers; any state a slot needs has to come from its
// parameters or from globals.
void ExtensionInterface_Fill(KZRunnerInterface* t)
{
    // Has to come first: it makes a slot that is not assigned below read as null instead of
    // leftover stack contents.
    std::memset(t, 0, sizeof *t);
    t->DebugConsoleOutput = DebugOutput;
    t->ReleaseConsoleOutput = ReleaseOutput;
    t->ShowMessage = [](const char* text) {
        const char* caption = Game_GetHeader().displayName;
        Dialog_ShowMessage(caption ? caption : "", text ? text : "");
    };
    t->RaiseError = RaiseError;
    // Negative sizes become 0 before widening; otherwise -1 would turn into a request for
    // 18446744073709551615 bytes. The Realloc slot clamps the same way.
    t->Alloc = [](int size) -> void* { return KZ_ALLOC(uint64_t(size < 0 ? 0 : size)); };
    t->Realloc = [](void* p, int size) -> void* { return KZ_REALLOC(p, uint64_t(size < 0 ? 0 : size)); };
    // Releases blocks from the runner's allocator, such as those from Alloc, Realloc, StrDup,
    // BufferGetContent and ExtOptionGetString. Mutexes and pointers that are only borrowed must
    // not come here.
    t->Free = [](const void* p) { if (p) KZ_FREE(const_cast<void*>(p)); };
    t->StrDup = [](const char* s) -> const char* { return String_Dup(s); };
    t->ArgBool = [](struct RValue* a, int i) { return KZGB(V(a), i); };
    t->ArgFloat = [](struct RValue* a, int i) { return KZGF(V(a), i); };
    t->ArgReal = [](struct RValue* a, int i) { return KZGR(V(a), i); };
    t->ArgInt32 = [](struct RValue* a, int i) { return KZGI32(V(a), i); };
    t->ArgUint32 = [](struct RValue* a, int i) { return KZGU32(V(a), i); };
    t->ArgInt64 = [](struct RValue* a, int i) { return KZGI64(V(a), i); };
    t->ArgPtr = [](struct RValue* a, int i) { return KZGPointer(V(a), i); };
    t->ArgPtrOrInt = [](struct RValue* a, int i) { return intptr_t(KZGPointerOrNumber(V(a), i)); };
    t->ArgString = [](struct RValue* a, int i) { return KZGS(V(a), i); };
    t->ValueToBool = [](const struct RValue* v) { return RValue_ToBool(V(v)); };
    t->ValueAsReal = [](const struct RValue* v) { return RValue_AsReal(V(v)); };
    t->ValueToPointer = [](const struct RValue* v) { return reinterpret_cast<void*>(RValue_ToPointer(V(v))); };
    t->ValueToInt64 = [](const struct RValue* v) { return RValue_ToInt64(V(v)); };
    t->ValueToInt32 = [](const struct RValue* v) { return RValue_ToInt32(V(v)); };
    t->ValueHash32 = [](const struct RValue* v) { return RValue_Hash32(V(v)); };
    t->ArraySetElement = [](struct RValue* a, struct RValue* v, struct KZExtInstance* self, int i) {
        Array_SetElement(V(a), V(v), reinterpret_cast<KZObjectBase*>(self), i);
    };
    t->ArrayGetElement = [](struct RValue* out, struct RValue* a, struct KZExtInstance* self, int i, bool byRef, bool grow) {
        return Array_GetElement(V(out), V(a), reinterpret_cast<KZObjectBase*>(self), i, byRef, grow);
    };
    t->ValueAssign = [](struct RValue* d, const struct RValue* s) { RValue_Assign(V(d), V(s)); };
    t->ValueKind = [](const struct RValue* v) { return int(RValue_Kind(V(v))); };
    // After the release the kind is set to undefined, so the library's variable no longer claims
    // to hold the old payload and can be reused. The result is 0 in all cases.
    t->ValueRelease = [](struct RValue* v) {
        RValue_Free(V(v));
        V(v)->kind = VALUE_UNDEFINED;
        return 0;
    };
    t->ValueSetString = [](struct RValue* v, const char* s) { RValue_SetString(V(v), s); };
    // The array is built in a local and moved into the target only once it is complete.
    t->ValueSetRealArray = [](struct RValue* v, int count, const double* reals) {
        RValue arr;
        Array_MakeValue(&arr, nullptr);
        // Counting down makes the first store the highest index, so the array reaches its full
        // length at once: for a count of 3 the order is 2, 1, 0. With a count of 0 or less the
        // loop is skipped and the reals are not read.
        for (int i = count - 1; i >= 0; --i) {
            RValue e;
            RValue_InitReal(&e, reals[i]);
            Array_SetElement(&arr, &e, nullptr, i);
        }
        *V(v) = std::move(arr);
    };
    t->Script_Find_Id = [](const char* name) { return int(Script_FindByName(name)); };
    t->Script_Perform = [](int index, struct KZExtInstance* self, struct KZExtInstance* other, int argc, struct RValue* result,
                           struct RValue* args) {
        return Script_Perform(index, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(other), argc, V(result), V(args));
    };
    t->Code_Function_Find = [](const char* name, int* out) {
        // Starts at -1 so that a lookup that finds nothing and leaves the index alone reports -1.
        // The out pointer is optional; the returned flag alone tells whether the name exists.
        int32_t index = -1;
        bool found = Code_Function_Find(name, &index);
        if (out) *out = index;
        return found;
    };
    t->Timing_Time = []() -> int64_t { return Timing_GetMicroseconds(); };
    t->Timing_Sleep = [](int64_t us) { Timing_Sleep(us, false); };
    // Made with new, so it has to go back through MutexDestroy; the Free slot belongs to a
    // different allocator. Lock and unlock ignore a null handle, and deleting null does nothing.
    t->MutexCreate = [](const char* name) -> void* { return new Mutex(name ? name : "extension"); };
    t->MutexDestroy = [](void* m) { delete static_cast<Mutex*>(m); };
    t->MutexLock = [](void* m) { if (m) static_cast<Mutex*>(m)->Lock(); };
    t->MutexUnlock = [](void* m) { if (m) static_cast<Mutex*>(m)->Unlock(); };
    // This and the next slot hand out addresses, not values. Here the address is that of a static,
    // so it outlives the table and is the same in every table filled.
    t->pLiveConnection = &g_liveConnection;
    t->pHTTP_ID = Async_RequestIdAddress();
    // These five slots are untyped pointers, so the compiler cannot compare the Ext functions with
    // what a library casts them to. Changing a parameter list above breaks callers without any
    // build error.
    t->HTTP_Get = reinterpret_cast<void*>(&ExtHttpGet);
    t->HTTP_Post = reinterpret_cast<void*>(&ExtHttpPost);
    t->HTTP_Request = reinterpret_cast<void*>(&ExtHttpRequest);
    t->AsyncPostMap = reinterpret_cast<void*>(&ExtPostMap);
    t->AsyncPostMapWithBuffer = reinterpret_cast<void*>(&ExtPostMapWithBuffer);
    t->Base64Encode = [](const void* src, size_t len, void* out, size_t outSize) {
        // Asks for room for one group of four more than the encoded text, which covers the
        // terminator. For 10 bytes there are 4 groups, so 20 is accepted and 19 refused. The test
        // for less than 4 must stay first: 0 - 1 would wrap around in size_t and let a tiny buffer
        // pass.
        if (outSize < 4 || outSize / 4 - 1 < (len + 2) / 3) return false;
        return Base64_Encode(src, int(len), static_cast<char*>(out), int(outSize));
    };
    t->ValueKindName = [](const struct RValue* v) { return RValue_KindName(V(v)); };
    t->StructCreate = [](struct RValue* v) {
        KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        // Drops what the target held before the new object is stored, so the target must already
        // be a valid value; uninitialised memory would be released as if it were one.
        RValue_Free(V(v));
        RValue_InitObject(V(v), s);
    };
    t->StructAddBool = [](struct RValue* s, const char* n, bool b) { if (auto* o = StructOf(s)) o->AddBool(n, b, 7); };
    t->StructAddDouble = [](struct RValue* s, const char* n, double d) { if (auto* o = StructOf(s)) o->AddReal(n, d, 7); };
    t->StructAddInt = [](struct RValue* s, const char* n, int i) { if (auto* o = StructOf(s)) o->AddInt(n, i, 7); };
    t->StructAddValue = [](struct RValue* s, const char* n, struct RValue* v) { if (auto* o = StructOf(s)) o->AddValue(n, V(v), 7); };
    t->StructAddString = [](struct RValue* s, const char* n, const char* v) { if (auto* o = StructOf(s)) o->AddString(n, v, 7); };
    // Copies the pointer stored three lines up, so it must stay after that assignment; placed
    // earlier it would copy the null left by the memset.
    t->StructAddInt32 = t->StructAddInt;
    t->StructAddInt64 = [](struct RValue* s, const char* n, int64_t i) { if (auto* o = StructOf(s)) o->AddInt64(n, i, 7); };
    t->StructGetMember = [](struct RValue* s, const char* n) -> struct RValue* {
        KZObjectBase* o = StructOf(s);
        return o ? reinterpret_cast<struct RValue*>(KZObjectBase_FindVarByName(o, n)) : nullptr;
    };
    // On entry *count is the capacity of names, on return the number written; the result is the
    // total number of members. With 5 members and a capacity of 3, three names are written, *count
    // becomes 3 and 5 is returned. A first call with a null names array therefore gives the size
    // to allocate.
    t->StructGetKeys = [](struct RValue* s, const char** names, int* count) -> int {
        KZObjectBase* o = StructOf(s);
        int capacity = count ? *count : 0;
        int written = 0, total = 0;
        if (o && o->varMap) {
            o->varMap->ForEach([&](SlotMap::Entry& e) {
                // Once the array is full the walk still goes on, because the total has to include
                // the names that did not fit.
                if (written < capacity && names) names[written++] = Variable_GetName(e.key);
                ++total;
            });
        }
        if (count) *count = written;
        return total;
    };
    t->ArgStruct = [](struct RValue* a, int i) -> struct RValue* {
        // The result points at the argument itself, not at a copy. Indexes start at 0 but the
        // message counts from 1, so a wrong value at index 0 is reported as argument 1.
        RValue* v = V(a) + i;
        if (RValue_Kind(v) == VALUE_OBJECT) return reinterpret_cast<struct RValue*>(v);
        VM_Error("%s argument %d incorrect type (%s) expecting a struct (object)", Code_CurrentFunctionName(), i + 1,
                 RValue_KindName(v));
        return nullptr;
    };
    t->ExtOptionGetValue = ExtensionOption_GetValue;
    t->ExtOptionGetString = ExtensionOption_GetString;
    t->ExtOptionGetReal = ExtensionOption_GetReal;
    t->RunningFromEditor = []() { return (Game_GetHeader().windowFlags & kHeaderFlagExtension) != 0; };
    // -1 marks a value that is not an array, which keeps it apart from an empty array with length
    // 0.
    t->ArrayLength = [](struct RValue* v) -> int {
        return RValue_Kind(V(v)) == VALUE_ARRAY && V(v)->arr ? int(Array_GetLength(V(v)->arr)) : -1;
    };
    // Buffers: the frame lock keeps the main loop out while a library's thread copies.
    t->BufferGetContent = [](int index, void** data, int* size) -> bool {
        // Both outputs are cleared before the lookup, so a missing buffer leaves null and 0 behind
        // along with the false result.
        if (data) *data = nullptr;
        if (size) *size = 0;
        FrameLock hold;
        IBuffer* b = Buffer_Get(index);
        if (!b) return false;
        const int32_t used = b->UsedSize();
        // An empty buffer allocates nothing and still answers true, with null data and size 0.
        if (used > 0 && data) {
            *data = KZ_ALLOC(uint64_t(used));
            // The caller gets its own copy, which stays valid after the lock is released and is
            // given back through the Free slot.
            if (*data) std::memcpy(*data, b->Data(), size_t(used));
        }
        // A caller that passes no data pointer learns the size alone. When data was asked for, the
        // size is set only if a block exists, so a null pointer is never paired with a size above
        // 0.
        if (size && (!data || *data)) *size = used;
        return true;
    };
    t->BufferWriteContent = [](int index, int offset, const void* source, int size, bool grow, bool wrap) -> int {
        // Taken before the lookup and held through the copy, so the buffer that was found stays
        // the one written to as far as other holders of the lock are concerned. A missing buffer
        // gives -1.
        FrameLock hold;
        IBuffer* b = Buffer_Get(index);
        if (!b) return -1;
        return Buffer_CopyFromMemory(b, source, size, 0, size, offset, grow, wrap, false);
    };
    t->CreateBuffer = [](int size, int type, int alignment) -> int { return Buffer_Create(size, type, alignment); };
    // The handle is the runner's buffer object behind an opaque type. BufferTell and BufferGet
    // cast it back unchecked, so they accept only handles from this slot, or null.
    t->BufferFromIndex = [](int index) { return reinterpret_cast<struct KZExtBuffer*>(Buffer_Get(index)); };
    t->BufferTell = [](struct KZExtBuffer* b) -> int32_t {
        return b ? reinterpret_cast<IBuffer*>(b)->Tell() : 0;
    };
    // Gives the buffer's own storage, unlike BufferGetContent, so the caller must not free it.
    t->BufferGet = [](struct KZExtBuffer* b) -> void* {
        return b ? static_cast<void*>(reinterpret_cast<IBuffer*>(b)->Data()) : nullptr;
    };
    // Files: the runner's resolvers and whitelists.
    t->BundleFileExists = [](const char* name) { return File_ExistsInBundle(name); };
    t->BundleFileName = [](char* out, int outSize, const char* name) {
        // The sign is tested before the cast, since a negative size would become a huge size_t.
        // The resolver reports success as 0, which is turned into true here; SaveFileName follows
        // the same pattern.
        return outSize > 0 && File_ResolveBundlePath(out, size_t(outSize), name) == 0;
    };
    t->SaveFileExists = [](const char* name) { return File_ExistsInSaveArea(name); };
    t->SaveFileName = [](char* out, int outSize, const char* name) {
        return outSize > 0 && File_ResolveSavePath(out, size_t(outSize), name) == 0;
    };
    // The bundle slots add to the read list and the save slots to the write list, so a path added
    // for one is not thereby added to the other.
    t->AddDirectoryToBundleWhitelist = [](const char* path) { return AddToList(eWhitelist_Read, path, true); };
    t->AddFileToBundleWhitelist = [](const char* path) { return AddToList(eWhitelist_Read, path, false); };
    t->AddDirectoryToSaveWhitelist = [](const char* path) { return AddToList(eWhitelist_Write, path, true); };
    t->AddFileToSaveWhitelist = [](const char* path) { return AddToList(eWhitelist_Write, path, false); };
    t->WhitelistIsDirectoryIn = [](const char* path) { return File_WhitelistHasFolder(eWhitelist_Read, path); };
    t->WhiteListIsFilenameIn = [](const char* path) { return File_WhitelistMatch(eWhitelist_Write, path); };
    t->WhiteListAddTo = [](const char* path, bool isFolder) -> const char* {
        // Goes straight to the list without the check for existing cover that AddToList makes,
        // because the caller wants the result of the add itself.
        return path ? File_WhitelistAdd(eWhitelist_Read, path, isFolder) : nullptr;
    };
    t->DirExists = [](const char* path) { return File_DirectoryExists(path); };
    t->FilePrePend = []() -> const char* {
        // Static so that the characters outlive the call. The next call assigns the string again,
        // so a library that needs the prefix for longer must copy it, and it must not free it.
        static std::string prefix;
        prefix = File_GetSaveFolder();
        return prefix.c_str();
    };
    // Sprite downloads: slots 36 and 37 are the process and clean-up routines of a request made
    // through slot 33 (the poller hands them the request record), or take a result that an
    // extension that downloaded the image itself filled in. The record of slot 38 is the user data.
    t->AsyncSpriteAdd = [](const KZHttpResult* request, void* userData, int32_t* outMap) -> int32_t {
        SpriteHttpResult r;
        const HTTP_REQ_CONTEXT* record = Async_CallbackRecord();
        // Only the address tells the two kinds of request apart, so it is compared before any
        // field is read: the record of the running callback and a KZHttpResult are different
        // structures.
        if (record && static_cast<const void*>(request) == static_cast<const void*>(record)) {
            r.url = record->m_pURL;
            r.httpStatus = record->m_HttpStatus.load();
            r.data = record->m_pData;
            // Without data the size is forced to 0, whatever the received counter says.
            r.size = record->m_pData ? record->m_Received.load() : 0;
        } else if (request) {
            r.url = request->url;
            r.httpStatus = request->httpStatus;
            r.data = request->data;
            r.size = request->size;
        }
        return Sprite_OnHttpImage(r, static_cast<SpriteAddRequest*>(userData), outMap);
    };
    t->AsyncSpriteCleanup = [](const KZHttpResult* request) {
        HTTP_REQ_CONTEXT* record = Async_CallbackRecord();
        if (record && static_cast<const void*>(request) == static_cast<const void*>(record)) {
            Sprite_FreeAddRequest(record->m_pUserData);
            // Cleared after the release so that the record no longer points at the freed sprite
            // request. A result filled in by the extension is const and cannot be cleared, so it
            // must be cleaned up only once.
            record->m_pUserData = nullptr;
        } else if (request) {
            Sprite_FreeAddRequest(request->userData);
        }
    };
    t->AddSpriteQueue = [](int32_t* outIndex, int32_t xo, int32_t yo, int32_t count, int32_t flags) -> void* {
        return Sprite_AddForExtension(outIndex, xo, yo, count, flags);
    };
    // Maps and lists by index, under the data-structure lock (DS.h).
    t->MapCreateFromPairs = DS_MapCreateFromPairsV;
    // The list and map functions already have the signatures the slots need and are stored
    // directly; only DsMapAddRValue needs an adapter, to convert the value pointer.
    t->MapAddNumber = DS_MapAddNumber;
    t->DsMapAddString = DS_MapAddString;
    t->DsMapAddInt64 = DS_MapAddInt64;
    t->DsListCreate = DS_ListCreate;
    t->DsMapAddList = DS_MapAddList;
    t->DsListAddMap = DS_ListAddMap;
    t->DsMapClear = DS_MapClear;
    t->DsListClear = DS_ListClear;
    t->DsListAddInt64 = DS_ListAddInt64;
    t->DsMapAddBool = DS_MapTryAddBool;
    t->DsMapAddRValue = [](int32_t map, const char* key, const struct RValue* value) { DS_MapAddValue(map, key, V(value)); };
    t->DestroyDsMap = DS_MapDestroy;
    // Returns the package's own string, valid only while the package exists and its version is
    // unchanged; it must not be freed, in contrast to the text from ExtOptionGetString. An unknown
    // package gives null.
    t->ExtVersion = [](const char* package) -> const char* {
        CExtensionPackage* p = Extension_GetPackage(Extension_Find(package));
        return p ? p->version : nullptr;
    };
}

// Hands a library its runner interface. The table is a local that dies when the call returns, so
// the library has to copy the table or the slots it wants, not keep the pointer. Each call fills a
// fresh one, so whatever one library writes into it does not reach the next.
void ExtensionInterface_CallEntryPoint(void* entry)
{
    // A library without the entry point is simply skipped.
    if (!entry) return;
    KZRunnerInterface table;
    ExtensionInterface_Fill(&table);
    // The size goes along so that the library can tell how much of the table is there. The entry
    // is cast unchecked and must have the KZExtensionInitialiseFn signature.
    reinterpret_cast<KZExtensionInitialiseFn>(entry)(&table, sizeof table);
}
