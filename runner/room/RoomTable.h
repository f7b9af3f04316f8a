// The room table: every room asset by index with its name, and the room order (first, last, next
// and previous room). Filled by the ROOM chunk and the room order of the general header; grown by
// the room built-ins. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

class CRoom;
struct CChunk;

// The display settings that the room table resets at the start of data loading.
struct CRoomGuiSettings {
    float windowToViewScaleX = 1.0f, windowToViewScaleY = 1.0f;
    int32_t guiWidth = -1, guiHeight = -1;
    bool guiMaximise = false;
    float maximiseOffsetX = 2147483648.0f, maximiseOffsetY = 2147483648.0f;
    float maximiseScaleX = 1.0f, maximiseScaleY = 1.0f;
    bool guiTransform = false;
};
CRoomGuiSettings& Room_GetGuiSettings();

void Room_Init();
// The ROOM chunk loader: count n, then n record offsets (0 for an empty slot).
bool Room_Load(const CChunk& chunk);
// Fills the room order from a general header chunk (see GameHeader_Read for its position).
bool RoomOrder_Load(const CChunk& header);
void Room_SetNextInstanceId(uint32_t value);
void Room_SetSecondIdCounter(uint32_t value);
uint32_t Room_GetNextInstanceId();
uint32_t Room_GetSecondIdCounter();

CRoom* Room_GetByIndex(int32_t index);
bool Room_Exists(int32_t index);
int32_t Room_GetCount();
const char* Room_GetName(int32_t index);
int32_t Room_FindByName(const char* name);
void Room_ListIndices(std::vector<int32_t>& out);
int32_t Room_CountUsed();
int32_t Room_GetFirst();
int32_t Room_GetLast();
int32_t Room_GetNext(int32_t room);
int32_t Room_GetPrevious(int32_t room);
bool Room_IsFirst(const CRoom* room);
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t target, int32_t source);
bool Room_Prepare();
void Room_Free();
