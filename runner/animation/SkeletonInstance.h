// The per-instance skeleton of a skeleton sprite: its own posed skeleton, animation state and
// bounding-box polygons made from the sprite's shared skeleton data. The instance's image index is
// a frame number: posing turns frame, position, scales and angle into a posed skeleton, stepping
// the animation by the frame difference (a step across the loop point wraps forwards, one frame
// back steps the tracks back). The instance angle is never given to the bones: bounds and drawn
// vertices are turned about the skeleton position instead.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/skeleton/Skeleton.h"

class CInstance;
class CSprite;
class CSkeletonSprite;
class CSkeletonSkin;

// A region attachment made from a frame of a bitmap sprite, with the one-page atlas that holds its
// region. Owned by one skeleton state.
struct SkeletonCustomAttachment {
    kzskel::CAtlas* atlas = nullptr;
    kzskel::CRegionAttachment* attachment = nullptr;
};

class CSkeletonInstance {
public:
    int32_t sprite = -1;  // the skeleton sprite it animates
    float lastFrame = 0;
    int32_t lastDirection = 0;
    bool drawCollision = false;
    bool dirty = false;
    float lastAngle = 0;
    uint32_t poseSerial = 0;  // counts the poses that were recomputed
    uint32_t boxSerial = 0;   // poseSerial at the last GetBoundingBox
    bool boxKnown = false;
    float boxArgs[6] = {};    // its frame, position, scales and angle
    kzskel::CSkeleton* skeleton = nullptr;
    kzskel::CSkeletonBounds* bounds = nullptr;
    const kzskel::CAnimation* currentAnimation = nullptr;
    kzskel::CAnimationState* state = nullptr;
    kzskel::CAnimationStateData* stateData = nullptr;
    const kzskel::CSkeletonData* skeletonData = nullptr;
    std::vector<SkeletonCustomAttachment> customAttachments;  // names unique within the state
    CSkeletonSkin* skinObject = nullptr;                       // a held script-made skin, or null
    // The instance whose collision box this state poses (set when the box is prepared; not copied):
    // the skeleton events of that pose go to it.
    CInstance* owner = nullptr;

    // The state of an instance of sprite `spriteIndex` (empty when it has no skeleton data).
    CSkeletonInstance(int32_t spriteIndex, int32_t frames);
    explicit CSkeletonInstance(const CSkeletonSprite* skeletonSprite, int32_t spriteIndex = -1);
    CSkeletonInstance(const CSkeletonInstance& source);  // a copy, posed as the source
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;
    ~CSkeletonInstance();

    void Init(const kzskel::CSkeletonData* data);
    void CopyFrom(const CSkeletonInstance& source);

    // True when the pose was recomputed. With an instance, its animation-update event runs.
    bool Pose(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
              CSprite* spr);
    bool UpdateForInstance(CInstance* instance);
    void UpdateBounds();

    bool SetAnimation(const char* name, bool loop, CInstance* instance);
    bool SetAnimationExt(const char* name, int track, bool loop, CInstance* instance);
    void ClearTrack(int track, bool toEmpty, float mixDuration);
    std::string GetAnimationName(int track) const;
    // Frames of the track's animation at the sprite's seconds per frame (0 for a bad track).
    float GetAnimationFrames(const CSprite* spr, int track) const;
    // Frames of track 0 at this state's sprite's speed.
    float GetAnimationFrames() const;
    float GetAnimationFrame(int track) const;
    void SetAnimationFrame(int track, float frame);
    bool IsFinished(int track) const;
    bool IsLooping(int track) const;
    void SetMix(const char* from, const char* to, float duration);
    // Frames (game speed x time) at which the animation's event timeline fires `event`; false with
    // a warning when the animation or its event timeline is missing.
    bool GetEventFrames(const char* animation, const char* event, std::vector<float>* out) const;
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrameCount(const char* name) const;
    // A null name selects the data's default skin. A held skin object is released first; the slots
    // reset only when the skin changes.
    bool SetSkinByName(const char* name);
    void SetSkinObject(CSkeletonSkin* skin);
    std::string GetSkinName() const;
    // Draw order from the slot order; colours and attachments from the setup values.
    void ResetSlots();

    // ---- custom attachments, attachments and slots (SkeletonInstanceScript.cpp) ----

