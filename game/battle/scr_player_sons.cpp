// A walking player's footsteps: two per cycle of its walk animation, on the frame a third of the
// way through and on the last frame, each one of six sounds at random. The day form and the camp
// share one set of six, the night form has another; the set follows the period of the battle's time
// line, not the form's own.
#include <cmath>

#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"

namespace game {
namespace {

// tocar_som_passo has no global: the movement calls it as a method of the moving instance.
Global g_player_set_sounds("player_set_sounds"), g_dj_criar_som_player("dj_criar_som_player");
Builtin b_array_create("array_create"), b_irandom("irandom");
Variable v_event_type("event_type"), v_image_index("image_index"), v_image_number("image_number");
OwnVariable v_som_passos_subimage("som_passos_subimage"), v_snd_passos("snd_passos"), v_virar_piao("virar_piao");

constexpr double kCreateEvent = 0;
constexpr int kSteps = 6;

namespace k {
const Const dia{"Dia"}, acampamento{"Acampamento"};
}

// A footstep through the sound manager's player sound, called by the name its script file binds,
// as a script calls it (a recording double takes its place in the tests).
void PlayerSound(CInstance* self, CInstance* other, const RValue& sound)
{
    RValue method = GetGlobal(g_dj_criar_som_player), arg = sound, none1, none2, ignored;
    RValue* args[] = {&arg, &none1, &none2};
    VM_CallMethod(self, other, &ignored, 3, &method, args);
}

}  // namespace

RValue& player_set_sounds(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (GetReal(self, v_event_type) == kCreateEvent) Set(self, v_som_passos_subimage, 0);
    RValue period;
    linha_do_tempo_get_periodo_do_dia_agora(self, other, period, 0, nullptr);
    const bool day = Equal(period, k::acampamento) || Equal(period, k::dia);
    const int first = day ? int(sounds::snd_passos_dia_1) : int(sounds::snd_passos_noite_1);
    RValue set = Call(self, other, b_array_create, {kSteps});
    for (int i = 0; i < kSteps; ++i) SetElement(set, i, first + i);
    SetValue(self, v_snd_passos, set);
    return result;
}

// On the frame a third of the way through the animation and on its last frame (never on the
// first), once per pass over that frame; nothing while spinning.
RValue& tocar_som_passo(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (Real(Get(self, v_virar_piao)) > 0.5) return result;
    const RValue set = Get(self, v_snd_passos);
    const int32_t i = int32_t(CallReal(self, other, b_irandom, {LengthOf(set) - 1}));
    const double frame = std::floor(GetReal(self, v_image_index)), frames = GetReal(self, v_image_number);
    if (frame > 0 && (frame == std::floor(frames / 3) || frame == frames - 1) && frame != GetReal(self, v_som_passos_subimage)) {
        PlayerSound(self, other, ElementOf(set, i));
        Set(self, v_som_passos_subimage, frame);
    }
    return result;
}

RValue& global_scr_player_sons(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    BindGlobal(g_player_set_sounds, &player_set_sounds);
    return result;
}

}  // namespace game
