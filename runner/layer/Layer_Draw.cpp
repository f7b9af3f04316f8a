// Draw passes and event passes over a room's layers, and the drawers of the element kinds that do
// not need a module of their own (backgrounds, sprites, legacy tiles, single tiles, particle
// systems). Tilemaps draw through the tile set module.
#include "runner/layer/Layer_Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/background/Background.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/effect/Effects.h"
#include "runner/effect/FilterHost.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_SequenceDraw.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/room/Room_Class.h"
#include "runner/room/Room_View.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/EventPasses.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "runner/run/RunnerWindow.h"
#include "runner/script/Script.h"
#include "runner/shader/Shader.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/sprite/NineSlice.h"
#include "runner/value/Error.h"

namespace {

int64_t s_drawnElements = 0;

bool DrawIsMethod(const RValue* v)
{
    return RValue_Kind(v) == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_METHOD;
}

int64_t DrawScriptNumber(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return std::isfinite(v->val) ? (int64_t)v->val : -1;
    case VALUE_INT32: return v->v32;
    case VALUE_INT64: return v->v64;
    case VALUE_REF: return (int32_t)(uint32_t)(uint64_t)v->v64;
    default: return -1;
    }
}

bool HasScript(const RValue& v) { return DrawIsMethod(&v) || DrawScriptNumber(&v) != -1; }

// Visible, alive, not drawn by a sequence, with an object.
bool Drawable(const CInstance* i)
{
    if (!(i->instFlags & kInstVisible) || (i->instFlags & kInstInactive)) return false;
    constexpr uint32_t kSequenceDrawn = 0x800000u | kInstDrawnBySequence;
    if ((i->instFlags & kSequenceDrawn) == kSequenceDrawn) return false;
    return i->object != nullptr;
}

void SetLayerDepth(const CLayer* l)
{
    Graphics_SetDrawDepth(Layer_IsDepthForced() ? Layer_GetForcedDepth() : float(l->depth));
}

bool HasEffect(const CLayer* l) { return RValue_Kind(&l->effect) != VALUE_UNDEFINED && l->effectEnabled; }

// Calls one method of an effect host with the layer id, while the event is the layer's.
void CallEffectHost(KZObjectBase* host, int32_t layerId, const char* method, int32_t type, int32_t subtype)
{
    const int32_t so = g_EventObject, st = g_EventType, sn = g_EventNumber;
    g_EventObject = layerId;
    g_EventType = type;
    g_EventNumber = subtype;
    RValue arg;
    arg.kind = VALUE_INT32;
    arg.v32 = layerId;
    Effect_CallMethod(host, method, 1, &arg);
    g_EventObject = so;
    g_EventType = st;
    g_EventNumber = sn;
}

// What a layer's bracket opened, so that its end closes the same even when the layer's own drawing
// or events destroyed the layer (its record is back in the pool, reset, or already another layer's).
struct LayerBracket {
    int32_t id = -1;
    int32_t prevId = -1;         // the layer walked next, as the links stood when this one began
    int32_t depth = 0;           // the layer's depth when it began
    uint32_t destroyed = 0;      // LayerManager::DestroyedLayers() when it began
    bool shader = false;
    // The effect host whose "layer_begin" ran, if any, held as a collector root until its end: the
    // layer's own drawing may destroy the layer or drop its effect, and the host must still be
    // there to close what its begin opened (a single-layer filter's surface target).
    GCRootScope effect;
};

// The ids of the layers a pass has walked. Layers that scripts move while the pass runs (a draw
// event changing its own layer's depth, or another's) could otherwise be met again and again, and
// a pass whose events keep moving layers behind the walk would never end: each layer is walked at
// most once per pass.
// Most rooms have few layers: their ids stay in place, more go to the heap.
class WalkedLayers {
public:
    bool Has(int32_t id) const
    {
        return std::find(inPlace_, inPlace_ + std::min(count_, kInPlace), id) != inPlace_ + std::min(count_, kInPlace) ||
               std::find(more_.begin(), more_.end(), id) != more_.end();
    }
    void Add(int32_t id)
    {
        if (count_ < kInPlace) inPlace_[count_] = id;
        else more_.push_back(id);
        ++count_;
    }

private:
    static constexpr int32_t kInPlace = 32;
    int32_t inPlace_[kInPlace];
    int32_t count_ = 0;
    std::vector<int32_t> more_;
};

