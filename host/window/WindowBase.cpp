/*
 * Turns queued window events into sink calls. DrainQueue takes the waiting batch and passes it in
 * order to Dispatch, which lets the backend see an event first, updates the mouse, capture, touch
 * and focus state, then calls the sink if one is set. Key events go on to DispatchKey, whose
 * modifier flags last between events until a key-up or loss of focus clears them.
 */
#include "host/window/WindowBase.h"

#include <algorithm>

int32_t CWindowBase::Modifiers() const {
  return (m_shiftDown ? kModShift : 0) | (m_altDown ? kModAlt : 0) | (m_controlDown ? kModControl : 0);
}

// Keys reach the sink the way the runner's key tables expect them: Alt and Control twice (the
// generic code, then the left or right one), IME placeholders dropped, Alt+F4 turned into a close
// request, and the editing keys also sent as characters.
void CWindowBase::DispatchKey(const WindowEvent& e, bool down) {
  const int32_t vk = e.vk & 0xFF;
  if (vk == 0 || vk == kVK_ProcessKey || vk == kVK_Attn) return;
  // The flags change before Modifiers() reads them, so a Shift key-down already carries kModShift
  // and its key-up no longer does. They are kept even without a sink.
  if (vk == kVK_Shift) m_shiftDown = down;
  if (vk == kVK_Menu) m_altDown = down;
  if (vk == kVK_Control) m_controlDown = down;
  const int32_t mods = Modifiers();

  // Returning here means the sink gets no key-down for this F4, though its key-up is still
  // delivered.
  if (down && vk == kVK_F4 && m_altDown) {
    if (m_sink) m_sink->OnClose();
    return;
  }
  if (!m_sink) return;
  if (down) {
    m_sink->OnKeyDown(vk, e.scancode, mods, e.repeat);
    if (vk == kVK_Menu) m_sink->OnKeyDown(e.rightSide ? kVK_RMenu : kVK_LMenu, e.scancode, mods, e.repeat);
    if (vk == kVK_Control)
      m_sink->OnKeyDown(e.rightSide ? kVK_RControl : kVK_LControl, e.scancode, mods, e.repeat);
    if (vk == kVK_Back || vk == kVK_Tab || vk == kVK_Return || vk == kVK_Escape) {
      if (!(vk == kVK_Return && m_altDown)) m_sink->OnChar(static_cast<uint32_t>(vk));
    }
    // Repeats are ignored, so holding the keys asks for one toggle only.
    if (vk == kVK_Return && m_altDown && m_allowAltEnter && !e.repeat) m_sink->OnFullscreenToggleRequested();
  } else {
    m_sink->OnKeyUp(vk, e.scancode, mods);
    if (vk == kVK_Menu) m_sink->OnKeyUp(e.rightSide ? kVK_RMenu : kVK_LMenu, e.scancode, mods);
    if (vk == kVK_Control) m_sink->OnKeyUp(e.rightSide ? kVK_RControl : kVK_LControl, e.scancode, mods);
  }
}

void CWindowBase::Dispatch(const WindowEvent& e) {
  BeforeDispatch(e);
  switch (e.type) {
    case WindowEvent::kKeyDown: DispatchKey(e, true); break;
    case WindowEvent::kKeyUp: DispatchKey(e, false); break;
    case WindowEvent::kChar:
      // Control characters come from the key path above; the text path carries printable text.
      if (m_sink && e.codepoint >= 0x20 && e.codepoint != 0x7F) m_sink->OnChar(e.codepoint);
      break;
    case WindowEvent::kMouseMove:
      m_mouseX = e.x;
      m_mouseY = e.y;
      if (m_sink) m_sink->OnMouseMove(e.x, e.y);
      break;
    case WindowEvent::kMouseDown:
      if (e.button < 1 || e.button > 5) break;
      m_mouseX = e.x;
      m_mouseY = e.y;
      // Capture spans overlapping buttons: with two held the count goes 1, 2, then 1, 0 on
      // release, and OnCaptureChange runs only at the first press and last release.
      if (m_captureCount++ == 0) OnCaptureChange(true);
      if (m_sink) m_sink->OnMouseDown(e.button, e.x, e.y);
      break;
    case WindowEvent::kMouseUp:
      if (e.button < 1 || e.button > 5) break;
      m_mouseX = e.x;
      m_mouseY = e.y;
      // The test for a positive count keeps an unmatched release from driving it below zero.
      if (m_captureCount > 0 && --m_captureCount == 0) OnCaptureChange(false);
      if (m_sink) m_sink->OnMouseUp(e.button, e.x, e.y);
      break;
    case WindowEvent::kMouseWheel:
      if (m_sink && e.delta != 0) m_sink->OnMouseWheel(e.delta);
      break;
    case WindowEvent::kPointerDown: {
      for (int32_t i = 0; i < kPointerRecords; ++i) {
        PointerRecord& p = m_pointers[i];
        // An id of -1 marks a free record. The sink is given the record's index, not the
        // platform's id, and only for the first ten; with all 32 in use a new touch is dropped.
        if (p.id != -1) continue;
        p = PointerRecord{kPointerDownState, e.x, e.y, e.pointerId};
        if (i < 10 && m_sink) m_sink->OnTouch(i, e.x, e.y, true);
        break;
      }
      break;
    }
    case WindowEvent::kPointerMove:
    case WindowEvent::kPointerUp: {
      const bool up = e.type == WindowEvent::kPointerUp;
      for (int32_t i = 0; i < kPointerRecords; ++i) {
        PointerRecord& p = m_pointers[i];
        if (p.id != e.pointerId) continue;
        p.x = e.x;
        p.y = e.y;
        p.state = up ? 0 : kPointerMoveState;
        // Frees the record for the next touch; its last position stays readable.
        if (up) p.id = -1;
        if (i < 10 && m_sink) m_sink->OnTouch(i, e.x, e.y, !up);
        break;
      }
      break;
    }
    case WindowEvent::kFocus:
      // Repeated focus events stop here, so the sink hears only real changes.
      if (e.focused == m_focused) break;
      m_focused = e.focused;
      if (!m_focused) {
        // Keys released while another window had the focus never reach us.
        m_shiftDown = m_altDown = m_controlDown = false;
        for (PointerRecord& p : m_pointers)
          if (p.id != -1) p = PointerRecord{};
      }
      if (m_sink) m_sink->OnFocus(m_focused);
      break;
    case WindowEvent::kResize:
      if (m_sink && e.width > 0 && e.height > 0) m_sink->OnResize(e.width, e.height);
      break;
    case WindowEvent::kClose:
      if (m_sink) m_sink->OnClose();
      break;
  }
}

int32_t CWindowBase::DrainQueue() {
  // Take the batch first: the sink may post more events, which wait for the next pump.
  std::deque<WindowEvent> batch;
  {
    // The lock covers just the swap: PostEvent takes the same non-recursive mutex, so a sink
    // posting during Dispatch would deadlock if it were still held.
    std::lock_guard<std::mutex> g(m_queueLock);
    batch.swap(m_queue);
  }
  for (const WindowEvent& e : batch) Dispatch(e);
  // Counts events taken from the queue, including those Dispatch filtered out.
  return static_cast<int32_t>(batch.size());
}
