// Sprite collision masks read from the SPRT chunk (box, origin, kind, frame count).
#include "runner/motion/Collision_Masks.h"

#include <memory>
#include <vector>

#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/run/Console.h"

namespace {

// Indexed by sprite number, with null for an index that has no sprite. Each mask is its own
// allocation, so a pointer from CollisionMasks_Get survives growth of the table but dangles once
// that index is set again or the table is cleared.
std::vector<std::unique_ptr<CCollisionMask>> s_table;
std::vector<std::unique_ptr<CCollisionMask>>& Table() { return s_table; }

// Sizes beyond this are refused: no sprite is larger, and the box arithmetic stays exact in floats.
constexpr int32_t kMaxSide = 1 << 20;
// Caps the number of sprites in the chunk as well as the frames of one sprite.
constexpr int32_t kMaxFrames = 1 << 20;

}  // namespace

const CCollisionMask* CollisionMasks_Get(int32_t sprite) {
    auto& t = Table();
    if (sprite < 0 || (size_t)sprite >= t.size()) return nullptr;
    return t[(size_t)sprite].get();
}

// The -1 keeps a missing sprite apart from one that exists with 0 frames.
int32_t CollisionMasks_FrameCount(int32_t sprite) {
    const CCollisionMask* m = CollisionMasks_Get(sprite);
    return m ? m->frameCount : -1;
}

// A negative index is ignored. Growth leaves null gaps: setting index 5 in an empty table gives a
// count of 6, with 0 to 4 naming no sprite.
void CollisionMasks_Set(int32_t sprite, const CCollisionMask& mask) {
    if (sprite < 0) return;
    auto& t = Table();
    if ((size_t)sprite >= t.size()) t.resize((size_t)sprite + 1);
    t[(size_t)sprite] = std::make_unique<CCollisionMask>(mask);
}

void CollisionMasks_Clear() { Table().clear(); }

// Counts slots, empty ones included, so it is one past the highest index and not the number of
// sprites.
int32_t CollisionMasks_Count() { return (int32_t)Table().size(); }

// The old table goes first, so masks obtained earlier are invalid even when the load fails.
bool CollisionMasks_LoadChunk(const CChunk& chunk) {
    CollisionMasks_Clear();
    uint32_t count;
    const uint8_t* offsets;
    if (!Chunk_CountedList(chunk, 0, &count, &offsets) || count > (uint32_t)kMaxFrames) {
        KZ_ERROR_PRINTF("SPRT chunk: the sprite count does not fit the chunk's %u bytes\n", chunk.size);
        return false;
    }
    // Sized before any record is read: after a failure at sprite i the count is still the full
    // one, and the slots from i on are null.
    Table().resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = ReadLE32(offsets + 4 * i);
        if (entry == 0) continue;
        // 15 words: name .. frame count.
        const uint8_t* p = DataImage_At(entry, 15 * 4);
        if (!p) {
            KZ_ERROR_PRINTF("SPRT chunk: sprite %u at offset %u lies outside the data file\n", i, entry);
            return false;
        }
        // Reads word k as signed; k must stay within 0 to 14, the 60 bytes requested above.
        auto w = [p](int k) { return (int32_t)ReadLE32(p + 4 * k); };
        CCollisionMask m;
        m.width = w(1);
        m.height = w(2);
        m.bboxLeft = w(3);
        m.bboxRight = w(4);
        m.bboxBottom = w(5);
        m.bboxTop = w(6);
        m.collisionKind = w(11);
        m.originX = (float)w(12);
        m.originY = (float)w(13);
        int32_t frames = w(14);
        // The origin is tested on its integer words, before float rounding could matter. Negative
        // box sides and origins are allowed, while sizes and frame counts must be at least 0.
        bool sane = m.width >= 0 && m.width <= kMaxSide && m.height >= 0 && m.height <= kMaxSide &&
                    m.bboxLeft > -kMaxSide && m.bboxLeft < kMaxSide && m.bboxRight > -kMaxSide &&
                    m.bboxRight < kMaxSide && m.bboxTop > -kMaxSide && m.bboxTop < kMaxSide &&
                    m.bboxBottom > -kMaxSide && m.bboxBottom < kMaxSide && w(12) > -kMaxSide && w(12) < kMaxSide &&
                    w(13) > -kMaxSide && w(13) < kMaxSide && frames >= 0 && frames <= kMaxFrames &&
                    m.collisionKind >= 0 && m.collisionKind <= CCollisionMask::kSkeleton;
        if (!sane) {
            KZ_ERROR_PRINTF("SPRT chunk: sprite %u at offset %u holds an impossible size, box, origin, kind or "
                            "frame count\n",
                            i, entry);
            return false;
        }
        // The frame offsets must lie in the file too, although only their number is used here.
        if (frames > 0 && !DataImage_Has(entry + 15 * 4, (uint64_t)frames * 4)) {
            KZ_ERROR_PRINTF("SPRT chunk: the frame list of sprite %u runs past the end of the data file\n", i);
            return false;
        }
        m.frameCount = frames;
        Table()[i] = std::make_unique<CCollisionMask>(m);
    }
    return true;
}
