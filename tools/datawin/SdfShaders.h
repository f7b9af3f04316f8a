// The three shaders the runner draws SDF text with, found by name in the SHDR chunk: plain SDF
// glyphs ("__kz_sdf_shader"), glyphs with glow, outline and core colour ("__kz_sdf_effect_shader")
// and the softened drop shadow ("__kz_sdf_blur_shader"). Glyph images keep the distance field in
// their alpha, 0.5 on the outline and larger inside; the uniforms are the runner's vx_SDF_* values.
#pragma once
#include <vector>

#include "tools/datawin/GameDesc.h"

namespace kztools {

// The three shaders, in that order.
std::vector<SShader> SdfShaders();
// The shaders SHDR holds for a game: its own, then the SDF shaders when it has fonts (and keeps them).
std::vector<SShader> Game_AllShaders(const CGame& game);

}  // namespace kztools
