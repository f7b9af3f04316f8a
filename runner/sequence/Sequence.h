// Sequence assets (object kind 8) and the sequence table through which the runner finds a sequence
// by index. A sequence in the table is a permanent root of the collector; leaving the table hands
// it back to the collector, which frees it, its tracks, stores, keyframes and keys once nothing
// else reaches them.
#pragma once
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceMaps.h"

class CSequenceBaseTrack;

enum SequenceLoopMode : int32_t { SEQUENCE_PLAY_ONCE = 0, SEQUENCE_LOOP = 1, SEQUENCE_PING_PONG = 2 };

class CSequence : public CSequenceBaseClass {
public:
    int32_t index = 0; // slot in the sequence table
    char* name = nullptr; // owned
    int32_t loopmode = SEQUENCE_PLAY_ONCE;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, else frames per game frame
    float length = 0.0f;
    float xorigin = 0.0f, yorigin = 0.0f;
    float volume = 1.0f;
    float width = 0.0f, height = 0.0f;
    bool fromDataFile = false;
    CKeyFrameStore<CMessageEventKey>* messageEventKeyframes = nullptr;
    CKeyFrameStore<CMomentEventKey>* momentKeyframes = nullptr;
    CSequenceBaseTrack* firstTrack = nullptr;
    CSequenceBaseTrack* lastTrack = nullptr;
    int32_t eventFunctionCount = 0;
    IntKeyMap<int32_t> eventFunctions{8}; // event kind -> function index

    // The eight event variables ("event_create" ... "event_broadcast_message") start as -1.
    CSequence();
    ~CSequence() override;

    void SetName(const char* text);
    // Appends a top-level track (links and write barriers).
    void AppendTrack(CSequenceBaseTrack* track);

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

// The sequence table.
class SequenceManager {
public:
    // A new empty sequence in the first free slot (a permanent root).
    static CSequence* CreateSequence();
    // Takes a sequence out of the table and the permanent roots; nothing when it is not there.
    static void DestroySequence(CSequence* sequence);
    // The slot's sequence for 0 <= index < capacity, else null.
    static CSequence* GetSequenceFromID(int32_t index);
    static int32_t Count();
    static int32_t Capacity();
    // Empties the table, removing the permanent roots.
    static void FreeAll();
    // Forgets the table without touching the sequences (start of a run).
    static void Reset();
};
