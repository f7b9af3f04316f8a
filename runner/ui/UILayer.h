// UI layers: screen-layout trees authored in the data file (chunk UILR). A UI layer is a root
// container holding nested flex panels, each holding element records (instances, sequences, sprites,
// texts); the tree is laid out by flex panel nodes and its rectangles are applied to the containers.
//
// The chunk's offsets are absolute file offsets; every read is bounds-checked against the file image
// and a malformed layer is refused with a console line while the rest loads.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/flex/FlexPanel.h"

struct CChunk;
struct CLayer;
struct CLayerElementBase;
class CInstance;
class KZObjectBase;
class IBuffer;

namespace vx::uilayer {

// Node kinds of the chunk.
enum NodeKind : uint32_t {
    kNodeLayer = 0,
    kNodePanel = 1,
    kNodeInstance = 3,
    kNodeSequence = 4,
    kNodeSprite = 5,
    kNodeText = 6,
};

// An inclusive rectangle: x1 = x0 + width - 1.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The 64-byte container flex record, as stored.
struct ContainerFlexProperties {
    int32_t alignItems = 0, flexDirection = 0, flexWrap = 0, alignContent = 0;
    float rowGap = 0, columnGap = 0;
    float padding[4] = {};        // left, right, top, bottom
    int32_t paddingUnit[4] = {};  // their units
    int32_t justifyContent = 0, layoutDirection = 0;
};

// The flex settings every element kind holds. Flex visible is stored and written back only; the tile
// flags act on sprite elements only.
struct ElementFlexProperties {
    bool flexVisible = true;
    int32_t flexAnchor = 0;
    bool stretchWidth = false, stretchHeight = false, tileH = false, tileV = false, keepAspect = false;

    // The anchor point in an inclusive rectangle: anchors 0 to 8 pick a column (a mod 3) and a row
    // (a div 3); any other anchor makes the offsets absolute.
    static void AnchorPoint(const Rect& r, float ox, float oy, const ElementFlexProperties& p, float* x, float* y);
    // The fit rule: the target size of natural size (nw, nh) in rectangle r under the stretch flags.
    void Fit(float nw, float nh, const Rect& r, float* w, float* h) const;
    // Writes the flex keys of an element struct.
    void ToStruct(KZObjectBase* o) const;
};

// A leaf of a UI layer tree. It keeps its authored values, makes its room element (once) when its
// UI layer gets a room layer, reports its natural size to the layout and follows the layout after.
class UILayerElement {
public:
    int32_t order = 0;           // the room element's order key (moved when its panel is inserted)
    int32_t authoredOrder = 0;   // the order it was made with, which its struct writes back
    int32_t roomElementId = -1;  // the room element made for it, -1 before

    // Removes the room element.
    virtual ~UILayerElement();
    // Makes the room element on a room layer (once). An instance element makes its instance;
    // runEvents performs its pre-create and create events and its code at once, otherwise (a room
    // start) they run with the room's own instances.
    virtual void CreateLayerElement(CLayer* layer, bool runEvents) = 0;
    // The natural content size (sprites with their angle, texts measured with their font).
    virtual void GetContentSize(FlexNode node, float availW, float availH, float* w, float* h) = 0;
    // Moves, scales and clips the room element to rect.
    virtual void ApplyLayout(const Rect& rect, const Rect& clip, bool clipping) = 0;
    // The element as a new plain struct (the keys a "layerElements" entry is read from).
    virtual void ToStruct(RValue* out) = 0;
    // The room layer went, and the room element (and instance) with it.
    virtual void ForgetRoomElement() { roomElementId = -1; }

protected:
    // The room element, or null when it does not exist.
    CLayerElementBase* RoomElement() const;
    void RemoveRoomElement();
};

class UILayerInstance final : public UILayerElement {
public:
    int32_t objectIndex = -1;
    int32_t instanceIdToUse = -1;        // negative: a fresh id
    KZObjectBase* variables = nullptr;   // copied into the instance; a permanent root owned here
    int32_t preCreateCode = -1, creationCode = -1;  // code table positions, -1 none
    float x = 0, y = 0;                  // offsets (whole pixels in the file)
    float xscale = 1, yscale = 1, imageSpeed = 1, imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0;
    ElementFlexProperties flex;
    int32_t instanceId = -1;             // the instance made, -1 before

