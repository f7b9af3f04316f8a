// The battle's time line (one day or night period per turn, 30 turns) and the run flow between the
// camp, a battle and the planning phase. Each script file's global script binds its functions to
// the globals of the same names as method values.
#pragma once

#include "game/core/Contract.h"

#define KZ_GAME_LINHA_DO_TEMPO(F)                                                                               \
    F(linha_do_tempo_set) F(linha_do_tempo_start) F(linha_do_tempo_next) F(linha_do_tempo_get_periodo_do_dia_agora) \
    F(linha_do_tempo_get_cooldown_inimigos_agora) F(linha_do_tempo_get_evento_agora)                                \
    F(create_linha_do_tempo_events_hud) F(draw_linha_do_tempo)
#define KZ_GAME_RUN_FLOW(F) F(peleja_start) F(peleja_end) F(planejamento_start) F(planejamento_end)

namespace game {

// The time line and its turn, the planning flag and the stopwatch of the current period.
extern Global linha_do_tempo, linha_do_tempo_turno_atual, in_planejamento;
extern Global cronometro_time_atual, cronometro_proporcao, cronometro_duracao_dia_e_noite;
// The currency the battle reward is paid in.
extern Global reis;

// The number of turns of a battle; the last is kTurns - 1.
constexpr int32_t kTurns = 30;
// The battle background's tint by day and by night.
constexpr double kTintDia = 13626879, kTintNoite = 987415;

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_LINHA_DO_TEMPO(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_RUN_FLOW(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

// What linha_do_tempo_get_periodo_do_dia_agora answers, read in place for the instances that ask
// every frame: a constant text, or the current turn's cell of the time line. Valid until the time
// line, its turn or the planning flag next changes.
const RValue& LinhaDoTempo_PeriodoAgora();

}  // namespace game
