// Text drawing: the text state (current font, alignments), splitting strings into lines (line breaks
// and word wrapping), aligning and drawing them in the current font (one colour, a four-colour
// gradient, scaled and rotated), measuring, and the layout of room text elements and UI text items
// (wrapping inside a frame, paragraph spacing, justification).
//
// Colours are 0xBBGGRR (c1..c4: top-left, top-right, bottom-right, bottom-left); alpha is 0..1;
// angles are degrees, counter-clockwise on screen. Every draw and measure resolves the current font
// first: an index that names no font draws with the built-in font, so text always draws. Lines of an
// SDF font are drawn inside SDF passes (a drop-shadow pass first when its effects ask for one).
//
// Main thread only.
#pragma once
#include <cstdint>

class ROzovAV;
class TStringList;
struct FontEffectParams;

enum ETextHAlign : int32_t { TEXT_LEFT = 0, TEXT_CENTRE = 1, TEXT_RIGHT = 2, TEXT_JUSTIFY = 3 };
enum ETextVAlign : int32_t { TEXT_TOP = 0, TEXT_MIDDLE = 1, TEXT_BOTTOM = 2 };

// An existing font becomes current; anything else makes sure the built-in font exists and stores -1.
void GR_Text_SetFont(int32_t font);
int32_t GR_Text_GetFont();
// 1 and 2 are kept; anything else becomes 0.
void GR_Text_SetHAlign(int32_t align);
void GR_Text_SetVAlign(int32_t align);
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
// Game end: font -1, both alignments 0, the draw colour back to its default and the alpha to 255.
void GR_Text_Reset();
// The current font, else the built-in font.
ROzovAV* GR_Text_CurrentFont();

// Splits UTF-8 text into lines at CR, LF and the pairs CR LF / LF CR, and (width >= 0) by word
// wrapping with the current font's unscaled advances: a line breaks after its last space with its
// trailing white space cut, a word wider than the width stays whole, and a line that cannot hold one
// character prints "string \"...\" with width W - unable to fit" and ends the split.
void GR_Text_Split(const char* text, int32_t width, TStringList& list);

// `draw_text` and `draw_text_ext`: separation -1 = the line height, width -1 = no wrapping.
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                             float yscale, float angle);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width,
                                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float alpha);
// The widest line's width (separation is not used).
int32_t GR_Text_Width(const char* text, int32_t separation, int32_t width);
// 0 without lines, else line height + separation x (lines - 1).
int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width);

// Text elements and UI text items: places the lines of `text` in a frame of frameWidth x
// frameHeight. align: horizontal (0 left, 1 centre, 2 right, 3 justify) in bits 0-7, vertical in
// bits 8+. Without wrap every paragraph is one line and vertical alignment and paragraph spacing do
// not apply.
void GR_Text_Layout(const char* text, TStringList& list, float frameWidth, float frameHeight, int32_t align,
                    bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing, float* widest,
                    float* totalHeight);
void GR_Text_DrawLayout(float x, float y, TStringList& list, float charSpacing, const FontEffectParams* effects,
                        bool baseline);
