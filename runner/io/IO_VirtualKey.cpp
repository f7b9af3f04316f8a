/*
 * Keeps a fixed table of on-screen rectangles that turn touch or mouse contacts into key and
 * button states. Callers hold handles, which are the slot index plus one, so 0 is never a valid
 * handle. Each update maps the active frame contacts to GUI coordinates, gathers the slots they
 * hit in a bit mask and compares it with the previous mask to find presses and releases, which it
 * merges into the input module's frame tables. The same table can be turned into scaled draw
 * rectangles, and written to or restored from a byte block.
 */
#include "runner/io/IO_VirtualKey.h"

#include <cstdint>
#include <cstring>

#include "runner/io/IO_State.h"
#include "runner/value/RealCast.h"

namespace {

VirtualKey s_keys[kVirtualKeySlots];
// Slots in play, counted from the start of the table. VirtualKey_Replace can lower it, and
// searches, handles, updates, drawing and saving then stop there until the next replace or init.
int32_t s_slotCount = kVirtualKeySlots;
// Bit i is set when slot i was hit in the previous update.
uint32_t s_lastMask = 0;

// Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void PutI32(std::vector<uint8_t>* o, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) o->push_back(uint8_t(u >> (8 * i)));
}
void PutI16(std::vector<uint8_t>* o, int16_t v)
{
    const uint16_t u = uint16_t(v);
    o->push_back(uint8_t(u));
    o->push_back(uint8_t(u >> 8));
}
int32_t GetI32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
int16_t GetI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

}  // namespace

void VirtualKey_Init()
{
    s_slotCount = kVirtualKeySlots;
    for (int32_t i = 0; i < kVirtualKeySlots; ++i) {
        s_keys[i] = VirtualKey{};
        s_keys[i].index = int16_t(i);
    }
    s_lastMask = 0;
}

void VirtualKey_Shutdown() { VirtualKey_Init(); }

int32_t VirtualKey_FindFree()
{
    for (int32_t i = 0; i < s_slotCount; ++i)
        if (!(s_keys[i].flags & kVirtualKeyInUse)) return i;
    return -1;
}

// Returns a handle, or -1 when no slot is free. The new key has only the in-use flag, so it is not
// drawn until VirtualKey_Show, yet it already reacts to contacts.
int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t key)
{
    const int32_t slot = VirtualKey_FindFree();
    if (slot < 0) return -1;
    VirtualKey& k = s_keys[slot];
    k.flags = kVirtualKeyInUse;
    k.x = x;
    k.y = y;
    k.width = width;
    k.height = height;
    // Held to the integer range: a script may give any position and size.
    k.right = Int64_ClampToInt32(int64_t(x) + width);
    k.bottom = Int64_ClampToInt32(int64_t(y) + height);
    k.spare0 = k.spare1 = 0;
    k.key = key;
    k.button = 0;
    return slot + 1;
}

void VirtualKey_Delete(int32_t slot)
{
    if (slot < 0 || slot >= kVirtualKeySlots) return;
    // Clearing the flags is enough to free the slot, since VirtualKey_Add overwrites the remaining
    // fields except the index.
    s_keys[slot].flags = 0;
}

void VirtualKey_DeleteAll()
{
    for (VirtualKey& k : s_keys) k.flags = 0;
}

// A handle names one of the table's slots: all 128, or as many as a loaded game save brought.
static bool ValidHandle(int32_t handle) { return handle >= 1 && handle <= s_slotCount; }

bool VirtualKey_Show(int32_t handle, bool visible)
{
    if (!ValidHandle(handle)) return false;
    VirtualKey& k = s_keys[handle - 1];
    if (visible) k.flags |= kVirtualKeyVisible;
    else k.flags &= ~kVirtualKeyVisible;
    return true;
}

bool VirtualKey_DeleteHandle(int32_t handle)
{
    if (!ValidHandle(handle)) return false;
    VirtualKey_Delete(handle - 1);
    return true;
}

VirtualKey* VirtualKey_Get(int32_t slot) { return slot >= 0 && slot < kVirtualKeySlots ? &s_keys[slot] : nullptr; }

int32_t VirtualKey_SlotCount() { return s_slotCount; }

void VirtualKey_Replace(const VirtualKey* keys, int32_t count)
{
    // Bad arguments leave the table untouched; a null pointer is accepted only with a count of 0,
    // which empties it.
    if (count < 0 || count > kVirtualKeySlots || (count > 0 && !keys)) return;
    for (int32_t i = 0; i < kVirtualKeySlots; ++i) {
        if (i < count) {
            s_keys[i] = keys[i];
        } else {
            s_keys[i] = VirtualKey{};
            s_keys[i].index = int16_t(i);
        }
    }
    s_slotCount = count;
}

