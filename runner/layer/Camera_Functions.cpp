// The camera and view built-ins, registered at start-up before the game data is read. A camera id
// that names no camera is never an error: the routine does nothing and leaves its default result.
// View indices outside 0..7 (compared unsigned) address view 0.
#include <cmath>
#include <cstdio>

#include "runner/function/FunctionTable.h"
#include "runner/gc/ScriptArray.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Transform.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer_ElementArgs.h"
#include "runner/room/Room_Class.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/variable/Variable_Instance.h"

// Script-facing routines that read and change cameras and the current room's views, gathered in
// one table handed to the function table. The camera routines mostly write a default result of -1,
// check the argument count, look the camera up by id and stop quietly if there is none. Setters of
// the rectangle only mark the camera dirty; the matrices are rebuilt later, when they are applied,
// read or replaced. The view routines skip the camera registry and work on a view record of the
// running room. The macro gives them all one signature, with the two instance parameters left
// unnamed because none of the routines uses them.
#define CAMERA_BUILTIN(name) \
    void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, \
              [[maybe_unused]] RValue* args)

namespace {

// Tag joined to the id when view_get_surface_id hands a surface back as a reference.
constexpr int64_t kRefTagSurface = 0x8000004;

using layer_args::SetRef;

// False (after the error) when the count is not the registered one.
bool CameraCount(const char* name, int32_t argc, int32_t want)
{
    // Returns false after reporting, so a caller must return at once and not touch args. Callers
    // store their -1 result beforehand, which makes that early return leave a defined value.
    if (argc == want) return true;
    VM_Error("%s() - wrong number of arguments", name);
    return false;
}

// Null when the id names no camera, so the result has to be tested before use. The id is converted
// with KZGI32 at the given argument position, which lets camera_copy_transforms use it for both of
// its cameras.
CCamera* CameraArg(RValue* args, int index) { return CameraManager::GetCamera(KZGI32(args, index)); }

// The matrices lag behind the rectangle after a setter such as camera_set_view_pos, so call this
// before reading or replacing them directly. ApplyMatrices does the same check itself.
void RebuildIfDirty(CCamera* c)
{
    if (c->IsDirty()) c->Rebuild();
}

// Replaces the result with a new script array of 16 reals in the matrix's own row-major order, so
// element 4 is the first entry of the second row.
void MatrixResult(RValue& result, const Matrix4x4& m)
{
    Array_MakeValue(&result, nullptr);
    // Counting down asks for index 15 first, so the array has its full length from the first
    // access instead of growing one element at a time.
    for (int k = 15; k >= 0; --k) RValue_SetReal(Array_ElementRef(&result, k), m.m[k]);
}

// Family 1: one number of the camera.
template <float CCamera::*Field>
void Getter(const char* name, RValue& result, int32_t argc, RValue* args)
{
    // The field is a template argument, so one body serves the nine number getters. They read the
    // plain rectangle and settings, which are current even while the camera is dirty, so no
    // rebuild is needed here.
    RValue_SetReal(&result, -1);
    if (!CameraCount(name, argc, 1)) return;
    if (CCamera* c = CameraArg(args, 0)) RValue_SetReal(&result, c->*Field);
}

// Makes one built-in from a script name and a camera field; the name is used only for the argument
// count error.
#define GETTER(fn, name, field) \
    CAMERA_BUILTIN(fn) { Getter<&CCamera::field>(name, result, argc, args); }
GETTER(F_CameraGetViewX, "camera_get_view_x", viewX)
GETTER(F_CameraGetViewY, "camera_get_view_y", viewY)
GETTER(F_CameraGetViewWidth, "camera_get_view_width", viewWidth)
GETTER(F_CameraGetViewHeight, "camera_get_view_height", viewHeight)
GETTER(F_CameraGetViewSpeedX, "camera_get_view_speed_x", speedX)
GETTER(F_CameraGetViewSpeedY, "camera_get_view_speed_y", speedY)
GETTER(F_CameraGetViewBorderX, "camera_get_view_border_x", borderX)
GETTER(F_CameraGetViewBorderY, "camera_get_view_border_y", borderY)
GETTER(F_CameraGetViewAngle, "camera_get_view_angle", angle)
#undef GETTER

// Family 2: setters (result -1).
template <float CCamera::*A, float CCamera::*B>
void SetPair(const char* name, RValue& result, int32_t argc, RValue* args, bool dirty)
{
    // Stores arguments 1 and 2 in the two given fields. The dirty flag is passed as true for
    // position and size, since the matrices are built from them, and as false for speed and
    // border, which matter only when following a target.
    RValue_SetReal(&result, -1);
    if (!CameraCount(name, argc, 3)) return;
    if (CCamera* c = CameraArg(args, 0)) {
        c->*A = KZGF(args, 1);
        c->*B = KZGF(args, 2);
        // Only marks the camera: a script that sets position, size and angle in a row pays for one
        // rebuild, not three.
        if (dirty) c->dirty = true;
    }
}

CAMERA_BUILTIN(F_CameraSetViewPos)
{
    SetPair<&CCamera::viewX, &CCamera::viewY>("camera_set_view_pos", result, argc, args, true);
}
CAMERA_BUILTIN(F_CameraSetViewSize)
{
    SetPair<&CCamera::viewWidth, &CCamera::viewHeight>("camera_set_view_size", result, argc, args, true);
}
CAMERA_BUILTIN(F_CameraSetViewSpeed)
{
    SetPair<&CCamera::speedX, &CCamera::speedY>("camera_set_view_speed", result, argc, args, false);
}
CAMERA_BUILTIN(F_CameraSetViewBorder)
{
    SetPair<&CCamera::borderX, &CCamera::borderY>("camera_set_view_border", result, argc, args, false);
}
CAMERA_BUILTIN(F_CameraSetViewAngle)
{
    // The angle is a single value, so it does not go through SetPair, but like the rectangle it
    // feeds the view matrix and marks the camera dirty.
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_set_view_angle", argc, 2)) return;
    if (CCamera* c = CameraArg(args, 0)) {
        c->angle = KZGF(args, 1);
        c->dirty = true;
    }
}
CAMERA_BUILTIN(F_CameraSetViewTarget)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_set_view_target", argc, 2)) return;
    // The value is stored without checking that the object or instance exists. The matrices do not
    // depend on the target itself, so the camera is not marked dirty.
    if (CCamera* c = CameraArg(args, 0)) c->followObject = KZGI32(args, 1);
}

