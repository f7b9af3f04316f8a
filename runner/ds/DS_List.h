// CDS_List: the container behind list handles, a growable array of values. An item may be marked
// (bit 31 map, bit 30 list) as naming a container the list owns: clearing the list destroys it.
//
// Invariants: 0 <= count <= capacity; slots from count up are real 0 (kind 0, payload 0), so a
// list extended by Set reads real 0 in between; items move as raw 16-byte records (sort, shuffle,
// insert, delete) without touching reference counts.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class DS_GCProxy;

class CDS_List {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    uint32_t stamp = 0;        // visit stamp of the nested destruction
    bool busy = false;         // being cleared or destroyed: marked cycles must not re-enter it
    DS_GCProxy* proxy = nullptr;

    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    int32_t GetCount() const { return count; }
    bool Empty() const { return count == 0; }
    // The stored item (marks included), null outside 0..count-1.
    RValue* GetItem(int32_t index) const { return (index >= 0 && index < count) ? &items[index] : nullptr; }

    // Appends a copy; grows by max(16, capacity / 8).
    void Add(const RValue* value);
    // Inserts before index for 0..count (count appends); any other index does nothing.
    void Insert(int32_t index, const RValue* value);
    // Stores at index, extending the list; previous (when given) receives the old item (real 0 for a
    // slot this call brought in). A negative index reports "DS_LIST index is negative (%d)\n"; an
    // index the storage cannot reach (out of memory) stores nothing.
    void Set(int32_t index, const RValue* value, RValue* previous);
    // Overwrites an existing item; outside 0..count-1 reports "ds_list_replace :: Trying to access
    // an out-of-bounds index [| %d]".
    void Replace(int32_t index, const RValue* value);
    void Delete(int32_t index);
    int32_t FindIndex(const RValue* value) const;
    // Empties the list (under the lock), destroying the containers of marked items.
    void Clear();
    // Becomes a copy of the source (marks included: both name the same nested containers); null
    // clears. A list copied onto itself is left as it is.
    void Assign(const CDS_List* source);
    void Sort(bool ascending);
    // count x 8 swaps of two items drawn from the runner's seeded generator.
    void Shuffle();

    // Text form (DS_Text.cpp).
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    // Stores a copy into a slot that holds a value (its old content released); the proxy is made
    // and pushed as the write container when the value needs it.
    void StoreAt(RValue* slot, const RValue* value);

private:
    // False, changing nothing, when the storage cannot grow to that many slots (beyond int32 or
    // out of memory).
    bool GrowTo(int64_t newCapacity);
};
