/*
 * Fills, copies, restores and tears down rooms. A room is decoded from the data image by
 * LoadFromChunk or built record by record with AddInstanceRecord; Assign then carries it into
 * another room and can turn its instance records into live instances. LoadFromBuffer takes the
 * other path, reading fields, layers and finished instances straight from a save. Clear is the
 * shared starting point, run by the constructor, the loader, the destructor and, on request,
 * Assign. Instance tables are counted by holder and replaced rather than edited, so rooms can
 * share one. The carried-instance list and g_RoomFirstAssignmentDone outlive single rooms and
 * change what Assign does.
 */
#include "runner/room/Room_Class.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Exceptions.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"
#include "runner/layer/Camera.h"
#include "runner/object/Object.h"
#include "runner/run/Console.h"
#include "runner/room/RoomTable.h"
#include "runner/datafile/DataFile.h"
#include "runner/run/EventDispatch.h"

RoomServices g_RoomServices = {};
CRoom* g_RunRoom = nullptr;
int32_t g_NewRoom = -1;
bool g_RoomFirstAssignmentDone = false;

namespace {
InstanceList s_carried;

// The copy comes from malloc, so the room's text fields are released with free. Null stays null,
// while an empty string becomes a one-byte copy.
char* CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = strlen(text) + 1;
    char* c = static_cast<char*>(malloc(n));
    memcpy(c, text, n);
    return c;
}

// Reads a counted list of record offsets at `at` (0: absent, an empty list). False when the list
// does not lie inside the image.
bool ReadOffsetList(uint32_t at, std::vector<uint32_t>& out)
{
    out.clear();
    if (at == 0) return true;
    uint32_t count;
    if (!DataImage_ReadU32(at, &count)) return false;
    // The sum and product are done in 64 bits: a damaged count of 0x40000000 would make 4 * count
    // wrap to 0 in 32 bits and pass. Checking before the resize also keeps such a count from
    // requesting a huge allocation, and lets the loop below ignore the read results.
    if (!DataImage_Has(at + 4ull, 4ull * count)) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) DataImage_ReadU32(at + 4 + 4 * i, &out[i]);
    return true;
}


RoomInstanceTable* NewTable(int64_t count)
{
    auto* t = new RoomInstanceTable();
    t->count = count;
    // The trailing parentheses null the pointers, so a slot not yet filled can be deleted
    // harmlessly. A count of 0 allocates no array.
    t->records = count ? new RoomInstanceRecord*[(size_t)count]() : nullptr;
    t->ownsRecords = true;
    return t;
}

// Lets go of one share of the table; the last holder frees it.
void FreeTable(RoomInstanceTable* t)
{
    // With two holders the first call only lowers the count to 1; the second brings it to 0 and
    // goes on to free the records, the array and the table.
    if (!t || --t->holders > 0) return;
    if (t->ownsRecords)
        for (int64_t i = 0; i < t->count; ++i) delete t->records[i];
    delete[] t->records;
    delete t;
}
}  // namespace

InstanceList& Room_CarriedInstances() { return s_carried; }

int32_t Graphics_ClampDepth(int32_t depth) { return depth < -16000 ? -16000 : (depth > 16000 ? 16000 : depth); }
// A NaN passes through unchanged, since both comparisons are false for it.
float Graphics_ClampDepthF(float depth) { return depth < -16000.f ? -16000.f : (depth > 16000.f ? 16000.f : depth); }

void RoomView::Reset()
{
    int32_t surface = surfaceId;
    *this = RoomView();
    // The camera id falls back to -1 without the camera being destroyed, so a caller that owns the
    // camera must destroy it first, as Clear does.
    surfaceId = surface;
}

// ---- instance lists ----

void RoomInstanceList::Append(CInstance* i)
{
    i->next = nullptr;
    i->previous = tail;
    if (tail) tail->next = i;
    else head = i;
    tail = i;
    ++count;
}

bool RoomInstanceList::Contains(const CInstance* i) const
{
    for (CInstance* p = head; p; p = p->next)
        if (p == i) return true;
    return false;
}

