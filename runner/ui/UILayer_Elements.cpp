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
#include "runner/value/Compare.h"
#include "runner/value/SharedString.h"

using namespace vx::uilayer;

namespace {

// The top byte is the alpha, scaled to 0..1: 0x80FFFFFF gives 128 / 255, about 0.5. Blend keeps
// the other 24 bits, so one record word feeds both settings.
float Alpha(uint32_t colour) { return float(colour >> 24) / 255.0f; }
int32_t Blend(uint32_t colour) { return int32_t(colour & 0xFFFFFF); }

// An instance made outside the room start (a panel inserted by a script) gets its pre-create event
// and then, marked as created, its create event, and nothing more: its own pre-create and creation
// code are the room start's (elements read from structs carry none).
void RunCreation(CInstance* inst)
{
    Run_PerformEvent(inst, 14, 0);
    inst->instFlags |= kInstCreated;
    Run_PerformEvent(inst, 0, 0);
}

// The four floats are corners (x0, y0, x1, y1), not a position and a size. The block is allocated
// on the first clip and then overwritten by later layouts. It comes from malloc, so it must be
// released with free. If the allocation fails, the element simply gets no clip.
void SetClip(CLayerElementBase* el, const Rect& c)
{
    if (!el->clipRect) el->clipRect = static_cast<float*>(std::malloc(4 * sizeof(float)));
    if (!el->clipRect) return;
    el->clipRect[0] = c.x0;
    el->clipRect[1] = c.y0;
    el->clipRect[2] = c.x1;
    el->clipRect[3] = c.y1;
}

// Adds a new room element to the layer with the element's name and order; the element's id, or -1.
int32_t AddRoomElement(CLayer* layer, CLayerElementBase* made, const char* name, int32_t order)
{
    made->name = name;
    made->order = order;
    return LayerManager::AddNewElement(g_RunRoom, layer, made, true);
}

} // namespace

// ---- every kind ---------------------------------------------------------------------------------------

void ElementFlexProperties::AnchorPoint(const Rect& r, float ox, float oy, const ElementFlexProperties& p, float* x,
                                        float* y)
{
    // Anchors 0 to 8 number a 3 by 3 grid row by row: 5 is column 2, row 1, the right edge at mid
    // height. Any other number leaves the base at 0, so the offsets then count from the room's
    // origin and not from the panel.
    float bx = 0, by = 0;
    if (p.flexAnchor >= 0 && p.flexAnchor <= 8) {
        const int32_t col = p.flexAnchor % 3, row = p.flexAnchor / 3;
        // Rectangles include their last pixel, hence the + 1 in the middle case: x0 = 10 and x1 =
        // 19 are 10 wide with the middle at 15, while the right anchor gives 19.
        bx = col == 0 ? r.x0 : col == 1 ? r.x0 + (r.x1 - r.x0 + 1) * 0.5f : r.x1;
        by = row == 0 ? r.y0 : row == 1 ? r.y0 + (r.y1 - r.y0 + 1) * 0.5f : r.y1;
    }
    *x = bx + ox;
    *y = by + oy;
}

// A natural height (or width) of 0 gives no aspect to keep: the stretched sizes stand.
void ElementFlexProperties::Fit(float nw, float nh, const Rect& r, float* w, float* h) const
{
    // The far edges are inclusive, so a rectangle from 0 to 99 is 100 wide.
    const float rw = r.x1 - r.x0 + 1, rh = r.y1 - r.y0 + 1;
    *w = stretchWidth ? rw : nw;
    *h = stretchHeight ? rh : nh;
    // Also keeps the two divisions below from dividing by zero.
    if (!keepAspect || nh == 0 || nw == 0) return;
    const float a = nw / nh;
    // With both axes stretched, the larger side is cut back so the result fits inside the
    // rectangle. Content of 100 x 50 (a = 2) in 200 x 200: 200 is not above 400, so h becomes 100.
    // With one axis stretched the other follows from the aspect and may exceed the rectangle; with
    // neither, keepAspect changes nothing.
    if (stretchWidth && stretchHeight) {
        if (*w > *h * a) *w = *h * a;
        else *h = *w / a;
    } else if (stretchWidth) {
        *h = *w / a;
    } else if (stretchHeight) {
        *w = *h * a;
    }
}

