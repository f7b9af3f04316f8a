/*
 * Collects window events and turns them into one steady input snapshot per frame. The handlers
 * write mainly into s_p between frames; IO_Update clears the frame's presses and releases, then
 * fills s_f from s_p or from a command-line playback file, and the queries read s_f. The input
 * recorder runs after that copy, so a replayed frame overwrites live input. IO_Init resets this
 * state and opens the command-line file, so the path must be set before it. Code that writes the
 * key tables must keep s_fBits and s_pBits in step, because key searches look only at the bits.
 */
#include "runner/io/IO_State.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "runner/io/Gamepad.h"
#include "runner/io/IO_Input.h"
#include "runner/io/IO_Record.h"
#include "runner/io/IO_VirtualKey.h"
#include "runner/platform/UTF8.h"

namespace {
void (*s_characterSink)(uint32_t code) = nullptr;

// What scripts and events see for the whole frame.
struct FrameState {
    uint8_t keyDown[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    int32_t keyboardKey, lastKey;
    uint32_t lastChar;
    // One unit more than the longest string, so the closing zero always has room.
    uint32_t str[kIOStringMax + 1];
    bool anyPressed, anyDown, anyReleased;
    int32_t lastButton[kIODevices], button[kIODevices];
    // Button numbers start at 1, so button b is at index b - 1 in the button tables.
    uint8_t buttonDown[kIODevices][kIOButtons];
    uint8_t buttonPressed[kIODevices][kIOButtons];
    uint8_t buttonReleased[kIODevices][kIOButtons];
    uint8_t wheelUp[kIODevices], wheelDown[kIODevices];
    int32_t rawX[kIODevices], rawY[kIODevices];
    float wheelDX[kIODevices], wheelDY[kIODevices];
    int32_t mouseX, mouseY;
    int32_t screenX, screenY;
    int32_t deltaX, deltaY, lastMouseX, lastMouseY;
};

// What the window handlers wrote since the last update (device 0 only for buttons).
struct PendingState {
    uint8_t keyDown[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    // previousHeld is the key that was current before the latest key-down; IO_OnKeyUp returns to
    // it if it is still held.
    int32_t keyboardKey, lastKey, previousHeld;
    uint32_t lastChar;
    uint32_t str[kIOStringMax + 1];
    int32_t lastButton, button;
    uint8_t buttonDown[kIOButtons], buttonPressed[kIOButtons], buttonReleased[kIOButtons];
    bool wheelUp, wheelDown;
    float wheelDX, wheelDY;
    int32_t mouseX, mouseY;
    // Bit 0 says whether a contact is down on the device. The previous copy is from the last
    // frame, and the difference between the two gives presses and releases.
    int32_t touchDown[kIODevices], touchDownPrevious[kIODevices];
};

FrameState s_f;
PendingState s_p;

// Which keys have state, one bit a key, kept beside the tables as they are written, so that the
// keyboard pass finds the keys to look at without reading every key's entries: `down` the keys with
// their down entry set, `edge` those with a press or release entry set. Each holds at least the keys
// whose entries are set (a bit may stay set over entries cleared, never the other way round).
struct KeyBits {
    // Sixty-four keys share a word: key 160 is bit 32 of word 2, as 160 = 2 * 64 + 32.
    uint64_t down[kIOKeyCount / 64], edge[kIOKeyCount / 64];
    static uint64_t Bit(int32_t k) { return uint64_t(1) << (k & 63); }
    // Overwrites both bits of the key, so callers pass its whole current state and not only the
    // part that changed.
    void Put(int32_t k, bool isDown, bool isEdge)
    {
        uint64_t& d = down[k >> 6];
        uint64_t& e = edge[k >> 6];
        d = isDown ? d | Bit(k) : d & ~Bit(k);
        e = isEdge ? e | Bit(k) : e & ~Bit(k);
    }
    void Clear()
    {
        for (uint64_t& w : down) w = 0;
        for (uint64_t& w : edge) w = 0;
    }
    // Goes with zeroing the press and release tables; held keys keep their down bits.
    void ClearEdges()
    {
        for (uint64_t& w : edge) w = 0;
    }
    // Rebuilds the bits after the tables were filled in bulk without calling Put for each key.
    void Rescan(const uint8_t* isDown, const uint8_t* pressed, const uint8_t* released)
    {
        for (int32_t k = 0; k < kIOKeyCount; ++k) Put(k, isDown[k], pressed[k] || released[k]);
    }
};
KeyBits s_fBits, s_pBits;
// One length serves the frame and the pending string.
int32_t s_strLen = 0;
// Makes the next IO_CopyPendingState merge the frame state into the pending state once, before
// copying the other way.
bool s_firstFrame = true;
int32_t s_modifiers = 0;
int32_t s_keyMap[kIOKeyCount];
bool s_keyMapReady = false;
bool s_locked = false;
// Locked frames that still report no mouse movement after the lock changed.
int32_t s_lockSkip = 0;
// Live contacts, changed by the handlers as events arrive. s_frameContacts is the copy taken by
// IO_CopyContactsForFrame.
PointerContact s_contacts[kIOContacts];
PointerContact s_frameContacts[kIOContacts];
IOWindowHooks s_hooks;
IOGuiMatrixSource s_guiMatrix = nullptr;

// Command-line recording or playback.
char s_cmdPath[1024] = {};
// These tell the chosen mode; s_cmdFile is null when the file did not open, so both are tested
// before use.
bool s_cmdPlayback = false, s_cmdRecording = false;
FILE* s_cmdFile = nullptr;

bool ValidKey(int32_t k) { return k >= 0 && k < kIOKeyCount; }
bool ValidButton(int32_t b) { return b >= 1 && b <= kIOButtons; }
bool ValidDevice(int32_t d) { return d >= 0 && d < kIODevices; }
// A contact is in use while its state is negative. Lifting it stores state 0, which frees the slot
// for the next press.
bool Active(const PointerContact& c) { return c.state < 0; }

// Builds a map of each key to itself on first use, so the map can be read or changed before
// IO_Init.
void EnsureKeyMap()
{
    if (s_keyMapReady) return;
    for (int32_t i = 0; i < kIOKeyCount; ++i) s_keyMap[i] = i;
    s_keyMapReady = true;
}

int32_t MapKey(int32_t key)
{
    EnsureKeyMap();
    // A key out of range comes back unchanged, and a mapped value may be out of range too, so the
    // handlers check the result and not the input.
    return ValidKey(key) ? s_keyMap[key] : key;
}

// Clears both sides, since anything left pending would return with the next copy. The keyboard
// string is not touched; IO_Clear empties it separately.
void ClearKeyState()
{
    std::memset(s_f.keyDown, 0, sizeof s_f.keyDown);
    std::memset(s_f.keyPressed, 0, sizeof s_f.keyPressed);
    std::memset(s_f.keyReleased, 0, sizeof s_f.keyReleased);
    std::memset(s_p.keyDown, 0, sizeof s_p.keyDown);
    std::memset(s_p.keyPressed, 0, sizeof s_p.keyPressed);
    std::memset(s_p.keyReleased, 0, sizeof s_p.keyReleased);
    s_f.keyboardKey = s_f.lastKey = 0;
    s_p.keyboardKey = s_p.lastKey = s_p.previousHeld = 0;
    s_f.lastChar = s_p.lastChar = 0;
    s_f.anyPressed = s_f.anyDown = s_f.anyReleased = false;
    s_modifiers = 0;
    s_fBits.Clear();
    s_pBits.Clear();
}

// The first update keeps what scripts or the loader put into the frame state before it. Events
// that already arrived are kept as well: the tables are merged and a variable keeps its pending
// value when it has one.
void CopyFrameToPending()
{
    // The string needs nothing: its setter writes the pending string too.
    if (!s_p.lastChar) s_p.lastChar = s_f.lastChar;
    if (!s_p.keyboardKey) s_p.keyboardKey = s_f.keyboardKey;
    if (!s_p.lastKey) s_p.lastKey = s_f.lastKey;
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        s_p.keyDown[k] |= s_f.keyDown[k];
        s_p.keyPressed[k] |= s_f.keyPressed[k];
        s_p.keyReleased[k] |= s_f.keyReleased[k];
    }
    // The bits must be merged with the tables, or IO_NextKeyWithState would pass over keys set
    // before the first update.
    for (int32_t w = 0; w < kIOKeyCount / 64; ++w) {
        s_pBits.down[w] |= s_fBits.down[w];
        s_pBits.edge[w] |= s_fBits.edge[w];
    }
    for (int32_t b = 0; b < kIOButtons; ++b) {
        s_p.buttonDown[b] |= s_f.buttonDown[0][b];
        s_p.buttonPressed[b] |= s_f.buttonPressed[0][b];
        s_p.buttonReleased[b] |= s_f.buttonReleased[0][b];
    }
    if (!s_p.lastButton) s_p.lastButton = s_f.lastButton[0];
    if (!s_p.button) s_p.button = s_f.button[0];
    s_p.wheelUp |= s_f.wheelUp[0] != 0;
    s_p.wheelDown |= s_f.wheelDown[0] != 0;
    if (s_p.wheelDY == 0) s_p.wheelDY = s_f.wheelDY[0];
}

// Without the hook every key counts as up.
bool SystemKeyDown(int32_t vk) { return s_hooks.systemKeyDown && s_hooks.systemKeyDown(vk); }

// Left and right shift arrive only as "shift": their own state comes from the system each frame.
void UpdateSideShift(int32_t vk)
{
    const bool system = SystemKeyDown(vk);
    if (system && s_p.keyDown[16]) {
        // s_f.keyDown still holds the previous frame here, which is how a new press is told from a
        // held key. This must therefore run before the pending tables are copied.
        if (!s_f.keyDown[vk]) s_p.keyPressed[vk] = 1;
        s_p.keyDown[vk] = 1;
        s_p.keyReleased[vk] = 0;
    } else {
        s_p.keyPressed[vk] = 0;
        if (system != (s_f.keyDown[vk] != 0)) s_p.keyReleased[vk] = 1;
        s_p.keyDown[vk] = 0;
    }
    // The entries above were written directly, so the bits are set from their final values.
    s_pBits.Put(vk, s_p.keyDown[vk], s_p.keyPressed[vk] || s_p.keyReleased[vk]);
}

// Brings the pending state into the frame. Lasting states such as held keys are copied and stay
// pending, while presses, releases and wheel steps are passed on once and then cleared.
void IO_CopyPendingState()
{
    if (s_firstFrame) {
        s_firstFrame = false;
        CopyFrameToPending();
    }
    // Both sides are settled first so that their results are part of the tables copied below.
    UpdateSideShift(160);
    UpdateSideShift(161);
    s_f.lastChar = s_p.lastChar;
    std::memcpy(s_f.str, s_p.str, sizeof s_f.str);
    s_f.lastKey = s_p.lastKey;
    s_f.keyboardKey = s_p.keyboardKey;
    std::memcpy(s_f.keyDown, s_p.keyDown, sizeof s_f.keyDown);
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        s_f.keyPressed[k] |= s_p.keyPressed[k];
        s_f.keyReleased[k] |= s_p.keyReleased[k];
    }
    for (int32_t w = 0; w < kIOKeyCount / 64; ++w) {
        s_fBits.down[w] = s_pBits.down[w];
        // Edge bits are merged like the edge tables, while the down bits are replaced like the
        // down table.
        s_fBits.edge[w] |= s_pBits.edge[w];
    }
    s_pBits.ClearEdges();
    s_f.lastButton[0] = s_p.lastButton;
    s_f.button[0] = s_p.button;
    std::memcpy(s_f.buttonDown[0], s_p.buttonDown, kIOButtons);
    s_f.wheelUp[0] = s_p.wheelUp;
    s_f.wheelDown[0] = s_p.wheelDown;
    s_f.wheelDX[0] = s_p.wheelDX;
    s_f.wheelDY[0] = s_p.wheelDY;
    // Without the hook the previous screen position stays.
    if (s_hooks.cursorScreen) s_hooks.cursorScreen(&s_f.screenX, &s_f.screenY);
    s_f.mouseX = s_p.mouseX;
    s_f.mouseY = s_p.mouseY;

