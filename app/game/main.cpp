// The game executable: the runtime with the game's compiled units linked in.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "game: the runtime's start-up is not built yet\n");
    return 1;
}
