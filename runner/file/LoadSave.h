// Buffered file handles: the text and binary file built-ins, game load, the ini files and the
// secure map files never hold a system file open. A handle is a grow buffer filled from the whole
// file when it is opened and written whole into the save area when it is closed; nothing reaches
// the file system in between, and reads and writes never fail (the buffer grows).
//
// Modes: "r" reads (the bundle first, then the save area), "w" starts empty, "a" reads and moves
// to the end, "+" reads and writes; "t" is text mode (a UTF-8 byte-order mark is skipped, written
// line ends become CR LF through LoadSave_WriteText). A handle opened with w, a or + replaces the
// whole file in the save area when closed, also when it was read from the bundle.
//
// Main thread only.
#pragma once
#include <cstdint>

class IBuffer;

struct LoadSaveFile {
    IBuffer* buffer = nullptr;   // owned grow buffer, alignment 1
    bool textMode = false;
    char* writePath = nullptr;   // the name as given (memory manager), or null
    int32_t writeOnClose = 0;    // 1 when the mode had w, a or +
};

// A new handle, or null for a read-only open of a missing file.
LoadSaveFile* LoadSave_fopen(const char* name, const char* mode);
// Writes the used bytes into the save area when the handle was opened for writing; true when the
// file was written. Frees the handle.
bool LoadSave_fclose(LoadSaveFile* handle);
// The next byte; at or beyond the end 255, and the position still moves on.
int32_t LoadSave_fgetc(LoadSaveFile* handle);
int32_t LoadSave_fread(void* destination, int32_t elementSize, int32_t count, LoadSaveFile* handle);
int32_t LoadSave_fwrite(const void* source, int32_t elementSize, int32_t count, LoadSaveFile* handle);
// Writes the text with every LF not preceded by CR turned into CR LF; its (converted) length.
int32_t LoadSave_WriteText(LoadSaveFile* handle, const char* text);
// Skips white space, then converts a number as strtod does, never reading past the data: the value
// (0 without one) in *out, the characters used returned, the position after them.
int32_t LoadSave_ReadReal(LoadSaveFile* handle, double* out);
// whence 0 from the start, 1 from the position, 2 from the end (offset added to the size); any
// other whence changes nothing. The new position.
int32_t LoadSave_fseek(LoadSaveFile* handle, int32_t offset, int32_t whence);
int32_t LoadSave_ftell(LoadSaveFile* handle);
bool LoadSave_feof(LoadSaveFile* handle);
// At the end, or at a CR or LF.
bool LoadSave_eoln(LoadSaveFile* handle);
