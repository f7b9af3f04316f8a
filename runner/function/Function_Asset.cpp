// Asset lookup across the asset kinds and the asset built-ins (see Function_Asset.h).
#include "runner/function/Function_Asset.h"
#include "runner/background/Background.h"
#include "runner/font/Font_Main.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/sound/AudioInterface.h"

#include <cstring>

#include "runner/value/ArgGetters.h"
#include "runner/code/Code_Function.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueHooks.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/object/Object.h"
#include "runner/object/Timeline.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include "runner/shader/Shader.h"
#include "runner/tags/TagManager.h"

namespace {

// The types run from 0 to 13. A new type needs this count, the enum, kRefTagAssetLast (0x100000D,
// type 13), the g_kinds initialiser and kNames changed together; a row left out of the initialiser
// would hold null lookups.
constexpr int32_t kAssetTypeCount = 14;

void ListObjects(std::vector<int32_t>& out) { Object_GetIds(out); } // leaves out the internal object
void ListRooms(std::vector<int32_t>& out) { Room_ListIndices(out); }
void ListPaths(std::vector<int32_t>& out) { Path_GetIds(out); }
void ListTimelines(std::vector<int32_t>& out)
{
    std::vector<int> ids;
    TimeLine_ListIndices(ids);
    out.insert(out.end(), ids.begin(), ids.end());
}
int32_t FindPath(const char* name) { return Path_FindByName(name); }
bool PathExists(int32_t i) { return Path_Exists(i); }
const char* PathName(int32_t i) { return Path_GetName(i); }
int32_t FindCurve(const char* name) { return AnimCurveManager::FindCurveByName(name); }
bool CurveExists(int32_t i) { return AnimCurveManager::CurveExists(i); }
const char* CurveName(int32_t i) { return AnimCurveManager::GetCurveName(i); }
// Count() is only the upper bound of the indices, so each one is tested and empty slots are left
// out. Results are appended in ascending order.
void ListCurves(std::vector<int32_t>& out)
{
    for (int32_t i = 0, n = AnimCurveManager::Count(); i < n; ++i)
        if (AnimCurveManager::CurveExists(i)) out.push_back(i);
}
int32_t FindShader(const char* name) { return Shader_Find(name); }
void ListTilesets(std::vector<int32_t>& out) { Background_CollectIndices(out); }
void ListShaders(std::vector<int32_t>& out) { Shader_ListIndices(out); }

// Each row gives findByName, exists, getName and listIds in that order. Types without a case, such
// as script and particle system, get four null pointers, so a pointer from the table must be
// tested before it is called.
AssetKind BuiltInKind(int32_t type)
{
    switch (type) {
    case ASSET_OBJECT: return {Object_FindByName, Object_Exists, Object_GetName, ListObjects};
    case ASSET_SPRITE: return {Sprite_Find, Sprite_Exists, Sprite_GetName, Sprite_ListIds};
    case ASSET_FONT: return {Font_Find, Font_Exists, Font_GetName, Font_ListIds};
    case ASSET_SEQUENCE: return {Sequence_FindIndexByName, Sequence_Exists, Sequence_GetName, Sequence_ListIndices};
    case ASSET_TILESET: return {Background_Find, Background_Exists, Background_GetName, ListTilesets};
    case ASSET_ROOM: return {Room_FindByName, Room_Exists, Room_GetName, ListRooms};
    case ASSET_PATH: return {FindPath, PathExists, PathName, ListPaths};
    case ASSET_TIMELINE: return {TimeLine_FindByName, TimeLine_Exists, TimeLine_GetName, ListTimelines};
    case ASSET_ANIMCURVE: return {FindCurve, CurveExists, CurveName, ListCurves};
    case ASSET_SHADER: return {FindShader, Shader_Exists, Shader_GetName, ListShaders};
    case ASSET_SOUND: return {Audio_AssetFind, Audio_AssetExists, Audio_AssetName, Audio_AssetIds};
    default: return {};
    }
}

// Indexed by asset type. Asset_SetKind and Asset_ResetKinds rewrite rows at run time, so lookups
// must read this table and not call BuiltInKind directly.
AssetKind g_kinds[kAssetTypeCount] = {BuiltInKind(0), BuiltInKind(1),  BuiltInKind(2),  BuiltInKind(3),  BuiltInKind(4),
                                      BuiltInKind(5), BuiltInKind(6),  BuiltInKind(7),  BuiltInKind(8),  BuiltInKind(9),
                                      BuiltInKind(10), BuiltInKind(11), BuiltInKind(12), BuiltInKind(13)};

// The type indexes the table unchecked: a caller passes a constant type or tests the range first,
// as Asset_FindIndexOfType does. A kind without a name lookup answers -1, the same as a name not
// found.
int32_t FindInKind(int32_t type, const char* name)
{
    return g_kinds[type].findByName ? g_kinds[type].findByName(name) : -1;
}

// The registered built-in names, exactly, first to last.
int32_t FindBuiltin(const char* name)
{
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i)
        if (g_BuiltinFunctions[i].name && std::strcmp(g_BuiltinFunctions[i].name, name) == 0) return i;
    return -1;
}

