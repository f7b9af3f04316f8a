// The list forms of the collision and position queries over the runner's collision commands
// (Command_Motion.h). A target argument is taken apart as the first-hit forms take it: an array
// tests each element in index order (an instance named twice is listed twice), an instance or
// object reference gives its 32-bit target, a tilemap reference is tested as a tilemap, another
// reference type is reported; anything else is read as a 32-bit target.
#include "runner/function/Function_CollisionList.h"

#include <algorithm>
#include <vector>

#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/BoundedSort.h"
#include "runner/gc/ScriptArray.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Targets.h"
#include "runner/motion/Collision_Tilemap.h"
#include "runner/motion/Command_Motion.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"

namespace {

KZObjectBase* CollisionListAsObject(CInstance* p) { return reinterpret_cast<KZObjectBase*>(p); }

int SelfSpace(CInstance* self)
{
    KZObjectBase* s = CollisionListAsObject(self);
    return s && s->objectKind == OBJECT_KIND_INSTANCE ? Collision_GetTreeIndex(self) : 0;
}

// The steps every list form shares: the script list first (a missing one is reported and nothing
// happens), then each target in turn: instances (found by `test(target, hits)`) go into a temporary
// list as pointer values, a tilemap met by `tile(element)` as its reference, in the order found;
// their number is the result, then the copy into the script list. A reference of a wrong type ends
// the call with nothing listed.
template <class Test, class Tile>
void ListForm(RValue& r, const RValue* target, const char* name, int32_t listArg, bool ordered, float px, float py,
              const RValue* args, Test&& test, Tile&& tile)
{
    CDS_List* destination = DS_GetList(KZGI32(args, listArg));
    if (!destination) return;
    CDS_List found;
    std::vector<CInstance*> hits;
    const TargetWalk w = Collision_WalkTargets(
        target, name, int(target - args),
        [&](int32_t t) {
            hits.clear();
            test(t, hits);
            for (CInstance* i : hits) {
                RValue p;
                RValue_InitPointer(&p, i);
                found.Add(&p);
            }
            return false;
        },
        [&](const RValue* ref) {
            if (tile(Collision_TilemapId(ref))) found.Add(ref);
            return false;
        });
    if (w == TargetWalk::Failed) return;
    RValue_SetReal(&r, double(found.GetCount()));
    Collision_CopyResultsToList(&found, destination, px, py, ordered);
}

// The ordering key of a tilemap: its element's own position (without the layer's offset), or the
// list's origin when the element, its layer or its cells are gone.
bool TilemapPosition(const RValue* ref, float* x, float* y)
{
    CRoom* room = LayerManager::GetTargetRoom();
    CLayer* layer = nullptr;
    CLayerElementBase* e = room ? LayerManager::GetElementFromID(room, Collision_TilemapId(ref), &layer) : nullptr;
    if (!e || !layer || e->type != kLayerElementTilemap) return false;
    const auto* t = static_cast<const CLayerTilemapElement*>(e);
    if (!t->tiles) return false;
    *x = t->x;
    *y = t->y;
    return true;
}

void SetInstanceRef(RValue* v, const CInstance* i)
{
    RValue_SetUndefined(v);
    v->kind = VALUE_REF;
    v->v64 = int64_t((uint64_t(kRefTagInstance) << 32) | uint64_t(uint32_t(i ? i->id : -1)));
}

} // namespace

void Collision_CopyResultsToList(const CDS_List* source, CDS_List* destination, float px, float py, bool ordered)
{
    if (!source || !destination || source->Empty()) return;
    struct Hit {
        RValue ref;
        float key;
    };
    std::vector<Hit> hits;
    for (int32_t k = 0; k < source->count; ++k) {
        const RValue* v = &source->items[k];
        Hit h;
        h.key = 0.0f;
        if (RValue_Kind(v) == VALUE_PTR) {
            const auto* inst = static_cast<const CInstance*>(v->ptr);
            SetInstanceRef(&h.ref, inst);
            if (inst) {
                const float dx = inst->x - px, dy = inst->y - py;
                h.key = dx * dx + dy * dy;
            }
        } else if (RValue_Kind(v) == VALUE_REF && int64_t(uint64_t(v->v64) >> 32) == kRefTagTilemap) {
            RValue_Assign(&h.ref, v);
            float tx, ty;
            if (TilemapPosition(v, &tx, &ty)) {
                const float dx = tx - px, dy = ty - py;
                h.key = dx * dx + dy * dy;
            }
        } else {
            continue;
        }
        hits.push_back(h);
    }
    if (ordered)
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.key < b.key; });
    for (const Hit& h : hits) destination->Add(&h.ref);
}

