/*
 * Lets scripts find, create, destroy and evaluate animation curves and take channels out of them.
 * The built-ins that take arguments first put a default number in the result and check the
 * argument count, then turn the first argument into a curve or channel. Curves may come as a
 * struct or as a reference looked up through AnimCurveManager. A failed check raises a script
 * error and returns, so the default stands; on success an object or number replaces it.
 */
#include "runner/function/Function_AnimCurve.h"

#include <cstring>

#include "runner/gc/ScriptObject.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

constexpr int64_t kRefTagAnimCurve = 0x100000A;

// The kind is tested before `obj` is read, and a null object answers false. Callers rely on this
// before they static_cast the object.
bool IsObjectOfKind(const RValue& v, int32_t kind)
{
    return v.Kind() == VALUE_OBJECT && v.obj && v.obj->objectKind == kind;
}

// A curve argument: a struct must be a curve object; anything else is a curve reference or index
// (an index outside the table is reported by the reference read).
CAnimCurve* AnimCurve_FromValue(const RValue* args, int k)
{
    // A struct of another kind gives null with no error here, so each caller must test for null
    // and report it under its own name.
    if (args[k].Kind() == VALUE_OBJECT)
        return IsObjectOfKind(args[k], OBJECT_KIND_ANIMCURVE) ? static_cast<CAnimCurve*>(args[k].obj) : nullptr;
    return AnimCurveManager::GetCurveFromID(KZGRef(args, k, kRefTagAnimCurve, AnimCurveManager::Capacity()));
}

void SetObject(RValue& result, KZObjectBase* object)
{
    // Whatever the result held is released before the object is written over it.
    RValue_Free(&result);
    RValue_InitObject(&result, object);
}

// The index of the first channel named `name` (case-sensitive), -1 when none.
int32_t ChannelIndexByName(const CAnimCurve* curve, const char* name)
{
    // Empty slots and unnamed channels are skipped but still count as positions. With channels
    // "x", null, "y", the name "y" gives 2 and "z" gives -1.
    for (int32_t i = 0; i < curve->channelCount; ++i) {
        const CAnimCurveChannel* c = curve->channels[i];
        if (c && c->name && std::strcmp(c->name, name) == 0) return i;
    }
    return -1;
}

} // namespace

void F_animcurve_get(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("animcurve_get() - requires a curve ID");
        return;
    }
    CAnimCurve* curve = AnimCurve_FromValue(args, 0);
    if (!curve) {
        VM_Error("animcurve_get() - specified curve not valid");
        return;
    }
    SetObject(result, curve);
}

void F_animcurve_get_channel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 2) {
        VM_Error("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    CAnimCurve* curve = nullptr;
    if (args[0].Kind() == VALUE_OBJECT) {
        if (!IsObjectOfKind(args[0], OBJECT_KIND_ANIMCURVE)) {
            VM_Error("animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
            return;
        }
        curve = static_cast<CAnimCurve*>(args[0].obj);
    } else {
        // A reference that finds no curve ends quietly in this built-in, leaving -1 as the result.
        curve = AnimCurveManager::GetCurveFromID(KZGRef(args, 0, kRefTagAnimCurve, 0, nullptr, true));
        if (!curve) return;
    }
    if (args[1].Kind() == VALUE_STRING) {
        const int32_t i = ChannelIndexByName(curve, KZGS(args, 1));
        // An unknown name leaves -1 and raises nothing, unlike an index out of range below, so a
        // script has to test the result.
        if (i >= 0) SetObject(result, curve->channels[i]);
        return;
    }
    const int32_t i = KZGI32(args, 1);
    if (i < 0 || i >= curve->channelCount) {
        VM_Error("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    // An index within the count can still name an empty slot, which must not reach SetObject.
    if (!curve->channels[i]) {
        VM_Error("animcurve_get_channel() - specified channel is invalid");
        return;
    }
    SetObject(result, curve->channels[i]);
}

void F_animcurve_get_channel_index(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 2) {
        VM_Error("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    CAnimCurve* curve = AnimCurve_FromValue(args, 0);
    if (!curve) {
        VM_Error("animcurve_get_channel_index() - specified curve not valid");
        return;
    }
    if (args[1].Kind() != VALUE_STRING) {
        VM_Error("animcurve_get_channel_index() - channel name must be a string");
        return;
    }
    RValue_SetReal(&result, double(ChannelIndexByName(curve, KZGS(args, 1))));
}

void F_animcurve_channel_evaluate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The default here is 0, not -1, so a failed call reads as a curve value of 0.
    RValue_SetReal(&result, 0.0);
    if (argc != 2) {
        VM_Error("animcurve_channel_evaluate() - wrong number of arguments");
        return;
    }
    // Only a channel struct is accepted; there is no lookup by ID or name.
    if (!IsObjectOfKind(args[0], OBJECT_KIND_ANIMCURVE_CHANNEL)) {
        VM_Error("animcurve_channel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    auto* channel = static_cast<CAnimCurveChannel*>(args[0].obj);
    RValue_SetReal(&result, double(channel->Evaluate(KZGF(args, 1))));
}

void F_animcurve_create(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, -1.0);
    CAnimCurve* curve = AnimCurveManager::AddNewCurve();
    if (!curve) {
        VM_Error("animcurve_create() - could not create new curve");
        return;
    }
    // The script gets the curve struct itself, not an ID.
    SetObject(result, curve);
}

void F_animcurve_destroy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("animcurve_destroy() - requires a curve ID or object");
        return;
    }
    // A curve struct is the curve even after it left the table: destroying it again does nothing.
    CAnimCurve* curve = AnimCurve_FromValue(args, 0);
    if (!curve) {
        VM_Error("animcurve_destroy() - specified curve not valid");
        return;
    }
    // Must come before DestroyCurve, so that curves loaded with the game data are refused.
    if (curve->fromData) {
        VM_Error("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    // The result stays -1 after a successful destroy too, so it says nothing about the outcome.
    AnimCurveManager::DestroyCurve(curve);
}

void F_animcurve_exists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, -1.0);
    if (argc != 1) {
        VM_Error("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    bool exists;
    // A destroyed curve's struct can still be held by a script, so its kind alone is not enough
    // and the table is asked as well. The kind test runs first and guards the cast.
    if (args[0].Kind() == VALUE_OBJECT)
        exists = IsObjectOfKind(args[0], OBJECT_KIND_ANIMCURVE) &&
                 AnimCurveManager::ContainsCurve(static_cast<CAnimCurve*>(args[0].obj));
    else exists = AnimCurveManager::CurveExists(KZGRef(args, 0, kRefTagAnimCurve, 0, nullptr, true));
    RValue_SetReal(&result, exists ? 1.0 : 0.0);
}

void F_animcurve_channel_new(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Arguments are ignored, and the new channel belongs to no curve yet.
    SetObject(result, new CAnimCurveChannel());
}

void F_animcurve_point_new(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetObject(result, new CCurvePoint());
}
