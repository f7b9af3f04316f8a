// The camera table: cameras by id. Ids only count up and are never reused.
#include "runner/layer/Camera.h"

#include <unordered_map>

#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Surface.h"

namespace {
std::unordered_map<int32_t, CCamera*>& Cameras()
{
    static std::unordered_map<int32_t, CCamera*> cameras;
    return cameras;
}
int32_t s_nextId = 0;

CCamera* Register(CCamera* c)
{
    c->id = s_nextId++;
    Cameras()[c->id] = c;
    return c;
}
}  // namespace

CCamera* CameraManager::CreateFromRoomView(float x, float y, float width, float height, int32_t borderX,
                                           int32_t borderY, int32_t speedX, int32_t speedY, int32_t follow)
{
    auto* c = new CCamera();
    c->viewX = x;
    c->viewY = y;
    c->viewWidth = width;
    c->viewHeight = height;
    c->angle = 0;
    c->borderX = borderX;
    c->borderY = borderY;
    c->speedX = (float)speedX;
    c->speedY = (float)speedY;
    c->followObject = follow;
    return Register(c);
}

CCamera* CameraManager::Clone(int32_t id)
{
    CCamera* from = GetCamera(id);
    if (!from) return nullptr;
    return Register(new CCamera(*from));
}

CCamera* CameraManager::GetCamera(int32_t id)
{
    auto it = Cameras().find(id);
    return it == Cameras().end() ? nullptr : it->second;
}

void CameraManager::DestroyCamera(int32_t id)
{
    auto it = Cameras().find(id);
    if (it == Cameras().end()) return;
    delete it->second;
    Cameras().erase(it);
    // Saved surface-target entries that name it restore only their view rectangle.
    Surface_ForgetCamera(id);
}

int32_t CameraManager::Count() { return (int32_t)Cameras().size(); }

void CameraManager_Reset()
{
    for (auto& [id, c] : Cameras()) delete c;
    Cameras().clear();
}

void Camera_SetViewForTarget(float x, float y, float width, float height, float angle)
{
    Graphics_SetViewArea(x, y, width, height, angle);
}
