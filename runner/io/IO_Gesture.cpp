/*
 * Turns each update's button and position readings into queued gesture events, then runs their
 * handlers. An update refreshes the touch tracks, lets the live gestures advance and post events,
 * dispatches the queue, drops finished gestures and only then looks for new ones. A press begins
 * as an undecided gesture that gives way to a drag or a tap, while pinches and rotations are found
 * by comparing pairs of tracks. Gestures, tracks, events and the pass stamp are shared file state,
 * so tracks must be refreshed before gestures read them.
 */
#include "runner/io/IO_Gesture.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "runner/ds/DS.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_GestureSettings.h"
#include "runner/io/IO_State.h"
#include "runner/platform/Timing.h"
#include "runner/run/EventPasses.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SystemQueries.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// One slot stays empty so that head == tail means no samples, which leaves 63 usable. At 60
// updates a second they span about one second, and the rotation search can look back no further.
constexpr int32_t kRing = 64;
constexpr double kPi = 3.14159265358979323846;
constexpr float kRadToDeg = 57.295776f;

float s_dpiX = 0, s_dpiY = 0;
int32_t (*s_listenerCounter)() = nullptr;
GestureObserver s_observer = nullptr;
int32_t s_listeners = -1;  // -1: not counted yet
// Gesture_Reset leaves both counters running, so ids are not reused after a restart.
int32_t s_nextTrackId = 0, s_nextGestureId = 0;
int64_t s_passStamp = 0;

// A set DPI wins when positive, then the system's, then 96, so dividing by the result cannot hit
// zero.
float DpiX() { return s_dpiX > 0 ? s_dpiX : (OS_GetDpiX() > 0 ? OS_GetDpiX() : 96.0f); }
float DpiY() { return s_dpiY > 0 ? s_dpiY : (OS_GetDpiY() > 0 ? OS_GetDpiY() : 96.0f); }
float Inches(float dx, float dy)
{
    const float ix = dx / DpiX(), iy = dy / DpiY();
    return std::sqrt(ix * ix + iy * iy);
}
bool Down(int32_t device) { return IO_ButtonDown(1, device); }

// One reading of a device: clock in microseconds, window position in pixels, and the same position
// in inches by the DPI in force when it was taken.
struct Sample {
    int64_t t = 0;
    int32_t x = 0, y = 0;
    float nx = 0, ny = 0;
};

// One press of one device. Each press gets a new id, so a gesture holding an old id cannot mistake
// a later press of the same device for its finger.
struct TouchTrack {
    int32_t device = 0, id = 0;
    Sample start;
    Sample ring[kRing];
    int32_t head = 0, tail = 0;
    bool released = false;

    // Overwrites the oldest sample once the ring is full. With head 63 and tail 0, the sample goes
    // to slot 63, head wraps to 0, meets tail and pushes it to 1, so 63 samples remain.
    void Add(int64_t now, int32_t x, int32_t y)
    {
        ring[head] = Sample{now, x, y, float(x) / DpiX(), float(y) / DpiY()};
        head = (head + 1) % kRing;
        if (head == tail) tail = (tail + 1) % kRing;
    }
    int32_t Count() const { return (head - tail + kRing) % kRing; }
    int32_t Latest() const { return (head + kRing - 1) % kRing; }
    // Needs at least one sample; UpdateTracks adds one before a track joins the list.
    const Sample& Last() const { return ring[Latest()]; }
    // Whether the latest sample differs in position from the one before it.
    bool Moved() const
    {
        if (Count() < 2) return false;
        const Sample& a = ring[Latest()];
        const Sample& b = ring[(Latest() + kRing - 1) % kRing];
        return a.x != b.x || a.y != b.y;
    }
};

std::vector<std::unique_ptr<TouchTrack>> s_tracks;

// Null once the track is erased, which happens in the update after its finger lifts, so keep the
// id across updates and not the pointer.
TouchTrack* FindTrack(int32_t id)
{
    for (auto& t : s_tracks)
        if (t->id == id) return t.get();
    return nullptr;
}

using Pairs = std::vector<std::pair<std::string, double>>;

// A posted event waiting for Dispatch. It has its own copy of the target ids, so a gesture may
// change its list after posting without changing who gets this event.
struct EventRecord {
    int32_t kind;
    int32_t map;
    std::vector<int32_t> instances;
};
std::vector<EventRecord> s_events;

