// Paths and motion planning: putting an instance on a path, the linear and potential planners over
// the place test, and the grid table.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runner/ds/DS.h"
#include "runner/ds/DS_Grid.h"
#include "runner/function/Function_Game.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/motion/Command_Motion.h"
#include "runner/motion/Motion_Grid.h"
#include "runner/motion/Motion_Potential.h"
#include "runner/path/Path.h"
#include "runner/sprite/Primitives.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// Script built-ins that put an instance on a path, run the linear and potential planners for it,
// and manage planning grids. Each planner call wraps self in a short-lived CInstanceAgent, through
// which the planner reads the position, asks whether a place is free and moves the instance. Calls
// that write a path resolve it through TargetPath first, and grid calls hand a numeric id to the
// grid table. CInstanceShape plays the agent's part for grids, presenting an instance as a
// blocker. Results go into r: 1 or 0 for planner outcomes, undefined where there is nothing to
// report.
bool PlanningIsInstance(const CInstance* p)
{
    const auto* o = reinterpret_cast<const KZObjectBase*>(p);
    return o && o->objectKind == OBJECT_KIND_INSTANCE;
}

// The planners' view of an instance: its own setters move it, the place test of the target decides.
class CInstanceAgent : public IMPAgent {
public:
    // Borrows the instance without owning it. The built-ins below create the agent on the stack
    // for a single planner call, so it must not be kept after that call.
    explicit CInstanceAgent(CInstance* i) : m_i(i) {}
    float GetX() const override { return m_i->x; }
    float GetY() const override { return m_i->y; }
    float GetDirection() const override { return m_i->direction; }
    void SetDirection(float degrees) override { m_i->SetDirection(degrees); }
    void SetPosition(float x, float y) override { m_i->SetPosition(x, y); }
    bool IsFree(float x, float y, int object, bool checkAll) override
    {
        // The built-ins without a target pass -3. With that value and checkAll false the test is
        // Command_PlaceFree; a real target, or checkAll true, goes to Command_PlaceEmpty with the
        // object passed along.
        if (object == -3 && !checkAll) return Command_PlaceFree(m_i, x, y);
        return Command_PlaceEmpty(m_i, x, y, object);
    }
    // No instance of the target (any instance for the solid-only test) has a box within reach of
    // the instance's box anywhere over the rectangle: its box at the positions there, widened by 2
    // pixels for the rounding of a box computed at each position. A place test meets only what its
    // box overlaps, so every position there is free.
    bool FreeThroughout(float x1, float y1, float x2, float y2, int object, bool) override
    {
        // The bbox fields are read just below, so the instance is prepared for collision first.
        m_i->PrepareForCollision();
        // Box edges relative to the position, so the box can be placed at both ends of the
        // rectangle without moving the instance.
        const float left = m_i->bbox_left - m_i->x, top = m_i->bbox_top - m_i->y;
        const float right = m_i->bbox_right - m_i->x, bottom = m_i->bbox_bottom - m_i->y;
        // With x = 100 and a box from 92 to 108, left is -8 and right is 8. For x1 = 100 and x2 =
        // 150 the search then runs from 100 - 8 - 2 = 90 to 150 + 8 + 2 = 160. The min and max let
        // the corners come in either order.
        const float l = std::min(x1, x2) + left - 2, t = std::min(y1, y2) + top - 2;
        const float r = std::max(x1, x2) + right + 2, b = std::max(y1, y2) + bottom + 2;
        // An infinite or NaN edge cannot describe a region to search, so the answer is false,
        // meaning only that freedom was not shown.
        if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) return false;
        return !Command_CollisionRectangle(m_i, l, t, r, b, Collision_GetTreeIndex(m_i), object, false, true);
    }

private:
    CInstance* m_i;
};

// An instance as a grid blocker: its box, and its precise mask test per cell.
class CInstanceShape : public IMPGridShape {
public:
    // Borrowed like the agent's pointer: the shape lives for one pass of the loop in
    // F_MPGridAddInstances.
    explicit CInstanceShape(CInstance* i) : m_i(i) {}
    void GetBoundingBox(float* l, float* t, float* r, float* b) override
    {
        // Must come before the four reads, which take the box straight from the instance's fields.
        m_i->PrepareForCollision();
        *l = m_i->bbox_left;
        *t = m_i->bbox_top;
        *r = m_i->bbox_right;
        *b = m_i->bbox_bottom;
    }
    // True only when the instance has no existing mask sprite of its own and its sprite exists
    // with the rotated rectangle collision kind. An existing mask_index settles the answer as
    // false before the sprite is looked at, and a missing sprite also gives false.
    bool OnlyPreciseBlocks() override
    {
        if (Sprite_Exists(m_i->mask_index)) return false;
        const CSprite* s = Sprite_GetByIndex(m_i->sprite_index);
        return s && s->collisionKind == COLLISION_ROTATED_RECT;
    }
    bool PreciseRectangle(float x1, float y1, float x2, float y2) override
    {
        return m_i->Collision_Rectangle(x1, y1, x2, y2, true);
    }

private:
    CInstance* m_i;
};

