// The base of the sequence object family (sequences, tracks, keyframe stores, keyframes, keys,
// animation curves, channels and points), its change stamps, and Struct_MakePlain.
//
// Ownership: every object of the family is a collected script object. No object deletes another;
// the collector frees each one once nothing reaches it, running PreFree on the main thread, then
// Free (main thread) or FreeDeferred (collector thread). The collector gives the object-table slot
// back itself, so destructors release only what an object owns outside the collector.
//
// Marking: each class lists what it keeps alive in VisitChildren; the shared Mark queues exactly
// that (after the base mark reports the object newly marked) and ForEachReference reports exactly
// that to the collector's verifier, so the two can never disagree.
//
// Change stamps: one global counter, 1 at start-up, advanced by every constructor of the family
// and every MarkChanged. A cache above a family of objects (a baked curve channel, a baked
// parameter row) keeps the stamp at which it was built and asks its source IsChangedSince(stamp);
// classes that hold children raise their own stamp lazily in UpdateStampFromChildren, at most once
// per counter value.
//
// Main thread only, except FreeDeferred and the destructors.
#pragma once
#include "runner/gc/ScriptObject.h"
#include <cstdint>

// The change counter's current value.
int32_t Sequence_ChangeCounter();
// The counter's current value, then advances it (a fresh stamp).
int32_t Sequence_TakeStamp();

using SequenceVisitFn = void (*)(KZObjectBase* child, void* ctx);

class CSequenceBaseClass : public KZObjectBase {
public:
    int32_t changeStamp = 0;
    int32_t refreshStamp = 0;

    // Registers the object with the collector under the given object kind and takes a stamp.
    explicit CSequenceBaseClass(int32_t kind);
    ~CSequenceBaseClass() override;

    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void ForEachReference(SequenceVisitFn fn, void* ctx) override;

    // Raises changeStamp from what lies below the object. The base has nothing below it.
    virtual void UpdateStampFromChildren() {}
    // Refreshes from the children at most once per counter value, then stamp < changeStamp.
    bool IsChangedSince(int32_t stamp);
    // changeStamp = a fresh stamp.
    void MarkChanged();

protected:
    // Calls fn for every object this one keeps alive beyond its variables and prototype (null
    // references are skipped by the callers' helper).
    virtual void VisitChildren(SequenceVisitFn fn, void* ctx);
    static void Visit(SequenceVisitFn fn, void* ctx, KZObjectBase* child)
    {
        if (child) fn(child, ctx);
    }
};

// Makes an object a plain struct: extensible, class name "Object", the plain-struct property hooks
// and the shared "___struct___" prototype (made once per run, a permanent root). Installed as the
// collector service `makePlainStruct`, which weak references use.
void Struct_MakePlain(KZObjectBase* object);
void Struct_MakePlain(RValue* value);
// The shared prototype (made on first use).
KZObjectBase* Struct_GetPlainPrototype();
// Forgets the shared prototype (start of a run, after the collector was reset).
void Struct_ResetPlainPrototype();
