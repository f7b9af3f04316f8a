// Asset tags: short texts attached to assets so that scripts can find assets by tag.
//
// The tag manager keeps one canonical copy of every tag text (the tag set) and, per asset, the
// list of its tags (the asset-tags map). Tags are compared by canonical pointer everywhere, so any
// text coming from outside is interned first (Tags_Intern). Tags loaded from the data file point
// into the data image; tags made at run time are memory-manager copies that live for the run.
//
// An asset is keyed by (asset type << 24) | (asset index & 0xFFFFFF). Asset types: 0 object,
// 1 sprite, 2 sound, 3 room, 4 path, 5 script, 6 font, 7 timeline, 8 shader, 9 sequence,
// 10 animation curve, 11 particle system, 13 tile set.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/datafile/DataImage.h"

// The tags of one asset: insertion order, except that a removal moves the last tag into the gap.
struct TagList {
    int32_t count = 0;
    int32_t capacity = 0;
    const char** tags = nullptr;  // canonical pointers
};

constexpr int32_t Tags_AssetKey(int32_t index, int32_t type) { return (int32_t)(((uint32_t)type << 24) | ((uint32_t)index & 0xFFFFFFu)); }

// TAGS chunk loader: makes both maps anew (capacity 8) and fills them. False for a version other
// than 1 ("unknown TAGS_VERSION:%d expected:%d\n") and for a chunk whose counts or offsets do not
// fit the chunk or the data file (a message names the chunk and the offset); nothing is kept then.
bool Tags_Load(const CChunk& chunk);

// Turns each of `count` texts into its canonical pointer, writing them back into `texts` in order
// and without gaps; returns how many there are. A text the set does not hold is added (copied)
// when `create` is set and it is not empty, else dropped.
int32_t Tags_Intern(const char** texts, int32_t count, bool create);

// The operations behind the asset tag built-ins. `texts` are interned in place.
bool Tags_AddToAsset(int32_t index, int32_t type, const char** texts, int32_t count);
bool Tags_RemoveFromAsset(int32_t index, int32_t type, const char** texts, int32_t count);
bool Tags_ClearAsset(int32_t index, int32_t type);
const TagList* Tags_GetForAsset(int32_t index, int32_t type);
bool Tags_AssetHas(int32_t index, int32_t type, const char** texts, int32_t count, bool all);
struct TagManager {
    // Names of the assets that hold any of the tags, in the map's slot order (assets without a
    // name are left out).
    static std::vector<const char*> GetAssetNames(const char** texts, int32_t count);
    // Indices of the assets of `type` (-1: any type) that hold any of the tags, in slot order.
    static std::vector<int32_t> GetAssetIds(const char** texts, int32_t type, int32_t count);
};
// The same walk for every type, giving whole asset keys (type << 24 | index).
std::vector<int32_t> Tags_GetAssetKeys(const char** texts, int32_t count);

// The asset lookup by type and index that names assets (the resource module installs it). Null:
// no asset has a name.
using TagsAssetNameLookup = const char* (*)(int32_t type, int32_t index);
void Tags_SetAssetNameLookup(TagsAssetNameLookup lookup);

// Forgets every tag and list and frees the run-time copies (game end and reload, tests).
void Tags_Free();

// Capacity of the tag set and of the asset-tags map (for tests of the growth rule).
int32_t Tags_SetCapacity();
int32_t Tags_AssetMapCapacity();
