// Framed text on the recording null device: when the stencil clip starts, the states of each draw
// (frame mark, text, clearing), and that the render states and the clip level are back afterwards.
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/base/TStringList.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_Draw.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {

class TextFrameDraw : public NullGraphicsTest {
protected:
    static constexpr const char* kWord = "WWWWWWWWWW";

    // The unclipped width of the word in the built-in font (one line: the frame is wide).
    float WordWidth()
    {
        GR_Text_SetFont(-1);
        TStringList lines;
        float widest = 0, total = 0;
        GR_Text_Layout(kWord, lines, 10000, 10000, 0, true, 0, 0, 0, &widest, &total);
        return widest;
    }
    static bool Stencilled(const GpuNullDrawRecord& d) { return d.depthStencil.stencilEnable; }
};

TEST_F(TextFrameDraw, AWrappedTextOverflowingItsFrameBy3PixelsIsClippedBy2ItIsNot)
{
    const int32_t w = int32_t(std::ceil(WordWidth()));
    ASSERT_GT(w, 10);
    const struct {
        int32_t frameWidth;
        bool wrap, clipped;
    } cases[] = {{w - 3, true, true}, {w - 2, true, false}, {w - 3, false, false}, {w + 20, true, false}};
    for (const auto& c : cases) {
        Mark();
        DrawTextInFrame(kWord, -1, 0xFFFFFF, 1, c.frameWidth, 10000, 0, c.wrap, 0, 0, 0, nullptr, false);
        VertexBuilder_Flush();
        bool any = false;
        for (const auto& d : dev->Draws()) any |= Stencilled(d);
        EXPECT_EQ(any, c.clipped) << c.frameWidth << " wrap " << c.wrap;
        EXPECT_FALSE(dev->Draws().empty());
    }
}

TEST_F(TextFrameDraw, EachStepOfAClippedDrawHasItsStatesAndEverythingIsBackAfterwards)
{
    const uint32_t before[4] = {g_RenderStateManager.GetState(RS_STENCILENABLE),
                                g_RenderStateManager.GetState(RS_COLORWRITEENABLE),
                                g_RenderStateManager.GetState(RS_ALPHATESTENABLE),
                                g_RenderStateManager.GetState(RS_ZWRITEENABLE)};
    Mark();
    DrawTextInFrame(kWord, -1, 0x00FF00, 0.5f, 8, 4, 0, true, 0, 0, 0, nullptr, false);
    VertexBuilder_Flush();
    const auto& draws = dev->Draws();
    ASSERT_GE(draws.size(), 3u);
    // 1: the frame marks level 1 where the stencil holds less, writing no colour.
    const auto& mark = draws.front();
    EXPECT_TRUE(mark.depthStencil.stencilEnable);
    EXPECT_EQ(mark.depthStencil.front.func, EGpuCompare::Greater);
    EXPECT_EQ(mark.depthStencil.front.passOp, EGpuStencilOp::Replace);
    EXPECT_EQ(mark.stencilRef, 1u);
    EXPECT_EQ(mark.writeMask, 0);
    EXPECT_EQ(mark.vertexCount, 4u);
    // 2: the text draws where the mark is, with colour writes back.
    for (size_t i = 1; i + 1 < draws.size(); ++i) {
        EXPECT_EQ(draws[i].depthStencil.front.func, EGpuCompare::LessEqual) << i;
        EXPECT_EQ(draws[i].depthStencil.front.passOp, EGpuStencilOp::Keep) << i;
        EXPECT_EQ(draws[i].stencilRef, 1u) << i;
        EXPECT_EQ(draws[i].writeMask, 15) << i;
    }
    // 3: the frame again clears the level's marks.
    const auto& clear = draws.back();
    EXPECT_EQ(clear.depthStencil.front.func, EGpuCompare::Equal);
    EXPECT_EQ(clear.depthStencil.front.passOp, EGpuStencilOp::Zero);
    EXPECT_EQ(clear.writeMask, 0);
    EXPECT_EQ(clear.vertexCount, 4u);
    // Afterwards: no level open, the states as before, the draw colour and alpha untouched.
    EXPECT_EQ(Layer_TextClipLevel(), 0);
    const uint32_t after[4] = {g_RenderStateManager.GetState(RS_STENCILENABLE),
                               g_RenderStateManager.GetState(RS_COLORWRITEENABLE),
                               g_RenderStateManager.GetState(RS_ALPHATESTENABLE),
                               g_RenderStateManager.GetState(RS_ZWRITEENABLE)};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(after[k], before[k]) << k;
    EXPECT_EQ(GR_Draw_Get_Alpha(), 1.0);
    // The next plain draw is not stencilled.
    Mark();
    DrawTextInFrame("a", -1, 0xFFFFFF, 1, 100, 100, 0, true, 0, 0, 0, nullptr, false);
    VertexBuilder_Flush();
    ASSERT_FALSE(dev->Draws().empty());
    EXPECT_FALSE(Stencilled(dev->Draws().back()));
}

// A text element with no text draws nothing; one with text draws its glyphs where the element
// puts them (here from (40, 0), twice as wide, turned 30 degrees anticlockwise) and leaves the
// world matrix as it was.
TEST_F(TextFrameDraw, TextElementsDrawWhereTheyStandAndKeepTheWorldMatrix)
{
    CLayerTextElement e;
    Mark();
    DrawTextElement(&e);
    VertexBuilder_Flush();
    EXPECT_TRUE(dev->Draws().empty());
    char text[] = "hello";
    e.text = text;
    e.x = 40;
    e.angle = 30;
    e.xscale = 2;
    Matrix4x4 before, after;
    Graphics_GetMatrix(MATRIX_WORLD, &before);
    DrawTextElement(&e);
    VertexBuilder_Flush();
    Graphics_GetMatrix(MATRIX_WORLD, &after);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(after.m[k], before.m[k]);
    e.text = nullptr;

    // Each glyph quad's centre, through the world matrix its draw was given, measured along the
    // text's direction from (40, 0) and across it.
    const double a = 30 * M_PI / 180, dx = std::cos(a), dy = -std::sin(a);
    std::vector<double> along, across;
    for (const auto& d : dev->Draws()) {
        auto* b = static_cast<CGpuNullBuffer*>(d.vertexBuffer);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(d.vertexCount % 6, 0u);
        const float* m = d.vsConstants0;
        for (uint32_t v = 0; v < d.vertexCount; v += 6) {
            double cx = 0, cy = 0;
            for (uint32_t k = 0; k < 6; ++k) {
                float xyz[3];
                std::memcpy(xyz, b->Bytes().data() + d.offset + size_t(d.startVertex + v + k) * d.stride + 12, 12);
                cx += (xyz[0] * m[0] + xyz[1] * m[4] + m[12]) / 6;
                cy += (xyz[0] * m[1] + xyz[1] * m[5] + m[13]) / 6;
            }
            along.push_back((cx - 40) * dx + cy * dy);
            across.push_back((cx - 40) * -dy + cy * dx);
        }
    }
    // Five glyphs of the monospaced built-in font, one advance (a fifth of the word's width) apart
    // at twice the width, on one line no higher than a glyph.
    GR_Text_SetFont(-1);
    TStringList lines;
    float widest = 0, total = 0;
    GR_Text_Layout(text, lines, 10000, 10000, 0, true, 0, 0, 0, &widest, &total);
    const double step = 2 * widest / 5;
    ASSERT_EQ(along.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(along[i], step * (double(i) + 0.5), 1.0) << i;
        EXPECT_NEAR(across[i], across[0], 0.5) << i;
        EXPECT_GT(across[i], 0) << i;
        EXPECT_LT(across[i], total) << i;
    }
}

}  // namespace
