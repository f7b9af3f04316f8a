// The runner executable: runs any game data file; code records without a compiled unit run as
// byte code.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* game = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-game") == 0 && i + 1 < argc) game = argv[++i];
    if (game == nullptr) {
        std::fprintf(stderr, "usage: runner -game <data file> [switches]\n");
        return 1;
    }
    std::fprintf(stderr, "runner: the game loop is not built yet; cannot run %s\n", game);
    return 1;
}
