// Vector sprites: loading SWF and SVG data into a sprite (gradient ramps, decoded bitmaps, masks,
// box), ".kzs" files, and drawing frames (the timeline walk with clip masks in the stencil buffer,
// anti-alias width, colour transform) and tiles.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/file/FileResolve.h"
#include "runner/function/Function_Draw.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/VectorData.h"
#include "runner/sprite/VectorRender.h"

namespace {

constexpr uint32_t kVectorFormatRGBA8 = 6;

// Stencil functions and operations (the render-state numbering).
constexpr uint32_t kCmpEqual = 3, kCmpAlways = 8;
// The increments and decrements of one mask have to cancel pixel by pixel, so the code that takes
// a mask off draws the same shape with the same world matrix as the code that put it on.
constexpr uint32_t kOpKeep = 1, kOpIncrement = 7, kOpDecrement = 8;

// Samples the fill's gradient into a new RGBA texture and stores its handle in rampTexture. Type 0
// gives a 256 x 1 strip and type 1 a 64 x 64 disc; another type leaves the handle at -1, which
// FreeShapeTextures skips.
void GradientRamp(VectorFill* f) {
  f->rampTexture = -1;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (f->gradientType == 0) {
    w = 256, h = 1;
    px.resize(256);
    for (int t = 0; t < 256; ++t) px[size_t(t)] = VectorGradient_Sample(*f, t);
  } else if (f->gradientType == 1) {
    w = h = 64;
    px.resize(64 * 64);
    // The centre (i = j = 0) falls on texel 31, 31, and a distance of 31 texels maps to 255. At i
    // = 31, j = 0 the sampled position is 255; at the corner i = j = 32 it is about 372, so the
    // sampler also receives positions beyond 255.
    for (int j = -31; j <= 32; ++j)
      for (int i = -31; i <= 32; ++i)
        px[size_t(j + 31) * 64 + size_t(i + 31)] =
            VectorGradient_Sample(*f, int32_t(std::sqrt(float(i * i + j * j)) / 31.f * 255.f));
  } else {
    return;
  }
  f->rampTexture =
      Texture_CreateFromMemory(w, h, reinterpret_cast<const uint8_t*>(px.data()), uint32_t(px.size() * 4), kVectorFormatRGBA8);
}

// Builds ramps for gradient fills whose `extra` is negative; other fills keep the rampTexture they
// came with.
void MakeRamps(VectorShape& shape) {
  for (VectorSubshape& sub : shape.subshapes)
    for (VectorFill& f : sub.fills)
      if (f.kind == VECTOR_FILL_GRADIENT && f.extra < 0) GradientRamp(&f);
}

void FreeShapeTextures(VectorShape& shape) {
  for (VectorSubshape& sub : shape.subshapes)
    for (VectorFill& f : sub.fills)
      if (f.rampTexture >= 0) {
        Texture_Free(f.rampTexture);
        // Back to -1, so that a second pass over the same shape does not free the handle twice.
        f.rampTexture = -1;
      }
}

// Shape bounds come from the file: an empty or absurd shape has extents no int holds, and a
// conversion out of range is undefined, so sizes saturate (NaN gives 0).
int32_t SaturateInt32(double v) {
  if (!(v == v)) return 0;
  // The limits are compared as doubles, which hold both int32 bounds exactly; a float would round
  // 2147483647 up to 2147483648. Values in range lose their fraction: 7.9 gives 7 and -0.5 gives
  // 0.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// The largest distance from the origin to a corner of the box.
float CornerDistance(const CSprite* s) {
  // A corner whose distance is NaN does not replace `best`, because the comparison inside std::max
  // is then false. The result therefore starts from 0 and grows only with comparable distances.
  float best = 0;
  for (float x : {s->bboxLeft, s->bboxRight})
    for (float y : {s->bboxTop, s->bboxBottom})
      best = std::max(best, std::hypot(x - float(s->xOrigin), y - float(s->yOrigin)));
  return best;
}

// The shared masks of a vector sprite: box first (the masks cover it), then the run-length masks.
void TakeMasks(CSprite* s, const VectorMasks& m, int32_t noMaskWidth, int32_t noMaskHeight) {
  // With streams, the size comes from the masks and the noMask arguments are ignored; without
  // them, any masks left from an earlier load are freed. A sprite from the data file keeps its own
  // collision kind in both cases.
  if (!m.streams.empty()) {
    s->width = std::max(1, m.width);
    s->height = std::max(1, m.height);
    if (!s->fromDataFile) s->collisionKind = COLLISION_PRECISE;
    // These pointers refer to the streams inside `m`, so `m` has to stay unchanged until
    // BuildMasksFromRLE returns.
    std::vector<const uint8_t*> ptrs;
    std::vector<uint32_t> sizes;
    for (const auto& st : m.streams) {
      ptrs.push_back(st.data());
      sizes.push_back(uint32_t(st.size()));
    }
    s->BuildMasksFromRLE(ptrs.data(), sizes.data(), int32_t(ptrs.size()));
  } else {
    // A size of at least one pixel keeps tiling and scaling well defined.
    s->width = std::max(1, noMaskWidth);
    s->height = std::max(1, noMaskHeight);
    if (!s->fromDataFile) s->collisionKind = COLLISION_BOX;
    s->FreeMasks();
  }
}

// Returns the product by value, so calls can be nested and the output does not overlap an input.
// With row vectors, `a` is applied to a point first and `b` second.
Matrix4x4 MulMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out;
  Matrix_Multiply(&out, &a, &b);
  return out;
}

// translate(-xo, -yo) x scale(xs, ys) x rotateZ(angle) x translate(x, y).
Matrix4x4 PlacementMatrix(float xo, float yo, float xs, float ys, float angle, float x, float y) {
  // The order matters: the origin is moved to 0 first, so scale and rotation turn around it, and
  // the position is added last, unscaled. With xo = 10, xs = 2, x = 100 and no rotation, a point
  // at 15 goes to 5, then 10, then 110.
  Matrix4x4 t0, sc, rot, t1;
  Matrix_Identity(&t0);
  t0.m[12] = -xo, t0.m[13] = -yo;
  Matrix_Identity(&sc);
  sc.m[0] = xs, sc.m[5] = ys;
  Matrix_BuildRotationZ(&rot, angle);
  Matrix_Identity(&t1);
  t1.m[12] = x, t1.m[13] = y;
  return MulMatrix(MulMatrix(MulMatrix(t0, sc), rot), t1);
}

// Half the larger viewport distance covered by one unit along x or y from the object's origin.
float ScreenHalfUnit(const Matrix4x4& world) {
  const Matrix4x4* wvp = Graphics_GetMatrixPointer(MATRIX_WORLD_VIEW_PROJECTION);
  int vx = 0, vy = 0, vw = 0, vh = 0;
  Graphics_GetViewport(&vx, &vy, &vw, &vh);
  // The placement is combined with the current world-view-projection, so the measure includes the
  // camera and view scale as well as the sprite's own scale.
  const Matrix4x4 full = MulMatrix(world, *wvp);
  auto project = [&](float x, float y, float out[2]) {
    const float in[4] = {x, y, 0, 1};
    float o[4];
    Matrix_TransformVec4(&full, in, o);
    // A zero w would divide by zero, so the point is then taken as it is. Normalised coordinates
    // span 2 across the viewport, hence the factor of one half on its width and height.
    const float w = o[3] != 0 ? o[3] : 1;
    out[0] = o[0] / w * float(vw) * 0.5f;
    out[1] = o[1] / w * float(vh) * 0.5f;
  };
  float p0[2], px[2], py[2];
  project(0, 0, p0);
  project(1, 0, px);
  project(0, 1, py);
  // Subtracting the projected origin removes the translation, leaving only the lengths of the two
  // projected unit steps.
  const float dx = std::hypot(px[0] - p0[0], px[1] - p0[1]), dy = std::hypot(py[0] - p0[0], py[1] - p0[1]);
  return std::max(dx, dy) * 0.5f;
}

// The render and sampler states a vector draw changes, saved and restored around it.
struct SavedStates {
  uint32_t addressU, addressV;
  uint32_t ref, enable, func, pass, colourMask, depthWrite;
  // The constructor reads the current states, so an instance has to exist before the first state
  // change of a draw; Restore is called explicitly, since no destructor does it.
  SavedStates() {
    RenderStateManager& r = g_RenderStateManager;
    addressU = r.GetSamplerState(0, SS_ADDRESSU);
    addressV = r.GetSamplerState(0, SS_ADDRESSV);
    ref = r.GetState(RS_STENCILREF);
    enable = r.GetState(RS_STENCILENABLE);
    func = r.GetState(RS_STENCILFUNC);
    pass = r.GetState(RS_STENCILPASS);
    colourMask = r.GetState(RS_COLORWRITEENABLE);
    depthWrite = r.GetState(RS_ZWRITEENABLE);
  }
  // Writes back every value the constructor read, which also undoes whatever MaskWrite and
  // MaskTest left behind.
  void Restore() const {
    RenderStateManager& r = g_RenderStateManager;
    r.SetSamplerState(0, SS_ADDRESSU, addressU);
    r.SetSamplerState(0, SS_ADDRESSV, addressV);
    r.SetState(RS_STENCILREF, ref);
    r.SetState(RS_STENCILENABLE, enable);
    r.SetState(RS_STENCILFUNC, func);
    r.SetState(RS_STENCILPASS, pass);
    r.SetState(RS_COLORWRITEENABLE, colourMask);
    r.SetState(RS_ZWRITEENABLE, depthWrite);
  }
  // Mask writing: stencil always with the given operation, no colour and no depth.
  static void MaskWrite(uint32_t op) {
    RenderStateManager& r = g_RenderStateManager;
    r.SetState(RS_STENCILENABLE, 1);
    r.SetState(RS_STENCILFUNC, kCmpAlways);
    r.SetState(RS_STENCILPASS, op);
    r.SetState(RS_COLORWRITEENABLE, 0);
    r.SetState(RS_ZWRITEENABLE, 0);
  }
  // Drawing inside `depth` masks: stencil equal to the count, colour and depth as saved.
  void MaskTest(size_t depth) const {
    // Does not switch the stencil on: it counts on the MaskWrite that came before it. It also
    // brings back the colour and depth writes which MaskWrite turned off, so it is needed even
    // when `depth` is 0.
    RenderStateManager& r = g_RenderStateManager;
    r.SetState(RS_STENCILREF, uint32_t(depth));
    r.SetState(RS_STENCILFUNC, kCmpEqual);
    r.SetState(RS_STENCILPASS, kOpKeep);
    r.SetState(RS_COLORWRITEENABLE, colourMask);
    r.SetState(RS_ZWRITEENABLE, depthWrite);
  }
};

// Colour vectors of the draw colour and alpha. The alpha is clamped before its conversion: a huge
// one has no int (it draws opaque), nor has NaN (it draws transparent).
void ColourVectors(uint32_t colour, float alpha, VectorRenderParams* p) {
  // An alpha of 0.5 scales to 127.5 and is stored as 127; a negative one is clamped to 0.
  const float scaled = alpha * 255.f;
  const int32_t a = std::isnan(scaled) ? 0 : int32_t(std::clamp(scaled, 0.0f, 255.0f));
  // The lowest byte of the colour is red: 0x0000FF gives 255, 0, 0.
  for (int k = 0; k < 3; ++k) p->v1[k] = p->v2[k] = int32_t((colour >> (8 * k)) & 0xFF);
  p->v1[3] = a;
  p->v2[3] = 0;
}

// The page texture and offset of the sprite's first entry (none: no texture, offset 0).
void FirstPage(const CSprite* s, VectorRenderParams* p) {
  // Cleared first, so each early return below leaves a consistent state with no page and no
  // offset.
  p->page = nullptr;
  p->pageU = p->pageV = 0;
  const TexturePageEntry* e = s->entries.empty() ? nullptr : s->entries[0];
  if (!e) return;
  TextureRecord* r = Texture_Resolve(e->page, false, false, false, true);
  if (!r || !r->texture) return;
  p->page = r->texture;
  p->pageU = float(e->srcX) * r->texelWidth;
  p->pageV = float(e->srcY) * r->texelHeight;
}

}  // namespace

