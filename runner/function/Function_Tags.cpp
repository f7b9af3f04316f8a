// The asset tag built-ins (see Function_Tags.h).
#include "runner/function/Function_Tags.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/function/Function_Asset.h"
#include "runner/gc/ScriptArray.h"
#include "runner/object/Object.h"
#include "runner/object/Timeline.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/tags/TagManager.h"

namespace {

// The upper 32 bits of a reference's v64 hold the tag and the lower 32 hold the index. The type is
// the tag minus this base, so tag 0x1000005 means type 5, and the inclusive range up to
// kRefTagLastAsset covers types 0 to 13.
constexpr int64_t kRefTagFirstAsset = 0x1000000;  // object; + type for the others up to tile set
constexpr int64_t kRefTagLastAsset = 0x100000D;

using R = RValue;

// Tag texts read from an argument (Tag_ParseNameArgs copies them) and the text pointers the tag
// manager takes.
struct TagNames {
    std::vector<std::string> storage;
    // These point into the strings of storage, so storage must not change once they are taken:
    // growing the vector can move the strings and leave the pointers dangling. A copy of the
    // struct would still point at the original's strings.
    std::vector<const char*> texts;
};

bool ParseTagNames(R* args, int32_t index, const char* name, TagNames* out) {
    if (!Tag_ParseNameArgs(args, index, name, &out->storage)) return false;
    // The pointers are taken in a second pass, after storage has reached its final size. The loop
    // appends, so out has to arrive empty, as the fresh local in each caller does.
    for (const std::string& s : out->storage) out->texts.push_back(s.c_str());
    return true;
}

// The asset an argument names: by name, by reference, or by index with the type argument.
struct AssetArg {
    int32_t index = -1;
    int32_t type = -1;
};

// Steps 2 to 5 of every asset built-in; false when an error was reported (the result stays).
bool ReadAssetArgs(const char* name, int32_t argc, R* a, int32_t minArgs, AssetArg* out) {
    // The asset type is the one optional argument and comes last: with minArgs 2 a call has 2 or 3
    // arguments and the type sits at a[2], with minArgs 1 it sits at a[1]. Checking the count
    // first keeps the later reads inside the given arguments.
    if (argc != minArgs && argc != minArgs + 1) {
        VM_Error("%s() - wrong number of arguments", name);
        return false;
    }
    const bool typeGiven = argc == minArgs + 1;
    const int32_t typeArg = typeGiven ? KZGI32(a, minArgs) : -1;
    const uint32_t kind = RValue_Kind(&a[0]);
    bool named = false;
    if (kind == VALUE_STRING) {
        out->index = Asset_FindIndexByName(RValue_StringOrEmpty(&a[0]), &out->type);
        named = true;
    } else if (kind == VALUE_REF && (a[0].v64 >> 32) >= kRefTagFirstAsset && (a[0].v64 >> 32) <= kRefTagLastAsset) {
        // A v64 of 0x0100000300000007 has tag 0x1000003, which gives index 7 and type 3.
        out->index = int32_t(uint32_t(a[0].v64));
        out->type = int32_t((a[0].v64 >> 32) - kRefTagFirstAsset);
        named = true;
    } else {
        // Everything else is read as a number, including a reference whose tag lies outside the
        // asset range. A number carries no type of its own, so the type argument becomes
        // compulsory here.
        if (!typeGiven) {
            VM_Error("%s() - asset type argument is required for numeric asset indexes", name);
            return false;
        }
        out->index = KZGI32(a, 0);
        out->type = typeArg;
    }
    // A type argument given along with a name or reference may only confirm the type already
    // found. A negative index skips the comparison and still returns true, so the callers hand
    // that index on to the tag manager.
    if (named && out->index >= 0 && typeGiven && typeArg != out->type) {
        const char* assetName = Asset_GetName(out->index, out->type);
        VM_Error("%s() - asset '%s' is a %s, but optional asset type argument specified a %s", name,
                 assetName ? assetName : "<undefined>", Asset_GetTypeName(out->type), Asset_GetTypeName(typeArg));
        return false;
    }
    return true;
}

}  // namespace

void F_asset_add_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    // The result is set before any check, so an early return after a reported error leaves 0.
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    TagNames tags;
    // ReadAssetArgs has to run first, because its count check guarantees that a[1] exists before
    // ParseTagNames reads it.
    if (!ReadAssetArgs("asset_add_tags", argc, a, 2, &asset) || !ParseTagNames(a, 1, "asset_add_tags", &tags)) return;
    RValue_SetReal(&r, Tags_AddToAsset(asset.index, asset.type, tags.texts.data(), int32_t(tags.texts.size())) ? 1.0 : 0.0);
}

