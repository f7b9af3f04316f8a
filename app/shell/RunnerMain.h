// The main program of the executables: the command line, host start-up and the restart loop.
#pragma once
#include <string>
#include <vector>

// Runs games until no restart is asked for; returns the process's exit code. args are the command
// line without the program name. The default game is "data.win" beside the executable, else
// fallbackGame when it is not empty.
int App_RunnerMain(std::vector<std::string> args, const std::string& fallbackGame);
