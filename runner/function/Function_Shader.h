// The shader built-ins: choosing the current shader, looking up and writing uniforms, and the three
// texture built-ins registered with them (texture_set_stage, texture_get_texel_width/_height). The
// logic lives in runner/shader (Shader.h, ShaderProgram.h); these wrappers check counts and types
// and convert arguments.
#pragma once
#include "runner/function/FunctionTable.h"

// Registers the 18 shader built-ins, in their fixed order, from shader_set to
// texture_get_texel_height (before the vertex-format built-ins).
void Shader_RegisterBuiltins();

KZ_BUILTIN(F_ShaderSet);
KZ_BUILTIN(F_ShaderReset);
KZ_BUILTIN(F_ShaderCurrent);
KZ_BUILTIN(F_ShaderGetName);
KZ_BUILTIN(F_ShaderGetUniform);
KZ_BUILTIN(F_ShaderGetSamplerIndex);
KZ_BUILTIN(F_ShaderSetUniformF);
KZ_BUILTIN(F_ShaderSetUniformI);
KZ_BUILTIN(F_ShaderSetUniformFArray);
KZ_BUILTIN(F_ShaderSetUniformIArray);
KZ_BUILTIN(F_ShaderSetUniformFBuffer);
KZ_BUILTIN(F_ShaderSetUniformMatrix);
KZ_BUILTIN(F_ShaderSetUniformMatrixArray);
KZ_BUILTIN(F_ShaderIsCompiled);
KZ_BUILTIN(F_ShadersAreSupported);
KZ_BUILTIN(F_TextureSetStage);
KZ_BUILTIN(F_TextureGetTexelWidth);
KZ_BUILTIN(F_TextureGetTexelHeight);
