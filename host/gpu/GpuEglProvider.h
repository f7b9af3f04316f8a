// A GL context without any display: EGL on the surfaceless platform (Mesa's llvmpipe or a GPU
// driver). Used for headless runs and by the tests; the window layer supplies its own provider.
#pragma once
#include <memory>
#include <string>

#include "host/gpu/GpuDevice.h"

// Returns null and a reason when no EGL display, GL API or 3.3 core context can be had.
std::unique_ptr<IGpuContextProvider> GpuEgl_CreateSurfaceless(std::string* error);
