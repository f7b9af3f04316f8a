#include "runner/instance/Instance.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "runner/animation/SkeletonInstance.h"
#include "runner/buffer/ByteCursor.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/gc/GC.h"
#include "runner/object/Object.h"
#include "runner/path/Path.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueSave.h"
#include "runner/variable/Variable_Hooks.h"

InstanceServices g_InstanceServices = {};
int64_t g_EventPassCounter = 0;
int32_t g_InstanceVariableCount = 0;
float g_DefaultDepth = 0.0f;
bool g_InstanceListsChanged = false;
bool g_InstanceListsChangedDraw = false;
int32_t g_InstanceDrawableCount = 0;
bool g_InstanceMotionNoted = true;
bool g_FirstWalkFolded = false;
FirstWalkImages g_FirstWalkImages;
void (*g_FirstWalkCatchUp)(const CInstance*) = [](const CInstance*) { g_FirstWalkFolded = false; };
CollisionTreeCounters g_CollisionTreeCounters;

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;

KZObjectBase* s_instancePrototype = nullptr;
InstanceIdMapType* s_idMap = nullptr;
InstanceList s_activation, s_objectChange, s_depthChange, s_layerChange;

// Values within 0.0001 of an integer are stored as that integer, so that motion derived through
// sines and cosines keeps exact axis-aligned speeds.
float Snap(double v)
{
    double r = std::round(v);
    return (float)(std::fabs(v - r) < 0.0001 ? r : v);
}

KZObjectBase* InstancePrototype()
{
    if (!s_instancePrototype) {
        s_instancePrototype = Code_CreateStaticStruct();
        s_instancePrototype->className = "[[Instance]]";
    }
    return s_instancePrototype;
}

int32_t FrameCount(int32_t sprite)
{
    if (!g_InstanceServices.spriteFrameCount) return -1;
    return g_InstanceServices.spriteFrameCount(sprite);
}

bool IsSkeletonSprite(int32_t sprite)
{
    return g_InstanceServices.spriteIsSkeleton && g_InstanceServices.spriteIsSkeleton(sprite);
}

// ---- buffer helpers: the saved-instance record's typed values ----
void PutU32(IBuffer* b, uint32_t v)
{
    RValue r;
    RValue_InitReal(&r, (double)v);
    b->Write(eBuffer_U32, &r);
}
void PutS32(IBuffer* b, int32_t v)
{
    RValue r;
    RValue_InitReal(&r, (double)v);
    b->Write(eBuffer_S32, &r);
}
void PutF32(IBuffer* b, float v)
{
    RValue r;
    RValue_InitReal(&r, (double)v);
    b->Write(eBuffer_F32, &r);
}
double ReadNumber(IBuffer* b, int type, bool* ok)
{
    double v = 0;
    if (!b->ReadNumber(type, &v)) *ok = false;
    if (!std::isfinite(v) && type != eBuffer_F32) *ok = false;
    return v;
}

int32_t GetS32(IBuffer* b, bool* ok) { return (int32_t)(int64_t)ReadNumber(b, eBuffer_S32, ok); }
uint32_t GetU32(IBuffer* b, bool* ok) { return (uint32_t)(int64_t)ReadNumber(b, eBuffer_U32, ok); }
float GetF32(IBuffer* b, bool* ok) { return (float)ReadNumber(b, eBuffer_F32, ok); }

// n consecutive 4-byte fields of the given types (eBuffer_S32, _U32 or _F32), each as its 32 bits.
// A buffer whose bytes are read in place gives them all after one bounds check; any other buffer
// (aligned, wrapping) reads them one by one as typed reads.
bool ReadFields(IBuffer* b, const uint8_t* types, int n, uint32_t* out)
{
    ByteCursor c;
    if (c.Open(b) && c.Words(out, n)) {
        c.Close(b);
        return true;
    }
    bool ok = true;
    for (int k = 0; k < n; ++k) {
        if (types[k] == eBuffer_F32) {
            const float v = GetF32(b, &ok);
            std::memcpy(&out[k], &v, 4);
        } else {
            out[k] = types[k] == eBuffer_U32 ? GetU32(b, &ok) : uint32_t(GetS32(b, &ok));
        }
    }
    return ok;
}

// ---- the texts of a saved game's load ----
// Between Instance_BeginSavedRead and Instance_EndSavedRead equal texts of the instances' variables
// share one record (texts are immutable and counted, so a shared record reads as a copy would): a
// room of instances saved with the same few texts then makes a few records, not one per instance.
// The table holds one count of each record until the end; past kSavedTextsMax texts the rest get
// records of their own.
constexpr int32_t kSavedTextSlots = 1024;  // a power of two
constexpr int32_t kSavedTextsMax = kSavedTextSlots / 2;
struct SavedTexts {
    struct Entry {
        uint32_t hash = 0;
        uint32_t length = 0;
        SharedString* record = nullptr;
    };
    Entry slots[kSavedTextSlots];
    int32_t count = 0;
};
SavedTexts* s_savedTexts = nullptr;
int32_t s_savedReadDepth = 0;

// A counted record of the text (len bytes, no zero among them), shared with the load's earlier
// equal texts; null when none could be made.
SharedString* SavedTextRecord(const uint8_t* text, uint32_t len)
{
    SavedTexts* t = s_savedTexts;
    if (!t) return SharedString_CreateN(reinterpret_cast<const char*>(text), len);
    uint32_t h = 2166136261u;
    for (uint32_t k = 0; k < len; ++k) h = (h ^ text[k]) * 16777619u;
    for (uint32_t at = h & (kSavedTextSlots - 1);; at = (at + 1) & (kSavedTextSlots - 1)) {
        SavedTexts::Entry& e = t->slots[at];
        if (!e.record) {
            SharedString* s = SharedString_CreateN(reinterpret_cast<const char*>(text), len);
            if (!s || t->count >= kSavedTextsMax) return s;
            e.hash = h;
            e.length = len;
            e.record = s;
            ++t->count;
            SharedString_AddRef(s);
            return s;
        }
        if (e.hash == h && e.length == len && (len == 0 || std::memcmp(e.record->text, text, len) == 0)) {
            SharedString_AddRef(e.record);
            return e.record;
        }
    }
}

// The variables the map a first variable makes (8 entries) takes without growing.
constexpr int32_t kFirstMapHolds = 5;

// One saved value into box (ValueSave.h's format), at the cursor over a buffer read in place.
// Numbers and texts, what instances and globals mostly hold, are taken in place; every other kind,
// and a value that does not fit in the buffer, goes through the value reader with its checks (the
// buffer's position set to the cursor's first and taken back after).
inline bool ReadSavedValue(ByteCursor& c, IBuffer* b, RValue* box)
{
    if (c.Has(4)) {
        const uint8_t* p = c.Here();
        uint32_t kind;
        std::memcpy(&kind, p, 4);
        kind &= kKindMask;
        if ((kind == VALUE_REAL || kind == VALUE_BOOL) && c.Has(12)) {
            double d;
            std::memcpy(&d, p + 4, 8);
            RValue_Free(box);
            box->val = d;
            box->kind = kind;
            c.pos += 12;
            return true;
        }
        if (kind == VALUE_STRING && c.Has(5)) {
            const void* zero = std::memchr(p + 4, 0, size_t(c.Left() - 4));
            const uint32_t len = zero ? uint32_t(static_cast<const uint8_t*>(zero) - (p + 4)) : 0;
            SharedString* s = zero ? SavedTextRecord(p + 4, len) : nullptr;
            if (s) {
                RValue_Free(box);
                box->str = s;
                box->kind = VALUE_STRING;
                c.pos += 4 + int64_t(len) + 1;
                return true;
            }
        }
    }
    c.Close(b);
    const bool ok = RValue_DeSerialise(box, b);
    c.Resync(b);
    return ok;
}