void SetScript(const char* name, RValue& result, int32_t argc, RValue* args, void (CCamera::*set)(const RValue*))
{
    // The setter is passed as a member pointer and receives the argument unconverted, so whatever
    // kind of script value was given reaches the camera's own method.
    RValue_SetReal(&result, -1);
    if (!CameraCount(name, argc, 2)) return;
    if (CCamera* c = CameraArg(args, 0)) (c->*set)(&args[1]);
}
CAMERA_BUILTIN(F_CameraSetBeginScript) { SetScript("camera_set_begin_script", result, argc, args, &CCamera::SetBeginScript); }
CAMERA_BUILTIN(F_CameraSetEndScript) { SetScript("camera_set_end_script", result, argc, args, &CCamera::SetEndScript); }
CAMERA_BUILTIN(F_CameraSetUpdateScript)
{
    SetScript("camera_set_update_script", result, argc, args, &CCamera::SetUpdateScript);
}

// Family 3: the stored script values.
void GetScript(const char* name, RValue& result, int32_t argc, RValue* args, RValue CCamera::*field)
{
    // A camera without a script holds the real -1, so the caller sees the same result for "no
    // script" and for "no such camera".
    RValue_SetReal(&result, -1);
    if (!CameraCount(name, argc, 1)) return;
    if (CCamera* c = CameraArg(args, 0)) RValue_Assign(&result, &(c->*field));
}
CAMERA_BUILTIN(F_CameraGetBeginScript) { GetScript("camera_get_begin_script", result, argc, args, &CCamera::beginScript); }
CAMERA_BUILTIN(F_CameraGetEndScript) { GetScript("camera_get_end_script", result, argc, args, &CCamera::endScript); }
CAMERA_BUILTIN(F_CameraGetUpdateScript)
{
    GetScript("camera_get_update_script", result, argc, args, &CCamera::updateScript);
}

