// The file system as the runner's file services need it: whole-file reads and writes, folder
// listing with patterns, entry attributes, folder creation with a mode, tree deletion that never
// follows links, renames, and the current and temporary folders. Paths are UTF-8 and absolute or
// relative to the process's current folder; nothing here changes the current folder.
//
// Confined folders: every call below given a path strictly below a confined root (the game's save
// area) reaches it from the root one folder at a time and never through a symbolic link (openat2
// with RESOLVE_BENEATH where the kernel has it, else O_NOFOLLOW on each component): a link planted
// there cannot lead a read, write, rename, copy or deletion out of the folder. Such a link is
// treated as an entry that leads nowhere (stat shows it as a link; opening it fails).
//
// Every call is safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Replaces the confined roots (absolute folders; a trailing '/' is ignored).
void FileSystem_SetConfinedRoots(const std::vector<std::string>& roots);
// Whether the confined walk may use openat2 (tests switch it off to check the component walk).
void FileSystem_UseOpenat2(bool use);

// Opens a file as fopen would with `mode` ("r", "w" or "a", with "+", "b", "t", "x"), without ever
// waiting: the open does not block (a FIFO would wait for a writer) and the descriptor it gave is
// checked to be a regular file, so a FIFO, device, socket or folder is refused with *notRegular set
// (when given). The descriptor (or -1, errno set); the stream form adopts it (or null).
int FileSystem_Open(const char* path, const char* mode, bool* notRegular = nullptr);
FILE* FileSystem_OpenStream(const char* path, const char* mode, bool* notRegular = nullptr);

// What an entry is, as lstat sees it (links are not followed).
struct FileSystemEntry {
    bool exists = false;
    bool isFolder = false;    // a real folder (a link to a folder is not one)
    bool isLink = false;      // a symbolic link
    bool isRegular = false;   // a regular file
    bool writable = false;    // the process may write it (access W_OK)
    bool ownedByUs = false;   // owned by the process's effective user
    uint32_t mode = 0;        // permission bits
    uint64_t size = 0;
};
FileSystemEntry FileSystem_Stat(const char* path);
// The same, following links (what opening the path would reach).
FileSystemEntry FileSystem_StatFollow(const char* path);

// Reads a regular file whole into a block from `alloc` (length + 1 bytes, a zero after the data).
// False for anything but a regular file (a FIFO or device never blocks the caller), a file longer
// than maxSize bytes, or a read error; the block is then released with `release`.
bool FileSystem_ReadWhole(const char* path, uint64_t maxSize, void* (*alloc)(size_t), void (*release)(void*),
                          uint8_t** data, size_t* size);
// Writes bytes to a file through a temporary name beside it, renamed over the target once every
// byte is written, so a failed write never leaves a cut file. False on any failure (nothing is
// left behind then).
bool FileSystem_WriteWhole(const char* path, const void* bytes, size_t length);
// Opens a temporary file beside `path` for writing: its descriptor, with its name in *tempPath;
// -1 on failure. FileSystem_CommitTemp syncs it to the disk and renames it over `path` (or removes
// it when !keep or the sync fails).
int FileSystem_OpenTemp(const char* path, std::string* tempPath);
bool FileSystem_WriteAll(int fd, const void* bytes, size_t length);
bool FileSystem_CommitTemp(int fd, const std::string& tempPath, const char* path, bool keep);

// Creates one folder with the mode; true when it was made. *alreadyExists tells a folder that was
// there; *error gets errno.
bool FileSystem_MakeFolder(const char* path, uint32_t mode, bool* alreadyExists, uint32_t* error);
// Changes an entry's permission bits (never through a link).
bool FileSystem_SetMode(const char* path, uint32_t mode);
bool FileSystem_RemoveFile(const char* path);
bool FileSystem_RemoveFolder(const char* path);
// 0 on success, else errno.
int FileSystem_Rename(const char* from, const char* to);
// The same, but a `to` that exists (a file, folder or link) is never replaced: EEXIST, both kept.
int FileSystem_RenameNoReplace(const char* from, const char* to);
// Deletes a folder and everything in it. Links (to files or folders) are removed as links and
// never entered; folders without write permission are opened up for the deletion. A `path` that
// is itself a link is refused. False at the first failure.
bool FileSystem_DeleteTree(const char* path);

// Names in a folder (without "." and ".."); false when it cannot be opened.
bool FileSystem_List(const char* folder, std::vector<std::string>* names);
// Whether a name matches a shell pattern (*, ?, [...]) in any letter case (ASCII), as names are
// found on a case-blind file system; "*.*" also matches names without a dot.
bool FileSystem_Match(const char* pattern, const char* name);

// The process's current folder (no trailing separator); "" when it cannot be read.
std::string FileSystem_CurrentFolder();
// The system's temporary folder: $TMPDIR when absolute, else "/tmp"; with a trailing separator.
std::string FileSystem_TempFolder();
// The user's cache base: $XDG_CACHE_HOME when absolute, else $HOME/.cache; "" when unknown.
std::string FileSystem_CacheBase();
// The running executable's path ("" when unknown).
std::string FileSystem_ExecutablePath();
// Closes a descriptor from FileSystem_OpenTemp without renaming (the caller renames or removes
// the temporary file later); false when the close reported an error.
bool FileSystem_Close(int fd);
