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
#include "runner/code/Code_Function.h"
#include "runner/gc/ScriptArray.h"
#include "tests/function/BuiltinCall.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/instance/InstFixture.h"

namespace {

// Fixture for the camera and view tests. SetUp loads a small game with two objects and clears the
// camera manager, which leaves just the default camera, so ids and counts can be checked as exact
// numbers. The tests then drive cameras directly through CameraManager and CCamera, with an
// entered room wherever following or clamping is involved. TearDown puts back the process-wide
// state the tests change: the cameras, Math_Epsilon and the GUI settings.
class CameraTest : public insttest::InstTest {
protected:
    void SetUp() override
    {
        InstTest::SetUp();
        kztools::CGame g;
        // The tests that follow an instance create it by hand with id 100001, the first id above
        // this one.
        g.header.lastInstanceId = 100000;
        g.objects.push_back(Obj("obj_target"));
        // Object index 1 never gets an instance; the following test relies on that.
        g.objects.push_back(Obj("obj_absent"));
        Load(g);
        CameraManager::Clear();
    }
    void TearDown() override
    {
        CameraManager_Reset();
        // The view-rectangle test widens this to 0.5; left there, later tests would treat
        // different rectangles as equal.
        Math_Epsilon = 0.00001;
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
    // Fixes where the search for a free slot begins, after the room cameras have taken 1 and 2.
    // From here on a freed slot is reused only if it lies at or above that start.
    CameraManager::FixSearchStart();
    int32_t last = -1;
    // 39 cameras, ids 3 to 41 without a gap, so the last id also proves that no slot was skipped.
    for (int k = 3; k <= 41; ++k) last = CameraManager::AddCamera()->id;
    EXPECT_EQ(last, 41);
    CameraManager::DestroyCamera(40);
    EXPECT_EQ(CameraManager::GetCamera(40), nullptr);
    EXPECT_EQ(CameraManager::AddCamera()->id, 40);  // a script camera's slot comes back
    CameraManager::DestroyCamera(1);
    EXPECT_NE(CameraManager::AddCamera()->id, 1);  // a room camera's slot below the start does not
    // Ids that name no camera destroy nothing: every camera and the active one stay.
    const int32_t count = CameraManager::Count();
    CCamera* active = CameraManager::GetActiveCamera();
    for (int32_t id : {-1, 12345, 1}) CameraManager::DestroyCamera(id);  // 1 is already gone
    EXPECT_EQ(CameraManager::Count(), count);
    EXPECT_EQ(CameraManager::GetActiveCamera(), active);
    for (int32_t id : {0, 2, 3, 40, 41}) EXPECT_NE(CameraManager::GetCamera(id), nullptr) << id;
    EXPECT_EQ(CameraManager::GetCamera(12345), nullptr);
}

TEST_F(CameraTest, FollowingBordersSpeedsAndRoomClamp)
{
    CRoom* room = EnterRoom();
    room->width = 1000;
    room->height = 1000;
    auto* target = new CInstance(0, 0, 100001, 0, true);
    // The camera looks its target up by id, so the instance has to be in the id map.
    target->AddToIdMap();
    // A speed of -1 sets no limit. The right border puts the view at target + border - width: 300
    // + 50 - 100 = 250, and 150 + 10 - 100 = 60. The left border puts it at target - border: 100 -
    // 10 = 90, which speed 3 shortens to 100 - 3 = 97. In the clamped row 5 - 10 = -5 becomes 0.
    // In the last row the target is within the borders, and the room's right edge decides: 600 -
    // 800 = -200, so that edge wins over the clamp at 0.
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
        // The clamp reads the room width at each update, so every row sets its own.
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
        // With the fraction kept, the first row would give 250.75 instead of 250.
        target->x = c.tx + 0.75f;  // the target's position is floored
        // With a view height of 100 and no vertical border, 50 lies inside the view, so these rows
        // move only x.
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
    // Writing viewX directly does not mark the camera, so the flag is set by hand to make the
    // rebuild visible.
    byObject->dirty = true;
    byObject->Update();
    EXPECT_EQ(byObject->viewX, 7.0f);
    EXPECT_FALSE(byObject->IsDirty());  // still rebuilt
    byObject->followObject = 0;
    room->width = 1000;
    target->x = 400;
    byObject->Update();
    // Borders of 50 in a view 100 wide centre the target: 400 - 50 = 350.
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
    // With following active the view would have gone to 450; while an update script is set, Update
    // leaves the position to it.
    EXPECT_EQ(cam->viewX, 0.0f);
    RValue_SetReal(&script, -1);
    cam->SetUpdateScript(&script);
    cam->Update();
    // The script is removed, so following applies again: 500 - 50 = 450.
    EXPECT_EQ(cam->viewX, 450.0f);
    // Values that cannot name a script are refused with the function's name.
    insttest::Log::Errors().clear();
    RValue text;
    // An undefined value is not a script index, unlike the -1 above, which is accepted and means
    // no script.
    RValue_SetUndefined(&text);
    cam->SetBeginScript(&text);
    ASSERT_FALSE(insttest::Log::Errors().empty());
    EXPECT_EQ(insttest::Log::Errors().back(), "camera_set_begin_script :: invalid script reference");
}

TEST_F(CameraTest, ViewRectCacheHitsWithinEpsilonAndTheSeventeenthRectangleEvictsTheOldest)
{
    Math_Epsilon = 0.5;  // wide, so a hit shows as the cached rectangle being copied back
    CCamera* cam = CameraManager::AddCamera();
    CCamera::SetViewRect(1000, 0, 64, 64, 0, cam);
    // 1000.25 is 0.25 away from the cached 1000, within the epsilon of 0.5. The hit copies the
    // cached rectangle into the camera, so the x asked for is replaced by 1000.
    CCamera::SetViewRect(1000.25f, 0, 64, 64, 0, cam);
    EXPECT_EQ(cam->viewX, 1000.0f) << "second request is a hit";
    // Sixteen rectangles at x 2010 to 2160, 10 apart and so never within the epsilon of each
    // other. Each one is a miss and takes an entry, and the sixteenth pushes out the rectangle at
    // 1000.
    for (int k = 1; k <= 16; ++k) CCamera::SetViewRect(2000.0f + 10 * k, 0, 64, 64, 0, cam);
    CCamera::SetViewRect(1000.25f, 0, 64, 64, 0, cam);
    // A miss keeps the requested x. Had the old entry survived, this would read 1000 again.
    EXPECT_EQ(cam->viewX, 1000.25f) << "the first rectangle was evicted";
    // A hit and a miss both leave the matrices of the rectangle.
    EXPECT_FLOAT_EQ(-cam->view.m[12], 1000.25f + 32);
}

TEST_F(CameraTest, OrthographicAndPerspectiveCamerasKeepTheirKind)
{
    CCamera* cam = CameraManager::CreateFromRoomView(0, 0, 200, 100, 0, 0, -1, -1, -1);
    // An orthographic projection scales the view's width and height to the clip range of 2, and
    // the view matrix carries minus the centre: a width of 200 gives 0.01 and -100.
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
    // This element feeds depth into w. It is 0 in an orthographic projection, so a nonzero value
    // shows that Rebuild made a perspective matrix again.
    EXPECT_NE(cam->projection.m[11], 0.0f);
}

TEST_F(CameraTest, ASaveOfThreeCamerasLoadedIntoTenLeavesThree)
{
    CCamera* a = CameraManager::AddCamera();
    a->viewX = 12;
    // No object 7 exists in the loaded game. No update runs here, so the value only has to survive
    // the save and load unchanged.
    a->followObject = 7;
    const int32_t aId = a->id, bId = CameraManager::AddCamera()->id;
    // The default camera and the two added ones.
    ASSERT_EQ(CameraManager::Count(), 3);
    // The buffer grows on demand, so the save block may be longer than the initial 64 bytes.
    Buffer_Standard buffer(64, eBuffer_Grow, 1);
    CameraManager::Save(&buffer);
    for (int k = 0; k < 7; ++k) CameraManager::AddCamera();
    ASSERT_EQ(CameraManager::Count(), 10);
    // Load reads from the current position, which Save left at the end of its block.
    buffer.Seek(0, 0);
    ASSERT_TRUE(CameraManager::Load(&buffer));
    // Loading replaces the whole set of cameras and does not merge: the seven added after the save
    // are gone.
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
    // This test has no fixture, so it resets the shared GUI settings itself, here and again at its
    // end.
    GUI_Settings() = GuiSettings();
    Matrix4x4 view, inverse;
    float sx, sy, ox, oy;
    const int32_t area[4] = {0, 0, 1280, 720};
    GUI_SetSize(640, 360);
    GUI_BuildMatricesFor(1280, 720, 1280, 720, area, &view, &inverse, &sx, &sy, &ox, &oy);
    // The scale is the window size over the GUI size: 1280 / 640 and 720 / 360.
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 2.0f);
    int32_t rect[4];
    // The view rectangle is in GUI units: a window of 1280 by 720 at scale 2 shows 640 by 360.
    GUI_GetViewRectFor(1280, 720, sx, sy, ox, oy, rect);
    EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}), (std::vector<int32_t>{0, 0, 640, 360}));
    // GUI (100, 50) lands at window pixel (200, 100); the inverse takes it back.
    const float gx = 100, gy = 50;
    // The view matrix yields positions relative to the window centre, so half the window size is
    // added to get pixels: 100 * 2 - 640 + 640 = 200. The inverse takes window pixels counted from
    // the corner, without that shift, so it is not the plain algebraic inverse of the view matrix.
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
    // The x offset given comes out as 0 here, which leaves only the shift to the centre, -1280 /
    // 2. The y offset of 10 is kept: 10 - 360 = -350.
    EXPECT_EQ(ox, -640.0f);
    EXPECT_EQ(oy, 10.0f - 360.0f);
    // A vanishing scale and a NaN offset give culling edges outside the int32 range or not a
    // number: they read as the most negative integer, as other real-to-integer conversions do.
    GUI_SetMaximise(1e-30f, 1, 2147483648.0, std::nan(""));
    GUI_BuildMatricesFor(1280, 720, 1280, 720, area, &view, &inverse, &sx, &sy, &ox, &oy);
    GUI_GetViewRectFor(1280, 720, sx, sy, ox, oy, rect);
    // x starts at 0 because the offset is exactly minus half the window. The third value
    // overflows, as 1280 / 1e-30 is far beyond int32. The NaN y offset spoils the second and the
    // fourth value, even though the y scale is an ordinary 1.
    EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}),
              (std::vector<int32_t>{0, INT32_MIN, INT32_MIN, INT32_MIN}));
    GUI_Settings() = GuiSettings();
}

}  // namespace

