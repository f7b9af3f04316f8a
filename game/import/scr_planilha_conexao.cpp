// scr_planilha_conexao_*: the single-pass converters that turn one downloaded sheet into one
// enciphered content table. They share one procedure (ConvertTable) and differ only in their
// constants and column lists. Each converter reads "<source><SHEET>.csv", keeps the rows marked
// "SIM" in "IMPORTAR PRO VEXLO?", imports its columns, checks the IDs, writes
// "<output><SHEET>.zkordi" and sets its global table to what it reads back from that file, so the
// game sees exactly what it will load later.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/GameIds.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"

namespace game {
namespace importacao {

// A sheet passes through one chain: file text, rows, marked rows, records filled one column at a
// time, content file, global. The importacao helpers do the reading, checking and saving, each
// TableSpec supplies a table's names and columns, and the converter functions join the two. A
// converter is called with the two folders as script arguments, or by obj_importar_tabela_create,
// which takes the sheet and folders that ImportTable_Request stored and so needs that call first.
// Failed checks are not reported to the caller: they go to Fatal, and the steps after them assume
// the check held.
Builtin b_string("string"), b_string_replace_all("string_replace_all"), b_show_error("show_error");
Builtin b_show_debug_message("show_debug_message");
const Const kRegua{"########################################################"};
namespace k {
// The filter compares the mark with Equal, so a cell has to be exactly "SIM"; a cell reading "sim"
// leaves its row out of the import.
const Const marcador{"IMPORTAR PRO VEXLO?"}, sim{"SIM"}, separador{"|||"}, quebra{"\n"}, espaco{" "};
}  // namespace k

void Log(CInstance* self, const Arg& text) { Call(self, nullptr, b_show_debug_message, {text}); }
// The true is show_error's abort argument, which ends the game. Callers put no return after Fatal
// and go straight on to code that needs the failed condition to hold, so changing it to false
// would let them run on with missing rows, columns or a null converter.
void Fatal(CInstance* self, const std::string& text) { Call(self, nullptr, b_show_error, {text.c_str(), true}); }

void Banner(CInstance* self, const Const& title)
{
    // The list holds pointers so that the loop visits the constants themselves; a braced list of
    // values would copy each Const.
    for (const Const* line : {&kRegua, &kRegua, &title, &kRegua, &kRegua}) Log(self, *line);
}

// The caller passes the cell count so that a header tested against many headings is measured once.
// With a count of 0 the loop does not run and the answer is false.
bool HasHeader(const RValue& header, int32_t cells, const Const& wanted)
{
    for (int32_t i = 0; i < cells; ++i)
        if (Equal(ElementOf(header, i), wanted.v)) return true;
    return false;
}

// Stops the import at the first row in [from, to) too short to have a cell in the named column, so
// that the error can name the row, its length and the column. `named` supplies the start of the
// message and is called just for the failing row, which lets each caller number rows in its own
// way.
void RowsReach(CInstance* self, const RValue& table, int32_t headerRow, const Arg& column, int32_t from, int32_t to,
               const std::function<std::string(int32_t)>& named)
{
    const RValue header = ElementOf(table, headerRow);
    const int32_t cells = LengthOf(header);
    // c ends as the index of the first heading equal to the column, the same match from the left
    // that Column makes in the lookup functions, so the check and the later read agree when a
    // heading occurs twice.
    int32_t c = 0;
    while (c < cells && !Equal(ElementOf(header, c), column.v)) ++c;
    // An absent column is passed over in silence here. Callers test for it beforehand with
    // RequireColumn or HasHeader, and that order has to stay for the absence to be reported.
    if (c == cells) return;
    for (int32_t i = from; i < to; ++i) {
        const RValue row = ElementOf(table, i);
        const int32_t n = LengthOf(row);
        // A row reaches column c when it has at least c + 1 cells. With the column at index 5, a
        // row of 6 cells passes, while a row of 5 is reported as having 5 cells and not reaching
        // column 6. A row that is not an array is skipped, not reported.
        if (RValue_Kind(&row) != VALUE_ARRAY || n > c) continue;
        Fatal(self, named(i) + " tem " + std::to_string(n) +
                        " c\xC3\xA9lula(s) e n\xC3\xA3o chega \xC3\xA0 coluna '" + TextForm(self, column.v) + "' (coluna " +
                        std::to_string(c + 1) + ").");
    }
}

// The path serves the message alone. The "linha 2" in that message is row index 1 counted from 1,
// so it is right just for a header taken from row 1 of the unfiltered sheet.
void RequireColumn(CInstance* self, const RValue& header, const Const& column, const std::string& csvPath)
{
    if (!HasHeader(header, LengthOf(header), column))
        Fatal(self, "ERRO! O arquivo " + csvPath + " n\xC3\xA3o tem a coluna '" + column.Text() + "' no cabe\xC3\xA7" "alho (linha 2).");
}

// Returns a table whose row 0 is the sheet's header and whose rows from 1 on are the marked ones,
// in sheet order. For a sheet with the header at index 1, "SIM" at 2, another text at 3 and "SIM"
// at 4, the result is rows 1, 2 and 4, now numbered 0, 1 and 2. Whatever stands in the sheet's row
// 0 is dropped. The checks run from the whole file down to single rows, as each one reads what the
// one before it has established.
RValue ReadMarkedSheet(CInstance* self, const std::string& csvPath)
{
    RValue text = CallFn(self, nullptr, &file_text_read_string_all, {csvPath.c_str()});
    RValue table = CallFn(self, nullptr, &csv_para_array, {text});
    // A file that is missing, empty or ends before the header row has no header to filter by: named
    // here, rather than left to the filter's index error on the missing row.
    if (LengthOf(table) < 2)
        Fatal(self, "ERRO! O arquivo " + csvPath + " n\xC3\xA3o p\xC3\xB4" "de ser lido ou n\xC3\xA3o tem a linha de cabe\xC3\xA7" "alho (linha 2).");
    // Without the mark column the filter keeps nothing, not even the header, and every later lookup
    // on the kept table would be an index error.
    RequireColumn(self, ElementOf(table, 1), k::marcador, csvPath);
    // The filter reads the mark of every row after the header: a row that ends before it (a blank
    // line, a cut row) is named by its line in the sheet, counted from 1.
    RowsReach(self, table, 1, k::marcador, 2, LengthOf(table),
              [&](int32_t row) { return "ERRO! O arquivo " + csvPath + ": a linha " + std::to_string(row + 1); });
    // The 1 is the header's index in the unfiltered sheet. The filter puts that row first in its
    // result, so code working on the returned table has to use header row 0.
    return CallFn(self, nullptr, &array_csv_filter_by_column, {table, k::marcador, 1, k::sim});
}

// A length of 0 is taken as failure whether the file could not be read or held an empty table; the
// message names both cases.
RValue ReadBack(CInstance* self, const std::string& path)
{
    RValue table = CallFn(self, nullptr, &array_from_json_file_carregar, {path.c_str()});
    if (LengthOf(table) == 0) Fatal(self, "ERRO! O arquivo " + path + " n\xC3\xA3o p\xC3\xB4" "de ser lido ou est\xC3\xA1 vazio.");
    return table;
}

// The order is write, read back, publish, log. ReadBack runs before SetGlobal, as its argument, so
// a file that cannot be read back stops the import before the global is assigned.
void SaveTable(CInstance* self, const RValue& records, const std::string& path, const Global& global, const char* globalName)
{
    CallFn(self, nullptr, &array_to_json_file_salvar, {records, path.c_str()});
    SetGlobal(global, ReadBack(self, path));
    // The global's name is joined into the template first, and the {0} is left for string() to
    // fill with the table's text. A name containing braces would be taken for part of the
    // template.
    const std::string resultLog = std::string("\n ## RESULTADO ## \n|| ") + globalName + " : \n{0}\n\n";
    // The text is made from the global, not from `records`, so the log shows what came back from
    // the file; a difference from the earlier "ARRAY JSON" log points to the save or the load.
    RValue shown = CallFn(self, nullptr, &json_format, {GetGlobal(global), 4, k::separador});
    Log(self, Call(self, nullptr, b_string, {resultLog.c_str(), shown}));
}

// Newlines are replaced after the values are inserted, so those inside a value go too. With the
// format "{0}: {1}", the heading "RECARGA\n(em segundos)" and 5, the result is "RECARGA (em
// segundos): 5".
RValue OneLine(CInstance* self, const Arg& format, const Arg& a, const Arg& b)
{
    RValue line = Call(self, nullptr, b_string, {format, a, b});
    return Call(self, nullptr, b_string_replace_all, {line, k::quebra, k::espaco});
}

}  // namespace importacao

namespace planilha_conexao {

Builtin b_string("string"), b_array_create("array_create"), b_array_push("array_push"), b_game_end("game_end");
Builtin b_instance_create_depth("instance_create_depth");
// Makes one global for each function in the KZ_GAME_TABLE_CONVERTERS list, named after the
// function by #fn. The global-script macro near the end of the file refers to the same g_ names,
// so a new converter has to be in that list before it can be bound.
#define KZ_GAME_CONVERTER_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_TABLE_CONVERTERS(KZ_GAME_CONVERTER_GLOBAL)
#undef KZ_GAME_CONVERTER_GLOBAL
Global conteudo_armas("conteudo_armas"), conteudo_personagens_jogaveis("conteudo_personagens_jogaveis");
// The table specs keep the addresses of these globals; the value is assigned in SaveTable, once
// the content file has been written and read back.
Global conteudo_cartas("conteudo_cartas"), conteudo_itens("conteudo_itens");
Global conteudo_modificadores("conteudo_modificadores"), conteudo_efeitos_temp("conteudo_efeitos_temp");
Global conteudo_inimigos("conteudo_inimigos"), conteudo_comp_quebraveis("conteudo_comp_quebraveis");
Global conteudo_coletaveis("conteudo_coletaveis");

// One column to import: the heading to look for, the place its value takes in a record, and a
// TIPO_DE_DADO_ code for the import function. Columns are found by heading, so the sheet may order
// them freely, but the heading has to match exactly, including accents (written as UTF-8 bytes),
// spaces and line breaks. The struct borrows the heading's text, which therefore has to outlive
// the table's spec.
struct Column {
    const char* header;
    int position;
    int kind;
};

// The constant text of each column's heading, in the columns' order.
std::vector<std::unique_ptr<const Const>> Headings(const std::vector<Column>& columns)
{
    // headings[i] belongs to columns[i], and ConvertTable pairs them by index. Holding each Const
    // through a pointer keeps it at one address while the vector grows.
    std::vector<std::unique_ptr<const Const>> headings;
    for (const Column& c : columns) headings.push_back(std::make_unique<const Const>(c.header));
    return headings;
}

// A content table's constants: the sheet's name (its CSV and content file names without their
// extensions), the global that receives it, its banner and the name its logs give it. The banner's
// and the headings' string values are the table's own constants, made with it before the program's
// entry point (the headings' texts live as long as the columns).
struct TableSpec {
    const char* sheet;
    const Global* global;
    const char* globalName;
    const char* banner;
    const char* logName;
    std::vector<Column> columns;
    // The two members with initializers are built from members declared above them, and members
    // are initialized in declaration order. `banner` has to stay before `bannerText` and `columns`
    // before `headings`. The tables fill the first six members by position, so a member inserted
    // among those has to be added at the same place in each table.
    std::unique_ptr<const Const> bannerText = std::make_unique<const Const>(banner);
    std::vector<std::unique_ptr<const Const>> headings = Headings(columns);
};

using namespace importacao;

// The common procedure. A sheet without a marked row, or a column the sheet lacks, stops the
// import with a fatal error naming the table and the column: importing on would leave records
// without that position (or a turn list one number short, its later turns moved down a place).
void ConvertTable(CInstance* self, const TableSpec& spec, int argc, RValue** args)
{
    Banner(self, *spec.bannerText);
    // The folder and the sheet name are joined with nothing between them, so both folder arguments
    // have to end in a separator: "planilhas/" gives "planilhas/ARMAS.csv", but "planilhas" would
    // give "planilhasARMAS.csv".
    const std::string source = std::string(Text(Param(argc, args, 0))) + spec.sheet + ".csv";
    const std::string output = std::string(Text(Param(argc, args, 1))) + spec.sheet + ".zkordi";

    RValue table = ReadMarkedSheet(self, source);
    const std::string where = std::string("ERRO! Tabela ") + spec.sheet + ": ";
    // The filtered table counts its header, so a length of 1 means that no row was marked.
    if (LengthOf(table) < 2)
        Fatal(self, where + "nenhuma linha marcada com \"SIM\" na coluna '" + k::marcador.Text() + "'.");

    // The records start as an array holding one empty array. array_push changes the array it is
    // given, so its own result is not needed.
    RValue records = Call(self, nullptr, b_array_create, {0});
    Call(self, nullptr, b_array_push, {records, Call(self, nullptr, b_array_create, {0})});
    // This is row 0, unlike the 1 used in ReadMarkedSheet, because the filter has moved the header
    // to the front.
    const RValue header = ElementOf(table, 0);
    const int32_t cells = LengthOf(header);
    // Each column is checked and then imported before the next one is looked at, so a heading
    // missing late in the list stops the import after earlier columns have been merged. Nothing
    // has been written to the content file by then, as SaveTable comes after the loop. Row numbers
    // in these messages count marked rows from 1, since index 0 is the header; they are not line
    // numbers of the sheet.
    for (size_t i = 0; i < spec.columns.size(); ++i) {
        const Column& c = spec.columns[i];
        const Const& heading = *spec.headings[i];
        // This test has to come before RowsReach, which returns without a message when the column
        // is absent.
        if (!HasHeader(header, cells, heading))
            Fatal(self, where + "coluna '" + c.header + "' n\xC3\xA3o encontrada no cabe\xC3\xA7" "alho.");
        // The column import reads the column's cell of every marked row.
        RowsReach(self, table, 0, heading, 1, LengthOf(table),
                  [&](int32_t row) { return where + "a linha marcada " + std::to_string(row); });
        // The records go in and come back on each pass, so the returned value has to be kept for
        // the next column to build on it.
        records = CallFn(self, nullptr, &array_csv_importar_coluna_para_json, {table, heading, records, c.position, c.kind});
    }
    // The check runs once all columns are in and before anything is saved. The 0 is where each
    // table's column list puts "ID".
    CallFn(self, nullptr, &conteudo_check_ids, {0, records});

    const std::string arrayLog = std::string("\n\nARRAY JSON ") + spec.logName + " >>>>>>>> {0}";
    Log(self, Call(self, nullptr, b_string, {arrayLog.c_str(), records}));
    Log(self, (std::string("!!!!!!!!!!!!! ARRAY JSON ") + spec.logName + " COMPLETO !!!!!!!!!!!!!").c_str());
    SaveTable(self, records, output, *spec.global, spec.globalName);
}

// Positions 4 to 12 are the evolution step's: the weapons step leaves 0 there.
const TableSpec kArmas{
    "ARMAS", &conteudo_armas, "conteudo_armas", "################## Iniciando ARMAS! ####################", "ARMAS",
    {{"ID", 0, TIPO_DE_DADO_STRING},
     {"NOME", 1, TIPO_DE_DADO_STRING},
     {"\xC3\x89 UMA ARMA N\xC3\x8DVEL M\xC3\x81XIMO?", 2, TIPO_DE_DADO_BOOL},
     {"ID ARMA ORIGINAL", 3, TIPO_DE_DADO_STRING},
     {"POR RARIDADE", 13, TIPO_DE_DADO_STRING},
     {"POR MATERIAL", 14, TIPO_DE_DADO_ARRAY_STRING},
     {"POR ESS\xC3\x8ANCIA", 15, TIPO_DE_DADO_ARRAY_STRING},
     {"POR AFETO", 16, TIPO_DE_DADO_ARRAY_STRING},
     {"POR ENTIDADE", 17, TIPO_DE_DADO_ARRAY_STRING},
     {"CARTA ID", 18, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O ATAQUE", 19, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O PROJETIL DANO", 20, TIPO_DE_DADO_STRING},
     {"NOME SPRITE CARTA", 21, TIPO_DE_DADO_ASSET},
     {"NOME SPRITE PLANEJAMENTO", 22, TIPO_DE_DADO_ASSET},
     {"NOME SPRITE ATAQUE", 23, TIPO_DE_DADO_ASSET}}};

// The named columns, the thirteen attributes of the day form ("DIA | VIDA", ...) at 4 to 16 and of
// the night form at 17 to 29, then the sprites from 31 (30 is the faith-healer step's). The
// planning-slot markers cross: the night column at 46, the day column at 48.
std::vector<Column> CharacterColumns()
{
    std::vector<Column> columns = {{"ID", 0, TIPO_DE_DADO_STRING},
                                   {"NOME", 1, TIPO_DE_DADO_STRING},
                                   {"ID NOME DIA", 2, TIPO_DE_DADO_STRING},
                                   {"ID NOME NOITE", 3, TIPO_DE_DADO_STRING}};
    // The order here fixes the positions: the attribute at index a goes to 4 + a for the day form
    // and 17 + a for the night form. "DANO", at index 5, lands at 9 and 22. Inserting an attribute
    // moves every one after it, shifts the whole night block and runs past 29.
    static const char* const kAtributos[] = {"VIDA", "CURA", "VELOCIDADE MOVIMENTO", "ARMADURA", "RECARGA ATAQUE", "DANO",
                                             "NUMERO DE PROJETEIS", "VELOCIDADE DOS PROJETEIS", "AREA ATAQUE",
                                             "DURA\xC3\x87\xC3\x83O ARMAS", "FREQU\xC3\x8ANCIA CR\xC3\x8DTICOS",
                                             "\xC3\x81REA COLETA", "GANHO DE PONTOS DE BEN\xC3\x87\xC3\x83O"};
    // Filled on the first call and left alone afterwards, so a second call would return the same
    // pointers and not add the headings again.
    static std::vector<std::string> headers;  // the composed headers outlive the column list
    if (headers.empty())
        for (const char* form : {"DIA | ", "NOITE | "})
            for (const char* a : kAtributos) headers.push_back(std::string(form) + a);
    // The pointers are taken in a loop of their own, after the last push_back. Taken while the
    // vector was still growing, they could be left dangling when it moved its strings. With 26
    // headings the positions run from 4 to 29.
    for (size_t i = 0; i < headers.size(); ++i) columns.push_back({headers[i].c_str(), int(4 + i), TIPO_DE_DADO_REAL});
    static const char* const kSprites[] = {
        "SPR DIA - PARADO", "SPR DIA - ANDANDO", "SPR DIA - CORRENDO", "SPR DIA - MASCARA COLIS\xC3\x83O DANO",
        "SPR DIA - MASCARA COLIS\xC3\x83O MOVIMENTO", "SPR NOITE - PARADO", "SPR NOITE - ANDANDO", "SPR NOITE - CORRENDO",
        "SPR NOITE - MASCARA COLIS\xC3\x83O DANO", "SPR NOITE - MASCARA COLIS\xC3\x83O MOVIMENTO", "SPR ACAMPAMENTO - PARADO",
        "SPR ACAMPAMENTO - ANDANDO", "SPR ACAMPAMENTO - CORRENDO", "SPR ACAMPAMENTO - MASCARA COLIS\xC3\x83O MOVIMENTO",
        "SPR UI DIA - AVATAR", "SPR UI NOITE - IDENTIFICA SLOT PLANEJAMENTO", "SPR UI NOITE - AVATAR",
        "SPR UI DIA - IDENTIFICA SLOT PLANEJAMENTO"};
    // Sprites are numbered by their place in the list, 31 to 48 for the 18 names, so adding or
    // removing one in the middle renumbers all that follow. The crossing comes from this order:
    // day avatar 45, night slot marker 46, night avatar 47, day slot marker 48.
    int position = 31;
    for (const char* sprite : kSprites) columns.push_back({sprite, position++, TIPO_DE_DADO_ASSET});
    return columns;
}
// CharacterColumns() runs while this constant is initialized, and the heading constants are then
// made from the list it returns. The logs call the table "PERSONAGENS", while its files use the
// full sheet name.
const TableSpec kPersonagensJogaveis{"PERSONAGENS_JOGAVEIS", &conteudo_personagens_jogaveis, "conteudo_personagens_jogaveis",
                                     "############ Iniciando PERSONAGENS JOGAVEIS! ###########", "PERSONAGENS",
                                     CharacterColumns()};

// Positions run from 0 to 18 without a gap. Only "MINI-CHEFE ID" is read as a list; the unlocking
// flags around it are single booleans.
const TableSpec kCartas{
    "CARTAS", &conteudo_cartas, "conteudo_cartas", "################# Iniciando CARTAS! ####################", "CARTAS",
    {{"ID", 0, TIPO_DE_DADO_STRING},
     {"NOME", 1, TIPO_DE_DADO_STRING},
     {"TIPO DE CARTA", 2, TIPO_DE_DADO_TIPO_DE_CARTA},
     {"ID T\xC3\x8DTULO DA CARTA", 3, TIPO_DE_DADO_STRING},
     {"ID TEXTO DA CARTA", 4, TIPO_DE_DADO_STRING},
     {"PRE\xC3\x87O CALANGO (EM R\xC3\x89IS)", 5, TIPO_DE_DADO_REAL},
     {"PRE\xC3\x87O BASE NO PLANEJAMENTO", 6, TIPO_DE_DADO_REAL},
     {"MULTIPLICADOR DO PRE\xC3\x87O POR CICLO", 7, TIPO_DE_DADO_REAL},
     {"POR RARIDADE", 8, TIPO_DE_DADO_STRING},
     {"ID DA ARMA", 9, TIPO_DE_DADO_STRING},
     {"ID DO ITEM", 10, TIPO_DE_DADO_STRING},
     {"ID MODIFICADOR", 11, TIPO_DE_DADO_STRING},
     {"ID EVENTO", 12, TIPO_DE_DADO_STRING},
     {"INICIAL?", 13, TIPO_DE_DADO_BOOL},
     {"DESBLOQUEIO COM MINI-CHEFE?", 14, TIPO_DE_DADO_BOOL},
     {"MINI-CHEFE ID", 15, TIPO_DE_DADO_ARRAY_STRING},
     {"DESBLOQUEIO COM CALANGO?", 16, TIPO_DE_DADO_BOOL},
     {"DESBLOQUEIO COM COMP. QUEBR\xC3\x81VEL?", 17, TIPO_DE_DADO_BOOL},
     {"DESBLOQUEIO COM MANHA?", 18, TIPO_DE_DADO_BOOL}}};

// The planning sprite is imported after the card sprite: position 12 holds 0 until then.
const TableSpec kItens{
    "ITENS", &conteudo_itens, "conteudo_itens", "################## Iniciando ITENS! ####################", "ITENS",
    {{"ID", 0, TIPO_DE_DADO_STRING},
     {"NOME", 1, TIPO_DE_DADO_STRING},
     {"ATRIBUTO MELHORADO", 2, TIPO_DE_DADO_TIPO_DE_ATRIBUTO},
     {"VALOR DA MELHORIA", 3, TIPO_DE_DADO_REAL},
     {"CARTA ID", 4, TIPO_DE_DADO_STRING},
     {"POR RARIDADE", 5, TIPO_DE_DADO_STRING},
     {"POR MATERIAL", 6, TIPO_DE_DADO_ARRAY_STRING},
     {"POR ESS\xC3\x8ANCIA", 7, TIPO_DE_DADO_ARRAY_STRING},
     {"POR AFETO", 8, TIPO_DE_DADO_ARRAY_STRING},
     {"POR ENTIDADE", 9, TIPO_DE_DADO_ARRAY_STRING},
     {"FUN\xC3\x87\xC3\x83O AO LIGAR", 10, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O AO DESLIGAR", 11, TIPO_DE_DADO_STRING},
     {"SPRITE CARTA", 13, TIPO_DE_DADO_ASSET},
     {"SPRITE PLANEJAMENTO", 12, TIPO_DE_DADO_ASSET}}};

// Several headings here also occur in kEfeitosTemp at other positions: "CARTA ID" is 10 here and 3
// there, "VALOR NUMERICO A" 4 here and 7 there. A position copied from one table to the other
// would put the value in the wrong place.
const TableSpec kModificadores{
    "MODIFICADORES", &conteudo_modificadores, "conteudo_modificadores",
    "############### Iniciando MODIFICADORES! ###############", "MODIFICADORES",
    {{"ID", 0, TIPO_DE_DADO_STRING},
     {"NOME", 1, TIPO_DE_DADO_STRING},
     {"ID DESCRI\xC3\x87\xC3\x83O DO MODIFICADOR", 2, TIPO_DE_DADO_STRING},
     {"TIPO", 3, TIPO_DE_DADO_TIPO_DE_MODIFICADOR},
     {"VALOR NUMERICO A", 4, TIPO_DE_DADO_REAL},
     {"VALOR NUMERICO B", 5, TIPO_DE_DADO_REAL},
     {"VALOR NUMERICO C", 6, TIPO_DE_DADO_REAL},
     {"VALOR STRING A", 7, TIPO_DE_DADO_STRING},
     {"VALOR STRING B", 8, TIPO_DE_DADO_STRING},
     {"VALOR STRING C", 9, TIPO_DE_DADO_STRING},
     {"CARTA ID", 10, TIPO_DE_DADO_STRING},
     {"RARIDADE", 11, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O INICIAL", 12, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O UPDATE", 13, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O TROCA TURNO", 14, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O FINAL", 15, TIPO_DE_DADO_STRING},
     {"SPRITE CARTA", 16, TIPO_DE_DADO_ASSET},
     {"SPRITE PLANEJAMENTO", 17, TIPO_DE_DADO_ASSET}}};

// The duration heading holds a line break, so the sheet's header cell needs one at the same place
// to be found.
const TableSpec kEfeitosTemp{
    "EFEITOS_TEMP", &conteudo_efeitos_temp, "conteudo_efeitos_temp",
    "############ Iniciando EFEITOS TEMPOR\xC3\x81RIOS! ############", "EFEITOS TEMP",
    {{"ID", 0, TIPO_DE_DADO_STRING},
     {"NOME", 1, TIPO_DE_DADO_STRING},
     {"ID DESCRI\xC3\x87\xC3\x83O DO EFEITO", 2, TIPO_DE_DADO_STRING},
     {"CARTA ID", 3, TIPO_DE_DADO_STRING},
     {"RARIDADE", 4, TIPO_DE_DADO_STRING},
     {"TIPO", 5, TIPO_DE_DADO_TIPO_DE_EFEITO_TEMP},
     {"DURA\xC3\x87\xC3\x83O\n(EM SEGUNDOS)", 6, TIPO_DE_DADO_REAL},
     {"VALOR NUMERICO A", 7, TIPO_DE_DADO_REAL},
     {"VALOR NUMERICO B", 8, TIPO_DE_DADO_REAL},
     {"VALOR NUMERICO C", 9, TIPO_DE_DADO_REAL},
     {"VALOR STRING A", 10, TIPO_DE_DADO_STRING},
     {"VALOR STRING B", 11, TIPO_DE_DADO_STRING},
     {"VALOR STRING C", 12, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O INICIAL", 13, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O UPDATE", 14, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O FINAL", 15, TIPO_DE_DADO_STRING},
     {"SPRITE CARTA", 16, TIPO_DE_DADO_ASSET},
     {"SPRITE HUD", 17, TIPO_DE_DADO_ASSET}}};

// The named columns, then the thirty turn columns "1" to "30" gathered in turn order into one list
// at position 27 (positions 23 to 26 hold 0).
std::vector<Column> EnemyColumns()
{
    // These 23 columns take positions 0 to 22 in list order; with the turns, the table imports 53
    // columns.
    std::vector<Column> columns = {
        {"ID", 0, TIPO_DE_DADO_STRING},
        {"NOME", 1, TIPO_DE_DADO_STRING},
        {"ID DESCRI\xC3\x87\xC3\x83O WIKI", 2, TIPO_DE_DADO_STRING},
        {"TIPO", 3, TIPO_DE_DADO_TIPO_DE_INIMIGO},
        {"MAPAS", 4, TIPO_DE_DADO_STRING},
        {"APARECE EM QUAIS DIAS?", 5, TIPO_DE_DADO_ARRAY_REAL},
        {"CORPO A CORPO?", 6, TIPO_DE_DADO_BOOL},
        {"LONGA DIST\xC3\x82NCIA?", 7, TIPO_DE_DADO_BOOL},
        {"CATEGORIA DO DROP", 8, TIPO_DE_DADO_ARRAY_STRING},
        {"CHANCE DO DROP", 9, TIPO_DE_DADO_REAL},
        {"VIDA MAX", 10, TIPO_DE_DADO_REAL},
        {"VELOCIDADE DE MOVIMENTO", 11, TIPO_DE_DADO_REAL},
        {"DANO POR SEGUNDO (MELEE)", 12, TIPO_DE_DADO_REAL},
        {"DANO (PROJ\xC3\x89TIL)", 13, TIPO_DE_DADO_REAL},
        {"RECARGA\n(em segundos)", 14, TIPO_DE_DADO_REAL},
        {"N\xC3\x9AMERO DE PROJ\xC3\x89TEIS", 15, TIPO_DE_DADO_REAL},
        {"VELOCIDADE DOS PROJ\xC3\x89TEIS", 16, TIPO_DE_DADO_REAL},
        {"DURA\xC3\x87\xC3\x83O DO ATAQUE\n(em segundos)", 17, TIPO_DE_DADO_REAL},
        {"FUN\xC3\x87\xC3\x83O COMPORTAMENTO", 18, TIPO_DE_DADO_STRING},
        {"SPRITE INIMIGO PARADO (DIA)", 19, TIPO_DE_DADO_ASSET},
        {"SPRITE INIMIGO ANDANDO (DIA)", 20, TIPO_DE_DADO_ASSET},
        {"SPRITE INIMIGO ATACANDO (DIA)", 21, TIPO_DE_DADO_ASSET},
        {"SPRITE INIMIGO PROJ\xC3\x89TIL (DIA)", 22, TIPO_DE_DADO_ASSET}};
    // The turn headings are texts, matched like any other heading, so a sheet that writes "01" in
    // place of "1" stops the import with a missing column.
    static const char* const kTurnos[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                          "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
                                          "21", "22", "23", "24", "25", "26", "27", "28", "29", "30"};
    // All thirty entries share position 27, and the kind ending in COLUNAS sets them apart from
    // "APARECE EM QUAIS DIAS?", whose list comes from a single cell. ConvertTable imports in
    // vector order, so the order of these entries is the order of the list.
    for (const char* turno : kTurnos) columns.push_back({turno, 27, TIPO_DE_DADO_ARRAY_REAL_COLUNAS});
    return columns;
}
const TableSpec kInimigos{"INIMIGOS", &conteudo_inimigos, "conteudo_inimigos",
                          "################# Iniciando INIMIGOS! ##################", "INIMIGOS", EnemyColumns()};

const TableSpec kCompQuebraveis{
    "COMP_QUEBRAVEIS", &conteudo_comp_quebraveis, "conteudo_comp_quebraveis",
    "######## Iniciando COMPARTIMENTOS QUEBR\xC3\x81VEIS! ##########", "COMPARTIMENTOS QUEBR\xC3\x81VEIS",
    {{"ID", 0, TIPO_DE_DADO_STRING},
     {"NOME", 1, TIPO_DE_DADO_STRING},
     {"MAPAS", 2, TIPO_DE_DADO_STRING},
     {"RARIDADE DO COMPARTIMENTO", 3, TIPO_DE_DADO_STRING},
     {"RARIDADES PERMITIDAS", 4, TIPO_DE_DADO_ARRAY_STRING},
     {"SPRITE FECHADO", 5, TIPO_DE_DADO_ASSET},
     {"SPRITE ABRINDO", 6, TIPO_DE_DADO_ASSET},
     {"SPRITE ABERTO", 7, TIPO_DE_DADO_ASSET}}};

// "VALOR NUMÉRICO" has its accent here, while the modifier and effect tables spell "VALOR NUMERICO
// A" without one. Headings are matched byte for byte, so the spellings must not be unified unless
// the sheets change too.
const TableSpec kColetaveis{
    "COLETAVEIS", &conteudo_coletaveis, "conteudo_coletaveis",
    "################ Iniciando COLETAVEIS! #################", "COLETAVEIS",
    {{"ID", 0, TIPO_DE_DADO_STRING},
     {"NOME", 1, TIPO_DE_DADO_STRING},
     {"TIPO", 2, TIPO_DE_DADO_TIPO_DE_COLETAVEL},
     {"DESTAQUE?", 3, TIPO_DE_DADO_BOOL},
     {"VALOR NUM\xC3\x89RICO", 4, TIPO_DE_DADO_REAL},
     {"VALOR STRING", 5, TIPO_DE_DADO_STRING},
     {"RARIDADE", 6, TIPO_DE_DADO_STRING},
     {"FUN\xC3\x87\xC3\x83O COLETA", 7, TIPO_DE_DADO_STRING},
     {"NOME SPRITE DROP", 8, TIPO_DE_DADO_ASSET}}};

// The script result is undefined for each converter: what it produces is the content file and the
// global.
RValue& Run(const TableSpec& spec, CInstance* self, RValue& result, int argc, RValue** args)
{
    ConvertTable(self, spec, argc, args);
    RValue_SetUndefined(&result);
    return result;
}

// Copies of the request, kept from ImportTable_Request until the create event reads them, so the
// caller's text need not live that long.
std::string g_sheet, g_csvFolder, g_contentFolder;

}  // namespace planilha_conexao
using namespace planilha_conexao;

// Script argument 0 is the folder of the CSV files and argument 1 the folder for the content
// files. The eight functions after this one take the same arguments and differ in the spec they
// pass to Run.
RValue& json_conteudo_create_form_csv_armas(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kArmas, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_personagens_jogaveis(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kPersonagensJogaveis, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_cartas(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kCartas, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_itens(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kItens, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_modificadores(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kModificadores, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_efeitos_temp(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kEfeitosTemp, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_inimigos(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kInimigos, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_comp_quebraveis(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kCompQuebraveis, self, result, argc, args);
}
RValue& json_conteudo_create_form_csv_coletaveis(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    return Run(kColetaveis, self, result, argc, args);
}

// Each global script binds its one converter and does nothing else.
#define KZ_GAME_CONVERTER_SCRIPT(script, fn)                                         \
    RValue& global_##script(CInstance*, CInstance*, RValue& result, int, RValue**) \
    {                                                                                \
        BindGlobal(g_##fn, &fn);                                                     \
        return result;                                                               \
    }
// Script and function names are given separately because they do not always correspond:
// scr_planilha_conexao_efeitos_temporarios binds the function ending in efeitos_temp.
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_armas, json_conteudo_create_form_csv_armas)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_personagens_jogaveis, json_conteudo_create_form_csv_personagens_jogaveis)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_cartas, json_conteudo_create_form_csv_cartas)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_itens, json_conteudo_create_form_csv_itens)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_modificadores, json_conteudo_create_form_csv_modificadores)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_efeitos_temporarios, json_conteudo_create_form_csv_efeitos_temp)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_inimigos, json_conteudo_create_form_csv_inimigos)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_comp_quebraveis, json_conteudo_create_form_csv_comp_quebraveis)
KZ_GAME_CONVERTER_SCRIPT(scr_planilha_conexao_coletaveis, json_conteudo_create_form_csv_coletaveis)
#undef KZ_GAME_CONVERTER_SCRIPT

void ImportTable_Request(const char* sheet, const char* csvFolder, const char* contentFolder)
{
    // The three pointers have to be non-null, since each is copied into a std::string. A later
    // request replaces the earlier one.
    g_sheet = sheet;
    g_csvFolder = csvFolder;
    g_contentFolder = contentFolder;
}

// Finds the converter by the sheet's name. Wrapping the name in a std::string makes == compare the
// characters, case included, and not the pointers. An unknown name gives a null pointer, which the
// caller has to test.
CompiledScriptFn ImportTable_Converter(const char* sheet)
{
    for (const ContentConverter& c : kContentConverters)
        if (std::string(sheet) == c.sheet) return c.fn;
    return nullptr;
}

// Runs the requested sheet's converter and ends the game: exit code 0 once the table is written; a
// failing sheet ends earlier with its fatal error.
void obj_importar_tabela_create(CInstance* self, CInstance*)
{
    // A language or content import takes precedence over the single table: the event creates that
    // tool's object and returns, leaving the table request unread and the game running. If both
    // are requested, the language tool is chosen.
    if (ImportLanguage_Requested() || ImportContent_Requested()) {
        const int tool = ImportLanguage_Requested() ? objects::obj_localizacao_update_dados : objects::obj_planilha_conteudo_update;
        Call(self, nullptr, b_instance_create_depth, {0, 0, 0, tool});
        return;
    }
    const CompiledScriptFn fn = ImportTable_Converter(g_sheet.c_str());
    // The call below uses `fn` without another test, so this error has to end the game when the
    // sheet is unknown.
    if (!fn) Fatal(self, "ERRO! Tabela desconhecida: '" + g_sheet + "'.");
    CallFn(self, nullptr, fn, {g_csvFolder.c_str(), g_contentFolder.c_str()});
    // Reached when the converter returns, which is after SaveTable has written the file and read
    // it back.
    Call(self, nullptr, b_game_end, {});
}

}  // namespace game