// Takes constant time because it trusts the links instead of searching: the count drops whatever
// they hold, so the instance must be on this list. The null links left behind make it ready for
// Append.
void RoomInstanceList::Unlink(CInstance* i)
{
    if (i->previous) i->previous->next = i->next;
    else if (head == i) head = i->next;
    if (i->next) i->next->previous = i->previous;
    else if (tail == i) tail = i->previous;
    i->next = i->previous = nullptr;
    --count;
}

// ---- construction ----

CRoom::CRoom()
{
    for (RoomView*& v : views) v = new RoomView();
    Clear();
}

void CRoom::FreeOwnedTable()
{
    // Drops only this room's share; other holders keep reading the same table. The pointer is
    // cleared in either case, so calling this twice does nothing more.
    if (ownsInstanceTable) FreeTable(instanceTable);
    instanceTable = nullptr;
    ownsInstanceTable = false;
}

// Returns the room to its defaults and releases what it holds, but the name and the physics world
// survive; the destructor frees those after its own call. Every pointer freed here is nulled, so
// the function can run repeatedly on one room.
void CRoom::Clear()
{
    width = 640;
    height = 480;
    speed = 30;
    persistent = enableViews = clearWindow = clearDisplayBuffer = false;
    FreeOwnedTable();
    hasRecord = false;
    recordOffset = 0;
    free(caption);
    caption = nullptr;
    free(creationCodeName);
    creationCodeName = nullptr;
    physicsEnabled = false;
    for (RoomView* v : views)
        if (v) {
            // The camera has to go first, because Reset overwrites the id that identifies it.
            CameraManager::DestroyCamera(v->cameraId);
            v->Reset();
        }
    DeleteActiveInstances(this);
    DeleteDeactivatedInstances(this);
    free(creationOrder);
    creationOrder = nullptr;
    creationOrderCount = creationOrderCapacity = 0;
    Room_FreeLayers(this);
    // Only the count is reset; the array and its capacity stay for reuse until the destructor
    // frees them.
    sequenceCount = 0;
    Collision_RebuildTrees(true);
}

// Clean-up events run for every live instance that is not persistent (those go on to the next
// room), active ones first, with this room current while they run. They run guarded: a script
// error in one is uncaught, as in any other event (the game's handler, else the report, then the
// process ends with its code), and must not leave a destructor (the process would end abnormally).
CRoom::~CRoom()
{
    CRoom* saved = g_RunRoom;
    g_RunRoom = this;
    Exceptions_RunGuarded(
        [](void* self) {
            // The lambda captures nothing so that it can be passed as a plain function pointer;
            // the room travels through the void pointer instead.
            CRoom* room = static_cast<CRoom*>(self);
            for (int pass = 0; pass < 2; ++pass) {
                RoomInstanceList& list = pass == 0 ? room->active : room->deactivated;
                uint32_t skip = kInstDestroyed | kInstPersistent | kInstNonRoomLayer | (pass == 0 ? kInstDeactivated : 0);
                for (CInstance* i = list.head; i;) {
                    // The successor is read before the event runs, so the walk does not depend on
                    // this instance's links afterwards.
                    CInstance* next = i->next;
                    if (!(i->instFlags & skip)) {
                        // The mark is set before the event, so code run by the event already sees
                        // it.
                        i->instFlags |= kInstCleanedUp;
                        PerformEvent(i, i, i->object_index, 12, 0, false);
                    }
                    i = next;
                }
            }
        },
        this);
    // This must come before Clear, which runs the deletion of both instance lists; the instances
    // kept for the next room are taken off this room here and keep their objects.
    for (int32_t k = 0; k < s_carried.count; ++k) RemoveInstanceKeepObject(this, s_carried.items[k], false);
    if (createdAtRunTime && hasRecord) {
        FreeOwnedTable();
        hasRecord = false;
    }
    Clear();
    free(name);
    free(creationOrder);
    free(sequenceElements);
    free(fxLayers);
    for (RoomView*& v : views) {
        delete v;
        v = nullptr;
    }
    delete physicsWorld;
    physicsWorld = nullptr;
    // The previous current room is put back, unless it was the one being destroyed: then the
    // global becomes null rather than pointing at freed memory.
    g_RunRoom = saved == this ? nullptr : saved;
}

