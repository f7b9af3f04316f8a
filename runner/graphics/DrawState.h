// The global draw state every sprite, text and primitive draw reads: the draw colour (with the draw
// alpha in its top byte), the default draw colour, the draw alpha, the corner-id mode of
// `shader_enable_corner_id`, the four vertex colours of a textured quad, the clears of the bound
// targets, and the 1 x 1 white texture that untextured shapes pass to the batcher.
//
// Colours here are vertex colours 0xAABBGGRR; colour arguments carry only their low 24 bits.
// Main thread only.
#pragma once
#include <cstdint>

struct GPUTexture;

// alpha << 24 | (colour & 0xFFFFFF) becomes the draw colour; returns it.
uint32_t GR_Draw_Set_Color(uint32_t colour);
uint32_t GR_Draw_Get_Color();
// Clamped to 0..1, times 255, truncated into the alpha byte; the draw colour follows.
void GR_Draw_Set_Alpha(double alpha);
double GR_Draw_Get_Alpha();
uint8_t GR_Draw_Get_Alpha_Byte();
// The default draw colour (opaque white): what game preparation, the end of a game and the shutdown
// reset copy into the draw colour.
uint32_t GR_Draw_Get_Default_Color();
// The draw colour becomes the default draw colour and the alpha byte 255.
void GR_Draw_ResetToDefaults();
// The options' "@@DrawColour": the draw colour and the default draw colour both take the colour's
// 24 bits, opaque.
void GR_Draw_SetOptionsColour(uint32_t colour);
// red | green << 8 | blue << 16, each cut to its low byte.
uint32_t GR_Color_Make_RGB(int red, int green, int blue);

// Sprite culling against the view (on by default): `gpu_set_sprite_cull`.
void GR_Draw_SetSpriteCull(bool on);
bool GR_Draw_GetSpriteCull();

void GR_Draw_SetCornerIdMode(bool on);
bool GR_Draw_GetCornerIdMode();
// The four corner colours (top-left, top-right, bottom-right, bottom-left) of a quad in a colour
// and an alpha (trunc(alpha x 255) clamped to 0..255). In corner-id mode bit 0 and bit 16 of each
// colour carry the corner number: (0,0), (1,0), (0,1), (1,1).
void GR_Draw_Quad_Colors(uint32_t colour, double alpha, uint32_t out[4]);
// Sets corner-id bits on four corner colours built by a caller (the general quad draws).
void GR_Draw_ApplyCornerIds(uint32_t colours[4]);

// Clears of the bound targets; each flushes the batch first.
void GR_Draw_Clear(uint32_t colourWithAlpha);
void GR_Draw_Clear_Alpha(uint32_t colour, double alpha);
void GR_Draw_Clear_Depth(float depth);
void GR_Draw_Clear_Stencil(int stencil);
void GR_Draw_Clear_Ext(bool hasColour, uint32_t colourWithAlpha, bool hasDepth, float depth, bool hasStencil,
                       int stencil);

// The 1 x 1 white texture of untextured shapes (made by graphics start-up, freed at shutdown).
int Graphics_GetWhiteTextureIndex();
GPUTexture* Graphics_GetShapeTexture();
void Graphics_CreateShapeTexture();
void Graphics_FreeShapeTexture();
// Graphics start-up clears the texture table: the index it held is gone.
void Graphics_ForgetShapeTexture();
