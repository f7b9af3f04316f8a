// Zip extraction, synchronous and asynchronous (see Zip.h).
#include "runner/file/Zip.h"

#include <zip.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/system/FileSystem.h"
#include "runner/file/FileResolve.h"
#include "runner/value/Error.h"
#include "runner/platform/JobManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {

// Longest full path of an extracted entry, terminator included.
constexpr size_t kZipPathSize = 1024;
// Entries are streamed in pieces of this size: memory follows one piece, never a whole entry.
constexpr size_t kReadPiece = 64 * 1024;

std::atomic<bool (*)()> s_inAsyncGroup{nullptr};
std::atomic<JobManager*> s_jobManager{nullptr};
std::atomic<int32_t> s_pendingJobs{0};
std::atomic<uint64_t> s_maxTotal{kZipMaxTotalBytes};
std::atomic<uint32_t> s_maxEntries{kZipMaxEntries};

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Builds "destination/name" into `full`; false when the path does not fit (it is then skipped
// rather than written under a cut-off name).
bool BuildFullPath(const char* destination, const char* name, std::string* full)
{
    *full = destination;
    *full += '/';
    *full += name;
    return full->size() < kZipPathSize;
}

// Archives made on other systems separate folders with '\\'; here they become real folders.
std::string OnDisk(const std::string& full)
{
    std::string p(full);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// Where the entries go: files on disk (through temporary names), or a visitor (memory).
struct Sink {
    void (*visit)(void*, const char*, const uint8_t*, size_t) = nullptr;
    void* user = nullptr;
    bool asyncMessages = false;
};

struct PendingFile {
    std::string temp;
    std::string final;
};

enum class EntryResult { kDone, kWriteFailed, kRefused };

// Streams entry `index` (its header promising `headerSize` bytes) to its target. At most one byte
// more than promised is asked for, so a lying header is caught without inflating what it hides.
EntryResult StreamEntry(zip_t* za, zip_uint64_t index, uint64_t headerSize, const std::string& full, const Sink& sink,
                        uint64_t* total, std::vector<uint8_t>& piece, std::vector<PendingFile>* pending)
{
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) return EntryResult::kRefused;
    const bool toDisk = !sink.visit;
    int fd = -1;
    PendingFile file;
    bool writeOk = true;
    if (toDisk && headerSize > 0) {
        file.final = OnDisk(full);
        File_CreateDirectoryForPath(file.final.c_str());
        fd = FileSystem_OpenTemp(file.final.c_str(), &file.temp);
        writeOk = fd >= 0;
    }
    std::vector<uint8_t> whole;  // the visitor's copy
    uint64_t got = 0;
    bool damaged = false;
    while (got <= headerSize) {
        const uint64_t want = std::min<uint64_t>(piece.size(), headerSize + 1 - got);
        const zip_int64_t n = zip_fread(f, piece.data(), want);
        if (n < 0) {
            damaged = true;
            break;
        }
        if (n == 0) break;
        got += uint64_t(n);
        *total += uint64_t(n);
        if (got > headerSize || *total > s_maxTotal.load()) break;
        if (fd >= 0 && writeOk) writeOk = FileSystem_WriteAll(fd, piece.data(), size_t(n));
        if (!toDisk) whole.insert(whole.end(), piece.data(), piece.data() + n);
    }
    if (zip_fclose(f) != 0) damaged = true;
    const bool refused = damaged || got != headerSize || *total > s_maxTotal.load();
    if (fd >= 0) {
        writeOk = FileSystem_Close(fd) && writeOk;
        if (refused || !writeOk) FileSystem_RemoveFile(file.temp.c_str());
        else pending->push_back(std::move(file));
    }
    if (refused) return EntryResult::kRefused;
    if (!writeOk) return EntryResult::kWriteFailed;
    if (!toDisk && got > 0) sink.visit(sink.user, full.c_str(), whole.data(), whole.size());
    return EntryResult::kDone;
}

struct ExtractResult {
    int32_t count = 0;
    bool refused = false;
    bool writeFailed = false;
};

void Refuse(const char* archive, const char* why) { KZ_ERROR_PRINTF("UNZIP: %s refused: %s\n", archive, why); }

// Extracts an open archive: the limits first, then every safe entry, then the renames.
ExtractResult ExtractArchive(zip_t* za, const char* archive, const char* destination, int32_t nameCapacity,
                             int32_t slotSize, char* slots, const Sink& sink)
{
    ExtractResult result;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    result.count = n > INT32_MAX ? INT32_MAX : int32_t(n);
    if (n > zip_int64_t(s_maxEntries.load())) {
        Refuse(archive, "too many entries");
        result.refused = true;
        return result;
    }
    std::vector<uint64_t> sizes(size_t(n > 0 ? n : 0));
    uint64_t claimed = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            Refuse(archive, "an entry without a size");
            result.refused = true;
            return result;
        }
        sizes[size_t(i)] = st.size;
        claimed += st.size;
        if (st.size > s_maxTotal.load() || claimed > s_maxTotal.load()) {
            Refuse(archive, "it would unpack to more than the limit");
            result.refused = true;
            return result;
        }
    }
    std::vector<uint8_t> piece(kReadPiece);
    std::vector<PendingFile> pending;
    std::string full;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < n && !result.refused; ++i) {
        const char* name = zip_get_name(za, zip_uint64_t(i), 0);
        if (!name || !BuildFullPath(destination, name, &full) || !Zip_IsSafePath(destination, full.c_str())) {
            KZ_ERROR_PRINTF("UNZIP: Suspicious zip entry file will be ignored: %s\n", name ? full.c_str() : destination);
            continue;
        }
        if (slots && slotSize > 0 && i < nameCapacity)
            std::snprintf(slots + size_t(i) * size_t(slotSize), size_t(slotSize), "%s", full.c_str());
        switch (StreamEntry(za, zip_uint64_t(i), sizes[size_t(i)], full, sink, &total, piece, &pending)) {
        case EntryResult::kDone: break;
        case EntryResult::kRefused:
            Refuse(archive, ("entry " + full + " is damaged or its size differs from its header").c_str());
            result.refused = true;
            break;
        case EntryResult::kWriteFailed:
            result.writeFailed = true;
            if (sink.asyncMessages) KZ_ERROR_PRINTF("Couldn't write file: %s\n", full.c_str());
            else KZ_ERROR_PRINTF("UNZIP: Failed to write compressed file entry :o\n");
            break;
        }
    }
    for (const PendingFile& p : pending) {
        if (result.refused) {
            FileSystem_RemoveFile(p.temp.c_str());
        } else if (FileSystem_Rename(p.temp.c_str(), p.final.c_str()) != 0) {
            FileSystem_RemoveFile(p.temp.c_str());
            result.writeFailed = true;
            if (sink.asyncMessages) KZ_ERROR_PRINTF("Couldn't write file: %s\n", p.final.c_str());
            else KZ_ERROR_PRINTF("UNZIP: Failed to write compressed file entry :o\n");
        }
    }
    return result;
}

