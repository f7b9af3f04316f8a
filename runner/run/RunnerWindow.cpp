// The runner side of the main window and the view-port table (see RunnerWindow.h).
#include "runner/run/RunnerWindow.h"
#include "runner/run/SystemQueries.h"

#include <algorithm>
#include <cmath>

#include "host/dialog/Dialog.h"
#include "host/window/Window.h"
#include "runner/datafile/Options.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/io/IO_Events.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/SharedBlock.h"

namespace {

// The starting value of both the resize countdown and the mouse-lock countdown. Window_SetSize
// uses it as a floor and leaves a longer countdown alone.
constexpr int32_t kResizeFrames = 10;

IWindow* s_runnerWindow = nullptr;
std::string s_caption;
// The top byte is held at 0xFF: Window_SetColour forces it on and Window_GetColour masks it off,
// so callers see 24 bits.
uint32_t s_colour = 0xFF000000u;
bool s_resizeFlag = false;
int32_t s_requestedW = 0, s_requestedH = 0;
int32_t s_cursorKind = 0;
bool s_mouseLocked = false;
int32_t s_mouseLockCountdown = 0;

bool s_appSurface = true;
int32_t s_surfaceW = 0, s_surfaceH = 0;
bool s_keepAspect = true;
// Unless both are positive, BackBuffer falls back to the window's client size.
int32_t s_backW = 0, s_backH = 0;
// The width doubles as the "room known" test: at 0 or less, MouseRoom returns plain window
// positions and Window_FindViewAt finds nothing.
int32_t s_roomW = 0, s_roomH = 0;
float s_scaleX = 1.0f, s_scaleY = 1.0f;
int32_t s_renderW = 0, s_renderH = 0;

ViewPortEntry s_ports[kViewPortCount];
// Must equal the number of entries with active set. ViewPort_Set, ViewPort_Clear and
// ViewPort_Reset keep the two in step, so active must not be changed elsewhere.
int32_t s_portCount = 0;

bool (*s_mouseSource)(int32_t, int32_t*, int32_t*) = nullptr;
void (*s_deltaSource)(int32_t*, int32_t*) = nullptr;
bool (*s_cameraLookup)(int32_t, float*, float*) = nullptr;
void (*s_restoreWindowedSize)(int32_t, int32_t) = nullptr;

SharedRunnerBlock* Block() { return SharedBlock_Get(); }

void ClientSize(int32_t* w, int32_t* h) {
    *w = *h = 0;
    if (s_runnerWindow) s_runnerWindow->GetClientSize(*w, *h);
}

void BackBuffer(int32_t* w, int32_t* h) {
    if (s_backW > 0 && s_backH > 0) {
        *w = s_backW;
        *h = s_backH;
    } else {
        ClientSize(w, h);
    }
}

// Letterbox offsets of the application surface inside the back buffer (keep-aspect only).
void LetterboxOffsets(int32_t* offX, int32_t* offY) {
    *offX = *offY = 0;
    int32_t W, H;
    BackBuffer(&W, &H);
    // The divisions below need positive sizes. Without a surface, or with stretching allowed, the
    // picture fills the back buffer and both offsets stay 0.
    if (!s_appSurface || !s_keepAspect || s_surfaceW <= 0 || s_surfaceH <= 0 || W <= 0 || H <= 0) return;
    const double sw = s_surfaceW, sh = s_surfaceH;
    // Compares the buffer's height with the height the surface would have at full width. A 640x360
    // surface in 1280x1024 would be 720 high, so offY is (1024 - 720) / 2 = 152. A 480x360 surface
    // in 1280x720 would need 960, so the bars go to the sides and offX is (1280 - 960) / 2 = 160.
    if (H > W / (sw / sh))
        *offY = (int32_t)std::lround((H - sh / sw * W) / 2.0);
    else
        *offX = (int32_t)std::lround((W - sw / sh * H) / 2.0);
}

// The letterbox offsets and the surface's units per window pixel (the application surface, else the
// back buffer); false when the drawn area is empty.
bool SurfacePerWindow(int32_t* offX, int32_t* offY, double* fx, double* fy) {
    int32_t cw, ch, W, H;
    LetterboxOffsets(offX, offY);
    ClientSize(&cw, &ch);
    BackBuffer(&W, &H);
    const double sw = s_appSurface && s_surfaceW > 0 ? s_surfaceW : W;
    const double sh = s_appSurface && s_surfaceH > 0 ? s_surfaceH : H;
    // The bars sit on both sides, hence twice the offset. With a 1280x720 client area and a
    // 480x360 surface, offX is 160, dw is 960 and fx is 480 / 960 = 0.5 surface units per window
    // pixel.
    const double dw = cw - 2.0 * *offX, dh = ch - 2.0 * *offY;
    // A window without a client area, or no window at all, ends here, before the divisions. The
    // offsets have already been written by then.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
    *fx = sw / dw;
    *fy = sh / dh;
    return true;
}

// The scaled position of a window point (before the port offset), in the surface's units.
bool ScaledPoint(int32_t x, int32_t y, double* px, double* py) {
    int32_t offX, offY;
    double fx, fy;
    // The extra scale divides below, so a zero scale counts as a failure. Results are cut toward
    // zero, and a point on the left bar comes out negative: with offX 160 and fx 0.5, x = 100
    // gives -30.
    if (!SurfacePerWindow(&offX, &offY, &fx, &fy) || s_scaleX == 0 || s_scaleY == 0) return false;
    *px = (int32_t)((x - offX) * fx / s_scaleX);
    *py = (int32_t)((y - offY) * fy / s_scaleY);
    return true;
}

// The range test must come first because v may be a caller's number. The non-zero port size is
// what lets Window_MapToView divide by it.
bool UsablePort(int32_t v) {
    return v >= 0 && v < kViewPortCount && s_ports[v].active && s_ports[v].portW != 0 && s_ports[v].portH != 0;
}

// Has no range check of its own: v must already be a valid index, as it is in the loop of
// WalkViews.
bool Candidate(int32_t v) { return s_ports[v].active && s_ports[v].surface == -1; }

void ApplyCursor() {
    // The image depends on the lock state as well as the kind, so both setters call this again. A
    // negative result leaves the present cursor in place.
    const int32_t image = Window_CursorImageForKind(s_cursorKind, s_mouseLocked);
    if (image < 0) return;
    if (Options_Get().showCursor && s_runnerWindow) s_runnerWindow->SetCursor((WindowCursor)image);
}

// Restyle keeping the client area where it is: the host window keeps the client origin itself.
void Restyle(uint32_t style) {
    Graphics_SetResizeCountdown(kResizeFrames);
    if (s_runnerWindow) s_runnerWindow->SetBordered(style == kWindowStyleCaptioned);
}

void ApplyLimits() {
    if (!s_runnerWindow) return;
    // The four limits live in the shared block and are sent together, so changing one sends the
    // other three again unchanged.
    const SharedRunnerBlock* b = Block();
    s_runnerWindow->SetMinSize(b->minWidth, b->minHeight);
    s_runnerWindow->SetMaxSize(b->maxWidth, b->maxHeight);
}

}  // namespace

