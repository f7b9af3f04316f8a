// CDS_Queue, CDS_Stack and CDS_Priority (see DS_Queues.h).
#include "runner/ds/DS_Queues.h"

#include <cstring>

#include "runner/ds/DS_Internal.h"
#include "runner/value/Compare.h"

using namespace ds_detail;

namespace {

// Copies a whole value block of another container (marks and references included) over this one's,
// which has the same capacity; the previous values are released.
void CopyBlock(RValue* to, const RValue* from, int32_t n, DS_GCProxy* proxy)
{
    GCWriteScope scope(proxy);
    for (int32_t i = 0; i < n; ++i) {
        RValue_Free(&to[i]);
        RValue_InitCopy(&to[i], &from[i]);
    }
}

// Resizes a block to exactly n slots: the slots beyond n are released first, new ones are real 0.
RValue* ResizeBlock(RValue* block, int32_t oldCap, int32_t n)
{
    for (int32_t i = n; i < oldCap; ++i) RValue_Free(&block[i]);
    if (n == 0) {
        KZ_FREE(block);
        return nullptr;
    }
    return GrowValues(block, oldCap, n);
}

} // namespace

// ---- CDS_Queue ----------------------------------------------------------------------------------

CDS_Queue::~CDS_Queue()
{
    Clear();
    KZ_FREE(items);
    items = nullptr;
}

void CDS_Queue::Enqueue(const RValue* value)
{
    if (tail >= capacity) {
        RValue* grown = tail <= INT32_MAX - 16 ? GrowValues(items, capacity, tail + 16) : nullptr;
        if (!grown) return; // out of memory: nothing stored
        items = grown;
        capacity = tail + 16;
    }
    StoreValue(&items[tail], value, proxy, eDS_Queue, this);
    ++tail;
}

void CDS_Queue::Dequeue(RValue* out)
{
    if (head == tail) {
        RValue_SetUndefined(out);
        return;
    }
    // The value moves: the queue keeps no reference and its slot becomes real 0.
    RValue_Free(out);
    std::memcpy(static_cast<void*>(out), static_cast<const void*>(&items[head]), sizeof(RValue));
    ZeroValues(&items[head], 1);
    ++head;
    if (head > 16 && head > tail / 2) {
        const int32_t live = tail - head;
        // The live range and its new place never overlap: head > tail / 2 means live < head.
        std::memcpy(static_cast<void*>(items), static_cast<const void*>(&items[head]), size_t(live) * sizeof(RValue));
        ZeroValues(&items[head], live);
        tail = live;
        head = 0;
    }
}

void CDS_Queue::Clear()
{
    for (int32_t i = 0; i < capacity; ++i) {
        RValue_Free(&items[i]);
        SetUndefinedRaw(&items[i]);
    }
    tail = head = capacity = 0;
    DS_DetachProxy(proxy);
}

void CDS_Queue::Assign(const CDS_Queue* source)
{
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    // A cleared queue keeps a block of unknown size with capacity 0: start over from no storage.
    if (capacity == 0 && items) {
        KZ_FREE(items);
        items = nullptr;
    }
    RValue* resized = ResizeBlock(items, capacity, source->capacity);
    if (!resized && source->capacity > 0) return;  // out of memory: the queue stays as it was
    items = resized;
    capacity = source->capacity;
    if (!proxy && source->proxy) DS_EnsureProxy(proxy, eDS_Queue, this);
    CopyBlock(items, source->items, capacity, proxy);
    tail = source->tail;
    head = source->head;
}

// ---- CDS_Stack ----------------------------------------------------------------------------------

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const RValue* value)
{
    if (count >= capacity) {
        RValue* grown = count <= INT32_MAX - 16 ? GrowValues(items, capacity, count + 16) : nullptr;
        if (!grown) return; // out of memory: nothing stored
        items = grown;
        capacity = count + 16;
    }
    StoreValue(&items[count], value, proxy, eDS_Stack, this);
    ++count;
}

void CDS_Stack::Pop(RValue* out)
{
    if (count == 0) {
        RValue_SetUndefined(out);
        return;
    }
    --count;
    RValue_Free(out);
    std::memcpy(static_cast<void*>(out), static_cast<const void*>(&items[count]), sizeof(RValue));
    ZeroValues(&items[count], 1);
}

void CDS_Stack::Clear()
{
    ReleaseBlock(items, count);
    KZ_FREE(items);
    items = nullptr;
    count = capacity = 0;
    DS_DetachProxy(proxy);
}

void CDS_Stack::Assign(const CDS_Stack* source)
{
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    RValue* resized = ResizeBlock(items, capacity, source->capacity);
    if (!resized && source->capacity > 0) return;  // out of memory: the stack stays as it was
    items = resized;
    capacity = source->capacity;
    if (!proxy && source->proxy) DS_EnsureProxy(proxy, eDS_Stack, this);
    CopyBlock(items, source->items, capacity, proxy);
    count = source->count;
}

