// The showcase executable: the runtime with the showcase game's compiled units linked in and
// registered through the compiled-code link, the path the game's own units take. It runs the
// showcase's data file: "data.win" beside the executable, else the one the build made.
//
// Our own switch -autoplay hands the ship to the game's attract-mode pilot (for demonstrations and
// for the end-to-end test); every other switch is the runner's.
#include <string>
#include <vector>

#include "app/shell/RunnerMain.h"
#include "examples/showcase/Showcase.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    bool autoplay = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-autoplay") autoplay = true;
        else args.emplace_back(argv[i]);
    }
    showcase::Showcase_SetAutoplay(autoplay);
    showcase::Showcase_RegisterLink();
    return App_RunnerMain(args, KZ_SHOWCASE_DATA);
}