    ~UILayerInstance() override;
    void CreateLayerElement(CLayer* layer, bool runEvents) override;
    void GetContentSize(FlexNode node, float availW, float availH, float* w, float* h) override;
    void ApplyLayout(const Rect& rect, const Rect& clip, bool clipping) override;
    void ToStruct(RValue* out) override;
    void ForgetRoomElement() override { roomElementId = instanceId = -1; }

private:
    CInstance* Instance() const;
    void Position(const Rect& r);
};

// The fields sequence and sprite elements share (for a sequence the image speed is its playback
// speed scale and the image index its head position).
struct GraphicElementFields {
    const char* name = nullptr;  // in the file image; may be null
    int32_t asset = -1;          // sequence or sprite index
    float x = 0, y = 0;          // offsets (whole pixels in the file)
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1;
    int32_t speedType = 0;
    float imageIndex = 0, angle = 0;
    ElementFlexProperties flex;
};

class UILayerSequenceGraphic final : public UILayerElement, public GraphicElementFields {
public:
    void CreateLayerElement(CLayer* layer, bool runEvents) override;
    void GetContentSize(FlexNode node, float availW, float availH, float* w, float* h) override;
    void ApplyLayout(const Rect& rect, const Rect& clip, bool clipping) override;
    void ToStruct(RValue* out) override;
};

class UILayerSpriteGraphic final : public UILayerElement, public GraphicElementFields {
public:
    void CreateLayerElement(CLayer* layer, bool runEvents) override;
    void GetContentSize(FlexNode node, float availW, float availH, float* w, float* h) override;
    void ApplyLayout(const Rect& rect, const Rect& clip, bool clipping) override;
    void ToStruct(RValue* out) override;
};

class UILayerTextItem final : public UILayerElement {
public:
    const char* name = nullptr;  // in the file image; may be null
    float x = 0, y = 0;          // offsets (whole pixels in the file)
    int32_t fontIndex = -1;
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t colour = 0xFFFFFFFF;
    float originX = 0, originY = 0;
    std::string text;
    int32_t alignment = 0;
    float charSpacing = 0, lineSpacing = 0, frameWidth = 0, frameHeight = 0;
    bool wrap = false;
    ElementFlexProperties flex;

    void CreateLayerElement(CLayer* layer, bool runEvents) override;
    void GetContentSize(FlexNode node, float availW, float availH, float* w, float* h) override;
    void ApplyLayout(const Rect& rect, const Rect& clip, bool clipping) override;
    void ToStruct(RValue* out) override;
    // The text's size as its room element draws it (its current font, text and line spacing):
    // unscaled at the frame width when wrapping, else scaled by the item's scales.
    void MeasureText(float* w, float* h) const;
};

// The root of every class of a UI layer tree.
class UILayerBase {};

// The root of a tree: realised as a room layer and laid out there.
class UILayerRoot : public UILayerBase {
public:
    virtual ~UILayerRoot() = default;
    virtual void CreateRoomLayer(int32_t depth) = 0;
    virtual void UpdateLayout(const Rect& rect, int32_t space) = 0;
};

// A node that lives under a parent.
class UILayerChild : public UILayerBase {
public:
    virtual ~UILayerChild() = default;
};

// A layer or panel: its own elements and its flex node, whose children's UI objects are its child
// panels.
class UILayerContainer : public ::IUILayerContainer, public UILayerBase {
public:
    std::vector<std::unique_ptr<UILayerElement>> elements;
    FlexNode node = nullptr;
    bool clipContent = false;
    // Set by the last layout: the container's rectangle and the clip rectangle that applies inside it.
    Rect rect;
    Rect clipRect;
    bool clipping = false;
    // The leaf's content sizes at its last layout (unbounded), to tell whether it must be measured again.
    float measuredW = -1, measuredH = -1;
    bool measuredText = false;

    ~UILayerContainer() override;
    bool GetClipContent() const override { return clipContent; }
    // Makes the room elements of this container's subtree on a room layer (children first).
    void CreateLayerElements(CLayer* layer, bool runEvents);
    void ElementsToArray(RValue* out) override;
    void MeasureContent(float width, int32_t widthMode, float height, int32_t heightMode, float* outW,
                        float* outH) override;

    // The largest element order of this container's own elements (0 when none is positive).
    int32_t GetHighestElementOrder() const;
    void ShiftElementOrders(int32_t delta);
    // Leaves measure their content; a node with children lays them out instead.
    void PrepareMeasure();
    void ApplyLayout(const Rect& parent, const Rect& clip, bool clipping);
    // The child containers: the UI objects of the node's children, in child order.
    template <class F> void ForEachChild(F&& f)
    {
        const int32_t n = FlexPanel_GetChildCount(node);
        for (int32_t i = 0; i < n; ++i)
            if (auto* c = static_cast<UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetChild(node, i)))) f(*c);
    }
};

