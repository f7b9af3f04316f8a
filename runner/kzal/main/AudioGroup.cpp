/*
 * Moves groups of sounds between unloaded and loaded over several ticks. Load lists the group's
 * sounds and has them prepared, normally on a thread; Update then sees the finished flag, marks
 * the group loaded and thereby queues its id for NextLoaded. Unload only stops the voices, and a
 * later Update frees the buffers and queues the data block for NextHandedBack once nothing plays
 * or reads it. Neither direction completes unless Update keeps being called.
 */
#include "runner/kzal/main/AudioGroup.h"

#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"
#include "runner/kzal/stream/DecodeWorker.h"

namespace {
AudioGroupManager g_manager;

// A compressed sound of the group that a decoding task still reads (a voice stopped by the unload
// whose worker has not closed its stream yet, or not even opened it): the group's file image, which
// holds the compressed bytes, must not go back to the runner to be freed before the task lets go.
bool GroupDataIsDecoded(const AudioGroup* g)
{
    DecodeWorkerPool* pool = AudioStreamingSystem_GetWorkerPool();
    // Without a worker pool there is no decoding task that could still hold the bytes.
    if (!pool) return false;
    for (const AudioAsset* a : g->Sounds())
        if (a && a->compressedData && DecodeWorkerPool_ReadsData(pool, a->compressedData)) return true;
    return false;
}
}  // namespace

AudioGroupManager& AudioGroup_Manager() { return g_manager; }

const char* AudioGroup::StateName(int32_t s)
{
    switch (s) {
        case kUnloaded: return "Unloaded";
        case kLoading: return "Loading...";
        case kLoaded: return "Loaded";
        case kUnloading: return "Unloading...";
        default: return "Unknown";
    }
}

AudioGroup::AudioGroup(int32_t id, const char* name) : m_id(id), m_name(name ? name : "") {}

AudioGroup::~AudioGroup()
{
    // The loader body works on this object's members, so the thread must end before they are
    // destroyed.
    m_loader.Release();
    m_gain.Unlink();
}

void AudioGroup::SetState(int32_t s)
{
    // Repeating a state does nothing; otherwise a second switch to Loaded would queue the id
    // twice.
    if (s == m_state) return;
    m_state = s;
    KZAL_Print(KZAL_LOG_DEBUG, "Audio group %d -> %s\n", m_id, StateName(s));
    if (s == kLoaded) {
        m_loader.Release();
        m_loaderStarted = false;
        g_manager.m_loadedQueue.push_back(m_id);
    }
}

void AudioGroup::AddSound(AudioAsset* sound)
{
    // The loader works from a list taken when the load began, so a sound added while Loading would
    // be missed by it and is prepared here instead.
    if (m_state == kLoading || m_state == kLoaded) AudioAsset_Prepare(sound);
    m_sounds.push_back(sound);
}

void AudioGroup::SetGain(float gain, double timeMs)
{
    // Both comparisons are false for a value that is not a number, so that becomes 0 as well.
    m_gain.Set(gain > 0.0f ? gain : 0.0f, timeMs > 0.0 ? timeMs : 0.0);
}

void AudioGroup::LoaderBody(void* self)
{
    auto* g = static_cast<AudioGroup*>(self);
    const size_t n = g->m_loading.size();
    for (size_t i = 0; i < n; ++i) {
        AudioAsset_Prepare(g->m_loading[i]);
        // Whole percent, rounded down: three sounds report 33, 66 and 100. An empty list skips the
        // loop, so the division never sees n = 0.
        g->m_progress.store(int32_t((i + 1) * 100 / n), std::memory_order_relaxed);
    }
    g->m_loaded.store(1, std::memory_order_release);
}

AudioGroup* AudioGroupManager::Create(const char* name)
{
    auto* g = new AudioGroup(m_nextId, name);
    // The id counter advances only after a successful insert, so ids stay consecutive. The map
    // holds the owning pointer, which Clear deletes.
    if (!m_groups.emplace(m_nextId, g).second) {
        delete g;
        return nullptr;
    }
    m_nextId += 1;
    return g;
}

AudioGroup* AudioGroupManager::Find(int32_t id)
{
    auto it = m_groups.find(id);
    return it == m_groups.end() ? nullptr : it->second;
}

const char* AudioGroupManager::Name(int32_t id)
{
    AudioGroup* g = Find(id);
    return g ? g->Name().c_str() : "";
}

