// The sprite record: construction, release, the SPRT record reader, and the small operations on a
// sprite as a whole.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/animation/SkeletonSprite.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/GC.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/platform/MurmurHash3.h"
#include "runner/run/Console.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/VectorData.h"

namespace {

// While this is null, LoadFromChunk still checks a sprite's sequence offset but loads no sequence
// and keeps the origin of the record.
SpriteSequenceReader g_sequenceReader = nullptr;

// Sizes, box edges and origins beyond this are refused: no sprite is larger, and the box arithmetic
// stays exact in floats.
constexpr int32_t kMaxSide = 1 << 20;

// Both limits are exclusive, so the largest accepted value is 1048575 and the smallest is
// -1048575.
bool InRange(int32_t v) { return v > -kMaxSide && v < kMaxSide; }

}  // namespace

// Has to be called before sprites are loaded: the reader is consulted during LoadFromChunk, and
// sprites loaded earlier are not revisited.
void Sprite_SetSequenceReader(SpriteSequenceReader reader) { g_sequenceReader = reader; }

// ---- the collector proxy ----

Sprite_GCProxy::Sprite_GCProxy(CSprite* owner) : KZObjectBase(0, VALUE_UNSET), sprite(owner) {
  // The sprite itself is not a collected object. This proxy stands in for it, so that the
  // collector can reach the nine-slice object through the back pointer to the sprite.
  objectKind = OBJECT_KIND_SPRITE_PROXY;
  GC_RegisterObject(this);
}

bool Sprite_GCProxy::Mark(uint32_t* markBits, int32_t bitCount) {
  if (!KZObjectBase::Mark(markBits, bitCount)) return false;
  // The sprite pointer is null once ReleaseProxy has cut the link, and then there is nothing more
  // to mark. The cast does not adjust the pointer, so it relies on the object base lying at the
  // start of CNineSliceData.
  if (sprite && sprite->nineSlice) GC_QueueForMark(reinterpret_cast<KZObjectBase*>(sprite->nineSlice), false);
  return true;
}

// Reports the same nine-slice reference that Mark queues. A reference added to one of the two has
// to be added to the other.
void Sprite_GCProxy::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) {
  KZObjectBase::ForEachReference(fn, ctx);
  if (sprite && sprite->nineSlice) fn(reinterpret_cast<KZObjectBase*>(sprite->nineSlice), ctx);
}

// The proxy deletes itself, so the pointer must not be used after this call.
void Sprite_GCProxy::Free(bool recycleMap) {
  FreeMembers(recycleMap, nullptr);
  delete this;
}

void Sprite_GCProxy::FreeDeferred(bool recycleMap, GCDeferredFreeList* list) {
  FreeMembers(recycleMap, list);
  delete this;
}

// ---- life cycle ----

CSprite::CSprite() { Free(); }

// Free does all the releasing, and the constructor uses it for the defaults as well. It therefore
// has to work on a sprite that holds nothing yet.
CSprite::~CSprite() { Free(); }

void CSprite::FreeOwnedEntries() {
  // Entries that are not owned lie in the data file or belong to another sprite. They are merely
  // dropped from the list, as deleting them would corrupt their owner.
  if (ownsEntries) {
    for (TexturePageEntry* e : entries) {
      if (!e) continue;
      // Scripts can hold a value made from this entry by TPE_ToScriptValue, so the entry is
      // withdrawn there while its address is still valid.
      TPE_ForgetScriptValue(e);
      delete e;
    }
  }
  entries.clear();
  ownsEntries = false;
  ownedEntryCount = 0;
}

void CSprite::FreeBitmaps() {
  // Frames without pixels are null in this list, and deleting null does nothing.
  for (CBitmap32* b : bitmaps) delete b;
  bitmaps.clear();
}

