/*
 * Forwards calls from the rest of the layer to the single system object behind g_system, and
 * answers with a default when there is none: null, an empty list, a voice count of 128, stopped or
 * idle. Create builds the queue pool before the workers, and teardown runs the other way, because
 * tasks held by the workers give their queues back to that pool. Tasks and messages pass straight
 * through to the decode workers. The debug capture connects the mixer's tap to the double buffer
 * while it is switched on.
 */
#include "runner/kzal/stream/AudioStreamingSystem.h"

#include "runner/kzal/bus/AudioBuffer.h"
#include "runner/kzal/openal/AudioMixer.h"
#include "runner/kzal/stream/BufferQueue.h"
#include "runner/kzal/stream/DebugSignalBuffer.h"
#include "runner/kzal/stream/SyncGroup.h"

namespace {

AudioStreamingSystem* g_system = nullptr;

void DebugTap(void*, const AudioBuffer& block) { AudioStreamingSystem_WriteDebugBlock(block); }

}  // namespace

AudioStreamingSystem* AudioStreamingSystem_Create()
{
    // A second call hands back the existing system, so creation isn't counted and a single Destroy
    // ends it.
    if (g_system) return g_system;
    auto* s = new AudioStreamingSystem();
    s->voiceCount = 128;
    s->bufferQueues = BufferQueuePool_Create();
    s->decodeWorkers = DecodeWorkerPool_Create();
    s->running = 1;
    s->debugCapture = DebugSignalBuffer_Create();
    s->debugCaptureOn = false;
    g_system = s;
    return s;
}

void AudioStreamingSystem_Destroy()
{
    AudioStreamingSystem* s = g_system;
    if (!s) return;
    // This has to run while g_system is still set, since the call finds the system through it; it
    // takes the tap out of the mixer before the capture buffer is deleted below.
    AudioStreamingSystem_SetDebugCapture(false);
    g_system = nullptr;
    for (SyncGroup*& g : s->syncGroups) {
        delete g;  // force-stops a group that is not stopped
        g = nullptr;
    }
    // Workers go before queues: destroying a task releases its queue, which locks the pool and
    // appends to its free list.
    DecodeWorkerPool_Destroy(s->decodeWorkers);
    BufferQueuePool_Destroy(s->bufferQueues);
    DebugSignalBuffer_Destroy(s->debugCapture);
    delete s;
}

AudioStreamingSystem* AudioStreamingSystem_Get() { return g_system; }

bool AudioStreamingSystem_IsStopped() { return !g_system || g_system->running == 0; }

size_t AudioStreamingSystem_QueueCountFor(uint64_t n)
{
    // For example, 128 voices give 64 queues, 48 give 32 and 20 give 20; the steps meet at 32, as
    // 64 / 2 is 32.
    if (n >= 64) return size_t(n / 2);
    if (n <= 32) return size_t(n);
    return 32;
}

void AudioStreamingSystem_SetVoiceCount(uint64_t n)
{
    AudioStreamingSystem* s = g_system;
    if (!s) return;
    // The tasks must let go of their queues before the resize, which may delete queues and puts
    // each remaining one on the free list.
    DecodeWorkerPool_Destroy(s->decodeWorkers);
    s->decodeWorkers = nullptr;
    BufferQueuePool_Resize(s->bufferQueues, AudioStreamingSystem_QueueCountFor(n));
    s->decodeWorkers = DecodeWorkerPool_Create();
    s->voiceCount = n;
}

uint64_t AudioStreamingSystem_GetVoiceCount() { return g_system ? g_system->voiceCount : 128; }

BufferQueue* AudioStreamingSystem_AcquireBufferQueue()
{
    return g_system ? BufferQueuePool_Acquire(g_system->bufferQueues) : nullptr;
}

DecodeWorkerPool* AudioStreamingSystem_GetWorkerPool() { return g_system ? g_system->decodeWorkers : nullptr; }

std::vector<SyncGroup*>& AudioStreamingSystem_GetSyncGroups()
{
    static std::vector<SyncGroup*> none;
    return g_system ? g_system->syncGroups : none;
}

void AudioStreamingSystem_AddTask(DecodingTaskPtr task)
{
    // Ownership of the task ends here either way; without a system it is destroyed at once, so
    // that its queue reference is given up.
    if (g_system)
        DecodeWorkerPool_AddTask(g_system->decodeWorkers, std::move(task));
    else
        DecodingTask_Destroy(std::move(task));
}

void AudioStreamingSystem_PostMessage(int32_t voiceId, const DecodeMessage& message)
{
    if (g_system) DecodeWorkerPool_PostMessage(g_system->decodeWorkers, voiceId, message);
}

void AudioStreamingSystem_Wake()
{
    if (g_system) DecodeWorkerPool_Wake(g_system->decodeWorkers);
}

bool AudioStreamingSystem_WaitForDecoders(uint32_t timeoutMs)
{
    return !g_system || DecodeWorkerPool_WaitIdle(g_system->decodeWorkers, timeoutMs);
}

// The tap is installed and removed from the game thread while the render thread may mix: the
// mixer reads it under the bus lock, so the buffer exists before the tap goes in and after it goes
// out.
void AudioStreamingSystem_SetDebugCapture(bool on)
{
    AudioStreamingSystem* s = g_system;
    if (!s || on == s->debugCaptureOn) return;
    if (on) {
        // Both indices are reset without the buffer's lock, which works because the tap is not
        // installed yet and so no block is being written.
        s->debugCapture->readIndex = -1;
        s->debugCapture->writeIndex = 0;
        s->debugCaptureOn = true;
        AudioMixer_SetDebugTap(DebugTap, nullptr);
    } else {
        AudioMixer_SetDebugTap(nullptr, nullptr);
        s->debugCaptureOn = false;
    }
}

bool AudioStreamingSystem_IsDebugCaptureOn() { return g_system && g_system->debugCaptureOn; }

const AudioBuffer* AudioStreamingSystem_AcquireDebugSignal()
{
    if (!g_system) return nullptr;
    return &DebugSignalBuffer_Acquire(g_system->debugCapture);
}

void AudioStreamingSystem_ReleaseDebugSignal()
{
    if (g_system) DebugSignalBuffer_Release(g_system->debugCapture);
}

void AudioStreamingSystem_WriteDebugBlock(const AudioBuffer& block)
{
    if (AudioStreamingSystem* s = g_system) DebugSignalBuffer_Write(s->debugCapture, block);
}