// The reader of one saved-instance record. In a buffer read in place (IBuffer::ReadsInPlace) the
// record's bytes are taken with a cursor of its own, handed back to the buffer when the reader goes
// (and around the value reader); any other buffer is read with typed reads.
struct RecordReader {
    IBuffer* b;
    ByteCursor c;
    bool inPlace;

    explicit RecordReader(IBuffer* buffer) : b(buffer), inPlace(c.Open(buffer)) {}
    ~RecordReader()
    {
        if (inPlace) c.Close(b);
    }
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // n consecutive 4-byte fields (ReadFields). Inlined: each call site's n is a constant, so the
    // copy is a few moves.
    [[gnu::always_inline]] bool Fields(const uint8_t* types, int n, uint32_t* out)
    {
        if (!inPlace) return ReadFields(b, types, n, out);
        return c.Words(out, n);
    }

    bool Value(RValue* box)
    {
        if (!inPlace) return RValue_DeSerialise(box, b);
        return ReadSavedValue(c, b, box);
    }
};
}  // namespace

bool Instance_ReadSavedValue(ByteCursor& cursor, IBuffer* buffer, RValue* box)
{
    return ReadSavedValue(cursor, buffer, box);
}

void Instance_BeginSavedRead()
{
    if (s_savedReadDepth++ == 0 && !s_savedTexts) s_savedTexts = new SavedTexts();
}

void Instance_EndSavedRead()
{
    if (s_savedReadDepth <= 0 || --s_savedReadDepth > 0) return;
    if (SavedTexts* t = s_savedTexts) {
        s_savedTexts = nullptr;
        for (SavedTexts::Entry& e : t->slots)
            if (e.record) SharedString_Release(e.record);
        delete t;
    }
}

// ---- pending lists ----

bool InstanceList::Contains(const CInstance* i) const
{
    for (int32_t k = 0; k < count; ++k)
        if (items[k] == i) return true;
    return false;
}

void InstanceList::AddOnce(CInstance* i)
{
    if (!Contains(i)) Append(i);
}

void InstanceList::Append(CInstance* i)
{
    if (count >= capacity) {
        int32_t want = capacity ? capacity * 2 : 32;
        void* grown = KZ_REALLOC(items, sizeof(CInstance*) * (uint64_t)want);
        if (!grown) return;
        items = static_cast<CInstance**>(grown);
        capacity = want;
    }
    items[count++] = i;
}

void InstanceList::RemoveAll(const CInstance* i)
{
    int32_t w = 0;
    for (int32_t k = 0; k < count; ++k)
        if (items[k] != i) items[w++] = items[k];
    count = w;
}

void InstanceList::Reset() { count = 0; }

void InstanceList::Clear()
{
    KZ_FREE(items);
    items = nullptr;
    count = capacity = 0;
}

InstanceList& ActiveLists_Activation() { return s_activation; }
InstanceList& ActiveLists_ObjectChange() { return s_objectChange; }
InstanceList& ActiveLists_DepthChange() { return s_depthChange; }
InstanceList& ActiveLists_LayerChange() { return s_layerChange; }

void ActiveLists_QueueDepthChange(CInstance* i)
{
    if (!i || (i->instFlags & kInstQueuedDepthChange)) return;
    int32_t before = s_depthChange.count;
    s_depthChange.Append(i);
    if (s_depthChange.count != before) i->instFlags |= kInstQueuedDepthChange;  // else out of memory
}

void ActiveLists_ClearDepthChanges()
{
    for (int32_t k = 0; k < s_depthChange.count; ++k)
        if (s_depthChange.items[k]) s_depthChange.items[k]->instFlags &= ~kInstQueuedDepthChange;
    s_depthChange.Reset();
}

void ActiveLists_Init()
{
    ActiveLists_Free();
    for (InstanceList* l : {&s_activation, &s_objectChange, &s_depthChange, &s_layerChange}) {
        l->items = static_cast<CInstance**>(KZ_ALLOC(sizeof(CInstance*) * 32));
        l->capacity = l->items ? 32 : 0;
    }
}

void ActiveLists_Free()
{
    ActiveLists_ClearDepthChanges();
    for (InstanceList* l : {&s_activation, &s_objectChange, &s_depthChange, &s_layerChange}) l->Clear();
    g_InstanceListsChanged = g_InstanceListsChangedDraw = false;
}

void ActiveLists_RemoveInstance(CInstance* instance)
{
    s_activation.RemoveAll(instance);
    if (instance && (instance->instFlags & kInstQueuedDepthChange)) {
        s_depthChange.RemoveAll(instance);
        instance->instFlags &= ~kInstQueuedDepthChange;
    }
}

// ---- id map ----

InstanceIdMapType& InstanceIdMap()
{
    if (!s_idMap) s_idMap = new InstanceIdMapType(64);
    return *s_idMap;
}

CInstance* Instance_FindById(int32_t id)
{
    CInstance** p = InstanceIdMap().Find(id);
    return p ? *p : nullptr;
}

void CInstance::AddToIdMap() { InstanceIdMap().Insert(id, this); }

void CInstance::RemoveFromIdMap()
{
    CInstance** p = InstanceIdMap().Find(id);
    if (p && *p == this) InstanceIdMap().Remove(id);
}

// Every instance still in the id map goes; the collector's table forgets them first so that a
// later collection cannot reach freed memory.
void DeleteAllInstances()
{
    if (!s_idMap) return;
    std::vector<CInstance*> all;
    s_idMap->ForEach([&](InstanceIdMapType::Entry& e) { all.push_back(e.value); });
    s_idMap->Clear();
    for (CInstance* i : all) {
        GC_RemovePermanentRoot(i);
        i->PreFree();
        delete i;
    }
    delete s_idMap;
    s_idMap = nullptr;
}

void Instance_ResetPrototype() { s_instancePrototype = nullptr; }

// ---- collision bookkeeping ----

void Collision_DeleteTrees()
{
    g_CollisionTreeCounters.deletes++;
    if (g_InstanceServices.collisionDeleteTrees) g_InstanceServices.collisionDeleteTrees();
}
void Collision_RebuildTrees(bool resetTracking)
{
    g_CollisionTreeCounters.rebuilds++;
    if (g_InstanceServices.collisionRebuildTrees) g_InstanceServices.collisionRebuildTrees(resetTracking);
}

