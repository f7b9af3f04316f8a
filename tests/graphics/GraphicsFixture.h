// A graphics back end started on the recording null device, with the debug console captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "host/gpu/GpuShaderBlob.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"

// Runs each test on a graphics back end whose device is a recording null device, started before
// the test and shut down after it. The sinks and the device factory are lambdas without captures,
// so they reach the text list and the current device through function-local statics.
inline std::vector<std::string>& CapturedDebug() {
  static std::vector<std::string> lines;
  return lines;
}

inline CGpuNullDevice*& NullDevice() {
  static CGpuNullDevice* d = nullptr;
  return d;
}

class NullGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CapturedDebug().clear();
    Graphics_SetDebugSink([](const char* t) { CapturedDebug().push_back(t); });
    // The prefixes keep the three sinks apart in one list: a message "x" is found by
    // Logged("MSG:x"), not by Logged("x").
    Graphics_SetMessageSink([](const char* t) { CapturedDebug().push_back(std::string("MSG:") + t); });
    Graphics_SetScriptErrorSink([](const char* t) { CapturedDebug().push_back(std::string("ERR:") + t); });
    g_RenderStateManager = RenderStateManager();
    // Installed before GR_D3D_Init, which gets its device from here; SetKeepDraws makes the draws
    // readable later through dev->Draws().
    Graphics_SetDeviceFactory([]() -> IGpuDevice* {
      NullDevice() = new CGpuNullDevice;
      NullDevice()->SetKeepDraws(true);
      return NullDevice();
    });
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
    dev = NullDevice();
    ASSERT_NE(dev, nullptr);
  }
  void TearDown() override {
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    Graphics_SetDebugSink(nullptr);
    Graphics_SetMessageSink(nullptr);
    Graphics_SetScriptErrorSink(nullptr);
  }
  bool Logged(const std::string& text) const {
    // Whole lines must match; part of a line is not found.
    for (const auto& l : CapturedDebug())
      if (l == text) return true;
    return false;
  }
  // Starts counting from here.
  // A first draw settles everything device creation marked dirty.
  void Mark() {
    VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3);
    VertexBuilder_Flush();
    // Reset after the flush, so the settling draw itself is not counted.
    dev->ResetCalls();
    dev->ClearDraws();
  }
  uint64_t Calls(EGpuCall c) const { return dev->Calls(c); }

  // Borrowed: the fixture never deletes it.
  CGpuNullDevice* dev = nullptr;
};
