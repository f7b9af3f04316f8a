// scr_planilha_conexao_armas_evolucao: the second step of the weapon table. It reads back the weapon
// file that the weapons step wrote and fills positions 4 to 12 of every weapon with its values at
// levels 1 to 5, taken from the first row of the evolution sheet whose "ID (AUTO)" is the weapon's
// ID, then writes the file again.
#include <algorithm>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"

namespace game {
namespace armas_evolucao {

Builtin b_string("string"), b_array_create("array_create");
Global g_json_conteudo_create_form_csv_armas_evolucao("json_conteudo_create_form_csv_armas_evolucao");
Global g_armas_evolucao_contruir_array_dados_atributo("armas_evolucao_contruir_array_dados_atributo");
Global conteudo_armas("conteudo_armas");

namespace k {
const Const id_auto{"ID (AUTO)"};
const Const log_arma{"\n\n########## Iniciando Atributos da arma: {0} | ({1}) ########## "};
const Const log_atributo{"array de atributo da arma contru\xC3\xAD" "do >>>>>>>> {0} | Atributo: \"{1}\""};
const Const log_array{"\n\nARRAY JSON ARMAS >>>>>>>> {0}"};
const Const banner{"############# Iniciando EVOLU\xC3\x87\xC3\x83O ARMAS! ################"};
const Const completo{"!!!!!!!!!!!!! ARRAY JSON ARMAS (COM EVOLU\xC3\x87\xC3\x83O) COMPLETO !!!!!!!!!!!!!"};
// The attribute suffixes of positions 4 to 12; the level columns are "N1<suffix>" to "N5<suffix>".
const Const sufixos[] = {Const(" - DANO"), Const(" - RECARGA"), Const(" - N PROJ\xC3\x89TEIS"), Const(" - V PROJ\xC3\x89TEIS"),
                         Const(" - CR\xC3\x8DTICO"), Const(" - DURA\xC3\x87\xC3\x83O"), Const(" - \xC3\x81REA"), Const(" - ESP. DANO"),
                         Const(" - ESP. DURA\xC3\x87\xC3\x83O")};
}  // namespace k

}  // namespace armas_evolucao
using namespace armas_evolucao;
using namespace importacao;

// The five level values of one attribute of one weapon, from the weapon's first evolution row. A
// weapon without a row, or a sheet without the level column, reads undefined, which no number
// conversion takes: the import ends there.
RValue& armas_evolucao_contruir_array_dados_atributo(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& table = Param(argc, args, 0);
    const RValue& suffix = Param(argc, args, 2);
    const std::string where = "ERRO! Evolu\xC3\xA7\xC3\xA3o da arma '" + TextForm(self, Param(argc, args, 1)) + "': ";
    // The filter reads the weapon cell of every row (whichever weapon it belongs to); the levels
    // come from the weapon's first row.
    RowsReach(self, table, 0, k::id_auto, 1, LengthOf(table),
              [&](int32_t row) { return "ERRO! Evolu\xC3\xA7\xC3\xA3o das armas: a linha marcada " + std::to_string(row); });
    RValue rows = CallFn(self, nullptr, &array_csv_filter_by_column, {table, k::id_auto, 0, Param(argc, args, 1)});
    RValue levels = Call(self, nullptr, b_array_create, {0});
    for (int level = 1; level <= 5; ++level) {
        const std::string header = "N" + std::to_string(level) + Text(suffix);
        RowsReach(self, rows, 0, header.c_str(), 1, std::min(2, LengthOf(rows)), [&](int32_t) { return where + "a sua linha"; });
        RValue cell = CallFn(self, nullptr, &array_csv_get_value, {rows, header.c_str(), 0, 1});
        StoreElement(levels, level - 1, CallFn(self, nullptr, &csv_data_to_real, {cell}));
    }
    Log(self, OneLine(self, k::log_atributo, levels, suffix));
    result = levels;
    return result;
}

RValue& json_conteudo_create_form_csv_armas_evolucao(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    Banner(self, k::banner);
    const std::string source = std::string(Text(Param(argc, args, 0))) + "ARMAS_EVOLUCAO.csv";
    const std::string weapons = std::string(Text(Param(argc, args, 1))) + "ARMAS.zkordi";
    RValue table = ReadMarkedSheet(self, source);
    RequireColumn(self, ElementOf(table, 0), k::id_auto, source);
    RValue records = ReadBack(self, weapons);
    const int32_t n = LengthOf(records);
    for (int32_t i = 0; i < n; ++i) {
        RValue record = ElementOf(records, i);
        RValue id = ElementOf(record, 0);
        Log(self, Call(self, nullptr, b_string, {k::log_arma, id, ElementOf(record, 1)}));
        int position = 4;
        for (const Const& suffix : k::sufixos)
            StoreElement(record, position++, CallFn(self, nullptr, &armas_evolucao_contruir_array_dados_atributo, {table, id, suffix}));
    }
    Log(self, Call(self, nullptr, b_string, {k::log_array, records}));
    Log(self, k::completo);
    SaveTable(self, records, weapons, conteudo_armas, "conteudo_armas");
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_planilha_conexao_armas_evolucao(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_json_conteudo_create_form_csv_armas_evolucao, &json_conteudo_create_form_csv_armas_evolucao);
    BindGlobal(g_armas_evolucao_contruir_array_dados_atributo, &armas_evolucao_contruir_array_dados_atributo);
    return result;
}

}  // namespace game