// ---- loading ----

void CSprite::DecodeSWFBitmap(VectorBitmap* b, const uint8_t* tables, size_t tablesSize) {
  // Set before decoding, so that any failure below leaves -1, the value FreeSWF takes as nothing
  // to free.
  b->texture = -1;
  int w = 0, h = 0;
  uint8_t* px = nullptr;  // from a decoder (Image_Free)
  std::vector<uint8_t> own;  // converted here
  switch (b->format) {
    case 0: {
      // This format keeps its JPEG tables apart from the image, shared by the file's bitmaps, so
      // the two parts are joined into one stream before decoding.
      std::vector<uint8_t> whole(tables, tables + tablesSize);
      whole.insert(whole.end(), b->data.begin(), b->data.end());
      px = ReadJPEG(whole.data(), whole.size(), &w, &h, kSpriteImageLimits);
      break;
    }
    case 1:
    case 2:
      px = ReadJPEG(b->data.data(), b->data.size(), &w, &h, kSpriteImageLimits);
      if (px && b->format == 2 && !b->alpha.empty()) {
        // The alpha plane is zlib data with one byte per pixel. If it does not inflate, the
        // decoded picture keeps the alpha it had; if it is shorter than the picture, the remaining
        // pixels do.
        std::vector<uint8_t> alpha(size_t(w) * size_t(h));
        uLongf n = uLongf(alpha.size());
        if (uncompress(alpha.data(), &n, b->alpha.data(), uLong(b->alpha.size())) == Z_OK)
          for (size_t i = 0; i < size_t(n) && i < alpha.size(); ++i) px[i * 4 + 3] = alpha[i];
      }
      break;
    case 3: {
      uint8_t* png = ReadPNG(b->data.data(), b->data.size(), &w, &h, false, kSpriteImageLimits);
      if (png) {
        // Copied because a PNG buffer has its own release function, whereas `px` is released with
        // Image_Free at the end.
        own.assign(png, png + size_t(w) * size_t(h) * 4);
        ReadPNG_Free(png);
      }
      break;
    }
    case 4:
      px = ReadGIF(b->data.data(), b->data.size(), &w, &h, false, kSpriteImageLimits);
      break;
    case 5:
    case 8: {
      // One byte per pixel into B, G, R, A palette entries; rows padded to 4 bytes. An index past
      // the palette gives a transparent pixel.
      w = b->width, h = b->height;
      // The product is taken in 64 bits, so large dimensions cannot wrap round and slip under the
      // pixel limit.
      if (w <= 0 || h <= 0 || int64_t(w) * h > kSpriteMaxPixels) break;
      // Rounds the row up to a multiple of 4: a width of 5 gives a stride of 8, so 3 bytes at the
      // end of each row are skipped.
      const size_t stride = (size_t(w) + 3) & ~size_t(3), entries = b->palette.size() / 4;
      if (b->data.size() < stride * size_t(h)) break;
      own.assign(size_t(w) * size_t(h) * 4, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t i = b->data[size_t(y) * stride + size_t(x)];
          if (i >= entries) continue;
          uint8_t* o = &own[(size_t(y) * size_t(w) + size_t(x)) * 4];
          const uint8_t* e = &b->palette[i * 4];
          // Swaps the first and third bytes to turn B, G, R, A into the R, G, B, A that the
          // texture is created with.
          o[0] = e[2], o[1] = e[1], o[2] = e[0], o[3] = e[3];
        }
      break;
    }
    case 6:
    case 7:
    case 9: {
      // Four bytes per pixel in B, G, R, A order with no row padding, so the picture can be
      // converted as one run of pixels.
      w = b->width, h = b->height;
      if (w <= 0 || h <= 0 || int64_t(w) * h > kSpriteMaxPixels) break;
      const size_t n = size_t(w) * size_t(h);
      if (b->data.size() < n * 4) break;  // too short for its size: no texture
      own.resize(n * 4);
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* s = &b->data[i * 4];
        own[i * 4] = s[2], own[i * 4 + 1] = s[1], own[i * 4 + 2] = s[0], own[i * 4 + 3] = s[3];
      }
      break;
    }
    default:
      break;
  }
  const uint8_t* pixels = px ? px : own.empty() ? nullptr : own.data();
  if (pixels && w > 0 && h > 0) {
    b->texture = Texture_CreateFromMemory(w, h, pixels, uint32_t(size_t(w) * size_t(h) * 4), kVectorFormatRGBA8);
    b->width = w, b->height = h;
  }
  if (px) Image_Free(px);
}

