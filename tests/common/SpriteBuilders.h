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
