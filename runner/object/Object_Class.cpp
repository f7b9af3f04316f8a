// The object class: loading one OBJT entry, the event map, inheritance and collision spreading.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/object/Object.h"
#include "runner/instance/Instance.h"

// Shared with Object_Main.cpp: the loader's running totals, so that entries aliasing one another
// cannot make the load build more events or vertices than the file could hold.
extern uint64_t g_ObjectLoadEventBudget;
extern uint64_t g_ObjectLoadVertexBudget;
extern bool g_ObjectAnyManaged;

namespace {
float F32At(const uint8_t* p) {
    uint32_t v = ReadLE32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

// Event types the runner raises; lists of later types in an entry are never dispatched.
constexpr uint32_t kEventTypeCount = 15;
}  // namespace

bool CEvent::LoadFromData(uint32_t recordAt)
{
    code = -1;
    if (!recordAt) return true;
    uint32_t actionAt;
    if (recordAt > 0xFFFFFFFBu || !DataImage_ReadU32(recordAt + 4, &actionAt)) return false;
    if (!actionAt) return true;
    uint32_t c;
    if (actionAt > 0xFFFFFFDBu || !DataImage_ReadU32(actionAt + 32, &c)) return false;
    code = (int32_t)c;
    return true;
}

CObject::CObject(int32_t objectIndex) : index(objectIndex) {}

CObject::~CObject() {
    Clear();
}

void CObject::CollectOwnEvents(std::vector<CEvent*>& out) {
    events.ForEach([this, &out](CEventMap::Entry& e) {
        if (e.value && e.value->owner == index) out.push_back(e.value);
    });
}

// Frees the records this object owns, each once (collision spreading files one record under several
// keys); entries inherited from ancestors or spread from other objects belong to those objects and
// are left alone. Every record in the map must still be alive (Object_FreeAll empties the maps
// itself before it frees records of several objects).
void CObject::FreeEvents() {
    std::vector<CEvent*> own;
    CollectOwnEvents(own);
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    for (CEvent* e : own) delete e;
    events.Clear();
    ForgetDrawEvent();
}

void CObject::Clear() {
    free(name);
    name = nullptr;
    m_internalKnown = false;
    ownInstances.Clear();
    allInstances.Clear();
    FreeEvents();
    delete[] physicsVertices;
    physicsVertices = nullptr;
    vertexCount = 0;
    parent = nullptr;
    usesPhysics = sensor = kinematic = false;
    awake = true;
    collisionShape = collisionGroup = 0;
    density = 0.5f;
    restitution = linearDamping = angularDamping = 0.1f;
    friction = 0.2f;
    flags = kObjectVisible | kObjectMayEnterTree;
    spriteIndex = -1;
    depth = 0;
    parentIndex = -1;
    maskIndex = -1;
}

bool CObject::LoadFromChunk(uint32_t entry, int version) {
    Clear();
    const uint8_t* e = DataImage_At(entry, 36);
    if (!e) return false;
    uint32_t sprite = ReadLE32(e + 4);
    if ((sprite & 0x70000000u) == 0) sprite &= 0x7FFFFFFFu;
    spriteIndex = (int32_t)sprite;
    flags = kObjectMayEnterTree;
    if (ReadLE32(e + 8)) flags |= kObjectVisible;
    if (ReadLE32(e + 12)) {
        flags |= kObjectManaged;
        g_ObjectAnyManaged = true;
    }
    if (ReadLE32(e + 16)) flags |= kObjectSolid;
    depth = (int32_t)ReadLE32(e + 20);
    if (ReadLE32(e + 24)) flags |= kObjectPersistent;
    parentIndex = (int32_t)ReadLE32(e + 28);
    maskIndex = (int32_t)ReadLE32(e + 32);

    uint64_t at = (uint64_t)entry + 36;
    if (version >= 6) {
        const uint32_t fixed = version >= 9 ? 48 : 36;
        const uint8_t* p = at <= 0xFFFFFFFFu ? DataImage_At((uint32_t)at, fixed) : nullptr;
        if (!p) return false;
        usesPhysics = ReadLE32(p) != 0;
        sensor = ReadLE32(p + 4) != 0;
        collisionShape = (int32_t)ReadLE32(p + 8);
        density = F32At(p + 12);
        restitution = F32At(p + 16);
        collisionGroup = (int32_t)ReadLE32(p + 20);
        linearDamping = F32At(p + 24);
        angularDamping = F32At(p + 28);
        const int32_t count = (int32_t)ReadLE32(p + 32);
        if (version >= 9) {
            friction = F32At(p + 36);
            awake = ReadLE32(p + 40) != 0;
            kinematic = ReadLE32(p + 44) != 0;
        }
        at += fixed;
        if (count < 0 || (uint64_t)count > g_ObjectLoadVertexBudget) return false;
        const uint8_t* v = at <= 0xFFFFFFFFu ? DataImage_At((uint32_t)at, (uint64_t)count * 8) : nullptr;
        if (!v) return false;
        g_ObjectLoadVertexBudget -= (uint64_t)count;
        if (count > 0) {
            physicsVertices = new float[(size_t)count * 2];
            for (int32_t i = 0; i < 2 * count; ++i) physicsVertices[i] = F32At(v + 4 * (size_t)i);
        }
        vertexCount = count;
        at += (uint64_t)count * 8;
    }

    // The event table: T type lists, each M event entries; an entry's first action gives the code.
    uint32_t typeCount;
    if (at > 0xFFFFFFFFu || !DataImage_ReadU32((uint32_t)at, &typeCount)) return false;
    const uint8_t* typeOffsets = DataImage_At((uint32_t)at + 4, (uint64_t)typeCount * 4);
    if (!typeOffsets || (uint32_t)at > 0xFFFFFFFBu) return false;
    const uint32_t types = typeCount < kEventTypeCount ? typeCount : kEventTypeCount;
    for (uint32_t type = 0; type < types; ++type) {
        const uint32_t listAt = ReadLE32(typeOffsets + 4 * type);
        uint32_t count;
        if (!DataImage_ReadU32(listAt, &count) || listAt > 0xFFFFFFFBu) return false;
        const uint8_t* list = DataImage_At(listAt + 4, (uint64_t)count * 4);
        if (!list || count > g_ObjectLoadEventBudget) return false;
        g_ObjectLoadEventBudget -= count;
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t eventAt = ReadLE32(list + 4 * k);
            const uint8_t* ev = DataImage_At(eventAt, 8);
            if (!ev) return false;
            const int32_t subtype = (int32_t)ReadLE32(ev);
            const uint32_t actions = ReadLE32(ev + 4);
            int32_t code = -1;
            if (actions > 0) {
                uint32_t actionAt;
                if (eventAt > 0xFFFFFFF3u || !DataImage_ReadU32(eventAt + 8, &actionAt)) return false;
                uint32_t codeIndex;
                if (actionAt > 0xFFFFFFDBu || !DataImage_ReadU32(actionAt + 32, &codeIndex)) return false;
                code = (int32_t)codeIndex;
            }
            CEvent* record = new CEvent{code, index};
            const uint64_t key = Event_Key((int32_t)type, subtype);
            if (CEvent** old = events.Find(key)) {
                if (*old && (*old)->owner == index) delete *old;
                *old = record;
            } else {
                events.Insert(key, record);
            }
        }
    }
    return true;
}

