#include "host/gpu/GpuWindowProvider.h"

#include <SDL.h>

#include "host/window/Window.h"

namespace {

// Swap intervals are set on the context only when they change: setting one can be a round trip
// to the display server, and presents happen every frame.
class CWindowGLProvider final : public IGpuContextProvider {
 public:
  explicit CWindowGLProvider(IWindowGL* gl) : m_gl(gl) {}
  const char* Name() const override { return "window"; }
  bool MakeCurrent() override { return m_gl->MakeCurrent(); }
  bool HasWindow() const override { return true; }
  void GetDrawableSize(int* width, int* height) override {
    int32_t w = 0, h = 0;
    m_gl->GetDrawableSize(w, h);
    *width = w;
    *height = h;
  }
  bool SwapBuffers(int interval) override {
    if (interval != m_interval) {
      m_gl->SetSwapInterval(interval);
      m_interval = interval;
    }
    m_gl->SwapBuffers();
    return true;
  }

 private:
  IWindowGL* m_gl;
  int m_interval = -2;  // none set yet
};

}  // namespace

std::unique_ptr<IGpuContextProvider> GpuWindow_CreateProvider(IWindowGL* gl) {
  if (!gl) return nullptr;
  return std::make_unique<CWindowGLProvider>(gl);
}

float GpuWindow_QueryRefreshRate(IWindow* window) {
  if (!window || window->IsOffscreen() || !window->NativeHandle()) return 0.0f;
  const int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window->NativeHandle()));
  SDL_DisplayMode mode{};
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0f;
  return mode.refresh_rate > 0 ? float(mode.refresh_rate) : 0.0f;
}