void CSprite::FreeTextures() {
  // The ids are reset but the slots stay, so a second call frees nothing twice. Callers that want
  // the list itself empty clear it afterwards, as Free does.
  for (int32_t& t : textures) {
    if (t >= 0) Texture_Free(t);
    t = -1;
  }
}

// The proxy stays with the collector (it frees it once it is no longer a root); a proxy of an
// earlier collector lifetime was freed with that collector and is not touched.
void CSprite::ReleaseProxy() {
  if (proxy && proxyLifetime == GC_GetLifetimeId()) {
    // The proxy can outlive the sprite until the next collection, so its back pointer is cleared
    // before the root is given up; otherwise Mark could follow it into a deleted sprite.
    proxy->sprite = nullptr;
    GC_RemovePermanentRoot(proxy);
  }
  proxy = nullptr;
}

void CSprite::Free() {
  FreeSWF();
  FreeSVG();
  FreeOwnedEntries();
  FreeBitmaps();
  // The sequence was made a permanent root when it was loaded, and that has to be taken back in
  // the same collector lifetime. After a restart of the collector the pointer is stale and is just
  // forgotten.
  if (sequence && proxyLifetime == GC_GetLifetimeId()) GC_RemovePermanentRoot(sequence);
  sequence = nullptr;
  ReleaseProxy();
  // Not deleted here: the nine-slice object belongs to the collector and becomes unreachable
  // through this sprite once the proxy has let go.
  nineSlice = nullptr;
  FreeTextures();
  textures.clear();
  FreeMasks();
  // From here on come the defaults of a new sprite. Methods that refill the sprite after Free,
  // such as CreateFromBitmap, must save beforehand what they want to keep.
  frameCount = 0;
  bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
  width = height = 1;
  xOrigin = yOrigin = 0;
  transparent = true;
  smooth = false;
  preload = true;
  bboxMode = BBOX_AUTOMATIC;
  collisionKind = COLLISION_PRECISE;
  name = nullptr;
  index = 0;
  delete skeletonData;
  skeletonData = nullptr;
  type = SPRITE_BITMAP;
}

// ---- the SPRT record ----

// A list of u32 page-entry offsets (0 gives a null entry) at `at`, preceded by its count.
bool CSprite::ReadEntryList(const SpriteRecordContext& ctx, uint32_t at, uint32_t* end) {
  uint32_t count = 0;
  // The size is computed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // pass the check.
  if (!DataImage_ReadU32(at, &count) || !DataImage_Has(at + 4, uint64_t(count) * 4)) {
    KZ_ERROR_PRINTF("SPRT chunk: the page-entry list of sprite %u runs past the end of the data file\n", ctx.index);
    return false;
  }
  entries.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t off = 0;
    // The result needs no check, as the whole list was found to lie inside the file above.
    DataImage_ReadU32(at + 4 + 4 * i, &off);
    if (off == 0) continue;
    // The entry is used in place, inside the data file image. It is not owned, and ownsEntries
    // stays false as Free left it, so FreeOwnedEntries will not delete it.
    entries[i] = reinterpret_cast<TexturePageEntry*>(DataImage_At(off, sizeof(TexturePageEntry)));
    if (!entries[i]) {
      KZ_ERROR_PRINTF("SPRT chunk: page entry %u of sprite %u at offset %u lies outside the data file\n", i, ctx.index,
                      off);
      return false;
    }
  }
  *end = at + 4 + 4 * count;
  // The caller reads on at the end position: a list at 1000 with 3 entries takes 4 + 12 bytes and
  // ends at 1016.
  return true;
}

