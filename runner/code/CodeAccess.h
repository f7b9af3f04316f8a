// Typed variable access for compiled units: a variable of an instance read or written as a number,
// without a value built and dropped for each access. This is the form the units use for the
// numbers they work with (positions, speeds, counters); anything else goes through the general
// reads and writes of VariableAccess.h.
//
// The variable is named by its slot as the link resolved it: a built-in variable goes to its getter
// or setter, any other to the instance's own storage and then its prototype chain, with the same
// results, reports and write rules as Variable_GetValueDirect / Variable_SetValueDirect.
//
// Code_GetReal and Code_SetReal answer the common cases inline (x and y, the room's size, and a
// number in the instance's own variable block) and hand every other case to the Any forms, which answer all.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/variable/BuiltinVariables.h"

// The variable's whole value as a number (RValue_AsReal of what the general read gives; a variable
// that does not exist reads as that of an unset value).
double Code_GetRealAny(CInstance* self, int32_t slot);
// Stores the number as the variable's whole value.
void Code_SetRealAny(CInstance* self, int32_t slot, double value);

namespace code_access {
// The box of a variable of the instance's own block when it holds a number; null otherwise.
inline RValue* BlockNumber(CInstance* self, int32_t slot)
{
    const CVarLayout* l = self->varLayout;
    if (!l || self->slots) return nullptr;
    int32_t i = l->Find(slot);
    if (i < 0 || !((self->inlinePresent >> i) & 1)) return nullptr;
    RValue* box = &self->inlineBoxes[i];
    return RValue_Kind(box) == VALUE_REAL ? box : nullptr;
}
}  // namespace code_access

// Small enough to inline into every unit: what they answer in place is a few loads; the rest is one
// call to the Any forms.
inline double Code_GetReal(CInstance* self, int32_t slot)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) {
        if (uint32_t(slot) >= uint32_t(kBuiltinVariableMax)) {
            if (const RValue* box = code_access::BlockNumber(self, slot)) return box->val;
        } else {
            // Tested in this order rather than switched on: x and y are most of the reads.
            const uint8_t field = g_BuiltinRealField[slot];
            if (field == kRealFieldX) return self->x;
            if (field == kRealFieldY) return self->y;
            // The room's size as its getters give it, read from the room itself.
            if (field == kRealFieldRoomWidth) return g_RunRoom ? g_RunRoom->width : -1;
            if (field == kRealFieldRoomHeight) return g_RunRoom ? g_RunRoom->height : -1;
        }
    }
    return Code_GetRealAny(self, slot);
}

// A number over a number of the instance's own block is stored in place, and a move of x or y is
// made as SetPosition makes it; everything else (staying put, which a posed skeleton still marks,
// the other built-ins, managed objects) goes through the Any form.
inline void Code_SetReal(CInstance* self, int32_t slot, double value)
{
    // Instances of managed objects take the general path for the rollback checks.
    const CObject* object = self && self->objectKind == OBJECT_KIND_INSTANCE ? self->object : nullptr;
    if (const uint32_t objectFlags = object ? object->flags : 0; object && !(objectFlags & kObjectManaged)) {
        if (uint32_t(slot) >= uint32_t(kBuiltinVariableMax)) {
            if (RValue* box = code_access::BlockNumber(self, slot)) {
                // A number over a number: no reference changes hands.
                box->val = value;
                box->flags = 0;
                box->kind = VALUE_REAL;
                return;
            }
        } else if (const uint8_t field = g_BuiltinRealField[slot];
                   (field == kRealFieldX || field == kRealFieldY) && !self->slots) {
            const float f = float(value);
            float& axis = field == kRealFieldX ? self->x : self->y;
            if (!(f == axis)) {
                axis = f;
                self->MarkBoxDirty(objectFlags);
                return;
            }
        }
    }
    Code_SetRealAny(self, slot, value);
}
