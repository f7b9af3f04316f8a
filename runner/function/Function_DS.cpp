// The "DS.." group's registrar, ds_set_precision and ds_exists; the families are in
// Function_DSQueues.cpp (stacks, queues, priority queues), Function_DSList.cpp, Function_DSMap.cpp
// and Function_DSGrid.cpp.
#include "runner/function/Function_DS.h"
#include "runner/function/Function_GPU.h"

#include "runner/ds/DS_Map.h"
#include "runner/extension/DLL.h"
#include "runner/function/DSArgs.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/value/ParseNumber.h"
#include "runner/value/ValueConvert.h"

using namespace ds_args;

namespace {

DS_BUILTIN(F_ds_set_precision, 1) { DS_SetPrecision(KZGR(a, 0)); }

// A value as an index without any report (ds_exists never reports): numbers, and texts that read
// as an integer (an id kept in a file or an ini comes back as text); -1 for other values.
int32_t QuietIndex(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
        return RValue_ToInt32(v);
    case VALUE_STRING: {
        int32_t n = 0;
        return String_ParseInt32(RValue_StringOrNull(v), &n) ? n : -1;
    }
    default:
        return -1;
    }
}

template <class T> bool Live(const DSPool<T>& pool, const RValue* v, int64_t tag)
{
    if (RValue_Kind(v) == VALUE_REF) {
        const int64_t got = int64_t(uint64_t(v->v64) >> 32);
        return got == tag && pool.Get(int32_t(uint32_t(v->v64))) != nullptr;
    }
    return pool.Get(QuietIndex(v)) != nullptr;
}

// A bool: whether the value names a live container of the kind (1 map ... 6 priority). A reference
// must carry the kind's own tag; any other value is taken as an index.
DS_BUILTIN(F_ds_exists, 2)
{
    RValue_SetBool(&r, false);
    if (RValue_Kind(&a[0]) == VALUE_UNDEFINED) return;
    DSLockScope lock;
    bool live = false;
    switch (QuietIndex(&a[1])) {
    case eDS_Map: live = Live(g_DSMaps, &a[0], kRefTagDsMapHandle); break;
    case eDS_List: live = Live(g_DSLists, &a[0], kRefTagDsList); break;
    case eDS_Stack: live = Live(g_DSStacks, &a[0], kRefTagDsStack); break;
    case eDS_Queue: live = Live(g_DSQueues, &a[0], kRefTagDsQueue); break;
    case eDS_Grid: live = Live(g_DSGrids, &a[0], kRefTagDsGrid); break;
    case eDS_Priority: live = Live(g_DSPriorities, &a[0], kRefTagDsPriority); break;
    default: break;
    }
    RValue_SetBool(&r, live);
}

const Row kHeadRows[] = {
    {"ds_set_precision", F_ds_set_precision, 1},
    {"ds_exists", F_ds_exists, 2},
};

// The "post a map event" routine handed to a native library's RegisterCallbacks.
void PostMapEvent(int32_t map, int32_t subtype) { Async_PostMapEvent(map, subtype); }

// gpu_get_state and gpu_set_state read and write their state map through these.
int32_t NewStateMap() { return DS_MapCreateFromPairs(0, nullptr); }
bool StateMapExists(int32_t map) { return DS_GetMap(map) != nullptr; }
void AddStateReal(int32_t map, const char* key, double value) { DS_MapAddNumber(map, key, value); }
void VisitStateMap(int32_t map, void (*visit)(const RValue* key, const RValue* value, void* user), void* user)
{
    DSLockScope lock;
    const CDS_Map* m = DS_GetMap(map);
    if (!m) return;
    for (const DSMapNode* n = m->FirstEntry(); n; n = m->After(n)) visit(&n->key, &n->value, user);
}

} // namespace

void DS_RegisterFunctions()
{
    RegisterRows(kHeadRows);
    DS_RegisterStackFunctions();
    DS_RegisterQueueFunctions();
    DS_RegisterListFunctions();
    DS_RegisterMapFunctions();
    DS_RegisterPriorityFunctions();
    DS_RegisterGridFunctions();

    GpuStateMapServices gpu;
    gpu.lock = DS_Lock;
    gpu.unlock = DS_Unlock;
    gpu.create = NewStateMap;
    gpu.exists = StateMapExists;
    gpu.addReal = AddStateReal;
    gpu.forEach = VisitStateMap;
    GPUState_SetMapServices(&gpu);

    DLL_CallbackRoutines callbacks = DLL_GetCallbackRoutines();
    callbacks.postMapEvent = reinterpret_cast<void*>(&PostMapEvent);
    callbacks.mapCreateFromPairs = reinterpret_cast<void*>(&DS_MapCreateFromPairsV);
    callbacks.mapAddNumber = reinterpret_cast<void*>(&DS_MapAddNumber);
    callbacks.mapAddString = reinterpret_cast<void*>(&DS_MapAddString);
    DLL_SetCallbackRoutines(callbacks);
}
