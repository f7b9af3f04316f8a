// Every heap allocation of the process is counted (the C library's allocator stands behind operator
// new, the memory manager's pools and its large blocks), so "no allocation" is measured, not
// assumed: a benchmark reads g_heapAllocations before and after its timed loop. Include it in one
// source of a benchmark program only (it replaces malloc, calloc and realloc).
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}
namespace {
int64_t g_heapAllocations = 0;
}
extern "C" void* malloc(size_t n)
{
    ++g_heapAllocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
    ++g_heapAllocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
    ++g_heapAllocations;
    return __libc_realloc(p, n);
}
