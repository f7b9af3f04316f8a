/*
 * Connects the script functions for time sources and delayed calls to the time-source manager.
 * Each function checks or reads its arguments, passes a numeric id to the manager and converts the
 * answer: a new source becomes a typed reference, and a getter's -1 becomes undefined. A delayed
 * call is also handed out as a time-source reference, so cancelling it reads its argument in the
 * same way. No state is kept here; the registration at the end adds the functions to the built-in
 * table in a fixed order.
 */
#include "runner/function/Function_Time.h"

#include "runner/code/Code_Function.h"
#include "runner/function/TimeSource.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// A time-source argument: a reference of the time-source type gives its id, a number is the id;
// undefined, a struct or another reference type is a script error. The id itself is checked by the
// manager (its console line), not here.
int32_t SourceArg(RValue* args, int index) { return KZGRefCheck(args, index, kRefTagTimeSource, nullptr, true, false); }

void SetSourceRef(RValue& result, int32_t id)
{
    RValue_Free(&result);
    // The type tag goes in the upper 32 bits and the id in the lower. The id is made unsigned
    // first, because a sign-extended -1 would otherwise overwrite the tag with ones.
    result.v64 = int64_t((uint64_t(kRefTagTimeSource) << 32) | uint64_t(uint32_t(id)));
    result.flags = 0;
    result.kind = VALUE_REF;
}

// A getter's number as a real, or undefined for the manager's -1.
void SetRealOrUndefined(RValue& result, double value)
{
    // The comparison is exact, which works because -1 is a marker and not a computed result.
    // Integer answers are converted to double by the callers, and that keeps -1 exact.
    if (value == -1.0)
        RValue_SetUndefined(&result);
    else
        RValue_SetReal(&result, value);
}

// The shared reading of create and reconfigure: (source or parent, period, units, callback,
// [arguments], [repetitions], [expiry type]).
struct SourceConfig {
    // Holds the parent's id when a source is created and the source's own id when one is
    // reconfigured.
    int32_t id;
    double period;
    int32_t units;
    // This pointer and the next one point into the caller's argument block, so the struct must not
    // outlive the call that filled it.
    RValue* callback;
    RValue* arguments;
    int64_t repetitions;
    int32_t expiry;
};

bool ReadConfig(const char* name, int32_t argc, RValue* args, SourceConfig* c)
{
    // On a wrong count nothing is written to the config, so callers must return without using it.
    if (argc < 4 || argc > 7) {
        VM_Error("%s: 4-7 arguments are required", name);
        return false;
    }
    c->id = SourceArg(args, 0);
    c->period = KZGR(args, 1);
    c->units = KZGI32(args, 2);
    c->callback = &args[3];
    // The defaults depend only on the count: a call with 4 arguments has no argument list, runs
    // once and uses kTimeSourceAfter. To give an expiry type, a script must therefore also give
    // the two arguments before it.
    c->arguments = argc >= 5 ? &args[4] : nullptr;
    c->repetitions = argc >= 6 ? KZGI64(args, 5) : 1;
    c->expiry = argc >= 7 ? KZGI32(args, 6) : kTimeSourceAfter;
    return true;
}

// Functions whose leading arguments the design reads without a count check: a call that lacks them
// is reported instead of reading past the argument block.
bool NeedArgs(const char* name, int32_t argc, int32_t minimum, int32_t maximum)
{
    // Only the minimum is enforced. The maximum appears in the message alone, and extra arguments
    // are ignored.
    if (argc >= minimum) return true;
    VM_Error("%s: %d-%d arguments are required", name, minimum, maximum);
    return false;
}

} // namespace

void F_TimeSourceCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SourceConfig c;
    if (!ReadConfig("time_source_create", argc, args, &c)) return;
    SetSourceRef(result, TimeSource_Create(c.id, c.period, c.units, c.callback, c.arguments, c.repetitions, c.expiry));
}

void F_TimeSourceDestroy(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!NeedArgs("time_source_destroy", argc, 1, 2)) return;
    int32_t id = SourceArg(args, 0);
    // The second argument chooses between destroying the whole tree under the source and
    // destroying just the source; left out, it counts as false.
    if (argc >= 2 && KZGB(args, 1))
        TimeSource_DestroyTree(id);
    else
        TimeSource_Destroy(id);
}