void F_CollisionPointList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<7> in(argc, args);
    RValue* a = in.args;
    const float x = KZGF(a, 0), y = KZGF(a, 1);
    const bool precise = KZGB(a, 3), notme = KZGB(a, 4);
    ListForm(r, &a[2], "collision_point_list", 5, KZGB(a, 6), x, y, a, [&](int32_t t, std::vector<CInstance*>& hits) {
        Command_CollisionPoint(CollisionListAsObject(self), x, y, t, precise, notme, &hits);
    }, [&](int32_t map) { return Tilemap_PointPlace(x, y, map); });
}

void F_CollisionRectangleList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<9> in(argc, args);
    RValue* a = in.args;
    const float x1 = KZGF(a, 0), y1 = KZGF(a, 1), x2 = KZGF(a, 2), y2 = KZGF(a, 3);
    const bool precise = KZGB(a, 5), notme = KZGB(a, 6);
    const int space = SelfSpace(self);
    ListForm(r, &a[4], "collision_rectangle_list", 7, KZGB(a, 8), (x1 + x2) / 2, (y1 + y2) / 2, a,
             [&](int32_t t, std::vector<CInstance*>& hits) {
                 Command_CollisionRectangle(CollisionListAsObject(self), x1, y1, x2, y2, space, t, precise, notme, &hits);
             },
             [&](int32_t map) { return Tilemap_CollisionRect(x1, y1, x2, y2, map, precise); });
}

namespace {
// The list form of the ellipse inscribed in (x1, y1)-(x2, y2), ordered from the box's centre; the
// script list is argument `listArg` of args.
void Collision_EllipseList(RValue& r, CInstance* self, float x1, float y1, float x2, float y2, const RValue* target,
                           bool precise, bool notme, int32_t listArg, bool ordered, const RValue* args)
{
    ListForm(r, target, "Collision test", listArg, ordered, (x1 + x2) / 2, (y1 + y2) / 2, args,
             [&](int32_t t, std::vector<CInstance*>& hits) {
                 Command_CollisionEllipse(CollisionListAsObject(self), x1, y1, x2, y2, t, precise, notme, &hits);
             },
             [&](int32_t map) { return Tilemap_CollisionEllipse(x1, y1, x2, y2, map, precise); });
}
} // namespace

// The circle is the ellipse inscribed in its box; its centre is taken from that box.
void F_CollisionCircleList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<8> in(argc, args);
    RValue* a = in.args;
    const float x = KZGF(a, 0), y = KZGF(a, 1), rad = KZGF(a, 2);
    const bool precise = KZGB(a, 4), notme = KZGB(a, 5);
    Collision_EllipseList(r, self, x - rad, y - rad, x + rad, y + rad, &a[3], precise, notme, 6, KZGB(a, 7), a);
}

void F_CollisionEllipseList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<9> in(argc, args);
    RValue* a = in.args;
    const float x1 = KZGF(a, 0), y1 = KZGF(a, 1), x2 = KZGF(a, 2), y2 = KZGF(a, 3);
    const bool precise = KZGB(a, 5), notme = KZGB(a, 6);
    Collision_EllipseList(r, self, x1, y1, x2, y2, &a[4], precise, notme, 7, KZGB(a, 8), a);
}

void F_CollisionLineList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<9> in(argc, args);
    RValue* a = in.args;
    const float x1 = KZGF(a, 0), y1 = KZGF(a, 1), x2 = KZGF(a, 2), y2 = KZGF(a, 3);
    const bool precise = KZGB(a, 5), notme = KZGB(a, 6);
    const int space = SelfSpace(self);
    ListForm(r, &a[4], "collision_line_list", 7, KZGB(a, 8), x1, y1, a, [&](int32_t t, std::vector<CInstance*>& hits) {
        Command_CollisionLine(CollisionListAsObject(self), x1, y1, x2, y2, space, t, precise, notme, &hits);
    }, [&](int32_t map) { return Tilemap_CollisionLine(x1, y1, x2, y2, map, precise); });
}

void F_InstancePositionList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<5> in(argc, args);
    RValue* a = in.args;
    const float x = KZGF(a, 0), y = KZGF(a, 1);
    const int space = SelfSpace(self);
    ListForm(r, &a[2], "instance_position_list", 3, KZGB(a, 4), x, y, a, [&](int32_t t, std::vector<CInstance*>& hits) {
        Command_InstancePosition(x, y, space, t, &hits);
    }, [&](int32_t map) { return Tilemap_PointPlace(x, y, map); });
}

void F_InstancePlaceList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<5> in(argc, args);
    RValue* a = in.args;
    const float x = KZGF(a, 0), y = KZGF(a, 1);
    ListForm(r, &a[2], "instance_place_list", 3, KZGB(a, 4), x, y, a, [&](int32_t t, std::vector<CInstance*>& hits) {
        Command_InstancePlace(CollisionListAsObject(self), x, y, t, &hits);
    }, [&](int32_t map) {
        KZObjectBase* s = CollisionListAsObject(self);
        return s && s->objectKind == OBJECT_KIND_INSTANCE && Tilemap_InstancePlace(self, x, y, map, true);
    });
}
