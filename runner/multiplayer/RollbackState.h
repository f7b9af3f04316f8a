// Rollback game state: the byte format of a saved state, its writer and reader, and saving and
// loading the room's managed instances.
//
// A saved state is one process's in-memory record, packed little-endian with no padding, no version
// and no checksum; whoever keeps it keeps its length:
//
//   u64 rollback frame | s32 room index | s32 instance count N | N instance records |
//   the previous frame's all-player input block | 72-byte random state
//
// The session writes the header (frame, room) and the trailer (input block, RandomState); this
// module writes and reads the instance count and records. Beside the state the session keeps the
// instance id list {s32 count, count x s32 id}, the ids of the records in order: a saved reference
// to an instance is stored as the instance's position in that list, which finds the instance again
// after a load even when it had to be made anew.
//
// Instance record (194 bytes, 246 with a path block, then its variables):
//    0 u32 flags (0x400 and 0x8000 cleared)   4 s32 object_index   8 s32 sprite_index
//   12 f32 sequence position, previous position, direction   24 f32 image_index, image_speed,
//   image_xscale, image_yscale, image_angle, image_alpha   48 u32 image_blend   52 s32 mask_index
//   56 f32 depth   60 13 x f32 x, y, xstart, ystart, xprevious, yprevious, direction, speed,
//   friction, gravity_direction, gravity, hspeed, vspeed   112 4 x f32 bbox left, right, top,
//   bottom   128 s32 persistent   132 12 x s32 alarms   180 s32 path block present
//   [184 52-byte path block: s32 path_index, 5 x f32 path position, previous position, speed,
//   scale, orientation, s32 end action, 2 x f32 path start x, y, s32 timeline_index, 3 x f32
//   timeline previous position, position, speed]
//   then s16 mouse-over state, f32 last image number, variable list
//
// Variable list: s32 V, then V x {name (text and a zero byte; 04 00 for none); value record}, by
// ascending variable id, unset ones left out.
// Value record: the u32 kind word, then by kind: real and bool f64; string text; array the
// reference header then s32 length and the elements; pointer and int64 u64; int32 s32; undefined
// and null nothing; object the object payload; reference s32 (see RollbackSerializer).
// Object payload: s32 null flag; s32 object kind; an instance s32 id (-1 for the instance whose
// record holds it) and s32 object index; anything else a reference header, then after a new one the
// kind's body (method: s32 function index, s32 bound flag, bound self value; animation curve: name,
// s32 channel count, s32 data-file flag, channels; channel: name, s32 type, s32 iterations, s32
// point count, points; point: 6 x f32) and the object's variable list.
// Reference header: u8 kind (0 new + s32 RefID, 1 earlier object + s32 RefID, 2 the record's own
// instance, 3 new without RefID). RefIDs count 0, 1, 2 ... per state in order of first appearance,
// so shared and cyclic objects are written once and read back shared.
//
// The reader checks every count, length and offset against the bytes it holds before it allocates
// or reads; malformed input gives a script error (VM_Error) naming it, never an overread. Values
// nest at most kRollbackMaxDepth deep, on both sides.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "runner/gc/CHashMap.h"
#include "runner/platform/Random.h"
#include "runner/value/RValue.h"

class CInstance;
class IBuffer;
class KZObjectBase;
class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;

// The state's trailer ends with the random generator's whole state.
static_assert(sizeof(RandomState) == 72, "a saved state ends with the 72-byte random state");

// Deepest nesting of arrays and objects in a saved value.
constexpr int32_t kRollbackMaxDepth = 256;
// Length of an instance record without a path block and without variables, and the path block's.
constexpr int32_t kRollbackRecordBytes = 194;
constexpr int32_t kRollbackPathBlockBytes = 52;

// The header that opens every array body and every saved object other than an instance.
enum ReferenceKind : uint8_t { kRefNew = 0, kRefEarlier = 1, kRefRoot = 2, kRefAnonymous = 3 };

// Writes instance records and values in the saved-state format. Lives for one saved state (or for
// one stored value).
class RollbackSerializer {
public:
    // The instances being saved: a reference to one of them is written as its position in the list
    // (while the list is not empty; a reference to any other instance is then dropped).
    RollbackSerializer(CInstance* const* instances, int32_t count);

    bool WriteInstance(IBuffer* buffer, CInstance* instance);
    // A value record; root is the instance whose record holds the value (null for none). False when
    // a nested write failed (a value of a kind without encoding, reported through VM_Error).
    bool WriteValue(IBuffer* buffer, CInstance* root, const RValue* value);
    bool WriteObject(IBuffer* buffer, CInstance* root, const RValue* value);
    // The reference header of an object; true when no body must follow (it was written before).
    bool WriteObjectRef(IBuffer* buffer, CInstance* root, const void* identity);
    // The set variables of a map by ascending id; adds one to *counter per variable written.
    bool WriteVariables(IBuffer* buffer, CInstance* root, const SlotMap* map, int32_t* counter);
    bool WriteCurveChannel(IBuffer* buffer, CInstance* root, const CAnimCurveChannel* channel);
    bool WriteCurvePoint(IBuffer* buffer, CInstance* root, const CCurvePoint* point);

private:
    bool WriteNested(IBuffer* buffer, CInstance* root, const RValue* value);
    bool WriteObjectVariables(IBuffer* buffer, CInstance* root, const KZObjectBase* object);