void CInstance::CollisionRemove()
{
    if (!(instFlags & kInstInCollisionTree)) return;
    instFlags &= ~kInstInCollisionTree;
    g_CollisionTreeCounters.leafRemovals++;
    if (g_InstanceServices.collisionRemove) g_InstanceServices.collisionRemove(this);
}

// ---- construction and destruction ----

CInstance::CInstance(float px, float py, int32_t newId, int32_t objectIndex, bool addToObjectList)
    : KZObjectBase(g_InstanceVariableCount, 0xFFFFFF)
{
    createdStamp = g_EventPassCounter;
    for (int32_t& a : alarm) a = -1;
    for (InstanceLink& l : links) l.Reset();
    SetObjectIndex(objectIndex, addToObjectList);
    x = xstart = xprevious = px;
    y = ystart = yprevious = py;
    id = newId;
    // The kind goes first: the collector reads it at registration to know that this object has
    // things to let go of (its PreFree) and must never be swept as a plain struct.
    objectKind = OBJECT_KIND_INSTANCE;
    GC_RegisterObject(this);
    prototype = InstancePrototype();
    className = "[[Instance]]";
}

// ---- the object's own-instance list ----

void CObjectInstanceList::Append(CInstance* instance)
{
    if (!instance) return;
    if (instance->ownList) instance->ownList->Remove(instance);
    Touch();
    instance->ownList = this;
    instance->ownNext = nullptr;
    instance->ownPrevious = tail;
    if (tail) tail->ownNext = instance;
    else head = instance;
    tail = instance;
    ++count;
}

bool CObjectInstanceList::Remove(CInstance* instance)
{
    if (!instance || instance->ownList != this) return false;
    Touch();
    CInstance* next = instance->ownNext;
    CInstance* before = instance->ownPrevious;
    if (before) before->ownNext = next;
    else head = next;
    if (next) next->ownPrevious = before;
    else tail = before;
    // ownNext stays: a walk standing on the instance goes on from where it was.
    instance->ownPrevious = nullptr;
    instance->ownList = nullptr;
    --count;
    return true;
}

bool CObjectInstanceList::Contains(const CInstance* instance) const { return instance && instance->ownList == this; }

void CObjectInstanceList::Clear()
{
    Touch();
    for (CInstance* i = head; i;) {
        CInstance* next = i->ownNext;
        i->ownNext = i->ownPrevious = nullptr;
        i->ownList = nullptr;
        i = next;
    }
    head = tail = nullptr;
    count = 0;
}

bool CObjectInstanceList::Certify() const
{
    if (certEpoch == epoch) return true;
    if (lookedEpoch != epoch || failedEpoch == epoch) {
        lookedEpoch = epoch;
        return false;
    }
    // Every member, whatever its flags: a flag that takes a member out of a pass may go again
    // without a change the epoch hears of. The look comes as a pass first meets the list, often
    // over instances no walk has read for a while: the lines it reads (the self tests' line and the
    // own-list link's) are asked for well ahead, and the walk goes on to the neighbour made from
    // the member when its link names it (Instance_FollowLink), so that the members' loads overlap
    // instead of each waiting for the link before it.
    const CObject* const object = head ? head->object : nullptr;
    const CVarLayout* const layout = head ? head->varLayout : nullptr;
    uint64_t present = ~uint64_t(0);
    constexpr std::size_t kAhead = 32 * kInstanceChunkBytes;
    CInstance* i = head;
    CInstance* link = nullptr;
    if (i) do {
        const char* const ahead = reinterpret_cast<const char*>(&i->slots) + kAhead;
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 128);
        link = i->ownNext;
        if (i->object != object || i->varLayout != layout || (i->inlineBoxes && i->inlineBoxes != i->ownBlock)) {
            failedEpoch = epoch;
            return false;
        }
        present &= i->inlinePresent;
    } while (Instance_FollowLink(i, link));
    certObject = object;
    certLayout = layout;
    certPresent = head ? present : 0;
    certEpoch = epoch;
    return true;
}

void CInstance::DestroyPhysics()
{
    if (!physics) return;
    CPhysicsObject* body = physics;
    physics = nullptr;
    if (g_InstanceServices.physicsDestroyBody) g_InstanceServices.physicsDestroyBody(this, body);
}

void CInstance::RemoveFromLists()
{
    ActiveLists_RemoveInstance(this);
    CollisionRemove();
    CObject::RemoveInstance(object, this);
    object = nullptr;
    UpdateDrawCount();
}

// ---- the variable block ----

RValue* CInstance::NewOwnBox(int32_t slot)
{
    if (inlineCapacity < 0) return VarPool_Alloc();
    if (!varLayout) varLayout = VarLayout_ForObject(object);
    int32_t i = varLayout ? varLayout->FindOrAdd(slot) : -1;
    if (i < 0) return VarPool_Alloc();
    if (!inlineBoxes) {
        // Room for what the layout knows and a few more: the first instances of an object teach
        // it their variables while they make them.
        // Objects with few variables keep them in the instance itself, beside the fields a step
        // reads anyway.
        int32_t cap = varLayout->count + 4;
        if (cap <= kOwnBlockBoxes) {
            cap = kOwnBlockBoxes;
            inlineBoxes = ownBlock;
        } else {
            if (cap > kVarLayoutMax) cap = kVarLayoutMax;
            inlineBoxes = static_cast<RValue*>(KZ_ALLOC(sizeof(RValue) * size_t(cap)));
        }
        // Where the block is, for the certificate of the list the instance is in.
        TouchOwnList();
        for (int32_t k = 0; k < cap; ++k) {
            inlineBoxes[k].v64 = 0;
            inlineBoxes[k].flags = 0;
            inlineBoxes[k].kind = VALUE_UNSET;
        }
        inlineCapacity = cap;
    }
    if (i >= inlineCapacity || ((inlinePresent >> i) & 1)) return VarPool_Alloc();
    inlinePresent |= uint64_t(1) << i;
    RValue* box = &inlineBoxes[i];
    box->v64 = 0;
    box->flags = 0;
    box->kind = VALUE_UNDEFINED;
    return box;
}

bool CInstance::ReleaseOwnBox(RValue* box)
{
    if (!inlineBoxes || inlineCapacity <= 0 || box < inlineBoxes || box >= inlineBoxes + inlineCapacity) return false;
    inlinePresent &= ~(uint64_t(1) << (box - inlineBoxes));
    TouchOwnList();
    box->v64 = 0;
    box->flags = 0;
    box->kind = VALUE_UNSET;
    return true;
}

void CInstance::DropInlineBoxes()
{
    if (varMap && inlinePresent) {
        // Keys first, removals after: a removal shifts entries back, and one from a cluster that
        // wraps round the end of the table would land behind a walk that removes as it goes (left
        // in the map, the base class would hand a box of this block to the pool).
        int32_t keys[kVarLayoutMax];
        int32_t n = 0;
        for (int32_t i = 0; i < varMap->capacity && n < kVarLayoutMax; ++i) {
            SlotMap::Entry& e = varMap->entries[i];
            if (e.hash && e.value >= inlineBoxes && e.value < inlineBoxes + inlineCapacity) keys[n++] = e.key;
        }
        for (int32_t k = 0; k < n; ++k) {
            RValue** found = varMap->Find(keys[k]);
            if (!found) continue;
            RValue* box = *found;
            varMap->Remove(keys[k]);
            RValue_Free(box);
            ReleaseOwnBox(box);
        }
    }
    if (inlinePresent) TouchOwnList();
    inlinePresent = 0;
}

