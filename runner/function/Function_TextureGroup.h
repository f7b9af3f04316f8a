// The texture-memory built-ins of the resource module: prefetching and flushing the textures of
// sprites, textures and texture groups, loading and unloading dynamic groups, a group's status and
// lists, the loader's mode and the texture debug messages. The texture records, groups and the
// loader belong to the graphics back end (runner/graphics/Texture.h, TextureGroup.h,
// TextureLoadManager.h).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_sprite_prefetch);
KZ_BUILTIN(F_sprite_prefetch_multi);
KZ_BUILTIN(F_sprite_flush);
KZ_BUILTIN(F_sprite_flush_multi);
KZ_BUILTIN(F_texture_is_ready);
KZ_BUILTIN(F_texture_prefetch);
KZ_BUILTIN(F_texture_flush);
KZ_BUILTIN(F_texturegroup_get_textures);
KZ_BUILTIN(F_texturegroup_get_sprites);
KZ_BUILTIN(F_texturegroup_get_fonts);
KZ_BUILTIN(F_texturegroup_get_tilesets);
KZ_BUILTIN(F_texturegroup_get_names);
KZ_BUILTIN(F_texturegroup_load);
KZ_BUILTIN(F_texturegroup_unload);
KZ_BUILTIN(F_texturegroup_get_status);
KZ_BUILTIN(F_texturegroup_set_mode);
KZ_BUILTIN(F_texture_debug_messages);
