// The six handle pools, their lock, the nested destruction of marked values, the game-end cleanup
// and the plain routines other modules and native extensions call (see DS.h).
#include "runner/ds/DS.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_Internal.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Queues.h"
#include "runner/platform/Mutex.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Instance.h"

double DS_Epsilon = 1e-08;
bool DS_ChecksEnabled = true;

DSPool<CDS_Map> g_DSMaps;
DSPool<CDS_List> g_DSLists;
DSPool<CDS_Grid> g_DSGrids;
DSPool<CDS_Queue> g_DSQueues;
DSPool<CDS_Stack> g_DSStacks;
DSPool<CDS_Priority> g_DSPriorities;

namespace {

// Made on first use, never destroyed: request threads and extensions may still take it while the
// process ends.
Mutex& DsMutex()
{
    static Mutex* m = new Mutex("DsMutex");
    return *m;
}

// Visit stamps of the nested destruction: a shared counter and the current stamp of each kind. A
// container is destroyed only when its stamp is below its kind's current stamp.
uint32_t s_stampCounter = 1;
uint32_t s_mapStamp = 1;
uint32_t s_listStamp = 1;

// The nested destruction's work list, and whether a destruction is emptying it (both under the
// lock, which the destroying thread holds throughout).
struct Doomed {
    CDS_Map* map;
    CDS_List* list;
};
std::vector<Doomed> s_doomed;
bool s_destroying = false;

template <class T> int32_t CountInUse(const DSPool<T>& pool, int32_t* maxIndex, int32_t* allocated)
{
    int32_t n = 0, top = -1;
    for (int32_t i = 0; i < pool.count; ++i)
        if (pool.items[i]) {
            ++n;
            top = i;
        }
    if (maxIndex) *maxIndex = top;
    if (allocated) *allocated = pool.count;
    return n;
}

} // namespace

template <class T> int32_t DSPool<T>::Alloc()
{
    for (int32_t i = freeSlots.Lowest(); i >= 0; i = freeSlots.Lowest()) {
        if (!items[i]) return i;
        freeSlots.Erase(i); // filled since it was freed
    }
    if (count >= capacity) {
        const int32_t grown = capacity < 16 ? 16 : capacity * 2;
        items = static_cast<T**>(KZ_REALLOC(items, uint64_t(grown) * sizeof(T*)));
        for (int32_t i = count; i < grown; ++i) items[i] = nullptr;
        freeSlots.Reserve(grown);
        capacity = grown;
    }
    freeSlots.Insert(count);
    return count++;
}
template <class T> void DSPool<T>::ReleaseStorage()
{
    KZ_FREE(items);
    freeSlots.Release();
    *this = DSPool<T>();
}
template struct DSPool<CDS_Map>;
template struct DSPool<CDS_List>;
template struct DSPool<CDS_Grid>;
template struct DSPool<CDS_Queue>;
template struct DSPool<CDS_Stack>;
template struct DSPool<CDS_Priority>;

void DS_Lock() { DsMutex().Lock(); }
void DS_Unlock() { DsMutex().Unlock(); }

void DS_SetPrecision(double x) { DS_Epsilon = std::fabs(x); }

int32_t DS_MapAllocIndex()
{
    DSLockScope lock;
    return g_DSMaps.Alloc();
}

int32_t DS_ListAllocIndex() { return g_DSLists.Alloc(); }

CDS_Map* DS_GetMap(int32_t index)
{
    DSLockScope lock;
    return g_DSMaps.Get(index);
}

CDS_List* DS_GetList(int32_t index)
{
    CDS_List* l = g_DSLists.Get(index);
    if (!l) VM_Error("Data structure with index does not exist.");
    return l;
}

CDS_Grid** DS_GetGridPool(int32_t* count)
{
    if (count) *count = g_DSGrids.count;
    return g_DSGrids.items;
}
CDS_Stack** DS_GetStackPool(int32_t* count)
{
    if (count) *count = g_DSStacks.count;
    return g_DSStacks.items;
}
CDS_Queue** DS_GetQueuePool(int32_t* count)
{
    if (count) *count = g_DSQueues.count;
    return g_DSQueues.items;
}
CDS_Priority** DS_GetPriorityPool(int32_t* count)
{
    if (count) *count = g_DSPriorities.count;
    return g_DSPriorities.items;
}

int32_t DS_CountMapsInUse(int32_t* maxIndex, int32_t* allocated) { return CountInUse(g_DSMaps, maxIndex, allocated); }
int32_t DS_CountListsInUse(int32_t* maxIndex, int32_t* allocated) { return CountInUse(g_DSLists, maxIndex, allocated); }
int32_t DS_CountGridsInUse(int32_t* maxIndex, int32_t* allocated) { return CountInUse(g_DSGrids, maxIndex, allocated); }
int32_t DS_CountQueuesInUse(int32_t* maxIndex, int32_t* allocated) { return CountInUse(g_DSQueues, maxIndex, allocated); }
int32_t DS_CountStacksInUse(int32_t* maxIndex, int32_t* allocated) { return CountInUse(g_DSStacks, maxIndex, allocated); }
int32_t DS_CountPrioritiesInUse(int32_t* maxIndex, int32_t* allocated)
{
    return CountInUse(g_DSPriorities, maxIndex, allocated);
}

