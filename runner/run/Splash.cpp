// The start-up splash image (see Splash.h).
#include "runner/run/Splash.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/gpu/GpuPng.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/FileImage.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"

namespace {

// Splash images larger than this are refused before decoding (the file is outside data).
constexpr size_t kMaxSplashFileBytes = 64u << 20;

// The default "." is the working directory; it holds until Splash_SetBundleFolder or
// Splash_RunAtStartup replaces it.
std::string s_bundleFolder = ".";

// Everything one splash sequence builds up. Both flags are set before the work they guard, so a
// failure is remembered just like a success. FreeSplash puts the whole struct back to its
// defaults, which allows a new sequence to start.
struct SplashState {
    std::vector<uint8_t> file;  // "splash.png" as read from the bundle
    bool fileRead = false;      // read (or tried) once per sequence
    GPUTexture* texture = nullptr;
    bool textureTried = false;
    int32_t calls = 0;
};
SplashState s_splash;

// The hook counts in milliseconds and Timing_Sleep in units a thousand times smaller, so 500
// becomes 500000; widening to 64 bits first keeps the product from overflowing.
void DefaultSleep(int32_t ms) { Timing_Sleep(int64_t(ms) * 1000, false); }
int32_t DefaultPump() { return Run_ProcessMessages(); }
void (*s_sleep)(int32_t) = DefaultSleep;
int32_t (*s_pump)() = DefaultPump;

std::filesystem::path SplashPath() { return std::filesystem::path(s_bundleFolder) / "splash.png"; }

// Returns true with the whole file in out, or false with out empty; part of a file is never handed
// on.
bool ReadBundleFile(std::vector<uint8_t>* out) {
    out->clear();
    FILE* f = FileImage_OpenRegular(SplashPath().string().c_str());
    if (!f) return false;
    uint8_t piece[64 * 1024];
    size_t n;
    bool ok = true;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) {
        // Tested before the piece is added, so the buffer never grows past the limit, whatever
        // size the file turns out to have.
        if (out->size() + n > kMaxSplashFileBytes) {
            ok = false;
            break;
        }
        out->insert(out->end(), piece, piece + n);
    }
    // fread gives 0 both at the end of the file and on an error; only ferror tells the two apart.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    if (!ok) out->clear();
    return ok;
}

// Makes the texture from the file data. An image larger than the device allows is scaled down to
// fit (nearest texel), so a big splash still shows whole rather than cut off.
GPUTexture* MakeTexture(const std::vector<uint8_t>& file) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string why;
    if (!GpuPng_ReadRGBA(file.data(), file.size(), &w, &h, &rgba, &why, kGpuPngSplashLimits)) {
        KZ_ERROR_PRINTF("Unable to decode splash.png: %s\n", why.c_str());
        return nullptr;
    }
    GPUTexture* t = Graphics_CreateTexture(int(w), int(h), 0, 0, 6);
    // The pixels are written through cpuCopy, so a texture without one is of no use here and is
    // given back at once.
    if (!t || !t->cpuCopy || t->width <= 0 || t->height <= 0) {
        if (t) Graphics_FreeTexture(t);
        return nullptr;
    }
    const uint32_t tw = uint32_t(t->width), th = uint32_t(t->height);
    for (uint32_t y = 0; y < th; ++y) {
        // Maps the texture row back to an image row. With h = 4096 and th = 2048, row 100 reads
        // image row 200. Since y stays below th, sy stays below h, and the 64-bit product cannot
        // overflow. At equal sizes this is a plain copy.
        const uint32_t sy = uint32_t(uint64_t(y) * h / th);
        for (uint32_t x = 0; x < tw; ++x) {
            const uint32_t sx = uint32_t(uint64_t(x) * w / tw);
            const uint8_t* s = &rgba[(size_t(sy) * w + sx) * 4];
            uint8_t* d = &t->cpuCopy[(size_t(y) * tw + x) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = s[3];
        }
    }
    return t;
}

// The texture has to be freed before the reset, which overwrites the only pointer to it. The reset
// also sets the call count to 0.
void FreeSplash() {
    std::vector<uint8_t>().swap(s_splash.file);
    if (s_splash.texture) Graphics_FreeTexture(s_splash.texture);
    s_splash = SplashState();
}

}  // namespace

// Compares the aspect ratios and puts bars on the sides that have room left. For 800 x 600 in 1920
// x 1080, r is 1.778 and a is 1.333, so b = (1 - 0.75) / 2 = 0.125 and the quad runs from x 240 to
// 1680 at full height. If any size is zero or negative, both margins stay 0 and the quad is the
// full back buffer.
SplashQuad Splash_ComputeQuad(int32_t W, int32_t H, int32_t w, int32_t h) {
    float b = 0.0f, c = 0.0f;
    if (W > 0 && H > 0 && w > 0 && h > 0) {
        const float r = (float)W / (float)H, a = (float)w / (float)h;
        if (r > a)
            b = (1.0f - a / r) * 0.5f;
        else if (r < a)
            c = (1.0f - r / a) * 0.5f;
    }
    return {W * b, H * c, W * (1.0f - b), H * (1.0f - c)};
}