// ---- loading ----

bool CRoom::LoadFromChunk(uint32_t at)
{
    // The room is cleared at once, but the lists, views and instance records are first decoded
    // into locals. A bad offset found in that stage therefore returns with the room still cleared
    // and nothing to undo.
    Clear();
    uint32_t w[25];
    if (!DataImage_ReadWords(at, w, 25)) {
        KZ_ERROR_PRINTF("Room record at offset %u lies outside the data file\n", at);
        return false;
    }
    const char* roomName = DataImage_Name(w[0]);
    const char* roomCaption = DataImage_Name(w[1]);
    std::vector<uint32_t> viewOffsets, instanceOffsets, backgrounds, tiles, order;
    bool listsOk = ReadOffsetList(w[10], backgrounds) && ReadOffsetList(w[11], viewOffsets) &&
                   ReadOffsetList(w[12], instanceOffsets) && ReadOffsetList(w[13], tiles);
    // One word packs two values: the low half holds the flags, the high half the signed record
    // version. For 0x00040001 the flags are 1 and the version is 4, which enables the creation
    // order, layer and sequence reads below.
    uint16_t flagsWord = (uint16_t)(w[9] & 0xFFFF);
    recordVersion = (int16_t)(w[9] >> 16);
    if (listsOk && recordVersion >= 4) listsOk = ReadOffsetList(w[14], order);
    std::vector<RoomInstanceRecord> decoded(instanceOffsets.size());
    // Each record is 12 words, copied as a block over the 48-byte struct; the assertion ties the
    // two sizes together, so a field added to the struct must be matched here. Once listsOk is
    // false, the remaining loops are skipped.
    for (size_t k = 0; listsOk && k < instanceOffsets.size(); ++k) {
        static_assert(sizeof(RoomInstanceRecord) == 48, "");
        uint32_t r[12];
        if (!DataImage_ReadWords(instanceOffsets[k], r, 12)) listsOk = false;
        else memcpy(&decoded[k], r, 48);
    }
    std::vector<RoomView> loadedViews;
    // Entries past the eighth are ignored because a room has eight view slots. Slots without an
    // entry keep the defaults Clear gave them.
    for (size_t k = 0; listsOk && k < viewOffsets.size() && k < 8; ++k) {
        uint32_t v[14];
        if (!DataImage_ReadWords(viewOffsets[k], v, 14)) {
            listsOk = false;
            break;
        }
        RoomView rv;
        rv.visible = v[0] != 0;
        rv.viewX = (float)(int32_t)v[1];
        rv.viewY = (float)(int32_t)v[2];
        rv.viewW = (float)(int32_t)v[3];
        rv.viewH = (float)(int32_t)v[4];
        rv.portX = (int32_t)v[5];
        rv.portY = (int32_t)v[6];
        rv.portW = (int32_t)v[7];
        rv.portH = (int32_t)v[8];
        rv.borderH = (int32_t)v[9];
        rv.borderV = (int32_t)v[10];
        rv.speedH = (int32_t)v[11];
        rv.speedV = (int32_t)v[12];
        rv.follow = (int32_t)v[13];
        loadedViews.push_back(rv);
    }
    // A name word of 0 means no text and is allowed; a nonzero word that gives no string marks the
    // record as damaged.
    if (!listsOk || (w[0] && !roomName) || (w[1] && !roomCaption)) {
        KZ_ERROR_PRINTF("Room record at offset %u: a list or name lies outside the data file\n", at);
        return false;
    }

    recordOffset = at;
    hasRecord = true;
    // The name needs an explicit free because Clear leaves it alone; the caption and the creation
    // code name were already freed and nulled there.
    free(name);
    name = CopyText(roomName ? roomName : "");
    caption = CopyText(roomCaption ? roomCaption : "");
    width = (int32_t)w[2];
    height = (int32_t)w[3];
    speed = (int32_t)w[4];
    persistent = w[5] != 0;
    creationCodeName = CopyText("");
    int32_t codeIndex = (int32_t)w[8];
    creationCode = codeIndex == -1 ? nullptr : Code_Get(Code_Add(codeIndex, 0));
    enableViews = (flagsWord & 1) != 0;
    clearWindow = (flagsWord & 2) != 0;
    // This bit is inverted, unlike the two above: flags of 3 turn on views, window clearing and
    // display buffer clearing, while flags of 7 turn the last one off.
    clearDisplayBuffer = (flagsWord & 4) == 0;
    if (Game_GetHeader().formatVersion >= 6) {
        physicsEnabled = w[15] != 0;
        // A stored float outside the int range (a damaged file) must not make the conversion undefined.
        gravityX = Real_TruncToInt32(DataImage_WordAsFloat(w[20]));
        gravityY = Real_TruncToInt32(DataImage_WordAsFloat(w[21]));
        pixelsToMetres = DataImage_WordAsFloat(w[22]);
        // Clear does not remove an earlier world, so it is deleted here before a new one may take
        // its place.
        delete physicsWorld;
        physicsWorld = nullptr;
        if (physicsEnabled) {
            // The world is stepped at the game speed when that hook is set, otherwise at the speed
            // just read from this record.
            int32_t rate = g_RoomServices.gameSpeed ? g_RoomServices.gameSpeed() : speed;
            physicsWorld = new CPhysicsWorld(pixelsToMetres, rate);
            physicsWorld->SetGravity((float)gravityX, (float)gravityY);
        }
    }
    if (!backgrounds.empty()) VM_Error("Background found");
    for (size_t k = 0; k < loadedViews.size(); ++k) {
        int32_t surface = views[k]->surfaceId;
        *views[k] = loadedViews[k];
        views[k]->surfaceId = surface;
        views[k]->angle = 0;
        const RoomView& v = *views[k];
        // Each loaded view gets a camera of its own, built from the view's rectangle, borders,
        // speeds and follow target. Clear has already destroyed the slot's former camera.
        views[k]->cameraId = CameraManager::CreateFromRoomView(v.viewX, v.viewY, v.viewW, v.viewH, v.borderH, v.borderV,
                                                               v.speedH, v.speedV, v.follow)->id;
    }
    if (!decoded.empty()) {
        instanceTable = NewTable((int64_t)decoded.size());
        ownsInstanceTable = true;
        for (size_t k = 0; k < decoded.size(); ++k) {
            auto* rec = new RoomInstanceRecord(decoded[k]);
            // The code indices become code-table handles (the data image itself is not patched).
            rec->creationCode = Code_Add(rec->creationCode, 0);
            rec->preCreateCode = Code_Add(rec->preCreateCode, 0);
            instanceTable->records[k] = rec;
        }
    }
    if (!tiles.empty()) VM_Error("Room tiles found\n");
    // The list size is passed as the capacity hint, so the first append allocates the whole array:
    // 300 ids get room for 300 at once instead of starting at 256 and growing.
    if (recordVersion >= 4)
        for (uint32_t id : order) AddCreationOrderId(this, (int32_t)id, (int32_t)order.size());
    if (recordVersion >= 2 && !Room_ReadLayers(this, w[23])) {
        // By now the room is already filled, so a layer failure has to clear it again to keep the
        // promise that a failed load leaves it cleared.
        Clear();
        return false;
    }
    if (recordVersion >= 3 && g_RoomServices.sequencesLoad) g_RoomServices.sequencesLoad(this, w[24]);
    return true;
}