namespace {

// Adds the script-facing layer to the camera fixture: a function table filled afresh with the
// camera built-ins and an empty error log, so that a test can call functions by name and take any
// logged error as its own.
class CameraBuiltinTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Code_Function_Free();
        Camera_RegisterBuiltins();
        insttest::Log::Errors().clear();
    }
    // Gives an empty string when nothing was logged, so a missing error fails the comparison
    // instead of calling back() on an empty vector.
    std::string LastError() const
    {
        return insttest::Log::Errors().empty() ? std::string() : insttest::Log::Errors().back();
    }
    // A result that is not a real becomes -999, which no test expects, so a wrong kind cannot pass
    // as a -1 or a 0.
    static double Num(const RValue& v) { return RValue_Kind(&v) == VALUE_REAL ? v.val : -999; }
    // Anything but an array gives an empty vector, so callers assert a size of 16 before they
    // index the result.
    static std::vector<double> Matrix(RValue v)
    {
        std::vector<double> out;
        if (RValue_Kind(&v) != VALUE_ARRAY || !v.arr) return out;
        for (int k = 0; k < Array_GetLength(v.arr); ++k) out.push_back(Array_GetItemAddress(v.arr, k)->val);
        return out;
    }
};

TEST_F(CameraBuiltinTest, CreateViewDefaultsGettersRebuildAndSettersMarkDirty)
{
    const int32_t id = (int32_t)Num(CallBuiltin("camera_create_view", {Real(0), Real(0), Real(640), Real(360)}));
    CCamera* c = CameraManager::GetCamera(id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Num(CallBuiltin("camera_get_view_speed_x", {Real(id)})), -1);
    EXPECT_EQ(Num(CallBuiltin("camera_get_view_speed_y", {Real(id)})), -1);
    EXPECT_EQ(Num(CallBuiltin("camera_get_view_border_x", {Real(id)})), 0);
    EXPECT_EQ(Num(CallBuiltin("camera_get_view_target", {Real(id)})), -1);
    CallBuiltin("camera_set_view_speed", {Real(id), Real(4), Real(5)});
    // The speed plays no part in the matrices, so setting it leaves them valid; moving the view
    // does not.
    EXPECT_FALSE(c->IsDirty());
    CallBuiltin("camera_set_view_pos", {Real(id), Real(100), Real(50)});
    EXPECT_TRUE(c->IsDirty());
    // Reading the matrix rebuilds a dirty camera first: the centre is 100 + 640 / 2 = 420 and 50 +
    // 360 / 2 = 230.
    std::vector<double> view = Matrix(CallBuiltin("camera_get_view_mat", {Real(id)}));
    ASSERT_EQ(view.size(), 16u);
    EXPECT_FLOAT_EQ(view[12], -(100 + 320));  // rebuilt around the new centre
    EXPECT_FLOAT_EQ(view[13], -(50 + 180));
    EXPECT_FALSE(c->IsDirty());
    // An object index as target comes back as an instance reference holding it.
    CallBuiltin("camera_set_view_target", {Real(id), Real(3)});
    RValue target = CallBuiltin("camera_get_view_target", {Real(id)});
    ASSERT_EQ(RValue_Kind(&target), VALUE_REF);
    // The reference kind sits in the high 32 bits and the index 3 in the low 32.
    EXPECT_EQ(target.v64, (int64_t)((uint64_t)0x4000001 << 32 | 3));
    // Missing cameras are silent.
    EXPECT_EQ(Num(CallBuiltin("camera_get_view_x", {Real(999)})), -1);
    EXPECT_TRUE(insttest::Log::Errors().empty());
}

