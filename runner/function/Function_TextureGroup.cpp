// Texture groups, prefetching and flushing: the script side over the texture table, the group
// table and the texture-load manager.
#include "runner/function/Function_TextureGroup.h"

#include <vector>

#include "runner/animation/SkeletonSprite.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

using R = RValue;

namespace {

// ---- single textures ----

// Loads the texture now and makes its device texture; the group of a texture that has its own data
// is returned (-1 otherwise) so that the caller can recompute that group's flags.
int32_t PrefetchTexture(int32_t index) {
    // Resolving comes before the device upload, because Graphics_PrefetchTexture needs the texture
    // object that the record holds. No record, a borrowed record or a record still without a
    // texture object gives -1, and callers test for group >= 0 before they touch any group.
    TextureRecord* rec = Texture_Resolve(index, false, true, true, true);
    if (!rec || rec->borrowed || !rec->texture) return -1;
    Graphics_PrefetchTexture(rec->texture);
    return rec->group;
}

// Releases the device copy and keeps the source data: the next use uploads it again.
void FlushTexture(int32_t index) {
    TextureRecord* rec = Texture_GetRecord(index);
    // The same three cases as in PrefetchTexture are skipped, so a borrowed record never has a
    // texture released through it. Callers submit pending draws before they get here; this
    // function does not do it.
    if (!rec || rec->borrowed || !rec->texture) return;
    Graphics_FlushTexture(rec->texture);
}

// In use, its own data, and the device texture exists.
bool TextureReady(int32_t index) {
    const TextureRecord* rec = Texture_GetRecord(index);
    // The order of the tests matters: each pointer is checked before the next one is read through
    // it.
    return rec && !rec->borrowed && rec->texture && rec->texture->resources && rec->texture->resources->texture;
}

// The texture index of a sprite frame: its page entry's page, or its own texture.
int32_t FrameTexture(const CSprite* s, int32_t frame) {
    // The cast turns a negative frame into a huge number, so it fails both range tests and ends as
    // -1. Page entries win over own textures: with 4 entries, frame 2 is read from entries, and
    // frame 5 is looked up in textures.
    if (size_t(frame) < s->entries.size()) {
        const TexturePageEntry* e = s->entries[size_t(frame)];
        // A null entry inside the range gives -1 at once and does not fall back to textures.
        return e ? int32_t(e->page) : -1;
    }
    return size_t(frame) < s->textures.size() ? s->textures[size_t(frame)] : -1;
}

// ---- sprites ----

enum class SpriteResult { kDone, kMissing, kVector, kSkeleton };

// Prefetches (or flushes) the textures of one sprite, printing the lines of `who`. A bitmap sprite
// recomputes the group of the last texture it prefetched.
SpriteResult SpriteTextures(int32_t index, bool prefetch, const char* who) {
    CSprite* s = Sprite_GetByIndex(index);
    if (!s) {
        Graphics_DebugPrintf("%s: Sprite id %d not found\n", who, index);
        return SpriteResult::kMissing;
    }
    if (s->type == SPRITE_SWF || s->type == SPRITE_SVG) {
        Graphics_DebugPrintf("%s: not supported for vector sprites (sprite id %d)\n", who, index);
        return SpriteResult::kVector;
    }
    // Every path through this branch returns kSkeleton, with or without skeleton data, so callers
    // cannot tell a finished skeleton sprite from one that had nothing to work on.
    if (s->type == SPRITE_SKELETON) {
        if (!s->skeletonData) {
            Graphics_DebugPrintf("%s: spine sprite does not have skeleton (sprite id %d)\n", who, index);
            return SpriteResult::kSkeleton;
        }
        for (int32_t p = 0; p < s->skeletonData->GetNumAtlasPages(); ++p) {
            const int32_t t = s->skeletonData->GetAtlasTextureID(p);
            // A bad atlas page is reported and skipped; the remaining pages are still handled.
            if (t < 0) {
                Graphics_DebugPrintf("%s: spine sprite atlas texture not valid (sprite id %d)\n", who, index);
                continue;
            }
            if (prefetch) {
                const int32_t group = PrefetchTexture(t);
                // The group is recomputed after each page, so pages that belong to different
                // groups each get their own group updated.
                if (group >= 0) TextureGroup_UpdateStatus(group);
            } else {
                FlushTexture(t);
            }
        }
        return SpriteResult::kSkeleton;
    }
    // A frame that gives -1 leaves the earlier value in place: frames returning 2, 2, -1 end with
    // 2, and group 2 is recomputed once after the loop instead of once per frame.
    int32_t lastGroup = -1;
    for (int32_t f = 0; f < s->frameCount; ++f) {
        const int32_t t = FrameTexture(s, f);
        if (t < 0) continue;
        if (prefetch) {
            const int32_t group = PrefetchTexture(t);
            if (group >= 0) lastGroup = group;
        } else {
            FlushTexture(t);
        }
    }
    if (lastGroup >= 0) TextureGroup_UpdateStatus(lastGroup);
    return SpriteResult::kDone;
}

// Handles one sprite for both built-ins; the prefetch flag picks the action and the name printed
// in messages. The result starts at -1 and becomes 0 only through the test at the end.
void SpriteSingle(R& r, int32_t argc, R* given, bool prefetch) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    const int32_t index = KZGRef(a.args, 0, kRefTagSprite, Sprite_Count());
    // No pending draw may still use a texture that is about to be released.
    if (!prefetch && Sprite_GetByIndex(index)) VertexBuilder_Flush();
    const SpriteResult res = SpriteTextures(index, prefetch, prefetch ? "sprite_prefetch" : "sprite_flush");
    // An id without a sprite also gives 0, after its message. Vector and skeleton sprites keep the
    // -1, even when the atlas pages of a skeleton were handled.
    if (res == SpriteResult::kDone || res == SpriteResult::kMissing) RValue_SetReal(&r, 0);
}

