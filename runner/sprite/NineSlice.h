// Nine-slice data: four border widths that cut each frame of a bitmap sprite into a 3 x 3 grid whose
// corners keep their pixel size while the edges and the centre stretch or tile to fill any target
// size. The object is a script-visible collector object of class "NineSlice" (properties "left",
// "top", "right", "bottom", "enabled", "tilemode"), attached to a sprite with CSprite::SetNineSlice.
//
// Drawing: with every part stretched, nine quads (54 vertices) go straight to the batcher. When any
// part tiles, the triangles are built once into a cache keyed by the signed target size, the frame
// and the sprite, and drawn from it; a change of a border or a tile mode marks the cache dirty, a
// change of "enabled" does not.
//
// Tile modes: 0 stretch, 1 repeat, 2 mirror (every second column and row of tiles flipped), 3 one
// tile of the source's natural size at the part's top-left, 4 hidden; any other stored value draws
// like 3. Corners always stretch. Main thread only.
#pragma once
#include <cstdint>

#include "runner/gc/ScriptObject.h"

class CSprite;
struct GPUTexture;

// The cached triangles: x, y per vertex relative to the unrotated target rectangle, u, v per vertex.
struct NineSliceVertexList {
  bool dirty = true;
  float width = 0, height = 0;  // signed target size the cache was built for
  int32_t sprite = -1, frame = -1;
  float originX = 0, originY = 0;  // the origin scaled to the target size, with its signs
  int32_t capacity = 0, count = 0;
  float* positions = nullptr;
  float* uvs = nullptr;

  // At most this many vertices (a whole number of quads, about 100 MiB): a target size far beyond
  // any screen, tiled from a source of a pixel or two, would otherwise ask for billions of tiles.
  static constexpr int32_t kMaxVertices = 6 << 20;

  // Capacity doubles when full (starting at 1), both arrays together; nothing is appended beyond
  // kMaxVertices.
  void Append(float x, float y, float u, float v);
  bool HasRoomForQuad() const { return count <= kMaxVertices - 6; }
  void Clear() { count = 0; }
  void Release();
};

class CNineSliceData final : public KZObjectBase {
 public:
  enum : int32_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3, kCentre = 4 };
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool enabled = false;
  int32_t tileModes[5] = {0, 0, 0, 0, 0};  // left, top, right, bottom edge, centre
  NineSliceVertexList cache;

  // Registered with the collector (kind 20) and made scriptable; all zero, cache dirty.
  CNineSliceData();
  ~CNineSliceData() override;
  void Free(bool recycleMap) override;
  void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;

  // Draws one frame of a bitmap sprite at (x, y) with the signed target size (W, H), turned by
  // `angle` degrees about (x, y).
  void Draw(float x, float y, float targetWidth, float targetHeight, float angle, uint32_t colour, float alpha,
            int32_t frame, const CSprite* sprite, bool ignoreOrigin);
  void BuildTiledVertices(float targetWidth, float targetHeight, int32_t frame, const CSprite* sprite);
  void DrawCached(float x, float y, float angle, uint32_t colour, float alpha, const CSprite* sprite,
                  bool ignoreOrigin);
  // How many times the cache was rebuilt (tests and benchmarks see whether the key held).
  static uint64_t BuildCount();
};

// The property routines of the class (built-in signature; the element index arrives in args[0] for
// getters and args[1] for setters, the whole property being kArrayWholeValue; no args: the whole).
class CInstance;
#define KZ_NINESLICE_PROPERTY(name)                                                            \
  void NineSlice_Get_##name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args); \
  void NineSlice_Set_##name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
KZ_NINESLICE_PROPERTY(left)
KZ_NINESLICE_PROPERTY(top)
KZ_NINESLICE_PROPERTY(right)
KZ_NINESLICE_PROPERTY(bottom)
KZ_NINESLICE_PROPERTY(enabled)
KZ_NINESLICE_PROPERTY(tilemode)
#undef KZ_NINESLICE_PROPERTY