// ---- the asynchronous form ----

struct ZipJob {
    int32_t asyncId = -1;
    std::string archive;
    std::string destination;
};

JobManager* Jobs()
{
    JobManager* jm = s_jobManager.load();
    return jm ? jm : &JobManager_Global();
}

// Opens an archive read-only through the file system's open (a regular file only, no link followed
// below the save area); null when it cannot be opened.
zip_t* OpenArchive(const char* path)
{
    const int fd = FileSystem_Open(path, "rb");
    if (fd < 0) return nullptr;
    int err = 0;
    zip_t* za = zip_fdopen(fd, ZIP_RDONLY, &err);  // adopts the descriptor when it succeeds
    if (!za) FileSystem_Close(fd);
    return za;
}

// Worker thread: the whole extraction, then its one completion.
void Zip_ExtractJob(void* user)
{
    ZipJob* job = static_cast<ZipJob*>(user);
    int32_t status = -1;
    if (!FileSystem_StatFollow(job->archive.c_str()).isRegular) {
        KZ_ERROR_PRINTF("Couldn't load zip file: %s\n", job->archive.c_str());
    } else if (job->destination.empty()) {
        KZ_ERROR_PRINTF("Unable to open %s for decompression\n", job->archive.c_str());
    } else {
        zip_t* za = OpenArchive(job->archive.c_str());
        if (!za) {
            KZ_ERROR_PRINTF("Unable to open %s for decompression\n", job->archive.c_str());
        } else {
            Sink sink;
            sink.asyncMessages = true;
            const ExtractResult r = ExtractArchive(za, job->archive.c_str(), job->destination.c_str(), 0, 0, nullptr, sink);
            zip_discard(za);
            status = (r.refused || r.writeFailed) ? -1 : 0;
        }
    }
    AsyncCompletion_Post({kAsyncEventSaveLoad, job->asyncId, status});
    delete job;
    s_pendingJobs.fetch_sub(1);
}

}  // namespace

