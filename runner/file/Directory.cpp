/*
 * Searches folders by pattern, answers questions about paths and their attributes, and makes the
 * game's temporary and cache folders. A search feeds a save pattern and then a bundle pattern
 * through one collector that skips names already listed, so a name found in both appears once, at
 * its save position. The two special folders are made on request, remembered in file-level
 * variables and entered in both whitelists. Both take their name from the same override or project
 * name, so an override has to be set before the first request to affect them.
 */
#include "runner/file/Directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/system/FileSystem.h"
#include "host/system/Process.h"
#include "runner/file/FileResolve.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/platform/GameFolders.h"
#include "runner/value/RealCast.h"

namespace {

// Ends in '/', and has meaning only while s_tempMade is true.
std::string s_tempFolder;
bool s_tempMade = false;
int64_t s_tempMaker = -1;  // the process that made the temporary folder
std::string s_cacheFolder;
bool s_cacheMade = false;
std::string s_nameOverride;
// Kept apart from the text because an override of "" means no name at all, not a return to the
// project name.
bool s_nameOverridden = false;

// The save-folder name, "" when the game has none (or one that cannot be a folder name).
std::string SaveFolderName()
{
    std::string name;
    if (s_nameOverridden) name = s_nameOverride;
    else if (const char* n = Game_GetHeader().projectName) name = n;
    return GameFolders_IsPlainName(name.c_str()) ? name : std::string();
}

// Makes every missing folder of `path` (mode 0755 for parents we make, `mode` for the last).
bool MakeFolders(const std::string& path, uint32_t mode, uint32_t* error)
{
    // With a trailing slash left on, "/a/b/" would have "/a/b" made as a parent with 0755, and
    // `mode` would never be applied to it.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // Starting at 1 keeps the leading '/' from counting as an empty part: "/a/b" gives "/a", then
    // "/a/b".
    size_t i = 1;
    while (true) {
        const size_t j = p.find('/', i);
        const std::string part = j == std::string::npos ? p : p.substr(0, j);
        // Whatever is there counts as present, be it a folder, a file or a link, so a true result
        // does not prove the last part is a folder; File_GetCacheDirectory checks that itself.
        const FileSystemEntry e = FileSystem_Stat(part.c_str());
        if (!e.exists) {
            bool exists = false;
            // A folder that appears between the look above and this call is reported through
            // `exists` and is no failure.
            if (!FileSystem_MakeFolder(part.c_str(), j == std::string::npos ? mode : 0755, &exists, error) && !exists)
                return false;
        }
        if (j == std::string::npos) return true;
        i = j + 1;
    }
}

}  // namespace

// ---- find ----

void FileList_AddUnique(FileFindList* list, const char* name)
{
    if (!name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
    // The comparison is exact, so names that differ only in letter case both stay.
    for (const std::string& n : list->names)
        if (n == name) return;
    list->names.push_back(name);
}

void FileFindList::Clear()
{
    names.clear();
    position = 0;
}

// Gives 0 for a missing entry, with `exists` telling the two apart. Hidden comes from a leading
// dot in the last part of the path, so a path that ends in '/' is not marked hidden.
int32_t File_AttributesOf(const std::string& path, bool* exists)
{
    FileSystemEntry e = FileSystem_StatFollow(path.c_str());
    if (!e.exists) e = FileSystem_Stat(path.c_str());  // a dangling link is still an entry
    if (exists) *exists = e.exists;
    if (!e.exists) return 0;
    int32_t attr = 0;
    if (e.isFolder) attr |= eFileAttr_Folder;
    else attr |= eFileAttr_Archive;
    if (!e.writable) attr |= eFileAttr_ReadOnly;
    const size_t slash = path.find_last_of('/');
    const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    if (name[0] == '.') attr |= eFileAttr_Hidden;
    return attr & 0x37;
}

void FileFind_Collect(FileFindList* list, const char* savePattern, const char* bundlePattern, double mask)
{
    if (!list) return;
    const int32_t m = Real_TruncToInt32(mask);
    for (const char* pattern : {savePattern, bundlePattern}) {
        if (!pattern || !*pattern) continue;
        const std::string p(pattern);
        const size_t slash = p.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : p.substr(0, slash));
        const std::string glob = slash == std::string::npos ? p : p.substr(slash + 1);
        std::vector<std::string> names;
        if (!FileSystem_List(folder.c_str(), &names)) continue;
        // The folder's own order is the file system's (a hash order on many); names are listed in
        // the order of a case-blind file system's folders instead: by name in any letter case, the
        // same on every machine.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const size_t n = a.size() < b.size() ? a.size() : b.size();
            for (size_t i = 0; i < n; ++i) {
                const unsigned char p = (unsigned char)a[i], q = (unsigned char)b[i];
                // Letters are compared as capitals, which puts '_' (95) after them: "aab" comes
                // before "a_b".
                const int x = p >= 'a' && p <= 'z' ? p - 32 : p, y = q >= 'a' && q <= 'z' ? q - 32 : q;
                if (x != y) return x < y;
            }
            // With equal letters the shorter name goes first. The final byte comparison gives "A"
            // and "a" a fixed order, which std::sort would not otherwise promise.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const std::string& n : names) {
            if (!FileSystem_Match(glob.c_str(), n.c_str())) continue;
            const int32_t attr = File_AttributesOf(folder + "/" + n, nullptr);
            // A folder needs just the folder bit in the mask. A file is taken when the mask is 0
            // or exactly the folder bit; with any other mask it must share a bit with it, so
            // folder plus hidden lists every folder but only hidden files.
            const bool take = (attr & eFileAttr_Folder) ? (m & eFileAttr_Folder) != 0
                                                        : (m == 0 || m == eFileAttr_Folder || (attr & m & 0x37) != 0);
            if (take && n.size() <= 8191) FileList_AddUnique(list, n.c_str());
        }
    }
}

