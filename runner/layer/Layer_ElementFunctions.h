// The element families of the layer built-ins: backgrounds, sprites, texts and single tiles, one
// file each (Layer_<Family>Functions.cpp). Registered by the layer module's table (Layer_Table.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

// Layer_BackgroundFunctions.cpp
KZ_BUILTIN(F_LayerBackgroundCreate);
// The families' shared helper, layer_args::DestroyElement, passes the id to RemoveElement without
// a kind test, so an id of another family is not turned away there.
KZ_BUILTIN(F_LayerBackgroundDestroy);
// For this question layer_args::LayerHolds searches a single layer: a null layer, an absent id and
// an id of another kind all give false.
KZ_BUILTIN(F_LayerBackgroundExists);
// In layer_args::NamedElementId the first name match decides: with a sprite "sky" listed before a
// background "Sky", asking for the background gives -1, not the later element.
KZ_BUILTIN(F_LayerBackgroundGetId);
// The names from here to F_LayerBackgroundSpeed have Get forms below in the same order; keep the
// two runs in step when adding a property.
KZ_BUILTIN(F_LayerBackgroundVisible);
KZ_BUILTIN(F_LayerBackgroundSprite);
KZ_BUILTIN(F_LayerBackgroundHTiled);
KZ_BUILTIN(F_LayerBackgroundVTiled);
KZ_BUILTIN(F_LayerBackgroundStretch);
KZ_BUILTIN(F_LayerBackgroundXScale);
KZ_BUILTIN(F_LayerBackgroundYScale);
KZ_BUILTIN(F_LayerBackgroundBlend);
KZ_BUILTIN(F_LayerBackgroundAlpha);
KZ_BUILTIN(F_LayerBackgroundIndex);
KZ_BUILTIN(F_LayerBackgroundSpeed);
KZ_BUILTIN(F_LayerBackgroundGetVisible);
KZ_BUILTIN(F_LayerBackgroundGetSprite);
KZ_BUILTIN(F_LayerBackgroundGetHTiled);
KZ_BUILTIN(F_LayerBackgroundGetVTiled);
KZ_BUILTIN(F_LayerBackgroundGetStretch);
KZ_BUILTIN(F_LayerBackgroundGetXScale);
KZ_BUILTIN(F_LayerBackgroundGetYScale);
KZ_BUILTIN(F_LayerBackgroundGetBlend);
KZ_BUILTIN(F_LayerBackgroundGetAlpha);
KZ_BUILTIN(F_LayerBackgroundGetIndex);
KZ_BUILTIN(F_LayerBackgroundGetSpeed);

// Layer_SpriteFunctions.cpp
KZ_BUILTIN(F_LayerSpriteCreate);
KZ_BUILTIN(F_LayerSpriteDestroy);
KZ_BUILTIN(F_LayerSpriteExists);
KZ_BUILTIN(F_LayerSpriteGetId);
KZ_BUILTIN(F_LayerSpriteIndex);
// This name has no Get form; F_LayerSpriteGetSprite stands at the head of the getters instead.
KZ_BUILTIN(F_LayerSpriteChange);
KZ_BUILTIN(F_LayerSpriteSpeed);
KZ_BUILTIN(F_LayerSpriteXScale);
KZ_BUILTIN(F_LayerSpriteYScale);
KZ_BUILTIN(F_LayerSpriteAngle);
KZ_BUILTIN(F_LayerSpriteBlend);
KZ_BUILTIN(F_LayerSpriteAlpha);
KZ_BUILTIN(F_LayerSpriteX);
KZ_BUILTIN(F_LayerSpriteY);
KZ_BUILTIN(F_LayerSpriteGetSprite);
KZ_BUILTIN(F_LayerSpriteGetIndex);
KZ_BUILTIN(F_LayerSpriteGetSpeed);
KZ_BUILTIN(F_LayerSpriteGetXScale);
KZ_BUILTIN(F_LayerSpriteGetYScale);
KZ_BUILTIN(F_LayerSpriteGetAngle);
KZ_BUILTIN(F_LayerSpriteGetBlend);
KZ_BUILTIN(F_LayerSpriteGetAlpha);
KZ_BUILTIN(F_LayerSpriteGetX);
KZ_BUILTIN(F_LayerSpriteGetY);