// Walks an array of sprites in order. A missing sprite is reported and passed over, and a skeleton
// sprite does not stop the walk, so both can still end in 0. A malformed argument leaves -1.
void SpriteMulti(R& r, int32_t argc, R* given, bool prefetch) {
    BuiltinArgs<1> a(argc, given);
    const char* who = prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
    RValue_SetReal(&r, -1);
    R* list = &a.args[0];
    // The kind is tested before list->arr is read, since only an array value holds a usable
    // pointer there.
    if (RValue_Kind(list) != VALUE_ARRAY) {
        Graphics_DebugPrintf("%s: parameter should be array of sprite indices\n", who);
        return;
    }
    if (!list->arr || !list->arr->items) {
        Graphics_DebugPrintf("%s: array parameter invalid\n", who);
        return;
    }
    // One flush before the loop covers every sprite in the array, as nothing in the loop queues
    // new draws.
    if (!prefetch) VertexBuilder_Flush();
    for (int32_t i = 0; i < list->arr->length; ++i) {
        const int32_t index = KZGRef(list->arr->items, i, kRefTagSprite, Sprite_Count());
        // A vector sprite ends the walk with -1, but the work before it stands: for bitmap,
        // vector, bitmap the first is processed, the second stops the call and the third is never
        // reached.
        if (SpriteTextures(index, prefetch, who) == SpriteResult::kVector) return;
    }
    RValue_SetReal(&r, 0);
}

// ---- groups ----

// The group a string argument names, or null with the built-in's line; *isName false when the
// argument is not a string (a texture index then).
TextureGroup* NamedGroup(const R* a, int32_t* index, const char* format, bool* isName) {
    *isName = RValue_Kind(&a[0]) == VALUE_STRING;
    // Null has two meanings here, no string or no such group, so callers must look at isName
    // before they look at the pointer. For a non-string the index keeps the caller's -1.
    if (!*isName) return nullptr;
    const char* name = KZGS(a, 0);
    TextureGroup* g = TextureGroup_Find(name, index);
    // The format must contain exactly one %s, which takes the name.
    if (!g) Graphics_DebugPrintf(format, name);
    return g;
}

// The group of a string argument for load, unload and status; null for a non-string or a name of
// no group.
TextureGroup* GroupArg(const R* a, int32_t* index) {
    // Unlike NamedGroup this prints nothing, so a caller that wants a message for an unknown name
    // has to print its own.
    if (RValue_Kind(&a[0]) != VALUE_STRING) return nullptr;
    return TextureGroup_Find(KZGS(a, 0), index);
}

// Must stay different from the TGLIST_ values: GroupList handles this one itself and passes the
// others on to TextureGroup_GetListEntry.
constexpr int32_t kListTextures = -1;  // the group's own texture list

