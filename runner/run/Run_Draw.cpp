// The draw half of the frame: the graphics device the runner draws through, and the room's drawing
// with its draw events in their order (pre-draw; per view draw begin, draw, draw end; post-draw;
// draw GUI begin, draw GUI, draw GUI end), the cursor last.
//
// The room is drawn into the application surface (scaled into the window after post-draw) unless
// the game switched it off; each visible view draws through its camera into its port of that
// surface (or into its own surface), a room without views once through the default camera over
// the whole room. The GUI pass runs in window pixels through the GUI matrices.
#include "runner/run/RunDraw.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "host/gpu/GpuWindowProvider.h"
#include "host/window/Window.h"
#include "runner/debug/Profiler.h"
#include "runner/graphics/BuiltinPipelines.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/layer/Camera.h"
#include "runner/code/CodeLink.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Draw.h"
#include "runner/room/Room_View.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/StateManager.h"
#include "runner/variable/Variable_Global.h"
#include <cstdio>
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/EventPasses.h"
#include "runner/run/Run.h"
#include "runner/run/RunnerWindow.h"
#include "runner/ui/UILayer.h"
#include "runner/value/RealCast.h"

namespace {

std::unique_ptr<IGpuContextProvider> s_provider;
bool s_nullFactory = false;
bool s_drawEnabled = true;
RunInstanceDrawHook s_defaultDraw = nullptr;
CInstance* s_drawingInstance = nullptr;
int32_t s_viewCurrent = 0;
float s_portScale[2] = {1, 1};
bool s_guiPass = false;
int32_t s_cursorFrame = 0;
Matrix4x4 s_guiView, s_guiInverse;

struct AppSurfaceState {
    bool enabled = true;
    bool inUse = true;
    bool autoDraw = true;
    int32_t id = kNoApplicationSurface;
    int32_t width = -1, height = -1;
    int32_t rememberedWidth = -1, rememberedHeight = -1;
    bool resizePending = false;
    int32_t resizeWidth = 0, resizeHeight = 0;
};
AppSurfaceState s_app;

IGpuDevice* CreateNullDevice() { return new CGpuNullDevice; }

void RoomSize(int* w, int* h)
{
    *w = g_RunRoom ? g_RunRoom->width : 1;
    *h = g_RunRoom ? g_RunRoom->height : 1;
}

void ClearWindowColour()
{
    Graphics_Clear(0xFF000000u | (uint32_t(Window_GetColour()) & 0xFFFFFFu), 1.0f, 0,
                   CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
}

// A port's far edge; a script may set a port anywhere in the int32 range, where the plain sum
// would overflow, so the edge is held to that range.
int32_t PortEnd(int32_t start, int32_t size) { return Int64_ClampToInt32(int64_t(start) + size); }

// The size the room wants to be drawn at: the union of its visible ports (at least 8 x 8), or the
// room's own size without views.
void RenderSizeOf(const CRoom* room, int32_t* w, int32_t* h)
{
    if (room->enableViews) {
        *w = *h = 8;
        for (const RoomView* v : room->views)
            if (v && v->visible) {
                *w = std::max(*w, PortEnd(v->portX, v->portW));
                *h = std::max(*h, PortEnd(v->portY, v->portH));
            }
    } else {
        *w = room->width;
        *h = room->height;
    }
    *w = std::clamp(*w, 1, 16384);
    *h = std::clamp(*h, 1, 16384);
}

// Step 2 of a frame: the application surface made, recreated, resized or freed as asked.
void UpdateApplicationSurface(CRoom* room, int W, int H)
{
    // The game's keep-aspect display option decides both where the surface is drawn and how the
    // window's points map back into it.
    Window_SetKeepAspect(Graphics_GetKeepAspect());
    if (s_app.enabled) {
        if (!s_app.inUse && s_app.rememberedWidth > 0) {
            s_app.width = s_app.rememberedWidth;
            s_app.height = s_app.rememberedHeight;
        }
        if (s_app.width <= 0 || s_app.height <= 0) {
            int32_t rw = Window_GetRenderWidth(), rh = Window_GetRenderHeight();
            if (rw <= 0 || rh <= 0) RenderSizeOf(room, &rw, &rh);
            s_app.width = rw;
            s_app.height = rh;
        }
        if (s_app.id < 0 || !Surface_Exists(s_app.id)) {
            s_app.id = Surface_Create(s_app.width, s_app.height, -1, 6);
            Surface_SetApplicationSurface(s_app.id);
            g_ApplicationSurfaceId = s_app.id;
            Window_SetRenderSize(s_app.width, s_app.height);
        }
        if (s_app.resizePending) {
            s_app.resizePending = false;
            if (Surface_Resize(s_app.id, s_app.resizeWidth, s_app.resizeHeight)) {
                s_app.width = s_app.resizeWidth;
                s_app.height = s_app.resizeHeight;
            }
        }
        if (s_app.id < 0 || !Surface_Exists(s_app.id)) {
            // No surface could be made: this frame draws straight into the back buffer.
            s_app.id = kNoApplicationSurface;
            s_app.inUse = false;
            s_app.width = W;
            s_app.height = H;
            Window_SetAppSurface(false, W, H);
            return;
        }
    } else {
        s_app.width = W;
        s_app.height = H;
        if (s_app.id >= 0 && Surface_Exists(s_app.id)) Surface_Free(s_app.id, true);
        s_app.id = kNoApplicationSurface;
        Surface_SetApplicationSurface(kNoApplicationSurface);
        g_ApplicationSurfaceId = kNoApplicationSurface;
    }
    s_app.inUse = s_app.enabled;
    Window_SetAppSurface(s_app.inUse, s_app.width, s_app.height);
}

// Camera updates and the window's view-port table (the mouse is mapped to the room through it);
// the view-port scale makes the union of the visible ports fill the application surface.
void UpdateViews(CRoom* room, int W, int H)
{
    Window_SetRoomSize(room->width, room->height);
    Window_SetBackBufferSize(W, H);
    if (!room->enableViews) {
        for (int32_t k = 0; k < 8; ++k) ViewPort_Clear(k);
        Window_SetExtraScale(1.0f, 1.0f);
        return;
    }
    for (int32_t k = 0; k < 8; ++k) {
        const RoomView* v = room->views[k];
        if (!v || !v->visible) continue;
        s_viewCurrent = k;
        if (CCamera* c = v->cameraId != -1 ? CameraManager::GetCamera(v->cameraId) : nullptr) c->Update();
    }
    s_viewCurrent = 0;
    int32_t maxX = -999999, maxY = -999999, minX = 999999, minY = 999999;
    for (int32_t k = 0; k < 8; ++k) {
        ViewPort_Clear(k);
        const RoomView* v = room->views[k];
        if (!v || !v->visible) continue;
        ViewPortEntry e;
        e.active = true;
        e.viewX = v->viewX;
        e.viewY = v->viewY;
        e.viewW = v->viewW;
        e.viewH = v->viewH;
        if (const CCamera* c = CameraManager::GetCamera(v->cameraId)) {
            e.viewX = c->viewX;
            e.viewY = c->viewY;
            e.viewW = c->viewWidth;
            e.viewH = c->viewHeight;
        }
        e.portX = float(v->portX);
        e.portY = float(v->portY);
        e.portW = float(v->portW);
        e.portH = float(v->portH);
        e.angle = v->angle;
        e.surface = v->surfaceId;
        e.camera = v->cameraId;
        ViewPort_Set(k, e);
        maxX = std::max(maxX, PortEnd(v->portX, v->portW));
        maxY = std::max(maxY, PortEnd(v->portY, v->portH));
        minX = std::min(minX, v->portX);
        minY = std::min(minY, v->portY);
    }
    // A zero extent would divide by zero: such a scale is 1.
    s_portScale[0] = maxX > minX ? float(s_app.width) / float(int64_t(maxX) - minX) : 1.0f;
    s_portScale[1] = maxY > minY ? float(s_app.height) / float(int64_t(maxY) - minY) : 1.0f;
    // The window maps a pointer into the application surface's units; the ports are drawn scaled
    // by this factor, so the mapping back into port units divides by the same factor. Without it a
    // surface resized away from the ports' extent (a game that renders its view at full size in a
    // smaller window) puts the pointer that many times too far from the port's origin.
    Window_SetExtraScale(s_portScale[0], s_portScale[1]);
}

void CullRect(float out[4])
{
    Graphics_GetCullRect(out);
}

// One view's drawing: draw begin, the layers, draw end. The view is viewW x viewH in the units
// its view-space layers are drawn in.
void DrawTheRoom(CRoom* room, const float rect[4], float viewW, float viewH)
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionDrawTheRoom);
    float now[4];
    Graphics_GetCullRect(now);
    if (now[0] != rect[0] || now[1] != rect[1] || now[2] != rect[2] || now[3] != rect[3])
        Graphics_SetCullRect(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1], 0);
    if (room->clearDisplayBuffer) Graphics_Clear(0, 1.0f, 0, CLEAR_DEPTH | CLEAR_STENCIL);
    float cull[4];
    CullRect(cull);
    // View-space UI layers are laid out in the size of the view (the culling rectangle has margins
    // and, for a turned view, is the bounding box).
    UILayer_UpdateLayouts(vx::uilayer::Rect{0, 0, viewW, viewH}, kLayerKindView);
    DrawLayerEvent(cull, 8, 72, kLayerMaskRoom | kLayerMaskView);
    UpdateActiveLists();
    DrawLayers(kLayerMaskRoom | kLayerMaskView);
    UpdateActiveLists();
    CullRect(cull);
    DrawLayerEvent(cull, 8, 73, kLayerMaskRoom | kLayerMaskView);
    UpdateActiveLists();
}