// Layer_TextFunctions.cpp
KZ_BUILTIN(F_LayerTextCreate);
KZ_BUILTIN(F_LayerTextDestroy);
KZ_BUILTIN(F_LayerTextExists);
KZ_BUILTIN(F_LayerTextGetId);
KZ_BUILTIN(F_LayerTextX);
KZ_BUILTIN(F_LayerTextY);
KZ_BUILTIN(F_LayerTextXScale);
KZ_BUILTIN(F_LayerTextYScale);
// DrawTextElement turns the text after scaling it and before moving it to its position, so the
// text rotates about its origin.
KZ_BUILTIN(F_LayerTextAngle);
KZ_BUILTIN(F_LayerTextBlend);
KZ_BUILTIN(F_LayerTextAlpha);
// The origin is subtracted before scaling, so it counts in unscaled units: an xorigin of 10 with
// an xscale of 2 shifts the text by 20.
KZ_BUILTIN(F_LayerTextXOrigin);
KZ_BUILTIN(F_LayerTextYOrigin);
KZ_BUILTIN(F_LayerTextCharSpacing);
KZ_BUILTIN(F_LayerTextLineSpacing);
// The frame size is cut to whole numbers when drawn, and wrapped text is clipped only beyond 2
// pixels of overflow: in a frame 100 wide, a line of 102 is left alone and one of 103 is clipped.
KZ_BUILTIN(F_LayerTextFrameW);
KZ_BUILTIN(F_LayerTextFrameH);
KZ_BUILTIN(F_LayerTextWrap);
// Drawing reads one alignment value for both axes, so a change to one axis has to keep the other's
// part.
KZ_BUILTIN(F_LayerTextHAlign);
KZ_BUILTIN(F_LayerTextVAlign);
KZ_BUILTIN(F_LayerTextFont);
// A text element with null text draws nothing. Its ownsText flag must match the pointer stored,
// because FreeElementContents frees the text only when the flag is set.
KZ_BUILTIN(F_LayerTextText);
KZ_BUILTIN(F_LayerTextGetX);
KZ_BUILTIN(F_LayerTextGetY);
KZ_BUILTIN(F_LayerTextGetXScale);
KZ_BUILTIN(F_LayerTextGetYScale);
KZ_BUILTIN(F_LayerTextGetAngle);
KZ_BUILTIN(F_LayerTextGetBlend);
KZ_BUILTIN(F_LayerTextGetAlpha);
KZ_BUILTIN(F_LayerTextGetXOrigin);
KZ_BUILTIN(F_LayerTextGetYOrigin);
KZ_BUILTIN(F_LayerTextGetCharSpacing);
KZ_BUILTIN(F_LayerTextGetLineSpacing);
KZ_BUILTIN(F_LayerTextGetFrameW);
KZ_BUILTIN(F_LayerTextGetFrameH);
KZ_BUILTIN(F_LayerTextGetWrap);
KZ_BUILTIN(F_LayerTextGetHAlign);
KZ_BUILTIN(F_LayerTextGetVAlign);
KZ_BUILTIN(F_LayerTextGetFont);
KZ_BUILTIN(F_LayerTextGetText);

// Layer_TileFunctions.cpp
KZ_BUILTIN(F_LayerTileCreate);
KZ_BUILTIN(F_LayerTileDestroy);
KZ_BUILTIN(F_LayerTileExists);
KZ_BUILTIN(F_LayerTileRegion);
KZ_BUILTIN(F_LayerTileGetRegion);
// As with sprites, this name has no Get form, and F_LayerTileGetSprite opens the getters;
// F_LayerTileGetRegion stands beside its setter instead.
KZ_BUILTIN(F_LayerTileChange);
KZ_BUILTIN(F_LayerTileX);
KZ_BUILTIN(F_LayerTileY);
KZ_BUILTIN(F_LayerTileXScale);
KZ_BUILTIN(F_LayerTileYScale);
KZ_BUILTIN(F_LayerTileBlend);
KZ_BUILTIN(F_LayerTileAlpha);
KZ_BUILTIN(F_LayerTileVisible);
KZ_BUILTIN(F_LayerTileGetSprite);
KZ_BUILTIN(F_LayerTileGetX);
KZ_BUILTIN(F_LayerTileGetY);
KZ_BUILTIN(F_LayerTileGetXScale);
KZ_BUILTIN(F_LayerTileGetYScale);
KZ_BUILTIN(F_LayerTileGetBlend);
KZ_BUILTIN(F_LayerTileGetAlpha);
KZ_BUILTIN(F_LayerTileGetVisible);
