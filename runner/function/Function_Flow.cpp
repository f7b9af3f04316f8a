// The room order, pausing the calling thread and the scheduler resolution.
//
// This system has no system timer period to set: scheduler_resolution_set keeps the bookkeeping
// (the period in force, the console lines and the sleep margin rule) over 1-1000 ms and makes no
// system call.
#include <algorithm>
#include <cstdint>

#include "runner/function/Function_Game.h"
#include "runner/platform/Timing.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

constexpr int32_t kTimerMinPeriod = 1;
constexpr int32_t kTimerMaxPeriod = 1000;

int32_t s_resolution = -1;
int32_t s_marginBefore = 0;

void SetRoomRef(RValue& r, int32_t room)
{
    r.flags = 0;
    r.kind = VALUE_REF;
    r.v64 = int64_t((uint64_t(kRefTagRoom) << 32) | uint64_t(uint32_t(room)));
}

int32_t RoomArg(const RValue* a) { return KZGRef(a, 0, kRefTagRoom, Room_GetCount()); }

} // namespace

int32_t Scheduler_GetResolution() { return s_resolution; }

void Scheduler_SetResolution(int32_t ms)
{
    if (s_resolution >= 0) {
        KZ_INFO_PRINTF("Unsetting previous scheduler resolution of %d\n", s_resolution);
        Timing_SetSleepMargin(s_marginBefore);
        s_resolution = -1;
    }
    if (ms <= 0) return;
    ms = std::clamp(ms, kTimerMinPeriod, kTimerMaxPeriod);
    KZ_INFO_PRINTF("Setting scheduler resolution to %d\n", ms);
    s_resolution = ms;
    s_marginBefore = Timing_GetSleepMargin();
    Timing_SetSleepMargin(std::min(s_marginBefore, ms));
}

void F_RoomNext(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    const int32_t room = RoomArg(a);
    SetRoomRef(r, Room_Exists(room) && room != Room_GetLast() ? Room_GetNext(room) : -1);
}

void F_RoomPrevious(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    const int32_t room = RoomArg(a);
    SetRoomRef(r, Room_Exists(room) && room != Room_GetFirst() ? Room_GetPrevious(room) : -1);
}

void F_Sleep(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    Timing_Sleep(int64_t(KZGI32(a, 0)) * 1000, false);
}

void F_SchedulerResolutionSet(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    Scheduler_SetResolution(KZGI32(a, 0));
}

void F_SchedulerResolutionGet(RValue& r, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&r, s_resolution);
}
