// The enemies' behaviour table: behaviour name -> function, and its one entry, the melee chaser,
// which walks straight at the nearest player, hurts it while within reach and now and then plays
// its moving sound.
#include <string>
#include <unordered_set>

#include "game/battle/Enemies.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/presentation/Sound.h"

namespace game {

Global inimigo_funcoes_comportamento("inimigo_funcoes_comportamento");

namespace inimigos_funcoes {

Global g_inimigo_get_funcao_comportamento("inimigo_get_funcao_comportamento");
Builtin b_ds_map_create("ds_map_create"), b_ds_map_set("ds_map_set"), b_ds_map_find_value("ds_map_find_value");
Builtin b_audio_is_playing("audio_is_playing");
Builtin b_show_debug_message("show_debug_message"), b_irandom_range("irandom_range");
Variable v_id("id"), v_vida_sofrer_dano("vida_sofrer_dano");
BuiltinNumber<kRealFieldX> v_x("x");
BuiltinNumber<kRealFieldY> v_y("y");
BuiltinNumber<kRealFieldSpeed> v_speed("speed");
OwnVariable v_som("som"), v_delay_som_atual("delay_som_atual"), v_delay_som_max("delay_som_max");
OwnVariable v_velocidade("atributo_velocidade_movimento"), v_dano_melee("atributo_dano_por_segundo_melee");

namespace k {
const Const melee{"INIMIGO_MELEE"}, entra{"Entra aqui no inimigo {0}"};
const Const sem_comportamento{"inimigo: nenhum comportamento registrado com o nome \"{0}\"; usa o padrão"};
}  // namespace k

constexpr double kNoone = -4;
constexpr double kAlcance = 175;           // melee reach, pixels
constexpr double kBonusPorTurno = 40;      // speed bonus per turn, pixels per second
constexpr double kMicro = 1000000;         // microseconds per second
constexpr int kSomMin = 250, kSomMax = 1500;  // steps between two moving sounds
constexpr double kSomFalloffRef = 50, kSomFalloffMax = 1000;

// The sound manager's registry entry of the enemy's last moving sound (null when `som` names none
// of this enemy's: none made yet, none made while sound is off, or a registry emptied since).
const RValue* SomEntry(const RValue& registry, const RValue& som, const RValue& id)
{
    if (RValue_Kind(&som) != VALUE_REAL || som.val < 0) return nullptr;
    const RValue* entry = ElementAt(registry, int32_t(som.val));
    if (!entry) return nullptr;
    const RValue* followed = ElementAt(*entry, sound::kFollowed);
    return followed && Equal(*followed, id) ? entry : nullptr;
}

// A new moving sound, unless the last one still plays.
void PlaySoundWhenQuiet(CInstance* self, CInstance* other)
{
    const RValue id = Get(self, v_id), som = Get(self, v_som), registry = GetGlobal(sound::som_array_sons_loop);
    const RValue* entry = SomEntry(registry, som, id);
    if (entry) {
        if (CallReal(self, other, b_audio_is_playing, {ElementOf(*entry, sound::kVoice)}) > 0.5) return;
        CallFn(self, other, &dj_parar_som_em_loop, {som});
    }
    Call(self, other, b_show_debug_message, {k::entra, id});
    Set(self, v_som,
        CallFn(self, other, &dj_criar_som_movel, {id, int(sounds::snd_inimigo_movimento), 0, 0, false, kSomFalloffRef, kSomFalloffMax}));
    Set(self, v_delay_som_atual, GetReal(self, v_delay_som_max));
    Set(self, v_delay_som_max, CallReal(self, other, b_irandom_range, {kSomMin, kSomMax}));
}

// The names asked for that hold no behaviour, each warned of once.
std::unordered_set<std::string>& Unregistered()
{
    static std::unordered_set<std::string> names;
    return names;
}

}  // namespace inimigos_funcoes

using namespace inimigos_funcoes;

// The stored function, or undefined for a name nothing is registered under; such a name is reported
// once, since the enemy made from it falls back on the default behaviour.
RValue& inimigo_get_funcao_comportamento(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& name = Param(argc, args, 0);
    result = Call(self, other, b_ds_map_find_value, {GetGlobal(inimigo_funcoes_comportamento), name});
    if (RValue_Kind(&result) != VALUE_OBJECT && Unregistered().insert(Text(name)).second)
        Call(self, other, b_show_debug_message, {k::sem_comportamento, name});
    return result;
}

// "INIMIGO_MELEE": self is the enemy (argument 0 its id). With no player in the room the enemy
// stands still. The moving sound starts once its countdown has run out and the last one is over:
// a countdown that passed 0 while a sound still played starts it on a later step. `som` holds the
// sound's entry in the sound manager's registry, not a voice or a sound: whether it plays is its
// entry's voice's, and a new sound first releases the finished one's entry and emitter. Every
// enemy runs this every step: the nearest player, the distance and the move are the built-ins'
// answers taken without their calls.
RValue& inimigo_melee(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double ex = GetReal(self, v_x), ey = GetReal(self, v_y);
    const RValue alvo = InstanceNearest(ex, ey, int(objects::obj_player_peleja));
    const int32_t target = int32_t(Real(alvo));
    if (target == kNoone) {
        Set(self, v_speed, 0);
        return result;
    }
    // The player read where it is, found once (the general read would find it for each).
    CInstance* const player = InstanceById(target);
    const double px = player ? GetReal(player, v_x) : GetRealOn(target, v_x);
    const double py = player ? GetReal(player, v_y) : GetRealOn(target, v_y);
    if (GetReal(self, v_delay_som_atual) <= 0) PlaySoundWhenQuiet(self, other);
    Set(self, v_delay_som_atual, GetReal(self, v_delay_som_atual) - 1);
    const double dt = GetGlobalReal(delta_time_corrigido);
    if (PointDistance(ex, ey, px, py) <= kAlcance) {
        Set(self, v_speed, 0);
        RValue dano;
        RValue_SetReal(&dano, GetReal(self, v_dano_melee) / kMicro * dt);
        RValue motivo;
        RValue_SetReal(&motivo, 1);
        RValue method = GetOn(target, v_vida_sofrer_dano);
        // A player form without its damage method (the battle's stand-in players) takes no damage.
        if (RValue_Kind(&method) == VALUE_OBJECT) {
            RValue ignored;
            RValue* margs[] = {&dano, &motivo};
            With(self, other, alvo, [&](CInstance* s, CInstance* o) { VM_CallMethod(s, o, &ignored, 2, &method, margs); });
        }
        return result;
    }
    const double bonus = GetGlobalReal(linha_do_tempo_turno_atual) * kBonusPorTurno;
    const double passo = (GetReal(self, v_velocidade) + bonus) / kMicro * dt;
    MoveTowardsPoint(self, px, py, passo);
    return result;
}

// The table's start-up: the map with its one behaviour, and the lookup's global binding.
RValue& global_scr_inimigos_funcoes(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue map = Call(self, other, b_ds_map_create);
    SetGlobal(inimigo_funcoes_comportamento, map);
    Call(self, other, b_ds_map_set, {map, k::melee, Method(&inimigo_melee)});
    BindGlobal(g_inimigo_get_funcao_comportamento, &inimigo_get_funcao_comportamento);
    return result;
}

}  // namespace game
