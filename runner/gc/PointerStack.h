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
    T** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // Room for `more` pushes: the capacity doubles from 256.
    void Reserve(int32_t more)
    {
        if (capacity - count >= more) return;
        int32_t grown = capacity ? capacity : 256;
        while (grown - count < more) grown *= 2;
        items = static_cast<T**>(KZ_REALLOC(items, sizeof(T*) * uint64_t(grown)));
        capacity = grown;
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
    void Release()
    {
        KZ_FREE(items);
        *this = {};
    }
};
