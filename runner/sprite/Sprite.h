// runner/sprite: the sprite asset (CSprite), its drawing, nine-slice data, bounding boxes, collision
// masks, precise collision, dynamic building, the sprite table and the drawing primitives.
//
// A CSprite holds the frames of one image strip or animation: texture page entries (read in place
// from the data file, or owned copies for sprites built at run time), or owned frame bitmaps with
// one dynamic texture and one owned entry per frame. It also holds the origin, the bounding box and
// collision masks, the playback speed and optional attachments (nine-slice data, a sequence).
//
// Invariants:
// - a frame index is always reduced modulo frameCount (negative values wrap upwards) before use;
//   entries, textures and bitmaps are indexed by frame;
// - ownsEntries is false while entries point into the data file;
// - run-time masks (masks) always cover the current box; stored masks (from the data file) keep the
//   box they were written with (storedLeft .. storedBottom), whatever the box becomes later;
// - while nineSlice is set, proxy (a permanent collector root) keeps it alive.
//
// Sprite types: 0 bitmap, 1 SWF vector, 2 skeleton, 3 SVG vector. Skeleton sprites carry their
// skeleton data (runner/animation) and draw it posed. Vector sprites carry their tessellated
// artwork (VectorData.h): SWF a dictionary and a timeline, SVG one shape; entries then hold the
// page entries their format-8 bitmaps and gradient ramps use.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/gc/ScriptObject.h"
#include "runner/graphics/ImageDecode.h"

class CBitmap32;
class CInstance;
class IBitmapLoader;
struct SpriteLoadRequest;
class CNineSliceData;
class CSequence;
class CSkeletonSprite;
class CSprite;
namespace kzskel {
class CSkeleton;
}
class TBitmap;
struct TexturePageEntry;
struct VectorBitmap;
struct VectorSWFData;
struct VectorSVGData;
struct VectorPlacedObject;
struct Matrix4x4;

enum SpriteType : int32_t { SPRITE_BITMAP = 0, SPRITE_SWF = 1, SPRITE_SKELETON = 2, SPRITE_SVG = 3 };
enum SpriteBBoxMode : int32_t { BBOX_AUTOMATIC = 0, BBOX_FULL = 1, BBOX_MANUAL = 2 };
enum SpriteCollisionKind : int32_t {
  COLLISION_BOX = 0,
  COLLISION_PRECISE = 1,
  COLLISION_ROTATED_RECT = 2,
  COLLISION_SKELETON = 3,
};
// Mask kinds of sprite_collision_mask and the mask builder.
enum SpriteMaskKind : int32_t { MASK_PRECISE = 0, MASK_RECTANGLE = 1, MASK_ELLIPSE = 2, MASK_DIAMOND = 3, MASK_SKELETON = 4 };

// The largest image (in pixels) a sprite is added from; the decoders are handed it as their limit
// (kSpriteImageLimits), so a larger image is refused from its header, before any texel is decoded.
constexpr int32_t kSpriteMaxPixels = 8192 * 8192;
constexpr ImageLimits kSpriteImageLimits{kImageMaxSide, kSpriteMaxPixels};
// Whether a w x h image is above kSpriteMaxPixels; prints "Sprite image of W x H pixels refused:
// above N pixels" on the debug console when it is.
bool Sprite_ImageTooLarge(int64_t w, int64_t h);

constexpr int32_t OBJECT_KIND_SPRITE_PROXY = OBJECT_KIND_CONTAINER;  // 7
constexpr int32_t OBJECT_KIND_NINESLICE = 20;

// A run-time collision mask: `size` bytes of mask bits (rows x rowBytes for the box).
struct CollisionMask {
  int32_t size = 0;
  uint8_t* bits = nullptr;
};

// A frame's mask and the box it covers (inclusive, whole pixels): pixel (x, y) of the frame is bit
// 0x80 >> ((x - left) & 7) of byte ((x - left) >> 3) + (y - top) * rowBytes. Null bits: no mask.
struct SpriteMask {
  const uint8_t* bits = nullptr;
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  int32_t rowBytes = 0;
};

// The collector object that keeps a sprite's nine-slice object alive (kind 7, a permanent root).
class Sprite_GCProxy final : public KZObjectBase {
 public:
  CSprite* sprite = nullptr;
  explicit Sprite_GCProxy(CSprite* owner);
  bool Mark(uint32_t* markBits, int32_t bitCount) override;
  void Free(bool recycleMap) override;
  void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
  void ForEachReference(void (*fn)(KZObjectBase* child, void* ctx), void* ctx) override;
};

