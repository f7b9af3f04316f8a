// The room table, the ROOM chunk loader and the room order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/datafile/DataFile.h"
#include "runner/layer/Camera.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"

namespace {
// The tables that own the rooms are never destroyed: Room_Free empties them at shutdown, and a game
// that ends without its shutdown (an uncaught script error ends the process from inside an event)
// keeps its rooms in them to the end. Freeing a room runs clean-up events, which must not run once
// the process is exiting; a destroyed vector would only have dropped the pointers to the rooms.
std::vector<CRoom*>& s_rooms = *new std::vector<CRoom*>();
std::vector<char*>& s_names = *new std::vector<char*>();
std::vector<int32_t> s_order;
// Rooms replaced by Room_Assign: they may still be the live or current room, so they are kept
// until Room_Free instead of being freed (or lost) at once.
std::vector<CRoom*>& s_retired = *new std::vector<CRoom*>();
uint32_t s_nextInstanceId = 0;
uint32_t s_secondIdCounter = 0;
CRoomGuiSettings s_gui;

char* CopyRoomText(const char* text) {
    if (!text) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = (char*)malloc(n);
    memcpy(copy, text, n);
    return copy;
}

char* NewRoomName(int32_t index) {
    char name[32];
    snprintf(name, sizeof(name), "__newroom%d", index);
    return CopyRoomText(name);
}

void FreeTable() {
    for (CRoom* r : s_rooms) delete r;
    for (CRoom* r : s_retired) delete r;
    for (char* n : s_names) free(n);
    s_rooms.clear();
    s_retired.clear();
    s_names.clear();
    s_order.clear();
}
}  // namespace

CRoomGuiSettings& Room_GetGuiSettings() { return s_gui; }

void Room_Init() {
    FreeTable();
    s_gui = CRoomGuiSettings();
}

bool Room_Load(const CChunk& chunk) {
    uint32_t count;
    const uint8_t* offsets;
    if (!Chunk_CountedList(chunk, 0, &count, &offsets) || count > 0x7FFFFFFEu) {
        KZ_ERROR_PRINTF("ROOM chunk: the room count does not fit the chunk's %u bytes\n", chunk.size);
        return false;
    }
    // A second ROOM chunk replaces the rooms; the room order comes from the header and stays.
    std::vector<int32_t> order = s_order;
    FreeTable();
    s_rooms.assign(count, nullptr);
    s_names.assign(count, nullptr);
    s_order = order;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = ReadLE32(offsets + 4 * i);
        if (record == 0) continue;
        uint32_t nameAt;
        const char* name = nullptr;
        if (!DataImage_ReadU32(record, &nameAt) || !DataImage_NameChecked(nameAt, &name)) {
            KZ_ERROR_PRINTF("ROOM chunk: room %u at offset %u lies outside the data file\n", i, record);
            ok = false;
            continue;
        }
        CRoom* room = new CRoom();
        if (!room->LoadFromChunk(record)) {
            KZ_ERROR_PRINTF("ROOM chunk: room %u (%s) could not be read\n", i, name ? name : "");
            delete room;
            ok = false;
            continue;
        }
        s_rooms[i] = room;
        s_names[i] = CopyRoomText(name);
    }
    // Cameras of the stored rooms' views keep their slots for the whole run.
    CameraManager::FixSearchStart();
    return ok;
}

bool RoomOrder_Load(const CChunk& header) {
    CGameHeader h;
    if (!GameHeader_Read(header, &h)) return false;
    s_order.resize(h.roomOrderCount);
    for (uint32_t i = 0; i < h.roomOrderCount; ++i) s_order[i] = (int32_t)ReadLE32(h.roomOrder + 4 * i);
    return true;
}

void Room_SetNextInstanceId(uint32_t value) { s_nextInstanceId = value; }
void Room_SetSecondIdCounter(uint32_t value) { s_secondIdCounter = value; }
uint32_t Room_GetNextInstanceId() { return s_nextInstanceId; }
uint32_t Room_GetSecondIdCounter() { return s_secondIdCounter; }

CRoom* Room_GetByIndex(int32_t index) {
    if (index < 0 || (size_t)index >= s_rooms.size()) return nullptr;
    return s_rooms[(size_t)index];
}
bool Room_Exists(int32_t index) { return Room_GetByIndex(index) != nullptr; }
int32_t Room_GetCount() { return (int32_t)s_rooms.size(); }

const char* Room_GetName(int32_t index) {
    if (!Room_Exists(index) || (size_t)index >= s_names.size() || !s_names[(size_t)index]) return "<undefined>";
    return s_names[(size_t)index];
}

int32_t Room_FindByName(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_rooms.size(); ++i)
        if (s_rooms[i] && i < s_names.size() && s_names[i] && strcmp(s_names[i], name) == 0) return (int32_t)i;
    return -1;
}

void Room_ListIndices(std::vector<int32_t>& out) {
    for (size_t i = 0; i < s_rooms.size(); ++i)
        if (s_rooms[i]) out.push_back((int32_t)i);
}

int32_t Room_CountUsed() {
    int32_t used = 0;
    for (CRoom* r : s_rooms) used += r != nullptr;
    return used;
}

int32_t Room_GetFirst() { return s_order.empty() ? -1 : s_order.front(); }
int32_t Room_GetLast() { return s_order.empty() ? -1 : s_order.back(); }

int32_t Room_GetNext(int32_t room) {
    if (s_order.size() < 2) return -1;
    for (size_t i = 0; i + 1 < s_order.size(); ++i)
        if (s_order[i] == room) return s_order[i + 1];
    return -1;
}

int32_t Room_GetPrevious(int32_t room) {
    if (s_order.size() < 2) return -1;
    for (size_t i = 1; i < s_order.size(); ++i)
        if (s_order[i] == room) return s_order[i - 1];
    return -1;
}

bool Room_IsFirst(const CRoom* room) { return room == Room_GetByIndex(Room_GetFirst()); }

int32_t Room_Add() {
    const int32_t index = (int32_t)s_names.size();
    s_names.push_back(NewRoomName(index));
    CRoom* room = new CRoom();
    room->createdAtRunTime = true;
    room->CreateEmptyRecord();
    s_rooms.resize(s_names.size(), nullptr);
    s_rooms[(size_t)index] = room;
    return index;
}

int32_t Room_Duplicate(int32_t index) {
    CRoom* source = Room_GetByIndex(index);
    if (!source) return -1;
    const int32_t added = (int32_t)s_rooms.size();
    s_names.resize((size_t)added, nullptr);
    s_names.push_back(NewRoomName(added));
    CRoom* room = new CRoom();
    room->createdAtRunTime = true;
    CRoom::Assign(room, source, false, false);
    s_rooms.push_back(room);
    return added;
}

bool Room_Assign(int32_t target, int32_t source) {
    CRoom* from = Room_GetByIndex(source);
    CRoom* old = Room_GetByIndex(target);
    if (!from || !old) return false;
    // The copy takes the source's record and instance table; its placed instances are created when
    // the room is entered. Creating them here would make live instances of a room nobody is in,
    // which entering the room would then create a second time under the same ids.
    CRoom* room = new CRoom();
    CRoom::Assign(room, from, false, false);
    s_retired.push_back(old);
    s_rooms[(size_t)target] = room;
    return true;
}

bool Room_Prepare() { return true; }

void Room_Free() {
    FreeTable();
}
