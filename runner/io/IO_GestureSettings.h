// The gesture recognisers' thresholds, as scripts set them. Times are kept in whole microseconds;
// distances in inches, speeds in inches per second, angles in degrees.
//
// Main thread only.
#pragma once
#include <cstdint>

struct GestureSettings {
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f;
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;
    float pinchAngleAway = 45.0f;
    float pinchOppositeAngle = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};

GestureSettings& Gesture_Settings();
// Back to the defaults (game restart).
void Gesture_ResetSettings();