// Where the chunk loader found a record: its first byte in the data image and its offset there.
struct SpriteRecordContext {
  const uint8_t* record = nullptr;
  uint32_t offset = 0;
  uint32_t index = 0;  // the slot, for messages
  const char* name = nullptr;  // the slot's name (owned by the table), for messages
};

class CSprite {
 public:
  std::vector<CollisionMask> masks;  // run-time masks, one per frame (maskCount = masks.size())
  std::vector<CBitmap32*> bitmaps;   // owned frame bitmaps of dynamic sprites; null entries allowed
  std::vector<int32_t> textures;     // dynamic texture per frame, -1 for none
  std::vector<TexturePageEntry*> entries;  // per frame; into the data file or owned copies
  const uint8_t* storedMasks = nullptr;    // in the data file
  const char* name = nullptr;              // owned by the sprite table
  CSequence* sequence = nullptr;
  CSkeletonSprite* skeletonData = nullptr;  // type 2: owned skeleton data
  VectorSWFData* vectorSWF = nullptr;       // type 1: owned dictionary and timeline
  VectorSVGData* vectorSVG = nullptr;       // type 3: owned shape
  CNineSliceData* nineSlice = nullptr;
  Sprite_GCProxy* proxy = nullptr;
  uint32_t proxyLifetime = 0;  // the collector lifetime the proxy belongs to
  int32_t bboxMode = BBOX_AUTOMATIC;
  float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
  int32_t frameCount = 0;
  int32_t width = 1, height = 1;
  int32_t xOrigin = 0, yOrigin = 0;
  int32_t cullRadius = 0;
  int32_t ownedEntryCount = 0;
  int32_t index = 0;
  int32_t storedMaskCount = 0;
  int32_t storedLeft = 0, storedTop = 0, storedRight = -1, storedBottom = -1;  // box of the stored masks
  float speed = 30.0f;
  int32_t speedType = 0;  // 0 frames per second, 1 frames per game frame
  int32_t type = SPRITE_BITMAP;
  bool fromDataFile = false;
  int32_t collisionKind = COLLISION_PRECISE;
  bool masksBuilt = false;
  bool transparent = true;
  bool smooth = false;
  bool preload = true;
  bool separateMasks = true;
  bool ownsEntries = false;

  CSprite();
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // ---- record and life cycle (Sprite_Class.cpp) ----

  // Releases everything the sprite owns and resets it (speed, speed type, fromDataFile, the stored
  // masks, separateMasks and cullRadius keep their values).
  void Free();
  // Fills the sprite from one SPRT record. False (with an error line naming the sprite and what was
  // wrong) when the record, its frame list, its stored masks or its attachments do not fit the data
  // file or hold impossible values.
  bool LoadFromChunk(const SpriteRecordContext& ctx);
  // The frame's drawn area (left, top, right, bottom); all zero outside 0 .. frameCount - 1.
  void GetFrameBounds(int32_t frame, float out[4]) const;
  // The frame's page entry as its script value, or its texture index without entries; -1 for
  // vector sprites and sprites without frames.
  int64_t GetTexture(int32_t frame) const;
  // The frame's entry (null without entries or frames).
  TexturePageEntry* GetEntry(int32_t frame) const;
  void SetNineSlice(CNineSliceData* object);
  void SetBBox(float left, float top, float right, float bottom);
  void SetBBoxMode(int32_t mode);
  // floor(frame) modulo frameCount, wrapped non-negative (0 without frames).
  int32_t FrameIndex(double frame) const;
  bool NineSliceEnabled() const;

  // ---- boxes and masks (Sprite_Masks.cpp) ----

