// The list of an object's instances together with its descendants' (CObject::allInstances), in the
// order they joined it: a doubly linked list {head, tail, count} of nodes {next, previous, value}.
// An instance is in the list of its object and of each ancestor, so its links cannot live in the
// instance itself; the nodes come from a pool of blocks kept for the lists instead of one
// allocation and one free per instance and list (a room's load joins and a room's drop leaves
// every one of its instances). A node is handed back to the pool when its instance leaves and may
// serve the next instance that joins any list, as freed memory would.
//
// Walks hold node pointers (CWithIterator): an instance destroyed during a pass stays listed until
// the end-of-pass flush, so a node a walk stands on is not handed back under it.
//
// In a plain-malloc build (sanitizers) each node is its own allocation, so that every node's
// lifetime is seen. Main thread only.
#pragma once
#include <cstdint>

class CInstance;

struct CInstanceNodeList {
    struct Node {
        Node* next;
        Node* previous;
        CInstance* value;
    };
    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;

    CInstanceNodeList() = default;
    CInstanceNodeList(const CInstanceNodeList&) = delete;
    CInstanceNodeList& operator=(const CInstanceNodeList&) = delete;
    ~CInstanceNodeList() { Clear(); }

    // Adds the instance at the tail.
    void Append(CInstance* instance);
    // Unlinks the first node holding the instance; false when there is none.
    bool Remove(CInstance* instance);
    void Clear();
};

// Nodes taken from the pool and not handed back (for tests and leak checks).
int64_t ObjectInstanceNodes_Live();
// Gives the pool's blocks back to the memory manager when no node is in use (the object table's
// end); false, keeping them, while a node is still listed.
bool ObjectInstanceNodes_Release();
