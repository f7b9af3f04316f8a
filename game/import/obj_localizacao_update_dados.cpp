// obj_localizacao_update_dados: the language sheet's import. Inert in play (its Create event
// removes it); under `game -import-language FILE` it asks the spreadsheet service for the language
// sheet and, when the sheet arrives, keeps the "ID" column and one column per language the game
// offers, writes them as one compact JSON array of rows (header first) to FILE and ends the game.
#include <string>

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Settings.h"
#include "game/import/Import.h"
#include "game/import/LanguageCsv.h"

namespace game {
namespace localizacao_update {

Builtin b_string("string"), b_string_trim("string_trim"), b_array_create("array_create");
Builtin b_ds_map_find_value("ds_map_find_value"), b_json_stringify("json_stringify");
Builtin b_file_text_open_write("file_text_open_write"), b_file_text_write_string("file_text_write_string");
Builtin b_file_text_close("file_text_close"), b_file_rename("file_rename"), b_file_delete("file_delete");
Builtin b_show_message("show_message"), b_show_debug_message("show_debug_message");
Builtin b_game_end("game_end"), b_instance_destroy("instance_destroy");
Variable v_async_load("async_load");
OwnVariable v_localizacao_request_id("localizacao_request_id");
Global g_idiomas("localizacao_idiomas_disponiveis");

namespace k {
const Const id{"id"}, status{"status"}, result{"result"}, coluna_id{"ID"}, vazio{""};
const Const log_conteudo{"CONTEUDO DA PLANILHA >>>>>>>>>>>>>> {0} <<<<<<<<<<<<<<< CONTEUDO DA PLANILHA"};
const Const log_arquivo{"Arquivo sendo criado... {0}"};
const Const erro_baixar{"ERRO AO BAIXAR PLANILHA DE LOCALIZA\xC3\x87\xC3\x83O / TRADU\xC3\x87\xC3\x83O."};
const Const sem_id{"Coluna 'ID' n\xC3\xA3o encontrada!"};
const Const salvo{"Arquivo .array salvo com sucesso:\n"};
const Const erro_salvar{"Erro ao salvar o arquivo {0}!"};
const Const sem_configuracao{"ERRO: defina spreadsheet_url, language_doc_id e language_gid na se\xC3\xA7\xC3\xA3o [import] das "
                             "configura\xC3\xA7\xC3\xB5" "es do jogo."};
}  // namespace k

std::string g_file;  // the file named by -import-language; "" in play

RValue Trim(CInstance* self, const std::string& text) { return Call(self, nullptr, b_string_trim, {text.c_str()}); }

// Writes the text to a temporary file beside the file and then puts it in the file's place, so a
// failed write never leaves half a language file; false (the old file kept) when the write fails.
bool WriteWhole(CInstance* self, const std::string& file, const RValue& text)
{
    const std::string temporary = file + ".tmp";
    const double handle = CallReal(self, nullptr, b_file_text_open_write, {temporary.c_str()});
    if (handle < 0) return false;
    Call(self, nullptr, b_file_text_write_string, {handle, text});
    // The text reaches the disk when the file closes: a failed close leaves nothing to rename (and
    // an older temporary file must not take its place). A rename never replaces a file, so the old
    // one goes just before.
    if (CallReal(self, nullptr, b_file_text_close, {handle}) > 0.5) {
        Call(self, nullptr, b_file_delete, {file.c_str()});
        if (CallReal(self, nullptr, b_file_rename, {temporary.c_str(), file.c_str()}) > 0.5) return true;
    }
    Call(self, nullptr, b_file_delete, {temporary.c_str()});
    return false;
}

}  // namespace localizacao_update
using namespace localizacao_update;

void ImportLanguage_Request(const char* file) { g_file = file ? file : ""; }
bool ImportLanguage_Requested() { return !g_file.empty(); }

// The rows of the language file from the sheet's text: the header ("ID" and the language codes),
// then [id, text per language] for every row whose trimmed id is not empty. Undefined when the
// header row has no "ID" cell (or the text no row).
RValue LanguageSheet_Rows(CInstance* self, const std::string& text)
{
    const LanguageCsvRows rows = LanguageCsv_Parse(text);
    RValue none;
    if (rows.empty()) return none;
    const RValue codes = GetGlobal(g_idiomas);
    const int32_t n = LengthOf(codes);
    int32_t idColumn = -1;
    std::vector<int32_t> columns(size_t(n), -1);
    for (size_t c = 0; c < rows[0].size(); ++c) {
        const RValue header = Trim(self, rows[0][c]);
        if (Equal(header, k::coluna_id)) {
            idColumn = int32_t(c);
            continue;
        }
        for (int32_t j = 0; j < n; ++j)
            if (Equal(header, ElementOf(codes, j))) {
                columns[size_t(j)] = int32_t(c);
                break;
            }
    }
    if (idColumn < 0) return none;
    RValue out = Call(self, nullptr, b_array_create, {0});
    RValue head = Call(self, nullptr, b_array_create, {0});
    StoreElement(head, 0, k::coluna_id);
    for (int32_t j = 0; j < n; ++j) StoreElement(head, j + 1, ElementOf(codes, j));
    StoreElement(out, 0, head);
    int32_t written = 1;
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        if (row.size() <= size_t(idColumn)) continue;
        const RValue id = Trim(self, row[size_t(idColumn)]);
        if (*Text(id) == '\0') continue;
        RValue line = Call(self, nullptr, b_array_create, {0});
        StoreElement(line, 0, id);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t c = columns[size_t(j)];
            StoreElement(line, j + 1, c >= 0 && size_t(c) < row.size() ? Trim(self, row[size_t(c)]) : k::vazio.v);
        }
        StoreElement(out, written++, line);
    }
    return out;
}

