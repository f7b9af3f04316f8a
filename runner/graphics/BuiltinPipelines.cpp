/*
 * Builds one set of GPU shaders and input layouts up front, then picks among them per draw.
 * BuiltinPipelines_Create joins GLSL text into blobs, turns these into shaders and makes the
 * layouts for strides 16, 24 and 36; layouts for custom vertex formats are requested at selection
 * time through a cache for each pipeline kind. Everything lives in the single g_pipes, so
 * BuiltinPipelines_Select returns null pointers until creation has run with a device present. The
 * returned pointers still belong to g_pipes, and must not be used after BuiltinPipelines_Release.
 */
#include "runner/graphics/BuiltinPipelines.h"

#include <string>
#include <vector>

#include "host/gpu/GpuShaderBlob.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/VertexFormat.h"

namespace {

// Shared declarations. The pixel stage's material block has its own name and an instance name:
// in GL the stages of one program share block names and block members' names.
const char* kVSHeader = R"(#version 330 core
layout(std140, row_major) uniform ModelViewProjectionConstantBuffer {
  mat4 worldmat;
  mat4 worldviewmat;
  mat4 worldviewprojmat;
};
layout(std140) uniform MaterialConstantBuffer {
  int lightingenable;
  int fogenable;
  float fogstart;
  float rcpfogrange;
};
out vec4 v_colour;
out vec3 v_texfog;
float FogFactor(vec4 p) { return fogenable != 0 ? ((p * worldviewmat).z - fogstart) * rcpfogrange : 0.0; }
)";

// There are no texture coordinates here, but v_texfog is still written because Finish reads the
// fog factor from its z.
const char* kVSColour = R"(
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec4 COLOR;
void main() {
  vec4 p = vec4(POSITION, 1.0);
  gl_Position = p * worldviewprojmat;
  v_colour = COLOR;
  v_texfog = vec3(0.0, 0.0, FogFactor(p));
}
)";

// The attribute locations follow the order of this kind's list in Pipelines::inputs, not the order
// of the fields in a vertex.
const char* kVSTextured = R"(
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec4 COLOR;
layout(location = 2) in vec2 TEXCOORD;
void main() {
  vec4 p = vec4(POSITION, 1.0);
  gl_Position = p * worldviewprojmat;
  v_colour = COLOR;
  v_texfog = vec3(TEXCOORD, FogFactor(p));
}
)";

// NORMAL is declared but not used, so that this shader takes the same four inputs as the lit one
// and both can share the stride-36 layout.
const char* kVSUnlit3D = R"(
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;
layout(location = 2) in vec4 COLOR;
layout(location = 3) in vec2 TEXCOORD;
void main() {
  vec4 p = vec4(POSITION, 1.0);
  gl_Position = p * worldviewprojmat;
  v_colour = COLOR;
  v_texfog = vec3(TEXCOORD, FogFactor(p));
}
)";

// Light vectors point from the light towards the surface, hence the dot product with -n. A point
// light has no falloff: it counts in full while the distance is below vec.w and not at all beyond.
// The dist > 0 test avoids dividing by zero when a vertex sits on the light. Ambient is added
// after the multiplication by the vertex colour, so it also brightens black vertices; alpha passes
// through unlit.
const char* kVSLit3D = R"(
struct Light { vec4 vec; vec4 col; };
layout(std140) uniform LightingConstantBuffer {
  vec4 ambientcol;
  Light m_dirlights[8];
  Light m_pointlights[8];
};
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;
layout(location = 2) in vec4 COLOR;
layout(location = 3) in vec2 TEXCOORD;
void main() {
  vec4 p = vec4(POSITION, 1.0);
  gl_Position = p * worldviewprojmat;
  vec4 c = COLOR;
  if (lightingenable != 0) {
    vec3 n = normalize(NORMAL * mat3(worldmat));
    vec3 wp = (p * worldmat).xyz;
    vec4 light = vec4(0.0);
    for (int i = 0; i < 8; ++i) light += max(dot(-n, m_dirlights[i].vec.xyz), 0.0) * m_dirlights[i].col;
    for (int i = 0; i < 8; ++i) {
      vec3 d = wp - m_pointlights[i].vec.xyz;
      float dist = length(d);
      float inside = dist < m_pointlights[i].vec.w ? 1.0 : 0.0;
      vec3 dir = dist > 0.0 ? d / dist : vec3(0.0);
      light += inside * max(dot(-n, dir), 0.0) * m_pointlights[i].col;
    }
    c.rgb = min(light.rgb * COLOR.rgb + ambientcol.rgb, vec3(1.0));
  }
  v_colour = c;
  v_texfog = vec3(TEXCOORD, FogFactor(p));
}
)";

