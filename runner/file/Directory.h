// Directory services behind the file and directory built-ins: finding files by pattern, entry
// attributes, folder creation and deletion, renames, name parts, and the process's temporary and
// cache folders.
//
// Attributes are the bit set the scripts know: 1 read-only (the process may not write the entry),
// 2 hidden (a name beginning with '.'), 16 folder, 32 archive (every plain file); system (4) is
// never set here.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum FileAttribute : int32_t {
    eFileAttr_ReadOnly = 1,
    eFileAttr_Hidden = 2,
    eFileAttr_System = 4,
    eFileAttr_Folder = 16,
    eFileAttr_Archive = 32,
};

// The find list of file_find_first / file_find_next / file_find_close: names in the order found.
struct FileFindList {
    int32_t position = 0;
    std::vector<std::string> names;
    void Clear();
};
// Appends a name unless it is "." or ".." or already in the list (exact byte comparison).
void FileList_AddUnique(FileFindList* list, const char* name);

// Adds the entries of both resolved patterns ("folder/pattern", the save-area form first) that the
// attribute mask takes: a folder only when the mask has 16; any other entry when the mask is 0 or
// exactly 16, or when its attributes share a bit with mask AND 0x37. The mask is the script's real
// truncated to an integer. Either pattern may be "" (refused or missing). Each folder's names come
// in the order of their names in any letter case (ASCII), the save area's before the bundle's.
void FileFind_Collect(FileFindList* list, const char* savePattern, const char* bundlePattern, double mask);

// The attributes of a name: its save-area entry, else its bundle entry; 0 when neither exists.
int32_t File_GetAttributes(const char* name);
// The attributes of a resolved path, and whether it exists.
int32_t File_AttributesOf(const std::string& path, bool* exists);
bool File_DirectoryExists(const char* path);
// Creates the folder and every missing parent; true when it exists afterwards. A failure prints
// "Error creating directory %s (error code %u)\n".
bool File_CreateDirectory(const char* path);
// Creates one folder; true when it was made.
bool File_CreateDirectoryW(const char* path);
// Deletes a folder with everything in it (null does nothing).
void Directory_Delete(const char* path);
// The same with the result: files (read-only ones too) are deleted, links are removed without
// being followed, folders are emptied and removed. False at the first failure.
bool Directory_DeleteTree(const char* path);
// 0 on success, else the system's error number. A new name that exists already is refused
// (EEXIST) and both files are kept: a rename never destroys the file at its new name.
int File_Rename(const char* from, const char* to);
// Name parts: the drive ("" on this system), the text from the last '.' of the whole name (the
// dot included; "" without one), and the text after the last '/' or '\\' (the whole name without).
std::string File_GetDrive(const char* path);
std::string File_GetExtension(const char* name);
std::string File_GetName(const char* path);
// The process's current folder.
std::string File_GetWorkingDirectory();

// The temporary folder "$TMPDIR/<save folder name or Vexlo>.<N>/", N counting up from the time in
// seconds until a name is free; made with mode 0700, so it is the process's own. Added to both
// whitelists. Made once (pre-initialisation); deleted with everything in it at shutdown.
void File_MakeTempDirectory();
const char* File_GetTempDirectory();  // null when not made
void File_DeleteTempDirectory();
// The cache folder "$XDG_CACHE_HOME/<save folder name>/" (~/.cache when unset), made on the first
// call with mode 0700; an existing one is taken only when it is a real folder owned by this user
// (its mode is then narrowed to 0700). Null without a save-folder name or when it cannot be had.
const char* File_GetCacheDirectory();
// The save-folder name the folders use (the game's project name); tests set their own (null
// restores the game's). Forgetting the folders lets a test make them again.
void File_SetSaveFolderName(const char* name);
void File_ForgetFolders();
