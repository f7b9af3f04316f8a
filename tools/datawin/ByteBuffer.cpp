/*
 * Appends values to a byte vector in little-endian order whatever the host's byte order, and fills
 * in offsets to places not yet known. A label is an index into m_labels and a fix-up remembers
 * which word waits for it. Positions are looked up only in Resolve, so labels may be bound before
 * or after the offsets that use them, but before that call.
 */
#include "tools/datawin/ByteBuffer.h"

#include <cstring>

namespace kztools {

void CByteBuffer::U16(uint16_t v) {
  m_bytes.push_back(static_cast<uint8_t>(v));
  m_bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void CByteBuffer::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void CByteBuffer::U64(uint64_t v) {
  for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void CByteBuffer::F32(float v) {
  uint32_t bits;
  // Copies the bit pattern without converting the value: 1.0f is stored as 00 00 80 3F.
  std::memcpy(&bits, &v, 4);
  U32(bits);
}

void CByteBuffer::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  U64(bits);
}

void CByteBuffer::Tag(std::string_view tag) {
  if (tag.size() != 4) throw CToolError("chunk tag '" + std::string(tag) + "' is not four characters");
  Raw(tag.data(), 4);
}

void CByteBuffer::Raw(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), p, p + n);
}

void CByteBuffer::Align(size_t n) {
  while (m_bytes.size() % n != 0) m_bytes.push_back(0);
}

void CByteBuffer::PatchU32(size_t pos, uint32_t v) {
  if (pos + 4 > m_bytes.size()) throw CToolError("internal: patch past the end of the buffer");
  for (int i = 0; i < 4; ++i) m_bytes[pos + i] = static_cast<uint8_t>(v >> (8 * i));
}

void CByteBuffer::PatchU16(size_t pos, uint16_t v) {
  if (pos + 2 > m_bytes.size()) throw CToolError("internal: patch past the end of the buffer");
  m_bytes[pos] = static_cast<uint8_t>(v);
  m_bytes[pos + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t CByteBuffer::ReadU32(size_t pos) const {
  if (pos + 4 > m_bytes.size()) throw CToolError("internal: read past the end of the buffer");
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_bytes[pos + i]) << (8 * i);
  return v;
}

LabelId CByteBuffer::NewLabel() {
  m_labels.push_back(-1);
  return static_cast<LabelId>(m_labels.size() - 1);
}

void CByteBuffer::Bind(LabelId label, size_t pos) {
  if (label >= m_labels.size()) throw CToolError("internal: unknown label");
  // Binding a label again replaces its position, and fix-ups still pending will use the new one.
  m_labels[label] = static_cast<int64_t>(pos);
}

// An unknown id counts as unbound here, while Bind throws for it.
bool CByteBuffer::IsBound(LabelId label) const { return label < m_labels.size() && m_labels[label] >= 0; }

size_t CByteBuffer::PositionOf(LabelId label) const {
  if (!IsBound(label)) throw CToolError("internal: label used before it was placed");
  return static_cast<size_t>(m_labels[label]);
}

void CByteBuffer::OffsetTo(LabelId label, int64_t addend) {
  // The size is taken before the placeholder is appended, so it is the position of the
  // placeholder's first byte.
  m_fixups.push_back({m_bytes.size(), label, addend});
  U32(0);
}

// pos is not checked here; a word that does not fit in the buffer makes PatchU32 throw during
// Resolve.
void CByteBuffer::FixupAt(size_t pos, LabelId label, int64_t addend) { m_fixups.push_back({pos, label, addend}); }

void CByteBuffer::Resolve() {
  for (const SFixup& f : m_fixups) {
    if (!IsBound(f.label))
      throw CToolError("a record refers to data that was never written (offset at byte " + std::to_string(f.pos) +
                       "); was a chunk left out?");
    // A label bound at 100 with addend 4 stores 104.
    int64_t v = m_labels[f.label] + f.addend;
    if (v < 0 || v > 0xFFFFFFFFll) throw CToolError("internal: offset out of range");
    PatchU32(f.pos, static_cast<uint32_t>(v));
  }
  // Reached only when every fix-up succeeded; after a throw the list stays whole, though earlier
  // words are already patched.
  m_fixups.clear();
}

}  // namespace kztools