LayerBracket BeginLayer(CLayer* l, int32_t type, int32_t subtype, bool viewSpace, bool scripts)
{
    LayerBracket b;
    b.id = l->id;
    b.prevId = l->prev ? l->prev->id : -1;
    b.depth = l->depth;
    b.destroyed = LayerManager::DestroyedLayers();
    if (viewSpace) CLayer::BeginViewSpace(l);
    if (KZObjectBase* host = HasEffect(l) ? EffectsManager::GetEffectHost(&l->effect) : nullptr) {
        b.effect = GCRootScope(host);
        CallEffectHost(host, l->id, "layer_begin", type, subtype);
    }
    b.shader = l->shaderID != -1;
    if (b.shader) Builtin_ShaderSet(l->shaderID);
    if (scripts) Layer_RunScript(l->id, l->beginScript, type, subtype);
    return b;
}

// Whether the layer a bracket opened still exists. A destroyed layer's record is given back (reset,
// reused, or freed), so it is not read: layer ids are never used again, and the room's map tells.
bool LayerAlive(CRoom* room, const LayerBracket& b)
{
    return LayerManager::DestroyedLayers() == b.destroyed || LayerManager::GetLayerFromID(room, b.id) != nullptr;
}

// The layer a walk goes on with after l: l's previous one as the links stand, or, when l's own
// bracket destroyed it or moved it to another depth (elsewhere in the list), the one that was
// before it when it began (none when that went too).
CLayer* NextLayer(CRoom* room, CLayer* l, const LayerBracket& b)
{
    if (LayerAlive(room, b) && l->depth == b.depth) return l->prev;
    return b.prevId >= 0 ? LayerManager::GetLayerFromID(room, b.prevId) : nullptr;
}

// A layer destroyed inside its bracket runs no end script and no effect end; the shader it set is
// reset and its view-space set-up undone all the same. The effect end goes to the layer's effect as
// it is then, except that a single-layer filter whose begin ran always gets its end, even when the
// layer went, or its effect was cleared, replaced or disabled meanwhile: its begin bound a surface
// target that only its end resets, and without it the rest of the frame would draw into the filter's
// temporary surface and the frame end with the surface stack unbalanced.
void EndLayer(CRoom* room, CLayer* l, const LayerBracket& b, int32_t type, int32_t subtype, bool viewSpace, bool scripts)
{
    bool alive = LayerAlive(room, b);
    if (scripts && alive) {
        Layer_RunScript(l->id, l->endScript, type, subtype);
        alive = LayerAlive(room, b);
    }
    if (alive ? l->shaderID != -1 : b.shader) Builtin_ShaderReset();
    KZObjectBase* begun = FilterHost_HoldsLayerSurface(b.effect.Get()) ? b.effect.Get() : nullptr;
    if (begun) {
        CallEffectHost(begun, b.id, "layer_end", type, subtype);
        alive = LayerAlive(room, b);
    }
    KZObjectBase* now = alive && HasEffect(l) ? EffectsManager::GetEffectHost(&l->effect) : nullptr;
    if (now && now != begun) CallEffectHost(now, l->id, "layer_end", type, subtype);
    if (viewSpace) CLayer::EndViewSpace(l);
}

