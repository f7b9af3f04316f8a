// The life bars of the battle, drawn in the world under each player's form of the current period
// and under every enemy but the breakable compartments: a frame dark by day and cream otherwise,
// and a filling from the left shaded from red (no life) to green (full life), not clamped.
#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"

namespace game {
namespace barras_de_vida {

Global g_multiplayer_n_jogadores("multiplayer_n_jogadores");
Builtin b_instance_exists("instance_exists"), b_draw_set_colour("draw_set_colour"), b_draw_rectangle("draw_rectangle");
Builtin b_merge_colour("merge_colour");
Variable v_x("x"), v_y("y"), v_object_index("object_index");
OwnVariable v_vida_get_porcetagem("vida_get_porcetagem");

constexpr double kFrameDay = 987415, kFrameOther = 13626879, kEmpty = 4274122, kFull = 3774599;

namespace k {
const Const dia{"Dia"};
}

// One bar: the frame `border` units around a filling 200 wide, `height` high, `top` below the centre.
struct Bar {
    double top, height, border;
};
constexpr Bar kPlayerBar{60, 20, 5}, kEnemyBar{54, 6, 2};

void DrawBar(CInstance* self, CInstance* other, const Bar& bar, double frameColour)
{
    const double x = GetReal(self, v_x), y = GetReal(self, v_y);
    Call(self, other, b_draw_set_colour, {frameColour});
    Call(self, other, b_draw_rectangle,
         {x - 100 - bar.border, y + bar.top - bar.border, x + 100 + bar.border, y + bar.top + bar.height + bar.border, false});
    RValue method = Get(self, v_vida_get_porcetagem), fraction;
    VM_CallMethod(self, other, &fraction, 0, &method, nullptr);
    const double f = Real(fraction);
    Call(self, other, b_draw_set_colour, {Call(self, other, b_merge_colour, {kEmpty, kFull, f})});
    Call(self, other, b_draw_rectangle, {x - 100, y + bar.top, x - 100 + 200 * f, y + bar.top + bar.height, false});
}

}  // namespace barras_de_vida

using namespace barras_de_vida;

void obj_draw_barras_de_vida_player_draw(CInstance* self, CInstance* other)
{
    const RValue period = LinhaDoTempo_PeriodoAgora();
    const double frameColour = Equal(period, k::dia) ? kFrameDay : kFrameOther;
    const int32_t players = int32_t(Real(GetGlobal(g_multiplayer_n_jogadores)));
    for (int32_t i = 0; i < players; ++i) {
        const RValue form = CallFn(self, other, &player_get_instancia, {i, LinhaDoTempo_PeriodoAgora()});
        // A player without its form stops the whole drawing for this frame, enemies included.
        if (CallReal(self, other, b_instance_exists, {form}) < 0.5) return;
        With(self, other, form, [frameColour](CInstance* s, CInstance* o) { DrawBar(s, o, kPlayerBar, frameColour); });
    }
    With(self, other, int(objects::obj_inimigo), [frameColour](CInstance* s, CInstance* o) {
        if (GetReal(s, v_object_index) == int(objects::obj_comp_quebravel)) return;
        DrawBar(s, o, kEnemyBar, frameColour);
    });
}

}  // namespace game