namespace {

// The main window's events as the input module sees them: keys, characters, mouse, wheel and focus
// change the input state (runner/io/IO_Events.h) and the shared block's focus flag; then every
// event goes on to the sink that was installed before (the main loop's, which acts on the close
// request), so neither side has to know the other.
class CRunnerWindowInputSink final : public IWindowEventSink {
public:
    // The sink that was on the window before this one, set by RunnerWindow_SetWindow. It may be
    // null, so each handler tests it, and it is called after the input state has been updated.
    IWindowEventSink* next = nullptr;
    void OnKeyDown(int32_t vk, int32_t scancode, int32_t modifiers, bool repeat) override {
        IO_OnKeyDown(vk, modifiers, repeat);
        if (next) next->OnKeyDown(vk, scancode, modifiers, repeat);
    }
    void OnKeyUp(int32_t vk, int32_t scancode, int32_t modifiers) override {
        IO_OnKeyUp(vk, modifiers);
        if (next) next->OnKeyUp(vk, scancode, modifiers);
    }
    void OnChar(uint32_t c) override {
        IO_OnChar(c);
        if (next) next->OnChar(c);
    }
    void OnMouseMove(int32_t x, int32_t y) override {
        IO_OnMouseMove(x, y);
        if (next) next->OnMouseMove(x, y);
    }
    void OnMouseDown(int32_t b, int32_t x, int32_t y) override {
        IO_OnMouseDown(b, x, y);
        if (next) next->OnMouseDown(b, x, y);
    }
    void OnMouseUp(int32_t b, int32_t x, int32_t y) override {
        IO_OnMouseUp(b, x, y);
        if (next) next->OnMouseUp(b, x, y);
    }
    void OnMouseWheel(int32_t notches) override {
        // A zero count reaches neither input call but is still passed on. Downward notches keep
        // their negative sign.
        if (notches > 0) IO_OnWheelUp(float(notches));
        else if (notches < 0) IO_OnWheelDown(float(notches));
        if (next) next->OnMouseWheel(notches);
    }
    // The window numbers touch pointers 0 to 9 by the record they hold; the input module keeps its
    // own contacts, keyed by an id that never clashes with the mouse's 0.
    void OnTouch(int32_t device, int32_t x, int32_t y, bool pressed) override {
        // Pointer 0 becomes contact 1 and pointer 9 becomes contact 10.
        const int32_t id = device + 1;
        bool known = false;
        // A contact counts as known while its state is negative. An id found in any other state is
        // treated as new, so the same finger touching again starts a fresh press.
        for (int32_t i = 0; i < kIOContacts && !known; ++i)
            known = IO_GetContacts()[i].state < 0 && IO_GetContacts()[i].id == id;
        // A release is reported whether or not the contact was found. A pressed event is a move
        // for a known contact and a first touch otherwise.
        if (!pressed) IO_OnPointerUp(id, x, y);
        else if (known) IO_OnPointerUpdate(id, x, y);
        else IO_OnPointerDown(id, x, y);
        if (next) next->OnTouch(device, x, y, pressed);
    }
    // Keys held while the focus was away would otherwise stay down for ever.
    void OnFocus(bool focused) override {
        // Window_SetMousePosition reads this flag and refuses to move the pointer while it is 0.
        SharedBlock_Get()->active = focused ? 1 : 0;
        if (!focused) OS_RegisterPauseEvent();  // os_is_paused holds for the next frame
        // Runs on gaining focus as well as on losing it, so each change starts from empty key and
        // mouse states.
        IO_ClearKeyboardState();
        IO_ClearMouseState(0);
        if (next) next->OnFocus(focused);
    }
    void OnResize(int32_t w, int32_t h) override {
        if (next) next->OnResize(w, h);
    }
    void OnClose() override {
        if (next) next->OnClose();
    }
    // Alt+Enter switches fullscreen while the game's options allow it.
    void OnFullscreenToggleRequested() override {
        if (Options_Get().altEnterFullscreen) Window_SetFullscreen(!Window_GetFullscreen());
        if (next) next->OnFullscreenToggleRequested();
    }
};
CRunnerWindowInputSink s_inputSink;

}  // namespace

