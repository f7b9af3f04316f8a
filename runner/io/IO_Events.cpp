#include "runner/io/IO_Events.h"

#include "runner/debug/Profiler.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_Gesture.h"
#include "runner/run/EventPasses.h"

namespace {

IOPointTest s_pointTest = nullptr;
IOPointerSource s_pointer = nullptr;
IOPointerSource s_windowPointer = nullptr;
IOInstanceSpace s_space = nullptr;
IOOverlayQuery s_overlayKeyboard = nullptr;
IOOverlayQuery s_overlayMouse = nullptr;

// Mouse-over state (the instance's 16-bit field): bits 0-1 the state (1 over, 2 not over), bits 2-3
// the change since the previous pass.
int16_t& MouseOverState(CInstance* i) { return i->reservedC; }

bool PointHitsAt(CInstance* i, float x, float y)
{
    if (s_pointTest) return s_pointTest(i, x, y);
    if (i->sprite_index < 0 && i->mask_index < 0) return false;
    return x >= i->bbox_left && x <= i->bbox_right && y >= i->bbox_top && y <= i->bbox_bottom;
}

// The frame's hit positions: room, GUI and window space of device 0.
struct HitPositions {
    float roomX = 0, roomY = 0, guiX = 0, guiY = 0, rawX = 0, rawY = 0;
};

HitPositions TakeHitPositions()
{
    HitPositions h;
    if (s_pointer) s_pointer(&h.roomX, &h.roomY);
    else if (s_windowPointer) s_windowPointer(&h.roomX, &h.roomY);
    h.rawX = float(IO_GetDeviceRawX(0));
    h.rawY = float(IO_GetDeviceRawY(0));
    IO_TransformWindowPoint(h.rawX, h.rawY, &h.guiX, &h.guiY);
    return h;
}

// The space an instance lives in is its layer's: a GUI layer's instances are in GUI space, those
// of any other layer that is not a room layer in window space.
int32_t SpaceOf(CInstance* i)
{
    if (s_space) return s_space(i);
    if (i->instFlags & kInstGuiLayer) return kIOSpaceGui;
    if (i->instFlags & kInstNonRoomLayer) return kIOSpaceWindow;
    return kIOSpaceRoom;
}

bool PointHits(CInstance* i, const HitPositions& h)
{
    const int32_t space = SpaceOf(i);
    if (space == kIOSpaceGui) return PointHitsAt(i, h.guiX, h.guiY);
    if (space == kIOSpaceWindow) return PointHitsAt(i, h.rawX, h.rawY);
    return PointHitsAt(i, h.roomX, h.roomY);
}

void PerformAtPointer(int32_t subtype, const HitPositions& h)
{
    const int64_t stamp = Run_TakePassStamp();
    if (!Run_HasListeners(6, subtype)) return;
    Run_WalkEventList(6, subtype, stamp, [subtype, &h](CInstance* i) {
        if (PointHits(i, h)) Run_PerformEvent(i, 6, subtype);
    });
}

void UpdateMouseOver(const HitPositions& h);

}  // namespace

void IO_SetPointTest(IOPointTest test) { s_pointTest = test; }
void IO_SetPointerSource(IOPointerSource source) { s_pointer = source; }
void IO_SetWindowPointer(IOPointerSource source) { s_windowPointer = source; }

void Input_PerformKeyEvent(int32_t type, int32_t subtype)
{
    if (!Run_HasListeners(type, subtype)) {
        Run_TakePassStamp();
        return;
    }
    const int64_t stamp = Run_TakePassStamp();
    Run_WalkEventList(type, subtype, stamp, [type, subtype](CInstance* i) { Run_PerformEvent(i, type, subtype); });
}

void Input_PerformMouseEvent(int32_t subtype) { Input_PerformKeyEvent(6, subtype); }

void Input_PerformMouseEventAtPointer(int32_t subtype) { PerformAtPointer(subtype, TakeHitPositions()); }

