// The common steps of the element built-in families (backgrounds, sprites, single tiles, texts,
// sequences): count checks, the layer and element arguments, the kind test and the walks of one
// layer's element list. Internal to the layer module's built-in files.
#pragma once
#include <cstdint>
#include <strings.h>

#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/variable/Variable_Instance.h"

// The built-in signature; self and other play no part in the element built-ins.
#define ELEMENT_BUILTIN(name)                                                                            \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, \
              [[maybe_unused]] RValue* args)

namespace layer_args {

inline void SetReal(RValue& r, double v) { RValue_SetReal(&r, v); }

inline void SetInt32Value(RValue& r, int32_t n)
{
    RValue_Free(&r);
    r.v64 = 0;
    r.flags = 0;
    r.v32 = n;
    r.kind = VALUE_INT32;
}

inline void SetRef(RValue& r, int64_t tag, int32_t index)
{
    RValue_Free(&r);
    r.flags = 0;
    r.kind = VALUE_REF;
    r.v64 = (int64_t)(((uint64_t)tag << 32) | (uint64_t)(uint32_t)index);
}

// The count check with the usual message: the name, then "() - wrong number of arguments".
inline bool Count(const char* name, int32_t argc, int32_t want)
{
    if (argc == want) return true;
    VM_Error("%s() - wrong number of arguments", name);
    return false;
}

// A layer argument: a string names a layer (first in list order, matched ignoring case), anything
// else is a layer id or reference (no range check).
inline CLayer* LayerArg(CRoom* room, RValue* args, int index)
{
    if (RValue_Kind(&args[index]) == VALUE_STRING) {
        if (!room) return nullptr;
        return LayerManager::GetLayerFromName(room, RValue_StringOrNull(&args[index]));
    }
    int32_t id = KZGRef(args, index, kRefTagLayer, 0, nullptr, true);
    return LayerManager::GetLayerFromID(room, id);
}

// The element of an id when it has the kind, else null. Every successful lookup refreshes the
// room's one-entry cache, whatever the kind found.
template <class T> T* ElementOfKind(CRoom* room, int32_t id, int32_t kind)
{
    if (!room) return nullptr;
    CLayerElementBase* e = LayerManager::GetElementFromID(room, id);
    return e && e->type == kind ? static_cast<T*>(e) : nullptr;
}

// The first element of the layer with that id decides: true when it has the kind.
inline bool LayerHolds(const CLayer* layer, int32_t id, int32_t kind)
{
    for (const CLayerElementBase* e = layer ? layer->elements.first : nullptr; e; e = e->next)
        if (e->id == id) return e->type == kind;
    return false;
}

// The first named element of the layer whose name equals the text ignoring case decides: its id
// when it has the kind, else -1.
inline int32_t NamedElementId(const CLayer* layer, const char* name, int32_t kind)
{
    if (!layer || !name) return -1;
    for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
        if (!e->name) continue;
        if (strcasecmp(e->name, name) == 0) return e->type == kind ? e->id : -1;
    }
    return -1;
}

// Adds a new element as the manager does: next id, linked into the layer, realised at once only in
// the current room (an element of another room is realised when that room starts).
inline int32_t AddElement(CRoom* room, CLayer* layer, CLayerElementBase* e)
{
    return LayerManager::AddNewElement(room, layer, e, room == g_RunRoom);
}

// Every family's destroy: the element of that id whatever its kind, and a dynamic layer it leaves
// empty; the id is read before the room is resolved.
inline void DestroyElement(RValue* args)
{
    int32_t id = KZGI32(args, 0);
    if (CRoom* room = LayerManager::GetTargetRoom()) LayerManager::RemoveElement(room, id, true, false);
}

}  // namespace layer_args
