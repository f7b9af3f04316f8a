// The room order, pausing the calling thread and the scheduler resolution.
//
// The scheduler resolution is the one system timer period of the runner (Timing.h): the period the
// start-up puts in force is the one scheduler_resolution_get reports and scheduler_resolution_set
// replaces.
#include <cstdint>

#include "runner/function/Function_Game.h"
#include "runner/platform/Timing.h"
#include "runner/room/RoomTable.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

void SetRoomRef(RValue& r, int32_t room)
{
    r.flags = 0;
    r.kind = VALUE_REF;
    r.v64 = int64_t((uint64_t(kRefTagRoom) << 32) | uint64_t(uint32_t(room)));
}

int32_t RoomArg(const RValue* a) { return KZGRef(a, 0, kRefTagRoom, Room_GetCount()); }

} // namespace

int32_t Scheduler_GetResolution() { return Timing_GetSchedulerResolution(); }

void Scheduler_SetResolution(int32_t ms) { Timing_SetSchedulerResolution(ms); }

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
    RValue_InitReal(&r, Timing_GetSchedulerResolution());
}
