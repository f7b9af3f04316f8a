// The room save record.
#include "runner/room/Room_Save.h"

#include <cmath>

#include "runner/buffer/IBuffer.h"
#include "runner/code/Error.h"
#include "runner/code/Instance.h"
#include "runner/code/RValue.h"
#include "runner/room/Room_Activation.h"
#include "runner/room/Room_Class.h"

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

// Each kind's count is taken over the whole element list before its elements are written.
template <class F> void WriteKind(CSaveWriter& w, const RoomLayer& layer, int kind, F write) {
    int32_t n = 0;
    for (const RoomLayerElement& e : layer.elements) n += e.kind == kind;
    w.S32(n);
    for (const RoomLayerElement& e : layer.elements)
        if (e.kind == kind) write(e);
}

void WriteLayer(CSaveWriter& w, const RoomLayer& l) {
    w.S32(l.id);
    w.Str(l.name.c_str());
    w.S32(l.depth);
    w.F32(l.xoffset);
    w.F32(l.yoffset);
    w.F32(l.hspeed);
    w.F32(l.vspeed);
    w.S32(l.visible ? 1 : 0);
    w.S32(l.dynamic ? 1 : 0);
    w.S32(l.beginScript);
    w.S32(l.endScript);
    w.S32(l.effect);
    w.S32(l.shader);
    WriteKind(w, l, RoomLayerElement::kBackground, [&](const RoomLayerElement& e) {
        const RoomLayerBackground& b = e.background;
        w.S32(b.visible ? 1 : 0);
        w.S32(b.flagByte1);
        w.S32(b.sprite);
        w.S32(b.htiled ? 1 : 0);
        w.S32(b.vtiled ? 1 : 0);
        w.F32(b.xscale);
        w.F32(b.yscale);
        w.S32(b.stretch ? 1 : 0);
        w.S32(b.blend);
        w.F32(b.alpha);
        w.F32(b.imageIndex);
        w.F32(b.imageSpeed);
        w.S32(b.speedType);
    });
    WriteKind(w, l, RoomLayerElement::kTilemap, [&](const RoomLayerElement& e) {
        const RoomLayerTilemap& t = e.tilemap;
        w.S32(t.tileSet);
        w.Str(t.name.c_str());
        w.F32(t.x);
        w.F32(t.y);
        w.S32(t.width);
        w.S32(t.height);
        w.F32(t.frame);
        // width x height cells; a short cell store is padded with empty cells.
        uint64_t cells = (uint64_t)(t.width > 0 ? t.width : 0) * (uint64_t)(t.height > 0 ? t.height : 0);
        for (uint64_t k = 0; k < cells; ++k) w.U32(k < t.cells.size() ? t.cells[k] : 0);
        w.U32(t.dataMask);
    });
    WriteKind(w, l, RoomLayerElement::kSprite, [&](const RoomLayerElement& e) {
        const RoomLayerSprite& s = e.sprite;
        w.S32(s.sprite);
        w.F32(s.imageSpeed);
        w.S32(s.speedType);
        w.F32(s.xscale);
        w.F32(s.yscale);
        w.F32(s.angle);
        w.U32(s.blend);
        w.F32(s.alpha);
        w.F32(s.x);
        w.F32(s.y);
    });
    WriteKind(w, l, RoomLayerElement::kTile, [&](const RoomLayerElement& e) {
        const RoomLayerTile& t = e.tile;
        w.S32(t.visible ? 1 : 0);
        w.S32(t.sprite);
        w.F32(t.x);
        w.F32(t.y);
        w.S32(t.width);
        w.S32(t.height);
        w.F32(t.xscale);
        w.F32(t.yscale);
        w.F32(t.angle);
        w.U32(t.blend);
        w.F32(t.alpha);
        w.S32(t.xo);
        w.S32(t.yo);
    });
}

void WriteInstances(CSaveWriter& w, const RoomInstanceList& list) {
    w.S32(list.count);
    for (CInstance* i = list.head; i; i = i->next) i->WriteToBuffer(w.b);
}

}  // namespace

bool Room_WriteToSaveBuffer(CRoom* room, IBuffer* buffer) {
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
    std::vector<RoomLayer>* layers = g_RoomLayerHooks.layers ? g_RoomLayerHooks.layers(room) : nullptr;
    w.S32(layers ? (int32_t)layers->size() : 0);
    if (layers)
        for (const RoomLayer& l : *layers) WriteLayer(w, l);
    WriteInstances(w, room->active);
    WriteInstances(w, room->deactivated);
    return w.ok;
}
