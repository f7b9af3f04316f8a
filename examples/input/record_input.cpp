// Makes the demo's recording the way `runner -record` does: the input module records one frame
// block per frame update into the file while the window events below arrive between frames.
//   record_input <out.rec> <frames>
// Frames 3-12 hold the right arrow, 13-20 the down arrow, frame 24 clicks at (60, 180) and frame 28
// at (140, 200). Nothing else runs: the blocks are the same as a run of the game with those events.
#include <cstdio>
#include <cstdlib>

#include "runner/io/IO_State.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: record_input <out.rec> <frames>\n");
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    IO_SetCommandLineFile(argv[1], false);
    IO_Init();
    if (!IO_CommandLineRecording()) return 1;
    for (int f = 1; f <= frames; ++f) {
        if (f == 3) IO_OnKeyDown(39);
        if (f == 13) {
            IO_OnKeyUp(39);
            IO_OnKeyDown(40);
        }
        if (f == 21) IO_OnKeyUp(40);
        if (f == 24) IO_OnMouseDown(1, 60, 180);
        if (f == 25) IO_OnMouseUp(1, 60, 180);
        if (f == 28) IO_OnMouseDown(1, 140, 200);
        if (f == 29) IO_OnMouseUp(1, 140, 200);
        IO_CopyContactsForFrame();
        IO_Update();
    }
    IO_Shutdown();
    return 0;
}
