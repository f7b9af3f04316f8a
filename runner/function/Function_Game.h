// The game module's built-ins that are not thin layers over one runner command: containment tests,
// motion set and add, random and sliding moves, instance copies, paths and motion planning, the
// room order and the scheduler. The game module's table (BuiltinTables.h) registers them.
#pragma once
#include "runner/function/FunctionTable.h"

// Point and rectangle containment
KZ_BUILTIN(F_PointInRectangle);
KZ_BUILTIN(F_PointInCircle);
KZ_BUILTIN(F_PointInTriangle);
KZ_BUILTIN(F_RectangleInRectangle);
KZ_BUILTIN(F_RectangleInCircle);
KZ_BUILTIN(F_RectangleInTriangle);

// Instances and motion
KZ_BUILTIN(F_InstanceCopy);
KZ_BUILTIN(F_InstanceIdGet);
KZ_BUILTIN(F_PlaceSnapped);
KZ_BUILTIN(F_MotionSet);
KZ_BUILTIN(F_MotionAdd);
KZ_BUILTIN(F_MoveRandom);
KZ_BUILTIN(F_MoveAndCollide);

// Paths and motion planning
KZ_BUILTIN(F_PathStart);
KZ_BUILTIN(F_PathEnd);
KZ_BUILTIN(F_MPLinearStep);
KZ_BUILTIN(F_MPLinearStepObject);
KZ_BUILTIN(F_MPLinearPath);
KZ_BUILTIN(F_MPLinearPathObject);
KZ_BUILTIN(F_MPPotentialSettings);
KZ_BUILTIN(F_MPPotentialStep);
KZ_BUILTIN(F_MPPotentialStepObject);
KZ_BUILTIN(F_MPPotentialPath);
KZ_BUILTIN(F_MPPotentialPathObject);
KZ_BUILTIN(F_MPGridCreate);
KZ_BUILTIN(F_MPGridDestroy);
KZ_BUILTIN(F_MPGridClearAll);
KZ_BUILTIN(F_MPGridClearCell);
KZ_BUILTIN(F_MPGridClearRectangle);
KZ_BUILTIN(F_MPGridAddCell);
KZ_BUILTIN(F_MPGridAddRectangle);
KZ_BUILTIN(F_MPGridAddInstances);
KZ_BUILTIN(F_MPGridGetCell);
KZ_BUILTIN(F_MPGridPath);
KZ_BUILTIN(F_MPGridDraw);
KZ_BUILTIN(F_MPGridToDSGrid);

// Rooms and the scheduler
KZ_BUILTIN(F_RoomNext);
KZ_BUILTIN(F_RoomPrevious);
KZ_BUILTIN(F_Sleep);
KZ_BUILTIN(F_SchedulerResolutionSet);
KZ_BUILTIN(F_SchedulerResolutionGet);

// Whether self, moved to (x, y), meets the target argument (taken apart as Collision_Targets.h
// says; tilemaps are tested precisely). `hit`, when given, receives the reference of the first
// instance met or the tilemap reference itself.
bool Instance_PlaceTarget(CInstance* self, float x, float y, const RValue* target, RValue* hit = nullptr);

// Point_InTriangle: the edge from the second to the third corner (both corners included) counts as
// outside, the rest of the boundary as inside.
bool Point_InTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3);
// The smallest and largest dot product of `count` points (x, y pairs) with the axis.
void Polygon_ProjectOntoAxis(const float* points, int count, float ax, float ay, float* min, float* max);
// The resolution scheduler_resolution_set put in force (-1 when none); releasing it at shutdown
// prints its line and gives the sleep margin back.
int32_t Scheduler_GetResolution();
void Scheduler_SetResolution(int32_t milliseconds);
