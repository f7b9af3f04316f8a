// The game's texture memory and sprite variants: the logical texture groups loaded and unloaded as
// the game moves between screens, the 1k/2k variant pair of a sprite and the day/night set of
// pairs, instances and room layers that follow the texture size and the battle's day period, and
// the animation records of sprites an object draws besides its own. Each script file's global
// script binds its functions to the globals of the same names as method values.
#pragma once

#include "game/core/Contract.h"

// scr_gerenciamento_ram: the table of logical groups and the texture size in use. Its globals:
// ram_gerenciamento_grupos (5 cells, each a list of [size code, name] entries), ram_atual (the
// groups asked for and not unloaded since, each listed once) and ram_texture_size (0 the 1k art,
// 1 the 2k).
#define KZ_GAME_RAM(F)                                                                                  \
    F(ram_add_grupo) F(ram_grupo_load) F(ram_grupo_unload) F(ram_check_is_loaded) F(ram_texture_size_set) \
    F(ram_load_screen__temp)
// scr_draws_com_texture_size: variant pairs by texture size.
#define KZ_GAME_TEXTURE_SIZE(F)                                                                      \
    F(texture_size_get_sprites) F(texture_size_init) F(texture_size_set_sprite) F(texture_size_update) \
    F(texture_size_layer_assets_controller) F(draw_sprite_texture_size_init) F(draw_sprite_texture_size)
// scr_draws_peleja: day-and-night sets of variant pairs.
#define KZ_GAME_SPRITE_PELEJA(F)                                                                  \
    F(sprite_peleja_create) F(sprite_peleja_init) F(sprite_peleja_set_sprite) F(sprite_peleja_update) \
    F(draw_sprite_peleja_init) F(draw_sprite_peleja) F(dia_ou_noite_layer_assets_controller)
// scr_draw_sprites_animadas_num_mesmo_objeto: animation records [sprite, frame position, speed factor].
#define KZ_GAME_ANIM(F)                                                                                     \
    F(anim_create) F(anim_update) F(anim_set_sprite) F(anim_set_index) F(anim_set_speed) F(anim_get_sprite) \
    F(anim_get_index) F(anim_get_speed)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_RAM(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_TEXTURE_SIZE(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_SPRITE_PELEJA(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_ANIM(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

namespace variants {
// What the pair search, the set search and their instance and drawing scripts share.
// A sprite reference or name as a base name: a text as it is, an existing sprite by its name,
// anything else unchanged (appending a suffix to it then raises the runtime's conversion error).
RValue BaseName(CInstance* self, const RValue& x);
// Drops the suffix from the end of a text base that ends with it (case-sensitive); says whether it did.
bool DropSuffix(RValue& base, const Const& suffix);
// Drops one texture suffix ("_1k", "_2k", "_1K", "_2K", tested in that order) from a text base.
void DropSizeSuffix(RValue& base);
// The asset named base + suffix (base + upper when there is none and upper is given), or -1.
RValue Lookup(CInstance* self, const RValue& base, const Const& suffix, const Const* upper);
// The variant pair [1k, 2k] of a base name without its size suffix.
RValue PairOf(CInstance* self, const RValue& base);
// The texture size in use as an index, and a pair's variant of it (the runtime's bounds error for a
// size outside the pair).
int32_t SizeIndex();
RValue VariantOf(const RValue& pair);
// Doubles (size 0) or halves the instance's image scales; sets its draw scales for a size.
void ScaleForSize(CInstance* self, double size);
void SetDrawScale(CInstance* self, double size);
// What an instance's set-up takes from its argument (default -1): an array as it is; a name, a
// sprite or any other value but -1 through `search`; -1 through `search` of its own sprite.
RValue SetUpArgument(CInstance* self, CInstance* other, int argc, RValue** args, CompiledScriptFn search);
// Argument i, or the default when it is absent or undefined.
RValue Optional(int argc, RValue** args, int i, const Arg& fallback);
}  // namespace variants

}  // namespace game