// Parses into a fresh object and replaces the sprite's vector data only on success, so a failed
// load leaves the sprite as it was. Both kinds of data are freed at that point, so the sprite ends
// up with SWF data or SVG data, not both.
bool CSprite::LoadSWF(const uint8_t* data, size_t size, int32_t xo, int32_t yo) {
  if (!data) return false;
  auto* d = new VectorSWFData();
  std::string error;
  if (!Vector_ReadSWF(data, size, d, &error)) {
    KZ_DEBUG_PRINTF("%s\n", error.c_str());
    delete d;
    return false;
  }
  FreeSWF();
  FreeSVG();
  vectorSWF = d;
  for (VectorItem& item : d->items) {
    if (item.kind == VECTOR_ITEM_SHAPE) MakeRamps(item.shape);
    // Only files with a format below 8 have their bitmaps decoded here; for others the stored
    // bytes are left in place.
    if (item.kind == VECTOR_ITEM_BITMAP && d->format < 8) {
      DecodeSWFBitmap(&item.bitmap, d->jpegTables.data(), d->jpegTables.size());
      // The encoded bytes are not needed once decoded.
      std::vector<uint8_t>().swap(item.bitmap.data);
      std::vector<uint8_t>().swap(item.bitmap.alpha);
      std::vector<uint8_t>().swap(item.bitmap.palette);
    }
  }
  // A sprite from the data file keeps its own box, origin and settings; `xo` and `yo` are then
  // unused.
  if (!fromDataFile) {
    bboxMode = BBOX_AUTOMATIC;
    preload = true;
    bboxLeft = d->minX, bboxRight = d->maxX, bboxTop = d->minY, bboxBottom = d->maxY;
    xOrigin = xo, yOrigin = yo;
  }
  TakeMasks(this, d->masks, SaturateInt32(d->maxX), SaturateInt32(d->maxY));
  frameCount = int32_t(std::min<size_t>(d->frames.size(), 0x7FFFFFFF));
  transparent = true;
  // CornerDistance reads the box and the origin, so this has to come after both are set.
  cullRadius = SaturateInt32(CornerDistance(this));
  return true;
}