// Walks a layer's elements from the first while the turn of each may run events (an instance's draw
// event) that move its element to another layer or elsewhere in this one, remove it, or add others.
// From an element that stayed where it was the walk follows its link as it stands; from one that
// moved or went, it goes on with the element that followed it when its turn began, while that one is
// still on the layer (found again by its id). It takes at most as
// many steps as the layer had elements plus what the layer gained meanwhile, so events that keep
// moving elements about cannot hold the pass for ever.
class ElementWalk {
public:
    ElementWalk(CRoom* room, const CLayer* l, bool walk)
        : room_(room), layer_(l), e_(walk ? l->elements.first : nullptr), budget_(l->elements.count),
          lastCount_(l->elements.count)
    {
        Mark();
    }
    CLayerElementBase* Current() const { return e_; }
    void Next()
    {
        CLayerElementBase* e = e_;
        // A record given back meanwhile may be this one, and is not read unless the map still
        // holds it under its id.
        if (LayerManager::GivenElements() != given_ && LayerManager::GetElementFromID(room_, id_) != e) e = nullptr;
        if (e && e->layer == layer_ && e->id == id_ && PrevId(e) == prevId_) {
            e_ = e->next;
        } else if (nextId_ < 0) {
            e_ = nullptr;
        } else {
            CLayerElementBase* n = LayerManager::GetElementFromID(room_, nextId_);
            e_ = n && n->layer == layer_ ? n : nullptr;
        }
        if (layer_->elements.count > lastCount_) budget_ += int64_t(layer_->elements.count - lastCount_);
        lastCount_ = layer_->elements.count;
        if (++steps_ >= budget_) e_ = nullptr;
        Mark();
    }

private:
    static int32_t PrevId(const CLayerElementBase* e) { return e->prev ? e->prev->id : -1; }
    void Mark()
    {
        if (!e_) return;
        given_ = LayerManager::GivenElements();
        id_ = e_->id;
        prevId_ = PrevId(e_);
        nextId_ = e_->next ? e_->next->id : -1;
    }
    CRoom* room_;
    const CLayer* layer_;
    CLayerElementBase* e_;
    int32_t id_ = -1, prevId_ = -1, nextId_ = -1;
    uint32_t given_ = 0;
    int64_t steps_ = 0, budget_;
    int32_t lastCount_;
};

bool BoxTouchesCull(float x1, float y1, float x2, float y2)
{
    float c[4];
    Graphics_GetCullRect(c);
    return std::min(x1, x2) <= c[2] && std::min(y1, y2) <= c[3] && std::max(x1, x2) >= c[0] && std::max(y1, y2) >= c[1];
}

void DrawInstance(CInstance* i)
{
    if (!Drawable(i)) return;
    if (i->object->HasDrawEvent()) {
        CInstance* before = Run_GetDrawingInstance();
        Run_SetDrawingInstance(i);
        Run_PerformEvent(i, 8, 0);
        Run_SetDrawingInstance(before);
    } else {
        Run_DrawInstanceDefault(i);
    }
}

void DrawLegacyTiles(const CLayer* l, CLayerOldTilemapElement* e)
{
    for (LegacyTileBlock* b = e->blocks.first; b; b = b->next)
        for (int32_t k = 0; k < b->used && k < kLegacyTilesPerBlock; ++k) {
            const LegacyTile& t = b->tiles[k];
            if (!t.visible) continue;
            const float x2 = float(t.x) + float(t.width) * t.xscale, y2 = float(t.y) + float(t.height) * t.yscale;
            CSprite* s = Sprite_GetByIndex(t.background);
            if (!s || !BoxTouchesCull(float(t.x), float(t.y), x2, y2)) continue;
            s->DrawPart(0, float(t.sourceX), float(t.sourceY), float(t.width), float(t.height), float(t.x) + l->xoffset,
                        float(t.y) + l->yoffset, t.xscale, t.yscale, uint32_t(t.blend), t.alpha);
        }
}

void DrawSpriteElement(const CLayer* l, const CLayerSpriteElement* e)
{
    CSprite* s = Sprite_GetByIndex(e->sprite_index);
    if (!s) return;
    if (!e->tiledH && !e->tiledV)
        s->Draw(e->image_index, e->x + l->xoffset, e->y + l->yoffset, e->image_xscale, e->image_yscale, e->image_angle,
                uint32_t(e->image_blend), e->image_alpha);
    else
        s->DrawTiled(e->image_index, e->x + l->xoffset, e->y + l->yoffset, e->image_xscale, e->image_yscale, e->tiledH,
                     e->tiledV, e->tileArea[0], e->tileArea[1], e->tileArea[2], e->tileArea[3],
                     uint32_t(e->image_blend), e->image_alpha);
}

void DrawTileElement(const CLayer* l, const CLayerTileElement* e)
{
    if (!e->visible) return;
    const float x2 = e->x + float(e->width) * e->image_xscale, y2 = e->y + float(e->height) * e->image_yscale;
    CSprite* s = Sprite_GetByIndex(e->sprite_index);
    if (!s || !BoxTouchesCull(e->x, e->y, x2, y2)) return;
    s->DrawPart(0, float(e->xo), float(e->yo), float(e->width), float(e->height), e->x + l->xoffset, e->y + l->yoffset,
                e->image_xscale, e->image_yscale, uint32_t(e->image_blend), e->image_alpha);
}

