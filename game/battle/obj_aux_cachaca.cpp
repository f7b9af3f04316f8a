// The screen effects of two temporary effects, kept in the battle room's two helper instances: the
// drink's sway and blur, and the curupira's feet, which turn the players' controls backwards. The
// effects' behaviours switch the flags; the drink's helper turns its flags into the parameters of
// the room's distortion and blur filters every drawn frame, with no frame-rate correction: it fades
// in over 20 frames, sways once per 1000 frames and fades out over 50 once its effect ends. Its
// phase is never reset, so a later drink sways on from where the last one stopped. Without both
// filter layers in the room nothing changes, the strength included.
// A filter whose parameters leave the picture as it is (a zero blur vector, a zero distortion radius)
// is switched off for the frame: each would otherwise run a full-screen pass that changes nothing.
#include <algorithm>
#include <cmath>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {
namespace aux_efeitos_de_tela {

Builtin b_layer_get_fx("layer_get_fx"), b_fx_set_parameter("fx_set_parameter"), b_array_create("array_create");
Builtin b_layer_enable_fx("layer_enable_fx");
OwnVariable v_cachaca_ativo("cachaca_ativo"), v_cachaca_offset("cachaca_offset");
OwnVariable v_cachaca_intensidade("cachaca_intensidade"), v_cachaca_desligando("cachaca_desligando");
OwnVariable v_curupira_ativo("curupira_ativo");

namespace k {
const Const distorcao{"Efeito_Distorcao"}, blur{"Efeito_Blur"}, blur_vector{"g_LinearBlurVector"};
const Const angle{"g_DistortAngle"}, radius{"g_DistortRadius"}, offset{"g_DistortOffset"};
}  // namespace k

constexpr double kFadeIn = 0.05, kFadeOut = 0.02, kPhaseStep = 0.001, kSway = 50, kRadius = 15, kBlur = 10;

bool NoFilter(const RValue& fx) { return RValue_Kind(&fx) != VALUE_OBJECT && Real(fx) == -1; }

}  // namespace aux_efeitos_de_tela

using namespace aux_efeitos_de_tela;

void obj_aux_cachaca_create(CInstance* self, CInstance*)
{
    Set(self, v_cachaca_ativo, false);
    Set(self, v_cachaca_offset, 0);
    Set(self, v_cachaca_intensidade, 0);
    Set(self, v_cachaca_desligando, false);
}

void obj_aux_cachaca_draw(CInstance* self, CInstance* other)
{
    const RValue distorcao = Call(self, other, b_layer_get_fx, {k::distorcao});
    const RValue blur = Call(self, other, b_layer_get_fx, {k::blur});
    if (NoFilter(distorcao) || NoFilter(blur)) return;
    RValue vector = Call(self, other, b_array_create, {2, 0});
    if (!Truthy(Get(self, v_cachaca_ativo))) {
        Call(self, other, b_fx_set_parameter, {blur, k::blur_vector, vector});
        for (const Const* p : {&k::angle, &k::radius, &k::offset}) Call(self, other, b_fx_set_parameter, {distorcao, *p, 0});
        Call(self, other, b_layer_enable_fx, {k::blur, false});
        Call(self, other, b_layer_enable_fx, {k::distorcao, false});
        return;
    }
    StoreElement(vector, 0, kBlur);
    Call(self, other, b_fx_set_parameter, {blur, k::blur_vector, vector});
    double intensidade = GetReal(self, v_cachaca_intensidade);
    if (Truthy(Get(self, v_cachaca_desligando))) {
        intensidade -= kFadeOut;
        // "0 or less" as the runtime compares: the crumb that repeated steps of 0.02 can leave above
        // 0 (from a strength of 0.2, say) ends the fade on its frame instead of one frame later.
        if (LessEq(intensidade, 0)) {
            intensidade = 0;
            Set(self, v_cachaca_ativo, false);
            Set(self, v_cachaca_desligando, false);
        }
    } else if (intensidade < 1) {
        intensidade = std::min(intensidade + kFadeIn, 1.0);
    }
    Set(self, v_cachaca_intensidade, intensidade);
    const double offset = GetReal(self, v_cachaca_offset) + kPhaseStep;
    Set(self, v_cachaca_offset, offset);
    const double sway = kSway * std::sin(offset * 2 * M_PI);
    Call(self, other, b_fx_set_parameter, {distorcao, k::angle, sway * intensidade});
    Call(self, other, b_fx_set_parameter, {distorcao, k::radius, kRadius * intensidade});
    Call(self, other, b_fx_set_parameter, {distorcao, k::offset, offset});
    Call(self, other, b_layer_enable_fx, {k::blur, true});
    Call(self, other, b_layer_enable_fx, {k::distorcao, intensidade != 0});
}

void obj_aux_pes_curupira_create(CInstance* self, CInstance*) { Set(self, v_curupira_ativo, false); }

}  // namespace game
