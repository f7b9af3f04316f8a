// The main program shared by the executables: one pass of the restart loop is one run of a game:
// parse the command line, pre-initialise, initialise (which enters the first room), the main loop,
// game end, shutdown.
#include "app/shell/RunnerMain.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/crash/CrashHandler.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/DialogOpenFile.h"
#include "runner/platform/Timing.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/FileImage.h"
#include "runner/platform/GameFolders.h"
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

// The crash handlers of -minidump, -fullminidump and -headless: the report (with the headless
// banner) goes to standard output; a dump file is written only when a dump switch asks for one, into
// the -minidumpdir folder or else the save area.
void InstallCrashHandler(const CRunSettings& settings, const std::string& saveFolder)
{
    if (!settings.minidump && !settings.fullMinidump && !settings.headless) return;
    static std::string folder;
    folder = !settings.minidumpDir.empty() ? settings.minidumpDir : saveFolder;
    CrashOptions options;
    options.fd = 1;
    options.dumpFolder = folder.empty() ? nullptr : folder.c_str();
    options.writeDump = settings.minidump || settings.fullMinidump;
    Crash_Install(options);
    Crash_SetScriptStackWriter(Run_WriteCrashScriptStack);
}

std::string Folder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

int App_RunnerMain(std::vector<std::string> args, const std::string& fallbackGame, const AppStart& start)
{
    bool filesMoved = false;
    for (bool first = true;; first = false) {
        RunStartOptions options;
        if (first) {
            options.afterStartRoom = start.afterStartRoom;
            options.startRoomThroughFirst = start.startRoomThroughFirst;
            options.keepStartRoom = start.keepStartRoom;
        }
        Run_SetStartOptions(options);
        // The default game: "data.win" beside the executable, when it can be opened.
        std::string exe = ExecutablePath();
        size_t slash = exe.find_last_of('/');
        std::string beside = (slash == std::string::npos ? std::string() : exe.substr(0, slash + 1)) + "data.win";
        Runner_Settings().game.clear();
        if (FILE* f = FileImage_OpenRegular(beside.c_str())) {
            std::fclose(f);
            Runner_Settings().game = beside;
        } else if (!fallbackGame.empty()) {
            Runner_Settings().game = fallbackGame;
        }
        Runner_ParseCommandLine(&args);
        CRunSettings& settings = Runner_Settings();
        if (!settings.commandLineError.empty()) {
            std::fprintf(stderr, "%s\n", settings.commandLineError.c_str());
            return 2;
        }
        if (settings.game.empty() && !settings.headless) {
            // No game beside the executable and none given: ask for one (the console answers
            // "cancelled" at once when there is nobody to ask).
            settings.game = Dialog_AskOpenFile("Open game", "No game data file: run with -game <data file>");
        }
        if (settings.game.empty()) {
            std::fprintf(stderr, "usage: runner -game <data file> [switches]\n");
            return 1;
        }
        settings.game = FullPath(settings.game);
        InstallCrashHandler(settings, std::string());
        // Packed "a@b@c" files are unpacked once per process, and only in the game's own folder
        // (never the current directory, which may be anyone's).
        if (!filesMoved) {
            GameFolders_MoveAtSignFiles(Folder(settings.game).c_str());
            filesMoved = true;
        }
        if (settings.headless) Dialog_SetMode(DialogMode::kConsole);
        if (!Runner_PreInit()) return 0;
        // The finest system timer period for the whole run (recorded: the system's sleeps are
        // already fine-grained); it caps the sleep margin of the frame wait.
        Timing_SetSchedulerResolution(1);
        Runner_Init();
        // The save area is known once the game is loaded: a dump without -minidumpdir goes there.
        InstallCrashHandler(settings, GameFolders_GetSavePrefix(nullptr));
        // A headless run stops after the first room's start, unless our own "-frames N" asks for
        // frames: then it runs them (without a window or GPU) and ends through the game end.
        if (!settings.headless || settings.frameLimit >= 0) {
            // One frame, then every pending window event (a close request ends the loop).
            while (Run_IsRunning()) {
                Run_MainLoopIteration();
                Run_ProcessMessages();
            }
            // Every game that ran ends through the game end, also one that ended before its first
            // room (its extensions' finalisers run); one that could not be loaded never ran.
            if (Run_GameRan()) Run_EndGame();
        }
        Runner_FinishMainLoop();
        Runner_Shutdown();
        Runner_PrepareRestart();
        Run_ResetGlobals();
        if (!Run_RestartRequested()) break;
        args = Run_RestartArguments();
    }
    // The period set for the run ends with the process ("Unsetting previous scheduler resolution").
    if (Timing_GetSchedulerResolution() >= 0) Timing_SetSchedulerResolution(0);
    // The collector's thread never outlives main: it is joined here, before any static destructor.
    GC_StopThread();
    return Run_GetExitCode();
}
