// The event passes of the update that live in the runner shell: step events, alarms, the outside /
// boundary / view events, the asynchronous results, the legacy joystick pass and the per-instance
// image step.
#include "runner/run/EventPasses.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/gamepad/HostPad.h"
#include "runner/debug/DebugView.h"
#include "runner/debug/Profiler.h"
#include "runner/graphics/Matrix.h"
#include "runner/io/IO_Events.h"
#include "runner/layer/Camera.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/platform/Mutex.h"
#include "runner/room/Room_Class.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/FrameTimer.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceSprite.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// Kept by the outside-room pass: the instance was outside the room at its last test.
constexpr uint32_t kInstOutsideRoom = 0x2000;

// An instance with a sprite or mask is tested by its bounding box, brought up to date first.
bool HasSpriteOrMask(CInstance* i)
{
    if (i->sprite_index < 0 && i->mask_index < 0) return false;
    if (i->instFlags & kInstBBoxStale) i->PrepareForCollision();
    return true;
}

// A view's area in room space, from its camera: the room-space images of the four clip-space
// corners through the camera's inverse view-projection (so a camera that follows an instance, was
// moved by a script or has matrices of its own is seen where it draws), kept in the order
// top-left, top-right, bottom-right, bottom-left on the screen (y down), and the axis-aligned box
// around them, truncated to whole pixels. A view without a camera has an empty box (all zero) and
// no quad.
struct ViewGeometry {
    bool valid = false;
    bool hasQuad = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    float quad[4][2] = {};
};

ViewGeometry ViewGeometryOf(const RoomView& v)
{
    ViewGeometry g;
    g.valid = true;
    CCamera* camera = CameraManager::GetCamera(v.cameraId);
    if (!camera) return g;
    if (camera->IsDirty()) camera->Rebuild();
    const float clip[4][4] = {{-1, 1, 0, 1}, {1, 1, 0, 1}, {1, -1, 0, 1}, {-1, -1, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        float out[4];
        Matrix_TransformVec4(&camera->invViewProjection, clip[k], out);
        const float w = out[3] != 0 ? out[3] : 1.0f;
        g.quad[k][0] = out[0] / w;
        g.quad[k][1] = out[1] / w;
    }
    // The edge test takes the corners clockwise on the screen (y down): a projection that mirrors
    // them is walked the other way round.
    float area = 0;
    for (int k = 0; k < 4; ++k)
        area += g.quad[k][0] * g.quad[(k + 1) % 4][1] - g.quad[(k + 1) % 4][0] * g.quad[k][1];
    if (area < 0) std::swap(g.quad[1], g.quad[3]);
    g.hasQuad = true;
    float l = g.quad[0][0], r = l, t = g.quad[0][1], b = t;
    for (int k = 1; k < 4; ++k) {
        l = std::fmin(l, g.quad[k][0]);
        r = std::fmax(r, g.quad[k][0]);
        t = std::fmin(t, g.quad[k][1]);
        b = std::fmax(b, g.quad[k][1]);
    }
    g.left = std::trunc(l);
    g.top = std::trunc(t);
    g.right = std::trunc(r);
    g.bottom = std::trunc(b);
    return g;
}

// Side of point p relative to edge a->b of a clockwise (screen space) quad: > 0 outside.
float EdgeSide(const float* a, const float* b, float px, float py)
{
    return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]) < 0 ? 1.0f : -1.0f;
}

// Counts, for the instance's box, whether all four corners lie outside one edge (wholly outside)
// and whether any corner lies outside some edge.
void QuadTest(const ViewGeometry& g, float l, float t, float r, float b, bool* whollyOutside, bool* anyOutside)
{
    const float pts[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    *whollyOutside = false;
    *anyOutside = false;
    for (int e = 0; e < 4; ++e) {
        const float* a = g.quad[e];
        const float* c = g.quad[(e + 1) % 4];
        int out = 0;
        for (const auto& p : pts) out += EdgeSide(a, c, p[0], p[1]) > 0;
        if (out == 4) *whollyOutside = true;
        if (out > 0) *anyOutside = true;
    }
}

bool s_joystickChecked = false;
bool s_joystickListening = false;

}  // namespace

