// The room record (`CRoom`): a level's size, speed, caption, views, physics settings, creation code,
// layers, the table of instances the data file places in it, and, once entered, its live instances
// in two lists (active and deactivated).
//
// The room table (RoomTable.h) holds one template room per room index, read from the data file's
// ROOM records (`CRoom::LoadFromChunk`); entering a room builds a live room from its template with
// `CRoom::Assign`, which copies the layers, clones the view cameras, copies the physics world and
// creates the placed instances.
//
// Layers and cameras live in runner/layer, physics worlds in runner/physics. Rollback frames and the
// sequence list of a record are reached through `g_RoomServices`; every hook may be null.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/physics/PhysicsWorld.h"

class CCode;
class IBuffer;
class CStream;

// One view slot (68 bytes of state).
struct RoomView {
    bool visible = false;
    float viewX = 0, viewY = 0, viewW = 640, viewH = 480;
    int32_t portX = 0, portY = 0, portW = 640, portH = 480;
    float angle = 0;
    int32_t borderH = 32, borderV = 32;
    int32_t speedH = -1, speedV = -1;
    int32_t follow = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
    // Back to the defaults; the surface id stays.
    void Reset();
};

// An instance record (48 bytes, little-endian), in the data file or in a table the room built.
struct RoomInstanceRecord {
    int32_t x, y, objectIndex, id, creationCode;
    float xscale, yscale, imageSpeed;
    int32_t imageIndex;
    uint32_t colour;
    float angle;
    int32_t preCreateCode;
};
static_assert(sizeof(RoomInstanceRecord) == 48, "instance records are 48 bytes");

// A count and that many pointers to instance records.
struct RoomInstanceTable {
    int64_t count = 0;
    RoomInstanceRecord** records = nullptr;
    bool ownsRecords = false;  // copies made at run time (else they are decoded from the data file)
    // The rooms holding the table: a room assigned from another shares the source's table, which
    // the source may replace or clear afterwards; the table is freed when its last holder lets go.
    int32_t holders = 1;
};

// A room's instance list, linked through the instances' own next and previous fields.
struct RoomInstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
    int32_t kind = 1;  // ownership: 0 leave, 1 destroy and free, 2 free, 3 destroy in place and free
    void Append(CInstance* i);
    bool Contains(const CInstance* i) const;
    void Unlink(CInstance* i);
};

class CRoom;

struct RoomServices {
    // Sequences of a room record (the sequence module).
    void (*sequencesLoad)(CRoom* room, uint32_t sequenceListOffset);
    // Frames for the deferred destructions (rollback): confirmed and current frame.
    int64_t (*confirmedFrame)();
    int64_t (*currentFrame)();
    // The destroy command of the instance built-ins (destroy event and destroyed marking).
    void (*destroyInstance)(CInstance* instance);
    // Whether rollback forbids changes to managed objects now, and the runner's error text.
    bool (*managedChangesForbidden)(const char** errorText);
    // The game speed a new physics world steps at (the room speed when null).
    int32_t (*gameSpeed)();
};
extern RoomServices g_RoomServices;

class CRoom {
public:
    char* caption = nullptr;
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    bool persistent = false;
    bool enableViews = false;
    bool clearWindow = false;
    bool clearDisplayBuffer = false;
    RoomView* views[8] = {};
    char* creationCodeName = nullptr;
    CCode* creationCode = nullptr;  // shared
    bool physicsEnabled = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0;
    RoomInstanceList active;
    RoomInstanceList deactivated;
    int32_t* creationOrder = nullptr;
    int32_t creationOrderCount = 0;
    int32_t creationOrderCapacity = 0;
    uint32_t recordOffset = 0;     // the ROOM record in the data image (0: none)
    bool hasRecord = false;        // a record (the file's or a synthetic one)
    CPhysicsWorld* physicsWorld = nullptr;
    RoomInstanceTable* instanceTable = nullptr;
    bool ownsInstanceTable = false;  // holds a share of instanceTable (released by FreeOwnedTable)
    char* name = nullptr;
    bool createdAtRunTime = false;
    int32_t* sequenceElements = nullptr;
    int32_t sequenceCount = 0, sequenceCapacity = 0;
    int32_t* fxLayers = nullptr;
    int32_t fxCount = 0, fxCapacity = 0;
    int32_t recordVersion = 0;
    RoomLayers layers;

    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    void Clear();
    // Fills the room from the ROOM record at `recordOffset` in the data image. False (the room left
    // cleared) when any part of the record lies outside the image.
    bool LoadFromChunk(uint32_t recordOffset);
    void CreateEmptyRecord();
    static void Assign(CRoom* destination, CRoom* source, bool clearFirst, bool createInstances);
    // Reads a room back from a saved state. False on a truncated or malformed stream.
    static bool LoadFromBuffer(CRoom* room, IBuffer* buffer, bool registerInstances);

