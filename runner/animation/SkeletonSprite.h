// The skeleton data of a skeleton sprite: the atlas with one texture per page, the skeleton data
// read from JSON and the reader (which keeps the last error text). Loaded from the scrambled texts
// of the data file (page textures from the sprite's page entries) or from a ".json" and ".atlas"
// file pair (page images read beside them).
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/skeleton/Skeleton.h"

class CInstance;
class CSkeletonInstance;
class CSprite;
struct TexturePageEntry;

// Page images handed in by the caller (background loads read and decode them beforehand): the
// texture of the page at `path` and its size, or -1 (the page then draws nothing).
struct SkeletonPageSource {
    int32_t (*texture)(void* context, const char* path, int32_t* width, int32_t* height) = nullptr;
    void* context = nullptr;
};

// A page's texture: a region of a data-file texture page, or a texture of its own.
struct SkeletonPageTexture {
    TexturePageEntry* entry = nullptr;
    int32_t texture = -1;
    bool borrowed = false;
};

class CSkeletonSprite {
public:
    kzskel::CSkeletonJson* json = nullptr;
    kzskel::CSkeletonData* data = nullptr;
    kzskel::CAtlas* atlas = nullptr;
    kzskel::CSkeletonClipping* clipper = nullptr;
    bool premultiplied = false;

    CSkeletonSprite() = default;
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // Data-file forms. `block` holds the scrambled JSON text, then the scrambled atlas text (then,
    // for the multi-page form, 12 bytes per page: width, height, a third value). `entries` are the
    // sprite's page entries (page i uses entry i; extra atlas pages reuse the last). False, with
    // LastError set, when the block is too short or a text does not read.
    bool LoadFromData(const uint8_t* block, uint32_t blockSize, uint32_t jsonLength, uint32_t atlasLength,
                      int32_t third, int32_t width, int32_t height, TexturePageEntry* entry);
    bool LoadFromDataPages(const uint8_t* block, uint32_t blockSize, uint32_t jsonLength, uint32_t atlasLength,
                           int32_t pageCount, const std::vector<TexturePageEntry*>& entries);
    // "dir/name.json": reads "dir/name.atlas" and "dir/name.json" (save area first, then the
    // bundle) and each page image beside them. False when a file is missing or does not read.
    bool LoadFromFile(const char* jsonPath);
    bool LoadFiles(const std::string& base, const std::string& dir);
    // Atlas and JSON texts already read; page names relative to `dir`; page textures from `pages`.
    bool LoadFromTexts(const std::string& atlasText, const std::string& jsonText, const std::string& dir,
                       const SkeletonPageSource& pages);

    bool IsValid() const { return json && data && atlas; }
    bool IsPremultiplied() const { return premultiplied; }
    int32_t GetNumAtlasPages() const { return atlas ? int32_t(atlas->pages.size()) : 0; }
    // The texture index of page n (0 for n <= 0 or past the last page): the entry's texture page
    // or the page's own texture; -1 without atlas or page texture.
    int32_t GetAtlasTextureID(int32_t n) const;
    // Sorted distinct attachment names any skin holds for the slot (empty for an unknown slot).
    std::vector<std::string> GetSlotAttachmentNames(const std::string& slot) const;
    std::vector<std::string> ListAnimations() const;
    std::vector<std::string> ListBones() const;
    std::vector<std::string> ListSkins() const;
    std::vector<std::string> ListSlots() const;

    // Draws the posed skeleton's attachments, turned by -angle about the pivot.
    void DrawSkeleton(const kzskel::CSkeleton& skeleton, uint32_t colour, float alpha, float angle, float pivotX,
                      float pivotY);

    // The last load error (reader's or file's), bounded in length.
    static const std::string& LastError();

    // The drawing of type-2 sprites (the sprite's skeleton data draws): posed by the current skeleton
    // instance's own state when one is set, else by a temporary state at the given frame.
    static void Draw(CSprite* sprite, double frame, float x, float y, float xs, float ys, float angle,
                     uint32_t colour, float alpha);
    // draw_skeleton: the instance's own state when given (the caller passes it only when the instance's
    // sprite is this sprite), else a temporary one. A given animation is set only when it differs from
    // track 0's, no name sets the first animation every time; the skin likewise (no name: default).
    static void DrawWith(CSprite* sprite, const char* animation, const char* skin, float frame, float x, float y,
                         float xs, float ys, float angle, uint32_t colour, float alpha, CInstance* instance);
    // draw_skeleton_time: a temporary state at frame floor(time x game speed + 0.5), one frame lasting
    // 1 / game speed.
    static void DrawTime(CSprite* sprite, const char* animation, const char* skin, float time, float x, float y,
                         float xs, float ys, float angle, uint32_t colour, float alpha);
    // draw_skeleton_collision: the bounding boxes of a temporary state's pose.
    static void DrawCollision(CSprite* sprite, const char* animation, float frame, float x, float y, float xs,
                              float ys, float angle);
    // draw_skeleton_instance: a copy of the source state (its attachments and skin) posed and drawn.
    static void DrawInstance(CSprite* sprite, const CSkeletonInstance& source, const char* animation,
                             const char* skin, float frame, float x, float y, float xs, float ys, float angle,
                             uint32_t colour, float alpha);
    // Draws bounding-box polygons and their box as lines (skeleton_collision_draw_set).
    static void DrawBounds(const kzskel::CSkeletonBounds& bounds);
};

// The slot-blend-mode switch of draw_enable_skeleton_blendmodes.
void Skeleton_SetBlendModesEnabled(bool on);
bool Skeleton_GetBlendModesEnabled();
// The tint-black value last uploaded to the current shader's "vx_SpineTintBlackColour" uniform
// (r, g, b, a), or null when the shader seen at the last skeleton draw has no such uniform.
const float* Skeleton_LastTintBlack();
// Points the runtime's memory at the memory manager and installs the atlas page hooks.
void Skeleton_Init();

// The skeleton body of a type-2 SPRT record after its page-entry list (at `at`): format version,
// a word not used, the JSON and atlas lengths, then one page (version <= 1: width, height, third
// value) or a page count (versions 2 and 3), then the data block. A record whose skeleton does not
// read keeps the sprite without skeleton data and reports the reader's error.
void SkeletonSprite_LoadFromChunk(CSprite* sprite, uint32_t at, uint32_t index);
// The drawing of a type-2 sprite for an instance: posed by the instance's own state.
void SkeletonSprite_DrawInstance(CSprite* sprite, CInstance* instance);
// sprite_add of a ".json" file: the skeleton and its atlas beside it, at once. False (nothing
// changed) when they do not read.
bool SkeletonSprite_LoadFile(CSprite* sprite, const char* jsonPath);
// Makes loaded skeleton data the sprite's (it takes `skeleton`): type, frame count, and the size,
// origin and full box of the setup pose, as for a ".json" file.
void SkeletonSprite_Adopt(CSprite* sprite, CSkeletonSprite* skeleton);
// Puts the skeleton in its setup pose (bones, slots, world transform), then the axis-aligned box
// (left, top, right, bottom) of the world vertices of every region (its four corners) and mesh
// (every vertex) attachment, each edge truncated to an integer. False, with a zero box, when there
// is no such attachment.
bool Skeleton_ComputeAttachmentBounds(kzskel::CSkeleton* skeleton, float out[4]);