    CHashMap<const void*, int32_t, CHashPtrTraits<const void*>> m_refIds;
    int32_t m_nextRefId = 0;
    CHashMap<int32_t, int32_t, CHashIntTraits<int32_t>> m_positions;  // instance id -> position
    int32_t m_depth = 0;
    // Sort space of the variable lists: (variable id, value) pairs, a nested list's above its
    // container's.
    std::vector<std::pair<int32_t, const RValue*>> m_sortSpace;
};

// Reads the saved-state format back: instance records into instances, values into new script
// objects, re-linking every reference inside one state. Lives for one load (or one stored value).
// Every error (malformed input, an object kind without a maker, a reference out of range) goes
// through VM_Error; where that report returns, the read answers false.
class RollbackDeserializer {
public:
    // The ids of the saved instance list, position 0 first; empty: references keep their index.
    RollbackDeserializer(const int32_t* ids, int32_t count);

    // The s32 count that opens an instance section, checked against the bytes left (each record
    // takes at least kRollbackRecordBytes).
    static bool ReadRecordCount(IBuffer* buffer, int32_t* count);
    // One instance record into the instance. bindObject: the instance takes the saved object (and
    // joins its instance list unless deactivated); otherwise it keeps its own. The instance keeps
    // its id, layer placement and list bookkeeping, and any variable the record does not name.
    bool ReadInstance(IBuffer* buffer, CInstance* instance, bool bindObject);
    // One value record into *out (whose old content is released). container: the object that will
    // hold the value (new objects are registered against it), or null.
    bool ReadValue(IBuffer* buffer, CInstance* root, KZObjectBase* container, RValue* out);
    // Fills the instance values whose instance did not exist while reading; reports the first that
    // still finds none. Called once the whole instance section is read.
    bool ResolvePendingInstances();

    // Where a value read ends up (what a pending instance reference fills later): a variable of an
    // object, an element of an array, a method's bound self, or a value the caller holds.
    struct Place {
        enum Kind : uint8_t { kVariable, kElement, kBoundSelf, kDirect } kind = kDirect;
        KZObjectBase* owner = nullptr;
        int32_t index = 0;
        RValue* direct = nullptr;
    };

private:
    struct Pending {
        Place place;
        int32_t id;
        int32_t objectIndex;
    };

    bool Read(IBuffer* buffer, CInstance* root, KZObjectBase* container, RValue* out, const Place& place);
    bool ReadArray(IBuffer* buffer, CInstance* root, KZObjectBase* container, RValue* out);
    bool ReadObject(IBuffer* buffer, CInstance* root, KZObjectBase* container, RValue* out, const Place& place);
    // The reference header; *done is set when no body follows.
    bool ReadObjectRef(IBuffer* buffer, CInstance* root, KZObjectBase* container, RValue* out, int32_t kind,
                       bool* done);
    bool ReadMethod(IBuffer* buffer, CInstance* root, KZObjectBase* container, RValue* out, int32_t refId);
    bool ReadVariables(IBuffer* buffer, CInstance* root, KZObjectBase* object);
    bool ReadVariable(IBuffer* buffer, CInstance* root, KZObjectBase* object);
    KZObjectBase* CreateObject(RValue* out, int32_t kind, KZObjectBase* container);
    bool ReadCurve(IBuffer* buffer, CAnimCurve* curve);
    bool ReadCurveChannel(IBuffer* buffer, CAnimCurveChannel* channel);
    bool ReadCurvePoint(IBuffer* buffer, CCurvePoint* point);
    bool StoreInstance(const Place& place, CInstance* instance);

    std::vector<int32_t> m_ids;
    CHashMap<int32_t, KZObjectBase*, CHashIntTraits<int32_t>> m_objects;  // RefID -> object
    std::vector<Pending> m_pending;
    int32_t m_depth = 0;
};

// ---- the room's managed instances ----

// Writes the s32 count and the records of the room's managed instances (active, not destroyed, not
// waiting for a deferred destruction), in the room's order, and makes their id list: a new memory-
// manager block {count, ids} of 4 x count + 4 bytes that the caller frees (KZ_FREE). When a record
// cannot be written (a value without encoding) the answer is false and no list is made.
bool RollbackState_SaveInstances(IBuffer* buffer, int32_t** idList, int32_t* idListBytes, int32_t* instanceCount);
// Reads the instance section (the buffer positioned after the header) into the room: managed
// instances whose ids are in the list are reloaded, the other managed ones destroyed (clean-up
// event only; those marked for deferred destruction at a frame not later than the current rollback
// frame are left alone), and saved instances that are gone are made anew with new ids. Without an
// id list (null) every record makes a new instance.
bool RollbackState_LoadInstances(IBuffer* buffer, const int32_t* idList, int32_t idListBytes);
// Reads the instance section into new instances outside any room (appended to *out), for
// summaries and comparisons; their references are not resolved. The caller deletes them.
bool RollbackState_ReadInstanceList(IBuffer* buffer, std::vector<CInstance*>* out);

// Warns on the debug console about references held by managed instances to instances outside the
// managed set (such references are saved as undefined). Each array and struct is checked once per
// checker.
class RollbackReferenceChecker {
public:
    RollbackReferenceChecker(CInstance* const* instances, int32_t count);
    void CheckInstance(CInstance* instance);
    void CheckVariables(CInstance* instance, const SlotMap* map);
    void CheckValue(CInstance* instance, int32_t variable, const RValue* value);
    bool IsVisited(CInstance* instance, const void* container) const;

private:
    CHashMap<int32_t, int32_t, CHashIntTraits<int32_t>> m_managed;
    CHashMap<const void*, int32_t, CHashPtrTraits<const void*>> m_visited;
};
