// The game executable: the runtime with the game's compiled units linked in and registered through
// the compiled-code link. It runs the game's data file: "data.win" beside the executable, else the
// stand-in the build made.
//
// Our own switch -scenario NAME starts the game in a known state for tests and demonstrations (see
// game/scenarios/Scenarios.h): the stepped clock (-fixedstep), the scenario's room (after room 0),
// then the scenario's set-up. `-scenario list` prints the scenarios' names. Every other switch is
// the runner's.
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/RunnerMain.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "game/scenarios/Scenarios.h"

namespace {

const game::Scenario* g_scenario = nullptr;

void RunScenarioSetUp()
{
    if (g_scenario && g_scenario->setUp) g_scenario->setUp();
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
    std::vector<std::string> args;
    std::string scenario;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-scenario") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game: -scenario needs a name (-scenario list prints them)\n");
                return 2;
            }
            scenario = argv[++i];
        } else {
            args.push_back(a);
        }
    }
    AppStart start;
    if (scenario == "list") {
        PrintScenarios(stdout);
        return 0;
    }
    if (!scenario.empty()) {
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
    game::Game_RegisterLink();
    return App_RunnerMain(args, KZ_GAME_DATA, start);
}
