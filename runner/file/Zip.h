// runner/file: bytes and files: zip extraction.
//
// Zip extraction behind zip_unzip and zip_unzip_async: every entry of an archive is written below
// a destination folder (already resolved into the save area by the built-ins). Archives are outside
// input:
//   - each entry's path is checked first; an entry that would land outside the destination is
//     skipped with a console line, and the rest of the archive is still extracted;
//   - an archive with more than kZipMaxEntries entries, or whose entries claim more than
//     kZipMaxTotalBytes in all, is refused before anything is written;
//   - each entry is streamed from the archive to a temporary file beside its target (memory holds
//     one piece at a time, never a whole entry or archive); an entry that inflates to more or fewer
//     bytes than its header says, or that is damaged, refuses the whole archive;
//   - the temporary files take their real names only once the whole archive has been read, so a
//     refused archive leaves nothing behind.
//
// The synchronous form does everything on the calling thread. The asynchronous form does it on a
// job-manager worker and then posts exactly one save/load completion (subtype 72, "id" and
// "status" 0 or -1) to the async completion queue (runner/run/AsyncCompletion.h).
#pragma once
#include <cstddef>
#include <cstdint>

class JobManager;

// Limits of one archive.
constexpr uint64_t kZipMaxTotalBytes = uint64_t(4) << 30;  // 4 GiB unpacked in all
constexpr uint32_t kZipMaxEntries = 65536;

// Whether `full` names a place strictly inside `destination`. `full` must start with the
// destination (compared without case) followed by '/' or '\\'; what follows is split at both
// separators and refused when it is empty, names an absolute path, holds a drive prefix ("C:") or
// a ".." component.
bool Zip_IsSafePath(const char* destination, const char* full);

// Extracts every entry of the archive file into `destination`. The "%s/%s" path of safe entry i
// (i < nameCapacity) is written into slot i of `slots` (slots `slotSize` bytes apart, cut to
// slotSize - 1 characters); `slots` may be null. Returns the archive's entry count, 0 when the
// archive cannot be opened, the destination is empty, or the archive is refused.
int32_t Zip_Unzip(const char* archive, const char* destination, int32_t nameCapacity, int32_t slotSize,
                  char* slots);

// Starts the asynchronous extraction; returns its async id, or -1 when it cannot start (inside a
// buffer async group: reported through the runtime error report).
int32_t Zip_UnzipAsync(const char* archive, const char* destination);

// Reads an archive held in memory without writing anything: calls `visit` for every safe entry
// with its full path and bytes (each entry read whole, within the limits). Returns the entry
// count, or -1 when the bytes are not an archive or the archive is refused. Used by the fuzz target.
int32_t Zip_ExtractFromMemory(const uint8_t* data, size_t size, const char* destination, const char* archiveName,
                              void (*visit)(void* user, const char* fullPath, const uint8_t* bytes, size_t length),
                              void* user);

// Lowers the limits (tests and fuzzing); zero restores the defaults above.
void Zip_SetLimits(uint64_t maxTotalBytes, uint32_t maxEntries);

// ---- Hooks of modules that are not here yet ----

// Whether a buffer async group is open (buffer_async_group_begin ... end). Null: never.
void Zip_SetAsyncGroupQuery(bool (*inAsyncGroup)());
// Whether the installed query says a group is open.
bool Zip_InAsyncGroup();
// The job manager the asynchronous form (and zip_save, ZipSave.h) uses (null: JobManager_Global()).
void Zip_SetJobManager(JobManager* manager);
JobManager* Zip_GetJobManager();
// Asynchronous extractions started and not yet finished.
int32_t Zip_PendingJobs();