// Looked up by id at each use instead of holding a pointer, because the room can drop or remake
// the element between layouts. Callers must expect null.
CLayerElementBase* UILayerElement::RoomElement() const
{
    if (roomElementId < 0 || !g_RunRoom) return nullptr;
    return LayerManager::GetElementFromID(g_RunRoom, roomElementId);
}

// The id is reset even when the room or the element is already gone, so a repeated call does
// nothing and CreateLayerElement, which refuses to run while an id is held, can make a new
// element.
void UILayerElement::RemoveRoomElement()
{
    if (roomElementId != -1 && g_RunRoom && RoomElement())
        LayerManager::RemoveElement(g_RunRoom, roomElementId, false, true);
    roomElementId = -1;
}

// For an instance this is the second call: its own destructor has already removed the element and
// left the id at -1.
UILayerElement::~UILayerElement() { RemoveRoomElement(); }

// ---- instances ----------------------------------------------------------------------------------------

UILayerInstance::~UILayerInstance()
{
    RemoveRoomElement();
    instanceId = -1;
    // Ends the permanent root on the variables struct; without this the collector would keep it
    // alive after the element is gone.
    if (variables) GC_RemovePermanentRoot(variables);
}

// The instance, or null when it is gone (or was never made).
CInstance* UILayerInstance::Instance() const
{
    // A negative id means no instance was made. The flag test matters because the lookup can still
    // return an instance already marked as gone.
    if (instanceId < 0) return nullptr;
    CInstance* i = Instance_FindById(instanceId);
    return i && !(i->instFlags & kInstGone) ? i : nullptr;
}

void UILayerInstance::CreateLayerElement(CLayer* layer, bool runEvents)
{
    if (roomElementId != -1 || !g_RunRoom || !layer) return;
    // An element naming no object makes no instance (and so sizes as nothing).
    if (!Object_Exists(objectIndex)) return;
    // A negative authored id asks for a fresh one. The room's counter holds the last id given out:
    // at 100 the instance gets 101 and the counter is stored as 101, so the next request gets 102.
    int32_t id = instanceIdToUse;
    if (id < 0) {
        id = int32_t(Room_GetNextInstanceId()) + 1;
        Room_SetNextInstanceId(uint32_t(id));
    }
    auto* inst = new CInstance(float(x), float(y), id, objectIndex, true);
    inst->creationCode = Code_Get(creationCode);
    inst->preCreateCode = Code_Get(preCreateCode);
    inst->SetImageXScale(xscale);
    inst->SetImageYScale(yscale);
    inst->image_speed = imageSpeed;
    inst->image_index = imageIndex;
    inst->SetImageBlend(uint32_t(Blend(colour)));
    inst->SetImageAlpha(Alpha(colour));
    // A stretched instance starts unrotated whatever its authored angle.
    inst->SetImageAngle(flex.stretchWidth || flex.stretchHeight ? 0.0f : angle);
    // The scales and angle were just set, so the box has to be worked out again before it is read;
    // GetContentSize checks this flag.
    inst->instFlags |= kInstBBoxStale;
    g_EventObject = inst->object_index;
    inst->CreatePhysicsBody(g_RunRoom);
    LayerManager::AddInstanceToLayer(g_RunRoom, layer, inst, order);
    // AddInstanceToLayer makes the layer element itself, so its id is fetched through the instance
    // map. RoomElement and RemoveRoomElement depend on this id.
    if (CLayerInstanceElement** el = g_RunRoom->layers.instanceMap.Find(inst->id)) roomElementId = (*el)->id;
    instanceId = inst->id;
    CRoom::AddInstance(g_RunRoom, inst);
    // Copied before any event runs, so the create event already sees the struct's values.
    if (variables) KZObjectBase_CopyMapVariables(inst, variables, true);
    // Taken before the events: afterwards the layer may be freed and g_RunRoom may have changed.
    // The check below compares the pointer with a fresh lookup and does not read through it until
    // they match.
    const int32_t layerId = layer->id;
    CRoom* room = g_RunRoom;
    if (runEvents) RunCreation(inst);
    else CRoom::AddCreationOrderId(g_RunRoom, inst->id, 0);  // the room start runs it with the rest
    // The events may have destroyed the layer (and the instance with it).
    if (LayerManager::GetLayerFromID(room, layerId) != layer) return;
    // An instance put on a hidden layer starts deactivated, unless its own events already ended
    // it.
    if (!layer->visible && !(inst->instFlags & kInstGone)) inst->Deactivate();
}

