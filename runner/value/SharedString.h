// Shared strings: the immutable, reference-counted text records behind string values.
//
// Invariants:
//  - a record holds a NUL-terminated UTF-8 text (or null, read as the empty text), a count and a
//    length whose bit 31 marks constant text that is never freed;
//  - the count is atomic: values are copied on the main thread, but the collector's free thread may
//    drop references too, so every change to the count is an atomic read-modify-write;
//  - the thread that drops the last reference frees the text (unless constant) and the record;
//  - a pinned record (count at kSharedStringPinnedCount, set before it is shared) is never freed
//    and its count never changes; the count of any other record stays far below that mark.
#pragma once
#include <atomic>
#include <cstdint>

struct SharedString {
    const char* text;           // NUL-terminated, or null (the empty text)
    std::atomic<int32_t> count; // references held by values
    int32_t length;             // bits 0..30 the byte length; bit 31 constant text
};
static_assert(sizeof(SharedString) == 16, "SharedString is a 16-byte record");
static_assert(std::atomic<int32_t>::is_always_lock_free, "string counts must be lock-free");

constexpr uint32_t kSharedStringConstBit = 0x80000000u;

// A new record with count 1 over a copy of text (null text: null text, length 0).
SharedString* SharedString_InitFromText(const char* text);
// A new record with count 1 over len bytes of text (a copy, NUL added).
SharedString* SharedString_CreateN(const char* text, uint32_t len);
// A new record with count 1 that adopts a text block of the memory manager (freed with the record).
SharedString* SharedString_Adopt(char* text, uint32_t len);
// A new record with count 1 over constant text, not copied and never freed.
SharedString* SharedString_CreateConst(const char* text);

// Takes one more reference (a copy of a string value).
// A count at or above this marks a pinned record: it lives as long as the process, and copies of
// it neither take nor drop references (no atomic operation on the hot path of constants).
constexpr int32_t kSharedStringPinnedCount = 0x40000000;
inline bool SharedString_IsPinned(const SharedString* s)
{
    return s->count.load(std::memory_order_relaxed) >= kSharedStringPinnedCount;
}
// Pins a record before it is shared (its count is never changed again; it is never freed).
inline void SharedString_Pin(SharedString* s) { s->count.store(kSharedStringPinnedCount, std::memory_order_relaxed); }
inline void SharedString_AddRef(SharedString* s)
{
    if (!SharedString_IsPinned(s)) s->count.fetch_add(1, std::memory_order_relaxed);
}
// Frees the text (unless constant) and the record once the count reached zero.
void SharedString_Destroy(SharedString* s);
// Drops one reference; the last one frees the text (unless constant) and the record. Safe from any
// thread: the decrement that reaches zero is the only one that sees 1 as the old value, so exactly
// one thread frees, and acq_rel orders every earlier use of the record before the free.
inline void SharedString_Release(SharedString* s)
{
    if (SharedString_IsPinned(s)) return;
    if (s->count.fetch_sub(1, std::memory_order_acq_rel) == 1) SharedString_Destroy(s);
}

// The byte length (without the constant bit).
inline uint32_t SharedString_Length(const SharedString* s) { return uint32_t(s->length) & ~kSharedStringConstBit; }
inline bool SharedString_IsConst(const SharedString* s) { return (uint32_t(s->length) & kSharedStringConstBit) != 0; }

// A copy of text in a block of the memory manager; null gives null.
char* String_Dup(const char* text);
