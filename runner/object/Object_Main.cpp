// The object table and the OBJT chunk loader.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "runner/datafile/DataFile.h"
#include "runner/object/Object.h"
#include "runner/run/Console.h"

uint64_t g_ObjectLoadEventBudget = 0;
uint64_t g_ObjectLoadVertexBudget = 0;
bool g_ObjectAnyManaged = false;

namespace {
CObjectBucket* s_buckets = nullptr;
int32_t s_objectCount = 0;
int32_t s_internalIndex = 0;
const char kInternalPrefix[] = "__KZInternalObject__";

void Insert(int32_t key, CObject* object) {
    CObjectBucket& b = s_buckets[key & (kObjectBuckets - 1)];
    CObjectNode* n = new CObjectNode{b.tail, nullptr, key, object};
    if (b.tail) b.tail->next = n;
    else b.head = n;
    b.tail = n;
}

// Unlinks the first node with the key and returns its object (null when none).
CObject* Unlink(int32_t key) {
    CObjectBucket& b = s_buckets[key & (kObjectBuckets - 1)];
    for (CObjectNode* n = b.head; n; n = n->next) {
        if (n->key != key) continue;
        if (n->previous) n->previous->next = n->next;
        else b.head = n->next;
        if (n->next) n->next->previous = n->previous;
        else b.tail = n->previous;
        CObject* o = n->object;
        delete n;
        return o;
    }
    return nullptr;
}

int64_t CollisionMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

CObjectBucket* Object_GetBuckets() { return s_buckets; }
int32_t Object_GetCount() { return s_objectCount; }
int32_t Object_GetInternalIndex() { return s_internalIndex; }
bool Object_IsInternal(const CObject* object) { return object && object->IsInternal(); }

bool CObject::NoteInternal() const {
    m_internal = name && strncmp(name, kInternalPrefix, sizeof(kInternalPrefix) - 1) == 0;
    m_internalOf = name;
    m_internalKnown = true;
    return m_internal;
}
bool Object_AnyManaged() { return g_ObjectAnyManaged; }

// A table left from an earlier load is freed first, so a reload starts clean.
void Object_CreateTable() {
    Object_FreeAll();
    s_objectCount = 0;
    g_ObjectAnyManaged = false;
    s_buckets = new CObjectBucket[kObjectBuckets]();
}

bool Object_Load(const CChunk& chunk) {
    if (!s_buckets) Object_CreateTable();
    uint32_t count;
    const uint8_t* offsets;
    if (!Chunk_CountedList(chunk, 0, &count, &offsets) || count > 0x7FFFFFFEu) {
        KZ_ERROR_PRINTF("OBJT chunk: the object count does not fit the chunk's %u bytes\n", chunk.size);
        return false;
    }
    if (Object_GetCount() != 0) Object_CreateTable();  // a second OBJT chunk replaces the first
    // No entry can hold fewer than 12 bytes per event or 8 per vertex; entries that alias one
    // another must not make the load exceed what the file could hold.
    g_ObjectLoadEventBudget = DataImage_Size() / 12;
    g_ObjectLoadVertexBudget = DataImage_Size() / 8;
    const int version = Game_GetHeader().formatVersion;
    s_objectCount = (int32_t)count;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = ReadLE32(offsets + 4 * i);
        if (entry == 0) continue;
        CObject* o = new CObject((int32_t)i);
        uint32_t nameAt = 0;
        const char* name = nullptr;
        if (!DataImage_ReadU32(entry, &nameAt) || !DataImage_NameChecked(nameAt, &name) ||
            !o->LoadFromChunk(entry, version)) {
            KZ_ERROR_PRINTF("OBJT chunk: object %u at offset %u lies outside the data file\n", i, entry);
            delete o;
            ok = false;
            continue;
        }
        o->SetName(name);
        Insert((int32_t)i, o);
    }
    Object_LinkAll();
    CObject* internal = new CObject((int32_t)count);
    char name[64];
    snprintf(name, sizeof(name), "%s%u", kInternalPrefix, count);
    internal->SetName(name);
    Insert((int32_t)count, internal);
    s_internalIndex = (int32_t)count;
    s_objectCount = (int32_t)count + 1;
    return ok;
}