void HandleStep(int32_t subtype)
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionHandleStep);
    const int64_t stamp = Run_TakePassStamp();
    if (Run_HasEventHook()) {
        Instance_FirstWalkCatchUp(nullptr);
        Run_WalkEventList(3, subtype, stamp, [subtype](CInstance* inst) { Run_PerformEvent(inst, 3, subtype); });
        return;
    }
    // The event and its code are found once per object, not once per instance.
    const CObjectList* list = ObjectLists_Get(3, subtype);
    if (!list) return;
    // With the update's first walk folded into the step pass, each object's pass is told where it
    // is, and only a pass form may take its instances without the walk finished first.
    const bool folded = g_FirstWalkFolded;
    if (folded && subtype != 0 && list->count > 0) Instance_FirstWalkCatchUp(nullptr);
    for (int32_t k = 0; k < list->count; ++k) {
        CObject* obj = Object_Find(list->objects[k]);
        if (!obj) continue;
        EventPassTarget target;
        Event_ResolveForPass(obj->index, 3, subtype, &target);
        if (folded && subtype == 0) {
            Run_FirstWalkFoldAt(k);
            if (!target.pass) Instance_FirstWalkCatchUp(nullptr);
        }
        Event_PerformResolvedWalk(obj->ownInstances, stamp, target);
    }
    // Every instance of the room is in one of the lists walked (FoldFirstWalk): all had their work.
    if (folded && subtype == 0) g_FirstWalkFolded = false;
}

// An alarm counts down only for instances whose object answers that alarm; it fires in the pass
// where it reaches 0, then holds 0 and goes to -1 in the next pass without firing again.
void HandleAlarm()
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionHandleAlarm);
    const int64_t stamp = Run_TakePassStamp();
    for (int32_t a = 0; a < 12; ++a) {
        Run_WalkEventList(2, a, stamp, [a](CInstance* inst) {
            const int32_t v = inst->GetAlarm(a);
            if (v >= 0) {
                inst->SetAlarm(a, v - 1);
                if (v - 1 == 0) Run_PerformEvent(inst, 2, a);
            }
        });
    }
}

