// Sprites as 1k/2k variant pairs: every picture exists as base_1k (half the resolution, drawn at
// twice the scale) and base_2k, and the texture size in use picks one. An instance keeps the scale
// factor in its own image scales, a drawing object in draw_xscale and draw_yscale, and both follow
// a change of the size on their next update or draw; a room layer's sprites are switched by its
// layer-asset controller.
#include <cmath>
#include <cstring>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"
#include "runner/value/ValueOps.h"

namespace game {
namespace {

Global ram_texture_size("ram_texture_size");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_TEXTURE_SIZE(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_sprite_exists("sprite_exists"), b_sprite_get_name("sprite_get_name"), b_asset_get_index("asset_get_index");
Builtin b_array_create("array_create"), b_layer_get_all_elements("layer_get_all_elements");
Builtin b_layer_sprite_get_sprite("layer_sprite_get_sprite"), b_layer_sprite_change("layer_sprite_change");
Builtin b_layer_sprite_get_xscale("layer_sprite_get_xscale"), b_layer_sprite_get_yscale("layer_sprite_get_yscale");
Builtin b_layer_sprite_xscale("layer_sprite_xscale"), b_layer_sprite_yscale("layer_sprite_yscale");
Builtin b_sprite_set_nineslice("sprite_set_nineslice"), b_draw_sprite_stretched("draw_sprite_stretched");
Builtin b_draw_sprite_ext("draw_sprite_ext"), b_struct_set("struct_set");
Variable v_sprite_index("sprite_index"), v_image_index("image_index"), v_image_xscale("image_xscale");
Variable v_image_yscale("image_yscale");
OwnVariable v_texture_size_sprite_index("texture_size_sprite_index"), v_texture_size_atual("texture_size_atual");
OwnVariable v_draw_xscale("draw_xscale"), v_draw_yscale("draw_yscale");

namespace k {
const Const s1k{"_1k"}, s2k{"_2k"}, s1K{"_1K"}, s2K{"_2K"};
const Const enabled{"enabled"}, left{"left"}, right{"right"}, top{"top"}, bottom{"bottom"};
}  // namespace k

constexpr double kWhite = 16777215;

}  // namespace

namespace variants {

// ram_texture_size as the index of a pair (a number that is no index gives the index error).
int32_t SizeIndex() { return ScriptIndex(GetGlobalReal(ram_texture_size)); }

RValue VariantOf(const RValue& pair) { return CheckedElement(pair, SizeIndex()); }

// The scales follow the size as the game compares it: 0 (1k) doubles, any other value halves.
void ScaleForSize(CInstance* self, double size)
{
    const double factor = Equal(size, 0.0) ? 2 : 0.5;
    Set(self, v_image_xscale, GetReal(self, v_image_xscale) * factor);
    Set(self, v_image_yscale, GetReal(self, v_image_yscale) * factor);
}

void SetDrawScale(CInstance* self, double size)
{
    const double scale = Equal(size, 0.0) ? 2 : 1;
    Set(self, v_draw_xscale, scale);
    Set(self, v_draw_yscale, scale);
}

RValue Optional(int argc, RValue** args, int i, const Arg& fallback)
{
    const RValue& v = Param(argc, args, i);
    return RValue_Kind(&v) == VALUE_UNDEFINED ? fallback.v : v;
}

RValue SetUpArgument(CInstance* self, CInstance* other, int argc, RValue** args, CompiledScriptFn search)
{
    const RValue& given = Param(argc, args, 0);
    const RValue x = RValue_Kind(&given) == VALUE_UNDEFINED ? Arg(-1).v : given;
    if (RValue_Kind(&x) == VALUE_ARRAY) return x;
    if (RValue_Kind(&x) == VALUE_STRING || CallReal(self, other, b_sprite_exists, {x}) > 0.5 || !Equal(x, Arg(-1).v))
        return CallFn(self, other, search, {x});
    return CallFn(self, other, search, {Get(self, v_sprite_index)});
}

RValue BaseName(CInstance* self, const RValue& x)
{
    if (RValue_Kind(&x) == VALUE_STRING) return x;
    if (CallReal(self, nullptr, b_sprite_exists, {x}) > 0.5) return Call(self, nullptr, b_sprite_get_name, {x});
    // An instance without a sprite reads its sprite as the reference -1: as a base it is the number
    // -1, whose suffix fails as any number's does (a text that cannot be converted to a number).
    if (RValue_Kind(&x) == VALUE_REF) return Arg(Real(x)).v;
    return x;
}

bool DropSuffix(RValue& base, const Const& suffix)
{
    if (RValue_Kind(&base) != VALUE_STRING) return false;
    const std::string text = Text(base);
    const size_t n = std::strlen(suffix.Text());
    if (text.size() < n || text.compare(text.size() - n, n, suffix.Text()) != 0) return false;
    base = Arg(text.substr(0, text.size() - n).c_str()).v;
    return true;
}

void DropSizeSuffix(RValue& base)
{
    for (const Const* s : {&k::s1k, &k::s2k, &k::s1K, &k::s2K})
        if (DropSuffix(base, *s)) return;
}

// The name is base + suffix as a unit's `+` makes it.
RValue Lookup(CInstance* self, const RValue& base, const Const& suffix, const Const* upper)
{
    RValue name = RValue_Add(&base, &suffix.v);
    RValue sprite = Call(self, nullptr, b_asset_get_index, {name});
    if (upper && Real(sprite) == -1) sprite = Lookup(self, base, *upper, nullptr);
    return sprite;
}

RValue PairOf(CInstance* self, const RValue& base)
{
    RValue pair = Call(self, nullptr, b_array_create, {2});
    SetElement(pair, 0, Lookup(self, base, k::s1k, &k::s1K));
    SetElement(pair, 1, Lookup(self, base, k::s2k, &k::s2K));
    return pair;
}

}  // namespace variants

using namespace variants;

RValue& texture_size_get_sprites(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& x = Param(argc, args, 0);
    if (RValue_Kind(&x) == VALUE_ARRAY) {
        result = x;
        return result;
    }
    RValue base = BaseName(self, x);
    DropSizeSuffix(base);
    result = PairOf(self, base);
    return result;
}

// A pair, a name or a sprite; none (-1) takes the instance's own sprite.
RValue& texture_size_init(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue pair = SetUpArgument(self, other, argc, args, &texture_size_get_sprites);
    SetValue(self, v_texture_size_sprite_index, pair);
    Set(self, v_sprite_index, CheckedElement(pair, SizeIndex()));
    Set(self, v_texture_size_atual, GetGlobal(ram_texture_size));
    if (Equal(GetGlobalReal(ram_texture_size), 0.0)) ScaleForSize(self, 0);
    return result;
}

// The scales stay: the instance already carries the factor of the size in use.
RValue& texture_size_set_sprite(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = CallFn(self, other, &texture_size_get_sprites, {Param(argc, args, 0)});
    SetValue(self, v_texture_size_sprite_index, result);
    Set(self, v_sprite_index, VariantOf(result));
    return result;
}

// Called every frame: one comparison while the size stays; a change keeps the animation's frame.
RValue& texture_size_update(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double size = GetGlobalReal(ram_texture_size);
    if (Equal(GetReal(self, v_texture_size_atual), size)) return result;
    Set(self, v_texture_size_atual, size);
    const double frame = GetReal(self, v_image_index);
    Set(self, v_sprite_index, VariantOf(Get(self, v_texture_size_sprite_index)));
    Set(self, v_image_index, frame);
    ScaleForSize(self, size);
    return result;
}

// Each run halves or doubles the scales the elements have then, so a switch to 0 and back to 1
// gives the first scales back. A variant found only with the upper-case suffix is taken as the
// pair search takes it.
RValue& texture_size_layer_assets_controller(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue elements = Call(self, other, b_layer_get_all_elements, {Param(argc, args, 0)});
    const double size = GetGlobalReal(ram_texture_size);
    Set(self, v_texture_size_atual, GetGlobal(ram_texture_size));
    const bool large = Equal(size, 1.0);
    const double factor = large ? 0.5 : 2;
    const int32_t n = LengthOf(elements);
    for (int32_t i = 0; i < n; ++i) {
        const RValue element = ElementOf(elements, i);
        const RValue sprite = Call(self, other, b_layer_sprite_get_sprite, {element});
        RValue base = Call(self, other, b_sprite_get_name, {sprite});
        DropSizeSuffix(base);
        const RValue variant = large ? Lookup(self, base, k::s2k, &k::s2K) : Lookup(self, base, k::s1k, &k::s1K);
        Call(self, other, b_layer_sprite_change, {element, variant});
        Call(self, other, b_layer_sprite_xscale, {element, CallReal(self, other, b_layer_sprite_get_xscale, {element}) * factor});
        Call(self, other, b_layer_sprite_yscale, {element, CallReal(self, other, b_layer_sprite_get_yscale, {element}) * factor});
    }
    return result;
}

RValue& draw_sprite_texture_size_init(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Set(self, v_texture_size_atual, GetGlobal(ram_texture_size));
    SetDrawScale(self, GetGlobalReal(ram_texture_size));
    return result;
}

// (pair, frame, x, y, rotation, colour, alpha, nine-slice, width, height, left, right, top, bottom):
// frame 0 always; with a nine-slice description the sprite is stretched to width x height with
// those borders, whatever the size, else drawn at the draw scales.
RValue& draw_sprite_texture_size(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue sprite = VariantOf(Param(argc, args, 0));
    const double size = GetGlobalReal(ram_texture_size);
    if (!Equal(GetReal(self, v_texture_size_atual), size)) {
        Set(self, v_texture_size_atual, size);
        SetDrawScale(self, size);
    }
    const RValue& x = Param(argc, args, 2);
    const RValue& y = Param(argc, args, 3);
    const RValue& nineslice = Param(argc, args, 7);
    if (RValue_Kind(&nineslice) != VALUE_UNDEFINED) {
        Call(self, other, b_struct_set, {nineslice, k::enabled, true});
        const Const* borders[] = {&k::left, &k::right, &k::top, &k::bottom};
        for (int i = 0; i < 4; ++i) Call(self, other, b_struct_set, {nineslice, *borders[i], Optional(argc, args, 10 + i, 0)});
        Call(self, other, b_sprite_set_nineslice, {sprite, nineslice});
        Call(self, other, b_draw_sprite_stretched, {sprite, 0, x, y, Optional(argc, args, 8, 0), Optional(argc, args, 9, 0)});
        return result;
    }
    Call(self, other, b_draw_sprite_ext,
         {sprite, 0, x, y, GetReal(self, v_draw_xscale), GetReal(self, v_draw_yscale), Optional(argc, args, 4, 0),
          Optional(argc, args, 5, kWhite), Optional(argc, args, 6, 1)});
    return result;
}

RValue& global_scr_draws_com_texture_size(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_TEXTURE_SIZE(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