void BackBufferSize(int* w, int* h)
{
    Graphics_GetSwapChainSize(w, h);
    if (*w <= 0 || *h <= 0) RoomSize(w, h);
}

void GuiMatrices(int W, int H, Matrix4x4* view, Matrix4x4* inverse, float* sx, float* sy, float* ox, float* oy)
{
    int32_t appW = s_app.inUse && s_app.width > 0 ? s_app.width : W;
    int32_t appH = s_app.inUse && s_app.height > 0 ? s_app.height : H;
    const WindowIntRect r = Window_GetAppSurfaceRect();
    const int32_t area[4] = {r.left, r.top, r.right, r.bottom};
    GUI_BuildMatricesFor(W, H, appW, appH, area, view, inverse, sx, sy, ox, oy);
}

// The GUI view: its matrix, the inverse kept for the input code, and the GUI culling rectangle.
void SetGuiView(int W, int H, bool projection)
{
    if (projection) {
        Matrix4x4 p;
        Matrix_BuildOrtho(&p, float(W), -float(H), 1.0f, 32000.0f);
        Graphics_SetMatrix(MATRIX_PROJECTION, p);
    }
    float sx, sy, ox, oy;
    GuiMatrices(W, H, &s_guiView, &s_guiInverse, &sx, &sy, &ox, &oy);
    Graphics_SetMatrix(MATRIX_VIEW, s_guiView);
    int32_t rect[4];
    GUI_GetViewRectFor(W, H, sx, sy, ox, oy, rect);
    Graphics_SetCullRect(float(rect[0]), float(rect[1]), float(rect[2] - rect[0]), float(rect[3] - rect[1]), 0);
}

