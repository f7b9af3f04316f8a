// runner/file: bytes and files: zip extraction.
//
// Zip extraction behind zip_unzip and zip_unzip_async: every entry of an archive is written below
// a destination folder. Archives are outside input, so each entry's path is checked first and an
// entry that would land outside the destination is skipped with a console line; the rest of the
// archive is still extracted.
//
// The synchronous form does everything on the calling thread. The asynchronous form runs in three
// stages: a worker job reads the archive and decompresses every entry into memory, a main-thread
// job starts one write per extracted file, and the write that finishes last posts exactly one
// save/load completion (subtype 72, "id" and "status" 0 or -1) to the async completion queue
// (runner/run/AsyncCompletion.h).
#pragma once
#include <cstddef>
#include <cstdint>

class JobManager;

// Whether `full` names a place strictly inside `destination`. `full` must start with the
// destination (compared without case) followed by '/' or '\\'; what follows is split at both
// separators and refused when it is empty, names an absolute path, holds a drive prefix ("C:") or
// a ".." component.
bool Zip_IsSafePath(const char* destination, const char* full);

// Extracts every entry of the archive file into `destination`. The "%s/%s" path of safe entry i
// (i < nameCapacity) is written into slot i of `slots` (slots `slotSize` bytes apart, cut to
// slotSize - 1 characters); `slots` may be null. Returns the archive's entry count, 0 when the
// archive cannot be opened.
int32_t Zip_Unzip(const char* archive, const char* destination, int32_t nameCapacity, int32_t slotSize,
                  char* slots);

// Starts the asynchronous extraction; returns its async id, or -1 when it cannot start (inside a
// buffer async group: reported through the runtime error report).
int32_t Zip_UnzipAsync(const char* archive, const char* destination);

// Extracts an archive held in memory (the worker stage of the asynchronous form, without writing):
// calls `visit` for every safe entry with its full path and bytes. Returns the entry count, or -1
// when the bytes are not an archive. Used by the fuzz target and by the worker stage.
int32_t Zip_ExtractFromMemory(const uint8_t* data, size_t size, const char* destination, const char* archiveName,
                              void (*visit)(void* user, const char* fullPath, const uint8_t* bytes, size_t length),
                              void* user);

// ---- Hooks of modules that are not here yet ----

// Writes a file of the save area, creating its folders. The default writes `path` as given
// (relative to the working folder). Null restores the default.
using ZipFileWriter = bool (*)(const char* path, const uint8_t* bytes, size_t length);
void Zip_SetFileWriter(ZipFileWriter writer);
// Whether a buffer async group is open (buffer_async_group_begin ... end). Null: never.
void Zip_SetAsyncGroupQuery(bool (*inAsyncGroup)());
// The job manager the asynchronous form uses (null: JobManager_Global()).
void Zip_SetJobManager(JobManager* manager);
// Asynchronous extractions started and not yet finished.
int32_t Zip_PendingJobs();