// Finish discards a pixel whose alpha is equal to or below alpharef, so a reference of 0 still
// drops fully transparent ones. The fog factor is clamped here, after interpolation, and fog
// leaves alpha alone. The fog colour is three floats because std140 would align a vec3 to 16 bytes
// and shift the members after it.
const char* kPSHeader = R"(#version 330 core
layout(std140) uniform PixelMaterialConstantBuffer {
  int fogenable;
  float fogcol_r;
  float fogcol_g;
  float fogcol_b;
  int alphatestenable;
  float alpharef;
  vec2 pad;
} psmat;
in vec4 v_colour;
in vec3 v_texfog;
out vec4 o_colour;
vec4 Finish(vec4 c) {
  if (psmat.alphatestenable != 0 && psmat.alpharef >= c.a) discard;
  if (psmat.fogenable != 0)
    c.rgb = mix(c.rgb, vec3(psmat.fogcol_r, psmat.fogcol_g, psmat.fogcol_b), clamp(v_texfog.z, 0.0, 1.0));
  return c;
}
)";

const char* kPSColour = R"(
void main() { o_colour = Finish(v_colour); }
)";

const char* kPSTextured = R"(
uniform sampler2D simpleTexture;
void main() { o_colour = Finish(texture(simpleTexture, v_texfog.xy) * v_colour); }
)";

// The same without fog and alpha test, for draws that have both off (nearly all): a software
// rasteriser runs a shader this plain on its fast path, several times faster per pixel.
const char* kPSPlainColour = R"(#version 330 core
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour; }
)";

// v_texfog stays a vec3 although only xy is read, since its type has to match the vertex stage's
// output.
const char* kPSPlainTextured = R"(#version 330 core
uniform sampler2D simpleTexture;
in vec4 v_colour;
in vec3 v_texfog;
out vec4 o_colour;
void main() { o_colour = texture(simpleTexture, v_texfog.xy) * v_colour; }
)";

// A plain copy of the texture's colour with alpha 1 (the vertex colour, white, left out): it
// replaces what a clear to an opaque colour and a colour-only copy would leave, and a software
// rasteriser recognises it as a blit.
const char* kPSOpaqueTextured = R"(#version 330 core
uniform sampler2D simpleTexture;
in vec4 v_colour;
in vec3 v_texfog;
out vec4 o_colour;
void main() { o_colour = vec4(texture(simpleTexture, v_texfog.xy).rgb, 1.0); }
)";

// These values index every array in Pipelines and the vsBodies table, so their order must match
// that table.
enum { P_COLOUR, P_TEXTURED, P_UNLIT3D, P_LIT3D, P_COUNT };

struct Pipelines {
  IGpuVertexShader* vs[P_COUNT] = {};
  IGpuPixelShader* ps[P_COUNT] = {};
  IGpuPixelShader* plainPs[P_COUNT] = {};  // without fog and alpha test
  IGpuPixelShader* opaquePs = nullptr;      // textured, alpha 1
  bool opaque = false;
  IGpuInputLayout* fixed[3] = {};  // stride 16, 24, 36
  // One cache per kind, because a layout is made against a particular vertex shader.
  InputLayoutCache caches[P_COUNT];
  // Filled at creation and kept, as selection passes them on for custom formats.
  std::vector<ShaderInput> inputs[P_COUNT];
};
Pipelines g_pipes;