// Expects the main loop's sink to be on the window already, since whatever is there becomes the
// next in line. Run_DestroyWindow passes null here before it destroys the window, so that no
// function below is left with a dangling pointer.
void RunnerWindow_SetWindow(IWindow* window) {
    // The old window gets its former sink back, but only if ours is still the one installed. This
    // has to happen before next is cleared or replaced.
    if (s_runnerWindow && s_runnerWindow != window && s_runnerWindow->GetSink() == &s_inputSink) s_runnerWindow->SetSink(s_inputSink.next);
    s_runnerWindow = window;
    if (!window) {
        s_inputSink.next = nullptr;
        return;
    }
    // The window reports every Alt+Enter; the sink above decides by the option.
    window->SetAltEnterFullscreen(true);
    // Setting the same window twice must not chain the sink to itself: next would point at
    // s_inputSink and the first event would recurse without end.
    if (window->GetSink() != &s_inputSink) {
        s_inputSink.next = window->GetSink();
        window->SetSink(&s_inputSink);
    }
    // What the input module's frame update asks of the window.
    IOWindowHooks hooks;
    // These functions look up s_runnerWindow when they are called, not now. They can therefore
    // stay installed after the window is gone, and then give zeros or false or do nothing.
    hooks.clientSize = [](int32_t* w, int32_t* h) {
        *w = *h = 0;
        if (s_runnerWindow) s_runnerWindow->GetClientSize(*w, *h);
    };
    hooks.warpMouse = [](int32_t x, int32_t y) {
        if (s_runnerWindow) s_runnerWindow->SetMousePosition(x, y);
    };
    hooks.cursorScreen = [](int32_t* x, int32_t* y) {
        *x = *y = 0;
        if (s_runnerWindow) s_runnerWindow->GetGlobalMousePosition(*x, *y);
    };
    hooks.systemKeyDown = [](int32_t vk) { return s_runnerWindow && s_runnerWindow->IsKeyDownNow(vk); };
    IO_SetWindowHooks(hooks);
}
IWindow* RunnerWindow_GetWindow() { return s_runnerWindow; }

// Returns the per-game state to its defaults but keeps the window pointer and the installed
// sources. The application-surface and keep-aspect switches are restored through ViewPort_Reset.
void RunnerWindow_Reset() {
    s_caption.clear();
    s_colour = 0xFF000000u;
    Graphics_SetResizeCountdown(0);
    s_resizeFlag = false;
    s_requestedW = s_requestedH = 0;
    s_cursorKind = 0;
    s_mouseLocked = false;
    s_mouseLockCountdown = 0;
    s_surfaceW = s_surfaceH = 0;
    s_backW = s_backH = 0;
    s_roomW = s_roomH = 0;
    s_scaleX = s_scaleY = 1.0f;
    s_renderW = s_renderH = 0;
    SharedRunnerBlock* b = Block();
    b->styleCaptioned = kWindowStyleCaptioned;
    b->styleBorderless = kWindowStyleBorderless;
    b->styleCurrent = kWindowStyleCaptioned;
    ViewPort_Reset();
}

// A live wallpaper's window is placed by its host program: centring and moving leave it alone.
void Window_Center() {
    if (!s_runnerWindow || Block()->fullscreen || Runner_Settings().wallpaper) return;
    int32_t sw, sh, w, h;
    s_runnerWindow->GetScreenSize(sw, sh);
    ClientSize(&w, &h);
    // A 1280x720 client area on a 1920x1080 screen goes to (320, 180). An area larger than the
    // screen gives negative coordinates.
    s_runnerWindow->SetPosition((sw - w) / 2, (sh - h) / 2);
}

