#include "runner/gc/ScriptObject.h"
#include "runner/gc/GC.h"
#include "runner/gc/GCMarker.h"
#include "runner/gc/Nursery.h"
#include "runner/gc/NativePrototypes.h"
#include "runner/gc/PointerStack.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "host/system/PageMemory.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

// ---- VarPool -----------------------------------------------------------------------------------
//
// Boxes are cut from 1 MiB pages (65,535 boxes each after a 32-byte header). Released boxes go to a
// fast free list that only the main thread (and the collector's merge, on the main thread) touch;
// the page list and the pool's own free list sit behind the pool lock.
//
// The fast free list is a stack of pointers, for the boxes released one at a time and for the
// batches the collector's thread hands back alike. Released boxes lie scattered and cold: taking
// one from a list linked through the boxes would wait on the box itself to learn the next one, a
// stall per box that a struct's members pay in series, while the stack is read in order, the boxes
// a few takes ahead are fetched early and the box in hand is only written.
namespace {
constexpr size_t kPageBytes = 0x100000;
constexpr size_t kPageHeader = 32;
constexpr int32_t kBoxesPerPage = 65535;
// Boxes moved from the pool to the fast free list at once, so the lock is taken once per batch.
constexpr int32_t kRefillBatch = 256;
// How far down the stack a box is fetched ahead of being handed out.
constexpr int32_t kPrefetchAhead = 8;

struct FreeBox {
    FreeBox* next;
};

struct VarPoolState {
    std::mutex lock;
    char* pages = nullptr; // first word of a page links the next
    FreeBox* freeList = nullptr;
    int32_t inUse = 0;
    int32_t freeCount = 0;
    // The fast free list: the stack of released boxes.
    RValue** stack = nullptr;
    int32_t stackCount = 0;
    int32_t stackCapacity = 0; // entries from stack on
    // The allocation stack lies in: lower than stack after a take-over (VarPool_TakeOverBoxes).
    RValue** stackBlock = nullptr;
    // Pages made ahead of need by the collector's thread (filled, not yet cut into boxes), linked
    // through their first word; wanted is raised whenever the pool takes a page.
    char* ready = nullptr;
    int32_t readyCount = 0;
    std::atomic<bool> wanted{false};
};
constexpr int32_t kReadyPages = 2;
// Constant-initialised and trivially destroyed: boxes may be taken and released before main and
// at exit.
constinit VarPoolState g_varPool;
static_assert(std::is_trivially_destructible_v<VarPoolState>);
inline VarPoolState& Pool() { return g_varPool; }

// A page's memory, filled: fresh memory is faulted in here, the costly part of a page.
char* MakePageMemory()
{
    char* page = static_cast<char*>(KZ_ALLOC(kPageBytes + kPageHeader));
    if (!page) return nullptr;
    PageMemory_Commit(page, kPageBytes + kPageHeader);
    std::memset(page, 0x78, kPageBytes + kPageHeader);
    return page;
}

// Called with the pool's lock held.
void AddPage(VarPoolState& p)
{
    char* page = p.ready;
    if (page) {
        p.ready = *reinterpret_cast<char**>(page);
        p.readyCount--;
    } else {
        page = MakePageMemory();
    }
    p.wanted.store(true, std::memory_order_relaxed);
    *reinterpret_cast<char**>(page) = p.pages;
    p.pages = page;
    char* first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(page) + kPageHeader + 15) & ~uintptr_t(15));
    for (int32_t i = kBoxesPerPage - 1; i >= 0; --i) {
        auto* b = reinterpret_cast<FreeBox*>(first + size_t(i) * 16);
        b->next = p.freeList;
        p.freeList = b;
    }
    p.freeCount += kBoxesPerPage;
}

// Makes room for at least n more boxes on the fast stack.
void GrowStack(VarPoolState& p, int32_t n)
{
    int32_t capacity = p.stackCapacity ? p.stackCapacity : 4096;
    while (capacity - p.stackCount < n) capacity *= 2;
    auto* grown = static_cast<RValue**>(KZ_ALLOC(sizeof(RValue*) * uint64_t(capacity)));
    if (p.stackCount) std::memcpy(grown, p.stack, sizeof(RValue*) * size_t(p.stackCount));
    KZ_FREE(p.stackBlock);
    p.stack = p.stackBlock = grown;
    p.stackCapacity = capacity;
}

// The fast free list is empty: a batch of boxes moves from the pool to the stack under one lock,
// in address order (a fresh page's boxes come out one after another).
void Refill(VarPoolState& p)
{
    if (p.stackCapacity - p.stackCount < kRefillBatch) GrowStack(p, kRefillBatch);
    std::lock_guard<std::mutex> g(p.lock);
    for (int32_t i = kRefillBatch; i-- > 0;) {
        if (!p.freeList) AddPage(p);
        FreeBox* b = p.freeList;
        p.freeList = b->next;
        p.stack[p.stackCount + i] = reinterpret_cast<RValue*>(b);
    }
    p.stackCount += kRefillBatch;
    p.freeCount -= kRefillBatch;
    p.inUse += kRefillBatch;
}
} // namespace

namespace {
// A box off the fast free list, its contents left as they were: the caller writes all of it.
inline RValue* TakeRawBox(VarPoolState& p)
{
    if (!p.stackCount) Refill(p);
    RValue* box = p.stack[--p.stackCount];
    if (p.stackCount >= kPrefetchAhead) __builtin_prefetch(p.stack[p.stackCount - kPrefetchAhead], 1);
    return box;
}

inline RValue* TakeBox(VarPoolState& p)
{
    RValue* box = TakeRawBox(p);
    box->v64 = 0;
    box->flags = 0;
    box->kind = VALUE_UNDEFINED;
    return box;
}
} // namespace

RValue* VarPool_Alloc() { return TakeBox(Pool()); }

void VarPool_AllocBoxes(RValue** out, int32_t count)
{
    VarPoolState& p = Pool();
    for (int32_t i = 0; i < count; ++i) out[i] = TakeBox(p);
}

void VarPool_ReleaseBox(RValue* box)
{
    Object_NoteBoxesMoved();
    VarPoolState& p = Pool();
    if (p.stackCount == p.stackCapacity) GrowStack(p, 1);
    p.stack[p.stackCount++] = box;
}

void VarPool_ReleaseBoxes(RValue* const* boxes, int32_t count)
{
    if (count <= 0) return;
    Object_NoteBoxesMoved();
    VarPoolState& p = Pool();
    if (p.stackCapacity - p.stackCount < count) GrowStack(p, count);
    std::memcpy(p.stack + p.stackCount, boxes, sizeof(RValue*) * size_t(count));
    p.stackCount += count;
}

