// The skeleton runtime: atlas and JSON reading, world transforms, timelines, the animation state,
// bounds and clipping. Expected values are worked out by hand in the comments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/skeleton/Skeleton.h"
#include "skeleton/SkeletonFixture.h"

using namespace kzskel;

namespace {

struct Loaded {
    std::unique_ptr<CAtlas> atlas;
    std::unique_ptr<CSkeletonData> data;
    std::string error;
};

Loaded Load(const char* json, const char* atlasText = skelfix::kAtlas) {
    Loaded l;
    l.atlas.reset(Atlas_CreateFromMemory(atlasText, std::strlen(atlasText), "dir/", nullptr, &l.error));
    if (!l.atlas) return l;
    CSkeletonJson reader(l.atlas.get());
    l.data.reset(reader.ReadSkeletonData(json));
    if (!l.data) l.error = reader.error;
    return l;
}

struct YDown {
    explicit YDown(bool on) { Bone_SetYDown(on); }
    ~YDown() { Bone_SetYDown(false); }
};

float Deg(float r) {
    float d = std::fmod(r, 360.f);
    return d < 0 ? d + 360 : d;
}

}  // namespace

TEST(SkeletonAtlas, RegionsAreNormalisedByThePageSize) {
    std::string err;
    std::unique_ptr<CAtlas> a(Atlas_CreateFromMemory(skelfix::kAtlas, std::strlen(skelfix::kAtlas), "dir/", nullptr, &err));
    ASSERT_TRUE(a) << err;
    ASSERT_EQ(a->pages.size(), 1u);
    EXPECT_EQ(a->pages[0]->name, "dir/demo.png");
    EXPECT_TRUE(a->pages[0]->premultiplied);
    CAtlasRegion* body = a->FindRegion("body");
    CAtlasRegion* head = a->FindRegion("head");
    ASSERT_TRUE(body && head);
    EXPECT_FLOAT_EQ(body->u2, 0.5f);  // 32 / 64
    EXPECT_FLOAT_EQ(body->v2, 0.5f);  // 16 / 32
    // A rotated 16x8 region occupies 8x16 of the page.
    EXPECT_TRUE(head->rotate);
    EXPECT_FLOAT_EQ(head->u, 0.5f);
    EXPECT_FLOAT_EQ(head->u2, 0.625f);
    EXPECT_FLOAT_EQ(head->v2, 0.5f);
}

TEST(SkeletonAtlas, PageHookSizeAndDisposeHookPerPage) {
    static int created, disposed;
    created = disposed = 0;
    Atlas_SetHooks(
        [](CAtlasPage* p, const char* path, void* owner) {
            ++created;
            EXPECT_EQ(std::string(path), p->name);
            EXPECT_EQ(owner, reinterpret_cast<void*>(0x10));
            p->width = 128;  // the image turned out bigger than the text says
            p->height = 64;
        },
        [](CAtlasPage*) { ++disposed; });
    const char text[] = "a.png\nsize: 4,4\nr\n  xy: 32, 16\n  size: 32, 16\n\nb.png\nsize: 8,8\ns\n  xy: 0, 0\n  size: 8, 8\n";
    std::string err;
    CAtlas* a = Atlas_CreateFromMemory(text, sizeof text - 1, "", reinterpret_cast<void*>(0x10), &err);
    ASSERT_TRUE(a) << err;
    EXPECT_EQ(created, 2);
    EXPECT_FLOAT_EQ(a->FindRegion("r")->u, 0.25f);
    EXPECT_FLOAT_EQ(a->FindRegion("r")->v2, 0.5f);
    EXPECT_EQ(a->FindRegion("s")->page, a->pages[1]);
    delete a;
    EXPECT_EQ(disposed, 2);
    Atlas_SetHooks(nullptr, nullptr);
}

TEST(SkeletonAtlas, MalformedTextIsRefused) {
    const char* cases[] = {"", "\n\n", "p.png\nsize: a, 4\n", "p.png\nsize: 4,4\nr\n  xy: 1\n  size: x, 2\n",
                           "p.png\nsize: 4,4\nr\n  size: -3, 2\n"};
    for (const char* c : cases) {
        std::string err;
        CAtlas* a = Atlas_CreateFromMemory(c, std::strlen(c), "", nullptr, &err);
        EXPECT_EQ(a, nullptr) << c;
        EXPECT_FALSE(err.empty()) << c;
        delete a;
    }
}

