// The lit shader's vertex stage: the built-in lit pipeline's rules written against the engine's
// light uniforms. Directional lights come as the direction towards the light (w: 1 when enabled),
// point lights as position and range (w: 0 when disabled).
uniform mat4 vx_Matrices[5];
uniform vec4 vx_Lights_Direction[8];
uniform vec4 vx_Lights_PosRange[8];
uniform vec4 vx_Lights_Colour[8];
uniform vec4 vx_AmbientColour;
uniform int vx_LightingEnabled;
in vec3 in_Position;
in vec3 in_Normal;
in vec4 in_Colour;
out vec4 v_colour;
void main() {
  vec4 p = vec4(in_Position, 1.0);
  gl_Position = p * vx_Matrices[4];
  vec4 c = in_Colour;
  if (vx_LightingEnabled != 0) {
    vec3 n = normalize(in_Normal * mat3(vx_Matrices[2]));
    vec3 wp = (p * vx_Matrices[2]).xyz;
    vec4 light = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
      light += max(dot(n, vx_Lights_Direction[i].xyz), 0.0) * vx_Lights_Direction[i].w * vx_Lights_Colour[i];
      vec3 d = wp - vx_Lights_PosRange[i].xyz;
      float dist = length(d);
      float inside = dist < vx_Lights_PosRange[i].w ? 1.0 : 0.0;
      light += inside * max(dot(-n, dist > 0.0 ? d / dist : vec3(0.0)), 0.0) * vx_Lights_Colour[i];
    }
    c.rgb = min(light.rgb * in_Colour.rgb + vx_AmbientColour.rgb, vec3(1.0));
  }
  v_colour = c;
}