// Room position of a window point, through a view when the gesture has one.
void ToRoom(int32_t view, float x, float y, float* rx, float* ry)
{
    int32_t ix = 0, iy = 0;
    if (view < 0 || !Window_MapToView(view, int32_t(x), int32_t(y), &ix, &iy)) Window_MapToRoom(int32_t(x), int32_t(y), &ix, &iy);
    *rx = float(ix);
    *ry = float(iy);
}

// Base of the recognisers. State 0 means created but not yet updated, -1 finished and due for
// removal by Gesture_Update; positive values belong to the derived class. kind numbers the
// recogniser (0 undecided, 1 tap, 2 double tap, 3 drag, 4 pinch, 5 rotate) and is not a
// GestureEventKind.
class CGesture {
public:
    int32_t id = s_nextGestureId++;
    int32_t kind = -1;
    // Ids rather than pointers, since a target may be destroyed between updates; Dispatch looks
    // each one up again.
    std::vector<int32_t> instances;
    int32_t state = -2;
    int64_t startTime = 0, lastUpdate = 0;

    virtual ~CGesture() = default;
    // During this call lastUpdate still holds the previous pass's time; Gesture_Update moves it on
    // afterwards. The flick speed relies on that.
    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t) const { return false; }
    virtual bool UsesTrack(int32_t) const { return false; }
    virtual int32_t FingerCount() const = 0;

    void Post(int32_t eventKind, const Pairs& pairs)
    {
        if (s_observer) s_observer(eventKind, pairs);
        std::vector<DSMapPair> ds;
        ds.reserve(pairs.size());
        for (const auto& p : pairs) ds.push_back(DSMapPair{p.first.c_str(), p.second, nullptr});
        const int32_t map = DS_MapCreateFromPairs(int32_t(ds.size()), ds.data());
        s_events.push_back(EventRecord{eventKind, map, instances});
    }
    // Adds the instances under a window point that answer local event k, without duplicates.
    void Collect(float x, float y, int32_t k)
    {
        // Calls add up: a gesture collecting for several kinds holds the union of their targets,
        // and Dispatch checks which of them have the event being sent.
        if (!Run_HasListeners(kGestureEventType, k)) return;
        float rx = 0, ry = 0;
        ToRoom(-1, x, y, &rx, &ry);
        Run_WalkEventList(kGestureEventType, k, s_passStamp, [&](CInstance* i) {
            if (!Input_HitsAt(i, rx, ry, x, y)) return;
            for (int32_t have : instances)
                if (have == i->id) return;
            instances.push_back(i->id);
        });
    }
};

std::vector<std::unique_ptr<CGesture>> s_gestures;

// Follows a device rather than a track, so it can outlast a press: a tap waits with the button up
// for the next press of the same device.
class CSingleFingerGesture : public CGesture {
public:
    int32_t device = 0, view = -1;
    int32_t x = 0, y = 0, prevX = 0, prevY = 0, startX = 0, startY = 0, dx = 0, dy = 0;

    bool UsesDevice(int32_t d) const override { return d == device; }
    int32_t FingerCount() const override { return 1; }

    void UpdatePosition(int64_t)
    {
        // With the button up, the last pressed position and the step that led to it are kept. The
        // drag end needs both for its speed.
        if (!Down(device)) return;
        prevX = x;
        prevY = y;
        x = IO_GetDeviceRawX(device);
        y = IO_GetDeviceRawY(device);
        dx = x - prevX;
        dy = y - prevY;
        // The first view found is kept, so room positions do not jump when the finger crosses into
        // another view.
        if (view == -1) view = Window_FindViewAt(x, y);
    }
    Pairs MakeEventMap(int32_t cx, int32_t cy, int32_t px, int32_t py) const
    {
        float rx, ry, rpx, rpy, gx, gy, gpx, gpy, rsx, rsy, gsx, gsy;
        ToRoom(view, float(cx), float(cy), &rx, &ry);
        ToRoom(view, float(px), float(py), &rpx, &rpy);
        IO_TransformWindowPoint(float(cx), float(cy), &gx, &gy);
        IO_TransformWindowPoint(float(px), float(py), &gpx, &gpy);
        IO_TransformWindowPoint(float(startX), float(startY), &gsx, &gsy);
        ToRoom(view, float(startX), float(startY), &rsx, &rsy);
        return Pairs{{"gesture", id},        {"touch", device},        {"posX", rx},
                     {"posY", ry},           {"rawposX", cx},          {"rawposY", cy},
                     {"guiposX", gx},        {"guiposY", gy},          {"diffX", rx - rpx},
                     {"diffY", ry - rpy},    {"rawdiffX", cx - px},    {"rawdiffY", cy - py},
                     {"guidiffX", gx - gpx}, {"guidiffY", gy - gpy},   {"rawstartposX", startX},
                     {"rawstartposY", startY}, {"guistartposX", gsx},  {"guistartposY", gsy},
                     {"viewstartposX", rsx}, {"viewstartposY", rsy}};
    }
    // Either test is enough. The distance is the last step between two updates, not the travel
    // since the press: with the defaults at 96 DPI a step above 9.6 pixels passes, and a slower
    // finger passes after more than 160 ms.
    bool DragDue(int64_t now) const
    {
        const GestureSettings& s = Gesture_Settings();
        return now - startTime > s.dragTime || Inches(float(dx), float(dy)) > s.dragDistance;
    }
    // Appends a successor for the same device. Gesture_Update rereads the list size at each step,
    // so the successor gets its first Update in the same pass. The view is not carried over.
    template <class G> G* Spawn(int64_t now, int32_t cx, int32_t cy, int32_t sx, int32_t sy)
    {
        auto g = std::make_unique<G>();
        g->state = 0;
        g->device = device;
        g->startTime = g->lastUpdate = now;
        g->x = g->prevX = cx;
        g->y = g->prevY = cy;
        g->startX = sx;
        g->startY = sy;
        G* raw = g.get();
        s_gestures.push_back(std::move(g));
        return raw;
    }
};

