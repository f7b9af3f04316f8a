// Screen-space debug text: the built-in glyph sheet (entry 15 of the runner's image block) drawn
// through the vertex batcher in window pixels, and the pass that sets window-pixel drawing up and
// takes it down again.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/debug/DebugOverlayInternal.h"
#include "runner/graphics/BuiltinImages.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

// Text becomes textured quads: a character's box in the glyph sheet gives both its texture
// coordinates and its size on screen, and a pen moves right by that width. Drawing belongs between
// DebugOverlay_BeginScreenDraw, which saves the render state and makes the sheet texture, and
// DebugOverlay_EndScreenDraw, which flushes the batch and puts the state back.
// DebugOverlay_DrawText just queues vertices, so the flush has to come before the restore. The
// texture and the one saved state are shared by the whole file, so passes must not be nested.
constexpr int kDebugFontImage = 15;
constexpr float kSheetWidth = 256, kSheetHeight = 128;

// Null until the first pass with a ready device, and again once the device goes, so the next pass
// makes it anew.
GPUTexture* s_debugFont = nullptr;
float s_lineHeight = 14;

struct SavedScreenPass {
    uint32_t depth = 0, cull = 0, lighting = 0, fog = 0;
    Matrix4x4 view, projection;
};
SavedScreenPass s_screen;

// The glyph box of a code, null for codes without one: control codes, and codes past the table.
// The pen does not move for them.
const uint8_t* Glyph(uint32_t code)
{
    if (code < uint32_t(kBuiltinDebugFontFirst) || code > uint32_t(kBuiltinDebugFontLast)) return nullptr;
    return g_BuiltinDebugFontGlyphs[code - kBuiltinDebugFontFirst];
}

// A negative maxCharacters means the whole string; otherwise it is a cap, so 10 against a
// five-byte text gives 5.
int32_t CharacterCount(const char* text, int32_t maxCharacters)
{
    const size_t n = std::strlen(text);
    return maxCharacters >= 0 && size_t(maxCharacters) < n ? maxCharacters : int32_t(n);
}

}  // namespace

// The sheet's texture is made the first time text is drawn.
void DebugOverlay_InitText() { s_lineHeight = float(Glyph('@')[3]) + 2.0f; }

float DebugOverlay_LineHeight() { return s_lineHeight; }

// The device is going: its textures with it.
void DebugOverlay_ForgetTextTexture() { s_debugFont = nullptr; }

int32_t DebugOverlay_DrawText(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text,
                              int32_t maxCharacters)
{
    if (!text) return 0;
    const int32_t count = CharacterCount(text, maxCharacters);
    if (count == 0) return 0;
    // Room is taken for the worst case, two triangles per character; what tabs, spaces and unknown
    // codes leave unfilled is returned after the loop.
    auto* v = static_cast<VertexPosColourTex*>(
        VertexBuilder_Alloc(PR_TRIANGLELIST, s_debugFont, 24, uint32_t(count) * 6));
    if (!v) return 0;
    const float startX = float(int(x));
    float penX = startX;
    const float penY = float(int(y));
    uint32_t unused = 0;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t c = uint8_t(text[k]);
        const uint8_t* g = Glyph(c);
        if (c == '\t') {
            // Tab stops lie at multiples of 64 window pixels, not counted from startX: a pen at 70
            // goes to 128, one at 64 stays.
            penX = float(int((penX + 63.0f) / 64.0f) * 64);
            unused += 6;
            continue;
        }
        if (!g || c == ' ') {
            if (g) penX += float(g[2]) * scaleX;
            unused += 6;
            continue;
        }
        const float x0 = penX, y0 = penY, x1 = x0 + float(g[2]) * scaleX, y1 = y0 + float(g[3]) * scaleY;
        const float u0 = float(g[0]) / kSheetWidth, v0 = float(g[1]) / kSheetHeight;
        const float u1 = u0 + float(g[2]) / kSheetWidth, v1 = v0 + float(g[3]) / kSheetHeight;
        const VertexPosColourTex a{u0, v0, colour, x0, y0, 0.7f}, b{u1, v0, colour, x1, y0, 0.7f},
            c1{u1, v1, colour, x1, y1, 0.7f}, d{u0, v1, colour, x0, y1, 0.7f};
        v[0] = a;
        v[1] = b;
        v[2] = c1;
        v[3] = c1;
        v[4] = d;
        v[5] = a;
        // v moves on only for a drawn glyph, so the filled vertices stay packed at the front and
        // the unused ones form the tail.
        v += 6;
        penX = x1;
    }
    if (unused) VertexBuilder_ReturnVertices(unused);
    return int32_t(penX - startX);
}

int32_t DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    if (!format) return 0;
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 bytes and still drawn; only a formatting error, a negative
    // result, draws nothing.
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return 0;
    // The four diagonal copies go first so that the text lands on top; the 2 added to the width
    // covers one pixel of outline on either side.
    DebugOverlay_DrawText(x - 1, y - 1, 1, 1, outline, text, -1);
    DebugOverlay_DrawText(x + 1, y - 1, 1, 1, outline, text, -1);
    DebugOverlay_DrawText(x - 1, y + 1, 1, 1, outline, text, -1);
    DebugOverlay_DrawText(x + 1, y + 1, 1, 1, outline, text, -1);
    return DebugOverlay_DrawText(x, y, 1, 1, colour, text, -1) + 2;
}

// The width at scale 1; codes without a glyph box add nothing.
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxCharacters)
{
    if (!text) return 0;
    const int32_t count = CharacterCount(text, maxCharacters);
    int32_t width = 0;
    for (int32_t k = 0; k < count; ++k)
        if (const uint8_t* g = Glyph(uint8_t(text[k]))) width += g[2];
    return width;
}

void DebugOverlay_BeginScreenDraw()
{
    RenderStateManager& rs = g_RenderStateManager;
    rs.PushState();
    s_screen.depth = rs.GetState(RS_ZENABLE);
    s_screen.cull = rs.GetState(RS_CULLMODE);
    s_screen.lighting = rs.GetState(RS_LIGHTING);
    s_screen.fog = rs.GetState(RS_FOGENABLE);
    Graphics_GetMatrix(MATRIX_VIEW, &s_screen.view);
    Graphics_GetMatrix(MATRIX_PROJECTION, &s_screen.projection);
    int w = 0, h = 0;
    Graphics_GetSwapChainSize(&w, &h);
    DebugOverlay_SetupRenderState(w, h);
    if (!s_debugFont && Graphics_IsDeviceReady()) s_debugFont = Graphics_CreateBuiltinTexture(kDebugFontImage);
    Graphics_SetTexture(0, s_debugFont);
}

void DebugOverlay_EndScreenDraw()
{
    // Queued quads still need the screen matrices and the glyph sheet, so they are drawn before
    // either is replaced.
    VertexBuilder_Flush();
    Graphics_SetTexture(0, nullptr);
    RenderStateManager& rs = g_RenderStateManager;
    rs.SetState(RS_CULLMODE, s_screen.cull);
    rs.SetState(RS_ZENABLE, s_screen.depth);
    rs.SetState(RS_LIGHTING, s_screen.lighting);
    rs.SetState(RS_FOGENABLE, s_screen.fog);
    rs.SetState(RS_ALPHABLENDENABLE, 1);
    Graphics_SetMatrices(nullptr, &s_screen.view, &s_screen.projection);
    rs.PopState(false);
}