// The collector's merge: the boxes its thread released arrive in a stack that keeps room below them
// for the boxes already free, so those (usually fewer) are copied under them and the two swap
// storage, instead of the thread's boxes being copied over.
void VarPool_TakeOverBoxes(PointerStack<RValue>& boxes)
{
    if (boxes.count <= 0) return;
    VarPoolState& p = Pool();
    if (p.stackCount > boxes.RoomBelow()) {
        VarPool_ReleaseBoxes(boxes.items, boxes.count);
        boxes.count = 0;
        return;
    }
    Object_NoteBoxesMoved();
    RValue** base = boxes.items - p.stackCount;
    if (p.stackCount) std::memcpy(base, p.stack, sizeof(RValue*) * size_t(p.stackCount));
    RValue** oldBlock = p.stackBlock;
    const int32_t oldTotal = int32_t(p.stack - p.stackBlock) + p.stackCapacity;
    p.stack = base;
    p.stackCapacity = boxes.capacity + p.stackCount;
    p.stackCount += boxes.count;
    p.stackBlock = boxes.block;
    boxes.block = boxes.items = oldBlock;
    boxes.capacity = oldTotal;
    boxes.count = 0;
}

int32_t VarPool_FastFreeCount() { return Pool().stackCount; }

int32_t VarPool_FastFreeRoom() { return Pool().stackCapacity - Pool().stackCount; }

// Off the main thread (the collector's thread): when the pool took a page since its ready pages
// were last complete, one more page is made ahead without the lock, so a growing heap links a
// ready page instead of faulting fresh memory in on the main thread.
int32_t VarPool_PreparePage()
{
    VarPoolState& p = Pool();
    if (!p.wanted.load(std::memory_order_relaxed)) return 0;
    {
        std::lock_guard<std::mutex> g(p.lock);
        if (p.readyCount >= kReadyPages) {
            p.wanted.store(false, std::memory_order_relaxed);
            return 0;
        }
    }
    char* page = MakePageMemory();
    if (!page) {
        p.wanted.store(false, std::memory_order_relaxed);
        return 0;
    }
    std::lock_guard<std::mutex> g(p.lock);
    if (p.readyCount >= kReadyPages) {
        KZ_FREE(page);
        return 0;
    }
    *reinterpret_cast<char**>(page) = p.ready;
    p.ready = page;
    if (++p.readyCount >= kReadyPages) p.wanted.store(false, std::memory_order_relaxed);
    return 1;
}

bool VarPool_PagesWanted() { return Pool().wanted.load(std::memory_order_relaxed); }

int32_t VarPool_GetPageCount()
{
    VarPoolState& p = Pool();
    std::lock_guard<std::mutex> g(p.lock);
    int32_t n = 0;
    for (char* page = p.pages; page; page = *reinterpret_cast<char**>(page)) ++n;
    return n;
}

int64_t VarPool_GetFreeBytes()
{
    VarPoolState& p = Pool();
    std::lock_guard<std::mutex> g(p.lock);
    return (int64_t(p.freeCount) + p.stackCount) * 16;
}

// Every free element must lie inside one of the pages.
bool VarPool_CheckFreeList()
{
    VarPoolState& p = Pool();
    std::lock_guard<std::mutex> g(p.lock);
    auto inside = [&](void* e) {
        for (char* page = p.pages; page; page = *reinterpret_cast<char**>(page))
            if (static_cast<char*>(e) >= page + 16 && static_cast<char*>(e) < page + 0x100010) return true;
        return false;
    };
    int32_t n = 0;
    for (FreeBox* b = p.freeList; b; b = b->next)
        if (!inside(b) || ++n > p.freeCount) return false;
    std::set<RValue*> stacked;
    for (int32_t i = 0; i < p.stackCount; ++i)
        if (!inside(p.stack[i]) || !stacked.insert(p.stack[i]).second) return false;
    return true;
}

// ---- per-kind free pools -------------------------------------------------------------------------
namespace {
// A pooled object is cold (emptied by the collector's thread, on another core, or long ago). Kept
// as a stack of pointers, the objects a few allocations ahead are known without touching the one
// in hand, so they are fetched early enough to have arrived when their turn comes.
using ObjectPool = PointerStack<KZObjectBase>;
ObjectPool g_pools[OBJECT_KIND_COUNT];
int32_t g_disposeSlot = -1;

// Freed variable maps of 8, 16, 32 and 64 entries, kept per thread (in practice the main thread, which
// frees structs outside the collector's thread) for the next struct that needs a map of that size:
// a struct built with more than a few members reserves a map its pooled life cannot keep, and
// taking it from here instead of the memory manager is a read of this stack (with the maps a few
// places down fetched ahead) instead of two blocks taken from cold free lists and two freed.
// A map comes here empty and leaves as it came. Off in a plain-malloc build, so sanitizers see
// every map's lifetime.
constexpr int32_t kMapCacheClasses = 4;
#ifdef KZ_PLAIN_MALLOC
constexpr int32_t kMapCacheLimit = 0;
#else
constexpr int32_t kMapCacheLimit = 4096; // maps per size
#endif
struct MapCache {
    SlotMap** maps;
    int32_t count;
    int32_t capacity;
};
constinit thread_local MapCache t_mapCache[kMapCacheClasses] = {};

// 8 -> 0, 16 -> 1, 32 -> 2, 64 -> 3; -1 for any other size.
int32_t MapClass(int32_t capacity)
{
    const int32_t c = __builtin_ctz(uint32_t(capacity) | 0x80000000u) - 3;
    return (c >= 0 && c < kMapCacheClasses && capacity == (8 << c)) ? c : -1;
}

SlotMap* NewMap(int32_t capacity)
{
    int32_t c = MapClass(capacity);
    if (c < 0 || !t_mapCache[c].count) return new SlotMap(capacity);
    MapCache& cache = t_mapCache[c];
    SlotMap* map = cache.maps[--cache.count];
    // Maps are fetched eight takes ahead; four takes ahead a map's record is in (so reading its
    // entries pointer does not wait) and its whole entry table is fetched.
    if (cache.count >= 8) __builtin_prefetch(cache.maps[cache.count - 8], 1);
    if (cache.count >= 4) {
        const char* entries = reinterpret_cast<const char*>(cache.maps[cache.count - 4]->entries);
        for (int32_t line = 0; line < capacity * int32_t(sizeof(SlotMap::Entry)); line += 64)
            __builtin_prefetch(entries + line, 1);
    }
    return map;
}

// Takes an empty map (every entry's hash 0) out of use.
void DeleteMap(SlotMap* map)
{
    int32_t c = MapClass(map->capacity);
    if (c < 0 || map->releaseHook || map->count) {
        delete map;
        return;
    }
    MapCache& cache = t_mapCache[c];
    if (cache.count == cache.capacity) {
        if (cache.capacity >= kMapCacheLimit) {
            delete map;
            return;
        }
        int32_t grown = cache.capacity ? cache.capacity * 2 : 256;
        cache.maps = static_cast<SlotMap**>(KZ_REALLOC(cache.maps, sizeof(SlotMap*) * uint64_t(grown)));
        cache.capacity = grown;
    }
    cache.maps[cache.count++] = map;
}

void ReleaseBoxValue(RValue* box)
{
    RValue_Free(box);
    box->v64 = 0;
    box->flags = 0;
    box->kind = VALUE_UNDEFINED;
}
} // namespace