void HandleOther()
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionHandleOther);
    CRoom* room = g_RunRoom;
    if (!room) return;
    const float w = float(room->width), h = float(room->height);

    // Outside room: once on leaving, again only after coming back.
    if (Run_HasListeners(7, 0)) {
        const int64_t stamp = Run_TakePassStamp();
        Run_WalkEventList(7, 0, stamp, [w, h](CInstance* i) {
            bool outside;
            if (HasSpriteOrMask(i))
                outside = i->bbox_right < 0 || i->bbox_left > w || i->bbox_bottom < 0 || i->bbox_top > h;
            else
                outside = i->x < 0 || i->x > w || i->y < 0 || i->y > h;
            if (outside && !(i->instFlags & kInstOutsideRoom)) Run_PerformEvent(i, 7, 0);
            if (outside) i->instFlags |= kInstOutsideRoom;
            else i->instFlags &= ~kInstOutsideRoom;
        });
    }
    // Intersect boundary: every pass while the box crosses an edge.
    if (Run_HasListeners(7, 1)) {
        const int64_t stamp = Run_TakePassStamp();
        Run_WalkEventList(7, 1, stamp, [w, h](CInstance* i) {
            if (i->instFlags & kInstNonRoomLayer) return;
            bool crossing;
            if (HasSpriteOrMask(i))
                crossing = i->bbox_left < 0 || i->bbox_right > w || i->bbox_top < 0 || i->bbox_bottom > h;
            else
                crossing = i->x < 0 || i->x > w || i->y < 0 || i->y > h;
            if (crossing) Run_PerformEvent(i, 7, 1);
        });
    }
    if (!room->enableViews) return;
    ViewGeometry views[8];
    bool any = false;
    for (int v = 0; v < 8; ++v) {
        if (room->views[v] && room->views[v]->visible) {
            views[v] = ViewGeometryOf(*room->views[v]);
            any = true;
        }
    }
    if (!any) return;
    // Outside view v: every pass while the instance is outside the view.
    {
        const int64_t stamp = Run_TakePassStamp();
        for (int v = 0; v < 8; ++v) {
            if (!views[v].valid || !Run_HasListeners(7, 40 + v)) continue;
            const ViewGeometry& g = views[v];
            Run_WalkEventList(7, 40 + v, stamp, [&g, v](CInstance* i) {
                if (i->instFlags & kInstNonRoomLayer) return;
                float l = i->x, t = i->y, r = i->x, b = i->y;
                if (HasSpriteOrMask(i)) {
                    l = i->bbox_left;
                    t = i->bbox_top;
                    r = i->bbox_right;
                    b = i->bbox_bottom;
                }
                bool outside = r < g.left || l > g.right || b < g.top || t > g.bottom;
                if (!outside && g.hasQuad) {
                    bool wholly, anyOut;
                    QuadTest(g, l, t, r, b, &wholly, &anyOut);
                    outside = wholly;
                }
                if (outside) Run_PerformEvent(i, 7, 40 + v);
            });
        }
    }
    // Boundary view v: the box overlaps the view but is not wholly inside it.
    {
        const int64_t stamp = Run_TakePassStamp();
        for (int v = 0; v < 8; ++v) {
            if (!views[v].valid || !Run_HasListeners(7, 50 + v)) continue;
            const ViewGeometry& g = views[v];
            Run_WalkEventList(7, 50 + v, stamp, [&g, v](CInstance* i) {
                if ((i->instFlags & kInstNonRoomLayer) || !HasSpriteOrMask(i)) return;
                const float l = i->bbox_left, t = i->bbox_top, r = i->bbox_right, b = i->bbox_bottom;
                if (r < g.left || l > g.right || b < g.top || t > g.bottom) return;
                if (!g.hasQuad) {
                    // Without a camera: whenever the box is not strictly inside the view's box.
                    if (r >= g.right || l <= g.left || b >= g.bottom || t <= g.top) Run_PerformEvent(i, 7, 50 + v);
                    return;
                }
                bool wholly, anyOut;
                QuadTest(g, l, t, r, b, &wholly, &anyOut);
                if (!wholly && anyOut) Run_PerformEvent(i, 7, 50 + v);
            });
        }
    }
}

// The frame's asynchronous pass: the request records' poller (AsyncCompletion.h), which delivers
// under "HttpMutex" so request threads and other posters wait while asynchronous events run.
void Async_ProcessResults()
{
    AsyncCompletion_SetDispatch(Async_DispatchEvent);
    Async_Poll();
    // Debug-view buttons pressed in the last overlay frame call their functions here.
    if (DebugView_QueuedCallCount() > 0) {
        AsyncListLock hold;
        DebugView_RunQueuedCalls();
    }
}

void Async_DispatchEvent(int32_t subtype)
{
    if (subtype < 60 || subtype > 80 || subtype == 65 || (subtype >= 76 && subtype <= 79)) return;
    // The room's sequences hear it first.
    SequenceManager::PerformEvent(g_RunRoom, 7, subtype);
    const int64_t stamp = Run_TakePassStamp();
    Run_WalkEventList(7, subtype, stamp, [subtype](CInstance* inst) { Run_PerformAsyncEvent(inst, subtype); });
}

