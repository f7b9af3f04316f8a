// CDS_List (see DS_List.h).
#include "runner/ds/DS_List.h"

#include <cmath>
#include <cstring>

#include "runner/ds/DS_Internal.h"
#include "runner/function/BoundedSort.h"
#include "runner/platform/Random.h"
#include "runner/value/Compare.h"
#include "runner/value/Error.h"

using namespace ds_detail;

// Implements the growable value array behind list handles. Single writes mostly go through
// StoreAt, which releases the slot's old content, so the slot must hold a valid value first; Add
// writes straight into the zeroed slot past the end instead. Collected values create the proxy on
// first use, and Clear detaches it again. Shifts, sorting and swaps move records as raw bytes, so
// a stale duplicate left behind must be overwritten without being released. Destruction clears
// first, because Clear still needs items and capacity.
CDS_List::~CDS_List()
{
    Clear();
    KZ_FREE(items);
    items = nullptr;
    capacity = 0;
}

// Block and capacity are updated together after the reallocation succeeds, so callers can simply
// return on false.
bool CDS_List::GrowTo(int64_t newCapacity)
{
    if (newCapacity > INT32_MAX) return false;
    RValue* grown = GrowValues(items, capacity, int32_t(newCapacity));
    if (!grown) return false;
    items = grown;
    capacity = int32_t(newCapacity);
    return true;
}

void CDS_List::StoreAt(RValue* slot, const RValue* value)
{
    StoreValue(slot, value, proxy, eDS_List, this);
}

void CDS_List::Add(const RValue* value)
{
    if (count >= capacity) {
        // Growth is at least 16 slots: an empty list goes from 0 to 16, while one full at 800 goes
        // to 900, since 800 / 8 = 100.
        const int32_t growth = capacity / 8 > 16 ? capacity / 8 : 16;
        if (!GrowTo(int64_t(count) + growth)) return;
    }
    // The slot past the end is real 0 and holds nothing: a plain copy needs no release.
    RValue* slot = &items[count];
    const uint32_t k = value->kind & kKindMask;
    if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_UNDEFINED) {
        std::memcpy(static_cast<void*>(slot), static_cast<const void*>(value), sizeof(RValue)); // holds no reference
    } else if (DS_IsCollected(value)) {
        GCWriteScope scope(DS_EnsureProxy(proxy, eDS_List, this));
        RValue_InitCopy(slot, value);
    } else {
        RValue_InitCopy(slot, value);
    }
    ++count;
}

void CDS_List::Insert(int32_t index, const RValue* value)
{
    if (index < 0 || index > count) return;
    if (count >= capacity && !GrowTo(int64_t(count) + 16)) return;
    std::memmove(static_cast<void*>(&items[index + 1]), static_cast<const void*>(&items[index]),
                 size_t(count - index) * sizeof(RValue));
    RValue* slot = &items[index];
    // After the shift this slot still holds the raw bytes of the item now at index + 1. Blanking
    // it without a release keeps StoreAt from dropping a reference that item still owns.
    slot->v64 = 0;
    slot->flags = 0;
    slot->kind = VALUE_UNSET;
    StoreAt(slot, value);
    ++count;
}

void CDS_List::Set(int32_t index, const RValue* value, RValue* previous)
{
    if (index < 0) {
        VM_Error("DS_LIST index is negative (%d)\n", index);
        return;
    }
    // The new count in 64 bits: index + 1 can pass INT32_MAX, and then no storage can reach it.
    const int64_t newCount = index >= count ? int64_t(index) + 1 : count;
    // Storing at 5 in an empty list gives newCount 6 and 22 slots, with items 0 to 4 reading real
    // 0.
    if (newCount >= capacity && !GrowTo(newCount + 16)) return;
    count = int32_t(newCount);
    // The old item has to be copied out before StoreAt releases it.
    if (previous) RValue_Assign(previous, &items[index]);
    StoreAt(&items[index], value);
}

void CDS_List::Replace(int32_t index, const RValue* value)
{
    if (index < 0 || index >= count) {
        VM_Error("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", index);
        return;
    }
    RValue* slot = &items[index];
    RValue_Free(slot);
    // RValue_Free leaves the kind in place, and StoreAt releases the slot a second time, so it
    // must find nothing there.
    SetUndefinedRaw(slot);
    StoreAt(slot, value);
}

