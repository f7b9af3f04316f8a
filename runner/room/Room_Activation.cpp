// Activation lists, the activation commands and per-step layer animation.
#include "runner/room/Room_Activation.h"

#include <cfloat>
#include <cmath>

#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"

namespace {

bool Destroyed(const CInstance* i) { return (i->instFlags & kInstGone) != 0; }

// The instance's box overlaps (inside) or misses (outside) the region.
bool InRegion(CInstance* i, float left, float top, float width, float height, bool inside) {
    Collision_InstancePrepare(i);
    bool overlaps = i->bbox_left <= left + width && i->bbox_right >= left && i->bbox_top <= top + height &&
                    i->bbox_bottom >= top;
    return overlaps == inside;
}

}  // namespace

void Room_ApplyActivation(CRoom* room) {
    if (!room) return;
    for (CInstance* i = room->deactivated.head; i;) {
        CInstance* next = i->next;
        if (!(i->instFlags & kInstDeactivated)) {
            room->deactivated.Unlink(i);
            room->active.Append(i);
            i->instFlags &= ~kInstInDeactivatedList;
            CObject::AddInstance(i->object, i);
            LayerManager::ReplaceDeactivated(room, i);
        }
        i = next;
    }
    for (CInstance* i = room->active.head; i;) {
        CInstance* next = i->next;
        if (i->instFlags & kInstDeactivated) {
            room->active.Unlink(i);
            room->deactivated.Append(i);
            CObject::RemoveInstance(i->object, i);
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
void Room_AnimateLayers(CRoom* room, float fps) {
    if (!room) return;
    for (CLayer* layer = room->layers.first; layer; layer = layer->next) {
        layer->xoffset += layer->hspeed;
        layer->yoffset += layer->vspeed;
        for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
            if (e->type == kLayerElementInstance) {
                CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (i && (i->instFlags & kInstDeactivated)) break;
            } else if (e->type == kLayerElementBackground) {
                LayerBackground* b = static_cast<CLayerBackgroundElement*>(e)->background;
                if (b)
                    b->image_index = Room_StepImageIndex(b->image_index, b->image_speed, b->speed_type, fps,
                                                         Sprite_GetFrameCount(b->sprite_index));
            }
        }
    }
}

// ---- activation commands ----

void Command_ActivateAll() {
    if (!g_RunRoom) return;
    for (CInstance* i = g_RunRoom->deactivated.head; i; i = i->next)
        if (!Destroyed(i)) i->Activate();
}

void Command_ActivateObject(int32_t target) {
    if (!g_RunRoom) return;
    if (target >= 100000) {
        CInstance* i = Instance_Find(target);
        if (i && !Destroyed(i)) i->Activate();
        return;
    }
    for (CInstance* i = g_RunRoom->deactivated.head; i; i = i->next)
        if (!Destroyed(i) && (target == -3 || Instance_IsOfObject(i, target))) i->Activate();
}

void Command_DeactivateAll(KZObjectBase* self, bool notme) {
    if (!g_RunRoom) return;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (!Destroyed(i) && !(notme && i == self)) i->Deactivate();
}

void Command_DeactivateObject(int32_t target) {
    if (!g_RunRoom) return;
    if (target >= 100000) {
        CInstance* i = Instance_Find(target);
        if (i && !Destroyed(i)) i->Deactivate();
        return;
    }
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (!Destroyed(i) && (target == -3 || Instance_IsOfObject(i, target))) i->Deactivate();
}

void Command_ActivateRegion(float left, float top, float width, float height, bool inside) {
    if (!g_RunRoom) return;
    for (CInstance* i = g_RunRoom->deactivated.head; i; i = i->next)
        if (!Destroyed(i) && InRegion(i, left, top, width, height, inside)) i->Activate();
}

void Command_DeactivateRegion(KZObjectBase* self, float left, float top, float width, float height, bool inside,
                              bool notme) {
    if (!g_RunRoom) return;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (!Destroyed(i) && !(notme && i == self) && InRegion(i, left, top, width, height, inside)) i->Deactivate();
}
