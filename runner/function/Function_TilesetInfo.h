// Tile-set resource built-ins: a tile set's name and its description as a plain struct. Registered
// by the layer module's table (runner/layer/Layer_Table.cpp), which holds the tile-set rows.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_tileset_get_name);
KZ_BUILTIN(F_tileset_get_info);
