// The overlay's renderer back end: Dear ImGui's draw lists through the runner's vertex batcher and
// render-state manager (never the GPU device directly), and the font atlas texture.
#include <algorithm>

#include "runner/debug/DebugOverlayInternal.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

// Null until DebugOverlay_CreateFontTexture succeeds. The same pointer is the atlas's texture id,
// so the functions that clear it clear the id too.
GPUTexture* s_fontTexture = nullptr;

// The batcher's largest run of vertices, kept a whole number of triangles.
constexpr uint32_t kChunkVertices = (VertexBuilder_GetMaxVertices() / 3) * 3;

// The game's state while the overlay draws. DebugOverlay_RenderDrawData fills the four render
// states and DebugOverlay_SetupRenderState the two matrices. There is a single instance, so passes
// cannot be nested: an inner one would overwrite what the outer one has to put back.
struct SavedPass {
    uint32_t depth = 0, cull = 0, lighting = 0, fog = 0;
    Matrix4x4 view, projection;
};
SavedPass s_pass;

// Both sizes are divisors below, so callers clamp them to at least 1.
void ApplyPassState(int w, int h)
{
    Matrix4x4 world, view, projection;
    Matrix_Identity(&world);
    Matrix_Identity(&view);
    // Vertices arrive in pixels from the top left corner, while the projection is centred on zero.
    // At 1280 x 720 the shift is -640 and -360, plus a tiny fraction of a pixel. The negative
    // height given to the projection turns y to grow downwards, and 16000 puts the vertices' z of
    // 0 between the near and far planes.
    view.m[12] = -float(w / 2) - 1.0f / float(w);
    view.m[13] = -float(h / 2) + 1.0f / float(h);
    view.m[14] = 16000.0f;
    Matrix_BuildOrtho(&projection, float(w), -float(h), 1.0f, 32000.0f);
    Graphics_SetMatrices(&world, &view, &projection);
    RenderStateManager& rs = g_RenderStateManager;
    rs.SetState(RS_CULLMODE, 0);
    rs.SetState(RS_ZENABLE, 0);
    rs.SetState(RS_LIGHTING, 0);
    rs.SetState(RS_FOGENABLE, 0);
    rs.SetState(RS_ALPHABLENDENABLE, 1);
    // The game may leave another blend mode set; the overlay's colours are plain alpha blends.
    rs.SetBlendModeKind(0);
}

// Expands the command's indexed vertices into a plain triangle list, one output vertex per index.
// Runs are cut at kChunkVertices, which divides by three, so no triangle is split between two
// allocations: with a limit of 99, 150 indices go out as 99 and then 51.
void DrawCommand(const ImDrawList* list, const ImDrawCmd& cmd, const ImVec2& scale)
{
    GPUTexture* texture = static_cast<GPUTexture*>(cmd.TextureId);
    const ImDrawIdx* indices = list->IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* vertices = list->VtxBuffer.Data + cmd.VtxOffset;
    // Indices count from VtxOffset, so only the vertices after it are in range.
    const int vertexCount = list->VtxBuffer.Size - int(cmd.VtxOffset);
    for (uint32_t done = 0; done < cmd.ElemCount;) {
        const uint32_t n = std::min(kChunkVertices, cmd.ElemCount - done);
        auto* out = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, texture, 24, n));
        // A refused allocation drops the rest of this command only; the caller goes on with the
        // next one.
        if (!out) return;
        for (uint32_t k = 0; k < n; ++k) {
            const int i = int(indices[done + k]);
            // A draw list's indices always lie within its own vertices; one that did not would
            // read past them.
            const ImDrawVert& v = vertices[i < vertexCount ? i : 0];
            out[k] = VertexPosColourTex{v.uv.x, v.uv.y, v.col, v.pos.x * scale.x, v.pos.y * scale.y, 0.0f};
        }
        done += n;
    }
}

}  // namespace

