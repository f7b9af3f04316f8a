/*
 * Parses a finished FORM file into chunk spans and edits its bytes in place to damage it. The
 * edits that take a tag look the chunk up afresh through DataWin_FindChunk, which walks the list
 * from DataWin_ListChunks, so spans reflect the sizes currently in the file. An earlier edit to a
 * size therefore changes what a later lookup finds. Checks come before the first write, so a
 * refused edit leaves the file unchanged.
 */
#include "tools/datawin/Corrupt.h"

namespace kztools {

namespace {

// Lowest byte first: bytes 10 02 00 00 (hex) give 0x210. There is no bounds check, so pos + 4 must
// lie within the file.
uint32_t Get32(const std::vector<uint8_t>& f, size_t pos) {
  return static_cast<uint32_t>(f[pos]) | static_cast<uint32_t>(f[pos + 1]) << 8 | static_cast<uint32_t>(f[pos + 2]) << 16 |
         static_cast<uint32_t>(f[pos + 3]) << 24;
}

void Put32(std::vector<uint8_t>& f, size_t pos, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[pos + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The length test runs first, which also makes the FORM size word at position 4 readable.
bool IsForm(const std::vector<uint8_t>& f) { return f.size() >= 8 && f[0] == 'F' && f[1] == 'O' && f[2] == 'R' && f[3] == 'M'; }

}  // namespace

std::vector<SChunkSpan> DataWin_ListChunks(const std::vector<uint8_t>& file) {
  std::vector<SChunkSpan> out;
  if (!IsForm(file)) return out;
  size_t pos = 8;
  // A tail shorter than a tag and a size word is not listed.
  while (pos + 8 <= file.size()) {
    SChunkSpan c;
    c.tag.assign(reinterpret_cast<const char*>(&file[pos]), 4);
    c.header = pos;
    c.data = pos + 8;
    c.size = Get32(file, pos + 4);
    // Added before the end check, so a chunk that overruns the file is still listed, as the last
    // one, with its declared size.
    out.push_back(c);
    if (c.data + c.size > file.size()) break;
    pos = c.data + c.size;
  }
  return out;
}

// With duplicate tags the first in file order is returned.
std::optional<SChunkSpan> DataWin_FindChunk(const std::vector<uint8_t>& file, const std::string& tag) {
  for (const SChunkSpan& c : DataWin_ListChunks(file))
    if (c.tag == tag) return c;
  return std::nullopt;
}

bool Corrupt_FormSize(std::vector<uint8_t>& file, int32_t delta) {
  if (!IsForm(file)) return false;
  // Unsigned arithmetic wraps, so a negative delta subtracts: 100 with delta -1 becomes 99.
  Put32(file, 4, Get32(file, 4) + static_cast<uint32_t>(delta));
  return true;
}

bool Corrupt_AppendChunk(std::vector<uint8_t>& file, const std::string& tag, const std::vector<uint8_t>& body) {
  if (!IsForm(file) || tag.size() != 4) return false;
  file.insert(file.end(), tag.begin(), tag.end());
  file.resize(file.size() + 4);
  Put32(file, file.size() - 4, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  // The FORM size leaves out its own 8-byte header, so a file of 120 bytes stores 112.
  Put32(file, 4, static_cast<uint32_t>(file.size() - 8));
  return true;
}

bool Corrupt_RenameChunk(std::vector<uint8_t>& file, const std::string& tag, const std::string& newTag) {
  auto c = DataWin_FindChunk(file, tag);
  if (!c || newTag.size() != 4) return false;
  for (int i = 0; i < 4; ++i) file[c->header + i] = static_cast<uint8_t>(newTag[i]);
  return true;
}

bool Corrupt_SetChunkSize(std::vector<uint8_t>& file, const std::string& tag, uint32_t size) {
  auto c = DataWin_FindChunk(file, tag);
  if (!c) return false;
  Put32(file, c->header + 4, size);
  return true;
}

bool Corrupt_TruncateChunk(std::vector<uint8_t>& file, const std::string& tag, uint32_t keep) {
  auto c = DataWin_FindChunk(file, tag);
  if (!c || keep >= c->size) return false;
  // Later chunks are dropped as well, while this chunk keeps its declared size.
  file.resize(c->data + keep);
  Put32(file, 4, static_cast<uint32_t>(file.size() - 8));
  return true;
}

bool Corrupt_TruncateFile(std::vector<uint8_t>& file, size_t length) {
  if (length >= file.size()) return false;
  file.resize(length);
  return true;
}

bool Corrupt_OffsetPastEnd(std::vector<uint8_t>& file, const std::string& tag, uint32_t offset, uint32_t beyond) {
  auto c = DataWin_FindChunk(file, tag);
  // Summed in 64 bits, since an offset of 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass.
  if (!c || static_cast<uint64_t>(offset) + 4 > c->size) return false;
  Put32(file, c->data + offset, static_cast<uint32_t>(file.size()) + beyond);
  return true;
}

bool Corrupt_MisalignEntry(std::vector<uint8_t>& file, const std::string& tag, uint32_t index, int32_t delta) {
  auto c = DataWin_FindChunk(file, tag);
  if (!c || c->size < 4) return false;
  uint32_t count = Get32(file, c->data);
  // The count alone is not enough, as it may promise more entries than the body holds: index 2
  // needs 4 + 8 + 4 = 16 bytes.
  if (index >= count || 4 + 4 * static_cast<uint64_t>(index) + 4 > c->size) return false;
  size_t at = c->data + 4 + 4 * static_cast<size_t>(index);
  uint32_t v = Get32(file, at);
  // A zero entry points at no record, so there is nothing to misalign.
  if (v == 0) return false;
  Put32(file, at, v + static_cast<uint32_t>(delta));
  return true;
}

bool Corrupt_PatchU32(std::vector<uint8_t>& file, size_t position, uint32_t value) {
  if (position + 4 > file.size()) return false;
  Put32(file, position, value);
  return true;
}

}  // namespace kztools
