// Pose and draw of a 40-bone skeleton with 50 attachments (40 regions, 10 meshes of 8 triangles)
// on the null device: each iteration steps the animation by one frame, poses (world transforms,
// bounds) and batches every attachment. Target: under 30 microseconds of CPU per iteration.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

// Builds the skeleton as JSON text. The bones form a binary tree in which bone i hangs from (i -
// 1) / 2, so b1 and b2 hang from b0 and b39 from b19. Each parent is therefore listed before its
// children.
std::string SkeletonJson() {
    std::string j = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < 40; ++i)
        j += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string((i - 1) / 2) +
             "\", \"x\": 12, \"rotation\": " + std::to_string(i * 9 % 90 - 45) + "}";
    j += R"(], "slots": [)";
    // Slots 40 to 49 wrap round to bones b0 to b9, which thus carry a region and a mesh each,
    // while the other bones carry one region.
    for (int i = 0; i < 50; ++i)
        j += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
             std::to_string(i % 40) + "\", \"attachment\": \"a" + std::to_string(i) + "\"}";
    j += R"(], "skins": [{"name": "default", "attachments": {)";
    for (int i = 0; i < 50; ++i) {
        j += std::string(i ? "," : "") + "\"s" + std::to_string(i) + "\": {\"a" + std::to_string(i) + "\": ";
        if (i < 40) {
            j += R"({"path": "r", "width": 12, "height": 6}})";
        } else {
            // A 3 x 3 grid mesh: 9 vertices, 8 triangles.
            j += R"({"type": "mesh", "path": "r", "uvs": [0,0,0.5,0,1,0,0,0.5,0.5,0.5,1,0.5,0,1,0.5,1,1,1],
                 "vertices": [0,0,5,0,10,0,0,5,5,5,10,5,0,10,5,10,10,10],
                 "triangles": [0,1,4,0,4,3,1,2,5,1,5,4,3,4,7,3,7,6,4,5,8,4,8,7], "hull": 8}})";
        }
    }
    j += R"(}}], "animations": {"wave": {"bones": {)";
    // Every bone gets a rotate and a scale timeline, so a pose has 80 timelines to evaluate. One
    // rotate key has a curve, which brings curved interpolation into the measured work.
    for (int i = 0; i < 40; ++i)
        j += std::string(i ? "," : "") + "\"b" + std::to_string(i) +
             "\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 0.5, \"angle\": 20, \"curve\": [0.25, 0, 0.75, 1]}, "
             "{\"time\": 1, \"angle\": 0}], \"scale\": [{\"time\": 0}, {\"time\": 1, \"x\": 1.2, \"y\": 0.9}]}";
    j += "}}}}";
    return j;
}

void BM_SkeletonPoseAndDraw(benchmark::State& state) {
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
    GR_D3D_Init(nullptr, 1280, 720, 0);
    Skeleton_Init();
    {
        std::vector<uint8_t> px(64 * 64 * 4, 0xFF);
        const int t = Texture_CreateFromMemory(64, 64, px.data(), uint32_t(px.size()), 6);
        // The entry covers the whole 64 x 64 page; the empty braces leave the fields not set below
        // at zero.
        TexturePageEntry e{};
        e.srcW = e.drawW = e.frameW = 64;
        e.srcH = e.drawH = e.frameH = 64;
        e.page = uint16_t(t);
        const std::string json = SkeletonJson();
        // All 50 attachments name the one region r, so they draw from the same texture page.
        const std::string atlas = "p.png\nsize: 64,64\nr\n  xy: 0, 0\n  size: 16, 16\n";
        std::vector<uint8_t> block(json.begin(), json.end());
        block.insert(block.end(), atlas.begin(), atlas.end());
        // The JSON and the atlas lie end to end in one block but are scrambled as two separate
        // runs, matching the two sizes passed to LoadFromData.
        Skeleton_Scramble(block.data(), json.size());
        Skeleton_Scramble(block.data() + json.size(), atlas.size());
        CSkeletonSprite sprite;
        if (!sprite.LoadFromData(block.data(), uint32_t(block.size()), uint32_t(json.size()), uint32_t(atlas.size()), 0,
                                 64, 64, &e)) {
            state.SkipWithError(CSkeletonSprite::LastError().c_str());
        } else {
            CSkeletonInstance sk(&sprite);
            Start_Frame();
            Graphics_SetViewArea(0, 0, 1280, 720, 0);
            float frame = 0;
            for (auto _ : state) {
                // The frame number keeps rising, so no two iterations in a row ask for the same
                // frame.
                frame += 1;
                sk.Pose(frame, 640, 360, 1, 1, 30, nullptr, nullptr);
                sprite.DrawSkeleton(*sk.skeleton, 0xFFFFFF, 1, 30, 640, 360);
                // Flushing and ending the builder's frame in each iteration keeps batches from
                // piling up across iterations, and counts their cost in the result.
                VertexBuilder_Flush();
                VertexBuilder_EndFrame();
            }
            End_Frame(false);
        }
    }
    // The inner block has ended by now, so the sprite and its instance are destroyed before the
    // textures and the device go.
    Texture_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_SkeletonPoseAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
