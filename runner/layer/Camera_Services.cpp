// What other modules need of cameras, installed once: the surface stack (saving and restoring the
// active camera around render targets), the shader filters, the layer module's view-space set-up,
// the window's mouse mapping, `view_current` and the run's start-up steps.
#include <cstring>

#include "runner/effect/FilterHost.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Transform.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "runner/run/RunModules.h"
#include "runner/run/RunnerWindow.h"

namespace {

// Fills `view` with x, y, width, height and angle in that order, the layout `SetActiveView` takes
// back. With no active camera it returns -1 and leaves all three outputs unwritten, so the caller
// must test the id before using them.
int32_t ActiveCamera(float view[5], Matrix4x4* viewMatrix, Matrix4x4* projection)
{
    CCamera* c = CameraManager::GetActiveCamera();
    if (!c) return -1;
    // The matrices are copied out below, so a dirty camera has to be rebuilt first or the caller
    // would get matrices that lag behind its settings.
    if (c->IsDirty()) c->Rebuild();
    view[0] = c->viewX;
    view[1] = c->viewY;
    view[2] = c->viewWidth;
    view[3] = c->viewHeight;
    view[4] = c->angle;
    *viewMatrix = c->view;
    *projection = c->projection;
    return c->id;
}

bool CameraExists(int32_t id) { return CameraManager::GetCamera(id) != nullptr; }
int32_t DefaultCamera() { return CameraManager::GetDefaultCameraId(); }

// The id is made active first and the camera then fetched back through the manager, so the
// matrices land on whatever is active now. If nothing is, they are dropped without a report.
void Activate(int32_t id, const Matrix4x4& view, const Matrix4x4& projection)
{
    CameraManager::SetActiveCamera(id);
    if (CCamera* c = CameraManager::GetActiveCamera()) {
        c->SetViewMat(view);
        c->SetProjMat(projection);
        c->ApplyMatrices();
    }
}

// With no active camera the rectangle goes to the manager's default view instead of being lost.
void SetActiveView(const float v[5])
{
    CCamera* c = CameraManager::GetActiveCamera();
    if (!c) {
        CameraManager::SetDefaultView(v[0], v[1], v[2], v[3], v[4]);
        return;
    }
    CCamera::SetViewRect(v[0], v[1], v[2], v[3], v[4], c);
}

// False means nothing was stored or applied, which leaves the caller to deal with the matrices
// itself.
bool SetActiveMatrices(const Matrix4x4& view, const Matrix4x4& projection)
{
    CCamera* c = CameraManager::GetActiveCamera();
    if (!c) return false;
    c->SetViewMat(view);
    c->SetProjMat(projection);
    c->ApplyMatrices();
    return true;
}

void ApplyCamera(bool fallback, const Matrix4x4& view, const Matrix4x4& projection)
{
    CCamera* c = fallback ? CameraManager::GetFallbackCamera() : CameraManager::GetActiveCamera();
    if (!c) {
        // Without a camera to hold them, the matrices go straight to the graphics module. The
        // projection is converted here because this path bypasses `ApplyMatrices`; the camera path
        // below passes it on unconverted.
        const Matrix4x4 flipped = Camera_RendererProjection(projection);
        Graphics_SetMatrices(nullptr, &view, &flipped);
        return;
    }
    c->SetViewMat(view);
    c->SetProjMat(projection);
    c->ApplyMatrices();
}

bool CameraOffset(float* x, float* y)
{
    CCamera* c = CameraManager::GetActiveCamera();
    if (!c) return false;
    *x = c->viewX;
    *y = c->viewY;
    return true;
}

// Gives the current view's port in scaled pixels, each product cut toward zero: a port width of 33
// at scale 1.5 is 49.5 and becomes 49. On false neither `port` nor `surface` is written.
bool CurrentViewPort(int32_t port[4], int32_t* surface)
{
    CRoom* room = g_RunRoom;
    if (!room || !room->enableViews) return false;
    const int32_t k = Run_GetViewCurrent();
    // The index is checked against the eight view slots before use, and an empty slot is refused
    // as well.
    const RoomView* v = (k >= 0 && k < 8) ? room->views[k] : nullptr;
    if (!v) return false;
    float sx = 1, sy = 1;
    Run_GetViewPortScale(&sx, &sy);
    port[0] = int32_t(float(v->portX) * sx);
    port[1] = int32_t(float(v->portY) * sy);
    port[2] = int32_t(float(v->portW) * sx);
    port[3] = int32_t(float(v->portH) * sy);
    *surface = v->surfaceId;
    return true;
}

// Looks up by id, so the camera need not be the active one. On false both arrays keep their old
// contents.
bool WindowCameraLookup(int32_t id, float viewProj[16], float invViewProj[16])
{
    CCamera* c = CameraManager::GetCamera(id);
    if (!c) return false;
    if (c->IsDirty()) c->Rebuild();
    std::memcpy(viewProj, c->viewProjection.m, sizeof(float) * 16);
    std::memcpy(invViewProj, c->invViewProjection.m, sizeof(float) * 16);
    return true;
}

}  // namespace

CCamera* Camera_BeginDrawing(CCamera* c)
{
    if (!c) return nullptr;
    // The begin script may destroy the camera, so the id is saved while `c` is still valid and the
    // pointer is looked up again afterwards. Callers must likewise carry on with the returned
    // pointer, which may be null.
    const int32_t id = c->id;
    c->RunBeginScript();
    c = CameraManager::GetCamera(id);
    if (c) c->ApplyMatrices();
    return c;
}

CCamera* Camera_EndDrawing(CCamera* c)
{
    if (!c) return nullptr;
    // Saved before the end script for the same reason as in `Camera_BeginDrawing`; here no
    // matrices are applied afterwards.
    const int32_t id = c->id;
    c->RunEndScript();
    return CameraManager::GetCamera(id);
}

void Camera_InstallServices()
{
    // Static, as is `filters` below, because its address is handed over and must stay valid after
    // this function returns.
    static SurfaceCameraServices surface;
    surface.activeCamera = ActiveCamera;
    surface.cameraExists = CameraExists;
    surface.defaultCamera = DefaultCamera;
    surface.activate = Activate;
    surface.setActiveView = SetActiveView;
    surface.setActiveMatrices = SetActiveMatrices;
    surface.inGuiPass = GUI_InPass;
    surface.applyGuiView = GUI_RestoreView;
    Surface_SetCameraServices(&surface);

    static FilterDrawServices filters;
    filters.applyCamera = ApplyCamera;
    filters.cameraOffset = CameraOffset;
    filters.currentViewPort = CurrentViewPort;
    FilterHost_SetDrawServices(&filters);

    // Only the four camera hooks of the shared table are set; its particle and sequence hooks are
    // left as they are.
    g_LayerServices.activeCamera = [] { return CameraManager::GetActiveCamera(); };
    g_LayerServices.cameraBegin = Camera_BeginDrawing;
    g_LayerServices.cameraEnd = Camera_EndDrawing;
    // The same scale source as `CurrentViewPort`, so layers and filters agree on the size of a
    // port.
    g_LayerServices.viewScale = Run_GetViewPortScale;

    Window_SetCameraLookup(WindowCameraLookup);

    RunModuleHooks& hooks = Run_ModuleHooks();
    hooks.cameraBuiltinsInit = [] { CameraManager::Clear(); };
    // A camera a room no longer names (room_set_camera replaced its id) is still the manager's.
    hooks.camerasFree = CameraManager_Reset;
    hooks.viewportTableInit = ViewPort_Reset;
}