// The frames' entry offsets at `at`, the stored-mask count and the stored masks. The masks are
// checked against the box of the record, which they are addressed with from then on.
bool CSprite::ReadFrameBody(const SpriteRecordContext& ctx, uint32_t at, int32_t frames) {
  // The extra 4 bytes are the mask count that follows the offsets, which lets the reads below go
  // without checks of their own.
  if (frames < 0 || !DataImage_Has(at, uint64_t(frames) * 4 + 4)) {
    KZ_ERROR_PRINTF("SPRT chunk: the frame list of sprite %u (%d frames) runs past the end of the data file\n",
                    ctx.index, frames);
    return false;
  }
  frameCount = frames;
  entries.assign(size_t(frames), nullptr);
  for (int32_t i = 0; i < frames; ++i) {
    uint32_t off = 0;
    DataImage_ReadU32(at + 4 * uint32_t(i), &off);
    if (off == 0) continue;
    entries[size_t(i)] = reinterpret_cast<TexturePageEntry*>(DataImage_At(off, sizeof(TexturePageEntry)));
    if (!entries[size_t(i)]) {
      KZ_ERROR_PRINTF("SPRT chunk: frame %d of sprite %u names a page entry at offset %u outside the data file\n", i,
                      ctx.index, off);
      return false;
    }
  }
  const uint32_t countAt = at + 4 * uint32_t(frames);
  uint32_t count = 0;
  DataImage_ReadU32(countAt, &count);
  storedMasks = nullptr;
  storedMaskCount = 0;
  if (count == 0) return true;
  // Uses the box already stored in the sprite, so LoadFromChunk has to read and check the box
  // before it calls this method.
  const int32_t left = int32_t(bboxLeft), top = int32_t(bboxTop), right = int32_t(bboxRight),
                bottom = int32_t(bboxBottom);
  // The edges are inclusive, so right equal to left is still one column wide and only a smaller
  // right edge is empty. An empty box is accepted when no masks are stored, since that case
  // returned above.
  if (right < left || bottom < top) {
    KZ_ERROR_PRINTF("SPRT chunk: sprite %u stores %u collision masks for an empty box (%d, %d, %d, %d)\n", ctx.index,
                    count, left, top, right, bottom);
    return false;
  }
  // Masks hold one bit per pixel, with rows padded to whole bytes. A box from 3 to 20 is 18 pixels
  // wide and takes 3 bytes a row; with rows 0 to 9 one mask takes 30 bytes.
  const uint64_t rows = uint64_t(bottom - top + 1), rowBytes = (uint64_t(right - left + 1) + 7) / 8;
  if (count > 0x7FFFFFFFu || !DataImage_Has(countAt + 4, uint64_t(count) * rows * rowBytes)) {
    KZ_ERROR_PRINTF("SPRT chunk: the %u collision masks of sprite %u (%llu x %llu bytes each) run past the end of the "
                    "data file\n",
                    count, ctx.index, (unsigned long long)rows, (unsigned long long)rowBytes);
    return false;
  }
  storedMaskCount = int32_t(count);
  // Points into the data file image, so the masks are neither copied nor freed by the sprite.
  storedMasks = DataImage_At(countAt + 4, 0);
  // Kept apart from the bounding box, which SetBBox may change later. The row length and position
  // of the stored masks still follow the box they were written for.
  storedLeft = left;
  storedTop = top;
  storedRight = right;
  storedBottom = bottom;
  // As many masks as frames means that each frame has its own: 4 masks for 4 frames set this, 1
  // mask for 4 frames does not.
  separateMasks = int64_t(count) == frames;
  return true;
}