// Where the application surface lands in a w x h window: stretched over it, or letterboxed when
// the aspect is kept. False when the surface cannot be drawn.
bool AppSurfaceRect(int32_t id, float w, float h, bool keepAspect, float out[4])
{
    if (!Surface_Exists(id) || Surface_GetWidth(id) <= 0 || Surface_GetHeight(id) <= 0) return false;
    const float sw = float(Surface_GetWidth(id)), sh = float(Surface_GetHeight(id));
    float dx = 0, dy = 0, dw = w, dh = h;
    if (keepAspect) {
        const float r = sw / sh;
        if (h > w / r) {
            dh = sh / sw * w;
            dy = (h - dh) / 2;
        } else if (h < w / r) {
            dw = r * h;
            dx = (w - dw) / 2;
        }
    }
    out[0] = dx;
    out[1] = dy;
    out[2] = dw;
    out[3] = dh;
    return true;
}

// The window clear before the application surface is drawn can be left out when the surface will
// cover the whole window and nothing draws into the window before it: no post-draw event and no
// layer script (which could also turn the surface's drawing off).
bool AppSurfaceReplacesWindow(int W, int H)
{
    float r[4];
    return s_app.autoDraw && s_app.inUse && !Run_HasListeners(8, 77) && !LayerManager::GetScriptInstance() &&
           AppSurfaceRect(s_app.id, float(W), float(H), Window_GetKeepAspect(), r) && r[0] == 0 && r[1] == 0 &&
           r[2] == float(W) && r[3] == float(H);
}

