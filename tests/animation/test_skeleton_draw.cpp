// Skeleton drawing on the recording null device: the attachments' triangles turned about the
// skeleton's position, slots whose page has no texture, the vertex colours, and the blend factors
// that each slot's blend mode selects when skeleton blend modes are on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/TextureFixture.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

// Two pages of 16 x 16 with an 8 x 8 region each; page records of 16 x 16.
std::string Atlas(bool premultiplied) {
    const std::string pma = premultiplied ? "pma: true\n" : "";
    return "\np0.png\nsize: 16,16\n" + pma + "a\n  xy: 0, 0\n  size: 8, 8\n\np1.png\nsize: 16,16\n" + pma +
           "b\n  xy: 0, 0\n  size: 8, 8\n";
}

class SkeletonDrawTest : public TextureTest {
protected:
    void TearDown() override {
        Skeleton_SetBlendModesEnabled(false);
        TextureTest::TearDown();
    }
    // Page 0 draws from a white run-time texture, page 1 from a page that never resolves.
    std::unique_ptr<CSkeletonSprite> Load(const std::string& json, bool premultiplied = false) {
        Skeleton_Init();
        const std::string atlas = Atlas(premultiplied);
        std::vector<uint8_t> b(json.begin(), json.end());
        Skeleton_Scramble(b.data(), b.size());
        std::vector<uint8_t> a(atlas.begin(), atlas.end());
        Skeleton_Scramble(a.data(), a.size());
        b.insert(b.end(), a.begin(), a.end());
        for (int p = 0; p < 2; ++p)
            for (int32_t v : {16, 16, 0})
                for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        if (texture_ < 0) texture_ = Solid(16, 16, 255, 255, 255);
        page0_ = TexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, uint16_t(texture_)};
        page1_ = TexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 9999};
        auto s = std::make_unique<CSkeletonSprite>();
        EXPECT_TRUE(s->LoadFromDataPages(b.data(), uint32_t(b.size()), uint32_t(json.size()), uint32_t(a.size()), 2,
                                         {&page0_, &page1_}))
            << CSkeletonSprite::LastError();
        return s;
    }
    int texture_ = -1;
    TexturePageEntry page0_{}, page1_{};
};

const int kBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};

}  // namespace

// s0 shows region a 10 px right of the root, s1 region b (a page without texture), s2 region a in
// a red additive slot at half alpha. At (100, 50) turned by 90 degrees, s0's centre (110, 50) lands at
// (100, 40): x' = (vy - 50) + 100, y' = -(vx - 100) + 50.
TEST_F(SkeletonDrawTest, TurnedAboutThePositionAndSlotsWithoutTextureSkipped) {
    auto s = Load(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "s0", "bone": "root", "attachment": "a"}, {"name": "s1", "bone": "root", "attachment": "b"},
                {"name": "s2", "bone": "root", "attachment": "a", "color": "ff000080",
                 "blend": "additive"}],
      "skins": [{"name": "default", "attachments": {"s0": {"a": {"width": 8, "height": 8, "x": 10}},
        "s1": {"b": {"width": 8, "height": 8}}, "s2": {"a": {"width": 8, "height": 8}}}}]})");
    CSkeletonInstance st(s.get());
    st.Pose(0, 100, 50, 1, 1, 90, nullptr, nullptr);
    uint32_t before[4];
    for (int k = 0; k < 4; ++k) before[k] = g_RenderStateManager.GetState(kBlendStates[k]);
    Mark();
    s->DrawSkeleton(*st.skeleton, 0x00FF00, 0.5f, 90, 100, 50);
    const auto& draws = Flushed();
    const std::vector<TV24> v = AllVertices<TV24>(draws);
    ASSERT_EQ(v.size(), 12u);  // s0 and s2; s1 draws nothing
    auto box = [&](size_t first) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (size_t i = first; i < first + 6; ++i) {
            x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
            y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
        }
        return std::vector<float>{x0, y0, x1, y1};
    };
    EXPECT_EQ(box(0), (std::vector<float>{96, 36, 104, 44}));
    EXPECT_EQ(box(6), (std::vector<float>{96, 46, 104, 54}));
    // Colours 0xAABBGGRR: s0 the draw colour at alpha 0.5 * 255 truncated; s2 red times green is
    // black, at alpha 128 / 255 * 0.5.
    EXPECT_EQ(v[0].colour, 0x7F00FF00u);
    EXPECT_EQ(v[6].colour, 0x40000000u);
    // With skeleton blend modes off the additive slot draws with the blend in force, and the blend
    // states stay as they were.
    for (const auto& d : draws) {
        EXPECT_EQ(uint32_t(d.blend.srcColor), 5u);
        EXPECT_EQ(uint32_t(d.blend.dstColor), 6u);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g_RenderStateManager.GetState(kBlendStates[k]), before[k]) << k;
}

// One slot of each blend mode, on a straight and on a premultiplied atlas: the factors the device
// got for its triangles, and the states put back after the draw.
TEST_F(SkeletonDrawTest, BlendModesSelectTheFactorsPerSlot) {
    // The alpha channel takes the alpha form of a colour factor (destination colour -> destination
    // alpha, inverse source colour -> inverse source alpha), as the device accepts it.
    const struct {
        const char* mode;
        bool premultiplied;
        uint32_t src, dst, srcAlpha, dstAlpha;
    } cases[] = {
        {"normal", false, 5, 6, 5, 6}, {"additive", false, 5, 2, 5, 2}, {"multiply", false, 9, 6, 7, 6},
        {"screen", false, 2, 4, 2, 6}, {"normal", true, 2, 6, 2, 6},    {"additive", true, 2, 2, 2, 2},
        {"multiply", true, 9, 6, 7, 6}, {"screen", true, 2, 4, 2, 6},
    };
    Skeleton_SetBlendModesEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.premultiplied ? " premultiplied" : ""));
        auto s = Load(std::string(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root",
            "attachment": "a", "blend": ")") + c.mode + R"("}], "skins": [{"name": "default", "attachments":
            {"s": {"a": {"width": 8, "height": 8}}}}]})", c.premultiplied);
        CSkeletonInstance st(s.get());
        st.Pose(0, 20, 20, 1, 1, 0, nullptr, nullptr);
        uint32_t before[4];
        for (int k = 0; k < 4; ++k) before[k] = g_RenderStateManager.GetState(kBlendStates[k]);
        Mark();
        s->DrawSkeleton(*st.skeleton, 0xFFFFFF, 1, 0, 20, 20);
        const auto& draws = Flushed();
        ASSERT_EQ(draws.size(), 1u);
        const GpuBlendDesc& b = draws[0].blend;
        EXPECT_EQ(uint32_t(b.srcColor), c.src);
        EXPECT_EQ(uint32_t(b.srcAlpha), c.srcAlpha);
        EXPECT_EQ(uint32_t(b.dstColor), c.dst);
        EXPECT_EQ(uint32_t(b.dstAlpha), c.dstAlpha);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(g_RenderStateManager.GetState(kBlendStates[k]), before[k]) << k;
    }
}