TEST_F(CameraBuiltinTest, TheProjectionFedBackFlipsItsSecondColumnEachTime)
{
    const int32_t id = (int32_t)Num(CallBuiltin("camera_create_view", {Real(0), Real(0), Real(200), Real(100)}));
    std::vector<double> first = Matrix(CallBuiltin("camera_get_proj_mat", {Real(id)}));
    ASSERT_EQ(first.size(), 16u);
    // The camera itself stores +0.02, as the direct test of the projection shows; the getter
    // negates the second column on the way out.
    EXPECT_FLOAT_EQ(first[5], -2.0 / 100);  // what the renderer gets
    EXPECT_FLOAT_EQ(first[0], 2.0 / 200);
    std::vector<RValue> items;
    for (double d : first) items.push_back(Real(d));
    // The setter stores the array as given, without undoing the getter's flip. The stored value is
    // now -0.02 and the next read gives +0.02, so a get followed by a set is not neutral.
    CallBuiltin("camera_set_proj_mat", {Real(id), ArrayOf(items)});
    std::vector<double> second = Matrix(CallBuiltin("camera_get_proj_mat", {Real(id)}));
    ASSERT_EQ(second.size(), 16u);
    EXPECT_FLOAT_EQ(second[5], 2.0 / 100);
    EXPECT_FLOAT_EQ(second[0], 2.0 / 200);
}