void KZObjectBase_PoolPush(int32_t kind, KZObjectBase* object) { g_pools[kind].Push(object); }

void KZObjectBase_PoolPushMany(int32_t kind, KZObjectBase* const* objects, int32_t n) { g_pools[kind].PushMany(objects, n); }

void KZObjectBase_PoolTakeOver(int32_t kind, PointerStack<KZObjectBase>& objects) { g_pools[kind].TakeOver(objects); }

KZObjectBase* KZObjectBase_PoolHead(int32_t kind)
{
    const ObjectPool& p = g_pools[kind];
    return p.count ? p.items[p.count - 1] : nullptr;
}
int32_t KZObjectBase_PoolCount(int32_t kind) { return g_pools[kind].count; }
int32_t KZObjectBase_PoolRoom(int32_t kind) { return g_pools[kind].capacity - g_pools[kind].count; }

std::atomic<uint32_t> g_ObjectBoxEpoch{0};

int32_t Object_GetDisposeSlot()
{
    if (g_disposeSlot < 0) g_disposeSlot = Variable_FindSlot("@@Dispose@@");
    return g_disposeSlot;
}
void Object_ResetDisposeSlot() { g_disposeSlot = -1; }

// ---- KZObjectBase ------------------------------------------------------------------------------

KZObjectBase::KZObjectBase(int32_t n, uint32_t dk) : numSlots(n), slotCapacity(n), defaultKind(dk) {}

// Releases every variable: map boxes go back to the fast free list, the slot array is freed.
KZObjectBase::~KZObjectBase()
{
    if (varMap) {
        varMap->ForEach([](SlotMap::Entry& e) {
            ReleaseBoxValue(e.value);
            VarPool_ReleaseBox(e.value);
        });
        delete varMap;
        varMap = nullptr;
    }
    if (slots) {
        for (int32_t i = 0; i < slotCapacity; ++i) RValue_Free(&slots[i]);
        KZ_FREE(slots);
        slots = nullptr;
    }
    KZ_FREE(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
    prototype = nullptr;
}

RValue* KZObjectBase::MapBox(int32_t slot)
{
    // A new or empty map (a struct being built) has nothing to find.
    if (!varMap) varMap = NewMap(8);
    else if (varMap->count != 0) {
        if (RValue** found = varMap->Find(slot)) return *found;
    }
    RValue* box = objectKind == OBJECT_KIND_INSTANCE ? NewOwnBox(slot) : VarPool_Alloc();
    box->kind = defaultKind;
    varMap->Insert(slot, box);
    if (slot == g_VariableDisposeSlot) GC_NoteVariable(this, slot);
    return box;
}

// Own map, then each prototype's map; absent everywhere, the variable is created here. A property
// accessor found this way reads through its getter into a frame-lifetime temporary.
RValue* KZObjectBase::GetVarRef(int32_t slot)
{
    RValue* box = nullptr;
    for (KZObjectBase* o = this; o && !box; o = o->prototype) box = o->FindMapVar(slot);
    if (!box) return MapBox(slot);
    if (Array_IsPropertyAccessor(box)) {
        auto* tmp = static_cast<RValue*>(Nursery_Alloc(sizeof(RValue)));
        tmp->v64 = 0;
        tmp->flags = 0;
        tmp->kind = VALUE_UNDEFINED;
        Array_GetElement(tmp, box, this, kArrayWholeValue, false, false);
        return tmp;
    }
    return box;
}

RValue* KZObjectBase::GetOwnVarRef(int32_t slot) { return MapBox(slot); }

RValue* KZObjectBase::NewOwnBox(int32_t) { return VarPool_Alloc(); }
bool KZObjectBase::ReleaseOwnBox(RValue*) { return false; }

RValue* KZObjectBase::GetOrAddVarRef(int32_t slot)
{
    if (slots) return &slots[slot];
    return MapBox(slot);
}

RValue* KZObjectBase_CallGetOwnVarRef(KZObjectBase* object, int32_t slot)
{
    return object->GetOwnVarRef(slot);
}

void KZObjectBase::ReserveMembersSlow(int32_t count)
{
    if (slots || (varMap && varMap->count)) return;
    // The map grows before an insertion that finds more than capacity x 0.6 entries.
    int32_t capacity = 8;
    while (int32_t(float(capacity) * 0.6f) + 1 < count && capacity < (1 << 24)) capacity *= 2;
    if (varMap) {
        if (varMap->capacity >= capacity) return;
        DeleteMap(varMap);
    }
    varMap = NewMap(capacity);
}

namespace {
// Entry layouts of literals built the general way: structs made by the same literal name the same
// members in the same order, so the next such literal writes its entries straight to their places
// (LiteralLayout). Each struct still gets its own map and boxes; only the layout is reused. A few
// layouts are kept, chosen by the first key and the count, so that literals made in turn (nested
// ones, say) keep theirs. Main thread only (a literal is built there).
constexpr int32_t kLayoutCacheSize = 16;
LiteralLayout g_layouts[kLayoutCacheSize];

LiteralLayout& LayoutFor(const int32_t* memberSlots, int32_t count)
{
    uint32_t key = (count > 0 ? uint32_t(memberSlots[0]) * 8u : 0u) + uint32_t(count);
    return g_layouts[key & (kLayoutCacheSize - 1)];
}

// The dispose variable is never laid out (the collector must hear of it), and the registry may have
// given its slot to a key list laid out under an earlier one.
bool LayoutMatches(const LiteralLayout& layout, const int32_t* memberSlots, int32_t count, int32_t capacity)
{
    if (layout.count != count || layout.capacity != capacity) return false;
    for (int32_t i = 0; i < count; ++i)
        if (layout.slots[i] != memberSlots[i] || memberSlots[i] == g_VariableDisposeSlot) return false;
    return true;
}

void AssignMember(RValue* box, const RValue* value, uint32_t memberFlags)
{
    if (value) {
        RValue_Assign(box, value);
    } else {
        RValue undefinedValue;
        RValue_Assign(box, &undefinedValue);
    }
    box->flags = memberFlags;
}
// Bit k set for a value of kind k (none for undefined, a missing value, or the unset kind).
uint32_t KindBit(const RValue* value)
{
    const uint32_t k = value ? value->kind & kKindMask : VALUE_UNDEFINED;
    return k < 32 ? 1u << k : 0u;
}
// After a literal's members went in (kinds: their KindBit): a struct that was empty holds a
// reference only if one of them is one; any other keeps its flag unless one of them is one.
void NoteLiteralKinds(KZObjectBase* o, uint32_t kinds, bool wasEmpty)
{
    if (kinds & kTracedValueKinds) o->flags &= ~kObjFlagNoRefs;
    else if (wasEmpty && o->objectKind == OBJECT_KIND_STRUCT) o->flags |= kObjFlagNoRefs;
}

// Writes a literal's members into an empty map by the layout; valueAt(i) is member i's value (null:
// undefined). The entries are only written, never read: the table may still be on its way in. Each
// box is fresh and named once, so it is written whole, the value copied straight in. The boxes are
// taken off the fast free list together, each fetching the one kPrefetchAhead further down. Answers
// the values' kinds (KindBit).
template <class ValueAt>
[[gnu::always_inline]] inline uint32_t WriteLaidOut(SlotMap* map, const LiteralLayout& layout, int32_t count, uint32_t memberFlags,
                                                ValueAt valueAt)
{
    SlotMap::Entry* entries = map->entries;
    VarPoolState& pool = Pool();
    if (pool.stackCount < count) Refill(pool);
    RValue** stack = pool.stack;
    const int32_t top = pool.stackCount;
    pool.stackCount = top - count;
    uint32_t kinds = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = top - 1 - i;
        RValue* box = stack[n];
        if (n >= kPrefetchAhead) __builtin_prefetch(stack[n - kPrefetchAhead], 1);
        SlotMap::Entry& e = entries[layout.index[i]];
        e.value = box;
        e.key = layout.slots[i];
        e.hash = layout.hash[i];
        const RValue* value = valueAt(i);
        const uint32_t bit = KindBit(value);
        kinds |= bit;
        if (!value) {
            box->v64 = 0;
            box->kind = VALUE_UNDEFINED;
        } else if (bit & kReleaseMask) { // RValue_HoldsReference
            RValue_InitCopy(box, value);
        } else {
            box->v64 = value->v64;
            box->kind = value->kind;
        }
        box->flags = memberFlags;
    }
    map->count = count;
    return kinds;
}
} // namespace