// Saves the current matrices before replacing them. A second call within a pass would save the
// overlay's own, which is why the reset callback goes to ApplyPassState directly.
void DebugOverlay_SetupRenderState(int w, int h)
{
    Graphics_GetMatrix(MATRIX_PROJECTION, &s_pass.projection);
    Graphics_GetMatrix(MATRIX_VIEW, &s_pass.view);
    ApplyPassState(std::max(w, 1), std::max(h, 1));
}

void DebugOverlay_RenderDrawData(ImDrawData* data)
{
    if (!data) return;
    const int fbWidth = int(data->DisplaySize.x * data->FramebufferScale.x);
    const int fbHeight = int(data->DisplaySize.y * data->FramebufferScale.y);
    if (fbWidth <= 0 || fbHeight <= 0) return;
    int displayW = 0, displayH = 0;
    Graphics_GetSwapChainSize(&displayW, &displayH);
    RenderStateManager& rs = g_RenderStateManager;
    rs.PushState();
    s_pass.depth = rs.GetState(RS_ZENABLE);
    s_pass.cull = rs.GetState(RS_CULLMODE);
    s_pass.lighting = rs.GetState(RS_LIGHTING);
    s_pass.fog = rs.GetState(RS_FOGENABLE);
    DebugOverlay_SetupRenderState(displayW, displayH);
    const ImVec2 scale = data->FramebufferScale, origin = data->DisplayPos;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // This callback value is a marker and not a real function, so it has to be caught
            // before the general callback branch calls it.
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                ApplyPassState(std::max(displayW, 1), std::max(displayH, 1));
                continue;
            }
            if (cmd.UserCallback) {
                cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles are in display coordinates and the scissor is in framebuffer pixels:
            // with origin 0 and scale 2, x from 100 to 300 becomes 200 to 600, a scissor 400 wide.
            const float x0 = (cmd.ClipRect.x - origin.x) * scale.x, y0 = (cmd.ClipRect.y - origin.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - origin.x) * scale.x, y1 = (cmd.ClipRect.w - origin.y) * scale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            // Vertices still queued belong to the previous command and must be drawn before its
            // scissor is replaced.
            VertexBuilder_Flush();
            Graphics_SetScissor(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
            DrawCommand(list, cmd, scale);
        }
    }
    // The last command's vertices go out under the overlay's states before the game's come back.
    VertexBuilder_Flush();
    rs.SetState(RS_ZENABLE, s_pass.depth);
    rs.SetState(RS_CULLMODE, s_pass.cull);
    rs.SetState(RS_LIGHTING, s_pass.lighting);
    rs.SetState(RS_FOGENABLE, s_pass.fog);
    // Only the view and projection were saved, so no world matrix is passed.
    Graphics_SetMatrices(nullptr, &s_pass.view, &s_pass.projection);
    rs.PopState(false);
    VertexBuilder_Flush();
    // Without this the last command's clip rectangle would go on cutting what the game draws.
    Graphics_SetScissor(0, 0, displayW, displayH);
}

void DebugOverlay_CreateFontTexture()
{
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (!pixels || w <= 0 || h <= 0 || !Graphics_IsDeviceReady()) return;
    // The pointer is overwritten without freeing an earlier texture, so a rebuild calls
    // DebugOverlay_DropFontTexture first. The size is four bytes a pixel, 131072 for a 512 x 64
    // atlas.
    s_fontTexture = Graphics_CreateTextureFromPixels(pixels, size_t(w) * size_t(h) * 4, w, h, nullptr, 6);
    atlas->SetTexID(DebugOverlay_TextureId(s_fontTexture));
}

// The atlas was rebuilt: its old texture goes (it would otherwise stay for the run).
void DebugOverlay_DropFontTexture()
{
    if (s_fontTexture) Graphics_FreeTexture(s_fontTexture);
    s_fontTexture = nullptr;
    ImGui::GetIO().Fonts->SetTexID(nullptr);
}

GPUTexture* DebugOverlay_FontTexture() { return s_fontTexture; }

// Clears the pointer without freeing the texture, unlike DebugOverlay_DropFontTexture. The context
// is tested because GetIO needs a current one.
void DebugOverlay_ForgetFontTexture()
{
    s_fontTexture = nullptr;
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}