// The instance's current box and scales: changes made by scripts show in the layout.
void UILayerInstance::GetContentSize(FlexNode, float, float, float* w, float* h)
{
    *w = *h = 0;
    CInstance* i = Instance();
    if (!i) return;
    if (i->instFlags & kInstBBoxStale) i->PrepareForCollision();
    // The current scale is divided out and the authored one put in, so a stretch made by Position
    // does not feed into the next layout: a box 128 wide at image_xscale 4 with an authored scale
    // of 1 counts as 32. A scale of 0 leaves the size at 0.
    if (i->image_xscale != 0) *w = (i->bbox_right - i->bbox_left) / i->image_xscale * xscale;
    if (i->image_yscale != 0) *h = (i->bbox_bottom - i->bbox_top) / i->image_yscale * yscale;
}

// Moves and scales the instance into its panel's rectangle.
void UILayerInstance::Position(const Rect& r)
{
    CLayerElementBase* el = RoomElement();
    if (!el && g_RunRoom && instanceId >= 0) {
        // The element was remade (the instance moved between layers): adopt its element.
        CLayerInstanceElement** found = g_RunRoom->layers.instanceMap.Find(instanceId);
        if (found && *found) {
            roomElementId = (*found)->id;
            el = *found;
        }
    }
    if (!el) return;
    CInstance* inst = Instance();
    if (!inst) return;
    // The mask sprite, when set, takes precedence over the drawn one, for both the box size and
    // the origin used below.
    CSprite* spr = Sprite_GetByIndex(inst->mask_index >= 0 ? inst->mask_index : inst->sprite_index);
    const float bw = spr ? spr->bboxRight - spr->bboxLeft + 1 : 0.0f;
    const float bh = spr ? spr->bboxBottom - spr->bboxTop + 1 : 0.0f;
    const float xo = spr ? float(spr->xOrigin) : 0.0f, yo = spr ? float(spr->yOrigin) : 0.0f;
    const float rw = r.x1 - r.x0 + 1, rh = r.y1 - r.y0 + 1;
    const float ox = float(x), oy = float(y);
    float px = 0, py = 0;
    const bool haveSprite = spr && bw > 0 && bh > 0;
    // Scales are the fitted size over the unscaled box: a 32 wide box in a 64 wide panel gets 2.
    // The position is that of the origin, so an origin of 16 is placed 32 right of x0. The
    // authored x and y are not used here.
    if (haveSprite && flex.stretchWidth && flex.stretchHeight) {
        float w = 0, h = 0;
        flex.Fit(bw, bh, r, &w, &h);
        inst->SetImageXScale(w / bw);
        inst->SetImageYScale(h / bh);
        float sx = xo * inst->image_xscale, sy = yo * inst->image_yscale;
        // Shares out the space that keeping the aspect leaves over: a fitted width of 100 in a
        // panel of 200 moves the instance right by 50.
        if (flex.keepAspect) {
            sx -= (w - rw) * 0.5f;
            sy -= (h - rh) * 0.5f;
        }
        px = r.x0 + sx;
        py = r.y0 + sy;
    } else if (haveSprite && flex.stretchWidth) {
        // Only the width is stretched: x comes from the panel's left edge and the scaled origin, y
        // from the anchor. The anchor's x result (ax) is thrown away. With keepAspect the y scale
        // copies the x scale, and an offset from the origin and the leftover height replaces the
        // authored y.
        inst->SetImageXScale(rw / bw);
        const float sx = xo * inst->image_xscale;
        float sy = oy;
        if (flex.keepAspect) {
            inst->SetImageYScale(inst->image_xscale);
            sy = yo * inst->image_yscale - (inst->image_yscale * bh - rh) * 0.5f;
        }
        float ax = 0;
        ElementFlexProperties::AnchorPoint(r, sx, sy, flex, &ax, &py);
        px = r.x0 + sx;
    } else if (haveSprite && flex.stretchHeight) {
        // The same with the axes swapped: y comes from the top edge, x from the anchor, and ay is
        // thrown away.
        inst->SetImageYScale(rh / bh);
        const float sy = yo * inst->image_yscale;
        float sx = ox;
        if (flex.keepAspect) {
            inst->SetImageXScale(inst->image_yscale);
            sx = xo * inst->image_xscale - (inst->image_xscale * bw - rw) * 0.5f;
        }
        float ay = 0;
        ElementFlexProperties::AnchorPoint(r, sx, sy, flex, &px, &ay);
        py = r.y0 + sy;
    } else {
        // Not stretched, or no sprite box to divide by: the scales stay as they are and the
        // authored offset counts from the anchor.
        ElementFlexProperties::AnchorPoint(r, ox, oy, flex, &px, &py);
    }
    inst->SetPosition(px, py);
}