// ---- entries and folders ----

int32_t File_GetAttributes(const char* name)
{
    if (!name) return 0;
    bool exists = false;
    // The save area hides the bundle: the bundle is asked only when nothing exists at the save
    // path.
    const std::string save = File_ResolveForWrite(name);
    if (!save.empty()) {
        const int32_t attr = File_AttributesOf(save, &exists);
        if (exists) return attr;
    }
    const std::string bundle = File_ResolveForRead(name);
    return bundle.empty() ? 0 : File_AttributesOf(bundle, nullptr);
}

bool File_DirectoryExists(const char* path) { return path && FileSystem_StatFollow(path).isFolder; }

bool File_CreateDirectoryW(const char* path) { return path && FileSystem_MakeFolder(path, 0755, nullptr, nullptr); }

// Makes missing parents first by calling itself on the path without its last part. "a/b/c" goes
// down to "a", whose parent is empty, and the folders are then made on the way back.
bool File_CreateDirectory(const char* path)
{
    if (!path || !*path) return false;
    if (File_DirectoryExists(path)) return true;
    std::string parent(path);
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const size_t slash = parent.find_last_of('/');
    parent = slash == std::string::npos ? std::string() : parent.substr(0, slash);
    // The level that failed has already printed its error, so the levels above it stay silent.
    if (!parent.empty() && !File_CreateDirectory(parent.c_str())) return false;
    uint32_t error = 0;
    bool exists = false;
    if (FileSystem_MakeFolder(path, 0755, &exists, &error) || exists || File_DirectoryExists(path)) return true;
    KZ_ERROR_PRINTF("Error creating directory %s (error code %u)\n", path, error);
    return false;
}

bool Directory_DeleteTree(const char* path) { return path && FileSystem_DeleteTree(path); }

void Directory_Delete(const char* path)
{
    if (path) Directory_DeleteTree(path);
}

int File_Rename(const char* from, const char* to) { return FileSystem_RenameNoReplace(from, to); }

std::string File_GetDrive(const char*) { return {}; }

// The result keeps its dot: "a.tar.gz" gives ".gz", and a name without a dot gives "".
std::string File_GetExtension(const char* name)
{
    if (!name) return {};
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(dot) : std::string();
}

std::string File_GetName(const char* path)
{
    if (!path) return {};
    const char* a = std::strrchr(path, '/');
    const char* b = std::strrchr(path, '\\');
    // Whichever separator comes last wins, so "a/b\c.txt" gives "c.txt".
    const char* last = a > b ? a : b;
    return last ? std::string(last + 1) : std::string(path);
}

std::string File_GetWorkingDirectory() { return FileSystem_CurrentFolder(); }

// ---- temporary and cache folders ----

// A process that ends without the runner's shutdown (a test or a tool that exits with a game
// still loaded) must not leave its temporary folder behind. A forked child that exits shares the
// parent's folder and leaves it alone.
static void DeleteTempFolderAtExit()
{
    if (s_tempMade && s_tempMaker == Process_Id()) File_DeleteTempDirectory();
}

