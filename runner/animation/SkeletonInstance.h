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

class CSkeletonInstance {
public:
    int32_t sprite = -1;  // the skeleton sprite it animates
    float lastFrame = 0;
    int32_t lastDirection = 0;
    bool drawCollision = false;
    bool dirty = false;
    float lastAngle = 0;
    kzskel::CSkeleton* skeleton = nullptr;
    kzskel::CSkeletonBounds* bounds = nullptr;
    const kzskel::CAnimation* currentAnimation = nullptr;
    kzskel::CAnimationState* state = nullptr;
    kzskel::CAnimationStateData* stateData = nullptr;
    const kzskel::CSkeletonData* skeletonData = nullptr;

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
    bool SetSkinByName(const char* name);

    // Bounds and collision after a pose (no instance, no sprite).
    bool GetBoundingBox(float frame, float x, float y, float xs, float ys, float angle, float out[4]);
    bool CollidePoint(float frame, float x, float y, float xs, float ys, float angle, float px, float py);
    bool CollideLine(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                     float y2);
    bool CollideRectangle(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                          float y2);
    bool CollideEllipse(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                        float y2);

private:
    double SecondsPerFrame(const CSprite* spr) const;
    bool BadTrack(int track) const;
};

// The instance being drawn or posed (skeleton events go to it); null outside.
extern CInstance* g_CurrentSkeletonInstance;
// The instance's skeleton state (made on first use), or null for other sprites.
CSkeletonInstance* SkeletonInstance_Get(CInstance* instance);
// Installs the instance services (whether a sprite is a skeleton sprite).
void SkeletonInstance_Init();
// The game speed the frame queries use (frames per second, truncated to an integer).
int32_t SkeletonInstance_GameSpeed();
