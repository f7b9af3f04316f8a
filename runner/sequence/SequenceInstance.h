// Sequence instances (object kind 9): the players of sequence assets. Each belongs to one sequence
// element of a room layer, which realises it; the update's sequence step advances its play head
// once per frame by the sequence's speed and loop mode and builds its root transform.
//
// The instance half of SequenceManager (Sequence.h): an instance's index is its slot, fixed while it
// lives; slots are reused. A registered instance is a permanent root of the collector until
// DestroyInstance.
//
// Main thread only.
#pragma once
#include "runner/graphics/Matrix.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceMaps.h"
#include "runner/sequence/TrackEvalNode.h"

struct CLayerSequenceElement;
class CRoom;

// Element change bits that the update reads (the layer built-ins set them).
constexpr uint64_t kSeqElementAngleChanged = 0x100;
constexpr uint64_t kSeqElementPositionChanged = 0x4000;
constexpr uint64_t kSeqElementScaleChanged = 0x8000;
constexpr uint64_t kSeqElementHeadChanged = 0x1000000000000ull;

class CSequenceInstance : public CSequenceBaseClass {
public:
    int32_t index = -1;
    int32_t sequenceIndex = -1;
    float headPosition = 0.0f;
    float previousHeadPosition = 0.0f;
    float headDirection = 1.0f;
    float speedScale = 1.0f;
    float volume = 1.0f;
    bool paused = false;
    bool finished = false;
    bool started = false; // the track objects were made (first update)
    bool wrapped = false; // the head wrapped or turned in the last update
    int32_t elementID = -1;
    Matrix4x4 rootTransform{}; // of the last update
    // The instances that instance tracks made or were given, by track path.
    TrackPathMap<InstanceTrackEntry> instanceCache{8};
    // The audio emitters (and their voices) of audio tracks' keys, by track path.
    TrackPathMap<AudioTrackEntry> audioCache{8};
    // The particle systems that particle tracks made, by track path.
    TrackPathMap<ParticleTrackEntry> particleCache{8};
    // The evaluation result: the node of the first evaluated top-level track (TrackEvalNode.h),
    // null until the first evaluation.
    TrackEvalNode* rootNode = nullptr;

    CSequenceInstance();

    void Pause();
    void Resume();
    // The instance pass over a track list (and nested sequences, each at most once on a walk):
    // every key of an instance track's own keyframes gets an instance of its object, made at (0, 0)
    // at depth 0 (layerId -1) or on the layer, owned by this instance. objectFilter (an object, or
    // -3 for every key) overrides the matching keys: their old owned instance is destroyed and they
    // take `replacement` (an object to create, or above 9999 an existing instance id, not owned).
    void CreateTrackInstances(CSequenceBaseTrack* tracks, int32_t objectFilter, int32_t replacement, int32_t layerId);
    // The emitter pass over a track list (nested sequences and clip-mask parts included, each
    // nested sequence at most once on a walk): every key of an audio track's own keyframes that
    // names a sound gets an emitter, once per path.
    void CreateTrackEmitters(CSequenceBaseTrack* tracks);
    // Stops every voice of the audio cache (voices -1); with detachBuses, the emitters leave any
    // bus other than the main one.
    void StopTrackVoices(bool detachBuses);
    // Sets (on) or clears the in-sequence flag and owner link of every cached instance that exists.
    void SetInstancesInSequence(bool on);
    // Detaches every cached instance (flags and owner link cleared), destroying the owned ones; the
    // entries stay, without instances.
    void ReleaseTrackInstances();
    // Destroys every particle system the particle cache names and empties the cache (the storage
    // stays: an evaluation that destroyed this instance through a script may still look it up).
    void DestroyTrackParticles();

    // Before the collector frees an instance that no one destroyed (the game's end lets its
    // instances go as roots only): every voice of the audio cache stops and the emitters that still
    // exist are freed.
    void PreFree() override;

protected:
    void VisitChildren(SequenceVisitFn fn, void* ctx) override;
};

// What the sequence module needs of the run (set by Sequence_Init; tests may replace it).
struct SequenceRunServices {
    double (*gameSpeed)() = nullptr; // frames per second; 60 when null
};
SequenceRunServices& Sequence_RunServices();


// The loop rule. L = the sequence's length. Play once: the head is clamped to 0 .. L, finishing
// (and wrapping) only at the end it moves towards. Loop: outside [0, L) the head wraps. Ping-pong:
// outside [0, L) the head folds back and the direction is set by the fold's parity. A length of 0
// or less (or not a number) leaves a looping head unchanged and puts a ping-pong head at 0 (there
// is no fold to count).
void Sequence_WrapHeadPosition(const CSequence* sequence, float& head, float& direction, bool& finished, bool& wrapped);
// The head's step for one update: playbackSpeed per game frame (speed type other than 0), else
// playbackSpeed / gameSpeed, times speedScale and direction.
float Sequence_HeadStep(const CSequence* sequence, float speedScale, float direction, double gameSpeed);
