// The runner executable: runs any game data file; code records without a compiled unit run as
// byte code.
#include <string>
#include <vector>

#include "app/shell/RunnerMain.h"

int main(int argc, char** argv) { return App_RunnerMain(std::vector<std::string>(argv + 1, argv + argc), std::string()); }
