// The runner executable: runs any game data file; code records without a compiled unit run as
// byte code.
#include <string>
#include <vector>

#include "app/shell/RunnerMain.h"
#include "runner/run/CommandLine.h"

int main(int argc, char** argv)
{
    if (argc > 0 && argv[0]) Runner_SetProgramName(argv[0]);
    return App_RunnerMain(std::vector<std::string>(argv + 1, argv + argc), std::string());
}
