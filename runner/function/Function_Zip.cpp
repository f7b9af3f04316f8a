// The zip unpacking built-ins (see Function_Zip.h). The extraction itself (path checks, libzip,
// the asynchronous stages and the one completion event) is runner/file/Zip.cpp.
#include "runner/function/Function_Zip.h"


#include "runner/code/Code_Function.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
#include "runner/file/ZipSave.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/platform/GameFolders.h"
#include "runner/run/CommandLine.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"


using R = RValue;

// zip_unzip(zip file, destination folder): the archive's entry count, 0 when it cannot be opened.
void F_zip_unzip(R& r, CInstance*, CInstance*, int32_t, R* a) {
    const std::string archive = Zip_ResolveArchivePath(KZGS(a, 0));
    const std::string destination = Zip_ResolveDestination(KZGS(a, 1));
    RValue_SetInt32(&r, Zip_Unzip(archive.c_str(), destination.c_str(), 0, 0, nullptr));
}

// zip_unzip_async(zip file, destination folder): the request id, or -1. The end arrives as one
// save/load asynchronous event whose map holds "id" and "status".
void F_zip_unzip_async(R& r, CInstance*, CInstance*, int32_t, R* a) {
    RValue_SetInt32(&r, -1);
    const std::string archive = Zip_ResolveArchivePath(KZGS(a, 0));
    const std::string destination = Zip_ResolveDestination(KZGS(a, 1));
    RValue_SetInt32(&r, Zip_UnzipAsync(archive.c_str(), destination.c_str()));
}

// zip_create([level = 0]): a new archive object; a level outside 0 to 9 is reported and 0 is used.
void F_zip_create(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    int32_t level = 0;
    if (argc > 0) {
        level = KZGI32(a, 0);
        if (level < 0 || level > 9) {
            KZ_DEBUG_PRINTF("zip_create() - compression level must be between 0 and 9 but specified value was %d - "
                            "reverting to default\n",
                            level);
            level = 0;
        }
    }
    KZZipFile* zip = new KZZipFile(level);
    RValue_Free(&r);
    RValue_InitObject(&r, zip);
}

// zip_add_file(archive, name in archive, source file, [level]): 0.
void F_zip_add_file(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetInt32(&r, -1);
    if (argc < 3) return VM_ErrorText("zip_add_file() - wrong number of arguments passed to function");
    KZZipFile* zip = Zip_ArchiveOf(&a[0]);
    if (!zip) return VM_ErrorText("zip_add_file() - first argument should be zip file object");
    if (a[1].Kind() != VALUE_STRING)
        return VM_ErrorText("zip_add_file() - second argument should be path to destination location in zip file");
    if (a[2].Kind() != VALUE_STRING) return VM_ErrorText("zip_add_file() - third argument should be path to source file");
    if (zip->saving.load())
        return VM_ErrorText("zip_add_file() - can't add new file as specified zip file is currently being saved");
    const int32_t level = argc > 3 ? KZGI32(a, 3) : 0;
    Zip_AddEntry(zip, RValue_StringOrEmpty(&a[1]), RValue_StringOrEmpty(&a[2]), level);
    RValue_SetInt32(&r, 0);
}

// zip_save(archive, output file): the request id (the end arrives as one save/load event), or -1
// when no file could be loaded (no event).
void F_zip_save(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetInt32(&r, -1);
    if (Zip_InAsyncGroup())
        return VM_ErrorText(
            "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    if (argc != 2) return VM_ErrorText("zip_save() - wrong number of arguments passed to function");
    KZZipFile* zip = Zip_ArchiveOf(&a[0]);
    if (!zip) return VM_ErrorText("zip_save() - first argument should be zip file object");
    if (a[1].Kind() != VALUE_STRING) return VM_ErrorText("zip_save() - second argument should be output path");
    if (zip->saving.load())
        return VM_ErrorText(
            "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
    RValue_SetInt32(&r, Zip_StartSave(zip, RValue_StringOrEmpty(&a[1])));
}

std::string Zip_ResolveArchivePath(const char* name) {
    if (!name) return {};
    const std::string save = File_ResolveForWrite(name);
    if (!save.empty() && File_Exists(save.c_str())) return save;
    const std::string bundle = File_ResolveForRead(name);
    if (!bundle.empty() && File_Exists(bundle.c_str())) return bundle;
    // Missing everywhere: the save-area name, so the failure line names where it was looked for
    // (empty when the name is refused).
    return save;
}

std::string Zip_ResolveDestination(const char* name) {
    if (!name || !*name) {
        // The top of the save area.
        std::string top = File_GetSaveFolder();
        while (top.size() > 1 && top.back() == '/') top.pop_back();
        return top;
    }
    return File_ResolveForWrite(name);
}
