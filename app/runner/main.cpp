// The runner executable: runs any game data file; code records without a compiled unit run as
// byte code. One pass of the restart loop is one run of a game: parse the command line, pre-
// initialise, initialise (which enters the first room), the main loop, game end, shutdown.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

namespace {

// The executable's own path (the data file beside it is the default game).
std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    buffer[n] = 0;
    return buffer;
}

std::string FullPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), buffer)) return path;
    return buffer;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (;;) {
        // The default game: "data.win" beside the executable, when it can be opened.
        std::string exe = ExecutablePath();
        size_t slash = exe.find_last_of('/');
        std::string beside = (slash == std::string::npos ? std::string() : exe.substr(0, slash + 1)) + "data.win";
        Runner_Settings().game.clear();
        if (FILE* f = std::fopen(beside.c_str(), "rb")) {
            std::fclose(f);
            Runner_Settings().game = beside;
        }
        Runner_ParseCommandLine(&args);
        CRunSettings& settings = Runner_Settings();
        if (settings.game.empty()) {
            std::fprintf(stderr, "usage: runner -game <data file> [switches]\n");
            return 1;
        }
        settings.game = FullPath(settings.game);
        if (!Runner_PreInit()) return 0;
        Runner_Init();
        if (!settings.headless) {
            while (Run_IsRunning()) Run_MainLoopIteration();
            if (Run_GameStarted()) Run_EndGame();
        }
        Runner_FinishMainLoop();
        Runner_Shutdown();
        Runner_PrepareRestart();
        Run_ResetGlobals();
        if (!Run_RestartRequested()) break;
        args = Run_RestartArguments();
    }
    return Run_GetExitCode();
}
