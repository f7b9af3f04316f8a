// The asset tag built-ins (asset_add_tags, asset_remove_tags, asset_has_tags, asset_has_any_tag,
// asset_clear_tags, asset_get_tags, tag_get_asset_ids, tag_get_assets): script-facing argument
// handling over the tag manager (runner/tags/TagManager.h). The resource module's table
// (BuiltinTables.h) registers them.
//
// Assets are named in arguments by name (Asset_FindIndexByName, over every asset kind), by
// reference value, or by index with an asset type.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_asset_add_tags);
KZ_BUILTIN(F_asset_remove_tags);
KZ_BUILTIN(F_asset_has_tags);
KZ_BUILTIN(F_asset_has_any_tag);
KZ_BUILTIN(F_asset_clear_tags);
KZ_BUILTIN(F_asset_get_tags);
KZ_BUILTIN(F_tag_get_asset_ids);
KZ_BUILTIN(F_tag_get_assets);