  SpriteMask GetCollisionMask(int32_t frame) const;
  // True without mask bits; false outside the mask's box; else the bit of (x, y).
  static bool PointInMask(int32_t x, int32_t y, const SpriteMask& mask) {
    if (!mask.bits) return true;
    if (x < mask.left || x > mask.right || y < mask.top || y > mask.bottom) return false;
    const int32_t cx = x - mask.left;
    return (mask.bits[(cx >> 3) + size_t(y - mask.top) * size_t(mask.rowBytes)] & (0x80 >> (cx & 7))) != 0;
  }
  void BuildMasksFromBitmaps();
  void FreeMasks();
  void SetCollisionMask(bool separate, int32_t boxMode, float left, float top, float right, float bottom,
                        int32_t kind, int32_t tolerance);
  // Builds `record` (sized for the current box) from a frame bitmap; or-ed with unionTarget.
  void BuildMaskForFrame(const CollisionMask* unionTarget, CollisionMask* record, const CBitmap32* bitmap, int32_t kind,
                         int32_t tolerance) const;
  // Masks of vector sprites from run-length streams (bit 7 the value, bits 0-6 the run length - 1).
  void BuildMasksFromRLE(const uint8_t* const* streams, const uint32_t* sizes, int32_t count);
  void UpdateBBox();
  // A skeleton's box (left, top, right, bottom) about its origin in the setup pose: the attachment
  // bounds with its current skin, else with the first of its data's skins that has any (the skin is
  // left set). False, with a zero box, when no skin has a region or mesh attachment. Defined by the
  // skeleton module (runner/animation/SkeletonSprite.cpp).
  static bool ComputeSkeletonBBox(kzskel::CSkeleton* skeleton, float out[4]);
  // The same box as a size: width int(right - left + 0.5), height int(bottom - top + 0.5).
  static bool ComputeSkeletonSize(kzskel::CSkeleton* skeleton, int32_t* width, int32_t* height);
  void ComputeCullRadius();
  // The instance's box relative to its position (left, top, right, bottom) for its scales.
  void ComputeBBox(float xscale, float yscale, float out[4]) const;
  // Rows and bytes per row of a mask over the current box (0 for an empty or inverted box).
  int32_t MaskRows() const;
  int32_t MaskRowBytes() const;

  // ---- drawing (Sprite_Draw.cpp) ----

