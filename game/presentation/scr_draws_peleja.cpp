// Day-and-night sets: much of the battle's art has a day and a night variant, each again a 1k/2k
// pair, so a set is [day pair, night pair] read as set[period][texture size], the period being 1
// at night ("Noite") and 0 otherwise (day, the camp, planning). Instances and drawing objects
// follow both the period and the texture size; the sprite elements of a room layer follow the
// period through the layer-asset controller.
#include <cstring>

#include "game/core/Contract.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"
#include "runner/value/ValueOps.h"

namespace game {

using namespace variants;

namespace {

Global ram_texture_size("ram_texture_size");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_SPRITE_PELEJA(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF

Builtin b_sprite_get_name("sprite_get_name"), b_array_create("array_create"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_layer_get_all_elements("layer_get_all_elements"), b_layer_sprite_get_sprite("layer_sprite_get_sprite");
Builtin b_layer_sprite_change("layer_sprite_change");
Variable v_sprite_index("sprite_index"), v_image_index("image_index");
OwnVariable v_sprite_peleja("sprite_peleja"), v_turno("sprite_peleja_turno_atual"), v_texture_size_atual("texture_size_atual");
OwnVariable v_draw_xscale("draw_xscale"), v_draw_yscale("draw_yscale"), v_peleja_turno_atual("peleja_turno_atual");

namespace k {
const Const dia{"_dia"}, noite{"_noite"}, dia_periodo{"Dia"}, noite_periodo{"Noite"};
}

constexpr double kWhite = 16777215;

// The time line hands out its own constant texts, so the same pointer usually settles it.
bool SameText(const RValue& a, const RValue& b)
{
    if (RValue_Kind(&a) != VALUE_STRING || RValue_Kind(&b) != VALUE_STRING) return Equal(a, b);
    return a.str == b.str || std::strcmp(Text(a), Text(b)) == 0;
}

int32_t PeriodIndex(const RValue& period) { return SameText(period, k::noite_periodo.v) ? 1 : 0; }

// set[period][size], with the runtime's errors for a cell that is missing or no array.
RValue SpriteOf(const RValue& set, int32_t period) { return CheckedElement(CheckedElement(set, period), SizeIndex()); }

bool AllMissing(const RValue& day, const RValue& night)
{
    for (const RValue* pair : {&day, &night})
        for (int32_t i = 0; i < 2; ++i)
            if (Real(CheckedElement(*pair, i)) != -1) return false;
    return true;
}

// The sprite of the set for the instance's period and size, applied keeping the animation frame.
void ShowFrom(CInstance* self, const RValue& set, int32_t period)
{
    const double frame = GetReal(self, v_image_index);
    Set(self, v_sprite_index, SpriteOf(set, period));
    Set(self, v_image_index, frame);
}

}  // namespace

// Any variant's name, the plain names and the base itself give the same set; a base without day or
// night variants gives its plain pair for both periods.
RValue& sprite_peleja_create(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue base = BaseName(self, Param(argc, args, 0));
    DropSizeSuffix(base);
    DropSuffix(base, k::dia);
    DropSuffix(base, k::noite);
    RValue day = PairOf(self, RValue_Add(&base, &k::dia.v)), night = PairOf(self, RValue_Add(&base, &k::noite.v));
    if (AllMissing(day, night)) day = night = PairOf(self, base);
    result = Call(self, nullptr, b_array_create, {2});
    SetElement(result, 0, day);
    SetElement(result, 1, night);
    return result;
}

// A set, a name or a sprite; none (-1) takes the instance's own sprite.
RValue& sprite_peleja_init(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue set = SetUpArgument(self, other, argc, args, &sprite_peleja_create);
    SetValue(self, v_sprite_peleja, set);
    const RValue period = LinhaDoTempo_PeriodoAgora();
    Set(self, v_sprite_index, SpriteOf(set, PeriodIndex(period)));
    SetValue(self, v_turno, period);
    Set(self, v_texture_size_atual, GetGlobal(ram_texture_size));
    if (Equal(GetGlobalReal(ram_texture_size), 0.0)) ScaleForSize(self, 0);
    return result;
}

// The scales and the recorded size stay as they are.
RValue& sprite_peleja_set_sprite(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& set = Param(argc, args, 0);
    SetValue(self, v_sprite_peleja, set);
    const RValue period = LinhaDoTempo_PeriodoAgora();
    Set(self, v_sprite_index, SpriteOf(set, PeriodIndex(period)));
    SetValue(self, v_turno, period);
    return result;
}

// Called every frame: while the size and the period stay, two comparisons.
RValue& sprite_peleja_update(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double size = GetGlobalReal(ram_texture_size);
    const RValue& period = LinhaDoTempo_PeriodoAgora();  // only this instance changes below
    const bool sizeChanged = !Equal(GetReal(self, v_texture_size_atual), size);
    if (!sizeChanged && SameText(Get(self, v_turno), period)) return result;
    ShowFrom(self, Get(self, v_sprite_peleja), PeriodIndex(period));
    SetValue(self, v_turno, period);
    if (sizeChanged) {
        Set(self, v_texture_size_atual, size);
        ScaleForSize(self, size);
    }
    return result;
}

RValue& draw_sprite_peleja_init(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Set(self, v_texture_size_atual, GetGlobal(ram_texture_size));
    SetValue(self, v_turno, k::dia_periodo);
    SetDrawScale(self, GetGlobalReal(ram_texture_size));
    return result;
}

// (set, frame, x, y, rotation, colour, alpha): frame 0 always. A plain pair in place of a set is
// drawn the same by day and by night.
RValue& draw_sprite_peleja(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& set = Param(argc, args, 0);
    const RValue period = LinhaDoTempo_PeriodoAgora();
    const RValue& cell = CheckedElement(set, PeriodIndex(period));
    const RValue sprite = RValue_Kind(&cell) == VALUE_ARRAY ? VariantOf(cell) : VariantOf(set);
    const double size = GetGlobalReal(ram_texture_size);
    if (!Equal(GetReal(self, v_texture_size_atual), size) || !SameText(Get(self, v_turno), period)) {
        SetValue(self, v_turno, period);
        if (!Equal(GetReal(self, v_texture_size_atual), size)) {
            Set(self, v_texture_size_atual, size);
            SetDrawScale(self, size);
        }
    }
    Call(self, other, b_draw_sprite_ext,
         {sprite, 0, Param(argc, args, 2), Param(argc, args, 3), GetReal(self, v_draw_xscale), GetReal(self, v_draw_yscale),
          Optional(argc, args, 4, 0), Optional(argc, args, 5, kWhite), Optional(argc, args, 6, 1)});
    return result;
}

// The scales stay: the texture size has not changed. A layer the room lacks has no elements.
RValue& dia_ou_noite_layer_assets_controller(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue elements = Call(self, other, b_layer_get_all_elements, {Param(argc, args, 0)});
    const RValue period = LinhaDoTempo_PeriodoAgora();
    SetValue(self, v_peleja_turno_atual, period);
    const int32_t index = PeriodIndex(period);
    const int32_t n = LengthOf(elements);
    for (int32_t i = 0; i < n; ++i) {
        const RValue element = ElementOf(elements, i);
        const RValue name = Call(self, other, b_sprite_get_name, {Call(self, other, b_layer_sprite_get_sprite, {element})});
        const RValue set = CallFn(self, other, &sprite_peleja_create, {name});
        Call(self, other, b_layer_sprite_change, {element, SpriteOf(set, index)});
    }
    return result;
}

RValue& global_scr_draws_peleja(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
#define KZ_GAME_BIND(fn) BindGlobal(g_##fn, &fn);
    KZ_GAME_SPRITE_PELEJA(KZ_GAME_BIND)
#undef KZ_GAME_BIND
    return result;
}

}  // namespace game