void UILayerInstance::ApplyLayout(const Rect& r, const Rect& clip, bool clipping)
{
    // Must come before the clip: Position may adopt a remade element, and RoomElement then finds
    // that one.
    Position(r);
    if (clipping)
        if (CLayerElementBase* el = RoomElement()) SetClip(el, clip);
}

// ---- sequences ----------------------------------------------------------------------------------------

void UILayerSequenceGraphic::CreateLayerElement(CLayer* layer, bool)
{
    if (roomElementId != -1 || !g_RunRoom || !layer) return;
    CLayerSequenceElement* q = LayerManager::GetNewSequenceElement();
    q->seq_id = asset;
    q->head_position = imageIndex;
    q->speedType = speedType;
    q->image_xscale = xscale;
    q->image_yscale = yscale;
    // A stretched sequence starts unrotated, since ApplyLayout works out its scales from the
    // unrotated width and height.
    q->image_angle = flex.stretchWidth || flex.stretchHeight ? 0 : angle;
    q->image_blend = Blend(colour);
    q->image_alpha = Alpha(colour);
    q->x = float(x);
    q->y = float(y);
    q->image_speed = imageSpeed;
    roomElementId = AddRoomElement(layer, q, name, order);
}

void UILayerSequenceGraphic::GetContentSize(FlexNode, float, float, float* w, float* h)
{
    *w = *h = 0;
    if (CSequence* q = SequenceManager::GetSequenceFromID(asset)) {
        *w = q->width;
        *h = q->height;
    }
}

void UILayerSequenceGraphic::ApplyLayout(const Rect& r, const Rect& clip, bool clipping)
{
    auto* q = static_cast<CLayerSequenceElement*>(RoomElement());
    // The cast above is unchecked, so the type has to be tested before any sequence field is used.
    if (!q || q->type != kLayerElementSequence) return;
    ElementFlexProperties::AnchorPoint(r, float(x), float(y), flex, &q->x, &q->y);
    // Uses the sequence the element now shows, which may differ from the authored asset.
    CSequence* seq = SequenceManager::GetSequenceFromID(q->seq_id);
    if ((flex.stretchWidth || flex.stretchHeight) && seq && seq->width > 0 && seq->height > 0) {
        float w = 0, h = 0;
        // With both stretches and keepAspect, a 320 x 180 sequence in a 640 x 480 panel fits as
        // 640 x 360, so both scales become 2.
        flex.Fit(seq->width, seq->height, r, &w, &h);
        q->image_xscale = w / seq->width;
        q->image_yscale = h / seq->height;
    }
    if (clipping) SetClip(q, clip);
}

// ---- sprites ------------------------------------------------------------------------------------------

void UILayerSpriteGraphic::CreateLayerElement(CLayer* layer, bool)
{
    if (roomElementId != -1 || !g_RunRoom || !layer) return;
    CLayerSpriteElement* s = LayerManager::GetNewSpriteElement();
    s->sprite_index = asset;
    s->image_index = imageIndex;
    s->framePos = imageIndex;
    s->image_speed = imageSpeed;
    s->speed_type = speedType;
    s->image_xscale = xscale;
    s->image_yscale = yscale;
    s->image_angle = flex.stretchWidth || flex.stretchHeight ? 0 : angle;
    s->image_blend = Blend(colour);
    s->image_alpha = Alpha(colour);
    s->x = float(x);
    s->y = float(y);
    s->tiledH = flex.tileH;
    s->tiledV = flex.tileV;
    roomElementId = AddRoomElement(layer, s, name, order);
    if (roomElementId == -1) KZ_DEBUG_PRINTF("Attempting to add a sprite element with an index of -1\n");
}

