// Building zip archives (see ZipSave.h).
#include "runner/file/ZipSave.h"

#include <zip.h>

#include <cstring>
#include <mutex>
#include <set>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
#include "runner/gc/GC.h"
#include "runner/platform/JobManager.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {

// ---- archives that are saving ----

// The archives between the start and the end of a save, each with the serial number of its save:
// a completion that arrives for an archive no longer here (or saving again) is dropped.
std::mutex s_activeLock;
// A plain pointer is not enough as a key: the same archive can save twice, and a new archive can
// get the address of a freed one. If save 7 of an archive is over and save 8 has begun, a late
// completion carrying 7 finds only the pair with 8 and is dropped. Guarded by s_activeLock, as is
// the counter below.
std::set<std::pair<KZZipFile*, uint64_t>> s_active;
uint64_t s_nextSerial = 1;

// Compares the pointer without following it, so it may be asked about an archive that has been
// freed. Each completion has to ask this before it touches the archive.
bool IsActive(KZZipFile* zip, uint64_t serial)
{
    std::lock_guard<std::mutex> lock(s_activeLock);
    return s_active.count({zip, serial}) != 0;
}

// Drops every save of the archive, whatever its serial, so completions still under way for it
// become no-ops. The destructor relies on this as well as the normal end of a save.
void ForgetArchive(KZZipFile* zip)
{
    std::lock_guard<std::mutex> lock(s_activeLock);
    for (auto it = s_active.begin(); it != s_active.end();) {
        if (it->first == zip) it = s_active.erase(it);
        else ++it;
    }
}

// The job manager of the builds and of the built-in loads and saves (the unpacker's).
JobManager* SaveJobs()
{
    JobManager* jm = Zip_GetJobManager();
    return jm ? jm : &JobManager_Global();
}

int32_t DefaultLoad(int32_t buffer, const char* name, ZipIoDone done, void* user);
int32_t DefaultSave(int32_t buffer, const char* name, ZipIoDone done, void* user);

ZipSaveIo s_io{nullptr, nullptr};

// Testing loadAsync alone is enough, because Zip_SetSaveIo stores either both functions or
// neither.
const ZipSaveIo& Io()
{
    static const ZipSaveIo builtIn{DefaultLoad, DefaultSave};
    return s_io.loadAsync ? s_io : builtIn;
}

// Takes the index by reference and resets it to -1, so releasing the same buffer again does
// nothing. EndSave and the destructor can therefore both release everything.
void DeleteBuffer(int32_t& index)
{
    if (index < 0) return;
    Buffer_Delete(index);
    index = -1;
}

// Undoes one raise of the buffer's async count, clamped at zero. A buffer that has been deleted
// meanwhile is passed over.
void LowerAsyncCount(int32_t index)
{
    if (IBuffer* b = Buffer_Get(index)) {
        if (--b->m_AsyncRefCount < 0) {
            KZ_DEBUG_PRINTF("Decrementing buffer ref count to less than zero\n");
            b->m_AsyncRefCount = 0;
        }
    }
}

void ReleaseEntryBuffers(KZZipFile* zip)
{
    for (KZZipEntry& e : zip->entries) DeleteBuffer(e.buffer);
}

void ReleaseWorkBuffers(KZZipFile* zip)
{
    DeleteBuffer(zip->inputBuffer);
    DeleteBuffer(zip->outputBuffer);
}

// The end of a save (main thread): the event, every buffer released, the root dropped.
void EndSave(KZZipFile* zip)
{
    // The event takes id and status from the archive, so it is posted while the archive is still
    // rooted. The root goes last: after that the collector may free the archive, and nothing here
    // may touch it.
    AsyncCompletion_Post({kAsyncEventSaveLoad, zip->id, zip->status});
    ReleaseWorkBuffers(zip);
    ReleaseEntryBuffers(zip);
    ForgetArchive(zip);
    zip->saving.store(false);
    GC_RemovePermanentRoot(zip);
}

// What a load or save callback gets as its user pointer. The callback deletes it; when the
// operation cannot be started, the code that made it does. The entry is an index into the
// archive's entries, or -1 for the final write.
struct Step {
    KZZipFile* zip;
    uint64_t serial;
    int32_t entry;
};

// ---- the build ----

struct BuildJob {
    KZZipFile* zip;
    uint64_t serial;
    std::vector<ZipMemoryEntry> entries;
    std::vector<uint8_t> output;
    bool ok = false;
};

