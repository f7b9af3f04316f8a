// The list of an object's own instances (CObject::ownInstances), in the order they joined it.
//
// The links live in the instances themselves (CInstance::ownNext / ownPrevious, with ownList naming
// the list that holds the instance), beside the fields a step event reads: a walk over an object's
// instances reads no memory but the instances', joining and leaving allocate nothing, and leaving is
// one unlink instead of a search.
//
// An instance is in at most one such list. Leaving keeps the instance's ownNext as it was, so a walk
// standing on an instance that left during an event still goes on to the one that followed it.
// Walk as: for (CInstance* i = list.head; i;) { CInstance* next = i->ownNext; ...; i = next; }
//
// Main thread only.
#pragma once
#include <cstdint>

class CInstance;

struct CObjectInstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;

    CObjectInstanceList() = default;
    CObjectInstanceList(const CObjectInstanceList&) = delete;
    CObjectInstanceList& operator=(const CObjectInstanceList&) = delete;
    ~CObjectInstanceList() { Clear(); }

    // Adds the instance at the tail; an instance already in a list (this one included) leaves that
    // list first.
    void Append(CInstance* instance);
    // Takes the instance out of this list; false when it is not in it.
    bool Remove(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    // Empties the list; every instance in it is left in no list.
    void Clear();
};