// Targets are taken under the start point, so they go on receiving events after the finger has
// left them.
class CGestureDrag : public CSingleFingerGesture {
public:
    CGestureDrag() { kind = 3; }
    void Update(int64_t now) override
    {
        UpdatePosition(now);
        if (state == 0) {
            Collect(float(startX), float(startY), kGestureDragStart);
            // An instance that handles only a later kind must be found now as well, while the
            // start point is the one tested.
            for (int32_t k : {kGestureDragging, kGestureDragEnd, kGestureFlick}) Collect(float(startX), float(startY), k);
            Post(kGestureDragStart, MakeEventMap(startX, startY, startX, startY));
            // Returns without looking at the button, so a finger that has already lifted gets its
            // end event one update later.
            state = 1;
            return;
        }
        if (Down(device)) {
            if (dx != 0 || dy != 0) Post(kGestureDragging, MakeEventMap(x, y, prevX, prevY));
            return;
        }
        // The last step over the time since the previous update. At 96 DPI, 12 pixels in 20 ms is
        // 0.125 / 0.02 = 6.25 inches per second, above the default 2, so a flick.
        const double seconds = double(now - lastUpdate) / 1000000.0;
        const double speed = seconds > 0 ? Inches(float(x - prevX), float(y - prevY)) / seconds : 0.0;
        const bool flick = speed > Gesture_Settings().flickSpeed;
        Pairs end = MakeEventMap(x, y, prevX, prevY);
        end.push_back({"isflick", flick ? 1 : 0});
        Post(kGestureDragEnd, end);
        if (flick) {
            // Adds the instances under the release point for the flick alone. The end event has
            // already copied its targets; collecting before that post would add these to it.
            Collect(float(x), float(y), kGestureFlick);
            Post(kGestureFlick, MakeEventMap(x, y, prevX, prevY));
        }
        state = -1;
    }
};

// With tapCount on, each tap is posted at once with its running number. With it off, a single tap
// is held back until the double tap time has passed or a press comes too far away.
class CGestureTap : public CSingleFingerGesture {
public:
    int32_t tapCount = 0;
    CGestureTap() { kind = 1; }
    // Targets are collected afresh for each tap at px, py, while the map's positions come from x,
    // y.
    void PostTap(int32_t count, int32_t px, int32_t py)
    {
        instances.clear();
        Collect(float(px), float(py), kGestureTap);
        Pairs p = MakeEventMap(x, y, prevX, prevY);
        p.push_back({"tapcount", count});
        Post(kGestureTap, p);
    }
    bool Near() const { return Inches(float(x - startX), float(y - startY)) < Gesture_Settings().doubleTapDistance; }
    void Update(int64_t now) override;
};

