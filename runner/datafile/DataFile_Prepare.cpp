// The data-side step of game preparation: the loaded objects with their per-event lists.
#include "runner/datafile/DataFile.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/run/Console.h"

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
