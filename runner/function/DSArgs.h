// Helpers shared by the data-structure built-in files (Function_DS*.cpp); not a module interface.
#pragma once
#include <cstdint>
#include <cstring>

#include "runner/code/Code_Function.h"
#include "runner/ds/DS.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/FunctionTable.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace ds_args {

// The container a handle argument names: KZGRef reports a wrong tag, an index outside the pool or
// a free slot ("%s argument %d invalid reference to (%s) - requested %d max is %d"); null then.
template <class T> T* Resolve(const RValue* args, int i, int64_t tag, const DSPool<T>& pool)
{
    const int32_t index = KZGRef(args, i, tag, pool.count, reinterpret_cast<void* const*>(pool.items));
    return pool.Get(index);
}
// The index only, checked against the pool's range (the list and map destroys: a second destroy
// of the same handle is silent).
template <class T> int32_t ResolveRange(const RValue* args, int i, int64_t tag, const DSPool<T>& pool)
{
    return KZGRef(args, i, tag, pool.count);
}

// A copy of a stored item without its marks (the top byte of the kind word).
inline void ReturnItem(RValue& r, const RValue* item)
{
    if (!item) {
        RValue_SetUndefined(&r);
        return;
    }
    RValue_Assign(&r, item);
    r.kind &= kKindMask;
}
inline void ReturnReal(RValue& r, double d) { RValue_SetReal(&r, d); }
inline void ReturnBool(RValue& r, bool b) { RValue_SetBool(&r, b); }
// A text made by a writer (adopted by the result).
inline void ReturnText(RValue& r, char* text)
{
    RValue_SetStringAdopt(&r, text, uint32_t(std::strlen(text)));
}

// A new container in the pool's first free slot, returned as a handle.
template <class T> void ReturnNew(RValue& r, DSPool<T>& pool, int64_t tag, T* container)
{
    const int32_t index = pool.Alloc();
    pool.items[index] = container;
    DS_SetHandle(&r, tag, index);
}

// Deletes the container a checked handle names and empties its slot (slot first).
template <class T> void Destroy(const RValue* args, int64_t tag, DSPool<T>& pool)
{
    const int32_t index = KZGRef(args, 0, tag, pool.count, reinterpret_cast<void* const*>(pool.items));
    T* c = pool.Get(index);
    if (!c) return;
    pool.Release(index);
    delete c;
}

// The optional legacy flag of the read built-ins: a third argument that is an integer above 0.
inline bool LegacyArg(int32_t argc, const RValue* args) { return argc > 2 && KZGI32(args, 2) > 0; }

struct Row {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
};
template <size_t N> void RegisterRows(const Row (&rows)[N])
{
    for (const Row& r : rows) Code_Function_Add(r.name, r.routine, r.argc, false);
}

} // namespace ds_args

// The signature of every data-structure built-in, with the first n arguments readable even when
// the caller passed fewer (padded with undefined).
#define DS_BUILTIN(name, n)                                                                       \
    static void name##_body(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a); \
    void name(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* args)            \
    {                                                                                             \
        BuiltinArgs<((n) > 0 ? (n) : 1)> in(argc, args);                                            \
        name##_body(r, self, other, argc, in.args);                                              \
    }                                                                                             \
    static void name##_body([[maybe_unused]] RValue& r, [[maybe_unused]] CInstance* self,         \
                            [[maybe_unused]] CInstance* other, [[maybe_unused]] int32_t argc,     \
                            [[maybe_unused]] RValue* a)