bool CSprite::LoadFromChunk(const SpriteRecordContext& ctx) {
  Free();
  name = ctx.name;  // the readers' messages name the sprite
  storedMasks = nullptr;
  storedMaskCount = 0;
  // The fixed head is 15 words, or 60 bytes, so the reads through word() below need no further
  // range checks. Everything after it is checked piece by piece.
  const uint8_t* p = DataImage_At(ctx.offset, 15 * 4);
  if (!p) {
    KZ_ERROR_PRINTF("SPRT chunk: sprite %u at offset %u lies outside the data file\n", ctx.index, ctx.offset);
    return false;
  }
  auto word = [p](int k) { return int32_t(ReadLE32(p + 4 * k)); };
  width = word(1);
  height = word(2);
  // The record stores the edges in the order left, right, bottom, top, which differs from the
  // order used elsewhere in this class.
  bboxLeft = float(word(3));
  bboxRight = float(word(4));
  bboxBottom = float(word(5));
  bboxTop = float(word(6));
  transparent = word(7) != 0;
  smooth = word(8) != 0;
  preload = word(9) != 0;
  bboxMode = word(10);
  collisionKind = word(11);
  xOrigin = word(12);
  yOrigin = word(13);
  // This word also selects the layout: -1 announces the extended record, 0 means that the real
  // frame count follows in the next word, and a positive value is the frame count itself.
  const int32_t count = word(14);
  // AddFromSprite refuses a sprite with this flag as its destination, because such a sprite draws
  // through entries in the data file.
  fromDataFile = true;
  // The fields are already stored at this point, so a sprite whose loading failed holds partly
  // filled values and depends on the caller heeding the result.
  if (width < 0 || width >= kMaxSide || height < 0 || height >= kMaxSide || !InRange(word(3)) || !InRange(word(4)) ||
      !InRange(word(5)) || !InRange(word(6)) || !InRange(xOrigin) || !InRange(yOrigin) || bboxMode < 0 ||
      bboxMode > BBOX_MANUAL || collisionKind < 0 || collisionKind > COLLISION_SKELETON || count < -1) {
    KZ_ERROR_PRINTF("SPRT chunk: sprite %u at offset %u holds an impossible size, box, origin, box mode, collision "
                    "kind or frame count\n",
                    ctx.index, ctx.offset);
    return false;
  }
  uint32_t sequenceAt = 0, nineSliceAt = 0;
  if (count != -1) {
    type = SPRITE_BITMAP;
    if (count == 0) {
      uint32_t n = 0;
      // The upper limit keeps the count positive when it is converted to a signed 32-bit number
      // for ReadFrameBody.
      if (!DataImage_ReadU32(ctx.offset + 60, &n) || n > 0x7FFFFFFFu) {
        KZ_ERROR_PRINTF("SPRT chunk: the frame count of sprite %u lies outside the data file\n", ctx.index);
        return false;
      }
      if (!ReadFrameBody(ctx, ctx.offset + 64, int32_t(n))) return false;
    } else if (!ReadFrameBody(ctx, ctx.offset + 60, count)) {
      return false;
    }
  } else {
    uint32_t head[4];
    if (!DataImage_ReadWords(ctx.offset + 60, head, 4)) {
      KZ_ERROR_PRINTF("SPRT chunk: the extended record of sprite %u runs past the end of the data file\n", ctx.index);
      return false;
    }
    const uint32_t version = head[0];
    type = int32_t(head[1]);
    speed = DataImage_WordAsFloat(head[2]);
    speedType = int32_t(head[3]);
    // The body starts after the four words read above. Version 2 adds the sequence offset and
    // version 3 the nine-slice offset, so it begins at 76, 80 or 84 bytes from the start of the
    // record.
    uint32_t body = ctx.offset + 76;
    // A failed read is turned into 0xFFFFFFFF, so that one test below covers both offsets. An
    // offset of 0 stays legal and means that the sprite has no such data.
    if (version >= 2 && !DataImage_ReadU32(ctx.offset + 76, &sequenceAt)) sequenceAt = 0xFFFFFFFFu;
    if (version >= 3 && !DataImage_ReadU32(ctx.offset + 80, &nineSliceAt)) nineSliceAt = 0xFFFFFFFFu;
    if (version >= 2) body += 4;
    if (version >= 3) body += 4;
    if (sequenceAt == 0xFFFFFFFFu || nineSliceAt == 0xFFFFFFFFu || !std::isfinite(speed)) {
      KZ_ERROR_PRINTF("SPRT chunk: the extended record of sprite %u is cut short or holds an impossible speed\n",
                      ctx.index);
      return false;
    }
    frameCount = 0;
    uint32_t end = 0, n = 0;
    switch (type) {
      case SPRITE_BITMAP:
        if (!DataImage_ReadU32(body, &n) || n > 0x7FFFFFFFu) {
          KZ_ERROR_PRINTF("SPRT chunk: the frame count of sprite %u lies outside the data file\n", ctx.index);
          return false;
        }
        if (!ReadFrameBody(ctx, body + 4, int32_t(n))) return false;
        break;
      case SPRITE_SWF:
      case SPRITE_SVG: {
        uint32_t vectorVersion = 0;
        if (!DataImage_ReadU32(body, &vectorVersion)) {
          KZ_ERROR_PRINTF("SPRT chunk: the vector data of sprite %u lies outside the data file\n", ctx.index);
          return false;
        }
        end = body + 4;
        // Older vector data have no page-entry list: it is present from version 8 for SWF and from
        // version 1 for SVG. Without it the vector data follow the version word directly.
        if (vectorVersion >= (type == SPRITE_SWF ? 8u : 1u) && !ReadEntryList(ctx, body + 4, &end)) return false;
        // The vector data run to the end of the record, which the file does not state: the readers
        // are bounded by the end of the data file instead.
        const uint8_t* at = DataImage_At(end, 0);
        const size_t size = at ? DataImage_Size() - end : 0;
        if (!at || !(type == SPRITE_SWF ? LoadSWF(at, size, xOrigin, yOrigin) : LoadSVG(at, size, xOrigin, yOrigin))) {
          KZ_ERROR_PRINTF("SPRT chunk: the vector data of sprite %u are malformed\n", ctx.index);
          return false;
        }
        break;
      }
      case SPRITE_SKELETON:
        if (!ReadEntryList(ctx, body, &end)) return false;
        // The length of a skeleton animation is not a number of frames in the list, so the largest
        // count is used. FrameIndex then passes a frame such as 1000 through unwrapped, and
        // GetTexture wraps it over the entries instead.
        frameCount = 0x7FFFFFFF;
        SkeletonSprite_LoadFromChunk(this, end, ctx.index);
        break;
      default:
        KZ_ERROR_PRINTF("SPRT chunk: sprite %u has the unknown sprite type %d\n", ctx.index, type);
        return false;
    }
  }
  if (type != SPRITE_SWF && type != SPRITE_SVG) ComputeCullRadius();  // vector loaders set their own
  if (sequenceAt != 0) {
    if (!DataImage_Has(sequenceAt, 4)) {
      KZ_ERROR_PRINTF("SPRT chunk: the sequence of sprite %u at offset %u lies outside the data file\n", ctx.index,
                      sequenceAt);
      return false;
    }
    if (g_sequenceReader) {
      // The word at the offset itself is skipped and the reader starts behind it. A reader that
      // returns null leaves the sprite without a sequence, which is not treated as a failure.
      if (CSequence* s = g_sequenceReader(sequenceAt + 4)) {
        // The sequence's origin replaces the one read from the record.
        xOrigin = int32_t(s->xorigin);
        yOrigin = int32_t(s->yorigin);
        GC_AddPermanentRoot(s);
        sequence = s;
        // Remembers the collector lifetime in which the root was added, so that Free removes it
        // only from that same collector.
        proxyLifetime = GC_GetLifetimeId();
      }
    }
  }
  if (nineSliceAt != 0) {
    // Ten words: four margins, the enabled flag and five tile modes.
    uint32_t w[10];
    if (!DataImage_ReadWords(nineSliceAt, w, 10)) {
      KZ_ERROR_PRINTF("SPRT chunk: the nine-slice data of sprite %u at offset %u lies outside the data file\n",
                      ctx.index, nineSliceAt);
      return false;
    }
    auto* ns = new CNineSliceData();
    ns->left = int32_t(w[0]);
    ns->top = int32_t(w[1]);
    ns->right = int32_t(w[2]);
    ns->bottom = int32_t(w[3]);
    ns->enabled = w[4] != 0;
    for (int i = 0; i < 5; ++i) ns->tileModes[i] = int32_t(w[5 + i]);
    ns->cache.dirty = true;
    // Hands the object to the sprite through the proxy, which keeps it reachable for the
    // collector. Storing the pointer directly would leave it open to being collected.
    SetNineSlice(ns);
  }
  return true;
}