void SaveDone(void* user, bool ok);

// Main thread: the built archive goes into the output buffer and is written asynchronously.
void BuildDone(void* user)
{
    BuildJob* job = static_cast<BuildJob*>(user);
    KZZipFile* zip = job->zip;
    // The archive may have been freed while the worker was building, so only the job itself is
    // used before this check.
    if (!IsActive(zip, job->serial)) {
        delete job;
        return;
    }
    // The loaded bytes were copied into the job, so the entry buffers are no longer needed,
    // whether or not the build succeeded.
    ReleaseEntryBuffers(zip);
    IBuffer* out = job->ok ? Buffer_Get(zip->outputBuffer) : nullptr;
    if (job->ok && !out) {
        KZ_DEBUG_PRINTF("Couldn't save buffers for zip: %s\n", zip->outputPath.c_str());
    }
    if (!out) {
        zip->status = -1;
        delete job;
        EndSave(zip);
        return;
    }
    // The used bytes of this buffer become the file. An empty build result writes nothing here,
    // but the save is still started.
    out->Seek(0, 0);
    if (!job->output.empty()) out->WriteBytes(job->output.data(), 1, int32_t(job->output.size()));
    // Pairs with the raise in Zip_StartSave.
    LowerAsyncCount(zip->outputBuffer);
    Step* step = new Step{zip, job->serial, -1};
    delete job;
    if (Io().saveAsync(zip->outputBuffer, zip->outputPath.c_str(), SaveDone, step) < 0) {
        KZ_DEBUG_PRINTF("Unable to start job to write zip file %s\n", zip->outputPath.c_str());
        delete step;
        zip->status = -1;
        EndSave(zip);
    }
}

// Worker: the archive from the copied bytes.
void BuildRun(void* user)
{
    BuildJob* job = static_cast<BuildJob*>(user);
    std::string error;
    job->ok = Zip_BuildInMemory(job->entries, &job->output, &error);
    if (!job->ok) KZ_DEBUG_PRINTF("%s\n", error.c_str());
    // Frees the copies of the inputs now instead of holding them next to the finished archive
    // until the main thread gets to BuildDone.
    job->entries.clear();
    if (SaveJobs()->AddJob(BuildDone, job, -1, nullptr, 0, true) < 0) {
        KZ_DEBUG_PRINTF("Unable to start job to write zip file %s\n", job->zip->outputPath.c_str());
        delete job;
    }
}

// Main thread, once every file has loaded: the build is queued on a worker with copies of the
// loaded bytes, so nothing the main thread owns is touched off it.
void StartBuild(KZZipFile* zip, uint64_t serial)
{
    if (!Buffer_Get(zip->inputBuffer) || !Buffer_Get(zip->outputBuffer)) {
        KZ_DEBUG_PRINTF("Couldn't save buffers for zip: %s\n", zip->outputPath.c_str());
        zip->status = -1;
        EndSave(zip);
        return;
    }
    BuildJob* job = new BuildJob{zip, serial, {}, {}, false};
    for (const KZZipEntry& e : zip->entries) {
        IBuffer* b = Buffer_Get(e.buffer);
        // An entry without a buffer is left out of the archive and does not fail it. This covers
        // entries whose load could not be started, since Zip_StartSave deletes their buffers.
        if (!b) continue;
        ZipMemoryEntry m;
        m.name = e.name;
        const int32_t n = b->UsedSize();
        if (n > 0) m.bytes.assign(b->Data(), b->Data() + n);
        job->entries.push_back(std::move(m));
    }
    if (SaveJobs()->AddJob(BuildRun, job, -1, nullptr, 0, false) < 0) {
        KZ_DEBUG_PRINTF("Couldn't start creation of zip: %s\n", zip->outputPath.c_str());
        delete job;
        zip->status = -1;
        EndSave(zip);
    }
}