// Built-ins and variables through which code can see the application surface as a target of its
// own, or draw differently into it than into the window: its id and the current target, the alpha
// a window does not keep, the depth and stencil states code sets (the surface's depth texture is
// the window's own planes then), shaders (the window's rows run the other way), effects that
// read the target back, and the debug overlay, whose title counts the frame's batches and texture
// swaps as the surface's copy makes them.
constexpr const char* kAppSurfaceWatchers[] = {
    "application_surface", "surface_get_target", "surface_get_target_ext", "surface_get_target_depth",
    "draw_getpixel_ext", "draw_clear_depth", "draw_clear_stencil", "shader_set", "gpu_set_state",
    "gpu_set_ztestenable", "gpu_set_zwriteenable", "gpu_set_zfunc", "gpu_set_depth", "gpu_set_stencil_enable",
    "gpu_set_blendmode_ext", "gpu_set_blendmode_ext_sepalpha", "gpu_set_colorwriteenable",
    "gpu_set_colourwriteenable", "layer_shader", "layer_set_fx", "layer_enable_fx", "layer_script_begin",
    "layer_script_end", "fx_create", "show_debug_overlay", "show_debug_log"};

// A frame can draw the room straight into the window, without the application surface and the
// full-window copy of it (a whole extra pass for a software renderer), when that copy would be the
// only thing between them and nothing could tell the difference: the surface covers the window
// texel for texel, the room clears it first with no pre-draw drawing before, no view draws into
// it, no layer carries an effect or a shader, and the game's code never names the surface, the
// current target or a state that the window cannot hold.
bool DrawsStraightIntoWindow(const CRoom* room, int W, int H)
{
    if (!AppSurfaceReplacesWindow(W, H) || room->enableViews || !room->clearDisplayBuffer ||
        Surface_GetWidth(s_app.id) != W || Surface_GetHeight(s_app.id) != H || Run_HasListeners(8, 76))
        return false;
    if (g_RenderStateManager.GetState(RS_ZENABLE) || g_RenderStateManager.GetState(RS_STENCILENABLE)) return false;
    for (const CLayer* l = room->layers.first; l; l = l->next)
        if (RValue_Kind(&l->effect) != VALUE_UNDEFINED || l->effectInfo || l->shaderID >= 0) return false;
    for (const char* name : kAppSurfaceWatchers)
        if (Link_CodeRefersTo(name)) return false;
    return true;
}

