// Inside the UI layers: the record readers and the style application (the latter in runner/flex, the
// only code that sees the layout library). Not for other modules.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/ui/UILayer.h"

// Reads a panel record at a file offset under parent (throws the loader's error on bad data).
void UILayer_ReadPanel(vx::uilayer::UILayerContainer* parent, uint32_t at, int32_t depth);
// Frees a UI layer with its node tree, panels and elements.
void UILayer_Destroy(vx::uilayer::UILayer* layer);

// Style application from records. Enumeration numbers outside the layout library's ranges and units
// outside 1 to 3 are ignored.
void FlexPanel_InsertChild(FlexNode parent, FlexNode child, int32_t index);
void UILayer_ApplyFlex(FlexNode node, const vx::uilayer::ContainerFlexProperties& p);
// property: 0 width, 1 height, 2 min width, 3 min height, 4 max width, 5 max height, 6 left, 7 right,
// 8 top, 9 bottom, 10 margin left, 11 margin right, 12 margin top, 13 margin bottom.
void UILayer_ApplyPair(FlexNode node, int32_t property, float value, int32_t unit);
void UILayer_ApplyPositionType(FlexNode node, int32_t value);
void UILayer_ApplyAlignSelf(FlexNode node, int32_t value);
void UILayer_ApplyGrowShrink(FlexNode node, float grow, float shrink);

// A node of the UILR chunk as the debugger's symbols visit it: an instance record (its creation
// code's code-table position and its object index), or a node of a kind no reader knows, which the
// debugger's walk reports again (unknownNode set, with its kind).
struct UILayerDebugInstance {
    int32_t creationCode;
    int32_t objectIndex;
    bool unknownNode = false;
    int32_t nodeKind = 0;
};
const std::vector<UILayerDebugInstance>& UILayer_DebugInstances();