// In play the instance goes at once. Under the tool it sends the request; without a configured
// spreadsheet it says so and ends the game, having sent nothing.
void obj_localizacao_update_dados_create(CInstance* self, CInstance*)
{
    if (g_file.empty()) {
        Call(self, nullptr, b_instance_destroy, {});
        return;
    }
    if (Settings_SpreadsheetUrl().empty() || Settings_LanguageDocId().empty() || Settings_LanguageGid().empty()) {
        Call(self, nullptr, b_show_message, {k::sem_configuracao});
        Call(self, nullptr, b_game_end, {});
        return;
    }
    SetValue(self, v_localizacao_request_id,
             CallFn(self, nullptr, &localizacao_get_csv,
                    {Settings_LanguageDocId().c_str(), Settings_LanguageGid().c_str(), g_file.c_str()}));
}

// The asynchronous HTTP event: only the answer to this instance's request counts.
void obj_localizacao_update_dados_http(CInstance* self, CInstance*)
{
    const RValue request = Get(self, v_localizacao_request_id);
    const RValue map = GetBuiltinGlobal(v_async_load);
    if (!Equal(Call(self, nullptr, b_ds_map_find_value, {map, k::id}), ElementOf(request, 0))) return;
    const RValue statusValue = Call(self, nullptr, b_ds_map_find_value, {map, k::status});
    const double status = RValue_Kind(&statusValue) == VALUE_UNDEFINED ? 0 : Real(statusValue);
    if (status < 0) {
        Call(self, nullptr, b_show_message, {k::erro_baixar});
        Call(self, nullptr, b_game_end, {});
        return;
    }
    if (status != 0) return;
    const RValue text = Call(self, nullptr, b_ds_map_find_value, {map, k::result});
    Call(self, nullptr, b_show_debug_message, {Call(self, nullptr, b_string, {k::log_conteudo, text})});
    const RValue file = ElementOf(request, 1);
    Call(self, nullptr, b_show_debug_message, {Call(self, nullptr, b_string, {k::log_arquivo, file})});
    const RValue rows = LanguageSheet_Rows(self, Text(text));
    if (RValue_Kind(&rows) == VALUE_UNDEFINED) {
        Call(self, nullptr, b_show_message, {k::sem_id});
        return;
    }
    // A file that cannot be written is reported and the game goes on, the old file untouched.
    if (!WriteWhole(self, Text(file), Call(self, nullptr, b_json_stringify, {rows}))) {
        Call(self, nullptr, b_show_message, {Call(self, nullptr, b_string, {k::erro_salvar, file})});
        return;
    }
    Call(self, nullptr, b_show_message, {(std::string(k::salvo.Text()) + Text(file)).c_str()});
    Call(self, nullptr, b_game_end, {});
}

}  // namespace game