double AudioGroupManager::Progress(int32_t id)
{
    // Group 0 reports 100 even before it has been created. For other ids, an unknown, unloaded or
    // unloading group reports 0.
    if (id == 0) return 100.0;
    AudioGroup* g = Find(id);
    if (!g) return 0.0;
    if (g->State() == AudioGroup::kLoaded) return 100.0;
    if (g->State() == AudioGroup::kLoading) return double(g->Progress());
    return 0.0;
}

bool AudioGroupManager::IsLoaded(int32_t id)
{
    if (id == 0) return true;
    AudioGroup* g = Find(id);
    return g && g->State() == AudioGroup::kLoaded;
}

bool AudioGroupManager::Load(int32_t id, void* data)
{
    AudioGroup* g = Find(id);
    // A refusal happens before anything is stored, so the data block is not taken over and will
    // not come back through NextHandedBack.
    if (!g || g->m_sounds.empty() || g->State() != AudioGroup::kUnloaded) return false;
    g->SetState(AudioGroup::kLoading);
    g->m_data = data;
    // Progress and flag are reset before the loader starts. A 1 left by an earlier load would make
    // Update declare this one finished at once, and a reset after the start could wipe out the new
    // result.
    g->m_progress.store(0, std::memory_order_relaxed);
    g->m_loaded.store(0, std::memory_order_relaxed);
    // An earlier thread must be finished with m_loading before the list is refilled.
    g->m_loader.Release();
    g->m_loading.clear();
    for (AudioAsset* a : AudioAsset_DataTable())
        if (a && int32_t(a->group) == id) g->m_loading.push_back(a);
    g->m_loader.Start(&AudioGroup::LoaderBody, g);
    g->m_loaderStarted = !g->m_loader.Empty();
    // The flag is already set when this returns, yet the group stays Loading until the next
    // Update, just as with a thread.
    if (!g->m_loaderStarted) AudioGroup::LoaderBody(g);  // no thread: prepare here
    return true;
}

bool AudioGroupManager::Unload(int32_t id)
{
    if (id == 0) return false;
    AudioGroup* g = Find(id);
    if (!g || g->State() != AudioGroup::kLoaded) return false;
    // Leaving Loaded first makes PlayRequest_Validate refuse new starts of the group's sounds
    // while the old voices fade.
    g->SetState(AudioGroup::kUnloading);
    Audio_StopGroupVoices(id);
    return true;
}

int32_t AudioGroupManager::NextLoaded()
{
    if (m_loadedQueue.empty()) return -1;
    const int32_t id = m_loadedQueue.front();
    m_loadedQueue.pop_front();
    return id;
}

void* AudioGroupManager::NextHandedBack()
{
    if (m_handedBack.empty()) return nullptr;
    void* p = m_handedBack.front();
    m_handedBack.pop_front();
    return p;
}

void AudioGroupManager::Update()
{
    for (auto& [id, g] : m_groups) {
        // The fade runs before the group 0 test, so the default group fades too although its state
        // is never changed here.
        g->m_gain.Update();
        if (id == 0) continue;
        if (g->State() == AudioGroup::kUnloading) {
            // While a voice or a decoding task still needs the group it stays Unloading, and the
            // test is repeated at the next Update.
            if (!Audio_GroupIsSilent(id) || GroupDataIsDecoded(g)) continue;
            for (AudioAsset* a : g->m_sounds) FreeALBuffer(a);
            // A null block is not queued, because NextHandedBack answers null to mean that the
            // queue is empty.
            if (g->m_data) m_handedBack.push_back(g->m_data);
            g->m_data = nullptr;
            g->SetState(AudioGroup::kUnloaded);
        } else if (g->State() == AudioGroup::kLoading && g->LoaderFinished()) {
            g->SetState(AudioGroup::kLoaded);
        }
    }
}

void AudioGroupManager::Clear()
{
    for (auto& [id, g] : m_groups) {
        g->m_loader.Release();  // a load under way finishes first
        if (g->m_data) {
            for (AudioAsset* a : g->m_sounds) FreeALBuffer(a);
            m_handedBack.push_back(g->m_data);
            g->m_data = nullptr;
        }
        delete g;
    }
    m_groups.clear();
    // Ids start at 0 again, so an old queued id could name a different group later. The
    // handed-back blocks stay queued because their receiver has yet to collect them.
    m_loadedQueue.clear();
    m_nextId = 0;
}

void Audio_PrepareGroupAssets(int32_t groupId)
{
    if (!g_manager.Find(groupId)) return;
    for (AudioAsset* a : AudioAsset_DataTable())
        if (a && int32_t(a->group) == groupId) AudioAsset_Prepare(a);
}