void CInstance::PreFree()
{
    // Values in the block are released here, on the main thread: the collector's thread later
    // frees the map and the instance with the block. The block stays closed from here on: a
    // variable written to the instance after this (by code still holding it) must not put a box
    // of the block back in the map, where the collector's thread would hand it to the box pool
    // just before freeing the block.
    DropInlineBoxes();
    inlineCapacity = -1;
    ActiveLists_RemoveInstance(this);
    DestroyPhysics();
    CollisionRemove();
    ForgetCollider();
    CObject::RemoveInstance(object, this);
    object = nullptr;
    UpdateDrawCount();
    delete skeleton;
    skeleton = nullptr;
    delete maskSkeleton;
    maskSkeleton = nullptr;
    s_objectChange.RemoveAll(this);
    s_layerChange.RemoveAll(this);
    if (s_idMap) RemoveFromIdMap();
    KZObjectBase::PreFree();  // clears every weak reference to this instance
}

CInstance::~CInstance()
{
    // An instance that went through PreFree (its block closed) has left the main thread's lists,
    // its object and the id map there already, and the collector's thread may be the one freeing
    // it now: it must not read or rewrite those (a list's count written back there loses an entry
    // the main thread appends meanwhile).
    const bool preFreed = inlineCapacity < 0;
    if (drawCounted) --g_InstanceDrawableCount;
    drawCounted = false;
    DropInlineBoxes();  // before the base class releases the map's boxes to the pool
    if (inlineBoxes != ownBlock) KZ_FREE(inlineBoxes);
    inlineBoxes = nullptr;
    inlineCapacity = 0;
    if (!preFreed) {
        ActiveLists_RemoveInstance(this);
        s_objectChange.RemoveAll(this);
        s_layerChange.RemoveAll(this);
    }
    DestroyPhysics();
    CollisionRemove();
    ForgetCollider();
    CObject::RemoveInstance(object, this);
    object = nullptr;
    UpdateDrawCount();
    delete skeleton;
    skeleton = nullptr;
    delete maskSkeleton;
    maskSkeleton = nullptr;
    delete pathTimeline;
    pathTimeline = nullptr;
    // The collector's shutdown empties the table entry before deleting; a slot still naming this
    // instance is released here.
    if (gcSlot >= 0 && gcSlot < g_GC.table.capacity && g_GC.table.objects[gcSlot] == this) {
        g_GC.table.Release(gcSlot);
        gcSlot = -1;
    }
    if (s_idMap && !preFreed) RemoveFromIdMap();
    sequenceInstance = nullptr;
}

bool CInstance::Mark(uint32_t* markBits, int32_t bitCount)
{
    bool newly = KZObjectBase::Mark(markBits, bitCount);
    if (newly && sequenceInstance) GC_QueueForMark(sequenceInstance, false);
    return newly;
}

void CInstance::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    if (sequenceInstance) fn(sequenceInstance, ctx);
}

void CInstance::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void CInstance::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

// ---- object binding ----

// Solid instances are always refreshed in the trees; a non-solid one leaves its tree unless the
// trees keep everyone or its object takes part in collision events (own or inherited).
void CInstance::ApplySolid(CObject* obj)
{
    if (obj->flags & kObjectSolid) {
        instFlags |= kInstSolid | kInstBBoxStale;
        CollisionMarkDirty();
    } else {
        instFlags &= ~kInstSolid;
        bool keepAll = g_InstanceServices.collisionKeepAll && g_InstanceServices.collisionKeepAll();
        if (!keepAll && !(obj->flags & (kObjectCollides | kObjectCollisionTracked))) CollisionRemove();
    }
}

void CInstance::SetObjectIndex(int32_t objectIndex, bool addToObjectList)
{
    object_index = objectIndex == -1 ? 0 : objectIndex;
    CObject::RemoveInstance(object, this);
    TouchOwnList();
    object = Object_Find(objectIndex);
    if (!object) {
        UpdateDrawCount();
        return;
    }
    if (addToObjectList) CObject::AddInstance(object, this);
    mask_index = object->maskIndex;
    depth = (float)object->depth;
    ApplySolid(object);
    SetVisible((object->flags & kObjectVisible) != 0);
    instFlags = (object->flags & kObjectPersistent) ? (instFlags | kInstPersistent) : (instFlags & ~kInstPersistent);
    SetSpriteIndex(object->spriteIndex);
    instFlags = (object->flags & kObjectManaged) ? (instFlags | kInstManaged) : (instFlags & ~kInstManaged);
    instFlags |= kInstBBoxStale;
    UpdateDrawCount();  // the object may have changed
    CollisionMarkDirty();
}

void CInstance::ChangeObject(int32_t objectIndex)
{
    s_objectChange.AddOnce(this);
    instFlags |= kInstQueuedObjectChange;
    if (!oldObject) oldObject = object;
    object_index = objectIndex;
    // Still in the old object's list until the change is applied.
    TouchOwnList();
    object = Object_Find(objectIndex);
    if (object) {
        mask_index = object->maskIndex;
        ApplySolid(object);
        SetVisible((object->flags & kObjectVisible) != 0);
        instFlags = (object->flags & kObjectPersistent) ? (instFlags | kInstPersistent) : (instFlags & ~kInstPersistent);
        SetSpriteIndex(object->spriteIndex);
        DestroyPhysics();
        if (object->usesPhysics) CreatePhysicsBody(g_RunRoom);
    }
    instFlags |= kInstBBoxStale;
    UpdateDrawCount();  // the object may have changed
    CollisionMarkDirty();
}

void CInstance::ApplyObjectChange()
{
    // An instance deactivated in the same pass has just left its (old) object's lists: it joins the
    // new object's when it comes back.
    if (!(instFlags & kInstInDeactivatedList)) {
        CObject::RemoveInstance(oldObject, this);
        CObject::AddInstance(object, this);
    }
    oldObject = nullptr;
    instFlags &= ~kInstQueuedObjectChange;
}

// ---- activation ----

void CInstance::Activate()
{
    Instance_NoteMotion();
    uint32_t before = instFlags;
    if (instFlags & kInstInDeactivatedList) s_activation.AddOnce(this);
    if (instFlags & kInstDeactivated) CollisionMarkDirty();
    instFlags &= ~kInstDeactivated;
    if (before != instFlags) g_InstanceListsChanged = g_InstanceListsChangedDraw = true;
}

void CInstance::Deactivate()
{
    uint32_t before = instFlags;
    if (!(instFlags & kInstInDeactivatedList)) s_activation.AddOnce(this);
    instFlags |= kInstDeactivated;
    if (before != instFlags) g_InstanceListsChanged = g_InstanceListsChangedDraw = true;
}

