// The content tables: one enciphered JSON array of rows per table in "conteudos/" beside the data
// file, loaded at start-up into a global, and read cell by cell through getters named after the
// table and the column. Each table's column list below is the one source of its getters: the
// getter functions, their global variables and the order in which the table's script file binds
// them. A row's id ("AR003") names its row by its digits; every getter shares one row access.
#pragma once

#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

// T(table enum, global variable, file name, loading script file, prints itself at load)
#define KZ_CONTENT_TABLES(T)                                                                       \
    T(armas, conteudo_armas, "ARMAS.zkordi", scr_estrutura_dados_armas, false)                     \
    T(benzedeira, benzedeira_atributos_gerais, "BENZEDEIRA.zkordi", scr_estrutura_dados_benzedeira, true) \
    T(cartas, conteudo_cartas, "CARTAS.zkordi", scr_estrutura_dados_cartas, false)                 \
    T(coletaveis, conteudo_coletaveis, "COLETAVEIS.zkordi", scr_estrutura_dados_coletaveis, false) \
    T(comp_quebraveis, conteudo_comp_quebraveis, "COMP_QUEBRAVEIS.zkordi", scr_estrutura_dados_comp_quebraveis, false) \
    T(efeitos_temp, conteudo_efeitos_temp, "EFEITOS_TEMP.zkordi", scr_estrutura_dados_efeitos_temporarios, false) \
    T(inimigos, conteudo_inimigos, "INIMIGOS.zkordi", scr_estrutura_dados_inimigos, false)         \
    T(itens, conteudo_itens, "ITENS.zkordi", scr_estrutura_dados_itens, false)                     \
    T(modificadores, conteudo_modificadores, "MODIFICADORES.zkordi", scr_estrutura_dados_modificadores, false) \
    T(personagens_jogaveis, conteudo_personagens_jogaveis, "PERSONAGENS_JOGAVEIS.zkordi",          \
      scr_estrutura_dados_personagens_jogaveis, true)

// The getter families. Extra is, for Function, the behaviour lookup (ContentLookup); for
// ClassList, the rarity column (the four class columns follow `column`).
//   Plain      the cell as stored (an array column is the table's own array)
//   PerLevel   element level - 1 of the cell's array; level defaults to 1
//   ClassList  a new array: the rarity (when asked) and the four class columns, placeholders dropped
//   Function   the behaviour registered under the cell's name, or undefined
//   SizePair   the texture-size pair of the cell's sprite name
//   BattleSet  the day and night battle sprite set of the cell's sprite name
//   Asset      the asset of the cell's name (-1 for none)
//   Scaled     the cell times the enemy-strength factor of the current difficulty
//   Micro      the cell (seconds) times 1000000
// G(table, column name, column, family, extra), per table in declaration order.
#define KZ_CONTENT_ARMAS(G)                                                                        \
    G(armas, id, 0, Plain, 0) G(armas, nome, 1, Plain, 0) G(armas, is_nivel_max, 2, Plain, 0)      \
    G(armas, nivel_max_original_id, 3, Plain, 0) G(armas, atributos_dano, 4, PerLevel, 0)          \
    G(armas, atributos_recarga, 5, PerLevel, 0) G(armas, atributos_projeteis, 6, PerLevel, 0)      \
    G(armas, atributos_velocidade_projeteis, 7, PerLevel, 0) G(armas, atributos_critico, 8, PerLevel, 0) \
    G(armas, atributos_duracao, 9, PerLevel, 0) G(armas, atributos_area, 10, PerLevel, 0)          \
    G(armas, atributos_dano_especial, 11, PerLevel, 0) G(armas, atributos_duracao_especial, 12, PerLevel, 0) \
    G(armas, class_raridade, 13, Plain, 0) G(armas, class, 14, ClassList, 13)                      \
    G(armas, relacao_carta_id, 18, Plain, 0) G(armas, funcao_ataque, 19, Function, kLookupArma)     \
    G(armas, funcao_dano_projetil, 20, Function, kLookupArma) G(armas, sprite_carta, 21, SizePair, 0) \
    G(armas, sprite_planejamento, 22, SizePair, 0) G(armas, sprite_ataque, 23, BattleSet, 0)