// Follows the second press: a release makes it a double tap, while a long hold or a quick move
// ends it without one.
class CGestureDoubleTap : public CGestureTap {
public:
    CGestureDoubleTap() { kind = 2; }
    void Update(int64_t now) override
    {
        UpdatePosition(now);
        if (Down(device)) {
            if (!DragDue(now)) return;
            // With tapCount on, the tap that spawned this is still alive in state 2 and starts the
            // drag itself, so spawning here too would give two drags. With it off that tap has
            // ended, and both the drag and the held-back single tap must come from here.
            if (!Gesture_Settings().tapCount) {
                Spawn<CGestureDrag>(now, startX, startY, startX, startY);
                PostTap(1, startX, startY);
            }
            state = -1;
            return;
        }
        instances.clear();
        Collect(float(x), float(y), kGestureDoubleTap);
        Post(kGestureDoubleTap, MakeEventMap(x, y, prevX, prevY));
        state = -1;
    }
};

// Defined after CGestureDoubleTap because Spawn needs the complete type.
void CGestureTap::Update(int64_t now)
{
    UpdatePosition(now);
    const GestureSettings& s = Gesture_Settings();
    // startTime is the release that spawned this gesture; with tapCount on it moves to each later
    // press and release.
    const bool within = now - startTime <= s.doubleTapTime;
    if (!s.tapCount) {
        if (!within) {
            PostTap(1, x, y);
            state = -1;
        } else if (Down(device)) {
            if (Near()) Spawn<CGestureDoubleTap>(now, x, y, x, y);
            else PostTap(1, x, y);
            state = -1;
        }
        return;
    }
    switch (state) {
    case 0:
        tapCount = 1;
        PostTap(1, x, y);
        startTime = now;
        state = 1;
        break;
    case 1:
        if (!within) {
            state = -1;
        } else if (Down(device)) {
            if (Near()) {
                state = 2;
                startTime = now;
                // Only the second press of a run gets a double tap gesture; at the third, tapCount
                // is already 2. When the second press is released, both gestures post: a tap with
                // tapcount 2, then the double tap.
                if (tapCount == 1) Spawn<CGestureDoubleTap>(now, x, y, x, y);
            } else {
                // Ending frees the device, so later in the same update the far press can get an
                // undecided gesture of its own.
                state = -1;
            }
        }
        break;
    case 2:
        if (Down(device)) {
            if (DragDue(now)) {
                Spawn<CGestureDrag>(now, startX, startY, startX, startY);
                state = -1;
            }
        } else {
            ++tapCount;
            PostTap(tapCount, x, y);
            startTime = now;
            state = 1;
        }
        break;
    default:
        break;
    }
}

// A press not yet told apart. It ends as soon as it spawns a drag or a tap, and that successor
// claims the device, which keeps Gesture_Update from starting another.
class CGestureUnknown : public CSingleFingerGesture {
public:
    CGestureUnknown() { kind = 0; }
    void Update(int64_t now) override
    {
        UpdatePosition(now);
        if (Down(device)) {
            if (DragDue(now)) {
                Spawn<CGestureDrag>(now, startX, startY, startX, startY);
                state = -1;
            }
            return;
        }
        Spawn<CGestureTap>(now, x, y, startX, startY);
        state = -1;
    }
};

// Two fingers, tracked by their track ids.
class CTwoFingerGesture : public CGesture {
public:
    int32_t track1 = -1, track2 = -1;
    float cx = 0, cy = 0;  // midpoint or pivot, window pixels
    int32_t view = -1;

    bool UsesDevice(int32_t d) const override
    {
        const TouchTrack* a = FindTrack(track1);
        const TouchTrack* b = FindTrack(track2);
        return (a && a->device == d) || (b && b->device == d);
    }
    bool UsesTrack(int32_t t) const override { return t == track1 || t == track2; }
    int32_t FingerCount() const override { return 2; }

