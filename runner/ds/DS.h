// runner/ds: the data-structure containers of scripts (maps, lists, grids, queues, stacks and
// priority queues), the six handle pools that own them, their text form and the secure map files.
//
// A script never holds a container: it holds a handle, a reference value (tag << 32 | slot index)
// naming a slot of one of the pools below. The pools own their containers; a slot is null when
// free, and freed slots are reused lowest first.
//
// Invariants:
//  - a pool's count only grows; slots from count to capacity are null; capacity grows by 16;
//  - a container is deleted only after its slot was nulled, so a walk through marked values that
//    comes back to a container being destroyed finds its slot empty (marked cycles);
//  - a container that holds an array, object or accessor value has a collector proxy
//    (DS_GCProxy) that is a permanent root and marks what the container holds; clearing or
//    destroying the container detaches the proxy;
//  - "DsMutex" (re-entrant) guards the pools and the map contents; scripts use containers on the
//    main thread only, the lock lets request callbacks and extensions make and fill maps and lists.
//    Lock order: "HttpMutex" before "DsMutex".
#pragma once
#include <cstdint>

#include "runner/platform/FreeSlotSet.h"

struct RValue;
class CDS_Map;
class CDS_List;
class CDS_Grid;
class CDS_Queue;
class CDS_Stack;
class CDS_Priority;

// Reference tags of the six handle kinds.
constexpr int64_t kRefTagDsList = 0x2000001;
constexpr int64_t kRefTagDsMapHandle = 0x2000002;
constexpr int64_t kRefTagDsGrid = 0x2000004;
constexpr int64_t kRefTagDsQueue = 0x2000008;
constexpr int64_t kRefTagDsStack = 0x2000010;
constexpr int64_t kRefTagDsPriority = 0x2000020;

// ds_exists kinds, also the collector proxy kinds.
enum DSKind : int32_t {
    eDS_Map = 1,
    eDS_List = 2,
    eDS_Stack = 3,
    eDS_Queue = 4,
    eDS_Grid = 5,
    eDS_Priority = 6,
};

// Marks of a stored list item or map value (top bits of the kind word): the value holds the index
// of a map (bit 31) or a list (bit 30) that the container owns. Marks never reach script values.
constexpr uint32_t kDSMarkMap = 0x80000000u;
constexpr uint32_t kDSMarkList = 0x40000000u;
constexpr uint32_t kDSMarks = kDSMarkMap | kDSMarkList;

// ---- lock and shared settings -------------------------------------------------------------------

void DS_Lock();
void DS_Unlock();
struct DSLockScope {
    DSLockScope() { DS_Lock(); }
    ~DSLockScope() { DS_Unlock(); }
    DSLockScope(const DSLockScope&) = delete;
    DSLockScope& operator=(const DSLockScope&) = delete;
};

// The epsilon every container comparison uses (1e-08 at start); ds_set_precision stores |x|.
extern double DS_Epsilon;
void DS_SetPrecision(double x);
// The grid checks and the mixed-strings warnings (on at start; cleared by the release mode).
extern bool DS_ChecksEnabled;

// ---- pools ---------------------------------------------------------------------------------------

// Slots are emptied only through Release, which tells the free set; a slot stays in the free set
// until an allocation finds it filled, so a slot handed out but never stored into is handed out
// again, as a null-slot scan would.
template <class T> struct DSPool {
    T** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    FreeSlotSet freeSlots; // holds every null slot below count, and maybe some filled since

    // The container in a slot, null for a negative, too large or free index.
    T* Get(int32_t index) const { return (index >= 0 && index < count) ? items[index] : nullptr; }
    // The lowest free slot, else slot count (the array doubling, from 16); the caller stores into it.
    int32_t Alloc();
    // Empties a slot below count (the caller deletes what it held).
    void Release(int32_t index)
    {
        items[index] = nullptr;
        freeSlots.Insert(index);
    }
    // Frees the arrays (a pool that goes out of use); the pool is empty afterwards.
    void ReleaseStorage();
};

extern DSPool<CDS_Map> g_DSMaps;
extern DSPool<CDS_List> g_DSLists;
extern DSPool<CDS_Grid> g_DSGrids;
extern DSPool<CDS_Queue> g_DSQueues;
extern DSPool<CDS_Stack> g_DSStacks;
extern DSPool<CDS_Priority> g_DSPriorities;

