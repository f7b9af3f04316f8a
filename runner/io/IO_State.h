// Keyboard, mouse and pointer state.
//
// Two layers: the window's event handlers (IO_OnKeyDown ...) write a pending state as events
// arrive; once per frame IO_Update turns it into the frame state that scripts and events read, so
// input is stable for the whole frame and every press and release lasts exactly one frame.
//
// Key codes are virtual-key codes 0 to 255. Pointer devices are 0 to 9 (device 0 is the mouse
// unless a touch holds the first contact); buttons 1 left, 2 right, 3 middle, 4 and 5 the extras.
//
// Main thread only; all tables are fixed-size static storage.
#pragma once
#include <cstdint>

constexpr int32_t kIOKeyCount = 256;
constexpr int32_t kIODevices = 10;
constexpr int32_t kIOButtons = 5;
constexpr int32_t kIOContacts = 128;
// The keyboard string holds this many characters (one UTF-16 unit each) and a terminator.
constexpr int32_t kIOStringMax = 1024;
// Frames after a change of the mouse lock that report no movement.
constexpr int32_t kIOLockSkipFrames = 10;

// Pointer contact states: negative is active.
constexpr int32_t kContactDown = int32_t(0x80000003u);
constexpr int32_t kContactMoved = int32_t(0x80000002u);

struct PointerContact {
    int32_t state = 0;
    int32_t x = 0, y = 0;
    int32_t id = -1;
};

// ---- window event handlers (pending state) ----
void IO_OnKeyDown(int32_t key, int32_t modifiers = 0, bool repeat = false);
void IO_OnKeyUp(int32_t key, int32_t modifiers = 0);
// One UTF-16 code unit (code points above 0xFFFF arrive as two surrogates).
void IO_OnChar(uint32_t code);
// Where typed characters also go (the debug overlay's text input); null for nowhere.
void IO_SetCharacterSink(void (*sink)(uint32_t code));
void IO_OnMouseMove(int32_t x, int32_t y);
void IO_OnButtonDown(int32_t button, int32_t x, int32_t y);
void IO_OnButtonUp(int32_t button, int32_t x, int32_t y);
// Without a position: at the last reported mouse position.
void IO_OnMouseDown(int32_t button);
void IO_OnMouseUp(int32_t button);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
// notchesY: the vertical wheel movement in notches (the pending wheel delta).
void IO_OnWheelUp(float notchesY = 1.0f);
void IO_OnWheelDown(float notchesY = -1.0f);
// Touch pointers: id is the platform's pointer id (never 0, which is the mouse's).
void IO_OnPointerDown(int32_t id, int32_t x, int32_t y);
void IO_OnPointerUpdate(int32_t id, int32_t x, int32_t y);
void IO_OnPointerUp(int32_t id, int32_t x, int32_t y);
// Window deactivation: keys and device 0 released.
void IO_ClearKeyboardState();
void IO_ClearMouseState(int32_t device);

// ---- frame and life cycle ----
void IO_Init();
// The frame update (clears the edges, copies the pending state, mouse delta, virtual keys,
// recorder). IO_Poll is the same call.
void IO_Update();
void IO_Poll();
void IO_Shutdown();
// Clears keyboard, keyboard string and device 0, frame and pending.
void IO_Clear();
void IO_ClearKeys();
void IO_ClearKey(int32_t key);
void IO_ClearButton(int32_t button, int32_t device);
void IO_ClearDevice(int32_t device);

// ---- queries (0 or false outside their ranges) ----
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
// The first key from `key` on that is down, pressed or released this frame (kIOKeyCount when none):
// the keyboard pass visits these alone. Kept as the tables change, so it costs a few word tests.
int32_t IO_NextKeyWithState(int32_t key);
bool IO_ButtonDown(int32_t button, int32_t device = 0);
bool IO_ButtonPressed(int32_t button, int32_t device = 0);
bool IO_ButtonReleased(int32_t button, int32_t device = 0);
bool IO_WheelUp(int32_t device = 0);
bool IO_WheelDown(int32_t device = 0);
float IO_GetWheelDeltaX(int32_t device);
float IO_GetWheelDeltaY(int32_t device);
int32_t IO_GetDeviceRawX(int32_t device);
int32_t IO_GetDeviceRawY(int32_t device);
int32_t IO_GetMouseX();
int32_t IO_GetMouseY();
int32_t IO_GetMouseDeltaX();
int32_t IO_GetMouseDeltaY();
void IO_GetCursorScreenPosition(int32_t* x, int32_t* y);
// The modifier bits of the latest key message (1 Shift, 2 Alt, 4 Control).
int32_t IO_GetModifiers();
// The three flags only playback sets: some key pressed, held, released.
bool IO_AnyKeyPressed();
bool IO_AnyKeyDown();
bool IO_AnyKeyReleased();
void IO_SetAnyKeyFlags(bool pressed, bool down, bool released);