// The system is scaled and turned about its own position and moved by the element's position;
// the matrix replaces the world matrix for the draw.
void DrawParticleElement(const CLayerParticleElement* e)
{
    const CParticleSystem* ps = ParticleSystem_Get(e->ps);
    if (!ps || !ps->automaticDraw) return;
    Matrix4x4 saved;
    Graphics_GetMatrix(MATRIX_WORLD, &saved);
    Matrix4x4 scale, rot, m, t;
    Matrix_Identity(&scale);
    scale.m[0] = e->xscale;
    scale.m[5] = e->yscale;
    Matrix_BuildRotationZ(&rot, ps->angle + e->angle);
    Matrix_Multiply(&m, &scale, &rot);
    Matrix_Identity(&t);
    t.m[12] = -ps->x;
    t.m[13] = -ps->y;
    Matrix4x4 tm;
    Matrix_Multiply(&tm, &t, &m);
    tm.m[12] += e->x + ps->x;
    tm.m[13] += e->y + ps->y;
    Graphics_SetMatrix(MATRIX_WORLD, tm);
    ParticleSystem_SetMatrix(e->ps, tm.m);
    ParticleSystem_Draw(e->ps, uint32_t(e->blend), e->alpha);
    Graphics_SetMatrix(MATRIX_WORLD, saved);
}

// An element that a UI layer clips draws inside its clip rectangle (x0, y0, x1, y1 inclusive): the
// corners go through the current view and projection to the target's pixels and become the scissor,
// within any scissor already set; the old scissor comes back afterwards.
class ElementClip {
public:
    explicit ElementClip(const CLayerElementBase* e)
    {
        if (!e->clipRect) return;
        Graphics_GetScissor(&m_saved[0], &m_saved[1], &m_saved[2], &m_saved[3]);
        Matrix4x4 view, proj, vp;
        Graphics_GetMatrix(MATRIX_VIEW, &view);
        Graphics_GetMatrix(MATRIX_PROJECTION, &proj);
        Matrix_Multiply(&vp, &view, &proj);
        int vx = 0, vy = 0, vw = 0, vh = 0;
        Graphics_GetViewport(&vx, &vy, &vw, &vh);
        float px[2], py[2];
        const float cx[2] = {e->clipRect[0], e->clipRect[2] + 1}, cy[2] = {e->clipRect[1], e->clipRect[3] + 1};
        for (int i = 0; i < 2; ++i) {
            const float in[4] = {cx[i], cy[i], 0, 1};
            float out[4];
            Matrix_TransformVec4(&vp, in, out);
            const float w = out[3] != 0 ? out[3] : 1;
            px[i] = float(vx) + (out[0] / w + 1) * 0.5f * float(vw);
            py[i] = float(vy) + (1 - out[1] / w) * 0.5f * float(vh);
        }
        int x0 = int(std::lround(std::min(px[0], px[1]))), x1 = int(std::lround(std::max(px[0], px[1])));
        int y0 = int(std::lround(std::min(py[0], py[1]))), y1 = int(std::lround(std::max(py[0], py[1])));
        x0 = std::max(x0, m_saved[0]);
        y0 = std::max(y0, m_saved[1]);
        x1 = std::min(x1, m_saved[0] + m_saved[2]);
        y1 = std::min(y1, m_saved[1] + m_saved[3]);
        VertexBuilder_Flush();
        Graphics_SetScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        m_active = true;
    }
    ~ElementClip()
    {
        if (!m_active) return;
        VertexBuilder_Flush();
        Graphics_SetScissor(m_saved[0], m_saved[1], m_saved[2], m_saved[3]);
    }
    ElementClip(const ElementClip&) = delete;
    ElementClip& operator=(const ElementClip&) = delete;

private:
    int m_saved[4] = {};
    bool m_active = false;
};