    // Sets both pointers whatever the answer. After true either may be null; after false both are
    // valid.
    bool Lifted(TouchTrack*& a, TouchTrack*& b) const
    {
        a = FindTrack(track1);
        b = FindTrack(track2);
        return !a || !b || a->released || b->released;
    }
    // Called once, at the start: the centre and view then stay fixed and do not follow the
    // fingers.
    void StartCentre(TouchTrack* a, TouchTrack* b)
    {
        cx = (float(a->Last().x) + float(b->Last().x)) * 0.5f;
        cy = (float(a->Last().y) + float(b->Last().y)) * 0.5f;
        view = Window_FindViewAt(int32_t(cx), int32_t(cy));
    }
    // The centre's keys are built from its prefix: pivot gives pivotX, rawpivotX and guipivotX. A
    // track already erased yields device -1 and a zero raw position.
    Pairs MakeMap(const char* centre, const char* v1, double a1, const char* v2, double a2) const
    {
        const TouchTrack* t[2] = {FindTrack(track1), FindTrack(track2)};
        Pairs p{{"gesture", id}, {"touch1", t[0] ? t[0]->device : -1}, {"touch2", t[1] ? t[1]->device : -1}};
        for (int32_t f = 0; f < 2; ++f) {
            const Sample s = t[f] && t[f]->Count() ? t[f]->Last() : Sample{};
            float rx, ry, gx, gy;
            ToRoom(view, float(s.x), float(s.y), &rx, &ry);
            IO_TransformWindowPoint(float(s.x), float(s.y), &gx, &gy);
            const std::string n = std::to_string(f + 1);
            p.push_back({"posX" + n, rx});
            p.push_back({"posY" + n, ry});
            p.push_back({"rawposX" + n, s.x});
            p.push_back({"rawposY" + n, s.y});
            p.push_back({"guiposX" + n, gx});
            p.push_back({"guiposY" + n, gy});
        }
        float rx, ry, gx, gy;
        ToRoom(view, cx, cy, &rx, &ry);
        IO_TransformWindowPoint(cx, cy, &gx, &gy);
        const std::string c = centre;
        p.push_back({c + "X", rx});
        p.push_back({c + "Y", ry});
        p.push_back({"raw" + c + "X", cx});
        p.push_back({"raw" + c + "Y", cy});
        p.push_back({"gui" + c + "X", gx});
        p.push_back({"gui" + c + "Y", gy});
        p.push_back({v1, a1});
        p.push_back({v2, a2});
        return p;
    }
};

float FingerDistance(const TouchTrack* a, const TouchTrack* b)
{
    const float ex = b->Last().nx - a->Last().nx, ey = b->Last().ny - a->Last().ny;
    return std::sqrt(ex * ex + ey * ey);
}

class CGesturePinch : public CTwoFingerGesture {
public:
    float startDistance = 0, lastDistance = 0;
    CGesturePinch() { kind = 4; }
    void Update(int64_t) override
    {
        TouchTrack *a, *b;
        const bool lifted = Lifted(a, b);
        if (state == 0) {
            // Both tracks outlive the frame a finger lifts in, so the start is posted from their
            // last samples and the end follows next frame.
            if (!a || !b) {
                state = -1;
                return;
            }
            StartCentre(a, b);
            for (int32_t k : {kGesturePinchIn, kGesturePinchOut, kGesturePinchStart, kGesturePinchEnd}) Collect(cx, cy, k);
            startDistance = lastDistance = FingerDistance(a, b);
            Post(kGesturePinchStart, MakeMap("midpoint", "relativescale", 1, "absolutescale", 1));
            state = 1;
            return;
        }
        if (lifted) {
            Post(kGesturePinchEnd, MakeMap("midpoint", "relativescale", 1, "absolutescale", 1));
            state = -1;
            return;
        }
        // Tracks get a sample on each pressed update even at rest, so without this test still
        // fingers would be measured again.
        if (!a->Moved() && !b->Moved()) return;
        const float d = FingerDistance(a, b);
        if (!(lastDistance > 0)) return;
        // Relative compares with the previous distance, absolute with the first. Going from 2
        // inches to 2.5 and then 3, the last step gives 1.2 and 1.5.
        const float relative = d / lastDistance, absolute = startDistance == 0 ? 1.0f : d / startDistance;
        lastDistance = d;
        if (relative > 1) Post(kGesturePinchOut, MakeMap("midpoint", "relativescale", relative, "absolutescale", absolute));
        else if (relative < 1) Post(kGesturePinchIn, MakeMap("midpoint", "relativescale", relative, "absolutescale", absolute));
    }
};

// The angle of the line from the first finger to the second in inch coordinates, in radians from 0
// (along +y) to 2 pi: acos(ey / L), taken as 2 pi minus that when ex < 0. False when they coincide.
bool PairAngle(const Sample& q, const Sample& s, float* angle)
{
    const float ex = s.nx - q.nx, ey = s.ny - q.ny;
    const float len = std::sqrt(ex * ex + ey * ey);
    if (!(len > 0)) return false;
    // Clamped because rounding can push the ratio just past 1, where acos gives NaN.
    float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, ey / len)));
    if (ex < 0) a = float(2 * kPi) - a;
    *angle = a;
    return true;
}

// Takes the short way round for a difference of two PairAngle results. Both lie within 0 to 2 pi,
// so one correction is enough: from 350 to 10 degrees is -340, which becomes 20.
float Wrap(float a)
{
    if (a > kPi) a -= float(2 * kPi);
    else if (a < -kPi) a += float(2 * kPi);
    return a;
}

