// UI layer elements at run time: their room elements (sprites, texts and sequences), their natural
// content sizes for the layout, and the anchor and fit rules that move and scale them into their
// panel's rectangle after every layout.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runner/code/CodeRecord.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/room/RoomTable.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/EventPasses.h"
#include "runner/run/Console.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/ui/UILayer.h"
#include "runner/value/SharedString.h"

using namespace vx::uilayer;

namespace {

constexpr float kEpsilon = 0.00001f;

float Alpha(uint32_t colour) { return float(colour >> 24) / 255.0f; }
int32_t Blend(uint32_t colour) { return int32_t(colour & 0xFFFFFF); }

CLayerElementBase* RoomElement(const ElementRecord& e)
{
    if (e.roomElementId < 0 || !g_RunRoom) return nullptr;
    return LayerManager::GetElementFromID(g_RunRoom, e.roomElementId);
}

// The instance of an instance element, or null when it is gone (or was never made).
CInstance* ElementInstance(const ElementRecord& e)
{
    if (e.instanceId < 0) return nullptr;
    CInstance* i = Instance_FindById(e.instanceId);
    return i && !(i->instFlags & kInstGone) ? i : nullptr;
}

// An instance's pre-create event, pre-create code, create event and creation code, as a room's
// own instances get them at room start.
void RunCreation(CInstance* inst)
{
    Run_PerformEvent(inst, 14, 0);
    RValue result;
    if (inst->preCreateCode && !(inst->instFlags & kInstGone)) Code_Execute(inst, inst, inst->preCreateCode, &result, 0);
    inst->instFlags |= kInstCreated;
    if (!(inst->instFlags & kInstGone)) Run_PerformEvent(inst, 0, 0);
    if (inst->creationCode && !(inst->instFlags & kInstGone)) Code_Execute(inst, inst, inst->creationCode, &result, 0);
    RValue_Free(&result);
}

void CreateInstance(ElementRecord& e, CLayer* layer, bool runEvents)
{
    // An element naming no object makes no instance (and so sizes as nothing).
    if (!Object_Exists(e.asset)) return;
    int32_t id = e.instanceIdToUse;
    if (id < 0) {
        id = int32_t(Room_GetNextInstanceId()) + 1;
        Room_SetNextInstanceId(uint32_t(id));
    }
    auto* inst = new CInstance(float(e.x), float(e.y), id, e.asset, true);
    inst->creationCode = Code_Get(e.creationCode);
    inst->preCreateCode = Code_Get(e.preCreateCode);
    inst->SetImageXScale(e.xscale);
    inst->SetImageYScale(e.yscale);
    inst->image_speed = e.imageSpeed;
    inst->image_index = e.imageIndex;
    inst->SetImageBlend(uint32_t(Blend(e.colour)));
    inst->SetImageAlpha(Alpha(e.colour));
    // A stretched instance starts unrotated whatever its authored angle.
    inst->SetImageAngle(e.stretchWidth || e.stretchHeight ? 0.0f : e.angle);
    inst->instFlags |= kInstBBoxStale;
    g_EventObject = inst->object_index;
    inst->CreatePhysicsBody(g_RunRoom);
    LayerManager::AddInstanceToLayer(g_RunRoom, layer, inst, e.order);
    if (CLayerInstanceElement** el = g_RunRoom->layers.instanceMap.Find(inst->id)) e.roomElementId = (*el)->id;
    e.instanceId = inst->id;
    CRoom::AddInstance(g_RunRoom, inst);
    if (e.variables) KZObjectBase_CopyMapVariables(inst, e.variables, true);
    if (runEvents) RunCreation(inst);
    else CRoom::AddCreationOrderId(g_RunRoom, inst->id, 0);  // the room start runs it with the rest
    if (!layer->visible && !(inst->instFlags & kInstGone)) inst->Deactivate();
}

// The text's unscaled-or-scaled size as the text element draws it.
void MeasureText(const ElementRecord& e, float* w, float* h)
{
    *w = *h = 0;
    auto* t = static_cast<CLayerTextElement*>(RoomElement(e));
    if (!t || t->type != kLayerElementText || !t->text) return;
    const int32_t saved = GR_Text_GetFont();
    GR_Text_SetFont(t->font_index);
    const ROzovAV* font = Font_GetByIndex(t->font_index);
    const int32_t sep = font ? int32_t(float(font->LineHeight()) + t->line_spacing) : -1;
    if (t->wrap) {
        const int32_t frame = int32_t(t->frame_width);
        *w = float(GR_Text_Width(t->text, sep, frame));
        *h = float(GR_Text_Height(t->text, sep, frame));
    } else {
        *w = float(GR_Text_Width(t->text, sep, 2147483647)) * e.xscale;
        *h = float(GR_Text_Height(t->text, sep, 2147483647)) * e.yscale;
    }
    GR_Text_SetFont(saved);
}

} // namespace

