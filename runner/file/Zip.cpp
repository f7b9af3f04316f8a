// Zip extraction, synchronous and asynchronous (see Zip.h).
#include "runner/file/Zip.h"

#include <zip.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/platform/JobManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {

// Longest full path of an extracted entry, terminator included (the synchronous form's limit).
constexpr size_t kZipPathSize = 1024;
// Entries are read in pieces of this size, so memory follows the bytes that really decompress and
// never a size claimed by a forged directory.
constexpr size_t kReadPiece = 64 * 1024;

bool DefaultWriter(const char* path, const uint8_t* bytes, size_t length) {
    // Archives made on other systems separate folders with '\\'; here they become real folders.
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    std::error_code ec;
    std::filesystem::path fsPath(p);
    if (fsPath.has_parent_path()) std::filesystem::create_directories(fsPath.parent_path(), ec);
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes, 1, length, f) == length;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

std::atomic<ZipFileWriter> s_writer{DefaultWriter};
std::atomic<bool (*)()> s_inAsyncGroup{nullptr};
std::atomic<JobManager*> s_jobManager{nullptr};
std::atomic<int32_t> s_pendingJobs{0};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// An empty destination names the save area's top folder. Until file names are resolved through the
// save area, it is the working folder: "./name", never "/name" at the root of the file system.
const char* DestinationOrHere(const char* destination) { return (destination && *destination) ? destination : "."; }

// Reads entry `index` whole. Pieces that come back short print "read underflow detected"; a read
// of nothing or an error ends the loop. Returns true only when every byte the directory promised
// arrived: a damaged entry is never written half-filled.
bool ReadEntry(zip_t* za, zip_uint64_t index, std::vector<uint8_t>* out) {
    out->clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) return false;
    const uint64_t size = st.size;
    out->reserve((size_t)std::min<uint64_t>(size, 1u << 20));
    uint64_t got = 0;
    uint8_t piece[kReadPiece];
    while (got < size) {
        const uint64_t want = std::min<uint64_t>(size - got, kReadPiece);
        const zip_int64_t n = zip_fread(f, piece, want);
        if (n < (zip_int64_t)want) KZ_ERROR_PRINTF("read underflow detected\n");
        if (n <= 0) break;
        out->insert(out->end(), piece, piece + n);
        got += (uint64_t)n;
    }
    zip_fclose(f);
    return got == size;
}

// Builds "destination/name" into `full`; false when the path does not fit (it is then skipped
// rather than written under a cut-off name).
bool BuildFullPath(const char* destination, const char* name, std::string* full) {
    *full = destination;
    *full += '/';
    *full += name;
    return full->size() < kZipPathSize;
}

// ---- The asynchronous form ----

struct ZipExtracted {
    std::string fullPath;
    std::vector<uint8_t> bytes;
};

// One zip_unzip_async call; freed when its last stage ends.
struct ZipJob {
    int32_t asyncId = -1;
    std::string archive;
    std::string destination;
    std::vector<uint8_t> archiveBytes;
    std::atomic<int32_t> pendingWrites{0};
    std::atomic<int32_t> status{0};
    std::vector<ZipExtracted> files;
    JobManager* jobs = nullptr;
};

struct ZipWriteTask {
    ZipJob* job;
    size_t index;
};

JobManager* Jobs() {
    JobManager* jm = s_jobManager.load();
    return jm ? jm : &JobManager_Global();
}

void ZipJob_Free(ZipJob* job) {
    delete job;
    s_pendingJobs.fetch_sub(1);
}

// Ends the request: its one completion, then the record.
void ZipJob_Finish(ZipJob* job, int32_t status) {
    AsyncCompletion_Post({kAsyncEventSaveLoad, job->asyncId, status});
    ZipJob_Free(job);
}

void Zip_OnFileWritten(ZipJob* job, size_t index, bool ok) {
    ZipExtracted& file = job->files[index];
    if (!ok) {
        KZ_ERROR_PRINTF("Couldn't write file: %s\n", file.fullPath.c_str());
        job->status.store(-1);
    }
    std::vector<uint8_t>().swap(file.bytes);
    // The write that brings the count to zero ends the request; writes finish in any order.
    if (job->pendingWrites.fetch_sub(1) == 1) ZipJob_Finish(job, job->status.load());
}

