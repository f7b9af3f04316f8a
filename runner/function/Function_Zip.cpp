// The zip unpacking built-ins (see Function_Zip.h). The extraction itself (path checks, libzip,
// the asynchronous stages and the one completion event) is runner/file/Zip.cpp.
#include "runner/function/Function_Zip.h"


#include "runner/code/Code_Function.h"
#include "runner/file/FileResolve.h"
#include "runner/file/Zip.h"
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