// Main thread: one entry's file has loaded (or failed to).
void FileLoaded(void* user, bool ok)
{
    Step* step = static_cast<Step*>(user);
    KZZipFile* zip = step->zip;
    const uint64_t serial = step->serial;
    const int32_t entry = step->entry;
    // The step is freed before the check below, so a dropped completion does not leak it.
    delete step;
    if (!IsActive(zip, serial)) return;
    const KZZipEntry* e = entry >= 0 && entry < int32_t(zip->entries.size()) ? &zip->entries[size_t(entry)] : nullptr;
    if (!ok) {
        if (e) KZ_DEBUG_PRINTF("Couldn't load file: %s to add to zip: %s\n", e->source.c_str(), zip->outputPath.c_str());
        else KZ_DEBUG_PRINTF("Couldn't load file <unknown> to add to zip\n");
        // A failure is only noted here. The save goes on until the last load has reported, so no
        // buffer is released while another load may still deliver into it.
        zip->status = -1;
    } else if (e && !Buffer_Get(e->buffer)) {
        KZ_DEBUG_PRINTF("Couldn't load file: %s, as buffer %d no longer exists\n", e->source.c_str(), e->buffer);
        zip->status = -1;
    }
    // fetch_sub returns the value before the subtraction, so the last load is the one that sees 1.
    // With three entries of which one could not start, pending is 2: the first completion sees 2
    // and returns, the second sees 1 and goes on to the build or to the end.
    if (zip->pending.fetch_sub(1) != 1) return;
    if (zip->status == 0) StartBuild(zip, serial);
    else EndSave(zip);
}

// Main thread: the write has ended.
void SaveDone(void* user, bool ok)
{
    Step* step = static_cast<Step*>(user);
    KZZipFile* zip = step->zip;
    const uint64_t serial = step->serial;
    delete step;
    if (!IsActive(zip, serial)) return;
    // The file's bytes may already be written, yet the save counts as failed when the output
    // buffer was deleted in the meantime.
    const bool bufferThere = Buffer_Get(zip->outputBuffer) != nullptr;
    if (!ok) {
        if (bufferThere) KZ_DEBUG_PRINTF("Couldn't write file: %s\n", zip->outputPath.c_str());
        else KZ_DEBUG_PRINTF("Couldn't write file: %s - buffer %d no longer exists\n", zip->outputPath.c_str(), zip->outputBuffer);
        zip->status = -1;
    } else if (!bufferThere) {
        KZ_DEBUG_PRINTF("File %s written, but buffer %d no longer exists\n", zip->outputPath.c_str(), zip->outputBuffer);
        zip->status = -1;
    }
    EndSave(zip);
}

// ---- the built-in loads and saves ----

struct IoJob {
    int32_t buffer;
    std::string path;
    std::vector<uint8_t> bytes;
    bool ok = false;
    bool load = true;
    ZipIoDone done;
    void* user;
};

// Main thread: a load's bytes reach the buffer here, before the callback runs, so the callback
// finds them in place. If the buffer is gone, the bytes are dropped and the callback still runs
// with the result of the read.
void IoFinish(void* user)
{
    IoJob* job = static_cast<IoJob*>(user);
    if (job->load) {
        if (IBuffer* b = Buffer_Get(job->buffer)) {
            LowerAsyncCount(job->buffer);
            if (job->ok && !job->bytes.empty())
                Buffer_CopyFromMemory(b, job->bytes.data(), int32_t(job->bytes.size()), 0, int32_t(job->bytes.size()), 0,
                                      true, false, false);
        }
    }
    job->done(job->user, job->ok);
    delete job;
}

void IoRun(void* user)
{
    IoJob* job = static_cast<IoJob*>(user);
    if (job->load) {
        int32_t n = 0;
        uint8_t* bytes = job->path.empty() ? nullptr : File_LoadWhole(job->path.c_str(), &n);
        // Null means failure. A non-null result with n at 0 counts as a successful load of an
        // empty file, and IoFinish then copies nothing.
        job->ok = bytes != nullptr;
        if (bytes) {
            job->bytes.assign(bytes, bytes + n);
            KZ_FREE(bytes);
        }
    } else {
        job->ok = !job->path.empty() &&
                  File_SaveToSaveArea(job->path.c_str(), job->bytes.data(), int32_t(job->bytes.size()));
        job->bytes.clear();
    }
    // The completion belongs to the main thread. A manager refuses only a job without a callback.
    SaveJobs()->AddJob(IoFinish, job, -1, nullptr, 0, true);
}