void vx::uilayer::UIElement_AnchorPoint(const Rect& r, float ox, float oy, int32_t anchor, float* x, float* y)
{
    float bx = 0, by = 0;
    if (anchor >= 0 && anchor <= 8) {
        const int32_t col = anchor % 3, row = anchor / 3;
        bx = col == 0 ? r.x0 : col == 1 ? r.x0 + (r.x1 - r.x0 + 1) * 0.5f : r.x1;
        by = row == 0 ? r.y0 : row == 1 ? r.y0 + (r.y1 - r.y0 + 1) * 0.5f : r.y1;
    }
    *x = bx + ox;
    *y = by + oy;
}

// A natural height (or width) of 0 gives no aspect to keep: the stretched sizes stand.
void vx::uilayer::UIElement_Fit(const ElementRecord& e, float nw, float nh, const Rect& r, float* w, float* h)
{
    const float rw = r.x1 - r.x0 + 1, rh = r.y1 - r.y0 + 1;
    *w = e.stretchWidth ? rw : nw;
    *h = e.stretchHeight ? rh : nh;
    if (!e.keepAspect || nh == 0 || nw == 0) return;
    const float a = nw / nh;
    if (e.stretchWidth && e.stretchHeight) {
        if (*w > *h * a) *w = *h * a;
        else *h = *w / a;
    } else if (e.stretchWidth) {
        *h = *w / a;
    } else if (e.stretchHeight) {
        *w = *h * a;
    }
}

void vx::uilayer::UIElement_ContentSize(const ElementRecord& e, FlexNode node, float availW, float availH, float* w, float* h)
{
    *w = *h = 0;
    switch (e.kind) {
    case kNodeInstance: {
        // The instance's current box and scales: changes made by scripts show in the layout.
        CInstance* i = ElementInstance(e);
        if (!i) return;
        if (i->instFlags & kInstBBoxStale) Collision_InstancePrepare(i);
        if (i->image_xscale != 0) *w = (i->bbox_right - i->bbox_left) / i->image_xscale * e.xscale;
        if (i->image_yscale != 0) *h = (i->bbox_bottom - i->bbox_top) / i->image_yscale * e.yscale;
        return;
    }
    case kNodeSprite: {
        CSprite* s = Sprite_GetByIndex(e.asset);
        if (!s) return;
        const float sw = float(s->width) * e.xscale, sh = float(s->height) * e.yscale;
        if (std::fabs(e.angle) <= kEpsilon) {
            *w = sw;
            *h = sh;
            return;
        }
        const float ox = float(s->xOrigin) * e.xscale, oy = float(s->yOrigin) * e.yscale;
        const float rad = -e.angle * (3.1415927410125732f / 180.0f);
        const float c = std::cos(rad), si = std::sin(rad);
        const float xs[4] = {-ox, sw - ox, sw - ox, -ox}, ys[4] = {-oy, -oy, sh - oy, sh - oy};
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float x = xs[i] * c - ys[i] * si, y = xs[i] * si + ys[i] * c;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        *w = maxX - minX + 1;
        *h = maxY - minY + 1;
        return;
    }
    case kNodeSequence:
        if (CSequence* q = SequenceManager::GetSequenceFromID(e.asset)) {
            *w = q->width;
            *h = q->height;
        }
        return;
    case kNodeText: {
        float mw = 0, mh = 0;
        MeasureText(e, &mw, &mh);
        *w = mw;
        *h = mh;
        if (e.wrap || !e.keepAspect || !(e.stretchWidth || e.stretchHeight) || mh == 0) return;
        const float a = mw / mh;
        bool wAuto = true, hAuto = true;
        FlexPanel_GetAutoSizes(node, &wAuto, &hAuto);
        if (!wAuto) *h = std::fabs(availW / a);
        else if (!hAuto) *w = std::fabs(a * availH);
        return;
    }
    default: return;
    }
}

