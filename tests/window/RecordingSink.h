// A window event sink that records every call as text, so tests compare whole sequences.
#pragma once
#include <string>
#include <vector>

#include "host/window/WindowEvents.h"

// The wording of each entry is a contract: tests compare whole strings, so a changed separator or
// suffix breaks their expected lists. An auto-repeated press of key 90 with modifier mask 5, for
// example, becomes "down 90 m5 r".
class RecordingSink final : public IWindowEventSink {
 public:
  void OnKeyDown(int32_t vk, int32_t scancode, int32_t mods, bool repeat) override {
    Add("down " + std::to_string(vk) + " m" + std::to_string(mods) + (repeat ? " r" : ""));
    // The scancode is left out of the text. Key-down and key-up overwrite this one field, so it
    // holds just the latest value.
    lastScancode = scancode;
  }
  void OnKeyUp(int32_t vk, int32_t scancode, int32_t mods) override {
    Add("up " + std::to_string(vk) + " m" + std::to_string(mods));
    lastScancode = scancode;
  }
  void OnChar(uint32_t c) override { Add("char " + std::to_string(c)); }
  void OnMouseMove(int32_t x, int32_t y) override { Add("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnMouseDown(int32_t b, int32_t x, int32_t y) override {
    Add("mdown " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnMouseUp(int32_t b, int32_t x, int32_t y) override {
    Add("mup " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnMouseWheel(int32_t n) override { Add("wheel " + std::to_string(n)); }
  void OnTouch(int32_t d, int32_t x, int32_t y, bool pressed) override {
    Add("touch " + std::to_string(d) + " " + std::to_string(x) + "," + std::to_string(y) + (pressed ? " on" : " off"));
  }
  void OnFocus(bool f) override { Add(f ? "focus on" : "focus off"); }
  void OnResize(int32_t w, int32_t h) override { Add("resize " + std::to_string(w) + "x" + std::to_string(h)); }
  void OnClose() override { Add("close"); }
  void OnFullscreenToggleRequested() override { Add("toggle fullscreen"); }

  // Swapping with an empty local hands over the recorded calls and empties the list in one step,
  // so the next comparison starts from nothing. lastScancode is not reset.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;
  int32_t lastScancode = 0;

 private:
  void Add(std::string s) { calls.push_back(std::move(s)); }
};