#define KZ_CONTENT_CARTAS(G)                                                                       \
    G(cartas, id, 0, Plain, 0) G(cartas, nome, 1, Plain, 0) G(cartas, tipo, 2, Plain, 0)           \
    G(cartas, titulo_id, 3, Plain, 0) G(cartas, texto_id, 4, Plain, 0) G(cartas, preco_calango, 5, Plain, 0) \
    G(cartas, preco_base, 6, Plain, 0) G(cartas, mult_preco_por_ciclo, 7, Plain, 0)               \
    G(cartas, class_raridade, 8, Plain, 0) G(cartas, arma_id, 9, Plain, 0) G(cartas, item_id, 10, Plain, 0) \
    G(cartas, modificador_id, 11, Plain, 0) G(cartas, efeito_temporario_id, 12, Plain, 0)          \
    G(cartas, desbloqueio_inicial, 13, Plain, 0) G(cartas, desbloqueio_mini_chefe, 14, Plain, 0)   \
    G(cartas, desbloqueio_mini_chefe_id, 15, Plain, 0) G(cartas, desbloqueio_calango, 16, Plain, 0) \
    G(cartas, desbloqueio_comp_quebravel, 17, Plain, 0) G(cartas, desbloqueio_manha, 18, Plain, 0)

#define KZ_CONTENT_COLETAVEIS(G)                                                                   \
    G(coletaveis, nome, 1, Plain, 0) G(coletaveis, id, 0, Plain, 0) G(coletaveis, tipo, 2, Plain, 0) \
    G(coletaveis, is_destaque, 3, Plain, 0) G(coletaveis, valor_real, 4, Plain, 0)                 \
    G(coletaveis, valor_string, 5, Plain, 0) G(coletaveis, raridade, 6, Plain, 0)                  \
    G(coletaveis, funcao_coleta, 7, Function, kLookupColetaveis) G(coletaveis, sprite_peleja, 8, BattleSet, 0)

#define KZ_CONTENT_COMP_QUEBRAVEIS(G)                                                              \
    G(comp_quebraveis, nome, 1, Plain, 0) G(comp_quebraveis, id, 0, Plain, 0)                      \
    G(comp_quebraveis, mapas, 2, Plain, 0) G(comp_quebraveis, raridade, 3, Plain, 0)               \
    G(comp_quebraveis, raridade_dos_drops, 4, Plain, 0) G(comp_quebraveis, sprite_fechado, 5, BattleSet, 0) \
    G(comp_quebraveis, sprite_abrindo, 6, BattleSet, 0) G(comp_quebraveis, sprite_aberto, 7, BattleSet, 0)

#define KZ_CONTENT_EFEITOS_TEMP(G)                                                                 \
    G(efeitos_temp, id, 0, Plain, 0) G(efeitos_temp, nome, 1, Plain, 0)                            \
    G(efeitos_temp, descricao_id, 2, Plain, 0) G(efeitos_temp, relacao_carta_id, 3, Plain, 0)      \
    G(efeitos_temp, class_raridade, 4, Plain, 0) G(efeitos_temp, efeito_tipo, 5, Plain, 0)         \
    G(efeitos_temp, efeito_duracao, 6, Micro, 0) G(efeitos_temp, valor_auxiliar_real_a, 7, Plain, 0) \
    G(efeitos_temp, valor_auxiliar_real_b, 8, Plain, 0) G(efeitos_temp, valor_auxiliar_real_c, 9, Plain, 0) \
    G(efeitos_temp, valor_auxiliar_string_a, 10, Plain, 0) G(efeitos_temp, valor_auxiliar_string_b, 11, Plain, 0) \
    G(efeitos_temp, valor_auxiliar_string_c, 12, Plain, 0)                                         \
    G(efeitos_temp, funcao_inicial, 13, Function, kLookupEfeitoTemp)                               \
    G(efeitos_temp, funcao_update, 14, Function, kLookupEfeitoTemp)                                \
    G(efeitos_temp, funcao_final, 15, Function, kLookupEfeitoTemp)                                 \
    G(efeitos_temp, sprite_carta, 16, SizePair, 0) G(efeitos_temp, sprite_icone_hud, 17, SizePair, 0)