    // The mouse device: the contact the left button holds, else 0 unless a touch holds contact 0.
    int32_t mouseDevice = 0;
    bool found = false;
    for (int32_t d = 0; d < kIODevices; ++d) {
        PointerContact& c = s_contacts[d];
        // Id 0 marks the contact that IO_OnButtonDown made for the left button; its slot number is
        // the device the mouse acts as. With touches in slots 0 and 1, a click takes slot 2 and
        // the mouse is device 2.
        if (Active(c) && c.id == 0) {
            c.x = s_f.mouseX;
            c.y = s_f.mouseY;
            c.state = kContactMoved;
            mouseDevice = d;
            found = true;
            break;
        }
    }
    // A touch holds slot 0 and the mouse has no contact, so -1 keeps the mouse's position and its
    // presses and releases out of the device tables.
    if (!found && Active(s_contacts[0]) && s_contacts[0].id != 0) mouseDevice = -1;
    if (mouseDevice >= 0) {
        s_f.rawX[mouseDevice] = s_f.mouseX;
        s_f.rawY[mouseDevice] = s_f.mouseY;
        for (int32_t b = 0; b < kIOButtons; ++b) {
            s_f.buttonPressed[mouseDevice][b] |= s_p.buttonPressed[b];
            s_f.buttonReleased[mouseDevice][b] |= s_p.buttonReleased[b];
        }
    }
    // A touch that held contact 0 and has lifted: device 0 reports the release even though the
    // mouse is device 0 again this frame (otherwise the release would be lost).
    if (mouseDevice == 0 && !found && (s_p.touchDownPrevious[0] & 1) && !(s_p.touchDown[0] & 1)) {
        s_f.buttonDown[0][0] = s_p.buttonDown[0];
        if (!s_p.buttonDown[0]) s_f.buttonReleased[0][0] = 1;
    }
    // Button 1 of the touch devices follows their contacts.
    for (int32_t d = mouseDevice < 0 ? 0 : 1; d < kIODevices; ++d) {
        const bool now = (s_p.touchDown[d] & 1) != 0, before = (s_p.touchDownPrevious[d] & 1) != 0;
        s_f.buttonDown[d][0] = now;
        if (now && !before) s_f.buttonPressed[d][0] = 1;
        if (!now && before) s_f.buttonReleased[d][0] = 1;
    }
    // Must follow the loop and the test before it, which both compare the old and new bits.
    std::memcpy(s_p.touchDownPrevious, s_p.touchDown, sizeof s_p.touchDown);

