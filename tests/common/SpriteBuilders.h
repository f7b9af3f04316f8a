// Sprites made in memory for collision and mask tests: a box sprite of one frame, and run-time masks
// drawn as text ('X' solid, anything else clear), one string per row of the sprite's box.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "runner/platform/MemoryManager.h"
#include "runner/sprite/Sprite.h"

// One frame of w x h with the full box, the origin and the collision kind.
inline void Sprite_MakeBox(CSprite& s, int w, int h, int ox = 0, int oy = 0, int kind = COLLISION_BOX,
                           int frames = 1) {
  s.frameCount = frames;
  s.width = w;
  s.height = h;
  s.bboxLeft = s.bboxTop = 0;
  s.bboxRight = float(w - 1);
  s.bboxBottom = float(h - 1);
  s.xOrigin = ox;
  s.yOrigin = oy;
  s.collisionKind = kind;
}

// Run-time masks over the current box from rows of text, one mask per picture (frames take them
// in turn).
inline void Sprite_SetMasks(CSprite& s, const std::vector<std::vector<std::string>>& pictures) {
  s.FreeMasks();
  const int rows = s.MaskRows(), rowBytes = s.MaskRowBytes();
  for (const auto& pic : pictures) {
    CollisionMask m;
    m.size = rows * rowBytes;
    m.bits = static_cast<uint8_t*>(KZ_CALLOC(size_t(m.size > 0 ? m.size : 1)));
    for (int y = 0; y < rows && y < int(pic.size()); ++y)
      for (int x = 0; x < int(pic[size_t(y)].size()) && x < rowBytes * 8; ++x)
        if (pic[size_t(y)][size_t(x)] == 'X') m.bits[size_t(y) * rowBytes + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    s.masks.push_back(m);
  }
  s.masksBuilt = true;
}

// A bitmap from rows of text: 'X' an opaque white pixel, '+' a half-transparent one (alpha 0x80),
// anything else clear.
#include "runner/graphics/Bitmap.h"
inline CBitmap32* Bitmap_FromRows(const std::vector<std::string>& rows) {
  const int h = int(rows.size()), w = h ? int(rows[0].size()) : 0;
  TBitmap t;
  t.SetFormat(7);
  t.SetWidth(w);
  t.SetHeight(h);
  int32_t stride = 0;
  uint8_t* px = t.Lock(0, nullptr, &stride);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      const uint32_t word = c == 'X' ? 0xFFFFFFFFu : c == '+' ? 0x80FFFFFFu : 0u;
      std::memcpy(px + size_t(y) * size_t(stride) + size_t(x) * 4, &word, 4);
    }
  return new CBitmap32(&t, false, false, true);
}

// A sprite made at run time: one frame bitmap per picture, no entries (it owns its frames).
inline void Sprite_MakeFromPictures(CSprite& s, const std::vector<std::vector<std::string>>& pictures, int ox = 0,
                                    int oy = 0) {
  s.Free();
  for (const auto& p : pictures) s.bitmaps.push_back(Bitmap_FromRows(p));
  s.frameCount = int(pictures.size());
  s.width = s.bitmaps.empty() ? 1 : s.bitmaps[0]->GetWidth();
  s.height = s.bitmaps.empty() ? 1 : s.bitmaps[0]->GetHeight();
  s.xOrigin = ox;
  s.yOrigin = oy;
  s.collisionKind = COLLISION_PRECISE;
  s.transparent = true;
}
