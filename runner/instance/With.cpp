// With-statement entry points and the global with-list.
#include "runner/instance/With.h"

#include <cstddef>
#include <vector>

#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/object/Object.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {

// The with-list: order in a vector, membership in the instance's third link record (its owner is
// the list), so that a repeated append finds the old entry only when there is one.
constexpr int kWithLink = 2;
// Only the address of this head is used here: an instance counts as listed when its link record
// names it as owner.
InstanceLink g_withHead = {&g_withHead, &g_withHead, nullptr};
std::vector<CInstance*> g_withList;

bool WithActive(const CInstance* i) {
    return (i->instFlags & kInstCreated) && !(i->instFlags & (kInstDestroyed | kInstDeactivated | kInstDestroyPending));
}

// A one-entry block (the sentinel) for a single target, the iterator's own.
int SingleTarget(WithIterator* it, KZObjectBase** self, KZObjectBase** other, KZObjectBase* t) {
    it->sentinel = nullptr;
    it->list = &it->sentinel;
    // With no targets left in the block, the first VM_WithNext steps back onto the null sentinel
    // and stops after one run. The list points into the iterator itself, so a WithIterator must
    // stay at the same address until VM_WithEnd.
    it->cursor = it->list + 1;
    *self = t;
    *other = it->savedSelf;
    return 1;
}

// A block for n targets: the null sentinel and room for all but the last (which becomes self).
void FillBlock(WithIterator* it, int n) {
    // Needs n of at least 1. One slot goes to the sentinel and n - 1 to targets, because the last
    // target goes straight into self: n = 3 gives null, A, B.
    it->list = static_cast<KZObjectBase**>(KZ_ALLOC(sizeof(KZObjectBase*) * (size_t)n));
    it->list[0] = nullptr;
    it->cursor = it->list + 1;
}

int ObjectTarget(WithIterator* it, KZObjectBase** self, KZObjectBase** other, int32_t n) {
    CObject* obj = Object_Find(n);
    if (!obj) return 0;
    // An instance may turn up in more than one of the three sources below; the append moves it to
    // the tail instead of adding it twice, so the body runs once for it. The two global lists are
    // not sorted by object, hence their extra object test.
    WithList_Clear();
    for (auto* node = obj->allInstances.head; node && node->value; node = node->next)
        if (WithActive(node->value)) WithList_Append(node->value);
    InstanceList& changes = ActiveLists_ObjectChange();
    for (int32_t i = 0; i < changes.count; ++i)
        if (WithActive(changes.items[i]) && Instance_IsOfObject(changes.items[i], n)) WithList_Append(changes.items[i]);
    InstanceList& acts = ActiveLists_Activation();
    for (int32_t i = 0; i < acts.count; ++i)
        if (WithActive(acts.items[i]) && Instance_IsOfObject(acts.items[i], n)) WithList_Append(acts.items[i]);
    int j = (int)g_withList.size();
    // Leaves before a block is allocated, with self and other untouched.
    if (j == 0) return 0;
    FillBlock(it, j);
    *other = it->savedSelf;
    // For the list A, B, C the block becomes null, A, B with self = C and the cursor past B, so
    // VM_WithNext yields B, then A, then stops.
    KZObjectBase** w = it->list + 1;
    for (int k = 0; k < j - 1; ++k) *w++ = g_withList[(size_t)k];
    *self = g_withList[(size_t)j - 1];
    it->cursor = w;
    // The block is now a full copy, so a with-statement nested in the body can reuse the global
    // list.
    WithList_Clear();
    return j;
}

}  // namespace

void WithList_Clear() {
    // Dereferences each entry, so listed instances must still be allocated. A link still naming
    // the head would make a later WithList_AppendOnce report an instance as already listed.
    for (CInstance* i : g_withList) i->links[kWithLink].Reset();
    g_withList.clear();
}

int WithList_Count() { return (int)g_withList.size(); }

bool WithList_AppendOnce(CInstance* instance) {
    InstanceLink& l = instance->links[kWithLink];
    bool was = l.owner == &g_withHead;
    if (was)
        for (size_t k = 0; k < g_withList.size(); ++k)
            if (g_withList[k] == instance) {
                // Erasing before the push keeps entries unique: appending A to A, B, C gives B, C,
                // A and returns true.
                g_withList.erase(g_withList.begin() + (std::ptrdiff_t)k);
                break;
            }
    l.owner = &g_withHead;
    g_withList.push_back(instance);
    return was;
}

void WithList_Append(CInstance* instance) { WithList_AppendOnce(instance); }

int VM_WithBegin(WithIterator* it, KZObjectBase** self, KZObjectBase** other, RValue* target) {
    // Saved before any return, since VM_WithEnd restores from these fields whatever the result
    // was.
    it->savedSelf = *self;
    it->savedOther = *other;
    it->list = it->cursor = nullptr;
    switch (target->Kind()) {
    case VALUE_UNDEFINED: return -1;
    case VALUE_OBJECT: return SingleTarget(it, self, other, target->obj);
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: break;
    default:
        VM_Error("invalid with reference");
        return SingleTarget(it, self, other, target->obj);
    }
    int32_t n = RValue_ToInt32(target);
    // The current self is the target, so self and other are the same inside the body.
    if (n == -1 || n == -6) return SingleTarget(it, self, other, *self);
    // Self and other trade places for the body.
    if (n == -2) return SingleTarget(it, self, other, it->savedOther);
    if (n == -3) {
        if (!g_RunRoom) return 0;
        // Counted first so that the block gets its exact size; the second pass must apply the same
        // filter or it would overrun the block.
        int count = 0;
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
            if (WithActive(i)) ++count;
        if (count == 0) return 0;
        FillBlock(it, count);
        KZObjectBase** w = it->list + 1;
        CInstance* last = nullptr;
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next) {
            if (!WithActive(i)) continue;
            // Writes each instance only once a later one is found, which leaves the final one for
            // self.
            if (last) *w++ = last;
            last = i;
        }
        it->cursor = w;
        *self = last;
        *other = it->savedSelf;
        return count;
    }
    if (n == -4 || n == -5 || n == -7) return -1;
    if (n < 0) return 0;  // -8, -9 and every other negative number: nothing to visit
    // Numbers from 100000 up are looked up as instance ids, smaller ones as object indices. An id
    // whose instance is missing or inactive gives no targets.
    if (n >= 100000) {
        CInstance* i = Instance_FindById(n);
        if (!i || !WithActive(i)) return 0;
        return SingleTarget(it, self, other, i);
    }
    return ObjectTarget(it, self, other, n);
}

bool VM_WithNext(WithIterator* it, KZObjectBase** self) {
    if (!it->list) return false;
    // The cursor moves before it is read. After a false result it rests on the sentinel, so a
    // further call would step in front of the block.
    --it->cursor;
    if (!*it->cursor) return false;
    *self = *it->cursor;
    return true;
}

void VM_WithEnd(WithIterator* it, KZObjectBase** self, KZObjectBase** other) {
    if (it->list) {
        // Only a heap block is freed. Clearing the pointers afterwards makes a second call merely
        // restore self and other again.
        if (it->list != &it->sentinel) KZ_FREE(it->list);
        it->list = it->cursor = nullptr;
    }
    *self = it->savedSelf;
    *other = it->savedOther;
}
