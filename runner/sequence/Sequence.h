// Sequence assets (object kind 8) and the sequence table through which the runner finds a sequence
// by index. A sequence in the table is a permanent root of the collector; leaving the table hands
// it back to the collector, which frees it, its tracks, stores, keyframes and keys once nothing
// else reaches them.
#pragma once
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceMaps.h"
#include <vector>

class CSequenceBaseTrack;
class CSequenceInstance;
class CRoom;
struct CChunk;
struct CLayerSequenceElement;
struct Matrix4x4;
struct TrackEvalNode;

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
    // Empties both tables (sequences and instances), removing the permanent roots.
    static void FreeAll();
    // Forgets both tables without touching their objects (start of a run).
    static void Reset();

    // Evaluates the track list starting at `tracks` into the node list held by *nodeSlot (the
    // instance's rootNode at the top, a node's firstChild below). parentObject owns the slot (the
    // instance at the top, the parent node below); world is the transform of everything above the
    // list; parentTrack is null at the top. element may be null (no element bits, no layer offsets).
    // (SequenceEvaluate.cpp)
    static void EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                               TrackEvalNode** nodeSlot, CSequenceBaseClass* parentObject, const Matrix4x4& world,
                               CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* tracks, float head,
                               float previousHead, float direction, bool forced);

    // ---- the instance half (SequenceInstance.cpp) ----
    // A new instance in the first free slot (a permanent root).
    static CSequenceInstance* CreateInstance();
    // Null outside 0 .. capacity - 1; else the slot (maybe null).
    static CSequenceInstance* GetInstanceFromID(int32_t index);
    // Unregisters an instance (null ignored); the collector frees it later.
    static void DestroyInstance(CSequenceInstance* instance);
    static int32_t InstanceCount();
    static int32_t InstanceCapacity();
    static void FreeAllInstances();
    static void ResetInstances();
    // The per-frame update of an element's instance: head advance, loop rule and root transform.
    // drawPass true: the drawing's update just before the element is drawn (no advance).
    static void UpdateInstance(CLayerSequenceElement* element, bool drawPass);
    // The update's sequence step: every sequence element of the room, in list order.
    static void Step(CRoom* room);
    // The sequences' event methods for the room's playing instances (paused and finished ones are
    // skipped): (3, 0) step, (3, 1) begin step, (3, 2) end step, (7, 75) asynchronous system
    // event, (7, 76) broadcast message; any other pair does nothing (SequenceEvents.cpp).
    static void PerformEvent(CRoom* room, int32_t eventType, int32_t subtype);
    // One instance's event method: 0 create, 1 destroy, 3 with 0/1/2 step/begin/end, 12 clean up.
    // Paused or finished instances are not skipped.
    static void PerformInstanceEvent(CSequenceInstance* instance, int32_t eventType, int32_t subtype);
    // A room record's sequence list (a count, then sequence indices, at a file offset): a layer
    // "Sequence" at depth 0 with an unrealised element per existing sequence.
    static void AddRoomSequences(CRoom* room, uint32_t listOffset);
    // The first sequence in slot order whose name equals text (unnamed ones skipped), or null.
    static CSequence* FindSequenceByName(const char* text);
    static bool ContainsSequence(const KZObjectBase* object);
    // Every object index the sequence's instance tracks name, each once, in the order first met;
    // sequence tracks are followed into the sequences they name, except one already on the walk.
    static std::vector<int32_t> GetObjects(CSequence* sequence);
};

bool Sequence_Exists(int32_t index);
// The name of the sequence in a slot; null outside the table or for a free slot.
const char* Sequence_GetName(int32_t index);
// The index of the first sequence in slot order with that name, or -1.
int32_t Sequence_FindIndexByName(const char* text);
// Appends the index of every occupied slot, in slot order.
void Sequence_ListIndices(std::vector<int32_t>& out);

// The SEQN chunk: sequence i takes slot i, fromDataFile set. Every record is checked against the
// data image first; a corrupt one fails naming SEQN and the offset, with nothing made.
bool SEQN_Load(const CChunk& chunk);
// Checks one sequence record at a file offset against the image (messages name the offset).
bool Sequence_CheckRecord(uint32_t offset);
// Fills a constructed sequence from the record at a file offset (nothing for a null sequence or
// offset 0); false, with nothing read, when the record does not check.
bool Sequence_ReadRecord(CSequence* sequence, uint32_t offset);