    // The down tables are not cleared: a key or button stays held until its up event, even if no
    // event arrives for many frames.
    std::memset(s_p.keyPressed, 0, sizeof s_p.keyPressed);
    std::memset(s_p.keyReleased, 0, sizeof s_p.keyReleased);
    std::memset(s_p.buttonPressed, 0, sizeof s_p.buttonPressed);
    std::memset(s_p.buttonReleased, 0, sizeof s_p.buttonReleased);
    s_p.wheelUp = s_p.wheelDown = false;
    s_p.wheelDX = s_p.wheelDY = 0;
}

// Free, the delta is the distance from the last frame's position. Locked, it is the distance from
// the middle of the client area, because the pointer is put back there each frame.
void UpdateMouseDelta()
{
    if (s_locked) {
        int32_t w = 0, h = 0;
        if (s_hooks.clientSize) s_hooks.clientSize(&w, &h);
        const int32_t cx = w / 2, cy = h / 2;
        if (s_lockSkip > 0) {
            // For these frames the position may still be from before the pointer was centred,
            // which would show as a jump.
            --s_lockSkip;
            s_f.deltaX = s_f.deltaY = 0;
        } else {
            // In an 800 by 600 client area the middle is 400, 300, so a mouse at 410, 295 gives
            // 10, -5.
            s_f.deltaX = s_f.mouseX - cx;
            s_f.deltaY = s_f.mouseY - cy;
        }
        // Runs after the delta is taken, so the next frame measures from the middle again.
        if (s_hooks.warpMouse) s_hooks.warpMouse(cx, cy);
    } else {
        s_f.deltaX = s_f.mouseX - s_f.lastMouseX;
        s_f.deltaY = s_f.mouseY - s_f.lastMouseY;
    }
    // Kept up to date while locked too, so the first delta after unlocking does not span the whole
    // locked time.
    s_f.lastMouseX = s_f.mouseX;
    s_f.lastMouseY = s_f.mouseY;
}

void CloseCommandLineFile()
{
    // May be called with no file open; clearing the pointer prevents a second close.
    if (s_cmdFile) std::fclose(s_cmdFile);
    s_cmdFile = nullptr;
}

void OpenCommandLineFile()
{
    CloseCommandLineFile();
    if (!s_cmdPath[0]) return;
    // Recording opens with "w+b", which empties an existing file. If opening fails, s_cmdFile
    // stays null and IO_Update uses live input.
    s_cmdFile = std::fopen(s_cmdPath, s_cmdPlayback ? "rb" : "w+b");
    // A folder opens for reading but gives no bytes: it is no recording.
    struct stat st;
    if (s_cmdFile && (fstat(fileno(s_cmdFile), &st) != 0 || S_ISDIR(st.st_mode))) CloseCommandLineFile();
    if (s_cmdFile) std::setvbuf(s_cmdFile, nullptr, _IONBF, 0);
    else std::fprintf(stderr, "Unable to open input %s file %s\n", s_cmdPlayback ? "playback" : "record", s_cmdPath);
}

// Writes the lowest byte first whatever the machine's own order, and moves the caller's pointer on
// by four. GetI32 is its exact reverse, so a field moved on one side must be moved on the other.
void PutI32(uint8_t*& p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
    p += 4;
}
int32_t GetI32(const uint8_t*& p)
{
    const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    return int32_t(u);
}

}  // namespace

// ---- window handlers ----

void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat)
{
    // Modifiers are taken even when the key itself is then refused.
    s_modifiers = modifiers;
    const int32_t k = MapKey(key);
    if (!ValidKey(k)) return;
    // Hold A and then press B: A is remembered here, and releasing B makes A the current key
    // again.
    s_p.previousHeld = s_p.keyboardKey;
    s_p.keyboardKey = k;
    s_p.lastKey = k;
    // Neither an automatic repeat nor a second down event for a held key counts as a new press.
    if (s_p.keyDown[k] != 1 && !repeat) s_p.keyPressed[k] = 1;
    s_p.keyDown[k] = 1;
    s_pBits.Put(k, true, s_p.keyPressed[k] || s_p.keyReleased[k]);
}

