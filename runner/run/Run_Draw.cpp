// The draw half of the frame: the graphics device the runner draws through, and the room's drawing
// with its draw events in their order (pre-draw; per view draw begin, draw, draw end; post-draw;
// draw GUI begin, draw GUI, draw GUI end).
//
// The layer drawing is not built yet, so the room is drawn as one pass over its active instances,
// back to front by depth (the largest depth first). Instances of equal depth draw in the order of
// their layer's elements: a new instance element goes to the front of its layer, so the instance
// placed or created last draws first (behind the others). When the layer module draws, its passes
// replace DrawLayers and the event passes here; the order of the passes and the settling after
// each stays.
#include "runner/run/RunDraw.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "host/gpu/GpuWindowProvider.h"
#include "host/window/Window.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/EventPasses.h"
#include "runner/run/Run.h"
#include "runner/run/RunnerWindow.h"

namespace {

std::unique_ptr<IGpuContextProvider> s_provider;
bool s_nullFactory = false;
bool s_drawEnabled = true;
RunInstanceDrawHook s_defaultDraw = nullptr;
CInstance* s_drawingInstance = nullptr;
int32_t s_viewCurrent = 0;
// This frame's drawing order of the room's instances.
std::vector<CInstance*> s_order;

IGpuDevice* CreateNullDevice() { return new CGpuNullDevice; }

void RoomSize(int* w, int* h)
{
    *w = g_RunRoom ? g_RunRoom->width : 1;
    *h = g_RunRoom ? g_RunRoom->height : 1;
}

// Visible, alive, not drawn by a sequence, with an object.
bool Drawable(const CInstance* i)
{
    if (!(i->instFlags & kInstVisible) || (i->instFlags & kInstInactive)) return false;
    constexpr uint32_t kSequenceDrawn = 0x800000u | kInstDrawnBySequence;
    if ((i->instFlags & kSequenceDrawn) == kSequenceDrawn) return false;
    return i->object != nullptr;
}

// The room's active instances back to front: the visible layers from the last (deepest) to the
// first, each from its first element to its last, then any instance on no layer. A stable sort by depth keeps
// that order at equal depth; the order rarely changes between frames, so the check usually finds
// it sorted already. When no instance can be drawn the order stays empty: the passes then run no
// event (only drawable instances run draw events), so nothing can become drawable during them, and
// a room of invisible instances costs one flag test per instance.
void BuildOrder(CRoom* room)
{
    s_order.clear();
    bool anyDrawable = false;
    for (CInstance* i = room->active.head; i && !anyDrawable; i = i->next) anyDrawable = Drawable(i);
    if (!anyDrawable) return;
    for (CLayer* l = room->layers.last; l; l = l->prev) {
        if (!l->visible) continue;
        for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
            if (e->type != kLayerElementInstance) continue;
            CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            if (i && !(i->instFlags & kInstInactive)) s_order.push_back(i);
        }
    }
    for (CInstance* i = room->active.head; i; i = i->next)
        if (!(i->instFlags & kInstOnLayer)) s_order.push_back(i);
    auto deeper = [](const CInstance* a, const CInstance* b) { return a->depth > b->depth; };
    if (!std::is_sorted(s_order.begin(), s_order.end(), deeper))
        std::stable_sort(s_order.begin(), s_order.end(), deeper);
}

