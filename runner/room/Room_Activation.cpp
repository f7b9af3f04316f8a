// Activation lists, the activation commands and per-step layer animation.
#include "runner/room/Room_Activation.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "runner/background/Background.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Command_Motion.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/sequence/SequenceSprite.h"

namespace {

}  // namespace

// An instance whose object change of this pass is still to be applied is filed under its old
// object: that is the list it leaves or joins here, and the change then moves it on (or, for an
// instance now in the deactivated list, only forgets the old object).
void CRoom::ReturnReactivated(CRoom* room, bool toObjects) {
    for (CInstance* i = room->deactivated.head; i;) {
        CInstance* next = i->next;
        if (!(i->instFlags & kInstDeactivated)) {
            room->deactivated.Unlink(i);
            room->active.Append(i);
            i->instFlags &= ~kInstInDeactivatedList;
            if (toObjects) CObject::AddInstance(i->oldObject ? i->oldObject : i->object, i);
            LayerManager::ReplaceDeactivated(room, i);
        }
        i = next;
    }
}

void CRoom::ApplyActivation(CRoom* room) {
    if (!room) return;
    ReturnReactivated(room, true);
    for (CInstance* i = room->active.head; i;) {
        CInstance* next = i->next;
        if (i->instFlags & kInstDeactivated) {
            room->active.Unlink(i);
            room->deactivated.Append(i);
            CObject::RemoveInstance(i->oldObject ? i->oldObject : i->object, i);
            i->instFlags |= kInstInDeactivatedList;
            // A deactivated instance takes no part in collisions until it comes back.
            i->CollisionRemove();
            LayerManager::ReplaceDeactivated(room, i);
        }
        i = next;
    }
}

float Room_StepImageIndex(float index, float speed, int32_t speedType, float fps, int32_t frames) {
    if (speedType == 1) index += speed;
    else if (fps != 0) index += speed / fps;
    float f = (float)frames;
    if (index >= f) index -= f;
    else if (index < 0) index += f;
    return index;
}

// Layers are walked in list order; within a layer, the walk stops at an instance element whose
// instance is deactivated, so that the later elements of that layer are not advanced in this step.
void CRoom::AnimateLayers(CRoom* room, float fps) {
    if (!room) return;
    for (CLayer* layer = room->layers.first; layer; layer = layer->next) {
        layer->xoffset += layer->hspeed;
        layer->yoffset += layer->vspeed;
        // Instance elements have nothing to advance: a layer of instances only is not walked.
        if (layer->elements.count == layer->elements.instanceCount) continue;
        for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
            if (e->type == kLayerElementInstance) {
                CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (i && (i->instFlags & kInstDeactivated)) break;
            } else if (e->type == kLayerElementBackground) {
                LayerBackground* b = static_cast<CLayerBackgroundElement*>(e)->background;
                if (b)
                    b->image_index = Room_StepImageIndex(b->image_index, b->image_speed, b->speed_type, fps,
                                                         Sprite_GetFrameCount(b->sprite_index));
            } else if (e->type == kLayerElementSprite) {
                // A sprite made from a sequence plays through the element's head in that sequence.
                auto* se = static_cast<CLayerSpriteElement*>(e);
                const CSprite* sprite = Sprite_GetByIndex(se->sprite_index);
                if (sprite && sprite->sequence) {
                    Sequence_StepLayerSpriteElement(se, fps);
                } else if (fps != 0 && sprite) {
                    se->image_index += sprite->speed / (sprite->speedType != 0 ? 1.0f : fps) * se->image_speed;
                    const float f = float(Sprite_GetFrameCount(se->sprite_index));
                    if (se->image_index >= f) se->image_index -= f;
                    else if (se->image_index < 0) se->image_index += f;
                }
            } else if (e->type == kLayerElementTilemap) {
                Tileset_AnimateTilemap(static_cast<CLayerTilemapElement*>(e), fps);
            }
        }
    }
}

// ---- activation commands ----
//
// The lists are gathered afresh on every call. While instances whose activation changed in this
// pass wait on the pending list, a deactivated one may still sit on the room's active list and an
// activated one on its deactivated list; both branches are walked then, so that a deactivation and
// a re-activation in the same pass see each other.