void IO_OnKeyUp(int32_t key, int32_t modifiers)
{
    s_modifiers = modifiers;
    const int32_t k = MapKey(key);
    if (!ValidKey(k)) return;
    if (s_p.keyboardKey == k) {
        const int32_t prev = s_p.previousHeld;
        // The earlier key returns only if it is another key and still down; otherwise no key is
        // current.
        s_p.keyboardKey = (ValidKey(prev) && prev != k && s_p.keyDown[prev]) ? prev : 0;
    }
    // An up event for a key not held reports no release. The press entry is left alone, so a tap
    // within one frame shows as pressed and released but not down.
    if (s_p.keyDown[k]) {
        s_p.keyDown[k] = 0;
        s_p.keyReleased[k] = 1;
        s_pBits.Put(k, false, true);
    }
}

void IO_SetCharacterSink(void (*sink)(uint32_t code)) { s_characterSink = sink; }

void IO_OnChar(uint32_t code)
{
    // The sink receives every code, including the control codes that stay out of the string below.
    if (s_characterSink) s_characterSink(code);
    s_p.lastChar = code;
    // When the string is nearly full it starts over with its last unit at index 0, which leaves
    // room for the new code and the closing zero.
    if (s_strLen >= kIOStringMax - 1) {
        s_p.str[0] = s_p.str[s_strLen > 0 ? s_strLen - 1 : 0];
        s_strLen = 1;
    }
    // Code 8 removes the last unit. Other codes below 32 change only the last character.
    if (code == 8) {
        if (s_strLen > 0) --s_strLen;
    } else if (code >= 32) {
        s_p.str[s_strLen++] = code;
    }
    s_p.str[s_strLen] = 0;
}

// Only the latest position before an update reaches the frame.
void IO_OnMouseMove(int32_t x, int32_t y)
{
    s_p.mouseX = x;
    s_p.mouseY = y;
}

void IO_OnButtonDown(int32_t b, int32_t x, int32_t y)
{
    if (!ValidButton(b)) return;
    s_p.lastButton = s_p.button = b;
    if (!s_p.buttonDown[b - 1]) s_p.buttonPressed[b - 1] = 1;
    s_p.buttonDown[b - 1] = 1;
    // Only button 1 takes a contact, so the other buttons never occupy a touch slot.
    if (b != 1) return;
    for (int32_t i = 0; i < kIODevices; ++i) {
        PointerContact& c = s_contacts[i];
        // The first free slot is taken. If all are busy the button tables still record the press,
        // but no contact is made.
        if (Active(c)) continue;
        c = PointerContact{kContactDown, x, y, 0};
        s_p.touchDown[i] = 1;
        break;
    }
}

void IO_OnButtonUp(int32_t b, int32_t x, int32_t y)
{
    if (!ValidButton(b)) return;
    // A press that has not reached a frame yet is kept, so a click shorter than a frame is seen
    // as pressed and released in the next one (as keys are).
    s_p.button = 0;
    s_p.buttonDown[b - 1] = 0;
    s_p.buttonReleased[b - 1] = 1;
    if (b != 1) return;
    for (int32_t i = 0; i < kIODevices; ++i) {
        PointerContact& c = s_contacts[i];
        // The contact is found by id 0, because touches may have put it in any slot.
        if (!Active(c) || c.id != 0) continue;
        c = PointerContact{0, x, y, 0};
        s_p.touchDown[i] = 0;
        break;
    }
}

void IO_OnMouseDown(int32_t b) { IO_OnButtonDown(b, s_p.mouseX, s_p.mouseY); }
void IO_OnMouseUp(int32_t b) { IO_OnButtonUp(b, s_p.mouseX, s_p.mouseY); }
void IO_OnMouseDown(int32_t b, int32_t x, int32_t y)
{
    // The position is stored first so that the frame's mouse position agrees with the place of the
    // click.
    IO_OnMouseMove(x, y);
    IO_OnButtonDown(b, x, y);
}
void IO_OnMouseUp(int32_t b, int32_t x, int32_t y)
{
    IO_OnMouseMove(x, y);
    IO_OnButtonUp(b, x, y);
}

void IO_OnWheelUp(float notchesY)
{
    s_p.wheelDX = 0;
    // The amount replaces the earlier one: two events before an update leave only the last amount.
    s_p.wheelDY = notchesY;
    s_p.wheelUp = true;
}
void IO_OnWheelDown(float notchesY)
{
    s_p.wheelDX = 0;
    s_p.wheelDY = notchesY;
    s_p.wheelDown = true;
}

// The slot number serves as the device number. Slots from kIODevices up are still tracked as
// contacts but have no device state.
void IO_OnPointerDown(int32_t id, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < kIOContacts; ++i) {
        PointerContact& c = s_contacts[i];
        if (Active(c)) continue;
        c = PointerContact{kContactDown, x, y, id};
        if (i < kIODevices) {
            // Raw positions go straight into the frame state, without waiting for the next update.
            s_f.rawX[i] = x;
            s_f.rawY[i] = y;
            s_p.touchDown[i] = 1;
        }
        return;
    }
}

void IO_OnPointerUpdate(int32_t id, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < kIOContacts; ++i) {
        PointerContact& c = s_contacts[i];
        // Movement of an id with no active contact is ignored.
        if (!Active(c) || c.id != id) continue;
        c.x = x;
        c.y = y;
        c.state = kContactMoved;
        if (i < kIODevices) {
            s_f.rawX[i] = x;
            s_f.rawY[i] = y;
            s_p.touchDown[i] = 1;
        }
        return;
    }
}

void IO_OnPointerUp(int32_t id, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < kIOContacts; ++i) {
        PointerContact& c = s_contacts[i];
        if (!Active(c) || c.id != id) continue;
        if (i < kIODevices) {
            s_f.rawX[i] = x;
            s_f.rawY[i] = y;
            s_p.touchDown[i] = 0;
        }
        // Id -1 leaves the freed slot belonging to no pointer.
        c = PointerContact{0, x, y, -1};
        return;
    }
}

void IO_ClearKeyboardState() { IO_ClearKeys(); }
void IO_ClearMouseState(int32_t device) { IO_ClearDevice(device); }

