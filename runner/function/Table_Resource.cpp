// The resource module's built-in table: asset tags, animation curves, effects, fonts, asset lookup, sprites,
// texture groups, objects, paths, rooms, scripts, sequences, timelines and tags (192 rows, from
// sprite_exists).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/function/FunctionTable.h"
#include "runner/function/Function_Font.h"
#include "runner/function/Function_SpriteAdd.h"
#include "runner/function/Function_Sprite.h"
#include "runner/function/Function_Asset.h"
#include "runner/function/Function_Tags.h"
#include "runner/function/Function_Timeline.h"
#include "runner/function/Function_Path.h"
#include "runner/function/Function_Object.h"
#include "runner/function/Function_Script.h"
#include "runner/function/Function_AnimCurve.h"
#include "runner/function/Function_Room.h"
#include "runner/function/Function_Fx.h"
#include "runner/function/Function_SequenceRes.h"
#include "runner/function/Function_TextureGroup.h"

namespace {

// Binds the names that scripts call to the C++ routines behind them and passes the whole set to
// the function registry in one call. Each row gives a name, a routine and an argument count, with
// -1 where the number of arguments varies, as in script_execute. The rows are constant data in an
// unnamed namespace, so other source files reach them only through Resource_RegisterBuiltins.
// Because order is fixed, a family may be split: counting from 0, sprite_exists stands alone at
// position 0, while sprite_get_name and the queries after it start at position 50, behind the tag,
// curve, effect, font and lookup rows.
constexpr BuiltinRow kResource[] = {
    // Sprite queries and settings
    {"sprite_exists", F_SpriteExists, 1},
    // Asset tags
    {"asset_add_tags", F_asset_add_tags, 2},
    {"asset_remove_tags", F_asset_remove_tags, 2},
    {"asset_has_tags", F_asset_has_tags, 2},
    {"asset_has_any_tag", F_asset_has_any_tag, 2},
    {"asset_clear_tags", F_asset_clear_tags, 1},
    {"asset_get_tags", F_asset_get_tags, 1},
    // Animation curves
    {"animcurve_get", F_animcurve_get, 1},
    {"animcurve_get_channel", F_animcurve_get_channel, 2},
    {"animcurve_get_channel_index", F_animcurve_get_channel_index, 2},
    {"animcurve_channel_evaluate", F_animcurve_channel_evaluate, 2},
    {"animcurve_create", F_animcurve_create, 0},
    {"animcurve_destroy", F_animcurve_destroy, 1},
    {"animcurve_exists", F_animcurve_exists, 1},
    {"animcurve_channel_new", F_animcurve_channel_new, 0},
    {"animcurve_point_new", F_animcurve_point_new, 0},
    // Filter and layer effects
    {"fx_create", F_fx_create, 1},
    {"fx_get_name", F_fx_get_name, 1},
    {"fx_get_parameter_names", F_fx_get_parameter_names, 1},
    {"fx_get_parameter", F_fx_get_parameter, 2},
    {"fx_get_parameters", F_fx_get_parameters, 1},
    {"fx_set_parameter", F_fx_set_parameter, -1},
    {"fx_set_parameters", F_fx_set_parameters, 2},
    {"fx_get_single_layer", F_fx_get_single_layer, 1},
    {"fx_set_single_layer", F_fx_set_single_layer, 2},
    {"layer_set_fx", F_layer_set_fx, 2},
    {"layer_get_fx", F_layer_get_fx, 1},
    {"layer_clear_fx", F_layer_clear_fx, 1},
    {"layer_enable_fx", F_layer_enable_fx, 2},
    {"layer_fx_is_enabled", F_layer_fx_is_enabled, 1},
    // Font resources
    {"font_add", F_FontAdd, 6},
    {"font_add_enable_aa", F_FontAddEnableAA, 1},
    {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0},
    {"font_add_sprite", F_FontAddSprite, 4},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
    {"font_replace_sprite", F_FontReplaceSprite, 5},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
    {"font_delete", F_FontDelete, 1},
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontName, 1},
    {"font_get_size", F_FontGetSize, 1},
    {"font_get_bold", F_FontGetBold, 1},
    {"font_get_italic", F_FontGetItalic, 1},
    {"font_get_first", F_FontGetFirst, 1},
    {"font_get_last", F_FontGetLast, 1},
    {"font_set_cache_size", F_FontSetCacheSize, 2},
    // Asset lookup
    {"asset_get_index", F_asset_get_index, 1},
    {"asset_get_type", F_asset_get_type, 1},
    {"asset_get_ids", F_asset_get_ids, 1},
    // Sprite queries and settings
    {"sprite_get_name", F_SpriteGetName, 1},
    {"sprite_get_number", F_SpriteGetNumber, 1},
    {"sprite_get_width", F_SpriteGetWidth, 1},
    {"sprite_get_height", F_SpriteGetHeight, 1},
    {"sprite_get_xoffset", F_SpriteGetXOffset, 1},
    {"sprite_get_yoffset", F_SpriteGetYOffset, 1},
    {"sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1},
    {"sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1},
    {"sprite_get_bbox_top", F_SpriteGetBBoxTop, 1},
    {"sprite_get_bbox_right", F_SpriteGetBBoxRight, 1},
    {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1},
    {"sprite_get_speed", F_SpriteGetSpeed, 1},
    {"sprite_get_speed_type", F_SpriteGetSpeedType, 1},
    {"sprite_get_tpe", F_SpriteGetTpe, 2},
    {"sprite_get_nineslice", F_SpriteGetNineSlice, 1},
    {"sprite_set_offset", F_SpriteSetOffset, 3},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
    {"sprite_set_bbox", F_SpriteSetBBox, 5},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
    {"sprite_collision_mask", F_SpriteCollisionMask, 9},
    {"sprite_set_speed", F_SpriteSetSpeed, 3},
    {"sprite_set_nineslice", F_SpriteSetNineSlice, 2},
    {"sprite_nineslice_create", F_SpriteNineSliceCreate, 0},
    {"sprite_set_cache_size", F_SpriteSetCacheSize, 2},
    {"sprite_set_cache_size_ext", F_SpriteSetCacheSizeExt, 3},
    // Sprite creation, copying and saving
    {"sprite_add", F_SpriteAdd, 6},
    {"sprite_add_ext", F_SpriteAddExt, 5},
    {"sprite_replace", F_SpriteReplace, 7},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
    {"sprite_duplicate", F_SpriteDuplicate, 1},
    {"sprite_assign", F_SpriteAssign, 2},
    {"sprite_merge", F_SpriteMerge, 2},
    {"sprite_delete", F_SpriteDelete, 1},
    {"sprite_save", F_SpriteSave, 3},
    {"sprite_save_strip", F_SpriteSaveStrip, 2},
    // Texture groups, prefetching and flushing
    {"sprite_prefetch", F_sprite_prefetch, 1},
    {"sprite_prefetch_multi", F_sprite_prefetch_multi, 1},
    {"sprite_flush", F_sprite_flush, 1},
    {"sprite_flush_multi", F_sprite_flush_multi, 1},
    {"texture_is_ready", F_texture_is_ready, 1},
    {"texture_prefetch", F_texture_prefetch, 1},
    {"texture_flush", F_texture_flush, 1},
    {"texturegroup_get_textures", F_texturegroup_get_textures, 1},
    {"texturegroup_get_sprites", F_texturegroup_get_sprites, 1},
    {"texturegroup_get_fonts", F_texturegroup_get_fonts, 1},
    {"texturegroup_get_tilesets", F_texturegroup_get_tilesets, 1},
    {"texturegroup_get_names", F_texturegroup_get_names, 0},
    {"texturegroup_load", F_texturegroup_load, -1},
    {"texturegroup_unload", F_texturegroup_unload, 1},
    {"texturegroup_get_status", F_texturegroup_get_status, 1},
    {"texturegroup_set_mode", F_texturegroup_set_mode, -1},
    {"texture_debug_messages", F_texture_debug_messages, 1},
    // Object resources
    {"object_exists", F_object_exists, 1},
    {"object_get_name", F_object_get_name, 1},
    {"object_get_sprite", F_object_get_sprite, 1},
    {"object_get_mask", F_object_get_mask, 1},
    {"object_get_parent", F_object_get_parent, 1},
    {"object_get_solid", F_object_get_solid, 1},
    {"object_get_visible", F_object_get_visible, 1},
    {"object_get_persistent", F_object_get_persistent, 1},
    {"object_get_physics", F_object_get_physics, 1},
    {"object_is_ancestor", F_object_is_ancestor, 2},
    {"object_set_sprite", F_object_set_sprite, 2},
    {"object_set_mask", F_object_set_mask, 2},
    {"object_set_solid", F_object_set_solid, 2},
    {"object_set_visible", F_object_set_visible, 2},
    {"object_set_persistent", F_object_set_persistent, 2},
    // Path resources
    {"path_exists", F_path_exists, 1},
    {"path_get_name", F_path_get_name, 1},
    {"path_get_length", F_path_get_length, 1},
    {"path_get_kind", F_path_get_kind, 1},
    {"path_get_closed", F_path_get_closed, 1},
    {"path_get_precision", F_path_get_precision, 1},
    {"path_get_number", F_path_get_number, 1},
    {"path_get_point_x", F_path_get_point_x, 2},
    {"path_get_point_y", F_path_get_point_y, 2},
    {"path_get_point_speed", F_path_get_point_speed, 2},
    {"path_get_x", F_path_get_x, 2},
    {"path_get_y", F_path_get_y, 2},
    {"path_get_speed", F_path_get_speed, 2},
    {"path_add", F_path_add, 0},
    {"path_duplicate", F_path_duplicate, 1},
    {"path_assign", F_path_assign, 2},
    {"path_append", F_path_append, 2},
    {"path_delete", F_path_delete, 1},
    {"path_set_kind", F_path_set_kind, 2},
    {"path_set_closed", F_path_set_closed, 2},
    {"path_set_precision", F_path_set_precision, 2},
    {"path_add_point", F_path_add_point, 4},
    {"path_insert_point", F_path_insert_point, 5},
    {"path_change_point", F_path_change_point, 5},
    {"path_delete_point", F_path_delete_point, 2},
    {"path_clear_points", F_path_clear_points, 1},
    {"path_reverse", F_path_reverse, 1},
    {"path_mirror", F_path_mirror, 1},
    {"path_flip", F_path_flip, 1},
    {"path_rotate", F_path_rotate, 2},
    {"path_rescale", F_path_rescale, 3},
    {"path_shift", F_path_shift, 3},
    // Room resources
    {"room_exists", F_room_exists, 1},
    {"room_get_name", F_room_get_name, 1},
    {"room_set_width", F_room_set_width, 2},
    {"room_set_height", F_room_set_height, 2},
    {"room_set_persistent", F_room_set_persistent, 2},
    {"room_set_view_enabled", F_room_set_view_enabled, 2},
    {"room_set_viewport", F_room_set_viewport, 7},
    {"room_get_viewport", F_room_get_viewport, 2},
    {"room_get_camera", F_room_get_camera, 2},
    {"room_set_camera", F_room_set_camera, 3},
    {"room_add", F_room_add, 0},
    {"room_duplicate", F_room_duplicate, 1},
    {"room_assign", F_room_assign, 2},
    {"room_instance_add", F_room_instance_add, 4},
    {"room_instance_clear", F_room_instance_clear, 1},
    {"room_set_background_color", F_room_set_background_colour, 3},
    {"room_set_background_colour", F_room_set_background_colour, 3},
    {"room_get_info", F_room_get_info, 1},
    // Script lookup and indirect execution
    {"script_exists", F_script_exists, 1},
    {"script_get_name", F_script_get_name, 1},
    {"script_execute", F_script_execute, -1},
    {"script_execute_ext", F_script_execute_ext, -1},
    // Sequences
    {"sequence_create", F_sequence_create, 0},
    {"sequence_destroy", F_sequence_destroy, 1},
    {"sequence_get", F_sequence_get, 1},
    {"sequence_exists", F_sequence_exists, 1},
    {"sequence_get_objects", F_sequence_get_objects, 1},
    {"sequence_instance_override_object", F_sequence_instance_override_object, 3},
    {"sequence_keyframe_new", F_sequence_keyframe_new, 1},
    {"sequence_keyframedata_new", F_sequence_keyframedata_new, 1},
    {"sequence_track_new", F_sequence_track_new, 1},
    // Timelines, tags and tile sets
    {"timeline_exists", F_TimelineExists, 1},
    {"timeline_get_name", F_TimelineGetName, 1},
    {"timeline_add", F_TimelineAdd, 0},
    {"timeline_delete", F_TimelineDelete, 1},
    {"timeline_clear", F_TimelineClear, 1},
    {"timeline_moment_clear", F_TimelineMomentClear, 2},
    {"timeline_moment_add_script", F_TimelineMomentAddScript, 3},
    {"timeline_size", F_TimelineSize, 1},
    {"timeline_max_moment", F_TimelineMaxMoment, 1},
    {"tag_get_asset_ids", F_tag_get_asset_ids, 2},
    {"tag_get_assets", F_tag_get_assets, 1},
};
// The array takes its length from its initialiser, so this division gives the real row count, and
// a row added or dropped by accident stops the build instead of shifting the index of every later
// row. By group, in order, the count is 1 + 6 + 9 + 14 + 17 + 3 + 25 + 11 + 17 + 15 + 32 + 18 + 4
// + 9 + 11 = 192. The check sees only the total: two swapped rows, or one row removed and another
// inserted elsewhere, still give 192 and compile, so order has to be checked by eye when the table
// is edited.
static_assert(sizeof(kResource) / sizeof(kResource[0]) == 192);

} // namespace

// The table travels as a template argument, not as a function argument, so its address and its
// type, length included, are known at compile time and no separate row count has to be passed or
// kept in step. This works because kResource is a namespace-scope constexpr array; a local,
// non-static array could not be named here. The position of a row matters beyond this call:
// TimeSource_DefaultCallMethod, for one, takes a numeric callback as an index into
// g_BuiltinFunctions and runs the routine it finds there, so a number must keep meaning the same
// built-in.
void Resource_RegisterBuiltins() { FunctionTable_Register<kResource>(); }
