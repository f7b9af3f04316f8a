// The zip unpacking built-ins (see Function_Zip.h). The extraction itself (path checks, libzip,
// the asynchronous stages and the one completion event) is runner/file/Zip.cpp.
#include "runner/function/Function_Zip.h"

#include <filesystem>

#include "runner/code/Code_Function.h"
#include "runner/file/Zip.h"
#include "runner/platform/GameFolders.h"
#include "runner/run/CommandLine.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace {

std::string s_saveOverride;
std::string s_bundleOverride;

std::string SaveArea() {
    if (!s_saveOverride.empty()) return s_saveOverride;
    return GameFolders_GetSavePrefix(nullptr);  // the cached prefix; empty before a game is loaded
}

std::string Bundle() {
    if (!s_bundleOverride.empty()) return s_bundleOverride;
    const std::string& game = Runner_Settings().game;
    const size_t slash = game.find_last_of('/');
    return slash == std::string::npos ? std::string() : game.substr(0, slash + 1);
}

std::string Join(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    std::string out = folder;
    if (out.back() != '/') out += '/';
    return out + name;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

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

struct Entry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
};
const Entry kZipFunctions[] = {
    {"zip_unzip", F_zip_unzip, 2},
    {"zip_unzip_async", F_zip_unzip_async, 2},
};

}  // namespace

std::string Zip_ResolveArchivePath(const char* name) {
    if (!name) name = "";
    if (name[0] == '/') return name;
    const std::string save = Join(SaveArea(), name);
    if (Exists(save)) return save;
    const std::string bundle = Join(Bundle(), name);
    if (Exists(bundle)) return bundle;
    return save;
}

std::string Zip_ResolveDestination(const char* name) {
    if (!name) name = "";
    if (name[0] == '/') return name;
    std::string out = Join(SaveArea(), name);
    // "folder/" and "folder" name the same destination; entries are joined with one separator.
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

void Zip_SetFolders(const char* saveArea, const char* bundle) {
    s_saveOverride = saveArea ? saveArea : "";
    s_bundleOverride = bundle ? bundle : "";
}

void Function_Zip_Register() {
    for (const Entry& e : kZipFunctions) Code_Function_Add(e.name, e.routine, e.argc, false);
}
