// The data-side steps of game preparation: what the loaded header and options set before the
// scripts run, and the preparation of the loaded objects with their per-event lists.
#include "runner/code/Error.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/run/Console.h"
#include "runner/run/DataFile.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Options.h"

// Runs before the scripts' global initialisation, which may read the game speed or parse numbers
// under the loaded options. A header without a speed (older formats) keeps the 30 frames per second
// the header record starts with; a non-positive or non-finite speed is refused in favour of it, so
// the frame pacing never divides by zero.
bool Game_Prepare() {
    KZ_INFO_PRINTF("Game_Prepare()\n");
    float speed = Game_GetHeader().gameSpeed;
    if (!(speed > 0.0f && speed < 1.0e6f)) speed = 30.0f;
    g_FrameTimer.SetFPS(speed);
    Options_Apply();
    return true;
}

// The objects are prepared after the scripts and timelines; the per-event object lists and the
// collision pairs are built from their final event maps (inherited and spread events included), so
// that the event passes of the first frame walk only the objects that answer each event.
bool DataFile_PrepareObjects() {
    KZ_INFO_PRINTF("Object_Prepare() \n");
    if (!Object_Prepare()) {
        KZ_ERROR_PRINTF("Failed to compile the actions in the objects.\n");
        return false;
    }
    ObjectLists_Free();
    ObjectLists_Build();
    return true;
}