void DrawElement(CLayer* l, CLayerElementBase* e)
{
    ++s_drawnElements;
    const ElementClip clip(e);
    switch (e->type) {
    case kLayerElementBackground: {
        auto* b = static_cast<CLayerBackgroundElement*>(e);
        if (b->background) Layer_DrawBackground(b->background, l->xoffset, l->yoffset);
        break;
    }
    case kLayerElementOldTilemap: DrawLegacyTiles(l, static_cast<CLayerOldTilemapElement*>(e)); break;
    case kLayerElementSprite: DrawSpriteElement(l, static_cast<CLayerSpriteElement*>(e)); break;
    case kLayerElementTilemap: {
        auto* t = static_cast<CLayerTilemapElement*>(e);
        float cull[4];
        Graphics_GetCullRect(cull);
        Tileset_DrawTilemap(cull, t, l->xoffset + t->x, l->yoffset + t->y, g_GraphicsDrawDepth);
        break;
    }
    case kLayerElementParticle: DrawParticleElement(static_cast<CLayerParticleElement*>(e)); break;
    case kLayerElementTile: DrawTileElement(l, static_cast<CLayerTileElement*>(e)); break;
    case kLayerElementSequence: DrawSequenceElement(l, static_cast<CLayerSequenceElement*>(e), nullptr); break;
    case kLayerElementText: DrawTextElement(static_cast<CLayerTextElement*>(e)); break;
    default: break;
    }
}

// Instances the room holds but no layer lists (rooms built without layers) draw after the layers.
void DrawUnlayeredInstances(CRoom* room, int32_t type, int32_t subtype, bool draw)
{
    for (CInstance* i = room->active.head; i;) {
        CInstance* next = i->next;
        if (!(i->instFlags & kInstOnLayer)) {
            if (draw)
                DrawInstance(i);
            else if (Drawable(i) && i->object->HasEvent(type, subtype))
                Run_PerformEvent(i, type, subtype);
        }
        i = next;
    }
}

}  // namespace

void Layer_RunScript(int32_t layerId, const RValue& value, int32_t type, int32_t subtype)
{
    if (!HasScript(value)) return;
    const int32_t so = g_EventObject, st = g_EventType, sn = g_EventNumber;
    g_EventObject = layerId;
    g_EventType = type;
    g_EventNumber = subtype;
    if (DrawIsMethod(&value)) {
        if (CInstance* host = CameraManager::GetScriptInstance()) {
            RValue result, method = value;
            JS_CallMethodOnSelf(host, &result, &method, 0, nullptr);
            RValue_Free(&result);
        }
    } else {
        int64_t index = DrawScriptNumber(&value);
        if (index >= 0) {
            if (index < 100000) index += 100000;
            LayerManager::EnsureScriptInstance();
            CInstance* host = LayerManager::GetScriptInstance();
            const uint32_t flags = host->instFlags;
            const int32_t layer = host->layer;
            host->instFlags |= kInstOnLayer;
            host->layer = layerId;
            RValue result;
            Script_Perform((int32_t)index, host, host, 0, &result, nullptr);
            RValue_Free(&result);
            // The script may have changed the host's visibility: that bit goes back through its
            // setter, which keeps the count of visible instances.
            host->instFlags = (flags & ~kInstVisible) | (host->instFlags & kInstVisible);
            host->SetVisible((flags & kInstVisible) != 0);
            host->layer = layer;
        }
    }
    g_EventObject = so;
    g_EventType = st;
    g_EventNumber = sn;
}

void DrawLayers(int32_t mask)
{
    CRoom* room = g_RunRoom;
    if (!room) return;
    int sx, sy, sw, sh;
    Graphics_GetScissor(&sx, &sy, &sw, &sh);
    bool clipped = false;
    // While no instance is visible, instance elements draw nothing: a layer of only those is not
    // walked, the others pass over them.
    const bool noneVisible = Instance_DrawableCount() == 0;
    WalkedLayers walked;
    for (CLayer* l = room->layers.last; l;) {
        if (!l->visible || !(l->kind & mask) || walked.Has(l->id)) {
            l = l->prev;
            continue;
        }
        walked.Add(l->id);
        SetLayerDepth(l);
        const LayerBracket bracket = BeginLayer(l, 8, 0, true, true);
        const bool walk = LayerAlive(room, bracket) && (!noneVisible || l->elements.instanceCount != l->elements.count);
        for (ElementWalk w(room, l, walk); CLayerElementBase* e = w.Current(); w.Next()) {
            if (e->type == kLayerElementInstance) {
                CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (!i) continue;
                // Deactivated instance elements close a room layer's list.
                if ((i->instFlags & kInstDeactivated) && l->kind == kLayerKindRoom) break;
                if (noneVisible) continue;
                ++s_drawnElements;
                DrawInstance(i);
            } else {
                DrawElement(l, e);
            }
            // A draw event that destroyed this layer took its elements with it.
            if (!LayerAlive(room, bracket)) break;
        }
        if (clipped) Graphics_SetScissor(sx, sy, sw, sh);
        EndLayer(room, l, bracket, 8, 0, true, true);
        l = NextLayer(room, l, bracket);
    }
    if ((mask & kLayerMaskRoom) && !noneVisible) DrawUnlayeredInstances(room, 8, 0, true);
    VertexBuilder_Flush();
}