// Family 4: the current room's views.
RoomView* ViewArg(RValue* args)
{
    // Null without a current room, which the callers must test. The cast turns a negative index
    // into a huge one: -1 becomes 4294967295, fails k < 8 and selects view 0, just as 9 does.
    CRoom* room = g_RunRoom;
    if (!room) return nullptr;
    const uint32_t k = (uint32_t)KZGI32(args, 0);
    return room->views[k < 8 ? k : 0];
}

// A view setter's value as the matching room variable converts it: the double rounded to the
// nearest integer (ties to even), and a value outside the int32 range or not a number as INT32_MIN.
int32_t Rounded(RValue* args, int index) { return BuiltinVar_Int(&args[index]); }

CAMERA_BUILTIN(F_ViewGetCamera)
{
    RoomView* v = ViewArg(args);
    // Without a room this gives 0, not the -1 that the other view getters report.
    RValue_SetReal(&result, v ? v->cameraId : 0);
}
CAMERA_BUILTIN(F_ViewSetCamera)
{
    // The id is stored as given, with no lookup, so a view may name a camera that does not exist.
    // The view setters leave the result untouched.
    if (RoomView* v = ViewArg(args)) v->cameraId = Rounded(args, 1);
}
CAMERA_BUILTIN(F_ViewGetVisible)
{
    RoomView* v = ViewArg(args);
    RValue_SetReal(&result, v ? (v->visible ? 1 : 0) : -1);
}
CAMERA_BUILTIN(F_ViewSetVisible)
{
    // The test is on the rounded number: 0.6 becomes 1 and shows the view, while 0.5 rounds to the
    // even 0 and hides it. Negative values and not-a-number hide it too.
    if (RoomView* v = ViewArg(args)) v->visible = Rounded(args, 1) >= 1;
}
template <int32_t RoomView::*Field>
void PortGet(RValue& result, RValue* args)
{
    // Shared by the four port getters, with the field as a template argument; -1 stands for no
    // current room.
    RoomView* v = ViewArg(args);
    RValue_SetReal(&result, v ? v->*Field : -1);
}
template <int32_t RoomView::*Field>
void PortSet(RValue* args)
{
    // Stores the rounded value with no range check, so negative or zero port sizes are kept as
    // they are.
    if (RoomView* v = ViewArg(args)) v->*Field = Rounded(args, 1);
}
CAMERA_BUILTIN(F_ViewGetXport) { PortGet<&RoomView::portX>(result, args); }
CAMERA_BUILTIN(F_ViewSetXport) { PortSet<&RoomView::portX>(args); }
CAMERA_BUILTIN(F_ViewGetYport) { PortGet<&RoomView::portY>(result, args); }
CAMERA_BUILTIN(F_ViewSetYport) { PortSet<&RoomView::portY>(args); }
CAMERA_BUILTIN(F_ViewGetWport) { PortGet<&RoomView::portW>(result, args); }
CAMERA_BUILTIN(F_ViewSetWport) { PortSet<&RoomView::portW>(args); }
CAMERA_BUILTIN(F_ViewGetHport) { PortGet<&RoomView::portH>(result, args); }
CAMERA_BUILTIN(F_ViewSetHport) { PortSet<&RoomView::portH>(args); }
// Without a current room the surface id reads as -1 and setting it does nothing.
CAMERA_BUILTIN(F_ViewGetSurfaceId)
{
    RoomView* v = ViewArg(args);
    // The id goes out as a tagged reference even when it is -1, so a script gets the same kind of
    // value in both cases.
    SetRef(result, kRefTagSurface, v ? v->surfaceId : -1);
}
CAMERA_BUILTIN(F_ViewSetSurfaceId)
{
    RoomView* v = ViewArg(args);
    if (!v) return;
    // A reference carries its id in the low 32 bits, and the casts drop the upper half. Any other
    // kind of value is rounded like the other view settings.
    v->surfaceId = RValue_Kind(&args[1]) == VALUE_REF ? (int32_t)(uint32_t)(uint64_t)args[1].v64 : Rounded(args, 1);
}

