#include "runner/file/FileResolve.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/system/FileSystem.h"
#include "runner/platform/GameFolders.h"
#include "runner/platform/JobManager.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/UTF8.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"

namespace {

std::mutex s_rootsLock;
std::string s_bundleOverride, s_saveOverride;
std::string s_bundleDefault;  // computed once from the game file
std::string s_confinedSave;   // the save area as last handed to the file system's confinement

struct WhitelistEntry {
    std::string path;
    std::string lowered;  // the path with every code point lower-cased, for matching
    bool isFolder;
};
std::mutex s_listLock;
std::deque<WhitelistEntry> s_lists[2];  // newest first

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string WithSlash(std::string s)
{
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

void* AllocBlock(size_t n) { return MemoryManager_Alloc(n, __FILE__, __LINE__, false); }
void FreeBlock(void* p) { MemoryManager_Free(p); }

// Copies a resolved text into the caller's buffer; a path that does not fit is refused rather
// than cut (a cut path would name some other file).
int CopyOut(char* out, size_t outSize, const std::string& path)
{
    if (!out || outSize == 0) return 0;
    if (path.size() + 1 > outSize) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

// The part of `path` below `folder` (both folded; `path` within `folder`), without a leading '/'.
std::string Below(const std::string& path, const std::string& folder)
{
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    if (path.size() <= f.size()) return {};
    return path.substr(f == "/" ? 1 : f.size() + 1);
}

// Every code point lower-cased: whitelist entries name places the game or the player chose, in
// whatever letter case, so they match paths case-blind.
std::string LowerCodePoints(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const char* at = text.c_str();
    char bytes[4];
    while (uint32_t c = UTF8_GetChar(&at)) out.append(bytes, size_t(UTF8_Encode(bytes, UTF8_ToLower(c))));
    return out;
}

bool ListMatch(FileWhitelist list, const std::string& folded, bool foldersOnly)
{
    std::lock_guard<std::mutex> lock(s_listLock);
    if (s_lists[list].empty()) return false;
    const std::string lowered = LowerCodePoints(folded);
    for (const WhitelistEntry& e : s_lists[list]) {
        if (e.isFolder) {
            if (File_PathIsWithin(lowered, e.lowered)) return true;
        } else if (!foldersOnly && lowered == e.lowered) {
            return true;
        }
    }
    return false;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
    }
    return true;
}

// The save area is written by the game itself, which may spell one name in several cases ("Save1.dat"
// written, "save1.dat" read), as a case-blind file system lets it, and the bundle's files are named
// by data files made on such systems: a path below the root that does not exist as spelt takes,
// part by part, an existing entry whose name differs only in case; the parts from the first one
// found in no case onwards stay as given (a new file, new folders, or a find mask).
std::string MatchCaseBelow(const std::string& root, const std::string& path)
{
    if (FileSystem_Stat(path.c_str()).exists) return path;
    const std::string relative = Below(path, root);
    if (relative.empty()) return path;
    std::string at = root;
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    size_t pos = 0;
    bool matching = true;
    while (pos < relative.size()) {
        size_t next = relative.find('/', pos);
        if (next == std::string::npos) next = relative.size();
        std::string part = relative.substr(pos, next - pos);
        pos = next + 1;
        if (matching && !FileSystem_Stat((at + "/" + part).c_str()).exists) {
            matching = false;
            std::vector<std::string> names;
            if (FileSystem_List(at.c_str(), &names)) {
                for (const std::string& n : names) {
                    if (SameIgnoringCase(n, part)) {
                        part = n;
                        matching = true;
                        break;
                    }
                }
            }
        }
        at += "/" + part;
    }
    return at;
}

struct LoadJob {
    std::string path;
    FileLoadCallback callback;
    void* user;
};

void LoadJobRun(void* data)
{
    LoadJob* job = static_cast<LoadJob*>(data);
    int32_t size = 0;
    uint8_t* bytes = job->path.empty() ? nullptr : File_LoadWhole(job->path.c_str(), &size);
    job->callback(bytes, bytes ? size : 0, job->user);
    delete job;
}

}  // namespace

// ---- roots ----

std::string File_GetBundleFolder()
{
    std::lock_guard<std::mutex> lock(s_rootsLock);
    if (!s_bundleOverride.empty()) return s_bundleOverride;
    if (s_bundleDefault.empty()) {
        const std::string& game = Runner_Settings().game;
        if (!game.empty()) {
            // The game file's folder, made absolute once against the folder the runner started in.
            const size_t slash = game.find_last_of("/\\");
            const std::string folder = slash == std::string::npos ? std::string() : game.substr(0, slash + 1);
            const std::string base = FileSystem_CurrentFolder();
            s_bundleDefault = WithSlash(File_FoldPath(base, folder.empty() ? "." : folder.c_str()));
        }
    }
    return s_bundleDefault;
}

// Links below the save area are never followed (the file system walks it folder by folder), so a
// link placed there cannot take a read, write, rename or copy outside; the confinement follows the
// save area wherever it is found.
std::string File_GetSaveFolder()
{
    std::string save;
    {
        std::lock_guard<std::mutex> lock(s_rootsLock);
        save = s_saveOverride;
    }
    if (save.empty()) {
        const std::string& prefix = GameFolders_GetSavePrefix(Game_GetHeader().projectName);
        if (!prefix.empty()) save = WithSlash(File_FoldPath("", prefix.c_str()));
    }
    std::lock_guard<std::mutex> lock(s_rootsLock);
    if (save != s_confinedSave) {
        s_confinedSave = save;
        FileSystem_SetConfinedRoots(save.empty() ? std::vector<std::string>() : std::vector<std::string>{save});
    }
    return save;
}

void File_SetRoots(const char* bundle, const char* saveArea)
{
    {
        std::lock_guard<std::mutex> lock(s_rootsLock);
        s_bundleOverride = (bundle && *bundle) ? WithSlash(File_FoldPath("", bundle)) : std::string();
        s_saveOverride = (saveArea && *saveArea) ? WithSlash(File_FoldPath("", saveArea)) : std::string();
        if (!bundle) s_bundleDefault.clear();
    }
    File_GetSaveFolder();  // moves the confinement along
}

bool File_SandboxOn() { return !Options_Get().allowLeavingSandbox; }

// ---- lexical paths ----

std::string File_FoldPath(const std::string& base, const char* name)
{
    if (!name) name = "";
    const bool absolute = IsSeparator(name[0]);
    std::string joined = (absolute || base.empty()) ? std::string(name) : base + "/" + name;
    const bool rooted = !joined.empty() && IsSeparator(joined[0]);
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < joined.size()) {
        while (i < joined.size() && IsSeparator(joined[i])) ++i;
        size_t j = i;
        while (j < joined.size() && !IsSeparator(joined[j])) ++j;
        if (j > i) {
            std::string part = joined.substr(i, j - i);
            if (part == "..") {
                // Above the root of an absolute path stays at the root; a relative path keeps it.
                if (!parts.empty() && parts.back() != "..") parts.pop_back();
                else if (!rooted) parts.push_back(part);
            } else if (part != ".") {
                parts.push_back(std::move(part));
            }
        }
        i = j;
    }
    std::string out = rooted ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    return out;
}