// Follows the same steps as LoadSWF, including the untouched sprite on failure, for a single shape
// and a single frame.
bool CSprite::LoadSVG(const uint8_t* data, size_t size, int32_t xo, int32_t yo) {
  if (!data) return false;
  auto* d = new VectorSVGData();
  std::string error;
  if (!Vector_ReadSVG(data, size, d, &error)) {
    KZ_DEBUG_PRINTF("%s\n", error.c_str());
    delete d;
    return false;
  }
  FreeSWF();
  FreeSVG();
  vectorSVG = d;
  const VectorShape& s = d->shape;
  if (!fromDataFile) {
    bboxMode = BBOX_AUTOMATIC;
    preload = true;
    bboxLeft = s.minX, bboxRight = s.maxX, bboxTop = s.minY, bboxBottom = s.maxY;
    xOrigin = xo, yOrigin = yo;
  }
  // These sizes serve only when there are no mask streams. They are the extents of the shape, cut
  // to whole pixels: 2.5 to 10 gives 7.
  TakeMasks(this, d->masks, SaturateInt32(s.maxX - s.minX), SaturateInt32(s.maxY - s.minY));
  frameCount = 1;
  transparent = true;
  // Rounded up so that the whole radius is not short of the farthest corner: 10.2 gives 11.
  cullRadius = SaturateInt32(std::ceil(CornerDistance(this)));
  return true;
}