namespace {

constexpr uint32_t kLiveMask = kInstDestroyed | kInstDeactivated | kInstDestroyPending;

bool PendingChanges() { return ActiveLists_Activation().count > 0; }
bool StillDeactivated(const CInstance* i) { return (i->instFlags & kLiveMask) == kInstDeactivated; }
bool LiveInstance(const CInstance* i) { return (i->instFlags & kLiveMask) == 0; }

void GatherActive(std::vector<CInstance*>& out) {
    if (!g_RunRoom) return;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (LiveInstance(i)) out.push_back(i);
    if (PendingChanges())
        for (CInstance* i = g_RunRoom->deactivated.head; i; i = i->next)
            if (LiveInstance(i)) out.push_back(i);
}

void GatherDeactivated(std::vector<CInstance*>& out) {
    if (!g_RunRoom) return;
    if (PendingChanges())
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
            if (StillDeactivated(i)) out.push_back(i);
    for (CInstance* i = g_RunRoom->deactivated.head; i; i = i->next)
        if (StillDeactivated(i)) out.push_back(i);
}

// Outside the region [x1, x2] x [y1, y2]: touching edges count as inside.
bool BoxOutside(CInstance* i, float x1, float y1, float x2, float y2) {
    i->PrepareForCollision();
    return x1 > i->bbox_right || i->bbox_left > x2 || y1 > i->bbox_bottom || i->bbox_top > y2;
}

CInstance* AsInstance(KZObjectBase* o) {
    return o && o->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(o) : nullptr;
}

void ActivateIfDeactivated(CInstance* i) {
    if (i && !(i->instFlags & kInstGone) && (i->instFlags & kInstDeactivated)) i->Activate();
}

}  // namespace

void Command_ActivateAll() {
    std::vector<CInstance*> list;
    GatherDeactivated(list);
    for (CInstance* i : list)
        if (StillDeactivated(i)) i->Activate();
}

void Instance_ActivateObject(KZObjectBase* self, KZObjectBase* other, int32_t target) {
    if (target == -1 || target == -2) {
        ActivateIfDeactivated(AsInstance(target == -1 ? self : other));
        return;
    }
    if (target >= 100000) {
        ActivateIfDeactivated(Instance_FindById(target));
        return;
    }
    std::vector<CInstance*> list;
    GatherDeactivated(list);
    for (CInstance* i : list)
        if (StillDeactivated(i) && (target == -3 || Instance_IsOfObject(i, target))) i->Activate();
}

void Command_DeactivateAll(KZObjectBase* self, bool notme) {
    std::vector<CInstance*> list;
    GatherActive(list);
    for (CInstance* i : list)
        if (LiveInstance(i)) i->Deactivate();
    if (notme) ActivateIfDeactivated(AsInstance(self));
}

void Command_DeactivateObject(KZObjectBase* self, KZObjectBase* other, int32_t target) {
    std::vector<CInstance*> list;
    Command_InstanceCollect(target, self, other, list);
    for (CInstance* i : list)
        if (LiveInstance(i)) i->Deactivate();
}

// An instance with neither sprite nor mask is placed by its origin; any other by its box.
void Command_ActivateRegion(float left, float top, float width, float height, bool inside) {
    const float x1 = left, y1 = top, x2 = left + width, y2 = top + height;
    std::vector<CInstance*> list;
    GatherDeactivated(list);
    for (CInstance* i : list) {
        bool outside;
        if (Sprite_Exists(i->sprite_index) || Sprite_Exists(i->mask_index)) outside = BoxOutside(i, x1, y1, x2, y2);
        else outside = x1 > i->x || i->x > x2 || y1 > i->y || i->y > y2;
        if (outside != inside) ActivateIfDeactivated(i);
    }
}

// inside = true deactivates the instances that meet the region, inside = false those wholly
// outside it.
void Command_DeactivateRegion(KZObjectBase* self, float left, float top, float width, float height, bool inside,
                              bool notme) {
    if (!g_RunRoom) return;
    const float x1 = left, y1 = top, x2 = left + width, y2 = top + height;
    std::vector<CInstance*> list;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (LiveInstance(i)) list.push_back(i);
    if (PendingChanges())
        for (CInstance* i = g_RunRoom->deactivated.head; i; i = i->next)
            if (LiveInstance(i)) list.push_back(i);
    for (CInstance* i : list)
        if (LiveInstance(i) && BoxOutside(i, x1, y1, x2, y2) != inside) i->Deactivate();
    if (notme) ActivateIfDeactivated(AsInstance(self));
}
