// Drawing the visible virtual keys over the finished frame, in window pixels.
#include "runner/io/IO_VirtualKey.h"

#include <vector>

#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/run/RunnerWindow.h"

namespace {
// Draws the visible virtual keys as white quads over a finished frame. A draw finds the window
// area of the application surface, gets the key rectangles mapped into it, switches to
// window-pixel matrices, queues two triangles per key and flushes them before the earlier matrices
// return. The only state kept here is the optional GUI size callback.
VirtualKeyGuiSize s_guiSize = nullptr;
}

void VirtualKey_SetGuiSizeSource(VirtualKeyGuiSize source) { s_guiSize = source; }

void VirtualKey_Draw()
{
    if (!Graphics_IsDeviceReady()) return;
    const WindowIntRect area = Window_GetAppSurfaceRect();
    const int32_t areaW = area.right - area.left, areaH = area.bottom - area.top;
    float guiW = float(areaW), guiH = float(areaH);
    // The area's own size is filled in first and stands when no source is set.
    if (s_guiSize) s_guiSize(&guiW, &guiH);
    std::vector<float> rects;
    VirtualKey_GetDrawRects(area.left, area.top, areaW, areaH, guiW, guiH, &rects);
    if (rects.empty()) return;
    int W = 0, H = 0;
    Graphics_GetSwapChainSize(&W, &H);
    if (W <= 0 || H <= 0) return;
    // Window pixels, y down, for the keys only; the game's matrices come back afterwards.
    Matrix4x4 oldView, oldProjection, view, projection;
    Graphics_GetMatrix(MATRIX_VIEW, &oldView);
    Graphics_GetMatrix(MATRIX_PROJECTION, &oldProjection);
    const float from[3] = {W / 2.0f, H / 2.0f, -16000.0f}, to[3] = {W / 2.0f, H / 2.0f, 0.0f}, up[3] = {0, 1, 0};
    Matrix_BuildLookAt(&view, from, to, up);
    // A width of W centred on W / 2 covers x from 0 to W, and the negative height makes y run
    // down. The quads' z of 0.5 lies 16000.5 from the eye, inside the 1 to 32000 depth range.
    Matrix_BuildOrtho(&projection, float(W), -float(H), 1.0f, 32000.0f);
    Graphics_SetMatrices(nullptr, &view, &projection);
    const uint32_t keys = uint32_t(rects.size() / 4);
    auto* v = static_cast<VertexPosColourTex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, Graphics_GetShapeTexture(), 24, keys * 6));
    if (v) {
        constexpr uint32_t kWhite = 0xFFFFFFFFu;
        for (uint32_t k = 0; k < keys; ++k) {
            const float x0 = rects[4 * k], y0 = rects[4 * k + 1], x1 = rects[4 * k + 2], y1 = rects[4 * k + 3];
            const VertexPosColourTex a{0, 0, kWhite, x0, y0, 0.5f}, b{0, 0, kWhite, x1, y0, 0.5f},
                c{0, 0, kWhite, x1, y1, 0.5f}, d{0, 0, kWhite, x0, y1, 0.5f};
            VertexPosColourTex* q = v + 6 * k;
            q[0] = a;
            q[1] = b;
            q[2] = c;
            q[3] = a;
            q[4] = c;
            q[5] = d;
        }
    }
    // Flushed while the pixel matrices are still set; after the restore the quads would be placed
    // by the game's view.
    VertexBuilder_Flush();
    Graphics_SetMatrices(nullptr, &oldView, &oldProjection);
}