// Marks the room as having a record although it has no offset in the data image. Assign still
// creates nothing from it until AddInstanceRecord gives it a table.
void CRoom::CreateEmptyRecord()
{
    FreeOwnedTable();
    hasRecord = true;
    recordOffset = 0;
    speed = 30;
}

// ---- instance records and small lists ----

int32_t CRoom::AddInstanceRecord(CRoom* room, float x, float y, int32_t objectIndex)
{
    // The stored counter is the last id handed out: with 100 stored, the new record gets 101 and
    // 101 is stored back.
    int32_t id = (int32_t)Room_GetNextInstanceId() + 1;
    Room_SetNextInstanceId((uint32_t)id);
    int64_t old = room->instanceTable ? room->instanceTable->count : 0;
    // A longer table is built and swapped in instead of extending the old one, because other rooms
    // may hold a share of it; they go on seeing the records they had. The records are copied
    // before FreeOwnedTable, which may free the originals.
    RoomInstanceTable* t = NewTable(old + 1);
    for (int64_t k = 0; k < old; ++k) t->records[k] = new RoomInstanceRecord(*room->instanceTable->records[k]);
    auto* rec = new RoomInstanceRecord();
    rec->x = Real_TruncToInt32(x);
    rec->y = Real_TruncToInt32(y);
    rec->objectIndex = objectIndex;
    rec->id = id;
    rec->creationCode = -1;
    rec->xscale = rec->yscale = rec->imageSpeed = 1.0f;
    rec->imageIndex = 0;
    // Assign splits this into a blend of 0xFFFFFF and an alpha of 255 / 255 = 1; together with
    // scale 1 and angle 0 the instance qualifies for the plain drawing flag.
    rec->colour = 0xFFFFFFFFu;
    rec->angle = 0;
    rec->preCreateCode = -1;
    t->records[old] = rec;
    room->FreeOwnedTable();
    room->instanceTable = t;
    room->ownsInstanceTable = true;
    room->hasRecord = true;
    // Until the first assignment, the order is kept on the first room itself and copied over by
    // Assign. Later, Assign adds each id as it creates the instance, so adding it here too would
    // be of no use.
    if (!g_RoomFirstAssignmentDone && Room_IsFirst(room)) AddCreationOrderId(room, id, 0);
    return id;
}

