// Play queues beside the entries: recycling the byte ranges a queue's voice has played, and the
// list of queue events that recycling records. Internal to runner/kzal.
//
// Recycling walks the source layer's record of processed buffers of the voice's source (oldest
// first, under the context lock): each buffer's buffer sound is freed (KZAL_BufferSoundFree hands
// back its runner buffer id, -1 when no buffer sound matched) and, when the voice plays a play
// queue with events on, one AudioQueueEvent {queue id, runner buffer id, shutdown} is appended.
//
// Main thread only.
#pragma once
#include <cstdint>

struct AudioVoice;

void Audio_RecycleQueueBuffers(AudioVoice* voice, int32_t queueId, bool shutdown);
// Tick step 11: every non-stopping voice of every play queue, shutdown 0.
void AudioQueue_RecycleAll();
// Before the voices are made anew (a voice-count change): every queue's ranges still on its voice
// are handed back (events with shutdown 0) and the queue forgets its voice.
void AudioQueue_LetGoOfVoices();
// Forgets every pending event (KZAL_Quit).
void AudioQueue_ClearEvents();
