// The content import tools called as the game's units call them, on the stand-in data file loaded
// in this process (its built-ins, assets and globals are the game's own). Fatal script errors are
// caught as the runner's script exception and their message compared.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/Settings.h"
#include "game/core/Utilities.h"
#include "game/content/Content.h"
#include "game/import/Import.h"
#include "runner/code/Exceptions.h"
#include "runner/file/FileResolve.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/gc/ScriptObject.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/RunnerProcess.h"
#include "tests/game/GameFixture.h"

namespace {

using game::Arg;

game::Builtin imp_array_length("array_length");

class Import : public GameFixture {
protected:
    // The fatal error's message the call ends with ("" when it returns).
    static std::string Fatal(CompiledScriptFn fn, std::initializer_list<Arg> args)
    {
        try {
            Fn(fn, args);
        } catch (KZVXLException& ex) {
            return game::Text(*KZObjectBase_FindVarByName(ex.value.obj, "message"));
        }
        return "";
    }
    // A CSV table from its text, as the converters read a sheet.
    static RValue Csv(const char* text) { return Fn(&game::csv_para_array, {text}); }
    // A value as one line: texts as they are, numbers by %g, true/false, arrays in brackets.
    static std::string Show(const RValue& v)
    {
        if (RValue_Kind(&v) == VALUE_ARRAY) {
            std::string out = "[";
            const int n = int(game::CallReal(Self(), nullptr, imp_array_length, {v}));
            for (int i = 0; i < n; ++i) out += (i ? "|" : "") + Show(game::ElementOf(v, i));
            return out + "]";
        }
        if (RValue_Kind(&v) == VALUE_UNDEFINED) return "undefined";
        if (RValue_Kind(&v) == VALUE_BOOL) return v.val > 0.5 ? "true" : "false";
        if (RValue_Kind(&v) == VALUE_STRING) return game::Text(v);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", game::Real(v));
        return buffer;
    }
};

const char* const kImportTable = "ID,NOME,ID,Nota \n"
                           "a0,x,b0,n0\n"
                           "a1,y,b1\n";

TEST_F(Import, CsvAccessByColumnName)
{
    RValue t = Csv(kImportTable);
    // The leftmost of two equal headers.
    EXPECT_EQ(Show(Fn(&game::array_csv_get_column_values, {t, "ID", RValue()})), "[a0|a1]");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_value, {t, "NOME", 0, 2})), "y");
    // A trailing space or another case does not match; a row past the end is undefined.
    EXPECT_EQ(Show(Fn(&game::array_csv_get_value, {t, "Nota", 0, 1})), "undefined");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_value, {t, "nome", 0, 1})), "undefined");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_value, {t, "NOME", 0, 3})), "undefined");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_column_values, {t, "Nota", RValue()})), "[]");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_row_count, {t})), "3");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_row_count, {"x"})), "0");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_column_count, {t, 2})), "3");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_column_count, {t, 3})), "0");
    // An undefined row is not below the row count: the row message and the neutral result, no
    // conversion error; a numeric text is compared and indexed by its number.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Show(Fn(&game::array_csv_get_value, {t, "NOME", 0, RValue()})), "undefined");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_column_count, {t, RValue()})), "0");
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string undefinedRow = "Linha 'undefined' est\xC3\xA1 fora do intervalo da planilha.";
    const size_t first = log.find(undefinedRow);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(undefinedRow, first + 1), std::string::npos) << log;
    EXPECT_EQ(Show(Fn(&game::array_csv_get_value, {t, "NOME", 0, "2"})), "y");
    // The filter keeps the header and the matching rows; none matching gives the header alone, a
    // missing column an empty table; rows before the header row never reach the result.
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "NOME", 0, "y"})), "[[ID|NOME|ID|Nota ]|[a1|y|b1]]");
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "NOME", 0, "z"})), "[[ID|NOME|ID|Nota ]]");
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "nada", 0, "y"})), "[]");
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "a0", 1, "a1"})), "[[a0|x|b0|n0]|[a1|y|b1]]");

    // Any other bad index is the runtime's index error, as table[i][j] gives it: a data row shorter
    // than the column is no empty cell, and a negative row, a header row outside the table or a
    // table that is no array is never answered with a message and a neutral value.
    const std::string outside = "index out of bounds request ", notArray = "trying to index variable that is not an array";
    EXPECT_EQ(Fatal(&game::array_csv_get_column_values, {t, "Nota ", 0}), outside + "3 maximum size is 3");
    EXPECT_EQ(Fatal(&game::array_csv_filter_by_column, {t, "Nota ", 0, "n0"}), outside + "3 maximum size is 3");
    EXPECT_EQ(Fatal(&game::array_csv_get_value, {t, "Nota ", 0, 2}), outside + "3 maximum size is 3");
    EXPECT_EQ(Fatal(&game::array_csv_get_value, {t, "NOME", 0, -1}), outside + "-1 maximum size is 3");
    EXPECT_EQ(Fatal(&game::array_csv_get_column_count, {t, -1}), outside + "-1 maximum size is 3");
    EXPECT_EQ(Fatal(&game::array_csv_get_value, {t, "ID", 5, 1}), outside + "5 maximum size is 3");
    EXPECT_EQ(Fatal(&game::array_csv_filter_by_column, {t, "ID", -1, "a0"}), outside + "-1 maximum size is 3");
    for (CompiledScriptFn fn : {&game::array_csv_get_value, &game::array_csv_filter_by_column})
        EXPECT_EQ(Fatal(fn, {"x", "ID", 0, 1}), notArray);
    EXPECT_EQ(Fatal(&game::array_csv_get_column_values, {"x", "ID", 0}), notArray);
}

TEST_F(Import, CellNumbersAndFlags)
{
    struct Case {
        const char* text;
        const char* real;
    } reals[] = {{"12,5", "12.5"}, {"50%", "0.5"}, {"12,5%", "0.125"}, {"1.5", "1.5"}, {"", "0"}};
    for (const Case& c : reals) EXPECT_EQ(Show(Fn(&game::csv_data_to_real, {c.text})), c.real) << c.text;
    EXPECT_EQ(Show(Fn(&game::csv_data_to_real, {"", -314})), "-314");
    EXPECT_NE(Fatal(&game::csv_data_to_real, {"abc"}), "");
    for (const char* yes : {"sim", "Sim", "verdade", "s", "TRUE", "1"}) EXPECT_EQ(Show(Fn(&game::csv_data_to_bool, {yes})), "true") << yes;
    for (const char* no : {"N\xC3\x83O", "0", "", "SIM ", " SIM"}) EXPECT_EQ(Show(Fn(&game::csv_data_to_bool, {no})), "false") << no;
}

TEST_F(Import, TypeConvertersAndTheirFatalTexts)
{
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_carta, {"BOA | Aquisi\xC3\xA7\xC3\xA3o de Arma"})), "0");
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_carta, {"ESPECIAL"})), "8");
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_atributo, {"N\xC3\xBAmero de Mod. Ruins [Pragas] (GERAL)"})), "26");
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_modificador, {"RUIM"})), "-1");
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_efeito_temp, {"BOM"})), "1");
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_inimigo, {"MINI CHEFE"})), "1");
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_coletavel, {"R\xC3\x89IS"})), "5");
    // The empty attribute is undefined quietly.
    EXPECT_EQ(Fatal(&game::csv_data_to_tipo_de_atributo, {""}), "");
    EXPECT_EQ(Show(Fn(&game::csv_data_to_tipo_de_atributo, {""})), "undefined");
    const std::string rule = "##########################\n", rules = rule + rule + rule;
    struct Case {
        CompiledScriptFn fn;
        const char* text;
        std::string message;
    } fatal[] = {
        {&game::csv_data_to_tipo_de_carta, "BOA|Aquisi\xC3\xA7\xC3\xA3o de Arma", "Valor inv\xC3\xA1lido para TIPO_DE_CARTA: BOA|Aquisi\xC3\xA7\xC3\xA3o de Arma"},
        {&game::csv_data_to_tipo_de_carta, "", rules + "ERRO! Tem uma carta sem defini\xC3\xA7\xC3\xA3o de seu tipo.\n" + rules},
        {&game::csv_data_to_tipo_de_atributo, "Vida m\xC3\xA1xima", "Valor inv\xC3\xA1lido para ATRIBUTO_TIPO: Vida m\xC3\xA1xima"},
        {&game::csv_data_to_tipo_de_modificador, "", rules + "ERRO! Tipo de modificador em um modificador est\xC3\xA1 sem atribui\xC3\xA7\xC3\xA3o.\n" + rules},
        {&game::csv_data_to_tipo_de_efeito_temp, "bom", "Valor inv\xC3\xA1lido para EFEITOS_TEMP_TIPO: bom"},
        {&game::csv_data_to_tipo_de_inimigo, "", rules + "ERRO! Tipo de inimigo em um inimigo est\xC3\xA1 sem atribui\xC3\xA7\xC3\xA3o.\n" + rules},
        {&game::csv_data_to_tipo_de_coletavel, "", rules + "ERRO! Tipo de coletavel em um coletavel est\xC3\xA1 sem atribui\xC3\xA7\xC3\xA3o.\n" + rules},
    };
    for (const Case& c : fatal) EXPECT_EQ(Fatal(c.fn, {c.text}), c.message) << c.text;
}