bool CSprite::LoadVectorFile(const char* name, int32_t xo, int32_t yo) {
  if (!name) return false;
  int32_t size = 0;
  uint8_t* bytes = nullptr;
  // A file in the save area takes precedence over one of the same name in the bundle. The choice
  // is made by existence, so a save file that fails to load does not fall back to the bundle.
  if (File_ExistsInSaveArea(name)) bytes = File_LoadFromSaveArea(name, &size);
  else if (File_ExistsInBundle(name)) bytes = File_LoadFromBundle(name, &size);
  if (!bytes) return false;
  const bool ok = LoadSWF(bytes, size_t(std::max(size, 0)), xo, yo);
  KZ_FREE(bytes);
  // The type changes only after a successful load, so a bad file does not turn another kind of
  // sprite into an SWF one.
  if (ok) type = SPRITE_SWF;
  return ok;
}

void CSprite::FreeSWF() {
  if (!vectorSWF) return;
  for (VectorItem& item : vectorSWF->items) {
    // Ramps and bitmaps are held by texture handles, so they have to be released before the data
    // that lists them is deleted.
    FreeShapeTextures(item.shape);
    if (item.bitmap.texture >= 0) Texture_Free(item.bitmap.texture);
  }
  delete vectorSWF;
  vectorSWF = nullptr;
}

