// How the collision built-ins take a target argument apart: an array tests its elements in index
// order (an empty or null array names nothing); a tilemap reference is tested as a tilemap and
// nothing else is tried; instance and object references, instances and any other value give a
// 32-bit target (-3 all, an object index, an instance id). A reference of another type is reported
// as "<name> being called with handle that isn't a tilemap, instance or object <type>" and ends the
// walk. An element of an array is a tilemap or a 32-bit target and nothing more: a reference of
// another type there gives its index, an array there is no number (reported by the getter).
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/gc/ScriptArray.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Collision_Tilemap.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

enum class TargetWalk { Done, Stopped, Failed };

// KZGI32 of one value that stands for argument `index` of the current built-in (an element of an
// array argument, a copy of an argument); defined beside the other argument getters.
int32_t KZGI32Of(const RValue* value, int index);

// onTarget(int32_t target) and onTilemap(const RValue* reference) answer true to stop the walk
// (a first-hit form that found something). `argIndex` is the target's argument position (0-based),
// named by a report of a value that is no number, also for an element of an array there.
template <class OnTarget, class OnTilemap>
TargetWalk Collision_WalkTargets(const RValue* v, const char* name, int argIndex, OnTarget&& onTarget,
                                 OnTilemap&& onTilemap)
{
    switch (RValue_Kind(v)) {
    case VALUE_ARRAY:
        if (v->arr)
            for (int32_t k = 0; k < v->arr->length; ++k) {
                const RValue* e = &v->arr->items[k];
                bool stop;
                if (RValue_Kind(e) == VALUE_REF && int64_t(uint64_t(e->v64) >> 32) == kRefTagTilemap)
                    stop = onTilemap(e);
                else if (RValue_Kind(e) == VALUE_OBJECT && e->obj && e->obj->objectKind == OBJECT_KIND_INSTANCE)
                    stop = onTarget(static_cast<CInstance*>(e->obj)->id);
                else
                    stop = onTarget(KZGI32Of(e, argIndex));
                if (stop) return TargetWalk::Stopped;
            }
        return TargetWalk::Done;
    case VALUE_REF: {
        const int64_t type = int64_t(uint64_t(v->v64) >> 32);
        if (type == kRefTagTilemap) return onTilemap(v) ? TargetWalk::Stopped : TargetWalk::Done;
        if (type != kRefTagInstance && type != kRefTagObject) {
            VM_Error("%s being called with handle that isn't a tilemap, instance or object %d\n", name,
                     int32_t(type));
            return TargetWalk::Failed;
        }
        return onTarget(int32_t(uint32_t(v->v64))) ? TargetWalk::Stopped : TargetWalk::Done;
    }
    case VALUE_OBJECT:
        if (v->obj && v->obj->objectKind == OBJECT_KIND_INSTANCE)
            return onTarget(static_cast<CInstance*>(v->obj)->id) ? TargetWalk::Stopped : TargetWalk::Done;
        [[fallthrough]];
    default:
        return onTarget(KZGI32Of(v, argIndex)) ? TargetWalk::Stopped : TargetWalk::Done;
    }
}

// The element id a tilemap reference names.
inline int32_t Collision_TilemapId(const RValue* reference) { return int32_t(uint32_t(reference->v64)); }