// Parents, inheritance, collision spreading. A parent link that would close a cycle (an object its
// own ancestor) is refused and reported; the object then has no parent, so every walk up a chain
// ends.
void Object_LinkAll() {
    Object_ForEach([](CObject* o) {
        if (o->parentIndex < 0 || o->parentIndex > 99999) {
            o->parentIndex = o->parentIndex < 0 ? o->parentIndex : -1;
            return;
        }
        CObject* p = Object_Find(o->parentIndex);
        if (!p) return;
        for (CObject* a = p; a; a = a->parent) {
            if (a == o) {
                KZ_ERROR_PRINTF("Object %d (%s): parent %d would make it its own ancestor; link ignored\n", o->index,
                                o->name ? o->name : "", o->parentIndex);
                o->parentIndex = -1;
                return;
            }
        }
        o->parent = p;
        p->children.Insert(o->index, o);
    });
    const int64_t start = CollisionMicroseconds();
    Object_ForEach([](CObject* o) {
        if (o->parentIndex >= 0) o->InheritEvents();
    });
    Object_ForEach([](CObject* o) { o->SpreadCollisionEvents(); });
    KZ_INFO_PRINTF("Collision Event time(microsecs)=%ld\n", (long)(CollisionMicroseconds() - start));
}

CObject* Object_Find(int32_t index) {
    if (!s_buckets) return nullptr;
    for (CObjectNode* n = s_buckets[index & (kObjectBuckets - 1)].head; n; n = n->next)
        if (n->key == index) return n->object;
    return nullptr;
}

bool Object_Exists(int32_t index) { return Object_Find(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    CObject* o = Object_Find(index);
    return o && o->name ? o->name : "<undefined>";
}

int32_t Object_FindByName(const char* name) {
    int32_t found = -1;
    if (!name) return -1;
    Object_ForEach([&](CObject* o) {
        if (found < 0 && o->name && strcmp(o->name, name) == 0) found = o->index;
    });
    return found;
}

bool Object_IsDescendantOf(const CObject* object, int32_t ancestor) {
    if (!object) return false;
    int32_t guard = s_objectCount + 1;
    for (int32_t p = object->parentIndex; p >= 0 && guard-- > 0;) {
        if (p == ancestor) return true;
        CObject* o = Object_Find(p);
        if (!o) return false;
        p = o->parentIndex;
    }
    return false;
}

void Object_GetIds(std::vector<int32_t>& ids) {
    Object_ForEach([&ids](CObject* o) {
        if (!o->name || strncmp(o->name, kInternalPrefix, sizeof(kInternalPrefix) - 1) != 0) ids.push_back(o->index);
    });
}

bool Object_Prepare() {
    KZ_DEBUG_PRINTF("Preparing %d objects:\n", s_objectCount);
    return true;
}

void Object_ClearInstanceLists() {
    Object_ForEach([](CObject* o) {
        o->ownInstances.Clear();
        o->allInstances.Clear();
    });
}

void Object_FreeAll() {
    if (!s_buckets) return;
    if (CObject* internal = s_objectCount > 0 ? Unlink(s_internalIndex) : nullptr) delete internal;
    s_internalIndex = 0;
    s_objectCount = 0;
    // Maps share records (inherited and spread entries belong to the object that loaded them), so
    // every owned record is gathered first, freed once, and only then are the maps emptied.
    std::vector<CEvent*> records;
    Object_ForEach([&records](CObject* o) { o->CollectOwnEvents(records); });
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (CEvent* e : records) delete e;
    Object_ForEach([](CObject* o) {
        o->events.Clear();
        o->Clear();
    });
    for (int b = 0; b < kObjectBuckets; ++b) {
        for (CObjectNode* n = s_buckets[b].head; n;) {
            CObjectNode* next = n->next;
            delete n->object;
            delete n;
            n = next;
        }
    }
    delete[] s_buckets;
    s_buckets = nullptr;
    g_ObjectAnyManaged = false;
    // Every list went with its object: the node pool's blocks go too.
    ObjectInstanceNodes_Release();
}
