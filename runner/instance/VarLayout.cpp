/*
 * Gives each object a layout that numbers its variables densely in order of first use.
 * VarLayout_ForObject makes the layout and a shared list owns it, while the object holds a plain
 * pointer, valid until VarLayout_FreeAll.
 */
#include "runner/instance/VarLayout.h"

#include <memory>
#include <vector>

#include "runner/object/Object.h"
#include "runner/platform/MemoryManager.h"

namespace {
// Layouts outlive the objects that made them: an instance freed late (by the collector's thread,
// after its object was cleared) never reads a freed layout.
std::vector<std::unique_ptr<CVarLayout>>& Layouts()
{
    // Growing the vector moves only the unique_ptrs, so layout addresses held by objects stay
    // valid.
    static auto* all = new std::vector<std::unique_ptr<CVarLayout>>();
    return *all;
}
}  // namespace

int32_t CVarLayout::FindOrAdd(int32_t slot)
{
    if (slot < kVariableFirstUserId) return -1;
    uint32_t o = uint32_t(slot - kVariableFirstUserId);
    if (o < span && table[o] >= 0) return table[o];
    // A full layout still finds its known variables above; only new ones get -1.
    if (count >= kVarLayoutMax) return -1;
    if (o >= span) {
        // Doubles from 64 until the offset fits: offset 200 gives 128, then 256.
        uint32_t grown = span ? span : 64;
        while (grown <= o) grown *= 2;
        auto* t = static_cast<int8_t*>(KZ_ALLOC(grown));
        for (uint32_t i = 0; i < grown; ++i) t[i] = i < span ? table[i] : int8_t(-1);
        KZ_FREE(table);
        table = t;
        span = grown;
    }
    slots[count] = slot;
    table[o] = int8_t(count);
    return count++;
}

CVarLayout* VarLayout_ForObject(CObject* object)
{
    if (!object) return nullptr;
    if (!object->varLayout) {
        Layouts().push_back(std::make_unique<CVarLayout>());
        object->varLayout = Layouts().back().get();
    }
    return object->varLayout;
}

void VarLayout_FreeAll()
{
    // The layout has no destructor that frees its table, so the tables go first.
    for (auto& l : Layouts()) KZ_FREE(l->table);
    Layouts().clear();
}
