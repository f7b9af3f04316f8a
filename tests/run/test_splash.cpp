// The start-up splash: letterboxing, availability, and the five frames it draws through the back
// end, recorded by the null device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "host/gpu/GpuPng.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/run/Splash.h"

namespace {

TEST(Splash, LetterboxQuad) {
    // Wider window than image: side margins.
    SplashQuad q = Splash_ComputeQuad(800, 400, 100, 100);
    EXPECT_FLOAT_EQ(q.x0, 200);
    EXPECT_FLOAT_EQ(q.x1, 600);
    EXPECT_FLOAT_EQ(q.y0, 0);
    EXPECT_FLOAT_EQ(q.y1, 400);
    // Taller window than image: top and bottom margins.
    q = Splash_ComputeQuad(400, 800, 200, 100);
    EXPECT_FLOAT_EQ(q.x0, 0);
    EXPECT_FLOAT_EQ(q.y0, 300);
    EXPECT_FLOAT_EQ(q.y1, 500);
    // Same aspect, or a zero size: the whole back buffer.
    q = Splash_ComputeQuad(640, 480, 320, 240);
    EXPECT_FLOAT_EQ(q.x0, 0);
    EXPECT_FLOAT_EQ(q.x1, 640);
    q = Splash_ComputeQuad(640, 480, 0, 240);
    EXPECT_FLOAT_EQ(q.y1, 480);
}

CGpuNullDevice* g_device = nullptr;
int g_sleeps = 0;
int g_pumps = 0;

class SplashDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: ctest runs these tests in parallel processes.
        dir = std::filesystem::path(KZ_TEST_BINARY_DIR) / ("splash_bundle_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Splash_SetBundleFolder(dir.string().c_str());
        g_sleeps = g_pumps = 0;
        Splash_SetHooks([](int32_t ms) { g_sleeps += ms == 500; }, [] { return ++g_pumps; });
        g_RenderStateManager = RenderStateManager();
        Graphics_SetDeviceFactory([]() -> IGpuDevice* {
            g_device = new CGpuNullDevice;
            g_device->SetKeepDraws(true);
            return g_device;
        });
        ASSERT_TRUE(GR_D3D_Init(nullptr, 200, 100, 0));
    }
    void TearDown() override {
        Splash_Draw(-1);
        VertexFormat_FreeAll();
        Graphics_Shutdown();
        Graphics_SetDeviceFactory(nullptr);
        Splash_SetHooks(nullptr, nullptr);
        Splash_SetBundleFolder(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A 50 x 50 red image as splash.png.
    void WriteSplash() {
        std::vector<uint8_t> rgba(50 * 50 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 255, rgba[i + 3] = 255;
        ASSERT_TRUE(GpuPng_WriteRGBA((dir / "splash.png").string().c_str(), 50, 50, rgba.data(), rgba.size()));
    }
    std::filesystem::path dir;
};

TEST_F(SplashDrawTest, AvailabilityFollowsTheBundle) {
    EXPECT_FALSE(Splash_IsAvailable());
    EXPECT_FALSE(Splash_ShouldRun(false));
    WriteSplash();
    EXPECT_TRUE(Splash_IsAvailable());
    EXPECT_TRUE(Splash_ShouldRun(false));
    EXPECT_FALSE(Splash_ShouldRun(true));
}

TEST_F(SplashDrawTest, WithoutSplashPngNothingIsDrawn) {
    g_device->ResetCalls();
    EXPECT_EQ(Splash_Show(false), 0);
    EXPECT_EQ(g_device->Calls(EGpuCall::Present), 0u);
    EXPECT_EQ(g_device->Calls(EGpuCall::Draw), 0u);
    EXPECT_EQ(g_pumps, 0);
}

TEST_F(SplashDrawTest, HeadlessShowsNothing) {
    WriteSplash();
    g_device->ResetCalls();
    EXPECT_EQ(Splash_Show(true), 0);
    EXPECT_EQ(g_device->Calls(EGpuCall::Present), 0u);
}

// Five frames: each cleared to opaque black and presented, each with one letterboxed fan of the
// splash texture (drawn as two triangles), 500 ms between frames, the filter put back afterwards
// and the texture freed.
TEST_F(SplashDrawTest, FiveLetterboxedFramesOnBlack) {
    WriteSplash();
    g_RenderStateManager.SetTexFilterAll(false);
    g_device->ResetCalls();
    g_device->ClearDraws();
    ASSERT_EQ(Splash_Show(false), 5);
    EXPECT_EQ(g_device->Calls(EGpuCall::Present), 5u);
    EXPECT_EQ(g_device->Calls(EGpuCall::ClearRenderTarget), 5u);
    EXPECT_EQ(Graphics_GetLastClearColour(), 0xFF000000u);
    EXPECT_EQ(g_pumps, 5);
    EXPECT_EQ(g_sleeps, 4);
    EXPECT_FALSE(g_RenderStateManager.IsLinearFilter());

    // Splash draws are the textured 6-vertex triangle lists (the screen blit of each present is
    // a strip). Their positions: the 100 x 100 square in the middle of the 200 x 100 back buffer.
    int splashDraws = 0;
    for (const GpuNullDrawRecord& d : g_device->Draws()) {
        if (d.topology != EGpuTopology::TriangleList || d.vertexCount != 6 || d.stride != 24) continue;
        ++splashDraws;
        auto* buffer = static_cast<CGpuNullBuffer*>(d.vertexBuffer);
        ASSERT_NE(buffer, nullptr);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (uint32_t v = 0; v < 6; ++v) {
            const uint8_t* p = buffer->Bytes().data() + d.offset + (d.startVertex + v) * 24;
            float xyz[3];
            uint32_t colour;
            std::memcpy(&colour, p + 8, 4);
            std::memcpy(xyz, p + 12, 12);
            EXPECT_EQ(colour, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(xyz[2], 1.0f);
            minX = std::min(minX, xyz[0]), maxX = std::max(maxX, xyz[0]);
            minY = std::min(minY, xyz[1]), maxY = std::max(maxY, xyz[1]);
        }
        EXPECT_FLOAT_EQ(minX, 50.0f);
        EXPECT_FLOAT_EQ(maxX, 150.0f);
        EXPECT_FLOAT_EQ(minY, 0.0f);
        EXPECT_FLOAT_EQ(maxY, 100.0f);
    }
    EXPECT_EQ(splashDraws, 5);
    // The image is freed with the sequence: the next one starts counting again.
    EXPECT_EQ(Splash_GetDrawCount(), 0);
}

TEST_F(SplashDrawTest, DamagedSplashPngDrawsNothingButStillShowsBlackFrames) {
    std::ofstream(dir / "splash.png", std::ios::binary) << "\x89PNG\r\n\x1a\n-not-really";
    g_device->ResetCalls();
    g_device->ClearDraws();
    EXPECT_EQ(Splash_Show(false), 5);
    for (const GpuNullDrawRecord& d : g_device->Draws()) EXPECT_FALSE(d.topology == EGpuTopology::TriangleList && d.stride == 24);
}

// A splash larger than any window needs (4097 x 1) is refused before its texels are allocated:
// the frames stay black.
TEST_F(SplashDrawTest, OversizedSplashPngIsRefused) {
    std::vector<uint8_t> rgba(4097 * 4, 255);
    ASSERT_TRUE(GpuPng_WriteRGBA((dir / "splash.png").string().c_str(), 4097, 1, rgba.data(), rgba.size()));
    g_device->ResetCalls();
    g_device->ClearDraws();
    EXPECT_EQ(Splash_Show(false), 5);
    for (const GpuNullDrawRecord& d : g_device->Draws()) EXPECT_FALSE(d.topology == EGpuTopology::TriangleList && d.stride == 24);
}

}  // namespace