  void Draw(double frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
  void DrawInstance(CInstance* instance);
  void DrawSimple(double frame, float x, float y);
  void DrawInstanceSimple(CInstance* instance);
  void DrawStretched(double frame, float x, float y, float w, float h, uint32_t colour, float alpha);
  void DrawPart(double frame, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                uint32_t colour, float alpha);
  void DrawPos(double frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
               uint32_t colour, float alpha);
  void DrawGeneral(double frame, float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                   float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
  void DrawTiled(double frame, float x, float y, float xscale, float yscale, bool tileH, bool tileV, float viewLeft,
                 float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha);

  // ---- dynamic building (Sprite_Build.cpp) ----

  void Assign(const CSprite* source);
  void AddFromSprite(const CSprite* source);
  void AddFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth, bool fromLockedBitmap);
  void CreateFromBitmap(const TBitmap* bitmap, bool precise, bool removeBackground, bool smooth, bool preload,
                        int32_t xOrigin, int32_t yOrigin, bool fromLockedBitmap);
  void CreateTexturesFromBitmaps();
  void CreateEntriesFromBitmaps();
  bool GenerateBitmaps();
  CBitmap32* GenerateBitmapDataForFrame(int32_t frame) const;
  TBitmap* GetFrameTBitmap(int32_t frame) const;
  // The frames of a sprite drawn from texture pages, read back from their textures at the pages'
  // own resolution, one new bitmap per frame. False when any frame cannot be read (nothing kept).
  bool ReadBackFrames(std::vector<CBitmap32*>& out) const;
  void SetAlphaFromSprite(const CSprite* source);
  // Frees the dynamic textures (slots become -1).
  void FreeTextures();

  // ---- loading from image files (Sprite_Load.cpp) ----
  // Each keeps the sprite's index and name; `precise` picks precise collision masks; the strip
  // flag picks the conversion of the decoded image (set: alpha kept as it is; clear: the general
  // conversion with background removal and smoothing).

  // A data URI ("data:...,<base64>") or a file of the save area, else of the bundle; false when it
  // cannot be found or decoded.
  bool LoadFromFile(const char* name, int32_t frames, bool precise, bool removeBackground, bool smooth, int32_t xo,
                    int32_t yo, bool stripFlag);
  // JPEG, GIF (first frame), PNG or a raw pixel block, told apart by their first bytes.
  bool LoadFromImageData(const uint8_t* data, int32_t size, int32_t frames, bool precise, bool removeBackground,
                         bool smooth, int32_t xo, int32_t yo, bool stripFlag);
  // A horizontal strip of `frames` frames from rgba8 pixels.
  bool LoadFromPixels(const uint8_t* rgba, int32_t w, int32_t h, int32_t frames, bool precise, bool removeBackground,
                      bool smooth, int32_t xo, int32_t yo, bool stripFlag);
  void LoadStrip(const IBitmapLoader* loader, bool removeBackground, bool smooth, int32_t frames, bool stripFlag);
  // The strip's frames packed straight from rgba8 pixels, alpha kept (w / frames must be above 0).
  void LoadFramesDirect(const uint8_t* rgba, int32_t w, int32_t h, int32_t frames, bool removeBackground,
                        bool smooth);
  // Queues a background load of the file (from the bundle, else the save area); the sprite is built
  // later by FinishAsyncLoad and the image-loaded event reports it.
  bool LoadAsync(const char* name, int32_t frames, int32_t xo, int32_t yo, bool prefetch, bool fromBundle);
  // Main thread, once the request holds the decoded frames: the sprite takes its image and entries.
  bool FinishAsyncLoad(SpriteLoadRequest* request);
  // ---- vector data (VectorSprite.cpp) ----
  // The loaders parse the block (bounds-checked), make the gradient ramps and decode bitmaps, and set
  // the frame count, size, masks and cull radius; a sprite not from the data file also takes the
  // box of the artwork and the given origin. False for null or malformed data (nothing kept).

  bool LoadSWF(const uint8_t* data, size_t size, int32_t xo, int32_t yo);
  bool LoadSVG(const uint8_t* data, size_t size, int32_t xo, int32_t yo);
  // A ".kzs" file of the save area, else of the bundle, loaded as SWF data; the sprite becomes
  // type 1. False when the file is missing or malformed (the sprite is left empty).
  bool LoadVectorFile(const char* name, int32_t xo, int32_t yo);
  // Decodes the encoded pixels of a bitmap item (formats 0-7 and 9) into its own texture.
  void DecodeSWFBitmap(VectorBitmap* bitmap, const uint8_t* jpegTables, size_t jpegSize);
  void FreeSWF();
  void FreeSVG();
  void DrawSWFFrame(int32_t frame, float xo, float yo, float x, float y, float xscale, float yscale, float angle,
                    uint32_t colour, float alpha);
  void DrawSVG(float xo, float yo, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
               float alpha);
  void DrawSWFTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                    float viewLeft, float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha);
  void DrawSVGTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                    float viewLeft, float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha);

  // Whether the entries point into the data file (entries the sprite does not own).
  bool RefersToForeignEntries() const { return !entries.empty() && !ownsEntries; }

 private:
  void FreeOwnedEntries();
  void FreeBitmaps();
  void ReleaseProxy();
  bool ReadFrameBody(const SpriteRecordContext& ctx, uint32_t at, int32_t frames);
  bool ReadEntryList(const SpriteRecordContext& ctx, uint32_t at, uint32_t* end);
  // A vector frame drawn about the sprite's origin (or, fromCorner, its top-left corner); false for
  // any other kind of sprite.
  bool DrawVector(int32_t frame, float x, float y, float xs, float ys, float angle, uint32_t colour, float alpha,
                  bool fromCorner = false);
};

// ---- shared routines ----

// a unchanged when period <= 0 or 0 <= a < period; else fmodf(fmodf(a, period) + period, period).
float Math_WrapFloat(float a, float period);
// MurmurHash3 x86 32-bit of a NUL-terminated text, seed 0; byte comparison up to the terminator.
uint32_t Hash_CString(const char* text);
bool Hash_CStringEquals(const char* a, const char* b);
// 4 for format codes 6, 8 and 10; 2 for 9, 11 and 13; 8 for 14; 16 for 15; 1 otherwise.
int32_t Surface_GetBytesPerPixel(uint32_t format);

// Ellipse and line tests against one axis-aligned cell (left, top, right, bottom).
bool Collision_EllipseInCell(const float cell[4], float x1, float y1, float x2, float y2);
bool Collision_LineInCell(const float cell[4], float x1, float y1, float x2, float y2);

// The sequence of a record (offset of the sequence record after its first word): the sequence
// module installs its reader; without one a record that names a sequence loads without it.
using SpriteSequenceReader = CSequence* (*)(uint32_t offset);
void Sprite_SetSequenceReader(SpriteSequenceReader reader);
