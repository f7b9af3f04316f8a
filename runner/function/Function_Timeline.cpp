#include "runner/function/Function_Timeline.h"

#include "runner/code/Code_Function.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/object/Timeline.h"
#include "runner/script/Script.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// A timeline argument read strictly: an index outside the table is reported (an empty slot inside
// it is not: the callers treat it as missing). Returns the timeline or null.
CTimeLine* StrictTimeline(RValue* args, int32_t* index = nullptr)
{
    int32_t i = KZGRef(args, 0, kRefTagTimeline, TimeLine_GetCount());
    if (index) *index = i;
    return TimeLine_GetByIndex(i);
}

// Read leniently: no report for a wrong kind or an index outside the table.
int32_t LenientIndex(RValue* args) { return KZGRef(args, 0, kRefTagTimeline, 0, nullptr, true, true); }

// The function number a moment stores: a method gives the number of the script or built-in it
// runs (100000 + script index, or the built-in's index; -1 when it wraps neither); anything else
// is read as an integer.
int32_t ScriptNumber(RValue* args, int index)
{
    const RValue* v = &args[index];
    if (v->Kind() == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_METHOD) return Method_GetIndex(v);
    return KZGI32(args, index);
}

} // namespace

void F_TimelineExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(&result, TimeLine_Exists(LenientIndex(args)) ? 1.0 : 0.0);
}

void F_TimelineGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(&result, TimeLine_GetName(LenientIndex(args)));
}

void F_TimelineAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    int32_t index = TimeLine_Add();
    RValue_Free(&result);
    result.v64 = int64_t((uint64_t(kRefTagTimeline) << 32) | uint64_t(uint32_t(index)));
    result.flags = 0;
    result.kind = VALUE_REF;
}

void F_TimelineDelete(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t index = -1;
    StrictTimeline(args, &index);
    if (!TimeLine_Exists(index)) {
        VM_Error("Trying to delete non-existing timeline.");
        RValue_SetReal(&result, 0.0);
        return;
    }
    RValue_SetReal(&result, TimeLine_Delete(index) ? 1.0 : 0.0);
}

void F_TimelineClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CTimeLine* tl = StrictTimeline(args)) tl->Clear();
}

void F_TimelineMomentClear(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CTimeLine* tl = StrictTimeline(args);
    int32_t step = KZGI32(args, 1);
    if (tl) tl->ClearMoment(step);
}

// One moment holds one script: a step that is already a moment gets the new script in place.
void F_TimelineMomentAddScript(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CTimeLine* tl = StrictTimeline(args);
    int32_t step = KZGI32(args, 1);
    int32_t script = ScriptNumber(args, 2);
    if (!tl) return;
    if (tl->FindMoment(step) < 0)
        tl->AddMoment(step, script);
    else
        tl->SetMoment(step, script);
}

void F_TimelineSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CTimeLine* tl = StrictTimeline(args);
    RValue_SetReal(&result, tl ? double(tl->GetMomentCount()) : -1.0);
}

void F_TimelineMaxMoment(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CTimeLine* tl = StrictTimeline(args);
    if (!tl) {
        RValue_SetReal(&result, -1.0);
        return;
    }
    int32_t n = tl->GetMomentCount();
    RValue_SetReal(&result, n > 0 ? double(tl->GetMomentTime(n - 1)) : 0.0);
}
