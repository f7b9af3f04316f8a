// The wave shader's pixel stage: the vertex colour, shaded by the vertex stage's wave.
in vec4 v_colour;
in float v_shade;
out vec4 o_colour;
void main() { o_colour = vec4(v_colour.rgb * v_shade, v_colour.a); }