game::Builtin imp_array_create("array_create"), imp_array_push("array_push");

// One column imported into fresh records (an array holding one empty record) with the kind.
class ImportColumn : public Import {
protected:
    static RValue EmptyRecords()
    {
        RValue records = game::Call(Self(), nullptr, imp_array_create, {0});
        game::Call(Self(), nullptr, imp_array_push, {records, game::Call(Self(), nullptr, imp_array_create, {0})});
        return records;
    }
    static RValue Records(const char* header, const char* cells, int position, int kind)
    {
        // A second column, so that an empty cell still makes a row.
        RValue table = Csv((std::string(header) + ",Z\n" + cells + ",z\n").c_str());
        return Fn(&game::array_csv_importar_coluna_para_json, {table, header, EmptyRecords(), position, kind});
    }
};

TEST_F(ImportColumn, ListsAndKinds)
{
    struct Case {
        const char* cell;
        int kind;
        const char* record;
    } cases[] = {
        {"\"a, b\"", game::TIPO_DE_DADO_ARRAY_STRING, "[a|b]"},
        {"\"a,,b\"", game::TIPO_DE_DADO_ARRAY_STRING, "[a||b]"},
        {"1;2;2", game::TIPO_DE_DADO_ARRAY_REAL, "[1|2]"},
        {"\"0,5\"", game::TIPO_DE_DADO_ARRAY_REAL, "[0|5]"},
        {"\"\"", game::TIPO_DE_DADO_ARRAY_REAL, "[0]"},
        {"\"1,2;3\"", game::TIPO_DE_DADO_ARRAY_REAL, "[1|2|3]"},  // both separators in one cell
        {"\"a,b;c\"", game::TIPO_DE_DADO_ARRAY_STRING, "[a|b;c]"},
        {"sim", game::TIPO_DE_DADO_BOOL, "true"},
        {"\"2,5\"", game::TIPO_DE_DADO_REAL, "2.5"},
        {"CHEFE", game::TIPO_DE_DADO_TIPO_DE_INIMIGO, "2"},
        {"spr_planejamento_turno", game::TIPO_DE_DADO_ASSET, "spr_planejamento_turno"},
        {"\"spr_planejamento_turno;spr_acamp_badogue\"", game::TIPO_DE_DADO_ARRAY_ASSET, "[spr_planejamento_turno|spr_acamp_badogue]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(Records("C", c.cell, 0, c.kind)), "[[" + std::string(c.record) + "]]") << c.cell;
    // The empty cell as texts: one empty text.
    RValue empty = game::ElementOf(game::ElementOf(Records("C", "\"\"", 0, game::TIPO_DE_DADO_ARRAY_STRING), 0), 0);
    EXPECT_EQ(game::CallReal(Self(), nullptr, imp_array_length, {empty}), 1);
    // An unknown or empty asset name ends the import with the asset message.
    for (const char* name : {"spr_nada", "\"\""}) {
        RValue table = Csv((std::string("C,Z\n") + name + ",z\n").c_str());
        std::string plain = name[0] == '"' ? "" : name;
        for (int kind : {game::TIPO_DE_DADO_ASSET, game::TIPO_DE_DADO_ARRAY_ASSET})
            EXPECT_EQ(Fatal(&game::array_csv_importar_coluna_para_json, {table, "C", EmptyRecords(), 0, kind}),
                      "Asset '" + plain + "' solicidado, mas n\xC3\xA3o encontrado no projeto.");
    }
    // A position that is no 32-bit index (NaN, or past the range) is the runtime's index error, as
    // records[i][position] = cell gives it.
    RValue table = Csv("C,Z\n1,z\n");
    for (double at : {std::nan(""), 1e12})
        EXPECT_EQ(Fatal(&game::array_csv_importar_coluna_para_json, {table, "C", EmptyRecords(), at, game::TIPO_DE_DADO_REAL}),
                  "array_set :: variable Index [-2147483648] out of range [0]") << at;
}

TEST_F(ImportColumn, SeveralColumnsIntoOneListKeepTheirPrecision)
{
    RValue table = Csv("A,B,C,D\n1,\"2,5\",\"0,333\",x\n\"0,333\",1,2,y\n");
    RValue records = EmptyRecords();
    for (const char* h : {"A", "B", "C"}) records = Fn(&game::array_csv_importar_coluna_para_json, {table, h, records, 5, 13});
    records = Fn(&game::array_csv_importar_coluna_para_json, {table, "D", records, 3, 2});
    // Positions below a filled one hold 0; every converted number keeps its digits.
    EXPECT_EQ(Show(records), "[[0|0|0|x|0|[1|2.5|0.333]]|[0|0|0|y|0|[0.333|1|2]]]");
    // The conversion pass called on its own converts every text of such a list, not only the last.
    RValue direct = Csv("x\n");
    game::StoreElement(game::ElementOf(direct, 0), 1, game::ElementOf(Csv("1,\"2,5\",\"0,333\"\n"), 0));
    Fn(&game::conteudo_tratamento_dados, {1, direct, game::TIPO_DE_DADO_ARRAY_REAL_COLUNAS});
    EXPECT_EQ(Show(direct), "[[x|[1|2.5|0.333]]]");
}

TEST_F(Import, IdCheckShowsEachMismatchAndChangesNothing)
{
    RValue records = Csv("AR001\nAR000\nsem\nAR3\n");
    const std::string before = Show(records);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Fatal(&game::conteudo_check_ids, {0, records}), "");  // an ID without digits is a mismatch, not a fault
    const std::string out = testing::internal::GetCapturedStderr();
    for (const char* id : {"AR001", "AR000", "sem"})
        EXPECT_NE(out.find("O conte\xC3\xBA" "do " + std::string(id) + " n\xC3\xA3o corresponde ao ID apropriado."), std::string::npos) << out;
    EXPECT_EQ(out.find("AR3 "), std::string::npos) << out;
    EXPECT_EQ(Show(records), before);
}

// The table converters on the sheets of data/: a junk row 0, the header row 1, rows marked "sim" or
// "SIM " (left out), shuffled columns, headers holding a line feed, CRLF line ends and accents.
class ImportTable : public Import {
protected:
    static std::string DataDir() { return std::string(KZ_SOURCE_DIR) + "/tests/game/import/data/"; }
    static std::string OutDir()
    {
        const std::string dir = std::string(KZ_TEST_BINARY_DIR) + "/import_tables/";
        std::filesystem::create_directories(dir);
        File_WhitelistAdd(eWhitelist_Read, DataDir().c_str(), true);
        File_WhitelistAdd(eWhitelist_Read, dir.c_str(), true);
        File_WhitelistAdd(eWhitelist_Write, dir.c_str(), true);
        return dir;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A sheet of the data folder with every occurrence of a text replaced, written under the output
    // folder.
    static void WriteVariant(const char* sheet, const std::string& from, const std::string& to)
    {
        std::string text = ReadFile(DataDir() + sheet + ".csv");
        ASSERT_NE(text.find(from), std::string::npos) << from;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        std::ofstream(OutDir() + sheet + ".csv", std::ios::binary) << text;
    }
    // The JSON text of a written table, deciphered under the content key ("" when it does not open).
    static std::string Deciphered(const std::string& path)
    {
        RValue key, file, text;
        RValue_SetString(&key, game::Settings_ContentKey().c_str());
        RValue_SetString(&file, path.c_str());
        return game::Files_Open(key, file, text) ? game::Text(text) : "";
    }
    // The expected file of data/; KZ_UPDATE_EXPECTED=1 first rewrites it with the actual text (look
    // at the change before committing it).
    static std::string Expected(const std::string& file, const std::string& actual)
    {
        if (const char* update = std::getenv("KZ_UPDATE_EXPECTED"); update && std::string(update) == "1")
            std::ofstream(DataDir() + file, std::ios::binary) << actual;
        return ReadFile(DataDir() + file);
    }
};

game::Global imp_conteudo_inimigos("conteudo_inimigos");

TEST_F(ImportTable, EnemySheetGathersTheThirtyTurnsInTurnOrder)
{
    const std::string out = OutDir();
    testing::internal::CaptureStderr();
    Fn(&game::json_conteudo_create_form_csv_inimigos, {DataDir().c_str(), out.c_str()});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("n\xC3\xA3o corresponde"), std::string::npos) << log;  // the IDs count 0, 1
    RValue table = game::GetGlobal(imp_conteudo_inimigos);
    ASSERT_EQ(Show(Fn(&game::array_csv_get_row_count, {table})), "2");
    for (int r = 0; r < 2; ++r) {
        RValue record = game::ElementOf(table, r);
        EXPECT_EQ(game::CallReal(Self(), nullptr, imp_array_length, {record}), 28);
        for (int i = 23; i <= 26; ++i) EXPECT_EQ(Show(game::ElementOf(record, i)), "0");
        EXPECT_EQ(game::CallReal(Self(), nullptr, imp_array_length, {game::ElementOf(record, 27)}), 30);
    }
    // The turn columns stand in reverse order and around the named ones; every turn keeps its digits.
    RValue first = game::ElementOf(table, 0);
    EXPECT_EQ(Show(game::ElementOf(first, 27)),
              "[1.333|2|3.333|4|5.333|6|7.333|8|9.333|10|11.333|12|13.333|14|15.333|16|17.333|18|19.333|20|21.333|22|"
              "23.333|24|25.333|26|27.333|28|29.333|30]");
    EXPECT_EQ(Show(game::ElementOf(first, 17)), "0.333");
    EXPECT_EQ(Show(game::ElementOf(first, 5)), "[1|2]");
    EXPECT_EQ(Show(game::ElementOf(first, 9)), "0.25");
    EXPECT_EQ(Show(game::ElementOf(game::ElementOf(table, 1), 3)), "2");
}

game::Global imp_conteudo_cartas("conteudo_cartas"), imp_conteudo_itens("conteudo_itens");
game::Global imp_conteudo_modificadores("conteudo_modificadores"), imp_conteudo_efeitos_temp("conteudo_efeitos_temp");
game::Global imp_conteudo_comp_quebraveis("conteudo_comp_quebraveis"), imp_conteudo_coletaveis("conteudo_coletaveis");

// Every table from its sheet: the deciphered file equals the expected JSON, every record has the
// table's length, and the global table is the one read back. The sheets' left-out rows hold cells
// that no kind converts ("x"), decoy columns whose headers differ from an imported one only in an
// accent, a letter's case or a suffix hold values that must not appear, and the item sheet imports
// its card sprite before the planning sprite.
TEST_F(ImportTable, EverySheetGivesItsExpectedJson)
{
    const std::string out = OutDir();
    struct Case {
        const char* sheet;
        CompiledScriptFn fn;
        const game::Global* global;
        int length;
    } cases[] = {
        {"CARTAS", &game::json_conteudo_create_form_csv_cartas, &imp_conteudo_cartas, 19},
        {"COLETAVEIS", &game::json_conteudo_create_form_csv_coletaveis, &imp_conteudo_coletaveis, 9},
        {"COMP_QUEBRAVEIS", &game::json_conteudo_create_form_csv_comp_quebraveis, &imp_conteudo_comp_quebraveis, 8},
        {"EFEITOS_TEMP", &game::json_conteudo_create_form_csv_efeitos_temp, &imp_conteudo_efeitos_temp, 18},
        {"INIMIGOS", &game::json_conteudo_create_form_csv_inimigos, &imp_conteudo_inimigos, 28},
        {"ITENS", &game::json_conteudo_create_form_csv_itens, &imp_conteudo_itens, 14},
        {"MODIFICADORES", &game::json_conteudo_create_form_csv_modificadores, &imp_conteudo_modificadores, 18},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        Fn(c.fn, {DataDir().c_str(), out.c_str()});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("n\xC3\xA3o corresponde"), std::string::npos) << c.sheet << log;
        const std::string json = Deciphered(out + c.sheet + ".zkordi");
        EXPECT_EQ(json, Expected(c.sheet + std::string(".json"), json)) << c.sheet;
        RValue table = game::GetGlobal(*c.global);
        EXPECT_EQ(Show(table), Show(Fn(&game::array_from_json_file_carregar, {(out + c.sheet + ".zkordi").c_str()}))) << c.sheet;
        ASSERT_EQ(game::CallReal(Self(), nullptr, imp_array_length, {table}), 2) << c.sheet;
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(game::CallReal(Self(), nullptr, imp_array_length, {game::ElementOf(table, r)}), c.length) << c.sheet;
    }
}