// A negative result means the callback will not run and the user pointer still belongs to the
// caller; DefaultSave keeps the same rule. Otherwise the callback runs once, on the main thread.
int32_t DefaultLoad(int32_t buffer, const char* name, ZipIoDone done, void* user)
{
    IBuffer* b = Buffer_Get(buffer);
    if (!b || !name || !done) return -1;
    IoJob* job = new IoJob{buffer, File_ResolveExisting(name), {}, false, true, done, user};
    const int32_t id = Async_NextRequestId();
    // Marks the buffer as in use until IoFinish lowers the count. If the job is refused, IoFinish
    // never runs, so the raise is taken back at once.
    ++b->m_AsyncRefCount;
    if (SaveJobs()->AddJob(IoRun, job, -1, nullptr, 0, false) < 0) {
        --b->m_AsyncRefCount;
        delete job;
        return -1;
    }
    return id;
}

int32_t DefaultSave(int32_t buffer, const char* name, ZipIoDone done, void* user)
{
    IBuffer* b = Buffer_Get(buffer);
    if (!b || !name || !done) return -1;
    IoJob* job = new IoJob{buffer, File_ResolveForWrite(name), {}, false, false, done, user};
    // The bytes are copied before the job is queued, so later changes to the buffer do not alter
    // what is written.
    if (b->UsedSize() > 0) job->bytes.assign(b->Data(), b->Data() + b->UsedSize());
    const int32_t id = Async_NextRequestId();
    if (SaveJobs()->AddJob(IoRun, job, -1, nullptr, 0, false) < 0) {
        delete job;
        return -1;
    }
    return id;
}

}  // namespace

// ---- the archive object ----

KZZipFile::KZZipFile(int32_t compressionLevel) : KZObjectBase(0, VALUE_UNSET), level(compressionLevel)
{
    objectKind = OBJECT_KIND_ZIPFILE;
    className = "KZZipFile";
    GC_RegisterObject(this);
}

KZZipFile::~KZZipFile()
{
    // Comes first, so that a completion arriving later finds no active save and leaves the freed
    // archive alone.
    ForgetArchive(this);
    ReleaseEntryBuffers(this);
    ReleaseWorkBuffers(this);
}

void KZZipFile::Free(bool recycleMap)
{
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void KZZipFile::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

// The kind tag is checked before the cast, so any other value or object gives null instead of a
// wrongly typed pointer.
KZZipFile* Zip_ArchiveOf(const RValue* value)
{
    if (!value || value->Kind() != VALUE_OBJECT || !value->obj) return nullptr;
    return value->obj->objectKind == OBJECT_KIND_ZIPFILE ? static_cast<KZZipFile*>(value->obj) : nullptr;
}

bool Zip_AddEntry(KZZipFile* zip, const char* name, const char* source, int32_t level)
{
    // Refused during a save: the callbacks find their entry by index, and growing the vector could
    // move the entries.
    if (!zip || zip->saving.load()) return false;
    KZZipEntry e;
    e.name = name ? name : "";
    e.source = source ? source : "";
    e.level = level;
    zip->entries.push_back(std::move(e));
    zip->count = int32_t(zip->entries.size());
    return true;
}

int32_t Zip_StartSave(KZZipFile* zip, const char* outputName)
{
    if (!zip) return -1;
    zip->saveFlag = 0;
    // Every save starts well: an earlier failure does not fail this one.
    zip->status = 0;
    // Completions hold only a bare pointer, so the root keeps the archive alive when the script
    // drops it. EndSave and both failure exits below remove it again.
    GC_AddPermanentRoot(zip);
    zip->outputPath = outputName ? outputName : "";
    zip->saving.store(true);
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(s_activeLock);
        serial = s_nextSerial++;
        s_active.insert({zip, serial});
    }
    zip->inputBuffer = Buffer_Create(1024, eBuffer_Grow, 1);
    zip->outputBuffer = Buffer_Create(1024, eBuffer_Grow, 1);
    if (zip->inputBuffer < 0 || zip->outputBuffer < 0) {
        ReleaseWorkBuffers(zip);
        ForgetArchive(zip);
        zip->saving.store(false);
        GC_RemovePermanentRoot(zip);
        VM_ErrorText("zip_save() - couldn't create buffer for output zip");
        return -1;
    }
    // Each entry gets a new buffer below, so an index still held from before has to be released
    // first or its buffer would leak.
    ReleaseEntryBuffers(zip);
    ++Buffer_Get(zip->inputBuffer)->m_AsyncRefCount;
    ++Buffer_Get(zip->outputBuffer)->m_AsyncRefCount;
    const int32_t count = int32_t(zip->entries.size());
    // Set to the full count before the first load starts; each load that cannot start takes its
    // own share off again. Counting up while queuing could let an early completion look like the
    // last one.
    zip->pending.store(count);
    zip->id = -1;
    int32_t queued = 0;
    for (int32_t i = 0; i < count; ++i) {
        KZZipEntry& e = zip->entries[size_t(i)];
        e.buffer = Buffer_Create(1024, eBuffer_Grow, 1);
        Step* step = new Step{zip, serial, i};
        const int32_t id = e.buffer < 0 ? -1 : Io().loadAsync(e.buffer, e.source.c_str(), FileLoaded, step);
        if (id < 0) {
            delete step;
            zip->pending.fetch_sub(1);
            DeleteBuffer(e.buffer);
            continue;
        }
        // The id the script sees is that of the first load started.
        if (queued++ == 0) zip->id = id;
    }
    // With no load started, which includes an archive without entries, no completion will ever
    // call EndSave. The cleanup is done here instead, and the caller gets -1 with no event posted.
    if (queued > 0) return zip->id;
    ReleaseWorkBuffers(zip);
    ForgetArchive(zip);
    zip->saving.store(false);
    GC_RemovePermanentRoot(zip);
    return -1;
}

