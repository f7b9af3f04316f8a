// The list forms of the collision and position queries (collision_point_list, collision_rectangle_list,
// collision_circle_list, collision_ellipse_list, collision_line_list, instance_position_list,
// instance_place_list): every hit is appended to a script ds_list (not cleared first), nearest
// first when ordered; the result is the number of hits. Rows of the game module's table.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

class CDS_List;

// Appends the hits of a temporary hit list (instances as pointer values, tilemaps as their
// references) to a script list: instances as instance references, tilemap references as they are,
// other kinds skipped; ordered by the squared distance (single precision) from (px, py) to each
// instance's x and y when `ordered` (equal keys in no particular order).
void Collision_CopyResultsToList(const CDS_List* source, CDS_List* destination, float px, float py, bool ordered);

KZ_BUILTIN(F_CollisionPointList);
KZ_BUILTIN(F_CollisionRectangleList);
KZ_BUILTIN(F_CollisionCircleList);
KZ_BUILTIN(F_CollisionEllipseList);
KZ_BUILTIN(F_CollisionLineList);
KZ_BUILTIN(F_InstancePositionList);
KZ_BUILTIN(F_InstancePlaceList);