void CInstance::SetDeactivated(bool on)
{
    uint32_t before = instFlags;
    if (on) {
        instFlags |= kInstDeactivated;
    } else {
        if (instFlags & kInstDeactivated) CollisionMarkDirty();
        instFlags &= ~kInstDeactivated;
        Instance_NoteMotion();
    }
    if (before != instFlags) g_InstanceListsChanged = g_InstanceListsChangedDraw = true;
}

// ---- motion ----

void CInstance::SetSequencePosition(float position, bool setByGame)
{
    if (g_InstanceServices.spriteSequencePosition) {
        g_InstanceServices.spriteSequencePosition(this, position, setByGame);
        return;
    }
    previousSequencePosition = sequencePosition;
    sequencePosition = position;
}

void CInstance::UpdatePlainDrawFlag()
{
    const bool plain =
        image_xscale == 1 && image_yscale == 1 && image_angle == 0 && image_blend == 0xFFFFFF && image_alpha == 1;
    instFlags = plain ? (instFlags | kInstPlainDraw) : (instFlags & ~kInstPlainDraw);
}

namespace {
void ShapeChanged(CInstance* i)
{
    i->UpdatePlainDrawFlag();
    i->instFlags |= kInstBBoxStale;
    i->CollisionMarkDirty();
}
} // namespace

void CInstance::SetImageXScale(float v)
{
    if (v == image_xscale) return;
    image_xscale = v;
    ShapeChanged(this);
}
bool CInstance::CheckInstanceContext(const CInstance* self, const char* builtin)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) return true;
    VM_Error("%s() must be called in an instance context", builtin);
    return false;
}

void CInstance::SetMaskIndex(int32_t v)
{
    if (v == mask_index) return;
    mask_index = v;
    instFlags |= kInstBBoxStale;
    CollisionMarkDirty();
}
void CInstance::SetImageYScale(float v)
{
    if (v == image_yscale) return;
    image_yscale = v;
    ShapeChanged(this);
}
void CInstance::SetImageAngle(float v)
{
    if (v == image_angle) return;
    // Every writer of the angle (script, sequences, physics) is told; the value is still taken.
    if (std::isnan(v)) VM_Error("Attempting to set image angle to NaN");
    image_angle = v;
    ShapeChanged(this);
}
void CInstance::SetImageBlend(uint32_t v)
{
    image_blend = v;
    UpdatePlainDrawFlag();
}
void CInstance::SetImageAlpha(float v)
{
    image_alpha = v;
    UpdatePlainDrawFlag();
}

void CInstance::DeriveComponents()
{
    double rad = direction * kDegToRad;
    hspeed = Snap(std::cos(rad) * speed);
    vspeed = Snap(-std::sin(rad) * speed);
    Instance_NoteMotion();
    instFlags |= kInstBBoxStale;
    CollisionMarkDirty();
}

// Direction and speed from hspeed and vspeed, with no mark: a motion without a horizontal part
// points straight up or down, and none at all keeps the direction it had.
void CInstance::DerivePolar()
{
    double dir = direction;
    if (hspeed != 0) {
        double d = std::atan2((double)vspeed, (double)hspeed) / kDegToRad;
        dir = d <= 0 ? -d : 360.0 - d;
    } else if (vspeed > 0) {
        dir = 270.0;
    } else if (vspeed < 0) {
        dir = 90.0;
    }
    double snapped = Snap(dir);
    direction = (float)std::fmod(snapped, 360.0);
    speed = Snap(std::sqrt((double)hspeed * hspeed + (double)vspeed * vspeed));
}

void CInstance::DeriveSpeedDirection()
{
    DerivePolar();
    // Every writer of hspeed and vspeed ends here or in DeriveComponents.
    Instance_NoteMotion();
    instFlags |= kInstBBoxStale;
    CollisionMarkDirty();
}

void CInstance::SetSpeed(float v)
{
    if (v == speed) return;
    speed = v;
    DeriveComponents();
}

// Writing hspeed and vspeed and then speed derives the direction once and the components after the
// speed; doing it in one go spares the second derivation of the components and the repeated marks,
// which only ever left the instance where the last one puts it. Only a speed unequal to the derived
// one replaces it, as SetSpeed does.
void CInstance::SetMotionThenSpeed(float h, float v, float spd)
{
    hspeed = h;
    vspeed = v;
    DerivePolar();
    if (!(spd == speed)) speed = spd;
    DeriveComponents();
}

void CInstance::SetDirection(float v)
{
    double d = std::fmod((double)v, 360.0);
    if (d < 0) d += 360.0;
    direction = (float)d;
    DeriveComponents();
}

void CInstance::SetHSpeed(float v)
{
    if (v == hspeed) return;
    hspeed = v;
    DeriveSpeedDirection();
}

void CInstance::SetVSpeed(float v)
{
    if (v == vspeed) return;
    vspeed = v;
    DeriveSpeedDirection();
}

void CInstance::AddMotion(float dir, float spd)
{
    double rad = dir * kDegToRad;
    hspeed = (float)(hspeed + std::cos(rad) * spd);
    vspeed = (float)(vspeed - std::sin(rad) * spd);
    DeriveSpeedDirection();
}

// Friction never reverses the motion: a speed that would cross zero stops at zero.
void CInstance::ApplyFrictionGravity()
{
    if (friction != 0) {
        float s = speed;
        float n = s > 0 ? s - friction : s + friction;
        if ((s > 0 && n < 0) || (s < 0 && n > 0)) {
            speed = 0;
            DeriveComponents();
        } else if (s != 0 && n != s) {
            speed = n;
            DeriveComponents();
        }
    }
    if (gravity != 0) {
        double rad = gravity_direction * kDegToRad;
        hspeed = (float)(hspeed + std::cos(rad) * gravity);
        vspeed = (float)(vspeed - std::sin(rad) * gravity);
        DeriveSpeedDirection();
    }
}

// ---- paths and timelines ----

InstancePathTimeline* CInstance::PathTimeline()
{
    if (!pathTimeline) {
        pathTimeline = new InstancePathTimeline();
        Instance_NoteMotion();
    }
    return pathTimeline;
}

void CInstance::SetPathIndex(int32_t v) { PathTimeline()->path_index = v; }
void CInstance::SetPathPosition(float v) { PathTimeline()->path_position = v < 0 ? 0 : (v > 1 ? 1 : v); }
void CInstance::SetPathPositionPrevious(float v) { PathTimeline()->path_positionprevious = v < 0 ? 0 : (v > 1 ? 1 : v); }
void CInstance::SetPathSpeed(float v) { PathTimeline()->path_speed = v; }
void CInstance::SetPathScale(float v) { PathTimeline()->path_scale = v; }
void CInstance::SetPathOrientation(float v) { PathTimeline()->path_orientation = v; }
void CInstance::SetPathEndAction(int32_t v) { PathTimeline()->path_endaction = v; }
void CInstance::SetPathStartX(float v) { PathTimeline()->path_xstart = v; }
void CInstance::SetPathStartY(float v) { PathTimeline()->path_ystart = v; }
void CInstance::SetTimelineIndex(int32_t v) { PathTimeline()->timeline_index = v; }
void CInstance::SetTimelineStepPosition(float v) { PathTimeline()->timeline_stepPosition = v; }
void CInstance::SetTimelinePosition(float v) { PathTimeline()->timeline_position = v; }
void CInstance::SetTimelineSpeed(float v) { PathTimeline()->timeline_speed = v; }

