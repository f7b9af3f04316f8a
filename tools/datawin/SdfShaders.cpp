/*
 * Holds the GLSL source for drawing distance-field text and adds the resulting shaders to a game's
 * own list. One vertex stage serves all three shaders; each pixel stage is a shared prelude of
 * inputs and smoothing helpers followed by its own main(). A change to the prelude therefore
 * reaches all three.
 */
#include "tools/datawin/SdfShaders.h"

namespace kztools {

namespace {

// The vector stands left of the matrix, so it is multiplied as a row vector; swapping the operands
// would transpose the transform.
const char* const kVertex = R"(// SDF text: position through the world-view-projection matrix, colour and texture coordinate on.
uniform mat4 vx_Matrices[5];
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
out vec2 v_uv;
void main() {
  gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4];
  v_colour = in_Colour;
  v_uv = in_TextureCoord;
}
)";

// Distance values per screen pixel: the texture coordinates' change across one pixel in distance
// units (vx_SDF_Dist_UV: texels per coordinate unit times the distance step of a texel).
const char* const kCommon = R"(
uniform sampler2D vx_BaseTexture;
uniform vec2 vx_SDF_Dist_UV;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
float Smoothing() { return max(0.7 * length(fwidth(v_uv) * vx_SDF_Dist_UV), 0.001); }
// Edge coverage around a threshold.
float Edge(float threshold, float d, float w) { return smoothstep(threshold - w, threshold + w, d); }
)";

// Coverage runs across the 0.5 outline: with a smoothing width of 0.1, a distance of 0.4 gives 0,
// 0.5 gives half and 0.6 gives full alpha.
const char* const kPlain = R"(
void main() {
  float d = texture(vx_BaseTexture, v_uv).a;
  o_colour = vec4(v_colour.rgb, v_colour.a * Edge(0.5, d, Smoothing()));
}
)";

// Layers are stacked from the back: glow, outline, core. The vertex colour tints the core alone,
// but its alpha fades the finished stack once. lo stays at least w below the glow maximum because
// smoothstep is undefined when its edges meet.
const char* const kEffects = R"(
uniform float vx_SDF_DrawGlow;
uniform vec2 vx_SDF_Glow_MinMax;
uniform vec4 vx_SDF_Glow_Col;
uniform float vx_SDF_DrawOutline;
uniform float vx_SDF_Outline_Thresh;
uniform vec4 vx_SDF_Outline_Col;
uniform float vx_SDF_Core_Thresh;
uniform vec4 vx_SDF_Core_Col;
// `top` over `below`, both with straight alpha.
vec4 Over(vec4 top, vec4 below) {
  float a = top.a + below.a * (1.0 - top.a);
  vec3 c = a > 0.0 ? (top.rgb * top.a + below.rgb * below.a * (1.0 - top.a)) / a : vec3(0.0);
  return vec4(c, a);
}
void main() {
  float d = texture(vx_BaseTexture, v_uv).a;
  float w = Smoothing();
  vec4 c = vec4(0.0);
  if (vx_SDF_DrawGlow > 0.5) {
    float lo = min(vx_SDF_Glow_MinMax.x, vx_SDF_Glow_MinMax.y - w);
    c = vec4(vx_SDF_Glow_Col.rgb, vx_SDF_Glow_Col.a * smoothstep(lo, vx_SDF_Glow_MinMax.y, d));
  }
  if (vx_SDF_DrawOutline > 0.5)
    c = Over(vec4(vx_SDF_Outline_Col.rgb, vx_SDF_Outline_Col.a * Edge(vx_SDF_Outline_Thresh, d, w)), c);
  c = Over(vec4(vx_SDF_Core_Col.rgb * v_colour.rgb, vx_SDF_Core_Col.a * Edge(vx_SDF_Core_Thresh, d, w)), c);
  o_colour = vec4(c.rgb, c.a * v_colour.a);
}
)";

// Min and max accept the two limits in either order, and widening by w keeps lo below hi even when
// they are equal.
const char* const kBlur = R"(
uniform vec2 vx_SDF_Blur_MinMax;
uniform vec4 vx_SDF_Blur_Col;
void main() {
  float d = texture(vx_BaseTexture, v_uv).a;
  float w = Smoothing();
  float lo = min(vx_SDF_Blur_MinMax.x, vx_SDF_Blur_MinMax.y) - w;
  float hi = max(vx_SDF_Blur_MinMax.x, vx_SDF_Blur_MinMax.y) + w;
  o_colour = vec4(vx_SDF_Blur_Col.rgb, vx_SDF_Blur_Col.a * v_colour.a * smoothstep(lo, hi, d));
}
)";

SShader Make(const char* name, const char* fragment) {
  SShader s;
  s.name = name;
  s.vertex = kVertex;
  // kCommon starts with a newline, which ends this // line; without it the first uniform would be
  // commented out.
  s.fragment = std::string("// SDF text pixel stage.") + kCommon + fragment;
  s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
  return s;
}

}  // namespace

std::vector<SShader> SdfShaders() {
  return {Make("__kz_sdf_shader", kPlain), Make("__kz_sdf_effect_shader", kEffects),
          Make("__kz_sdf_blur_shader", kBlur)};
}

// The game's own shaders come first and so keep their indices: with two of them, the SDF shaders
// land at 2, 3 and 4.
std::vector<SShader> Game_AllShaders(const CGame& game) {
  std::vector<SShader> all = game.shaders;
  if (game.sdfShaders && !game.fonts.empty())
    for (SShader& s : SdfShaders()) all.push_back(std::move(s));
  return all;
}

}  // namespace kztools
