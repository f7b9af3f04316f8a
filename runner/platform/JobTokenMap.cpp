#include "runner/platform/JobTokenMap.h"

#include <cstddef>
#include <utility>

CJobTokenMap::CJobTokenMap() : m_slots(8, Entry{0, 0, 0}), m_threshold(static_cast<uint32_t>(8 * 0.6)) {}

uint32_t CJobTokenMap::Hash(int32_t token) {
  const uint32_t h = (1u - static_cast<uint32_t>(token) * 1640531535u) & 0x7FFFFFFFu;
  return h == 0 ? 1u : h;
}

// How far the slot lies past the hash's home slot, wrapping around the table.
uint32_t CJobTokenMap::Distance(uint32_t hash, uint32_t slot) const {
  const uint32_t mask = Capacity() - 1;
  return (slot + Capacity() - (hash & mask)) & mask;
}

// Robin Hood insertion: walk from home; whenever the resident is closer to its own home than the
// entry being placed, swap them and carry the resident on. The table always has a free slot here.
void CJobTokenMap::InsertNoGrow(Entry e) {
  const uint32_t mask = Capacity() - 1;
  uint32_t slot = e.hash & mask;
  uint32_t dist = 0;
  for (;;) {
    Entry& s = m_slots[slot];
    if (s.hash == 0) {
      s = e;
      ++m_count;
      return;
    }
    const uint32_t residentDist = Distance(s.hash, slot);
    if (residentDist < dist) {
      std::swap(s, e);
      dist = residentDist;
    }
    slot = (slot + 1) & mask;
    ++dist;
  }
}

void CJobTokenMap::Grow() {
  std::vector<Entry> old;
  old.swap(m_slots);
  m_slots.assign(old.size() * 2, Entry{0, 0, 0});
  m_threshold = static_cast<uint32_t>(Capacity() * 0.6);
  m_count = 0;
  for (const Entry& e : old)
    if (e.hash != 0) InsertNoGrow(e);
}

int64_t CJobTokenMap::IndexOf(int32_t token) const {
  const uint32_t hash = Hash(token);
  const uint32_t mask = Capacity() - 1;
  uint32_t slot = hash & mask;
  for (uint32_t dist = 0; dist < Capacity(); ++dist) {
    const Entry& s = m_slots[slot];
    if (s.hash == 0 || Distance(s.hash, slot) < dist) return -1;
    if (s.hash == hash && s.token == token) return slot;
    slot = (slot + 1) & mask;
  }
  return -1;
}

void CJobTokenMap::Insert(int32_t token, uint32_t count) {
  if (uint32_t* c = Find(token)) {
    *c = count;
    return;
  }
  if (m_count > m_threshold) Grow();
  InsertNoGrow(Entry{count, token, Hash(token)});
}

uint32_t* CJobTokenMap::Find(int32_t token) {
  const int64_t i = IndexOf(token);
  return i < 0 ? nullptr : &m_slots[static_cast<size_t>(i)].count;
}

// Backward-shift deletion: pull each following entry that is away from home one slot back, so no
// tombstones are needed and the Robin Hood invariant holds.
bool CJobTokenMap::Erase(int32_t token) {
  const int64_t found = IndexOf(token);
  if (found < 0) return false;
  const uint32_t mask = Capacity() - 1;
  uint32_t slot = static_cast<uint32_t>(found);
  for (;;) {
    const uint32_t next = (slot + 1) & mask;
    const Entry& n = m_slots[next];
    if (n.hash == 0 || Distance(n.hash, next) == 0) break;
    m_slots[slot] = n;
    slot = next;
  }
  m_slots[slot] = Entry{0, 0, 0};
  --m_count;
  return true;
}
