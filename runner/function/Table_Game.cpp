// The game module's built-in table: instances, activation, collisions, motion, motion planning, rooms and
// the flow of the game (99 rows, from move_random).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/function/FunctionTable.h"
#include "runner/function/Function_CollisionList.h"
#include "runner/function/Function_Game.h"
#include "runner/function/Function_GameSave.h"
#include "runner/function/Function_Run.h"
#include "runner/motion/Command_Builtins.h"

namespace {

constexpr BuiltinRow kGame[] = {
    // Motion
    {"move_random", F_MoveRandom, 2},
    // Instances
    {"instance_create_depth", F_InstanceCreateDepth, 4},
    {"instance_create_layer", F_InstanceCreateLayer, 4},
    {"instance_copy", F_InstanceCopy, 1},
    {"instance_change", F_InstanceChange, 2},
    {"instance_destroy", F_InstanceDestroy, -1},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_find", F_InstanceFind, 2},
    {"instance_number", F_InstanceNumber, 1},
    {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3},
    {"instance_id_get", F_InstanceIdGet, 1},
    // Activation and deactivation
    {"instance_deactivate_all", F_DeactivateAll, 1},
    {"instance_deactivate_object", F_DeactivateObject, 1},
    {"instance_deactivate_region", F_DeactivateRegion, 6},
    {"instance_activate_all", F_ActivateAll, 0},
    {"instance_activate_object", F_ActivateObject, 1},
    {"instance_activate_region", F_ActivateRegion, 5},
    // Collision and position queries
    {"collision_point", F_CollisionPoint, 5},
    {"collision_rectangle", F_CollisionRectangle, 7},
    {"collision_circle", F_CollisionCircle, 6},
    {"collision_ellipse", F_CollisionEllipse, 7},
    {"collision_line", F_CollisionLine, 7},
    {"instance_position", F_InstancePosition, 3},
    {"instance_place", F_InstancePlace, 3},
    {"collision_point_list", F_CollisionPointList, 7},
    {"collision_rectangle_list", F_CollisionRectangleList, 9},
    {"collision_circle_list", F_CollisionCircleList, 8},
    {"collision_ellipse_list", F_CollisionEllipseList, 9},
    {"collision_line_list", F_CollisionLineList, 9},
    {"instance_position_list", F_InstancePositionList, 5},
    {"instance_place_list", F_InstancePlaceList, 5},
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
    {"place_snapped", F_PlaceSnapped, 2},
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
    {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
    // Motion
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_snap", F_MoveSnap, 2},
    {"move_wrap", F_MoveWrap, 3},
    {"move_contact_solid", F_MoveContactSolid, 2},
    {"move_contact_all", F_MoveContactAll, 2},
    {"move_outside_solid", F_MoveOutsideSolid, 2},
    {"move_outside_all", F_MoveOutsideAll, 2},
    {"move_bounce_solid", F_MoveBounceSolid, 1},
    {"move_bounce_all", F_MoveBounceAll, 1},
    {"move_and_collide", F_MoveAndCollide, 5},
    // Point and rectangle tests
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_circle", F_PointInCircle, 5},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_circle", F_RectangleInCircle, 7},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    // Paths and motion planning
    {"path_start", F_PathStart, 4},
    {"path_end", F_PathEnd, 0},
    {"mp_linear_step", F_MPLinearStep, 4},
    {"mp_linear_step_object", F_MPLinearStepObject, 4},
    {"mp_linear_path", F_MPLinearPath, 5},
    {"mp_linear_path_object", F_MPLinearPathObject, 5},
    {"mp_potential_settings", F_MPPotentialSettings, 4},
    {"mp_potential_step", F_MPPotentialStep, 4},
    {"mp_potential_step_object", F_MPPotentialStepObject, 4},
    {"mp_potential_path", F_MPPotentialPath, 6},
    {"mp_potential_path_object", F_MPPotentialPathObject, 6},
    {"mp_grid_create", F_MPGridCreate, 6},
    {"mp_grid_destroy", F_MPGridDestroy, 1},
    {"mp_grid_clear_all", F_MPGridClearAll, 1},
    {"mp_grid_clear_cell", F_MPGridClearCell, 3},
    {"mp_grid_clear_rectangle", F_MPGridClearRectangle, 5},
    {"mp_grid_add_cell", F_MPGridAddCell, 3},
    {"mp_grid_add_rectangle", F_MPGridAddRectangle, 5},
    {"mp_grid_add_instances", F_MPGridAddInstances, 3},
    {"mp_grid_get_cell", F_MPGridGetCell, 3},
    {"mp_grid_path", F_MPGridPath, 7},
    {"mp_grid_draw", F_MPGridDraw, 1},
    {"mp_grid_to_ds_grid", F_MPGridToDSGrid, 2},
    // Rooms and the game flow
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_restart", F_RoomRestart, 0},
    {"room_next", F_RoomNext, 1},
    {"room_previous", F_RoomPrevious, 1},
    {"game_end", F_GameEnd, -1},
    {"game_restart", F_GameRestart, 0},
    {"game_save", F_game_save, 1},
    {"game_load", F_game_load, 1},
    {"game_save_buffer", F_game_save_buffer, 1},
    {"game_load_buffer", F_game_load_buffer, 1},
    {"game_change", F_GameChange, 2},
    {"sleep", F_Sleep, 1},
    {"scheduler_resolution_set", F_SchedulerResolutionSet, 1},
    {"scheduler_resolution_get", F_SchedulerResolutionGet, 0},
};
static_assert(sizeof(kGame) / sizeof(kGame[0]) == 99);

} // namespace

void Game_RegisterBuiltins() { FunctionTable_Register<kGame>(); }