// One draw event on every drawable instance whose object has it, back to front. Instances made
// during the pass are not in this frame's order; destroyed ones are skipped when reached.
bool EventPass(int32_t subtype, bool clear = false)
{
    bool cleared = false;
    if (!Run_HasListeners(8, subtype)) return false;
    for (size_t k = 0; k < s_order.size(); ++k) {
        CInstance* i = s_order[k];
        if (!Drawable(i) || !i->object->HasEvent(8, subtype)) continue;
        if (clear && !cleared) {
            Graphics_Clear(0xFF000000u | (uint32_t(Window_GetColour()) & 0xFFFFFFu), 1.0f, 0,
                           CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
            cleared = true;
        }
        Run_PerformEvent(i, 8, subtype);
    }
    return cleared;
}

// The draw pass: an instance with a draw event runs it as the current drawing instance; one
// without gets the default drawing of its sprite.
void DrawLayers()
{
    for (size_t k = 0; k < s_order.size(); ++k) {
        CInstance* i = s_order[k];
        if (!Drawable(i)) continue;
        if (i->object->HasEvent(8, 0)) {
            s_drawingInstance = i;
            Run_PerformEvent(i, 8, 0);
            s_drawingInstance = nullptr;
        } else if (i->sprite_index >= 0 && s_defaultDraw) {
            s_defaultDraw(i);
        }
    }
    VertexBuilder_Flush();
}

void ClearWindowColour()
{
    Graphics_Clear(0xFF000000u | (uint32_t(Window_GetColour()) & 0xFFFFFFu), 1.0f, 0,
                   CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
}

// One view's drawing: draw begin, the instances, draw end.
void DrawTheRoom(CRoom* room)
{
    if (room->clearDisplayBuffer) Graphics_Clear(0, 1.0f, 0, CLEAR_DEPTH | CLEAR_STENCIL);
    EventPass(72);
    UpdateActiveLists();
    DrawLayers();
    UpdateActiveLists();
    EventPass(73);
    UpdateActiveLists();
}

// The window's view-port table follows the room's visible views (the mouse is mapped to the room
// through it); without views every record is cleared.
void UpdateViews(CRoom* room, int W, int H)
{
    Window_SetRoomSize(room->width, room->height);
    Window_SetBackBufferSize(W, H);
    for (int32_t k = 0; k < 8; ++k) {
        ViewPort_Clear(k);
        const RoomView* v = room->views[k];
        if (!room->enableViews || !v || !v->visible) continue;
        ViewPortEntry e;
        e.active = true;
        e.viewX = v->viewX;
        e.viewY = v->viewY;
        e.viewW = v->viewW;
        e.viewH = v->viewH;
        e.portX = float(v->portX);
        e.portY = float(v->portY);
        e.portW = float(v->portW);
        e.portH = float(v->portH);
        e.angle = v->angle;
        e.surface = v->surfaceId;
        e.camera = v->cameraId;
        ViewPort_Set(k, e);
    }
}

void BackBufferSize(int* w, int* h)
{
    Graphics_GetSwapChainSize(w, h);
    if (*w <= 0 || *h <= 0) RoomSize(w, h);
}

}  // namespace

bool Run_InitGraphics(IWindow* window, int width, int height, uint32_t initFlags)
{
    Graphics_SetRoomSizeHook(RoomSize);
    const std::string& lastFrame = Runner_Settings().lastFramePath;
    Graphics_SetLastFramePngPath(lastFrame.c_str());
    if (window && !window->IsOffscreen() && window->GL()) {
        s_provider = GpuWindow_CreateProvider(window->GL());
        Graphics_SetContextProvider(s_provider.get());
        Graphics_SetRefreshRateQuery(GpuWindow_QueryRefreshRate);
    } else if (!lastFrame.empty()) {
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
    s_order.clear();
    s_order.shrink_to_fit();
}

bool Run_GetDrawEnabled() { return s_drawEnabled; }
void Run_SetDrawEnabled(bool on) { s_drawEnabled = on; }
void Run_SetDefaultDrawHook(RunInstanceDrawHook hook) { s_defaultDraw = hook; }
CInstance* Run_GetDrawingInstance() { return s_drawingInstance; }
void Run_SetDrawingInstance(CInstance* instance) { s_drawingInstance = instance; }
int32_t Run_GetViewCurrent() { return s_viewCurrent; }

// The frame's drawing. The back buffer is W x H; pre-draw, post-draw and the GUI run in window
// pixels, each view in its own port with its view rectangle as the camera (a room without views
// is one view over the whole room).
void Run_DrawRoom()
{
    CRoom* room = g_RunRoom;
    if (!room || !GR_D3D_Device) return;
    int W = 0, H = 0;
    BackBufferSize(&W, &H);
    BuildOrder(room);

    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetViewArea(0, 0, float(W), float(H), 0);
    const bool cleared = EventPass(76, room->clearDisplayBuffer);
    UpdateActiveLists();
    if (room->clearDisplayBuffer && !cleared) ClearWindowColour();
    UpdateViews(room, W, H);

    if (!room->enableViews) {
        s_viewCurrent = 0;
        VertexBuilder_Flush();
        Graphics_SetViewport(0, 0, W, H);
        Graphics_SetViewArea(0, 0, float(room->width), float(room->height), 0);
        DrawTheRoom(room);
    } else {
        if (room->clearWindow) ClearWindowColour();
        // The union of the visible ports fills the back buffer.
        int32_t maxX = -999999, maxY = -999999, minX = 999999, minY = 999999;
        for (const RoomView* v : room->views) {
            if (!v || !v->visible) continue;
            maxX = std::max(maxX, v->portX + v->portW);
            maxY = std::max(maxY, v->portY + v->portH);
            minX = std::min(minX, v->portX);
            minY = std::min(minY, v->portY);
        }
        const float sx = maxX > minX ? float(W) / float(maxX - minX) : 1.0f;
        const float sy = maxY > minY ? float(H) / float(maxY - minY) : 1.0f;
        for (int32_t k = 0; k < 8; ++k) {
            const RoomView* v = room->views[k];
            if (!v || !v->visible) continue;
            s_viewCurrent = k;
            VertexBuilder_Flush();
            Graphics_SetViewport(int(float(v->portX) * sx), int(float(v->portY) * sy), int(float(v->portW) * sx),
                                 int(float(v->portH) * sy));
            Graphics_SetViewArea(v->viewX, v->viewY, v->viewW, v->viewH, v->angle);
            DrawTheRoom(room);
            if (g_RunRoom != room) break;  // a draw event cannot switch rooms, but stay safe
        }
        VertexBuilder_Flush();
    }
    s_viewCurrent = 0;

    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetViewArea(0, 0, float(W), float(H), 0);
    EventPass(77);
    UpdateActiveLists();

    // The GUI pass, in window pixels.
    EventPass(74);
    UpdateActiveLists();
    EventPass(64);
    UpdateActiveLists();
    EventPass(75);
    UpdateActiveLists();
    VertexBuilder_Flush();
    // A frame must leave the surface-target stack as it found it.
    if (const int32_t left = Surface_GetStackDepth(); left > 0)
        Graphics_DebugPrintf("Unbalanced surface stack. You MUST use surface_reset_target() for each set. {%d}\n", left);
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
