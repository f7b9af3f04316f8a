// Activation lists, the activation commands and per-step layer animation.
#include "runner/room/Room_Activation.h"

#include <cfloat>
#include <cmath>

#include "runner/code/Instance.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/motion/Collision_Masks.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/InstanceIteration.h"

RoomLayerHooks g_RoomLayerHooks = {};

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
            if (g_RoomLayerHooks.moveInstanceElement) g_RoomLayerHooks.moveInstanceElement(room, i, true);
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
            if (g_RoomLayerHooks.moveInstanceElement) g_RoomLayerHooks.moveInstanceElement(room, i, false);
        }
        i = next;
    }
}

int32_t Sprite_GetFrameCount(int32_t sprite) {
    int32_t n = CollisionMasks_FrameCount(sprite);
    return n < 0 ? 0 : n;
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
    if (!room || !g_RoomLayerHooks.layers) return;
    std::vector<RoomLayer>* layers = g_RoomLayerHooks.layers(room);
    if (!layers) return;
    for (RoomLayer& layer : *layers) {
        layer.xoffset += layer.hspeed;
        layer.yoffset += layer.vspeed;
        for (RoomLayerElement& e : layer.elements) {
            if (e.kind == RoomLayerElement::kInstance) {
                if (e.inst.instance && (e.inst.instance->instFlags & kInstDeactivated)) break;
                continue;
            }
            if (e.kind == RoomLayerElement::kBackground) {
                RoomLayerBackground& b = e.background;
                b.imageIndex = Room_StepImageIndex(b.imageIndex, b.imageSpeed, b.speedType, fps,
                                                   Sprite_GetFrameCount(b.sprite));
            } else if (e.kind == RoomLayerElement::kSprite) {
                RoomLayerSprite& s = e.sprite;
                if (fps == 0 || !CollisionMasks_Get(s.sprite)) continue;
                // Sprites made from sequences are advanced by the sequence module.
                s.imageIndex =
                    Room_StepImageIndex(s.imageIndex, s.imageSpeed, s.speedType, fps, Sprite_GetFrameCount(s.sprite));
            } else if (e.kind == RoomLayerElement::kTilemap) {
                RoomLayerTilemap& t = e.tilemap;
                int32_t frames = 0;
                int64_t lengthUs = 0;
                if (!g_RoomLayerHooks.tileSet || !g_RoomLayerHooks.tileSet(t.tileSet, &frames, &lengthUs)) continue;
                if (frames <= 0 || lengthUs <= 0 || fps == 0) continue;
                t.frame = std::fmod(t.frame + 1000000.0f / (float)lengthUs / fps, (float)frames);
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