SlotMap* KZObjectBase::LiteralMap(int32_t count) const
{
    SlotMap* map = (!slots && objectKind == OBJECT_KIND_STRUCT && count <= kLiteralLayoutMembers) ? varMap : nullptr;
    return map && map->count == 0 && !map->releaseHook ? map : nullptr;
}

void KZObjectBase::AddLiteralMembers(const int32_t* memberSlots, const RValue* const* values, int32_t count, uint32_t memberFlags)
{
    // Only a plain struct's empty map of its own takes or leaves a layout.
    SlotMap* map = LiteralMap(count);
    LiteralLayout& cached = LayoutFor(memberSlots, count);
    if (map && LayoutMatches(cached, memberSlots, count, map->capacity)) {
        const uint32_t kinds = WriteLaidOut(map, cached, count, memberFlags, [values](int32_t i) { return values[i]; });
        NoteLiteralKinds(this, kinds, true); // the map was empty
        return;
    }
    AddLiteralMembersSlow(memberSlots, values, count, memberFlags, map, &cached);
}

void KZObjectBase::AddLiteralPairs(LiteralLayout& layout, const RValue* pairs, int32_t count, uint32_t memberFlags)
{
    if (count > kLiteralLayoutMembers) count = kLiteralLayoutMembers; // the most a layout names
    SlotMap* map = LiteralMap(count);
    if (map && map->capacity == layout.capacity && count == layout.count) {
        const uint32_t kinds = WriteLaidOut(map, layout, count, memberFlags, [pairs](int32_t i) { return &pairs[2 * i + 1]; });
        NoteLiteralKinds(this, kinds, true); // the map was empty
        return;
    }
    const RValue* values[kLiteralLayoutMembers];
    for (int32_t i = 0; i < count; ++i) values[i] = &pairs[2 * i + 1];
    AddLiteralMembersSlow(layout.slots, values, count, memberFlags, map, &layout);
}

// The general way, member by member; map is the struct's empty map when its layout may be kept (in
// *layout).
void KZObjectBase::AddLiteralMembersSlow(const int32_t* memberSlots, const RValue* const* values, int32_t count,
                                         uint32_t memberFlags, SlotMap* map, LiteralLayout* layout)
{
    const int32_t capacity = map ? map->capacity : 0;
    const bool wasEmpty = !slots && (!varMap || varMap->count == 0);
    uint32_t kinds = 0;
    for (int32_t i = 0; i < count; ++i) {
        kinds |= KindBit(values[i]);
        AssignMember(GetOrAddVarRef(memberSlots[i]), values[i], memberFlags);
    }
    NoteLiteralKinds(this, kinds, wasEmpty);
    // Kept as the key list's layout when every member went in once, into the same table, none of
    // them the dispose variable (which the collector must hear of).
    if (!map || varMap != map || map->capacity != capacity || map->count != count) return;
    LiteralLayout laid;
    laid.count = count;
    laid.capacity = capacity;
    for (int32_t i = 0; i < count; ++i) {
        if (memberSlots[i] == g_VariableDisposeSlot) return;
        laid.slots[i] = memberSlots[i];
        laid.index[i] = map->FindIndex(memberSlots[i]);
        laid.hash[i] = SlotMapTraits::Hash(memberSlots[i]);
    }
    *layout = laid;
}

RValue* KZObjectBase::FindMapVar(int32_t slot)
{
    if (!varMap) return nullptr;
    RValue** b = varMap->Find(slot);
    return b ? *b : nullptr;
}

RValue* KZObjectBase_GetVarRefByName(KZObjectBase* object, const char* name)
{
    return object->GetOrAddVarRef(Variable_GetOrAddSlot(name));
}