namespace {

// The pre-draw pass's clear of the target: the window's colour, opaque.
void ClearToWindowColour() { GR_Draw_Clear(0xFF000000u | (uint32_t(Window_GetColour()) & 0xFFFFFFu)); }

// The general walk of an event pass. `clear` (pre-draw) clears the target before the first event.
bool EventWalk(CRoom* room, int32_t type, int32_t subtype, int32_t mask, bool preDraw, bool scripts, bool clear)
{
    bool cleared = false;
    WalkedLayers walked;
    for (CLayer* l = room->layers.last; l;) {
        if (!l->visible || (!preDraw && !(l->kind & mask)) || walked.Has(l->id)) {
            l = l->prev;
            continue;
        }
        walked.Add(l->id);
        const LayerBracket bracket = BeginLayer(l, type, subtype, !preDraw, scripts);
        const bool alive = LayerAlive(room, bracket);
        if (!preDraw && alive) SetLayerDepth(l);
        for (ElementWalk w(room, l, alive); CLayerElementBase* e = w.Current(); w.Next()) {
            if (e->type != kLayerElementInstance) {
                if (l->kind == kLayerKindRoom) break;
                continue;
            }
            CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            if (!i) continue;
            if ((i->instFlags & kInstDeactivated) && l->kind == kLayerKindRoom) break;
            if (!Drawable(i) || !i->object->HasEvent(type, subtype)) continue;
            if (clear && !cleared) {
                ClearToWindowColour();
                cleared = true;
            }
            Run_PerformEvent(i, type, subtype);
            if (!LayerAlive(room, bracket)) break;
        }
        EndLayer(room, l, bracket, type, subtype, !preDraw, scripts);
        l = NextLayer(room, l, bracket);
    }
    if (preDraw || (mask & kLayerMaskRoom)) {
        for (CInstance* i = room->active.head; i;) {
            CInstance* next = i->next;
            if (!(i->instFlags & kInstOnLayer) && Drawable(i) && i->object->HasEvent(type, subtype)) {
                if (clear && !cleared) {
                    ClearToWindowColour();
                    cleared = true;
                }
                Run_PerformEvent(i, type, subtype);
            }
            i = next;
        }
    }
    return cleared;
}

// The pass's culling rectangle becomes current (a rectangle read back from the current one is left
// as it is, so its margins are not added twice).
void SetPassCull(const float cull[4])
{
    float now[4];
    Graphics_GetCullRect(now);
    if (now[0] == cull[0] && now[1] == cull[1] && now[2] == cull[2] && now[3] == cull[3]) return;
    Graphics_SetCullRect(cull[0], cull[1], cull[2] - cull[0], cull[3] - cull[1], 0);
}

}  // namespace

namespace {

// How an event pass runs while the layer-script host does not exist: not at all when no object
// listening to the event has a live first instance; for one instance alone when exactly one object
// listens and its list holds that one instance; otherwise as the general walk.
enum class PassShortcut { Nothing, OneInstance, Walk };

PassShortcut EventShortcut(int32_t type, int32_t subtype, CInstance** single)
{
    *single = nullptr;
    const CObjectList* list = ObjectLists_Get(type, subtype);
    if (!list || list->count == 0) return PassShortcut::Nothing;
    bool counted = false;
    CInstance* lone = nullptr;
    for (int32_t k = 0; k < list->count; ++k) {
        const CObject* obj = Object_Find(list->objects[k]);
        CInstance* first = obj ? obj->ownInstances.head : nullptr;
        if (!first || (first->instFlags & kInstGone)) continue;
        counted = true;
        if (list->count == 1 && !first->ownNext) lone = first;
    }
    if (!counted) return PassShortcut::Nothing;
    if (!lone) return PassShortcut::Walk;
    *single = lone;
    return PassShortcut::OneInstance;
}

// The one-instance form of an event pass: only that instance's layer is bracketed. The pre-draw
// pass takes every visible layer and runs the layer's scripts around the event; the other passes
// take a layer of the mask, set up its view space and depth, and run no layer script.
bool EventForOne(CRoom* room, CInstance* i, int32_t type, int32_t subtype, int32_t mask, bool preDraw, bool clear)
{
    const bool runs = Drawable(i) && i->object->HasEvent(type, subtype);
    if (!(i->instFlags & kInstOnLayer)) {
        // An instance no layer lists (a room built without layers) answers as in the general walk.
        if (!runs || !(preDraw || (mask & kLayerMaskRoom))) return false;
        if (clear) ClearToWindowColour();
        Run_PerformEvent(i, type, subtype);
        return clear;
    }
    CLayer* l = LayerManager::GetLayerFromID(room, i->layer);
    if (!l || !l->visible || (!preDraw && !(l->kind & mask))) return false;
    const LayerBracket bracket = BeginLayer(l, type, subtype, !preDraw, preDraw);
    bool cleared = false;
    if (runs) {
        if (!preDraw && LayerAlive(room, bracket)) SetLayerDepth(l);
        if (clear) {
            ClearToWindowColour();
            cleared = true;
        }
        Run_PerformEvent(i, type, subtype);
    }
    EndLayer(room, l, bracket, type, subtype, !preDraw, preDraw);
    return cleared;
}

}  // namespace