bool Window_GetFullscreen() { return Block()->fullscreen != 0; }

void Window_SetFullscreen(bool on) {
    SharedRunnerBlock* b = Block();
    // Repeating the current state must do nothing: a second "on" would overwrite the remembered
    // windowed size with the fullscreen one.
    if ((b->fullscreen != 0) == on) return;
    if (on) {
        // The windowed size is remembered on the way in only, before the flag changes.
        int32_t W, H;
        BackBuffer(&W, &H);
        b->windowedWidth = W;
        b->windowedHeight = H;
    }
    b->fullscreen = on ? 1 : 0;
    // Without the borderless mode the window is not touched here: the countdown and the resize
    // flag are set to announce the change. The borderless mode switches the window at once and
    // leaves the resize flag as it was.
    if (!b->borderlessFullscreen) {
        Graphics_SetResizeCountdown(kResizeFrames);
        s_resizeFlag = true;
    } else {
        Graphics_SetResizeCountdown(kResizeFrames);
        if (s_runnerWindow) s_runnerWindow->SetFullscreen(on, true);
    }
}

void Window_SetBorderlessFullscreen(bool on) { Block()->borderlessFullscreen = on ? 1 : 0; }
bool Window_GetBorderlessFullscreen() { return Block()->borderlessFullscreen != 0; }

int32_t Window_GetClientWidth() {
    if (!s_runnerWindow) {
        KZ_ERROR_PRINTF("GetClientRect failed (%d)\n", 0);
        return 0;
    }
    int32_t w, h;
    ClientSize(&w, &h);
    return w;
}
int32_t Window_GetClientHeight() {
    // Without a window this is 0, as ClientSize clears its results first. Unlike the width, it
    // prints no error.
    int32_t w, h;
    ClientSize(&w, &h);
    return h;
}
int32_t Window_GetX() {
    int32_t x = 0, y = 0;
    if (s_runnerWindow) s_runnerWindow->GetPosition(x, y);
    return x;
}
int32_t Window_GetY() {
    int32_t x = 0, y = 0;
    if (s_runnerWindow) s_runnerWindow->GetPosition(x, y);
    return y;
}

void Window_SetPosition(int32_t x, int32_t y) {
    if (Block()->fullscreen || !s_runnerWindow || Runner_Settings().wallpaper) return;
    s_runnerWindow->SetPosition(x, y);
}

void Window_SetSize(int32_t w, int32_t h) {
    // An empty or negative size is dropped before anything is recorded. Window_SetRectangle still
    // moves the window in that case.
    if (w <= 0 || h <= 0) return;
    s_requestedW = w;
    s_requestedH = h;
    // The display keeps the request too: the reset at the end of the countdown applies it and
    // makes it the remembered windowed size, instead of going back to the size it had.
    Graphics_RequestClientSize(w, h);
    if (!s_runnerWindow) KZ_ERROR_PRINTF("GetClientRect failed (%d)\n", 0);
    int32_t cw, ch;
    ClientSize(&cw, &ch);
    // The request has been recorded by now, so a window that already has this size needs no
    // countdown.
    if (s_runnerWindow && cw == w && ch == h) return;
    // In fullscreen the request is kept for later and the window is left alone.
    if (Block()->fullscreen) return;
    // A countdown standing at 1 is left to run out. Otherwise it is raised to at least 10: 0 and 4
    // become 10, while 15 stays.
    if (Graphics_GetResizeCountdown() != 1) Graphics_SetResizeCountdown(std::max(Graphics_GetResizeCountdown(), kResizeFrames));
    s_resizeFlag = true;
    // An installed hook replaces the direct resize and is called even when there is no window.
    if (s_restoreWindowedSize)
        s_restoreWindowedSize(w, h);
    else if (s_runnerWindow)
        s_runnerWindow->SetClientSize(w, h);
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
    Window_SetPosition(x, y);
    Window_SetSize(w, h);
    // Set here as well because Window_SetSize can return before it sets the flag, for instance
    // when only the position changed.
    s_resizeFlag = true;
}

bool Window_GetShowBorder() { return Block()->styleCurrent == Block()->styleCaptioned; }

void Window_SetShowBorder(bool show) {
    SharedRunnerBlock* b = Block();
    const uint32_t style = show ? b->styleCaptioned : b->styleBorderless;
    // Compares with the recorded style, which can be ahead of the window's real one while
    // fullscreen is on.
    if (style == b->styleCurrent) return;
    b->styleCurrent = style;
    if (b->fullscreen) return;  // applies when fullscreen ends
    Restyle(style);
}

bool Window_GetVisible() { return s_runnerWindow && s_runnerWindow->IsVisible(); }