// Expects the contact copy and the frame tables to be ready for this frame, because it adds to the
// states already there.
void VirtualKey_Update()
{
    uint32_t mask = 0;
    PointerContact* contacts = IO_GetFrameContacts();
    for (int32_t c = 0; c < kIOContacts; ++c) {
        PointerContact& pc = contacts[c];
        if (pc.state >= 0) continue;
        float fx = 0, fy = 0;
        IO_TransformWindowPoint(float(pc.x), float(pc.y), &fx, &fy);
        // A GUI mapping may place a point beyond the integers (a huge or zero GUI size): such a
        // coordinate reads as the lowest one instead of an undefined conversion.
        const int32_t gx = Real_TruncToInt32(fx), gy = Real_TruncToInt32(fy);
        // The mask has one bit per slot, so only the first 32 slots can be hit.
        for (int32_t i = 0; i < 32 && i < s_slotCount; ++i) {
            const VirtualKey& k = s_keys[i];
            if (!(k.flags & kVirtualKeyInUse)) continue;
            // Right and bottom edges are exclusive: x 10 with width 20 covers 10 to 29, so keys
            // placed side by side never share a pixel.
            if (k.x <= gx && gx < k.right && k.y <= gy && gy < k.bottom) mask |= 1u << i;
        }
        // Consumes the contact in the frame copy, so it counts for one update only.
        pc.state = 0;
    }
    for (int32_t i = 0; i < s_slotCount; ++i) {
        const VirtualKey& k = s_keys[i];
        if (!(k.flags & kVirtualKeyInUse)) continue;
        // Shifting a 32-bit value by 32 or more is undefined; a zero bit makes later slots read as
        // neither hit nor changed.
        const uint32_t bit = i < 32 ? 1u << i : 0;
        const bool hit = (mask & bit) != 0, changed = ((mask ^ s_lastMask) & bit) != 0;
        if (k.key >= 1 && k.key <= 255) {
            // A touch lasting two frames gives down and pressed, then down alone, then released on
            // the third. Edges already set by the real keyboard are kept.
            if (hit) IO_SetKeyTables(k.key, true, IO_KeyReleased(k.key), IO_KeyPressed(k.key) || changed);
            else if (changed) IO_SetKeyTables(k.key, false, true, IO_KeyPressed(k.key));
        } else if (k.key == 0 && k.button >= 1 && k.button <= 5) {
            const int32_t b = k.button;
            const bool down = IO_ButtonDown(b, 0), pressed = IO_ButtonPressed(b, 0), released = IO_ButtonReleased(b, 0);
            if (hit && changed) IO_SetButtonTables(0, b, down, released, true);
            else if (hit) IO_SetButtonTables(0, b, true, released, pressed);
            else if (changed) IO_SetButtonTables(0, b, down, true, pressed);
        }
    }
    s_lastMask = mask;
}

void VirtualKey_GetDrawRects(int32_t areaLeft, int32_t areaTop, int32_t areaW, int32_t areaH, float guiW, float guiH,
                             std::vector<float>* out)
{
    out->clear();
    if (guiW <= 0 || guiH <= 0) return;
    // With an area 1280 wide at left 5 and a GUI 640 wide, the scale is 2 and x 10 lands at 25.
    const float sx = float(areaW) / guiW, sy = float(areaH) / guiH;
    for (int32_t i = 0; i < s_slotCount; ++i) {
        const VirtualKey& k = s_keys[i];
        if ((k.flags & (kVirtualKeyInUse | kVirtualKeyVisible)) != (kVirtualKeyInUse | kVirtualKeyVisible)) continue;
        out->push_back(float(k.x) * sx + float(areaLeft));
        out->push_back(float(k.y) * sy + float(areaTop));
        out->push_back(float(k.right) * sx + float(areaLeft));
        out->push_back(float(k.bottom) * sy + float(areaTop));
    }
}

void VirtualKey_Save(std::vector<uint8_t>* out)
{
    PutI32(out, kVirtualKeyMagic);
    PutI32(out, s_slotCount);
    for (int32_t i = 0; i < s_slotCount; ++i) {
        const VirtualKey& k = s_keys[i];
        PutI16(out, k.flags);
        PutI16(out, k.index);
        // This field order must match the list in VirtualKey_Load. Each slot takes two 16-bit and
        // ten 32-bit values, 44 bytes, so two slots make a block of 96 with the header.
        for (int32_t v : {k.x, k.y, k.right, k.bottom, k.width, k.height, k.spare0, k.spare1, k.key, k.button})
            PutI32(out, v);
    }
}

bool VirtualKey_Load(const uint8_t* data, size_t size, size_t* consumed)
{
    if (consumed) *consumed = 0;
    if (!data || size < 8 || GetI32(data) != kVirtualKeyMagic) return false;
    const int32_t count = GetI32(data + 4);
    // More slots than the table has, or fewer bytes than the count needs: refused, table kept.
    if (count < 0 || count > kVirtualKeySlots) return false;
    // The size was checked to be at least 8 above, so this subtraction cannot wrap.
    if (size_t(count) * kVirtualKeySlotBytes > size - 8) return false;
    const uint8_t* p = data + 8;
    // Decoded here first, so the live table changes only once the whole block has been read.
    VirtualKey block[kVirtualKeySlots];
    for (int32_t i = 0; i < count; ++i, p += kVirtualKeySlotBytes) {
        VirtualKey& k = block[i];
        k.flags = GetI16(p);
        k.index = GetI16(p + 2);
        int32_t* fields[] = {&k.x, &k.y, &k.right, &k.bottom, &k.width, &k.height, &k.spare0, &k.spare1, &k.key, &k.button};
        for (int f = 0; f < 10; ++f) *fields[f] = GetI32(p + 4 + 4 * f);
    }
    VirtualKey_Replace(block, count);
    if (consumed) *consumed = 8 + size_t(count) * kVirtualKeySlotBytes;
    return true;
}