// Sums the turns between updates instead of comparing with the first angle, so the absolute angle
// can go past a full turn.
class CGestureRotate : public CTwoFingerGesture {
public:
    float startAngle = 0, lastAngle = 0, total = 0;
    CGestureRotate() { kind = 5; }
    void Update(int64_t) override
    {
        TouchTrack *a, *b;
        const bool lifted = Lifted(a, b);
        if (state == 0) {
            if (!a || !b) {
                state = -1;
                return;
            }
            StartCentre(a, b);
            for (int32_t k : {kGestureRotating, kGestureRotateStart, kGestureRotateEnd}) Collect(cx, cy, k);
            float angle;
            if (PairAngle(a->Last(), b->Last(), &angle)) startAngle = lastAngle = angle;
            Post(kGestureRotateStart, MakeMap("pivot", "relativeangle", 0, "absoluteangle", 0));
            state = 1;
            return;
        }
        if (lifted) {
            Post(kGestureRotateEnd, MakeMap("pivot", "relativeangle", 0, "absoluteangle", total * kRadToDeg));
            state = -1;
            return;
        }
        float angle;
        // Coinciding fingers have no angle; lastAngle is kept, so the next measurable angle is
        // compared with the last good one.
        if (!PairAngle(a->Last(), b->Last(), &angle) || angle == lastAngle) return;
        const float change = Wrap(angle - lastAngle);
        total += change;
        lastAngle = angle;
        Post(kGestureRotating, MakeMap("pivot", "relativeangle", change * kRadToDeg, "absoluteangle", total * kRadToDeg));
    }
};

// A tap waiting with the button up still claims its device, which is how the next press reaches
// that tap and not a new gesture.
bool Claimed(int32_t device)
{
    for (auto& g : s_gestures)
        if (g->UsesDevice(device)) return true;
    return false;
}

// The order matters: tracks released last time go first, then the rest are sampled or marked
// released, then new presses get tracks. A lifted track thus stays readable for one update.
void UpdateTracks(int64_t now)
{
    for (size_t i = 0; i < s_tracks.size();) {
        if (s_tracks[i]->released) s_tracks.erase(s_tracks.begin() + std::ptrdiff_t(i));
        else ++i;
    }
    for (auto& t : s_tracks) {
        if (Down(t->device)) t->Add(now, IO_GetDeviceRawX(t->device), IO_GetDeviceRawY(t->device));
        else t->released = true;
    }
    for (int32_t d = 0; d < kIODevices; ++d) {
        if (!Down(d)) continue;
        bool has = false;
        for (auto& t : s_tracks) has |= t->device == d;
        if (has) continue;
        auto t = std::make_unique<TouchTrack>();
        t->device = d;
        t->id = s_nextTrackId++;
        t->Add(now, IO_GetDeviceRawX(d), IO_GetDeviceRawY(d));
        t->start = t->Last();
        s_tracks.push_back(std::move(t));
    }
}

// Whether a pair is already taken: a gesture of the same kind on both tracks, or any two-finger
// gesture on exactly one of them.
bool PairTaken(int32_t q, int32_t s, int32_t kind)
{
    for (auto& g : s_gestures) {
        if (g->FingerCount() != 2) continue;
        const bool uq = g->UsesTrack(q), us = g->UsesTrack(s);
        // A pinch and a rotation may share the same two fingers, since only the same kind blocks
        // here.
        if (uq && us && g->kind == kind) return true;
        if (uq != us) return true;
    }
    return false;
}

