// Cameras: which rectangle of the room a view shows and how it is projected. A camera keeps its
// view and projection matrices (with their inverses and product) together with the plain view
// rectangle they are rebuilt from, and it can follow an instance within borders and speeds.
//
// Cameras live in one registry and are named by ids that equal their slot. Slots below the search
// start (the default camera and the stored rooms' view cameras) are never reused, so those ids stay
// fixed for a run; later slots freed by scripts are reused.
//
// Matrices are row-major and used with row vectors (runner/graphics/Matrix.h). A camera's stored
// projection is unflipped; applying it hands the renderer projection x diag(1, -1, 1, 1).
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/graphics/Matrix.h"
#include "runner/value/RValue.h"

class IBuffer;
class CInstance;
struct CRoom;

class Camera_GCProxy;

// A projection as the renderer gets it (and camera_get_proj_mat reports it): times
// diag(1, -1, 1, 1), so the clip-space y (the second column) changes sign; the back end undoes it.
Matrix4x4 Camera_RendererProjection(const Matrix4x4& projection);

class CCamera {
public:
    Camera_GCProxy* gcProxy = nullptr;
    Matrix4x4 projection, view, viewProjection;
    Matrix4x4 invProjection, invView, invViewProjection;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float speedX = 0, speedY = 0;
    float borderX = 0, borderY = 0;
    float angle = 0;
    // Negative: none; below 100000 an object index; from 100000 an instance id.
    int32_t followObject = -1;
    int32_t id = -1;
    RValue beginScript, endScript, updateScript;  // real -1: none
    bool is2D = true;
    bool dirty = false;
    bool temporary = false;
    bool kept = false;

    CCamera();
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    int32_t GetID() const { return id; }
    bool Is2D() const { return is2D; }
    bool IsDirty() const { return dirty; }
    // Store m and its inverse (a singular matrix keeps the stored inverse), recompute the product
    // and the plain 2-D flag. The result is whether the last inversion succeeded.
    bool SetViewMat(const Matrix4x4& m);
    bool SetProjMat(const Matrix4x4& m);
    void BuildOrthographic(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // Around the rectangle's centre, keeping the kind of projection (element 11 zero: orthographic).
    void Rebuild();
    // Rebuilds when dirty, updates the view area and culling rectangle and sets the matrices.
    void ApplyMatrices();
    // The update script, or following the target; a dirty camera is rebuilt.
    void Update();
    bool RunScript(const RValue& value);
    bool RunBeginScript() { return RunScript(beginScript); }
    bool RunEndScript() { return RunScript(endScript); }
    void SetBeginScript(const RValue* value);
    void SetEndScript(const RValue* value);
    void SetUpdateScript(const RValue* value);
    // The view of a rectangle through the 16-entry cache of plain 2-D views (perspective cameras
    // are built directly); applies the matrices.
    static void SetViewRect(float x, float y, float w, float h, float angle, CCamera* camera);
    void CopyView(const CCamera& from);
    void Save(IBuffer* buffer) const;
    void Load(IBuffer* buffer);

private:
    void UpdateIs2D();
    void Recompute();
};

struct CameraManager {
    static CCamera* AddCamera();
    // Places a camera at its own slot (index -1: a free slot); an existing camera there is
    // destroyed. An index that cannot be held stores nothing (and frees the camera).
    static void AddCameraAt(CCamera* camera, int32_t index);
    static CCamera* GetCamera(int32_t id);
    static int32_t FindIndex(int32_t id);
    static void DestroyCamera(int32_t id);
    static CCamera* GetActiveCamera();
    static void SetActiveCamera(int32_t id);
    static CCamera* GetFallbackCamera();
    static void CreateDefaultCamera();
    static int32_t GetDefaultCameraId();
    static void SetDefaultCameraId(int32_t id);
    // The default camera (else the fallback) takes the rectangle and becomes active; returns the
    // camera that was active before.
    static CCamera* SetDefaultView(float x, float y, float width, float height, float angle);
    static void RefreshViewCameras();
    static void InitForRoom();
    static void CleanUpRoomCameras();
    // Every camera freed, then the default camera made.
    static void Clear();
    // A camera from a view record's rectangle, borders, speeds and follow object (angle 0).
    static CCamera* CreateFromRoomView(float x, float y, float width, float height, int32_t borderX, int32_t borderY,
                                       int32_t speedX, int32_t speedY, int32_t follow);
    // A temporary camera copying every setting of the camera `id`; null when it does not exist.
    static CCamera* CloneCamera(int32_t id);
    // Fixes the first reusable slot at the camera made last (after the stored rooms are read).
    static void FixSearchStart();
    static int32_t Count();
    static int32_t Capacity();
    static void Save(IBuffer* buffer);
    static bool Load(IBuffer* buffer);
    // The hidden instance camera scripts run as (made at room start).
    static CInstance* GetScriptInstance();
};
// Frees every camera and forgets the registry (program shutdown). Ids start again at 0.
void CameraManager_Reset();
// The view of a render target that was just bound: the default camera takes the rectangle.
void Camera_SetViewForTarget(float x, float y, float width, float height, float angle);
// "%s :: invalid script reference" for values that cannot name a script.
bool Camera_CheckScriptRef(const RValue* value, const char* function);
// A camera's begin script before it draws, then its matrices applied; and its end script after. A
// script may destroy its camera: each gives the camera looked up again by id, or null when it went.
CCamera* Camera_BeginDrawing(CCamera* camera);
CCamera* Camera_EndDrawing(CCamera* camera);
// Registers the camera_ and view_ built-ins.
void Camera_RegisterBuiltins();
// Installs the camera services of the surface stack, the filters, the layer module and the window.
void Camera_InstallServices();