bool File_PathIsWithin(const std::string& path, const std::string& folder)
{
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    if (f.empty()) return false;
    if (f == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, f.size(), f) != 0) return false;
    return path.size() == f.size() || path[f.size()] == '/';
}

// ---- resolvers ----

std::string File_ResolveForRead(const char* name)
{
    // The empty name names no file (its full path cannot be had); it is refused rather than taken
    // as the game's folder itself.
    if (!name || !*name) return {};
    const std::string bundle = File_GetBundleFolder();
    if (bundle.empty() && !IsSeparator(name[0])) return {};
    const std::string full = File_FoldPath(bundle, name);
    // Data files made on case-blind systems spell their companions in any case: the same part-by-part
    // match as in the save area, so a find mask ("Data/*.png") also looks in the folder found.
    if (!bundle.empty() && File_PathIsWithin(full, bundle)) return MatchCaseBelow(bundle, full);
    if (!File_SandboxOn() || ListMatch(eWhitelist_Read, full, false)) return full;
    return {};
}

std::string File_ResolveForWrite(const char* name)
{
    if (!name || !*name) return {};
    const std::string save = File_GetSaveFolder();
    const std::string bundle = File_GetBundleFolder();
    std::string full;
    if (IsSeparator(name[0])) full = File_FoldPath("", name);
    else if (!save.empty()) full = File_FoldPath(save, name);
    else {
        // No save area is known: a relative name has nowhere to go.
        KZ_ERROR_PRINTF("Error! not allowing file operation with filename '%s'.\n", name);
        return {};
    }
    const bool listed = ListMatch(eWhitelist_Write, full, false);
    if (File_SandboxOn()) {
        std::string out;
        bool placed = false;
        // The save area is tested first: it may lie inside the game's folder (a portable set-up),
        // and a path already in it must not be redirected again.
        if (!save.empty() && File_PathIsWithin(full, save)) {
            out = MatchCaseBelow(save, full);
            placed = true;
        } else if (!bundle.empty() && File_PathIsWithin(full, bundle) && !save.empty()) {
            // The game's own files are never written: the write lands in the save area at the same
            // relative place.
            out = MatchCaseBelow(save, File_FoldPath(save, Below(full, bundle).c_str()));
            placed = true;
        }
        if (placed) {
            if (listed) KZ_ERROR_PRINTF("Warning! Save location - redirected to: '%s'\n", out.c_str());
            return out;
        }
    }
    if (!File_SandboxOn() || listed) return !save.empty() && File_PathIsWithin(full, save) ? MatchCaseBelow(save, full) : full;
    KZ_ERROR_PRINTF("Error! not allowing file operation with filename '%s'.\n", full.c_str());
    return {};
}

int File_ResolveBundlePath(char* out, size_t outSize, const char* name)
{
    if (!name) {
        CopyOut(out, outSize, std::string());
        return -1;
    }
    return CopyOut(out, outSize, File_ResolveForRead(name));
}

