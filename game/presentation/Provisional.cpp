// PROVISIONAL: these stand in for the texture-memory manager, the layer-asset switchers, the battle
// sprites of instances and their drawing, the sound manager's player sounds and the video player
// until those parts of the presentation area land; each does the least its callers need.
#include "game/presentation/Provisional.h"

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/SettingsFile.h"

namespace game {
namespace {

Builtin show_debug_message("show_debug_message"), b_instance_create_depth("instance_create_depth");
Builtin b_asset_get_index("asset_get_index"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_irandom("irandom"), b_audio_play_sound("audio_play_sound");
Variable v_sprite_index("sprite_index"), v_image_index("image_index"), v_image_xscale("image_xscale");
Variable v_image_yscale("image_yscale");
OwnVariable v_sprite_peleja("sprite_peleja"), v_sprite_peleja_turno_atual("sprite_peleja_turno_atual");
Global ram_texture_size("ram_texture_size"), g_periodo_agora("linha_do_tempo_get_periodo_do_dia_agora");
OwnVariable v_texture_size_atual("texture_size_atual"), v_peleja_turno_atual("peleja_turno_atual");
namespace k {
const Const carregando{"carregando grupo ram: {0}"}, descarregando{"descarregando grupo ram: {0}"};
const Const tamanho{"camada {0}: tamanho de textura {1}"}, periodo{"camada {0}: periodo {1}"};
const Const noite{"Noite"};
}

// The day period as the time line reports it (undefined until the time line is bound).
RValue PeriodNow(CInstance* self)
{
    RValue method = GetGlobal(g_periodo_agora), result;
    if (RValue_Kind(&method) == VALUE_OBJECT) VM_CallMethod(self, nullptr, &result, 0, &method, nullptr);
    return result;
}

// The set's sprite for the period and the texture size in use: set[period][size], 1 for "Noite".
RValue Variant(const RValue& set, const RValue& period)
{
    const RValue* pair = ElementAt(set, Equal(period, k::noite) ? 1 : 0);
    if (!pair) return set;
    const RValue* sprite = ElementAt(*pair, int32_t(GetGlobalReal(ram_texture_size)));
    return sprite ? *sprite : RValue(*pair);
}

void Rescale(CInstance* self, double factor)
{
    Set(self, v_image_xscale, GetReal(self, v_image_xscale) * factor);
    Set(self, v_image_yscale, GetReal(self, v_image_yscale) * factor);
}

}  // namespace

// The texture-memory scripts' start-up, as far as the layers need it: the texture size in use from
// the settings file (1, the 2k art, when it names none).
RValue& global_scr_gerenciamento_ram(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(ram_texture_size, Config_ReadReal(self, config::texture_size, config::texture_size, 1));
    return result;
}

// Reports the group it was asked for; loads nothing.
RValue& ram_grupo_load(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Call(self, other, show_debug_message, {k::carregando, Param(argc, args, 0)});
    return result;
}

// Reports the group it was asked to free; frees nothing.
RValue& ram_grupo_unload(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    Call(self, other, show_debug_message, {k::descarregando, Param(argc, args, 0)});
    return result;
}

// Puts up the loading notice, which goes at its first Draw End while every group counts as loaded.
RValue& ram_load_screen__temp(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Call(self, other, b_instance_create_depth, {0, 0, 0, int(objects::obj_ram_load)});
    return result;
}

// Every group counts as loaded.
RValue& ram_check_is_loaded(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetBool(&result, true);
    return result;
}

// Records the size and reports the layer; the stand-in's layers hold one size of art only.
RValue& texture_size_layer_assets_controller(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue size = GetGlobal(ram_texture_size);
    Set(self, v_texture_size_atual, size);
    Call(self, other, show_debug_message, {k::tamanho, Param(argc, args, 0), size});
    return result;
}

// Records the period and reports the layer; the stand-in's layers have no night variants.
RValue& dia_ou_noite_layer_assets_controller(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue period = PeriodNow(self);
    SetValue(self, v_peleja_turno_atual, period);
    Call(self, other, show_debug_message, {k::periodo, Param(argc, args, 0), period});
    return result;
}

// The set is the sprite of that name itself: the stand-in holds no period or size variants.
RValue& sprite_peleja_create(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    result = Call(self, other, b_asset_get_index, {Param(argc, args, 0)});
    return result;
}

// A set is used as it is; anything else is made a set first (the instance's own sprite for -1).
RValue& sprite_peleja_init(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue set = Param(argc, args, 0);
    if (RValue_Kind(&set) != VALUE_ARRAY) {
        const bool own = RValue_Kind(&set) == VALUE_UNDEFINED || Real(set) == -1;
        set = CallFn(self, other, &sprite_peleja_create, {own ? Get(self, v_sprite_index) : set});
    }
    const RValue period = PeriodNow(self);
    SetValue(self, v_sprite_peleja, set);
    Set(self, v_sprite_index, Variant(set, period));
    SetValue(self, v_sprite_peleja_turno_atual, period);
    const RValue size = GetGlobal(ram_texture_size);
    Set(self, v_texture_size_atual, size);
    if (Real(size) == 0) Rescale(self, 2);
    return result;
}

RValue& sprite_peleja_set_sprite(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue period = PeriodNow(self);
    SetValue(self, v_sprite_peleja, Param(argc, args, 0));
    Set(self, v_sprite_index, Variant(Param(argc, args, 0), period));
    SetValue(self, v_sprite_peleja_turno_atual, period);
    return result;
}

// The frame shown is kept across the switch.
RValue& sprite_peleja_update(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue period = PeriodNow(self);
    const double size = GetGlobalReal(ram_texture_size), shown = GetReal(self, v_texture_size_atual);
    if (shown == size && Equal(Get(self, v_sprite_peleja_turno_atual), period)) return result;
    const double frame = GetReal(self, v_image_index);
    Set(self, v_sprite_index, Variant(Get(self, v_sprite_peleja), period));
    Set(self, v_image_index, frame);
    SetValue(self, v_sprite_peleja_turno_atual, period);
    if (shown != size) {
        Set(self, v_texture_size_atual, size);
        Rescale(self, size == 0 ? 2 : 0.5);
    }
    return result;
}

// Plays the sound at once, not positioned: the stand-in has no emitter following the player.
RValue& dj_criar_som_player(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue sound = Param(argc, args, 0);
    if (RValue_Kind(&sound) == VALUE_ARRAY) sound = ElementOf(sound, int32_t(CallReal(self, other, b_irandom, {LengthOf(sound) - 1})));
    const RValue& priority = Param(argc, args, 1);
    result = Call(self, other, b_audio_play_sound, {sound, RValue_Kind(&priority) == VALUE_UNDEFINED ? Arg(95) : Arg(priority), false});
    return result;
}

RValue& draw_sprite_peleja_init(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

// Draws the set's sprite at scale 1 with the optional angle, colour and alpha.
RValue& draw_sprite_peleja(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    auto orDefault = [&](int i, double d) {
        const RValue& v = Param(argc, args, i);
        return RValue_Kind(&v) == VALUE_UNDEFINED ? Arg(d) : Arg(v);
    };
    Call(self, other, b_draw_sprite_ext,
         {Param(argc, args, 0), Param(argc, args, 1), Param(argc, args, 2), Param(argc, args, 3), 1, 1, orDefault(4, 0),
          orDefault(5, 16777215), orDefault(6, 1)});
    return result;
}

// Plays nothing: the end action runs at once.
RValue& cutscene_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue onEnd = Param(argc, args, 1);
    RValue ignored;
    if (RValue_Kind(&onEnd) == VALUE_OBJECT) VM_CallMethod(self, other, &ignored, 0, &onEnd, nullptr);
    return result;
}

}  // namespace game
