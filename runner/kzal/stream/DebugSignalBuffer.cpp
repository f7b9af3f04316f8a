/*
 * Passes the latest mixed block from the writer to a reader by swapping two buffers under a short
 * lock.
 */
#include "runner/kzal/stream/DebugSignalBuffer.h"

#include <cstring>

DebugSignalBuffer* DebugSignalBuffer_Create() { return new DebugSignalBuffer(); }

void DebugSignalBuffer_Destroy(DebugSignalBuffer* b) { delete b; }

void DebugSignalBuffer_Write(DebugSignalBuffer* b, const AudioBuffer& block)
{
    // Only this thread changes the write index; the reader reads it under the lock.
    AudioBuffer& back = b->buffers[b->writeIndex];
    back.Resize(block.Channels(), block.Frames());
    memcpy(back.Data(), block.Data(), size_t(block.Channels()) * size_t(block.Frames()) * sizeof(float));
    HostLock lock(b->lock);
    // The XOR switches between 0 and 1. While a reader holds the front, the index stays put and
    // the next block overwrites this one.
    if (b->readIndex == -1) b->writeIndex ^= 1;
}

const AudioBuffer& DebugSignalBuffer_Acquire(DebugSignalBuffer* b)
{
    HostLock lock(b->lock);
    b->readIndex = b->writeIndex ^ 1;
    return b->buffers[b->readIndex];
}

void DebugSignalBuffer_Release(DebugSignalBuffer* b)
{
    HostLock lock(b->lock);
    b->readIndex = -1;
}
