// The content import tools: the CSV table access, the cell conversions and the column import.
// Each is a script function (the compiled script signature); the global scripts bind them to global
// variables of the same names, so script code reads them by name.
#pragma once

#include <functional>
#include <string>

#include "game/core/Contract.h"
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
    F(json_conteudo_create_form_csv_armas) F(json_conteudo_create_form_csv_personagens_jogaveis)    \
    F(json_conteudo_create_form_csv_cartas) F(json_conteudo_create_form_csv_itens)                  \
    F(json_conteudo_create_form_csv_modificadores) F(json_conteudo_create_form_csv_efeitos_temp)    \
    F(json_conteudo_create_form_csv_inimigos) F(json_conteudo_create_form_csv_comp_quebraveis)      \
    F(json_conteudo_create_form_csv_coletaveis)

// The global scripts of the converters, in the data file's order.
#define KZ_GAME_TABLE_CONVERTER_SCRIPTS(F)                                                           \
    F(scr_planilha_conexao_armas) F(scr_planilha_conexao_personagens_jogaveis)                      \
    F(scr_planilha_conexao_cartas) F(scr_planilha_conexao_itens) F(scr_planilha_conexao_modificadores) \
    F(scr_planilha_conexao_efeitos_temporarios) F(scr_planilha_conexao_inimigos)                    \
    F(scr_planilha_conexao_comp_quebraveis) F(scr_planilha_conexao_coletaveis)

// The converters that extend another converter's file (the weapons' levels, the faith-healer's
// upgrades) and their record builders.
#define KZ_GAME_TWO_STEP_CONVERTERS(F)                                                              \
    F(json_conteudo_create_form_csv_armas_evolucao) F(armas_evolucao_contruir_array_dados_atributo) \
    F(json_conteudo_create_form_csv_benzedeira) F(benzedeira_contruir_array_dados_atributo)

// The sheet downloads of the content import, bound by scr_planilha_conteudo_conexao.
#define KZ_GAME_SHEET_DOWNLOAD(F) F(planilha_google_get_csv) F(planilha_google_http_event) F(planilha_google_is_complete)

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
KZ_GAME_TWO_STEP_CONVERTERS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_SHEET_DOWNLOAD(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_DECLARE_FUNCTION(global_scr_planilha_conexao_armas_evolucao)
KZ_GAME_DECLARE_FUNCTION(global_scr_planilha_conexao_benzedeira)
KZ_GAME_DECLARE_FUNCTION(global_scr_funcoes_array_csv)
KZ_GAME_DECLARE_FUNCTION(global_scr_planilha_conteudo_conexao)
#undef KZ_GAME_DECLARE_FUNCTION

// The developer import tool (game -import-table SHEET CSV_FOLDER CONTENT_FOLDER): the sheet's name
// ("CARTAS", ...) and the two folders, each ending with a separator, that the import object's
// Create event hands to the converter of that sheet. Set before the game starts.
void ImportTable_Request(const char* sheet, const char* csvFolder, const char* contentFolder);
// The converter of a sheet name (the name of its CSV file without ".csv"), or null.
CompiledScriptFn ImportTable_Converter(const char* sheet);

// The import object's Create event: runs the requested converter and ends the game; for the
// content import or the language import it creates that tool's object instead.
void obj_importar_tabela_create(CInstance* self, CInstance* other);

// The content import (game -import-content CONTENT_FOLDER, or -import-csv CSV_FOLDER CONTENT_FOLDER
// with local sheets): whole folder paths ending with a separator; csvFolder "" to download.
void ImportContent_Request(const char* csvFolder, const char* contentFolder);
bool ImportContent_Requested();
void obj_planilha_conteudo_update_create(CInstance* self, CInstance* other);
void obj_planilha_conteudo_update_step(CInstance* self, CInstance* other);
void obj_planilha_conteudo_update_http(CInstance* self, CInstance* other);

// The language import (game -import-language FILE): the file the language sheet is written to.
void ImportLanguage_Request(const char* file);
bool ImportLanguage_Requested();
// The language file's rows from the sheet's CSV text (header "ID" and the offered language codes,
// then one row per id), or undefined when the sheet has no "ID" column.
RValue LanguageSheet_Rows(CInstance* self, const std::string& text);
void obj_localizacao_update_dados_create(CInstance* self, CInstance* other);
void obj_localizacao_update_dados_http(CInstance* self, CInstance* other);

// The steps the converters share (scr_planilha_conexao.cpp).
namespace importacao {
// The banner: two rules, the title line, two rules.
void Banner(CInstance* self, const Const& title);
void Log(CInstance* self, const Arg& text);
// Ends the import with a fatal script error.
void Fatal(CInstance* self, const std::string& text);
// A sheet's CSV file read whole, with its header (row 1 of the file) and the rows marked "SIM" in
// "IMPORTAR PRO VEXLO?".
RValue ReadMarkedSheet(CInstance* self, const std::string& csvPath);
// Stops the import naming the sheet's file when its header row (line 2 of the file) lacks the
// column that every lookup of a step reads: its filters would keep nothing, not even the header.
void RequireColumn(CInstance* self, const RValue& header, const Const& column, const std::string& csvPath);
// Stops the import when a row of the table among [from, to) ends before the column (found in the
// header row): reading its cell would be the runtime's bare index error. The message starts with
// what named(row index) says ("ERRO! ...: a linha 5") and names the column. A column the header
// lacks is left to its lookup's own message.
void RowsReach(CInstance* self, const RValue& table, int32_t headerRow, const Arg& column, int32_t from, int32_t to,
               const std::function<std::string(int32_t)>& named);
// A table read back from an enciphered file another step wrote: an unreadable or empty file is a
// fatal error naming it (going on would write an empty table over it).
RValue ReadBack(CInstance* self, const std::string& path);
// Writes the records to the file, sets the global to what reads back from it (never empty) and
// writes the result log naming the global.
void SaveTable(CInstance* self, const RValue& records, const std::string& path, const Global& global, const char* globalName);
// The text formatted by the string built-in with every line feed replaced by a space.
RValue OneLine(CInstance* self, const Arg& format, const Arg& a, const Arg& b);
extern const Const kRegua;
}  // namespace importacao

// The eleven converters in the order the content import runs them, with the sheet each reads.
struct ContentConverter {
    const char* sheet;
    CompiledScriptFn fn;
};
extern const ContentConverter kContentConverters[11];
// The twelve sheets the content import downloads: [gid, CSV file name], in its order.
struct ContentSheet {
    const char* gid;
    const char* file;
};
extern const ContentSheet kContentSheets[12];
// The ten content files the converters write.
extern const char* const kContentFiles[10];

}  // namespace game