#define KZ_CONTENT_INIMIGOS(G)                                                                     \
    G(inimigos, id, 0, Plain, 0) G(inimigos, nome, 1, Plain, 0) G(inimigos, wiki_id_descricao, 2, Plain, 0) \
    G(inimigos, tipo, 3, Plain, 0) G(inimigos, mapas, 4, Plain, 0) G(inimigos, dias, 5, Plain, 0)  \
    G(inimigos, corpo_a_corpo, 6, Plain, 0) G(inimigos, longa_distancia, 7, Plain, 0)              \
    G(inimigos, drop_categoria, 8, Plain, 0) G(inimigos, drop_chance, 9, Plain, 0)                 \
    G(inimigos, vida_max, 10, Scaled, 0) G(inimigos, velocidade_movimento, 11, Plain, 0)           \
    G(inimigos, dano_por_segundo_melee, 12, Scaled, 0) G(inimigos, dano_por_projetil, 13, Scaled, 0) \
    G(inimigos, recarga, 14, Plain, 0) G(inimigos, atributo_n_projeteis, 15, Plain, 0)             \
    G(inimigos, atributo_velocidade_projeteis, 16, Plain, 0) G(inimigos, atributo_duracao_ataque, 17, Plain, 0) \
    G(inimigos, funcao_comportamento, 18, Function, kLookupInimigo)                                \
    G(inimigos, spr_parado_dia, 19, Asset, 0) G(inimigos, spr_andando_dia, 20, Asset, 0)           \
    G(inimigos, spr_ataque_dia, 21, Asset, 0) G(inimigos, spr_projetil_dia, 22, Asset, 0)          \
    G(inimigos, array_frequencia_por_turno, 27, Plain, 0)

#define KZ_CONTENT_ITENS(G)                                                                        \
    G(itens, id, 0, Plain, 0) G(itens, nome, 1, Plain, 0) G(itens, atributo_melhorado, 2, Plain, 0) \
    G(itens, valor_da_melhoria, 3, Plain, 0) G(itens, relacao_carta_id, 4, Plain, 0)               \
    G(itens, class_raridade, 5, Plain, 0) G(itens, class, 6, ClassList, 5)                         \
    G(itens, funcao_ligar, 10, Function, kLookupItem) G(itens, funcao_desligar, 11, Function, kLookupItem) \
    G(itens, sprite_planejamento, 12, SizePair, 0) G(itens, sprite_carta, 13, SizePair, 0)

#define KZ_CONTENT_MODIFICADORES(G)                                                                \
    G(modificadores, id, 0, Plain, 0) G(modificadores, nome, 1, Plain, 0)                          \
    G(modificadores, descricao_id, 2, Plain, 0) G(modificadores, efeito_tipo, 3, Plain, 0)         \
    G(modificadores, efeito_valor_numerico_a, 4, Plain, 0) G(modificadores, efeito_valor_numerico_b, 5, Plain, 0) \
    G(modificadores, efeito_valor_numerico_c, 6, Plain, 0) G(modificadores, efeito_valor_string_a, 7, Plain, 0) \
    G(modificadores, efeito_valor_string_b, 8, Plain, 0) G(modificadores, efeito_valor_string_c, 9, Plain, 0) \
    G(modificadores, relacao_carta_id, 10, Plain, 0) G(modificadores, class_raridade, 11, Plain, 0) \
    G(modificadores, funcao_inicial, 12, Function, kLookupModificador)                             \
    G(modificadores, funcao_update, 13, Function, kLookupModificador)                              \
    G(modificadores, funcao_troca_turno, 14, Function, kLookupModificador)                         \
    G(modificadores, funcao_final, 15, Function, kLookupModificador)                               \
    G(modificadores, sprite_carta, 16, SizePair, 0) G(modificadores, sprite_para_planejamento, 17, SizePair, 0)

