// Corruption mutators for loader tests: each takes a finished data file and damages it in one
// well-defined way. They return false (and leave the bytes alone) when the file has no such chunk
// or the change cannot be made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kztools {

struct SChunkSpan {
  std::string tag;
  size_t header = 0;  // position of the tag
  size_t data = 0;    // position of the chunk body
  uint32_t size = 0;  // declared size
};

// The chunks of a FORM container in file order; stops at the first chunk that runs past the end.
std::vector<SChunkSpan> DataWin_ListChunks(const std::vector<uint8_t>& file);
std::optional<SChunkSpan> DataWin_FindChunk(const std::vector<uint8_t>& file, const std::string& tag);

// FORM size + delta (the loader's size check then fails with both numbers).
bool Corrupt_FormSize(std::vector<uint8_t>& file, int32_t delta = 1);
// Appends a chunk after the last one and fixes the FORM size; with an empty body it is a size-0
// chunk. (To place one in the middle with every offset still right, use SWriteOptions::inject.)
bool Corrupt_AppendChunk(std::vector<uint8_t>& file, const std::string& tag, const std::vector<uint8_t>& body = {});
// Renames a chunk, for example to a tag no loader knows.
bool Corrupt_RenameChunk(std::vector<uint8_t>& file, const std::string& tag, const std::string& newTag);
// Sets a chunk's declared size without moving anything.
bool Corrupt_SetChunkSize(std::vector<uint8_t>& file, const std::string& tag, uint32_t size);
// Cuts the file `keep` bytes into the chunk's body and sets the FORM size to the new length, so
// the container is consistent but the chunk claims more than the file holds.
bool Corrupt_TruncateChunk(std::vector<uint8_t>& file, const std::string& tag, uint32_t keep);
// Cuts the file to `length` bytes and leaves every size as it was.
bool Corrupt_TruncateFile(std::vector<uint8_t>& file, size_t length);
// Writes (file size + beyond) into the u32 at `offset` inside the chunk's body: an offset past
// the end of the file.
bool Corrupt_OffsetPastEnd(std::vector<uint8_t>& file, const std::string& tag, uint32_t offset, uint32_t beyond = 0);
// Adds `delta` to entry `index` of a chunk that starts with "count, offsets" (SPRT, OBJT, ROOM,
// CODE ...); a delta of 1 to 3 makes the record misaligned.
bool Corrupt_MisalignEntry(std::vector<uint8_t>& file, const std::string& tag, uint32_t index, int32_t delta = 1);
// Writes a u32 at an absolute position.
bool Corrupt_PatchU32(std::vector<uint8_t>& file, size_t position, uint32_t value);

}  // namespace kztools