// The byte sizes must match the std140 blocks in the GLSL: three mat4 make 192, four scalars 16,
// and the lights 16 + 8 * 32 + 8 * 32 = 528.
std::vector<uint8_t> VSBlob(const char* body, const std::vector<ShaderInput>& inputs, bool lights) {
  GpuShaderBlobInfo i;
  i.code = std::string(kVSHeader) + body;
  i.buffers = {{"ModelViewProjectionConstantBuffer", 0, 192}, {"MaterialConstantBuffer", 1, 16}};
  if (lights) i.buffers.push_back({"LightingConstantBuffer", 2, 528});
  for (const ShaderInput& in : inputs) i.inputs.push_back({VertexFormat_UsageName(in.usage), in.index});
  return GpuShaderBlob_Build(i);
}

// A plain body is a complete shader with its own version line, so it gets neither the header nor
// the constant buffer that the header declares.
std::vector<uint8_t> PSBlob(const char* body, bool textured, bool plain) {
  GpuShaderBlobInfo i;
  if (plain) {
    i.code = body;
  } else {
    i.code = std::string(kPSHeader) + body;
    i.buffers = {{"PixelMaterialConstantBuffer", 0, 32}};
  }
  if (textured) i.samplers = {{"simpleTexture", 0}};
  return GpuShaderBlob_Build(i);
}

}  // namespace

void BuiltinPipelines_Create() {
  if (!GR_D3D_Device) return;
  Pipelines& p = g_pipes;
  p.inputs[P_COLOUR] = {{VU_POSITION, 0}, {VU_COLOUR, 0}};
  p.inputs[P_TEXTURED] = {{VU_POSITION, 0}, {VU_COLOUR, 0}, {VU_TEXCOORD, 0}};
  p.inputs[P_UNLIT3D] = p.inputs[P_LIT3D] = {{VU_POSITION, 0}, {VU_NORMAL, 0}, {VU_COLOUR, 0}, {VU_TEXCOORD, 0}};
  const char* vsBodies[P_COUNT] = {kVSColour, kVSTextured, kVSUnlit3D, kVSLit3D};
  for (int k = 0; k < P_COUNT; ++k) {
    auto vs = VSBlob(vsBodies[k], p.inputs[k], k == P_LIT3D);
    Graphics_CheckResult(GR_D3D_Device->CreateVertexShader(vs.data(), vs.size(), &p.vs[k]), "", __FILE__, __LINE__);
    auto ps = PSBlob(k == P_COLOUR ? kPSColour : kPSTextured, k != P_COLOUR, false);
    Graphics_CheckResult(GR_D3D_Device->CreatePixelShader(ps.data(), ps.size(), &p.ps[k]), "", __FILE__, __LINE__);
    auto plain = PSBlob(k == P_COLOUR ? kPSPlainColour : kPSPlainTextured, k != P_COLOUR, true);
    Graphics_CheckResult(GR_D3D_Device->CreatePixelShader(plain.data(), plain.size(), &p.plainPs[k]), "", __FILE__,
                         __LINE__);
  }
  auto opaque = PSBlob(kPSOpaqueTextured, true, true);
  Graphics_CheckResult(GR_D3D_Device->CreatePixelShader(opaque.data(), opaque.size(), &p.opaquePs), "", __FILE__, __LINE__);
  // Offsets add up to the stride: 12 + 12 + 4 + 8 = 36.
  const GpuInputElement l36[] = {{"POSITION", 0, EGpuFormat::RGB32F, 0}, {"NORMAL", 0, EGpuFormat::RGB32F, 12},
                                 {"COLOR", 0, EGpuFormat::RGBA8, 24}, {"TEXCOORD", 0, EGpuFormat::RG32F, 28}};
  const GpuInputElement l16[] = {{"POSITION", 0, EGpuFormat::RGB32F, 0}, {"COLOR", 0, EGpuFormat::RGBA8, 12}};
  // This vertex starts with its texture coordinates and ends with its position: 8 + 4 + 12 = 24.
  const GpuInputElement l24[] = {{"TEXCOORD", 0, EGpuFormat::RG32F, 0}, {"COLOR", 0, EGpuFormat::RGBA8, 8},
                                 {"POSITION", 0, EGpuFormat::RGB32F, 12}};
  if (p.vs[P_COLOUR])
    Graphics_CheckResult(GR_D3D_Device->CreateInputLayout(l16, 2, p.vs[P_COLOUR], &p.fixed[0]),
                         "GR_D3D_Device->CreateInputLayout", __FILE__, __LINE__);
  if (p.vs[P_TEXTURED])
    Graphics_CheckResult(GR_D3D_Device->CreateInputLayout(l24, 3, p.vs[P_TEXTURED], &p.fixed[1]),
                         "GR_D3D_Device->CreateInputLayout", __FILE__, __LINE__);
  // Made against the unlit shader but also used for lit draws, which works because both have the
  // same input list.
  if (p.vs[P_UNLIT3D])
    Graphics_CheckResult(GR_D3D_Device->CreateInputLayout(l36, 4, p.vs[P_UNLIT3D], &p.fixed[2]),
                         "GR_D3D_Device->CreateInputLayout", __FILE__, __LINE__);
}