void UILayerSpriteGraphic::GetContentSize(FlexNode, float, float, float* w, float* h)
{
    *w = *h = 0;
    CSprite* s = Sprite_GetByIndex(asset);
    if (!s) return;
    // The authored scale counts towards the natural size, unlike the element's current scale,
    // which ApplyLayout rewrites.
    const float sw = float(s->width) * xscale, sh = float(s->height) * yscale;
    if (std::fabs(double(angle)) <= Math_Epsilon) {
        *w = sw;
        *h = sh;
        return;
    }
    const float ox = float(s->xOrigin) * xscale, oy = float(s->yOrigin) * yscale;
    const float rad = -angle * (3.1415927410125732f / 180.0f);
    const float c = std::cos(rad), si = std::sin(rad);
    // The four corners relative to the origin, since the sprite turns about it. The size is the
    // box around the turned corners plus 1: an unscaled 64 x 32 sprite at 90 degrees gives about
    // 33 x 65.
    const float xs[4] = {-ox, sw - ox, sw - ox, -ox}, ys[4] = {-oy, -oy, sh - oy, sh - oy};
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        const float px = xs[i] * c - ys[i] * si, py = xs[i] * si + ys[i] * c;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    *w = maxX - minX + 1;
    *h = maxY - minY + 1;
}

void UILayerSpriteGraphic::ApplyLayout(const Rect& r, const Rect& clip, bool clipping)
{
    auto* s = static_cast<CLayerSpriteElement*>(RoomElement());
    if (!s || s->type != kLayerElementSprite) return;
    ElementFlexProperties::AnchorPoint(r, float(x), float(y), flex, &s->x, &s->y);
    CSprite* spr = Sprite_GetByIndex(s->sprite_index);
    if ((flex.stretchWidth || flex.stretchHeight) && spr && spr->width > 0 && spr->height > 0) {
        float w = 0, h = 0;
        // Fit gets the size with the authored scale, but the results are divided by the bare
        // sprite size because they replace that scale. A 50 x 50 sprite scaled 2 by 1 counts as
        // 100 x 50; stretched to a width of 200 with keepAspect it becomes 200 x 100, giving
        // scales 4 and 2.
        flex.Fit(float(spr->width) * xscale, float(spr->height) * yscale, r, &w, &h);
        s->image_xscale = w / float(spr->width);
        s->image_yscale = h / float(spr->height);
    }
    // Position and size here, unlike the corners that SetClip stores.
    s->tileArea[0] = r.x0;
    s->tileArea[1] = r.y0;
    s->tileArea[2] = r.x1 - r.x0 + 1;
    s->tileArea[3] = r.y1 - r.y0 + 1;
    if (clipping) {
        // A tiled axis is limited to the overlap of panel and clip: panel 10..109 with clip
        // 50..200 gives 50..109. An axis that is not tiled keeps the clip it was given.
        Rect c = clip;
        if (flex.tileH) {
            c.x0 = std::max(r.x0, clip.x0);
            c.x1 = std::min(r.x1, clip.x1);
        }
        if (flex.tileV) {
            c.y0 = std::max(r.y0, clip.y0);
            c.y1 = std::min(r.y1, clip.y1);
        }
        SetClip(s, c);
    } else if (flex.tileH || flex.tileV) {
        // Tiling needs a limit even when nothing clips, so the panel's own edges bound the tiled
        // axes.
        Rect c = clip;
        if (flex.tileH) {
            c.x0 = r.x0;
            c.x1 = r.x1;
        }
        if (flex.tileV) {
            c.y0 = r.y0;
            c.y1 = r.y1;
        }
        SetClip(s, c);
    }
}

// ---- texts --------------------------------------------------------------------------------------------

void UILayerTextItem::CreateLayerElement(CLayer* layer, bool)
{
    if (roomElementId != -1 || !g_RunRoom || !layer) return;
    CLayerTextElement* t = LayerManager::GetNewTextElement();
    t->x = float(x);
    t->y = float(y);
    t->font_index = fontIndex;
    t->xscale = xscale;
    t->yscale = yscale;
    t->angle = angle;
    t->blend = Blend(colour);
    t->alpha = Alpha(colour);
    t->xorigin = originX;
    t->yorigin = originY;
    // The room element gets its own copy and is marked as its owner, so it does not depend on this
    // item's string.
    t->text = String_Dup(text.c_str());
    t->ownsText = true;
    t->alignment = uint32_t(alignment);
    t->char_spacing = charSpacing;
    t->line_spacing = lineSpacing;
    t->frame_width = frameWidth;
    t->frame_height = frameHeight;
    t->wrap = wrap;
    roomElementId = AddRoomElement(layer, t, name, order);
}