// The slot is emptied before the container is deleted: a marked value met while the container
// clears itself (a cycle) then finds nothing to destroy.
void DS_MapDestroy(int32_t index)
{
    DSLockScope lock;
    CDS_Map* m = g_DSMaps.Get(index);
    if (!m) return;
    g_DSMaps.Release(index);
    delete m;
}

void DS_ListDestroy(int32_t index)
{
    DSLockScope lock;
    CDS_List* l = g_DSLists.Get(index);
    if (!l) return;
    g_DSLists.Release(index);
    delete l;
}

// Nested containers are not deleted where they are met: each goes on a work list that the
// outermost destruction on this thread empties, so a chain of a million marked containers costs a
// million turns of one loop rather than a million nested calls (which would overflow the stack).
// The slot is emptied and the stamp taken when the container is listed, so a cycle finds it gone.
void DS_DestroyMarked(const RValue* value)
{
    const uint32_t kind = value->kind;
    if (!(kind & kDSMarks)) return;
    RValue plain = {};
    std::memcpy(static_cast<void*>(&plain), static_cast<const void*>(value), sizeof(RValue));
    plain.kind = kind & kKindMask;
    // A plain copy without a reference: make sure the temporary releases nothing.
    int32_t index = 0;
    switch (plain.kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
    case VALUE_PTR:
        index = RValue_ToInt32(&plain);
        break;
    default:
        index = -1; // not an index: names no container
        break;
    }
    plain.kind = VALUE_UNDEFINED;
    DSLockScope lock;
    if (kind & kDSMarkMap) {
        CDS_Map* m = g_DSMaps.Get(index);
        if (!m || m->busy || !(m->stamp < s_mapStamp)) return;
        s_mapStamp = m->stamp = ++s_stampCounter;
        g_DSMaps.Release(index);
        s_doomed.push_back({m, nullptr});
    } else {
        CDS_List* l = g_DSLists.Get(index);
        if (!l || l->busy || !(l->stamp < s_listStamp)) return;
        s_listStamp = l->stamp = ++s_stampCounter;
        g_DSLists.Release(index);
        s_doomed.push_back({nullptr, l});
    }
    if (s_destroying) return; // a destruction further up empties the list
    s_destroying = true;
    while (!s_doomed.empty()) {
        const Doomed d = s_doomed.back();
        s_doomed.pop_back();
        delete d.map; // their clears list the containers they own
        delete d.list;
    }
    s_destroying = false;
}

void DS_FreeAll()
{
    DSLockScope lock;
    for (int32_t i = 0; i < g_DSMaps.count; ++i) DS_MapDestroy(i);
    for (int32_t i = 0; i < g_DSLists.count; ++i) DS_ListDestroy(i);
    auto freeAll = [](auto& pool) {
        for (int32_t i = 0; i < pool.count; ++i) {
            auto* c = pool.items[i];
            pool.Release(i);
            delete c;
        }
    };
    freeAll(g_DSStacks);
    freeAll(g_DSQueues);
    freeAll(g_DSGrids);
    freeAll(g_DSPriorities);
    g_AsyncLoadMap = -1;
}

void DS_SetHandle(RValue* out, int64_t tag, int32_t index)
{
    RValue_Free(out);
    out->flags = 0;
    out->kind = VALUE_REF;
    out->v64 = int64_t((uint64_t(tag) << 32) | uint64_t(uint32_t(index)));
}

// ---- maps for the runner's producers ------------------------------------------------------------

int32_t DS_MapCreateFromPairs(int32_t count, const DSMapPair* pairs)
{
    auto* m = new CDS_Map();
    for (int32_t i = 0; i < count; ++i)
        if (pairs[i].key) m->AddNamedValue(pairs[i].key, pairs[i].number, pairs[i].text);
    DSLockScope lock;
    const int32_t index = g_DSMaps.Alloc();
    g_DSMaps.items[index] = m;
    return index;
}

int32_t DS_MapCreateFromPairsV(int32_t count, ...)
{
    auto* m = new CDS_Map();
    va_list ap;
    va_start(ap, count);
    for (int32_t i = 0; i < count; ++i) {
        const char* key = va_arg(ap, const char*);
        const double number = va_arg(ap, double);
        const char* text = va_arg(ap, const char*);
        if (key) m->AddNamedValue(key, number, text);
    }
    va_end(ap);
    DSLockScope lock;
    const int32_t index = g_DSMaps.Alloc();
    g_DSMaps.items[index] = m;
    return index;
}

bool DS_MapAdd(int32_t index, const RValue* key, const RValue* value)
{
    DSLockScope lock;
    CDS_Map* m = g_DSMaps.Get(index);
    if (!m) {
        VM_Error("Data structure with index %d, does not exist", index);
        return false;
    }
    return m->Add(key, value);
}

