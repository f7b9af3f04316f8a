// The layer controller that keeps the sprites placed on its listed room layers in the texture size
// and the day period in use, and the loading notice that covers the view while a new screen's
// texture groups load.
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Textures.h"

namespace game {
namespace {

Builtin b_array_length("array_length"), b_new_array("@@NewVXLArray@@"), b_event_inherited("event_inherited");
Builtin b_instance_destroy("instance_destroy"), b_draw_set_colour("draw_set_colour"), b_draw_rectangle("draw_rectangle");
Builtin b_draw_text("draw_text");
Global ram_texture_size("ram_texture_size"), g_periodo_agora("linha_do_tempo_get_periodo_do_dia_agora");
Global cam_x("cam_x"), cam_y("cam_y"), xMAX("xMAX"), yMAX("yMAX");
OwnVariable v_layer_assets("layer_assets"), v_layer_asset_size("layer_asset_size");
OwnVariable v_texture_size_atual("texture_size_atual"), v_peleja_turno_atual("peleja_turno_atual");
Variable v_depth("depth");

namespace k {
const Const fundo{"Fundo"}, acampamento{"Acampamento"}, planejamento{"Planejamento"}, loading{"loading_ram"};
}  // namespace k

constexpr double kNoticeBackground = 13626879, kNoticeText = 987415;
constexpr int kNoticeFont = 4;

// The day period, asked of the time line through its script file's binding (undefined until the
// time line is bound).
RValue PeriodNow(CInstance* self)
{
    RValue method = GetGlobal(g_periodo_agora), result;
    if (RValue_Kind(&method) == VALUE_OBJECT) VM_CallMethod(self, nullptr, &result, 0, &method, nullptr);
    return result;
}

// Calls a switcher with each listed layer name.
void ForEachLayer(CInstance* self, CInstance* other, CompiledScriptFn switcher)
{
    const RValue layers = Get(self, v_layer_assets);
    const int32_t count = int32_t(GetReal(self, v_layer_asset_size));
    for (int32_t i = 0; i < count; ++i) CallFn(self, other, switcher, {ElementOf(layers, i)});
}

}  // namespace

void obj_texture_size_layer_asset_controller_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    SetValue(self, v_layer_assets, Call(self, other, b_new_array, {k::fundo}));
}

// The records start at the size and period in use: layers authored for another keep theirs until
// the next change.
void obj_texture_size_layer_asset_controller_create(CInstance* self, CInstance* other)
{
    Set(self, v_layer_asset_size, CallReal(self, other, b_array_length, {Get(self, v_layer_assets)}));
    Set(self, v_texture_size_atual, GetGlobal(ram_texture_size));
    SetValue(self, v_peleja_turno_atual, PeriodNow(self));
}

// Each switcher records what it switched to, so each change switches the layers once. The camp and
// planning never switch the day period: the next battle period does.
void obj_texture_size_layer_asset_controller_draw(CInstance* self, CInstance* other)
{
    if (!Equal(Get(self, v_texture_size_atual), GetGlobal(ram_texture_size)))
        ForEachLayer(self, other, &texture_size_layer_assets_controller);
    const RValue period = PeriodNow(self);
    if (!Equal(Get(self, v_peleja_turno_atual), period) && !Equal(period, k::acampamento) &&
        !Equal(period, k::planejamento))
        ForEachLayer(self, other, &dia_ou_noite_layer_assets_controller);
}

void obj_ram_load_create(CInstance* self, CInstance*) { Set(self, v_depth, -100000); }

// The notice stays until every group of the screen is loaded, then removes itself undrawn.
void obj_ram_load_draw_end(CInstance* self, CInstance* other)
{
    if (Real(CallFn(self, other, &ram_check_is_loaded)) > 0.5) {
        Call(self, other, b_instance_destroy);
        return;
    }
    const double cx = GetGlobalReal(cam_x), cy = GetGlobalReal(cam_y), w = GetGlobalReal(xMAX), h = GetGlobalReal(yMAX);
    Call(self, other, b_draw_set_colour, {kNoticeBackground});
    Call(self, other, b_draw_rectangle, {cx - w, cy - h, cx + w, cy + h, false});
    CallFn(self, other, &draw_set_text, {kNoticeFont, 1, 1, kNoticeText});
    Call(self, other, b_draw_text, {cx, cy, CallFn(self, other, &txt, {k::loading})});
}

}  // namespace game