// Builds the archive in a growing libzip memory source and reads it back into out. On failure out
// is empty and error holds the reason. It touches only its arguments, which is what lets BuildRun
// call it on a worker.
bool Zip_BuildInMemory(const std::vector<ZipMemoryEntry>& entries, std::vector<uint8_t>* out, std::string* error)
{
    out->clear();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!memory) {
        *error = std::string("Couldn't start creation of zip: ") + zip_error_strerror(&err);
        zip_error_fini(&err);
        return false;
    }
    zip_t* za = zip_open_from_source(memory, ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        *error = std::string("Couldn't start creation of zip: ") + zip_error_strerror(&err);
        zip_error_fini(&err);
        zip_source_free(memory);
        return false;
    }
    zip_error_fini(&err);
    // The archive's bytes are read back from the source after the close.
    zip_source_keep(memory);
    for (const ZipMemoryEntry& e : entries) {
        // The final 0 tells libzip not to take over the memory. It reads the bytes when the
        // archive is closed, so the entries must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(za, e.bytes.empty() ? nullptr : e.bytes.data(), e.bytes.size(), 0);
        if (!s) continue;
        // Of two entries with the same name, the later one replaces the earlier. A successful add
        // hands the source to the archive, so it is freed here only on failure.
        if (zip_file_add(za, e.name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) zip_source_free(s);
    }
    if (zip_close(za) < 0) {
        *error = std::string("Couldn't finish creation of zip: ") + zip_strerror(za);
        // A failed close leaves the archive open, so it still has to be discarded, and its error
        // text must be read before that.
        zip_discard(za);
        zip_source_free(memory);
        return false;
    }
    bool ok = true;
    zip_stat_t st;
    zip_stat_init(&st);
    // A source with no size or size 0 is still a success with out left empty. Anything above
    // INT32_MAX is refused, because BuildDone passes the length on as an int32_t.
    if (zip_source_stat(memory, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > 0) {
        if (st.size > uint64_t(INT32_MAX) || zip_source_open(memory) < 0) {
            ok = false;
        } else {
            out->resize(size_t(st.size));
            ok = zip_source_read(memory, out->data(), st.size) == zip_int64_t(st.size);
            zip_source_close(memory);
        }
    }
    zip_source_free(memory);
    if (!ok) {
        out->clear();
        *error = "Couldn't finish creation of zip: the archive could not be read back";
    }
    return ok;
}

// Installs a copy of the pair. Null, or a pair with either function missing, goes back to the
// built-in ones, so a load from one set never meets a save from the other.
void Zip_SetSaveIo(const ZipSaveIo* io)
{
    if (io && io->loadAsync && io->saveAsync) s_io = *io;
    else s_io = ZipSaveIo{nullptr, nullptr};
}

ZipSaveIo Zip_BuiltInSaveIo() { return ZipSaveIo{DefaultLoad, DefaultSave}; }

// A save counts from the moment Zip_StartSave registers it until ForgetArchive removes it, so the
// stretch on the worker is included.
int32_t Zip_SavesInProgress()
{
    std::lock_guard<std::mutex> lock(s_activeLock);
    return int32_t(s_active.size());
}