void Window_Minimise() {
    if (s_runnerWindow) s_runnerWindow->Minimise();
}
void Window_Restore() {
    if (s_runnerWindow) s_runnerWindow->Restore();
}

const char* Window_GetCaption() { return s_caption.c_str(); }
void Window_SetCaption(const char* caption) {
    // The caption is kept even without a window, so Window_GetCaption and the title in
    // Win32_ShowMessage still work. Null is stored as an empty text.
    s_caption = caption ? caption : "";
    if (s_runnerWindow) s_runnerWindow->SetCaption(s_caption.c_str());
}

int32_t Window_GetColour() { return (int32_t)(s_colour & 0xFFFFFFu); }
void Window_SetColour(int32_t colour) { s_colour = (uint32_t)colour | 0xFF000000u; }

int32_t Window_GetCursor() { return s_cursorKind; }
void Window_SetCursor(int32_t kind) {
    // Stored before the image lookup, so Window_GetCursor returns the kind asked for even if it
    // has no image or the cursor is hidden by the options.
    s_cursorKind = kind;
    ApplyCursor();
}

static void RawMouse(int32_t device, int32_t* x, int32_t* y) {
    *x = *y = 0;
    // The source's result is ignored. A source that writes nothing gives (0, 0), and the input
    // module is not asked in its place.
    if (s_mouseSource) {
        s_mouseSource(device, x, y);
        return;
    }
    // The frame's position of the device (a recording played back moves it too).
    *x = IO_GetDeviceRawX(device);
    *y = IO_GetDeviceRawY(device);
}

int32_t Window_GetMouseX() {
    int32_t x, y;
    RawMouse(0, &x, &y);
    return x;
}
int32_t Window_GetMouseY() {
    int32_t x, y;
    RawMouse(0, &x, &y);
    return y;
}

void Window_SetMousePosition(int32_t x, int32_t y) {
    if (!Block()->active || !s_runnerWindow) return;
    s_runnerWindow->SetMousePosition(x, y);
}

// The motion the input module's last poll measured (the source, when one is installed, stands in
// for it).
int32_t Window_GetMouseDeltaX() {
    // Each axis calls the source separately and drops the other value, so a source has to return
    // the same motion to both calls within a frame.
    if (!s_deltaSource) return IO_GetMouseDeltaX();
    int32_t dx = 0, dy = 0;
    s_deltaSource(&dx, &dy);
    return dx;
}
int32_t Window_GetMouseDeltaY() {
    if (!s_deltaSource) return IO_GetMouseDeltaY();
    int32_t dx = 0, dy = 0;
    s_deltaSource(&dx, &dy);
    return dy;
}

bool Window_GetMouseLocked() { return s_mouseLocked; }
void Window_SetMouseLocked(bool locked) {
    // Repeating the current state must not restart the countdown.
    if (locked == s_mouseLocked) return;
    s_mouseLocked = locked;
    s_mouseLockCountdown = kResizeFrames;
    IO_SetMouseLocked(locked);
    if (s_runnerWindow) s_runnerWindow->SetMouseLocked(locked);
    // The lock state is an input to the cursor choice, so the image is worked out again after the
    // change.
    ApplyCursor();
}

void Window_SetMinWidth(int32_t w) {
    Block()->minWidth = w;
    ApplyLimits();
}
void Window_SetMaxWidth(int32_t w) {
    Block()->maxWidth = w;
    ApplyLimits();
}
void Window_SetMinHeight(int32_t h) {
    Block()->minHeight = h;
    ApplyLimits();
}
void Window_SetMaxHeight(int32_t h) {
    Block()->maxHeight = h;
    ApplyLimits();
}

namespace {
// Device 0's mouse through view port v; (0, 0) for an unusable view port, which the conversion
// leaves unwritten.
void ViewMouse(int32_t v, int32_t* x, int32_t* y) {
    *x = *y = 0;
    int32_t mx, my;
    RawMouse(0, &mx, &my);
    Window_MapToView(v, mx, my, x, y);
}

void MouseRoom(int32_t device, int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (device < 0 || device > 9) return;
    int32_t mx, my;
    RawMouse(device, &mx, &my);
    // With no room size there is nothing to map to, so the window position is returned as it is.
    if (s_roomW <= 0) {
        *x = mx;
        *y = my;
        return;
    }
    Window_MapToRoom(mx, my, x, y);
}

// One coordinate (0: x, 1: y) of a position that `get` works out.
int32_t Coordinate(void (*get)(int32_t, int32_t*, int32_t*), int32_t from, int axis) {
    // Not initialised here: `get` must write both values on every path. ViewMouse and MouseRoom do
    // so by clearing them first.
    int32_t p[2];
    get(from, &p[0], &p[1]);
    return p[axis];
}
}  // namespace

int32_t Window_GetViewMouseX(int32_t v) { return Coordinate(ViewMouse, v, 0); }
int32_t Window_GetViewMouseY(int32_t v) { return Coordinate(ViewMouse, v, 1); }
int32_t Window_GetMouseRoomX(int32_t device) { return Coordinate(MouseRoom, device, 0); }
int32_t Window_GetMouseRoomY(int32_t device) { return Coordinate(MouseRoom, device, 1); }