void CRoom::ClearInstanceRecords(CRoom* room) { room->FreeOwnedTable(); }

// Capacity starts at the hint, or 256 without one, and then grows by 256: a hint of 10 gives 10
// slots, and the eleventh id raises that to 266. If growing fails, the old array stays intact and
// the id is not added.
void CRoom::AddCreationOrderId(CRoom* room, int32_t id, int32_t hint)
{
    if (room->creationOrderCount >= room->creationOrderCapacity) {
        int32_t want = room->creationOrderCapacity == 0 ? (hint > 0 ? hint : 256) : room->creationOrderCapacity + 256;
        void* grown = realloc(room->creationOrder, sizeof(int32_t) * (size_t)want);
        if (!grown) return;
        room->creationOrder = static_cast<int32_t*>(grown);
        room->creationOrderCapacity = want;
    }
    room->creationOrder[room->creationOrderCount++] = id;
}

namespace {
// Capacity runs 1, 2, 4, 8 and so on. The references are updated only after realloc succeeds, so a
// failure keeps the old array and leaves the value out.
void AppendInt(int32_t*& items, int32_t& count, int32_t& capacity, int32_t v)
{
    if (count >= capacity) {
        int32_t want = capacity ? capacity * 2 : 1;
        void* grown = realloc(items, sizeof(int32_t) * (size_t)want);
        if (!grown) return;
        items = static_cast<int32_t*>(grown);
        capacity = want;
    }
    items[count++] = v;
}
// Removes the first match by moving the last item into its place, so order is not kept: taking 5
// from {5, 7, 9} leaves {9, 7}. A value that is not present changes nothing.
void RemoveIntSwap(int32_t* items, int32_t& count, int32_t v)
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == v) {
            items[i] = items[--count];
            return;
        }
}
}  // namespace

void CRoom::AddFxLayer(CRoom* room, int32_t layer)
{
    // A layer is listed once, so a single RemoveFxLayer is enough however often it was added.
    for (int32_t i = 0; i < room->fxCount; ++i)
        if (room->fxLayers[i] == layer) return;
    AppendInt(room->fxLayers, room->fxCount, room->fxCapacity, layer);
}
void CRoom::RemoveFxLayer(CRoom* room, int32_t layer) { RemoveIntSwap(room->fxLayers, room->fxCount, layer); }
void CRoom::AddSequenceElement(CRoom* room, int32_t e)
{
    // Unlike the FX list, duplicates are accepted: an element added twice has to be removed twice.
    AppendInt(room->sequenceElements, room->sequenceCount, room->sequenceCapacity, e);
}
void CRoom::RemoveSequenceElement(CRoom* room, int32_t e)
{
    RemoveIntSwap(room->sequenceElements, room->sequenceCount, e);
}