namespace {
template <class MakeValue> bool TryAdd(int32_t index, const char* key, MakeValue&& make)
{
    if (!key) return false;
    DSLockScope lock;
    CDS_Map* m = (index >= 0 && index < g_DSMaps.capacity) ? g_DSMaps.items[index] : nullptr;
    if (!m) return false;
    RValue k, v;
    RValue_InitString(&k, key);
    make(&v);
    m->Add(&k, &v);
    return true;
}
template <class MakeValue> bool AddNamed(int32_t index, const char* key, MakeValue&& make)
{
    DSLockScope lock;
    CDS_Map* m = g_DSMaps.Get(index);
    if (!m || !key) return false;
    RValue k, v;
    RValue_InitString(&k, key);
    make(&v);
    return m->Add(&k, &v);
}
} // namespace

bool DS_MapTryAddNumber(int32_t index, const char* key, double number)
{
    return TryAdd(index, key, [number](RValue* v) { RValue_SetReal(v, number); });
}
bool DS_MapTryAddBool(int32_t index, const char* key, bool value)
{
    return TryAdd(index, key, [value](RValue* v) { RValue_SetBool(v, value); });
}
bool DS_MapAddString(int32_t index, const char* key, const char* text)
{
    return AddNamed(index, key, [text](RValue* v) { RValue_SetString(v, text); });
}
bool DS_MapAddNumber(int32_t index, const char* key, double number)
{
    return AddNamed(index, key, [number](RValue* v) { RValue_SetReal(v, number); });
}
bool DS_MapAddInt64(int32_t index, const char* key, int64_t number)
{
    return AddNamed(index, key, [number](RValue* v) { RValue_SetInt64(v, number); });
}

// ---- the extension interface's routines ---------------------------------------------------------

int32_t DS_ListCreate()
{
    DSLockScope lock;
    const int32_t index = g_DSLists.Alloc();
    g_DSLists.items[index] = new CDS_List();
    return index;
}

void DS_ListAddInt64(int32_t list, int64_t value)
{
    DSLockScope lock;
    if (CDS_List* l = g_DSLists.Get(list)) {
        RValue v;
        RValue_SetInt64(&v, value);
        l->Add(&v);
    }
}

void DS_ListAddMap(int32_t list, int32_t map)
{
    DSLockScope lock;
    CDS_List* l = g_DSLists.Get(list);
    if (!l) return;
    RValue v;
    RValue_SetReal(&v, double(map));
    l->Add(&v);
    l->items[l->count - 1].kind |= kDSMarkMap;
}

void DS_ListClear(int32_t list)
{
    DSLockScope lock;
    if (CDS_List* l = g_DSLists.Get(list)) l->Clear();
}

void DS_MapAddList(int32_t map, const char* key, int32_t list)
{
    DSLockScope lock;
    CDS_Map* m = g_DSMaps.Get(map);
    if (!m || !key || !g_DSLists.Get(list)) return;
    RValue k, v;
    RValue_InitString(&k, key);
    RValue_SetReal(&v, double(list));
    v.kind = (v.kind & 0x0FFFFFFFu) | kDSMarkList;
    m->Add(&k, &v);
}

void DS_MapAddValue(int32_t map, const char* key, const RValue* value)
{
    DSLockScope lock;
    CDS_Map* m = g_DSMaps.Get(map);
    if (!m || !key || !value) return;
    RValue k;
    RValue_InitString(&k, key);
    m->Add(&k, value);
}

void DS_MapClear(int32_t map)
{
    DSLockScope lock;
    if (CDS_Map* m = g_DSMaps.Get(map)) m->Clear();
}

// ---- direct grid access -------------------------------------------------------------------------

void DS_GridCreate(RValue* out, int32_t width, int32_t height)
{
    DS_SetHandle(out, kRefTagDsGrid, -1);
    if (width < 0 || height < 0) {
        VM_Error("ds_grid_create :: invalid ds_grid size (%d, %d)", width, height);
        return;
    }
    const int32_t index = g_DSGrids.Alloc();
    g_DSGrids.items[index] = new CDS_Grid(width, height);
    DS_SetHandle(out, kRefTagDsGrid, index);
}

void DS_GridGet(RValue* out, int32_t grid, int32_t x, int32_t y)
{
    CDS_Grid* g = g_DSGrids.Get(grid);
    if (!g) {
        if (DS_ChecksEnabled) VM_Error("Data structure with index does not exist.");
        RValue_SetUndefined(out);
        return;
    }
    if (!g->Inside(x, y)) {
        if (DS_ChecksEnabled)
            KZ_DEBUG_PRINTF("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", grid, x, y, g->width,
                            g->height);
        RValue_SetUndefined(out);
        return;
    }
    RValue_Assign(out, g->Cell(x, y));
}

void DS_GridSet(int32_t grid, int32_t x, int32_t y, const RValue* value)
{
    CDS_Grid* g = g_DSGrids.Get(grid);
    if (!g) {
        if (DS_ChecksEnabled) VM_Error("Data structure with index does not exist.");
        return;
    }
    if (!g->Inside(x, y)) {
        if (DS_ChecksEnabled)
            KZ_DEBUG_PRINTF("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", grid, x, y, g->width,
                            g->height);
        return;
    }
    g->StoreCell(g->Cell(x, y), value);
}