TEST_F(ImportTable, MissingColumnOrNoMarkedRowStopsTheImport)
{
    const std::string out = OutDir();
    const std::string missing = "' n\xC3\xA3o encontrada no cabe\xC3\xA7" "alho.";
    struct Case {
        const char* sheet;
        CompiledScriptFn fn;
        const char *from, *to;
        std::string message;
    } cases[] = {
        // A later turn column missing would move the following turns down one place.
        {"INIMIGOS", &game::json_conteudo_create_form_csv_inimigos, ",17,", ",17x,", "ERRO! Tabela INIMIGOS: coluna '17" + missing},
        {"INIMIGOS", &game::json_conteudo_create_form_csv_inimigos, "\"RECARGA\n(em segundos)\"", "\"RECARGA\n(EM SEGUNDOS)\"",
         "ERRO! Tabela INIMIGOS: coluna 'RECARGA\n(em segundos)" + missing},
        {"CARTAS", &game::json_conteudo_create_form_csv_cartas, "\r\nSIM,", "\r\nNAO,",
         "ERRO! Tabela CARTAS: nenhuma linha marcada com \"SIM\" na coluna 'IMPORTAR PRO VEXLO?'."},
        // Without the mark column nothing is kept, not even the header the later lookups read.
        {"CARTAS", &game::json_conteudo_create_form_csv_cartas, "IMPORTAR PRO VEXLO?,", "IMPORTAR,",
         "ERRO! O arquivo " + out + "CARTAS.csv n\xC3\xA3o tem a coluna 'IMPORTAR PRO VEXLO?' no cabe\xC3\xA7" "alho (linha 2)."},
        {"BENZEDEIRA", &game::json_conteudo_create_form_csv_benzedeira, "IMPORTAR PRO VEXLO?,", "IMPORTAR PRO VEXLO,",
         "ERRO! O arquivo " + out + "BENZEDEIRA.csv n\xC3\xA3o tem a coluna 'IMPORTAR PRO VEXLO?' no cabe\xC3\xA7" "alho (linha 2)."},
        // So do the columns every weapon-level or faith-healer lookup filters by.
        {"ARMAS_EVOLUCAO", &game::json_conteudo_create_form_csv_armas_evolucao, "ID (AUTO)", "ID(AUTO)",
         "ERRO! O arquivo " + out + "ARMAS_EVOLUCAO.csv n\xC3\xA3o tem a coluna 'ID (AUTO)' no cabe\xC3\xA7" "alho (linha 2)."},
        {"BENZEDEIRA", &game::json_conteudo_create_form_csv_benzedeira, "ID PERSONAGEM", "PERSONAGEM",
         "ERRO! O arquivo " + out + "BENZEDEIRA.csv n\xC3\xA3o tem a coluna 'ID PERSONAGEM' no cabe\xC3\xA7" "alho (linha 2)."},
        {"BENZEDEIRA", &game::json_conteudo_create_form_csv_benzedeira, ",ATRIBUTOS,", ",ATRIBUTO,",
         "ERRO! O arquivo " + out + "BENZEDEIRA.csv n\xC3\xA3o tem a coluna 'ATRIBUTOS' no cabe\xC3\xA7" "alho (linha 2)."},
    };
    for (const Case& c : cases) {
        WriteVariant(c.sheet, c.from, c.to);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Fatal(c.fn, {out.c_str(), out.c_str()}), c.message) << c.from;
        testing::internal::GetCapturedStderr();
    }
    // A sheet file that is missing, or ends before its header row (row 2 of the file), is named.
    const std::string unreadable = " n\xC3\xA3o p\xC3\xB4" "de ser lido ou n\xC3\xA3o tem a linha de cabe\xC3\xA7" "alho (linha 2).";
    const std::string none = out + "sem_planilhas/";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Fatal(&game::json_conteudo_create_form_csv_coletaveis, {none.c_str(), out.c_str()}),
              "ERRO! O arquivo " + none + "COLETAVEIS.csv" + unreadable);
    const std::string short_ = out + "sem_cabecalho/";
    std::filesystem::create_directories(short_);
    std::ofstream(short_ + "ARMAS_EVOLUCAO.csv", std::ios::binary) << "linha 0 sem cabecalho\n";
    EXPECT_EQ(Fatal(&game::json_conteudo_create_form_csv_armas_evolucao, {short_.c_str(), out.c_str()}),
              "ERRO! O arquivo " + short_ + "ARMAS_EVOLUCAO.csv" + unreadable);
    testing::internal::GetCapturedStderr();
}