// Key map: the window key handlers translate every key through it (identity at start).
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();

// Mouse lock: a change sets the skip counter; while locked the delta is measured from the client
// centre and the cursor is moved back there every frame.
void IO_SetMouseLocked(bool locked);
bool IO_GetMouseLocked();
int32_t IO_GetLockSkipCounter();

// Contacts 0 to 127 (live), and the frame copy the virtual keys read.
PointerContact* IO_GetContacts();
void IO_CopyContactsForFrame();
PointerContact* IO_GetFrameContacts();

// The window below the input module: what the frame update asks of it. Unset entries read as
// "no window" (client size 0, cursor at 0, 0, no key down by the system).
struct IOWindowHooks {
    void (*clientSize)(int32_t* w, int32_t* h) = nullptr;
    void (*warpMouse)(int32_t x, int32_t y) = nullptr;
    void (*cursorScreen)(int32_t* x, int32_t* y) = nullptr;
    // The system's asynchronous down state of a virtual key (left and right shift, direct checks).
    bool (*systemKeyDown)(int32_t vk) = nullptr;
};
void IO_SetWindowHooks(const IOWindowHooks& hooks);
const IOWindowHooks& IO_GetWindowHooks();

// Window client position to GUI position. The room renderer owns the window-to-GUI matrix and
// installs it here; until then window pixels are GUI pixels. Row-vector layout: gx = x m00 +
// y m10 + m30, gy = x m01 + y m11 + m31 (32-bit floats).
struct IOGuiMatrix {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1, m30 = 0, m31 = 0;
};
using IOGuiMatrixSource = void (*)(IOGuiMatrix* out);
void IO_SetGuiMatrixSource(IOGuiMatrixSource source);
void IO_TransformWindowPoint(float x, float y, float* gx, float* gy);
float IO_TransformWindowX(float x, float y);
float IO_TransformWindowY(float x, float y);

// Command-line recording or playback of whole frames (-record / -playback). Opened by IO_Init from
// what was set here; a new name closes any open file.
void IO_SetCommandLineFile(const char* path, bool playback);
bool IO_CommandLinePlaying();
bool IO_CommandLineRecording();
// Pad 0 as a frame block carries it: connected, then the standard layout's 16 buttons (0 to 1) and
// 4 axes (-1 to 1, vertical axes up positive) as the pad stores them.
constexpr int32_t kIOPadButtons = 16;
constexpr int32_t kIOPadAxes = 4;
struct IOPadFrame {
    bool connected = false;
    float buttons[kIOPadButtons] = {};
    float axes[kIOPadAxes] = {};
};
// The frame block of the command-line file (little-endian): 5146 bytes of keyboard and pointer
// state, then pad 0 (an int32 connected flag, 16 button and 4 axis float32 values).
constexpr int32_t kIOFramePadOffset = 5146;
constexpr int32_t kIOFrameBlockSize = kIOFramePadOffset + 4 * (1 + kIOPadButtons + kIOPadAxes);
// Writes the frame state and pad 0 (disconnected when there is no pad slot 0).
void IO_WriteFrameBlock(uint8_t* out);
// Restores the frame state and pad 0 (when there is a pad slot 0); values past what a pad holds are
// clamped to the pad's ranges and anything not a number reads 0.
void IO_ReadFrameBlock(const uint8_t* in);
// The pad part of a block alone, at kIOFramePadOffset (the block writer and reader use it; a tool
// that makes recordings writes its own pad there).
void IO_PutPadFrame(uint8_t* block, const IOPadFrame& pad);
IOPadFrame IO_GetPadFrame(const uint8_t* block);

// Access for the recorder and the variables: the frame keyboard string as UTF-16 units.
int32_t IO_GetKeyboardStringLength();
const uint32_t* IO_GetKeyboardStringUnits();
// Appends units at the current length (stops at the 1024th character).
void IO_AppendKeyboardUnits(const uint32_t* units, int32_t count);
// Cuts the string to its first `length` units (nothing when it is not shorter; below 0 empties it).
void IO_ShortenKeyboardString(int32_t length);
void IO_SetDeviceState(int32_t device, int32_t rawX, int32_t rawY, int32_t lastButton, int32_t button);
void IO_SetButtonTables(int32_t device, int32_t button, bool down, bool released, bool pressed);
void IO_SetWheel(int32_t device, bool up, bool down);
void IO_SetKeyTables(int32_t key, bool down, bool released, bool pressed);
// The three key variables of the frame only (playback).
void IO_SetFrameKeyVariables(int32_t lastKey, int32_t key, uint32_t lastChar);
int32_t IO_GetDeviceLastButton(int32_t device);
int32_t IO_GetDeviceButton(int32_t device);