// Slot indices of the map (takes the lock) and list (no lock) pools.
int32_t DS_MapAllocIndex();
int32_t DS_ListAllocIndex();
// The map in a slot, under the lock; null when there is none.
CDS_Map* DS_GetMap(int32_t index);
// The list in a slot; an index outside the pool or a free slot reports "Data structure with index
// does not exist." and gives null.
CDS_List* DS_GetList(int32_t index);
// Pool arrays with their counts (the debugger's views and the game-end cleanup).
CDS_Grid** DS_GetGridPool(int32_t* count);
CDS_Stack** DS_GetStackPool(int32_t* count);
CDS_Queue** DS_GetQueuePool(int32_t* count);
CDS_Priority** DS_GetPriorityPool(int32_t* count);
// Non-null slots; maxIndex the highest one (-1 when none), allocated the pool's count.
int32_t DS_CountMapsInUse(int32_t* maxIndex, int32_t* allocated);
int32_t DS_CountListsInUse(int32_t* maxIndex, int32_t* allocated);
int32_t DS_CountGridsInUse(int32_t* maxIndex, int32_t* allocated);
int32_t DS_CountQueuesInUse(int32_t* maxIndex, int32_t* allocated);
int32_t DS_CountStacksInUse(int32_t* maxIndex, int32_t* allocated);
int32_t DS_CountPrioritiesInUse(int32_t* maxIndex, int32_t* allocated);

// Destroys the map or list in a slot (marked values destroy their containers); nothing for an
// index outside the pool or a free slot. The slot is nulled before the container is deleted.
void DS_MapDestroy(int32_t index);
void DS_ListDestroy(int32_t index);
// Destroys the container a marked value names (bit 31 a map, else bit 30 a list), as the clears of
// lists and maps do; nothing for an unmarked value, a free slot or a container being destroyed.
void DS_DestroyMarked(const RValue* value);
// Every container of every pool, slots nulled (counts and capacities stay), async_load -1.
void DS_FreeAll();

// Makes a handle value (tag << 32 | index) in out (old content released).
void DS_SetHandle(RValue* out, int64_t tag, int32_t index);

// ---- maps for the runner's producers ------------------------------------------------------------

// One key of DS_MapCreateFromPairs: the text value when given, else the number.
struct DSMapPair {
    const char* key;
    double number;
    const char* text;
};
// A new 256-bucket map holding the pairs in order (a repeated key keeps its first value); the slot
// is taken under the lock only once the map is filled.
int32_t DS_MapCreateFromPairs(int32_t count, const DSMapPair* pairs);
// The same with the pairs as variadic triples (key text, double, text or null): the extension form.
int32_t DS_MapCreateFromPairsV(int32_t count, ...);
// Under the lock, CDS_Map::Add on a live map; a missing map reports "Data structure with index %d,
// does not exist" and gives false.
bool DS_MapAdd(int32_t index, const RValue* key, const RValue* value);
// False at once for a null key; else true whenever the map exists (also when the key was there).
bool DS_MapTryAddNumber(int32_t index, const char* key, double number);
bool DS_MapTryAddBool(int32_t index, const char* key, bool value);
// Under the lock, a string key with a text, real or int64 value; CDS_Map::Add's result. A missing
// map gives false (no report).
bool DS_MapAddString(int32_t index, const char* key, const char* text);
bool DS_MapAddNumber(int32_t index, const char* key, double number);
bool DS_MapAddInt64(int32_t index, const char* key, int64_t number);

// ---- the extension interface's routines ---------------------------------------------------------

int32_t DS_ListCreate();
void DS_ListAddInt64(int32_t list, int64_t value);
void DS_ListAddMap(int32_t list, int32_t map);
void DS_ListClear(int32_t list);
void DS_MapAddList(int32_t map, const char* key, int32_t list);
void DS_MapAddValue(int32_t map, const char* key, const RValue* value);
void DS_MapClear(int32_t map);

// ---- direct grid access (compiled scripts) ------------------------------------------------------

// out = grid reference with index -1 first; a negative size reports "ds_grid_create :: invalid
// ds_grid size (%d, %d)"; else a new grid in the first free slot.
void DS_GridCreate(RValue* out, int32_t width, int32_t height);
// With the checks on: a missing grid reports "Data structure with index does not exist." (out
// undefined), a cell outside prints the reading/writing line and reads undefined / stores nothing.
// With the checks off the grid index is trusted and one unsigned bounds test remains: outside
// reads undefined and writes nothing, silently.
void DS_GridGet(RValue* out, int32_t grid, int32_t x, int32_t y);
void DS_GridSet(int32_t grid, int32_t x, int32_t y, const RValue* value);

// ---- the secure map files' device key ------------------------------------------------------------

// 80 lower-case hex digits derived from this machine's identifier; never stored.
void DS_SecureDeviceKey(char out[81]);
// Whether the first 80 characters of text are this machine's key.
bool DS_SecureKeyMatches(const char* text);
