// The content import tools on the stand-in data file loaded in this process:
//   BM_ConvertEnemySheet: json_conteudo_create_form_csv_inimigos on a 500-row enemy sheet (the 23
//     named columns, then the 30 turn columns from "30" down to "1"), from reading the CSV file to
//     writing and reading back the enciphered table, the per-column log of the whole table included
//     (written to /dev/null). Target: 1 s or less.
//   BM_FilterByColumn: array_csv_filter_by_column over a 5,000-row x 40-column table (header row 1,
//     every other row marked), beside the same filter written in Lua 5.4 over the same cells; each
//     side timed on the thread's CPU clock, best of KZ_BENCH_REPS runs. Target: ratio_vs_lua 1.0
//     or less.
//   BM_LanguageImport: the language sheet's rows (5,000 rows, the ID column and the five languages,
//     some cells quoted) read, kept and written as the language file's JSON text, as the language
//     import does with a downloaded sheet. Target: 100 ms or less.
//   BM_ContentImportCsv: the eleven converters over the twelve sheets of tests/game/import/data grown
//     to 500 rows each (the characters to 20, each with its 24 faith-healer rows, so that sheet holds
//     493), each converter timed in this process (convert_<sheet>_s), then the whole
//     `game -game data_interno.win -import-csv` run in a process of its own, start-up, test save and
//     load included (tool_run_s). Target: 5 s or less.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchLua.h"
#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/core/Utilities.h"
#include "game/import/Import.h"
#include "runner/code/Exceptions.h"
#include "runner/file/FileResolve.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/GC.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

constexpr int kEnemyRows = 500;
constexpr int kFilterRows = 5000, kFilterColumns = 40, kMarkerColumn = 23;
const char* const kMarker = "IMPORTAR PRO VEXLO?";

bool StartGame()
{
    static bool started = [] {
        game::Game_RegisterLink();
        std::vector<std::string> args = {"-game", KZ_GAME_DATA, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        if (!Runner_PreInit()) return false;
        Runner_Init();
        return true;
    }();
    return started;
}
CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }

std::string Quoted(const std::string& cell)
{
    return cell.find_first_of(",\"\n") == std::string::npos ? cell : "\"" + cell + "\"";
}

// The enemy sheet: a title row, the header row, then the rows, all marked; CRLF line ends.
std::string EnemySheet()
{
    std::vector<std::string> header = {kMarker,
                                       "ID",
                                       "NOME",
                                       "ID DESCRI\xC3\x87\xC3\x83O WIKI",
                                       "TIPO",
                                       "MAPAS",
                                       "APARECE EM QUAIS DIAS?",
                                       "CORPO A CORPO?",
                                       "LONGA DIST\xC3\x82NCIA?",
                                       "CATEGORIA DO DROP",
                                       "CHANCE DO DROP",
                                       "VIDA MAX",
                                       "VELOCIDADE DE MOVIMENTO",
                                       "DANO POR SEGUNDO (MELEE)",
                                       "DANO (PROJ\xC3\x89TIL)",
                                       "RECARGA\n(em segundos)",
                                       "N\xC3\x9AMERO DE PROJ\xC3\x89TEIS",
                                       "VELOCIDADE DOS PROJ\xC3\x89TEIS",
                                       "DURA\xC3\x87\xC3\x83O DO ATAQUE\n(em segundos)",
                                       "FUN\xC3\x87\xC3\x83O COMPORTAMENTO",
                                       "SPRITE INIMIGO PARADO (DIA)",
                                       "SPRITE INIMIGO ANDANDO (DIA)",
                                       "SPRITE INIMIGO ATACANDO (DIA)",
                                       "SPRITE INIMIGO PROJ\xC3\x89TIL (DIA)"};
    const std::vector<std::string> named = {"SIM", "", "Calango", "w", "MINI CHEFE", "caatinga, sertao", "1;2;3", "SIM",
                                            "", "REIS, COMIDA", "25%", "100", "1,5", "3", "0", "1,25", "2", "12",
                                            "0,333", "scr_andar", "spr_planejamento_turno", "spr_planejamento_turno",
                                            "spr_acamp_badogue", "spr_planejamento_turno"};
    for (int t = 30; t >= 1; --t) header.push_back(std::to_string(t));  // the turns in reverse order
    std::string text = "Planilha de inimigos" + std::string(header.size() - 1, ',') + "\r\n";
    for (size_t i = 0; i < header.size(); ++i) text += (i ? "," : "") + Quoted(header[i]);
    text += "\r\n";
    char id[16];
    for (int r = 0; r < kEnemyRows; ++r) {
        std::snprintf(id, sizeof id, "IN%03d", r);
        for (size_t i = 0; i < header.size(); ++i) {
            std::string cell = i == 1 ? id : i < named.size() ? named[i] : std::to_string(r % 7) + ",333";
            text += (i ? "," : "") + Quoted(cell);
        }
        text += "\r\n";
    }
    return text;
}

