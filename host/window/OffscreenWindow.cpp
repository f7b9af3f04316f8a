// The offscreen backend: a window that exists only as state. It serves runs without a display
// (servers, CI, -headless) and tests: size, position, caption, fullscreen and focus behave as on a
// desktop, and input arrives only through PostEvent. The GPU layer renders offscreen on its own.
#include <algorithm>
#include <chrono>
#include <thread>

#include "host/window/WindowBackends.h"

namespace {

constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;

class COffscreenWindow final : public CWindowBase {
 public:
  explicit COffscreenWindow(const WindowDesc& d)
      : m_width(std::max(d.width, 1)), m_height(std::max(d.height, 1)), m_bordered(!d.borderless),
        m_visible(!d.hidden) {
    m_caption = d.caption;
    m_allowAltEnter = d.allowAltEnterFullscreen;
    m_focused = m_visible;
    m_x = d.x >= 0 ? d.x : (kScreenWidth - m_width) / 2;
    m_y = d.y >= 0 ? d.y : (kScreenHeight - m_height) / 2;
    if (d.fullscreen) SetFullscreen(true, false);
    std::lock_guard<std::mutex> g(m_queueLock);
    m_queue.clear();  // creation itself reports nothing
  }

  const char* BackendName() const override { return "offscreen"; }
  bool IsOffscreen() const override { return true; }
  int32_t PumpEvents() override { return OnOwnerThread() ? DrainQueue() : 0; }
  bool WaitEvents(int32_t timeoutMs) override {
    if (!OnOwnerThread()) return false;
    // Sleep in short steps so an event posted from another thread ends the wait early.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (QueueEmpty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return PumpEvents() > 0;
  }

  void GetClientSize(int32_t& w, int32_t& h) override {
    w = m_width;
    h = m_height;
  }
  void SetClientSize(int32_t w, int32_t h) override {
    if (w <= 0 || h <= 0) return;
    if (m_minW > 0) w = std::max(w, m_minW);
    if (m_minH > 0) h = std::max(h, m_minH);
    if (m_maxW > 0) w = std::min(w, m_maxW);
    if (m_maxH > 0) h = std::min(h, m_maxH);
    Resize(w, h);
  }
  void GetPosition(int32_t& x, int32_t& y) override {
    x = m_x;
    y = m_y;
  }
  void SetPosition(int32_t x, int32_t y) override {
    if (m_fullscreen) return;
    m_x = x;
    m_y = y;
  }
  void SetMinSize(int32_t w, int32_t h) override {
    m_minW = w;
    m_minH = h;
  }
  void SetMaxSize(int32_t w, int32_t h) override {
    m_maxW = w;
    m_maxH = h;
  }
  void SetCaption(const char* utf8) override { m_caption = utf8 ? utf8 : ""; }

  void SetFullscreen(bool on, bool /*borderless*/) override {
    if (on == m_fullscreen) return;
    if (on) {
      m_windowedW = m_width;
      m_windowedH = m_height;
      m_fullscreen = true;
      Resize(kScreenWidth, kScreenHeight);
    } else {
      m_fullscreen = false;
      Resize(m_windowedW, m_windowedH);
    }
  }
  bool IsFullscreen() const override { return m_fullscreen; }
  void SetBordered(bool b) override { m_bordered = b; }
  bool IsBordered() const override { return m_bordered; }

  void Show() override {
    m_visible = true;
    m_minimised = false;
  }
  void Hide() override { m_visible = false; }
  bool IsVisible() const override { return m_visible && !m_minimised; }
  void Minimise() override {
    m_minimised = true;
    Focus(false);
  }
  void Restore() override { m_minimised = false; }
  void BringToFront() override {
    Show();
    Focus(true);
  }

  // The keyboard's own state is what was posted to the window (CWindowBase::PostEvent).
  bool IsKeyDownNow(int32_t vk) override { return PostedKeyDown(vk); }
  // The Num Lock toggle is the keyboard's too: it stays as it was last set.
  bool GetNumLock() override { return m_numLock; }
  void SetNumLock(bool on) override { m_numLock = on; }

  void SetCursor(WindowCursor c) override { m_cursor = c; }
  void SetMousePosition(int32_t x, int32_t y) override {
    WindowEvent e;
    e.type = WindowEvent::kMouseMove;
    e.x = x;
    e.y = y;
    PostEvent(e);
  }
  void SetMouseLocked(bool locked) override { m_locked = locked; }

  void GetDisplays(std::vector<WindowRect>& out) override {
    out.assign(1, WindowRect{0, 0, kScreenWidth, kScreenHeight});
  }
  void GetScreenSize(int32_t& w, int32_t& h) override {
    w = kScreenWidth;
    h = kScreenHeight;
  }
  IWindowGL* GL() override { return nullptr; }
  void* NativeHandle() override { return nullptr; }


 protected:
  // A resize posted from outside (a simulated user drag) changes the client size when delivered.
  // An empty side is taken too: it is how a platform reports a window minimised to its title bar,
  // so a test can show what a game does with a client area of no height (the sink is not told).
  void BeforeDispatch(const WindowEvent& e) override {
    if (e.type == WindowEvent::kResize && e.width >= 0 && e.height >= 0) {
      m_width = e.width;
      m_height = e.height;
    }
  }

 private:
  void Resize(int32_t w, int32_t h) {
    if (w == m_width && h == m_height) return;
    m_width = w;
    m_height = h;
    WindowEvent e;
    e.type = WindowEvent::kResize;
    e.width = w;
    e.height = h;
    PostEvent(e);
  }
  void Focus(bool on) {
    WindowEvent e;
    e.type = WindowEvent::kFocus;
    e.focused = on;
    PostEvent(e);
  }

  int32_t m_width, m_height;
  int32_t m_x = 0, m_y = 0;
  int32_t m_windowedW = 0, m_windowedH = 0;
  int32_t m_minW = -1, m_minH = -1, m_maxW = -1, m_maxH = -1;
  bool m_bordered;
  bool m_visible;
  bool m_minimised = false;
  bool m_fullscreen = false;
  bool m_locked = false;
  bool m_numLock = false;
};

}  // namespace

std::unique_ptr<IWindow> OffscreenWindow_Create(const WindowDesc& desc) {
  return std::make_unique<COffscreenWindow>(desc);
}
