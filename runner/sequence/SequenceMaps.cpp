/*
 * Implements path keys, the process-wide stack of objects that track walks push and pop, and the
 * conversion of an object list to a script array. A walk looks itself up through View, which
 * borrows the stack's storage, while Snapshot and TrackPath_Copy allocate a path that must go
 * through TrackPath_Free.
 */
#include "runner/sequence/SequenceMaps.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include <cstring>

// ---- TrackPath -----------------------------------------------------------------------------------

bool TrackPath::Equals(const TrackPath& other) const
{
    // Paths compare by object identity and order; two empty paths are equal.
    if (count != other.count) return false;
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != other.items[i]) return false;
    return true;
}

uint32_t TrackPath::Hash() const
{
    uint32_t h = 0;
    for (int32_t k = 0; k < count; ++k) {
        uint32_t v = uint32_t(reinterpret_cast<uintptr_t>(items[k]));
        // The position sets the shift, so the same objects in another order usually hash
        // differently. An item with v = 0x1000 gives 32 at k = 0 (s = 7) and 16 at k = 1 (s = 8).
        // The mask keeps both shifts within 0 to 31.
        uint32_t s = uint32_t(k + 7) & 31u;
        h ^= (v << (31u - s)) | (v >> s);
    }
    h &= 0x7FFFFFFFu;
    return h ? h : 1u;
}

TrackPath TrackPath_Copy(const TrackPath& path)
{
    TrackPath copy;
    copy.count = path.count;
    if (path.count > 0) {
        copy.items = static_cast<KZObjectBase**>(KZ_ALLOC(sizeof(KZObjectBase*) * uint64_t(path.count)));
        // Only the pointers are copied; both paths refer to the same objects.
        std::memcpy(copy.items, path.items, sizeof(KZObjectBase*) * size_t(path.count));
    }
    return copy;
}

void TrackPath_Free(TrackPath& path)
{
    // Must not be given a View, whose items are the live stack's storage.
    KZ_FREE(path.items);
    path.items = nullptr;
    path.count = 0;
}

// ---- SequencePathStack ---------------------------------------------------------------------------

namespace {
struct PathStackState {
    int32_t top = 0;
    int32_t capacity = 0;
    KZObjectBase** items = nullptr;
};
PathStackState g_pathStack;
} // namespace

void SequencePathStack::Push(KZObjectBase* object)
{
    PathStackState& s = g_pathStack;
    if (s.top == s.capacity) {
        s.capacity = s.capacity ? s.capacity * 2 : 1;
        // The block may move here, which leaves earlier views pointing at old storage. Capacities
        // go 1, 2, 4, 8.
        s.items = static_cast<KZObjectBase**>(KZ_REALLOC(s.items, sizeof(KZObjectBase*) * uint64_t(s.capacity)));
    }
    s.items[s.top++] = object;
}

void SequencePathStack::Pop()
{
    if (g_pathStack.top > 0) g_pathStack.top--;
}

int32_t SequencePathStack::Top() { return g_pathStack.top; }

TrackPath SequencePathStack::View()
{
    TrackPath view;
    view.count = g_pathStack.top;
    view.items = g_pathStack.items;
    return view;
}

TrackPath SequencePathStack::Snapshot() { return TrackPath_Copy(View()); }

bool SequencePathStack::Contains(const KZObjectBase* object)
{
    for (int32_t i = 0; i < g_pathStack.top; ++i)
        if (g_pathStack.items[i] == object) return true;
    return false;
}

void SequencePathStack::Reset()
{
    KZ_FREE(g_pathStack.items);
    // Capacity returns to 0 with the storage, so the next Push allocates again.
    g_pathStack = PathStackState();
}

// ---- object arrays -------------------------------------------------------------------------------

void Sequence_MakeObjectArray(RValue* result, KZObjectBase* const* objects, int32_t count)
{
    Array_MakeValue(result, GC_GetWriteContainer());
    // Filled from the last element so the storage is sized once.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue element;
        RValue_InitObject(&element, objects[i]);
        Array_StoreElement(result, &element, nullptr, i);
    }
}
