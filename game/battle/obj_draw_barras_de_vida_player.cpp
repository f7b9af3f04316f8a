// The life bars of the battle, drawn in the world under each player's form of the current period
// and under every enemy but the breakable compartments: a frame dark by day and cream otherwise,
// and a filling from the left shaded from red (no life) to green (full life), not clamped.
#include "game/battle/Enemies.h"
#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"

namespace game {
namespace barras_de_vida {

Global g_multiplayer_n_jogadores("multiplayer_n_jogadores");
Builtin b_instance_exists("instance_exists");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
Variable v_object_index("object_index");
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

// The life fraction by the instance's own getter. An enemy's is the enemy getter bound to it, which
// reads two numbers: called directly, without the method call's set-up.
double LifeFraction(CInstance* self, CInstance* other)
{
    RValue fraction;
    const RValue* in = OwnIn(self, v_vida_get_porcetagem);
    CInstance* bound = nullptr;
    if (in && MethodFunction(*in, &bound) == &inimigo_vida_get_porcetagem && bound == self) {
        inimigo_vida_get_porcetagem(self, other, fraction, 0, nullptr);
    } else {
        RValue method = in ? *in : Get(self, v_vida_get_porcetagem);
        VM_CallMethod(self, other, &fraction, 0, &method, nullptr);
    }
    return Real(fraction);
}

// Each rectangle is drawn in its own colour, leaving the draw colour alone; the bars' last colour
// (the last filling's) is set once when the drawing ends, as drawing each in the draw colour left it.
struct BarPainter {
    double frameColour;
    double lastColour = 0;
    bool drawn = false;

    void Draw(CInstance* self, CInstance* other, const Bar& bar)
    {
        const double x = GetReal(self, v_x), y = GetReal(self, v_y);
        DrawRectangleColour(x - 100 - bar.border, y + bar.top - bar.border, x + 100 + bar.border, y + bar.top + bar.height + bar.border,
                            frameColour, false);
        const double f = LifeFraction(self, other);
        lastColour = MergeColour(kEmpty, kFull, f);
        drawn = true;
        DrawRectangleColour(x - 100, y + bar.top, x - 100 + 200 * f, y + bar.top + bar.height, lastColour, false);
    }
    void Finish() const
    {
        if (drawn) DrawSetColour(lastColour);
    }
};

}  // namespace barras_de_vida

using namespace barras_de_vida;

void obj_draw_barras_de_vida_player_draw(CInstance* self, CInstance* other)
{
    const RValue period = LinhaDoTempo_PeriodoAgora();
    BarPainter painter{Equal(period, k::dia) ? kFrameDay : kFrameOther};
    const int32_t players = int32_t(Real(GetGlobal(g_multiplayer_n_jogadores)));
    for (int32_t i = 0; i < players; ++i) {
        const RValue form = CallFn(self, other, &player_get_instancia, {i, LinhaDoTempo_PeriodoAgora()});
        // A player without its form stops the whole drawing for this frame, enemies included.
        if (CallReal(self, other, b_instance_exists, {form}) < 0.5) return painter.Finish();
        With(self, other, form, [&painter](CInstance* s, CInstance* o) { painter.Draw(s, o, kPlayerBar); });
    }
    With(self, other, int(objects::obj_inimigo), [&painter](CInstance* s, CInstance* o) {
        if (ObjectIndexOf(s, v_object_index) == int(objects::obj_comp_quebravel)) return;
        painter.Draw(s, o, kEnemyBar);
    });
    painter.Finish();
}

}  // namespace game
