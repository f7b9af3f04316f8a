// Drawing a room's layers: draw passes (every element of the visible layers of a kind mask, back to
// front) and event passes (one draw event on the instances of those layers). Both wrap each layer
// in the same bracket: its draw depth, the view-space set-up, its effect's "layer_begin" and
// "layer_end", its shader and its begin and end scripts.
//
// Main thread only, inside the room's drawing.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

struct CLayer;
struct CRoom;
class CInstance;

// Kind masks of the passes.
constexpr int32_t kLayerMaskRoom = 1;
constexpr int32_t kLayerMaskView = 2;
constexpr int32_t kLayerMaskGui = 4;

// The draw pass over the current room's layers whose kind is in the mask.
void DrawLayers(int32_t kindMask);
// The event pass: event (type, subtype) on the instances of those layers, after setting the
// culling rectangle (left, top, right, bottom).
void DrawLayerEvent(const float cull[4], int32_t type, int32_t subtype, int32_t kindMask);
// The pre-draw pass: every visible layer; with `clear`, the target is cleared with the window
// colour just before the first event runs. True when that clear happened.
bool DrawPreDrawEvent(const float cull[4], int32_t type, int32_t subtype, bool clear);
// A layer script (script index, script reference or method; -1 none) with event_object = layer id
// and event_type / event_number set for the call.
void Layer_RunScript(int32_t layerId, const RValue& value, int32_t type, int32_t subtype);
// Draws a background element's background (the sprite tiled over the culling rectangle, or the
// whole target filled with its colour when the sprite is gone).
struct LayerBackground;
void Layer_DrawBackground(const LayerBackground* background, float xoffset, float yoffset);
// Draws text laid out in a frame at the local origin with the font, colour and alpha given (the
// current ones are restored). A wrapped text larger than its frame by more than 2 pixels either way
// is clipped to the frame through the stencil buffer, at one level more than those already open;
// the level and the nine render states it uses are back as they were afterwards.
struct FontEffectParams;
struct CLayerTextElement;
void DrawTextInFrame(const char* text, int32_t font, uint32_t colour, float alpha, int32_t frameWidth,
                     int32_t frameHeight, uint32_t alignment, bool wrap, float charSpacing, float lineSpacing,
                     float paragraphSpacing, const FontEffectParams* effects, bool baseline);
// A text element with its origin, scales, angle and position on top of the world matrix.
void DrawTextElement(const CLayerTextElement* element);
// The clip levels open now (0 outside a clipped draw).
int32_t Layer_TextClipLevel();
// The elements of the current room's layers that a pass drew this frame, by kind (tests and
// benchmarks).
int64_t Layer_GetDrawnElementCount();
