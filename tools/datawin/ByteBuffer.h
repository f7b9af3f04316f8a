// Growable little-endian byte buffer with labels and absolute-offset fix-ups, the base of every
// chunk writer. A data file is full of absolute offsets to records that are laid out later (names in
// STRG, code in CODE), so writers emit a fix-up against a label and the label is bound when the
// record is placed; Resolve() fills every fix-up once the whole file exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kztools {

// Every failure inside the tool library is raised as this and turned into an error text at the
// public entry points.
class CToolError : public std::runtime_error {
 public:
  explicit CToolError(const std::string& what) : std::runtime_error(what) {}
};

using LabelId = uint32_t;

class CByteBuffer {
 public:
  size_t Size() const { return m_bytes.size(); }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

  void U8(uint8_t v) { m_bytes.push_back(v); }
  void U16(uint16_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void F32(float v);
  void F64(double v);
  void Tag(std::string_view tag);  // exactly four characters, in file order
  void Raw(const void* data, size_t n);
  void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
  // Pads with zero bytes up to the next multiple of `n` (a power of two).
  void Align(size_t n = 4);

  void PatchU32(size_t pos, uint32_t v);
  void PatchU16(size_t pos, uint16_t v);
  uint32_t ReadU32(size_t pos) const;

  // Labels name a position that may not be known yet.
  LabelId NewLabel();
  void Bind(LabelId label, size_t pos);
  void BindHere(LabelId label) { Bind(label, Size()); }
  bool IsBound(LabelId label) const;
  size_t PositionOf(LabelId label) const;

  // Writes a u32 placeholder that Resolve() turns into (position of label + addend).
  void OffsetTo(LabelId label, int64_t addend = 0);
  // Same, for a placeholder that already exists at `pos`.
  void FixupAt(size_t pos, LabelId label, int64_t addend = 0);

  // Fills every fix-up; throws CToolError naming the first label that was never bound.
  void Resolve();

 private:
  struct SFixup {
    size_t pos;
    LabelId label;
    int64_t addend;
  };
  std::vector<uint8_t> m_bytes;
  std::vector<int64_t> m_labels;  // -1 while unbound
  std::vector<SFixup> m_fixups;
};

}  // namespace kztools