void Zip_WriteFileJob(void* user) {
    ZipWriteTask* task = static_cast<ZipWriteTask*>(user);
    ZipJob* job = task->job;
    const size_t index = task->index;
    delete task;
    const ZipExtracted& file = job->files[index];
    const bool ok = s_writer.load()(file.fullPath.c_str(), file.bytes.data(), file.bytes.size());
    Zip_OnFileWritten(job, index, ok);
}

// Main thread: one write per extracted file. The count is set before the first write is queued so
// that an early finisher cannot end the request. An archive that gave no file to write (only
// empty entries, or none at all) finishes at once, so the script still gets its one event.
void Zip_StartWrites(void* user) {
    ZipJob* job = static_cast<ZipJob*>(user);
    const size_t n = job->files.size();
    if (n == 0) {
        ZipJob_Finish(job, job->status.load());
        return;
    }
    job->pendingWrites.store((int32_t)n);
    for (size_t i = 0; i < n; ++i) {
        ZipWriteTask* task = new ZipWriteTask{job, i};
        if (job->jobs->AddJob(Zip_WriteFileJob, task, -1, nullptr, 0, false) < 0) {
            delete task;
            Zip_OnFileWritten(job, i, false);
        }
    }
}

void CollectEntry(void* user, const char* fullPath, const uint8_t* bytes, size_t length) {
    ZipJob* job = static_cast<ZipJob*>(user);
    if (length == 0) return;  // empty entries (and folders) make no file
    job->files.push_back({fullPath, std::vector<uint8_t>(bytes, bytes + length)});
}

// Worker thread: decompress every safe entry into memory; touches only its own record.
void Zip_ExtractJob(void* user) {
    ZipJob* job = static_cast<ZipJob*>(user);
    const int32_t n = Zip_ExtractFromMemory(job->archiveBytes.data(), job->archiveBytes.size(),
                                            job->destination.c_str(), job->archive.c_str(), CollectEntry, job);
    std::vector<uint8_t>().swap(job->archiveBytes);
    if (n < 0) {
        KZ_ERROR_PRINTF("Unable to open %s for decompression\n", job->archive.c_str());
        ZipJob_Finish(job, -1);
        return;
    }
    if (job->jobs->AddJob(Zip_StartWrites, job, -1, nullptr, 0, true) < 0) {
        KZ_ERROR_PRINTF("Unable to start job to write files from zip %s\n", job->archive.c_str());
        ZipJob_Finish(job, -1);
    }
}

void Zip_OnArchiveLoaded(ZipJob* job, bool loaded) {
    if (!loaded) {
        KZ_ERROR_PRINTF("Couldn't load zip file: %s\n", job->archive.c_str());
        ZipJob_Finish(job, -1);
        return;
    }
    if (job->jobs->AddJob(Zip_ExtractJob, job, -1, nullptr, 0, false) < 0) ZipJob_Finish(job, -1);
}

// Worker thread: read the whole archive file into the record.
void Zip_LoadArchiveJob(void* user) {
    ZipJob* job = static_cast<ZipJob*>(user);
    bool ok = false;
    if (FILE* f = std::fopen(job->archive.c_str(), "rb")) {
        ok = true;
        uint8_t piece[kReadPiece];
        size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) job->archiveBytes.insert(job->archiveBytes.end(), piece, piece + n);
        if (std::ferror(f)) ok = false;
        std::fclose(f);
    }
    Zip_OnArchiveLoaded(job, ok);
}

}  // namespace