// The remaining camera built-ins.
CAMERA_BUILTIN(F_CameraCreate)
{
    // Checked without CameraCount because the message differs. The -1 is stored before the error
    // is raised, so the result is defined either way.
    if (argc != 0) {
        RValue_SetReal(&result, -1);
        VM_Error("camera_create() - doesn't take any arguments");
        return;
    }
    RValue_SetReal(&result, CameraManager::AddCamera()->id);
}

CAMERA_BUILTIN(F_CameraCreateView)
{
    RValue_SetReal(&result, -1);
    // Only a lower bound: arguments 5 to 10 are optional and later ones are ignored. The check
    // comes before AddCamera, so a bad call does not use up a slot.
    if (argc < 4) {
        VM_Error("camera_create_view() - must have at least 4 arguments");
        return;
    }
    CCamera* c = CameraManager::AddCamera();
    c->viewX = KZGF(args, 0);
    c->viewY = KZGF(args, 1);
    c->viewWidth = KZGF(args, 2);
    c->viewHeight = KZGF(args, 3);
    // Each optional argument is tested by its own position, so they can only be left off from the
    // end. A call with six arguments sets the angle and the target, and leaves both speeds at -1
    // and both borders at 0.
    c->angle = argc > 4 ? KZGF(args, 4) : 0.0f;
    c->followObject = argc > 5 ? KZGI32(args, 5) : -1;
    c->speedX = argc > 6 ? KZGF(args, 6) : -1.0f;
    c->speedY = argc > 7 ? KZGF(args, 7) : -1.0f;
    c->borderX = argc > 8 ? KZGF(args, 8) : 0.0f;
    c->borderY = argc > 9 ? KZGF(args, 9) : 0.0f;
    // Builds the matrices at once from the fields just written, so the new camera is usable before
    // its id reaches the script.
    c->Rebuild();
    RValue_SetReal(&result, c->id);
}

CAMERA_BUILTIN(F_CameraDestroy)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_destroy", argc, 1)) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    // Has to come before the destroy, so that the active camera is never one that has been freed.
    // Destroying any other camera leaves the active one alone.
    if (CameraManager::GetActiveCamera() == c) CameraManager::SetActiveCamera(-1);
    CameraManager::DestroyCamera(c->id);
}

CAMERA_BUILTIN(F_CameraApply)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_apply", argc, 1)) return;
    // A dirty camera is rebuilt inside ApplyMatrices, so no check is needed here.
    if (CCamera* c = CameraArg(args, 0)) c->ApplyMatrices();
}