// Self for the planners, or a report.
CInstance* Agent(CInstance* self)
{
    // Self may be an object of another kind or null. The callers store 0 in the result before
    // asking, so a null return here leaves a valid 0 behind the reported error.
    if (PlanningIsInstance(self)) return self;
    VM_Error("current self is not an instance");
    return nullptr;
}

// The path a planner writes to; null (reported) when there is none.
CPath* TargetPath(const RValue* a, int k)
{
    // The index is checked with Path_Exists before the lookup, so callers get either a path they
    // can write to or null with the error already raised.
    const int32_t index = KZGRef(a, k, kRefTagPath, 0, nullptr, true);
    if (!Path_Exists(index)) {
        VM_Error("Trying to assign to a non-existing path.");
        return nullptr;
    }
    return Path_GetByIndex(index);
}

// Accepts an instance value as well as a number: an instance is reduced to its id, anything else
// is read as an integer. The kind is tested before the static_cast because an object value can
// hold other kinds of object, and a null obj falls through to the integer read.
int32_t Target(const RValue* a, int k)
{
    const RValue* v = &a[k];
    if (RValue_Kind(v) == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_INSTANCE)
        return static_cast<CInstance*>(v->obj)->id;
    return KZGI32(a, k);
}

// Stores a planner outcome as the real 1 or 0.
void Bool(RValue& r, bool b) { RValue_InitReal(&r, b ? 1 : 0); }

} // namespace

// ---- paths ----

void F_PathStart(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    if (!PlanningIsInstance(self)) {
        VM_Error("path_start :: function cannot be called from outside the scope of an instance");
        return;
    }
    const int32_t path = KZGRef(a, 0, kRefTagPath, Path_GetCount());
    // The argument order changes on the way: the last script argument is inverted before it is
    // passed, and the third one goes last.
    self->StartPath(path, KZGF(a, 1), 1.0f, 0.0f, !KZGB(a, 3), KZGI32(a, 2));
}

void F_PathEnd(RValue& r, CInstance* self, CInstance*, int32_t, RValue*)
{
    r.kind = VALUE_UNDEFINED;
    if (!PlanningIsInstance(self)) {
        VM_Error("path_end :: function cannot be called from outside the scope of an instance");
        return;
    }
    // Path -1 with zero speed stands for no path, so ending a path goes through the same call as
    // starting one.
    self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// ---- linear and potential planners ----

void F_MPLinearStep(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    // Set before the self check, so a call from a non-instance returns 0 rather than an unset
    // value.
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        Bool(r, MP_LinearStep(agent, KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), -3, KZGB(a, 3)));
    }
}

void F_MPLinearStepObject(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        // The object variant always passes checkAll as true, so IsFree takes the
        // Command_PlaceEmpty branch whatever the target is.
        Bool(r, MP_LinearStep(agent, KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), Target(a, 3), true));
    }
}

void F_MPLinearPath(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    // The path is resolved before self is checked. A bad path therefore returns undefined, while a
    // good path with a bad self returns 0.
    CPath* path = TargetPath(a, 0);
    if (!path) return;
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        Bool(r, MP_LinearPath(agent, path, KZGF(a, 1), KZGF(a, 2), KZGF(a, 3), -3, KZGB(a, 4)));
    }
}

void F_MPLinearPathObject(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    CPath* path = TargetPath(a, 0);
    if (!path) return;
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        // The path takes argument 0, so the remaining arguments sit one place later than in the
        // step version and the target is argument 4.
        Bool(r, MP_LinearPath(agent, path, KZGF(a, 1), KZGF(a, 2), KZGF(a, 3), Target(a, 4), true));
    }
}

void F_MPPotentialSettings(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    // No agent is passed, so the settings are not tied to the calling instance, and self is not
    // checked.
    r.kind = VALUE_UNDEFINED;
    MP_PotentialSettings(KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), KZGB(a, 3));
}

void F_MPPotentialStep(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        // Same calling pattern as F_MPLinearStep: -3 for no target, with the script's flag
        // choosing between the two place tests.
        Bool(r, MP_PotentialStep(agent, KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), -3, KZGB(a, 3)));
    }
}

void F_MPPotentialStepObject(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        Bool(r, MP_PotentialStep(agent, KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), Target(a, 3), true));
    }
}

void F_MPPotentialPath(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    CPath* path = TargetPath(a, 0);
    if (!path) return;
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        // Takes one number more than the linear path call, which moves the flag, or the target in
        // the object variant, to argument 5.
        Bool(r, MP_PotentialPath(agent, path, KZGF(a, 1), KZGF(a, 2), KZGF(a, 3), KZGF(a, 4), -3, KZGB(a, 5)));
    }
}

