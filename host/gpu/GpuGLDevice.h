// The OpenGL 3.3 core implementation of the graphics device. It draws into framebuffer objects
// only; the back buffer is a texture too, and Present copies it (flipped, since a window's
// default framebuffer counts rows from the bottom) to the provider's window when there is one.
//
// Convention differences are handled here once: a line appended to every vertex shader mirrors y,
// so that rows are stored top first and the rasteriser breaks ties at pixel centres on horizontal
// edges the device's way; clip-space depth 0..1 comes from glClipControl when the driver has it
// (which also turns the window's rows), or else from the same line remapping z; front faces are
// judged for the mirror; constant buffers are uniform blocks, std140 and row-major by default in
// every shader (vertex-stage register r at binding r, pixel-stage register r at binding 14 + r),
// and sampler uniforms are pointed at the texture unit of their register. The k-th vertex input of
// a shader blob's table is attribute location k.
#pragma once
#include "host/gpu/GpuDevice.h"

struct GpuGLOptions {
  // Ignore glClipControl even when present (tests the shader-side depth remap).
  bool forceShaderClipFix = false;
  // How CopyTexture moves the texels of a colour texture a draw can write (8-bit RGBA or BGRA, one
  // sample, a render target): Auto draws them on a threaded software renderer (Mesa's llvmpipe with
  // rasterising threads), whose copy runs as memory on the calling thread, and copies them
  // elsewhere. Copy and Draw choose one way whatever the renderer (tests compare the two).
  enum class TextureCopy { Auto, Copy, Draw };
  TextureCopy textureCopy = TextureCopy::Auto;
  // Whether a single-level colour texture drawn into in an earlier frame is sampled through a copy
  // of it that is never a target: Auto does so on a threaded software renderer (see GpuGLDevice.cpp:
  // it waits for its queued work when such a texture is sampled), On and Off whatever the renderer.
  enum class SampledCopies { Auto, On, Off };
  SampledCopies sampledCopies = SampledCopies::Auto;
};

// Creates the device on the provider's context (made current first). The provider must outlive
// the device. Fails with GPU_E_UNSUPPORTED when the context is older than OpenGL 3.3.
GpuResult GpuDevice_CreateGL(IGpuContextProvider* provider, const GpuGLOptions& options, IGpuDevice** out);
