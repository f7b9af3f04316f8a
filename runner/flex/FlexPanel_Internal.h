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

// The struct keys' variable ids are looked up on the first node creation (and again after a reset).
void FlexPanel_EnsureKeyIds();
void FlexPanel_ResetKeyIds();