void CSprite::FreeSVG() {
  if (!vectorSVG) return;
  FreeShapeTextures(vectorSVG->shape);
  delete vectorSVG;
  vectorSVG = nullptr;
}

// ---- drawing ----

namespace {

// One placed shape: the world matrix, anti-alias width, colour terms and page.
void DrawShape(const CSprite* s, const VectorShape& shape, const Matrix4x4& world, bool aa, float level,
               const int32_t* a, const int32_t* b, const int32_t* c, const VectorRenderParams& base) {
  // Works on a copy, so the terms set for one shape do not carry over to the next one drawn from
  // the same base.
  VectorRenderParams p = base;
  p.world = &world;
  p.fringes = aa;
  if (aa) {
    const float r = ScreenHalfUnit(world);
    // Keeps the fringe the same width on screen at any scale. If one shape unit covers 4 pixels, r
    // is 2 and the scale is 0.5 units, which is 2 pixels at level 1. A zero or NaN measure falls
    // back to 1.
    p.fringeScale = (r > 0 ? 1.f / r : 1.f) * level;
  }
  p.a = a, p.b = b, p.c = c;
  VectorShape_Render(s, shape, p);
}

Matrix4x4 GradientSpace() {
  Matrix4x4 g;
  Matrix_Identity(&g);
  // Maps gradient coordinates from -16384 to 16384 onto 0 to 1 in the ramp, with 0 landing on 0.5.
  g.m[0] = g.m[5] = 1.f / 32768.f;
  g.m[12] = g.m[13] = 0.5f;
  return g;
}

}  // namespace