class UILayerFlexPanel final : public UILayerChild, public UILayerContainer {
public:
    bool IsRoot() const override { return false; }
};

class UILayer final : public UILayerRoot, public UILayerContainer, public ContainerFlexProperties {
public:
    char* name = nullptr;
    int32_t type = 0;
    bool visible = true;
    CLayer* roomLayer = nullptr;

    ~UILayer() override;
    bool IsRoot() const override { return true; }
    // Adds this layer's room layer to the current room at depth (kind 4 for type 1, 2 for type 2,
    // else an ordinary layer) and makes its elements there.
    void CreateRoomLayer(int32_t depth) override;
    // Lays the tree out in rect and applies it, when the room layer is visible and of kind `space`.
    void UpdateLayout(const Rect& rect, int32_t space) override;
    // Lays out and applies without a room layer (the layout itself; tests and benchmarks).
    void Layout(const Rect& rect);

    FlexNode GetFlexNode() const { return node; }
    CLayer* GetRoomLayer() const { return roomLayer; }
    // The layer's offset, moved by the layer_x and layer_y built-ins (0 at load).
    float GetOffsetX() const { return offsetX; }
    float GetOffsetY() const { return offsetY; }
    void SetOffsetX(float x) { offsetX = x; }
    void SetOffsetY(float y) { offsetY = y; }

private:
    float offsetX = 0, offsetY = 0;
};

} // namespace vx::uilayer

using UILayerList = std::vector<vx::uilayer::UILayer*>;

// The panel of a node struct's "layerElements" array (null after a script error about an entry).
IUILayerContainer* UILayer_MakePanelFromStruct(FlexNode node, RValue* elements, bool clipContent);

// Reads the UILR chunk; always succeeds (malformed layers are refused one by one with a console line).
bool UILayer_LoadChunk(const CChunk& chunk);
// The UI layers in chunk order.
const UILayerList& UILayer_GetList();
vx::uilayer::UILayer* UILayer_FindByName(const char* name);
vx::uilayer::UILayer* UILayer_FindByRoomLayer(const CLayer* layer);
// Gives every UI layer its room layer (depths 1, 2, 3 ...) the first time a room starts; later room
// starts do nothing.
void UILayer_CreateRoomLayers();
// A game restart: the next room start gives every UI layer that lost its room layer a new one.
void UILayer_RestartRoomLayers();
// The rectangle view-space UI layers are laid out in outside the drawing: (0, 0, w, h) with the size
// of the first visible view (its port, the surface it draws to, or its camera's view), or of the
// room when it uses no views.
vx::uilayer::Rect UILayer_GetViewRect();
// Lays a UI layer out outside the drawing: a GUI-space layer in the GUI's view rectangle, a
// view-space one in the view-space rectangle; other layers are not laid out.
void UILayer_RefreshLayout(vx::uilayer::UILayer* layer);
// Lays out every UI layer whose room layer is of kind `space`.
void UILayer_UpdateLayouts(const vx::uilayer::Rect& rect, int32_t space);
// A node subtree was inserted under parent by a script: when both are UI-layer nodes, the subtree's
// nodes become panels, its element orders move below the parent's, its room elements are made and
// its UI layer is laid out again.
void UILayer_WireInsertedChild(FlexNode parent, FlexNode child);
// The UI layer whose tree holds node (walking up to its root), or null.
vx::uilayer::UILayer* UILayer_FindByNode(FlexNode node);
// The UI-layer section of the debugger's symbol data: a u32 record count, then per instance record of
// the UILR chunk (in the chunk's order) that names an object and has creation code: u32 code index,
// u64 the code's key (the address of its byte code, or of its compiled entry), the instance's name
// (u32 length with its NUL, the text, the NUL) and u32 object index. The name is entry
// nameBase + (records so far) of the instance-name table (instanceName; null, past its end or empty
// gives "<null>").
void UILayer_WriteDebugData(IBuffer* buffer, int32_t nameBase, const char* (*instanceName)(int32_t entry));
// Forgets every UI layer (a new data file, tests).
void UILayer_Clear();
// The room layer of a UI layer is destroyed: the UI layer stops pointing at it.
void UILayer_ForgetRoomLayer(const CLayer* layer);
