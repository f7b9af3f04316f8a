// Script properties of curves ("name", "channels"), channels ("name", "type", "iterations",
// "points") and points ("posx", "value"). Getters receive the element index in args[0] (the whole
// property is INT32_MIN); setters the new value in args[0] and the index in args[1]. Every check
// runs before anything changes, so a refused write leaves the object as it was.
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceMaps.h"
#include <vector>

namespace {
// Reads the index straight from the v64 payload without looking at the kind, and takes missing
// arguments as a request for the whole property.
int64_t AnimCurvePropertiesIndexArg(const RValue* args, int32_t i) { return args ? args[i].v64 : kArrayWholeValue; }

// Scalar properties take no element index.
bool AnimCurvePropertiesWholeOnly(int64_t index)
{
    if (index == kArrayWholeValue) return true;
    VM_Error("trying to index a property which is not an array");
    return false;
}

// An unchecked cast: each accessor has to be bound to an object of the type it names, because
// neither the kind nor a null self is tested.
template <class T> T* Self(CInstance* self) { return reinterpret_cast<T*>(self); }

// A list property read: the whole list as a new array, or one element.
template <class T> void ReadList(RValue& result, T* const* items, int32_t count, int64_t index)
{
    if (index == kArrayWholeValue) {
        RValue_Free(&result);
        // The cast reads the T* array as an array of base pointers, which holds only while
        // KZObjectBase sits at the very start of T.
        Sequence_MakeObjectArray(&result, reinterpret_cast<KZObjectBase* const*>(items), count);
        return;
    }
    // With count 3 the valid indexes are 0 to 2; -1 and 3 are reported, and result keeps its old
    // content because it is freed only after this test.
    if (index < 0 || index >= count) {
        VM_Error("Trying to access entry %d in an array with %d elements", int32_t(index), count);
        return;
    }
    RValue_Free(&result);
    RValue_InitObject(&result, items[index]);
}

// A list property write: the objects of the array when every one is of the kind; false (after the
// report, or silently for a value that is not an array) otherwise.
template <class T>
bool CheckList(const RValue* args, const char* property, int32_t kind, const char* what, std::vector<T*>& out)
{
    // Both setters return on null args before calling this. Here null would pass as a whole-value
    // index and args[0] would then be dereferenced.
    if (AnimCurvePropertiesIndexArg(args, 1) != kArrayWholeValue) {
        VM_Error("Can't currently set an individual element of the %s property", property);
        return false;
    }
    const RValue& value = args[0];
    if (value.Kind() != VALUE_ARRAY || !value.arr) return false;
    const ScriptArray* a = value.arr;
    // An array of length 0 passes even without items and leaves out empty, so the setter goes on
    // with a count of 0.
    if (a->length > 0 && !a->items) {
        VM_Error("Invalid array passed to %s property", property);
        return false;
    }
    for (int32_t i = 0; i < a->length; ++i) {
        const RValue& e = a->items[i];
        // The kind is tested before obj is read, since the payload means an object only for
        // VALUE_OBJECT. The objectKind test then makes the static_cast below valid.
        KZObjectBase* o = e.Kind() == VALUE_OBJECT ? e.obj : nullptr;
        if (!o || o->objectKind != kind) {
            VM_Error("Entry %d in array passed to %s property is not %s", i, property, what);
            return false;
        }
        // When a later entry is refused, out already holds the earlier ones: a bad entry 2 leaves
        // two pointers in it. The callers drop the vector on false, so the object does not see a
        // partial list.
        out.push_back(static_cast<T*>(o));
    }
    return true;
}

void AnimCurvePropertiesSetText(RValue& result, const char* text)
{
    RValue_SetString(&result, text ? text : "");
}
} // namespace

// ---- curve ---------------------------------------------------------------------------------------

void AnimCurve_GetName(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 0))) return;
    AnimCurvePropertiesSetText(result, Self<CAnimCurve>(self)->name);
}

void AnimCurve_SetName(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    // Without arguments there is no value to write, so null args end a setter, while a getter
    // takes them as a whole-property read.
    if (!args || !AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 1))) return;
    auto* curve = Self<CAnimCurve>(self);
    curve->SetName(KZGS(args, 0));
    curve->IsChangedSince(curve->changeStamp);
    curve->MarkChanged();
}

