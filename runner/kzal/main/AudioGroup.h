// Audio groups: sounds loaded and unloaded as a whole, each group with a gain that can fade.
//
// States: 0 "Unloaded", 1 "Loading...", 2 "Loaded", 3 "Unloading..." (the names are logged at
// level 5 as "Audio group %d -> %s\n").
//   Unloaded  --load (the group has sounds)-->             Loading (a loader thread prepares them)
//   Loading   --the loader finished, seen by Update-->     Loaded (its id joins the loaded queue)
//   Loaded    --unload (not group 0)-->                    Unloading (its voices fade out)
//   Unloading --no voice of the group left, seen by Update--> Unloaded (buffers freed, the data
//                                                          block handed back)
// Group 0 (the default group, made first) counts as loaded in every query and cannot be unloaded.
//
// The manager lives for the whole process: the data-file readers make groups before the layer
// starts, and the hand-back queue outlasts KZAL_Quit so the runner can free the blocks it gets back.
//
// Threads: everything runs on the main thread except the loader thread's body, which prepares a
// list of the group's sounds taken on the main thread when the load starts (so it never walks a
// table the main thread may grow), raises the progress counter and sets the loaded flag last
// (release); the main thread reads the flag (acquire) in Update and joins the thread there.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/GainFade.h"

struct AudioAsset;

class AudioGroup {
public:
    enum : int32_t { kUnloaded = 0, kLoading = 1, kLoaded = 2, kUnloading = 3 };
    static const char* StateName(int32_t state);

    AudioGroup(int32_t id, const char* name);
    ~AudioGroup();
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;

    int32_t Id() const { return m_id; }
    const std::string& Name() const { return m_name; }
    int32_t State() const { return m_state; }
    int32_t Progress() const { return m_progress.load(std::memory_order_relaxed); }
    const std::vector<AudioAsset*>& Sounds() const { return m_sounds; }
    bool LoaderFinished() const { return m_loaded.load(std::memory_order_acquire) != 0; }

    // Nothing when unchanged; else stores and logs it; Loaded joins the loader and queues the id.
    void SetState(int32_t state);
    // Prepared at once while the group is Loading or Loaded; then appended.
    void AddSound(AudioAsset* sound);
    // A fade to max(gain, 0) over max(time, 0) milliseconds.
    void SetGain(float gain, double timeMs);
    float Gain() const { return m_gain.Value(); }
    GainFade& Fade() { return m_gain; }

private:
    friend class AudioGroupManager;
    static void LoaderBody(void* self);

    int32_t m_state = kUnloaded;
    int32_t m_id;
    std::atomic<int32_t> m_progress{0};
    bool m_loaderStarted = false;
    std::atomic<uint8_t> m_loaded{0};
    void* m_data = nullptr;  // the group file's image while the group is loaded
    std::string m_name;
    HostThread m_loader;
    std::vector<AudioAsset*> m_sounds;
    std::vector<AudioAsset*> m_loading;  // what the loader thread prepares
    GainFade m_gain{1.0f};
};

class AudioGroupManager {
public:
    // A new group (Unloaded, gain 1, the next id from 0).
    AudioGroup* Create(const char* name);
    AudioGroup* Find(int32_t id);
    const char* Name(int32_t id);
    double Progress(int32_t id);
    bool IsLoaded(int32_t id);
    int32_t Count() const { return int32_t(m_groups.size()); }
    // False for no such group, a group without sounds, or one that is not Unloaded.
    bool Load(int32_t id, void* data);
    // False for group 0, no such group, or one that is not Loaded.
    bool Unload(int32_t id);
    // -1 / null when empty.
    int32_t NextLoaded();
    void* NextHandedBack();
    // Once per tick: fades, unloads that became silent, loads that finished.
    void Update();
    // Removes every group (layer shutdown): data blocks are handed back, fades and loader threads
    // end; the next id starts at 0 again.
    void Clear();

private:
    std::map<int32_t, AudioGroup*> m_groups;
    int32_t m_nextId = 0;
    std::deque<int32_t> m_loadedQueue;
    std::deque<void*> m_handedBack;
    friend class AudioGroup;
};

AudioGroupManager& AudioGroup_Manager();

// Prepares every data-file sound of the group in slot order (on the calling thread).
void Audio_PrepareGroupAssets(int32_t groupId);