// ---- frame ----

void IO_Init()
{
    for (PointerContact& c : s_frameContacts) c = PointerContact{};
    for (PointerContact& c : s_contacts) c = PointerContact{};
    // IO_Clear covers device 0 only, which is why the loop below starts at 1.
    IO_Clear();
    for (int32_t d = 1; d < kIODevices; ++d) IO_ClearDevice(d);
    std::memset(s_p.touchDown, 0, sizeof s_p.touchDown);
    // Otherwise a touch from the last run would be reported as released in the first frame.
    std::memset(s_p.touchDownPrevious, 0, sizeof s_p.touchDownPrevious);
    for (int32_t d = 0; d < kIODevices; ++d) s_f.rawX[d] = s_f.rawY[d] = 0;
    s_firstFrame = true;
    // A run starts with the mouse free, as the window's own lock flag does: a lock left by the
    // game before this one in the process (game_change) would hold the new window's cursor.
    s_locked = false;
    s_lockSkip = 0;
    IO_ResetKeyMap();
    // Uses the path stored by IO_SetCommandLineFile; with no path, nothing is opened.
    OpenCommandLineFile();
    VirtualKey_Init();
}

// Runs once per frame. The edges of the last frame are cleared first, so a press or release is
// visible for exactly one update.
void IO_Update()
{
    std::memset(s_f.keyPressed, 0, sizeof s_f.keyPressed);
    std::memset(s_f.keyReleased, 0, sizeof s_f.keyReleased);
    s_fBits.ClearEdges();
    std::memset(s_f.buttonPressed, 0, sizeof s_f.buttonPressed);
    std::memset(s_f.buttonReleased, 0, sizeof s_f.buttonReleased);
    std::memset(s_f.wheelUp, 0, sizeof s_f.wheelUp);
    std::memset(s_f.wheelDown, 0, sizeof s_f.wheelDown);
    // Only a played-back frame sets the any-key flags; they never outlive it.
    s_f.anyPressed = s_f.anyDown = s_f.anyReleased = false;
    if (s_cmdPlayback && s_cmdFile) {
        // The file plays pad 0 too: live pads are not read meanwhile, as live keys are not.
        uint8_t block[kIOFrameBlockSize];
        // Only a whole block is applied. At the end of the file nothing is read and live input
        // stays off, so held keys and positions remain as the last block left them.
        const size_t got = std::fread(block, 1, sizeof block, s_cmdFile);
        if (got == sizeof block) IO_ReadFrameBlock(block);
        // A file cut inside a frame: that frame is not played, and the file is at its end after it,
        // so this is said once.
        else if (got > 0)
            std::fprintf(stderr, "Input playback file %s ends inside a frame: %zu of its %d bytes\n", s_cmdPath, got,
                         kIOFrameBlockSize);
    } else {
        // The order matters: the delta needs this frame's mouse position, and the recorder must
        // see the state after the copy. In playback its values would be lost if the copy came
        // later.
        IO_CopyPendingState();
        UpdateMouseDelta();
        VirtualKey_Update();
        if (InputRecorder_IsRecording()) InputRecorder_RecordFrame();
        else if (InputRecorder_IsPlaying()) InputRecorder_PlayFrame();
        Gamepad_Update();
    }
    // Written last, so the block holds the frame as scripts will see it, replayed values included.
    if (s_cmdRecording && s_cmdFile) {
        uint8_t block[kIOFrameBlockSize];
        IO_WriteFrameBlock(block);
        std::fwrite(block, 1, sizeof block, s_cmdFile);
        std::fflush(s_cmdFile);
    }
}

void IO_Poll() { IO_Update(); }

void IO_Shutdown()
{
    CloseCommandLineFile();
    VirtualKey_Shutdown();
    Gamepad_Shutdown();
}

void IO_Clear()
{
    s_strLen = 0;
    s_f.str[0] = s_p.str[0] = 0;
    ClearKeyState();
    IO_ClearDevice(0);
}

void IO_ClearKeys() { ClearKeyState(); }

// Cleared on both sides, or the next copy would set a held key again.
void IO_ClearKey(int32_t k)
{
    if (!ValidKey(k)) return;
    s_f.keyDown[k] = s_f.keyPressed[k] = s_f.keyReleased[k] = 0;
    s_p.keyDown[k] = s_p.keyPressed[k] = s_p.keyReleased[k] = 0;
    s_fBits.Put(k, false, false);
    s_pBits.Put(k, false, false);
}

void IO_ClearButton(int32_t b, int32_t d)
{
    if (!ValidButton(b) || !ValidDevice(d)) return;
    s_f.buttonDown[d][b - 1] = s_f.buttonPressed[d][b - 1] = s_f.buttonReleased[d][b - 1] = 0;
    // Pending button tables exist for device 0 only; for the other devices the touch bit is what
    // the next copy reads.
    if (d == 0) s_p.buttonDown[b - 1] = s_p.buttonPressed[b - 1] = s_p.buttonReleased[b - 1] = 0;
    s_p.touchDown[d] &= ~(1 << (b - 1));
}

void IO_ClearDevice(int32_t d)
{
    if (!ValidDevice(d)) return;
    s_f.lastButton[d] = s_f.button[d] = 0;
    std::memset(s_f.buttonDown[d], 0, kIOButtons);
    std::memset(s_f.buttonPressed[d], 0, kIOButtons);
    std::memset(s_f.buttonReleased[d], 0, kIOButtons);
    s_p.touchDown[d] = 0;
    s_f.wheelUp[d] = s_f.wheelDown[d] = 0;
    // The other devices have no pending buttons or wheel to clear.
    if (d != 0) return;
    s_p.lastButton = s_p.button = 0;
    std::memset(s_p.buttonDown, 0, sizeof s_p.buttonDown);
    std::memset(s_p.buttonPressed, 0, sizeof s_p.buttonPressed);
    std::memset(s_p.buttonReleased, 0, sizeof s_p.buttonReleased);
    s_p.wheelUp = s_p.wheelDown = false;
}

// ---- queries ----

