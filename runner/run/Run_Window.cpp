// The runner's main window at start-up, its message pump in the main loop, and the close request.
//
// A headless run, or one without a display server, gets the offscreen backend: the same interface
// with no platform window, so start-up, the pump and a close request behave alike everywhere.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/GpuPng.h"

#include "host/system/QuitSignal.h"
#include "host/window/Window.h"
#include "runner/datafile/DataFile.h"
#include "runner/platform/FileImage.h"
#include "runner/platform/Timing.h"
#include "runner/vm/VM_Exec.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_Input.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/run/Run.h"
#include "runner/run/RunnerWindow.h"
#include "runner/variable/Variable_Global.h"

namespace {

// The main loop's own sink: the close request ends the main loop (after which the game's end events
// run once). Input reaches the input state through the window layer's input sink
// (runner/run/RunnerWindow.h), which sits in front of this one and passes every event on.
class CRunnerWindowSink final : public IWindowEventSink {
public:
    void OnKeyDown(int32_t, int32_t, int32_t, bool) override {}
    void OnKeyUp(int32_t, int32_t, int32_t) override {}
    void OnChar(uint32_t) override {}
    void OnMouseMove(int32_t, int32_t) override {}
    void OnMouseDown(int32_t, int32_t, int32_t) override {}
    void OnMouseUp(int32_t, int32_t, int32_t) override {}
    void OnMouseWheel(int32_t) override {}
    void OnTouch(int32_t, int32_t, int32_t, bool) override {}
    void OnFocus(bool) override {}
    void OnResize(int32_t, int32_t) override {}
    void OnClose() override;
    void OnFullscreenToggleRequested() override {}
};

std::unique_ptr<IWindow> s_window;
CRunnerWindowSink s_sink;

bool s_quitRequested = false;
int s_quitSignal = 0;
// The running code was abandoned once for the pending quit; it is never abandoned twice.
bool s_quitUnwound = false;
int32_t s_catchDepth = 0;
int64_t s_lastInterpreterPump = 0;

void RequestQuit()
{
    s_quitRequested = true;
    Run_SetRunning(false);
}

// A close request says so on the info console in the form game_end prints, with the code 254 (the
// game did not end itself), for the tools that watch the runner's output.
void CRunnerWindowSink::OnClose()
{
    KZ_INFO_PRINTF("###game_end###254\n");
    RequestQuit();
}

// The interpreter's pump, every 4096th branch: the window's events at most every 10 ms (a long
// script stays responsive without paying for a pump every few microseconds), the signal flag
// every time.
void InterpreterPump()
{
    int64_t now = Timing_GetMicroseconds();
    if (QuitSignal_Pending() || now - s_lastInterpreterPump >= 10000) {
        s_lastInterpreterPump = now;
        Run_ProcessMessages();
    }
    if (s_quitRequested && !s_quitUnwound && s_catchDepth > 0) {
        s_quitUnwound = true;
        throw RunQuitUnwind{};
    }
}

}  // namespace

Run_QuitCatchScope::Run_QuitCatchScope() { ++s_catchDepth; }
Run_QuitCatchScope::~Run_QuitCatchScope() { --s_catchDepth; }

void Run_InstallQuitHandling()
{
    s_quitRequested = s_quitUnwound = false;
    s_quitSignal = 0;
    QuitSignal_Clear();
    QuitSignal_Install();
    VM_SetMessagePump(&InterpreterPump);
}

void Run_RemoveQuitHandling()
{
    VM_SetMessagePump(nullptr);
    QuitSignal_Uninstall();
}

bool Run_QuitRequested() { return s_quitRequested; }
int Run_QuitSignal() { return s_quitSignal; }