TEST_F(ImportTable, SwappedIdsAreReportedAndKeepSheetOrder)
{
    const std::string out = OutDir();
    std::string text = ReadFile(DataDir() + "CARTAS.csv");
    text.replace(text.find("CA000"), 5, "CA00#");
    text.replace(text.find("CA001"), 5, "CA000");
    text.replace(text.find("CA00#"), 5, "CA001");
    std::ofstream(out + "CARTAS.csv", std::ios::binary) << text;
    testing::internal::CaptureStderr();
    Fn(&game::json_conteudo_create_form_csv_cartas, {out.c_str(), out.c_str()});
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* id : {"CA001", "CA000"})
        EXPECT_NE(log.find("O conte\xC3\xBA" "do " + std::string(id) + " n\xC3\xA3o corresponde"), std::string::npos) << log;
    RValue table = Fn(&game::array_from_json_file_carregar, {(out + "CARTAS.zkordi").c_str()});
    EXPECT_EQ(Show(game::ElementOf(game::ElementOf(table, 0), 0)), "CA001");
    EXPECT_EQ(game::CallReal(Self(), nullptr, imp_array_length, {game::ElementOf(table, 1)}), 19);
}

// The developers' tool as a user runs it: the console from the banner to the game's end equals
// data/CARTAS.out (the runner's own lines follow), and the written table deciphers to
// data/CARTAS.json.
TEST_F(ImportTable, ImportTableCommandWritesTheTableAndEndsCleanly)
{
    const std::string out = OutDir() + "tool";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    int code = -1;
    const std::string console = RunRunnerProcess(KZ_GAME_EXE, {"-import-table", "CARTAS", DataDir(), out}, &code,
                                                 {AsanOptionsWithoutLeakCheck()});
    EXPECT_EQ(code, 0) << console;
    const size_t from = console.find("####"), to = console.find("###game_end###0\n");
    ASSERT_NE(from, std::string::npos) << console;
    ASSERT_NE(to, std::string::npos) << console;
    const std::string shown = console.substr(from, to + 16 - from);
    EXPECT_EQ(shown, Expected("CARTAS.out", shown));
    const std::string json = Deciphered(out + "/CARTAS.zkordi");
    EXPECT_EQ(json, Expected("CARTAS.json", json));
}

// A failing sheet ends the tool with a non-zero code and its fatal text as the runner reports an
// unhandled script error: one sheet of each table with one cell its kind cannot convert (the empty
// type framed by its rules, an unknown type text, an unknown sprite). The consoles from the error
// on, one after another, equal data/falhas.out.
TEST_F(ImportTable, ImportTableCommandEndsAFailingSheetWithItsFatalText)
{
    const std::string out = OutDir();
    struct Case {
        const char* sheet;
        const char* from;
        const char* to;
    } cases[] = {
        {"CARTAS", "BOA | Aquisi\xC3\xA7\xC3\xA3o de Arma", ""},
        {"ITENS", "Armadura (TIKO/ZARO)", "Armadura"},
        {"MODIFICADORES", ",BOM,", ",,"},
        {"EFEITOS_TEMP", ",BOM,", ",bom,"},
        {"INIMIGOS", ",COMUM,", ",,"},
        {"COMP_QUEBRAVEIS", "spr_acamp_badogue", "spr_acamp"},
        {"COLETAVEIS", ",R\xC3\x89IS,", ",,"},
    };
    std::string consoles;
    for (const Case& c : cases) {
        WriteVariant(c.sheet, c.from, c.to);
        int code = 0;
        const std::string console = RunRunnerProcess(KZ_GAME_EXE, {"-import-table", c.sheet, out, out}, &code,
                                                     {AsanOptionsWithoutLeakCheck()});
        EXPECT_NE(code, 0) << c.sheet;
        const size_t at = console.find("ERROR!!!");
        ASSERT_NE(at, std::string::npos) << console;
        consoles += std::string("== ") + c.sheet + "\n" + console.substr(at);
    }
    EXPECT_EQ(consoles, Expected("falhas.out", consoles));
}

}  // namespace

namespace {

using game::ElementOf;

game::Global imp_conteudo_armas("conteudo_armas"), imp_conteudo_personagens("conteudo_personagens_jogaveis");
game::Global imp_benzedeira_gerais("benzedeira_atributos_gerais"), imp_idiomas("localizacao_idiomas_disponiveis");
game::Builtin imp_json_stringify("json_stringify");

// The two-step tables in a folder of their own under the output folder.
class ImportTwoSteps : public ImportTable {
protected:
    static std::string Fresh(const char* name)
    {
        const std::string dir = OutDir() + name + "/";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
    static int Length(const RValue& v) { return int(game::CallReal(Self(), nullptr, imp_array_length, {v})); }
    // Runs the converter with its console captured; the fatal message ("" when none) and the log.
    static std::pair<std::string, std::string> Run(CompiledScriptFn fn, const std::string& source, const std::string& out)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::string fatal = Fatal(fn, {source.c_str(), out.c_str()});
        std::string log = testing::internal::GetCapturedStdout();
        return {fatal, log + testing::internal::GetCapturedStderr()};
    }
};

// The weapons step leaves 0 at positions 4 to 12; the evolution step puts five numbers there, from
// the first marked row of each weapon ("1,5" 1.5, "50%" 0.5, "" 0), ignoring the second row, the
// row left out and the row of a weapon that does not exist.
TEST_F(ImportTwoSteps, WeaponsThenTheirLevels)
{
    const std::string out = Fresh("armas");
    EXPECT_EQ(Run(&game::json_conteudo_create_form_csv_armas, DataDir(), out).first, "");
    RValue first = Fn(&game::array_from_json_file_carregar, {(out + "ARMAS.zkordi").c_str()});
    ASSERT_EQ(Length(first), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Length(ElementOf(first, r)), 24);
        for (int p = 4; p <= 12; ++p) EXPECT_EQ(Show(ElementOf(ElementOf(first, r), p)), "0") << p;
    }
    const auto [fatal, log] = Run(&game::json_conteudo_create_form_csv_armas_evolucao, DataDir(), out);
    EXPECT_EQ(fatal, "") << log;
    const std::string json = Deciphered(out + "ARMAS.zkordi");
    EXPECT_EQ(json, Expected("ARMAS.json", json));
    RValue table = game::GetGlobal(imp_conteudo_armas);
    EXPECT_EQ(Show(table), Show(Fn(&game::array_from_json_file_carregar, {(out + "ARMAS.zkordi").c_str()})));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Length(ElementOf(table, r)), 24);
        for (int p = 4; p <= 12; ++p) EXPECT_EQ(Length(ElementOf(ElementOf(table, r), p)), 5) << p;
    }
    EXPECT_EQ(Show(ElementOf(ElementOf(table, 0), 4)), "[1.5|0.5|0|104|105]");
    EXPECT_EQ(Show(ElementOf(ElementOf(table, 1), 4)), "[201|202|203|204|205]");
    EXPECT_EQ(Show(ElementOf(ElementOf(table, 1), 12)), "[281|282|283|284|285]");
    EXPECT_EQ(Show(ElementOf(ElementOf(table, 1), 2)), "true");
    EXPECT_NE(log.find("Iniciando Atributos da arma: AR001 | (Chinelo)"), std::string::npos) << log;
}