// An off-centre projection with a skew term: the renderer gets exactly what camera_get_proj_mat
// reports (the second column negated), so the y translation and the skew flip with clip-space y.
TEST_F(CameraBuiltinTest, TheRendererGetsTheProjectionWithItsSecondColumnFlipped)
{
    const int32_t id = (int32_t)Num(CallBuiltin("camera_create_view", {Real(0), Real(0), Real(200), Real(100)}));
    // The second column is entries 1, 5, 9 and 13: the skew 0.002, the y scale 0.02, 0 and the y
    // translation 0.5. Unequal values in the other columns would expose a flip of the wrong
    // entries.
    const double proj[16] = {0.01, 0.002, 0, 0, 0.003, 0.02, 0, 0, 0, 0, 1.0 / 32000, 0, -0.25, 0.5, 0, 1};
    std::vector<RValue> items;
    for (double d : proj) items.push_back(Real(d));
    CallBuiltin("camera_set_proj_mat", {Real(id), ArrayOf(items)});
    g_RenderStateManager = RenderStateManager();
    // The null device lets camera_apply run through the real graphics code without a window or a
    // GPU.
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return NullDevice() = new CGpuNullDevice; });
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
    CallBuiltin("camera_apply", {Real(id)});
    // Copied out before the shutdown, so the comparison below does not depend on what the renderer
    // holds afterwards.
    const Matrix4x4 given = *Graphics_GetMatrixPointer(MATRIX_PROJECTION);
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    std::vector<double> reported = Matrix(CallBuiltin("camera_get_proj_mat", {Real(id)}));
    ASSERT_EQ(reported.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        // For k = 13 the translation 0.5 must arrive as -0.5, while k = 12 keeps -0.25.
        const double expect = (k % 4 == 1) ? -proj[k] : proj[k];
        EXPECT_FLOAT_EQ(reported[k], expect) << k;
        EXPECT_FLOAT_EQ(given.m[k], expect) << k;
    }
}