// Packs the tag into the high 32 bits and the index into the low 32: type 1 with index 5 gives
// 0x0100000100000005. The cast to uint32_t keeps the sign bits of a negative index out of the tag.
// The old content of out is released first, so out must already hold a valid value.
void SetRef(RValue* out, int32_t type, int64_t index)
{
    RValue_Free(out);
    out->flags = 0;
    out->kind = VALUE_REF;
    out->v64 = int64_t((uint64_t(kRefTagAssetFirst | type) << 32) | uint32_t(index));
}

// The tag manager passes type first and Asset_GetName takes index first. Both are int32_t, so the
// compiler would not notice a swapped pair.
const char* TagNameLookup(int32_t type, int32_t index) { return Asset_GetName(index, type); }

} // namespace

// Replaces the whole row, so a null member switches that lookup off even where a built-in one
// existed. An out-of-range type or the script type is ignored without a report.
void Asset_SetKind(int32_t type, const AssetKind& kind)
{
    if (type >= 0 && type < kAssetTypeCount && type != ASSET_SCRIPT) g_kinds[type] = kind;
}

// Also clears rows installed for types that have no built-in lookups, such as the particle system.
void Asset_ResetKinds()
{
    for (int32_t t = 0; t < kAssetTypeCount; ++t) g_kinds[t] = BuiltInKind(t);
}

// The first hit wins, so a sprite and a room of the same name resolve to the sprite. On a hit type
// is written through, so it must not be null.
int32_t Asset_FindIndexByName(const char* name, int32_t* type)
{
    if (!name) return -1;
    static const int32_t kOrderBeforeScripts[] = {ASSET_OBJECT, ASSET_SPRITE, ASSET_SOUND, ASSET_TILESET,
                                                  ASSET_PATH,   ASSET_FONT,   ASSET_TIMELINE};
    static const int32_t kOrderAfterBuiltins[] = {ASSET_ROOM, ASSET_SHADER, ASSET_SEQUENCE, ASSET_ANIMCURVE,
                                                  ASSET_PARTICLESYSTEM};
    for (int32_t t : kOrderBeforeScripts) {
        int32_t i = FindInKind(t, name);
        // The comma operator stores the type first and then returns i.
        if (i >= 0) return *type = t, i;
    }
    int32_t i = Script_FindByName(name);
    if (i >= 0) return *type = ASSET_SCRIPT, i;
    // Built-ins share the script type; their index, below kFunctionIndexScript, is what tells them
    // apart in Asset_GetName. Kinds searched after this point are hidden by a built-in of the same
    // name.
    i = FindBuiltin(name);
    if (i >= 0) return *type = ASSET_SCRIPT, i;
    for (int32_t t : kOrderAfterBuiltins) {
        i = FindInKind(t, name);
        if (i >= 0) return *type = t, i;
    }
    return -1;
}

// Searches one kind only, so it can find an asset that Asset_FindIndexByName hides behind an
// earlier kind with the same name.
int32_t Asset_FindIndexOfType(const char* name, int32_t type)
{
    if (!name) return -1;
    if (type == ASSET_SCRIPT) {
        const int32_t i = Script_FindByName(name);
        return i >= 0 ? i : FindBuiltin(name);
    }
    if (type < 0 || type >= kAssetTypeCount) return -1;
    return FindInKind(type, name);
}

bool Asset_GetRefByName(const char* name, RValue* out)
{
    // Set first so that every failure, a null name included, leaves -1; a hit replaces it with the
    // reference.
    RValue_SetReal(out, -1.0);
    int32_t type = -1;
    int32_t index = Asset_FindIndexByName(name, &type);
    if (index < 0) return false;
    SetRef(out, type, index);
    return true;
}

// Negative numbers name nothing of any kind: a built-in index is taken only from 0 up, so a
// parsed handle such as "ref script -5" cannot read before the registry.
const char* Asset_GetName(int32_t index, int32_t type)
{
    if (index < 0) return nullptr;
    if (type == ASSET_SCRIPT) {
        // The number alone decides the table: from kFunctionIndexScript up it is a script, below
        // that an entry of the built-in registry.
        if (index >= kFunctionIndexScript) return Script_Exists(index) ? Script_GetName(index) : nullptr;
        return index < g_BuiltinFunctionCount ? g_BuiltinFunctions[index].name : nullptr;
    }
    if (type < 0 || type >= kAssetTypeCount) return nullptr;
    const AssetKind& k = g_kinds[type];
    // The order matters: getName may be asked only about an index that exists has confirmed.
    if (!k.exists || !k.getName || !k.exists(index)) return nullptr;
    return k.getName(index);
}