void vx::uilayer::UIElement_Create(ElementRecord& e, CLayer* layer, bool runEvents)
{
    if (e.roomElementId != -1 || !g_RunRoom || !layer) return;
    if (e.kind == kNodeInstance) {
        CreateInstance(e, layer, runEvents);
        return;
    }
    const bool stretched = e.stretchWidth || e.stretchHeight;
    CLayerElementBase* made = nullptr;
    switch (e.kind) {
    case kNodeSprite: {
        CLayerSpriteElement* s = LayerManager::GetNewSpriteElement();
        s->sprite_index = e.asset;
        s->image_index = e.imageIndex;
        s->framePos = e.imageIndex;
        s->image_speed = e.imageSpeed;
        s->speed_type = e.speedType;
        s->image_xscale = e.xscale;
        s->image_yscale = e.yscale;
        s->image_angle = stretched ? 0 : e.angle;
        s->image_blend = Blend(e.colour);
        s->image_alpha = Alpha(e.colour);
        s->x = float(e.x);
        s->y = float(e.y);
        s->tiledH = e.tileH;
        s->tiledV = e.tileV;
        made = s;
        break;
    }
    case kNodeSequence: {
        CLayerSequenceElement* q = LayerManager::GetNewSequenceElement();
        q->seq_id = e.asset;
        q->head_position = e.imageIndex;
        q->speedType = e.speedType;
        q->image_xscale = e.xscale;
        q->image_yscale = e.yscale;
        q->image_angle = stretched ? 0 : e.angle;
        q->image_blend = Blend(e.colour);
        q->image_alpha = Alpha(e.colour);
        q->x = float(e.x);
        q->y = float(e.y);
        q->image_speed = e.imageSpeed;
        made = q;
        break;
    }
    case kNodeText: {
        CLayerTextElement* t = LayerManager::GetNewTextElement();
        t->x = float(e.x);
        t->y = float(e.y);
        t->font_index = e.asset;
        t->xscale = e.xscale;
        t->yscale = e.yscale;
        t->angle = e.angle;
        t->blend = Blend(e.colour);
        t->alpha = Alpha(e.colour);
        t->xorigin = e.originX;
        t->yorigin = e.originY;
        t->text = String_Dup(e.text.c_str());
        t->ownsText = true;
        t->alignment = uint32_t(e.alignment);
        t->char_spacing = e.charSpacing;
        t->line_spacing = e.lineSpacing;
        t->frame_width = e.frameWidth;
        t->frame_height = e.frameHeight;
        t->wrap = e.wrap;
        made = t;
        break;
    }
    default: return;
    }
    made->name = e.name;
    made->order = e.order;
    e.roomElementId = LayerManager::AddNewElement(g_RunRoom, layer, made, true);
    if (e.kind == kNodeSprite && e.roomElementId == -1)
        KZ_DEBUG_PRINTF("Attempting to add a sprite element with an index of -1\n");
}

namespace {

void SetClip(CLayerElementBase* el, const Rect& c)
{
    if (!el->clipRect) el->clipRect = static_cast<float*>(std::malloc(4 * sizeof(float)));
    if (!el->clipRect) return;
    el->clipRect[0] = c.x0;
    el->clipRect[1] = c.y0;
    el->clipRect[2] = c.x1;
    el->clipRect[3] = c.y1;
}

} // namespace

namespace {

// Moves and scales an instance element's instance into its panel's rectangle.
void ApplyInstanceLayout(ElementRecord& e, const Rect& r)
{
    CLayerElementBase* el = RoomElement(e);
    if (!el && g_RunRoom && e.instanceId >= 0) {
        // The element was remade (the instance moved between layers): adopt its element.
        CLayerInstanceElement** found = g_RunRoom->layers.instanceMap.Find(e.instanceId);
        if (found && *found) {
            e.roomElementId = (*found)->id;
            el = *found;
        }
    }
    if (!el) return;
    CInstance* inst = ElementInstance(e);
    if (!inst) return;
    CSprite* spr = Sprite_GetByIndex(inst->mask_index >= 0 ? inst->mask_index : inst->sprite_index);
    const float bw = spr ? spr->bboxRight - spr->bboxLeft + 1 : 0.0f;
    const float bh = spr ? spr->bboxBottom - spr->bboxTop + 1 : 0.0f;
    const float xo = spr ? float(spr->xOrigin) : 0.0f, yo = spr ? float(spr->yOrigin) : 0.0f;
    const float rw = r.x1 - r.x0 + 1, rh = r.y1 - r.y0 + 1;
    const float ox = float(e.x), oy = float(e.y);
    float px = 0, py = 0;
    const bool haveSprite = spr && bw > 0 && bh > 0;
    if (haveSprite && e.stretchWidth && e.stretchHeight) {
        float w = 0, h = 0;
        UIElement_Fit(e, bw, bh, r, &w, &h);
        inst->SetImageXScale(w / bw);
        inst->SetImageYScale(h / bh);
        float x = xo * inst->image_xscale, y = yo * inst->image_yscale;
        if (e.keepAspect) {
            x -= (w - rw) * 0.5f;
            y -= (h - rh) * 0.5f;
        }
        px = r.x0 + x;
        py = r.y0 + y;
    } else if (haveSprite && e.stretchWidth) {
        inst->SetImageXScale(rw / bw);
        const float x = xo * inst->image_xscale;
        float y = oy;
        if (e.keepAspect) {
            inst->SetImageYScale(inst->image_xscale);
            y = yo * inst->image_yscale - (inst->image_yscale * bh - rh) * 0.5f;
        }
        float ax = 0;
        UIElement_AnchorPoint(r, x, y, e.flexAnchor, &ax, &py);
        px = r.x0 + x;
    } else if (haveSprite && e.stretchHeight) {
        inst->SetImageYScale(rh / bh);
        const float y = yo * inst->image_yscale;
        float x = ox;
        if (e.keepAspect) {
            inst->SetImageXScale(inst->image_yscale);
            x = xo * inst->image_xscale - (inst->image_xscale * bw - rw) * 0.5f;
        }
        float ay = 0;
        UIElement_AnchorPoint(r, x, y, e.flexAnchor, &px, &ay);
        py = r.y0 + y;
    } else {
        UIElement_AnchorPoint(r, ox, oy, e.flexAnchor, &px, &py);
    }
    inst->SetPosition(px, py);
}

} // namespace