void BuiltinPipelines_Release() {
  Pipelines& p = g_pipes;
  for (int k = 0; k < P_COUNT; ++k) {
    Gpu_SafeRelease(p.vs[k]);
    Gpu_SafeRelease(p.ps[k]);
    Gpu_SafeRelease(p.plainPs[k]);
    p.caches[k].Release();
  }
  Gpu_SafeRelease(p.opaquePs);
  for (auto*& l : p.fixed) Gpu_SafeRelease(l);
}

// A custom format whose usage mask is none of position + colour (6), + texture coordinates (22)
// or + normal (30) has no built-in pipeline: the draw is refused (null layout) rather than fed
// to a layout that does not match its vertices.
BuiltinPipeline BuiltinPipelines_Select(uint32_t format, bool lighting, bool plain) {
  Pipelines& p = g_pipes;
  int k = -1;
  IGpuInputLayout* layout = nullptr;
  // Tested first, so that a custom format is never compared with the plain strides below.
  if (format & kVertexFormatCustomBit) {
    VertexFormat* f = VertexFormat_Find(format);
    const uint32_t mask = f ? f->usageMask : 0;
    // The mask must match exactly: 14, position and colour with a normal but no texture
    // coordinates, gives -1, as does a format that is not found.
    k = mask == 6 ? P_COLOUR : mask == 22 ? P_TEXTURED : mask == 30 ? (lighting ? P_LIT3D : P_UNLIT3D) : -1;
    if (k >= 0 && p.vs[k]) layout = InputLayout_Get(format, &p.caches[k], p.inputs[k], p.vs[k]);
  } else if (format == 16) {
    k = P_COLOUR;
    layout = p.fixed[0];
  } else if (format == 24) {
    k = P_TEXTURED;
    layout = p.fixed[1];
  } else if (format == 36) {
    k = lighting ? P_LIT3D : P_UNLIT3D;
    layout = p.fixed[2];
  }
  // An unknown stride such as 20 ends here with all three pointers null.
  if (k < 0) return {};
  // Opaque mode wins over `plain` and touches textured draws only; the other kinds go on to the
  // normal choice.
  if (p.opaque && k == P_TEXTURED && p.opaquePs) return {p.vs[k], p.opaquePs, layout};
  // Without a plain shader the full one serves, as it skips fog and alpha test when its constants
  // turn them off.
  return {p.vs[k], plain && p.plainPs[k] ? p.plainPs[k] : p.ps[k], layout};
}

// Read at selection, so a pipeline already handed out does not change.
void BuiltinPipelines_SetOpaque(bool on) { g_pipes.opaque = on; }
