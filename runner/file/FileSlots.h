// The file ids of the text and binary file built-ins: two tables of 32 slots (slot 0 is never
// handed out, so ids run from 1 to 31 in each; a binary id and a text id with the same number name
// different files). Every open file is a buffered handle (LoadSave.h): read whole when opened,
// written whole into the save area when closed.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

struct LoadSaveFile;

constexpr int32_t kFileSlotCount = 32;

enum BinaryFileMode : int32_t { eBinary_Read = 0, eBinary_Write = 1, eBinary_ReadWrite = 2 };
enum TextFileMode : int32_t { eText_Closed = 0, eText_Read = 1, eText_Write = 2 };

struct BinaryFileSlot {
    bool open = false;
    std::string path;            // the resolved path
    int32_t mode = eBinary_Read;
    LoadSaveFile* handle = nullptr;
};

struct TextFileSlot {
    int32_t mode = eText_Closed;
    std::string path;
    LoadSaveFile* handle = nullptr;
};

// The slot of an id from 1 to 31 that is open (binary) or in the given mode (text; any open mode
// when mode is eText_Closed); null for any other id.
BinaryFileSlot* FileSlots_Binary(int32_t id);
TextFileSlot* FileSlots_Text(int32_t id, int32_t mode);
// The slot of an id from 1 to 31 whatever its state; null outside.
BinaryFileSlot* FileSlots_BinaryAny(int32_t id);
TextFileSlot* FileSlots_TextAny(int32_t id);

// The lowest free id (1 to 31), whose stale name and handle have been freed; -1 when all are taken.
int32_t FileSlots_TakeBinary();
int32_t FileSlots_TakeText();

// Closes a binary slot as file_bin_close does: the handle is closed (a write mode writes the file),
// the name freed and the slot cleared. True when the close wrote the file.
bool FileSlots_CloseBinary(int32_t id);

// Start-up (the file module's registrar): every slot of both tables closed, no names or handles.
// Handles still held are freed without being written.
void FileSlots_Reset();
// Shutdown: every binary file still open is closed as file_bin_close closes it (write modes are
// written); text files still open are dropped without being written.
void FileSlots_CloseAll();
