// The faith-healer's blessings: permanent upgrades of one attribute each, through the levels 0 to 5.
// A blessing record is an array of 11 values: [level, upgradable, title text id, description text
// id, UI sprite base name, then one [price of the next step, value] pair per level 0-5]. The 13
// general records live in `benzedeira_atributos_gerais`; each playable character's row holds a pair
// of form lists (day, night), each a label followed by 12 records. Only the levels change at run
// time, and they travel in the save's ini.
#pragma once

#include <cstdint>

#include "game/core/Contract.h"

class CInstance;
struct RValue;

// The queries (record, general index or character/index/form), the setters and the save and load of
// the levels, each bound to a global of its own name by its script file.
#define KZ_BLESSING_QUERIES(F)                                                                            \
    F(benzedeira_get_level_atributo_direto) F(benzedeira_get_level_atributo_geral)                        \
    F(benzedeira_get_level_atributo_personagem) F(benzedeira_get_level_max_atributo_direto)               \
    F(benzedeira_get_level_max_atributo_geral) F(benzedeira_get_level_max_atributo_personagem)            \
    F(benzedeira_get_custo_upgrade_atributo_direto) F(benzedeira_get_custo_upgrade_atributo_geral)        \
    F(benzedeira_get_custo_upgrade_atributo_personagem) F(benzedeira_check_upgradar_atributo_direto)      \
    F(benzedeira_check_upgradar_atributo_geral) F(benzedeira_check_upgradar_atributo_personagem)          \
    F(benzedeira_get_txt_id_titulo_atributo_direto) F(benzedeira_get_txt_id_descricao_atributo_direto)    \
    F(benzedeira_get_titulo_geral) F(benzedeira_get_titulo_personagem) F(benzedeira_get_descricao_geral)  \
    F(benzedeira_get_descricao_personagem) F(benzedeira_get_sprite_ui_atributo_direto)                    \
    F(benzedeira_get_sprite_ui_geral) F(benzedeira_get_sprite_ui_personagem)                              \
    F(benzedeira_get_valor_atributo_direto) F(benzedeira_get_valor_atributo_geral)                        \
    F(benzedeira_get_valor_atributo_personagem)
#define KZ_BLESSING_SETTERS(F) \
    F(benzedeira_set_level_atributo_direto) F(benzedeira_set_level_atributo_geral) F(benzedeira_set_level_atributo_personagem)
#define KZ_BLESSING_SAVING(F) F(benzedeira_salvar_upgrades_gerais) F(benzedeira_load_upgrades_gerais)

namespace game {

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_BLESSING_QUERIES(KZ_GAME_DECLARE_FUNCTION)
KZ_BLESSING_SETTERS(KZ_GAME_DECLARE_FUNCTION)
KZ_BLESSING_SAVING(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

// The record slot of level 0's [price, value] pair, and the number of levels a record can hold.
constexpr int32_t Blessing_kFirstPair = 5, Blessing_kLevels = 6;

// The highest level whose value exists (-1 to 5): one below the first level marked missing.
int32_t Blessing_MaxLevel(const RValue& record);
// What the step up from `level` costs: its own price, or the nearest lower step's where its price
// is marked missing; -1 when no step up to it has a price (or the level is below 0).
double Blessing_StepPrice(const RValue& record, int32_t level);
// A saved level made safe for a record: truncated, and held to [0, highest level] (0 for a value
// that is no number or a record without levels).
double Blessing_SafeLevel(const RValue& record, double level);

// What benzedeira_get_valor_atributo_personagem(data, index, form, fallback) answers, for the final
// attribute values, which ask it for nearly every value a hit works out: the form already told apart
// (Blessing_IsDayForm), nothing copied, no argument values made; the same script errors for data,
// a form list or a record that is no array, or an index outside it.
double Blessing_CharacterValue(const RValue& data, int32_t index, bool day, double fallback);
// Whether a form value names the day form: only the exact text "Dia" does.
bool Blessing_IsDayForm(const RValue& form);

}  // namespace game
