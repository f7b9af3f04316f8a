/*
 * Script-facing queries and changes on object definitions. Most built-ins turn their first
 * argument into a CObject pointer through StrictObject, then read or write one field of it; a null
 * pointer gives a default answer or makes a setter do nothing. The existence and name queries
 * instead hand an index from LenientIndex to the object module. Solid, visible and persistent
 * share one flags word through FlagQuery and FlagSet, and the setters leave their result
 * untouched.
 */
#include "runner/function/Function_Object.h"
#include "runner/function/ValueBuilders.h"

#include "runner/object/Object.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

int32_t LenientIndex(const RValue* args) { return KZGRef(args, 0, kRefTagObject, 0, nullptr, true, true); }
CObject* StrictObject(const RValue* args, int k = 0)
{
    // May return null, so every caller tests the pointer before using it.
    return Object_Find(KZGRef(args, k, kRefTagObject, Object_GetCount()));
}

void FlagQuery(RValue& result, const RValue* args, uint32_t flag)
{
    const CObject* o = StrictObject(args);
    // The null test comes first, so a missing object reads as 0 rather than being dereferenced.
    RValue_SetReal(&result, o && (o->flags & flag) ? 1.0 : 0.0);
}

void FlagSet(const RValue* args, uint32_t flag)
{
    CObject* o = StrictObject(args);
    if (!o) return;
    // Changes the given bit alone. With flag 2, flags of 5 become 7 when the argument is true, and
    // 7 becomes 5 when it is false.
    if (KZGB(args, 1)) o->flags |= flag;
    else o->flags &= ~flag;
}

} // namespace

void F_object_exists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetBool(&result, Object_Exists(LenientIndex(args)));
}

void F_object_get_name(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(&result, Object_GetName(LenientIndex(args)));
}

void F_object_get_sprite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObject* o = StrictObject(args);
    // The result is a sprite reference even when no object is found; it then carries -1.
    Value_SetRef(&result, kRefTagSprite, o ? o->spriteIndex : -1);
}

void F_object_get_mask(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObject* o = StrictObject(args);
    Value_SetRef(&result, kRefTagSprite, o ? o->maskIndex : -1);
}

void F_object_get_parent(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CObject* o = StrictObject(args);
    Value_SetRef(&result, kRefTagObject, o ? o->parentIndex : -1);
}

void F_object_get_solid(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    FlagQuery(result, args, kObjectSolid);
}

void F_object_get_visible(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    FlagQuery(result, args, kObjectVisible);
}

void F_object_get_persistent(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    FlagQuery(result, args, kObjectPersistent);
}

void F_object_get_physics(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Physics has a field of its own rather than a bit in flags, so FlagQuery cannot serve here.
    const CObject* o = StrictObject(args);
    RValue_SetReal(&result, o && o->usesPhysics ? 1.0 : 0.0);
}

void F_object_is_ancestor(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The answer stays 0 on every exit except a match.
    RValue_SetReal(&result, 0.0);
    const CObject* o = StrictObject(args, 0);
    if (!o) return;
    const int32_t ancestor = KZGRef(args, 1, kRefTagObject, Object_GetCount());
    // A chain longer than the table can only be a loop in the parent links: stop there.
    for (int32_t steps = Object_GetCount() + 1; o && steps > 0; --steps) {
        // The parent is compared before stepping up, so the walk starts above the object itself.
        // If 7 has parent 4 and 4 has parent 2, asking for 2 compares 4, moves to object 4,
        // compares 2 and answers 1.
        if (o->parentIndex == ancestor) {
            RValue_SetReal(&result, 1.0);
            return;
        }
        // A parent index with no object behind it gives null, which ends the loop with 0.
        o = Object_Find(o->parentIndex);
    }
}

void F_object_set_sprite(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The index is stored as given, with no check here that such a sprite exists.
    if (CObject* o = StrictObject(args)) o->spriteIndex = KZGI32(args, 1);
}

void F_object_set_mask(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CObject* o = StrictObject(args)) o->maskIndex = KZGI32(args, 1);
}

void F_object_set_solid(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    FlagSet(args, kObjectSolid);
}

void F_object_set_visible(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    FlagSet(args, kObjectVisible);
}

void F_object_set_persistent(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    FlagSet(args, kObjectPersistent);
}