void vx::uilayer::UIElement_ApplyLayout(ElementRecord& e, const Rect& r, const Rect& clip, bool clipping)
{
    if (e.kind == kNodeInstance) {
        ApplyInstanceLayout(e, r);
        if (clipping)
            if (CLayerElementBase* el = RoomElement(e)) SetClip(el, clip);
        return;
    }
    CLayerElementBase* el = RoomElement(e);
    if (!el) return;
    const bool stretched = e.stretchWidth || e.stretchHeight;
    float x = 0, y = 0, w = 0, h = 0;
    UIElement_AnchorPoint(r, float(e.x), float(e.y), e.flexAnchor, &x, &y);
    switch (el->type) {
    case kLayerElementSprite: {
        auto* s = static_cast<CLayerSpriteElement*>(el);
        s->x = x;
        s->y = y;
        CSprite* spr = Sprite_GetByIndex(s->sprite_index);
        if (stretched && spr && spr->width > 0 && spr->height > 0) {
            UIElement_Fit(e, float(spr->width) * e.xscale, float(spr->height) * e.yscale, r, &w, &h);
            s->image_xscale = w / float(spr->width);
            s->image_yscale = h / float(spr->height);
        }
        s->tileArea[0] = r.x0;
        s->tileArea[1] = r.y0;
        s->tileArea[2] = r.x1 - r.x0 + 1;
        s->tileArea[3] = r.y1 - r.y0 + 1;
        if (clipping) {
            Rect c = clip;
            if (e.tileH) {
                c.x0 = std::max(r.x0, clip.x0);
                c.x1 = std::min(r.x1, clip.x1);
            }
            if (e.tileV) {
                c.y0 = std::max(r.y0, clip.y0);
                c.y1 = std::min(r.y1, clip.y1);
            }
            SetClip(el, c);
        } else if (e.tileH || e.tileV) {
            Rect c = clip;
            if (e.tileH) {
                c.x0 = r.x0;
                c.x1 = r.x1;
            }
            if (e.tileV) {
                c.y0 = r.y0;
                c.y1 = r.y1;
            }
            SetClip(el, c);
        }
        return;
    }
    case kLayerElementSequence: {
        auto* q = static_cast<CLayerSequenceElement*>(el);
        q->x = x;
        q->y = y;
        CSequence* seq = SequenceManager::GetSequenceFromID(q->seq_id);
        if (stretched && seq && seq->width > 0 && seq->height > 0) {
            UIElement_Fit(e, seq->width, seq->height, r, &w, &h);
            q->image_xscale = w / seq->width;
            q->image_yscale = h / seq->height;
        }
        break;
    }
    case kLayerElementText: {
        auto* t = static_cast<CLayerTextElement*>(el);
        float mw = 0, mh = 0;
        MeasureText(e, &mw, &mh);
        if (e.wrap || !stretched || mw == 0 || mh == 0) {
            t->xscale = e.xscale;
            t->yscale = e.yscale;
        } else {
            UIElement_Fit(e, mw, mh, r, &w, &h);
            if (e.stretchWidth || e.keepAspect) t->xscale = w * e.xscale / mw;
            if (e.stretchHeight || e.keepAspect) t->yscale = h * e.yscale / mh;
        }
        t->x = x;
        t->y = y;
        t->frame_width = e.stretchWidth && t->xscale != 0 ? (r.x1 - r.x0 + 1) / t->xscale : e.frameWidth;
        t->frame_height = e.stretchHeight && t->yscale != 0 ? (r.y1 - r.y0 + 1) / t->yscale : e.frameHeight;
        break;
    }
    default: return;
    }
    if (clipping) SetClip(el, clip);
}

void vx::uilayer::UIElement_Destroy(ElementRecord& e)
{
    if (e.roomElementId != -1 && g_RunRoom && RoomElement(e))
        LayerManager::RemoveElement(g_RunRoom, e.roomElementId, false, true);
    e.roomElementId = -1;
    e.instanceId = -1;
    if (e.variables) {
        GC_RemovePermanentRoot(e.variables);
        e.variables = nullptr;
    }
}
