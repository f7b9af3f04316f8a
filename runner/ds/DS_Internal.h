// Helpers shared by the container files of runner/ds; not a module interface.
#pragma once
#include <cstdint>
#include <cstring>

#include "runner/ds/DS.h"
#include "runner/ds/DS_Proxy.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/RValue.h"

namespace ds_detail {

// Real 0 is the all-zero record.
inline void ZeroValues(RValue* p, int64_t n)
{
    if (n > 0) std::memset(static_cast<void*>(p), 0, size_t(n) * sizeof(RValue));
}
inline void SetUndefinedRaw(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}
inline void SetRealRaw(RValue* v, double d)
{
    v->val = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

// Swaps two records as raw bytes (no reference changes).
inline void DS_RawSwap(RValue* a, RValue* b)
{
    alignas(RValue) unsigned char t[sizeof(RValue)];
    std::memcpy(t, static_cast<const void*>(a), sizeof(RValue));
    std::memcpy(static_cast<void*>(a), static_cast<const void*>(b), sizeof(RValue));
    std::memcpy(static_cast<void*>(b), t, sizeof(RValue));
}

// Reallocates a value block to newCap slots (newCap > 0); the slots from oldCap up are real 0. Null
// when the memory cannot be had (the memory manager reports it): the block is then left as it was.
inline RValue* GrowValues(RValue* block, int32_t oldCap, int32_t newCap)
{
    auto* p = static_cast<RValue*>(KZ_REALLOC(block, uint64_t(newCap) * sizeof(RValue)));
    if (!p) return nullptr;
    if (newCap > oldCap) ZeroValues(p + oldCap, newCap - oldCap);
    return p;
}

// Copies value into slot (its old content released). A collected value makes the container's
// proxy first and is copied with the proxy as the write container. Storing a slot onto itself
// changes nothing.
inline void StoreValue(RValue* slot, const RValue* value, DS_GCProxy*& proxy, int32_t kind, void* container)
{
    if (slot == value) return;
    if (DS_IsCollected(value)) {
        GCWriteScope scope(DS_EnsureProxy(proxy, kind, container));
        RValue_Free(slot);
        RValue_InitCopy(slot, value);
        return;
    }
    RValue_Free(slot);
    RValue_InitCopy(slot, value);
}

// Releases what n values of a block hold (kinds stay).
inline void ReleaseBlock(RValue* block, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) RValue_Free(&block[i]);
}

} // namespace ds_detail
