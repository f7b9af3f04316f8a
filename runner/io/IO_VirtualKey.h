// Virtual keys: on-screen rectangles (GUI coordinates) that act as a key or a mouse button while a
// pointer contact is inside them. 128 slots; a script handle is the slot index + 1. Only slots 0 to
// 31 have a bit in the hit mask, so keys in later slots never respond.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kVirtualKeySlots = 128;
constexpr int32_t kVirtualKeyMagic = 854;
// Bytes of one slot in a saved block.
constexpr int32_t kVirtualKeySlotBytes = 44;

struct VirtualKey {
    int16_t flags = 0;  // bit 0 in use, bit 1 visible
    int16_t index = 0;
    int32_t x = 0, y = 0, right = 0, bottom = 0, width = 0, height = 0;
    int32_t spare0 = 0, spare1 = 0;
    int32_t key = 0;     // 1 to 255, or 0 for a mouse button
    int32_t button = 0;  // the button a key of 0 acts on
};
constexpr int16_t kVirtualKeyInUse = 1;
constexpr int16_t kVirtualKeyVisible = 2;

void VirtualKey_Init();
void VirtualKey_Shutdown();
// The first free slot, or -1.
int32_t VirtualKey_FindFree();
// Fills the first free slot (hidden, button 0) and returns its handle, or -1 when full.
int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t key);
void VirtualKey_Delete(int32_t slot);
void VirtualKey_DeleteAll();
// Handle-based operations of the built-ins; false for a handle outside 1 to the slot count (128
// unless a loaded game save brought fewer).
bool VirtualKey_Show(int32_t handle, bool visible);
bool VirtualKey_DeleteHandle(int32_t handle);
VirtualKey* VirtualKey_Get(int32_t slot);
// The table's slot count: 128, or as many as the last loaded block held.
int32_t VirtualKey_SlotCount();
// A loaded block's keys replace the table: `count` slots (0 to 128) from `keys`, the rest freed.
void VirtualKey_Replace(const VirtualKey* keys, int32_t count);
// Hit-tests this frame's contact copy and adds key and button state (after the pending copy).
void VirtualKey_Update();
// The visible keys' rectangles in window pixels (left, top, right, bottom per key), mapped from GUI
// coordinates onto the given application-surface area of a GUI of guiW x guiH.
void VirtualKey_GetDrawRects(int32_t areaLeft, int32_t areaTop, int32_t areaW, int32_t areaH, float guiW, float guiH,
                             std::vector<float>* out);

// Draws every visible key as a white rectangle over the finished frame (after each frame step).
// GUI coordinates map onto the window area the application surface occupies; the GUI size is the
// one the display settings give (the source below), else that area's size.
void VirtualKey_Draw();
using VirtualKeyGuiSize = void (*)(float* width, float* height);
void VirtualKey_SetGuiSizeSource(VirtualKeyGuiSize source);

// The table's block in game saves: little-endian magic, slot count and every slot.
void VirtualKey_Save(std::vector<uint8_t>* out);
// False (table untouched) for a wrong magic, a count above 128 or a block cut short.
bool VirtualKey_Load(const uint8_t* data, size_t size, size_t* consumed = nullptr);
