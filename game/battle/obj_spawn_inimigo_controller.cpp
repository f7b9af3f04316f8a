// The enemy spawner of the battle room: builds this battle's turn lists, then places the next enemy
// of the current turn's list each time its cooldown runs out (twice as often on a "MaisInimigos"
// turn), reshuffling the list once it is used up, and one mini-boss at the first tick of a
// "MiniChefe" turn.
#include <algorithm>

#include "game/battle/Enemies.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"

namespace game {
namespace spawn_controller {

Builtin b_array_length("array_length"), b_array_shuffle("array_shuffle"), b_irandom_range("irandom_range");
OwnVariable v_cooldown_spawn("cooldown_spawn"), v_index_inimigo("index_inimigo_para_spawnar");
OwnVariable v_index_minichefe("index_minichefe_para_spawnar"), v_minichefe_spawnou("minichefe_spawnou");
OwnVariable v_len("len_inimigos_por_turno_array");

namespace k {
const Const mini_chefe{"MiniChefe"}, mais_inimigos{"MaisInimigos"};
}  // namespace k

constexpr double kMicro = 1000000;

bool Flag(const Global& g) { return Real(GetGlobal(g)) > 0.5; }

void Spawn(CInstance* self, CInstance* other, const RValue& row)
{
    RValue side;  // undefined: the spawn point takes no side
    CallFn(self, other, &spawn_single_random_around, {row, side});
}

}  // namespace spawn_controller

using namespace spawn_controller;

void obj_spawn_inimigo_controller_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &config_arrays_spawn_inimigos);
    CallFn(self, other, &config_arrays_spawn_minichefes);
    // 2 microseconds: the first tick comes on the first active step.
    Set(self, v_cooldown_spawn, 2);
    Set(self, v_index_inimigo, 0);
    Set(self, v_index_minichefe, 0);
    Set(self, v_minichefe_spawnou, false);
    const int32_t turno = ScriptIndex(GetGlobalReal(linha_do_tempo_turno_atual));
    Set(self, v_len, CallReal(self, other, b_array_length, {GetGlobalAt(inimigos_por_turno_array, turno)}));
}

// The interval is added to what is left of the countdown, so a late tick does not shift the ones
// after it. A "MiniChefe" turn without a mini-boss in its list counts its mini-boss as placed.
void obj_spawn_inimigo_controller_step(CInstance* self, CInstance* other)
{
    if (Flag(in_planejamento) || Flag(in_pause_any)) return;
    const int32_t turno = ScriptIndex(GetGlobalReal(linha_do_tempo_turno_atual));
    const double cooldown = GetReal(self, v_cooldown_spawn) - GetGlobalReal(delta_time_corrigido);
    Set(self, v_cooldown_spawn, cooldown);
    // The list walked is the turn's own: a count beyond it (a list replaced since the count was
    // taken) stops at its end, and a turn without a list has nothing to place.
    const RValue list = GetGlobalAt(inimigos_por_turno_array, turno);
    const double len = std::min(GetReal(self, v_len), double(LengthOf(list)));
    // Below 0 as the runtime compares: an interval the steps run down to within the tolerance of 0
    // ticks one step later.
    if (!(Less(cooldown, 0.0) && len > 0)) return;
    RValue evento;
    linha_do_tempo_get_evento_agora(self, other, evento, 0, nullptr);
    RValue intervalo;
    linha_do_tempo_get_cooldown_inimigos_agora(self, other, intervalo, 0, nullptr);
    double cd = Real(intervalo);
    if (Equal(evento, k::mais_inimigos)) cd /= 2;
    Set(self, v_cooldown_spawn, cooldown + cd * kMicro);
    if (Equal(evento, k::mini_chefe) && GetReal(self, v_minichefe_spawnou) < 0.5) {
        const RValue chefes = GetGlobalAt(minichefe_array, turno);
        const int32_t n = LengthOf(chefes);
        if (n > 0) {
            const double index = CallReal(self, other, b_irandom_range, {0, n - 1});
            Set(self, v_index_minichefe, index);
            Spawn(self, other, ElementOf(chefes, int32_t(index)));
        }
        Set(self, v_minichefe_spawnou, true);
    }
    const double index = GetReal(self, v_index_inimigo);
    if (index < len) {
        Spawn(self, other, ElementOf(list, int32_t(index)));
        Set(self, v_index_inimigo, index + 1);
    } else {
        Set(self, v_index_inimigo, 0);
        SetGlobalAt(inimigos_por_turno_array, turno, Call(self, other, b_array_shuffle, {list}));
    }
}

}  // namespace game