void CInstance::StartPath(int32_t path, float spd, float scale, float orientation, bool relative, int32_t endAction)
{
    SetPathIndex(path);
    if (path < 0) return;
    CPath* p = Path_GetByIndex(path);
    if (!p || !(p->GetLength() > 0)) {
        SetPathIndex(-1);
        return;
    }
    InstancePathTimeline* pt = pathTimeline;
    pt->path_speed = spd;
    pt->path_position = spd >= 0 ? 0.0f : 1.0f;
    pt->path_positionprevious = pt->path_position;
    pt->path_scale = scale;
    if (scale < 0) {
        SetPathIndex(-1);
        return;
    }
    pt->path_orientation = orientation;
    pt->path_endaction = endAction;
    if (relative) {
        pt->path_xstart = x;
        pt->path_ystart = y;
    } else {
        float t = pt->path_speed < 0 ? 1.0f : 0.0f;
        SetPosition(p->GetX(t), p->GetY(t));
        pt->path_xstart = p->GetX(0);
        pt->path_ystart = p->GetY(0);
    }
}

// Moves the instance one step along its path. A path scale of 0 holds the instance on the path's
// start: the step size would divide by zero and make the position NaN.
bool CInstance::AdvancePath()
{
    if (!pathTimeline || pathTimeline->path_index < 0) return false;
    CPath* p = Path_GetByIndex(pathTimeline->path_index);
    if (!p || !(p->GetLength() > 0)) return false;
    InstancePathTimeline* pt = pathTimeline;
    float px, py, f;
    p->GetPosition(pt->path_position, &px, &py, &f);
    double pos = pt->path_position;
    if (pt->path_scale != 0 && std::isfinite(pt->path_scale))
        pos += (double)pt->path_speed * f / (100.0 * pt->path_scale) / p->GetLength();
    if (!std::isfinite(pos)) pos = pt->path_position;
    bool reached = false;
    if (pos >= 1 || pos <= 0) {
        bool atStart = pos < 0 || (pos == 0 && pt->path_speed < 0);
        bool atEnd = pos > 1 || (pos == 1 && pt->path_speed > 0);
        reached = pt->path_speed != 0 && (atStart || atEnd);
        switch (pt->path_endaction) {
        case 0:
            if (atStart) pos = 0;
            if (atEnd) pos = 1;
            if (atStart || atEnd) pt->path_index = -1;
            break;
        case 1:
            if (atStart) pos += 1;
            if (atEnd) pos -= 1;
            break;
        case 2:
            if (atStart || atEnd) {
                double dx = p->GetX(1) - p->GetX(0), dy = p->GetY(1) - p->GetY(0);
                double rad = pt->path_orientation * kDegToRad;
                double c = std::cos(rad), s = std::sin(rad);
                double ox = (c * dx + s * dy) * pt->path_scale;
                double oy = (c * dy - s * dx) * pt->path_scale;
                if (atStart) {
                    pt->path_xstart = (float)(pt->path_xstart - ox);
                    pt->path_ystart = (float)(pt->path_ystart - oy);
                    pos += 1;
                } else {
                    pt->path_xstart = (float)(pt->path_xstart + ox);
                    pt->path_ystart = (float)(pt->path_ystart + oy);
                    pos -= 1;
                }
            }
            break;
        case 3:
            if (atStart) {
                pos = -pos;
                pt->path_speed = std::fabs(pt->path_speed);
            } else if (atEnd) {
                pt->path_speed = -std::fabs(pt->path_speed);
                pos = 2 - pos;
            }
            break;
        default:
            pos = 1;
            pt->path_index = -1;
            break;
        }
    }
    pt->path_position = (float)(pos < 0 ? 0 : (pos > 1 ? 1 : pos));
    p->GetPosition(pt->path_position, &px, &py, &f);
    double dx = px - p->GetX(0), dy = py - p->GetY(0);
    double rad = pt->path_orientation * kDegToRad;
    double c = std::cos(rad), s = std::sin(rad);
    float nx = (float)((c * dx + s * dy) * pt->path_scale + pt->path_xstart);
    float ny = (float)((c * dy - s * dx) * pt->path_scale + pt->path_ystart);
    float hs = nx - x, vs = ny - y;
    if (hs != hspeed) {
        hspeed = hs;
        DeriveSpeedDirection();
    }
    if (vs != vspeed) {
        vspeed = vs;
        DeriveSpeedDirection();
    }
    if (speed != 0) {
        speed = 0;
        DeriveComponents();
    }
    SetPosition(nx, ny);
    return reached;
}

// ---- alarms ----

int32_t CInstance::GetAlarm(int32_t i) const { return (i >= 0 && i <= 11) ? alarm[i] : -1; }
void CInstance::SetAlarm(int32_t i, int32_t v)
{
    if (i >= 0 && i <= 11) alarm[i] = v;
}

// ---- sprite and image ----

void CInstance::UpdateDrawCount()
{
    const bool want = (instFlags & kInstVisible) && object && !Object_IsInternal(object);
    if (want == drawCounted) return;
    drawCounted = want;
    g_InstanceDrawableCount += want ? 1 : -1;
}

void CInstance::SetSpriteIndex(int32_t index)
{
    if (index == sprite_index) return;
    lastFrameCount = -1.0f;
    sprite_index = index;
    delete skeleton;
    skeleton = nullptr;
    int32_t n = FrameCount(index);
    if (n < 0) n = 0;
    if (IsSkeletonSprite(index)) skeleton = new CSkeletonInstance(index, n);
    if ((int32_t)image_index >= n) {
        image_index = 0;
        float start;
        if (g_InstanceServices.spriteFirstKeyframe && g_InstanceServices.spriteFirstKeyframe(index, &start))
            sequencePosition = start;
    }
    instFlags |= kInstBBoxStale;
    pendingImageAdvance = 0;
    CollisionMarkDirty();
}

float CInstance::GetImageNumber() const
{
    int32_t n = FrameCount(sprite_index);
    return n < 0 ? 0.0f : (float)n;
}

// A skeleton animation whose frame count changed (another animation was set) keeps its place: the
// image index and the animation time scale by the new count over the last one seen.
float CInstance::GetImageIndex()
{
    CSkeletonInstance* sk = GetSkeletonInstance();
    if (!sk) return image_index;
    float f = (float)sk->GetAnimationFrames();
    if (f > 0) {
        if (lastFrameCount > 0 && lastFrameCount != f) {
            float scale = f / lastFrameCount;
            image_index *= scale;
            sk->lastFrame *= scale;  // the state's frame keeps step with the index
        }
        lastFrameCount = f;
    }
    return image_index;
}

// A state whose sprite is no longer this instance's skeleton sprite is dropped; a skeleton sprite
// without a state gets one.
CSkeletonInstance* CInstance::GetSkeletonInstance()
{
    if (skeleton && (skeleton->sprite != sprite_index || !IsSkeletonSprite(sprite_index))) {
        delete skeleton;
        skeleton = nullptr;
    }
    if (!skeleton && IsSkeletonSprite(sprite_index)) {
        int32_t n = FrameCount(sprite_index);
        skeleton = new CSkeletonInstance(sprite_index, n < 0 ? 0 : n);
    }
    return skeleton;
}

