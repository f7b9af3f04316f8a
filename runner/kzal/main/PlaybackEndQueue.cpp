#include "runner/kzal/main/PlaybackEndQueue.h"

PlaybackEndQueue::PlaybackEndQueue()
{
    m_sources.resize(129);
    m_ready.reserve(256);
    m_output.reserve(256);
}

PlaybackEndQueue::Source& PlaybackEndQueue::At(int32_t id)
{
    const size_t i = id < 0 ? 0 : size_t(id);
    if (i >= m_sources.size()) m_sources.resize(i + 1);
    return m_sources[i];
}

void PlaybackEndQueue::Output(const PlaybackEndRecord& r)
{
    if (m_output.size() - m_outputHead >= kAudioEndOutputLimit) ++m_outputHead;  // drop the oldest
    if (m_outputHead > 0 && m_outputHead == m_output.size()) {
        m_output.clear();
        m_outputHead = 0;
    } else if (m_outputHead >= 4096 && m_outputHead * 2 >= m_output.size()) {
        m_output.erase(m_output.begin(), m_output.begin() + long(m_outputHead));
        m_outputHead = 0;
    }
    m_output.push_back(r);
}

void PlaybackEndQueue::Add(int32_t sourceId, int32_t voiceId, int32_t assetId)
{
    HostLock lock(m_lock);
    At(sourceId).pending.push_back({voiceId, assetId, false});
}

void PlaybackEndQueue::MarkStopped(int32_t sourceId)
{
    HostLock lock(m_lock);
    Source& s = At(sourceId);
    if (s.readyCount >= int32_t(s.Count())) return;
    s.pending.back().wasStopped = true;
    s.readyCount += 1;
    m_ready.push_back(sourceId);
}

void PlaybackEndQueue::AddFinished(const int32_t* ids, size_t count)
{
    if (count == 0) return;
    HostLock lock(m_lock);
    for (size_t k = 0; k < count; ++k) {
        Source& s = At(ids[k]);
        if (s.readyCount < int32_t(s.Count())) {
            s.readyCount += 1;
            m_ready.push_back(ids[k]);
        }
    }
}

void PlaybackEndQueue::Collect()
{
    HostLock lock(m_lock);
    for (; m_readyHead < m_ready.size(); ++m_readyHead) {
        Source& s = At(m_ready[m_readyHead]);
        Output(s.pending[s.head]);
        s.head += 1;
        s.readyCount -= 1;
        if (s.head == s.pending.size()) {
            s.pending.clear();
            s.head = 0;
        }
    }
    m_ready.clear();
    m_readyHead = 0;
}

void PlaybackEndQueue::FlushAll()
{
    HostLock lock(m_lock);
    for (Source& s : m_sources) {
        for (size_t k = s.head; k < s.pending.size(); ++k) {
            PlaybackEndRecord r = s.pending[k];
            r.wasStopped = true;
            Output(r);
        }
        s.pending.clear();
        s.head = 0;
        s.readyCount = 0;
    }
    m_ready.clear();
    m_readyHead = 0;
}

bool PlaybackEndQueue::Pop(PlaybackEndRecord* out)
{
    HostLock lock(m_lock);
    if (m_outputHead >= m_output.size()) return false;
    *out = m_output[m_outputHead++];
    if (m_outputHead == m_output.size()) {
        m_output.clear();
        m_outputHead = 0;
    }
    return true;
}

size_t PlaybackEndQueue::OutputSize()
{
    HostLock lock(m_lock);
    return m_output.size() - m_outputHead;
}
