#include "runner/code/CodeAccess.h"

#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/object/Object.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/BuiltinVariables.h"

namespace {

bool IsBuiltin(int32_t slot) { return slot >= 0 && slot <= 9999 && slot < Variable_BuiltIn_Count(); }

// The instance's own map box for a variable that is not a built-in one, or null.
inline RValue* OwnBox(CInstance* self, int32_t slot)
{
    if (!self->varMap) return nullptr;
    RValue** found = self->varMap->Find(slot);
    return found ? *found : nullptr;
}

}  // namespace

double Code_GetReal(CInstance* self, int32_t slot)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) {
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

void Code_SetReal(CInstance* self, int32_t slot, double value)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE && !self->slots && !IsBuiltin(slot)) {
        // A number over a number of the instance itself: no reference changes hands. Managed
        // objects take the general path for the rollback checks.
        CObject* def = self->object;
        if (!(def && (def->flags & kObjectManaged))) {
            if (RValue* box = OwnBox(self, slot); box && RValue_Kind(box) == VALUE_REAL) {
                box->val = value;
                box->flags = 0;
                box->kind = VALUE_REAL;
                return;
            }
        }
    }
    RValue v;
    RValue_SetReal(&v, value);
    Variable_SetValueDirect(self, slot, kArrayWholeValue, &v);
}
