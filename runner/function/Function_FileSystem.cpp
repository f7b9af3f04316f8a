// The file-system, file-name, parameter and environment built-ins (see Function_File.h). Every name
// is resolved against the save area (writing) and the bundle (reading); a name the resolver refuses
// finds nothing.
#include "runner/function/Function_File.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/system/FileSystem.h"
#include "runner/file/Directory.h"
#include "runner/file/FileResolve.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Support.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

FileFindList s_findList;
bool s_findActive = false;

void FileSystemSetText(R& r, const std::string& text) { RValue_SetString(&r, text.c_str()); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The resolved path of a name that exists in the save area, else in the bundle, else "".
std::string ExistingPath(const char* name)
{
    const std::string save = File_ResolveForWrite(name);
    if (!save.empty() && File_Exists(save.c_str())) return save;
    const std::string bundle = File_ResolveForRead(name);
    if (!bundle.empty() && File_Exists(bundle.c_str())) return bundle;
    return {};
}

// Support_FilenamePath as a string.
std::string FolderPart(const char* text, bool withSeparator)
{
    char* part = Support_FilenamePath(text, withSeparator);
    std::string out = part ? part : "";
    KZ_FREE(part);
    return out;
}

bool HasFolderPart(const char* name) { return std::strchr(name, '/') || std::strchr(name, '\\'); }

// The command-line tokens: the program first, then the arguments as the runner read them.
std::vector<std::string> Tokens()
{
    std::vector<std::string> tokens;
    tokens.push_back(Runner_ProgramName().empty() ? FileSystem_ExecutablePath() : Runner_ProgramName());
    for (const std::string& t : Runner_Arguments()) tokens.push_back(t);
    return tokens;
}

}  // namespace

// ---- whole files ----

void F_file_exists(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    RValue_SetReal(&r, File_ExistsInBundle(name) || File_ExistsInSaveArea(name) ? 1.0 : 0.0);
}

// file_delete(fname): only a file in the save area is deleted.
void F_file_delete(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    RValue_SetReal(&r, File_ExistsInSaveArea(name) && File_DeleteFromSaveArea(name) ? 1.0 : 0.0);
}

void F_file_rename(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* from = KZGS(a, 0);
    const char* to = KZGS(a, 1);
    RValue_SetReal(&r, 0);
    if (!File_ExistsInSaveArea(from)) return;
    const std::string f = File_ResolveForWrite(from);
    std::string t = File_ResolveForWrite(to);
    if (f.empty() || t.empty()) return;
    // A new name that differs from the old one only in letter case resolves to the file itself (save
    // names match in any case): the file takes the new spelling.
    if (t == f) t = t.substr(0, t.find_last_of('/') + 1) + File_GetName(to);
    RValue_SetReal(&r, File_Rename(f.c_str(), t.c_str()) == 0 ? 1.0 : 0.0);
}

// file_copy(fname, newname): the save-area file, else the bundle file, copied into the save area
// (its folder made); 0, or -1 with a console line.
void F_file_copy(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    const char* newName = KZGS(a, 1);
    RValue_SetReal(&r, -1);
    std::string source = ExistingPath(name);
    int32_t size = 0;
    uint8_t* bytes = source.empty() ? nullptr : File_LoadWhole(source.c_str(), &size);
    if (!bytes) bytes = File_LoadFromBundle(name, &size);
    if (!bytes) {
        KZ_DEBUG_PRINTF("Unable to open source file %s\n", source.empty() ? name : source.c_str());
        return;
    }
    const std::string destination = File_NameEndsInSeparator(newName) ? std::string() : File_ResolveForWrite(newName);
    if (!destination.empty()) File_CreateDirectoryForPath(destination.c_str());
    const bool written = !destination.empty() && File_SaveToSaveArea(destination.c_str(), bytes, size);
    KZ_FREE(bytes);
    if (!written) {
        KZ_DEBUG_PRINTF("Unable to open destination file %s\n", destination.empty() ? newName : destination.c_str());
        return;
    }
    RValue_SetReal(&r, 0);
}

// ---- folders ----

void F_directory_exists(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    const std::string save = File_ResolveForWrite(name);
    bool found = !save.empty() && File_DirectoryExists(save.c_str());
    if (!found) {
        const std::string bundle = File_ResolveForRead(name);
        found = !bundle.empty() && File_DirectoryExists(bundle.c_str());
    }
    RValue_SetReal(&r, found ? 1.0 : 0.0);
}

void F_directory_create(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const std::string path = File_ResolveForWrite(KZGS(a, 0));
    RValue_SetReal(&r, !path.empty() && File_CreateDirectory(path.c_str()) ? 1.0 : 0.0);
}

// directory_destroy(dname): the folder and everything in it. The save area itself (names such as
// "." or "" that resolve to it) and any folder holding it are refused; links inside are removed as
// links, never followed.
void F_directory_destroy(R&, CInstance*, CInstance*, int32_t, R* a)
{
    const std::string path = File_ResolveForWrite(KZGS(a, 0));
    if (path.empty()) return;
    const std::string save = File_GetSaveFolder();
    const std::string folded = File_FoldPath("", path.c_str());
    if (folded.empty() || folded == "/" || (!save.empty() && File_PathIsWithin(File_FoldPath("", save.c_str()), folded))) {
        KZ_DEBUG_PRINTF("directory_destroy: refusing to delete %s\n", path.c_str());
        return;
    }
    if (File_DirectoryExists(path.c_str())) Directory_DeleteTree(path.c_str());
}

