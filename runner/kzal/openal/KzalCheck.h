// The layer's error check after a source or buffer call: when an error is pending it is cleared and
// printed as the OpenAL-style error block at level 2, naming the step, file, function and line.
#pragma once

// True when an error was pending (and has been reported).
bool Audio_CheckALError(const char* after, const char* file, const char* function, int line);