    // A region attachment from a frame of a bitmap sprite (see the built-ins); 1 when made, -1 when
    // the sprite cannot serve, 0 when a name already exists without `replace` (a script error).
    int32_t CreateAttachmentFromSprite(const char* name, CSprite* spr, int32_t frame, float xorigin, float yorigin,
                                       float xscale, float yscale, float rotation, int32_t colour, float alpha,
                                       bool replace);
    bool DestroyAttachment(const char* name);
    const kzskel::CAttachment* FindCustomAttachment(const char* name) const;
    // The attachment name when the slot can show it (skins of the data unless customOnly, then the
    // custom attachments); null otherwise.
    const char* FindAttachment(const char* slot, const char* name, bool customOnly) const;
    // A null name clears the slot. False when nothing changed.
    bool SetAttachment(const char* slot, const char* name, bool customOnly);
    // The slot's attachment name, or null.
    const char* GetAttachment(const char* slot) const;
    void ReplaceAttachmentInSlots(const kzskel::CAttachment* old, const kzskel::CAttachment* replacement);
    float GetSlotAlpha(const char* slot) const;
    // 0xFFBBGGRR, or -1 for an unknown slot.
    int64_t GetSlotColour(const char* slot) const;
    bool SetSlotAlpha(const char* slot, float alpha);
    bool SetSlotColour(const char* slot, uint32_t colour);
    // Appends one new ds_map per slot {"name", "bone", "attachment"}.
    void GetSlotData(int32_t list) const;
    // A new skin object (skeleton_skin_create) holding the attachments of the named skins of this
    // state's skeleton data; a missing name is logged and skipped.
    CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& skins) const;
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(CInstance* instance, const char* bone, int32_t map);
    bool SetBoneState(CInstance* instance, const char* bone, int32_t map);
    // Bounds of the current pose (no new pose).
    bool GetMinMax(float out[4]);
    int32_t GetNumBounds();
    // The box's name and polygon for a valid index.
    bool GetBounds(int32_t index, std::string* name, std::vector<float>* polygon);
    // Slot names whose attachment covers (px, py), top-most first, into the list (cleared first).
    static void FindSlotsAt(CSprite* spr, CInstance* instance, const char* animation, const char* skin, float frame,
                            float x, float y, float xs, float ys, float angle, float px, float py, int32_t list);

    // Bounds and collision after a pose (no instance, no sprite).
    bool GetBoundingBox(float frame, float x, float y, float xs, float ys, float angle, float out[4]);
    // Whether a box taken now would differ from the last GetBoundingBox: other arguments, or the
    // pose recomputed since (a draw, a new animation).
    bool BoxChanged(float frame, float x, float y, float xs, float ys, float angle) const;
    bool CollidePoint(float frame, float x, float y, float xs, float ys, float angle, float px, float py);
    bool CollideLine(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                     float y2);
    bool CollideRectangle(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                          float y2);
    bool CollideEllipse(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                        float y2);
    // Both posed: an edge of one of the other's polygons meets one of this state's polygons.
    bool CollideSkeleton(float frame, float x, float y, float xs, float ys, float angle, CSkeletonInstance* other,
                         float oframe, float ox, float oy, float oxs, float oys, float oangle);
    // Against the precise mask of another sprite placed at (ox, oy) with its box `obox`.
    bool CollideMask(float frame, float x, float y, float xs, float ys, float angle, const CSprite* other,
                     const float obox[4], float oframe, float ox, float oy, float oxs, float oys, float oangle);

private:
    double SecondsPerFrame(const CSprite* spr) const;
    void FreeCustomAttachments();
    void CopyCustomAttachments(const CSkeletonInstance& source);
    bool BadTrack(int track) const;
};

// The instance being drawn or posed (skeleton events go to it); null outside.
extern CInstance* g_CurrentSkeletonInstance;
// The instance's skeleton state (made on first use), or null for other sprites.
CSkeletonInstance* SkeletonInstance_Get(CInstance* instance);
// The skin object a script made with skeleton_skin_create (script object kind 23): it owns a skin
// that holds (without owning) the attachments of the skins it was made from. A skeleton state that
// wears it keeps it rooted.
class CSkeletonSkin;
// The skin object a script value holds, or null.
CSkeletonSkin* SkeletonSkin_FromValue(const struct RValue* value);
void SkeletonSkin_ToValue(CSkeletonSkin* skin, struct RValue* out);
const kzskel::CSkin* SkeletonSkin_Skin(const CSkeletonSkin* skin);
// Drops one wearer's hold (nothing for an object the collector already freed).
void SkeletonSkin_Release(CSkeletonSkin* skin);
// Installs the instance services (whether a sprite is a skeleton sprite).
void SkeletonInstance_Init();
// The game speed the frame queries use (frames per second, truncated to an integer).
int32_t SkeletonInstance_GameSpeed();