// A weapon without an evolution row (its rows left out, or its ID written with a trailing space),
// or a level column missing, ends the import at that cell, the weapon file keeping the weapons
// step's table; a weapon file that cannot be read back ends it before anything is written.
TEST_F(ImportTwoSteps, EvolutionFailuresKeepTheWeaponFile)
{
    const std::string out = Fresh("armas_falhas");
    struct Case {
        const char *from, *to, *logged;
    } cases[] = {
        {",AR001,", ",AR00X,", "Linha '1' est\xC3\xA1 fora do intervalo da planilha."},
        {",AR000,", ",AR000 ,", "Linha '1' est\xC3\xA1 fora do intervalo da planilha."},
        {"N5 - ESP. DURA\xC3\x87\xC3\x83O", "N5 - ESP. DURACAO", "Coluna 'N5 - ESP. DURA\xC3\x87\xC3\x83O' n\xC3\xA3o encontrada no cabecalho."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(&game::json_conteudo_create_form_csv_armas, DataDir(), out).first, "");
        const std::string before = Deciphered(out + "ARMAS.zkordi");
        WriteVariant("ARMAS_EVOLUCAO", c.from, c.to);
        std::filesystem::copy_file(OutDir() + "ARMAS_EVOLUCAO.csv", out + "ARMAS_EVOLUCAO.csv",
                                   std::filesystem::copy_options::overwrite_existing);
        const auto [fatal, log] = Run(&game::json_conteudo_create_form_csv_armas_evolucao, out, out);
        EXPECT_NE(fatal, "") << c.from;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.from << log;
        EXPECT_EQ(Deciphered(out + "ARMAS.zkordi"), before) << c.from;
    }
    std::filesystem::remove(out + "ARMAS.zkordi");
    const auto [fatal, log] = Run(&game::json_conteudo_create_form_csv_armas_evolucao, DataDir(), out);
    EXPECT_EQ(fatal, "ERRO! O arquivo " + out + "ARMAS.zkordi n\xC3\xA3o p\xC3\xB4" "de ser lido ou est\xC3\xA1 vazio.");
    EXPECT_FALSE(std::filesystem::exists(out + "ARMAS.zkordi"));
}

// The character step leaves 0 at 30 and crosses the planning-slot markers (the night column at 46,
// the day column at 48); the faith-healer step writes the thirteen general upgrades and puts each
// character's [["Dia", 12 records], ["Noite", 12 records]] at 30. Empty prices and values are -314,
// the top level's price 0; a second row of one owner's attribute, a row left out, an owner in
// another case ("geral") and an unknown character are never read. The game's getters read both.
TEST_F(ImportTwoSteps, CharactersThenTheirFaithHealerUpgrades)
{
    const std::string out = Fresh("personagens");
    EXPECT_EQ(Run(&game::json_conteudo_create_form_csv_personagens_jogaveis, DataDir(), out).first, "");
    RValue first = game::GetGlobal(imp_conteudo_personagens);
    ASSERT_EQ(Length(first), 2);
    RValue pe0 = ElementOf(first, 0);
    EXPECT_EQ(Length(pe0), 49);
    EXPECT_EQ(Show(ElementOf(pe0, 30)), "0");
    EXPECT_EQ(Show(ElementOf(pe0, 46)), "spr_zaro_planejamento_identifica_slot");
    EXPECT_EQ(Show(ElementOf(pe0, 48)), "spr_tiko_planejamento_identifica_slot");
    EXPECT_EQ(Show(ElementOf(pe0, 4)), "100.5");   // DIA | VIDA
    EXPECT_EQ(Show(ElementOf(pe0, 5)), "0.25");    // DIA | CURA, "25%"
    EXPECT_EQ(Show(ElementOf(pe0, 13)), "109.5");  // DIA | DURAÇÃO ARMAS, not its unaccented decoy
    EXPECT_EQ(Show(ElementOf(pe0, 29)), "162");    // NOITE | GANHO DE PONTOS DE BENÇÃO

    const auto [fatal, log] = Run(&game::json_conteudo_create_form_csv_benzedeira, DataDir(), out);
    EXPECT_EQ(fatal, "") << log;
    for (const char* file : {"PERSONAGENS_JOGAVEIS", "BENZEDEIRA"}) {
        const std::string json = Deciphered(out + file + ".zkordi");
        EXPECT_EQ(json, Expected(file + std::string(".json"), json)) << file;
    }
    RValue gerais = game::GetGlobal(imp_benzedeira_gerais);
    ASSERT_EQ(Length(gerais), 13);
    for (int i = 0; i < 13; ++i) {
        RValue record = ElementOf(gerais, i);
        EXPECT_EQ(Length(record), 11) << i;
        EXPECT_EQ(Show(ElementOf(record, 0)), "0") << i;
        EXPECT_EQ(Show(ElementOf(ElementOf(record, 10), 0)), "0") << i;
    }
    EXPECT_EQ(Show(ElementOf(gerais, 1)), "[0|false|BENZ_GERAL_01_TITULO|BENZ_GERAL_01_TEXTO|spr_benzedeira_icone_01|"
                                          "[101|1.5]|[201|2.5]|[401|3.5]|[801|4.5]|[1601|5.5]|[0|6.5]]");
    EXPECT_EQ(Show(ElementOf(gerais, 2)), "[0|true|BENZ_GERAL_02_TITULO|BENZ_GERAL_02_TEXTO|spr_benzedeira_icone_02|"
                                          "[102|2.5]|[-314|3.5]|[402|4.5]|[802|-314]|[1602|6.5]|[0|7.5]]");
    EXPECT_EQ(Show(ElementOf(ElementOf(gerais, 5), 6)), "[205|0.1]");

    RValue table = game::GetGlobal(imp_conteudo_personagens);
    for (int r = 0; r < 2; ++r) {
        RValue upgrades = ElementOf(ElementOf(table, r), 30);
        ASSERT_EQ(Length(upgrades), 2);
        EXPECT_EQ(Show(ElementOf(ElementOf(upgrades, 0), 0)), "Dia");
        EXPECT_EQ(Show(ElementOf(ElementOf(upgrades, 1), 0)), "Noite");
        for (int f = 0; f < 2; ++f) EXPECT_EQ(Length(ElementOf(upgrades, f)), 13);
        EXPECT_EQ(Length(ElementOf(table, r)), 49);
    }
    // PE001's "NOITE | Cura" from its first row (66), not the later one (96).
    RValue pe1Night = ElementOf(ElementOf(ElementOf(table, 1), 30), 1);
    EXPECT_EQ(Show(ElementOf(ElementOf(pe1Night, 2), 2)), "BENZ_PE001_66_TITULO");
    EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_dados_benzedeira, {"PE001"})), Show(ElementOf(ElementOf(table, 1), 30)));
    EXPECT_EQ(Show(Fn(&game::conteudo_personagens_jogaveis_get_atributo_dia_vida, {"PE000"})), "100.5");
}

// A general attribute without its row ends the import at its first price; so does a missing
// character file, before the general file is written.
TEST_F(ImportTwoSteps, FaithHealerFailures)
{
    const std::string out = Fresh("benzedeira_falhas");
    EXPECT_EQ(Run(&game::json_conteudo_create_form_csv_personagens_jogaveis, DataDir(), out).first, "");
    WriteVariant("BENZEDEIRA", ",Re-rolls,", ",Re-roll,");
    std::filesystem::copy_file(OutDir() + "BENZEDEIRA.csv", out + "BENZEDEIRA.csv", std::filesystem::copy_options::overwrite_existing);
    const auto [fatal, log] = Run(&game::json_conteudo_create_form_csv_benzedeira, out, out);
    EXPECT_NE(fatal, "");
    EXPECT_NE(log.find("Linha '1' est\xC3\xA1 fora do intervalo da planilha."), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(out + "BENZEDEIRA.zkordi"));

    std::filesystem::remove(out + "PERSONAGENS_JOGAVEIS.zkordi");
    EXPECT_EQ(Run(&game::json_conteudo_create_form_csv_benzedeira, DataDir(), out).first,
              "ERRO! O arquivo " + out + "PERSONAGENS_JOGAVEIS.zkordi n\xC3\xA3o p\xC3\xB4" "de ser lido ou est\xC3\xA1 vazio.");
    EXPECT_FALSE(std::filesystem::exists(out + "PERSONAGENS_JOGAVEIS.zkordi"));
}

