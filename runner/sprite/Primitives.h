// The immediate-mode drawing primitives: points, lines (thin and wide), rectangles, round
// rectangles, circles and ellipses, triangles, arrows, bevelled buttons and health bars, and
// script-built primitives (begin, vertices, end). Each shape goes at once into vertices of the
// batcher with the white shape texture; nothing is kept between calls but the circle tables and the
// script-primitive builder. The draw colour and alpha are the draw state's (DrawState.h).
//
// Colour arguments carry their low 24 bits; every vertex takes the draw alpha unless said otherwise.
// The primitive offset (1, 1) is added to the positions each operation names; z is the draw depth.
// The outline flag of every operation: true draws the outline, false fills. Main thread only.
#pragma once
#include <cstdint>

// The circle precision: 4 to 64 segments, a multiple of 4 (smaller values give 4).
void GR_Draw_Init_Circle_Tables();
void GR_Draw_Set_Circle_Precision(int precision);
int GR_Draw_Get_Circle_Precision();

void GR_Draw_Point(float x, float y);
void GR_Draw_Point_Color(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Line_Color(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
// A band of the given width; a zero length draws nothing.
void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width);
void GR_Draw_Line_Width_Color(float x1, float y1, float x2, float y2, float width, uint32_t colour1,
                              uint32_t colour2);
// Corners ordered, the second one moved by the offset, a whole right or bottom edge nudged by 0.01.
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Rectangle_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, bool outline);
// A radius is the full width (height) of a corner, at most the box's.
void GR_Draw_Roundrect(float x1, float y1, float x2, float y2, float xRadius, float yRadius, bool outline);
void GR_Draw_Roundrect_Color(float x1, float y1, float x2, float y2, float xRadius, float yRadius, uint32_t centre,
                             uint32_t edge, bool outline);
// Full colours (with alpha).
void GR_Draw_Roundrect_Ext(float left, float top, float right, float bottom, float xRadius, float yRadius,
                           uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_Circle_Color(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Ellipse_Color(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
// Full colours (with alpha).
void GR_Draw_Ellipse_Ext(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_Triangle_Color(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                            uint32_t c3, bool outline);
// A line with a head of at most `size` (a zero length draws nothing).
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
// up = 1: light upper-left, dark lower-right; any other value the other way round.
void GR_Draw_Button(float x1, float y1, float x2, float y2, int up);
// amount 0..100 (clamped); direction 0 grows right, 1 left, 2 down, 3 up.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, double amount, uint32_t back, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder);

// ---- script primitives ----

// Starts a primitive of kind 1-6 with no texture (-1), a loaded texture index, or a page-entry value
// a getter handed out. Any other value: the script error "Illegal texture supplied." and false.
bool GR_Draw_Primitive_Begin(int kind, int64_t textureValue);
// Up to 1001 vertices; later ones are dropped. Positions take no offset.
void GR_Draw_Vertex(float x, float y);
void GR_Draw_Vertex_Color(float x, float y, uint32_t colour, double alpha);
void GR_Draw_Vertex_Texture(float x, float y, float u, float v);
void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t colour, double alpha);
// Draws the stored vertices (whole primitives only); the store stays until the next begin.
void GR_Draw_Primitive_End();
int GR_Draw_Primitive_VertexCount();
