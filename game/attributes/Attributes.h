// The attribute engine: the three attribute accumulators (passive items, temporary effects,
// modifiers), the thirty final attribute values that combine them with the character's base values,
// the faith-healer's blessings and the difficulty, and the text of an attribute change.
//
// An accumulator keeps, per player slot (0 to 3), half of the day cycle (0 "Dia", 1 "Noite") and
// attribute identifier (0 to 26), the list of changes in force ([source, value] records, or -1 when no
// list was ever started) and the value they fold into (a sum from 0 or a product from 1, by the
// identifier; 0 and 19 are never folded and keep -314). Writers edit the lists and call the
// instance's update for the slot; readers take the folded value with get, which folds nothing.
#pragma once

#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

// A(instance, script file's global script, change lists global, final values global, reset, update, get)
#define KZ_ATTRIBUTE_ACCUMULATORS(A)                                                                      \
    A(itens, global_scr_item_atributos, itens_atributos_lista_alteracoes, itens_atributos_valor_final,     \
      itens_atributos_reset, itens_atributos_valor_final_update, itens_atributos_get)                      \
    A(efeitos_temp, global_scr_efeitos_temp_atributos, efeitos_temp_atributos_lista_alteracoes,            \
      efeitos_temp_atributos_valor_final, efeitos_temp_atributos_reset,                                    \
      efeitos_temp_atributos_valor_final_update, efeitos_temp_atributos_get)                               \
    A(modificadores, global_scr_modificador_atributos, modificadores_atributos_lista_alteracoes,           \
      modificadores_atributos_valor_final, modificadores_atributos_reset,                                  \
      modificadores_atributos_valor_final_update, modificadores_atributos_get)

// The final-value functions of scr_funcoes_get_atributos, in the order its global script binds them.
#define KZ_ATTRIBUTE_FINAL_VALUES(F)                                                                       \
    F(atributo_get_valor_final_vida_maxima) F(atributo_get_valor_final_cura)                               \
    F(atributo_get_valor_final_armadura) F(atributo_get_valor_final_de_recarga_arma_aceleracao)            \
    F(atributo_get_valor_final_de_dano_da_arma) F(atributo_get_valor_final_de_dano_especial_da_arma)       \
    F(atributo_get_valor_final_de_numero_de_projeteis) F(atributo_get_valor_final_de_velocidade_dos_projeteis) \
    F(atributo_get_valor_final_de_duracao_das_armas)                                                       \
    F(atributo_get_valor_final_de_duracao_dano_especial_das_armas)                                         \
    F(atributo_get_valor_final_de_frequencia_de_criticos) F(atributo_get_valor_final_de_area_dos_ataques)  \
    F(atributo_get_valor_final_de_velocidade_de_movimento) F(atributo_get_valor_final_de_area_de_coleta)   \
    F(atributo_get_valor_final_de_ganho_de_pontos_de_bencao) F(atributo_get_valor_final_de_ganho_de_reis)  \
    F(atributo_get_valor_final_de_numero_max_ressureicoes_extras_do_personagem)                            \
    F(atributo_get_valor_final_de_numero_max_ressureicoes_geral)                                           \
    F(atributo_get_valor_final_de_sorte_extra_do_personagem) F(atributo_get_valor_final_de_sorte_geral)    \
    F(atributo_get_valor_final_de_rerolls_max) F(atributo_get_valor_final_de_banimentos_max)               \
    F(atributo_get_valor_final_de_cartas_ofertadas_no_calango)                                             \
    F(atributo_get_valor_final_de_cartas_ofertadas_na_cartomante)                                          \
    F(atributo_get_valor_final_de_cartas_ganhas_no_planejamento)                                           \
    F(atributo_get_valor_final_de_numero_max_cartas_na_mao)                                                \
    F(atributo_get_valor_final_de_numero_max_armas_equipadas)                                              \
    F(atributo_get_valor_final_de_numero_max_itens_equipadas)                                              \
    F(atributo_get_valor_final_de_numero_max_mod_bons_equipadas)                                           \
    F(atributo_get_valor_final_de_numero_max_mod_ruins_equipadas)

