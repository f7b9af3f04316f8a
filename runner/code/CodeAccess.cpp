#include "runner/code/CodeAccess.h"

#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/BuiltinVariables.h"

namespace {

bool IsBuiltin(int32_t slot) { return slot >= 0 && slot <= 9999 && slot < Variable_BuiltIn_Count(); }

// The instance's own box for a variable that is not a built-in one (its block, then its map), or
// null.
inline RValue* OwnBox(CInstance* self, int32_t slot)
{
    if (RValue* box = self->InlineBox(slot)) return box;
    if (!self->varMap) return nullptr;
    RValue** found = self->varMap->Find(slot);
    return found ? *found : nullptr;
}

// Remembers where self's block keeps the variable, when self has a block whose layout knows it.
void LearnBlockPlace(CInstance* self, VariableRef& ref)
{
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE || self->slots || ref.realField != kRealFieldNone) return;
    const CVarLayout* layout = self->varLayout;
    const int32_t i = layout ? layout->Find(ref.slot) : -1;
    if (i < 0) return;
    if (ref.blockLayout == layout && ref.blockBit == uint64_t(1) << i) return;
    ++g_CodePlaceEpoch;
    ref.blockLayout = layout;
    ref.blockOffset = uint64_t(i) * sizeof(RValue);
    ref.blockBit = uint64_t(1) << i;
}

using code_access::InstanceRealField;

}  // namespace

uint64_t g_CodePlaceEpoch = 1;

void Code_PrepareVariableRef(VariableRef* ref)
{
    ++g_CodePlaceEpoch;
    ref->realField = uint32_t(ref->slot) < uint32_t(kBuiltinVariableMax) ? g_BuiltinRealField[ref->slot] : uint8_t(kRealFieldNone);
    ref->instanceReal = InstanceRealField(ref->realField);
    ref->blockOffset = 0;
    ref->blockLayout = nullptr;
    ref->blockBit = 0;
}

double Code_GetRealMiss(CInstance* self, VariableRef& ref)
{
    LearnBlockPlace(self, ref);
    return Code_GetRealAny(self, ref.slot);
}

void Code_SetRealMiss(CInstance* self, VariableRef& ref, double value)
{
    // After the write: the write may be what gives the variable its place.
    Code_SetRealAny(self, ref.slot, value);
    LearnBlockPlace(self, ref);
}

double Code_GetRealAny(CInstance* self, int32_t slot)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) {
        if (uint32_t(slot) < uint32_t(kBuiltinVariableMax)) {
            // The plain-number built-ins: what their getters give, without the value.
            const uint8_t field = g_BuiltinRealField[slot];
            if (const auto member = InstanceRealField(field)) return self->*member;
            if (field == kRealFieldRoomWidth) return g_RunRoom ? g_RunRoom->width : -1;
            if (field == kRealFieldRoomHeight) return g_RunRoom ? g_RunRoom->height : -1;
        }
        if (IsBuiltin(slot)) {
            RValue value;
            Variable_BuiltIn_Get(self, slot, kArrayWholeValue, &value);
            return RValue_AsReal(&value);
        }
        // The common case: a number stored in the instance itself.
        if (RValue* box = self->slots ? nullptr : OwnBox(self, slot); box && RValue_Kind(box) == VALUE_REAL)
            return box->val;
    }
    RValue out;
    Variable_GetValueDirect(self, slot, kArrayWholeValue, &out, false, false);
    return RValue_AsReal(&out);
}

void Code_SetRealAny(CInstance* self, int32_t slot, double value)
{
    // Managed objects take the general path for the rollback checks.
    CObject* def = self && self->objectKind == OBJECT_KIND_INSTANCE && !self->slots ? self->object : nullptr;
    if (def && !(def->flags & kObjectManaged)) {
        if (uint32_t(slot) < uint32_t(kBuiltinVariableMax)) {
            // What the setters of these do with a number: float(value) stored, through the
            // instance's method where the setter uses one (x and y keep the collision bookkeeping).
            float f = float(value);
            switch (g_BuiltinRealField[slot]) {
            case kRealFieldX: self->SetPosition(f, self->y); return;
            case kRealFieldY: self->SetPosition(self->x, f); return;
            case kRealFieldXPrevious: self->xprevious = f; return;
            case kRealFieldYPrevious: self->yprevious = f; return;
            case kRealFieldXStart: self->xstart = f; return;
            case kRealFieldYStart: self->ystart = f; return;
            case kRealFieldHSpeed: self->SetHSpeed(f); return;
            case kRealFieldVSpeed: self->SetVSpeed(f); return;
            case kRealFieldDirection: self->SetDirection(f); return;
            case kRealFieldSpeed: self->SetSpeed(f); return;
            case kRealFieldFriction: self->SetFriction(f); return;
            case kRealFieldGravity: self->SetGravity(f); return;
            case kRealFieldGravityDirection: self->gravity_direction = f; return;
            case kRealFieldImageSpeed: self->image_speed = f; return;
            default: break;
            }
        }
        // A number over a number of the instance itself: no reference changes hands.
        if (!IsBuiltin(slot))
            if (RValue* box = OwnBox(self, slot); box && RValue_Kind(box) == VALUE_REAL) {
                code_access::StoreNumber(box, value);
                return;
            }
    }
    RValue v;
    RValue_SetReal(&v, value);
    Variable_SetValueDirect(self, slot, kArrayWholeValue, &v);
}
