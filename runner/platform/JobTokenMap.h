// The job manager's token table: task token -> reference count, an open-addressing Robin Hood hash
// map. Entries never sit farther from their home slot than a probe that searches for them, so a
// lookup stops at the first entry that is closer to home than the probe; deletion shifts the
// following run back by one. Not thread-safe: the job manager guards it with its lock.
#pragma once
#include <cstdint>
#include <vector>

class CJobTokenMap {
 public:
  CJobTokenMap();

  // Hash of a token: 1 - token x 1640531535 in wrapping 32-bit arithmetic, bit 31 cleared. A result
  // of 0 would read as an empty slot, so it is moved to 1.
  static uint32_t Hash(int32_t token);

  // Adds the token with the given count, or overwrites the count of an existing entry.
  void Insert(int32_t token, uint32_t count);
  // Pointer to the token's count, null when absent. Valid until the next insert or erase.
  uint32_t* Find(int32_t token);
  bool Contains(int32_t token) { return Find(token) != nullptr; }
  // Removes the token; false when it was absent.
  bool Erase(int32_t token);

  uint32_t Count() const { return m_count; }
  uint32_t Capacity() const { return static_cast<uint32_t>(m_slots.size()); }

 private:
  struct Entry {
    uint32_t count;
    int32_t token;
    uint32_t hash;  // 0 = empty
  };
  uint32_t Distance(uint32_t hash, uint32_t slot) const;
  void Grow();
  void InsertNoGrow(Entry e);
  int64_t IndexOf(int32_t token) const;

  std::vector<Entry> m_slots;
  uint32_t m_count = 0;
  uint32_t m_threshold = 0;
};