// ---- operations on the whole sprite ----

int32_t CSprite::FrameIndex(double frame) const {
  if (frameCount <= 0) return 0;
  // Nearly every draw asks for a frame the sprite has: then floor, wrap and clamp change nothing
  // (truncation is the floor of a number that is not negative).
  if (frame >= 0 && frame < double(frameCount)) return int32_t(frame);
  // With 8 frames, 9.7 becomes 9 and then 1, while -0.5 becomes -1 and then 7. Taking the floor
  // before wrapping makes negative frames count backwards from the last one.
  const double f = std::floor(frame);
  // NaN also ends up here, since it fails both comparisons above. It and the infinities give frame
  // 0 instead of an undefined conversion to an integer.
  if (!std::isfinite(f)) return 0;
  double r = std::fmod(f, double(frameCount));
  // fmod keeps the sign of its first argument, so a negative remainder is moved up into the range.
  if (r < 0) r += frameCount;
  int32_t i = int32_t(r);
  return i >= frameCount ? frameCount - 1 : i;
}

bool CSprite::NineSliceEnabled() const { return nineSlice && nineSlice->enabled; }

// The frame wraps around, so -1 gives the last frame. The list can be shorter than the frame
// count, as with skeletons, and then the answer is null.
TexturePageEntry* CSprite::GetEntry(int32_t frame) const {
  if (frameCount <= 0 || entries.empty()) return nullptr;
  const size_t f = size_t(FrameIndex(frame));
  return f < entries.size() ? entries[f] : nullptr;
}

