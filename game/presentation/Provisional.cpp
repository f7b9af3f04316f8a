// PROVISIONAL: these stand in for the texture-memory manager, the layer-asset switchers, the battle
// sprite drawing, the video player and the render-state scripts until those parts of the presentation area land; each does
// the least its callers need.
#include "game/presentation/Provisional.h"

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/presentation/SettingsFile.h"

namespace game {
namespace {

Builtin show_debug_message("show_debug_message"), b_instance_create_depth("instance_create_depth");
Builtin b_asset_get_index("asset_get_index"), b_draw_sprite_ext("draw_sprite_ext");
Global ram_texture_size("ram_texture_size"), g_periodo_agora("linha_do_tempo_get_periodo_do_dia_agora");
OwnVariable v_texture_size_atual("texture_size_atual"), v_peleja_turno_atual("peleja_turno_atual");
namespace k {
const Const carregando{"carregando grupo ram: {0}"}, descarregando{"descarregando grupo ram: {0}"};
const Const tamanho{"camada {0}: tamanho de textura {1}"}, periodo{"camada {0}: periodo {1}"};
}

// The day period as the time line reports it (undefined until the time line is bound).
RValue PeriodNow(CInstance* self)
{
    RValue method = GetGlobal(g_periodo_agora), result;
    if (RValue_Kind(&method) == VALUE_OBJECT) VM_CallMethod(self, nullptr, &result, 0, &method, nullptr);
    return result;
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

namespace {
Builtin b_gpu_set_blendenable("gpu_set_blendenable"), b_gpu_set_alphatestenable("gpu_set_alphatestenable");
Builtin b_gpu_set_alphatestref("gpu_set_alphatestref");

RValue& Forward(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args, const Builtin& to)
{
    Call(self, other, to, {Param(argc, args, 0)});
    RValue_SetUndefined(&result);
    return result;
}
}  // namespace

RValue& draw_enable_alphablend(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_blendenable);
}
RValue& draw_set_alpha_test(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_alphatestenable);
}
RValue& draw_set_alpha_test_ref_value(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    return Forward(self, other, result, argc, args, b_gpu_set_alphatestref);
}

}  // namespace game
