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

// Tile data words and tilemaps (Layer_TilemapFunctions.cpp).
KZ_BUILTIN(F_TileSetEmpty);
KZ_BUILTIN(F_TileSetIndex);
KZ_BUILTIN(F_TileSetMirror);
KZ_BUILTIN(F_TileSetFlip);
KZ_BUILTIN(F_TileSetRotate);
KZ_BUILTIN(F_TileGetEmpty);
KZ_BUILTIN(F_TileGetIndex);
KZ_BUILTIN(F_TileGetMirror);
KZ_BUILTIN(F_TileGetFlip);
KZ_BUILTIN(F_TileGetRotate);
KZ_BUILTIN(F_LayerTilemapGetId);
KZ_BUILTIN(F_TilemapGet);
KZ_BUILTIN(F_TilemapSet);
KZ_BUILTIN(F_TilemapGetMask);
KZ_BUILTIN(F_TilemapSetMask);
KZ_BUILTIN(F_TilemapGetGlobalMask);
KZ_BUILTIN(F_TilemapSetGlobalMask);
KZ_BUILTIN(F_TilemapGetTileset);
KZ_BUILTIN(F_TilemapGetWidth);
KZ_BUILTIN(F_TilemapGetHeight);
KZ_BUILTIN(F_TilemapX);
KZ_BUILTIN(F_TilemapY);
KZ_BUILTIN(F_TilemapGetX);
KZ_BUILTIN(F_TilemapGetY);
KZ_BUILTIN(F_LayerTilemapCreate);
KZ_BUILTIN(F_LayerTilemapDestroy);
KZ_BUILTIN(F_LayerTilemapExists);
KZ_BUILTIN(F_TilemapGetAtPixel);
KZ_BUILTIN(F_TilemapSetAtPixel);
KZ_BUILTIN(F_TilemapGetCellXAtPixel);
KZ_BUILTIN(F_TilemapGetCellYAtPixel);
KZ_BUILTIN(F_TilemapClear);
KZ_BUILTIN(F_TilemapGetFrame);
KZ_BUILTIN(F_TilemapTileset);
KZ_BUILTIN(F_TilemapGetTileWidth);
KZ_BUILTIN(F_TilemapGetTileHeight);
KZ_BUILTIN(F_TilemapSetWidth);
KZ_BUILTIN(F_TilemapSetHeight);
KZ_BUILTIN(F_DrawTilemap);
KZ_BUILTIN(F_DrawTile);
