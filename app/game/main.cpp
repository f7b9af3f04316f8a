// The game executable: the runtime with the game's compiled units linked in and registered through
// the compiled-code link. It runs the game's data file: "data.win" beside the executable, else the
// stand-in the build made.
//
// Our own switch -scenario NAME starts the game in a known state for tests and demonstrations (see
// game/scenarios/Scenarios.h): the stepped clock (-fixedstep), the scenario's room (after room 0),
// then the scenario's set-up. `-scenario list` prints the scenarios' names.
//
// Our own switch -roomlog prints two lines at every room start (LogRoomStart).
// Our own switch -import-table SHEET CSV_FOLDER CONTENT_FOLDER is the developers' table import: it
// lets the file sandbox read the CSV folder and write the content folder, and starts headless in
// the import room, whose object converts "<CSV_FOLDER>/SHEET.csv" into
// "<CONTENT_FOLDER>/SHEET.zkordi" and ends the game. The same room starts the other developer
// tools: -import-content CONTENT_FOLDER downloads the content spreadsheet's sheets and converts them
// into CONTENT_FOLDER, -import-csv CSV_FOLDER CONTENT_FOLDER converts sheets already downloaded, and
// -import-language FILE downloads the language sheet into FILE (the spreadsheet is named in the
// [import] settings; the content tools need the 'Interno' data file). Every other switch is the
// runner's.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/RunnerMain.h"
#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "game/import/Import.h"
#include "game/scenarios/Scenarios.h"
#include "host/http/HttpTransfer.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/Surface.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

const game::Scenario* g_scenario = nullptr;
// The texture groups the game holds in memory (each listed once however often it was asked for).
game::Global g_ram_atual("ram_atual");

void RunScenarioSetUp()
{
    if (g_scenario && g_scenario->room) game::Scenario_StopBoot();
    if (g_scenario && g_scenario->setUp) g_scenario->setUp();
}

// -roomlog: one line per room start, "ROOM <index> <name> <frame> <instances> <surfaces>", so a
// play-through can be followed and two visits of one room compared; then "RAM <group> ..." with the
// texture groups the game lists as held (none before the game's scripts made the list).
void LogRoomStart(int32_t room)
{
    int32_t instances = 0;
    if (g_RunRoom)
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next) ++instances;
    const char* name = Room_GetName(room);
    std::printf("ROOM %d %s %lld %d %d\n", int(room), name ? name : "", static_cast<long long>(Run_GetFrameCount()), int(instances),
                int(Surface_Count()));
    std::string groups = "RAM";
    const RValue held = game::GetGlobal(g_ram_atual);
    if (RValue_Kind(&held) == VALUE_ARRAY)
        for (int32_t i = 0; i < game::LengthOf(held); ++i) groups += " " + std::to_string(int64_t(game::Real(game::ElementOf(held, i))));
    std::printf("%s\n", groups.c_str());
    std::fflush(stdout);
}

// A folder as the tools name it: its whole path ending with a separator (converters join a folder
// directly with a file name, and the sandbox's lists compare whole paths). Both lists take it: a
// text file opened for reading is looked for in the writable places first, and a folder off the
// write list would print a refusal there before the read succeeds.
std::string ToolFolder(const char* folder)
{
    std::error_code ec;
    std::string path = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (path.empty() || path.back() != '/') path += "/";
    File_WhitelistAdd(eWhitelist_Read, path.c_str(), true);
    File_WhitelistAdd(eWhitelist_Write, path.c_str(), true);
    return path;
}

void PrintScenarios(FILE* to)
{
    int32_t count = 0;
    const game::Scenario* list = game::Scenario_List(&count);
    for (int32_t i = 0; i < count; ++i) std::fprintf(to, "%s\n", list[i].name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 0 && argv[0]) Runner_SetProgramName(argv[0]);
    std::vector<std::string> args;
    std::string scenario;
    bool scenarioGiven = false;  // an empty name is a name no scenario has
    bool importTable = false;
    bool downloads = false;  // a tool that waits for HTTP answers
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-scenario") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game: -scenario needs a name (-scenario list prints them)\n");
                return 2;
            }
            scenario = argv[++i];
            scenarioGiven = true;
        } else if (a == "-roomlog") {
            Run_SetRoomStartHook(&LogRoomStart);
        } else if (a == "-import-table") {
            if (i + 3 >= argc) {
                std::fprintf(stderr, "game: -import-table needs a sheet name, a CSV folder and a content folder\n");
                return 2;
            }
            if (!game::ImportTable_Converter(argv[i + 1])) {
                std::fprintf(stderr, "game: no converter for the sheet \"%s\"\n", argv[i + 1]);
                return 2;
            }
            const std::string csv = ToolFolder(argv[i + 2]);
            const std::string content = ToolFolder(argv[i + 3]);
            game::ImportTable_Request(argv[i + 1], csv.c_str(), content.c_str());
            importTable = true;
            i += 3;
        } else if (a == "-import-content" || a == "-import-csv") {
            const bool local = a == "-import-csv";
            if (i + (local ? 2 : 1) >= argc) {
                std::fprintf(stderr, "game: %s needs %s\n", a.c_str(), local ? "a CSV folder and a content folder" : "a content folder");
                return 2;
            }
            const std::string csv = local ? ToolFolder(argv[i + 1]) : std::string();
            const std::string content = ToolFolder(argv[i + (local ? 2 : 1)]);
            game::ImportContent_Request(csv.c_str(), content.c_str());
            importTable = true;
            downloads = !local;
            i += local ? 2 : 1;
        } else if (a == "-import-language") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game: -import-language needs a file\n");
                return 2;
            }
            const std::filesystem::path file = std::filesystem::absolute(argv[++i]).lexically_normal();
            ToolFolder(file.parent_path().c_str());
            game::ImportLanguage_Request(file.c_str());
            importTable = true;
            downloads = true;
        } else {
            args.push_back(a);
        }
    }
    AppStart start;
    if (scenario == "list") {
        PrintScenarios(stdout);
        return 0;
    }
    if (importTable) {
        for (const char* a : {"-headless", "-noaudio", "-fixedstep", "-startroom", "rm_importar_tabela"}) args.push_back(a);
        // The downloads need frames to arrive in (a headless run otherwise stops after the room's
        // start); the tool ends the game itself, and ten minutes of frames bound a tool left waiting.
        if (downloads) for (const char* a : {"-frames", "36000"}) args.push_back(a);
        start.startRoomThroughFirst = true;
        start.keepStartRoom = true;
        // The tool stays in its room: the boot video room 0 started ends there.
        start.afterStartRoom = &game::Scenario_StopBoot;
    } else if (scenarioGiven) {
        g_scenario = game::Scenario_Find(scenario.c_str());
        if (!g_scenario) {
            std::fprintf(stderr, "game: no scenario \"%s\"; the scenarios are:\n", scenario.c_str());
            PrintScenarios(stderr);
            return 2;
        }
        args.push_back("-fixedstep");
        if (g_scenario->room) {
            args.push_back("-startroom");
            args.push_back(g_scenario->room);
            start.startRoomThroughFirst = true;
            start.keepStartRoom = true;
        }
        start.afterStartRoom = &RunScenarioSetUp;
    }
    game::Settings_Load();
    if (!game::Settings_CaFile().empty()) Http_SetTrustFile(game::Settings_CaFile());
    game::Game_RegisterLink();
    return App_RunnerMain(args, KZ_GAME_DATA, start);
}