// The application surface stretched (letterboxed when the aspect is kept) into the window. An
// opaque copy writes alpha 1 too, standing in for the window clear that was left out. A frame
// `drawn` straight into the window copies nothing but leaves the same states behind.
void DrawApplicationSurface(int32_t id, float x, float y, float w, float h, bool keepAspect, bool opaque, bool drawn)
{
    VertexBuilder_Flush();
    float rect[4];
    if (!AppSurfaceRect(id, w, h, keepAspect, rect)) return;
    const float dx = rect[0], dy = rect[1], dw = rect[2], dh = rect[3];
    // Plain states: the surface's pixels replace the window's (no blending, tests, fog or shader).
    IUserShaderPipeline* shader = Graphics_GetCurrentShader();
    Graphics_SetCurrentShader(nullptr);
    for (int state : {RS_CULLMODE, RS_ZENABLE, RS_LIGHTING, RS_FOGENABLE, RS_ALPHABLENDENABLE, RS_ALPHATESTENABLE,
                      RS_STENCILENABLE})
        StateManager_SetRenderState(state, 0);
    // The window keeps its own alpha: only colour is copied (the back buffer is shown opaque).
    StateManager_SetRenderState(RS_COLORWRITEENABLE, opaque ? 15 : 7);
    BuiltinPipelines_SetOpaque(opaque);
    if (!drawn) Surface_DrawStretched(id, x + dx, y + dy, dw, dh, 0xFFFFFFu, 1.0f);
    VertexBuilder_Flush();
    BuiltinPipelines_SetOpaque(false);
    // The render-state manager's states go to the device again.
    g_RenderStateManager.ApplyAll();
    Graphics_SetCurrentShader(shader);
}

void DrawCursor(int W, int H)
{
    const int32_t sprite = g_BuiltinGame.cursorSprite;
    CSprite* s = sprite >= 0 ? Sprite_GetByIndex(sprite) : nullptr;
    if (!s) return;
    Matrix4x4 view;
    Matrix_Identity(&view);
    view.m[12] = -float(W) / 2;
    view.m[13] = -float(H) / 2;
    view.m[14] = 16000.0f;
    Graphics_SetMatrix(MATRIX_VIEW, view);
    const bool cull = GR_Draw_GetSpriteCull();
    GR_Draw_SetSpriteCull(false);
    s->Draw(s_cursorFrame, float(Window_GetMouseX()), float(Window_GetMouseY()), 1, 1, 0, 0xFFFFFF, 1);
    GR_Draw_SetSpriteCull(cull);
    VertexBuilder_Flush();
}

}  // namespace

bool Run_InitGraphics(IWindow* window, int width, int height, uint32_t initFlags)
{
    Graphics_SetRoomSizeHook(RoomSize);
    const std::string& lastFrame = Runner_Settings().lastFramePath;
    Graphics_SetLastFramePngPath(lastFrame.c_str());
    Graphics_SetKeepPresentedFrames(!Runner_Settings().snapshots.empty());
    if (window && !window->IsOffscreen() && window->GL()) {
        s_provider = GpuWindow_CreateProvider(window->GL());
        Graphics_SetContextProvider(s_provider.get());
        Graphics_SetRefreshRateQuery(GpuWindow_QueryRefreshRate);
    } else if (!lastFrame.empty() || !Runner_Settings().snapshots.empty()) {
        // A frame to keep needs real pixels: the device falls back to the headless EGL context
        // (surfaceless, no display needed).
        Graphics_SetContextProvider(nullptr);
    } else {
        // Headless runs and windows without a display draw through the null device: every frame
        // runs its full device work, and nothing needs a GPU.
        Graphics_SetDeviceFactory(CreateNullDevice);
        s_nullFactory = true;
    }
    if (window) {
        int32_t cw = 0, ch = 0;
        window->GetClientSize(cw, ch);
        Graphics_SetClientSize(cw, ch);
    }
    GR_D3D_Init(window, width, height, initFlags);
    return GR_D3D_Device != nullptr;
}

