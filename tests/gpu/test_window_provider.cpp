// The device drawing into a real window: the window's GL context adapted as a context provider,
// the graphics back end started on it, a cleared frame presented and read back from the window's
// framebuffer. Skips without a display; CTest runs it again under a virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/gpu/GpuWindowProvider.h"
#include "host/window/Window.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Transform.h"

namespace {

using BindFn = void (*)(unsigned, unsigned);
using ReadBufferFn = void (*)(unsigned);
using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);

// Counts the swap-interval changes the provider makes on the context, and reads the centre pixel
// of the window's back buffer just before each swap (what the swap shows).
struct CountingGL : IWindowGL {
  IWindowGL* inner = nullptr;
  int intervalSets = 0, swaps = 0, lastInterval = -5;
  uint8_t shown[4] = {};
  bool MakeCurrent() override { return inner->MakeCurrent(); }
  void SwapBuffers() override {
    ++swaps;
    auto bind = reinterpret_cast<BindFn>(GetProcAddress("glBindFramebuffer"));
    auto readBuffer = reinterpret_cast<ReadBufferFn>(GetProcAddress("glReadBuffer"));
    auto readPixels = reinterpret_cast<ReadPixelsFn>(GetProcAddress("glReadPixels"));
    if (bind && readBuffer && readPixels) {
      bind(0x8CA8 /* GL_READ_FRAMEBUFFER */, 0);
      readBuffer(0x0405 /* GL_BACK */);
      readPixels(80, 60, 1, 1, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, shown);
    }
    inner->SwapBuffers();
  }
  bool SetSwapInterval(int32_t interval) override {
    ++intervalSets;
    lastInterval = interval;
    return inner->SetSwapInterval(interval);
  }
  void* GetProcAddress(const char* name) override { return inner->GetProcAddress(name); }
  void* NativeContext() override { return inner->NativeContext(); }
  void GetDrawableSize(int32_t& w, int32_t& h) override { inner->GetDrawableSize(w, h); }
};

TEST(WindowProvider, TheBackEndPresentsIntoAnSdlWindow) {
  if (!Window_DisplayAvailable()) GTEST_SKIP() << "no display";
  WindowDesc desc;
  desc.width = 160;
  desc.height = 120;
  desc.openGL = true;
  desc.backend = WindowBackend::kSdl;
  std::string reason;
  auto window = Window_Create(desc, &reason);
  if (!window) GTEST_SKIP() << "no SDL window: " << reason;
  if (!window->GL()) GTEST_SKIP() << "no OpenGL 3.3 core on this display: " << reason;
  CountingGL gl;
  gl.inner = window->GL();
  auto provider = GpuWindow_CreateProvider(&gl);
  ASSERT_TRUE(provider);
  EXPECT_TRUE(provider->HasWindow());
  int w = 0, h = 0;
  provider->GetDrawableSize(&w, &h);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);

  std::vector<std::string> lines;
  static std::vector<std::string>* s_lines = &lines;
  Graphics_SetDebugSink([](const char* t) { s_lines->push_back(t); });
  Graphics_SetContextProvider(provider.get());
  Graphics_SetTimingMethod(2);  // no frame pacing: present at once
  ASSERT_TRUE(GR_D3D_Init(window.get(), 160, 120, 0));
  ASSERT_NE(GR_D3D_Device, nullptr);
  // The start-up line names the path taken and what GL reports (its version and renderer).
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("OpenGL: Using window device (opengl ", 0) == 0; }),
            lines.end());

  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(Start_Frame());
    Graphics_Clear(0xFF20C040u, 1.0f, 0, CLEAR_COLOUR);  // 0xAABBGGRR: red 0x40, green 0xC0, blue 0x20
    ASSERT_TRUE(End_Frame(true));
  }
  EXPECT_EQ(gl.swaps, 3);
  EXPECT_EQ(gl.intervalSets, 1);  // the interval is set once, not every frame
  EXPECT_EQ(gl.lastInterval, 0);

  // The frame reached the window's framebuffer.
  EXPECT_NEAR(gl.shown[0], 0x40, 2);
  EXPECT_NEAR(gl.shown[1], 0xC0, 2);
  EXPECT_NEAR(gl.shown[2], 0x20, 2);
  const std::vector<uint8_t> screen = Graphics_ReadScreen(80, 60, 1, 1);
  ASSERT_EQ(screen.size(), 4u);
  EXPECT_EQ(screen[1], 0xC0);

  // The display mode's refresh rate is known or reported as unknown (0), never negative.
  EXPECT_GE(GpuWindow_QueryRefreshRate(window.get()), 0.0f);

  Graphics_Shutdown();
  Graphics_SetContextProvider(nullptr);
  Graphics_SetTimingMethod(1);
  Graphics_SetDebugSink(nullptr);
}

}  // namespace
