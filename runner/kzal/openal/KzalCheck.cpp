/*
 * Fetches the pending error and, unless there is none, passes its code, text and call site to the
 * log.
 */
#include "runner/kzal/openal/KzalCheck.h"

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/AudioContext.h"

bool Audio_CheckALError(const char* after, const char* file, const char* function, int line)
{
    const int32_t error = kzalGetError();
    if (error == KZAL_NO_ERROR) return false;
    KZAL_LogALError(error, kzalGetErrorString(error), after, file, function, line);
    return true;
}
