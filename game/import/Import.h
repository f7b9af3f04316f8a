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

// The single-pass table converters, one per content table, each bound by its own global script
// (scr_planilha_conexao_<table>) to the global of its name.
#define KZ_GAME_TABLE_CONVERTERS(F)                                                                  \
    F(json_conteudo_create_form_csv_cartas) F(json_conteudo_create_form_csv_itens)                  \
    F(json_conteudo_create_form_csv_modificadores) F(json_conteudo_create_form_csv_efeitos_temp)    \
    F(json_conteudo_create_form_csv_inimigos) F(json_conteudo_create_form_csv_comp_quebraveis)      \
    F(json_conteudo_create_form_csv_coletaveis)

// The global scripts of the converters, in the data file's order.
#define KZ_GAME_TABLE_CONVERTER_SCRIPTS(F)                                                           \
    F(scr_planilha_conexao_cartas) F(scr_planilha_conexao_itens) F(scr_planilha_conexao_modificadores) \
    F(scr_planilha_conexao_efeitos_temporarios) F(scr_planilha_conexao_inimigos)                    \
    F(scr_planilha_conexao_comp_quebraveis) F(scr_planilha_conexao_coletaveis)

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
KZ_GAME_TABLE_CONVERTERS(KZ_GAME_DECLARE_FUNCTION)
#define KZ_GAME_DECLARE_GLOBAL_SCRIPT(name) KZ_GAME_DECLARE_FUNCTION(global_##name)
KZ_GAME_TABLE_CONVERTER_SCRIPTS(KZ_GAME_DECLARE_GLOBAL_SCRIPT)
#undef KZ_GAME_DECLARE_GLOBAL_SCRIPT
KZ_GAME_DECLARE_FUNCTION(global_scr_funcoes_array_csv)
KZ_GAME_DECLARE_FUNCTION(global_scr_planilha_conteudo_conexao)
#undef KZ_GAME_DECLARE_FUNCTION

// The developer import tool (game -import-table SHEET CSV_FOLDER CONTENT_FOLDER): the sheet's name
// ("CARTAS", ...) and the two folders, each ending with a separator, that the import object's
// Create event hands to the converter of that sheet. Set before the game starts.
void ImportTable_Request(const char* sheet, const char* csvFolder, const char* contentFolder);
// The converter of a sheet name (the name of its CSV file without ".csv"), or null.
CompiledScriptFn ImportTable_Converter(const char* sheet);

// The import object's Create event: runs the requested converter and ends the game.
void obj_importar_tabela_create(CInstance* self, CInstance* other);

}  // namespace game
