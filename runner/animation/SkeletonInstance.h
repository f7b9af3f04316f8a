// The per-instance animation state of a skeleton sprite, as instances need it: made when an
// instance takes a skeleton sprite, dropped when the sprite changes, copied with the instance.
//
// Not here yet: the skeleton runtime itself (skeleton data, poses, animation mixing, bounds and
// collision, drawing); the state only carries the animation time and the frame count of the
// current animation that the image index is scaled by.
#pragma once
#include <cstdint>

class CSkeletonInstance {
public:
    float time = 0;          // animation time of track 0
    int32_t sprite = -1;     // the skeleton sprite it animates
    int32_t frameCount = 0;  // frames of the current animation

    CSkeletonInstance(int32_t spriteIndex, int32_t frames) : sprite(spriteIndex), frameCount(frames) {}
    CSkeletonInstance(const CSkeletonInstance&) = default;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // The frame count of the current animation (track 0).
    int32_t GetAnimationFrames() const { return frameCount; }
};