void F_MPPotentialPathObject(RValue& r, CInstance* self, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    CPath* path = TargetPath(a, 0);
    if (!path) return;
    RValue_InitReal(&r, 0);
    if (CInstance* i = Agent(self)) {
        CInstanceAgent agent(i);
        Bool(r, MP_PotentialPath(agent, path, KZGF(a, 1), KZGF(a, 2), KZGF(a, 3), KZGF(a, 4), Target(a, 5), true));
    }
}

// ---- grids ----

void F_MPGridCreate(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    // The result is whatever MPGrid_Create returns as a number; scripts pass it back as argument 0
    // of the other grid calls.
    RValue_InitReal(&r, MPGrid_Create(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4),
                                      KZGI32(a, 5)));
}

void F_MPGridDestroy(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    MPGrid_Destroy(KZGI32(a, 0));
}

void F_MPGridClearAll(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    MPGrid_ClearAll(KZGI32(a, 0));
}

void F_MPGridClearCell(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    MPGrid_ClearCell(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2));
}

void F_MPGridClearRectangle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    MPGrid_ClearRectangle(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4));
}

void F_MPGridAddCell(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    MPGrid_SetCell(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2));
}

void F_MPGridAddRectangle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    MPGrid_SetRectangle(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4));
}

void F_MPGridAddInstances(RValue& r, CInstance* self, CInstance* other, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    const int32_t id = KZGI32(a, 0);
    // An unknown grid ends the call quietly, before any instances are collected.
    if (!MPGrid_Get(id)) return;
    std::vector<CInstance*> targets;
    // Self and other go along so that the target can be resolved relative to the caller. The
    // matches are gathered into a list first and then added to the grid one at a time.
    Command_InstanceCollect(Target(a, 1), reinterpret_cast<KZObjectBase*>(self),
                            reinterpret_cast<KZObjectBase*>(other), targets);
    const bool precise = KZGB(a, 2);
    for (CInstance* i : targets) {
        CInstanceShape shape(i);
        MPGrid_AddInstance(id, shape, precise);
    }
}

void F_MPGridGetCell(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    // Returns the stored cell value itself rather than a 1 or 0; MPGrid_Draw treats -1 as
    // forbidden.
    RValue_InitReal(&r, MPGrid_GetCell(KZGI32(a, 0), KZGI32(a, 1), KZGI32(a, 2)));
}

void F_MPGridPath(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    // Here the path is argument 1, because the grid id comes first. Self is not involved, so no
    // agent is built.
    CPath* path = TargetPath(a, 1);
    if (!path) return;
    RValue_InitReal(&r, 0);
    Bool(r, MPGrid_FindPath(KZGI32(a, 0), path, KZGI32(a, 2), KZGI32(a, 3), KZGI32(a, 4), KZGI32(a, 5), KZGB(a, 6)));
}

// Every cell as a filled rectangle from its top-left corner to the next cell's, red when forbidden,
// green when free (the draw alpha applies; the draw colour is left alone).
static void MPGrid_Draw(int32_t id)
{
    CGrid* g = MPGrid_Get(id);
    if (!g) return;
    for (int32_t x = 0; x < g->h; ++x)
        for (int32_t y = 0; y < g->v; ++y) {
            const uint32_t c = g->At(x, y) == -1 ? 0x0000FFu : 0x008000u;
            // Computed in 64 bits so that a large cell index times the cell size cannot overflow
            // before the conversion to float. With left = 0 and cellWidth = 32, cell x = 2 spans
            // 64 to 96.
            const int64_t left = int64_t(g->left) + int64_t(x) * g->cellWidth;
            const int64_t top = int64_t(g->top) + int64_t(y) * g->cellHeight;
            const float x1 = float(left), y1 = float(top);
            const float x2 = float(left + g->cellWidth), y2 = float(top + g->cellHeight);
            GR_Draw_Rectangle_Color(x1, y1, x2, y2, c, c, c, c, false);
        }
}

void F_MPGridDraw(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    MPGrid_Draw(KZGI32(a, 0));
}

// Each ds_grid cell becomes the real number of the motion-planning cell at the same place.
static void MPGrid_ToDSGrid(int32_t mpGrid, int32_t dsGrid)
{
    CGrid* g = MPGrid_Get(mpGrid);
    CDS_Grid* d = g_DSGrids.Get(dsGrid);
    if (!g || !d) {
        VM_Error("Invalid source or destination grid");
        return;
    }
    // Both dimensions must match exactly. The loop below walks the planning grid's size and uses
    // the same x and y on the ds_grid, so this check keeps the indices inside both.
    if (g->h != d->width || g->v != d->height) {
        VM_Error("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t x = 0; x < g->h; ++x)
        for (int32_t y = 0; y < g->v; ++y) {
            RValue v;
            RValue_InitReal(&v, g->At(x, y));
            d->StoreCell(d->Cell(x, y), &v);
        }
}

void F_MPGridToDSGrid(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    r.kind = VALUE_UNDEFINED;
    // The planning grid is named by a plain integer, the ds_grid by a tagged reference.
    MPGrid_ToDSGrid(KZGI32(a, 0), KZGRef(a, 1, kRefTagDsGrid, 0, nullptr, true));
}