// ---- assignment ----

void CRoom::Assign(CRoom* d, CRoom* s, bool clearFirst, bool createInstances)
{
    if (clearFirst) d->Clear();
    // With no source the call ends here, so it amounts to a plain Clear when clearFirst is set and
    // to nothing otherwise.
    if (!s) return;
    free(d->caption);
    d->caption = CopyText(s->caption);
    d->width = s->width;
    d->height = s->height;
    d->speed = s->speed;
    d->persistent = s->persistent;
    free(d->creationCodeName);
    d->creationCodeName = CopyText(s->creationCodeName);
    d->creationCode = s->creationCode;
    d->physicsEnabled = s->physicsEnabled;
    d->gravityX = s->gravityX;
    d->gravityY = s->gravityY;
    d->pixelsToMetres = s->pixelsToMetres;
    d->enableViews = s->enableViews;
    d->clearWindow = s->clearWindow;
    d->clearDisplayBuffer = s->clearDisplayBuffer;
    for (int k = 0; k < 8; ++k) {
        if (d == s) break;
        int32_t surface = d->views[k]->surfaceId;
        // The old camera is destroyed before the copy overwrites its id. The copy briefly holds
        // the source's camera id, which the clone then replaces; sharing the id would let a Clear
        // of one room destroy the other's camera. A failed clone leaves -1.
        CameraManager::DestroyCamera(d->views[k]->cameraId);
        *d->views[k] = *s->views[k];
        d->views[k]->surfaceId = surface;
        CCamera* clone = CameraManager::CloneCamera(s->views[k]->cameraId);
        d->views[k]->cameraId = clone ? clone->id : -1;
    }
    // The world is copied, so bodies made for this room do not go into the source's. If the source
    // has none, the destination keeps whatever world it had.
    if (s->physicsWorld && d != s) {
        delete d->physicsWorld;
        d->physicsWorld = new CPhysicsWorld(*s->physicsWorld);
    }
    // The layers must be in place before the instances are created, since the loop below looks up
    // each instance's layer in the destination room.
    Room_CopyLayers(d, s);
    if (d != s) {
        // A room created at run time gets its own copies of the records and a synthetic record
        // with offset 0; other rooms share the source's table.
        if (d->createdAtRunTime) {
            d->FreeOwnedTable();
            d->hasRecord = true;
            d->recordOffset = 0;
            if (s->instanceTable) {
                RoomInstanceTable* t = NewTable(s->instanceTable->count);
                for (int64_t k = 0; k < t->count; ++k) t->records[k] = new RoomInstanceRecord(*s->instanceTable->records[k]);
                d->instanceTable = t;
                d->ownsInstanceTable = true;
            }
        } else {
            d->FreeOwnedTable();
            d->hasRecord = s->hasRecord;
            d->recordOffset = s->recordOffset;
            d->instanceTable = s->instanceTable;
            // A share: the source replaces its table when an instance is added to it and frees it
            // when its records are cleared, which left this room reading freed records.
            if (d->instanceTable) ++d->instanceTable->holders;
            d->ownsInstanceTable = d->instanceTable != nullptr;
        }
    }
    // The first assignment copies the source's order as a whole; later ones skip this and append
    // ids in the creation loop. The flag changes only after that loop, so one call never uses both
    // ways and no id is entered twice by mixing them.
    if (s->creationOrderCount && !g_RoomFirstAssignmentDone)
        for (int32_t k = 0; k < s->creationOrderCount; ++k) AddCreationOrderId(d, s->creationOrder[k], s->creationOrderCount);
    RoomInstanceTable* table = s->instanceTable;
    if (createInstances && s->hasRecord && table) {
        for (int64_t k = 0; k < table->count; ++k) {
            const RoomInstanceRecord* r = table->records[k];
            // A negative object index names no object, so the record is passed over.
            if (r->objectIndex < 0) continue;
            bool carried = false;
            // A persistent instance arriving from the previous room may have been placed by this
            // very record. Matching ids skip the record, otherwise the room would hold the
            // instance twice.
            for (int32_t c = 0; c < s_carried.count && !carried; ++c) carried = s_carried.items[c]->id == r->id;
            if (carried) continue;
            auto* inst = new CInstance((float)r->x, (float)r->y, r->id, r->objectIndex, true);
            inst->creationCode = Code_Get(r->creationCode);
            inst->preCreateCode = Code_Get(r->preCreateCode);
            inst->image_xscale = r->xscale;
            inst->image_yscale = r->yscale;
            inst->image_speed = r->imageSpeed;
            inst->image_index = (float)r->imageIndex;
            inst->image_blend = r->colour & 0xFFFFFF;
            // The top byte is the alpha and the lower three are the blend: 0x80FFFFFF gives a
            // blend of 0xFFFFFF and an alpha of 128 / 255, about 0.5.
            inst->image_alpha = (float)(r->colour >> 24) / 255.0f;
            inst->image_angle = r->angle;
            bool plain = inst->image_xscale == 1 && inst->image_yscale == 1 && inst->image_angle == 0 &&
                         inst->image_blend == 0xFFFFFF && inst->image_alpha == 1;
            // The flag is set or cleared explicitly, so what the constructor left there does not
            // matter. One value off neutral, such as an angle of 90, clears it.
            inst->instFlags = plain ? (inst->instFlags | kInstPlainDraw) : (inst->instFlags & ~kInstPlainDraw);
            // Scale and angle were changed after construction, so the bounding box must be
            // computed again before use.
            inst->instFlags |= kInstBBoxStale;
            g_EventObject = inst->object_index;
            inst->CreatePhysicsBody(d);
            // On the layer that holds its element; an instance no layer names goes to its depth.
            CLayer* home = LayerManager::GetLayerFromID(d, LayerManager::GetInstanceLayerID(d, inst->id));
            if (home) LayerManager::AddInstanceToLayer(d, home, inst, 0);
            else LayerManager::AddInstance(d, inst);
            GC_AddPermanentRoot(inst);
            d->active.Append(inst);
            inst->AddToIdMap();
            inst->CollisionRefresh();
            if (g_RoomFirstAssignmentDone) AddCreationOrderId(d, inst->id, (int32_t)table->count);
        }
    }
    g_RoomFirstAssignmentDone = true;
    // Live instances of the source are duplicated with their ids, each into the matching list. The
    // constructor gets a placeholder position and object, which CopyFrom then replaces with the
    // source's state. A source without live instances adds nothing here.
    for (int pass = 0; pass < 2 && d != s; ++pass) {
        RoomInstanceList& from = pass == 0 ? s->active : s->deactivated;
        for (CInstance* src = from.head; src; src = src->next) {
            auto* inst = new CInstance(0, 0, src->id, Object_GetInternalIndex(), false);
            inst->CopyFrom(src, pass == 0);
            GC_AddPermanentRoot(inst);
            if (pass == 0) {
                d->active.Append(inst);
            } else {
                inst->instFlags |= kInstInDeactivatedList;
                d->deactivated.Append(inst);
            }
            inst->AddToIdMap();
        }
    }
}