TEST(SkeletonJson, ReadsBonesSlotsSkinsEventsAndAnimations) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    const CSkeletonData& d = *l.data;
    ASSERT_EQ(d.bones.size(), 3u);
    EXPECT_EQ(d.bones[2]->parent, 1);
    ASSERT_EQ(d.slots.size(), 4u);
    EXPECT_EQ(d.slots[2]->blendMode, BlendMode::Additive);
    EXPECT_NEAR(d.slots[2]->color.a, 128 / 255.f, 1e-6);
    ASSERT_EQ(d.skins.size(), 2u);
    EXPECT_EQ(d.skins[0], d.defaultSkin);
    EXPECT_EQ(d.animations.size(), 5u);
    auto* clip = static_cast<const CClippingAttachment*>(d.defaultSkin->GetAttachment(1, "clip"));
    ASSERT_TRUE(clip && clip->type == AttachmentType::Clipping);
    EXPECT_EQ(clip->endSlot, 2);
    const CEventData* step = d.FindEvent("step");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->intValue, 7);
    EXPECT_EQ(step->stringValue, "thud");
    EXPECT_FLOAT_EQ(d.FindAnimation("walk")->duration, 1.f);
}

TEST(SkeletonJson, BadInputGivesAnErrorText) {
    struct Case {
        const char* json;
        const char* error;  // a part of the expected message
    } cases[] = {
        {"{\"bones\": [", "Invalid skeleton JSON"},
        {"[1, 2]", "not an object"},
        {R"({"bones": [{"name": "b", "parent": "nope"}]})", "Parent bone not found"},
        {R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "x"}]})", "Slot bone not found"},
        {R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "b"}],
            "skins": [{"name": "default", "attachments": {"s": {"r": {"path": "missing"}}}}]})",
         "Region not found"},
        {R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "b"}],
            "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "body",
              "uvs": [0,0,1,0,1,1], "triangles": [0,1,3], "vertices": [0,0,1,0,1,1]}}}}]})",
         "triangle index out of range"},
        {R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "b"}],
            "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "body",
              "uvs": [0,0,1,0,1,1], "triangles": [0,1,2], "vertices": [1, 9, 0, 0, 1]}}}}]})",
         "bad vertex bone"},
        {R"({"bones": [{"name": "b"}], "animations": {"x": {"bones": {"c": {"rotate": []}}}}})", "Bone not found"},
        {R"({"bones": [{"name": "b"}], "animations": {"x": {"events": [{"time": 0, "name": "e"}]}}})",
         "Event not found"},
        {R"({"bones": [{"name": "b"}], "animations": {"x": {"bones": {"b": {"rotate": [{"time": 1}, {"time": 0}]}}}}})",
         "out of order"},
    };
    // Sections of the wrong JSON type are skipped, not walked.
    for (const char* odd : {R"({"bones": [{"name": "b"}], "animations": {"x": {"bones": [1, 2], "slots": 3}}})",
                            R"({"bones": [{"name": "b"}], "events": [], "animations": 7, "skins": "s"})"}) {
        Loaded l = Load(odd);
        EXPECT_TRUE(l.data) << odd << " -> " << l.error;
    }
    for (const Case& c : cases) {
        Loaded l = Load(c.json);
        EXPECT_FALSE(l.data) << c.json;
        EXPECT_NE(l.error.find(c.error), std::string::npos) << c.json << " -> " << l.error;
    }
}