// ---- listing ----

void F_file_find_first(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    s_findList.Clear();
    s_findActive = false;
    const char* mask = KZGS(a, 0);
    const double attr = KZGR(a, 1);
    // A mask that ends in a separator, or that names the save area or the game's folder itself ("",
    // ".", "sub/.."), names no entry to list: listing it would give the root's own name, found in
    // the folder above it, outside both roots.
    auto root = [](const std::string& folder) { return File_FoldPath("", folder.c_str()); };
    auto pattern = [&](std::string path) {
        if (File_NameEndsInSeparator(mask) || path == root(File_GetSaveFolder()) || path == root(File_GetBundleFolder()))
            path.clear();
        return path;
    };
    const std::string save = pattern(File_ResolveForWrite(mask));
    const std::string bundle = pattern(File_ResolveForRead(mask));
    FileFind_Collect(&s_findList, save.c_str(), bundle.c_str(), attr);
    if (s_findList.names.empty()) return FileSystemSetText(r, "");
    s_findActive = true;
    s_findList.position = 1;
    FileSystemSetText(r, s_findList.names[0]);
}

void F_file_find_next(R& r, CInstance*, CInstance*, int32_t, R*)
{
    if (!s_findActive || s_findList.position >= int32_t(s_findList.names.size())) return FileSystemSetText(r, "");
    FileSystemSetText(r, s_findList.names[size_t(s_findList.position++)]);
}

void F_file_find_close(R&, CInstance*, CInstance*, int32_t, R*)
{
    s_findList.Clear();
    s_findActive = false;
}

void F_file_attributes(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetReal(&r, double(File_GetAttributes(KZGS(a, 0)) & KZGI32(a, 1)));
}

// ---- file names ----

void F_filename_name(R& r, CInstance*, CInstance*, int32_t, R* a) { FileSystemSetText(r, File_GetName(KZGS(a, 0))); }
void F_filename_ext(R& r, CInstance*, CInstance*, int32_t, R* a) { FileSystemSetText(r, File_GetExtension(KZGS(a, 0))); }
void F_filename_drive(R& r, CInstance*, CInstance*, int32_t, R* a) { FileSystemSetText(r, File_GetDrive(KZGS(a, 0))); }

// filename_change_ext(fname, newext): the text before the last "." (anywhere) and newext as given;
// without a dot, "name.ext" unless newext is empty or begins with its own dot.
void F_filename_change_ext(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const std::string name = KZGS(a, 0);
    const std::string ext = KZGS(a, 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) return FileSystemSetText(r, name.substr(0, dot) + ext);
    if (!ext.empty() && ext[0] != '.') return FileSystemSetText(r, name + "." + ext);
    FileSystemSetText(r, name + ext);
}

// filename_dir(fname): the folder part without its separator; a bare name is looked up (save area,
// then bundle) and its real folder given, "" when it exists in neither.
void F_filename_dir(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    std::string dir = FolderPart(name, false);
    if (dir.empty() && !HasFolderPart(name)) {
        const std::string found = ExistingPath(name);
        dir = found.empty() ? std::string() : FolderPart(found.c_str(), false);
    }
    if (dir.size() > 1 && IsSeparator(dir.back())) dir.pop_back();
    FileSystemSetText(r, dir);
}

// filename_path(fname): the folder part with its separator; a bare name is looked up as for
// filename_dir and its folder given with a trailing backslash (which every resolver reads as a
// separator), unless it already ends in one.
void F_filename_path(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* name = KZGS(a, 0);
    if (!*name) return FileSystemSetText(r, "");
    if (HasFolderPart(name)) return FileSystemSetText(r, FolderPart(name, true));
    const std::string found = ExistingPath(name);
    if (found.empty()) return FileSystemSetText(r, "");
    std::string dir = FolderPart(found.c_str(), false);
    if (dir.empty() || !IsSeparator(dir.back())) dir += '\\';
    FileSystemSetText(r, dir);
}

// ---- command line and environment ----

int32_t Parameter_Count() { return int32_t(Runner_Arguments().size()) + 1; }

char* Parameter_String(int32_t n)
{
    const std::vector<std::string> tokens = Tokens();
    if (n < 0 || n >= int32_t(tokens.size())) return nullptr;
    char* copy = static_cast<char*>(KZ_ALLOC(tokens[size_t(n)].size() + 1));
    if (copy) std::memcpy(copy, tokens[size_t(n)].c_str(), tokens[size_t(n)].size() + 1);
    return copy;
}

void F_parameter_count(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Parameter_Count()); }

void F_parameter_string(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    char* token = Parameter_String(KZGI32(a, 0));
    RValue_SetString(&r, token ? token : "");
    KZ_FREE(token);
}

void F_environment_get_variable(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* value = std::getenv(KZGS(a, 0));
    FileSystemSetText(r, value ? value : "");
}
