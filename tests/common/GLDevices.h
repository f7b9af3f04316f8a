// A surfaceless EGL context for the test binary, and GL devices over it for the graphics layer: the
// set-up of every test that draws through the runner on the GL device. Every test makes its devices
// anew over the one context, as a game started again in the same process does over its window's.
#pragma once
#include <memory>
#include <string>

#include "host/gpu/GpuDevice.h"
#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/graphics/Graphics_Device.h"

// The binary's context (not file-local: one for all its test files), made by the first test that
// asks and kept for the later ones.
inline std::unique_ptr<IGpuContextProvider>& GLTest_Provider()
{
    static std::unique_ptr<IGpuContextProvider> p;
    return p;
}

namespace {

// Makes the context when there is none yet; false, with the reason in *why, when none can be made.
inline bool GLTest_OpenContext(std::string* why)
{
    if (!GLTest_Provider()) GLTest_Provider() = GpuEgl_CreateSurfaceless(why);
    return GLTest_Provider() != nullptr;
}

// The graphics layer's next devices are GL devices (default options) over that context.
inline void GLTest_UseGLDevices()
{
    Graphics_SetDeviceFactory([]() -> IGpuDevice* {
        IGpuDevice* d = nullptr;
        GpuDevice_CreateGL(GLTest_Provider().get(), GpuGLOptions{}, &d);
        return d;
    });
}

}  // namespace