namespace {

// An event pass over the room. Until a layer script has run (and made the script host) a pass
// without listeners is free, one listener's lone instance is run for itself, and only the pre-draw
// pass runs the layers' scripts.
bool EventPass(CRoom* room, int32_t type, int32_t subtype, int32_t mask, bool preDraw, bool clear)
{
    if (LayerManager::GetScriptInstance()) return EventWalk(room, type, subtype, mask, preDraw, true, clear);
    CInstance* single;
    switch (EventShortcut(type, subtype, &single)) {
    case PassShortcut::Nothing: return false;
    case PassShortcut::OneInstance: return EventForOne(room, single, type, subtype, mask, preDraw, clear);
    case PassShortcut::Walk: return EventWalk(room, type, subtype, mask, preDraw, preDraw, clear);
    }
    return false;
}

}  // namespace

void DrawLayerEvent(const float cull[4], int32_t type, int32_t subtype, int32_t mask)
{
    CRoom* room = g_RunRoom;
    SetPassCull(cull);
    if (room) EventPass(room, type, subtype, mask, false, false);
}

bool DrawPreDrawEvent(const float cull[4], int32_t type, int32_t subtype, bool clear)
{
    CRoom* room = g_RunRoom;
    SetPassCull(cull);
    return room && EventPass(room, type, subtype, 0, true, clear);
}

namespace {

// Whether the blend states leave an opaque source as it is: blending off, or added source times
// one (or its alpha, 1) and destination times zero (or one minus the source alpha, 0), for the
// colour and for the alpha.
bool BlendKeepsOpaqueSource()
{
    const RenderStateManager& rs = g_RenderStateManager;
    if (!rs.GetState(RS_ALPHABLENDENABLE)) return true;
    constexpr uint32_t kZero = 1, kOne = 2, kSrcAlpha = 5, kInvSrcAlpha = 6, kAdd = 0;
    auto keeps = [](uint32_t src, uint32_t dst, uint32_t op) {
        return (src == kOne || src == kSrcAlpha) && (dst == kZero || dst == kInvSrcAlpha) && op == kAdd;
    };
    return keeps(rs.GetState(RS_SRCBLEND), rs.GetState(RS_DESTBLEND), rs.GetState(RS_BLENDOP)) &&
           keeps(rs.GetState(RS_SRCBLENDALPHA), rs.GetState(RS_DESTBLENDALPHA), rs.GetState(RS_BLENDOPALPHA));
}

// A background without a sprite covers the whole target with its colour. When that colour is
// opaque and the states would write it unchanged into every pixel of the one bound target (no
// shader, tests, fog, lighting, culling, wireframe or write mask; viewport and scissor over the
// whole target), the fill is a clear of the target to that colour: the same pixels, but a software
// renderer fills its tiles with the value instead of shading every pixel of a full-target quad.
// True when it cleared; the depth and stencil planes are left alone, as the quad leaves them.
bool FillByClearing(uint32_t colour)
{
    if (colour >> 24 != 0xFF || !GR_D3D_Context || Graphics_GetCurrentShader()) return false;
    const RenderStateManager& rs = g_RenderStateManager;
    if (rs.GetState(RS_ZENABLE) || rs.GetState(RS_STENCILENABLE) || rs.GetState(RS_ALPHATESTENABLE) ||
        rs.GetState(RS_FOGENABLE) || rs.GetState(RS_LIGHTING) || rs.GetState(RS_CULLMODE) ||
        rs.GetState(RS_FILLMODE) != 3 || rs.GetState(RS_COLORWRITEENABLE) != 15 || !BlendKeepsOpaqueSource())
        return false;
    for (int slot = 1; slot < 4; ++slot)
        if (Graphics_GetRenderTarget(slot)) return false;
    IGpuRenderTargetView* view = Graphics_GetBackBufferView();
    if (GPUTexture* t = Graphics_GetRenderTarget(0)) view = t->resources ? t->resources->targetView : nullptr;
    int tw = 0, th = 0, vx, vy, vw, vh, sx, sy, sw, sh;
    Graphics_GetTargetSize(&tw, &th);
    Graphics_GetViewport(&vx, &vy, &vw, &vh);
    Graphics_GetScissor(&sx, &sy, &sw, &sh);
    if (!view || vx != 0 || vy != 0 || vw != tw || vh != th || sx > 0 || sy > 0 || sx + sw < tw || sy + sh < th)
        return false;
    VertexBuilder_Flush();
    const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float((colour >> 16) & 0xFF) / 255.0f, 1.0f};
    GR_D3D_Context->ClearRenderTarget(view, rgba);
    return true;
}

}  // namespace

