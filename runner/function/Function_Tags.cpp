// The asset tag built-ins (see Function_Tags.h).
#include "runner/function/Function_Tags.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/object/Object.h"
#include "runner/object/Timeline.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/tags/TagManager.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

constexpr int64_t kRefTagFirstAsset = 0x1000000;  // object; + type for the others up to tile set
constexpr int64_t kRefTagLastAsset = 0x100000D;

using R = RValue;

// Tag texts read from an argument: one string, or the string elements of an array. The texts are
// copied, so the list outlives the argument values.
struct TagNames {
    std::vector<std::string> storage;
    std::vector<const char*> texts;
    void Finish() {
        texts.clear();
        for (const std::string& s : storage) texts.push_back(s.c_str());
    }
};

// False (with the console line) when the value is neither a string nor an array of strings.
bool ParseTagNames(R* value, const char* name, int32_t parameter, TagNames* out) {
    if (const char* s = RValue_StringOrNull(value)) {
        out->storage.push_back(s);
        out->Finish();
        return true;
    }
    if (RValue_Kind(value) == VALUE_STRING) {  // a string value without a record: the empty text
        out->storage.push_back("");
        out->Finish();
        return true;
    }
    if (RValue_Kind(value) != VALUE_ARRAY) {
        KZ_ERROR_PRINTF("%s: parameter %d should be string or array of strings\n", name, parameter);
        return false;
    }
    if (!value->arr) {
        KZ_ERROR_PRINTF("%s: array parameter %d invalid\n", name, parameter);
        return false;
    }
    const int32_t n = Array_GetLength(value->arr);
    for (int32_t i = 0; i < n; ++i)
        if (const char* s = RValue_StringOrNull(Array_GetItemAddress(value->arr, i))) out->storage.push_back(s);
    out->Finish();
    return true;
}

// The asset an argument names: by name, by reference, or by index with the type argument.
struct AssetArg {
    int32_t index = -1;
    int32_t type = -1;
};

// Steps 2 to 5 of every asset built-in; false when an error was reported (the result stays).
bool ReadAssetArgs(const char* name, int32_t argc, R* a, int32_t minArgs, AssetArg* out) {
    if (argc != minArgs && argc != minArgs + 1) {
        VM_Error("%s() - wrong number of arguments", name);
        return false;
    }
    const bool typeGiven = argc == minArgs + 1;
    const int32_t typeArg = typeGiven ? KZGI32(a, minArgs) : -1;
    const uint32_t kind = RValue_Kind(&a[0]);
    bool named = false;
    if (kind == VALUE_STRING) {
        out->index = TagAsset_FindIndexByName(RValue_StringOrEmpty(&a[0]), &out->type);
        named = true;
    } else if (kind == VALUE_REF && (a[0].v64 >> 32) >= kRefTagFirstAsset && (a[0].v64 >> 32) <= kRefTagLastAsset) {
        out->index = int32_t(uint32_t(a[0].v64));
        out->type = int32_t((a[0].v64 >> 32) - kRefTagFirstAsset);
        named = true;
    } else {
        if (!typeGiven) {
            VM_Error("%s() - asset type argument is required for numeric asset indexes", name);
            return false;
        }
        out->index = KZGI32(a, 0);
        out->type = typeArg;
    }
    if (named && out->index >= 0 && typeGiven && typeArg != out->type) {
        const char* assetName = TagAsset_GetName(out->type, out->index);
        VM_Error("%s() - asset '%s' is a %s, but optional asset type argument specified a %s", name,
                 assetName ? assetName : "<undefined>", TagAsset_GetTypeName(out->type), TagAsset_GetTypeName(typeArg));
        return false;
    }
    return true;
}

void F_asset_add_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    TagNames tags;
    if (!ReadAssetArgs("asset_add_tags", argc, a, 2, &asset) || !ParseTagNames(&a[1], "asset_add_tags", 2, &tags)) return;
    RValue_SetReal(&r, Tags_AddToAsset(asset.index, asset.type, tags.texts.data(), int32_t(tags.texts.size())) ? 1.0 : 0.0);
}

void F_asset_remove_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    TagNames tags;
    if (!ReadAssetArgs("asset_remove_tags", argc, a, 2, &asset) || !ParseTagNames(&a[1], "asset_remove_tags", 2, &tags))
        return;
    RValue_SetReal(&r, Tags_RemoveFromAsset(asset.index, asset.type, tags.texts.data(), int32_t(tags.texts.size())) ? 1.0 : 0.0);
}

