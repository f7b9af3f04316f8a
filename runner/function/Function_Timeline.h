// The timeline built-ins: creating and deleting timelines and editing their moments at run time
// (the script face of runner/object/Timeline.h). A timeline is named in scripts by a reference of
// the timeline type (0x1000007) or by its plain index.
#pragma once
#include "runner/code/Builtin.h"

constexpr int64_t kRefTagTimeline = 0x1000007;

// The nine timeline built-ins, registered by the resource module's table (BuiltinTables.h).
void F_TimelineExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineAdd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineMomentClear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineMomentAddScript(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TimelineMaxMoment(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