// root: (10, 20), rotation 90, scaleX 2; child: x 5, shearY 30; grandchild: (4, 2). Skeleton at
// (100, 50).
//   root  a = cos90*2 = 0, b = cos180 = -1, c = sin90*2 = 2, d = sin180 = 0, world (110, 70)
//   child la = 1, lc = 0, lb = cos120 = -0.5, ld = sin120 = 0.8660
//         a = 0, b = -0.8660, c = 2, d = -1, world (110, 70 + 2*5 = 80)
//   grand world (110 - 0.8660*2, 80 + 2*4 - 2) = (108.268, 86)
// y-down negates the skeleton's y scale: root c = -2, world y 50 - 20 = 30; child c = -2, d = 1,
// world y 30 - 10 = 20; grandchild y = 20 - 8 + 2 = 14.
TEST(SkeletonTransform, BoneChainWithRotationScaleShearUpAndDown) {
    const char json[] = R"({"bones": [
        {"name": "root", "x": 10, "y": 20, "rotation": 90, "scaleX": 2},
        {"name": "child", "parent": "root", "x": 5, "shearY": 30},
        {"name": "grand", "parent": "child", "x": 4, "y": 2}]})";
    Loaded l = Load(json);
    ASSERT_TRUE(l.data) << l.error;
    struct Want {
        bool yDown;
        float root[6], child[6], grand[2];  // a, b, c, d, worldX, worldY
    } wants[] = {
        {false, {0, -1, 2, 0, 110, 70}, {0, -0.8660254f, 2, -1, 110, 80}, {108.26795f, 86}},
        {true, {0, -1, -2, 0, 110, 30}, {0, -0.8660254f, -2, 1, 110, 20}, {108.26795f, 14}},
    };
    for (const Want& w : wants) {
        YDown yd(w.yDown);
        CSkeleton sk(l.data.get());
        sk.x = 100;
        sk.y = 50;
        sk.UpdateWorldTransform();
        const CBone* bs[2] = {sk.bones[0], sk.bones[1]};
        const float* ex[2] = {w.root, w.child};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(bs[i]->a, ex[i][0], 1e-4) << i << " y-down " << w.yDown;
            EXPECT_NEAR(bs[i]->b, ex[i][1], 1e-4) << i;
            EXPECT_NEAR(bs[i]->c, ex[i][2], 1e-4) << i;
            EXPECT_NEAR(bs[i]->d, ex[i][3], 1e-4) << i;
            EXPECT_NEAR(bs[i]->worldX, ex[i][4], 1e-4) << i;
            EXPECT_NEAR(bs[i]->worldY, ex[i][5], 1e-4) << i;
        }
        EXPECT_NEAR(sk.bones[2]->worldX, w.grand[0], 1e-3);
        EXPECT_NEAR(sk.bones[2]->worldY, w.grand[1], 1e-3);
    }
}

// body is a 32x16 region on hip (0, 10); y-down puts hip at (0, -10) with d = -1, so the upper
// corners (bone y +8) land at y = -18 and take the upper texture edge v = 0.
TEST(SkeletonTransform, RegionAndMeshWorldVertices) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    YDown yd(true);
    CSkeleton sk(l.data.get());
    sk.UpdateWorldTransform();
    auto* body = static_cast<const CRegionAttachment*>(sk.slots[0]->attachment);
    ASSERT_TRUE(body);
    float v[8];
    body->ComputeWorldVertices(*sk.slots[0]->bone, v, 0, 2);
    const float want[8] = {-16, -2, -16, -18, 16, -18, 16, -2};  // BL, UL, UR, BR
    const float wantUV[8] = {0, 0.5f, 0, 0, 0.5f, 0, 0.5f, 0.5f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(v[i], want[i], 1e-4) << i;
        EXPECT_FLOAT_EQ(body->uvs[i], wantUV[i]) << i;
    }
    // The mesh hangs on arm: hip (0, -10) + (20, 0), arm turned 90 so bone x runs down the
    // screen: a = 0, c = -1 (y-down), b = -1, d = 0. Vertex (8, 16) -> (20 - 16, -10 - 8).
    auto* mesh = static_cast<const CMeshAttachment*>(sk.slots[2]->attachment);
    ASSERT_TRUE(mesh && mesh->type == AttachmentType::Mesh);
    float mv[8];
    mesh->ComputeWorldVertices(*sk.slots[2], 0, 8, mv, 0, 2);
    EXPECT_NEAR(mv[0], 20, 1e-4);
    EXPECT_NEAR(mv[1], -10, 1e-4);
    EXPECT_NEAR(mv[4], 4, 1e-4);
    EXPECT_NEAR(mv[5], -18, 1e-4);
    // Rotated region: mesh uv (1, 0) -> page (u + 0 * w, v + (1 - 1) * h) = (0.5, 0).
    EXPECT_FLOAT_EQ(mesh->uvs[2], 0.5f);
    EXPECT_FLOAT_EQ(mesh->uvs[3], 0.0f);
}