RValue* KZObjectBase_FindVarByName(KZObjectBase* object, const char* name)
{
    int32_t slot = Variable_FindSlotOrBuiltIn(object, name);
    if (slot < 0) return nullptr;
    if (object->slots) return slot < object->numSlots ? &object->slots[slot] : nullptr;
    return object->FindMapVar(slot);
}

bool KZObjectBase_HasVariable(KZObjectBase* object, const char* name)
{
    if (!object->varMap) return false;
    int32_t slot = Variable_FindSlot(name);
    if (slot < 0) return false;
    RValue* box = object->FindMapVar(slot);
    return box && box->Kind() != VALUE_UNSET;
}

// Marks only this object: epoch and bitmap bit; no tracing.
bool KZObjectBase::MarkSelf(uint32_t* markBits, int32_t bitCount)
{
    if (markEpoch >= g_GC.epoch) return false;
    markEpoch = g_GC.epoch;
    if (gcSlot >= 0 && gcSlot < bitCount) markBits[gcSlot >> 5] |= 1u << (gcSlot & 31);
    return true;
}

bool KZObjectBase::MarkChildren(uint32_t* markBits, int32_t bitCount)
{
    if (prototype) prototype->MarkSelf(markBits, bitCount);
    auto one = [&](RValue* v) {
        uint32_t k = v->Kind();
        if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->obj) v->obj->MarkSelf(markBits, bitCount);
    };
    if (varMap) varMap->ForEach([&](SlotMap::Entry& e) { one(e.value); });
    if (slots)
        for (int32_t i = 0; i < numSlots; ++i) one(&slots[i]);
    return true;
}

// The collector's mark step for one object. Objects older than the collected generation are not
// traced unless forced (they are roots through the remembered sets instead).
bool KZObjectBase::Mark(uint32_t* markBits, int32_t bitCount)
{
    GCState& s = g_GC;
    const bool forced = s.markForce;
    s.markForce = false;
    GCMarker m{s, s.epoch, s.markLimitGeneration, s.markYoungestChild};
    const bool marked = m.Mark(this, forced, markBits, bitCount);
    if (marked && objectKind == OBJECT_KIND_METHOD) {
        auto* method = static_cast<CScriptRef*>(this);
        m.QueueValue(&method->heldValue);
        m.QueueValue(&method->boundSelf);
        m.Queue(method->staticStruct);
    }
    s.markYoungestChild = m.youngest;
    return marked;
}

namespace {
void VisitValue(const RValue* v, void (*fn)(KZObjectBase*, void*), void* ctx)
{
    uint32_t k = v->Kind();
    if (k == VALUE_ARRAY && v->arr) fn(reinterpret_cast<KZObjectBase*>(v->arr->holder), ctx);
    else if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->obj) fn(v->obj, ctx);
}
} // namespace

void KZObjectBase::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    if (prototype) fn(prototype, ctx);
    if (varMap) varMap->ForEach([&](SlotMap::Entry& e) { VisitValue(e.value, fn, ctx); });
    if (slots)
        for (int32_t i = 0; i < numSlots; ++i) VisitValue(&slots[i], fn, ctx);
    for (uint32_t i = 0; i < weakRefCount; ++i) fn(reinterpret_cast<KZObjectBase*>(weakRefs[i]), ctx);
}

void KZObjectBase::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
}

void KZObjectBase::FreeDeferred(bool recycleMap, GCDeferredFreeList* list) { FreeMembers(recycleMap, list); }

