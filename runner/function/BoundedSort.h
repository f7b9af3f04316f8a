// A comparison sort that stays inside its items whatever the comparison answers. The sorts of the
// built-ins compare through script functions and through rules that are not strict weak orders
// (numbers equal within an epsilon, NaN counted as the greater of any pair), which the standard
// sorts may answer by reading past the ends. This one is a bottom-up merge sort: every step is
// bounded by the run lengths alone, so an inconsistent comparison gives some order of the same
// items, never a read or write outside them. O(n log n) comparisons; stable for a consistent one.
//
// Items are moved as raw bytes (no constructor, destructor or reference count runs), so T may be a
// value with references; `less(a, b)` is true when a must come before b.
#pragma once
#include <cstddef>
#include <cstring>
#include <vector>

template <class T, class Less> void BoundedSort(T* items, size_t n, Less&& less)
{
    if (n < 2) return;
    // Short runs by insertion: each item moves left only while it is less than its neighbour and
    // never below the run's start.
    constexpr size_t kRun = 16;
    for (size_t start = 0; start < n; start += kRun) {
        const size_t end = start + kRun < n ? start + kRun : n;
        for (size_t i = start + 1; i < end; ++i) {
            alignas(T) unsigned char held[sizeof(T)];
            std::memcpy(held, static_cast<const void*>(&items[i]), sizeof(T));
            size_t j = i;
            while (j > start && less(*reinterpret_cast<T*>(held), items[j - 1])) {
                std::memcpy(static_cast<void*>(&items[j]), static_cast<const void*>(&items[j - 1]), sizeof(T));
                --j;
            }
            std::memcpy(static_cast<void*>(&items[j]), held, sizeof(T));
        }
    }
    if (n <= kRun) return;
    std::vector<unsigned char> scratch(n * sizeof(T));
    T* from = items;
    T* to = reinterpret_cast<T*>(scratch.data());
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = lo + width < n ? lo + width : n;
            const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t a = lo, b = mid, k = lo;
            // The right item goes first only when it is strictly less, which keeps equal items in order.
            while (a < mid && b < hi) {
                const bool right = less(from[b], from[a]);
                std::memcpy(static_cast<void*>(&to[k++]), static_cast<const void*>(right ? &from[b++] : &from[a++]),
                            sizeof(T));
            }
            if (a < mid) std::memcpy(static_cast<void*>(&to[k]), static_cast<const void*>(&from[a]), (mid - a) * sizeof(T));
            k += mid - a;
            if (b < hi) std::memcpy(static_cast<void*>(&to[k]), static_cast<const void*>(&from[b]), (hi - b) * sizeof(T));
        }
        T* t = from;
        from = to;
        to = t;
    }
    if (from != items) std::memcpy(static_cast<void*>(items), static_cast<const void*>(from), n * sizeof(T));
}