void CSprite::GetFrameBounds(int32_t frame, float out[4]) const {
  out[0] = out[1] = out[2] = out[3] = 0;
  // Frames are not wrapped here: one out of range gets the all-zero bounds set above, as does a
  // frame for which no data are found.
  if (frame < 0 || frame >= frameCount) return;
  if (type == SPRITE_SWF && vectorSWF && size_t(frame) < vectorSWF->frames.size()) {
    const VectorFrame& f = vectorSWF->frames[size_t(frame)];
    out[0] = f.minX, out[1] = f.minY, out[2] = f.maxX, out[3] = f.maxY;
    return;
  }
  if (type == SPRITE_SVG && vectorSVG) {
    const VectorShape& s = vectorSVG->shape;
    out[0] = s.minX, out[1] = s.minY, out[2] = s.maxX, out[3] = s.maxY;
    return;
  }
  if (type != SPRITE_BITMAP) return;
  // Entries take precedence over bitmaps. Once there is an entry list, a null entry yields zero
  // bounds and the bitmaps are not consulted.
  if (!entries.empty()) {
    const TexturePageEntry* e = size_t(frame) < entries.size() ? entries[size_t(frame)] : nullptr;
    if (!e) return;
    out[0] = e->drawX;
    out[1] = e->drawY;
    out[2] = float(e->drawX + e->srcW);
    out[3] = float(e->drawY + e->srcH);
    return;
  }
  if (size_t(frame) < bitmaps.size() && bitmaps[size_t(frame)])
    bitmaps[size_t(frame)]->GetOpaqueBounds(&out[0], &out[1], &out[2], &out[3]);
}

