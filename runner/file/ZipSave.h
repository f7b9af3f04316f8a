// Building zip archives for scripts: zip_create makes a KZZipFile (a collected script object),
// zip_add_file lists files to put into it, and zip_save loads those files asynchronously, builds
// the archive in memory on a worker and writes it to the save area, ending with one save/load
// event (subtype 72) whose map holds "id" (the value zip_save returned) and "status" (0 or -1).
//
// Life of a save: idle (entries can be added) -> saving (files loading, then the build on a
// worker, then the write) -> idle after the end event. The archive is a permanent collector root
// for the whole save. Only the build runs off the main thread, on copies of the loaded bytes; every
// other step (the loads' and the write's completions, the end event, releasing buffers and the
// root) runs on the main thread, so a failed build ends the save there too. The status starts
// again from 0 at every zip_save.
//
// Main thread only, except the build job.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/gc/ScriptObject.h"

class JobManager;

constexpr int32_t OBJECT_KIND_ZIPFILE = 28;

struct KZZipEntry {
    std::string name;    // the name inside the archive
    std::string source;  // the file it is made from
    int32_t level = 0;
    int32_t buffer = -1; // the loaded bytes (a buffer index), -1 when none
};

class KZZipFile final : public KZObjectBase {
public:
    int32_t id = -1;      // request id of the current or last save
    int32_t level = 0;    // 0-9, kept with the archive (the writer uses its default compression)
    int32_t count = 0;
    std::atomic<int32_t> pending{0};
    std::atomic<bool> saving{false};
    std::string outputPath;
    int32_t inputBuffer = -1, outputBuffer = -1;
    int32_t status = 0;
    int64_t saveFlag = 0;
    std::vector<KZZipEntry> entries;

    // Registered with the collector (object kind 28).
    explicit KZZipFile(int32_t compressionLevel);
    ~KZZipFile() override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
};

// The archive a value holds, or null.
KZZipFile* Zip_ArchiveOf(const RValue* value);

// Appends an entry (copies of both names); false while the archive is saving.
bool Zip_AddEntry(KZZipFile* zip, const char* name, const char* source, int32_t level);

// zip_save's work after its argument checks (which include "not saving"): starts the save and
// returns the archive's id, or -1 when no file load could be started (no event follows). Raises
// "zip_save() - couldn't create buffer for output zip" when the work buffers cannot be made.
int32_t Zip_StartSave(KZZipFile* zip, const char* outputName);

// Builds an archive in memory from named byte blocks (default compression); false, with libzip's
// message in *error, when the archive cannot be made. Used by the build job and the tests.
struct ZipMemoryEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};
bool Zip_BuildInMemory(const std::vector<ZipMemoryEntry>& entries, std::vector<uint8_t>* out, std::string* error);

// ---- the asynchronous file loads and saves a save uses ----

// Completion of one load or save, on the main thread.
using ZipIoDone = void (*)(void* user, bool ok);
// The asynchronous buffer loads and saves of the async module. Until it installs its own, a
// built-in pair does the same work: the file is read (save area first, then the bundle) or written
// (through a temporary name, into the save area) on a job-manager worker, and the completion runs
// as a main-thread job. Both return the request id, or -1 when the work cannot be started.
struct ZipSaveIo {
    // Loads the whole file into the buffer (growing it) and then calls done.
    int32_t (*loadAsync)(int32_t buffer, const char* name, ZipIoDone done, void* user) = nullptr;
    // Copies the buffer's used bytes now, writes them to the file and then calls done.
    int32_t (*saveAsync)(int32_t buffer, const char* name, ZipIoDone done, void* user) = nullptr;
};
// Installs the loads and saves (copied); null restores the built-in pair.
void Zip_SetSaveIo(const ZipSaveIo* io);
// The built-in pair.
ZipSaveIo Zip_BuiltInSaveIo();
// Saves started and not yet ended (tests wait for zero).
int32_t Zip_SavesInProgress();
