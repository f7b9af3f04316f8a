// obj_planilha_conteudo_update: the content import. Under `game -import-content FOLDER` (data file
// of the 'Interno' configuration only) it downloads the twelve sheets of the content spreadsheet into
// FOLDER/temp/, converts them with the eleven converters, proves the new tables with a test save and
// load, puts the ten content files into FOLDER, deletes what it downloaded and ends the game. Under
// `game -import-csv CSV_FOLDER FOLDER` it converts the CSV files already in CSV_FOLDER (and keeps
// them) the same way.
//
// Safeguards of this tool: the converters write into a staging folder (FOLDER/.importacao/), whose
// files replace the content files only once every converter and the test save and load have
// succeeded, so a failing sheet leaves the content folder as it was; a sheet whose download fails is
// sent again at most twice, after 0.5 s and then 1 s, before the import stops naming it; the
// clean-up deletes only the files the import made, in an absolute folder that is not the root.
#include <cstddef>
#include <iterator>
#include <string>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Saving.h"
#include "game/core/Settings.h"
#include "game/import/Import.h"

namespace game {

const ContentConverter kContentConverters[11] = {
    {"ARMAS", &json_conteudo_create_form_csv_armas},
    {"ARMAS_EVOLUCAO", &json_conteudo_create_form_csv_armas_evolucao},
    {"PERSONAGENS_JOGAVEIS", &json_conteudo_create_form_csv_personagens_jogaveis},
    {"BENZEDEIRA", &json_conteudo_create_form_csv_benzedeira},
    {"CARTAS", &json_conteudo_create_form_csv_cartas},
    {"ITENS", &json_conteudo_create_form_csv_itens},
    {"MODIFICADORES", &json_conteudo_create_form_csv_modificadores},
    {"EFEITOS_TEMP", &json_conteudo_create_form_csv_efeitos_temp},
    {"INIMIGOS", &json_conteudo_create_form_csv_inimigos},
    {"COMP_QUEBRAVEIS", &json_conteudo_create_form_csv_comp_quebraveis},
    {"COLETAVEIS", &json_conteudo_create_form_csv_coletaveis},
};

const ContentSheet kContentSheets[12] = {
    {"1664201125", "ClassificacoesEAuxiliares.csv"}, {"1129019998", "ARMAS.csv"},
    {"1947523322", "ARMAS_EVOLUCAO.csv"},            {"68010234", "PERSONAGENS_JOGAVEIS.csv"},
    {"2039819072", "BENZEDEIRA.csv"},                {"25006520", "CARTAS.csv"},
    {"2127297598", "ITENS.csv"},                     {"2126673534", "MODIFICADORES.csv"},
    {"1801906175", "EFEITOS_TEMP.csv"},              {"233732468", "INIMIGOS.csv"},
    {"1324863186", "COMP_QUEBRAVEIS.csv"},           {"2013274695", "COLETAVEIS.csv"},
};

const char* const kContentFiles[10] = {"ARMAS.zkordi",    "PERSONAGENS_JOGAVEIS.zkordi", "BENZEDEIRA.zkordi",
                                       "CARTAS.zkordi",   "ITENS.zkordi",                "MODIFICADORES.zkordi",
                                       "EFEITOS_TEMP.zkordi", "INIMIGOS.zkordi",        "COMP_QUEBRAVEIS.zkordi",
                                       "COLETAVEIS.zkordi"};

namespace conteudo_update {

Builtin b_string("string"), b_array_create("array_create"), b_array_push("array_push"), b_is_array("is_array");
Builtin b_variable_instance_exists("variable_instance_exists"), b_http_get("http_get");
Builtin b_ds_map_find_value("ds_map_find_value"), b_get_timer("get_timer"), b_os_get_config("os_get_config");
Builtin b_file_text_open_write("file_text_open_write"), b_file_text_write_string("file_text_write_string");
Builtin b_file_text_close("file_text_close"), b_file_delete("file_delete"), b_file_rename("file_rename");
Builtin b_file_find_first("file_find_first"), b_file_find_close("file_find_close");
Builtin b_directory_create("directory_create"), b_directory_destroy("directory_destroy");
Builtin b_show_message("show_message"), b_game_end("game_end");
Variable v_async_load("async_load"), v_id("id");
OwnVariable v_path_conteudo("path_conteudo"), v_path_conteudo_temp("path_conteudo_temp");
OwnVariable v_planilha_google_requests("planilha_google_requests");
#define KZ_GAME_DOWNLOAD_GLOBAL(fn) Global g_##fn(#fn);
KZ_GAME_SHEET_DOWNLOAD(KZ_GAME_DOWNLOAD_GLOBAL)
#undef KZ_GAME_DOWNLOAD_GLOBAL

namespace k {
const Const requests{"planilha_google_requests"}, id{"id"}, status{"status"}, http_status{"http_status"};
const Const result{"result"}, baixando{"baixando"}, pronto{"pronto"}, erro{"erro"}, interno{"Interno"};
const Const url{"{0}/spreadsheets/d/{1}/export?format=csv&gid={2}"};
const Const erro_baixar{"ERRO AO BAIXAR {0}"}, erro_salvar{"Erro ao salvar um arquivo {0}!"};
const Const log_criando{"Arquivo sendo criado... {0}"}, log_salvo{"Arquivo {0} salvo!"};
const Const log_conteudo{"CONTEUDO DA PLANILHA >>>>>>>>>>>>>> {0} <<<<<<<<<<<<<<< CONTEUDO DA PLANILHA"};
const Const log_save{"\n\n ################## Rodando >> save_game({0}memory_card_teste.txt);\n"};
const Const log_load{"\n\n ################## Rodando >> load_game({0}memory_card_teste.txt);\n"};
const Const aviso_save{"O arquivo '{0}memory_card_teste.txt' foi criado contendo o save na estrutura ini. Voc\xC3\xAA pode "
                       "ver-l\xC3\xB4 agora se desejar."};
const Const recusa{"MODO ATUALIZA\xC3\x87\xC3\x83O DE PLANILHA DE CONTE\xC3\x9A" "DO!\n\n\nERRO : Config de destino precisa ser 'Interno'..."};
const Const inicio{"MODO ATUALIZA\xC3\x87\xC3\x83O DE PLANILHA DE CONTE\xC3\x9A" "DO!\n\n\nVamos salvar um arquivo qualquer na pasta "
                   "'datafiles/conteudos' do projeto, apenas para sabermos onde salvar as planilhas de conte\xC3\xBA" "do csv"};
const Const sem_planilha{"ERRO: defina spreadsheet_url e content_doc_id na se\xC3\xA7\xC3\xA3o [import] das configura\xC3\xA7\xC3\xB5"
                         "es do jogo."};
const Const teste{"memory_card_teste.txt"}, temp{"temp/"}, staging{".importacao/"};
const Const dois{"{0}{1}"};
const Const baixadas{"Planilhas baixadas!\n\nAgora vamos organizar os dados.\n\n > DICA: Veja o console (log) no Vexlo para mais "
                     "informa\xC3\xA7\xC3\xB5" "es"};
const Const log_baixadas{"################# Planilhas baixadas! ##################"}, duas_linhas{"\n\n"};
const Const log_atualizado{"################## Tudo atualizado! ####################"};
const Const atualizados{"Dados atualizados!\n\nVamos gerar um arquivo ini de save do jogo e realizar um load_game() para teste."};
const Const linha{"\n"}, limpar{"Agora vamos limpar os aquivos tempor\xC3\xA1rios e testes."};
const Const fechando{"\n\n Fechando projeto. \n\n"};
// The download list's texts, made from the list's own literals: its gid and its file, row by row.
const Const sheet_gids[12] = {Const(kContentSheets[0].gid), Const(kContentSheets[1].gid), Const(kContentSheets[2].gid),
                              Const(kContentSheets[3].gid), Const(kContentSheets[4].gid), Const(kContentSheets[5].gid),
                              Const(kContentSheets[6].gid), Const(kContentSheets[7].gid), Const(kContentSheets[8].gid),
                              Const(kContentSheets[9].gid), Const(kContentSheets[10].gid), Const(kContentSheets[11].gid)};
const Const sheet_files[12] = {Const(kContentSheets[0].file), Const(kContentSheets[1].file), Const(kContentSheets[2].file),
                               Const(kContentSheets[3].file), Const(kContentSheets[4].file), Const(kContentSheets[5].file),
                               Const(kContentSheets[6].file), Const(kContentSheets[7].file), Const(kContentSheets[8].file),
                               Const(kContentSheets[9].file), Const(kContentSheets[10].file), Const(kContentSheets[11].file)};
static_assert(std::size(sheet_gids) == std::size(kContentSheets) && std::size(sheet_files) == std::size(kContentSheets));
}  // namespace k

// The request record's slots. After the five of the download list: the attempts made and when the
// next one is due (get_timer's microseconds; -1 while one is under way).
enum Slot : int32_t { kId, kFile, kFolder, kState, kUrl, kAttempts, kDue };
constexpr int kMaxAttempts = 3;
constexpr double kFirstDelayUs = 500000;

// The tool's request, set by the game's switches before the game starts.
struct Request {
    bool active = false;
    bool imported = false;  // the conversion ran: a later answer starts nothing
    std::string csvFolder;  // "" to download the sheets
    std::string contentFolder;
};
Request g_request;

RValue Format(CInstance* self, const Const& format, const Arg& a) { return Call(self, nullptr, b_string, {format, a}); }
void Message(CInstance* self, const Arg& text) { Call(self, nullptr, b_show_message, {text}); }
RValue Field(CInstance* self, const RValue& map, const Const& key) { return Call(self, nullptr, b_ds_map_find_value, {map, key}); }
// A number of the result map; a key the map lacks reads 0.
double Number(const RValue& v) { return RValue_Kind(&v) == VALUE_UNDEFINED ? 0 : Real(v); }

void Rules(CInstance* self)
{
    for (int i = 0; i < 5; ++i) importacao::Log(self, importacao::kRegua);
}

// Writes a downloaded sheet; false when the file cannot be opened or written. The text reaches the
// disk when the file closes, so a close that fails is a file that could not be written.
bool WriteSheet(CInstance* self, const RValue& record, const RValue& text)
{
    const RValue path = Call(self, nullptr, b_string, {k::dois, ElementOf(record, kFolder), ElementOf(record, kFile)});
    importacao::Log(self, Format(self, k::log_criando, path));
    const double file = CallReal(self, nullptr, b_file_text_open_write, {path});
    bool written = file != -1;
    if (written) {
        Call(self, nullptr, b_file_text_write_string, {file, text});
        written = CallReal(self, nullptr, b_file_text_close, {file}) > 0.5;
    }
    if (!written) {
        Message(self, Format(self, k::erro_salvar, path));
        return false;
    }
    importacao::Log(self, Format(self, k::log_conteudo, text));
    importacao::Log(self, Format(self, k::log_salvo, path));
    return true;
}

// A failed attempt: the next is due after 0.5 s, doubling with every failure.
void Failed(CInstance* self, const RValue& record)
{
    StoreElement(record, kState, k::erro);
    double delay = kFirstDelayUs;
    for (int i = 1; i < ScriptIndex(Real(ElementOf(record, kAttempts))); ++i) delay *= 2;
    StoreElement(record, kDue, CallReal(self, nullptr, b_get_timer) + delay);
}

// Whether a path names a folder the clean-up may delete in: absolute and below the root.
bool SafeFolder(const std::string& folder)
{
    return folder.size() > 1 && folder[0] == '/' && folder.find("/../") == std::string::npos;
}

// Deletes the files the import made in the folder (the downloaded sheets when it downloaded them,
// and the test save), then the folder itself when that left it empty and the import made it.
void CleanUp(CInstance* self, const std::string& temp, bool downloaded)
{
    if (!SafeFolder(temp)) {
        importacao::Log(self, ("A pasta '" + temp + "' n\xC3\xA3o foi apagada: ela precisa ser absoluta e abaixo da raiz.").c_str());
        return;
    }
    if (downloaded)
        for (const ContentSheet& s : kContentSheets) Call(self, nullptr, b_file_delete, {(temp + s.file).c_str()});
    Call(self, nullptr, b_file_delete, {(temp + k::teste.Text()).c_str()});
    if (!downloaded) return;
    const RValue first = Call(self, nullptr, b_file_find_first, {(temp + "*").c_str(), 16 + 2});
    Call(self, nullptr, b_file_find_close);
    if (*Text(first) == '\0') Call(self, nullptr, b_directory_destroy, {temp.c_str()});
}

// Steps after the last sheet arrived (or, without a download, at once): the converters into the
// staging folder, the test save and load, the new files into the content folder, the clean-up and
// the game's end.
void ImportAll(CInstance* self, bool downloaded)
{
    const std::string temp = Text(Get(self, v_path_conteudo_temp)), content = Text(Get(self, v_path_conteudo));
    const std::string staging = content + k::staging.Text();
    Message(self, k::baixadas);
    Rules(self);
    importacao::Log(self, k::log_baixadas);
    Rules(self);
    importacao::Log(self, k::duas_linhas);
    Call(self, nullptr, b_directory_create, {staging.c_str()});
    for (const ContentConverter& c : kContentConverters) CallFn(self, nullptr, c.fn, {temp.c_str(), staging.c_str()});
    Rules(self);
    importacao::Log(self, k::log_atualizado);
    Rules(self);
    Message(self, k::atualizados);
    const std::string save = temp + k::teste.Text();
    // The tool's room has loaded no progression: a fresh one, read from the still empty test file,
    // is what the test save writes.
    CallFn(self, nullptr, &load_game, {save.c_str(), 0, false});
    importacao::Log(self, Format(self, k::log_save, temp.c_str()));
    CallFn(self, nullptr, &save_game, {save.c_str(), false});
    importacao::Log(self, Format(self, k::log_load, temp.c_str()));
    CallFn(self, nullptr, &load_game, {save.c_str(), 0, false});
    importacao::Log(self, k::linha);
    Message(self, Format(self, k::aviso_save, temp.c_str()));
    // A rename never replaces a file: each old content file goes first, then the new one takes its
    // name.
    for (const char* file : kContentFiles) {
        Call(self, nullptr, b_file_delete, {(content + file).c_str()});
        if (CallReal(self, nullptr, b_file_rename, {(staging + file).c_str(), (content + file).c_str()}) < 0.5)
            importacao::Fatal(self, "ERRO! O arquivo " + staging + file + " n\xC3\xA3o p\xC3\xB4" "de ir para " + content + ".");
    }
    Call(self, nullptr, b_directory_destroy, {staging.c_str()});
    Message(self, k::limpar);
    CleanUp(self, temp, downloaded);
    Rules(self);
    importacao::Log(self, k::fechando);
    Rules(self);
    Call(self, nullptr, b_game_end);
}

}  // namespace conteudo_update
using namespace conteudo_update;

void ImportContent_Request(const char* csvFolder, const char* contentFolder)
{
    g_request.active = true;
    g_request.csvFolder = csvFolder ? csvFolder : "";
    g_request.contentFolder = contentFolder ? contentFolder : "";
}
bool ImportContent_Requested() { return g_request.active; }

RValue& planilha_google_get_csv(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& document = Param(argc, args, 0);
    const RValue& sheets = Param(argc, args, 1);
    const RValue& folder = Param(argc, args, 2);
    if (CallReal(self, nullptr, b_variable_instance_exists, {Get(self, v_id), k::requests}) < 0.5)
        SetValue(self, v_planilha_google_requests, Call(self, nullptr, b_array_create, {0}));
    const RValue requests = Get(self, v_planilha_google_requests);
    const bool list = CallReal(self, nullptr, b_is_array, {ElementOf(sheets, 0)}) > 0.5;
    const int32_t n = list ? LengthOf(sheets) : 1;
    for (int32_t i = 0; i < n; ++i) {
        const RValue pair = list ? ElementOf(sheets, i) : sheets;
        const RValue url = Call(self, nullptr, b_string, {k::url, Settings_SpreadsheetUrl().c_str(), document, ElementOf(pair, 0)});
        RValue record = Call(self, nullptr, b_array_create, {0});
        StoreElement(record, kId, Call(self, nullptr, b_http_get, {url}));
        StoreElement(record, kFile, ElementOf(pair, 1));
        StoreElement(record, kFolder, folder);
        StoreElement(record, kState, k::baixando);
        StoreElement(record, kUrl, url);
        StoreElement(record, kAttempts, 1);
        StoreElement(record, kDue, -1);
        Call(self, nullptr, b_array_push, {requests, record});
    }
    return result;
}

// The answer in async_load, for the record of its request id. A failed download, or an answer whose
// HTTP status is not a success (an error page is no sheet), is an attempt that failed.
RValue& planilha_google_http_event(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const RValue requests = Get(self, v_planilha_google_requests);
    const RValue map = GetBuiltinGlobal(v_async_load);
    const RValue id = Field(self, map, k::id);
    const int32_t n = LengthOf(requests);
    for (int32_t i = 0; i < n; ++i) {
        const RValue record = ElementOf(requests, i);
        if (!Equal(id, ElementOf(record, kId))) continue;
        // A progress report (a positive status; it carries no HTTP status) changes nothing.
        const double status = Number(Field(self, map, k::status));
        if (status > 0) continue;
        const double http = Number(Field(self, map, k::http_status));
        if (status < 0 || http < 200 || http > 299) {
            Message(self, Format(self, k::erro_baixar, ElementOf(record, kFile)));
            Failed(self, record);
        } else if (WriteSheet(self, record, Field(self, map, k::result))) {
            StoreElement(record, kState, k::pronto);
        } else {
            Failed(self, record);
        }
    }
    return result;
}

// True when every sheet is ready. A failed sheet is sent again once its delay has passed; one that
// failed its last attempt stops the import.
RValue& planilha_google_is_complete(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    bool complete = true;
    const RValue requests = Get(self, v_planilha_google_requests);
    const int32_t n = LengthOf(requests);
    for (int32_t i = 0; i < n; ++i) {
        const RValue record = ElementOf(requests, i);
        const RValue state = ElementOf(record, kState);
        if (!Equal(state, k::pronto)) complete = false;
        if (!Equal(state, k::erro)) continue;
        const int attempts = ScriptIndex(Real(ElementOf(record, kAttempts)));
        if (attempts >= kMaxAttempts)
            importacao::Fatal(self, std::string("ERRO! A planilha ") + Text(ElementOf(record, kFile)) + " falhou " +
                                        std::to_string(attempts) + " vezes; a importa\xC3\xA7\xC3\xA3o parou.");
        const double due = Real(ElementOf(record, kDue));
        if (due < 0 || CallReal(self, nullptr, b_get_timer) < due) continue;
        StoreElement(record, kId, Call(self, nullptr, b_http_get, {ElementOf(record, kUrl)}));
        StoreElement(record, kAttempts, attempts + 1);
        StoreElement(record, kDue, -1);
    }
    RValue_SetBool(&result, complete);
    return result;
}

// Refuses at once outside the 'Interno' configuration; else names the folders and starts the
// downloads (or, with local CSV files, the conversion).
void obj_planilha_conteudo_update_create(CInstance* self, CInstance*)
{
    if (!Equal(Call(self, nullptr, b_os_get_config), k::interno)) {
        Message(self, k::recusa);
        Call(self, nullptr, b_game_end);
        return;
    }
    const bool download = g_request.csvFolder.empty();
    if (download && (Settings_SpreadsheetUrl().empty() || Settings_ContentDocId().empty())) {
        Message(self, k::sem_planilha);
        Call(self, nullptr, b_game_end);
        return;
    }
    Message(self, k::inicio);
    SetValue(self, v_path_conteudo, g_request.contentFolder.c_str());
    const std::string temp = download ? g_request.contentFolder + k::temp.Text() : g_request.csvFolder;
    SetValue(self, v_path_conteudo_temp, temp.c_str());
    if (!download) {
        g_request.imported = true;
        ImportAll(self, false);
        return;
    }
    RValue sheets = Call(self, nullptr, b_array_create, {0});
    for (size_t i = 0; i < std::size(k::sheet_gids); ++i) {
        RValue pair = Call(self, nullptr, b_array_create, {0});
        StoreElement(pair, 0, k::sheet_gids[i]);
        StoreElement(pair, 1, k::sheet_files[i]);
        Call(self, nullptr, b_array_push, {sheets, pair});
    }
    CallFn(self, nullptr, &planilha_google_get_csv, {Settings_ContentDocId().c_str(), sheets, temp.c_str()});
}

// Sends failed sheets again once their delay has passed, when no answer arrives to do it.
void obj_planilha_conteudo_update_step(CInstance* self, CInstance*)
{
    if (CallReal(self, nullptr, b_variable_instance_exists, {Get(self, v_id), k::requests}) > 0.5)
        CallFn(self, nullptr, &planilha_google_is_complete);
}

// Every HTTP answer of the game, this object's own or not.
void obj_planilha_conteudo_update_http(CInstance* self, CInstance*)
{
    CallFn(self, nullptr, &planilha_google_http_event);
    RValue complete = CallFn(self, nullptr, &planilha_google_is_complete);
    if (Real(complete) < 0.5 || g_request.imported) return;
    g_request.imported = true;
    ImportAll(self, true);
}

}  // namespace game