bool IO_KeyDown(int32_t k) { return ValidKey(k) && s_f.keyDown[k]; }
// The range test comes first, so a bad key reads as false and never reaches the table.
bool IO_KeyPressed(int32_t k) { return ValidKey(k) && s_f.keyPressed[k]; }
bool IO_KeyReleased(int32_t k) { return ValidKey(k) && s_f.keyReleased[k]; }
// Finds the first key from k up whose bits are set, or returns kIOKeyCount when there is none, so
// a caller can loop by passing the last result plus one. A bit may outlive its entries, so the
// caller still has to check the key's state.
int32_t IO_NextKeyWithState(int32_t k)
{
    if (k < 0) k = 0;
    for (int32_t w = k >> 6; w < kIOKeyCount / 64; ++w) {
        uint64_t bits = s_fBits.down[w] | s_fBits.edge[w];
        // Only the first word is masked: for k = 70 it is word 1, and its bits 0 to 5, keys 64 to
        // 69, are dropped.
        if (w == k >> 6) bits &= ~uint64_t(0) << (k & 63);
        // The lowest set bit is the next key: bit 32 in word 2 gives 160. The test for zero is
        // required because __builtin_ctzll is undefined for 0.
        if (bits) return w * 64 + __builtin_ctzll(bits);
    }
    return kIOKeyCount;
}
bool IO_ButtonDown(int32_t b, int32_t d) { return ValidButton(b) && ValidDevice(d) && s_f.buttonDown[d][b - 1]; }
bool IO_ButtonPressed(int32_t b, int32_t d)
{
    return ValidButton(b) && ValidDevice(d) && s_f.buttonPressed[d][b - 1];
}
bool IO_ButtonReleased(int32_t b, int32_t d)
{
    return ValidButton(b) && ValidDevice(d) && s_f.buttonReleased[d][b - 1];
}
bool IO_WheelUp(int32_t d) { return ValidDevice(d) && s_f.wheelUp[d]; }
bool IO_WheelDown(int32_t d) { return ValidDevice(d) && s_f.wheelDown[d]; }
// A wheel delta lasts one frame: the pending amount is zeroed after each copy.
float IO_GetWheelDeltaX(int32_t d) { return ValidDevice(d) ? s_f.wheelDX[d] : 0.0f; }
float IO_GetWheelDeltaY(int32_t d) { return ValidDevice(d) ? s_f.wheelDY[d] : 0.0f; }
int32_t IO_GetDeviceRawX(int32_t d) { return ValidDevice(d) ? s_f.rawX[d] : 0; }
int32_t IO_GetDeviceRawY(int32_t d) { return ValidDevice(d) ? s_f.rawY[d] : 0; }
int32_t IO_GetMouseX() { return s_f.mouseX; }
int32_t IO_GetMouseY() { return s_f.mouseY; }
int32_t IO_GetMouseDeltaX() { return s_f.deltaX; }
int32_t IO_GetMouseDeltaY() { return s_f.deltaY; }
void IO_GetCursorScreenPosition(int32_t* x, int32_t* y)
{
    *x = s_f.screenX;
    *y = s_f.screenY;
}
int32_t IO_GetModifiers() { return s_modifiers; }
bool IO_AnyKeyPressed() { return s_f.anyPressed; }
bool IO_AnyKeyDown() { return s_f.anyDown; }
bool IO_AnyKeyReleased() { return s_f.anyReleased; }
void IO_SetAnyKeyFlags(bool pressed, bool down, bool released)
{
    s_f.anyPressed = pressed;
    s_f.anyDown = down;
    s_f.anyReleased = released;
}

int32_t IO_GetKeyMap(int32_t key) { return MapKey(key); }
// Mapping 65 to 66 makes events for key 65 set the state of key 66. The value is not checked here;
// a value out of range makes the handlers ignore the key.
void IO_SetKeyMap(int32_t key, int32_t value)
{
    EnsureKeyMap();
    if (ValidKey(key)) s_keyMap[key] = value;
}
void IO_ResetKeyMap()
{
    s_keyMapReady = false;
    EnsureKeyMap();
}

void IO_SetMouseLocked(bool locked)
{
    // Only a real change restarts the count; setting the same state each frame would otherwise
    // hold the delta at zero.
    if (locked != s_locked) s_lockSkip = kIOLockSkipFrames;
    s_locked = locked;
}
bool IO_GetMouseLocked() { return s_locked; }
int32_t IO_GetLockSkipCounter() { return s_lockSkip; }

// Hands out the live array itself, so writes through it change what the next copy sees.
PointerContact* IO_GetContacts() { return s_contacts; }
void IO_CopyContactsForFrame() { std::memcpy(s_frameContacts, s_contacts, sizeof s_contacts); }
PointerContact* IO_GetFrameContacts() { return s_frameContacts; }

void IO_SetWindowHooks(const IOWindowHooks& hooks) { s_hooks = hooks; }
const IOWindowHooks& IO_GetWindowHooks() { return s_hooks; }

void IO_SetGuiMatrixSource(IOGuiMatrixSource source) { s_guiMatrix = source; }
// Applies the 2D part of the matrix: with m00 0.5, m10 0 and m30 10, x 100 becomes 60.
void IO_TransformWindowPoint(float x, float y, float* gx, float* gy)
{
    IOGuiMatrix m;
    if (s_guiMatrix) s_guiMatrix(&m);
    *gx = x * m.m00 + y * m.m10 + m.m30;
    *gy = x * m.m01 + y * m.m11 + m.m31;
}
// Needs y as well, because m10 can mix it into the x result.
float IO_TransformWindowX(float x, float y)
{
    float gx, gy;
    IO_TransformWindowPoint(x, y, &gx, &gy);
    return gx;
}
float IO_TransformWindowY(float x, float y)
{
    float gx, gy;
    IO_TransformWindowPoint(x, y, &gx, &gy);
    return gy;
}

// Only stores the path, cut to fit the buffer, and the mode; IO_Init opens the file. A null or
// empty path turns both modes off.
void IO_SetCommandLineFile(const char* path, bool playback)
{
    CloseCommandLineFile();
    s_cmdPath[0] = 0;
    s_cmdPlayback = s_cmdRecording = false;
    if (!path || !*path) return;
    std::snprintf(s_cmdPath, sizeof s_cmdPath, "%s", path);
    s_cmdPlayback = playback;
    s_cmdRecording = !playback;
}
bool IO_CommandLinePlaying() { return s_cmdPlayback && s_cmdFile; }
bool IO_CommandLineRecording() { return s_cmdRecording && s_cmdFile; }

