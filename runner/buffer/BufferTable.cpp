#include "runner/buffer/BufferTable.h"

#include <atomic>
#include <cstdlib>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/platform/FreeSlotSet.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Mutex.h"
#include "runner/run/Run.h"

namespace {

// Lookups read the table without the lock, possibly on another thread while it grows, so a
// grown table is a new array published after it is filled and the old arrays stay valid (they
// are at most as large as the live one together).
std::atomic<IBuffer**> s_tablePtr{nullptr};
std::atomic<int32_t> s_lengthAtomic{0};
std::vector<IBuffer**> s_retired;
// Read the length before the table: a table is always published before its length.
IBuffer** Table() { return s_tablePtr.load(std::memory_order_acquire); }
int32_t Length() { return s_lengthAtomic.load(std::memory_order_acquire); }

// The null slots of the table (under the lock): a slot joins when it is emptied and leaves when it
// is handed out (or is found filled by Buffer_SetSlot).
FreeSlotSet s_free;

// A slot being filled holds this marker so that a second allocation never picks it.
IBuffer* const kPlaceholder = reinterpret_cast<IBuffer*>(uintptr_t(1));

Mutex& AllocLock()
{
    static Mutex m("Buffer_Alloc");
    return m;
}

struct Locked {
    Locked() { AllocLock().Lock(); }
    ~Locked() { AllocLock().Unlock(); }
};

}  // namespace

Mutex& Buffer_AllocMutex() { return AllocLock(); }

Mutex& Buffer_FrameMutex() { return Run_FrameLock(); }

int32_t Buffer_AllocIndex()
{
    Locked lock;
    const int32_t length = Length();
    IBuffer** current = Table();
    for (int32_t i = s_free.Lowest(); i >= 0; i = s_free.Lowest()) {
        s_free.Erase(i);
        if (current[i]) continue; // filled by Buffer_SetSlot without being handed out
        current[i] = kPlaceholder;
        return i;
    }
    if (length > INT32_MAX / 2) return -1;
    const int32_t grown = length == 0 ? 32 : length * 2;
    IBuffer** table = static_cast<IBuffer**>(
        MemoryManager_Alloc(uint64_t(grown) * sizeof(IBuffer*), __FILE__, __LINE__, true));
    if (!table) return -1;
    IBuffer** old = current;
    for (int32_t i = 0; i < length; ++i) table[i] = old[i];
    table[length] = kPlaceholder;
    s_free.Reserve(grown);
    for (int32_t i = length + 1; i < grown; ++i) s_free.Insert(i);
    s_tablePtr.store(table, std::memory_order_release);
    s_lengthAtomic.store(grown, std::memory_order_release);
    if (old) s_retired.push_back(old);
    return length;
}

void Buffer_SetSlot(int32_t index, IBuffer* buffer)
{
    Locked lock;
    if (index < 0 || index >= Length()) return;
    Table()[index] = buffer;
    if (!buffer) s_free.Insert(index);
}

int32_t Buffer_Adopt(IBuffer* buffer)
{
    const int32_t index = Buffer_AllocIndex();
    if (index < 0) {
        delete buffer;
        return -1;
    }
    Buffer_SetSlot(index, buffer);
    return index;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment)
{
    IBuffer* b;
    switch (type) {
    case eBuffer_Fixed:
    case eBuffer_Grow:
    case eBuffer_Wrap:
    case eBuffer_VBuffer: b = new Buffer_Standard(size, type, alignment); break;
    case eBuffer_Fast: b = new Buffer_Fast(size, type, alignment); break;
    default:
        VM_Error("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                 "buffer_vbuffer");
        return -1;
    }
    return Buffer_Adopt(b);
}

int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool freeOnDelete, int32_t type, int32_t alignment)
{
    IBuffer* b;
    if (type == eBuffer_Fast) {
        b = new Buffer_Fast(size, type, alignment);
        b->WriteRaw(eBuffer_U8, bytes, size);
    } else {
        b = new Buffer_Standard(bytes, size, type, alignment, freeOnDelete);
    }
    b->m_UsedSize = b->m_Size;
    return Buffer_Adopt(b);
}

IBuffer* Buffer_Get(int32_t index)
{
    if (index < 0 || index >= Length()) return nullptr;
    IBuffer* b = Table()[index];
    return b == kPlaceholder ? nullptr : b;
}

void Buffer_Delete(int32_t index)
{
    Locked lock;
    if (index < 0 || index >= Length()) return;
    IBuffer* b = Table()[index];
    if (!b) return;
    Table()[index] = nullptr;
    s_free.Insert(index);
    if (b != kPlaceholder) delete b;
}

void Buffer_FreeAll()
{
    Locked lock;
    for (int32_t i = 0; i < Length(); ++i) {
        IBuffer* b = Table()[i];
        if (!b) continue;
        Table()[i] = nullptr;
        s_free.Insert(i);
        if (b != kPlaceholder) delete b;
    }
}

void Buffer_FreeTable()
{
    Buffer_FreeAll();
    Locked lock;
    // Lookups on other threads have ended by shutdown; the arrays can go.
    IBuffer** table = Table();
    s_lengthAtomic.store(0, std::memory_order_release);
    s_tablePtr.store(nullptr, std::memory_order_release);
    MemoryManager_Free(table);
    for (IBuffer** old : s_retired) MemoryManager_Free(old);
    s_retired.clear();
    s_free.Release();
}

int Buffer_Write(int32_t index, int type, const RValue* value)
{
    IBuffer* b = Buffer_Get(index);
    if (!b) {
        VM_Error("Illegal Buffer Index %d", index);
        return -1;
    }
    return b->Write(type, value);
}

int Buffer_WriteRawByIndex(int32_t index, const void* bytes, int32_t length)
{
    IBuffer* b = Buffer_Get(index);
    if (!b) {
        VM_Error("Illegal Buffer Index %d", index);
        return -1;
    }
    return b->WriteRaw(eBuffer_U8, bytes, length);
}

int32_t Buffer_CountLive(int32_t* highestIndex, int32_t* tableLength)
{
    int32_t count = 0, highest = -1;
    for (int32_t i = 0; i < Length(); ++i) {
        if (Buffer_Get(i)) {
            ++count;
            highest = i;
        }
    }
    if (highestIndex) *highestIndex = highest;
    if (tableLength) *tableLength = Length();
    return count;
}

int32_t Buffer_TableLength() { return Length(); }

void Buffer_SetRef(RValue* out, int32_t index)
{
    RValue_Free(out);
    out->v64 = int64_t(uint64_t(kRefTagBuffer) << 32 | uint32_t(index));
    out->flags = 0;
    out->kind = VALUE_REF;
}