// The window's icon: "icon.png" in the game's folder. A missing or unreadable file leaves the
// platform's default icon.
static void LoadWindowIcon(IWindow* window)
{
    const std::string path = std::string(Variable_BuiltIn_GetWorkingDirectory()) + "icon.png";
    std::vector<uint8_t> bytes;
    if (std::FILE* f = FileImage_OpenRegular(path.c_str())) {
        uint8_t block[16384];
        size_t n;
        // An icon is small: a file past 16 MB is not one.
        while ((n = std::fread(block, 1, sizeof block, f)) > 0 && bytes.size() < (16u << 20))
            bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (bytes.empty() || !GpuPng_ReadRGBA(bytes.data(), bytes.size(), &w, &h, &rgba, nullptr, kGpuPngIconLimits) ||
        !window->SetIcon(int32_t(w), int32_t(h), rgba.data()))
        KZ_INFO_PRINTF("Unable to load icon\n");
}

bool Run_CreateWindow()
{
    Run_DestroyWindow();
    const CGameHeader& header = Game_GetHeader();
    WindowDesc desc;
    if (header.windowWidth > 0 && header.windowWidth <= 16384) desc.width = int32_t(header.windowWidth);
    if (header.windowHeight > 0 && header.windowHeight <= 16384) desc.height = int32_t(header.windowHeight);
    const char* caption = header.displayName ? header.displayName : header.projectName;
    desc.caption = caption ? caption : "";
    desc.fullscreen = (header.windowFlags & kHeaderFlagFullscreen) != 0;
    desc.resizable = (header.windowFlags & kHeaderFlagResizable) != 0;
    desc.borderless = (header.windowFlags & kHeaderFlagBorderless) != 0;
    bool offscreen = Runner_Settings().headless || !Window_DisplayAvailable();
    desc.backend = offscreen ? WindowBackend::kOffscreen : WindowBackend::kAuto;
    // A window on a display draws through its own GL context; an offscreen one uses the null device.
    desc.openGL = !offscreen;
    std::string reason;
    s_window = Window_Create(desc, &reason);
    if (!s_window && desc.openGL) {
        // No GL on this display: a plain window, drawn through the null device.
        desc.openGL = false;
        s_window = Window_Create(desc, &reason);
    }
    if (!s_window) {
        KZ_ERROR_PRINTF("Failed to create the window: %s\n", reason.c_str());
        return false;
    }
    // A window larger than the primary screen is fitted onto it (keeping its shape with the header's
    // keep-aspect flag) and centred there.
    {
        int32_t screenW = 0, screenH = 0;
        s_window->GetScreenSize(screenW, screenH);
        const int32_t frame = desc.borderless ? 0 : s_window->GetFrameHeight();
        int32_t w = desc.width, h = desc.height;
        Window_FitToScreen(w, h, screenW, screenH, frame, (header.windowFlags & kHeaderFlagKeepAspect) != 0);
        if (w != desc.width || h != desc.height) {
            s_window->SetClientSize(w, h);
            s_window->SetPosition((screenW - w) / 2, (screenH - h - frame) / 2 + frame);
        }
    }
    s_window->SetSink(&s_sink);
    LoadWindowIcon(s_window.get());
    RunnerWindow_SetWindow(s_window.get());
    // The game's display name is the stored caption from the start: window_get_caption reads it
    // back and message boxes take it as their title.
    Window_SetCaption(desc.caption.c_str());
    return true;
}

int32_t Run_ProcessMessages()
{
    int32_t handled = s_window ? s_window->PumpEvents() : 0;
    if (int signal = QuitSignal_Pending(); signal && !s_quitSignal) {
        s_quitSignal = signal;
        RequestQuit();
    }
    return handled;
}

IWindow* Run_GetWindow() { return s_window.get(); }

void Run_DestroyWindow()
{
    if (!s_window) return;
    RunnerWindow_SetWindow(nullptr);
    // The sizes, view ports and styles the last game left describe this window only: a game started
    // again in this process maps the pointer through its own rooms and surface, not the old ones.
    RunnerWindow_Reset();
    s_window->SetSink(nullptr);
    s_window.reset();
}