void Splash_SetBundleFolder(const char* folder) { s_bundleFolder = folder && *folder ? folder : "."; }

bool Splash_IsAvailable() {
    // The error_code overload does not throw; a path that cannot be queried simply counts as no
    // splash.
    std::error_code ec;
    return std::filesystem::is_regular_file(SplashPath(), ec);
}

bool Splash_ShouldRun(bool headless) { return !headless && Splash_IsAvailable(); }

// The file and the texture are made once per sequence; a file that cannot be read or decoded is
// not tried again, so a bad splash costs one console line, not five.
void Splash_Draw(int32_t frame) {
    if (frame < 0) {
        FreeSplash();
        return;
    }
    // Leaves before the wait and the count, so a call without the file costs no time and does not
    // show in Splash_GetDrawCount.
    if (!Splash_IsAvailable()) return;
    if (!s_splash.fileRead) {
        s_splash.fileRead = true;
        if (!ReadBundleFile(&s_splash.file)) KZ_ERROR_PRINTF("Unable to read splash.png\n");
    }
    // A failed read leaves the file data empty, so nothing is decoded and no second message
    // follows.
    if (!s_splash.textureTried && !s_splash.file.empty()) {
        s_splash.textureTried = true;
        s_splash.texture = MakeTexture(s_splash.file);
    }
    GPUTexture* t = s_splash.texture;
    if (t) {
        int W = 0, H = 0;
        Graphics_GetSwapChainSize(&W, &H);
        const SplashQuad q = Splash_ComputeQuad(W, H, t->width, t->height);
        // Back-buffer pixels, y down: the camera looks at the middle of the back buffer.
        const float from[3] = {W / 2.0f, H / 2.0f, -16000.0f}, to[3] = {W / 2.0f, H / 2.0f, 0.0f}, up[3] = {0, 1, 0};
        Matrix4x4 view, proj;
        Matrix_BuildLookAt(&view, from, to, up);
        // The negative height turns the y axis so that it grows downwards. The camera sits at z
        // -16000 and the quad at z 1, a distance of 16001, well within the depth range of 1 to
        // 32000.
        Matrix_BuildOrtho(&proj, float(W), -float(H), 1.0f, 32000.0f);
        Graphics_SetMatrices(nullptr, &view, &proj);
        struct V {  // the 24-byte position-colour-texture layout
            float u, v;
            uint32_t colour;
            float x, y, z;
        };
        // Two floats, a 32-bit colour and three floats make the 24 bytes asked for. The corners
        // must go round the edge in order, or the fan would not cover the rectangle.
        if (V* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLEFAN, t, 24, 4))) {
            v[0] = {0.0f, 0.0f, 0xFFFFFFFFu, q.x0, q.y0, 1.0f};
            v[1] = {1.0f, 0.0f, 0xFFFFFFFFu, q.x1, q.y0, 1.0f};
            v[2] = {1.0f, 1.0f, 0xFFFFFFFFu, q.x1, q.y1, 1.0f};
            v[3] = {0.0f, 1.0f, 0xFFFFFFFFu, q.x0, q.y1, 1.0f};
        }
    }
    // The wait falls before the current frame is ended, so the previous one stays visible
    // meanwhile. Five calls make four waits, 2000 ms in all.
    if (s_splash.calls > 0 && s_sleep) s_sleep(500);
    ++s_splash.calls;
}

int32_t Splash_Show(bool headless) {
    if (!Splash_ShouldRun(headless) || !Graphics_IsDeviceReady()) return 0;
    // The filter is remembered only after the early return, so every path that changes it also
    // reaches the line that restores it.
    const bool linear = g_RenderStateManager.IsLinearFilter();
    g_RenderStateManager.SetTexFilterAll(true);
    int32_t shown = 0;
    for (int32_t i = 0; i < 5; ++i) {
        Start_Frame();
        Graphics_Clear(0xFF000000u, 1.0f, 0, CLEAR_COLOUR);
        Splash_Draw(i);
        End_Frame(true);
        if (s_pump) s_pump();
        VertexBuilder_Flush();
        ++shown;
    }
    g_RenderStateManager.SetTexFilterAll(linear);
    // Also resets the call count, so Splash_GetDrawCount gives 0 once the sequence is over.
    Splash_Draw(-1);
    return shown;
}

// Takes everything before the last '/': "/games/demo/data" gives "/games/demo", "/data" gives "/",
// and "data" or null gives ".". The temporary from substr lives until the call returns, and the
// callee copies the text.
int32_t Splash_RunAtStartup(const char* gameFile, bool headless) {
    const std::string game = gameFile ? gameFile : "";
    const size_t slash = game.find_last_of('/');
    Splash_SetBundleFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : game.substr(0, slash).c_str());
    return Splash_Show(headless);
}

int32_t Splash_GetDrawCount() { return s_splash.calls; }

void Splash_SetHooks(void (*sleepMs)(int32_t), int32_t (*pumpMessages)()) {
    s_sleep = sleepMs ? sleepMs : DefaultSleep;
    s_pump = pumpMessages ? pumpMessages : DefaultPump;
}
