// Asynchronous buffer saves and loads (see BufferAsync.h).
#include "runner/buffer/BufferAsync.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/platform/GameFolders.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"

namespace {

const char kMixing[] = "mixing async save and loads in the same group";

// The group state (main thread).
struct GroupState {
    // An unnamed group holds an empty string here, not null, so test the pointer and not the text.
    char* name = nullptr;               // null while no group is open
    // Between calls at most one of the two lists has nodes, and only while a group is open. The
    // queueing functions refuse the other kind, and a list is detached before its group closes.
    AsyncFileNode* pendingLoads = nullptr;
    AsyncFileNode* pendingSaves = nullptr;
    std::string subtitle, slotTitle;
    std::string ps4TitleId, ps4Fingerprint, ps5TitleId, ps5Fingerprint;
    bool showDialog = false;
    int32_t savePadIndex = 0, saveSlotSize = 0, vitaOutOfSpace = 0, accountIndex = -1, psCreateBackup = 0;
    bool ps5NoSpaceDialog = false, ps5RetryWhenNoSpace = false;
};
GroupState& Group()
{
    static GroupState g;
    return g;
}

char* Dup(const char* text)
{
    // Null comes back for null input and also when malloc fails. The copy belongs to the caller
    // and must go to std::free, as FreeNodes and the record's destructor do.
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}

void FreeNodes(AsyncFileNode* n)
{
    // Frees the name and the copied bytes with each node, but not userData, which stays with
    // whoever queued the request. Load holds are not lowered here, so ReleaseLoadHolds has to walk
    // the list first.
    while (n) {
        AsyncFileNode* next = n->next;
        std::free(n->name);
        std::free(n->bytes);
        delete n;
        n = next;
    }
}

// Lowers the async hold of a load's buffer, with the console lines for a count that is already
// 0, an index outside the table and a free slot.
void ReleaseLoadHold(int32_t index)
{
    if (index < 0 || index >= Buffer_TableLength()) {
        KZ_DEBUG_PRINTF("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
        return;
    }
    IBuffer* b = Buffer_Get(index);
    if (!b) {
        KZ_DEBUG_PRINTF("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
        return;
    }
    if (--b->m_AsyncRefCount < 0) {
        KZ_DEBUG_PRINTF("Decrementing buffer ref count to less than zero\n");
        b->m_AsyncRefCount = 0;
    }
}

void ReleaseLoadHolds(const AsyncFileNode* n)
{
    for (; n; n = n->next) ReleaseLoadHold(n->buffer);
}

int32_t CountNodes(const AsyncFileNode* n)
{
    int32_t count = 0;
    for (; n; n = n->next) ++count;
    return count;
}

// A name that names its own place: a drive letter with ':' and a separator, a leading separator,
// or the "\\?\" prefix; names shorter than 3 characters are always relative.
bool IsRelative(const char* name)
{
    const size_t n = std::strlen(name);
    if (n < 3) return true;
    // The cast matters because isalpha is undefined for negative char values, which bytes of UTF-8
    // names can be. "C:/a" names its own place, while "C:a" has no separator and counts as
    // relative.
    if (std::isalpha((unsigned char)name[0]) && name[1] == ':' && (name[2] == '/' || name[2] == '\\')) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (std::strncmp(name, "\\\\?\\", 4) == 0) return false;
    return true;
}

// The whole file from the save area when it is there, else from the bundle.
uint8_t* ReadEither(const char* name, int32_t* size)
{
    // A file that exists in the save area but fails to load still falls through to the bundle, so
    // null means that neither place gave any bytes.
    if (File_ExistsInSaveArea(name))
        if (uint8_t* bytes = File_LoadFromSaveArea(name, size)) return bytes;
    return File_LoadFromBundle(name, size);
}

ASYNC_SAVE_LOAD_REQ_CONTEXT* MakeRecord(bool isSave, AsyncFileNode* files, const char* groupName, bool groupFlag,
                                        AsyncProcessCallback process, void* userPointer)
{
    // A null process selects AsyncSaveLoad_Finish, which is how requests made by
    // Buffer_AsyncGroupEnd get the standard event. The record takes over the file list but copies
    // the group name.
    return new ASYNC_SAVE_LOAD_REQ_CONTEXT(process ? process : AsyncSaveLoad_Finish, files, groupName, isSave,
                                           groupFlag, userPointer);
}

}  // namespace

// ---- the record ----

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncProcessCallback process, AsyncFileNode* files,
                                                         const char* groupName, bool isSave, bool groupFlag,
                                                         void* userPointer)
    : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr, false),
      m_pFiles(files),
      m_pGroupName(Dup(groupName ? groupName : "")),
      m_IsSave(isSave),
      m_GroupFlag(groupFlag),
      m_GroupNameEmpty(!groupName || !*groupName),
      m_pUserPointer(userPointer)
{
    // The process callback may differ between requests, but the file work is the same for all of
    // them.
    m_pWork = AsyncSaveLoad_Work;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT()
{
    // The list is freed without lowering load holds. AsyncSaveLoad_Finish does that, so a custom
    // process callback for a load has to call it, or the buffer stays held.
    FreeNodes(m_pFiles);
    std::free(m_pGroupName);
}

// ---- queueing ----

int32_t Buffer_SaveAsync(int32_t buffer, const char* name, int32_t offset, int32_t size, AsyncProcessCallback process,
                         void* userData, void* userPointer, bool joinGroup, const char* groupName)
{
    GroupState& g = Group();
    if (joinGroup && g.pendingLoads) {
        VM_Error(kMixing);
        return -1;
    }
    IBuffer* b = Buffer_Get(buffer);
    if (!b) {
        VM_Error("Illegal Buffer Index %d", buffer);
        return -1;
    }
    // The range is clamped to the used bytes, not the buffer's full size. With 100 used, offset 90
    // and size 50 save 10 bytes, offset 40 and size -1 save 60, and offset 150 becomes 100 with
    // nothing to copy. The 64-bit sum keeps a large offset plus size from overflowing.
    const int32_t used = b->UsedSize();
    if (offset < 0) offset = 0;
    if (offset > used) offset = used;
    if (size < 0 || int64_t(offset) + size > used) size = used - offset;
    AsyncFileNode* node = new AsyncFileNode();
    node->buffer = buffer;
    node->name = Dup(name ? name : "");
    node->size = size;
    node->offset = offset;
    node->userData = userData;
    if (size > 0) {
        node->bytes = static_cast<uint8_t*>(std::malloc(size_t(size)));
        if (node->bytes) std::memcpy(node->bytes, b->Data() + offset, size_t(size));
        if (!node->bytes) node->size = 0;
    }
    if (joinGroup) {
        // The node goes on the front of the list. With a group open it waits there for
        // Buffer_AsyncGroupEnd; otherwise it is taken off again and becomes a request of its own
        // below.
        node->next = g.pendingSaves;
        g.pendingSaves = node;
        if (g.name) return -1;
        g.pendingSaves = nullptr;
        g.pendingLoads = nullptr;
        node->next = nullptr;
    }
    return MakeRecord(true, node, groupName ? groupName : "default", false, process, userPointer)->m_ID;
}

int32_t Buffer_LoadAsync(int32_t buffer, const char* name, int32_t offset, int32_t size, AsyncProcessCallback process,
                         void* userData, void* userPointer, bool joinGroup, const char* groupName)
{
    GroupState& g = Group();
    if (joinGroup && g.pendingSaves) {
        VM_Error(kMixing);
        return -1;
    }
    IBuffer* b = Buffer_Get(buffer);
    if (!b) {
        VM_Error("Illegal Buffer Index %d", buffer);
        return -1;
    }
    // Taken only after the checks above, so a refused call leaves no hold. Each accepted load adds
    // one, even for the same buffer twice, and each must be lowered once: on completion, on
    // refusal of the list, or in Buffer_AsyncReset.
    ++b->m_AsyncRefCount;
    AsyncFileNode* node = new AsyncFileNode();
    node->buffer = buffer;
    node->name = Dup(name ? name : "");
    node->size = size;
    node->offset = offset;
    node->userData = userData;
    const char* group = groupName ? groupName : "default";
    // A load that does not join is a list of one, and clearPending is false so that the nodes of a
    // group open at the time are left alone.
    if (!joinGroup) return Buffer_StartAsyncGroup(false, node, group, false, process, userPointer, false);
    node->next = g.pendingLoads;
    g.pendingLoads = node;
    if (g.name) return -1;
    AsyncFileNode* list = g.pendingLoads;
    return Buffer_StartAsyncGroup(false, list, group, false, process, userPointer, true);
}

int32_t Buffer_StartAsyncGroup(bool isSave, AsyncFileNode* files, const char* groupName, bool groupFlag,
                               AsyncProcessCallback process, void* userPointer, bool clearPending)
{
    GroupState& g = Group();
    // The files passed in may be the pending list itself. Dropping the group's pointers before
    // anything can fail keeps Buffer_AsyncReset from freeing the same nodes a second time.
    if (clearPending) {
        g.pendingLoads = nullptr;
        g.pendingSaves = nullptr;
    }
    if (!isSave) {
        const int32_t count = CountNodes(files);
        // This is a flag, not a count: one bundled file is enough to refuse a list of two or more,
        // even if all of them are bundled. A single load skips the check and may come from either
        // place. The names are tested as given, without the group's folder.
        int32_t inBundle = 0;
        if (count > 1) {
            for (const AsyncFileNode* n = files; n; n = n->next) {
                KZ_DEBUG_PRINTF("LOAD: checking file %s\n", n->name);
                if (File_ExistsInBundle(n->name)) inBundle = 1;
            }
        }
        KZ_DEBUG_PRINTF("LOAD: numFiles %d, numBundleFiles %d\n", count, inBundle);
        if (inBundle) {
            // Nothing references the refused list any more: its buffers are released and its
            // nodes freed before the report, which may not return.
            ReleaseLoadHolds(files);
            FreeNodes(files);
            VM_Error("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    return MakeRecord(isSave, files, groupName, groupFlag, process, userPointer)->m_ID;
}

// ---- work and completion ----

void AsyncSaveLoad_Work(HTTP_REQ_CONTEXT* record)
{
    // Makes a repeated call harmless: files are not written or loaded twice for one record.
    if (record->m_Status.load() == kAsyncStatusFinished) return;
    ASYNC_SAVE_LOAD_REQ_CONTEXT* r = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    const std::string group = r->m_pGroupName ? r->m_pGroupName : "";
    if (r->m_IsSave) {
        std::string folder;
        // Resolved once for the whole list. With an empty group name the folder stays empty and
        // each file is saved under its own name.
        if (!group.empty()) folder = File_ResolveForWrite(group.c_str());
        for (const AsyncFileNode* n = r->m_pFiles; n; n = n->next) {
            std::string path = n->name;
            if (IsRelative(n->name) && !group.empty()) {
                // A group name the save area refuses resolves to nothing: its files are not written.
                if (folder.empty()) {
                    // One failed file marks the whole request as failed but does not stop the
                    // loop, so the remaining files are still tried.
                    r->m_SaveStatus = 0;
                    continue;
                }
                path = folder + "/" + n->name;
            }
            if (!File_SaveToSaveArea(path.c_str(), n->bytes, n->size)) r->m_SaveStatus = 0;
        }
    } else {
        for (const AsyncFileNode* n = r->m_pFiles; n; n = n->next) {
            if (n->skip) continue;
            std::string path = n->name;
            if (IsRelative(n->name) && !group.empty()) path = group + "/" + n->name;
            int32_t length = 0;
            uint8_t* bytes = ReadEither(path.c_str(), &length);
            // The second try uses the bare name, and only if a group folder was put in front. For
            // "a.sav" in group "default" that means "default/a.sav" first, then "a.sav".
            if (!bytes && path != n->name) bytes = ReadEither(n->name, &length);
            if (!bytes) {
                r->m_SaveStatus = 0;
                continue;
            }
            // The buffer is looked up again by index instead of keeping a pointer from queue time.
            // A grow buffer is enlarged to fit, others are clipped: 10 bytes at offset 4 need 14
            // in a grow buffer, while a fixed one of 12 takes just 8. Neither side wraps, even for
            // a wrap buffer.
            if (IBuffer* b = Buffer_Get(n->buffer))
                Buffer_CopyFromMemory(b, bytes, length, 0, n->size, n->offset, true, false, false);
            KZ_FREE(bytes);  // the loaders' block comes from the memory manager
        }
    }
    // Stored last, so that a finished status implies that the buffers and m_SaveStatus are
    // settled.
    record->m_Status.store(kAsyncStatusFinished);
}

int32_t AsyncSaveLoad_Finish(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap)
{
    ASYNC_SAVE_LOAD_REQ_CONTEXT* r = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    // Saves work from their own copy and never took a hold, so lowering one for them would upset
    // the count of a load on the same buffer.
    if (!r->m_IsSave) ReleaseLoadHolds(r->m_pFiles);
    const DSMapPair pairs[] = {
        {"id", double(r->m_ID), nullptr},
        {"status", double(r->m_SaveStatus), nullptr},
        {"error", double(r->m_Error), nullptr},
    };
    *outMap = DS_MapCreateFromPairs(3, pairs);
    return kAsyncEventSaveLoad;
}

bool Buffer_InAsyncGroup() { return Group().name != nullptr; }

// ---- groups ----

void Buffer_AsyncGroupBegin(const char* name)
{
    GroupState& g = Group();
    if (g.name) {
        VM_Error("only one buffer group at a time");
        return;
    }
    // Null and empty text both open an unnamed group. The plain name test is skipped for it, and
    // its files then get no folder.
    const char* text = name ? name : "";
    // The name becomes a folder of the save area: "." and ".." are no more a group than "a/b".
    if (std::strpbrk(text, " \t\r\n") || (text[0] && !GameFolders_IsPlainName(text))) {
        VM_Error("Group name should not contain whitespace or slash characters.");
        return;
    }
    g.name = Dup(text);
}

int32_t Buffer_AsyncGroupEnd()
{
    GroupState& g = Group();
    if (!g.name) {
        VM_Error("no matching buffer_group_begin");
        return -1;
    }
    int32_t id = -1;
    if (g.pendingLoads) {
        // Loads go through Buffer_StartAsyncGroup for its bundle check, which may refuse the list
        // and give -1. Saves need no such check and make their record directly.
        id = Buffer_StartAsyncGroup(false, g.pendingLoads, g.name, true, nullptr, nullptr, true);
    } else if (g.pendingSaves) {
        AsyncFileNode* saves = g.pendingSaves;
        g.pendingSaves = nullptr;
        g.pendingLoads = nullptr;
        id = MakeRecord(true, saves, g.name, true, nullptr, nullptr)->m_ID;
    } else {
        VM_Error("no content in group to save");
        return -1;
    }
    if (id < 0) return -1;
    // The account index lasts for one group, while the other options keep their values for later
    // groups. Freeing the name is fine at this point because the record made its own copy.
    g.accountIndex = -1;
    std::free(g.name);
    g.name = nullptr;
    return id;
}

int32_t Buffer_AsyncGroupOption(const char* option, const char* text, double number)
{
    GroupState& g = Group();
    const std::string o = option ? option : "";
    const std::string value = text ? text : "";
    const int32_t integer = Real_TruncToInt32(number);
    if (o == "subtitle") {
        g.subtitle = value;
        return 1;
    }
    if (o == "ps4_titleid" || o == "ps4_fingerprint" || o == "ps5_titleid" || o == "ps5_fingerprint") {
        // The enclosing test admits just these four names, so the last branch can only be
        // "ps5_fingerprint".
        std::string& slot = o == "ps4_titleid"       ? g.ps4TitleId
                            : o == "ps4_fingerprint" ? g.ps4Fingerprint
                            : o == "ps5_titleid"     ? g.ps5TitleId
                                                     : g.ps5Fingerprint;
        slot = value;  // the old one goes either way; an empty value leaves none
        return 1;
    }
    if (o == "slottitle") {
        g.slotTitle = value;
        return 1;
    }
    if (o == "showdialog") {
        // Compares the real number and not the converted integer: 0.5 is off, 0.6 is on.
        g.showDialog = number > 0.5;
        return 1;
    }
    if (o == "temprloc") {
        // Takes effect at once through the write whitelist; nothing is kept in the group state,
        // and the result is 0 although the option carries text.
        if (!value.empty()) File_WhitelistAdd(eWhitelist_Write, value.c_str(), true);
        return 0;
    }
    // These options and an unknown name all return 0, so the result does not tell a script whether
    // the option was recognised.
    if (o == "savepadindex") g.savePadIndex = integer;
    else if (o == "saveslotsize") g.saveSlotSize = integer;
    else if (o == "vita_outofspace_msg") g.vitaOutOfSpace = integer;
    else if (o == "accountindex") g.accountIndex = integer;
    else if (o == "ps_create_backup") g.psCreateBackup = integer;
    else if (o == "ps5_nospace_dialog") g.ps5NoSpaceDialog = integer != 0;
    else if (o == "ps5_retrysavewhennospace") g.ps5RetryWhenNoSpace = integer != 0;
    else KZ_DEBUG_PRINTF("unknown option %s passed to F_BUFFER_Async_Group_Option\n", o.c_str());
    return 0;
}

int32_t Buffer_AsyncGroupAccountIndex() { return Group().accountIndex; }

void Buffer_AsyncReset()
{
    GroupState& g = Group();
    std::free(g.name);
    g.name = nullptr;
    // Holds are lowered before the nodes are freed, since the walk reads each node's buffer index.
    // Requests already turned into records are not touched, and the stored options keep their
    // values.
    ReleaseLoadHolds(g.pendingLoads);
    FreeNodes(g.pendingLoads);
    FreeNodes(g.pendingSaves);
    g.pendingLoads = nullptr;
    g.pendingSaves = nullptr;
}
