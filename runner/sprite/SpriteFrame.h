// Inside the sprite module: where a frame's texels come from, for the draws that build their own
// vertices (nine-slice) and for reading frames back.
#pragma once
#include <cstdint>

class CSprite;
struct GPUTexture;
struct TextureRecord;

struct SpriteFrameSource {
  TextureRecord* record = nullptr;
  GPUTexture* texture = nullptr;
  float texelWidth = 0, texelHeight = 0;  // 1 / the page size in texels
  // The image's rectangle on the page and the trimmed image's place in the frame; a frame drawn
  // from a dynamic texture is the whole texture placed at (0, 0).
  float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  float drawX = 0, drawY = 0, drawW = 0, drawH = 0;
};

// The frame's page (lent while it loads) or loaded dynamic texture; false when neither resolves.
// `frame` is already reduced.
bool Sprite_ResolveFrame(const CSprite* sprite, int32_t frame, SpriteFrameSource* out);