int File_ResolveSavePath(char* out, size_t outSize, const char* name)
{
    if (!name || !*name) {
        CopyOut(out, outSize, std::string());
        return -1;
    }
    return CopyOut(out, outSize, File_ResolveForWrite(name));
}

std::string File_ResolveExisting(const char* name)
{
    if (!name) return {};
    std::string path = File_ResolveForWrite(name);
    if (!path.empty() && File_Exists(path.c_str())) return path;
    path = File_ResolveForRead(name);
    if (!path.empty() && File_Exists(path.c_str())) return path;
    return {};
}

// ---- whitelists ----

const char* File_WhitelistAdd(FileWhitelist list, const char* path, bool isFolder)
{
    std::lock_guard<std::mutex> lock(s_listLock);
    std::string folded = File_FoldPath("", path);
    std::string lowered = LowerCodePoints(folded);
    s_lists[list].push_front({std::move(folded), std::move(lowered), isFolder});
    return s_lists[list].front().path.c_str();
}

bool File_WhitelistHasFolder(FileWhitelist list, const char* path)
{
    return path && ListMatch(list, File_FoldPath("", path), true);
}

bool File_WhitelistMatch(FileWhitelist list, const char* path)
{
    return path && ListMatch(list, File_FoldPath("", path), false);
}

void File_WhitelistClear()
{
    std::lock_guard<std::mutex> lock(s_listLock);
    s_lists[0].clear();
    s_lists[1].clear();
}

// ---- whole files ----

bool File_Exists(const char* resolvedPath)
{
    if (!resolvedPath || !*resolvedPath) return false;
    return FileSystem_StatFollow(resolvedPath).isRegular;
}

FILE* File_OpenUtf8(const char* resolvedPath, const char* mode)
{
    if (!resolvedPath || !*resolvedPath || !mode) return nullptr;
    return FileSystem_OpenStream(resolvedPath, mode);
}

bool File_ExistsInBundle(const char* name) { return File_Exists(File_ResolveForRead(name).c_str()); }
bool File_ExistsInSaveArea(const char* name) { return File_Exists(File_ResolveForWrite(name).c_str()); }

uint8_t* File_LoadWhole(const char* resolvedPath, int32_t* outSize)
{
    if (!resolvedPath || !*resolvedPath) return nullptr;
    uint8_t* data = nullptr;
    size_t size = 0;
    if (!FileSystem_ReadWhole(resolvedPath, uint64_t(INT32_MAX) - 1, AllocBlock, FreeBlock, &data, &size))
        return nullptr;
    if (outSize) *outSize = int32_t(size);
    return data;
}

uint8_t* File_LoadFromBundle(const char* name, int32_t* outSize)
{
    return File_LoadWhole(File_ResolveForRead(name).c_str(), outSize);
}

uint8_t* File_LoadFromSaveArea(const char* name, int32_t* outSize)
{
    return File_LoadWhole(File_ResolveForWrite(name).c_str(), outSize);
}

bool File_LoadAsync(const char* name, FileLoadCallback callback, void* user)
{
    if (!name || !callback) return false;
    LoadJob* job = new LoadJob{File_ResolveForRead(name), callback, user};
    if (JobManager_Global().AddJob(LoadJobRun, job, -1, nullptr, 0, false) < 0) {
        delete job;
        return false;
    }
    return true;
}

void File_CreateDirectoryForPath(const char* path)
{
    if (!path) return;
    const char* slash = std::strrchr(path, '/');
    if (!slash || slash == path) return;
    const std::string folder(path, size_t(slash - path));
    std::string at;
    size_t i = 0;
    while (i <= folder.size()) {
        const size_t j = folder.find('/', i);
        const size_t end = j == std::string::npos ? folder.size() : j;
        at = folder.substr(0, end);
        if (!at.empty() && !FileSystem_Stat(at.c_str()).exists) FileSystem_MakeFolder(at.c_str(), 0755, nullptr, nullptr);
        if (j == std::string::npos) break;
        i = j + 1;
    }
}

bool File_NameEndsInSeparator(const char* name)
{
    if (!name || !*name) return false;
    return IsSeparator(name[std::strlen(name) - 1]);
}

bool File_SaveToSaveArea(const char* name, const void* bytes, int32_t length)
{
    // "saves/" written as a file would become a file named "saves", which then stands where the
    // folder belongs and makes every later write into it fail.
    if (File_NameEndsInSeparator(name)) return false;
    const std::string path = File_ResolveForWrite(name);
    if (path.empty() || length < 0) return false;
    File_CreateDirectoryForPath(path.c_str());
    return FileSystem_WriteWhole(path.c_str(), bytes, size_t(length));
}

bool File_DeleteFromSaveArea(const char* name)
{
    const std::string path = File_ResolveForWrite(name);
    if (path.empty()) return false;
    const FileSystemEntry e = FileSystem_Stat(path.c_str());
    if (!e.exists || e.isFolder) return false;
    return FileSystem_RemoveFile(path.c_str());
}