// Walks the frame's objects in list order and keeps, in the stencil, the number of active masks
// covering each pixel. An object is drawn where that number equals the count of active masks: with
// two active, a pixel under only one holds 1 and is rejected. This needs a stencil of 0 at the
// start and objects in rising depth.
void CSprite::DrawSWFFrame(int32_t frame, float xo, float yo, float x, float y, float xs, float ys, float angle,
                           uint32_t colour, float alpha) {
  const VectorSWFData* d = vectorSWF;
  if (!d || d->items.empty() || d->frames.empty()) return;
  const SavedStates saved;
  VectorRenderParams base;
  ColourVectors(colour, alpha, &base);
  const Matrix4x4 gradient = GradientSpace();
  base.gradientSpace = &gradient;
  FirstPage(this, &base);
  base.textured = Graphics_GetCurrentShader() != nullptr && base.page != nullptr;
  // The shape data is larger than drawing units by 1 / kVectorScale. The origin is subtracted
  // before scaling, so it is divided by the same factor that multiplies the scale, and the two
  // cancel.
  const Matrix4x4 m =
      PlacementMatrix(xo / kVectorScale, yo / kVectorScale, xs * kVectorScale, ys * kVectorScale, angle, x, y);
  const int32_t n = int32_t(d->frames.size());
  // Wraps the frame in both directions: with 10 frames, 12 gives 2 and -1 gives 9.
  const VectorFrame& f = d->frames[size_t(((frame % n) + n) % n)];
  const bool aa = Draw_GetSwfAA();
  const float level = Draw_GetSwfAALevel();
  struct Active {
    const VectorPlacedObject* object;
    Matrix4x4 world;
  };
  std::vector<Active> masks;
  RenderStateManager& r = g_RenderStateManager;
  auto drawObject = [&](const VectorPlacedObject& o, const Matrix4x4& world, bool withAA) {
    const VectorItem& item = d->items[size_t(o.item)];
    // Only shapes are drawn; an object that places a bitmap item directly draws nothing.
    if (item.kind == VECTOR_ITEM_SHAPE) DrawShape(this, item.shape, world, withAA, level, o.a, o.b, o.c, base);
  };
  for (const VectorPlacedObject& o : f.objects) {
    // Masks that end below this depth come off the stencil first.
    while (!masks.empty()) {
      // A mask with clipDepth 5 still clips an object at depth 5 and comes off at depth 6. Masks
      // may end in any order, since the stencil holds a count and not a stack, so the whole list
      // is searched.
      auto it = std::find_if(masks.begin(), masks.end(), [&](const Active& a) { return a.object->clipDepth < o.depth; });
      if (it == masks.end()) break;
      SavedStates::MaskWrite(kOpDecrement);
      drawObject(*it->object, it->world, false);
      masks.erase(it);
      saved.MaskTest(masks.size());
    }
    // Checked after the masks are taken off, so an absent object still ends the masks below its
    // depth.
    if (!o.present) continue;
    Matrix4x4 placed;
    std::memcpy(placed.m, o.matrix, sizeof placed.m);
    const Matrix4x4 world = MulMatrix(placed, m);
    const bool isMask = o.clipDepth > 0;
    if (isMask) {
      SavedStates::MaskWrite(kOpIncrement);
    } else if (masks.empty()) {
      r.SetState(RS_STENCILENABLE, 0);
    }
    // Masks are drawn without fringes: the stencil counts fringe triangles whatever their alpha,
    // which would widen the mask.
    drawObject(o, world, aa && !isMask);
    if (isMask) {
      masks.push_back({&o, world});
      saved.MaskTest(masks.size());
    }
  }
  // Masks that last to the end of the list are taken off here, which returns the stencil to its
  // starting values for the next draw, such as another tile.
  if (!masks.empty()) {
    SavedStates::MaskWrite(kOpDecrement);
    for (const Active& a : masks) drawObject(*a.object, a.world, false);
  }
  saved.Restore();
}

void CSprite::DrawSVG(float xo, float yo, float x, float y, float xs, float ys, float angle, uint32_t colour,
                      float alpha) {
  if (!vectorSVG) return;
  const SavedStates saved;
  VectorRenderParams base;
  ColourVectors(colour, alpha, &base);
  const Matrix4x4 gradient = GradientSpace();
  base.gradientSpace = &gradient;
  FirstPage(this, &base);
  // Unlike the SWF path, a sprite without a page falls back to the white texture, so a shader
  // still gets textured geometry.
  if (!base.page) base.page = Graphics_GetWhiteTexture();
  base.textured = Graphics_GetCurrentShader() != nullptr && base.page != nullptr;
  const Matrix4x4 m = PlacementMatrix(xo, yo, xs, ys, angle, x, y);
  // An SVG has no placed objects to supply colour terms, so fixed ones are passed.
  static const int32_t kA[4] = {255, 255, 255, 255}, kZero[4] = {0, 0, 0, 0};
  DrawShape(this, vectorSVG->shape, m, Draw_GetSvgAA(), Draw_GetSvgAALevel(), kA, kZero, kZero, base);
  saved.Restore();
}

