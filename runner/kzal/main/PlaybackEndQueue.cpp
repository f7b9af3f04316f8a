/*
 * Follows each started voice from a pending record on its source, through a list of ready sources,
 * to an output queue that is read one record at a time. Adding must precede the stop or finish
 * that readies a record, and nothing can be popped until a collect or flush has moved it. The
 * queues are vectors with a head index: taking a record advances the head, and an emptied vector
 * is cleared so its storage is reused.
 */
#include "runner/kzal/main/PlaybackEndQueue.h"

PlaybackEndQueue::PlaybackEndQueue()
{
    m_sources.resize(129);
    m_ready.reserve(256);
    m_output.reserve(256);
}

PlaybackEndQueue::Source& PlaybackEndQueue::At(int32_t id)
{
    // Negative ids share slot 0. The returned reference lasts only until a later call grows the
    // table.
    const size_t i = id < 0 ? 0 : size_t(id);
    if (i >= m_sources.size()) m_sources.resize(i + 1);
    return m_sources[i];
}

void PlaybackEndQueue::Output(const PlaybackEndRecord& r)
{
    if (m_output.size() - m_outputHead >= kAudioEndOutputLimit) ++m_outputHead;  // drop the oldest
    if (m_outputHead > 0 && m_outputHead == m_output.size()) {
        // Spent records are removed only when the queue is empty or they fill at least half of a
        // long vector, which keeps the shifting rare. With head 5000 and size 9000, the 4000 live
        // records slide to the front.
        m_output.clear();
        m_outputHead = 0;
    } else if (m_outputHead >= 4096 && m_outputHead * 2 >= m_output.size()) {
        m_output.erase(m_output.begin(), m_output.begin() + long(m_outputHead));
        m_outputHead = 0;
    }
    m_output.push_back(r);
}

void PlaybackEndQueue_Add(PlaybackEndQueue* q, int32_t sourceId, int32_t voiceId, int32_t assetId)
{
    HostLock lock(q->m_lock);
    q->At(sourceId).pending.push_back({voiceId, assetId, false});
}

void PlaybackEndQueue_MarkStopped(PlaybackEndQueue* q, int32_t sourceId)
{
    HostLock lock(q->m_lock);
    PlaybackEndQueue::Source& s = q->At(sourceId);
    // Also covers a source with nothing pending (0 >= 0), so `back()` below never meets an empty
    // vector.
    if (s.readyCount >= int32_t(s.Count())) return;
    s.pending.back().wasStopped = true;
    s.readyCount += 1;
    q->m_ready.push_back(sourceId);
}

void PlaybackEndQueue_AddFinished(PlaybackEndQueue* q, const int32_t* ids, size_t count)
{
    if (count == 0) return;
    HostLock lock(q->m_lock);
    for (size_t k = 0; k < count; ++k) {
        PlaybackEndQueue::Source& s = q->At(ids[k]);
        // Ids with no unready record left are ignored, such as a source already marked stopped.
        if (s.readyCount < int32_t(s.Count())) {
            s.readyCount += 1;
            q->m_ready.push_back(ids[k]);
        }
    }
}

void PlaybackEndQueue_Collect(PlaybackEndQueue* q)
{
    HostLock lock(q->m_lock);
    for (; q->m_readyHead < q->m_ready.size(); ++q->m_readyHead) {
        PlaybackEndQueue::Source& s = q->At(q->m_ready[q->m_readyHead]);
        // Needs no bounds check: each ready entry was added together with one readyCount step,
        // which never passes the pending count.
        q->Output(s.pending[s.head]);
        s.head += 1;
        s.readyCount -= 1;
        if (s.head == s.pending.size()) {
            s.pending.clear();
            s.head = 0;
        }
    }
    q->m_ready.clear();
    q->m_readyHead = 0;
}

void PlaybackEndQueue_FlushAll(PlaybackEndQueue* q)
{
    HostLock lock(q->m_lock);
    for (PlaybackEndQueue::Source& s : q->m_sources) {
        for (size_t k = s.head; k < s.pending.size(); ++k) {
            PlaybackEndRecord r = s.pending[k];
            // Records that had already finished but were not collected are reported as stopped
            // too.
            r.wasStopped = true;
            q->Output(r);
        }
        s.pending.clear();
        s.head = 0;
        s.readyCount = 0;
    }
    // Stale entries would make the next collect index emptied pending lists.
    q->m_ready.clear();
    q->m_readyHead = 0;
}

bool PlaybackEndQueue_Pop(PlaybackEndQueue* q, PlaybackEndRecord* out)
{
    HostLock lock(q->m_lock);
    if (q->m_outputHead >= q->m_output.size()) return false;
    *out = q->m_output[q->m_outputHead++];
    if (q->m_outputHead == q->m_output.size()) {
        q->m_output.clear();
        q->m_outputHead = 0;
    }
    return true;
}

size_t PlaybackEndQueue_OutputSize(PlaybackEndQueue* q)
{
    HostLock lock(q->m_lock);
    return q->m_output.size() - q->m_outputHead;
}
