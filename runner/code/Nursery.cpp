#include "runner/code/Nursery.h"
#include "runner/platform/MemoryManager.h"
#include <mutex>

namespace {

// All fields start at zero: the first frame works from overflow blocks and the first reset sizes
// the main block; the capacity grows by half at each overflow and never shrinks.
struct NurseryState {
    char* mainBlock = nullptr;
    int64_t mainSize = 0;
    int32_t capacity = 0;
    char* bump = nullptr;
    int32_t remaining = 0;
    char* last = nullptr;
    void* overflow = nullptr; // chain of blocks, each starting with the link to the next
    std::mutex lock;
};

NurseryState& State()
{
    static NurseryState* s = new NurseryState; // never destroyed: may be used during exit
    return *s;
}

} // namespace

void* Nursery_Alloc(int32_t n)
{
    if (n < 0) return nullptr;
    NurseryState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    char* start;
    if (s.remaining < n) {
        int64_t cap = int64_t(s.capacity) * 3 / 2;
        if (cap < n) cap = int64_t(n) * 3 / 2;
        if (cap > INT32_MAX - 8) cap = INT32_MAX - 8;
        if (cap < n) return nullptr;
        void* block = MemoryManager_Alloc(uint64_t(cap) + 8, __FILE__, __LINE__, true);
        if (!block) return nullptr;
        *static_cast<void**>(block) = s.overflow;
        s.overflow = block;
        s.capacity = int32_t(cap);
        start = static_cast<char*>(block) + 8;
        s.remaining = int32_t(cap);
    } else {
        start = s.bump;
    }
    s.last = start;
    s.bump = start + n;
    s.remaining -= n;
    return start;
}

void Nursery_Free(void* p)
{
    NurseryState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!p || p != s.last) return;
    s.remaining += int32_t(s.bump - s.last);
    s.bump = s.last;
    s.last = nullptr;
}

void Nursery_Reset()
{
    NurseryState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    while (s.overflow) {
        void* next = *static_cast<void**>(s.overflow);
        MemoryManager_Free(s.overflow);
        s.overflow = next;
    }
    if (s.capacity != s.mainSize) {
        auto* block = static_cast<char*>(MemoryManager_Realloc(s.mainBlock, uint64_t(s.capacity), __FILE__, __LINE__));
        if (block || s.capacity == 0) {
            s.mainBlock = block;
            s.mainSize = s.capacity;
        }
    }
    s.bump = s.mainBlock;
    s.remaining = int32_t(s.mainSize);
    s.last = nullptr;
}

int32_t Nursery_Capacity() { return State().capacity; }
int32_t Nursery_Remaining() { return State().remaining; }
