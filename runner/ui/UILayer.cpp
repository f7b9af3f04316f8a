// UI layers at run time: lookups, measuring leaf containers, laying a layer out and applying the
// computed rectangles down the container tree (with the clip rectangles of clipping panels).
#include "runner/ui/UILayer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/gc/ScriptArray.h"
#include "runner/graphics/Surface.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/RunDraw.h"
#include "runner/ui/UILayer_Internal.h"
#include "runner/value/RValue.h"

using namespace vx::uilayer;

// ---- containers -------------------------------------------------------------------------------------

void UILayerContainer::ElementsToArray(RValue* out)
{
    RValue_Free(out);
    Array_MakeValue(out, nullptr);
    RValue item;
    for (int32_t i = int32_t(elements.size()); i-- > 0;) {
        elements[size_t(i)]->ToStruct(&item);
        Array_SetElement(out, &item, nullptr, i);
    }
}

UILayerContainer::~UILayerContainer()
{
    // In order: each element removes its room element (an instance element its instance).
    for (auto& e : elements) e.reset();
}

void UILayerContainer::CreateLayerElements(CLayer* layer, bool runEvents)
{
    ForEachChild([&](UILayerContainer& c) { c.CreateLayerElements(layer, runEvents); });
    for (auto& e : elements) e->CreateLayerElement(layer, runEvents);
}

// The largest content of the container's own elements, bounded by the given size in the given mode.
void UILayerContainer::MeasureContent(float width, int32_t widthMode, float height, int32_t heightMode, float* outW,
                                      float* outH)
{
    const float availW = widthMode == 0 ? FLT_MAX : width, availH = heightMode == 0 ? FLT_MAX : height;
    float largestW = 0.0f, largestH = 0.0f;
    for (auto& e : elements) {
        float w = 0, h = 0;
        e->GetContentSize(node, availW, availH, &w, &h);
        largestW = std::max(largestW, w);
        largestH = std::max(largestH, h);
    }
    auto pick = [](float given, int32_t mode, float largest) {
        if (mode == 1) return given;
        if (mode == 2) return std::min(given, largest);
        return largest;
    };
    *outW = pick(width, widthMode, largestW);
    *outH = pick(height, heightMode, largestH);
}

int32_t UILayerContainer::GetHighestElementOrder() const
{
    int32_t best = 0;
    for (const auto& e : elements) best = std::max(best, e->order);
    return best;
}

void UILayerContainer::ShiftElementOrders(int32_t delta)
{
    for (auto& e : elements) e->order += delta;
}

void UILayerContainer::PrepareMeasure()
{
    bool hasChildContainer = false;
    ForEachChild([&](UILayerContainer& c) {
        c.PrepareMeasure();
        hasChildContainer = true;
    });
    // A node with children lays them out (even plain script nodes under a panel); only a childless
    // node measures its own elements. A leaf is measured again when its content may have changed:
    // the largest unbounded content size of its elements differs from the last layout's, or it
    // holds a text (whose size may follow the space it is given).
    const bool leaf = !hasChildContainer && FlexPanel_GetChildCount(node) == 0;
    if (!leaf) {
        FlexPanel_SetMeasured(node, false);
        measuredW = measuredH = -1;
        return;
    }
    float w = 0, h = 0;
    bool text = false;
    for (auto& e : elements) {
        float ew = 0, eh = 0;
        e->GetContentSize(node, FLT_MAX, FLT_MAX, &ew, &eh);
        w = std::max(w, ew);
        h = std::max(h, eh);
        text = text || dynamic_cast<const UILayerTextItem*>(e.get());
    }
    const bool changed = text || w != measuredW || h != measuredH;
    measuredW = w;
    measuredH = h;
    FlexPanel_SetMeasured(node, true, changed);
}

void UILayerContainer::ApplyLayout(const Rect& parent, const Rect& clip, bool clip_)
{
    float box[4];
    FlexPanel_GetLayout(node, box);
    rect.x0 = parent.x0 + box[0];
    rect.y0 = parent.y0 + box[1];
    rect.x1 = rect.x0 + box[2] - 1;
    rect.y1 = rect.y0 + box[3] - 1;
    clipRect = clip;
    clipping = clip_;
    if (clipContent) {
        clipRect.x0 = std::max(rect.x0, clip.x0);
        clipRect.y0 = std::max(rect.y0, clip.y0);
        clipRect.x1 = std::min(rect.x1, clip.x1);
        clipRect.y1 = std::min(rect.y1, clip.y1);
        clipping = true;
    }
    ForEachChild([&](UILayerContainer& c) { c.ApplyLayout(rect, clipRect, clipping); });
    for (auto& e : elements) e->ApplyLayout(rect, clipRect, clipping);
}

