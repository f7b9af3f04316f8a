// CHashMap: the runner's open-addressing hash map with Robin-Hood probing and backward-shift
// removal (no tombstones). Used for variable maps (SlotMap), the collector's object sets
// (ObjectSet) and the variable-name registry's name map.
//
// Layout and policy: capacity is a power of two (8 at creation), the table grows by doubling when
// the count exceeds capacity x 0.6 (truncated) before an insertion. Each entry is
// {value, key, 32-bit hash}; a hash of 0 marks an empty entry.
//
// Invariant: a live entry's hash is never 0. Every hash function below maps a computed 0 to 1, so
// no key is ever confused with an empty entry; lookups compare the key as well as the hash, so
// keys that share a hash after that remapping stay distinct.
#pragma once
#include "runner/platform/MemoryManager.h"
#include <cstdint>
#include <cstring>
#include <utility>

// 32-bit integer keys: 1 - k x 0x61C8864F (32-bit wrap-around), bit 31 cleared, 0 mapped to 1.
inline uint32_t Hash_IntKey(uint32_t k)
{
    uint32_t h = (1u - k * 0x61C8864Fu) & 0x7FFFFFFFu;
    return h ? h : 1u;
}
// 64-bit keys: the high half of k x 0x9E3779B97F4A7C55, plus 1, bit 31 cleared, 0 mapped to 1.
inline uint32_t Hash_Int64Key(uint64_t k)
{
    uint32_t h = (uint32_t((k * 0x9E3779B97F4A7C55ull) >> 32) + 1u) & 0x7FFFFFFFu;
    return h ? h : 1u;
}
// Pointer keys of the object sets: ((int32)(p >> 6) x 7 + 1), bit 31 cleared, 0 mapped to 1.
inline uint32_t Hash_Pointer(const void* p)
{
    int64_t v = int64_t(reinterpret_cast<uintptr_t>(p)) >> 6;
    uint32_t h = (uint32_t(int32_t(v)) * 7u + 1u) & 0x7FFFFFFFu;
    return h ? h : 1u;
}
inline bool Hash_IntEquals(int32_t a, int32_t b) { return a == b; }
inline bool Hash_PointerEquals(const void* a, const void* b) { return a == b; }

// Traits: static uint32_t Hash(const K&) (never 0) and static bool Equal(const K&, const K&).
template <class K> struct CHashIntTraits {
    static uint32_t Hash(K k) { return Hash_IntKey(uint32_t(k)); }
    static bool Equal(K a, K b) { return a == b; }
};
template <class K> struct CHashPtrTraits {
    static uint32_t Hash(K k) { return Hash_Pointer(k); }
    static bool Equal(K a, K b) { return a == b; }
};

template <class K, class V, class Traits>
class CHashMap {
public:
    struct Entry {
        V value;
        K key;
        uint32_t hash;
    };
    // Called with an entry whose value is overwritten or removed (never on growth or rebuild).
    using ReleaseHook = void (*)(Entry&);

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    int32_t growThreshold = 0;
    Entry* entries = nullptr;
    ReleaseHook releaseHook = nullptr;

    explicit CHashMap(int32_t initialCapacity = 8) { Init(initialCapacity); }
    ~CHashMap() { KZ_FREE(entries); }
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    // (Re)initialises to an empty table of the given power-of-two capacity.
    void Init(int32_t cap)
    {
        KZ_FREE(entries);
        capacity = cap < 1 ? 1 : cap;
        entries = static_cast<Entry*>(KZ_CALLOC(sizeof(Entry) * uint64_t(capacity)));
        mask = capacity - 1;
        count = 0;
        growThreshold = int32_t(float(capacity) * 0.6f);
    }

    int32_t ProbeDistance(int32_t i, uint32_t hash) const
    {
        return (capacity + i - int32_t(hash & uint32_t(mask))) & mask;
    }