// Field by field, in the block's order, so the file does not depend on this struct's layout.
void IO_WriteFrameBlock(uint8_t* p)
{
    PutI32(p, int32_t(s_f.lastChar));
    // The block always holds kIOStringMax + 1 units. Those past the length are written as 0,
    // because the array may still contain older, longer text.
    for (int32_t i = 0; i <= kIOStringMax; ++i) PutI32(p, i <= s_strLen ? int32_t(s_f.str[i]) : 0);
    PutI32(p, s_f.lastKey);
    PutI32(p, s_f.keyboardKey);
    // The order is down, released, pressed, and IO_ReadFrameBlock lists its tables the same way.
    for (const uint8_t* t : {s_f.keyDown, s_f.keyReleased, s_f.keyPressed}) {
        std::memcpy(p, t, kIOKeyCount);
        p += kIOKeyCount;
    }
    for (int32_t d = 0; d < kIODevices; ++d) PutI32(p, s_f.lastButton[d]);
    for (int32_t d = 0; d < kIODevices; ++d) PutI32(p, s_f.button[d]);
    for (auto* t : {s_f.buttonDown, s_f.buttonReleased, s_f.buttonPressed}) {
        std::memcpy(p, t, kIODevices * kIOButtons);
        p += kIODevices * kIOButtons;
    }
    std::memcpy(p, s_f.wheelUp, kIODevices);
    p += kIODevices;
    std::memcpy(p, s_f.wheelDown, kIODevices);
    p += kIODevices;
    PutI32(p, s_f.screenX);
    PutI32(p, s_f.screenY);
    PutI32(p, s_f.mouseX);
    PutI32(p, s_f.mouseY);
    // Stays marked as not connected when there is no pad 0.
    IOPadFrame pad;
    if (const CGamepad* g = Gamepad_Get(0); g && g->IsConnected()) {
        pad.connected = true;
        for (int32_t i = 0; i < kIOPadButtons; ++i) pad.buttons[i] = g->ButtonValue(i);
        for (int32_t i = 0; i < kIOPadAxes; ++i) pad.axes[i] = g->StoredAxis(i);
    }
    // Taking the offset away gives the block's start, provided the fields written above add up to
    // exactly kIOFramePadOffset.
    IO_PutPadFrame(p - kIOFramePadOffset, pad);
}

void IO_PutPadFrame(uint8_t* block, const IOPadFrame& pad)
{
    uint8_t* p = block + kIOFramePadOffset;
    PutI32(p, pad.connected ? 1 : 0);
    // The float's bits are copied into an integer so that they get the same byte order as the
    // other fields.
    auto putFloat = [&p](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        PutI32(p, int32_t(u));
    };
    for (float v : pad.buttons) putFloat(v);
    for (float v : pad.axes) putFloat(v);
}

IOPadFrame IO_GetPadFrame(const uint8_t* block)
{
    const uint8_t* p = block + kIOFramePadOffset;
    IOPadFrame pad;
    pad.connected = GetI32(p) != 0;
    auto getFloat = [&p](float lo, float hi) {
        const uint32_t u = uint32_t(GetI32(p));
        float v;
        std::memcpy(&v, &u, 4);
        // A NaN would pass through std::clamp unchanged, so it is turned into 0 first; a button
        // value of 2.5 becomes 1.
        return std::isnan(v) ? 0.0f : std::clamp(v, lo, hi);
    };
    for (float& v : pad.buttons) v = getFloat(0.0f, 1.0f);
    for (float& v : pad.axes) v = getFloat(-1.0f, 1.0f);
    return pad;
}

// The string's length is not in the block: it is where the first terminator is.
void IO_ReadFrameBlock(const uint8_t* p)
{
    s_f.lastChar = uint32_t(GetI32(p));
    s_strLen = kIOStringMax;
    for (int32_t i = 0; i <= kIOStringMax; ++i) {
        s_f.str[i] = uint32_t(GetI32(p));
        // Only the first zero counts: with zeros at 3 and 7 the length becomes 3, and the second
        // test fails. Without any zero the length stays kIOStringMax.
        if (s_f.str[i] == 0 && s_strLen > i) s_strLen = i;
    }
    // Closes the string even when the block filled every unit.
    s_f.str[kIOStringMax] = 0;
    s_f.lastKey = GetI32(p);
    s_f.keyboardKey = GetI32(p);
    for (uint8_t* t : {s_f.keyDown, s_f.keyReleased, s_f.keyPressed}) {
        // Any nonzero byte becomes 1, so the tables hold only 0 and 1 whatever the file contains.
        for (int32_t k = 0; k < kIOKeyCount; ++k) t[k] = p[k] ? 1 : 0;
        p += kIOKeyCount;
    }
    // The key tables were just replaced in bulk, so the bits have to be rebuilt from them.
    s_fBits.Rescan(s_f.keyDown, s_f.keyPressed, s_f.keyReleased);
    for (int32_t d = 0; d < kIODevices; ++d) s_f.lastButton[d] = GetI32(p);
    for (int32_t d = 0; d < kIODevices; ++d) s_f.button[d] = GetI32(p);
    for (auto* t : {s_f.buttonDown, s_f.buttonReleased, s_f.buttonPressed}) {
        for (int32_t i = 0; i < kIODevices * kIOButtons; ++i) (&t[0][0])[i] = p[i] ? 1 : 0;
        p += kIODevices * kIOButtons;
    }
    for (int32_t d = 0; d < kIODevices; ++d) s_f.wheelUp[d] = p[d] ? 1 : 0;
    p += kIODevices;
    for (int32_t d = 0; d < kIODevices; ++d) s_f.wheelDown[d] = p[d] ? 1 : 0;
    p += kIODevices;
    s_f.screenX = GetI32(p);
    s_f.screenY = GetI32(p);
    s_f.mouseX = GetI32(p);
    s_f.mouseY = GetI32(p);
    // Device 0 is where the mouse is; keep its raw position with the block's mouse.
    s_f.rawX[0] = s_f.mouseX;
    s_f.rawY[0] = s_f.mouseY;
    // Pad 0: a new frame of the standard layout (the previous one stays for pressed and released).
    if (CGamepad* g = Gamepad_Get(0)) {
        const IOPadFrame pad = IO_GetPadFrame(p - kIOFramePadOffset);
        g->SetConnected(pad.connected);
        if (pad.connected) {
            // Each list is as long as the larger of the pad's count and the block's, so the
            // block's values fit and any further inputs read as 0.
            std::vector<float> buttons(size_t(std::max(g->ButtonCount(), kIOPadButtons)), 0.0f);
            std::vector<float> axes(size_t(std::max(g->AxisCount(), kIOPadAxes)), 0.0f);
            std::copy(pad.buttons, pad.buttons + kIOPadButtons, buttons.begin());
            std::copy(pad.axes, pad.axes + kIOPadAxes, axes.begin());
            g->Store(buttons.data(), axes.data(), nullptr);
        }
    }
}