void Input_HandleLegacyJoystick()
{
    if (Runner_Settings().noDirectInput) return;
    if (!s_joystickChecked) {
        s_joystickChecked = true;
        int32_t total = 0;
        auto add = [&total](int32_t from, int32_t to) {
            for (int32_t s = from; s <= to; ++s)
                if (const CObjectList* l = ObjectLists_Get(6, s)) total += l->count;
        };
        add(16, 19);
        add(21, 28);
        add(31, 34);
        add(36, 43);
        s_joystickListening = total > 0;
    }
    if (!s_joystickListening) return;
    // Joysticks 1 and 2 are the first two game controllers in device order, read every frame (a
    // device that comes or goes is seen at once); a joystick that is not there raises nothing.
    static const int32_t kFirstSubtype[2] = {16, 31};
    for (int32_t j = 0; j < 2; ++j) {
        uint32_t x = 0, y = 0, buttons = 0;
        if (!HostPad_LegacyRead(j, &x, &y, &buttons)) continue;
        const int32_t base = kFirstSubtype[j];
        if (x < 20000) Input_PerformMouseEvent(base);
        if (x > 44000) Input_PerformMouseEvent(base + 1);
        if (y < 20000) Input_PerformMouseEvent(base + 2);
        if (y > 44000) Input_PerformMouseEvent(base + 3);
        for (int32_t k = 1; k <= 8; ++k)
            if (buttons & (1u << (k - 1))) Input_PerformMouseEvent(base + 4 + k);
    }
}

bool Input_LegacyJoystickListening() { return s_joystickListening; }

void Input_ResetLegacyJoystick()
{
    s_joystickChecked = false;
    s_joystickListening = false;
}

// One step of the instance's image: image_speed alone without a sprite; with one, image_speed times
// the sprite's playback speed, per game frame (speed type 1) or per second at the game speed.
// Leaving the frames either way wraps once and raises animation end (other event 7).
void CInstance::StepAnimation()
{
    const CSprite* s = Sprite_GetByIndex(sprite_index);
    if (!s) {
        image_index += image_speed;
        return;
    }
    // A sprite with a sequence of its own: the sequence moves the image.
    if (s->sequence && Sequence_StepSpriteAnimation(this, g_FrameTimer.GetFPS())) return;
    if (s->speedType == 1) {
        image_index += image_speed * s->speed;
    } else {
        const double g = g_FrameTimer.GetFPS();
        if (g != 0) image_index += float(double(s->speed) / g) * image_speed;
    }
    const int32_t n = s->frameCount;
    if (n <= 0) return;
    const float frames = float(n);
    if (image_index >= frames) {
        image_index -= frames;
        pendingImageAdvance += frames;
        Run_PerformEvent(this, 7, 7);
    } else if (image_index < 0) {
        image_index += frames;
        pendingImageAdvance -= frames;
        Run_PerformEvent(this, 7, 7);
    }
}

namespace {
std::vector<FirstWalkImage> s_firstWalkImages;
}  // namespace

// One entry per slot, each value computed as StepAnimation computes it (the per-second rate as a
// float of the double quotient), so the folded step's sums are the same to the bit. While the fold
// lasts only steps that touch their self run, so neither the sprites nor the game speed change
// under the table.
bool Run_PrepareFirstWalkImages()
{
    const int32_t n = std::max(Sprite_Count(), 0);
    s_firstWalkImages.assign(size_t(n), FirstWalkImage{});
    g_FirstWalkImages = {};
    const double g = g_FrameTimer.GetFPS();
    for (int32_t k = 0; k < n; ++k) {
        const CSprite* s = Sprite_GetByIndex(k);
        if (!s) continue;
        if (s->sequence) return false;
        FirstWalkImage& e = s_firstWalkImages[size_t(k)];
        e.sprite = true;
        if (s->speedType == 1) {
            e.rate = s->speed;
            e.moves = true;
        } else if (g != 0) {
            e.rate = float(double(s->speed) / g);
            e.moves = true;
        }
        e.wraps = s->frameCount > 0;
        e.frames = float(s->frameCount);
    }
    g_FirstWalkImages = {s_firstWalkImages.data(), uint32_t(n)};
    return true;
}