// Judges each pair by its movement since the presses began. Earlier pairs win: once a pair has its
// pinch, PairTaken turns down other pairs sharing one of its fingers, even within this scan.
void DetectPinches(int64_t now)
{
    const GestureSettings& st = Gesture_Settings();
    // Cosines let the tests below work on dot products; 45 degrees gives about 0.707.
    const float towards = std::cos(st.pinchAngleTowards / kRadToDeg), away = std::cos(st.pinchAngleAway / kRadToDeg),
                opposite = std::cos(st.pinchOppositeAngle / kRadToDeg);
    for (size_t i = 0; i < s_tracks.size(); ++i) {
        for (size_t j = i + 1; j < s_tracks.size(); ++j) {
            TouchTrack* q = s_tracks[i].get();
            TouchTrack* s = s_tracks[j].get();
            if (q->released || s->released || PairTaken(q->id, s->id, 4)) continue;
            const float m1x = q->Last().nx - q->start.nx, m1y = q->Last().ny - q->start.ny;
            const float m2x = s->Last().nx - s->start.nx, m2y = s->Last().ny - s->start.ny;
            const float l1 = std::sqrt(m1x * m1x + m1y * m1y), l2 = std::sqrt(m2x * m2x + m2y * m2y);
            if (!(l1 > st.pinchDistance || l2 > st.pinchDistance)) continue;
            float ux = s->Last().nx - q->Last().nx, uy = s->Last().ny - q->Last().ny;
            const float ul = std::sqrt(ux * ux + uy * uy);
            if (ul > 0) {
                ux /= ul;
                uy /= ul;
            } else {
                ux = uy = 0;
            }
            // The cosine between each finger's movement and the direction to the other finger,
            // with d2 negated so that 1 means straight towards and -1 straight away for both. If q
            // moves 0.2 inch right and s, on its right, 0.2 inch left, then d1 = d2 = 1 and the
            // movements' own cosine is -1, below -0.707: a pinch.
            const float d1 = l1 > 0 ? (ux * m1x + uy * m1y) / l1 : 0, d2 = l2 > 0 ? -(ux * m2x + uy * m2y) / l2 : 0;
            const bool f1 = d1 > towards || d1 < -away, f2 = d2 > towards || d2 < -away;
            bool pinch;
            // A finger that moved less than 0.001 inch has no usable direction, so the other
            // decides alone. When both moved, they must also go in roughly opposite directions.
            if (l1 < 0.001f && l2 >= 0.001f) pinch = f2;
            else if (l2 < 0.001f) pinch = f1;
            else pinch = (m1x * m2x + m1y * m2y) / (l1 * l2) < -opposite && (f1 || f2);
            if (!pinch) continue;
            auto g = std::make_unique<CGesturePinch>();
            g->track1 = q->id;
            g->track2 = s->id;
            g->state = 0;
            g->startTime = g->lastUpdate = now;
            s_gestures.push_back(std::move(g));
        }
    }
}

// Walks both tracks back from their newest samples, summing the turn of the line between the
// fingers. A pair counts when the walk reaches back rotateTime and the sum exceeds rotateAngle.
void DetectRotations(int64_t now)
{
    const GestureSettings& st = Gesture_Settings();
    // A script may set any rotate time (one it cannot hold is the lowest): the horizon is held to
    // the clock's range rather than wrapping.
    int64_t horizon = 0;
    if (__builtin_sub_overflow(now, st.rotateTime, &horizon)) horizon = st.rotateTime < 0 ? INT64_MAX : INT64_MIN;
    for (size_t i = 0; i < s_tracks.size(); ++i) {
        for (size_t j = i + 1; j < s_tracks.size(); ++j) {
            TouchTrack* q = s_tracks[i].get();
            TouchTrack* s = s_tracks[j].get();
            if (q->released || s->released || PairTaken(q->id, s->id, 5)) continue;
            if (!q->Count() || !s->Count()) continue;
            int32_t iq = q->Latest(), is = s->Latest();
            float accumulated = 0, previous = 0;
            bool havePrevious = false;
            int64_t lastT = now;
            for (;;) {
                const Sample& a = q->ring[iq];
                const Sample& b = s->ring[is];
                lastT = a.t < b.t ? a.t : b.t;
                if (a.t < horizon && b.t < horizon) break;
                float angle;
                if (PairAngle(a, b, &angle)) {
                    if (havePrevious) {
                        // The walk goes backwards, so previous is the newer angle and the sign
                        // matches that of CGestureRotate.
                        const float change = Wrap(previous - angle);
                        // Stops when a step would carry the sum across zero, not at each step
                        // back: 3 degrees then -1 leaves 2 and goes on, 3 then -4 stops.
                        if (accumulated != 0 && (accumulated + change > 0) != (accumulated > 0)) break;
                        accumulated += change;
                    }
                    previous = angle;
                    havePrevious = true;
                }
                // Steps back in the track with the newer sample, or in both when the times are
                // equal, so the samples compared stay close in time.
                const bool backQ = a.t >= b.t, backS = b.t >= a.t;
                if ((backQ && iq == q->tail) || (backS && is == s->tail)) break;
                if (backQ) iq = (iq + kRing - 1) % kRing;
                if (backS) is = (is + kRing - 1) % kRing;
            }
            // A lastT above the horizon means too little history or an early stop. With now at
            // 1000000 and rotateTime 160000, the walk must reach 840000 or earlier.
            if (lastT > horizon || !(std::fabs(accumulated) * kRadToDeg > st.rotateAngle)) continue;
            auto g = std::make_unique<CGestureRotate>();
            g->track1 = q->id;
            g->track2 = s->id;
            g->state = 0;
            g->startTime = g->lastUpdate = now;
            s_gestures.push_back(std::move(g));
        }
    }
}