    static int32_t AddInstanceRecord(CRoom* room, float x, float y, int32_t objectIndex);
    static void ClearInstanceRecords(CRoom* room);
    static void AddCreationOrderId(CRoom* room, int32_t id, int32_t capacityHint);
    static void AddFxLayer(CRoom* room, int32_t layer);
    static void RemoveFxLayer(CRoom* room, int32_t layer);
    static void ClearFxLayers(CRoom* room) { room->fxCount = 0; }
    static void AddSequenceElement(CRoom* room, int32_t element);
    static void RemoveSequenceElement(CRoom* room, int32_t element);

    // ---- instances of the room ----
    static CInstance* CreateInstance(CRoom* room, float x, float y, int32_t objectIndex);
    static CInstance* CreateInstanceAtDepth(CRoom* room, float x, float y, float depth, int32_t objectIndex);
    static CInstance* CreateInstanceOnLayer(CRoom* room, float x, float y, int32_t layer, int32_t objectIndex);
    static void AddInstance(CRoom* room, CInstance* instance);
    static void RemoveInstance(CRoom* room, CInstance* instance, bool release, bool takeOffLayer, bool searchFirst);
    static void RemoveInstanceKeepObject(CRoom* room, CInstance* instance, bool takeOffLayer);
    static void UnlinkInstance(CRoom* room, CInstance* instance);
    static void DeleteActiveInstances(CRoom* room);
    static void DeleteDeactivatedInstances(CRoom* room);
    static void DeleteManagedInstances(CRoom* room);
    static void FlushDestroyed(CRoom* room, bool upToNextFrame);
    static void CleanUpPersistent(CRoom* room);

    // ---- activation, layer animation, saving ----
    // Moves instances between the active and deactivated lists (deactivated ones out of their
    // objects' lists, reactivated ones back in).
    static void ApplyActivation(CRoom* room);
    // Its first half: the instances of the deactivated list whose flag is clear go back to the
    // active list (and, with toObjects, to their objects' lists).
    static void ReturnReactivated(CRoom* room, bool toObjects);
    // One step of layer animation at `fps` frames per second (the game speed).
    static void AnimateLayers(CRoom* room, float fps);
    // Appends the room's save record. A room that uses physics cannot be saved: the script error
    // "ERROR: game_save unavailable for rooms using physics" is reported and nothing is written.
    // False when nothing (or not everything) was written.
    static bool WriteToSaveBuffer(CRoom* room, IBuffer* buffer);

private:
    void DeleteList(RoomInstanceList& list, bool activeList, bool managedOnly);
    void RemoveDestroyedFrom(RoomInstanceList& list, bool activeList);
    void FreeOwnedTable();
};

// ---- globals of the room module ----
// The room the frame works on, and the pending room change (-1 none).
extern CRoom* g_RunRoom;
extern int32_t g_NewRoom;
// Instances kept for the next room (persistent instances leaving a room).
InstanceList& Room_CarriedInstances();
// Set by every assignment, never cleared.
extern bool g_RoomFirstAssignmentDone;
// Instances marked destroyed since the last flush (the destroy commands count them) and
// instances waiting for a deferred destruction.
extern int32_t g_RoomDestroyedCount;
extern int32_t g_RoomPendingDestroyCount;

int32_t Graphics_ClampDepth(int32_t depth);
float Graphics_ClampDepthF(float depth);

// The room class's former name, kept while code written against it is brought over.
using CGameRoom = CRoom;