// Clears every weak reference that points here before the memory goes.
void KZObjectBase::PreFree()
{
    for (uint32_t i = 0; i < weakRefCount; ++i)
        if (weakRefs[i]) weakRefs[i]->target = nullptr;
    KZ_FREE(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
}

RValue* KZObjectBase::FindDisposeMethod()
{
    if (!g_GCServices.gameRunning || !g_GCServices.gameRunning()) return nullptr;
    int32_t slot = Object_GetDisposeSlot();
    if (slot < 0) return nullptr;
    RValue* box = (slots && slot < numSlots) ? &slots[slot] : FindMapVar(slot);
    return (box && box->Kind() == VALUE_OBJECT) ? box : nullptr;
}

void KZObjectBase::FreeMembers(bool recycleMap, GCDeferredFreeList* list)
{
    if (slots) {
        if (!list) Object_NoteBoxesMoved(); // (through a list: an object nothing reaches)
        for (int32_t i = 0; i < slotCapacity; ++i) {
            RValue_Free(&slots[i]);
            slots[i].kind = VALUE_UNDEFINED;
        }
        KZ_FREE(slots);
        slots = nullptr;
        slotCapacity = 0;
        numSlots = 0;
    }
    if (varMap) {
        SlotMap::Entry* entries = varMap->entries;
        const int32_t capacity = varMap->capacity;
        // The boxes lie scattered: all are fetched before the first is read, so their misses
        // overlap instead of coming one after another.
        for (int32_t i = 0; i < capacity; ++i)
            if (entries[i].hash) __builtin_prefetch(entries[i].value, 1);
        // The collector's thread gathers the boxes for the merge: room for all of them is made
        // once, and each goes in with a store.
        if (list) list->boxes.Reserve(capacity);
        // Each entry is emptied on its visit, so the map leaves empty whichever way it goes.
        for (int32_t i = 0; i < capacity; ++i) {
            if (!entries[i].hash) continue;
            RValue* box = entries[i].value;
            entries[i].hash = 0;
            uint32_t k = box->Kind();
            if (list && (k == VALUE_STRING || k == VALUE_ARRAY)) {
                list->AddValue(box, 1); // released and recycled on the main thread
            } else {
                ReleaseBoxValue(box);
                if (list) list->boxes.items[list->boxes.count++] = box;
                else VarPool_ReleaseBox(box);
            }
        }
        varMap->count = 0;
        if (!recycleMap || capacity > 8) {
            // Off the main thread (with a deferred list) the map goes back to the main thread's
            // cache through the list: maps freed only here would never serve a struct again.
            if (list) list->maps.Push(varMap);
            else DeleteMap(varMap);
            varMap = nullptr;
        }
    }
    prototype = nullptr;
}

void KZObjectBase::AddWeakRef(CWeakRef* weakRef)
{
    weakRefs = static_cast<CWeakRef**>(KZ_REALLOC(weakRefs, sizeof(CWeakRef*) * (weakRefCount + 1)));
    weakRefs[weakRefCount++] = weakRef;
    GC_NoteAttention(this);
    GC_WriteBarrier(this, weakRef);
}

// ---- add-variable family -------------------------------------------------------------------------

RValue* KZObjectBase::PrepareBox(RValue* box, uint32_t memberFlags)
{
    RValue_Free(box);
    box->flags = memberFlags;
    return box;
}

RValue* KZObjectBase::AddSlotValue(int32_t slot, const RValue* value, uint32_t memberFlags)
{
    if (!IsExtensible()) return nullptr;
    RValue* box = GetOrAddVarRef(slot);
    GCWriteScope scope(this);
    RValue_Assign(box, value);
    box->flags = memberFlags;
    return box;
}
RValue* KZObjectBase::AddSlotInt(int32_t slot, int32_t value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(slot), f);
    b->val = double(value);
    b->kind = VALUE_REAL;
    return b;
}
RValue* KZObjectBase::AddSlotReal(int32_t slot, double value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(slot), f);
    b->val = value;
    b->kind = VALUE_REAL;
    return b;
}
RValue* KZObjectBase::AddSlotString(int32_t slot, const char* value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(slot), f);
    RValue_InitString(b, value);
    b->flags = f;
    return b;
}
RValue* KZObjectBase::AddSlotBool(int32_t slot, int32_t value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(slot), f);
    b->val = (value & 0xFF) ? 1.0 : 0.0;
    b->kind = VALUE_BOOL;
    return b;
}
RValue* KZObjectBase::AddSlotRef(int32_t slot, int64_t value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(slot), f);
    b->v64 = value;
    b->kind = VALUE_REF;
    return b;
}
RValue* KZObjectBase::AddValue(const char* name, const RValue* value, uint32_t f)
{
    return IsExtensible() ? AddSlotValue(Variable_GetOrAddSlot(name), value, f) : nullptr;
}
RValue* KZObjectBase::AddInt(const char* name, int32_t value, uint32_t f)
{
    return IsExtensible() ? AddSlotInt(Variable_GetOrAddSlot(name), value, f) : nullptr;
}
RValue* KZObjectBase::AddReal(const char* name, double value, uint32_t f)
{
    return IsExtensible() ? AddSlotReal(Variable_GetOrAddSlot(name), value, f) : nullptr;
}
RValue* KZObjectBase::AddString(const char* name, const char* value, uint32_t f)
{
    return IsExtensible() ? AddSlotString(Variable_GetOrAddSlot(name), value, f) : nullptr;
}
RValue* KZObjectBase::AddObject(const char* name, KZObjectBase* value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(Variable_GetOrAddSlot(name)), f);
    b->obj = value;
    b->kind = VALUE_OBJECT;
    GC_WriteBarrier(this, value);
    return b;
}
RValue* KZObjectBase::AddPointer(const char* name, void* value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(Variable_GetOrAddSlot(name)), f);
    b->ptr = value;
    b->kind = VALUE_PTR;
    return b;
}
RValue* KZObjectBase::AddInt64(const char* name, int64_t value, uint32_t f)
{
    if (!IsExtensible()) return nullptr;
    RValue* b = PrepareBox(GetOrAddVarRef(Variable_GetOrAddSlot(name)), f);
    b->v64 = value;
    b->kind = VALUE_INT64;
    return b;
}
RValue* KZObjectBase::AddBool(const char* name, int32_t value, uint32_t f)
{
    return IsExtensible() ? AddSlotBool(Variable_GetOrAddSlot(name), value, f) : nullptr;
}
RValue* KZObjectBase::AddRef(const char* name, int64_t value, uint32_t f)
{
    return IsExtensible() ? AddSlotRef(Variable_GetOrAddSlot(name), value, f) : nullptr;
}

namespace {
// Class prototypes built while there was no root prototype yet (the audio start-up makes the main
// bus before the code is loaded), with the collector lifetime they belong to.
std::vector<KZObjectBase*> g_unrootedPrototypes;
uint32_t g_unrootedLifetime = 0;
} // namespace

void KZObjectBase_LinkNativePrototypes(KZObjectBase* root)
{
    if (g_unrootedLifetime == GC_GetLifetimeId() && root)
        for (KZObjectBase* proto : g_unrootedPrototypes) {
            if (proto->prototype) continue;
            proto->prototype = root;
            GC_WriteBarrier(proto, root);
        }
    g_unrootedPrototypes.clear();
}

// Makes a runner-backed object scriptable; the shared prototype (accessor objects over native
// getters and setters) is built once per class and kept as a permanent root.
void KZObjectBase::InitNativeClass(KZObjectBase** prototypeCache, const char* name, const char* prototypeName,
                                   const NativeAccessor* accessors, int32_t count)
{
    flags |= kObjFlagExtensible;
    if (g_GCServices.standardHooks) g_GCServices.standardHooks(this);
    className = name;
    if (!prototypeCache) return;
    if (!*prototypeCache) {
        KZObjectBase* proto = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
        proto->className = prototypeName;
        proto->prototype = g_GCServices.rootPrototype ? g_GCServices.rootPrototype() : nullptr;
        if (proto->prototype) {
            GC_WriteBarrier(proto, proto->prototype);
        } else {
            if (g_unrootedLifetime != GC_GetLifetimeId()) g_unrootedPrototypes.clear();
            g_unrootedLifetime = GC_GetLifetimeId();
            g_unrootedPrototypes.push_back(proto);
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t slot = Variable_FindSlotOrBuiltIn(nullptr, accessors[i].name);
            if (slot < 0 || slot >= kVariableFirstUserId) slot = Variable_GetOrAddSlot(accessors[i].name);
            KZObjectBase* acc = Code_CreatePropertyAccessor(nullptr, reinterpret_cast<BuiltinRoutine>(accessors[i].getter),
                                                            reinterpret_cast<BuiltinRoutine>(accessors[i].setter));
            RValue* box = proto->GetOrAddVarRef(slot);
            RValue_Free(box);
            box->obj = acc;
            box->kind = VALUE_OBJECT;
            box->flags = kMemberConfigurable | kMemberWritable;
            GC_WriteBarrier(proto, acc);
        }
        GC_AddPermanentRoot(proto);
        *prototypeCache = proto;
    }
    prototype = *prototypeCache;
    GC_WriteBarrier(this, prototype);
}

// ---- pooled allocation -----------------------------------------------------------------------------

