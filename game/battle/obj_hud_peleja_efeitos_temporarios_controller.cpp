// The column of player 0's active temporary effects of the current period's form, near the view's
// right edge: per effect a background disc, a pie shrinking as its time runs out (green for a good
// effect, red for a bad one) and its icon. An effect enters at the top and slides down to the end of
// the column; when one ends, those below it slide up.
#include "game/attributes/Equipment.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Textures.h"

namespace game {
namespace efeitos_hud {

Builtin b_array_union("array_union");
Variable v_x("x"), v_y("y");
OwnVariable v_distancia("distancia_entre_efeitos"), v_sprite_fundo("sprite_fundo");
OwnVariable v_spr_hud("spr_hud"), v_tipo("tipo"), v_timer("timer"), v_duracao("duracao"), v_y_draw_offset("y_draw_offset");

constexpr double kGood = 3774599, kBad = 4274122, kRadius = 60;

namespace k {
const Const dia{"Dia"}, fundo{"spr_hud_fundo_cooldown"};
}

}  // namespace efeitos_hud

using namespace efeitos_hud;

void obj_hud_peleja_efeitos_temporarios_controller_create(CInstance* self, CInstance* other)
{
    Set(self, v_distancia, 150);
    CallFn(self, other, &draw_sprite_peleja_init);
    SetValue(self, v_sprite_fundo, CallFn(self, other, &sprite_peleja_create, {k::fundo}));
}

void obj_hud_peleja_efeitos_temporarios_controller_draw(CInstance* self, CInstance* other)
{
    const int32_t form = Equal(LinhaDoTempo_PeriodoAgora(), k::dia) ? 0 : 1;
    const RValue good = ElementOf(GetGlobalAt(efeitos_temp_ativos_bons, 0), form);
    const RValue bad = ElementOf(GetGlobalAt(efeitos_temp_ativos_ruins, 0), form);
    const RValue shown = Call(self, other, b_array_union, {good, bad});
    const double x = GetGlobalReal(cam_x) + 1114, y = GetGlobalReal(cam_y) - 308;
    Set(self, v_x, x);
    Set(self, v_y, y);
    const double step = GetReal(self, v_distancia);
    const RValue fundo = Get(self, v_sprite_fundo);
    double target = 0;
    for (int32_t i = 0; i < LengthOf(shown); ++i) {
        const int32_t e = int32_t(Real(ElementOf(shown, i)));
        const RValue icon = CallFn(self, other, &texture_size_get_sprites, {GetOn(e, v_spr_hud)});
        // An effect starts at the top indicator's place: its Create sets its offset to 0.
        const double offset = Real(CallFn(self, other, &lerp_delta_time, {GetOn(e, v_y_draw_offset), target, 1}));
        SetOn(e, v_y_draw_offset, offset);
        target += step;
        const double cy = y + offset;
        const double colour = GetRealOn(e, v_tipo) == 1 ? kGood : kBad;
        CallFn(self, other, &draw_sprite_peleja, {fundo, 0, x, cy});
        CallFn(self, other, &draw_pie, {x, cy, GetOn(e, v_timer), GetOn(e, v_duracao), colour, kRadius, 1});
        CallFn(self, other, &draw_sprite_peleja, {icon, 0, x, cy});
    }
}

}  // namespace game