// ---- layers -----------------------------------------------------------------------------------------

UILayer::~UILayer() { KZ_FREE(name); }

void UILayer::CreateRoomLayer(int32_t depth)
{
    if (!g_RunRoom) return;
    const int32_t kind = type == 1 ? kLayerKindGui : type == 2 ? kLayerKindView : kLayerKindRoom;
    roomLayer = LayerManager::AddLayer(g_RunRoom, depth, name, kind);
    if (!roomLayer) return;
    roomLayer->visible = visible;
    CreateLayerElements(roomLayer, false);
}

void UILayer::Layout(const Rect& r)
{
    PrepareMeasure();
    FlexPanel_CalculateLayout(node, r.x1 - r.x0, r.y1 - r.y0, layoutDirection);
    const Rect moved{r.x0 + offsetX, r.y0 + offsetY, r.x1 + offsetX, r.y1 + offsetY};
    ApplyLayout(moved, moved, false);
}

void UILayer::UpdateLayout(const Rect& r, int32_t space)
{
    if (!roomLayer || !roomLayer->visible || roomLayer->kind != space) return;
    Layout(r);
}

void UILayer_Destroy(UILayer* layer)
{
    // The root node owns the layer as its UI object: freeing the tree frees the layer too.
    if (layer && layer->node) FlexPanel_FreeNode(layer->node, true);
    else delete layer;
}

UILayer* UILayer_FindByName(const char* name)
{
    if (!name) return nullptr;
    for (UILayer* l : UILayer_GetList())
        if (l->name && std::strcmp(l->name, name) == 0) return l;
    return nullptr;
}

UILayer* UILayer_FindByRoomLayer(const CLayer* layer)
{
    if (!layer) return nullptr;
    for (UILayer* l : UILayer_GetList())
        if (l->roomLayer == layer) return l;
    return nullptr;
}

namespace {
bool s_roomLayersMade = false;
} // namespace

namespace {

// The room elements and instances of a container's subtree went with their room layer.
void ForgetRoomElements(UILayerContainer& c)
{
    c.ForEachChild([](UILayerContainer& k) { ForgetRoomElements(k); });
    for (auto& e : c.elements) e->ForgetRoomElement();
}

} // namespace

Rect UILayer_GetViewRect()
{
    Rect r;
    const CRoom* room = g_RunRoom;
    if (!room) return r;
    float w = float(room->width), h = float(room->height);
    if (room->enableViews)
        for (const RoomView* v : room->views) {
            if (!v || !v->visible) continue;
            w = float(v->portW);
            h = float(v->portH);
            if (v->surfaceId != -1 && Surface_Exists(v->surfaceId)) {
                w = float(Surface_GetWidth(v->surfaceId));
                h = float(Surface_GetHeight(v->surfaceId));
            }
            if (const CCamera* c = CameraManager::GetCamera(v->cameraId)) {
                w = c->viewWidth;
                h = c->viewHeight;
            }
            break;
        }
    r.x1 = w;
    r.y1 = h;
    return r;
}

void UILayer_RefreshLayout(UILayer* layer)
{
    if (!layer) return;
    if (layer->type == 1) {
        int32_t gui[4];
        GUI_GetViewRect(gui);
        layer->UpdateLayout(Rect{float(gui[0]), float(gui[1]), float(gui[2]), float(gui[3])}, kLayerKindGui);
    } else if (layer->type == 2) {
        layer->UpdateLayout(UILayer_GetViewRect(), kLayerKindView);
    }
}

// Each GUI-space and view-space layer is laid out at once, so the room's first events see its
// elements in place; every view and GUI pass of the drawing lays it out again. After a restart the
// GUI and view-space room layers the layer manager carried over (with their elements and
// instances) stay; every other UI layer gets its room layer made again.
void UILayer_CreateRoomLayers()
{
    if (s_roomLayersMade || !g_RunRoom) return;
    int32_t depth = 1;
    for (UILayer* l : UILayer_GetList()) {
        const int32_t d = depth++;
        if (!l->roomLayer || LayerManager::GetLayerFromID(g_RunRoom, l->roomLayer->id) != l->roomLayer) {
            l->roomLayer = nullptr;
            ForgetRoomElements(*l);
            l->CreateRoomLayer(d);
        }
        UILayer_RefreshLayout(l);
    }
    s_roomLayersMade = true;
}

void UILayer_RestartRoomLayers() { s_roomLayersMade = false; }

void UILayer_UpdateLayouts(const Rect& rect, int32_t space)
{
    for (UILayer* l : UILayer_GetList()) l->UpdateLayout(rect, space);
}