void Run_ShutdownGraphics()
{
    Graphics_Shutdown();
    Graphics_SetContextProvider(nullptr);
    Graphics_SetRefreshRateQuery(nullptr);
    s_provider.reset();
    if (s_nullFactory) Graphics_SetDeviceFactory(nullptr);
    s_nullFactory = false;
    Graphics_SetWindow(nullptr);
    // The device's surfaces are gone: a game started again in this process makes its application
    // surface anew, and scripts that resize it before the first frame must not name the old one.
    s_app = AppSurfaceState();
    Surface_SetApplicationSurface(kNoApplicationSurface);
    g_ApplicationSurfaceId = kNoApplicationSurface;
}

bool Run_GetDrawEnabled() { return s_drawEnabled; }
void Run_SetDrawEnabled(bool on) { s_drawEnabled = on; }
void Run_SetDefaultDrawHook(RunInstanceDrawHook hook) { s_defaultDraw = hook; }
void Run_DrawInstanceDefault(CInstance* instance)
{
    if (s_defaultDraw && instance && instance->sprite_index >= 0) s_defaultDraw(instance);
}
CInstance* Run_GetDrawingInstance() { return s_drawingInstance; }
void Run_SetDrawingInstance(CInstance* instance) { s_drawingInstance = instance; }
int32_t Run_GetViewCurrent() { return s_viewCurrent; }
void Run_GetViewPortScale(float* sx, float* sy)
{
    *sx = s_portScale[0];
    *sy = s_portScale[1];
}

void AppSurface_SetEnabled(bool on)
{
    if (!on && s_app.enabled && s_app.width > 0) {
        s_app.rememberedWidth = s_app.width;
        s_app.rememberedHeight = s_app.height;
    }
    s_app.enabled = on;
}
bool AppSurface_GetEnabled() { return s_app.enabled; }
bool AppSurface_InUse() { return s_app.inUse; }
void AppSurface_SetAutoDraw(bool on) { s_app.autoDraw = on; }
bool AppSurface_GetAutoDraw() { return s_app.autoDraw; }
void AppSurface_RequestResize(int32_t width, int32_t height)
{
    s_app.resizePending = true;
    s_app.resizeWidth = width;
    s_app.resizeHeight = height;
}
bool AppSurface_GetPendingResize(int32_t* width, int32_t* height)
{
    if (!s_app.resizePending) return false;
    *width = s_app.resizeWidth;
    *height = s_app.resizeHeight;
    return true;
}
void AppSurface_GetSize(int32_t* width, int32_t* height)
{
    *width = s_app.width;
    *height = s_app.height;
}

void Room_UpdateRenderSize()
{
    CRoom* room = g_RunRoom;
    if (!room) return;
    int32_t w, h;
    RenderSizeOf(room, &w, &h);
    int cw = 0, ch = 0;
    Graphics_GetRenderSize(&cw, &ch);
    if (w != cw || h != ch) Graphics_SetRenderSize(w, h);
    Window_SetRenderSize(w, h);
    // The application surface follows the render size unless the game resized it.
    if (s_app.enabled && !s_app.resizePending && (s_app.width != w || s_app.height != h)) {
        if (s_app.id >= 0 && Surface_Exists(s_app.id))
            AppSurface_RequestResize(w, h);
        else {
            s_app.width = w;
            s_app.height = h;
        }
    }
}

bool GUI_InPass() { return s_guiPass; }

void GUI_ApplyView()
{
    int W = 0, H = 0;
    BackBufferSize(&W, &H);
    SetGuiView(W, H, false);
}

void GUI_RestoreView()
{
    int W = 0, H = 0;
    BackBufferSize(&W, &H);
    Graphics_SetViewport(0, 0, W, H);
    SetGuiView(W, H, true);
}

void GUI_BuildMatrices(Matrix4x4* view, Matrix4x4* inverse, float* sx, float* sy, float* ox, float* oy)
{
    int W = 0, H = 0;
    BackBufferSize(&W, &H);
    GuiMatrices(W, H, view, inverse, sx, sy, ox, oy);
}

