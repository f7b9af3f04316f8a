// Instance variable layouts: where an instance keeps the variables of its object in one block.
//
// Each object has a layout that maps the user variables its instances create (slot numbers from
// kVariableFirstUserId) to dense indices 0..kVarLayoutMax-1. The layout is learnt as the instances
// create variables: the first write of a variable by any instance of the object gives it the next
// index, and instances that create variables later keep the box of each known variable at
// block[index] of a block they own. Such a box is a normal map box as well (the variable map
// points at it), so every general path — reads and writes by name, the collector, save and load,
// copies and the debugger — sees it unchanged; the fast paths go instance -> block[index].
//
// An index is only ever added, never moved, so an index read once stays right for the layout.
// An instance keeps the layout its block was made for, also after it changes object.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/gc/VariableNames.h"

class CObject;

// At most this many variables per layout have a place in the block (a presence mask of 64 bits);
// any further variable lives in the map only.
constexpr int32_t kVarLayoutMax = 64;

struct CVarLayout {
    int8_t* table = nullptr;  // slot - kVariableFirstUserId -> index, -1 when none
    uint32_t span = 0;        // entries in table
    int32_t count = 0;        // indices given out
    int32_t slots[kVarLayoutMax];

    // The variable's index, -1 when the layout has none.
    int32_t Find(int32_t slot) const
    {
        uint32_t o = uint32_t(slot - kVariableFirstUserId);
        return o < span ? table[o] : -1;
    }
    // The variable's index, given out now when it is new and there is room; -1 otherwise.
    int32_t FindOrAdd(int32_t slot);
};

// The object's layout, made on first use. Null for no object.
CVarLayout* VarLayout_ForObject(CObject* object);
// Frees every layout (game end). Objects and instances must be gone or no longer use them.
void VarLayout_FreeAll();
