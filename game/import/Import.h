// The content import tools: the CSV table access, the cell conversions and the column import.
// Each is a script function (the compiled script signature); the global scripts bind them to global
// variables of the same names, so script code reads them by name.
#pragma once

#include "runner/code/VM_Entry.h"

class CInstance;
struct RValue;

// The CSV table access of scr_funcoes_array_csv, in the order its global script binds them.
#define KZ_GAME_CSV_ACCESS(F)                                                                   \
    F(array_csv_get_value) F(array_csv_get_row_count) F(array_csv_get_column_count)             \
    F(array_csv_get_column_values) F(array_csv_filter_by_column)

// The cell conversions and the table conversion of scr_planilha_conteudo_conexao.
#define KZ_GAME_CONTENT_CONVERSION(F)                                                           \
    F(conteudo_tratamento_dados) F(csv_data_to_real) F(csv_data_to_bool)                        \
    F(csv_data_to_tipo_de_carta) F(csv_data_to_tipo_de_atributo)                                \
    F(csv_data_to_tipo_de_modificador) F(csv_data_to_tipo_de_efeito_temp)                      \
    F(csv_data_to_tipo_de_inimigo) F(csv_data_to_tipo_de_coletavel)                             \
    F(array_csv_importar_coluna_para_json) F(conteudo_check_ids)

namespace game {

// The conversion kinds of a column (TIPO_DE_DADO).
enum TipoDeDado : int {
    TIPO_DE_DADO_BOOL = 0,
    TIPO_DE_DADO_REAL = 1,
    TIPO_DE_DADO_STRING = 2,
    TIPO_DE_DADO_ASSET = 3,
    TIPO_DE_DADO_ARRAY_REAL = 4,
    TIPO_DE_DADO_ARRAY_STRING = 5,
    TIPO_DE_DADO_ARRAY_ASSET = 6,
    TIPO_DE_DADO_TIPO_DE_ATRIBUTO = 7,
    TIPO_DE_DADO_TIPO_DE_CARTA = 8,
    TIPO_DE_DADO_TIPO_DE_MODIFICADOR = 9,
    TIPO_DE_DADO_TIPO_DE_EFEITO_TEMP = 10,
    TIPO_DE_DADO_TIPO_DE_INIMIGO = 11,
    TIPO_DE_DADO_TIPO_DE_COLETAVEL = 12,
    TIPO_DE_DADO_ARRAY_REAL_COLUNAS = 13,
};

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_CSV_ACCESS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_CONTENT_CONVERSION(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_DECLARE_FUNCTION(global_scr_funcoes_array_csv)
KZ_GAME_DECLARE_FUNCTION(global_scr_planilha_conteudo_conexao)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