void File_MakeTempDirectory()
{
    if (s_tempMade) return;
    const std::string base = FileSystem_TempFolder();
    std::string name = SaveFolderName();
    if (name.empty()) name = "Vexlo";
    // The 24 covers the dot, a number of up to 20 characters, the slash and the ending zero.
    if (base.size() + name.size() + 24 >= 4096) {
        KZ_ERROR_PRINTF("Unable to create temporary directory - buffer too short for GetTempPath() path\n");
        return;
    }
    long long n = (long long)std::time(nullptr);
    // A folder that exists (another runner's, or anyone's) is never taken: the next number is.
    for (int attempt = 0; attempt < 10000; ++attempt, ++n) {
        // Nothing is put between base and name, so FileSystem_TempFolder has to end in '/'.
        const std::string path = base + name + "." + std::to_string(n) + "/";
        uint32_t error = 0;
        bool exists = false;
        if (FileSystem_MakeFolder(path.c_str(), 0700, &exists, &error)) {
            s_tempFolder = path;
            s_tempMade = true;
            s_tempMaker = Process_Id();
            // A static local registers the exit routine once, even when the folder is deleted and
            // made again.
            static const bool atExit = std::atexit(DeleteTempFolderAtExit) == 0;
            (void)atExit;
            File_WhitelistAdd(eWhitelist_Read, path.c_str(), true);
            File_WhitelistAdd(eWhitelist_Write, path.c_str(), true);
            return;
        }
        // Only a taken name is worth another number; any other error would just repeat.
        if (error != EEXIST) {
            KZ_ERROR_PRINTF("Unable to create temporary directory %s (%u)\n", path.c_str(), error);
            return;
        }
    }
}

// The pointer refers to s_tempFolder itself and lasts until the folder is deleted or forgotten.
const char* File_GetTempDirectory() { return s_tempMade ? s_tempFolder.c_str() : nullptr; }

void File_DeleteTempDirectory()
{
    if (!s_tempMade) return;
    Directory_DeleteTree(s_tempFolder.c_str());
    s_tempMade = false;
    s_tempFolder.clear();
}

const char* File_GetCacheDirectory()
{
    if (s_cacheMade) return s_cacheFolder.c_str();
    const std::string name = SaveFolderName();
    if (name.empty()) return nullptr;
    const std::string base = FileSystem_CacheBase();
    if (base.empty()) {
        KZ_ERROR_PRINTF("Unable to create cache directory - GetTempPath() failed with error %u\n", 2u);
        return nullptr;
    }
    const std::string path = base + (base.back() == '/' ? "" : "/") + name + "/";
    uint32_t error = 0;
    if (!MakeFolders(path, 0700, &error)) {
        KZ_ERROR_PRINTF("Unable to create cache directory %s (%u)\n", path.c_str(), error);
        return nullptr;
    }
    // A folder someone else made (or a link planted in its place) is not ours to fill.
    const FileSystemEntry e = FileSystem_Stat(path.substr(0, path.size() - 1).c_str());
    // The entry was read without its trailing slash, because with one the system follows a link
    // and isLink would describe the target.
    if (!e.isFolder || e.isLink || !e.ownedByUs) {
        KZ_ERROR_PRINTF("Unable to create cache directory %s (%u)\n", path.c_str(), 1u);
        return nullptr;
    }
    // MakeFolders sets the mode only on folders it makes, so an older one may be open to others:
    // 0755 & 077 is 055, and it is narrowed to 0700.
    if (e.mode & 077) FileSystem_SetMode(path.c_str(), 0700);
    s_cacheFolder = path;
    // Set only after every check has passed, so a failed request is tried afresh next time.
    s_cacheMade = true;
    File_WhitelistAdd(eWhitelist_Read, path.c_str(), true);
    File_WhitelistAdd(eWhitelist_Write, path.c_str(), true);
    return s_cacheFolder.c_str();
}

// Null lifts the override. Folders already made keep their old name.
void File_SetSaveFolderName(const char* name)
{
    s_nameOverridden = name != nullptr;
    s_nameOverride = name ? name : "";
}

// Drops the remembered paths without touching the disk. The exit routine then skips the temporary
// folder too, so File_DeleteTempDirectory must come first if it is to be removed.
void File_ForgetFolders()
{
    s_tempMade = s_cacheMade = false;
    s_tempFolder.clear();
    s_cacheFolder.clear();
}