CAMERA_BUILTIN(F_CameraCopyTransforms)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_copy_transforms", argc, 2)) return;
    // Unlike the other camera routines, this one reports a missing camera as an error, and the
    // destination is checked before the source. The same camera given twice is refused as well.
    CCamera* to = CameraArg(args, 0);
    if (!to) {
        VM_Error("camera_copy_transforms() - camera to copy to doesn't exist");
        return;
    }
    CCamera* from = CameraArg(args, 1);
    if (!from) {
        VM_Error("camera_copy_transforms() - camera to copy from doesn't exist");
        return;
    }
    if (to == from) {
        VM_Error("camera_copy_transforms() - source and destination cameras are the same");
        return;
    }
    // Copies the rectangle, speeds, borders and angle. The follow target and the three scripts
    // stay as the destination had them.
    to->viewX = from->viewX;
    to->viewY = from->viewY;
    to->viewWidth = from->viewWidth;
    to->viewHeight = from->viewHeight;
    to->speedX = from->speedX;
    to->speedY = from->speedY;
    to->borderX = from->borderX;
    to->borderY = from->borderY;
    to->angle = from->angle;
    // The matrices go through the setters rather than plain assignment, so the destination's
    // inverses, combined matrix and 2-D flag are recomputed to match.
    to->SetViewMat(from->view);
    to->SetProjMat(from->projection);
}

CAMERA_BUILTIN(F_CameraGetActive)
{
    CCamera* c = CameraManager::GetActiveCamera();
    // -1 when no camera is active, for instance after the active one was destroyed by
    // camera_destroy.
    RValue_SetReal(&result, c ? c->id : -1);
}

CAMERA_BUILTIN(F_CameraGetDefault)
{
    // The stored id is looked up instead of returned directly, so a default camera that no longer
    // exists reads as -1 and not as a stale id.
    CCamera* c = CameraManager::GetCamera(CameraManager::GetDefaultCameraId());
    RValue_SetReal(&result, c ? c->id : -1);
}

CAMERA_BUILTIN(F_CameraSetDefault)
{
    // An id that names no camera leaves the previous default in place.
    if (CCamera* c = CameraArg(args, 0)) CameraManager::SetDefaultCameraId(c->id);
}

// Shared by the view and projection setters. The array is fully checked before the camera is
// touched, so a rejected call changes nothing. The rectangle is not updated from the matrix, so a
// later change of position, size or angle marks the camera dirty, and the rebuild replaces a view
// matrix set here.
void SetMatrix(const char* name, RValue& result, int32_t argc, RValue* args, bool view)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount(name, argc, 2)) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    if (RValue_Kind(&args[1]) != VALUE_ARRAY || !args[1].arr) {
        VM_Error("%s() - array invalid (has it been created properly?)", name);
        return;
    }
    ScriptArray* a = args[1].arr;
    if (Array_GetLength(a) != 16) {
        VM_Error("%s() - must be 16 entries in array", name);
        return;
    }
    Matrix4x4 m;
    // Takes the address of the first item and indexes from it, which is why the length must be
    // exactly 16 before this loop.
    for (int k = 0; k < 16; ++k) m.m[k] = KZGF(Array_GetItemAddress(a, 0), k);
    // Any pending rebuild has to run before the new matrix is stored; done afterwards, it would
    // overwrite the script's matrix with one made from the rectangle.
    RebuildIfDirty(c);
    if (view)
        c->SetViewMat(m);
    else
        c->SetProjMat(m);
}
CAMERA_BUILTIN(F_CameraSetViewMat) { SetMatrix("camera_set_view_mat", result, argc, args, true); }
CAMERA_BUILTIN(F_CameraSetProjMat) { SetMatrix("camera_set_proj_mat", result, argc, args, false); }

CAMERA_BUILTIN(F_CameraGetViewMat)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_get_view_mat", argc, 1)) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    // Without this, a script that moved the camera and then asked for its matrix would get the one
    // from before the move.
    RebuildIfDirty(c);
    MatrixResult(result, c->view);
}

// The projection as the renderer gets it.
CAMERA_BUILTIN(F_CameraGetProjMat)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_get_proj_mat", argc, 1)) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    RebuildIfDirty(c);
    // The result differs from the stored projection in the sign of its second column, elements 1,
    // 5, 9 and 13.
    MatrixResult(result, Camera_RendererProjection(c->projection));
}

