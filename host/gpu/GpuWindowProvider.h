// The GL context of a window as a context provider for the GL device: the device draws into its
// own back buffer and Present copies that to the window's framebuffer and swaps.
#pragma once
#include <memory>

#include "host/gpu/GpuDevice.h"

class IWindow;
class IWindowGL;

// The provider borrows gl: the window must outlive the provider and every device made from it.
std::unique_ptr<IGpuContextProvider> GpuWindow_CreateProvider(IWindowGL* gl);

// The refresh rate of the display mode of the display the window is on, in hertz; 0 when it is
// unknown (offscreen window, a driver that does not say).
float GpuWindow_QueryRefreshRate(IWindow* window);