void GUI_GetViewRect(int32_t out[4])
{
    int W = 0, H = 0;
    BackBufferSize(&W, &H);
    Matrix4x4 view, inverse;
    float sx, sy, ox, oy;
    GuiMatrices(W, H, &view, &inverse, &sx, &sy, &ox, &oy);
    GUI_GetViewRectFor(W, H, sx, sy, ox, oy, out);
}

// The frame's drawing. The back buffer is W x H; pre-draw, post-draw and the GUI run in window
// pixels, the views into the application surface (or the back buffer when it is off).
void Run_DrawRoom()
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionDrawRoom);
    CRoom* room = g_RunRoom;
    if (!room || !GR_D3D_Device) return;
    int W = 0, H = 0;
    BackBufferSize(&W, &H);
    UpdateApplicationSurface(room, W, H);
    const bool app = s_app.inUse;
    // The room goes through the application surface's target stack either way; only the texture
    // drawn into and the copy afterwards differ.
    const bool straight = app && DrawsStraightIntoWindow(room, W, H);
    Surface_DrawAppSurfaceToScreen(straight);

    Graphics_SetViewport(0, 0, W, H);
    CameraManager::SetDefaultView(0, 0, float(W), float(H), 0);
    s_portScale[0] = s_portScale[1] = 1;
    const float windowRect[4] = {0, 0, float(W), float(H)};
    const bool cleared = DrawPreDrawEvent(windowRect, 8, 76, room->clearDisplayBuffer);
    UpdateActiveLists();
    bool clearLater = false;
    if (room->clearDisplayBuffer && !cleared) {
        if (!app)
            ClearWindowColour();
        else
            clearLater = true;
    }
    if (app) Surface_SetTarget(0, s_app.id, -1);
    UpdateViews(room, W, H);

    if (!room->enableViews) {
        s_viewCurrent = 0;
        VertexBuilder_Flush();
        Graphics_SetViewport(0, 0, s_app.width, s_app.height);
        // A room that clears the display and has no views starts its surface from the window
        // colour too, so a room without a background layer does not keep the last frame's pixels.
        if (app && room->clearDisplayBuffer) ClearWindowColour();
        CameraManager::SetDefaultView(0, 0, float(room->width), float(room->height), 0);
        float viewW = float(s_app.width), viewH = float(s_app.height);
        if (CCamera* c = Camera_BeginDrawing(CameraManager::GetActiveCamera())) {
            viewW = c->viewWidth;
            viewH = c->viewHeight;
        }
        float cull[4];
        Graphics_GetCullRect(cull);
        DrawTheRoom(room, cull, viewW, viewH);
        CCamera* d = CameraManager::GetCamera(CameraManager::GetDefaultCameraId());
        if (!d) d = CameraManager::GetFallbackCamera();
        d->RunEndScript();
        CameraManager::SetActiveCamera(-1);
    } else {
        if (room->clearWindow) ClearWindowColour();
        const float scale[2] = {s_portScale[0], s_portScale[1]};
        for (int32_t k = 0; k < 8 && g_RunRoom == room; ++k) {
            s_viewCurrent = k;
            s_portScale[0] = scale[0];
            s_portScale[1] = scale[1];
            const RoomView* v = room->views[k];
            if (!v || !v->visible) continue;
            bool viewSurface = false;
            float viewW, viewH;
            if (v->surfaceId != -1 && Surface_Exists(v->surfaceId)) {
                VertexBuilder_Flush();
                CameraManager::SetActiveCamera(v->cameraId);
                viewSurface = Surface_SetTarget(0, v->surfaceId, -1);
                viewW = float(Surface_GetWidth(v->surfaceId));
                viewH = float(Surface_GetHeight(v->surfaceId));
                Graphics_SetViewport(0, 0, Surface_GetWidth(v->surfaceId), Surface_GetHeight(v->surfaceId));
            } else {
                viewW = float(v->portW);
                viewH = float(v->portH);
                Room_SetScaledViewport(*v, scale[0], scale[1]);
            }
            CameraManager::SetActiveCamera(v->cameraId);
            if (CCamera* c = Camera_BeginDrawing(CameraManager::GetActiveCamera())) {
                viewW = c->viewWidth;
                viewH = c->viewHeight;
            }
            float cull[4];
            Graphics_GetCullRect(cull);
            DrawTheRoom(room, cull, viewW, viewH);
            CameraManager::SetActiveCamera(v->cameraId);
            if (CCamera* c = CameraManager::GetActiveCamera()) c->RunEndScript();
            CameraManager::SetActiveCamera(-1);
            if (viewSurface) Surface_ResetTarget();
        }
        s_portScale[0] = scale[0];
        s_portScale[1] = scale[1];
        VertexBuilder_Flush();
    }
    s_viewCurrent = 0;
    if (app && Surface_GetStackDepth() > 0) Surface_ResetTarget();

    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetViewArea(0, 0, float(W), float(H), 0);
    const float savedScale[2] = {s_portScale[0], s_portScale[1]};
    s_portScale[0] = s_portScale[1] = 1;
    Surface_DrawAppSurfaceToScreen(false);
    const bool opaqueCopy = clearLater && AppSurfaceReplacesWindow(W, H);
    if (clearLater && !opaqueCopy) ClearWindowColour();
    DrawLayerEvent(windowRect, 8, 77, kLayerMaskRoom | kLayerMaskView);
    UpdateActiveLists();

    // A frame must leave the surface-target stack as it found it; otherwise the frame ends here,
    // without the application surface, the GUI or the cursor.
    if (const int32_t left = Surface_GetStackDepth(); left > 0) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "Unbalanced surface stack. You MUST use surface_reset_target() for each set. {%d}\n", left);
        Graphics_ScriptError(text);
        if (opaqueCopy) ClearWindowColour();
        return;
    }
    s_portScale[0] = savedScale[0];
    s_portScale[1] = savedScale[1];
    Graphics_SetDrawDepth(0);
    if (s_app.autoDraw && app)
        DrawApplicationSurface(s_app.id, 0, 0, float(W), float(H), Window_GetKeepAspect(), opaqueCopy, straight);

    // The GUI pass, in window pixels through the GUI matrices.
    s_guiPass = true;
    Graphics_SetViewport(0, 0, W, H);
    SetGuiView(W, H, true);
    float gui[4];
    Graphics_GetCullRect(gui);
    UILayer_UpdateLayouts(vx::uilayer::Rect{gui[0], gui[1], gui[2], gui[3]}, kLayerKindGui);
    const struct {
        int32_t subtype, mask;
    } passes[] = {{72, kLayerMaskGui}, {74, kLayerMaskRoom | kLayerMaskView}, {0, kLayerMaskGui},
                  {64, kLayerMaskRoom | kLayerMaskView}, {73, kLayerMaskGui}, {75, kLayerMaskRoom | kLayerMaskView}};
    for (const auto& p : passes) {
        if (p.subtype == 0)
            DrawLayers(kLayerMaskGui);
        else
            DrawLayerEvent(gui, 8, p.subtype, p.mask);
        UpdateActiveLists();
    }
    VertexBuilder_Flush();
    s_guiPass = false;

    DrawCursor(W, H);
    ++s_cursorFrame;
    s_viewCurrent = 0;
}

// A window resize: the draw event 65 on all instances (no drawing happens around it).
void Run_PerformResizeEvent()
{
    CRoom* room = g_RunRoom;
    if (!room || !Run_HasListeners(8, 65)) return;
    for (CInstance* i = room->active.head; i;) {
        CInstance* next = i->next;
        if (!(i->instFlags & kInstInactive)) Run_PerformEvent(i, 8, 65);
        i = next;
    }
}