void CDS_List::Delete(int32_t index)
{
    if (index < 0 || index >= count) return;
    RValue_Free(&items[index]);
    // Deleting index 1 of 5 items moves three records down; slot 4 then duplicates the last item's
    // bytes and is zeroed, not released.
    std::memmove(static_cast<void*>(&items[index]), static_cast<const void*>(&items[index + 1]),
                 size_t(count - index - 1) * sizeof(RValue));
    --count;
    ZeroValues(&items[count], 1);
}

int32_t CDS_List::FindIndex(const RValue* value) const
{
    for (int32_t i = 0; i < count; ++i)
        if (RValue_Compare(&items[i], value, DS_Epsilon, false) == 0) return i;
    return -1;
}

// Marked items destroy their containers first (the lock is re-entrant: those clears take it again).
// A list already being cleared further up a chain of marked containers is left to that clear.
void CDS_List::Clear()
{
    DSLockScope lock;
    if (busy) return;
    busy = true;
    for (int32_t i = 0; i < count; ++i) {
        RValue* v = &items[i];
        // Needs both the mark and the stored index, so it runs before the mask strips the mark
        // bits.
        if (v->kind & kDSMarks) DS_DestroyMarked(v);
        v->kind &= 0x0000FFFFu;
        RValue_Free(v);
        SetUndefinedRaw(v);
    }
    // The storage is kept for reuse; zeroing all of it restores the real 0 slots that Add and Set
    // rely on.
    ZeroValues(items, capacity);
    count = 0;
    DS_DetachProxy(proxy);
    busy = false;
}

void CDS_List::Assign(const CDS_List* source)
{
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    const int32_t oldCapacity = capacity;
    if (source->capacity > capacity && !GrowTo(source->capacity)) return;
    if (!proxy && source->proxy) DS_EnsureProxy(proxy, eDS_List, this);
    {
        GCWriteScope scope(proxy);
        // Runs over the source's capacity, not its count, so the real 0 tail is copied as well.
        for (int32_t i = 0; i < source->capacity; ++i) {
            RValue_Free(&items[i]);
            RValue_InitCopy(&items[i], &source->items[i]);
        }
    }
    // Items beyond the source's capacity are released too; the storage shrinks to the source's.
    for (int32_t i = source->capacity; i < oldCapacity; ++i) RValue_Free(&items[i]);
    if (source->capacity < capacity) {
        if (source->capacity == 0) {
            KZ_FREE(items);
            items = nullptr;
        } else {
            items = static_cast<RValue*>(KZ_REALLOC(items, uint64_t(source->capacity) * sizeof(RValue)));
        }
    }
    capacity = source->capacity;
    count = source->count;
}

namespace {

// RValue_Compare of two unmarked reals, inline: the data-structure epsilon tolerance, and a NaN
// difference counted as equal for two infinities, else as above.
inline int CompareReals(double a, double b)
{
    double d = a - b;
    // Infinity minus infinity is NaN and gives 0 here; a NaN operand gives 1 whichever side it
    // stands on.
    if (std::isnan(d)) d = (std::isinf(a) && std::isinf(b)) ? 0.0 : 2 * DS_Epsilon;
    if (std::fabs(d) <= DS_Epsilon) return 0;
    return d < 0 ? -1 : 1;
}

} // namespace

void CDS_List::Sort(bool ascending)
{
    const int d = ascending ? 1 : -1;
    bool allReals = true;
    // Marks are masked off, so a marked real takes the fast path too and sorts by its container
    // index.
    for (int32_t i = 0; i < count && allReals; ++i) allReals = (items[i].kind & kKindMask) == VALUE_REAL;
    if (allReals)
        BoundedSort(items, size_t(count), [d](const RValue& a, const RValue& b) { return CompareReals(a.val, b.val) * d < 0; });
    else
        BoundedSort(items, size_t(count),
                    [d](const RValue& a, const RValue& b) { return RValue_Compare(&a, &b, DS_Epsilon, false) * d < 0; });
}

void CDS_List::Shuffle()
{
    if (count <= 0) return;
    // Ten items mean 80 swaps and 160 draws; another factor would change what the same seed yields
    // afterwards.
    const int64_t swaps = int64_t(count) * 8;
    for (int64_t k = 0; k < swaps; ++k) {
        const uint32_t i1 = Random_Int(count);
        const uint32_t i2 = Random_Int(count);
        DS_RawSwap(&items[i1], &items[i2]);
    }
}
