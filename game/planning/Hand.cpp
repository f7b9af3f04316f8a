// The hand of cards on the planning screen: a thin object that owns the hand view's state and
// lays the hand's band out from the view; the hand routines do the per-frame work.
#include <algorithm>

#include "game/cards/Cards.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"

namespace game {
namespace planning_hand {
namespace {

OwnVariable v_botao_id("botao_id");
constexpr int32_t kPlayers = 4;
constexpr double kHandId = 13;

}  // namespace
}  // namespace planning_hand

using namespace planning_hand;

void obj_planejamento_mao_cartas_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &cartas_em_maos_draw_init);
    Set(self, v_botao_id, kHandId);
    for (int32_t p = 0; p < kPlayers; ++p) SetGlobalAt(cartas_em_maos_selecionada, p, -1);
}

// The band starts 270 inside the view's left edge (never left of 310), rests 490 above its bottom
// (never below 1950) and ends 1450 inside its right edge, at most 1600 wide.
void obj_planejamento_mao_cartas_draw(CInstance* self, CInstance* other)
{
    const double camX = GetGlobalReal(cam_x), camY = GetGlobalReal(cam_y);
    const double xMeio = GetGlobalReal(xMEIO), yMeio = GetGlobalReal(yMEIO);
    const double x = std::max(200.0, camX - xMeio + 160) + 110;
    const double y = std::min(1950.0, camY + yMeio - 490);
    const double w = std::min(1600.0, camX + xMeio - x - 1050 - 250 - 150);
    RValue undefined;
    CallFn(self, other, &cartas_em_maos_draw, {0, x, y, w, undefined});
}

}  // namespace game
