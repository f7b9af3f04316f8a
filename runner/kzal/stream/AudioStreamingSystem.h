// The streaming system: the one process-wide owner of the decode workers, the pool of buffer queues,
// the registry of sync groups, the voice count and the debug capture of the mixer's output.
//
// KZAL_Init creates it (voice count 128, 64 buffer queues, four decode workers with their threads),
// KZAL_Quit destroys it: every sync group (force-stopped unless stopped), the workers (threads
// stopped and joined, tasks destroyed) and the buffer queues. While it exists the layer's tick and
// sub-tick run (AudioStreamingSystem_IsStopped answers false).
//
// Main thread, except the debug block write (render thread; DebugSignalBuffer.h).
#pragma once
#include <cstdint>
#include <vector>

#include "runner/kzal/stream/DecodeWorker.h"

class AudioBuffer;
class BufferQueue;
class BufferQueuePool;
class SyncGroup;
struct DebugSignalBuffer;

// The voice count a layer starts with, and the most KZAL_EngineSetNumVoices gives.
constexpr int32_t kAudioDefaultVoices = 128;
constexpr int32_t kAudioMaxVoices = 4096;

// How long the frame-locked WAV device waits for the decoders before and after each step.
constexpr uint32_t kDecoderWaitMs = 2000;

struct AudioStreamingSystem {
    uint64_t voiceCount = 128;
    BufferQueuePool* bufferQueues = nullptr;
    DecodeWorkerPool* decodeWorkers = nullptr;
    std::vector<SyncGroup*> syncGroups;  // slot = handle; freed slots hold null and are reused
    int32_t running = 1;
    DebugSignalBuffer* debugCapture = nullptr;
    bool debugCaptureOn = false;
};

AudioStreamingSystem* AudioStreamingSystem_Create();
void AudioStreamingSystem_Destroy();
// The system, or null outside KZAL_Init .. KZAL_Quit.
AudioStreamingSystem* AudioStreamingSystem_Get();
// True when there is no system or its running flag is clear.
bool AudioStreamingSystem_IsStopped();
// Destroys the workers with their tasks, resizes the buffer-queue pool (n / 2 queues when n >= 64,
// n when n <= 32, else 32), rebuilds the workers and stores n. Callers stop every voice first.
void AudioStreamingSystem_SetVoiceCount(uint64_t n);
uint64_t AudioStreamingSystem_GetVoiceCount();
// The queue count SetVoiceCount gives for n voices.
size_t AudioStreamingSystem_QueueCountFor(uint64_t n);
BufferQueue* AudioStreamingSystem_AcquireBufferQueue();
DecodeWorkerPool* AudioStreamingSystem_GetWorkerPool();
std::vector<SyncGroup*>& AudioStreamingSystem_GetSyncGroups();
void AudioStreamingSystem_AddTask(DecodingTaskPtr task);
void AudioStreamingSystem_PostMessage(int32_t voiceId, const DecodeMessage& message);
// Wakes the decode workers (the layer's sub-tick; nothing without a system).
void AudioStreamingSystem_Wake();
// Ours: waits, at most `timeoutMs` of real time, until the decode workers have nothing left to do
// that a source could hear (the frame-locked WAV device, before and after each step). True without
// a system.
bool AudioStreamingSystem_WaitForDecoders(uint32_t timeoutMs);

// The debug capture: while on, the mixer hands each output block to WriteDebugBlock.
void AudioStreamingSystem_SetDebugCapture(bool on);
bool AudioStreamingSystem_IsDebugCaptureOn();
const AudioBuffer* AudioStreamingSystem_AcquireDebugSignal();
void AudioStreamingSystem_ReleaseDebugSignal();
void AudioStreamingSystem_WriteDebugBlock(const AudioBuffer& block);
