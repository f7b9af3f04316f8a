// The time-source built-ins: the script face of runner/function/TimeSource.h (creating, controlling,
// inspecting and destroying time sources, `call_later` and `call_cancel`) and two tempo conversions.
// A time source is named in scripts by a reference value of type time source (0x8000005) or by its
// plain id number (0 global, 1 game).
#pragma once
#include "runner/code/Builtin.h"

// Registers the 21 built-ins, in their fixed order, from time_source_create to call_cancel.
void Time_RegisterBuiltins();

void F_TimeSourceCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceDestroy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceStart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceStop(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourcePause(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceResume(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceReset(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceReconfigure(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetPeriod(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetRepsCompleted(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetRepsRemaining(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetUnits(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetTimeRemaining(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetState(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetParent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceGetChildren(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSourceExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeSecondsToBpm(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimeBpmToSeconds(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CallLater(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CallCancel(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
