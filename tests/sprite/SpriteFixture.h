// Fixture of the sprite tests: the graphics back end on the null device (TextureTest), a fresh
// collector with a rooted global object (nine-slice objects are collected objects), recorded
// script errors, and writer-built games whose sprites draw from solid-colour pages.
#pragma once
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/TextureFixture.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"

inline std::vector<std::string>& SpriteErrors() {
  static std::vector<std::string> e;
  return e;
}

class SpriteTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    SpriteErrors().clear();
    previous_ = VM_SetErrorHandler([](const char* m) { SpriteErrors().push_back(m); });
    Variable_InitNameTables(0, 16);
    GC_Init();
    global_ = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global_, false);
    Sprite_SetCulling(true);
  }
  void TearDown() override {
    Sprite_ResetTable();
    Sprite_SetCulling(true);
    GC_Shutdown();
    VM_SetErrorHandler(previous_);
    TextureTest::TearDown();
  }
  static bool ErrorSeen(const std::string& text) {
    for (const std::string& e : SpriteErrors())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }

  // A game whose texture i is a w x h page of one colour with a page entry covering it.
  static kztools::CGame GameWithPages(const std::vector<std::array<uint8_t, 4>>& colours, int w = 16, int h = 16) {
    kztools::CGame g = GameWithTextures();
    for (const auto& c : colours) {
      kztools::STexture t;
      t.image = PngOf(SolidRgba(w, h, c[0], c[1], c[2], c[3]), uint32_t(w), uint32_t(h));
      t.width = uint32_t(w);
      t.height = uint32_t(h);
      g.textures.push_back(t);
      kztools::SPageEntry e;
      e.srcW = e.drawW = e.frameW = int16_t(w);
      e.srcH = e.drawH = e.frameH = int16_t(h);
      e.texture = uint16_t(g.textures.size() - 1);
      g.pageEntries.push_back(e);
    }
    return g;
  }
  // A sprite record drawing the given page entries, with the full box.
  static kztools::SSprite SpriteOf(const char* name, std::vector<int32_t> frames, int w = 16, int h = 16, int ox = 0,
                                   int oy = 0) {
    kztools::SSprite s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.bboxRight = w - 1;
    s.bboxBottom = h - 1;
    s.originX = ox;
    s.originY = oy;
    s.frames = std::move(frames);
    return s;
  }

 private:
  VMErrorHandler previous_ = nullptr;
  KZObjectBase* global_ = nullptr;
};

// The offset of sprite record i in a built file (0 when there is none).
inline uint32_t SpriteRecordOffset(const std::vector<uint8_t>& file, uint32_t i) {
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "SPRT", 4) == 0) {
      uint32_t count, off;
      std::memcpy(&count, &file[at + 8], 4);
      if (i >= count) return 0;
      std::memcpy(&off, &file[at + 12 + 4 * i], 4);
      return off;
    }
    at += 8 + size;
  }
  return 0;
}
inline void PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); }
inline uint32_t GetU32(const std::vector<uint8_t>& file, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, &file[at], 4);
  return v;
}