void Layer_DrawBackground(const LayerBackground* b, float xoffset, float yoffset)
{
    if (!b || !b->visible) return;
    if (CSprite* s = Sprite_GetByIndex(b->sprite_index)) {
        float xs = b->xscale, ys = b->yscale;
        if (b->stretch && g_RunRoom) {
            xs = float(g_RunRoom->width) / float(s->width);
            ys = float(g_RunRoom->height) / float(s->height);
        }
        if (s->nineSlice && s->nineSlice->enabled) {
            VM_Error("Background can't draw sprites that have nine-slice drawing enabled\n");
            return;
        }
        const int32_t ox = s->xOrigin, oy = s->yOrigin;
        s->xOrigin = s->yOrigin = 0;
        float c[4];
        Graphics_GetCullRect(c);
        s->DrawTiled(std::trunc(b->image_index), xoffset, yoffset, xs, ys, b->htiled, b->vtiled, c[0], c[1], c[2] - c[0],
                     c[3] - c[1], uint32_t(b->blendColour), b->blendAlpha);
        s->xOrigin = ox;
        s->yOrigin = oy;
        return;
    }
    // No sprite: the whole target is filled with the colour.
    // Clamped before the conversion: a script's alpha may be huge (opaque) or not a number
    // (transparent), neither of which fits an integer.
    const float scaled = b->blendAlpha * 255.0f;
    const int32_t a = scaled >= 255.0f ? 255 : (scaled > 0.0f ? (int32_t)scaled : 0);
    const uint32_t colour = uint32_t(a) << 24 | (uint32_t(b->blendColour) & 0xFFFFFF);
    if (FillByClearing(colour)) return;
    VertexBuilder_Flush();
    Matrix4x4 world, view, proj, id;
    Graphics_GetMatrix(MATRIX_WORLD, &world);
    Graphics_GetMatrix(MATRIX_VIEW, &view);
    Graphics_GetMatrix(MATRIX_PROJECTION, &proj);
    Matrix_Identity(&id);
    Graphics_SetMatrices(&id, &id, &id);
    // Whatever culling or fog a script set must neither drop nor tint the fill.
    RenderStateManager& rs = g_RenderStateManager;
    rs.PushState();
    rs.SetState(RS_CULLMODE, 0);
    rs.SetState(RS_FOGENABLE, 0);
    if (auto* v = static_cast<VertexPosColourTex*>(
            VertexBuilder_Alloc(PR_TRIANGLESTRIP, Graphics_GetShapeTexture(), 24, 4))) {
        const float xy[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) v[k] = VertexPosColourTex{0, 0, colour, xy[k][0], xy[k][1], 1.0f};
    }
    VertexBuilder_Flush();
    Graphics_SetMatrices(&world, &view, &proj);
    rs.PopState(false);
}

int64_t Layer_GetDrawnElementCount() { return s_drawnElements; }