// Called at the start of an update and not after Dispatch, so the maps outlive the handlers that
// were given them.
void FreeEvents()
{
    if (s_events.empty()) return;
    DSLockScope lock;
    for (EventRecord& e : s_events) DS_MapDestroy(e.map);
    s_events.clear();
}

void Dispatch()
{
    for (const EventRecord& e : s_events) {
        g_EventDataMap = e.map;
        for (int32_t id : e.instances) {
            CInstance* i = Instance_FindById(id);
            // Checked just before each handler, because an earlier one may have destroyed or
            // deactivated the instance. Instances with a stamp later than this pass's are left
            // out.
            if (!i || (i->instFlags & kInstInactive) || i->createdStamp > s_passStamp) continue;
            CObject* o = Object_Find(i->object_index);
            if (!o || !o->HasEvent(kGestureEventType, e.kind)) continue;
            Run_PerformEvent(i, kGestureEventType, e.kind);
        }
        // Global listeners run after the local targets and need no hit test; a flick goes out as
        // 64 + 5 = 69.
        Run_WalkEventList(kGestureEventType, kGestureGlobalBase + e.kind, s_passStamp,
                          [&e](CInstance* i) { Run_PerformEvent(i, kGestureEventType, kGestureGlobalBase + e.kind); });
        g_EventDataMap = -1;
    }
}

// An object with several gesture events may count more than once; Gesture_Update only needs to
// know whether the total is zero.
int32_t CountListeners()
{
    if (s_listenerCounter) return s_listenerCounter();
    int32_t n = 0;
    for (int32_t k = 0; k <= kGestureRotateEnd; ++k) {
        if (const CObjectList* l = ObjectLists_Get(kGestureEventType, k)) n += l->count;
        if (const CObjectList* l = ObjectLists_Get(kGestureEventType, kGestureGlobalBase + k)) n += l->count;
    }
    return n;
}

}  // namespace

void Gesture_Update()
{
    // Cached until Gesture_Reset or a new counter. At zero nothing below runs, so the observer
    // sees no events either.
    if (s_listeners < 0) s_listeners = CountListeners();
    if (s_listeners == 0) return;
    const int64_t now = Timing_GetMicroseconds();
    s_passStamp = Run_TakePassStamp();
    FreeEvents();
    UpdateTracks(now);
    std::vector<CGesture*> finished;
    // Indexed because Spawn may grow the list and move its storage during the walk; g stays valid,
    // since only the owning pointers move.
    for (size_t i = 0; i < s_gestures.size(); ++i) {
        CGesture* g = s_gestures[i].get();
        g->Update(now);
        g->lastUpdate = now;
        if (g->state == -1) finished.push_back(g);
    }
    Dispatch();
    for (size_t i = 0; i < s_gestures.size();) {
        if (s_gestures[i]->state == -1) s_gestures.erase(s_gestures.begin() + std::ptrdiff_t(i));
        else ++i;
    }
    // Comes after the removal, so a device whose gesture has just ended is free again. The new
    // gesture gets its first Update in the next pass.
    for (int32_t d = 0; d < kIODevices; ++d) {
        if (!Down(d) || Claimed(d)) continue;
        auto g = std::make_unique<CGestureUnknown>();
        g->state = 0;
        g->device = d;
        g->startTime = g->lastUpdate = now;
        g->x = g->prevX = g->startX = IO_GetDeviceRawX(d);
        g->y = g->prevY = g->startY = IO_GetDeviceRawY(d);
        s_gestures.push_back(std::move(g));
    }
    DetectPinches(now);
    DetectRotations(now);
}

// Live gestures are dropped without posting their end events.
void Gesture_Reset()
{
    s_gestures.clear();
    s_tracks.clear();
    FreeEvents();
    s_listeners = -1;
}

void Gesture_FreeAll() { Gesture_Reset(); }

void Gesture_SetDpi(float dpiX, float dpiY)
{
    s_dpiX = dpiX;
    s_dpiY = dpiY;
}
void Gesture_SetListenerCounter(int32_t (*counter)())
{
    s_listenerCounter = counter;
    s_listeners = -1;
}
void Gesture_SetObserver(GestureObserver observer) { s_observer = observer; }
int32_t Gesture_TrackCount() { return int32_t(s_tracks.size()); }
int32_t Gesture_Count() { return int32_t(s_gestures.size()); }
