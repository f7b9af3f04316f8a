// File-name resolution and whole-file access. Every file the runner opens for a script passes
// through one of two resolvers:
//   - reading resolves against the bundle (the folder of the game's data file);
//   - writing (and reading back what the game wrote) resolves against the save area, the game's
//     folder in the user's data folder ($XDG_DATA_HOME/<game>/).
// A sandbox refuses paths outside those places unless the game's options switch it off or the
// path is on a whitelist (a file chosen in a save dialog, a folder added by an extension, the
// temporary and cache folders).
//
// Resolution is lexical: names are UTF-8, '/' and '\\' both separate folders, "." and ".." are
// folded, relative names are joined to the bundle or the save area (never to the process's current
// folder, which nothing here reads or changes), and a path is inside a folder only when the
// folder's whole components begin it ("/a/Saves" does not hold "/a/Saves2/x"). Comparisons are
// case-sensitive; a bundle or save-area path that does not exist as spelt takes, part by part, the
// entries whose names differ only in letter case (the parts found in no case stay as given), so
// data files made on case-blind systems still find their companions.
//
// An empty result means the name was refused; every function below treats a refused name as a
// missing file. Resolution and the whole-file functions are safe on any thread; the whitelists
// and roots are changed on the main thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- roots ----

// The bundle and the save area as absolute folders with a trailing '/'. By default the bundle is
// the folder of the game file (made absolute once against the start-up folder) and the save area
// the game's save prefix; either is "" while unknown. Tests point them at their own folders
// (null restores the default). The save area is the file system's confined root: no symbolic link
// below it is ever followed, by any file operation.
std::string File_GetBundleFolder();
std::string File_GetSaveFolder();
void File_SetRoots(const char* bundle, const char* saveArea);
// Whether the sandbox is on (the options' "leave the sandbox" flag is clear).
bool File_SandboxOn();

// ---- resolvers ----

// Reading: 0, or -1 for a null name (out is then ""). A refused name, the empty one included, gives
// 0 with out "".
int File_ResolveBundlePath(char* out, size_t outSize, const char* name);
// Writing: 0, or -1 for a null or empty name (out ""). A refused name prints
// "Error! not allowing file operation with filename '%s'.\n" and gives out "".
int File_ResolveSavePath(char* out, size_t outSize, const char* name);
// The same as texts ("" when refused).
std::string File_ResolveForRead(const char* name);
std::string File_ResolveForWrite(const char* name);
// A save-area file if it exists there, else the bundle file if it exists there, else "" (the
// readers that look in both places: buffers, ini files, archives).
std::string File_ResolveExisting(const char* name);

// The lexical fold of `name` (absolute, or joined to `base`): no ".", "..", empty components or
// trailing separator; "" for an empty input with an empty base.
std::string File_FoldPath(const std::string& base, const char* name);
// Whether `path` is `folder` or lies below it (whole components; both folded, `folder` may end in
// '/').
bool File_PathIsWithin(const std::string& path, const std::string& folder);

// ---- whitelists ----

enum FileWhitelist { eWhitelist_Read = 0, eWhitelist_Write = 1 };
// Pushes an entry (the path folded); returns the stored copy.
const char* File_WhitelistAdd(FileWhitelist list, const char* path, bool isFolder);
// Whether a folder entry of the list holds the path.
bool File_WhitelistHasFolder(FileWhitelist list, const char* path);
// Whether a folder entry holds the path or a file entry equals it.
bool File_WhitelistMatch(FileWhitelist list, const char* path);
// Empties both lists (tests; a run never shortens them).
void File_WhitelistClear();

// ---- whole files ----

// Opens a resolved path as a C stream (mode as fopen's); null when it cannot be opened or is not a
// regular file (a FIFO or device is refused without waiting on it). Below the save area no link is
// followed.
FILE* File_OpenUtf8(const char* resolvedPath, const char* mode);
// Whether the resolved path names a regular file (a folder or a FIFO is not one).
bool File_Exists(const char* resolvedPath);
bool File_ExistsInBundle(const char* name);
bool File_ExistsInSaveArea(const char* name);
// The whole file in a new memory-manager block with one zero byte after the data; the length in
// *outSize (when given). Null for a missing file, anything but a regular file, or a file of 2 GiB
// or more (*outSize untouched).
uint8_t* File_LoadWhole(const char* resolvedPath, int32_t* outSize);
uint8_t* File_LoadFromBundle(const char* name, int32_t* outSize);
uint8_t* File_LoadFromSaveArea(const char* name, int32_t* outSize);
// Resolves for reading now and reads on a job-manager worker, which calls
// callback(bytes or null, length, user); the callback owns the bytes. False for a null name or
// callback, or when the job manager refuses the job.
using FileLoadCallback = void (*)(uint8_t* bytes, int32_t length, void* user);
bool File_LoadAsync(const char* name, FileLoadCallback callback, void* user);
// Resolves in the save area, makes the missing folders and writes the bytes (through a temporary
// file renamed over the target, so a failed write leaves the old file). True when written.
bool File_SaveToSaveArea(const char* name, const void* bytes, int32_t length);
// True for a name that ends in a slash or backslash: it names a folder, never a file to write
// (resolution folds the separator away, so writers must ask before resolving).
bool File_NameEndsInSeparator(const char* name);
// Deletes the file the name resolves to in the save area; true when deleted.
bool File_DeleteFromSaveArea(const char* name);
// Makes the folder a file path names (the text up to its last separator) and its parents.
void File_CreateDirectoryForPath(const char* path);