TEST(SkeletonTimeline, InterpolationStepsCurvesAndWraps) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    const CAnimation* walk = l.data->FindAnimation("walk");
    const CAnimation* wrap = l.data->FindAnimation("wrap");
    struct Case {
        float t;
        float hipRot, hipX, armScaleX;
        const char* headAttachment;
        float headRed;
    } cases[] = {
        // linear rotate 0 -> 90; stepped translate; scale 1 -> 3 on the curve (0,1,0,1), where
        // x = t^3 and y = 3(1-t)^2 t + 3(1-t) t^2 + t^3: x = 0.125 -> t = 0.5 -> y = 0.875.
        {0.f, 0.f, 0.f, 1.f, "head", 1.f},
        {0.125f, 11.25f, 0.f, 1 + 2 * 0.875f, "head", 0.875f},
        {0.5f, 45.f, 0.f, 1 + 2 * 0.99124f, "head2", 0.5f},  // x = 0.5: t = 0.7937, y = 0.99124
        {1.f, 90.f, 10.f, 3.f, "head2", 0.f},
        {2.f, 90.f, 10.f, 3.f, "head2", 0.f},  // past the last key
    };
    for (const Case& c : cases) {
        sk.SetToSetupPose();
        walk->Apply(sk, -1, c.t, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        EXPECT_NEAR(sk.bones[1]->rotation, c.hipRot, 1e-3) << c.t;
        EXPECT_NEAR(sk.bones[1]->x, c.hipX, 1e-4) << c.t;
        EXPECT_NEAR(sk.bones[2]->scaleX, c.armScaleX, 1e-3) << c.t;
        ASSERT_TRUE(sk.slots[2]->attachment) << c.t;
        EXPECT_EQ(sk.slots[2]->attachment->name, c.headAttachment) << c.t;
        EXPECT_NEAR(sk.slots[2]->color.r, c.headRed, 1e-4) << c.t;
    }
    // 170 -> -170 turns the short way through 180: at the middle the key offset is 180, on top of
    // the setup rotation of 90.
    sk.SetToSetupPose();
    wrap->Apply(sk, -1, 0.5f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_NEAR(Deg(sk.bones[2]->rotation), 270.f, 1e-3);
}

TEST(SkeletonTimeline, DeformAndDrawOrder) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    // Vertex 1 (floats 2, 3) moves by (4, 0) over one second: half way x = 8 + 2.
    l.data->FindAnimation("squash")->Apply(sk, -1, 0.5f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(sk.slots[2]->deform.size(), 8u);
    EXPECT_FLOAT_EQ(sk.slots[2]->deform[2], 10.f);
    EXPECT_FLOAT_EQ(sk.slots[2]->deform[0], 0.f);
    // body moved two places down the draw order.
    l.data->FindAnimation("b")->Apply(sk, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    const char* order[] = {"clip", "head", "body", "hitbox"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sk.drawOrder[i]->data->name, order[i]);
}

// a keys hip rotation 20 and scale x 2; b keys rotation 60 and translate x 10. Mix a -> b: 0.4 s.
// After 0.1 s the mix is 0.25: rotation 20 + 40 * 0.25 = 30 (both key it), translate 10 * 0.25
// (b only, from setup), scale 1 + 1 * 0.75 (a only, fading to setup).
TEST(SkeletonAnimationState, CrossfadeBetweenTwoAnimations) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    CAnimationStateData sd(l.data.get());
    ASSERT_TRUE(sd.SetMixByName("a", "b", 0.4f));
    CAnimationState st(&sd);
    st.SetAnimationByName(0, "a", true);
    st.Update(0);
    st.Apply(sk);
    EXPECT_NEAR(sk.bones[1]->rotation, 20, 1e-4);
    CTrackEntry* e = st.SetAnimationByName(0, "b", true);
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->mixDuration, 0.4f);
    st.Update(0.1f);
    st.Apply(sk);
    EXPECT_NEAR(sk.bones[1]->rotation, 30, 1e-4);
    EXPECT_NEAR(sk.bones[1]->x, 2.5f, 1e-4);
    EXPECT_NEAR(sk.bones[1]->scaleX, 1.75f, 1e-4);
    st.Update(0.4f);
    st.Apply(sk);
    EXPECT_NEAR(sk.bones[1]->rotation, 60, 1e-4);
    EXPECT_NEAR(sk.bones[1]->x, 10, 1e-4);
    EXPECT_NEAR(sk.bones[1]->scaleX, 1, 1e-4);
    st.Update(0.1f);
    EXPECT_EQ(st.GetCurrent(0)->mixingFrom, nullptr);
}