float Instance_GetDepth(KZObjectBase* object)
{
    if (object && object->objectKind == OBJECT_KIND_INSTANCE) return static_cast<CInstance*>(object)->depth;
    return g_DefaultDepth;
}

float Instance_GetImageIndex(KZObjectBase* object)
{
    if (object && object->objectKind == OBJECT_KIND_INSTANCE) return static_cast<CInstance*>(object)->GetImageIndex();
    return 0;
}

// ---- physics ----

void CInstance::CreatePhysicsBody(CRoom* room)
{
    if (!object || !object->usesPhysics) return;
    bool spriteOk = g_InstanceServices.spriteExists ? g_InstanceServices.spriteExists(sprite_index) : false;
    float m = 0;
    if (!spriteOk || !g_InstanceServices.physicsWorld || !g_InstanceServices.physicsWorld(room, &m)) return;
    if (object->vertexCount <= 0 || !object->physicsVertices) {
        KZ_ERROR_PRINTF("Physics data with no vertices found, ignoring\n");
        return;
    }
    InstancePhysicsShape shape;
    shape.shape = object->collisionShape;
    std::vector<float> pts;
    const float* v = object->physicsVertices;
    if (object->collisionShape == 0) {
        if (object->vertexCount < 2) {
            VM_Error("Corrupt shape data for %s\n", object->name ? object->name : "");
            return;
        }
        if (std::fabs(image_xscale - image_yscale) >= 0.0001f) {
            VM_Error("Image scale for physics object using circle collision should not vary across axes: %s\n",
                     object->name ? object->name : "");
            return;
        }
        shape.radius = m * v[2] * image_xscale;
        shape.offsetX = -v[0] * image_xscale;
        shape.offsetY = -v[1] * image_xscale;
    } else {
        bool reverse = image_xscale * image_yscale < 0;
        for (int32_t k = 0; k < object->vertexCount; ++k) {
            int32_t i = reverse ? object->vertexCount - 1 - k : k;
            pts.push_back(m * v[2 * i] * image_xscale);
            pts.push_back(m * v[2 * i + 1] * image_yscale);
        }
        shape.pointCount = object->vertexCount;
        shape.points = pts.data();
    }
    if (g_InstanceServices.physicsCreateBody) physics = g_InstanceServices.physicsCreateBody(room, this, shape);
}

bool Instance_RoomPhysicsScale(CRoom* room, float* pixelsToMetres)
{
    if (!room || !room->physicsWorld) return false;
    if (pixelsToMetres) *pixelsToMetres = room->physicsWorld->scale;
    return true;
}

void CInstance::RecreatePhysicsBody(CRoom* room)
{
    DestroyPhysics();
    if (object && object->usesPhysics) CreatePhysicsBody(room);
}

// ---- saving ----

void CInstance::WriteToBuffer(IBuffer* b)
{
    // A stale box is brought up to date first (by the geometry code; without it, written as is).
    if ((instFlags & kInstBBoxStale) && Variable_BuiltIn_Hooks().computeBoundingBox)
        Variable_BuiltIn_Hooks().computeBoundingBox(this);
    PutS32(b, id);
    PutU32(b, instFlags & ~kInstQueuedDepthChange);  // a place on a pending list is not saved
    PutS32(b, object_index);
    PutS32(b, sprite_index);
    for (float f : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha}) PutF32(b, f);
    PutU32(b, image_blend);
    PutS32(b, mask_index);
    PutF32(b, depth);
    for (float f : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravity_direction, gravity,
                    hspeed, vspeed, bbox_left, bbox_right, bbox_top, bbox_bottom})
        PutF32(b, f);
    PutS32(b, (instFlags & kInstPersistent) ? 1 : 0);
    PutS32(b, (instFlags & kInstVisible) ? 1 : 0);
    for (int32_t a : alarm) PutS32(b, a);
    PutS32(b, pathTimeline ? 1 : 0);
    if (pathTimeline) {
        const InstancePathTimeline* p = pathTimeline;
        PutS32(b, p->path_index);
        for (float f : {p->path_position, p->path_positionprevious, p->path_speed, p->path_scale, p->path_orientation})
            PutF32(b, f);
        PutS32(b, p->path_endaction);
        PutF32(b, p->path_xstart);
        PutF32(b, p->path_ystart);
        PutS32(b, p->timeline_index);
        PutF32(b, p->timeline_stepPosition);
        PutF32(b, p->timeline_position);
        PutF32(b, p->timeline_speed);
    }
    PutS32(b, layer);
    int32_t count = varMap ? varMap->count : 0;
    PutS32(b, count);
    if (varMap) {
        for (int32_t i = 0; i < varMap->capacity; ++i) {
            SlotMap::Entry& e = varMap->entries[i];
            if (!e.hash) continue;
            PutS32(b, e.key);
            RValue_Serialise(e.value, b);
        }
    }
}

