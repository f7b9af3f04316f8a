uniform sampler2D vx_BaseTexture;
uniform vec4 g_TintColour;
uniform float g_Pulse;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main() {
  vec4 c = texture(vx_BaseTexture, v_uv) * v_colour;
  o_colour = vec4(c.rgb * mix(vec3(1.0), g_TintColour.rgb, 0.5 + 0.5 * g_Pulse), c.a);
}