int64_t CSprite::GetTexture(int32_t frame) const {
  // Vector sprites have no texture per frame to hand out, so they give -1 like a sprite without
  // frames.
  if (type == SPRITE_SWF || type == SPRITE_SVG || frameCount <= 0) return -1;
  int32_t f = FrameIndex(frame);
  if (type == SPRITE_SKELETON) {
    if (entries.empty()) return -1;
    // Wraps over the number of entries, not the frame count: with 3 entries, frame 7 gives entry 1
    // and frame -1 gives entry 2.
    f = int32_t(Math_WrapFloat(float(frame), float(entries.size())));
    return TPE_ToScriptValue(entries[size_t(f) % entries.size()]);
  }
  // With entries the result is a script value standing for the entry; without them it is the plain
  // texture id of the frame. Callers have to expect both kinds.
  if (!entries.empty()) return size_t(f) < entries.size() ? TPE_ToScriptValue(entries[size_t(f)]) : -1;
  return size_t(f) < textures.size() ? textures[size_t(f)] : -1;
}

void CSprite::SetNineSlice(CNineSliceData* object) {
  nineSlice = object;
  if (object) {
    // A proxy from an earlier collector lifetime is already freed, so the pointer is dropped
    // without being followed and a new proxy is made below.
    if (proxy && proxyLifetime != GC_GetLifetimeId()) proxy = nullptr;
    if (!proxy) {
      proxy = new Sprite_GCProxy(this);
      proxyLifetime = GC_GetLifetimeId();
      // As a permanent root the proxy stays alive as long as the sprite holds a nine-slice object,
      // and that object stays alive through it.
      GC_AddPermanentRoot(proxy);
    }
    // The collector must learn of the new reference from the proxy, which may already have been
    // visited when an existing proxy is reused.
    GC_WriteBarrier(proxy, reinterpret_cast<KZObjectBase*>(object));
  } else {
    ReleaseProxy();
  }
}

void CSprite::SetBBox(float left, float top, float right, float bottom) {
  // The edges can be set by hand in manual mode only; in the other modes the call has no effect,
  // because the box is computed.
  if (bboxMode != BBOX_MANUAL) return;
  // Rebuilding the masks is the costly part, so an unchanged box returns early.
  if (left == bboxLeft && top == bboxTop && right == bboxRight && bottom == bboxBottom) return;
  bboxLeft = left;
  bboxTop = top;
  bboxRight = right;
  bboxBottom = bottom;
  BuildMasksFromBitmaps();
}

void CSprite::SetBBoxMode(int32_t mode) {
  // An unknown mode or the current one changes nothing. Otherwise the box is brought in line with
  // the new mode at once.
  if (mode < BBOX_AUTOMATIC || mode > BBOX_MANUAL || mode == bboxMode) return;
  bboxMode = mode;
  UpdateBBox();
}

// ---- shared routines ----

float Math_WrapFloat(float a, float period) {
  // A period that is not positive returns the value unchanged, which avoids dividing by zero. With
  // a period of 360, -30 becomes 330, and 370 becomes 10: the second fmod removes the period added
  // for the sake of negative values.
  if (period <= 0 || (a >= 0 && a < period)) return a;
  return std::fmod(std::fmod(a, period) + period, period);
}

uint32_t Hash_CString(const char* text) {
  // The seed is fixed at 0, so equal texts give equal hashes wherever this is used. Null is
  // accepted and hashes to 0.
  return text ? MurmurHash3_x86_32(text, int(std::strlen(text)), 0) : 0;
}

bool Hash_CStringEquals(const char* a, const char* b) {
  // Two null pointers count as equal, while null and a text do not; strcmp must not be given a
  // null pointer.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

int32_t Surface_GetBytesPerPixel(uint32_t format) {
  switch (format) {
    case 6:
    case 8:
    case 10: return 4;
    case 9:
    case 11:
    case 13: return 2;
    case 14: return 8;
    case 15: return 16;
    // Covers the one-byte format surface_r8unorm (12) as well as unknown formats, so the result is
    // never zero and can be used as a divisor.
    default: return 1;
  }
}
