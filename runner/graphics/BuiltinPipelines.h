// The four built-in shader pairs that stand in for fixed-function drawing whenever no user shader
// is current: colour, textured, unlit 3-D and lit 3-D, all with linear fog and an alpha test,
// written in GLSL 330. Their constant buffers are filled by the state-object cache.
#pragma once
#include <cstdint>

#include "host/gpu/GpuDevice.h"

struct BuiltinPipeline {
  IGpuVertexShader* vs = nullptr;
  IGpuPixelShader* ps = nullptr;
  IGpuInputLayout* layout = nullptr;
};

void BuiltinPipelines_Create();
void BuiltinPipelines_Release();
// The pipeline for a built-in stride or custom format; layout null when none fits. `plain` (fog and
// alpha test both off) picks the pixel shader that leaves both out.
BuiltinPipeline BuiltinPipelines_Select(uint32_t format, bool lighting, bool plain);
// While on, textured draws take the pixel shader that copies the texture's colour with alpha 1
// (no vertex colour, fog or alpha test): the application surface's copy, in white, into a window
// it covers, which then needs no clear first.
void BuiltinPipelines_SetOpaque(bool on);
