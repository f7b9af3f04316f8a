// Instance copies and lookups by list position, grid checks, motion set and add, random moves and
// the sliding move (move_and_collide) over the runner's place test.
#include <cmath>
#include <cstdint>

#include "runner/function/Function_Game.h"
#include "runner/gc/ScriptArray.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/motion/Collision_Targets.h"
#include "runner/motion/Collision_Tilemap.h"
#include "runner/motion/Command_Motion.h"
#include "runner/platform/Random.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

bool IsInstance(const CInstance* p)
{
    const auto* o = reinterpret_cast<const KZObjectBase*>(p);
    return o && o->objectKind == OBJECT_KIND_INSTANCE;
}

void SetInstanceRef(RValue* v, int32_t id)
{
    v->flags = 0;
    v->kind = VALUE_REF;
    v->v64 = int64_t((uint64_t(kRefTagInstance) << 32) | uint64_t(uint32_t(id)));
}

} // namespace

// Tilemaps are tested precisely; the hit is the instance's reference or the tilemap's own. The
// target is the third argument of every built-in that places self.
bool Instance_PlaceTarget(CInstance* self, float x, float y, const RValue* v, RValue* hit)
{
    const TargetWalk w = Collision_WalkTargets(
        v, "Collision test", 2,
        [&](int32_t target) {
            CInstance* found = Command_InstancePlace(self, x, y, target);
            if (found && hit) SetInstanceRef(hit, found->id);
            return found != nullptr;
        },
        [&](const RValue* tilemap) {
            if (!Tilemap_InstancePlace(self, x, y, Collision_TilemapId(tilemap), true)) return false;
            if (hit) *hit = *tilemap;
            return true;
        });
    return w == TargetWalk::Stopped;
}

namespace {

bool Absent(int32_t argc, const RValue* a, int k) { return argc <= k || RValue_Kind(&a[k]) == VALUE_UNDEFINED; }

} // namespace

// ---- instances ----

void F_InstanceCopy(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    if (!g_RunRoom) {
        RValue_InitReal(&r, -1);
        return;
    }
    if (!IsInstance(self)) {
        VM_Error("instance_copy : source is not an instance");
        return;
    }
    const bool perform = KZGB(a, 0);
    const int32_t id = int32_t(Room_GetNextInstanceId()) + 1;
    Room_SetNextInstanceId(uint32_t(id));
    auto* copy = new CInstance(self->x, self->y, id, self->object_index, true);
    copy->CopyFrom(self, true);
    copy->id = id;
    // The copy is filed afresh: not on the source's layer, not yet in a collision tree.
    copy->instFlags &= ~(kInstOnLayer | kInstInCollisionTree);
    CRoom::AddInstance(g_RunRoom, copy);
    if (perform) {
        Event_Perform(copy, copy, 14, 0);
        copy->instFlags |= kInstCreated;
        Event_Perform(copy, copy, 0, 0);
    }
    SetInstanceRef(&r, id);
}

// The n-th entry of the room's active list, destroyed instances not yet removed included.
void F_InstanceIdGet(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    const int32_t n = KZGI32(a, 0);
    CInstance* found = nullptr;
    if (g_RunRoom && n >= 0 && n < g_RunRoom->active.count) {
        found = g_RunRoom->active.head;
        for (int32_t k = 0; k < n && found; ++k) found = found->next;
    }
    SetInstanceRef(&r, found ? found->id : -4);
}

void F_PlaceSnapped(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, 0);
    if (!IsInstance(self)) {
        VM_Error("current self is not an instance");
        return;
    }
    const double hs = KZGR(a, 0), vs = KZGR(a, 1);
    bool on = true;
    if (hs > 0) on = on && std::fabs(self->x - std::round(self->x / hs) * hs) < 0.001;
    if (vs > 0) on = on && std::fabs(self->y - std::round(self->y / vs) * vs) < 0.001;
    RValue_InitReal(&r, on ? 1 : 0);
}

// ---- motion ----

void F_MotionSet(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    if (!IsInstance(self)) {
        VM_Error("current self is not an instance");
        return;
    }
    self->SetDirection(KZGF(a, 0));
    self->SetSpeed(KZGF(a, 1));
}

void F_MotionAdd(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    if (!IsInstance(self)) {
        VM_Error("current self is not an instance");
        return;
    }
    constexpr float kRad = 3.1415927f / 180.0f;
    const float d = KZGF(a, 0) * kRad, s = KZGF(a, 1);
    self->hspeed += std::cos(d) * s;
    self->vspeed -= std::sin(d) * s;
    self->DeriveSpeedDirection();
}

