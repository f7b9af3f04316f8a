// Whole-file images: a file read into one block of its own, for the game data file and its
// companions. The block is mapped from the system in one piece with its pages made present before
// the read, which on large files costs far less than faulting them in one by one while copying.
#pragma once
#include <cstdint>
#include <cstdio>

// Reads the regular file at `path` whole. False when it cannot be opened or read, is not a regular
// file (a FIFO, device or directory is refused without waiting on it), or is larger than 4 GB - 1;
// *reason (when given) then says which. On success *data (free with FileImage_Free) and *size are
// set; an empty file gives a valid block of size 0.
bool FileImage_Read(const char* path, uint8_t** data, uint32_t* size, const char** reason = nullptr);
// The reason given for a path that names something other than a regular file.
extern const char* const kFileImageNotRegular;
// Frees a block of FileImage_Read (`size` as returned). Null is ignored.
void FileImage_Free(uint8_t* data, uint32_t size);

// Opens for reading a file the runner finds by a fixed name (options.ini, icon.png, splash.png, a
// sound group's file, the default game beside the executable): a regular file only, opened
// without waiting, so a FIFO or device there cannot hang start-up. Such a file is refused with
// "<path>: not a regular file" on the error console, as the game file is; a missing one is null
// without a message.
FILE* FileImage_OpenRegular(const char* path);
