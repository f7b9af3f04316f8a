// Turning a target number into the instances it denotes: CWithIterator walks the object's
// inherited-instance list, then the instances that became instances of the object during the
// current pass (pending object changes), then the pending activations, and, when asked, the room's
// deactivated instances. It does not judge an instance's state: callers skip destroyed,
// deactivated or not-yet-created instances themselves.
//
// Usage, the same for every caller: Init; then repeat p = Current(); stop when p is null; use p;
// Next(). The iterator holds raw positions in the room and object lists; destroyed instances stay
// in those lists until the end-of-pass flush, so the positions stay valid during a walk.
// Main thread only; nothing is allocated.
#pragma once
#include <cstdint>

#include "runner/object/ObjectInstanceNodes.h"

class CInstance;
class CObject;
class KZObjectBase;

struct CWithIterator {
    CInstanceNodeList::Node* listCursor = nullptr;
    CInstance* roomCursor = nullptr;
    CInstance* deactivatedCursor = nullptr;
    CObject* object = nullptr;
    KZObjectBase* single = nullptr;
    int32_t target = 0;
    // -2 room list, -1 single, 0 object list, 1 pending object changes, 2 pending activations,
    // 3 deactivated list.
    int32_t phase = -1;
    int32_t index = 0;
    bool includeDeactivated = false;

    void Init(int32_t target, KZObjectBase* self, KZObjectBase* other, bool includeDeactivated);
    KZObjectBase* Current();
    void Next();

private:
    bool Matches(const CInstance* inst) const;
};

// Whether the instance's object is `target` or descends from it.
bool Instance_IsOfObject(const CInstance* inst, int32_t target);