namespace {
// How many allocations ahead a pooled object is fetched. Its record and its recycled map are
// chained (object -> map record -> entry table), so each step is fetched from a line that an
// earlier allocation fetched: the object kPoolAhead takes ahead, its map record half as far, the
// entry table a quarter as far. A step read too soon after its fetch waits on it (a linked pool
// reached one object ahead, and read that object's line to get there).
constexpr int32_t kPoolAhead = 8;

// Always inlined: a function that does nothing but fetch ahead counts as free of side effects to
// the compiler, which then drops the call whose result nobody uses.
[[gnu::always_inline]] inline void PrefetchPooled(KZObjectBase* const* items, int32_t n)
{
    // items[n] was just taken; items[n - 1] is the next. The stack itself is cold too (the thread
    // filled it): the line of pointers read a few takes after this one's is fetched now.
    if (n >= 3 * kPoolAhead) __builtin_prefetch(&items[n - 3 * kPoolAhead]);
    if (n >= kPoolAhead) {
        const char* ahead = reinterpret_cast<const char*>(items[n - kPoolAhead]);
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
        __builtin_prefetch(ahead + sizeof(KZObjectBase) - 1, 1);
    }
    if (n >= kPoolAhead / 2)
        if (SlotMap* m = items[n - kPoolAhead / 2]->varMap) __builtin_prefetch(m, 1);
    if (n >= kPoolAhead / 4)
        if (SlotMap* m = items[n - kPoolAhead / 4]->varMap) {
            __builtin_prefetch(m->entries, 1);
            __builtin_prefetch(reinterpret_cast<char*>(m->entries) + 64, 1);
        }
}
// An object made fresh (its kind's pool empty) means the heap is growing: its record, map, entries
// and box all come from pool pages the memory manager has yet to fault in. The collector's thread
// makes those pages ahead of need, but it wakes on its own only about once a frame, and a script
// that makes objects in a long loop (a level being built, a first burst of allocation) would fault
// every page in itself meanwhile. So it is woken every kFreshObjectsPerWake fresh objects (a few
// pages' worth between all the pools), when a pool wants pages.
constexpr uint32_t kFreshObjectsPerWake = 256;
std::atomic<uint32_t> g_freshObjects{0};

inline void NoteFreshObject()
{
    if ((g_freshObjects.fetch_add(1, std::memory_order_relaxed) + 1) % kFreshObjectsPerWake == 0) GC_WakeThreadForPages();
}
} // namespace

KZObjectBase* KZObjectBase_Alloc(int32_t numSlots, uint32_t defaultKind, int32_t objectKind, bool withSlotArray)
{
    KZObjectBase* o = nullptr;
    if (objectKind >= 0 && objectKind < OBJECT_KIND_COUNT && g_pools[objectKind].count) {
        ObjectPool& pool = g_pools[objectKind];
        int32_t n = --pool.count;
        o = pool.items[n];
        PrefetchPooled(pool.items, n);
        if (o->slotCapacity < numSlots) {
            if (o->slots) { // the slot array grows with the capacity so both stay in step
                o->slots = static_cast<RValue*>(KZ_REALLOC(o->slots, sizeof(RValue) * uint64_t(numSlots)));
                for (int32_t i = o->slotCapacity; i < numSlots; ++i) { o->slots[i].v64 = 0; o->slots[i].flags = 0; o->slots[i].kind = VALUE_REAL; }
            }
            o->slotCapacity = numSlots;
        }
        o->numSlots = numSlots;
        o->defaultKind = defaultKind;
        o->objectKind = objectKind;
        o->prototype = nullptr;
        if (defaultKind != VALUE_UNDEFINED && o->slots)
            for (int32_t i = 0; i < numSlots; ++i) o->slots[i].kind = defaultKind;
    } else {
        o = new KZObjectBase(numSlots, defaultKind);
        o->objectKind = objectKind;
        NoteFreshObject();
    }
    if (withSlotArray && !o->slots && numSlots > 0) {
        // Zeroed entries are the real 0; any other default kind is given to each entry.
        o->slots = static_cast<RValue*>(KZ_CALLOC(sizeof(RValue) * uint64_t(numSlots)));
        o->slotCapacity = numSlots;
        if (defaultKind != VALUE_UNDEFINED)
            for (int32_t i = 0; i < numSlots; ++i) o->slots[i].kind = defaultKind;
    }
    o->flags = kObjFlagExtensible;
    Runner_CheckMainThread(kGCThreadAllocationWarning);
    GC_RegisterObjectInline(o);
    if (o->slots && g_VariableDisposeSlot >= 0 && g_VariableDisposeSlot < o->numSlots) GC_NoteVariable(o, g_VariableDisposeSlot);
    else if (o->varMap && o->varMap->count && g_VariableDisposeSlot >= 0 && o->FindMapVar(g_VariableDisposeSlot)) GC_NoteVariable(o, g_VariableDisposeSlot);
    return o;
}

namespace {
// The identity's fields, then its prototype through the barrier's own first test: outside marking
// and a promotion pass, a struct no older than its prototype (the usual case) needs nothing.
[[gnu::always_inline]] inline void SetIdentity(KZObjectBase* o, const StructIdentity& identity)
{
    o->prototype = identity.prototype;
    o->className = identity.className;
    o->getHook = identity.getHook;
}
// The prototype is traced apart from the members (marking queues it whatever the struct holds), so
// its store leaves the flag that says the members hold no reference as it was: cleared, the next
// marking would walk the new struct's map and boxes for nothing.
[[gnu::always_inline]] inline void PrototypeBarrier(KZObjectBase* o, KZObjectBase* prototype)
{
    if (GC_BarrierPhase() || o->generation > prototype->generation) {
        const uint32_t noRefs = o->flags & kObjFlagNoRefs;
        GC_WriteBarrier(o, prototype);
        o->flags |= noRefs;
    }
}
[[gnu::always_inline]] inline void GiveIdentity(KZObjectBase* o, const StructIdentity& identity)
{
    SetIdentity(o, identity);
    PrototypeBarrier(o, identity.prototype);
}
} // namespace