// F(getter script file, column list)
#define KZ_CONTENT_GETTER_FILES(F)                                                                 \
    F(scr_funcoes_get_armas, KZ_CONTENT_ARMAS) F(scr_funcoes_get_cartas, KZ_CONTENT_CARTAS)        \
    F(scr_funcoes_get_coletaveis, KZ_CONTENT_COLETAVEIS)                                           \
    F(scr_funcoes_get_comp_quebraveis, KZ_CONTENT_COMP_QUEBRAVEIS)                                 \
    F(scr_funcoes_get_efeitos_temporarios, KZ_CONTENT_EFEITOS_TEMP)                                \
    F(scr_funcoes_get_inimigos, KZ_CONTENT_INIMIGOS) F(scr_funcoes_get_itens, KZ_CONTENT_ITENS)    \
    F(scr_funcoes_get_modificadores, KZ_CONTENT_MODIFICADORES)

// The behaviour lookups a Function getter hands its name to: each is the global method its owning
// area binds (`arma_get_funcao`, ...).
#define KZ_CONTENT_LOOKUPS(L)                                                                      \
    L(kLookupArma, arma_get_funcao) L(kLookupColetaveis, coletaveis_get_funcao)                    \
    L(kLookupEfeitoTemp, efeito_temp_get_funcao) L(kLookupInimigo, inimigo_get_funcao_comportamento) \
    L(kLookupItem, item_get_funcao) L(kLookupModificador, modificador_get_funcao)

namespace game {

struct Global;

// The tables' globals (conteudo_armas, ...), which other areas walk directly.
#define KZ_CONTENT_DECLARE_TABLE(e, var, file, loader, prints) extern Global var;
KZ_CONTENT_TABLES(KZ_CONTENT_DECLARE_TABLE)
#undef KZ_CONTENT_DECLARE_TABLE

namespace content {
#define KZ_CONTENT_TABLE_ENUM(e, var, file, loader, prints) e,
enum Table : int { KZ_CONTENT_TABLES(KZ_CONTENT_TABLE_ENUM) kTableCount };
#undef KZ_CONTENT_TABLE_ENUM
#define KZ_CONTENT_LOOKUP_ENUM(e, name) e,
enum Lookup : int { KZ_CONTENT_LOOKUPS(KZ_CONTENT_LOOKUP_ENUM) kLookupCount };
#undef KZ_CONTENT_LOOKUP_ENUM
// The tables' globals by Table, and the behaviour lookups' by Lookup: an area that shares one of
// these globals uses these.
extern Global* const g_tables[kTableCount];
extern Global g_lookups[kLookupCount];
// The selected language code and the language maps (scr_localizacao).
extern Global g_localizacao_idioma, g_localizacao_ds_map;
}  // namespace content

#define KZ_CONTENT_DECLARE_GETTER(table, name, column, family, extra)                               \
    RValue& conteudo_##table##_get_##name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
#define KZ_CONTENT_DECLARE_FILE(file, list) list(KZ_CONTENT_DECLARE_GETTER)
KZ_CONTENT_GETTER_FILES(KZ_CONTENT_DECLARE_FILE)
#undef KZ_CONTENT_DECLARE_FILE
#undef KZ_CONTENT_DECLARE_GETTER

// Localised texts (scr_localizacao).
#define KZ_GAME_LOCALISATION(F)                                                                    \
    F(txt) F(localizacao_set_idioma) F(localizacao_create_ds_map) F(localizacao_get_csv) F(draw_text_stretched)
#define KZ_CONTENT_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_LOCALISATION(KZ_CONTENT_DECLARE_FUNCTION)
#undef KZ_CONTENT_DECLARE_FUNCTION

}  // namespace game