void F_asset_remove_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    TagNames tags;
    if (!ReadAssetArgs("asset_remove_tags", argc, a, 2, &asset) || !ParseTagNames(a, 1, "asset_remove_tags", &tags))
        return;
    RValue_SetReal(&r, Tags_RemoveFromAsset(asset.index, asset.type, tags.texts.data(), int32_t(tags.texts.size())) ? 1.0 : 0.0);
}

// asset_has_tags and asset_has_any_tag share this; the tag-argument message names "asset_has_tag".
static void Asset_HasTags(R& r, int32_t argc, R* a, const char* name, bool all) {
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    TagNames tags;
    if (!ReadAssetArgs(name, argc, a, 2, &asset) || !ParseTagNames(a, 1, "asset_has_tag", &tags)) return;
    RValue_SetReal(&r, Tags_AssetHas(asset.index, asset.type, tags.texts.data(), int32_t(tags.texts.size()), all) ? 1.0 : 0.0);
}
void F_asset_has_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) { Asset_HasTags(r, argc, a, "asset_has_tags", true); }
void F_asset_has_any_tag(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    // The name passed here is the one ReadAssetArgs puts in its messages, so count and type errors
    // show the built-in that the script called.
    Asset_HasTags(r, argc, a, "asset_has_any_tag", false);
}

void F_asset_clear_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    // There is no tag argument in this form, so minArgs is 1 and the optional type moves to a[1].
    if (!ReadAssetArgs("asset_clear_tags", argc, a, 1, &asset)) return;
    RValue_SetReal(&r, Tags_ClearAsset(asset.index, asset.type) ? 1.0 : 0.0);
}

void F_asset_get_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    // Making the array first means that an error, or an asset for which the tag manager returns no
    // list, gives an array without entries and not a number.
    Array_MakeValue(&r, nullptr);
    AssetArg asset;
    if (!ReadAssetArgs("asset_get_tags", argc, a, 1, &asset)) return;
    const TagList* list = Tags_GetForAsset(asset.index, asset.type);
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) RValue_SetString(Array_ElementRef(&r, i), list->tags[i]);
}

// tag_get_asset_ids(tags, asset_type): references of the assets of that type carrying any tag.
// With type -1 (every type) each reference carries its asset's own type, so the result still
// names the assets (the plain rule would put -1 into every reference).
void F_tag_get_asset_ids(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    Array_MakeValue(&r, nullptr);
    if (argc != 2) {
        VM_Error("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    TagNames tags;
    if (!ParseTagNames(a, 0, "tag_get_asset_ids", &tags)) return;
    const int32_t type = KZGI32(a, 1);
    if (type == -1) {
        // Each key packs the asset type into its top 8 bits and the index into the low 24, so one
        // list can mix assets of different types.
        const std::vector<int32_t> keys = Tags_GetAssetKeys(tags.texts.data(), int32_t(tags.texts.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            R* e = Array_ElementRef(&r, int32_t(i));
            // Key 0x03000007 gives type 3 and index 7, stored below as v64 0x0100000300000007. The
            // unsigned cast before the shift keeps a key with its top bit set from turning into a
            // negative type.
            const int64_t assetType = int64_t(uint32_t(keys[i]) >> 24);
            e->flags = 0;
            e->kind = VALUE_REF;
            e->v64 = int64_t((uint64_t(kRefTagFirstAsset + assetType) << 32) | (uint32_t(keys[i]) & 0xFFFFFFu));
        }
        return;
    }
    // These ids are bare indexes, unlike the packed keys above, so the tag of every reference is
    // built from the type argument.
    const std::vector<int32_t> ids = TagManager::GetAssetIds(tags.texts.data(), type, int32_t(tags.texts.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        R* e = Array_ElementRef(&r, int32_t(i));
        e->flags = 0;
        e->kind = VALUE_REF;
        // The low 24 bits of the base are clear, so for asset types the OR equals an addition:
        // type 5 and id 12 give 0x010000050000000C. The uint32_t cast stops a negative id from
        // spreading its sign bits over the tag.
        e->v64 = int64_t((uint64_t(kRefTagFirstAsset | type) << 32) | uint32_t(ids[i]));
    }
}

void F_tag_get_assets(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    Array_MakeValue(&r, nullptr);
    if (argc != 1) {
        VM_Error("tag_get_assets() - wrong number of arguments");
        return;
    }
    TagNames tags;
    if (!ParseTagNames(a, 0, "tag_get_assets", &tags)) return;
    // No type goes in and only names come out, so unlike tag_get_asset_ids the result does not
    // tell which kind of asset an entry belongs to.
    const std::vector<const char*> names = TagManager::GetAssetNames(tags.texts.data(), int32_t(tags.texts.size()));
    for (size_t i = 0; i < names.size(); ++i) RValue_SetString(Array_ElementRef(&r, int32_t(i)), names[i]);
}