KZObjectBase* KZObjectBase_AllocLiteral(int32_t numSlots, LiteralLayout& layout, const RValue* pairs, int32_t count,
                                        uint32_t memberFlags, const StructIdentity& identity)
{
    ObjectPool& pool = g_pools[OBJECT_KIND_STRUCT];
    if (pool.count) {
        // The usual case, done here without the general steps' tests: the pooled struct at the
        // head has no slot array and keeps its empty map of the capacity the layout is for, which
        // ReserveMembers(count) keeps as it is.
        KZObjectBase* o = pool.items[pool.count - 1];
        SlotMap* map = o->varMap;
        if (map && !o->slots && o->slotCapacity >= numSlots && map->capacity == layout.capacity && count == layout.count &&
            map->count == 0 && count <= map->growThreshold + 1 && !map->releaseHook) {
            const int32_t n = --pool.count;
            PrefetchPooled(pool.items, n);
            o->numSlots = numSlots;
            o->defaultKind = VALUE_UNSET;
            o->objectKind = OBJECT_KIND_STRUCT;
            o->flags = kObjFlagExtensible;
            Runner_CheckMainThread(kGCThreadAllocationWarning);
            // Members and prototype go in before the struct is registered: a collection that is
            // marking then knows whether the struct holds a reference (see GC_RegisterObjectInline).
            const uint32_t kinds = WriteLaidOut(map, layout, count, memberFlags, [pairs](int32_t i) { return &pairs[2 * i + 1]; });
            NoteLiteralKinds(o, kinds, true); // the map was empty
            SetIdentity(o, identity);
            GC_RegisterObjectInline(o);
            PrototypeBarrier(o, identity.prototype);
            return o;
        }
    }
    KZObjectBase* o = KZObjectBase_Alloc(numSlots, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    o->ReserveMembers(count);
    o->AddLiteralPairs(layout, pairs, count, memberFlags);
    GiveIdentity(o, identity);
    return o;
}

void KZObjectBase_RecycleMap(SlotMap* map) { DeleteMap(map); }

void KZObjectBase_FreePools()
{
    for (MapCache& cache : t_mapCache) {
        for (int32_t i = 0; i < cache.count; ++i) delete cache.maps[i];
        KZ_FREE(cache.maps);
        cache = {};
    }
    for (ObjectPool& p : g_pools) {
        while (p.count) delete p.items[--p.count];
        p.Release();
    }
}

// ---- map copy ------------------------------------------------------------------------------------

// Copies every variable of source's map into destination (new boxes, values copied with their
// references while destination is the write container). Without merge the destination's old
// variables are released first; with merge an existing variable of the same slot is replaced.
void KZObjectBase_CopyMapVariables(KZObjectBase* destination, KZObjectBase* source, bool merge)
{
    if (!source->varMap || destination == source) return;
    if (!destination->varMap) {
        destination->varMap = NewMap(8);
    } else if (!merge) {
        destination->varMap->ForEach([&](SlotMap::Entry& e) {
            ReleaseBoxValue(e.value);
            destination->ReleaseMapBox(e.value);
        });
        destination->varMap->Clear();
    }
    GCWriteScope scope(destination);
    SlotMap* src = source->varMap;
    for (int32_t i = 0; i < src->capacity; ++i) {
        SlotMap::Entry& e = src->entries[i];
        if (!e.hash) continue;
        // The old box goes first: an instance hands out the same box of its block again.
        int32_t idx = destination->varMap->FindIndex(e.key);
        if (idx >= 0) {
            RValue* old = destination->varMap->entries[idx].value;
            destination->varMap->RemoveAt(idx);
            ReleaseBoxValue(old);
            destination->ReleaseMapBox(old);
        }
        // A fresh box in the map (MapBox notes a dispose variable with the collector).
        RValue* box = destination->GetOwnVarRef(e.key);
        RValue_InitCopy(box, e.value);
    }
}

// ---- permanent roots -------------------------------------------------------------------------------

void GC_AddPermanentRoot(KZObjectBase* object)
{
    Runner_CheckMainThread(kGCThreadAllocationWarning);
    if (!object) return;
    if (!g_pObjectContainer) {
        // Before the global object exists (assets made while the data file loads): held aside
        // and rooted as soon as the container is made.
        auto& pending = g_GC.pendingRoots;
        if (std::find(pending.begin(), pending.end(), object) == pending.end()) pending.push_back(object);
        return;
    }
    g_pObjectContainer->AddObject(object);
}

void GC_RemovePermanentRoot(KZObjectBase* object)
{
    if (!object) return;
    // A class prototype let go (a module's reset) may be freed: no root prototype is linked to it.
    if (!g_unrootedPrototypes.empty())
        g_unrootedPrototypes.erase(std::remove(g_unrootedPrototypes.begin(), g_unrootedPrototypes.end(), object),
                                   g_unrootedPrototypes.end());
    auto& pending = g_GC.pendingRoots;
    pending.erase(std::remove(pending.begin(), pending.end(), object), pending.end());
    if (!g_pObjectContainer) return;
    if (object->objectKind == OBJECT_KIND_INSTANCE && g_GCServices.destroyPhysics) g_GCServices.destroyPhysics(object);
    ObjectSet* set = g_pObjectContainer->set;
    set->Remove(object);
    if (g_GC.rootCapacityHolds == 0 && set->count * 4 < set->capacity) set->ShrinkTo(8);
}

namespace {
// The counted roots: a container of their own (itself a permanent root) and each object's holds.
struct HeldRoots {
    GCObjectContainer* container = nullptr;
    std::unordered_map<const KZObjectBase*, int32_t> holds;
    uint32_t lifetime = 0;

    // A collector shut down since the holds were made freed the container and every held object.
    bool Current() const { return container && lifetime == GC_GetLifetimeId(); }
};
HeldRoots g_heldRoots;
} // namespace

void GC_HoldRoot(KZObjectBase* object)
{
    Runner_CheckMainThread(kGCThreadAllocationWarning);
    if (!object) return;
    HeldRoots& h = g_heldRoots;
    if (!h.Current()) {
        h.holds.clear();
        h.container = new GCObjectContainer(0);
        h.lifetime = GC_GetLifetimeId();
        GC_AddPermanentRoot(h.container);
    }
    if (h.holds[object]++ == 0) h.container->AddObject(object);
}

void GC_ReleaseRoot(KZObjectBase* object)
{
    HeldRoots& h = g_heldRoots;
    if (!object || !h.Current()) return;
    auto it = h.holds.find(object);
    if (it == h.holds.end()) return;
    if (--it->second > 0) return;
    h.holds.erase(it);
    h.container->RemoveObject(object);
}

int32_t GC_RootHolds(const KZObjectBase* object)
{
    const HeldRoots& h = g_heldRoots;
    if (!h.Current()) return 0;
    auto it = h.holds.find(object);
    return it == h.holds.end() ? 0 : it->second;
}

void GC_HoldRootCapacity(int32_t reserve)
{
    ++g_GC.rootCapacityHolds;
    if (g_pObjectContainer && reserve > 0) g_pObjectContainer->set->Reserve(reserve);
}

void GC_ReleaseRootCapacity()
{
    if (g_GC.rootCapacityHolds <= 0) return;
    if (--g_GC.rootCapacityHolds > 0 || !g_pObjectContainer) return;
    ObjectSet* set = g_pObjectContainer->set;
    if (set->count * 4 < set->capacity) set->ShrinkTo(8);
}
