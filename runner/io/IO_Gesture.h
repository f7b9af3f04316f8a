// Gesture recognisers: the button-1 state of the ten pointer devices becomes tap, double tap, drag,
// flick, pinch and rotate events (event type 13). Each kind k (0 to 12) goes as a local event to
// the instances under the gesture's start point and as the global event 64 + k to every listener;
// while a handler runs, event_data is a ds_map with the gesture's details.
//
// Distances are in inches (window pixels over the screen's DPI), speeds in inches per second;
// times come from the runner clock. Thresholds: IO_GestureSettings.h.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum GestureEventKind : int32_t {
    kGestureTap = 0,
    kGestureDoubleTap,
    kGestureDragStart,
    kGestureDragging,
    kGestureDragEnd,
    kGestureFlick,
    kGesturePinchStart,
    kGesturePinchIn,
    kGesturePinchOut,
    kGesturePinchEnd,
    kGestureRotateStart,
    kGestureRotating,
    kGestureRotateEnd,
};
constexpr int32_t kGestureEventType = 13;
constexpr int32_t kGestureGlobalBase = 64;

// Once per frame, first in the mouse event pass.
void Gesture_Update();
// Destroys every gesture, track and queued event (game end or restart); the listener count is
// taken again by the next update.
void Gesture_Reset();
void Gesture_FreeAll();

// The screen's pixels per inch (0: the system's).
void Gesture_SetDpi(float dpiX, float dpiY);
// How many objects listen to a gesture event (null: counted from the event lists).
void Gesture_SetListenerCounter(int32_t (*counter)());
// Sees every event as it is posted: its kind and the map's keys and values in order (for tools
// and tests).
using GestureObserver = void (*)(int32_t kind, const std::vector<std::pair<std::string, double>>& values);
void Gesture_SetObserver(GestureObserver observer);
// Live tracks and gestures (for checks).
int32_t Gesture_TrackCount();
int32_t Gesture_Count();