// Reads a saved-instance record. False when the record is truncated or malformed; the fields read
// so far are kept (the room reader then discards the instance).
bool CInstance::ReadFromBuffer(IBuffer* b, bool addToObjectList)
{
    Instance_NoteMotion();  // the motion fields are read in place
    RecordReader in(b);
    constexpr uint8_t S = eBuffer_S32, U = eBuffer_U32, F = eBuffer_F32;
    static constexpr uint8_t kHead[] = {S, U, S};  // id, flags, object
    uint32_t head[3];
    if (!in.Fields(kHead, 3, head)) return false;
    id = int32_t(head[0]);
    // Whether this instance stands on a layer, on the pending depth-change or object-change list
    // and in the deactivated list is its own state, not the saved one's (a queued flag lost here
    // would leave a stale pointer on a list; one kept from a save made mid-pass would hide the
    // instance from the counts, which pass over an instance waiting on a list it is not on). The
    // room reader sets the deactivated-list flag for the list it files the instance in.
    constexpr uint32_t kOwn = kInstOnLayer | kInstQueuedDepthChange | kInstQueuedObjectChange | kInstInDeactivatedList;
    uint32_t f = head[1];
    instFlags = (f & ~kOwn) | (instFlags & kOwn);
    int32_t objIndex = int32_t(head[2]);
    SetObjectIndex(objIndex, addToObjectList && !(f & kInstDeactivated));
    // The saved box is kept but marked stale: it is recomputed from this run's sprites and masks
    // when something next asks for it (the trees' rebuild after a load does so at once).
    instFlags = (f & ~kOwn) | (instFlags & kOwn) | kInstBBoxStale;
    lastFrameCount = -1.0f;
    UpdateDrawCount();  // the flags were set directly
    // The fixed run of 4-byte fields from the sprite to the path flag, read together.
    static constexpr uint8_t kRun[] = {S, F, F, F, F, F, F, U, S, F,                          // sprite .. depth
                                       F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F,    // motion, bounding box
                                       S, S,                                                  // persistent, visible
                                       S, S, S, S, S, S, S, S, S, S, S, S,                    // alarms
                                       S};                                                    // path flag
    constexpr int kRunLength = int(sizeof(kRun));
    uint32_t w[kRunLength];
    if (!in.Fields(kRun, kRunLength, w)) return false;
    auto f32 = [](uint32_t bits) {
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    };
    // Each field by name (a table of field pointers walked in a loop costs a load and a store
    // through the table per field, on every instance of a load).
    sprite_index = int32_t(w[0]);
    image_index = f32(w[1]);
    image_speed = f32(w[2]);
    image_xscale = f32(w[3]);
    image_yscale = f32(w[4]);
    image_angle = f32(w[5]);
    image_alpha = f32(w[6]);
    image_blend = w[7];
    mask_index = int32_t(w[8]);
    depth = f32(w[9]);
    x = f32(w[10]);
    y = f32(w[11]);
    xstart = f32(w[12]);
    ystart = f32(w[13]);
    xprevious = f32(w[14]);
    yprevious = f32(w[15]);
    direction = f32(w[16]);
    speed = f32(w[17]);
    friction = f32(w[18]);
    gravity_direction = f32(w[19]);
    gravity = f32(w[20]);
    hspeed = f32(w[21]);
    vspeed = f32(w[22]);
    bbox_left = f32(w[23]);
    bbox_right = f32(w[24]);
    bbox_top = f32(w[25]);
    bbox_bottom = f32(w[26]);
    // (27 and 28, persistent and visible, are part of the flags word already.)
    for (int k = 0; k < 12; ++k) alarm[k] = int32_t(w[29 + k]);
    int32_t hasPath = int32_t(w[41]);
    if (hasPath == 1) {
        static constexpr uint8_t kPath[] = {S, F, F, F, F, F, S, F, F,  // path
                                            S, F, F, F};                // timeline
        uint32_t p[13];
        if (!in.Fields(kPath, 13, p)) return false;
        SetPathIndex(int32_t(p[0]));
        SetPathPosition(f32(p[1]));
        SetPathPositionPrevious(f32(p[2]));
        SetPathSpeed(f32(p[3]));
        SetPathScale(f32(p[4]));
        SetPathOrientation(f32(p[5]));
        SetPathEndAction(int32_t(p[6]));
        SetPathStartX(f32(p[7]));
        SetPathStartY(f32(p[8]));
        SetTimelineIndex(int32_t(p[9]));
        SetTimelineStepPosition(f32(p[10]));
        SetTimelinePosition(f32(p[11]));
        SetTimelineSpeed(f32(p[12]));
    }
    static constexpr uint8_t kTail[] = {S, S};  // layer, variable count
    uint32_t tail[2];
    if (!in.Fields(kTail, 2, tail)) return false;
    layer = int32_t(tail[0]);
    const int32_t count = int32_t(tail[1]);
    if (count < 0) return false;
    // Each variable takes at least a slot word and a kind word: a count the bytes left cannot hold
    // is refused before anything is made for it, and a map of more variables than the first map
    // size holds is made once at the size the record announces instead of growing while it fills.
    if (in.inPlace) {
        if (int64_t(count) * 8 > in.c.Left()) return false;
        if (count > kFirstMapHolds) ReserveMembers(count);
    }
    static constexpr uint8_t kSlot[] = {S};
    for (int32_t k = 0; k < count; ++k) {
        uint32_t word;
        if (!in.Fields(kSlot, 1, &word)) return false;
        const int32_t slot = int32_t(word);
        // A slot outside the instance's own slot array would write outside it.
        if (slot < 0 || (slots && slot >= numSlots)) return false;
        RValue* box = GetOrAddVarRef(slot);
        if (!in.Value(box)) return false;
    }
    return true;
}

// ---- copying ----

void CInstance::CopyFrom(CInstance* s, bool addToObjectList)
{
    Instance_NoteMotion();  // the motion fields are copied in place
    CObject::RemoveInstance(object, this);
    id = s->id;
    sprite_index = s->sprite_index;
    image_index = s->image_index;
    image_speed = s->image_speed;
    image_xscale = s->image_xscale;
    image_yscale = s->image_yscale;
    image_angle = s->image_angle;
    image_alpha = s->image_alpha;
    image_blend = s->image_blend;
    x = s->x;
    y = s->y;
    xstart = s->xstart;
    ystart = s->ystart;
    xprevious = s->xprevious;
    yprevious = s->yprevious;
    direction = s->direction;
    speed = s->speed;
    friction = s->friction;
    gravity_direction = s->gravity_direction;
    gravity = s->gravity;
    hspeed = s->hspeed;
    vspeed = s->vspeed;
    mask_index = s->mask_index;
    depth = s->depth;
    if (s->instFlags & kInstBBoxStale) {
        instFlags |= kInstBBoxStale;
        CollisionMarkDirty();
    }
    bbox_left = s->bbox_left;
    bbox_top = s->bbox_top;
    bbox_right = s->bbox_right;
    bbox_bottom = s->bbox_bottom;
    object_index = s->object_index;
    TouchOwnList();
    object = s->object;
    if (addToObjectList) CObject::AddInstance(object, this);
    std::memcpy(alarm, s->alarm, sizeof(alarm));
    if (s->varMap) {
        KZObjectBase_CopyMapVariables(this, s, false);  // releases this instance's own first
    } else if (varMap) {
        varMap->ForEach([&](SlotMap::Entry& e) {
            RValue_Free(e.value);
            ReleaseMapBox(e.value);
        });
        varMap->Clear();
    }
    // Being on a pending list (depth change, object change) or in the deactivated list is this
    // instance's own state: a copy of an instance changed in this pass is filed under the new
    // object already and is on no list that would clear the flag, which would hide it from the
    // counts for good.
    constexpr uint32_t kOwn = kInstQueuedDepthChange | kInstQueuedObjectChange | kInstInDeactivatedList;
    instFlags = (s->instFlags & ~kOwn) | (instFlags & kOwn);
    UpdateDrawCount();  // the flags and the object were copied directly
    if (s->pathTimeline) {
        const InstancePathTimeline* p = s->pathTimeline;
        SetPathIndex(p->path_index);
        SetPathPosition(p->path_position);
        SetPathPositionPrevious(p->path_positionprevious);
        SetPathSpeed(p->path_speed);
        SetPathScale(p->path_scale);
        SetPathOrientation(p->path_orientation);
        SetPathEndAction(p->path_endaction);
        SetPathStartX(p->path_xstart);
        SetPathStartY(p->path_ystart);
        SetTimelineIndex(p->timeline_index);
        SetTimelineStepPosition(p->timeline_stepPosition);
        SetTimelinePosition(p->timeline_position);
        SetTimelineSpeed(p->timeline_speed);
    }
    creationCode = s->creationCode;
    preCreateCode = s->preCreateCode;
    delete skeleton;
    skeleton = s->skeleton ? new CSkeletonInstance(*s->skeleton) : nullptr;
    delete maskSkeleton;
    maskSkeleton = s->maskSkeleton ? new CSkeletonInstance(*s->maskSkeleton) : nullptr;
    layer = s->layer;
}