namespace game {

struct Global;

// The attribute identifiers (ATRIBUTO_TIPO), as the label converter csv_data_to_tipo_de_atributo
// gives them for the content tables' labels.
enum AtributoTipo : int {
    ATRIBUTO_NAO_SE_APLICA = 0,
    ATRIBUTO_VIDA_MAXIMA = 1,
    ATRIBUTO_CURA = 2,
    ATRIBUTO_ARMADURA = 3,
    ATRIBUTO_RECARGA = 4,
    ATRIBUTO_DANO = 5,
    ATRIBUTO_NUMERO_PROJETEIS = 6,
    ATRIBUTO_VELOCIDADE_PROJETEIS = 7,
    ATRIBUTO_DURACAO = 8,
    ATRIBUTO_CRITICOS = 9,
    ATRIBUTO_AREA_ATAQUES = 10,
    ATRIBUTO_VELOCIDADE_MOVIMENTO = 11,
    ATRIBUTO_AREA_COLETA = 12,
    ATRIBUTO_PONTOS_DE_BENCAO = 13,
    ATRIBUTO_RESSURREICOES = 14,
    ATRIBUTO_SORTE = 15,
    ATRIBUTO_REIS = 16,
    ATRIBUTO_REROLLS = 17,
    ATRIBUTO_BANIMENTOS = 18,
    ATRIBUTO_CARTAS_CALANGO = 19,
    ATRIBUTO_CARTAS_CARTOMANTE = 20,
    ATRIBUTO_CARTAS_PLANEJAMENTO = 21,
    ATRIBUTO_CARTAS_NA_MAO = 22,
    ATRIBUTO_ARMAS = 23,
    ATRIBUTO_ITENS = 24,
    ATRIBUTO_MOD_BONS = 25,
    ATRIBUTO_MOD_RUINS = 26,
    ATRIBUTO_COUNT = 27
};

// How an accumulator folds an identifier's changes, and how a final value combines its sources.
enum class Fold { None, Sum, Product };
Fold Atributo_Fold(int32_t identifier);

namespace attributes {
#define KZ_ATTRIBUTE_INSTANCE_ENUM(e, file, lists, finals, reset, update, get) e,
enum Accumulator : int { KZ_ATTRIBUTE_ACCUMULATORS(KZ_ATTRIBUTE_INSTANCE_ENUM) kAccumulatorCount };
#undef KZ_ATTRIBUTE_INSTANCE_ENUM
// Each instance's two globals, by Accumulator (a writer appends its records through the lists).
extern Global* const g_lists[kAccumulatorCount];
extern Global* const g_finals[kAccumulatorCount];
// An instance's get with the period already told apart (IsNight): the folded value as stored, with
// the get's own script errors for a slot or identifier it has no place for. The final values read
// three of these for every value they work out.
bool IsNight(const RValue& period);
double Accumulated(Accumulator instance, const RValue& slot, bool night, int32_t id);
// The three instances' values for one slot, half and identifier, by Accumulator (the slot read once).
void AccumulatedAll(const RValue& slot, bool night, int32_t id, double (&values)[kAccumulatorCount]);
}  // namespace attributes

#define KZ_ATTRIBUTE_DECLARE(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
#define KZ_ATTRIBUTE_DECLARE_INSTANCE(e, file, lists, finals, reset, update, get) \
    KZ_ATTRIBUTE_DECLARE(reset) KZ_ATTRIBUTE_DECLARE(update) KZ_ATTRIBUTE_DECLARE(get)
KZ_ATTRIBUTE_ACCUMULATORS(KZ_ATTRIBUTE_DECLARE_INSTANCE)
KZ_ATTRIBUTE_FINAL_VALUES(KZ_ATTRIBUTE_DECLARE)
// atributo_get_alteracao_valor_em_string(value, type or its label): the change as the number text
// that cards and popups place in their wording.
KZ_ATTRIBUTE_DECLARE(atributo_get_alteracao_valor_em_string)
#undef KZ_ATTRIBUTE_DECLARE_INSTANCE
#undef KZ_ATTRIBUTE_DECLARE

}  // namespace game
