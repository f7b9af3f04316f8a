// The room save record: a live room written into a save-game buffer as typed values (caption,
// size, speed, persistence, creation code, views, layers with their background, tilemap, sprite
// and tile elements, then the active and the deactivated instances).
// Main thread only.

#include <cmath>

#include "runner/buffer/IBuffer.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

// The typed writes remember the first failure, so that a full buffer is reported once.
struct CSaveWriter {
    IBuffer* b;
    bool ok = true;
    void Num(int type, double v) {
        RValue r;
        RValue_InitReal(&r, v);
        if (b->Write(type, &r) != 0) ok = false;
    }
    void S32(int32_t v) { Num(eBuffer_S32, (double)v); }
    void U32(uint32_t v) { Num(eBuffer_U32, (double)v); }
    void F32(float v) { Num(eBuffer_F32, (double)v); }
    // A missing text is written as the single character 0x04.
    void Str(const char* text) {
        RValue r;
        RValue_InitString(&r, text ? text : "\x04");
        if (b->Write(eBuffer_String, &r) != 0) ok = false;
        RValue_Free(&r);
    }
    // View coordinates are stored truncated toward zero.
    void Trunc(float v) { S32(std::isfinite(v) ? (int32_t)std::trunc(v) : 0); }
};

void WriteView(CSaveWriter& w, const RoomView* v) {
    RoomView fallback;
    if (!v) v = &fallback;
    w.S32(v->visible ? 1 : 0);
    w.Trunc(v->viewX);
    w.Trunc(v->viewY);
    w.Trunc(v->viewW);
    w.Trunc(v->viewH);
    w.S32(v->portX);
    w.S32(v->portY);
    w.S32(v->portW);
    w.S32(v->portH);
    w.F32(v->angle);
    w.S32(v->borderH);
    w.S32(v->borderV);
    w.S32(v->speedH);
    w.S32(v->speedV);
    w.S32(v->follow);
    w.S32(v->surfaceId);
    w.S32(v->cameraId);
}

void WriteInstances(CSaveWriter& w, const RoomInstanceList& list) {
    w.S32(list.count);
    for (CInstance* i = list.head; i; i = i->next) i->WriteToBuffer(w.b);
}

}  // namespace

bool CRoom::WriteToSaveBuffer(CRoom* room, IBuffer* buffer) {
    if (!room || !buffer) return false;
    if (room->physicsEnabled) {
        VM_Error("ERROR: game_save unavailable for rooms using physics");
        return false;
    }
    CSaveWriter w{buffer};
    w.Str(room->caption);
    w.S32(room->width);
    w.S32(room->height);
    w.S32(room->speed);
    w.S32(room->persistent ? 1 : 0);
    w.Str(room->creationCodeName);
    w.S32(room->enableViews ? 1 : 0);
    for (int v = 0; v < 8; ++v) WriteView(w, room->views[v]);
    int32_t layers = 0;
    for (const CLayer* l = room->layers.first; l; l = l->next) ++layers;
    w.S32(layers);
    for (const CLayer* l = room->layers.first; l && w.ok; l = l->next)
        if (!CLayer::Serialise(l, buffer)) w.ok = false;
    WriteInstances(w, room->active);
    WriteInstances(w, room->deactivated);
    return w.ok;
}
