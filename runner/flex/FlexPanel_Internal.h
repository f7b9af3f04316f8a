// Inside the flex panel module: the node record and the struct key ids. Not for other modules.
#pragma once
#include <cstdint>

#include "runner/flex/FlexPanel.h"

// The runner's record of one node, attached as the layout node's context.
struct FlexPanelNodeInfo {
    char* name;                  // owned; null = unnamed
    KZObjectBase* data;          // a permanent root while stored
    int32_t nameHash;            // variable id of the name; 0 for a node never named
    int32_t id;                  // slot in the node table
    IUILayerContainer* uiObject;  // owned; null for a plain script node
};

FlexPanelNodeInfo* FlexPanel_GetInfo(FlexNode node);

// The deepest a node tree may be (a root alone is 1 level). Laying out, reading back and deleting a
// tree recurse once per level, so scripts that nest structs or insert nodes without end would run
// out of stack; real layouts stay far below this.
constexpr int32_t kFlexPanelMaxDepth = 1000;
// The levels from the node up to its root (1 for a root), and the levels of its subtree (1 for a
// node without children).
int32_t FlexPanel_LevelsAbove(FlexNode node);
int32_t FlexPanel_SubtreeLevels(FlexNode node);

// The struct keys' variable ids are looked up on the first node creation (and again after a reset).
void FlexPanel_EnsureKeyIds();
void FlexPanel_ResetKeyIds();