std::vector<double> Window_GetVisibleRects(double x1, double y1, double x2, double y2) {
    std::vector<WindowRect> displays;
    if (s_runnerWindow) s_runnerWindow->GetDisplays(displays);
    // Eight numbers per display: the visible part of the rectangle, then the display's own edges.
    // The first four stay 0 where the rectangle does not reach the display.
    std::vector<double> out(displays.size() * 8, 0.0);
    for (size_t i = 0; i < displays.size(); ++i) {
        const WindowRect& d = displays[i];
        double* o = &out[i * 8];
        o[4] = d.left;
        o[5] = d.top;
        o[6] = d.right;
        o[7] = d.bottom;
        // Strict comparisons, so merely touching an edge is not an overlap. A rectangle from x
        // 1800 to 2200 over displays 0 to 1920 and 1920 to 3840 gives 1800 to 1920 and 1920 to
        // 2200.
        if (x2 > d.left && x1 < d.right && y2 > d.top && y1 < d.bottom) {
            o[0] = std::max(x1, double(d.left));
            o[1] = std::max(y1, double(d.top));
            o[2] = std::min(x2, double(d.right));
            o[3] = std::min(y2, double(d.bottom));
        }
    }
    return out;
}

int32_t Win32_ShowMessage(const char* text) { return Dialog_ShowMessage(s_caption.c_str(), text ? text : ""); }

// The countdown is the graphics back end's: its present skips the frame in which it stands at 1.
int32_t Window_GetResizeCountdown() { return Graphics_GetResizeCountdown(); }
void Window_SetResizeCountdown(int32_t frames) { Graphics_SetResizeCountdown(frames); }
// Stays set until Window_ClearResizeFlag or RunnerWindow_Reset clears it; reading it does not.
bool Window_GetResizeFlag() { return s_resizeFlag; }
void Window_ClearResizeFlag() { s_resizeFlag = false; }
void Window_GetRequestedSize(int32_t* w, int32_t* h) {
    *w = s_requestedW;
    *h = s_requestedH;
}
int32_t Window_GetMouseLockCountdown() { return s_mouseLockCountdown; }

void Window_SetAppSurface(bool enabled, int32_t width, int32_t height) {
    s_appSurface = enabled;
    s_surfaceW = width;
    s_surfaceH = height;
}
void Window_SetKeepAspect(bool keep) { s_keepAspect = keep; }
bool Window_GetKeepAspect() { return s_keepAspect; }
void Window_SetBackBufferSize(int32_t width, int32_t height) {
    s_backW = width;
    s_backH = height;
}
void Window_SetRoomSize(int32_t width, int32_t height) {
    s_roomW = width;
    s_roomH = height;
}
void Window_SetExtraScale(float x, float y) {
    s_scaleX = x;
    s_scaleY = y;
}
void Window_SetRenderSize(int32_t width, int32_t height) {
    s_renderW = width;
    s_renderH = height;
}
int32_t Window_GetRenderWidth() { return s_renderW; }
int32_t Window_GetRenderHeight() { return s_renderH; }

void Window_SetMouseSource(bool (*source)(int32_t, int32_t*, int32_t*)) { s_mouseSource = source; }
void Window_SetMouseDeltaSource(void (*source)(int32_t*, int32_t*)) { s_deltaSource = source; }
void Window_SetCameraLookup(bool (*lookup)(int32_t, float*, float*)) { s_cameraLookup = lookup; }
void Window_SetRestoreWindowedSizeHook(void (*hook)(int32_t, int32_t)) { s_restoreWindowedSize = hook; }

void ViewPort_Set(int32_t v, const ViewPortEntry& entry) {
    if (v < 0 || v >= kViewPortCount) return;
    // Replacing an active port must not count it twice. The active value inside `entry` is
    // ignored, as the slot becomes active in any case.
    if (!s_ports[v].active) ++s_portCount;
    s_ports[v] = entry;
    s_ports[v].active = true;
}
void ViewPort_Clear(int32_t v) {
    if (v < 0 || v >= kViewPortCount || !s_ports[v].active) return;
    // The port's other values stay in the table and can still be read through ViewPort_Get, so
    // readers have to check active.
    s_ports[v].active = false;
    --s_portCount;
}
void ViewPort_Reset() {
    for (ViewPortEntry& e : s_ports) e = ViewPortEntry();
    s_portCount = 0;
    s_appSurface = true;
    s_keepAspect = true;
}
// Points into the live table, so a later ViewPort_Set shows through it. An inactive slot still
// gives a non-null pointer.
const ViewPortEntry* ViewPort_Get(int32_t v) { return v >= 0 && v < kViewPortCount ? &s_ports[v] : nullptr; }
int32_t ViewPort_ActiveCount() { return s_portCount; }

