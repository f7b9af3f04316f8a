// The asset tag built-ins (asset_add_tags, asset_remove_tags, asset_has_tags, asset_has_any_tag,
// asset_clear_tags, asset_get_tags, tag_get_asset_ids, tag_get_assets): script-facing argument
// handling over the tag manager (runner/tags/TagManager.h).
//
// Assets are named in arguments by name, by reference value, or by index with an asset type. The
// name lookup covers the asset tables this runner has (objects, paths, timelines, scripts, rooms),
// in the order the full lookup searches them; assets of other types are reached by index.
#pragma once
#include <cstdint>

// Registers the asset tag built-ins (and installs the tag manager's asset-name lookup).
void Function_Tags_Register();

// Asset type numbers of tags and asset arguments.
enum EAssetType : int32_t {
    ASSET_OBJECT = 0, ASSET_SPRITE, ASSET_SOUND, ASSET_ROOM, ASSET_PATH, ASSET_SCRIPT, ASSET_FONT, ASSET_TIMELINE,
    ASSET_SHADER, ASSET_SEQUENCE, ASSET_ANIMCURVE, ASSET_PARTICLESYSTEM, ASSET_TILESET = 13,
};
// "object", "sprite", ... "tile set"; "unknown" for anything else (12 included).
const char* TagAsset_GetTypeName(int32_t type);
// The index of the asset named `name` and its type, searching object, sprite, sound, tile set,
// path, font, timeline, script, built-in function, room, shader, sequence, animation curve and
// particle system in this order; -1 (type -1) when nothing has that name.
int32_t TagAsset_FindIndexByName(const char* name, int32_t* type);
// The asset's name, or null.
const char* TagAsset_GetName(int32_t type, int32_t index);
