// The wave shader's vertex stage: each vertex rides a sine wave along x, moved by the time the
// draw event sets; the colour is passed on.
uniform mat4 vx_Matrices[5];   // view, projection, world, world x view, world x view x projection
uniform float time;
in vec2 in_Position;
in vec4 in_Colour;
out vec4 v_colour;
out float v_shade;
void main() {
  vec2 p = in_Position;
  p.y += 5.0 * sin(time + p.x * 0.12);
  gl_Position = vec4(p, 0.0, 1.0) * vx_Matrices[4];
  v_colour = in_Colour;
  v_shade = 0.8 + 0.2 * sin(time * 0.5 + p.y * 0.1);
}
