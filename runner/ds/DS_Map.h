// CDS_Map: the container behind map handles, and the record through which every asynchronous
// producer hands its results to scripts. A chained hash table keyed by the CRC-32 (reflected
// 0xEDB88320, start 0xFFFFFFFF, no final inversion) of the key; its iteration order is bucket 0 to
// the last, each chain first to last, so the order of find_first/find_next, of the key arrays and
// of the text form is a fixed function of the keys and their insertion order.
//
// Invariants:
//  - a node lives in bucket (hash & mask) and keeps the hash of the key it was added with;
//  - a key matches a node when the hashes are equal and RValue_Compare with the data-structure
//    epsilon is 0; so int32 5, int64 5 and real 5 are one key, the string "5" another;
//  - the bucket count is fixed at construction (the table never rehashes; chains grow);
//  - values may carry the marks of DS.h (bit 31 map, bit 30 list); keys never do.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class DS_GCProxy;

struct DSMapNode {
    DSMapNode* prev;
    DSMapNode* next;
    uint32_t hash;
    RValue key;
    RValue value;
};

// The key's hash: strings by their text, pointers by their 8 payload bytes, undefined and unset 0,
// reals by their 8 bytes and other numbers by the 8 bytes of their value as a real.
uint32_t DS_HashKey(const RValue* key);

class CDS_Map {
public:
    struct Bucket {
        DSMapNode* first;
        DSMapNode* last;
    };
    // Null while the map is small (up to kSmallEntries entries): its nodes then form one list in
    // iteration order (by bucket index, then in order of addition), linked by prev/next, so a map
    // of a few keys (every asynchronous event has one) allocates no bucket array. The array is made
    // with the entry past that and stays.
    Bucket* buckets = nullptr;
    DSMapNode* smallFirst = nullptr;
    DSMapNode* smallLast = nullptr;
    static constexpr int32_t kSmallEntries = 8;
    int32_t mask = 0;
    int32_t count = 0;
    uint32_t stamp = 0;
    bool busy = false;
    // Set once a key may be stored twice (the legacy text appends without a test, a copy carries it).
    bool repeatsKeys = false;
    DS_GCProxy* proxy = nullptr;
    // A number no other map of the run shares: a holder of a map's index (a request record's
    // response headers) tells its own map from one that took the slot after a script freed it.
    uint64_t serial = 0;

    // 256 buckets.
    CDS_Map();
    // bucketCount buckets (at least 1); a count that is not a power of two leaves unused every
    // bucket whose index has a bit outside the mask.
    explicit CDS_Map(int32_t bucketCount);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    int32_t BucketCount() const { return mask + 1; }

    DSMapNode* Find(const RValue* key) const;
    DSMapNode* FindHashed(const RValue* key, uint32_t hash) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    // False, storing nothing, when the key exists; else appends the entry.
    bool Add(const RValue* key, const RValue* value);
    // Add with a string key and a text value when text is given, else the real number.
    bool AddNamedValue(const char* key, double number, const char* text);
    // Key kinds 4, 8, 9, 11, 12, 14 and above 15 report "Illegal key type for ds_map". An existing
    // entry takes copies of both key and value (previous receives the old value); else the pair is
    // added (previous receives the new value).
    void Set(const RValue* key, const RValue* value, RValue* previous);
    // True, replacing only the value, when the key exists; else Add and false.
    bool Replace(const RValue* key, const RValue* value);
    void Delete(const RValue* key);
    // Under the lock: destroys the containers of marked values, releases every entry, detaches the
    // proxy. The bucket array stays.
    void Clear();
    // Becomes a copy of the source (marks included), keeping its own bucket count. A map copied
    // onto itself is left as it is.
    void Assign(const CDS_Map* source);

    DSMapNode* FirstEntry() const;
    DSMapNode* LastEntry() const;
    // The node after the first node (in iteration order) whose key matches; null when that is the
    // last node or none matches. A matching node shares the key's bucket, so this walks one chain.
    DSMapNode* NextEntry(const RValue* key) const;
    // The node before the first node whose key compares equal (no hash test, so the string "1"
    // finds the real 1); a walk from the first node.
    DSMapNode* PreviousEntry(const RValue* key) const;
    // The node after `node` in iteration order, null at the end.
    DSMapNode* After(const DSMapNode* node) const;

    // Text form (DS_Text.cpp). ReadFromString empties the map first.
    char* WriteToString() const;
    bool ReadFromString(const char* text);

    // Appends a node with copies of key and value (marks included) under the given hash, without
    // the existence test (Add, Set, Assign and the legacy reader).
    DSMapNode* Append(const RValue* key, const RValue* value, uint32_t hash);

private:
    // The node the last walk step returned (find_first / find_next), so the next step finds it
    // without walking its bucket; forgotten whenever a node is freed.
    mutable const DSMapNode* walkNode = nullptr;

    void Init(int32_t bucketCount);
    // Makes the bucket array and moves the small list's nodes into their buckets, in order.
    bool Spread();
    // Releases and frees every node; nested containers are not touched.
    void FreeNodes();
};