// asset_has_tags and asset_has_any_tag share this; the tag-argument message names "asset_has_tag".
void Asset_HasTags(R& r, int32_t argc, R* a, const char* name, bool all) {
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    TagNames tags;
    if (!ReadAssetArgs(name, argc, a, 2, &asset) || !ParseTagNames(&a[1], "asset_has_tag", 2, &tags)) return;
    RValue_SetReal(&r, Tags_AssetHas(asset.index, asset.type, tags.texts.data(), int32_t(tags.texts.size()), all) ? 1.0 : 0.0);
}
void F_asset_has_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) { Asset_HasTags(r, argc, a, "asset_has_tags", true); }
void F_asset_has_any_tag(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    Asset_HasTags(r, argc, a, "asset_has_any_tag", false);
}

void F_asset_clear_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    RValue_SetReal(&r, 0.0);
    AssetArg asset;
    if (!ReadAssetArgs("asset_clear_tags", argc, a, 1, &asset)) return;
    RValue_SetReal(&r, Tags_ClearAsset(asset.index, asset.type) ? 1.0 : 0.0);
}

void F_asset_get_tags(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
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
    if (!ParseTagNames(&a[0], "tag_get_asset_ids", 1, &tags)) return;
    const int32_t type = KZGI32(a, 1);
    if (type == -1) {
        const std::vector<int32_t> keys = Tags_GetAssetKeys(tags.texts.data(), int32_t(tags.texts.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            R* e = Array_ElementRef(&r, int32_t(i));
            const int64_t assetType = int64_t(uint32_t(keys[i]) >> 24);
            e->flags = 0;
            e->kind = VALUE_REF;
            e->v64 = int64_t((uint64_t(kRefTagFirstAsset + assetType) << 32) | (uint32_t(keys[i]) & 0xFFFFFFu));
        }
        return;
    }
    const std::vector<int32_t> ids = Tags_GetAssetIds(tags.texts.data(), type, int32_t(tags.texts.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        R* e = Array_ElementRef(&r, int32_t(i));
        e->flags = 0;
        e->kind = VALUE_REF;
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
    if (!ParseTagNames(&a[0], "tag_get_assets", 1, &tags)) return;
    const std::vector<const char*> names = Tags_GetAssetNames(tags.texts.data(), int32_t(tags.texts.size()));
    for (size_t i = 0; i < names.size(); ++i) RValue_SetString(Array_ElementRef(&r, int32_t(i)), names[i]);
}

struct Entry {
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
};
// The asset tag family, then the two tag queries of the resource family.
const Entry kTagFunctions[] = {
    {"asset_add_tags", F_asset_add_tags, 2},
    {"asset_remove_tags", F_asset_remove_tags, 2},
    {"asset_has_tags", F_asset_has_tags, 2},
    {"asset_has_any_tag", F_asset_has_any_tag, 2},
    {"asset_clear_tags", F_asset_clear_tags, 1},
    {"asset_get_tags", F_asset_get_tags, 1},
    {"tag_get_asset_ids", F_tag_get_asset_ids, 2},
    {"tag_get_assets", F_tag_get_assets, 1},
};

}  // namespace

const char* TagAsset_GetTypeName(int32_t type) {
    static const char* const kNames[] = {"object", "sprite",   "sound",           "room",            "path",
                                         "script", "font",     "timeline",        "shader",          "sequence",
                                         "animation curve", "particle system", "unknown", "tile set"};
    return (type >= 0 && type <= 13) ? kNames[type] : "unknown";
}

int32_t TagAsset_FindIndexByName(const char* name, int32_t* type) {
    *type = -1;
    if (!name) return -1;
    int32_t i;
    if ((i = Object_FindByName(name)) >= 0) return *type = ASSET_OBJECT, i;
    if ((i = Path_FindByName(name)) >= 0) return *type = ASSET_PATH, i;
    if ((i = TimeLine_FindByName(name)) >= 0) return *type = ASSET_TIMELINE, i;
    if ((i = Script_FindIndex(name)) >= 0) return *type = ASSET_SCRIPT, i;
    if (Code_Function_Find(name, &i) && i >= 0) return *type = ASSET_SCRIPT, i;
    if ((i = Room_FindByName(name)) >= 0) return *type = ASSET_ROOM, i;
    if ((i = AnimCurveManager::FindCurveByName(name)) >= 0) return *type = ASSET_ANIMCURVE, i;
    return -1;
}

const char* TagAsset_GetName(int32_t type, int32_t index) {
    if (index < 0) return nullptr;
    switch (type) {
        case ASSET_OBJECT: return Object_GetName(index);
        case ASSET_PATH: return Path_GetName(index);
        case ASSET_TIMELINE: return TimeLine_GetName(index);
        case ASSET_SCRIPT: return Script_GetName(index);
        case ASSET_ROOM: return Room_GetName(index);
        case ASSET_ANIMCURVE: return AnimCurveManager::GetCurveName(index);
        default: return nullptr;
    }
}

void Function_Tags_Register() {
    Tags_SetAssetNameLookup(TagAsset_GetName);
    for (const Entry& e : kTagFunctions) Code_Function_Add(e.name, e.routine, e.argc, false);
}