void AnimCurve_GetChannels(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    auto* curve = Self<CAnimCurve>(self);
    // AnimCurvePropertiesWholeOnly is not used for lists because ReadList handles both forms: on a
    // curve with two channels index 1 gives the second channel, and the whole-value index gives
    // both.
    ReadList(result, curve->channels, curve->channelCount, AnimCurvePropertiesIndexArg(args, 0));
}

void AnimCurve_SetChannels(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    std::vector<CAnimCurveChannel*> list;
    if (!CheckList(args, "channels", OBJECT_KIND_ANIMCURVE_CHANNEL, "an animation curve channel", list)) return;
    auto* curve = Self<CAnimCurve>(self);
    curve->SetChannels(list.data(), int32_t(list.size()));
    curve->MarkChanged();
}

// ---- channel -------------------------------------------------------------------------------------

void AnimCurveChannel_GetName(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 0))) return;
    AnimCurvePropertiesSetText(result, Self<CAnimCurveChannel>(self)->name);
}

void AnimCurveChannel_SetName(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 1))) return;
    auto* channel = Self<CAnimCurveChannel>(self);
    channel->SetName(KZGS(args, 0));
    // A rename leaves sampleCount alone, unlike the type and iterations setters; samples are baked
    // here only when NeedsBake asks for it, ahead of the change mark.
    if (channel->NeedsBake()) channel->Bake();
    channel->MarkChanged();
}

void AnimCurveChannel_GetType(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 0))) return;
    RValue_SetReal(&result, double(Self<CAnimCurveChannel>(self)->type));
}

void AnimCurveChannel_SetType(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 1))) return;
    auto* channel = Self<CAnimCurveChannel>(self);
    channel->type = RValue_ToInt32(&args[0]);
    // The samples were baked for the old type. A count of 0 drops them, so they cannot be read as
    // the curve of the new type.
    channel->sampleCount = 0;
    channel->MarkChanged();
}

void AnimCurveChannel_GetIterations(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 0))) return;
    RValue_SetReal(&result, double(Self<CAnimCurveChannel>(self)->iterations));
}

void AnimCurveChannel_SetIterations(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 1))) return;
    auto* channel = Self<CAnimCurveChannel>(self);
    channel->iterations = RValue_ToInt32(&args[0]);
    // As with the type, samples baked with the old iteration count must not outlive it.
    channel->sampleCount = 0;
    channel->MarkChanged();
}

void AnimCurveChannel_GetPoints(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    auto* channel = Self<CAnimCurveChannel>(self);
    ReadList(result, channel->points, channel->pointCount, AnimCurvePropertiesIndexArg(args, 0));
}

void AnimCurveChannel_SetPoints(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args) return;
    std::vector<CCurvePoint*> list;
    if (!CheckList(args, "points", OBJECT_KIND_ANIMCURVE_POINT, "a point", list)) return;
    auto* channel = Self<CAnimCurveChannel>(self);
    channel->SetPoints(list.data(), int32_t(list.size())); // empties the samples
    channel->MarkChanged();
}

// ---- point ---------------------------------------------------------------------------------------

void CurvePoint_GetPosX(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 0))) return;
    RValue_SetReal(&result, double(Self<CCurvePoint>(self)->posx));
}

void CurvePoint_SetPosX(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 1))) return;
    auto* point = Self<CCurvePoint>(self);
    // Scripts hold doubles but the point a float, so a value can change on the way: 0.1 written
    // here is read back as about 0.1000000015.
    point->posx = float(RValue_ToReal(&args[0]));
    // Only the point is marked; the setter has no link to the channel that holds it, so it neither
    // re-sorts that channel's points nor empties its samples.
    point->MarkChanged();
}

void CurvePoint_GetValue(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 0))) return;
    RValue_SetReal(&result, double(Self<CCurvePoint>(self)->value));
}

void CurvePoint_SetValue(RValue&, CInstance* self, CInstance*, int32_t, RValue* args)
{
    if (!args || !AnimCurvePropertiesWholeOnly(AnimCurvePropertiesIndexArg(args, 1))) return;
    auto* point = Self<CCurvePoint>(self);
    // Narrowed to float like posx, so 16777217 is read back as 16777216.
    point->value = float(RValue_ToReal(&args[0]));
    point->MarkChanged();
}