// ---- CDS_Priority -------------------------------------------------------------------------------

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const RValue* value, const RValue* priority)
{
    // Both arrays grow together; each keeps its own capacity, so a failed second growth leaves
    // nothing inconsistent (out of memory: nothing stored).
    if (count >= valueCapacity || count >= priorityCapacity) {
        if (count > INT32_MAX - 16) return;
        if (count >= valueCapacity) {
            RValue* grown = GrowValues(values, valueCapacity, count + 16);
            if (!grown) return;
            values = grown;
            valueCapacity = count + 16;
        }
        if (count >= priorityCapacity) {
            RValue* grown = GrowValues(priorities, priorityCapacity, count + 16);
            if (!grown) return;
            priorities = grown;
            priorityCapacity = count + 16;
        }
    }
    StoreValue(&values[count], value, proxy, eDS_Priority, this);
    StoreValue(&priorities[count], priority, proxy, eDS_Priority, this);
    ++count;
}

int32_t CDS_Priority::IndexOfValue(const RValue* value) const
{
    for (int32_t i = 0; i < count; ++i)
        if (RValue_Compare(&values[i], value, DS_Epsilon, false) == 0) return i;
    return -1;
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority)
{
    const int32_t i = IndexOfValue(value);
    if (i < 0) return;
    if (DS_IsCollected(value)) DS_EnsureProxy(proxy, eDS_Priority, this);
    StoreValue(&priorities[i], priority, proxy, eDS_Priority, this);
}

RValue* CDS_Priority::FindPriority(const RValue* value) const
{
    const int32_t i = IndexOfValue(value);
    return i < 0 ? nullptr : &priorities[i];
}

// The first pair whose priority beats every other (ties keep the earlier pair); -1 when empty.
int32_t CDS_Priority::BestIndex(int sign) const
{
    if (count == 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        const int cmp = RValue_Compare(&priorities[i], &priorities[best], DS_Epsilon, false);
        if ((sign > 0 && cmp > 0) || (sign < 0 && cmp < 0)) best = i;
    }
    return best;
}

RValue* CDS_Priority::FindMax() const
{
    const int32_t i = BestIndex(1);
    return i < 0 ? nullptr : &values[i];
}

RValue* CDS_Priority::FindMin() const
{
    const int32_t i = BestIndex(-1);
    return i < 0 ? nullptr : &values[i];
}

// Releases pair `index` (out, when given, takes a copy of its value first) and moves the last pair
// into its place.
void CDS_Priority::RemoveAt(int32_t index, RValue* out)
{
    if (out) RValue_Assign(out, &values[index]);
    RValue_Free(&values[index]);
    RValue_Free(&priorities[index]);
    --count;
    if (index != count) {
        std::memcpy(static_cast<void*>(&values[index]), static_cast<const void*>(&values[count]), sizeof(RValue));
        std::memcpy(static_cast<void*>(&priorities[index]), static_cast<const void*>(&priorities[count]), sizeof(RValue));
    }
    ZeroValues(&values[count], 1);
    ZeroValues(&priorities[count], 1);
}

void CDS_Priority::DeleteValue(const RValue* value)
{
    const int32_t i = IndexOfValue(value);
    if (i >= 0) RemoveAt(i, nullptr);
}

void CDS_Priority::DeleteMax(RValue* out)
{
    RValue_SetReal(out, 0.0);
    const int32_t i = BestIndex(1);
    if (i >= 0) RemoveAt(i, out);
}

void CDS_Priority::DeleteMin(RValue* out)
{
    RValue_SetReal(out, 0.0);
    const int32_t i = BestIndex(-1);
    if (i >= 0) RemoveAt(i, out);
}

void CDS_Priority::Clear()
{
    ReleaseBlock(values, valueCapacity);
    ReleaseBlock(priorities, priorityCapacity);
    KZ_FREE(values);
    KZ_FREE(priorities);
    values = priorities = nullptr;
    count = valueCapacity = priorityCapacity = 0;
    DS_DetachProxy(proxy);
}

void CDS_Priority::Assign(const CDS_Priority* source)
{
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    if (!proxy && source->proxy) DS_EnsureProxy(proxy, eDS_Priority, this);
    // Out of memory (a block that cannot grow, null) copies nothing: the queue stays as it was when
    // the first block fails, and is emptied when only the second does.
    RValue* resized = ResizeBlock(values, valueCapacity, source->valueCapacity);
    if (!resized && source->valueCapacity > 0) return;
    values = resized;
    valueCapacity = source->valueCapacity;
    resized = ResizeBlock(priorities, priorityCapacity, source->priorityCapacity);
    if (!resized && source->priorityCapacity > 0) {
        Clear();
        return;
    }
    priorities = resized;
    priorityCapacity = source->priorityCapacity;
    CopyBlock(values, source->values, valueCapacity, proxy);
    CopyBlock(priorities, source->priorities, priorityCapacity, proxy);
    count = source->count;
}