// Builds the array for the four list getters. The argument is read straight from the caller's
// block, which is why the count is checked first. A non-string or an unknown name is not an error
// and gives an empty array.
void GroupList(R& r, int32_t argc, R* given, int32_t list, const char* who) {
    if (argc != 1) {
        VM_Error("%s() - needs the name of the texture group", who);
        return;
    }
    int32_t gi = -1;
    const TextureGroup* g = RValue_Kind(&given[0]) == VALUE_STRING ? TextureGroup_Find(KZGS(given, 0), &gi) : nullptr;
    std::vector<double> values;
    if (g) {
        if (list == kListTextures) {
            for (int32_t k = 0; k < g->textureCount; ++k) values.push_back(g->textures[k]);
        } else {
            // Whatever is neither sprites nor fonts is counted as tile sets, so a new list kind
            // needs its own count here. The entries are fetched by group index, hence the gi that
            // TextureGroup_Find filled in.
            const int32_t n = list == TGLIST_SPRITES ? g->spriteCount : list == TGLIST_FONTS ? g->fontCount : g->tilesetCount;
            for (int32_t k = 0; k < n; ++k) values.push_back(TextureGroup_GetListEntry(gi, list, k));
        }
    }
    Array_CreateFromReals(&r, int32_t(values.size()), values.data());
}

}  // namespace

void F_sprite_prefetch(R& r, CInstance*, CInstance*, int32_t argc, R* a) { SpriteSingle(r, argc, a, true); }
void F_sprite_flush(R& r, CInstance*, CInstance*, int32_t argc, R* a) { SpriteSingle(r, argc, a, false); }
void F_sprite_prefetch_multi(R& r, CInstance*, CInstance*, int32_t argc, R* a) { SpriteMulti(r, argc, a, true); }
void F_sprite_flush_multi(R& r, CInstance*, CInstance*, int32_t argc, R* a) { SpriteMulti(r, argc, a, false); }

// For a name, the answer is 1 only if each texture of the group is ready: the first one that is
// not returns with the 0 set at the start. A group with no textures passes the loop and gives 1.
void F_texture_is_ready(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, 0);
    bool isName;
    int32_t gi = -1;
    const TextureGroup* g = NamedGroup(a.args, &gi, "texture_is_ready(): Texture group %s not found\n", &isName);
    if (isName) {
        if (!g) return;
        for (int32_t k = 0; k < g->textureCount; ++k)
            if (!TextureReady(g->textures[k])) return;
        RValue_SetReal(&r, 1);
        return;
    }
    RValue_SetReal(&r, TextureReady(KZGI32(a.args, 0)) ? 1 : 0);
}

// The result is -1 on every path; what the call achieves shows only in the textures and the group
// status.
void F_texture_prefetch(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    bool isName;
    int32_t gi = -1;
    const TextureGroup* g = NamedGroup(a.args, &gi, "texture_prefetch(): Texture group %s not found\n", &isName);
    if (isName) {
        if (!g) return;
        for (int32_t k = 0; k < g->textureCount; ++k) PrefetchTexture(g->textures[k]);
        // The return values in the loop can be ignored because the group is already known, so one
        // update after the last texture is enough.
        TextureGroup_UpdateStatus(gi);
        return;
    }
    const int32_t group = PrefetchTexture(KZGI32(a.args, 0));
    if (group >= 0) TextureGroup_UpdateStatus(group);
}

// Requests are cancelled first, then pending draws are submitted, and only then are textures
// released; a queued draw could otherwise refer to a texture that has gone. The result is -1 on
// every path.
void F_texture_flush(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    bool isName;
    int32_t gi = -1;
    const TextureGroup* g = NamedGroup(a.args, &gi, "texture_flush(): Texture group %s not found\n", &isName);
    TextureLoadManager& m = TextureLoadManager_Get();
    if (isName) {
        // An unknown name leaves before any request is cancelled or any draw is submitted.
        if (!g) return;
        m.CancelGroupRequests(gi, true);
        VertexBuilder_Flush();
        for (int32_t k = 0; k < g->textureCount; ++k) FlushTexture(g->textures[k]);
        return;
    }
    const int32_t index = KZGI32(a.args, 0);
    m.CancelTextureRequests(index, true);
    VertexBuilder_Flush();
    FlushTexture(index);
}

