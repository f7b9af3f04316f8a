// Flex panel nodes: the node table, node records, creation and deletion, names and data.
#include <yoga/Yoga.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "runner/flex/FlexPanel.h"
#include "runner/flex/FlexPanel_Internal.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/SharedString.h"

namespace {

// Keeps every live node reachable by a small integer id, which is its index in one growing table,
// and ties each node to a record stored as its Yoga context. Creation appends a slot. Freeing sets
// the slot to null and does not reuse it, so an old id can't come to mean a newer node until
// FlexPanel_ResetAll empties the table and ids start at 0 again. The accessors go from node to
// record through Info and return a neutral value for a null node.
struct NodeTable {
    YGNodeRef* nodes = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
NodeTable s_table;

FlexPanelNodeInfo* Info(FlexNode node)
{
    return node ? static_cast<FlexPanelNodeInfo*>(YGNodeGetContext(node)) : nullptr;
}

} // namespace

FlexPanelNodeInfo* FlexPanel_GetInfo(FlexNode node) { return Info(node); }

// On success the node owns uiObject and deletes it when freed or when another one is set. A null
// return has stored nothing, so uiObject still belongs to the caller.
FlexNode FlexPanel_CreateNode(IUILayerContainer* uiObject)
{
    FlexPanel_EnsureKeyIds();
    YGNodeRef node = YGNodeNew();
    if (!node) return nullptr;
    if (s_table.count >= s_table.capacity) {
        // Capacity grows by half with a floor of 10: 0, 10, 15, 22, 33. Without the floor a
        // capacity of 0 or 1 would not grow.
        int32_t grown = s_table.capacity * 3 / 2;
        if (grown < 10) grown = 10;
        // The result goes into a local first, so a failed allocation leaves the table and its
        // capacity as they were.
        auto* bigger = static_cast<YGNodeRef*>(KZ_REALLOC(s_table.nodes, uint64_t(grown) * sizeof(YGNodeRef)));
        if (!bigger) {
            YGNodeFree(node);
            return nullptr;
        }
        s_table.nodes = bigger;
        s_table.capacity = grown;
    }
    auto* info = static_cast<FlexPanelNodeInfo*>(KZ_CALLOC(sizeof(FlexPanelNodeInfo)));
    info->id = s_table.count++;
    info->uiObject = uiObject;
    s_table.nodes[info->id] = node;
    YGNodeSetContext(node, info);
    return node;
}

void FlexPanel_FreeNode(FlexNode node, bool recursive)
{
    if (!node) return;
    FlexPanelNodeInfo* info = Info(node);
    // The node leaves the table first: the events its elements run while it goes (an instance's
    // destroy event) can no longer name it, so it is neither freed twice nor walked once freed.
    if (info && info->id >= 0 && info->id < s_table.count) s_table.nodes[info->id] = nullptr;
    if (recursive) {
        // Each deletion detaches the first child, so the next one moves up. A UI layer's root placed
        // below is only detached: the UI layers live for the whole run and keep their trees (their
        // list would otherwise hold a freed layer, and end it a second time).
        const size_t n = YGNodeGetChildCount(node);
        // The number of steps is fixed at the start and the count is tested again each time,
        // because events run by a deletion may change the children meanwhile.
        for (size_t i = 0; i < n && YGNodeGetChildCount(node) > 0; ++i) {
            YGNodeRef child = YGNodeGetChild(node, 0);
            const IUILayerContainer* ui = FlexPanel_GetUIObject(child);
            if (ui && ui->IsRoot()) YGNodeRemoveChild(node, child);
            else FlexPanel_FreeNode(child, true);
        }
    }
    // Yoga unlinks the node from its parent here and makes any children still attached into roots.
    // The record was fetched beforehand, since the context can't be read after this.
    YGNodeFree(node);
    if (!info) return;
    delete info->uiObject;
    if (info->data) GC_ReleaseRoot(info->data);
    KZ_FREE(info->name);
    KZ_FREE(info);
}

// Searches depth first, the node itself before its children, and returns the first match. A
// non-null name is compared as text and hash is ignored; with a null name only the hash counts,
// and 0 then matches a node that was never named.
FlexNode FlexPanel_FindInSubtree(FlexNode node, const char* name, int32_t hash)
{
    if (!node) return nullptr;
    const FlexPanelNodeInfo* info = Info(node);
    if (info) {
        if (name ? (info->name && std::strcmp(info->name, name) == 0) : info->nameHash == hash) return node;
    }
    const size_t n = YGNodeGetChildCount(node);
    for (size_t i = 0; i < n; ++i)
        if (FlexNode found = FlexPanel_FindInSubtree(YGNodeGetChild(node, i), name, hash)) return found;
    return nullptr;
}

int32_t FlexPanel_GetNodeId(FlexNode node)
{
    const FlexPanelNodeInfo* info = Info(node);
    return info ? info->id : -1;
}

FlexNode FlexPanel_GetNode(int32_t id)
{
    return id >= 0 && id < s_table.count ? s_table.nodes[id] : nullptr;
}

// Counts the slots handed out, including those of freed nodes, so a walk over the table must
// expect null entries.
int32_t FlexPanel_GetNodeCount() { return s_table.count; }
int32_t FlexPanel_GetTableCapacity() { return s_table.capacity; }
// The pointer holds only until the next node creation, which may move the table, or the next
// reset, which frees it.
void* const* FlexPanel_GetTable() { return reinterpret_cast<void* const*>(s_table.nodes); }

IUILayerContainer* FlexPanel_GetUIObject(FlexNode node)
{
    const FlexPanelNodeInfo* info = Info(node);
    return info ? info->uiObject : nullptr;
}

void FlexPanel_SetUIObject(FlexNode node, IUILayerContainer* uiObject)
{
    FlexPanelNodeInfo* info = Info(node);
    // Setting the same object again must return here, or the delete below would destroy the object
    // being kept.
    if (!info || info->uiObject == uiObject) return;
    delete info->uiObject;
    info->uiObject = uiObject;
}

const char* FlexPanel_GetNodeName(FlexNode node)
{
    const FlexPanelNodeInfo* info = Info(node);
    return info ? info->name : nullptr;
}

int32_t FlexPanel_GetNodeNameHash(FlexNode node)
{
    const FlexPanelNodeInfo* info = Info(node);
    return info ? info->nameHash : 0;
}

void FlexPanel_SetNodeName(FlexNode node, const char* text)
{
    FlexPanelNodeInfo* info = Info(node);
    if (!info) return;
    KZ_FREE(info->name);
    // Null is stored as an empty string, so a node that has been named once no longer counts as
    // unnamed.
    info->name = String_Dup(text ? text : "");
    info->nameHash = Variable_GetOrAddSlot(info->name);
}

KZObjectBase* FlexPanel_GetNodeData(FlexNode node)
{
    const FlexPanelNodeInfo* info = Info(node);
    return info ? info->data : nullptr;
}

void FlexPanel_SetNodeData(FlexNode node, KZObjectBase* data)
{
    FlexPanelNodeInfo* info = Info(node);
    if (!info || info->data == data) return;
    // Counted holds: several nodes may share one data struct, which other owners may root too.
    if (info->data) GC_ReleaseRoot(info->data);
    info->data = data;
    if (data) GC_HoldRoot(data);
}

FlexNode FlexPanel_GetParent(FlexNode node) { return node ? YGNodeGetParent(node) : nullptr; }
int32_t FlexPanel_GetChildCount(FlexNode node) { return node ? int32_t(YGNodeGetChildCount(node)) : 0; }
FlexNode FlexPanel_GetChild(FlexNode node, int32_t index)
{
    // The negative test comes first because the cast to size_t would turn -1 into a huge index.
    if (!node || index < 0 || size_t(index) >= YGNodeGetChildCount(node)) return nullptr;
    return YGNodeGetChild(node, size_t(index));
}

int32_t FlexPanel_LevelsAbove(FlexNode node)
{
    int32_t levels = 0;
    for (FlexNode n = node; n; n = YGNodeGetParent(n)) ++levels;
    return levels;
}

int32_t FlexPanel_SubtreeLevels(FlexNode node)
{
    if (!node) return 0;
    int32_t below = 0;
    for (size_t i = 0, n = YGNodeGetChildCount(node); i < n; ++i)
        below = std::max(below, FlexPanel_SubtreeLevels(YGNodeGetChild(node, i)));
    return below + 1;
}

// A node counts as its own ancestor here. The walk goes up from node, so its cost is the depth,
// not the size of the tree.
bool FlexPanel_IsSelfOrAncestor(FlexNode ancestor, FlexNode node)
{
    for (FlexNode n = node; n; n = YGNodeGetParent(n))
        if (n == ancestor) return true;
    return false;
}

namespace {
// Yoga calls this during layout for a node without children. The modes are passed on as Yoga's
// numbers (0 undefined, 1 exactly, 2 at most), and a node without a UI object measures 0 by 0.
YGSize MeasureThroughUIObject(YGNodeConstRef node, float width, YGMeasureMode widthMode, float height,
                              YGMeasureMode heightMode)
{
    YGSize size{0.0f, 0.0f};
    const auto* info = static_cast<const FlexPanelNodeInfo*>(YGNodeGetContext(node));
    if (info && info->uiObject)
        info->uiObject->MeasureContent(width, int32_t(widthMode), height, int32_t(heightMode), &size.width, &size.height);
    return size;
}
} // namespace

void FlexPanel_SetMeasured(FlexNode node, bool on, bool dirty)
{
    if (!node) return;
    // Yoga accepts a measure function only on a node without children, so asking for one on a
    // parent removes it instead.
    if (on && YGNodeGetChildCount(node) == 0) {
        const bool was = YGNodeHasMeasureFunc(node);
        YGNodeSetMeasureFunc(node, MeasureThroughUIObject);
        // Yoga allows marking dirty only once a measure function is set, hence the order. A node
        // that just gained one is marked even if dirty is false, so that its old size is not kept.
        if (dirty || !was) YGNodeMarkDirty(node);
    } else {
        YGNodeSetMeasureFunc(node, nullptr);
    }
}

bool FlexPanel_CalculateLayout(FlexNode node, float width, float height, int32_t direction)
{
    if (!node) return false;
    try {
        // Directions are 0 inherit, 1 left to right, 2 right to left; any other number is taken as
        // inherit. A failed Yoga assertion arrives as a logic_error and becomes a false return.
        YGNodeCalculateLayout(node, width, height, direction >= 0 && direction <= 2 ? YGDirection(direction) : YGDirectionInherit);
    } catch (const std::logic_error&) {
        return false;
    }
    return true;
}

void FlexPanel_GetAutoSizes(FlexNode node, bool* widthAuto, bool* heightAuto)
{
    *widthAuto = YGNodeStyleGetWidth(node).unit == YGUnitAuto;
    *heightAuto = YGNodeStyleGetHeight(node).unit == YGUnitAuto;
}

// Fills left, top, width and height in that order from the last calculated layout; left and top
// are relative to the parent. The node must not be null.
void FlexPanel_GetLayout(FlexNode node, float out[4])
{
    out[0] = YGNodeLayoutGetLeft(node);
    out[1] = YGNodeLayoutGetTop(node);
    out[2] = YGNodeLayoutGetWidth(node);
    out[3] = YGNodeLayoutGetHeight(node);
}

void FlexPanel_ResetAll()
{
    for (int32_t i = 0; i < s_table.count; ++i) {
        YGNodeRef node = s_table.nodes[i];
        if (!node) continue;
        // Children are freed through their own slots; detach first so no freed node is reached.
        YGNodeRemoveAllChildren(node);
        if (YGNodeRef parent = YGNodeGetParent(node)) YGNodeRemoveChild(parent, node);
    }
    // The slot is tested on each step, as an event run by one deletion may free a node further on.
    // The table itself goes last because FlexPanel_FreeNode writes to it.
    for (int32_t i = 0; i < s_table.count; ++i)
        if (s_table.nodes[i]) FlexPanel_FreeNode(s_table.nodes[i], false);
    KZ_FREE(s_table.nodes);
    s_table = NodeTable{};
    FlexPanel_ResetKeyIds();
}
