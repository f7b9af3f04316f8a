// Cameras as rooms need them: a camera made from a room view record, cloned when a live room is
// built from its template, found by id and destroyed with the room that owns it.
//
// Not here yet: camera updates (following, borders and speeds), view and projection matrices from
// cameras, and the camera built-ins.
//
// Main thread only.
#pragma once
#include <cstdint>

class CCamera {
public:
    int32_t id = -1;
    float viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    float angle = 0;
    int32_t borderX = 32, borderY = 32;
    float speedX = -1, speedY = -1;
    int32_t followObject = -1;
    bool keepAcrossRooms = false;
};

struct CameraManager {
    // A new camera from a view record's rectangle, borders, speeds and follow object (angle 0).
    static CCamera* CreateFromRoomView(float x, float y, float width, float height, int32_t borderX, int32_t borderY,
                                       int32_t speedX, int32_t speedY, int32_t follow);
    // A new camera copying every setting of the camera `id`; null when it does not exist.
    static CCamera* Clone(int32_t id);
    static CCamera* GetCamera(int32_t id);
    static void DestroyCamera(int32_t id);
    static int32_t Count();
};
// Destroys every camera (before the second pass of loading and at shutdown). Ids keep counting up.
void CameraManager_Reset();
// The view of a render target that was just bound (surfaces call it): until cameras carry their
// own matrices the rectangle and angle become the view area (Graphics_SetViewArea), as the room's
// views do.
void Camera_SetViewForTarget(float x, float y, float width, float height, float angle);