WindowIntRect Window_GetAppSurfaceRect() {
    int32_t W, H, offX, offY;
    BackBuffer(&W, &H);
    LetterboxOffsets(&offX, &offY);
    return {offX, offY, W - offX, H - offY};
}

bool Window_MapToView(int32_t v, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    if (!UsablePort(v)) return false;
    const ViewPortEntry& e = s_ports[v];
    double sx, sy;
    if (!ScaledPoint(x, y, &sx, &sy)) return false;
    const double px = sx - (int32_t)e.portX, py = sy - (int32_t)e.portY;
    float vp[16], inv[16];
    // Without a camera the result is the position inside the port, in port pixels.
    if (s_cameraLookup && s_cameraLookup(e.camera, vp, inv)) {
        // Turns port pixels into the range -1 to 1, which the inverse matrix takes back to the
        // room. At px = 160 in a port 640 wide, u is -0.5; with inv[0] and inv[12] both 320 and
        // inv[4] zero, roomX is -160 + 320 + 0.5, cut to 160.
        const double u = px / e.portW * 2.0 - 1.0, w = py / e.portH * 2.0 - 1.0;
        *roomX = (int32_t)(u * inv[0] + w * inv[4] + inv[12] + 0.5);
        *roomY = (int32_t)(u * inv[1] + w * inv[5] + inv[13] + 0.5);
    } else {
        *roomX = (int32_t)px;
        *roomY = (int32_t)py;
    }
    return true;
}

// Shared walk of MapToRoom and FindViewAt: the topmost screen view whose port holds the point, else
// the lowest candidate examined (-1 without candidates); *contains tells which.
static int32_t WalkViews(int32_t x, int32_t y, bool* contains) {
    *contains = false;
    double sx = 0, sy = 0;
    // If the point cannot be scaled, no port can hold it, but the walk still runs to find the
    // fallback view.
    const bool scaled = ScaledPoint(x, y, &sx, &sy);
    int32_t last = -1;
    // Goes from the highest index down, so the first hit is the topmost view and `last` ends as
    // the lowest candidate. With candidates 0 and 3 and a point outside both, the result is 0 with
    // *contains false.
    for (int32_t v = kViewPortCount - 1; v >= 0; --v) {
        if (!Candidate(v)) continue;
        last = v;
        const ViewPortEntry& e = s_ports[v];
        // The right and bottom edges are excluded, so a point on the border of two adjoining ports
        // belongs to one of them.
        if (scaled && sx >= e.portX && sx < e.portX + e.portW && sy >= e.portY && sy < e.portY + e.portH) {
            *contains = true;
            return v;
        }
    }
    return last;
}

void Window_MapToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    bool contains;
    const int32_t v = WalkViews(x, y, &contains);
    // Also taken when the point lies outside every port: the fallback view then maps it to a
    // position beyond its own edges. The zeros remain if that view's port is unusable.
    if (v >= 0) {
        *roomX = *roomY = 0;
        Window_MapToView(v, x, y, roomX, roomY);
        return;
    }
    int32_t offX, offY, cw, ch;
    LetterboxOffsets(&offX, &offY);
    ClientSize(&cw, &ch);
    const double dw = cw - 2.0 * offX, dh = ch - 2.0 * offY;
    // With no view to go through, the room is spread over the drawn area. A room 1920 wide over
    // 960 pixels gives a factor of 2, so with offX 160, x = 800 maps to 1280. An unknown room or
    // empty area falls back to one to one.
    const double fx = s_roomW > 0 && dw > 0 ? s_roomW / dw : 1.0;
    const double fy = s_roomW > 0 && dh > 0 ? s_roomH / dh : 1.0;
    *roomX = (int32_t)((x - offX) * fx);
    *roomY = (int32_t)((y - offY) * fy);
}

int32_t Window_FindViewAt(int32_t x, int32_t y) {
    if (s_roomW <= 0) return -1;
    bool contains;
    const int32_t v = WalkViews(x, y, &contains);
    // Unlike Window_MapToRoom, this drops the fallback view: a point outside the ports has no
    // view.
    return contains ? v : -1;
}

// Room -> the drawing target's pixels: through the view's camera into its port, then by the
// port scale the ports are drawn with (the way in, ScaledPoint and Window_MapToView, divides by it).
static bool RoomToTarget(int32_t v, float x, float y, double* tx, double* ty) {
    if (v < 0 || v >= kViewPortCount) return false;
    const ViewPortEntry& e = s_ports[v];
    float m[16], inv[16];
    // The lookup comes last, so it is not called for an inactive port or an empty view. Without a
    // camera there is no mapping, and callers keep their rounded room position.
    if (!e.active || e.viewW == 0 || e.viewH == 0 || !s_cameraLookup || !s_cameraLookup(e.camera, m, inv)) return false;
    // The homogeneous divisor, which is 1 when m[3] and m[7] are 0 and m[15] is 1. With m[0] =
    // 1/320, m[4] = 0 and m[12] = -1, x = 160 gives -0.5, which is a quarter of the way across the
    // port.
    const double d = x * m[3] + y * m[7] + m[15];
    if (d == 0) return false;
    *tx = (((x * m[0] + y * m[4] + m[12]) / d * 0.5 + 0.5) * e.portW + e.portX) * s_scaleX;
    *ty = (((x * m[1] + y * m[5] + m[13]) / d * 0.5 + 0.5) * e.portH + e.portY) * s_scaleY;
    return true;
}

