// The collector's marking of one object's own references (what KZObjectBase::Mark does), inline so
// that the drain loop marks plain structs without a call: the collector's epoch and generation limit
// are read once, and the youngest generation among the children is kept here and stored once by the
// caller instead of in the collector's state per child. Internal to the collector.
#pragma once
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"

struct GCMarker {
    GCState& s;
    const uint32_t epoch;
    const int32_t limit;
    int32_t youngest;

    // GC_QueueForMark(child, false) with the state above.
    [[gnu::always_inline]] void Queue(KZObjectBase* child)
    {
        if (!child) return;
        if (child->generation < youngest) youngest = child->generation;
        if ((child->flags & kObjFlagQueued) || child->markEpoch == epoch) return;
        if (child->generation > limit) return;
        child->flags |= kObjFlagQueued;
        s.markQueue.push_back({child, 0});
    }
    // Answers whether the value is a reference (null ones are not).
    [[gnu::always_inline]] bool QueueValue(const RValue* value)
    {
        uint32_t k = value->kind & kKindMask;
        if (k == VALUE_OBJECT || k == VALUE_ACCESSOR) {
            Queue(value->obj);
            return value->obj != nullptr;
        }
        if (k == VALUE_ARRAY && value->arr) {
            Queue(value->arr->holder);
            return true;
        }
        return false;
    }
    // Marks o (unless it lies beyond the collected generations and is not forced, or is marked
    // already), counts it and queues its prototype, members, slot array values and weak
    // references. Answers whether it marked o.
    [[gnu::always_inline]] bool Mark(KZObjectBase* o, bool forced, uint32_t* markBits, int32_t bitCount)
    {
        if (!forced && o->generation > limit) return false;
        if (o->markEpoch >= epoch) return false;
        o->markEpoch = epoch;
        s.markCount++;
        if (!s.keepDisposeFlags) o->flags &= ~kObjFlagDisposed;
        const int32_t slot = o->gcSlot;
        if (slot >= 0 && slot < bitCount) markBits[slot >> 5] |= 1u << (slot & 31);
        Queue(o->prototype);
        // A plain struct found to hold no reference keeps a flag until a reference is stored into
        // it: its map, entries and value boxes are then not read at all.
        if (!(o->flags & kObjFlagNoRefs)) {
            bool references = false;
            if (const SlotMap* map = o->varMap) {
                // The walk stops at the last member: a small struct's members rarely fill its map.
                const SlotMap::Entry* e = map->entries;
                for (int32_t i = 0, n = map->capacity, left = map->count; i < n && left > 0; ++i)
                    if (e[i].hash) {
                        references |= QueueValue(e[i].value);
                        --left;
                    }
            }
            if (RValue* slots = o->slots)
                for (int32_t i = 0, n = o->numSlots; i < n; ++i) references |= QueueValue(&slots[i]);
            if (!references && o->objectKind == OBJECT_KIND_STRUCT) o->flags |= kObjFlagNoRefs;
        }
        for (uint32_t i = 0; i < o->weakRefCount; ++i) Queue(reinterpret_cast<KZObjectBase*>(o->weakRefs[i]));
        return true;
    }
};
