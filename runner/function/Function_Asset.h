// Asset lookup and asset arguments: the asset types and the reference values that name an asset,
// finding an asset by name across every asset kind, an asset's name, the name of an asset type, the
// tag-name argument lists, and the built-ins asset_get_index, asset_get_type and asset_get_ids.
//
// Each asset kind answers through four lookups. The kinds this runner has install theirs here;
// a module that adds a kind (sprites, sounds, fonts ...) installs its lookups with Asset_SetKind
// when it lands, and until then its assets are never found and have no names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runner/function/FunctionTable.h"

struct RValue;

// Asset type numbers (reference tag = 0x1000000 | type).
enum EAssetType : int32_t {
    ASSET_OBJECT = 0,
    ASSET_SPRITE,
    ASSET_SOUND,
    ASSET_ROOM,
    ASSET_PATH,
    ASSET_SCRIPT,
    ASSET_FONT,
    ASSET_TIMELINE,
    ASSET_SHADER,
    ASSET_SEQUENCE,
    ASSET_ANIMCURVE,
    ASSET_PARTICLESYSTEM,
    ASSET_TILEMAP,
    ASSET_TILESET,
};
constexpr int64_t kRefTagAssetFirst = 0x1000000; // object; + type up to tile set
constexpr int64_t kRefTagAssetLast = 0x100000D;

// The lookups of one asset kind. Any may be null (the kind has no such assets yet).
struct AssetKind {
    int32_t (*findByName)(const char* name);   // index of the asset with exactly that name, or -1
    bool (*exists)(int32_t index);             // index inside the table and its slot filled
    const char* (*getName)(int32_t index);     // asked only for existing assets
    void (*listIds)(std::vector<int32_t>& out); // every existing asset, ascending (objects: table order)
};
// Installs the lookups of an asset type (0..13, not the script type, which the registry answers).
void Asset_SetKind(int32_t type, const AssetKind& kind);
// Restores the lookups of the kinds this runner has built in (tests that installed their own).
void Asset_ResetKinds();

// The index of the first asset named `name`, searching object, sprite, sound, tile set, path, font,
// timeline, script (100000 + index), built-in function, room, shader, sequence, animation curve and
// particle system in this order; *type receives its type. -1 (type untouched) when none.
int32_t Asset_FindIndexByName(const char* name, int32_t* type);
// The index of the asset of one type named `name` (a script: 100000 + index, else a built-in's
// index), or -1.
int32_t Asset_FindIndexOfType(const char* name, int32_t type);
// out becomes the asset reference of the named asset (true), or the real -1 (false).
bool Asset_GetRefByName(const char* name, RValue* out);
// The asset's name, or null when it does not exist or the type has no names. Scripts are numbered
// 100000 + index; numbers 0 .. built-in count - 1 name built-in functions.
const char* Asset_GetName(int32_t index, int32_t type);
// "object", "sprite" ... "tile set"; "unknown" for 12 and anything else.
const char* Asset_GetTypeName(int32_t type);
// For an asset reference (kind ref, tag 0x1000000 .. 0x100000D): its payload, and *type gets the
// type. Anything else: -1, *type untouched.
int64_t AssetRef_GetType(const RValue* value, int32_t* type);

// Tag-name argument args[i]: one string, or the string elements of an array (other elements are
// skipped). The texts are copied. False, with a console line naming `function` and the 1-based
// argument number, when the value is neither.
bool Tag_ParseNameArgs(const RValue* args, int32_t i, const char* function, std::vector<std::string>* out);

// Installs Asset_GetName as the asset-name lookup of the tag manager and of value printing
// ("ref sprite spr_player"); Asset_RemoveLookups takes both away again.
void Asset_InstallLookups();
void Asset_RemoveLookups();

KZ_BUILTIN(F_asset_get_index);
KZ_BUILTIN(F_asset_get_type);
KZ_BUILTIN(F_asset_get_ids);
