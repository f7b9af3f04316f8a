// Flex panel nodes: boxes of a flexbox layout tree laid out by the layout library. Each node carries
// the runner's record (name, script data, name hash, id, the UI-layer object that represents it);
// a process-wide table turns script handles (reference type "flexpanel") into nodes. Ids are never
// reused. Also the conversion of a script struct into a node tree and back.
//
// Only runner/flex includes the layout library's headers; everyone else sees nodes as opaque
// pointers.
#pragma once
#include <cstdint>

struct RValue;
struct YGNode;
class KZObjectBase;
using FlexNode = YGNode*;

constexpr int64_t kRefTagFlexPanel = 0x8000007;

// The UI-layer object that stands for a node (a UI layer's root or one of its panels). Owned by the
// node: deleting the node destroys it.
class IUILayerContainer {
public:
    virtual ~IUILayerContainer() = default;
    // True for a UI layer's root container (such a node cannot be deleted by scripts).
    virtual bool IsRoot() const = 0;
    virtual bool GetClipContent() const = 0;
    // The structs of the container's own elements, in element order, as a new array value.
    virtual void ElementsToArray(RValue* out) = 0;
    // The content size of a leaf (modes: 0 undefined, 1 exactly, 2 at most).
    virtual void MeasureContent(float width, int32_t widthMode, float height, int32_t heightMode, float* outW,
                                float* outH) = 0;
};


// ---- nodes ------------------------------------------------------------------------------------------

// A new node with the library's default style and the next id; null when no node could be made.
FlexNode FlexPanel_CreateNode(IUILayerContainer* uiObject);
// Deletes a node: with recursive its whole subtree first; without, its children live on as roots.
void FlexPanel_FreeNode(FlexNode node, bool recursive);
// Depth-first, pre-order: a node named exactly `name` (when name is non-null), else one whose name
// hash equals `hash`.
FlexNode FlexPanel_FindInSubtree(FlexNode node, const char* name, int32_t hash);

int32_t FlexPanel_GetNodeId(FlexNode node);
// The live node of an id, null for an id never handed out or deleted.
FlexNode FlexPanel_GetNode(int32_t id);
// Ids handed out so far (also the next id) and the table's capacity.
int32_t FlexPanel_GetNodeCount();
int32_t FlexPanel_GetTableCapacity();
// The table itself, for the reference-argument getter.
void* const* FlexPanel_GetTable();

IUILayerContainer* FlexPanel_GetUIObject(FlexNode node);
void FlexPanel_SetUIObject(FlexNode node, IUILayerContainer* uiObject); // destroys the old one
const char* FlexPanel_GetNodeName(FlexNode node);                       // null when unnamed
int32_t FlexPanel_GetNodeNameHash(FlexNode node);
void FlexPanel_SetNodeName(FlexNode node, const char* text);
KZObjectBase* FlexPanel_GetNodeData(FlexNode node);
// The struct becomes the node's data and a permanent collector root; the old one stops being one.
void FlexPanel_SetNodeData(FlexNode node, KZObjectBase* data);

// Tree queries, so callers need not see the library.
FlexNode FlexPanel_GetParent(FlexNode node);
int32_t FlexPanel_GetChildCount(FlexNode node);
FlexNode FlexPanel_GetChild(FlexNode node, int32_t index);
// True when `ancestor` is node itself or one of its ancestors.
bool FlexPanel_IsSelfOrAncestor(FlexNode ancestor, FlexNode node);

// With on, the node measures its content through its UI object (and, with dirty, is marked so that
// the content is measured again at the next layout); with off, it lays out its children.
void FlexPanel_SetMeasured(FlexNode node, bool on, bool dirty = true);

// Lays a tree out for an owner size (NaN: unconstrained) and a direction (0 inherit, 1 left-to-right,
// 2 right-to-left; others are taken as inherit). False when the layout library refused the tree.
bool FlexPanel_CalculateLayout(FlexNode node, float width, float height, int32_t direction);
// Whether the node's style width and height are auto.
void FlexPanel_GetAutoSizes(FlexNode node, bool* widthAuto, bool* heightAuto);
// The computed left, top, width and height of a node relative to its parent.
void FlexPanel_GetLayout(FlexNode node, float out[4]);

// ---- struct conversion ------------------------------------------------------------------------------

// Applies a struct to a node and builds its children; false when a key anywhere in the tree was not
// recognised (the text is printed to the debug console and kept, see below). A value that is not a
// struct changes nothing.
bool FlexPanel_StructToNode(FlexNode node, RValue* value);
// A new plain struct describing the node and its subtree (only values that differ from defaults).
void FlexPanel_NodeToStruct(FlexNode node, RValue* out);
// The last conversion error text ("" when none yet).
const char* FlexPanel_GetLastError();
// The debugger's read: unset, or the struct of that live node.
void FlexPanel_ReadNodeById(int32_t id, RValue* out);
// Writes a length {value, unit} into a struct under key: a point number, or a percentage text.
void FlexPanel_AddLengthValue(KZObjectBase* object, const char* key, float value, int32_t unit);

// Deletes every node and empties the table (tests and shutdown only: ids start again at 0).
void FlexPanel_ResetAll();
