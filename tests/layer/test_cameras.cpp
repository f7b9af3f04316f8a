// Cameras: slots and ids, following, the view-rectangle cache, the save block, the matrices handed
// to the renderer, and the GUI matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/buffer/IBuffer.h"
#include "runner/graphics/Transform.h"
#include "runner/layer/Camera.h"
#include "runner/room/Room_Class.h"
#include "runner/room/Room_View.h"
#include "runner/value/Compare.h"
#include "tests/instance/InstFixture.h"

namespace {

class CameraTest : public insttest::InstTest {
protected:
    void SetUp() override
    {
        InstTest::SetUp();
        kztools::CGame g;
        g.header.lastInstanceId = 100000;
        g.objects.push_back(Obj("obj_target"));
        g.objects.push_back(Obj("obj_absent"));
        Load(g);
        CameraManager::Clear();
    }
    void TearDown() override
    {
        CameraManager_Reset();
        Compare_SetEpsilon(0.00001);
        GUI_Settings() = GuiSettings();
        InstTest::TearDown();
    }
};

TEST_F(CameraTest, DefaultCameraIsZeroRoomCamerasKeepTheirSlotsScriptSlotsAreReused)
{
    EXPECT_EQ(CameraManager::GetDefaultCameraId(), 0);
    ASSERT_NE(CameraManager::GetCamera(0), nullptr);
    CCamera* room1 = CameraManager::CreateFromRoomView(0, 0, 320, 240, 32, 32, -1, -1, -1);
    CCamera* room2 = CameraManager::CreateFromRoomView(0, 0, 320, 240, 32, 32, -1, -1, -1);
    EXPECT_EQ(room1->id, 1);
    EXPECT_EQ(room2->id, 2);
    CameraManager::FixSearchStart();
    int32_t last = -1;
    for (int k = 3; k <= 41; ++k) last = CameraManager::AddCamera()->id;
    EXPECT_EQ(last, 41);
    CameraManager::DestroyCamera(40);
    EXPECT_EQ(CameraManager::GetCamera(40), nullptr);
    EXPECT_EQ(CameraManager::AddCamera()->id, 40);  // a script camera's slot comes back
    CameraManager::DestroyCamera(1);
    EXPECT_NE(CameraManager::AddCamera()->id, 1);  // a room camera's slot below the start does not
    CameraManager::DestroyCamera(-1);               // tolerated
    EXPECT_EQ(CameraManager::GetCamera(12345), nullptr);
}

TEST_F(CameraTest, FollowingBordersSpeedsAndRoomClamp)
{
    CRoom* room = EnterRoom();
    room->width = 1000;
    room->height = 1000;
    auto* target = new CInstance(0, 0, 100001, 0, true);
    target->AddToIdMap();
    struct Case {
        const char* what;
        float x, w, border, speed, tx;
        int32_t roomW;
        float expect;
    } cases[] = {
        {"borders of half the view centre the target", 0, 100, 50, -1, 300, 1000, 250},
        {"inside the borders: no move", 200, 100, 10, -1, 250, 1000, 200},
        {"left border pushes", 100, 100, 10, -1, 100, 1000, 90},
        {"speed 3 limits the push", 100, 100, 10, 3, 100, 1000, 97},
        {"right border pushes", 0, 100, 10, -1, 150, 1000, 60},
        {"clamped at 0", 50, 100, 10, -1, 5, 1000, 0},
        {"a view wider than the room ends negative", 0, 800, 32, -1, 300, 600, -200},
    };
    for (const Case& c : cases) {
        room->width = c.roomW;
        CCamera* cam = CameraManager::AddCamera();
        cam->viewX = c.x;
        cam->viewY = 0;
        cam->viewWidth = c.w;
        cam->viewHeight = 100;
        cam->borderX = c.border;
        cam->borderY = 0;
        cam->speedX = c.speed;
        cam->speedY = -1;
        cam->followObject = 100001;
        target->x = c.tx + 0.75f;  // the target's position is floored
        target->y = 50;
        cam->Update();
        EXPECT_FLOAT_EQ(cam->viewX, c.expect) << c.what;
        EXPECT_FALSE(cam->IsDirty()) << c.what;
        // The rebuilt view is centred on the new rectangle.
        EXPECT_FLOAT_EQ(-cam->view.m[12], c.expect + c.w / 2) << c.what;
    }
    // Following an object: its first live instance; an object with no instance does not move.
    CCamera* byObject = CameraManager::CreateFromRoomView(0, 0, 100, 100, 50, 50, -1, -1, 1);
    byObject->viewX = 7;
    byObject->dirty = true;
    byObject->Update();
    EXPECT_EQ(byObject->viewX, 7.0f);
    EXPECT_FALSE(byObject->IsDirty());  // still rebuilt
    byObject->followObject = 0;
    room->width = 1000;
    target->x = 400;
    byObject->Update();
    EXPECT_EQ(byObject->viewX, 350.0f);
}

TEST_F(CameraTest, AnUpdateScriptStopsFollowingAndMinusOneRestoresIt)
{
    CRoom* room = EnterRoom();
    room->width = room->height = 1000;
    auto* target = new CInstance(500, 500, 100001, 0, true);
    target->AddToIdMap();
    CCamera* cam = CameraManager::CreateFromRoomView(0, 0, 100, 100, 50, 50, -1, -1, 100001);
    RValue script;
    RValue_SetReal(&script, 3);  // a script index; no script host exists, so nothing runs
    cam->SetUpdateScript(&script);
    cam->Update();
    EXPECT_EQ(cam->viewX, 0.0f);
    RValue_SetReal(&script, -1);
    cam->SetUpdateScript(&script);
    cam->Update();
    EXPECT_EQ(cam->viewX, 450.0f);
    // Values that cannot name a script are refused with the function's name.
    insttest::Log::Errors().clear();
    RValue text;
    RValue_SetUndefined(&text);
    cam->SetBeginScript(&text);
    ASSERT_FALSE(insttest::Log::Errors().empty());
    EXPECT_EQ(insttest::Log::Errors().back(), "camera_set_begin_script :: invalid script reference");
}

TEST_F(CameraTest, ViewRectCacheHitsWithinEpsilonAndTheSeventeenthRectangleEvictsTheOldest)
{
    Compare_SetEpsilon(0.5);  // wide, so a hit shows as the cached rectangle being copied back
    CCamera* cam = CameraManager::AddCamera();
    CCamera::SetViewRect(1000, 0, 64, 64, 0, cam);
    CCamera::SetViewRect(1000.25f, 0, 64, 64, 0, cam);
    EXPECT_EQ(cam->viewX, 1000.0f) << "second request is a hit";
    for (int k = 1; k <= 16; ++k) CCamera::SetViewRect(2000.0f + 10 * k, 0, 64, 64, 0, cam);
    CCamera::SetViewRect(1000.25f, 0, 64, 64, 0, cam);
    EXPECT_EQ(cam->viewX, 1000.25f) << "the first rectangle was evicted";
    // A hit and a miss both leave the matrices of the rectangle.
    EXPECT_FLOAT_EQ(-cam->view.m[12], 1000.25f + 32);
}

TEST_F(CameraTest, OrthographicAndPerspectiveCamerasKeepTheirKind)
{
    CCamera* cam = CameraManager::CreateFromRoomView(0, 0, 200, 100, 0, 0, -1, -1, -1);
    EXPECT_FLOAT_EQ(cam->projection.m[0], 2.0f / 200);
    EXPECT_FLOAT_EQ(cam->projection.m[5], 2.0f / 100);
    EXPECT_FLOAT_EQ(-cam->view.m[12], 100.0f);
    EXPECT_TRUE(cam->Is2D());
    // A turned view is still plain 2-D.
    cam->angle = 30;
    cam->Rebuild();
    EXPECT_TRUE(cam->Is2D());
    // A perspective camera keeps its kind across rebuilds and is not plain 2-D.
    cam->BuildPerspective(100, 50);
    EXPECT_FALSE(cam->Is2D());
    cam->viewX = 10;
    cam->Rebuild();
    EXPECT_NE(cam->projection.m[11], 0.0f);
}

TEST_F(CameraTest, ASaveOfThreeCamerasLoadedIntoTenLeavesThree)
{
    CCamera* a = CameraManager::AddCamera();
    a->viewX = 12;
    a->followObject = 7;
    const int32_t aId = a->id, bId = CameraManager::AddCamera()->id;
    ASSERT_EQ(CameraManager::Count(), 3);
    Buffer_Standard buffer(64, eBuffer_Grow, 1);
    CameraManager::Save(&buffer);
    for (int k = 0; k < 7; ++k) CameraManager::AddCamera();
    ASSERT_EQ(CameraManager::Count(), 10);
    buffer.Seek(0, 0);
    ASSERT_TRUE(CameraManager::Load(&buffer));
    EXPECT_EQ(CameraManager::Count(), 3);
    CCamera* back = CameraManager::GetCamera(aId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->viewX, 12.0f);
    EXPECT_EQ(back->followObject, 7);
    EXPECT_NE(CameraManager::GetCamera(0), nullptr);
    EXPECT_NE(CameraManager::GetCamera(bId), nullptr);
}

TEST(GuiMatrices, ScaleOffsetsCullingAndTheWindowToGuiInverse)
{
    GUI_Settings() = GuiSettings();
    Matrix4x4 view, inverse;
    float sx, sy, ox, oy;
    const int32_t area[4] = {0, 0, 1280, 720};
    GUI_SetSize(640, 360);
    GUI_BuildMatricesFor(1280, 720, 1280, 720, area, &view, &inverse, &sx, &sy, &ox, &oy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 2.0f);
    int32_t rect[4];
    GUI_GetViewRectFor(1280, 720, sx, sy, ox, oy, rect);
    EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}), (std::vector<int32_t>{0, 0, 640, 360}));
    // GUI (100, 50) lands at window pixel (200, 100); the inverse takes it back.
    const float gx = 100, gy = 50;
    const float wx = gx * view.m[0] + view.m[12] + 640, wy = gy * view.m[5] + view.m[13] + 360;
    EXPECT_FLOAT_EQ(wx, 200);
    EXPECT_FLOAT_EQ(wy, 100);
    EXPECT_FLOAT_EQ(wx * inverse.m[0] + inverse.m[12], gx);
    EXPECT_FLOAT_EQ(wy * inverse.m[5] + inverse.m[13], gy);
    EXPECT_EQ(view.m[14], 16000.0f);
    // A GUI size of 0 would divide by zero: the scale is 1.
    GUI_SetSize(0, 0);
    GUI_BuildMatricesFor(1280, 720, 1280, 720, area, &view, &inverse, &sx, &sy, &ox, &oy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_TRUE(std::isfinite(inverse.m[12]));
    // Maximised: the given scales, offsets relative to the window centre.
    GUI_SetMaximise(3, 3, 2147483648.0, 10);
    GUI_BuildMatricesFor(1280, 720, 1280, 720, area, &view, &inverse, &sx, &sy, &ox, &oy);
    EXPECT_EQ(sx, 3.0f);
    EXPECT_EQ(ox, -640.0f);
    EXPECT_EQ(oy, 10.0f - 360.0f);
    GUI_Settings() = GuiSettings();
}

}  // namespace