bool Zip_IsSafePath(const char* destination, const char* full) {
    if (!destination || !full) return false;
    const size_t dl = std::strlen(destination);
    const size_t fl = std::strlen(full);
    if (fl <= dl || !IsSeparator(full[dl])) return false;
    for (size_t i = 0; i < dl; ++i)
        if (std::tolower((unsigned char)destination[i]) != std::tolower((unsigned char)full[i])) return false;
    // rest = separator + entry name. A name that itself begins with a separator is absolute.
    const char* rest = full + dl + 1;
    if (*rest == '\0' || IsSeparator(*rest)) return false;
    // Walk the components of the name: "..", and drive prefixes such as "C:" or "c:x", leave the
    // destination on some system; refuse them wherever they appear.
    const char* p = rest;
    while (*p) {
        const char* start = p;
        while (*p && !IsSeparator(*p)) ++p;
        const size_t len = (size_t)(p - start);
        if (len == 2 && start[0] == '.' && start[1] == '.') return false;
        if (len >= 2 && std::isalpha((unsigned char)start[0]) && start[1] == ':') return false;
        if (*p) ++p;
    }
    return true;
}

int32_t Zip_ExtractFromMemory(const uint8_t* data, size_t size, const char* destination, const char* archiveName,
                              void (*visit)(void*, const char*, const uint8_t*, size_t), void* user) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(data, size, 0, &error);
    if (!src) {
        zip_error_fini(&error);
        return -1;
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!za) {
        zip_source_free(src);
        return -1;
    }
    (void)archiveName;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    std::string full;
    std::vector<uint8_t> bytes;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(za, (zip_uint64_t)i, 0);
        if (!name || !BuildFullPath(destination, name, &full) || !Zip_IsSafePath(destination, full.c_str())) {
            KZ_ERROR_PRINTF("UNZIP: Suspicious zip entry file will be ignored: %s\n", name ? full.c_str() : destination);
            continue;
        }
        if (!ReadEntry(za, (zip_uint64_t)i, &bytes)) continue;
        if (visit) visit(user, full.c_str(), bytes.data(), bytes.size());
    }
    zip_discard(za);
    return n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

int32_t Zip_Unzip(const char* archive, const char* destination, int32_t nameCapacity, int32_t slotSize,
                  char* slots) {
    if (!archive || !destination) return 0;
    destination = DestinationOrHere(destination);
    int err = 0;
    zip_t* za = zip_open(archive, ZIP_RDONLY, &err);
    if (!za) {
        KZ_ERROR_PRINTF("Unable to open %s for decompression\n", archive);
        return 0;
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    std::string full;
    std::vector<uint8_t> bytes;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(za, (zip_uint64_t)i, 0);
        if (!name || !BuildFullPath(destination, name, &full) || !Zip_IsSafePath(destination, full.c_str())) {
            KZ_ERROR_PRINTF("UNZIP: Suspicious zip entry file will be ignored: %s\n", name ? full.c_str() : destination);
            continue;
        }
        if (slots && slotSize > 0 && i < nameCapacity)
            std::snprintf(slots + (size_t)i * (size_t)slotSize, (size_t)slotSize, "%s", full.c_str());
        const bool complete = ReadEntry(za, (zip_uint64_t)i, &bytes);
        if (!complete || bytes.empty()) continue;
        if (!s_writer.load()(full.c_str(), bytes.data(), bytes.size()))
            KZ_ERROR_PRINTF("UNZIP: Failed to write compressed file entry :o\n");
    }
    zip_discard(za);
    return n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

int32_t Zip_UnzipAsync(const char* archive, const char* destination) {
    bool (*inGroup)() = s_inAsyncGroup.load();
    if (inGroup && inGroup()) {
        VM_Error("zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return -1;
    }
    if (!archive || !destination) return -1;
    ZipJob* job = new ZipJob();
    job->archive = archive;
    job->destination = DestinationOrHere(destination);
    job->asyncId = Async_NextRequestId();
    job->jobs = Jobs();
    s_pendingJobs.fetch_add(1);
    const int32_t id = job->asyncId;
    if (job->jobs->AddJob(Zip_LoadArchiveJob, job, -1, nullptr, 0, false) < 0) {
        ZipJob_Free(job);
        return -1;
    }
    return id;
}

void Zip_SetFileWriter(ZipFileWriter writer) { s_writer.store(writer ? writer : DefaultWriter); }
void Zip_SetAsyncGroupQuery(bool (*inAsyncGroup)()) { s_inAsyncGroup.store(inAsyncGroup); }
void Zip_SetJobManager(JobManager* manager) { s_jobManager.store(manager); }
int32_t Zip_PendingJobs() { return s_pendingJobs.load(); }