TEST(SkeletonAnimationState, EmptyAnimationFadesToSetupAndClearsTheTrack) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    CAnimationStateData sd(l.data.get());
    CAnimationState st(&sd);
    st.SetAnimationByName(0, "a", true);
    st.Apply(sk);
    st.SetEmptyAnimation(0, 0.2f);
    st.Update(0.1f);
    st.Apply(sk);
    EXPECT_NEAR(sk.bones[1]->rotation, 10, 1e-4);
    for (int i = 0; i < 4; ++i) {
        st.Update(0.1f);
        st.Apply(sk);
    }
    EXPECT_NEAR(sk.bones[1]->rotation, 0, 1e-4);
    EXPECT_EQ(st.GetCurrent(0), nullptr);
}

// A NaN mix is no mix: a -> b snaps and drops a at once, and an empty animation with a NaN
// mix out clears its track on the next step instead of holding it for good.
TEST(SkeletonAnimationState, NaNMixTimesSnap) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    CAnimationStateData sd(l.data.get());
    ASSERT_TRUE(sd.SetMixByName("a", "b", std::nanf("")));
    CAnimationState st(&sd);
    st.SetAnimationByName(0, "a", true);
    st.Update(0);
    CTrackEntry* e = st.SetAnimationByName(0, "b", true);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->mixDuration, 0);
    st.Update(0.1f);
    st.Update(0.1f);
    EXPECT_EQ(st.GetCurrent(0)->mixingFrom, nullptr);
    st.Apply(sk);
    EXPECT_NEAR(sk.bones[1]->rotation, 60, 1e-4);

    st.SetEmptyAnimation(0, std::nanf(""));
    for (int i = 0; i < 3; ++i) {
        st.Update(0.1f);
        st.Apply(sk);
    }
    EXPECT_EQ(st.GetCurrent(0), nullptr);
}

// walk keys blink at 0 and 1 and step at 0.5, looping over one second. Stepping by 0.25 s:
// blink at the start, step at 0.5, and at 1.0 the blink keyed at the end, the completion and
// the blink at 0 of the next loop.
TEST(SkeletonAnimationState, EventsFireAtTheirKeyedTimes) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    CAnimationStateData sd(l.data.get());
    CAnimationState st(&sd);
    static std::vector<std::string> log;
    log.clear();
    st.listener = [](CAnimationState*, EventType type, CTrackEntry* entry, const kzskel::CEvent* ev) {
        if (type == EventEvent)
            log.push_back(ev->data->name + "@" + std::to_string(int(ev->time * 100)) + ":" + std::to_string(ev->intValue) +
                          ":" + ev->stringValue + ":t" + std::to_string(entry->trackIndex));
        else if (type == EventComplete)
            log.push_back("complete");
    };
    st.SetAnimationByName(0, "walk", true);
    std::vector<std::vector<std::string>> steps;
    for (int i = 0; i <= 4; ++i) {
        if (i) st.Update(0.25f);
        log.clear();
        st.Apply(sk);
        steps.push_back(log);
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(steps[0], V({"blink@0:0::t0"}));
    EXPECT_EQ(steps[1], V());
    EXPECT_EQ(steps[2], V({"step@50:3:thud:t0"}));
    EXPECT_EQ(steps[3], V());
    EXPECT_EQ(steps[4], V({"blink@100:0:end:t0", "complete", "blink@0:0::t0"}));
}

TEST(SkeletonSkins, SkinChangeSwapsAttachmentsOfTheSameName) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    sk.SetSkin(l.data->defaultSkin);
    auto width = [&]() { return static_cast<const CRegionAttachment*>(sk.slots[0]->attachment)->width; };
    EXPECT_FLOAT_EQ(width(), 32);
    ASSERT_TRUE(sk.SetSkinByName("alt"));
    EXPECT_FLOAT_EQ(width(), 64);
    EXPECT_EQ(sk.slots[2]->attachment->name, "head");  // alt has no head: the default skin's stays
    EXPECT_FALSE(sk.SetSkinByName("missing"));
}

