// The end-of-playback tracker: which voices ended, in the order their sources became free.
//
// Every voice start leaves a record keyed by the voice's source; when that source finishes on its
// own (the mixer hands its id over on the render thread) or is stopped by the layer, the record
// becomes ready; once per tick the layer collects the ready records into the output, from which
// KZAL_AudioPopEndedEvent reads them oldest first.
//
// Per source id: `pending`, the records of voices started on that source and not yet reported,
// oldest first, and `ready`, how many of them have ended. The global ready list keeps the order in
// which sources became ready. Invariant: a source's ready count never exceeds its pending count, so
// a source that is stopped and then also reported finished by the mixer yields one record.
//
// Storage: vectors indexed by source id (the context numbers sources densely from 1) whose
// capacity is kept, so a start, a stop and a collection allocate nothing once the tracker has
// warmed up. The output is bounded (kAudioEndOutputLimit records): when nothing reads it, the
// oldest records are dropped rather than growing without end.
//
// Threads: AddFinished runs on the render thread (with the context lock held: lock order context,
// then tracker); everything else on the game thread. One host mutex guards all of it and no other
// lock is taken inside.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/kzal/host/KzalHost.h"

struct PlaybackEndRecord {
    int32_t voiceId;
    int32_t assetId;
    bool wasStopped;
};

constexpr size_t kAudioEndOutputLimit = 65536;

class PlaybackEndQueue;

// A voice started on `sourceId`.
void PlaybackEndQueue_Add(PlaybackEndQueue* queue, int32_t sourceId, int32_t voiceId, int32_t assetId);
// The layer stopped the voice on `sourceId`: its newest pending record is marked stopped and the
// source becomes ready, unless every pending record of it is ready already.
void PlaybackEndQueue_MarkStopped(PlaybackEndQueue* queue, int32_t sourceId);
// Sources that finished (render thread). Ids are taken in order; the caller empties its list.
void PlaybackEndQueue_AddFinished(PlaybackEndQueue* queue, const int32_t* ids, size_t count);
// Moves one record per ready source entry to the output, in ready order.
void PlaybackEndQueue_Collect(PlaybackEndQueue* queue);
// Every pending record goes to the output as stopped (ascending source id, oldest first); the rest
// is forgotten. Used when all sources are made anew.
void PlaybackEndQueue_FlushAll(PlaybackEndQueue* queue);
// Takes the oldest output record; false when there is none.
bool PlaybackEndQueue_Pop(PlaybackEndQueue* queue, PlaybackEndRecord* out);
size_t PlaybackEndQueue_OutputSize(PlaybackEndQueue* queue);

class PlaybackEndQueue {
public:
    PlaybackEndQueue();

private:
    friend void PlaybackEndQueue_Add(PlaybackEndQueue*, int32_t, int32_t, int32_t);
    friend void PlaybackEndQueue_MarkStopped(PlaybackEndQueue*, int32_t);
    friend void PlaybackEndQueue_AddFinished(PlaybackEndQueue*, const int32_t*, size_t);
    friend void PlaybackEndQueue_Collect(PlaybackEndQueue*);
    friend void PlaybackEndQueue_FlushAll(PlaybackEndQueue*);
    friend bool PlaybackEndQueue_Pop(PlaybackEndQueue*, PlaybackEndRecord*);
    friend size_t PlaybackEndQueue_OutputSize(PlaybackEndQueue*);

    struct Source {
        std::vector<PlaybackEndRecord> pending;  // from `head` on
        size_t head = 0;
        int32_t readyCount = 0;
        size_t Count() const { return pending.size() - head; }
    };
    Source& At(int32_t sourceId);  // lock held; grows the table
    void Output(const PlaybackEndRecord& r);

    HostMutex m_lock;
    std::vector<Source> m_sources;  // index = source id (0 unused for real sources)
    std::vector<int32_t> m_ready;
    size_t m_readyHead = 0;
    std::vector<PlaybackEndRecord> m_output;
    size_t m_outputHead = 0;
};
