// Text elements and framed text. A wrapped text that overflows its frame is clipped to the frame
// with the stencil buffer: each clipped draw marks its frame at its own level (one more than the
// levels already open), draws the text where the mark is, and clears the mark again, so texts drawn
// inside other clipped drawing (text tracks of sequences) nest.
#include <cmath>
#include <vector>

#include "runner/base/TStringList.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Draw.h"
#include "runner/room/Room_View.h"

namespace {

constexpr uint32_t kUnset = 0xCAFEBABE;
// Comparison and stencil-op numbers of the render states.
constexpr uint32_t kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5;
constexpr uint32_t kOpKeep = 1, kOpZero = 2, kOpReplace = 3;

// The nine render states a clip record holds, in the order they are applied.
constexpr int kClipStates[9] = {RS_STENCILREF,       RS_STENCILENABLE, RS_STENCILFUNC,
                                RS_STENCILPASS,      RS_COLORWRITEENABLE, RS_ZWRITEENABLE,
                                RS_ALPHATESTENABLE,  RS_ALPHAREF,      RS_ALPHAFUNC};
enum { kRef, kEnable, kFunc, kPass, kColourMask, kZWrite, kAlphaTest, kAlphaRef, kAlphaFunc };

struct TextClipState {
    uint32_t v[9] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    void Apply() const
    {
        for (int i = 0; i < 9; ++i)
            if (v[i] != kUnset) g_RenderStateManager.SetState(kClipStates[i], v[i]);
    }
};

// The open levels (oldest first) and the states before the first one opened.
std::vector<TextClipState> s_clips;
TextClipState s_base;

void Set(int id, uint32_t value) { g_RenderStateManager.SetState(id, value); }

// The frame's quad, untextured, in opaque white at the current depth; flushed at once.
void DrawFrameQuad(int32_t width, int32_t height)
{
    const float w = float(width + 1), h = float(height + 1), z = g_GraphicsDrawDepth;
    if (auto* v = static_cast<VertexPosColourTex*>(
            VertexBuilder_Alloc(PR_TRIANGLESTRIP, Graphics_GetShapeTexture(), sizeof(VertexPosColourTex), 4))) {
        const float xy[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
        for (int k = 0; k < 4; ++k) v[k] = VertexPosColourTex{0, 0, 0xFFFFFFFFu, xy[k][0], xy[k][1], z};
    }
    VertexBuilder_Flush();
}

// Opens a level and marks the frame with it; then sets the states the text draws with.
void OpenClip(int32_t width, int32_t height)
{
    if (s_clips.empty()) {
        for (int i = 0; i < 9; ++i) s_base.v[i] = g_RenderStateManager.GetState(kClipStates[i]);
        Set(RS_STENCILENABLE, 1);
    }
    TextClipState mark;
    mark.v[kRef] = uint32_t(s_clips.size() + 1);
    mark.v[kFunc] = kCmpGreater;
    mark.v[kPass] = kOpReplace;
    mark.v[kColourMask] = 0;
    mark.v[kZWrite] = 0;
    s_clips.push_back(mark);
    mark.Apply();
    const bool alphaTestOff = s_base.v[kAlphaTest] == 0;
    if (alphaTestOff) {
        // Transparent frame pixels (none for the plain quad, but a shader may make some) mark nothing.
        Set(RS_ALPHATESTENABLE, 1);
        Set(RS_ALPHAREF, 0);
        Set(RS_ALPHAFUNC, kCmpGreater);
    }
    DrawFrameQuad(width, height);
    // The text keeps the level as it is, so the clearing pass (equal to the level) clears every mark
    // it made; an incrementing pass would leave marks above the level behind for later texts.
    const bool only = s_clips.size() == 1;
    Set(RS_STENCILPASS, kOpKeep);
    Set(RS_STENCILFUNC, only ? kCmpLessEqual : kCmpEqual);
    Set(RS_COLORWRITEENABLE, only ? s_base.v[kColourMask] : 0);
    Set(RS_ZWRITEENABLE, only ? s_base.v[kZWrite] : 0);
    if (alphaTestOff) {
        Set(RS_ALPHATESTENABLE, s_base.v[kAlphaTest]);
        Set(RS_ALPHAREF, s_base.v[kAlphaRef]);
        Set(RS_ALPHAFUNC, s_base.v[kAlphaFunc]);
    }
}

// Clears the level's marks and closes the oldest level; the last one closed brings the base back.
void CloseClip(int32_t width, int32_t height)
{
    if (s_base.v[kAlphaTest] == 0) {
        Set(RS_ALPHATESTENABLE, 1);
        Set(RS_ALPHAREF, 0);
        Set(RS_ALPHAFUNC, kCmpGreater);
    }
    Set(RS_STENCILPASS, kOpZero);
    Set(RS_STENCILFUNC, kCmpEqual);
    Set(RS_COLORWRITEENABLE, 0);
    Set(RS_ZWRITEENABLE, 0);
    DrawFrameQuad(width, height);
    s_clips.front().Apply();
    s_clips.erase(s_clips.begin());
    if (s_clips.empty()) s_base.Apply();
}

}  // namespace

void DrawTextInFrame(const char* text, int32_t font, uint32_t colour, float alpha, int32_t frameWidth,
                     int32_t frameHeight, uint32_t alignment, bool wrap, float charSpacing, float lineSpacing,
                     float paragraphSpacing, const FontEffectParams* effects, bool baseline)
{
    const int32_t savedFont = GR_Text_GetFont();
    const uint32_t savedColour = GR_Draw_Get_Color();
    const double savedAlpha = GR_Draw_Get_Alpha();
    GR_Text_SetFont(font);
    GR_Draw_Set_Color(colour);
    GR_Draw_Set_Alpha(alpha);
    TStringList lines;
    float widest = 0, total = 0;
    GR_Text_Layout(text, lines, float(frameWidth), float(frameHeight), int32_t(alignment), wrap, charSpacing,
                   lineSpacing, paragraphSpacing, &widest, &total);
    const bool clip = wrap && (widest > float(frameWidth) + 2 || total > float(frameHeight) + 2);
    if (clip) OpenClip(frameWidth, frameHeight);
    GR_Text_DrawLayout(0, 0, lines, charSpacing, effects, baseline);
    if (clip) {
        VertexBuilder_Flush();
        CloseClip(frameWidth, frameHeight);
    }
    GR_Text_SetFont(savedFont);
    GR_Draw_Set_Color(savedColour);
    GR_Draw_Set_Alpha(savedAlpha);
}

int32_t Layer_TextClipLevel() { return int32_t(s_clips.size()); }

// The element's transform (origin, scale, angle, position) on top of the world matrix, for the draw.
void DrawTextElement(const CLayerTextElement* e)
{
    if (!e->text) return;
    Matrix4x4 saved, local, step, tmp;
    Graphics_GetMatrix(MATRIX_WORLD, &saved);
    Matrix_Identity(&local);
    local.m[12] = -e->xorigin;
    local.m[13] = -e->yorigin;
    Matrix_Identity(&step);
    step.m[0] = e->xscale;
    step.m[5] = e->yscale;
    Matrix_Multiply(&tmp, &local, &step);
    Matrix_BuildRotationZ(&step, e->angle);
    Matrix_Multiply(&local, &tmp, &step);
    Matrix_Identity(&step);
    step.m[12] = e->x;
    step.m[13] = e->y;
    Matrix_Multiply(&tmp, &local, &step);
    Matrix_Multiply(&local, &tmp, &saved);
    Graphics_SetMatrix(MATRIX_WORLD, local);
    DrawTextInFrame(e->text, e->font_index, uint32_t(e->blend), e->alpha, int32_t(e->frame_width),
                    int32_t(e->frame_height), e->alignment, e->wrap, e->char_spacing, e->line_spacing, 0,
                    nullptr, false);
    Graphics_SetMatrix(MATRIX_WORLD, saved);
}