int32_t IO_GetKeyboardStringLength() { return s_strLen; }
const uint32_t* IO_GetKeyboardStringUnits() { return s_f.str; }
// Writes to both strings, so the next copy from pending keeps the replayed text. Units beyond
// kIOStringMax are dropped.
void IO_AppendKeyboardUnits(const uint32_t* units, int32_t count)
{
    for (int32_t i = 0; i < count && s_strLen < kIOStringMax; ++i) {
        s_p.str[s_strLen] = units[i];
        s_f.str[s_strLen++] = units[i];
    }
    s_f.str[s_strLen] = s_p.str[s_strLen] = 0;
}
void IO_ShortenKeyboardString(int32_t length)
{
    // A length at or above the current one changes nothing, and a negative one empties the string.
    if (length >= s_strLen) return;
    s_strLen = length > 0 ? length : 0;
    s_f.str[s_strLen] = s_p.str[s_strLen] = 0;
}
// Writes the frame only: for device 0 the next copy puts the live buttons back, so playback has to
// call this each frame.
void IO_SetDeviceState(int32_t d, int32_t rawX, int32_t rawY, int32_t lastButton, int32_t button)
{
    if (!ValidDevice(d)) return;
    s_f.rawX[d] = rawX;
    s_f.rawY[d] = rawY;
    s_f.lastButton[d] = lastButton;
    s_f.button[d] = button;
}
void IO_SetButtonTables(int32_t d, int32_t b, bool down, bool released, bool pressed)
{
    if (!ValidDevice(d) || !ValidButton(b)) return;
    s_f.buttonDown[d][b - 1] = down;
    s_f.buttonReleased[d][b - 1] = released;
    s_f.buttonPressed[d][b - 1] = pressed;
}
void IO_SetWheel(int32_t d, bool up, bool down)
{
    if (!ValidDevice(d)) return;
    s_f.wheelUp[d] = up;
    s_f.wheelDown[d] = down;
}
// Takes released before pressed, the order in which the recorder reads them.
void IO_SetKeyTables(int32_t k, bool down, bool released, bool pressed)
{
    if (!ValidKey(k)) return;
    s_f.keyDown[k] = down;
    s_f.keyReleased[k] = released;
    s_f.keyPressed[k] = pressed;
    s_fBits.Put(k, down, pressed || released);
}
void IO_SetFrameKeyVariables(int32_t lastKey, int32_t key, uint32_t lastChar)
{
    s_f.lastKey = lastKey;
    s_f.keyboardKey = key;
    s_f.lastChar = lastChar;
}
int32_t IO_GetDeviceLastButton(int32_t d) { return ValidDevice(d) ? s_f.lastButton[d] : 0; }
int32_t IO_GetDeviceButton(int32_t d) { return ValidDevice(d) ? s_f.button[d] : 0; }

// ---- the input variables ----

int32_t IO_GetMouseButton() { return s_f.button[0]; }
void IO_SetMouseButton(int32_t b)
{
    // The pending value is not changed, so the script's value lasts until the next update copies
    // over it.
    if (ValidButton(b)) s_f.button[0] = b;
}
int32_t IO_GetMouseLastButton() { return s_f.lastButton[0]; }
void IO_SetMouseLastButton(int32_t b)
{
    if (ValidButton(b)) s_f.lastButton[0] = b;
}
int32_t IO_GetCurrentKey() { return s_f.keyboardKey; }
void IO_SetCurrentKey(int32_t k)
{
    if (ValidKey(k)) s_f.keyboardKey = k;
}
int32_t IO_GetLastKey() { return s_f.lastKey; }
void IO_SetLastKey(int32_t k)
{
    // Set on both sides, or the next copy would bring the old key back.
    s_f.lastKey = s_p.lastKey = k;
    s_p.keyboardKey = 0;
}
uint32_t IO_GetLastChar() { return s_f.lastChar; }
void IO_SetLastChar(uint32_t c) { s_f.lastChar = s_p.lastChar = c; }

std::string IO_GetInputString()
{
    std::string out;
    char buf[8];
    for (int32_t i = 0; i < s_strLen; ++i) {
        uint32_t c = s_f.str[i];
        // A surrogate pair is one character.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s_strLen && s_f.str[i + 1] >= 0xDC00 && s_f.str[i + 1] < 0xE000) {
            // D83D and DE00 give 10000 + F400 + 200 = 1F600, all in hexadecimal. A lone half does
            // not match the test and is encoded as it stands.
            c = 0x10000 + ((c - 0xD800) << 10) + (s_f.str[i + 1] - 0xDC00);
            ++i;
        }
        const int n = UTF8_Encode(buf, c);
        out.append(buf, size_t(n > 0 ? n : 0));
    }
    return out;
}

void IO_SetInputString(const char* text)
{
    // Set before the null test, so a null text leaves an empty string.
    s_strLen = 0;
    if (text) {
        const char* p = text;
        while (s_strLen < kIOStringMax) {
            const uint32_t c = UTF8_GetChar(&p);
            if (!c) break;
            // Each decoded character takes one unit, even above FFFF; IO_GetInputString accepts
            // such units as well as surrogate pairs.
            s_f.str[s_strLen++] = c;
        }
    }
    s_f.str[s_strLen] = 0;
    // Copied to the pending side because the next update overwrites the frame's string from there.
    std::memcpy(s_p.str, s_f.str, sizeof s_p.str);
}

void IO_ResetInput() { IO_Clear(); }