namespace {

// The tile grid of a vector sprite; draw(x, y) for every tile.
template <typename DrawAt>
void Tiles(const CSprite* s, float x, float y, float xs, float ys, bool tileH, bool tileV, float viewLeft,
           float viewTop, float viewWidth, float viewHeight, DrawAt draw) {
  if (xs == 0 || ys == 0) return;
  float ox = float(s->xOrigin) * xs, w = std::fabs(xs) * float(s->width);
  // A mirrored tile has its origin measured from the other edge: origin 8, scale -1 and width 32
  // give -8, then 24.
  if (ox < 0) ox += w;
  float oy = float(s->yOrigin) * ys, h = std::fabs(ys) * float(s->height);
  if (oy < 0) oy += h;
  if (!tileH) viewLeft = 0;
  if (!tileV) viewTop = 0;
  float cx = x - viewLeft - ox, cy = y - viewTop - oy;
  // On a tiled axis this brings the first tile's edge to the range from just above -w to 0, so
  // tiling starts at or before the view's edge. With w = 32, 100 becomes 4 and then -28. The
  // second fmod is needed because the first keeps the sign: -10 becomes 22 and then -10.
  if (w > 0 && (cx < 0 || cx >= w)) cx = std::fmod(std::fmod(cx, w) + w, w);
  if (cx > 0) cx -= w;
  if (h > 0 && (cy < 0 || cy >= h)) cy = std::fmod(std::fmod(cy, h) + h, h);
  if (cy > 0) cy -= h;
  // A view far larger than the tile is limited to what a frame could ever show.
  const auto count = [](bool tile, float view, float size) -> int32_t {
    if (!tile || !(size > 0)) return 1;
    // The extra tile makes up for the part of the first one that lies before the view. A view of
    // 100 with tiles of 32 gives 4 + 1, which from -28 reaches 132. The cap comes before the
    // conversion, so a huge quotient still fits an int.
    return int32_t(std::min(std::ceil(view / size), 65536.f)) + 1;
  };
  const int32_t cols = count(tileH, viewWidth, w), rows = count(tileV, viewHeight, h);
  // The cap alone would allow 65537 tiles along both axes, so the pair is checked together before
  // any tile is drawn.
  if (Draw_TooManyTiles(double(cols), double(rows))) return;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c)
      draw(ox + viewLeft + cx + float(c) * w, oy + viewTop + cy + float(r) * h);
}

}  // namespace

void CSprite::DrawSWFTiled(int32_t frame, float x, float y, float xs, float ys, bool tileH, bool tileV, float viewLeft,
                           float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha) {
  // Tiles passes positions for the sprite's origin, not for the tile's corner, which is why the
  // origin goes to DrawSWFFrame unchanged. Each tile is a full frame draw with its own masks and
  // state restore.
  Tiles(this, x, y, xs, ys, tileH, tileV, viewLeft, viewTop, viewWidth, viewHeight, [&](float px, float py) {
    DrawSWFFrame(frame, float(xOrigin), float(yOrigin), px, py, xs, ys, 0, colour, alpha);
  });
}

// The frame argument is ignored, as an SVG sprite has a single frame.
void CSprite::DrawSVGTiled(int32_t, float x, float y, float xs, float ys, bool tileH, bool tileV, float viewLeft,
                           float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha) {
  Tiles(this, x, y, xs, ys, tileH, tileV, viewLeft, viewTop, viewWidth, viewHeight, [&](float px, float py) {
    DrawSVG(float(xOrigin), float(yOrigin), px, py, xs, ys, 0, colour, alpha);
  });
}