bool Zip_IsSafePath(const char* destination, const char* full)
{
    if (!destination || !full) return false;
    const size_t dl = std::strlen(destination);
    const size_t fl = std::strlen(full);
    if (fl <= dl || !IsPathSeparator(full[dl])) return false;
    for (size_t i = 0; i < dl; ++i)
        if (std::tolower((unsigned char)destination[i]) != std::tolower((unsigned char)full[i])) return false;
    // rest = separator + entry name. A name that itself begins with a separator is absolute.
    const char* rest = full + dl + 1;
    if (*rest == '\0' || IsPathSeparator(*rest)) return false;
    // Walk the components of the name: "..", and drive prefixes such as "C:" or "c:x", leave the
    // destination on some system; refuse them wherever they appear.
    const char* p = rest;
    while (*p) {
        const char* start = p;
        while (*p && !IsPathSeparator(*p)) ++p;
        const size_t len = (size_t)(p - start);
        if (len == 2 && start[0] == '.' && start[1] == '.') return false;
        if (len >= 2 && std::isalpha((unsigned char)start[0]) && start[1] == ':') return false;
        if (*p) ++p;
    }
    return true;
}

int32_t Zip_ExtractFromMemory(const uint8_t* data, size_t size, const char* destination, const char* archiveName,
                              void (*visit)(void*, const char*, const uint8_t*, size_t), void* user)
{
    // No bytes at all are no archive (libzip would read them as an empty one; the file forms refuse them).
    if (!destination || !*destination || !data || size == 0) return -1;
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
    Sink sink;
    static void (*const kIgnore)(void*, const char*, const uint8_t*, size_t) = [](void*, const char*, const uint8_t*,
                                                                                  size_t) {};
    sink.visit = visit ? visit : kIgnore;
    sink.user = user;
    const ExtractResult r = ExtractArchive(za, archiveName ? archiveName : "", destination, 0, 0, nullptr, sink);
    zip_discard(za);
    return r.refused ? -1 : r.count;
}

int32_t Zip_Unzip(const char* archive, const char* destination, int32_t nameCapacity, int32_t slotSize, char* slots)
{
    if (!archive || !destination || !*destination) return 0;
    zip_t* za = OpenArchive(archive);
    if (!za) {
        KZ_ERROR_PRINTF("Unable to open %s for decompression\n", archive);
        return 0;
    }
    const ExtractResult r = ExtractArchive(za, archive, destination, nameCapacity, slotSize, slots, Sink());
    zip_discard(za);
    return r.refused ? 0 : r.count;
}

int32_t Zip_UnzipAsync(const char* archive, const char* destination)
{
    bool (*inGroup)() = s_inAsyncGroup.load();
    if (inGroup && inGroup()) {
        VM_Error("zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return -1;
    }
    if (!archive || !destination) return -1;
    ZipJob* job = new ZipJob();
    job->archive = archive;
    job->destination = destination;
    job->asyncId = Async_NextRequestId();
    s_pendingJobs.fetch_add(1);
    const int32_t id = job->asyncId;
    if (Jobs()->AddJob(Zip_ExtractJob, job, -1, nullptr, 0, false) < 0) {
        delete job;
        s_pendingJobs.fetch_sub(1);
        return -1;
    }
    return id;
}

void Zip_SetLimits(uint64_t maxTotalBytes, uint32_t maxEntries)
{
    s_maxTotal.store(maxTotalBytes ? maxTotalBytes : kZipMaxTotalBytes);
    s_maxEntries.store(maxEntries ? maxEntries : kZipMaxEntries);
}

void Zip_SetAsyncGroupQuery(bool (*inAsyncGroup)()) { s_inAsyncGroup.store(inAsyncGroup); }
bool Zip_InAsyncGroup()
{
    bool (*inGroup)() = s_inAsyncGroup.load();
    return inGroup && inGroup();
}
void Zip_SetJobManager(JobManager* manager) { s_jobManager.store(manager); }
JobManager* Zip_GetJobManager() { return s_jobManager.load(); }
int32_t Zip_PendingJobs() { return s_pendingJobs.load(); }
