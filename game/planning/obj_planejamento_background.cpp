// The planning screen's backdrop and its vertical scroll: a column of three screens 2560 apart (the
// offer, the day and night slots, the special slot) slid so that the screen of the current state
// is in view. The card slots add the scroll (`y_telas`) to their own positions.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/planning/Planning.h"
#include "game/presentation/Textures.h"

namespace game {
namespace planejamento_background {

using namespace planning;

Builtin b_draw_sprite_ext("draw_sprite_ext");

constexpr double kScreen = 2560, kMirrorX = 3440, kSlideTime = 0.5;

}  // namespace planejamento_background
using namespace planejamento_background;

void obj_planejamento_background_create(CInstance* self, CInstance*) { Set(self, v_y_telas, 0); }

void obj_planejamento_background_draw(CInstance* self, CInstance* other)
{
    const double n = Planning_SubStage() + (Truthy(GetOn(kController, v_carta_especial_selecionada)) ? 1 : 0);
    const double y = Real(CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y_telas), -n * kScreen, kSlideTime}));
    Set(self, v_y_telas, y);
    const bool low = variants::SizeIndex() == 0;
    const int sprite = low ? sprites::spr_planejamento_fundo_1k : sprites::spr_planejamento_fundo_2k;
    const double s = low ? 2 : 1;
    Call(self, other, b_draw_sprite_ext, {sprite, 0, 0, y, s, s, 0, kWhite, 1});
    Call(self, other, b_draw_sprite_ext, {sprite, 0, kMirrorX, y + kScreen, -s, s, 0, kWhite, 1});
    Call(self, other, b_draw_sprite_ext, {sprite, 0, 0, y + 2 * kScreen, s, s, 0, kWhite, 1});
}

}  // namespace game