// A row that ends before a column the import reads (a cut row, a blank line) stops the import
// naming the row and the column, not with a bare index error; a short row whose missing cells are
// never read (left out, of an unknown weapon, a weapon's second row, an owner in another case) is
// no fault. Each edit replaces the rest of a line, from a text on, with another text.
TEST_F(ImportTwoSteps, RowsEndingBeforeAReadColumnAreNamed)
{
    const std::string out = Fresh("linhas_curtas");
    auto edited = [&](const char* sheet, std::initializer_list<std::pair<std::string, std::string>> edits) {
        std::string text = ReadFile(DataDir() + sheet + ".csv");
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, text.find('\r', at) - at, to);
        }
        std::ofstream(out + sheet + ".csv", std::ios::binary) << text;
    };
    // The evolution sheet's column of "N1 - DANO", counted from 1.
    RValue header = ElementOf(Csv(ReadFile(DataDir() + "ARMAS_EVOLUCAO.csv").c_str()), 1);
    int n1Dano = 0;
    while (n1Dano < Length(header) && Show(ElementOf(header, n1Dano)) != "N1 - DANO") ++n1Dano;
    ASSERT_GT(n1Dano, 4);
    const std::string reach = " c\xC3\xA9lula(s) e n\xC3\xA3o chega \xC3\xA0 coluna '";
    struct Case {
        const char* sheet;
        CompiledScriptFn fn;
        std::initializer_list<std::pair<std::string, std::string>> edits;
        std::string message;
    } cases[] = {
        {"CARTAS", &game::json_conteudo_create_form_csv_cartas, {{",COMUM,AR000", ""}},
         "ERRO! Tabela CARTAS: a linha marcada 1 tem 10" + reach + "POR RARIDADE' (coluna 11)."},
        {"COMP_QUEBRAVEIS", &game::json_conteudo_create_form_csv_comp_quebraveis, {{"MAPAS", "MAPAS\r\n"}},
         "ERRO! O arquivo " + out + "COMP_QUEBRAVEIS.csv: a linha 3 tem 1" + reach + "IMPORTAR PRO VEXLO?' (coluna 3)."},
        {"CARTAS", &game::json_conteudo_create_form_csv_cartas, {{"Ignorada,CA901", "Ignorada"}}, ""},
        {"ARMAS_EVOLUCAO", &game::json_conteudo_create_form_csv_armas_evolucao, {{",142,", ""}},
         "ERRO! Evolu\xC3\xA7\xC3\xA3o da arma 'AR000': a sua linha tem 3" + reach + "N1 - DANO' (coluna " +
             std::to_string(n1Dano + 1) + ")."},
        {"ARMAS_EVOLUCAO", &game::json_conteudo_create_form_csv_armas_evolucao, {{",942,", ""}, {",542,", ""}}, ""},
        {"ARMAS_EVOLUCAO", &game::json_conteudo_create_form_csv_armas_evolucao, {{",AR009,", ""}},
         "ERRO! Evolu\xC3\xA7\xC3\xA3o das armas: a linha marcada 1 tem 1" + reach + "ID (AUTO)' (coluna 2)."},
        {"BENZEDEIRA", &game::json_conteudo_create_form_csv_benzedeira, {{",\"6,5\",101,", ""}},
         "ERRO! Benzedeira, atributo 'Sorte': a sua linha tem 7" + reach + "C 1' (coluna 9)."},
        {"BENZEDEIRA", &game::json_conteudo_create_form_csv_benzedeira, {{",\"103,5\",198,", ""}, {",\"104,5\",199,", ""}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(&game::json_conteudo_create_form_csv_armas, DataDir(), out).first, "");
        EXPECT_EQ(Run(&game::json_conteudo_create_form_csv_personagens_jogaveis, DataDir(), out).first, "");
        edited(c.sheet, c.edits);
        EXPECT_EQ(Run(c.fn, out, out).first, c.message) << c.sheet;
    }
}

// The language sheet's rows as the language file holds them, with the languages EN and PT.
TEST_F(Import, LanguageSheetRows)
{
    const RValue saved = game::GetGlobal(imp_idiomas);
    RValue codes = game::Call(Self(), nullptr, imp_array_create, {0});
    game::Call(Self(), nullptr, imp_array_push, {codes, "EN"});
    game::Call(Self(), nullptr, imp_array_push, {codes, "PT"});
    game::SetGlobal(imp_idiomas, codes);
    const std::string head = "[[\"ID\",\"EN\",\"PT\"]";
    struct Case {
        const char* csv;
        std::string json;
    } cases[] = {
        {"ID,PT,EN,NOTA\nTITULO, Ol\xC3\xA1 ,Hello,x\n,sem id,no id,\n", head + ",[\"TITULO\",\"Hello\",\"Ol\xC3\xA1\"]]"},
        {" ID , EN ,en\nA,x,y\n", head + ",[\"A\",\"x\",\"\"]]"},                         // spaces around; lower case
        {"ID,EN\r\nA,x\r\nB,y", head + ",[\"A\",\"x\",\"\"],[\"B\",\"y\",\"\"]]"},         // CRLF; no last line feed
        {"ID,EN\nA,\"x\r,y\"\n", head + ",[\"A\",\"x\\r,y\",\"\"]]"},                     // quoted CR and comma
        {"ID,EN\nA,\"say \"\"hi\"\"\"\nB,\"x\"\"\"\n", head + ",[\"A\",\"say \\\"hi\\\"\",\"\"],[\"B\",\"x\\\"\",\"\"]]"},
        {"ID,EN\nK,ab\"c,d\"e\nb,", head + ",[\"K\",\"abc,de\",\"\"],[\"b\",\"\",\"\"]]"},  // a quote inside a cell; "b,"
        {"ID,PT,EN,PT\nA,p1,e,p2\n", head + ",[\"A\",\"e\",\"p2\"]]"},                   // two PT columns: the later
        {"ID,EN,ID\nA,e,B\n", head + ",[\"B\",\"e\",\"\"]]"},                             // two ID columns: the later
        {"ID,EN\nA,\"\nx\ny\n\"\n\n \nB\n", head + ",[\"A\",\"x\\ny\",\"\"],[\"B\",\"\",\"\"]]"},
        {"ID,EN\n", head + "]"},
        {"NOTA,EN\nA,x\n", "undefined"},
        {"", "undefined"},
    };
    for (const Case& c : cases) {
        RValue rows = game::LanguageSheet_Rows(Self(), c.csv);
        const std::string json = RValue_Kind(&rows) == VALUE_UNDEFINED ? "undefined" : game::Text(game::Call(Self(), nullptr, imp_json_stringify, {rows}));
        EXPECT_EQ(json, c.json) << c.csv;
    }
    game::SetGlobal(imp_idiomas, saved);
}

}  // namespace

namespace {

// The content import and the language import as a developer runs them: the game executable in a
// process of its own on the 'Interno' data file (or the ordinary one), its console and the files
// it leaves compared. Downloads come from a TLS server on 127.0.0.1 that this process runs, trusted
// through the game's ca_file setting.
class ImportTool : public ImportTwoSteps {
protected:
    // A client that closes its connection early must not end this process through the server's write.
    void SetUp() override
    {
        ImportTwoSteps::SetUp();
        std::signal(SIGPIPE, SIG_IGN);
    }
    static std::string Interno() { return std::string(KZ_GAME_DIR) + "/data_interno.win"; }
    static std::string Ordinary() { return std::string(KZ_GAME_DIR) + "/data.win"; }
    // Runs the game (at most two minutes) with the settings text as its settings file.
    static std::string Game(const std::vector<std::string>& args, int* code, const std::string& settings = "")
    {
        const std::string file = OutDir() + "settings_" + std::to_string(getpid()) + ".ini";
        std::ofstream(file, std::ios::binary) << settings;
        std::vector<std::string> all = {"120", KZ_GAME_EXE};
        all.insert(all.end(), args.begin(), args.end());
        return RunRunnerProcess("timeout", all, code, {AsanOptionsWithoutLeakCheck(), "KZ_GAME_SETTINGS=" + file});
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The settings naming the server as the spreadsheet service, its certificate trusted.
    static std::string Settings(const LoopbackHttpServer& server, const std::string& import)
    {
        const std::string pem = OutDir() + "import_ca_" + std::to_string(server.Port()) + ".pem";
        EXPECT_TRUE(server.WriteCertificatePem(pem));
        return "[import]\nspreadsheet_url = https://127.0.0.1:" + std::to_string(server.Port()) + "\n" + import +
               "[online]\nca_file = " + pem + "\n";
    }
    // The content files of a folder, name to bytes.
    static std::map<std::string, std::string> ContentFiles(const std::string& dir)
    {
        std::map<std::string, std::string> files;
        for (const char* f : game::kContentFiles)
            if (std::filesystem::exists(dir + f)) files[f] = ReadFile(dir + f);
        return files;
    }
};

// -import-csv: the eleven converters' banners, the ten content files (each the converters' own, as
// the in-process tests wrote them, an older one replaced), the test save made and removed, the sheets kept, and the end.
TEST_F(ImportTool, CsvImportWritesTheTenFilesAndEnds)
{
    const std::string out = Fresh("tool_csv");
    std::ofstream(out + "ARMAS.zkordi", std::ios::binary) << "old";  // a content file of an earlier import
    int code = -1;
    const std::string console = Game({"-game", Interno(), "-import-csv", DataDir(), out}, &code);
    EXPECT_EQ(code, 0) << console;
    for (const char* title : {"ARMAS", "EVOLU\xC3\x87\xC3\x83O ARMAS", "PERSONAGENS JOGAVEIS", "BENZEDEIRA", "CARTAS", "ITENS",
                              "MODIFICADORES", "EFEITOS TEMPOR\xC3\x81RIOS", "INIMIGOS", "COMPARTIMENTOS QUEBR\xC3\x81VEIS", "COLETAVEIS"})
        EXPECT_EQ(Count(console, std::string(" Iniciando ") + title + "! #"), 1) << title;
    EXPECT_NE(console.find("Rodando >> load_game(" + DataDir() + "memory_card_teste.txt)"), std::string::npos);
    EXPECT_NE(console.find("Fechando projeto."), std::string::npos);
    EXPECT_NE(console.find("###game_end###0"), std::string::npos);
    const auto files = ContentFiles(out);
    EXPECT_EQ(files.size(), 10u);
    for (const char* table : {"ARMAS", "PERSONAGENS_JOGAVEIS", "BENZEDEIRA", "CARTAS", "ITENS", "MODIFICADORES", "EFEITOS_TEMP",
                              "INIMIGOS", "COMP_QUEBRAVEIS", "COLETAVEIS"})
        EXPECT_EQ(Deciphered(out + table + ".zkordi"), ReadFile(DataDir() + table + ".json")) << table;
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "memory_card_teste.txt"));
    EXPECT_FALSE(std::filesystem::exists(out + ".importacao"));
    EXPECT_TRUE(std::filesystem::exists(DataDir() + "ARMAS.csv"));
}