CEvent* CObject::FindEvent(int32_t type, int32_t subtype) const {
    int32_t i = events.FindIndex(Event_Key(type, subtype));
    return i < 0 ? nullptr : events.entries[i].value;
}

void CObject::NoteDrawEvent() const {
    m_hasDrawEvent = HasEvent(ev_draw, 0);
    m_drawEventCount = events.count;
}

void CObject::SetName(const char* text) {
    free(name);
    name = nullptr;
    m_internalKnown = false;
    if (!text || !*text) return;
    const size_t n = strlen(text) + 1;
    name = (char*)malloc(n);
    memcpy(name, text, n);
}

void CObject::TakeName(char* text) {
    free(name);
    name = text;
    m_internalKnown = false;
}

// Marks this object and, recursively, its children as targets of collision queries. Objects
// already marked (or taking part in collision events) stop the walk, which also ends cycles.
void CObject::SetCollisionTracked() {
    std::vector<CObject*> work{this};
    while (!work.empty()) {
        CObject* o = work.back();
        work.pop_back();
        if (o->flags & (kObjectCollides | kObjectCollisionTracked)) continue;
        o->flags |= kObjectCollisionTracked;
        o->children.ForEach([&work](CChildMap::Entry& c) { work.push_back(c.value); });
    }
}

