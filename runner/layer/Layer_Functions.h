// The general layer built-ins: layers as a whole and elements of any kind (create, destroy and find
// layers; depth, offsets, speeds, visibility, scripts, shader; lists of layers and elements; moving
// elements; instances on layers; the target room; the forced draw depth). Registered by the layer
// module's table (Layer_Table.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_LayerGetId);
KZ_BUILTIN(F_LayerGetIdAtDepth);
KZ_BUILTIN(F_LayerCreate);
KZ_BUILTIN(F_LayerDestroy);
KZ_BUILTIN(F_LayerExists);
KZ_BUILTIN(F_LayerGetAll);
KZ_BUILTIN(F_LayerGetName);
KZ_BUILTIN(F_LayerGetDepth);
KZ_BUILTIN(F_LayerDepth);
KZ_BUILTIN(F_LayerGetType);
KZ_BUILTIN(F_LayerX);
KZ_BUILTIN(F_LayerY);
KZ_BUILTIN(F_LayerGetX);
KZ_BUILTIN(F_LayerGetY);
KZ_BUILTIN(F_LayerHSpeed);
KZ_BUILTIN(F_LayerVSpeed);
KZ_BUILTIN(F_LayerGetHSpeed);
KZ_BUILTIN(F_LayerGetVSpeed);
KZ_BUILTIN(F_LayerSetVisible);
KZ_BUILTIN(F_LayerGetVisible);
KZ_BUILTIN(F_LayerScriptBegin);
KZ_BUILTIN(F_LayerScriptEnd);
KZ_BUILTIN(F_LayerGetScriptBegin);
KZ_BUILTIN(F_LayerGetScriptEnd);
KZ_BUILTIN(F_LayerShader);
KZ_BUILTIN(F_LayerGetShader);
KZ_BUILTIN(F_LayerGetFlexpanelNode);
KZ_BUILTIN(F_LayerSetTargetRoom);
KZ_BUILTIN(F_LayerGetTargetRoom);
KZ_BUILTIN(F_LayerResetTargetRoom);
KZ_BUILTIN(F_LayerForceDrawDepth);
KZ_BUILTIN(F_LayerIsDrawDepthForced);
KZ_BUILTIN(F_LayerGetForcedDepth);
KZ_BUILTIN(F_LayerGetAllElements);
KZ_BUILTIN(F_LayerGetElementLayer);
KZ_BUILTIN(F_LayerGetElementType);
KZ_BUILTIN(F_LayerElementMove);
KZ_BUILTIN(F_LayerInstanceGetInstance);
KZ_BUILTIN(F_SequenceInstanceExists);
KZ_BUILTIN(F_LayerAddInstance);
KZ_BUILTIN(F_LayerHasInstance);
KZ_BUILTIN(F_LayerDestroyInstances);
KZ_BUILTIN(F_InstanceActivateLayer);
KZ_BUILTIN(F_InstanceDeactivateLayer);