// Refusals: the ordinary data file says the configuration must be 'Interno' and ends; without a
// spreadsheet in the settings the download says so and ends; neither writes anything. A sheet that
// fails leaves the content folder as it was (the staging folder holds what was converted).
TEST_F(ImportTool, RefusalsAndAFailingSheetLeaveTheContentFolder)
{
    const std::string out = Fresh("tool_refusals");
    int code = -1;
    std::string console = Game({"-import-csv", DataDir(), out}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(console.find("ERRO : Config de destino precisa ser 'Interno'..."), std::string::npos) << console;
    EXPECT_NE(console.find("###game_end###0"), std::string::npos);
    console = Game({"-game", Interno(), "-import-content", out}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(console.find("ERRO: defina spreadsheet_url e content_doc_id"), std::string::npos) << console;
    EXPECT_TRUE(std::filesystem::is_empty(out));

    const std::string sheets = Fresh("tool_failing_sheets");
    for (const auto& entry : std::filesystem::directory_iterator(DataDir()))
        if (entry.path().extension() == ".csv") std::filesystem::copy_file(entry.path(), sheets + entry.path().filename().string());
    WriteVariant("COLETAVEIS", ",R\xC3\x89IS,", ",,");
    std::filesystem::copy_file(OutDir() + "COLETAVEIS.csv", sheets + "COLETAVEIS.csv", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(out + "ARMAS.zkordi", std::ios::binary) << "old";
    console = Game({"-game", Interno(), "-import-csv", sheets, out}, &code);
    EXPECT_NE(code, 0);
    EXPECT_NE(console.find("ERRO! Tipo de coletavel"), std::string::npos) << console;
    EXPECT_EQ(ReadFile(out + "ARMAS.zkordi"), "old");
    EXPECT_EQ(ContentFiles(out).size(), 1u);
    EXPECT_EQ(ContentFiles(out + ".importacao/").size(), 10u - 1u);  // every converter before the last
    EXPECT_FALSE(std::filesystem::exists(sheets + "memory_card_teste.txt"));
}

// The sheets by gid over TLS, answered in the reverse of their request order; the first sheet fails
// once (an error page is no sheet) and is fetched again. The conversion starts once, after the last
// sheet is written; the files equal those of -import-csv, and the downloaded folder is gone. With
// the ordinary data file no request reaches the server.
TEST_F(ImportTool, ContentImportDownloadsTheSheetsOverTls)
{
    std::map<std::string, std::string> byGid;
    std::map<std::string, int> order;
    for (int i = 0; i < 12; ++i) {
        byGid[game::kContentSheets[i].gid] = ReadFile(DataDir() + game::kContentSheets[i].file);
        order[game::kContentSheets[i].gid] = i;
    }
    std::mutex lock;
    int failures = 0;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Response rs;
        const std::string prefix = "/spreadsheets/d/DOC7/export?format=csv&gid=";
        const std::string gid = r.path.rfind(prefix, 0) == 0 ? r.path.substr(prefix.size()) : "";
        if (!byGid.count(gid)) {
            rs.status = 404;
            return rs;
        }
        {
            std::lock_guard<std::mutex> g(lock);
            if (gid == game::kContentSheets[0].gid && failures++ == 0) {
                rs.status = 500;
                rs.body = "<html>erro</html>";
                return rs;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * (12 - order[gid])));
        rs.body = byGid[gid];
        return rs;
    }, true);
    const std::string settings = Settings(server, "content_doc_id = DOC7\n");

    const std::string ordinary = Fresh("tool_download_ordinary");
    int code = -1;
    std::string console = Game({"-game", Ordinary(), "-import-content", ordinary}, &code, settings);
    EXPECT_NE(console.find("Config de destino precisa ser 'Interno'"), std::string::npos) << console;
    EXPECT_TRUE(server.Requests().empty());

    const std::string out = Fresh("tool_download");
    console = Game({"-game", Interno(), "-import-content", out}, &code, settings);
    EXPECT_EQ(code, 0) << console;
    EXPECT_NE(console.find("###game_end###0"), std::string::npos) << console;
    EXPECT_EQ(server.Requests().size(), 13u);
    EXPECT_EQ(Count(console, "ERRO AO BAIXAR ClassificacoesEAuxiliares.csv"), 1) << console;
    EXPECT_EQ(Count(console, " salvo!"), 12);
    EXPECT_EQ(Count(console, "Planilhas baixadas!\n"), 1);
    EXPECT_GT(console.find("Planilhas baixadas!\n"), console.rfind(" salvo!"));
    EXPECT_FALSE(std::filesystem::exists(out + "temp"));

    const std::string local = Fresh("tool_download_csv");
    Game({"-game", Interno(), "-import-csv", DataDir(), local}, &code);
    const auto downloaded = ContentFiles(out), converted = ContentFiles(local);
    EXPECT_EQ(downloaded.size(), 10u);
    EXPECT_TRUE(downloaded == converted);
}

// -import-language: the language sheet of the settings downloaded into the file (an older one
// replaced), the ID column and the game's five languages kept; loaded as the game's language file, "TITULO" reads "Olá" in PT.
TEST_F(ImportTool, LanguageImportWritesTheLanguageFile)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Response rs;
        if (r.path != "/spreadsheets/d/LANG/export?format=csv&gid=42") rs.status = 404;
        rs.body = "ID,PT,EN,NOTA\nTITULO, Ol\xC3\xA1 ,Hello,x\n,sem id,no id,\n";
        return rs;
    }, true);
    const std::string settings = Settings(server, "language_doc_id = LANG\nlanguage_gid = 42\n");
    const std::string dir = Fresh("tool_language");
    std::ofstream(dir + "strings.array", std::ios::binary) << "[[\"ID\"]]";  // the file of an earlier import
    int code = -1;
    const std::string console = Game({"-import-language", dir + "strings.array"}, &code, settings);
    EXPECT_EQ(code, 0) << console;
    EXPECT_NE(console.find("Arquivo .array salvo com sucesso:\n" + dir + "strings.array"), std::string::npos) << console;
    const std::string json = ReadFile(dir + "strings.array");
    EXPECT_EQ(json, "[[\"ID\",\"EN\",\"PT\",\"PT-BA\",\"ES\",\"CH\"],[\"TITULO\",\"Hello\",\"Ol\xC3\xA1\",\"\",\"\",\"\"]]");
    EXPECT_FALSE(std::filesystem::exists(dir + "strings.array.tmp"));

    const RValue language = game::GetGlobal(game::content::g_localizacao_idioma);
    Fn(&game::localizacao_create_ds_map, {(dir + "strings.array").c_str()});
    Fn(&game::localizacao_set_idioma, {"PT", false});
    EXPECT_EQ(Show(Fn(&game::txt, {"TITULO"})), "Ol\xC3\xA1");
    Fn(&game::localizacao_create_ds_map, {"strings.array"});
    Fn(&game::localizacao_set_idioma, {language, false});
}

}  // namespace