// Every standard stream's output goes to /dev/null while it lives.
class Quiet {
public:
    Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        for (int fd : {1, 2}) {
            saved_[fd - 1] = dup(fd);
            dup2(null, fd);
        }
        close(null);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            dup2(saved_[fd - 1], fd);
            close(saved_[fd - 1]);
        }
    }

private:
    int saved_[2] = {-1, -1};
};

void BM_ConvertEnemySheet(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const std::string folder = (std::filesystem::temp_directory_path() / ("bench_game_import_" + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(folder);
    for (FileWhitelist list : {eWhitelist_Read, eWhitelist_Write}) File_WhitelistAdd(list, folder.c_str(), true);
    std::ofstream(folder + "INIMIGOS.csv", std::ios::binary) << EnemySheet();
    game::Global table("conteudo_inimigos");
    for (auto _ : state) {
        double best = 1e30;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            double t0;
            {
                Quiet quiet;
                t0 = benchlua::ThreadCpuSeconds();
                game::CallFn(Self(), nullptr, &game::json_conteudo_create_form_csv_inimigos, {folder.c_str(), folder.c_str()});
                best = std::min(best, benchlua::ThreadCpuSeconds() - t0);
            }
            if (game::LengthOf(game::GetGlobal(table)) != kEnemyRows) {
                state.SkipWithError("the enemy table was not written");
                return;
            }
            GC_CollectAll();
        }
        state.counters["convert_s"] = best;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ConvertEnemySheet)->Iterations(1)->Unit(benchmark::kMillisecond);

// The filter's table: a title row, the header row (the marker in column kMarkerColumn), then rows of
// short texts, every other one marked "SIM" (the others "NAO").
std::vector<std::vector<std::string>> FilterCells()
{
    std::vector<std::vector<std::string>> rows(kFilterRows + 2, std::vector<std::string>(kFilterColumns));
    for (int c = 0; c < kFilterColumns; ++c) {
        rows[0][c] = "titulo";
        rows[1][c] = c == kMarkerColumn ? kMarker : "COLUNA " + std::to_string(c);
    }
    for (int r = 2; r < kFilterRows + 2; ++r)
        for (int c = 0; c < kFilterColumns; ++c)
            rows[r][c] = c == kMarkerColumn ? (r % 2 ? "NAO" : "SIM") : "v" + std::to_string((r * 31 + c) % 997);
    return rows;
}

const char* const kLuaFilter = R"(
local function array_csv_filter_by_column(t, name, header_row, value)
  local header = t[header_row + 1]
  local column
  for i = 1, #header do
    if header[i] == name then column = i; break end
  end
  local out = {}
  if not column then
    print("Coluna '" .. tostring(name) .. "' nao encontrada no cabecalho.")
    return out
  end
  out[1] = header
  for i = header_row + 2, #t do
    local row = t[i]
    local cell = row[column] or ""
    if cell == value then out[#out + 1] = row end
  end
  return out
end
return #array_csv_filter_by_column(T, MARKER, 1, "SIM")
)";

void BM_FilterByColumn(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const std::vector<std::vector<std::string>> cells = FilterCells();
    std::string text;
    for (const auto& row : cells) {
        for (int c = 0; c < kFilterColumns; ++c) text += (c ? "," : "") + row[c];
        text += "\n";
    }
    const RValue table = game::CallFn(Self(), nullptr, &game::csv_para_array, {text.c_str()});

    benchlua::LuaProgram lua(kLuaFilter);
    lua_State* L = lua.State();
    lua_createtable(L, int(cells.size()), 0);
    for (size_t r = 0; r < cells.size(); ++r) {
        lua_createtable(L, kFilterColumns, 0);
        for (int c = 0; c < kFilterColumns; ++c) {
            lua_pushstring(L, cells[r][c].c_str());
            lua_rawseti(L, -2, c + 1);
        }
        lua_rawseti(L, -2, lua_Integer(r + 1));
    }
    lua_setglobal(L, "T");
    lua_pushstring(L, kMarker);
    lua_setglobal(L, "MARKER");

    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30, luaRows = 0;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            const double t0 = benchlua::ThreadCpuSeconds();
            RValue kept = game::CallFn(Self(), nullptr, &game::array_csv_filter_by_column, {table, kMarker, 1, "SIM"});
            ours = std::min(ours, benchlua::ThreadCpuSeconds() - t0);
            if (game::LengthOf(kept) != kFilterRows / 2 + 1) {
                state.SkipWithError("the filter kept the wrong rows");
                return;
            }
            kept = RValue();
            GC_CollectAll();
            theirs = std::min(theirs, lua.Run(&luaRows));
            if (int(luaRows) != kFilterRows / 2 + 1) {
                state.SkipWithError("the Lua filter kept the wrong rows");
                return;
            }
        }
        state.counters["ours_s"] = ours;
        state.counters["lua54_s"] = theirs;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
}
BENCHMARK(BM_FilterByColumn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the language import ----

game::Builtin json_stringify("json_stringify");

void BM_LanguageImport(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    std::string text = "NOTA,ID,EN,PT,PT-BA,ES,CH\n";
    for (int r = 0; r < 5000; ++r) {
        const std::string n = std::to_string(r);
        text += "x,TEXTO_" + n + ", Hello " + n + " ,\"Ol\xC3\xA1, " + n + "\",Oxe " + n + ",\"Hola \"\"" + n + "\"\"\",Ni hao " + n + "\n";
    }
    for (auto _ : state) {
        double best = 1e30;
        size_t bytes = 0;
        for (int rep = 0; rep < benchlua::Reps(); ++rep) {
            const double t0 = benchlua::ThreadCpuSeconds();
            RValue rows, json;
            try {
                rows = game::LanguageSheet_Rows(Self(), text);
                json = game::Call(Self(), nullptr, json_stringify, {rows});
            } catch (KZVXLException& ex) {
                std::fprintf(stderr, "%s\n", game::Text(*KZObjectBase_FindVarByName(ex.value.obj, "message")));
                state.SkipWithError("the language rows stopped");
                return;
            }
            best = std::min(best, benchlua::ThreadCpuSeconds() - t0);
            bytes = std::string(game::Text(json)).size();
            if (game::LengthOf(rows) != 5001) {
                state.SkipWithError("the language rows are wrong");
                return;
            }
            GC_CollectAll();
        }
        state.counters["import_s"] = best;
        state.counters["json_bytes"] = double(bytes);
    }
}
BENCHMARK(BM_LanguageImport)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the whole content import from CSV files ----

// A fixture sheet: its title row, its header row and its rows marked "SIM".
struct Sheet {
    std::vector<std::string> title, header;
    std::vector<std::vector<std::string>> marked;
    int Column(const char* name) const { return int(std::find(header.begin(), header.end(), name) - header.begin()); }
};

Sheet ReadSheet(const std::string& fixture)
{
    std::ifstream in(fixture, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RValue table = game::CallFn(Self(), nullptr, &game::csv_para_array, {source.c_str()});
    auto row = [&](int32_t r) {
        std::vector<std::string> cells;
        RValue v = game::ElementOf(table, r);
        for (int32_t c = 0; c < game::LengthOf(v); ++c) cells.push_back(game::Text(game::ElementOf(v, c)));
        // The table keeps the carriage return of a CRLF line end in the row's last cell.
        if (!cells.empty() && !cells.back().empty() && cells.back().back() == '\r') cells.back().pop_back();
        return cells;
    };
    Sheet sheet{row(0), row(1), {}};
    const size_t marker = size_t(sheet.Column(kMarker));
    for (int32_t r = 2; r < game::LengthOf(table); ++r) {
        std::vector<std::string> cells = row(r);
        if (cells.size() > marker && cells[marker] == "SIM") sheet.marked.push_back(cells);
    }
    return sheet;
}

std::string Line(const std::vector<std::string>& cells)
{
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) text += (i ? "," : "") + Quoted(cells[i]);
    return text + "\r\n";
}

std::string Numbered(const char* prefix, int n)
{
    char id[16];
    std::snprintf(id, sizeof id, "%s%03d", prefix, n);
    return id;
}

// The sheet grown to `rows` rows copied in turn from its marked rows, the ID column renumbered with
// the prefix (null: the first ID's two letters).
std::string GrownSheet(const std::string& fixture, const char* idHeader, const char* prefix, int rows)
{
    const Sheet sheet = ReadSheet(fixture);
    const size_t id = size_t(sheet.Column(idHeader));
    if (sheet.marked.empty() || id >= sheet.header.size()) return "";
    const std::string letters = prefix ? prefix : sheet.marked[0][id].substr(0, 2);
    std::string text = Line(sheet.title) + Line(sheet.header);
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells = sheet.marked[size_t(r) % sheet.marked.size()];
        cells[id] = Numbered(letters.c_str(), r);
        text += Line(cells);
    }
    return text;
}

// The faith-healer sheet: its general rows, then the first character's rows for each character.
std::string GrownFaithHealerSheet(const std::string& fixture, int characters)
{
    const Sheet sheet = ReadSheet(fixture);
    const size_t owner = size_t(sheet.Column("ID PERSONAGEM"));
    std::string text = Line(sheet.title) + Line(sheet.header);
    for (const auto& cells : sheet.marked)
        if (cells[owner] == "GERAL") text += Line(cells);
    for (int c = 0; c < characters; ++c)
        for (std::vector<std::string> cells : sheet.marked)
            if (cells[owner] == "PE000") {
                cells[owner] = Numbered("PE", c);
                text += Line(cells);
            }
    return text;
}

// Runs a command line; its console (both streams) and exit code.
std::string RunProcess(const std::string& command, int* code)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    const int status = pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

void BM_ContentImportCsv(benchmark::State& state)
{
    if (!StartGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const std::string data = std::string(KZ_SOURCE_DIR) + "/tests/game/import/data/";
    const std::string folder = (std::filesystem::temp_directory_path() / ("bench_content_import_" + std::to_string(getpid()))).string() + "/";
    const std::string sheets = folder + "csv/", out = folder + "out/";
    std::filesystem::create_directories(sheets);
    std::filesystem::create_directories(out);
    for (const std::string& f : {sheets, out})
        for (FileWhitelist list : {eWhitelist_Read, eWhitelist_Write}) File_WhitelistAdd(list, f.c_str(), true);
    for (const game::ContentSheet& s : game::kContentSheets) {
        const std::string name = s.file, fixture = data + name;
        std::string text;
        if (name == "BENZEDEIRA.csv") text = GrownFaithHealerSheet(fixture, 20);
        else if (name == "PERSONAGENS_JOGAVEIS.csv") text = GrownSheet(fixture, "ID", "PE", 20);
        else if (name == "ARMAS_EVOLUCAO.csv") text = GrownSheet(fixture, "ID (AUTO)", "AR", 500);
        else if (name == "ClassificacoesEAuxiliares.csv") {  // read by no converter: its rows only travel
            text = Line({"Classifica\xC3\xA7\xC3\xB5" "es", "", ""}) + Line({kMarker, "CLASSE", "VALOR"});
            for (int r = 0; r < 500; ++r) text += Line({"SIM", "Raridade", Numbered("VL", r)});
        } else text = GrownSheet(fixture, "ID", nullptr, 500);
        if (text.empty()) {
            state.SkipWithError(("no rows grown from " + fixture).c_str());
            return;
        }
        std::ofstream(sheets + name, std::ios::binary) << text;
    }
    for (auto _ : state) {
        double total = 0;
        for (const game::ContentConverter& c : game::kContentConverters) {
            const auto t0 = std::chrono::steady_clock::now();
            bool failed = false;
            {
                Quiet quiet;
                try {
                    game::CallFn(Self(), nullptr, c.fn, {sheets.c_str(), out.c_str()});
                } catch (...) {
                    failed = true;
                }
            }
            if (failed) {
                state.SkipWithError((std::string("the converter of ") + c.sheet + " stopped (sheets kept in " + sheets + ")").c_str());
                return;
            }
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.counters[std::string("convert_") + c.sheet + "_s"] = s;
            total += s;
        }
        state.counters["converters_s"] = total;
        GC_CollectAll();
        const std::string tool = folder + "tool/";
        std::filesystem::create_directories(tool);
        int code = -1;
        const auto t0 = std::chrono::steady_clock::now();
        const std::string console = RunProcess(std::string("'") + KZ_GAME_EXE + "' -game '" + KZ_GAME_INTERNO + "' -import-csv '" + sheets +
                                                   "' '" + tool + "'", &code);
        state.counters["tool_run_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (code != 0 || console.find("###game_end###0") == std::string::npos) {
            std::fprintf(stderr, "%s\n", console.substr(console.size() > 3000 ? console.size() - 3000 : 0).c_str());
            state.SkipWithError("the -import-csv run failed");
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ContentImportCsv)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