// The hit box is 20x20 around root, with the skeleton at (50, 50).
TEST(SkeletonBounds, PolygonsPointsAndSegments) {
    Loaded l = Load(skelfix::kJson);
    ASSERT_TRUE(l.data) << l.error;
    CSkeleton sk(l.data.get());
    sk.x = sk.y = 50;
    sk.UpdateWorldTransform();
    CSkeletonBounds b;
    b.Update(sk, true);
    ASSERT_EQ(b.polygons.size(), 1u);
    EXPECT_FLOAT_EQ(b.minX, 40);
    EXPECT_FLOAT_EQ(b.maxY, 60);
    struct Seg {
        float x1, y1, x2, y2;
        bool hit;
    } segs[] = {
        {30, 30, 70, 70, true},   // through
        {55, 0, 55, 45, true},    // ends inside... crosses the top edge
        {61, 0, 61, 100, false},  // beside
        {45, 45, 55, 55, false},  // wholly inside: meets no edge
        {0, 40, 100, 40, true},   // along an edge
    };
    for (const Seg& s : segs) EXPECT_EQ(b.IntersectsSegment(s.x1, s.y1, s.x2, s.y2) >= 0, s.hit) << s.x1 << "," << s.y1;
    EXPECT_EQ(b.ContainsPoint(55, 55), 0);
    EXPECT_EQ(b.ContainsPoint(61, 50), -1);
    EXPECT_TRUE(b.AabbIntersectsSegment(45, 45, 55, 55));
}

// A 10x10 quad (two triangles, uv = position / 10) clipped by three polygons; the clipped area
// and the interpolated texture coordinates are checked.
TEST(SkeletonClipping, ClipsTrianglesAgainstConvexAndConcavePolygons) {
    struct Case {
        std::vector<float> poly;
        float area;
    } cases[] = {
        {{5, -5, 15, -5, 15, 5, 5, 5}, 25},                    // overlapping corner square
        {{0, 0, 10, 0, 10, 5, 5, 5, 5, 10, 0, 10}, 75},        // L shape (concave)
        {{0, 10, 5, 10, 5, 5, 10, 5, 10, 0, 0, 0}, 75},        // the same L, clockwise
        {{20, 20, 30, 20, 30, 30}, 0},                         // disjoint
    };
    for (const Case& c : cases) {
        std::string verts;
        for (size_t i = 0; i < c.poly.size(); ++i) verts += (i ? "," : "") + std::to_string(c.poly[i]);
        std::string json = R"({"bones": [{"name": "r"}], "slots": [{"name": "c", "bone": "r", "attachment": "c"}],
            "skins": [{"name": "default", "attachments": {"c": {"c": {"type": "clipping", "vertexCount": )" +
                           std::to_string(c.poly.size() / 2) + R"(, "vertices": [)" + verts + "]}}}}]}";
        Loaded l = Load(json.c_str());
        ASSERT_TRUE(l.data) << l.error;
        CSkeleton sk(l.data.get());
        sk.UpdateWorldTransform();
        CSkeletonClipping clip;
        clip.ClipStart(*sk.slots[0], static_cast<const CClippingAttachment*>(sk.slots[0]->attachment));
        ASSERT_TRUE(clip.IsClipping());
        const float quad[8] = {0, 0, 10, 0, 10, 10, 0, 10};
        const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        const uint16_t tris[6] = {0, 1, 2, 2, 3, 0};
        clip.ClipTriangles(quad, 8, tris, 6, uvs, 2);
        double area = 0;
        const auto& v = clip.clippedVertices;
        for (size_t t = 0; t + 2 < clip.clippedTriangles.size(); t += 3) {
            const float* a = &v[clip.clippedTriangles[t] * 2];
            const float* b = &v[clip.clippedTriangles[t + 1] * 2];
            const float* d = &v[clip.clippedTriangles[t + 2] * 2];
            area += std::fabs((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0])) / 2;
        }
        EXPECT_NEAR(area, c.area, 1e-3) << verts;
        for (size_t i = 0; i < v.size(); i += 2) {
            EXPECT_NEAR(clip.clippedUVs[i], v[i] / 10, 1e-5);
            EXPECT_NEAR(clip.clippedUVs[i + 1], v[i + 1] / 10, 1e-5);
        }
        clip.ClipEnd();
        EXPECT_FALSE(clip.IsClipping());
    }
}
