#pragma once
// A growable stack of pointers: the free pools of objects, and the batches of freed objects and
// boxes that the collector's thread hands back to the main thread. Read in order, a stack lets the
// taker fetch the items a few takes ahead, where a list linked through the (cold) items would wait
// on each one to learn the next.
#include "runner/platform/MemoryManager.h"
#include <cstdint>
#include <cstring>

template <class T>
struct PointerStack {
    T** items = nullptr; // the bottom entry
    int32_t count = 0;
    int32_t capacity = 0; // entries from items on
    // The allocation items lies in: items itself, or lower when the stack keeps free entries below
    // its bottom (KeepRoomBelow), so that another stack can later go under it without a copy.
    T** block = nullptr;

    int32_t RoomBelow() const { return int32_t(items - block); }

    // Room for `more` pushes: the capacity doubles from 256 (the room below is kept).
    void Reserve(int32_t more)
    {
        if (capacity - count >= more) return;
        int32_t grown = capacity ? capacity : 256;
        while (grown - count < more) grown *= 2;
        const int32_t room = RoomBelow();
        if (room == 0) {
            block = items = static_cast<T**>(KZ_REALLOC(block, sizeof(T*) * uint64_t(grown)));
            capacity = grown;
        } else {
            // Only the items move: the room below holds nothing yet.
            MoveToFresh(room, int64_t(room) + grown);
        }
    }
    void Push(T* item)
    {
        Reserve(1);
        items[count++] = item;
    }
    // from[0..n) in order: from[n - 1] ends on top.
    void PushMany(T* const* from, int32_t n)
    {
        if (n <= 0) return;
        Reserve(n);
        std::memcpy(items + count, from, sizeof(T*) * size_t(n));
        count += n;
    }
    // An empty stack: its next pushes land above `room` free entries, with space for `more` of
    // them (the storage it has is reused when large enough).
    void KeepRoomBelow(int32_t room, int32_t more)
    {
        if (count != 0 || room < 0) return;
        more = more > 256 ? more : 256;
        const int32_t total = RoomBelow() + capacity;
        if (total < room + more) {
            MoveToFresh(room, Doubled(int64_t(room) + more));
            return;
        }
        items = block + room;
        capacity = total - room;
    }
    // KeepRoomBelow within the storage the stack has: false, and the pushes land at the bottom of
    // that storage (growing it as usual), when it is too small for the room and `more` above it.
    // For a stack that another thread will fill: its fresh storage is then made by that thread.
    bool KeepRoomBelowInPlace(int32_t room, int32_t more)
    {
        if (count != 0 || room < 0) return false;
        more = more > 256 ? more : 256;
        const int32_t total = RoomBelow() + capacity;
        const int32_t below = total >= room + more ? room : 0;
        items = block + below;
        capacity = total - below;
        return below == room;
    }
    // A stack holding items: moved to fresh storage with at least `room` free entries below its
    // items and `spare` free above them, unless it has that room below already. Answers whether it
    // moved (the fresh storage is not yet written but for the items).
    bool RaiseItems(int32_t room, int32_t spare)
    {
        if (room <= RoomBelow()) return false;
        spare = spare > 0 ? spare : 0;
        MoveToFresh(room, Doubled(int64_t(room) + count + spare));
        return true;
    }
    // above's items go on top of this stack's, in order (as PushMany(above.items, above.count)),
    // and above ends empty. When above keeps room below its items for this stack's, this stack's
    // items are copied there and the two swap storage: only the (usually fewer) items below move.
    void TakeOver(PointerStack& above)
    {
        if (above.count <= 0) return;
        if (count > above.RoomBelow()) {
            PushMany(above.items, above.count);
            above.count = 0;
            return;
        }
        T** base = above.items - count;
        if (count) std::memcpy(base, items, sizeof(T*) * size_t(count));
        T** oldBlock = block;
        const int32_t oldTotal = RoomBelow() + capacity;
        items = base;
        capacity = above.capacity + count;
        count += above.count;
        block = above.block;
        above.block = above.items = oldBlock;
        above.capacity = oldTotal;
        above.count = 0;
    }
    void Release()
    {
        KZ_FREE(block);
        *this = {};
    }

private:
    // The first power of two from 256 that holds `want` entries.
    static int64_t Doubled(int64_t want)
    {
        int64_t total = 256;
        while (total < want) total *= 2;
        return total;
    }
    // The items moved to storage of `total` entries, above `room` free ones. An empty stack gives
    // its old storage back first (the allocator may hand the same block out again); one holding
    // items after they are copied.
    void MoveToFresh(int32_t room, int64_t total)
    {
        if (count == 0) {
            KZ_FREE(block);
            block = nullptr;
        }
        T** fresh = static_cast<T**>(KZ_ALLOC(sizeof(T*) * uint64_t(total)));
        if (count) std::memcpy(fresh + room, items, sizeof(T*) * size_t(count));
        KZ_FREE(block);
        block = fresh;
        items = fresh + room;
        capacity = int32_t(total - room);
    }
};