// Copies into this map every ancestor entry whose key it lacks, nearest ancestor first. The walk is
// bounded by the object count: parent links never form a cycle (Object_LinkAll refuses them).
void CObject::InheritEvents() {
    ForgetDrawEvent();
    int32_t guard = Object_GetCount() + 1;
    for (CObject* a = Object_Find(parentIndex); a && guard-- > 0; a = Object_Find(a->parentIndex)) {
        a->events.ForEach([this](CEventMap::Entry& e) {
            if (!events.Contains(e.key)) events.Insert(e.key, e.value);
        });
        if (a->parentIndex < 0) break;
    }
}

// Gives every descendant reachable through `children` the collision event, unless the object
// already has one for it; descendants of a child that was already present are not visited.
void CObject::AddCollisionEventsForChildren(CEvent* event, CChildMap& start, int) {
    std::vector<CChildMap*> work{&start};
    while (!work.empty()) {
        CChildMap* map = work.back();
        work.pop_back();
        std::vector<CObject*> kids;
        map->ForEach([&kids](CChildMap::Entry& c) { kids.push_back(c.value); });
        for (CObject* c : kids) {
            const uint64_t key = Event_Key(ev_collision, c->index);
            if (events.Contains(key)) continue;
            events.Insert(key, event);
            work.push_back(&c->children);
        }
    }
}

void CObject::SpreadCollisionEvents() {
    if (flags & kObjectCollisionsSpread) return;
    // Parents spread first; the chain is walked without recursion so long chains cannot exhaust
    // the stack.
    std::vector<CObject*> chain;
    for (CObject* p = parent; p && !(p->flags & kObjectCollisionsSpread); p = p->parent) {
        chain.push_back(p);
        if ((int32_t)chain.size() > Object_GetCount()) break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SpreadCollisionEvents();

    std::vector<std::pair<CEvent*, CObject*>> pairs;
    pairs.reserve(256);
    events.ForEach([&pairs](CEventMap::Entry& e) {
        if ((int32_t)(e.key >> 32) != ev_collision) return;
        CObject* x = Object_Find((int32_t)(uint32_t)e.key);
        if (x && x->children.count > 0) pairs.push_back({e.value, x});
    });
    for (auto& [event, x] : pairs) AddCollisionEventsForChildren(event, x->children, 0);
    if (parent) {
        std::vector<std::pair<uint64_t, CEvent*>> inherited;
        parent->events.ForEach([&inherited](CEventMap::Entry& e) {
            if ((int32_t)(e.key >> 32) == ev_collision && Object_Exists((int32_t)(uint32_t)e.key))
                inherited.push_back({e.key, e.value});
        });
        for (auto& [key, event] : inherited)
            if (!events.Contains(key)) events.Insert(key, event);
    }
    flags |= kObjectCollisionsSpread;
}

void CObject::AddInstance(CObject* object, CInstance* instance) {
    if (!object) return;
    object->ownInstances.Append(instance);
    int32_t guard = Object_GetCount() + 1;
    for (CObject* o = object; o && guard-- > 0; o = o->parent) o->allInstances.Append(instance);
}

void CObject::RemoveInstance(CObject* object, CInstance* instance) {
    // Once the object table is freed (shutdown), instances the collector frees later have no lists
    // to leave, and their object pointers name freed memory.
    if (!object || Object_GetCount() == 0) return;
    // It leaves the own list that holds it, also when that is not the named object's: an instance
    // whose object change is pending is still listed under its old object.
    if (instance && instance->ownList) instance->ownList->Remove(instance);
    int32_t guard = Object_GetCount() + 1;
    for (CObject* o = object; o && guard-- > 0; o = o->parent) o->allInstances.Remove(instance);
}