void F_texturegroup_get_textures(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    GroupList(r, argc, a, kListTextures, "texturegroup_get_textures");
}
void F_texturegroup_get_sprites(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    GroupList(r, argc, a, TGLIST_SPRITES, "texturegroup_get_sprites");
}
void F_texturegroup_get_fonts(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    GroupList(r, argc, a, TGLIST_FONTS, "texturegroup_get_fonts");
}
void F_texturegroup_get_tilesets(R& r, CInstance*, CInstance*, int32_t argc, R* a) {
    GroupList(r, argc, a, TGLIST_TILESETS, "texturegroup_get_tilesets");
}

// The names in group order (stored from the last group down); without groups nothing is returned.
void F_texturegroup_get_names(R& r, CInstance*, CInstance*, int32_t, R*) {
    const int32_t n = TextureGroup_Count();
    // The result is left as the caller passed it; no empty array is made.
    if (n <= 0) return;
    Array_MakeValue(&r, nullptr);
    // The test runs before the decrement, so with 3 groups i takes the values 2, 1, 0.
    for (int32_t i = n; i-- > 0;) {
        const TextureGroup* g = TextureGroup_Get(i);
        R name;
        // A missing group or name is stored as an empty string, which keeps array positions equal
        // to group indices.
        RValue_SetString(&name, g && g->name ? g->name : "");
        Array_StoreElement(&r, &name, nullptr, i);
        RValue_Free(&name);
    }
}

void F_texturegroup_load(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    if (RValue_Kind(&a.args[0]) != VALUE_STRING) return;
    const char* name = KZGS(a.args, 0);
    int32_t gi = -1;
    if (!TextureGroup_Find(name, &gi)) {
        Graphics_DebugPrintf("texturegroup_load(): Texture group \"%s\" not found\n", name);
        return;
    }
    // The optional flag is read from the caller's block, and only when argc says it is there; left
    // out, it counts as true.
    const bool prefetch = argc < 2 ? true : KZGB(given, 1);
    TextureLoadManager& m = TextureLoadManager_Get();
    // The manager's own asyncLoading setting decides the third argument. If LoadGroup returns
    // false, the -1 stays.
    if (m.LoadGroup(gi, prefetch, m.asyncLoading != 0)) RValue_SetReal(&r, 0);
}

void F_texturegroup_unload(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    int32_t gi = -1;
    // A non-string and an unknown name both end here silently with -1.
    if (!GroupArg(a.args, &gi)) return;
    if (TextureLoadManager_Get().UnloadGroup(gi)) RValue_SetReal(&r, 0);
}

// A script sees -1 for a non-string, an unknown name and a status that cannot be determined; only
// the last of these prints a line.
void F_texturegroup_get_status(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    int32_t gi = -1;
    const TextureGroup* g = GroupArg(a.args, &gi);
    if (!g) return;
    const int32_t status = TextureGroup_GetStatus(gi);
    if (status == -1) {
        Graphics_DebugPrintf("texturegroup_load(): Texture group %s status can't be determined\n", g->name ? g->name : "");
        return;
    }
    RValue_SetReal(&r, status);
}

// Each argument is optional and changes one setting, so a shorter call leaves the later settings
// as they were. The result is -1 in every case.
void F_texturegroup_set_mode(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    RValue_SetReal(&r, -1);
    TextureLoadManager& m = TextureLoadManager_Get();
    // The flag is inverted: passing true stores 0 in implicitLoading, passing false stores 1.
    if (argc >= 1) m.implicitLoading = KZGB(given, 0) ? 0 : 1;
    if (argc >= 2) {
        const bool debug = KZGB(given, 1);
        m.debug = debug ? 1 : 0;
        // Switching on names both the textures window and kOverlayOpen; switching off names only
        // the textures window, so kOverlayOpen is not part of that request.
        if (debug) DebugOverlay_ChangeWindows(kOverlayTextures | kOverlayOpen, 0);
        else DebugOverlay_ChangeWindows(0, kOverlayTextures);
    }
    if (argc >= 3) {
        int32_t sprite = KZGI32(given, 2);
        if (!Sprite_Exists(sprite)) {
            Graphics_DebugPrintf("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n", sprite);
            // After this step defaultSprite gets either a sprite that exists at the time of the
            // call or -1.
            sprite = -1;
        }
        m.defaultSprite = sprite;
    }
}

void F_texture_debug_messages(R& r, CInstance*, CInstance*, int32_t argc, R* given) {
    BuiltinArgs<1> a(argc, given);
    RValue_SetReal(&r, -1);
    Texture_SetDebugLevel(KZGI32(a.args, 0));
}