void Window_MapViewToTarget(int32_t v, float x, float y, int32_t* tx, int32_t* ty) {
    *tx = (int32_t)std::lround(x);
    *ty = (int32_t)std::lround(y);
    double px, py;
    // On failure the rounded input written above stands as the result.
    if (!RoomToTarget(v, x, y, &px, &py)) return;
    *tx = (int32_t)px;
    *ty = (int32_t)py;
}

void Window_MapFromView(int32_t v, float x, float y, int32_t* wx, int32_t* wy) {
    *wx = (int32_t)std::lround(x);
    *wy = (int32_t)std::lround(y);
    double px, py;
    if (!RoomToTarget(v, x, y, &px, &py)) return;
    // The target's units -> the window, as ScaledPoint goes the other way.
    int32_t offX, offY;
    double fx, fy;
    // If the drawn area is empty the target's own pixels are returned. Otherwise the scale is
    // undone and the bar added back: px = 320 with fx = 0.5 and offX = 160 gives 800.
    if (!SurfacePerWindow(&offX, &offY, &fx, &fy)) {
        *wx = (int32_t)px;
        *wy = (int32_t)py;
        return;
    }
    *wx = (int32_t)std::lround(px / fx + offX);
    *wy = (int32_t)std::lround(py / fy + offY);
}

int32_t Window_ChooseDisplay(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<WindowDisplayRect>& displays,
                             bool allowNearest) {
    int64_t bestArea = 0;
    int32_t best = -1;
    for (size_t i = 0; i < displays.size(); ++i) {
        const WindowDisplayRect& d = displays[i];
        // Widened to 64 bits so that the product of the two overlaps cannot overflow. A negative
        // value means a gap on that axis.
        const int64_t ow = (int64_t)std::min(x + w, d.right) - std::max(x, d.left);
        const int64_t oh = (int64_t)std::min(y + h, d.bottom) - std::max(y, d.top);
        // The strict comparison lets the earlier display win a tie. A window of zero size overlaps
        // nothing.
        if (ow > 0 && oh > 0 && ow * oh > bestArea) {
            bestArea = ow * oh;
            best = (int32_t)i;
        }
    }
    if (best >= 0 || !allowNearest) return best;
    double bestDist = 0;
    for (size_t i = 0; i < displays.size(); ++i) {
        const WindowDisplayRect& d = displays[i];
        // The gap between the window and the display on this axis, or 0 where their spans meet. A
        // window from 2000 to 2400 beside a display from 0 to 1920 is 80 away.
        const double dx = std::max({0.0, (double)d.left - (x + w), (double)x - d.right});
        const double dy = std::max({0.0, (double)d.top - (y + h), (double)y - d.bottom});
        const double dist = std::sqrt(dx * dx + dy * dy);
        // The first display is accepted whatever its distance, so the result is -1 only for an
        // empty list.
        if (best < 0 || dist < bestDist) {
            bestDist = dist;
            best = (int32_t)i;
        }
    }
    return best;
}

void Window_KeepOnDisplay() {
    if (!s_runnerWindow) return;
    const int32_t x = Window_GetX(), y = Window_GetY();
    const int32_t w = Block()->clientWidth, h = Block()->clientHeight;
    std::vector<WindowRect> list;
    s_runnerWindow->GetDisplays(list);
    std::vector<WindowDisplayRect> displays;
    for (const WindowRect& r : list) displays.push_back({r.left, r.top, r.right, r.bottom});
    // Any overlap, however small, leaves the window where it is.
    if (Window_ChooseDisplay(x, y, w, h, displays, false) >= 0) return;
    const int32_t i = Window_ChooseDisplay(x, y, w, h, displays, true);
    if (i < 0) return;
    const WindowDisplayRect& d = displays[(size_t)i];
    int32_t nx = x, ny = y;
    // An axis is corrected only where the window lies wholly beyond the display. With x = 2000, w
    // = 400 and a right edge of 1920, nx becomes 1520, and y stays if it already overlaps.
    if (x + w <= d.left) nx = d.left;
    else if (x >= d.right) nx = d.right - w;
    if (y + h <= d.top) ny = d.top;
    else if (y >= d.bottom) ny = d.bottom - h;
    Window_SetPosition(nx, ny);
    Window_SetSize(w, h);
    // Window_SetSize returns early when the size has not changed, so the flag is set here to
    // report the move.
    s_resizeFlag = true;
}
