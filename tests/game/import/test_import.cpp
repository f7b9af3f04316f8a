// The content import tools called as the game's units call them, on the stand-in data file loaded
// in this process (its built-ins, assets and globals are the game's own). Fatal script errors are
// caught as the runner's script exception and their message compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/ScriptObject.h"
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
    // The leftmost of two equal headers; a short row reads "" past its end.
    EXPECT_EQ(Show(Fn(&game::array_csv_get_column_values, {t, "ID", RValue()})), "[a0|a1]");
    EXPECT_EQ(Show(Fn(&game::array_csv_get_column_values, {t, "Nota ", 0})), "[n0|]");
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
    // The filter keeps the header and the matching rows; none matching gives the header alone, a
    // missing column an empty table; rows before the header row never reach the result.
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "NOME", 0, "y"})), "[[ID|NOME|ID|Nota ]|[a1|y|b1]]");
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "NOME", 0, "z"})), "[[ID|NOME|ID|Nota ]]");
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "nada", 0, "y"})), "[]");
    EXPECT_EQ(Show(Fn(&game::array_csv_filter_by_column, {t, "a0", 1, "a1"})), "[[a0|x|b0|n0]|[a1|y|b1]]");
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
}

TEST_F(ImportColumn, SeveralColumnsIntoOneListKeepTheirPrecision)
{
    RValue table = Csv("A,B,C,D\n1,\"2,5\",\"0,333\",x\n\"0,333\",1,2,y\n");
    RValue records = EmptyRecords();
    for (const char* h : {"A", "B", "C"}) records = Fn(&game::array_csv_importar_coluna_para_json, {table, h, records, 5, 13});
    records = Fn(&game::array_csv_importar_coluna_para_json, {table, "D", records, 3, 2});
    // Positions below a filled one hold 0; every converted number keeps its digits.
    EXPECT_EQ(Show(records), "[[0|0|0|x|0|[1|2.5|0.333]]|[0|0|0|y|0|[0.333|1|2]]]");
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

}  // namespace