CAMERA_BUILTIN(F_CameraGetViewTarget)
{
    RValue_SetReal(&result, -1);
    if (!CameraCount("camera_get_view_target", argc, 1)) return;
    CCamera* c = CameraArg(args, 0);
    if (!c) return;
    // A negative target means none and is returned as a plain number; other targets are returned
    // as a reference.
    if (c->followObject < 0)
        RValue_SetReal(&result, c->followObject);
    else
        SetRef(result, kRefTagInstance, c->followObject);
}

// A built-in is known to scripts only through its row here. The last column is the argument count,
// and for routines that call CameraCount it must equal the number passed there, so change both
// together. For camera_create_view it is the minimum of 4, as that routine accepts up to six more.
constexpr BuiltinRow kCameraRows[] = {
    {"camera_get_view_x", F_CameraGetViewX, 1},
    {"camera_get_view_y", F_CameraGetViewY, 1},
    {"camera_get_view_width", F_CameraGetViewWidth, 1},
    {"camera_get_view_height", F_CameraGetViewHeight, 1},
    {"camera_get_view_speed_x", F_CameraGetViewSpeedX, 1},
    {"camera_get_view_speed_y", F_CameraGetViewSpeedY, 1},
    {"camera_get_view_border_x", F_CameraGetViewBorderX, 1},
    {"camera_get_view_border_y", F_CameraGetViewBorderY, 1},
    {"camera_get_view_angle", F_CameraGetViewAngle, 1},
    {"camera_set_view_pos", F_CameraSetViewPos, 3},
    {"camera_set_view_size", F_CameraSetViewSize, 3},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_speed", F_CameraSetViewSpeed, 3},
    {"camera_set_view_border", F_CameraSetViewBorder, 3},
    {"camera_set_view_target", F_CameraSetViewTarget, 2},
    {"camera_set_begin_script", F_CameraSetBeginScript, 2},
    {"camera_set_end_script", F_CameraSetEndScript, 2},
    {"camera_set_update_script", F_CameraSetUpdateScript, 2},
    {"camera_get_begin_script", F_CameraGetBeginScript, 1},
    {"camera_get_end_script", F_CameraGetEndScript, 1},
    {"camera_get_update_script", F_CameraGetUpdateScript, 1},
    {"view_get_camera", F_ViewGetCamera, 1},
    {"view_set_camera", F_ViewSetCamera, 2},
    {"view_get_visible", F_ViewGetVisible, 1},
    {"view_set_visible", F_ViewSetVisible, 2},
    {"view_get_xport", F_ViewGetXport, 1},
    {"view_set_xport", F_ViewSetXport, 2},
    {"view_get_yport", F_ViewGetYport, 1},
    {"view_set_yport", F_ViewSetYport, 2},
    {"view_get_wport", F_ViewGetWport, 1},
    {"view_set_wport", F_ViewSetWport, 2},
    {"view_get_hport", F_ViewGetHport, 1},
    {"view_set_hport", F_ViewSetHport, 2},
    {"view_get_surface_id", F_ViewGetSurfaceId, 1},
    {"view_set_surface_id", F_ViewSetSurfaceId, 2},
    {"camera_create", F_CameraCreate, 0},
    {"camera_create_view", F_CameraCreateView, 4},
    {"camera_destroy", F_CameraDestroy, 1},
    {"camera_apply", F_CameraApply, 1},
    {"camera_copy_transforms", F_CameraCopyTransforms, 2},
    {"camera_get_active", F_CameraGetActive, 0},
    {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1},
    {"camera_set_view_mat", F_CameraSetViewMat, 2},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2},
    {"camera_get_view_mat", F_CameraGetViewMat, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1},
    {"camera_get_view_target", F_CameraGetViewTarget, 1},
};

}  // namespace

// The table is passed as a template argument, so it must keep static storage, as it has at
// namespace scope.
void Camera_RegisterBuiltins() { FunctionTable_Register<kCameraRows>(); }