// Keys 0 to 7 never raise their own events; "no key" (subtype 0) fires in every frame without a
// held key, and key press / key release 0 in every frame without a press / release.
void HandleKeyboard()
{
    if (IO_OverlayKeyboardUsed()) return;
    bool anyDown = IO_AnyKeyDown() || IO_AnyKeyPressed(), anyPressed = IO_AnyKeyPressed(),
         anyReleased = IO_AnyKeyReleased();
    // A key with no state raises nothing, so the loop goes from one key with state to the next. The
    // next is looked for after the events of this one ran (they may change any key's state), as the
    // key-by-key loop would read each key at its turn.
    for (int32_t k = IO_NextKeyWithState(8); k < kIOKeyCount; k = IO_NextKeyWithState(k + 1)) {
        // Each table is read at its own turn: the keyboard event may clear the key's press.
        if (IO_KeyDown(k) || IO_KeyPressed(k)) {
            Input_PerformKeyEvent(5, k);
            anyDown = true;
        }
        if (IO_KeyPressed(k)) {
            Input_PerformKeyEvent(9, k);
            anyPressed = true;
        }
        if (IO_KeyReleased(k)) {
            Input_PerformKeyEvent(10, k);
            anyReleased = true;
        }
    }
    Input_PerformKeyEvent(5, anyDown ? 1 : 0);
    Input_PerformKeyEvent(9, anyPressed ? 1 : 0);
    Input_PerformKeyEvent(10, anyReleased ? 1 : 0);
}

// Per button: pressed (local then global), then held (local then global), then released; "no
// button" at the pointer when none is held or pressed; then enter / leave, then the wheel. Buttons
// 4 and 5 raise no events.
void HandleMouse()
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionHandleMouse);
    if (IO_OverlayMouseOver()) return;
    Gesture_Update();
    const HitPositions h = TakeHitPositions();
    for (int32_t b = 1; b <= 3; ++b) {
        if (IO_ButtonPressed(b, 0)) {
            PerformAtPointer(3 + b, h);
            Input_PerformMouseEvent(52 + b);
        }
    }
    bool anyButton = false;
    for (int32_t b = 1; b <= 3; ++b) {
        if (IO_ButtonDown(b, 0) || IO_ButtonPressed(b, 0)) {
            anyButton = true;
            PerformAtPointer(b - 1, h);
            Input_PerformMouseEvent(49 + b);
        }
    }
    if (!anyButton) PerformAtPointer(3, h);
    for (int32_t b = 1; b <= 3; ++b) {
        if (IO_ButtonReleased(b, 0)) {
            PerformAtPointer(6 + b, h);
            Input_PerformMouseEvent(55 + b);
        }
    }
    UpdateMouseOver(h);
    if (IO_WheelUp(0)) Input_PerformMouseEvent(60);
    if (IO_WheelDown(0)) Input_PerformMouseEvent(61);
}

void Input_UpdateMouseOver() { UpdateMouseOver(TakeHitPositions()); }

namespace {
void UpdateMouseOver(const HitPositions& h)
{
    const bool enter = Run_HasListeners(6, 10), leave = Run_HasListeners(6, 11);
    const int64_t s = Run_TakePassStamp();
    if (enter || leave) {
        auto update = [s, &h](CInstance* i) {
            // Stamped so that an instance in both lists is updated once.
            if (i->createdStamp >= s) return;
            i->createdStamp = s;
            const int16_t now = PointHits(i, h) ? 1 : 2;
            int16_t& state = MouseOverState(i);
            state = int16_t((((state & 3) ^ now) << 2) | now);
        };
        Run_WalkEventList(6, 10, s - 1, update);
        Run_WalkEventList(6, 11, s - 1, update);
    }
    const int64_t sEnter = Run_TakePassStamp();
    if (enter)
        Run_WalkEventList(6, 10, sEnter, [](CInstance* i) {
            if ((MouseOverState(i) & 5) == 5) Run_PerformEvent(i, 6, 10);
        });
    const int64_t sLeave = Run_TakePassStamp();
    if (leave)
        Run_WalkEventList(6, 11, sLeave, [](CInstance* i) {
            if ((MouseOverState(i) & 10) == 10) Run_PerformEvent(i, 6, 11);
        });
}
}  // namespace

bool Input_HitsAt(CInstance* i, float roomX, float roomY, float windowX, float windowY)
{
    HitPositions h;
    h.roomX = roomX;
    h.roomY = roomY;
    h.rawX = windowX;
    h.rawY = windowY;
    IO_TransformWindowPoint(windowX, windowY, &h.guiX, &h.guiY);
    return PointHits(i, h);
}

void IO_SetInstanceSpace(IOInstanceSpace space) { s_space = space; }
void IO_SetOverlayQueries(IOOverlayQuery keyboardUsed, IOOverlayQuery mouseOver)
{
    s_overlayKeyboard = keyboardUsed;
    s_overlayMouse = mouseOver;
}
bool IO_OverlayKeyboardUsed() { return s_overlayKeyboard && s_overlayKeyboard(); }
bool IO_OverlayMouseOver() { return s_overlayMouse && s_overlayMouse(); }
