// The graphics device of the process and everything that creates, resizes, recovers or releases
// it: device creation (a windowed GL context from the window layer, else a headless one, or a
// device a test installs), the back buffer (the swap chain's stand-in), the multisample probe,
// format support and the one failure report for device calls.
#pragma once
#include <cstdint>

#include "host/gpu/GpuDevice.h"

class IWindow;

extern IGpuDevice* GR_D3D_Device;
extern IGpuContext* GR_D3D_Context;

// Init flags of GR_D3D_Init / Graphics_InitDisplay.
enum : uint32_t {
  GRAPHICS_INIT_FULLSCREEN = 0x1,
  GRAPHICS_INIT_VSYNC = 0x2,
  GRAPHICS_INIT_LINEAR_FILTER = 0x8,
  GRAPHICS_INIT_KEEP_ASPECT = 0x10,
  GRAPHICS_INIT_SHOW_ONCE = 0x4000,
};

// Shows "GPU function failed: result: 0x%x\n\nCall: %s at line %d in file %s" for a failed
// call (once the device is lost, nothing more); success does nothing.
void Graphics_CheckResult(GpuResult hr, const char* call, const char* path, int line);

// Where devices come from. A factory (tests, tools) wins; otherwise the window layer's context
// provider and then a headless EGL context. The debug output says which was taken ("OpenGL: Using
// window device (...)" or "OpenGL: Using EGL surfaceless device (...)", with the GL version and
// renderer).
using GraphicsDeviceFactory = IGpuDevice* (*)();
void Graphics_SetDeviceFactory(GraphicsDeviceFactory factory);
void Graphics_SetContextProvider(IGpuContextProvider* provider);

void Graphics_CreateDevice();
void Graphics_CreateSwapChain(void* window, int width, int height, uint32_t initFlags);
// window is the window the device presents to (null: headless); its window side lives in
// Graphics_Display.h.
int Graphics_InitDisplay(IWindow* window, int width, int height, uint32_t initFlags);
void Graphics_RecoverDevice();
void Graphics_ReleaseDevice();

// Other modules' device objects (shader programs, surfaces) join recovery and release here.
struct GraphicsDeviceHooks {
  void (*release)();   // before the device goes
  void (*recreate)();  // after a new device exists
};
void Graphics_AddDeviceHooks(GraphicsDeviceHooks hooks);

void Graphics_SetAntialias(int level);
int Graphics_GetAntialias();
uint32_t Graphics_GetMultisampleMask();
void Graphics_SetVsync(bool on);
bool Graphics_GetVsync();
bool Graphics_GetLinearFiltering();
bool Graphics_GetKeepAspect();
uint32_t Graphics_GetInitFlags();
bool Graphics_IsDeviceReady();
bool Graphics_ShadersSupported();
void Graphics_GetSwapChainSize(int* width, int* height);
// The window's client size as the window layer reports it (0 until it does); render sizes are
// clamped to it.
void Graphics_SetClientSize(int width, int height);
int Graphics_GetClientWidth();
int Graphics_GetClientHeight();
void Graphics_GetDisplaySize(int* width, int* height);
IGpuRenderTargetView* Graphics_GetBackBufferView();

// Texture format codes (1-2 BC1, 3-4 BC2, 5 BC3, 6 rgba8, 7 none, 8 depth, 9 r16f, 10 r32f,
// 11 rgba4, 12 r8, 13 rg8, 14 rgba16f, 15 rgba32f, 16 BC7) to device formats.
EGpuFormat Graphics_FormatToDeviceFormat(uint32_t code);
bool Graphics_GetFormatSupport(uint32_t code);
