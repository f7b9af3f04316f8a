// scr_planilha_conexao_benzedeira: the faith-healer's upgrades. The thirteen general upgrades
// (owner "GERAL") become the faith-healer file; every character of the character file that the
// character converter wrote gets its day and night upgrades at position 30 of its record, and the
// character file is written again. An upgrade record is [level 0, can upgrade, title id, text id,
// picture, then six levels [price of the next level, value]], -314 for an empty cell.
#include <algorithm>
#include <string>

#include "game/core/Contract.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"

namespace game {
namespace benzedeira {

Builtin b_string("string"), b_array_create("array_create");
Global g_json_conteudo_create_form_csv_benzedeira("json_conteudo_create_form_csv_benzedeira");
Global g_benzedeira_contruir_array_dados_atributo("benzedeira_contruir_array_dados_atributo");
Global benzedeira_atributos_gerais("benzedeira_atributos_gerais");
Global conteudo_personagens_jogaveis("conteudo_personagens_jogaveis");

namespace k {
const Const id_personagem{"ID PERSONAGEM"}, atributos{"ATRIBUTOS"}, geral{"GERAL"}, dia{"Dia"}, noite{"Noite"};
const Const pode_upgradar{"PODE UPGRADAR?"};
const Const log_personagem{"\n\n########## Iniciando Atributos do personagem: {0} ########## "};
const Const log_atributo{"array de atributo da benzedeira contru\xC3\xAD" "do >>>>>>>> {0} | Atributo: \"{1}\""};
const Const log_geral{"\n\nARRAY JSON BENZEDEIRA (GERAL) >>>>>>>> {0}"};
const Const log_personagens{"\n\nARRAY JSON PERSONAGENS (COM ATRIBUTOS DA BENZEDEIRA) >>>>>>>> {0}"};
const Const banner{"################# Iniciando BENZEDEIRA! ################"};
const Const completo_geral{"!!!!!!!!!!!!! ARRAY JSON BENZEDEIRA (GERAL) COMPLETO !!!!!!!!!!!!!"};
const Const completo_personagens{"!!!!!!!!!!!!! ARRAY JSON PERSONAGENS (COM ATRIBUTOS DA BENZEDEIRA) COMPLETO !!!!!!!!!!!!!"};
}  // namespace k

// The read columns after the flag, as read: title id, text id, picture.
const Const kTextos[] = {Const("ID TEXTO TITULO"), Const("ID TEXTO DESCRI\xC3\x87\xC3\x83O"),
                         Const("SPRITE UI TELA BENZEDEIRA")};
const Const kCustos[] = {Const("C 1"), Const("C 2"), Const("C 3"), Const("C 4"), Const("C 5")};
const Const kNiveis[] = {Const("N 0"), Const("N 1"), Const("N 2"), Const("N 3"), Const("N 4"), Const("N 5")};

// The general upgrades by index.
const Const kGerais[] = {Const("N\xC3\xBAmero de ressurrei\xC3\xA7\xC3\xB5" "es"), Const("Sorte"),
                         Const("Ganho de Pontos de Ben\xC3\xA7\xC3\xA3o"), Const("Ganho de R\xC3\xA9is"), Const("Re-rolls"),
                         Const("Banimentos"), Const("Cartas do Calango"), Const("Cartas da Cartomante"),
                         Const("Cartas ganhas no planejamento"), Const("Max. de cartas na m\xC3\xA3o"),
                         Const("N\xC3\xBAmero de Armas"), Const("N\xC3\xBAmero de Itens Passivos"),
                         Const("N\xC3\xBAmero de Modificadores")};
// A character's upgrades by index from 1, after "DIA | " or "NOITE | ".
const char* const kPersonagem[] = {"Vida m\xC3\xA1xima", "Cura", "Armadura", "Recarga das armas", "Dano das armas",
                                   "N\xC3\xBAmero de proj\xC3\xA9teis", "Velocidade dos proj\xC3\xA9teis",
                                   "Dura\xC3\xA7\xC3\xA3o da armas", "Frequ\xC3\xAAncia de cr\xC3\xADticos",
                                   "\xC3\x81rea dos ataques", "Velocidade de Movimento", "\xC3\x81rea de coleta"};

RValue Cell(CInstance* self, const RValue& rows, const Const& header)
{
    return CallFn(self, nullptr, &array_csv_get_value, {rows, header, 0, 1});
}
RValue Number(CInstance* self, const RValue& rows, const Const& header)
{
    return CallFn(self, nullptr, &csv_data_to_real, {Cell(self, rows, header), -314});
}

// A day or night list: its label, then the records of the twelve attributes.
RValue FormList(CInstance* self, const RValue& rows, const Const& label, const char* form)
{
    RValue list = Call(self, nullptr, b_array_create, {0});
    StoreElement(list, 0, label);
    int index = 1;
    for (const char* name : kPersonagem) {
        const std::string attribute = std::string(form) + " | " + name;
        StoreElement(list, index++, CallFn(self, nullptr, &benzedeira_contruir_array_dados_atributo, {rows, attribute.c_str()}));
    }
    return list;
}

}  // namespace benzedeira
using namespace benzedeira;
using namespace importacao;

// The record of one attribute from the owner's first row for it. A missing row or column reads
// undefined: the flag is then false, a text stays undefined, and a price or value ends the import
// (undefined is no number).
RValue& benzedeira_contruir_array_dados_atributo(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& name = Param(argc, args, 1);
    const RValue& owner = Param(argc, args, 0);
    const std::string where = "ERRO! Benzedeira, atributo '" + TextForm(self, name) + "': ";
    // The filter reads the attribute cell of every row of the owner; the record comes from the
    // attribute's first row.
    RowsReach(self, owner, 0, k::atributos, 1, LengthOf(owner),
              [&](int32_t row) { return where + "a linha " + std::to_string(row) + " do dono"; });
    RValue rows = CallFn(self, nullptr, &array_csv_filter_by_column, {owner, k::atributos, 0, name});
    auto firstRow = [&](int32_t) { return where + "a sua linha"; };
    const int32_t read = std::min(2, LengthOf(rows));
    for (const Const* header : {&k::pode_upgradar, &kTextos[0], &kTextos[1], &kTextos[2]})
        RowsReach(self, rows, 0, *header, 1, read, firstRow);
    for (int level = 0; level <= 5; ++level) {
        if (level < 5) RowsReach(self, rows, 0, kCustos[level], 1, read, firstRow);
        RowsReach(self, rows, 0, kNiveis[level], 1, read, firstRow);
    }
    RValue record = Call(self, nullptr, b_array_create, {0});
    StoreElement(record, 0, 0);
    StoreElement(record, 1, CallFn(self, nullptr, &csv_data_to_bool, {Cell(self, rows, k::pode_upgradar)}));
    int position = 2;
    for (const Const& header : kTextos) StoreElement(record, position++, Cell(self, rows, header));
    for (int level = 0; level <= 5; ++level) {
        RValue pair = Call(self, nullptr, b_array_create, {0});
        // The price is read before the value; the top level has no price column.
        if (level < 5) StoreElement(pair, 0, Number(self, rows, kCustos[level]));
        else StoreElement(pair, 0, 0);
        StoreElement(pair, 1, Number(self, rows, kNiveis[level]));
        StoreElement(record, position++, pair);
    }
    Log(self, OneLine(self, k::log_atributo, record, name));
    result = record;
    return result;
}

RValue& json_conteudo_create_form_csv_benzedeira(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    Banner(self, k::banner);
    const std::string source = std::string(Text(Param(argc, args, 0))) + "BENZEDEIRA.csv";
    const std::string output = Text(Param(argc, args, 1));
    const std::string general = output + "BENZEDEIRA.zkordi", characters = output + "PERSONAGENS_JOGAVEIS.zkordi";
    RValue table = ReadMarkedSheet(self, source);
    for (const Const* column : {&k::id_personagem, &k::atributos}) RequireColumn(self, ElementOf(table, 0), *column, source);
    RValue list = Call(self, nullptr, b_array_create, {0});
    RValue records = ReadBack(self, characters);

    // Every owner filter reads the owner cell of every marked row.
    RowsReach(self, table, 0, k::id_personagem, 1, LengthOf(table),
              [&](int32_t row) { return "ERRO! O arquivo " + source + ": a linha marcada " + std::to_string(row); });
    RValue gerais = CallFn(self, nullptr, &array_csv_filter_by_column, {table, k::id_personagem, 0, k::geral});
    int index = 0;
    for (const Const& name : kGerais)
        StoreElement(list, index++, CallFn(self, nullptr, &benzedeira_contruir_array_dados_atributo, {gerais, name}));
    Log(self, Call(self, nullptr, b_string, {k::log_geral, list}));
    Log(self, k::completo_geral);
    SaveTable(self, list, general, benzedeira_atributos_gerais, "benzedeira_atributos_gerais");

    const int32_t n = LengthOf(records);
    for (int32_t i = 0; i < n; ++i) {
        RValue record = ElementOf(records, i);
        RValue id = ElementOf(record, 0);
        Log(self, Call(self, nullptr, b_string, {k::log_personagem, id}));
        RValue rows = CallFn(self, nullptr, &array_csv_filter_by_column, {table, k::id_personagem, 0, id});
        RValue day = FormList(self, rows, k::dia, "DIA");
        RValue night = FormList(self, rows, k::noite, "NOITE");
        RValue both = Call(self, nullptr, b_array_create, {0});
        StoreElement(both, 0, day);
        StoreElement(both, 1, night);
        StoreElement(record, 30, both);
    }
    Log(self, Call(self, nullptr, b_string, {k::log_personagens, records}));
    Log(self, k::completo_personagens);
    SaveTable(self, records, characters, conteudo_personagens_jogaveis, "conteudo_personagens_jogaveis");
    RValue_SetUndefined(&result);
    return result;
}

RValue& global_scr_planilha_conexao_benzedeira(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_json_conteudo_create_form_csv_benzedeira, &json_conteudo_create_form_csv_benzedeira);
    BindGlobal(g_benzedeira_contruir_array_dados_atributo, &benzedeira_contruir_array_dados_atributo);
    return result;
}

}  // namespace game