namespace {

game::OwnVariable imp_requests("planilha_google_requests");
game::Builtin imp_array_pop("array_pop");
game::Builtin imp_ds_map_create("ds_map_create"), imp_ds_map_add("ds_map_add"), imp_ds_map_destroy("ds_map_destroy");

// The download list of the content import in one instance, its answers given as the runner gives
// them (async_load set for the call). Requests go to a closed port on 127.0.0.1; their own answers
// are never delivered here.
class SheetDownloads : public ImportTwoSteps {
protected:
    void SetUp() override
    {
        setenv("KZ_SPREADSHEET_URL", "http://127.0.0.1:9", 1);
        game::Settings_Load();
        game::SetValue(Self(), imp_requests, game::Call(Self(), nullptr, imp_array_create, {0}));
    }
    void TearDown() override
    {
        game::SetValue(Self(), imp_requests, game::Call(Self(), nullptr, imp_array_create, {0}));
        unsetenv("KZ_SPREADSHEET_URL");
        game::Settings_Load();
    }
    static RValue Requests() { return game::Get(Self(), imp_requests); }
    static RValue Record(int i) { return ElementOf(Requests(), i); }
    // One HTTP result for the request id; status 0 answers 200 with the text.
    static void Answer(const RValue& id, double status, const char* text = "")
    {
        RValue map = game::Call(Self(), nullptr, imp_ds_map_create);
        game::Call(Self(), nullptr, imp_ds_map_add, {map, "id", id});
        game::Call(Self(), nullptr, imp_ds_map_add, {map, "status", status});
        if (status <= 0) {
            game::Call(Self(), nullptr, imp_ds_map_add, {map, "http_status", status == 0 ? 200 : 0});
            game::Call(Self(), nullptr, imp_ds_map_add, {map, "result", text});
        }
        const int32_t before = g_AsyncLoadMap;
        g_AsyncLoadMap = int32_t(game::Real(map));
        testing::internal::CaptureStdout();
        Fn(&game::planilha_google_http_event);
        testing::internal::GetCapturedStdout();
        g_AsyncLoadMap = before;
        game::Call(Self(), nullptr, imp_ds_map_destroy, {map});
    }
    static bool Complete() { return Show(Fn(&game::planilha_google_is_complete)) == "true"; }
    static RValue Pair(const char* gid, const char* file)
    {
        RValue pair = game::Call(Self(), nullptr, imp_array_create, {0});
        game::Call(Self(), nullptr, imp_array_push, {pair, gid});
        game::Call(Self(), nullptr, imp_array_push, {pair, file});
        return pair;
    }
};

TEST_F(SheetDownloads, RequestsAnswersAndRetries)
{
    const std::string dir = Fresh("downloads");
    EXPECT_TRUE(Complete());  // an empty list
    Fn(&game::planilha_google_get_csv, {"DOC", Pair("2013274695", "COLETAVEIS.csv"), dir.c_str()});
    RValue list = game::Call(Self(), nullptr, imp_array_create, {0});
    game::Call(Self(), nullptr, imp_array_push, {list, Pair("1", "A.csv")});
    game::Call(Self(), nullptr, imp_array_push, {list, Pair("2", "B.csv")});
    Fn(&game::planilha_google_get_csv, {"DOC", list, dir.c_str()});  // appended to the same list
    ASSERT_EQ(Length(Requests()), 3);
    EXPECT_EQ(Show(ElementOf(Record(0), 1)) + "|" + Show(ElementOf(Record(0), 2)) + "|" + Show(ElementOf(Record(0), 3)),
              "COLETAVEIS.csv|" + dir + "|baixando");
    EXPECT_EQ(Show(ElementOf(Record(0), 4)), "http://127.0.0.1:9/spreadsheets/d/DOC/export?format=csv&gid=2013274695");
    EXPECT_EQ(Show(ElementOf(Record(2), 1)), "B.csv");
    EXPECT_FALSE(Complete());

    // Another request's result, or a progress report, changes nothing.
    const std::string before = Show(Requests());
    Answer(RValue(), 0, "alheio");
    Answer(ElementOf(Record(0), 0), 1);
    EXPECT_FALSE(Complete());
    EXPECT_EQ(Show(Requests()), before);

    // A failure waits for its delay; then the sheet is sent again under a new id, still "erro", and
    // an answer to the old id is ignored. The answer to the new one writes the text as received.
    const RValue first = ElementOf(Record(0), 0);
    Answer(first, -1);
    EXPECT_EQ(Show(ElementOf(Record(0), 3)), "erro");
    EXPECT_FALSE(Complete());
    EXPECT_EQ(Show(ElementOf(Record(0), 0)), Show(first));  // not yet due
    game::StoreElement(Record(0), 6, 0);
    EXPECT_FALSE(Complete());
    const RValue second = ElementOf(Record(0), 0);
    EXPECT_NE(Show(second), Show(first));
    EXPECT_EQ(Show(ElementOf(Record(0), 3)), "erro");
    Answer(first, 0, "velho");
    EXPECT_EQ(Show(ElementOf(Record(0), 3)), "erro");
    Answer(second, 0, "a,b\r\nc");
    EXPECT_EQ(Show(ElementOf(Record(0), 3)), "pronto");
    EXPECT_EQ(ReadFile(dir + "COLETAVEIS.csv"), "a,b\r\nc");
    Answer(ElementOf(Record(1), 0), 0, "x");
    Answer(ElementOf(Record(2), 0), 0, "y");
    EXPECT_TRUE(Complete());

    // A sheet whose file cannot be written (its folder lies below a file) is a failed attempt: the
    // message names the path, the state is "erro", and nothing says it was saved.
    std::ofstream(dir + "arquivo", std::ios::binary) << "x";
    Fn(&game::planilha_google_get_csv, {"DOC", Pair("4", "D.csv"), (dir + "arquivo/").c_str()});
    testing::internal::CaptureStderr();
    Answer(ElementOf(Record(3), 0), 0, "d");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Show(ElementOf(Record(3), 3)), "erro");
    EXPECT_NE(shown.find("Erro ao salvar um arquivo " + dir + "arquivo/D.csv!"), std::string::npos) << shown;
    EXPECT_FALSE(std::filesystem::exists(dir + "arquivo/D.csv"));
    EXPECT_FALSE(Complete());
    game::Call(Self(), nullptr, imp_array_pop, {Requests()});

    // The third failure of a sheet stops the import, naming it.
    Fn(&game::planilha_google_get_csv, {"DOC", Pair("3", "C.csv"), dir.c_str()});
    for (int attempt = 0; attempt < 3; ++attempt) {
        Answer(ElementOf(Record(3), 0), -1);
        game::StoreElement(Record(3), 6, 0);
        if (attempt < 2) { EXPECT_FALSE(Complete()); }
    }
    EXPECT_EQ(Fatal(&game::planilha_google_is_complete, {}), "ERRO! A planilha C.csv falhou 3 vezes; a importa\xC3\xA7\xC3\xA3o parou.");
}

}  // namespace

namespace {

game::OwnVariable imp_localizacao_request_id("localizacao_request_id");

// The language import's answer handling in one instance: the answer to another request, a sheet
// without an "ID" column and a file that cannot be opened each leave the game running with a
// message and the old file untouched.
TEST_F(SheetDownloads, LanguageAnswersThatWriteNothing)
{
    const std::string dir = Fresh("language_answers");
    const std::string file = dir + "strings.array";
    std::ofstream(file, std::ios::binary) << "old";
    auto request = [&](const std::string& name) {
        RValue record = game::Call(Self(), nullptr, imp_array_create, {0});
        game::Call(Self(), nullptr, imp_array_push, {record, 41});
        game::Call(Self(), nullptr, imp_array_push, {record, name.c_str()});
        game::SetValue(Self(), imp_localizacao_request_id, record);
    };
    auto answer = [&](double id, const char* text) {
        RValue map = game::Call(Self(), nullptr, imp_ds_map_create);
        game::Call(Self(), nullptr, imp_ds_map_add, {map, "id", id});
        game::Call(Self(), nullptr, imp_ds_map_add, {map, "status", 0});
        game::Call(Self(), nullptr, imp_ds_map_add, {map, "result", text});
        const int32_t before = g_AsyncLoadMap;
        g_AsyncLoadMap = int32_t(game::Real(map));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        game::obj_localizacao_update_dados_http(Self(), nullptr);
        std::string console = testing::internal::GetCapturedStdout();
        console += testing::internal::GetCapturedStderr();
        g_AsyncLoadMap = before;
        game::Call(Self(), nullptr, imp_ds_map_destroy, {map});
        return console;
    };
    request(file);
    EXPECT_EQ(answer(40, "ID,EN\nA,x\n").find("Arquivo sendo criado"), std::string::npos);
    EXPECT_NE(answer(41, "NOTA,EN\nA,x\n").find("Coluna 'ID' n\xC3\xA3o encontrada!"), std::string::npos);
    EXPECT_EQ(ReadFile(file), "old");
    request(file + "/x");  // below a file: it cannot be opened
    const std::string console = answer(41, "ID,EN\nA,x\n");
    EXPECT_NE(console.find("Erro ao salvar o arquivo " + file + "/x!"), std::string::npos) << console;
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(console.find("###game_end###"), std::string::npos);
}

}  // namespace