// Measures the room element's current text and font, so script changes count; without a room
// element the size is 0. Unwrapped sizes use the authored scale and not the element's, which keeps
// an earlier stretch out of the result.
void UILayerTextItem::MeasureText(float* w, float* h) const
{
    *w = *h = 0;
    auto* t = static_cast<CLayerTextElement*>(RoomElement());
    if (!t || t->type != kLayerElementText || !t->text) return;
    // The text functions work on one shared current font, so it is put back at the end. An early
    // return added below this point would have to restore it too.
    const int32_t saved = GR_Text_GetFont();
    GR_Text_SetFont(t->font_index);
    const ROzovAV* font = Font_GetByIndex(t->font_index);
    const int32_t sep = font ? int32_t(float(font->LineHeight()) + t->line_spacing) : -1;
    // Wrapped text is broken at the element's frame width, which ApplyLayout updates, and its size
    // is taken without the scale. The other branch passes the largest int so that no line is
    // broken for width.
    if (t->wrap) {
        const int32_t frame = int32_t(t->frame_width);
        *w = float(GR_Text_Width(t->text, sep, frame));
        *h = float(GR_Text_Height(t->text, sep, frame));
    } else {
        *w = float(GR_Text_Width(t->text, sep, 2147483647)) * xscale;
        *h = float(GR_Text_Height(t->text, sep, 2147483647)) * yscale;
    }
    GR_Text_SetFont(saved);
}

void UILayerTextItem::GetContentSize(FlexNode node, float availW, float availH, float* w, float* h)
{
    float mw = 0, mh = 0;
    MeasureText(&mw, &mh);
    *w = mw;
    *h = mh;
    // The test for mh also guards the division below.
    if (wrap || !flex.keepAspect || !(flex.stretchWidth || flex.stretchHeight) || mh == 0) return;
    const float a = mw / mh;
    bool wAuto = true, hAuto = true;
    FlexPanel_GetAutoSizes(node, &wAuto, &hAuto);
    // When the node fixes one axis, the other follows from the aspect: text of 200 x 50 (a = 4)
    // with 100 available across gets a height of 25. A fixed width wins over a fixed height. The
    // absolute value covers a negative authored scale.
    if (!wAuto) *h = std::fabs(availW / a);
    else if (!hAuto) *w = std::fabs(a * availH);
}

void UILayerTextItem::ApplyLayout(const Rect& r, const Rect& clip, bool clipping)
{
    auto* t = static_cast<CLayerTextElement*>(RoomElement());
    if (!t || t->type != kLayerElementText) return;
    float mw = 0, mh = 0;
    MeasureText(&mw, &mh);
    // Wrapped text is not scaled to fit; it goes back to its authored scale and only its frame
    // follows the panel.
    if (wrap || !(flex.stretchWidth || flex.stretchHeight) || mw == 0 || mh == 0) {
        t->xscale = xscale;
        t->yscale = yscale;
    } else {
        float w = 0, h = 0;
        flex.Fit(mw, mh, r, &w, &h);
        // The measured size already includes the authored scale, so that scale is multiplied back
        // in: 200 measured at xscale 2, fitted to 400, gives 4. An axis neither stretched nor tied
        // by keepAspect keeps the scale the element has.
        if (flex.stretchWidth || flex.keepAspect) t->xscale = w * xscale / mw;
        if (flex.stretchHeight || flex.keepAspect) t->yscale = h * yscale / mh;
    }
    ElementFlexProperties::AnchorPoint(r, float(x), float(y), flex, &t->x, &t->y);
    // The frame is in unscaled text units, so the scales must be final first: a panel 300 wide at
    // scale 2 gives a frame of 150. A scale of 0 falls back to the authored frame.
    t->frame_width = flex.stretchWidth && t->xscale != 0 ? (r.x1 - r.x0 + 1) / t->xscale : frameWidth;
    t->frame_height = flex.stretchHeight && t->yscale != 0 ? (r.y1 - r.y0 + 1) / t->yscale : frameHeight;
    if (clipping) SetClip(t, clip);
}
