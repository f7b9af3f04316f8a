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
// The list also keeps a certificate of what its members share, so that a pass over them (the step
// pass of a compiled unit, CodePass.h) need not test it of each member: as of the certificate, every
// member has the same object and the same variable layout, its variable block (if it has one yet)
// in the instance itself (ownBlock), and the variables of certPresent in that block. The epoch moves
// on with every change that could make that untrue: a member joining or leaving, a member's object
// changing, a member's block made, a box of a member's block released. A list's epoch that has
// not moved since the certificate means the certificate holds; a member joining during a pass moves
// it, so certified members were all in the list before the pass began.
//
// Main thread only.
#pragma once
#include <cstdint>

class CInstance;
class CObject;
class CVarLayout;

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

    // What the members share as of certEpoch (see above); certEpoch 0: no certificate. The
    // certificate is a record of what the members are, kept beside them: looking at a list for it
    // changes nothing of the list.
    uint32_t epoch = 1;
    mutable uint32_t certEpoch = 0;
    mutable const CObject* certObject = nullptr;
    mutable const CVarLayout* certLayout = nullptr;
    mutable uint64_t certPresent = 0;
    // A certificate costs a look at every member: it is made for an epoch that stayed as it was from
    // one look (Certify) to the next, and tried once per epoch, so that a list that changes every
    // frame costs one compare per look.
    mutable uint32_t lookedEpoch = 0;
    mutable uint32_t failedEpoch = 0;

    // Any change that could make the certificate untrue (the epoch never takes 0, the value of no
    // certificate).
    void Touch()
    {
        if (++epoch == 0) epoch = 1;
    }
    bool Certified() const { return certEpoch == epoch; }
    // Looks at the list for a pass about to walk it: makes the certificate when the epoch is the one
    // of the last look and no try failed at it; true when the list holds one now.
    bool Certify() const;
};
