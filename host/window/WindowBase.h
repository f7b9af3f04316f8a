// Shared part of the window backends: the event queue, the translation of neutral events into sink
// calls (modifier tracking, the Alt/Control left-right split, Alt+F4 and Alt+Enter, control
// characters, touch pointer records) and the state both backends keep. Internal to host/window.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#include "host/window/Window.h"
#include "host/window/WindowEvents.h"

class CWindowBase : public IWindow {
 public:
  void SetSink(IWindowEventSink* sink) override { m_sink = sink; }
  IWindowEventSink* GetSink() const override { return m_sink; }
  // Any thread may post; only the thread that made the window pumps. A posted key (one the game
  // synthesised, or a test's) is down in the keyboard's own state from the moment its key-down is
  // posted until its key-up is, before either is delivered, as a desktop's asynchronous key state
  // runs ahead of the window's messages; Shift, Control and Alt also hold their left or right key
  // by the event's side.
  void PostEvent(const WindowEvent& event) override {
    if (event.type == WindowEvent::kKeyDown || event.type == WindowEvent::kKeyUp) {
      const bool down = event.type == WindowEvent::kKeyDown;
      const int32_t vk = event.vk & 0xFF;
      m_postedKeys[vk].store(down, std::memory_order_relaxed);
      if (vk == kVK_Shift || vk == kVK_Control || vk == kVK_Menu) {
        const int32_t left = vk == kVK_Shift ? kVK_LShift : vk == kVK_Control ? kVK_LControl : kVK_LMenu;
        m_postedKeys[left + (event.rightSide ? 1 : 0)].store(down, std::memory_order_relaxed);
      }
    }
    std::lock_guard<std::mutex> g(m_queueLock);
    m_queue.push_back(event);
  }
  const std::string& GetCaption() const override { return m_caption; }
  // Keeps the icon; a backend with a platform window also hands it to the platform.
  bool SetIcon(int32_t width, int32_t height, const uint8_t* rgba) override {
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || !rgba) return false;
    m_iconWidth = width;
    m_iconHeight = height;
    m_icon.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    return ApplyIcon();
  }
  void GetIcon(int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) const override {
    width = m_iconWidth;
    height = m_iconHeight;
    rgba = m_icon;
  }
  void SetAltEnterFullscreen(bool allow) override { m_allowAltEnter = allow; }
  bool HasFocus() const override { return m_focused; }
  WindowCursor GetCursor() const override { return m_cursor; }
  // The position of the last mouse event delivered.
  void GetMousePosition(int32_t& x, int32_t& y) override {
    x = m_mouseX;
    y = m_mouseY;
  }

  static constexpr int32_t kPointerRecords = 32;
  static constexpr uint32_t kPointerDownState = 0x80000003u;
  static constexpr uint32_t kPointerMoveState = 0x80000002u;
  struct PointerRecord {
    uint32_t state = 0;
    int32_t x = 0, y = 0;
    int32_t id = -1;
  };
  const PointerRecord& Pointer(int32_t i) const { return m_pointers[i]; }

 protected:
  // Translates one event and hands it to the sink.
  void Dispatch(const WindowEvent& e);
  // Whether a posted key is down now (see PostEvent).
  bool PostedKeyDown(int32_t vk) const {
    return vk >= 0 && vk < 256 && m_postedKeys[vk].load(std::memory_order_relaxed);
  }
  // Delivers the queued events; returns how many.
  int32_t DrainQueue();
  bool QueueEmpty() {
    std::lock_guard<std::mutex> g(m_queueLock);
    return m_queue.empty();
  }
  // Event pumping belongs to the thread that created the window (the platform requires it, and
  // input must reach the runner on its main thread); calls from other threads do nothing.
  bool OnOwnerThread() const { return std::this_thread::get_id() == m_owner; }
  // Lets a backend update its own state from an event just before the sink sees it.
  virtual void BeforeDispatch(const WindowEvent& /*event*/) {}
  // Gives the kept icon to the platform window (nothing to do offscreen).
  virtual bool ApplyIcon() { return true; }
  int32_t m_iconWidth = 0, m_iconHeight = 0;
  std::vector<uint8_t> m_icon;
  // Backends call this when a platform mouse button goes down or up (capture bookkeeping).
  virtual void OnCaptureChange(bool /*capture*/) {}

  IWindowEventSink* m_sink = nullptr;
  std::mutex m_queueLock;
  std::deque<WindowEvent> m_queue;
  std::atomic<bool> m_postedKeys[256] = {};
  const std::thread::id m_owner = std::this_thread::get_id();
  std::string m_caption;
  bool m_allowAltEnter = false;
  bool m_focused = false;
  WindowCursor m_cursor = kCursorArrow;
  int32_t m_captureCount = 0;
  int32_t m_mouseX = 0, m_mouseY = 0;

 private:
  void DispatchKey(const WindowEvent& e, bool down);
  int32_t Modifiers() const;
  bool m_shiftDown = false;
  bool m_altDown = false;
  bool m_controlDown = false;
  PointerRecord m_pointers[kPointerRecords];
};