void UILayer_ForgetRoomLayer(const CLayer* layer)
{
    for (UILayer* l : UILayer_GetList())
        if (l->roomLayer == layer) l->roomLayer = nullptr;
}

UILayer* UILayer_FindByNode(FlexNode node)
{
    for (FlexNode n = node; n; n = FlexPanel_GetParent(n))
        if (IUILayerContainer* ui = FlexPanel_GetUIObject(n); ui && ui->IsRoot()) return static_cast<UILayer*>(ui);
    return nullptr;
}

namespace {

// Every node of the subtree without a UI object gets an empty, non-clipping panel (parents first).
void FlexPanel_EnsureUIObjects(FlexNode node)
{
    if (!FlexPanel_GetUIObject(node)) {
        auto* panel = new UILayerFlexPanel();
        panel->node = node;
        FlexPanel_SetUIObject(node, panel);
    }
    const int32_t n = FlexPanel_GetChildCount(node);
    for (int32_t i = 0; i < n; ++i) FlexPanel_EnsureUIObjects(FlexPanel_GetChild(node, i));
}

int32_t FlexPanel_MaxElementOrder(UILayerContainer& c)
{
    int32_t best = c.GetHighestElementOrder();
    c.ForEachChild([&](UILayerContainer& k) { best = std::max(best, FlexPanel_MaxElementOrder(k)); });
    return best;
}

} // namespace

namespace {

// The room layer an inserted subtree's elements join, and its id.
struct EventWalk {
    CRoom* room;
    CLayer* layer;
    int32_t layerId;
};

bool LayerStands(const EventWalk& w)
{
    return g_RunRoom == w.room && LayerManager::GetLayerFromID(w.room, w.layerId) == w.layer;
}

// The container of the node with that id while the node lives.
UILayerContainer* LiveContainer(int32_t id, FlexNode node)
{
    return FlexPanel_GetNode(id) == node ? static_cast<UILayerContainer*>(FlexPanel_GetUIObject(node)) : nullptr;
}

// CreateLayerElements with events, children first, for a subtree a script inserted. The pre-create
// and create events of the instances made may delete panels of the subtree (or the whole of it), move
// them elsewhere, or destroy the room layer: each container is found again by its node's id before
// each element, a child no longer under its parent is left alone, and the walk ends once the room
// layer is gone. False when it is.
bool CreateElementsWithEvents(FlexNode node, const EventWalk& w)
{
    const int32_t id = FlexPanel_GetNodeId(node);
    std::vector<int32_t> children;
    for (int32_t i = 0, n = FlexPanel_GetChildCount(node); i < n; ++i)
        children.push_back(FlexPanel_GetNodeId(FlexPanel_GetChild(node, i)));
    for (int32_t childId : children) {
        if (!LiveContainer(id, node)) return true;
        FlexNode child = FlexPanel_GetNode(childId);
        if (!child || FlexPanel_GetParent(child) != node || !FlexPanel_GetUIObject(child)) continue;
        if (!CreateElementsWithEvents(child, w)) return false;
    }
    for (size_t i = 0;; ++i) {
        if (!LayerStands(w)) return false;
        UILayerContainer* c = LiveContainer(id, node);
        if (!c || i >= c->elements.size()) return true;
        c->elements[i]->CreateLayerElement(w.layer, true);
    }
}

} // namespace

void UILayer_WireInsertedChild(FlexNode parent, FlexNode child)
{
    auto* parentUI = static_cast<UILayerContainer*>(FlexPanel_GetUIObject(parent));
    if (!parentUI || !FlexPanel_GetUIObject(child)) return;
    FlexPanel_EnsureUIObjects(child);
    auto* childUI = static_cast<UILayerContainer*>(FlexPanel_GetUIObject(child));
    parentUI->PrepareMeasure();
    int32_t c = 0;
    for (FlexNode n = parent; n && c == 0; n = FlexPanel_GetParent(n))
        if (auto* ui = static_cast<UILayerContainer*>(FlexPanel_GetUIObject(n))) c = ui->GetHighestElementOrder();
    childUI->ShiftElementOrders(c - FlexPanel_MaxElementOrder(*childUI) - 1);
    // Panels made by scripts outside any UI layer have no room layer to join.
    UILayer* layer = UILayer_FindByNode(child);
    if (!layer || !layer->roomLayer || !g_RunRoom) return;
    const EventWalk walk{g_RunRoom, layer->roomLayer, layer->roomLayer->id};
    CreateElementsWithEvents(child, walk);
    UILayer_RefreshLayout(layer);
}