// This and the next four read the first argument without a count check; they are registered with
// exactly one argument.
void F_TimeSourceStart(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { TimeSource_Start(SourceArg(args, 0)); }
void F_TimeSourceStop(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { TimeSource_Stop(SourceArg(args, 0)); }
void F_TimeSourcePause(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { TimeSource_Pause(SourceArg(args, 0)); }
void F_TimeSourceResume(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { TimeSource_Resume(SourceArg(args, 0)); }
void F_TimeSourceReset(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { TimeSource_Reset(SourceArg(args, 0)); }

// Takes the same argument list as create, but the first one names the source to change. Nothing is
// written to the result.
void F_TimeSourceReconfigure(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SourceConfig c;
    if (!ReadConfig("time_source_reconfigure", argc, args, &c)) return;
    TimeSource_Reconfigure(c.id, c.period, c.units, c.callback, c.arguments, c.repetitions, c.expiry);
}

void F_TimeSourceGetPeriod(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRealOrUndefined(result, TimeSource_GetPeriod(SourceArg(args, 0)));
}

void F_TimeSourceGetRepsCompleted(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The count is converted before the comparison with -1, so one helper serves both whole and
    // fractional answers.
    SetRealOrUndefined(result, double(TimeSource_GetRepsCompleted(SourceArg(args, 0))));
}

void F_TimeSourceGetRepsRemaining(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRealOrUndefined(result, double(TimeSource_GetRepsRemaining(SourceArg(args, 0))));
}

void F_TimeSourceGetUnits(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRealOrUndefined(result, double(TimeSource_GetUnits(SourceArg(args, 0))));
}

void F_TimeSourceGetTimeRemaining(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRealOrUndefined(result, TimeSource_GetTimeRemaining(SourceArg(args, 0)));
}

void F_TimeSourceGetState(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRealOrUndefined(result, double(TimeSource_GetState(SourceArg(args, 0))));
}

void F_TimeSourceGetParent(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRealOrUndefined(result, double(TimeSource_GetParent(SourceArg(args, 0))));
}

void F_TimeSourceGetChildren(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::vector<CTimeSource*>* children = TimeSource_GetChildren(SourceArg(args, 0));
    // No list at all leaves the result untouched, whereas a source with an empty list of children
    // gives an empty array.
    if (!children) return;
    // The ids are read first: building the array cannot change the tree, but keep the two apart.
    std::vector<int32_t> ids;
    ids.reserve(children->size());
    for (const CTimeSource* c : *children) ids.push_back(c->id);
    Array_MakeValue(&result, nullptr);
    for (size_t i = 0; i < ids.size(); ++i) {
        RValue v;
        // Children are returned as plain numbers and not as references; SourceArg accepts both, so
        // they can be passed straight back to the other functions.
        RValue_SetReal(&v, double(ids[i]));
        Array_SetElement(&result, &v, nullptr, int32_t(i));
    }
}

void F_TimeSourceExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Reads its argument directly because the last flag differs from the one SourceArg passes. A
    // call without arguments asks about id -1.
    int32_t id = argc >= 1 ? KZGRefCheck(args, 0, kRefTagTimeSource, nullptr, true, true) : -1;
    RValue_SetBool(&result, TimeSource_Exists(id));
}

void F_TimeSecondsToBpm(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(&result, Time_SecondsToBpm(KZGR(args, 0)));
}

void F_TimeBpmToSeconds(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(&result, Time_BpmToSeconds(KZGR(args, 0)));
}

void F_CallLater(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The callback is the third argument, so a shorter call has to be stopped before args[2] is
    // used.
    if (!NeedArgs("call_later", argc, 3, 4)) return;
    double period = KZGR(args, 0);
    int32_t units = KZGI32(args, 1);
    bool loop = argc >= 4 ? KZGB(args, 3) : false;
    // The returned reference is what call_cancel expects. The loop flag is false unless a fourth
    // argument says otherwise.
    SetSourceRef(result, TimeSource_CallLater(period, units, &args[2], loop));
}

void F_CallCancel(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { TimeSource_CancelCall(SourceArg(args, 0)); }

// The order is part of the behaviour: compiled code calls built-ins by index.
void Time_RegisterBuiltins()
{
    // A count of -1 marks the functions that check argc themselves: create, destroy, reconfigure
    // and call_later. A new row belongs at the end, as inserting one would shift the index of each
    // function after it.
    static const struct {
        const char* name;
        BuiltinRoutine routine;
        int32_t argc;
    } kTable[] = {
        {"time_source_create", F_TimeSourceCreate, -1},
        {"time_source_destroy", F_TimeSourceDestroy, -1},
        {"time_source_start", F_TimeSourceStart, 1},
        {"time_source_stop", F_TimeSourceStop, 1},
        {"time_source_pause", F_TimeSourcePause, 1},
        {"time_source_resume", F_TimeSourceResume, 1},
        {"time_source_reset", F_TimeSourceReset, 1},
        {"time_source_reconfigure", F_TimeSourceReconfigure, -1},
        {"time_source_get_period", F_TimeSourceGetPeriod, 1},
        {"time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1},
        {"time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1},
        {"time_source_get_units", F_TimeSourceGetUnits, 1},
        {"time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1},
        {"time_source_get_state", F_TimeSourceGetState, 1},
        {"time_source_get_parent", F_TimeSourceGetParent, 1},
        {"time_source_get_children", F_TimeSourceGetChildren, 1},
        {"time_source_exists", F_TimeSourceExists, 1},
        {"time_seconds_to_bpm", F_TimeSecondsToBpm, 1},
        {"time_bpm_to_seconds", F_TimeBpmToSeconds, 1},
        {"call_later", F_CallLater, -1},
        {"call_cancel", F_CallCancel, 1},
    };
    for (const auto& f : kTable) Code_Function_Add(f.name, f.routine, f.argc, false);
}