TEST_F(CameraBuiltinTest, ErrorTexts)
{
    // A camera that exists, so each row fails for its own reason only. In camera_copy_transforms
    // the first argument is the destination and the second the source, as the two rows with 999
    // show.
    const int32_t id = (int32_t)Num(CallBuiltin("camera_create", {}));
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"camera_create", {Real(1)}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {Real(0), Real(0), Real(1)}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_get_view_x", {}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_set_view_pos", {Real(id), Real(1)}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_copy_transforms", {Real(id), Real(id)},
         "camera_copy_transforms() - source and destination cameras are the same"},
        {"camera_copy_transforms", {Real(999), Real(id)}, "camera_copy_transforms() - camera to copy to doesn't exist"},
        {"camera_copy_transforms", {Real(id), Real(999)},
         "camera_copy_transforms() - camera to copy from doesn't exist"},
        {"camera_set_view_mat", {Real(id), Real(3)}, "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_proj_mat", {Real(id), ArrayOf({Real(1)})}, "camera_set_proj_mat() - must be 16 entries in array"},
    };
    for (const auto& c : cases) {
        insttest::Log::Errors().clear();
        CallBuiltin(c.name, c.args);
        EXPECT_EQ(LastError(), c.error) << c.name;
    }
}

TEST_F(CameraBuiltinTest, ViewsOutsideTheEightReadViewZero)
{
    EXPECT_EQ(Num(CallBuiltin("view_get_xport", {Real(0)})), -1);  // no room
    // Without a room the camera getter gives 0, the id of the default camera, while the port
    // getter gives -1.
    EXPECT_EQ(Num(CallBuiltin("view_get_camera", {Real(0)})), 0);
    CRoom* room = EnterRoom();
    room->views[0]->portX = 123;
    room->views[0]->cameraId = 5;
    // 9 and -1 are both outside 0 to 7, so both read view 0; the 123 and the 5 set above tell it
    // from the other views.
    EXPECT_EQ(Num(CallBuiltin("view_get_xport", {Real(9)})), 123);
    EXPECT_EQ(Num(CallBuiltin("view_get_xport", {Real(-1)})), 123);
    CallBuiltin("view_set_wport", {Real(2), Real(99.6)});
    EXPECT_EQ(room->views[2]->portW, 100);
    CallBuiltin("view_set_visible", {Real(3), Real(0.4)});
    EXPECT_FALSE(room->views[3]->visible);
    CallBuiltin("view_set_visible", {Real(3), Real(0.6)});
    EXPECT_TRUE(room->views[3]->visible);
    EXPECT_EQ(Num(CallBuiltin("view_get_camera", {Real(12)})), 5);
    // A view without a surface still returns a reference, with -1 in the low 32 bits; the casts
    // below drop the tag in the high bits.
    RValue surface = CallBuiltin("view_get_surface_id", {Real(1)});
    ASSERT_EQ(RValue_Kind(&surface), VALUE_REF);
    EXPECT_EQ((int32_t)(uint32_t)(uint64_t)surface.v64, -1);
}

// The view setters convert their value as the room variables do: the double rounded to the nearest
// integer (ties to even), and anything outside the int32 range, or not a number, as INT32_MIN.
TEST_F(CameraBuiltinTest, ViewSettersRoundTheirValueAsTheRoomVariablesDo)
{
    CRoom* room = EnterRoom();
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. Visibility follows the
    // rounded integer and needs it to be positive: 0.5 rounds to 0 and hides the view, and
    // INT32_MIN hides it too although it is not zero.
    const struct {
        double value;
        int32_t port;
        bool visible;
    } cases[] = {
        {16777217, 16777217, true},  // kept whole: not narrowed to a float first
        {2.5, 2, true},
        {3.5, 4, true},
        {0.5, 0, false},
        {1e10, INT32_MIN, false},
        {-1e10, INT32_MIN, false},
        {std::nan(""), INT32_MIN, false},
    };
    for (const auto& c : cases) {
        CallBuiltin("view_set_xport", {Real(1), Real(c.value)});
        CallBuiltin("view_set_visible", {Real(1), Real(c.value)});
        EXPECT_EQ(room->views[1]->portX, c.port) << c.value;
        EXPECT_EQ(room->views[1]->visible, c.visible) << c.value;
    }
}

}  // namespace