// ---- saved state ----

namespace {
bool ReadS32(IBuffer* b, int32_t* out)
{
    RValue r;
    if (b->Read(eBuffer_S32, &r) != 0) return false;
    // Both integer and real values are accepted; other kinds become NaN, which the finite check
    // turns into a failure together with infinities.
    double v = RValue_Kind(&r) == VALUE_INT32 ? r.v32 : (RValue_Kind(&r) == VALUE_REAL ? r.val : NAN);
    RValue_Free(&r);
    if (!std::isfinite(v)) return false;
    *out = (int32_t)v;
    return true;
}
bool ReadF32(IBuffer* b, float* out)
{
    RValue r;
    if (b->Read(eBuffer_F32, &r) != 0 || RValue_Kind(&r) != VALUE_REAL) return false;
    *out = (float)r.val;
    return true;
}
bool ReadText(IBuffer* b, char** out)
{
    char* t = b->ReadString();
    if (!t) return false;
    *out = CopyText(t);
    KZ_FREE(t);
    return true;
}
}  // namespace

// Reads in stream order: caption, size, speed, persistence, creation code name, views, layers,
// then the active and the deactivated instances. Nothing is rolled back on failure, so a false
// result leaves the room partly filled.
bool CRoom::LoadFromBuffer(CRoom* room, IBuffer* b, bool registerInstances)
{
    int32_t v = 0;
    free(room->caption);
    room->caption = nullptr;
    if (!ReadText(b, &room->caption)) return false;
    if (!ReadS32(b, &room->width) || !ReadS32(b, &room->height) || !ReadS32(b, &room->speed) || !ReadS32(b, &v)) return false;
    room->persistent = v != 0;
    free(room->creationCodeName);
    room->creationCodeName = nullptr;
    if (!ReadText(b, &room->creationCodeName) || !ReadS32(b, &v)) return false;
    room->enableViews = v != 0;
    for (RoomView* view : room->views) {
        int32_t n[17] = {};
        float angle = 0;
        for (int k = 0; k < 17; ++k) {
            // Field 9 is the angle, the one float among the 17; it must be read in its place or
            // all later fields would shift.
            bool ok = k == 9 ? ReadF32(b, &angle) : ReadS32(b, &n[k]);
            if (!ok) return false;
        }
        view->visible = n[0] != 0;
        view->viewX = (float)n[1];
        view->viewY = (float)n[2];
        view->viewW = (float)n[3];
        view->viewH = (float)n[4];
        view->portX = n[5];
        view->portY = n[6];
        view->portW = n[7];
        view->portH = n[8];
        view->angle = angle;
        view->borderH = n[10];
        view->borderV = n[11];
        view->speedH = n[12];
        view->speedV = n[13];
        view->follow = n[14];
        view->surfaceId = n[15];
        view->cameraId = n[16];
    }
    int32_t layers = 0;
    if (!ReadS32(b, &layers) || layers < 0) return false;
    for (int32_t k = 0; k < layers; ++k)
        if (!Room_ReadSavedLayer(room, b)) return false;
    // A save made in the pass that (de)activated an instance finds it still in its old list: each
    // instance goes to the list its flag names, as the end of that pass would have moved it (the
    // ones deactivated then behind those already in the deactivated list). Left in the other list,
    // the activation built-ins would never find it again.
    std::vector<CInstance*> deactivatedLate;
    auto file = [room, registerInstances](CInstance* inst) {
        // The flag alone picks the list, so an instance saved as deactivated but since reactivated
        // ends up at the back of the active list.
        if (inst->instFlags & kInstDeactivated) {
            inst->instFlags |= kInstInDeactivatedList;
            room->deactivated.Append(inst);
        } else {
            room->active.Append(inst);
        }
        if (registerInstances) {
            inst->AddToIdMap();
            LayerManager::AddInstance(room, inst);
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        int32_t count = 0;
        if (!ReadS32(b, &count) || count < 0) return false;
        for (int32_t k = 0; k < count; ++k) {
            auto* inst = new CInstance(0, 0, 0, -1, false);
            if (!inst->ReadFromBuffer(b, true)) {
                // This instance is neither rooted nor on a list yet, so it is disposed of by hand.
                // The late ones are already rooted and are filed before returning, so that the
                // room holds them.
                inst->PreFree();
                delete inst;
                for (CInstance* late : deactivatedLate) file(late);
                return false;
            }
            GC_AddPermanentRoot(inst);
            // Held back until the saved deactivated list has been read: with D1 and D2 saved there
            // and A1 flagged in the active list, the result is D1, D2, A1.
            if (pass == 0 && (inst->instFlags & kInstDeactivated)) deactivatedLate.push_back(inst);
            else file(inst);
        }
    }
    for (CInstance* late : deactivatedLate) file(late);
    return true;
}
