// The double buffer through which the mixer hands its output blocks to the audio debug view.
//
// One writer (the render thread) and one reader (the game thread). The writer copies each block
// into the back buffer without the lock, then, under the lock, makes it the front when no reader
// holds a buffer. Acquire hands out the front (the last complete block) and marks it held, so the
// writer keeps overwriting the same back buffer until Release; the buffer a reader holds is never
// written.
#pragma once
#include <cstdint>

#include "runner/kzal/bus/AudioBuffer.h"
#include "runner/kzal/host/KzalHost.h"

struct DebugSignalBuffer {
    AudioBuffer buffers[2];
    HostMutex lock;
    int32_t readIndex = -1;  // -1: no reader holds a buffer
    int32_t writeIndex = 0;
};

DebugSignalBuffer* DebugSignalBuffer_Create();
void DebugSignalBuffer_Destroy(DebugSignalBuffer* buffer);
void DebugSignalBuffer_Write(DebugSignalBuffer* buffer, const AudioBuffer& block);
const AudioBuffer& DebugSignalBuffer_Acquire(DebugSignalBuffer* buffer);
void DebugSignalBuffer_Release(DebugSignalBuffer* buffer);