    // Index of the key's entry, or -1. Stops at an empty entry or when the stored entry lies
    // closer to its home than the probe has travelled (Robin-Hood early exit).
    int32_t FindIndex(const K& key) const
    {
        uint32_t h = Traits::Hash(key);
        int32_t i = int32_t(h & uint32_t(mask));
        for (int32_t d = 0;; ++d) {
            const Entry& e = entries[i];
            if (e.hash == 0 || ProbeDistance(i, e.hash) < d) return -1;
            if (e.hash == h && Traits::Equal(e.key, key)) return i;
            i = (i + 1) & mask;
        }
    }
    V* Find(const K& key)
    {
        int32_t i = FindIndex(key);
        return i < 0 ? nullptr : &entries[i].value;
    }
    bool Contains(const K& key) const { return FindIndex(key) >= 0; }

    // Inserts or overwrites. Returns the value's address, which stays valid until the next
    // insertion, removal or rebuild (entries move; boxes that must keep their address are pointers).
    V* Insert(const K& key, const V& value)
    {
        if (count > growThreshold) Rebuild(capacity * 2);
        ++count;
        Entry carry{value, key, Traits::Hash(key)};
        int32_t i = int32_t(carry.hash & uint32_t(mask));
        V* result = nullptr;
        for (int32_t d = 0;; ++d) {
            Entry& e = entries[i];
            if (e.hash == 0) {
                e = carry;
                return result ? result : &e.value;
            }
            int32_t ed = ProbeDistance(i, e.hash);
            if (!result && ed == d && e.hash == carry.hash && Traits::Equal(e.key, carry.key)) {
                if (releaseHook) releaseHook(e);
                e.value = carry.value;
                --count;
                return &e.value;
            }
            if (ed < d) {
                std::swap(carry, e);
                if (!result) result = &e.value;
                d = ed;
            }
            i = (i + 1) & mask;
        }
    }

    // Removes the key (backward-shift deletion). Returns whether it was present.
    bool Remove(const K& key)
    {
        int32_t i = FindIndex(key);
        if (i < 0) return false;
        if (releaseHook) releaseHook(entries[i]);
        RemoveAt(i);
        return true;
    }
    void RemoveAt(int32_t i)
    {
        for (;;) {
            int32_t n = (i + 1) & mask;
            Entry& next = entries[n];
            if (next.hash == 0 || ProbeDistance(n, next.hash) == 0) break;
            entries[i] = next;
            i = n;
        }
        std::memset(static_cast<void*>(&entries[i]), 0, sizeof(Entry));
        --count;
    }

    // Rebuilds at newCapacity (a power of two that can hold count), reinserting every live entry.
    void Rebuild(int32_t newCapacity)
    {
        Entry* old = entries;
        int32_t oldCap = capacity;
        entries = nullptr;
        Init(newCapacity);
        ReleaseHook hook = releaseHook;
        releaseHook = nullptr;
        for (int32_t i = 0; i < oldCap; ++i)
            if (old[i].hash != 0) Insert(old[i].key, old[i].value);
        releaseHook = hook;
        KZ_FREE(old);
    }

    // Grows once so that n entries fit without a rebuild on any of their insertions.
    void Reserve(int32_t n)
    {
        int32_t cap = capacity;
        while (cap < (1 << 30) && int32_t(float(cap) * 0.6f) < n) cap <<= 1;
        if (cap != capacity) Rebuild(cap);
    }

    // Empties the table, keeping its capacity.
    void Clear()
    {
        std::memset(static_cast<void*>(entries), 0, sizeof(Entry) * uint64_t(capacity));
        count = 0;
    }

    // Shrinks to the next power of two at or above max(count x 1.6666666, minCapacity), only when
    // that does not exceed the current capacity.
    void ShrinkTo(int32_t minCapacity)
    {
        int32_t want = int32_t(float(count) * 1.6666666f);
        if (want < minCapacity) want = minCapacity;
        int32_t cap = 1;
        while (cap < want) cap <<= 1;
        if (cap <= capacity && cap != capacity) Rebuild(cap);
    }

    template <class F> void ForEach(F&& f)
    {
        for (int32_t i = 0; i < capacity; ++i)
            if (entries[i].hash != 0) f(entries[i]);
    }
};