const char* Asset_GetTypeName(int32_t type)
{
    static const char* const kNames[] = {"object",   "sprite",   "sound",           "room",
                                         "path",     "script",   "font",            "timeline",
                                         "shader",   "sequence", "animation curve", "particle system",
                                         "unknown",  "tile set"};
    return (type >= 0 && type < kAssetTypeCount) ? kNames[type] : "unknown";
}

// The unsigned shift keeps the tag from being sign-extended. Payload 0x0100000D00000003 gives type
// 13 and is returned whole; the asset index, here 3, is its low 32 bits.
int64_t AssetRef_GetType(const RValue* value, int32_t* type)
{
    if (RValue_Kind(value) != VALUE_REF) return -1;
    int64_t tag = int64_t(uint64_t(value->v64) >> 32);
    if (tag < kRefTagAssetFirst || tag > kRefTagAssetLast) return -1;
    *type = int32_t(tag - kRefTagAssetFirst);
    return value->v64;
}

bool Tag_ParseNameArgs(const RValue* args, int32_t i, const char* function, std::vector<std::string>* out)
{
    // Cleared before any check, so a false return leaves the list empty and not holding names from
    // an earlier call.
    out->clear();
    const RValue* v = &args[i];
    if (RValue_Kind(v) == VALUE_STRING) {
        out->push_back(RValue_StringOrEmpty(v)); // a string value without a record is the empty text
        return true;
    }
    if (RValue_Kind(v) != VALUE_ARRAY) {
        KZ_ERROR_PRINTF("%s: parameter %d should be string or array of strings\n", function, i + 1);
        return false;
    }
    if (!v->arr) {
        KZ_ERROR_PRINTF("%s: array parameter %d invalid\n", function, i + 1);
        return false;
    }
    const int32_t n = Array_GetLength(v->arr);
    // Skipped elements leave no gap, so positions in out need not match those in the array, and an
    // array without strings gives an empty list and still true.
    for (int32_t k = 0; k < n; ++k)
        if (const char* s = RValue_StringOrNull(Array_GetItemAddress(v->arr, k))) out->push_back(s);
    return true;
}

void Asset_InstallLookups()
{
    Tags_SetAssetNameLookup(TagNameLookup);
    g_AssetNameLookup = Asset_GetName;
}

void Asset_RemoveLookups()
{
    Tags_SetAssetNameLookup(nullptr);
    g_AssetNameLookup = nullptr;
}

// ---- built-ins ----

void F_asset_get_index(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    args = in.args;
    RValue_SetReal(&result, -1.0);
    if (RValue_Kind(&args[0]) == VALUE_REF) {
        // A reference becomes its plain index, whereas a name that is found becomes a reference. A
        // tag without the asset bit, such as 0x8000002, keeps the -1.
        if ((uint64_t(args[0].v64) >> 32) & kRefTagAssetFirst) RValue_SetReal(&result, double(int32_t(args[0].v64)));
        return;
    }
    Asset_GetRefByName(KZGS(args, 0), &result);
}

void F_asset_get_type(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    args = in.args;
    RValue_SetReal(&result, -1.0);
    if (RValue_Kind(&args[0]) == VALUE_REF) {
        uint32_t tag = uint32_t(uint64_t(args[0].v64) >> 32);
        // The low byte of the tag is the type: 0x1000003 gives 3.
        if (tag & kRefTagAssetFirst) RValue_SetReal(&result, double(tag & 0xFF));
        return;
    }
    int32_t type = -1;
    if (Asset_FindIndexByName(KZGS(args, 0), &type) >= 0) RValue_SetReal(&result, double(type));
}

void F_asset_get_ids(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    args = in.args;
    const int32_t type = KZGI32(args, 0);
    std::vector<int32_t> ids;
    if (type == ASSET_SCRIPT) Script_CollectIds(ids); // every slot, from 100000; built-ins are not listed
    else if (type >= 0 && type < kAssetTypeCount && g_kinds[type].listIds) g_kinds[type].listIds(ids);
    Array_MakeValue(&result, nullptr);
    // Runs from the last index down, so the first store already reaches the array's final length.
    // With three ids the stores go to 2, 1 and 0; with none the result stays an empty array.
    for (size_t k = ids.size(); k-- > 0;) {
        RValue ref;
        SetRef(&ref, type, ids[k]);
        Array_StoreElement(&result, &ref, nullptr, int32_t(k));
    }
}