// Up to 100 random places inside the room (the box kept inside when there is a sprite or mask); the
// first free one is taken. A box as wide or high as the room leaves one position on that axis.
void F_MoveRandom(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    if (!g_RunRoom) return;
    if (!IsInstance(self)) {
        VM_Error("current self is not an instance");
        return;
    }
    const int32_t hsnap = KZGI32(a, 0), vsnap = KZGI32(a, 1);
    int32_t left = 0, top = 0, right = g_RunRoom->width, bottom = g_RunRoom->height;
    if (Sprite_Exists(self->sprite_index) || Sprite_Exists(self->mask_index)) {
        self->PrepareForCollision();
        left = int32_t(std::lround(self->x - self->bbox_left));
        right = int32_t(std::lround(float(g_RunRoom->width) + self->x - self->bbox_right));
        top = int32_t(std::lround(self->y - self->bbox_top));
        bottom = int32_t(std::lround(float(g_RunRoom->height) + self->y - self->bbox_bottom));
    }
    for (int tries = 0; tries < 100; ++tries) {
        float rx = float(int32_t(left + int32_t(Random_Int(right - left))));
        float ry = float(int32_t(top + int32_t(Random_Int(bottom - top))));
        if (hsnap > 0) rx = float(hsnap) * std::floor(rx / float(hsnap));
        if (vsnap > 0) ry = float(vsnap) * std::floor(ry / float(vsnap));
        if (Command_PlaceFree(self, rx, ry)) {
            self->SetPosition(rx, ry);
            return;
        }
    }
}

// move_and_collide(dx, dy, obj [, iterations [, xoff, yoff [, max_x_move, max_y_move]]]): moves in
// up to `iterations` equal steps; a blocked step tries slides turned away from the vector (or along
// the given slide vector) and stops when every slide is blocked. The result lists every instance
// met, each once, in the order first met.
void F_MoveAndCollide(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a)
{
    if (!IsInstance(self)) {
        VM_Error("Error:: move_and_collide::current self is not an instance");
        return;
    }
    Array_MakeValue(&r, nullptr);
    int32_t hitCount = 0;
    // Instances and tilemaps alike are listed by their reference values, each once.
    auto record = [&](const RValue& hit) {
        for (int32_t k = 0; k < hitCount; ++k)
            if (r.arr->items[k].v64 == hit.v64) return;
        RValue* slot = Array_ElementRef(&r, hitCount++);
        slot->flags = 0;
        slot->kind = VALUE_REF;
        slot->v64 = hit.v64;
    };

    const float dx = KZGF(a, 0), dy = KZGF(a, 1);
    const int32_t iterations = Absent(argc, a, 3) ? 4 : KZGI32(a, 3);
    // The offsets come as a pair and so do the limits; an undefined one counts as not given.
    auto optional = [&](int32_t given, int k, float absent) {
        return argc >= given && !Absent(argc, a, k) ? KZGF(a, k) : absent;
    };
    const float xoff = optional(6, 4, 0.0f), yoff = optional(6, 5, 0.0f);
    const float maxX = optional(8, 6, -1.0f), maxY = optional(8, 7, -1.0f);

    RValue target;
    RValue_InitReal(&target, 0);
    RValue_Assign(&target, &a[2]);
    struct Release {
        RValue* v;
        ~Release() { RValue_Free(v); }
    } release{&target};
    if (RValue_Kind(&target) == VALUE_REAL) {
        if (target.val == -1) target.val = self->id;
        else if (target.val == -2) target.val = IsInstance(other) ? other->id : -4;
        if (target.val == -4) return;
    }

    const float x0 = self->x, y0 = self->y;
    auto clamp = [](float v, float start, float limit) {
        if (limit < 0) return v;
        if (v < start - limit) return start - limit;
        return v > start + limit ? start + limit : v;
    };
    // Moves there when free; records what is met otherwise.
    auto tryMove = [&](float nx, float ny) {
        nx = clamp(nx, x0, maxX);
        ny = clamp(ny, y0, maxY);
        RValue hit;
        if (!Instance_PlaceTarget(self, nx, ny, &target, &hit)) {
            self->SetPosition(nx, ny);
            return true;
        }
        record(hit);
        return false;
    };

    if (Instance_PlaceTarget(self, self->x, self->y, &target, nullptr)) return;
    if (std::fabs(dx) < 1e-05f && std::fabs(dy) < 1e-05f) return;
    const bool slideVector = xoff != 0 || yoff != 0;
    float sx = 0, sy = 0;
    if (slideVector) {
        const float l = std::sqrt(xoff * xoff + yoff * yoff);
        sx = xoff / l;
        sy = yoff / l;
    }
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length, uy = dy / length;
    if (iterations <= 0) return;
    const float step = length / float(iterations);
    float remaining = length;
    constexpr float kHalfRoot2 = 0.70710677f;
    for (int32_t t = 0; t < iterations; ++t) {
        const int32_t tries = iterations - t;
        float s = step;
        if (step > remaining) {
            if (remaining <= 0) break;
            s = remaining;
        }
        if (tryMove(self->x + s * ux, self->y + s * uy)) {
            remaining -= s;
            continue;
        }
        bool moved = false;
        for (int32_t k = 1; k <= tries && !moved; ++k) {
            const float fk = float(k);
            if (slideVector) {
                moved = tryMove(self->x + (ux + fk * sx) * kHalfRoot2 * s, self->y + (uy + fk * sy) * kHalfRoot2 * s);
            } else {
                moved = tryMove(self->x + (ux + fk * uy) * kHalfRoot2 * s, self->y + (uy - fk * ux) * kHalfRoot2 * s) ||
                        tryMove(self->x + (ux - fk * uy) * kHalfRoot2 * s, self->y + (uy + fk * ux) * kHalfRoot2 * s);
            }
            if (moved) remaining -= fk * s;
        }
        if (!moved) break;
    }
}
