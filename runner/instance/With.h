// With-statements: run a body once for each instance (or struct) a target denotes, with self set to
// that target and other set to the enclosing self, restoring both afterwards.
//
// VM_WithBegin snapshots the targets into a block (on the heap, or in the iterator for one target), so instances created, destroyed or moved
// while the body runs do not disturb the iteration: a destroyed instance stays allocated until the
// end-of-pass flush, and one created inside the body is not visited. The block holds a null
// sentinel first, then the targets still to visit; the cursor points just past the next one.
// Targets are visited from the last collected to the first.
//
// Calling order: n = VM_WithBegin(...); when n > 0 run the body, then repeat while VM_WithNext;
// in every case (also when the body throws) call VM_WithEnd.
// Main thread only; the global with-list is not synchronised.
#pragma once
#include <cstdint>

class CInstance;
class KZObjectBase;
struct RValue;

struct WithIterator {
    KZObjectBase* savedSelf = nullptr;
    KZObjectBase* savedOther = nullptr;
    KZObjectBase** list = nullptr;
    KZObjectBase** cursor = nullptr;
    // The block of a single target (the sentinel alone) lives here: most with-statements name one
    // instance, and the compiled units run such ones by the thousand per step.
    KZObjectBase* sentinel = nullptr;
};

// The number of targets; 0 when there are none, -1 when the target denotes no iteration at all
// (undefined, -4, -5, -7). Both mean that the body does not run.
int VM_WithBegin(WithIterator* it, KZObjectBase** self, KZObjectBase** other, RValue* target);
bool VM_WithNext(WithIterator* it, KZObjectBase** self);
void VM_WithEnd(WithIterator* it, KZObjectBase** self, KZObjectBase** other);

// Appends at the tail of the global with-list, moving the instance there when it is already in it.
void WithList_Append(CInstance* instance);
// The same; returns whether it was already in the list.
bool WithList_AppendOnce(CInstance* instance);
// Unlinks every entry.
void WithList_Clear();
int WithList_Count();

// Ends a with-statement however its body is left (normally or by an exception): the compiled
// form of a with-statement holds one for the duration of the loop.
class CWithScope {
public:
    CWithScope(WithIterator* it, KZObjectBase** self, KZObjectBase** other) : m_it(it), m_self(self), m_other(other) {}
    ~CWithScope() { VM_WithEnd(m_it, m_self, m_other); }
    CWithScope(const CWithScope&) = delete;
    CWithScope& operator=(const CWithScope&) = delete;

private:
    WithIterator* m_it;
    KZObjectBase** m_self;
    KZObjectBase** m_other;
};
