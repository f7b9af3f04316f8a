// The camera registry and the cameras: slots and ids, lookups with the view-slot fast path,
// matrices, following, scripts, the view-rectangle cache and the save block.
#include "runner/layer/Camera.h"

#include <cmath>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/gc/GC.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Transform.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/Run.h"
#include "runner/script/Script.h"
#include "runner/value/Compare.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"

// Keeps method values stored as camera scripts alive: a permanent root while its camera lives.
class Camera_GCProxy : public KZObjectBase {
public:
    // Not owned. It becomes null once the camera lets go of the proxy, which may outlive it until
    // the collector frees it, so Mark and ForEachReference test it first.
    CCamera* camera;
    explicit Camera_GCProxy(CCamera* c) : KZObjectBase(0, VALUE_UNSET), camera(c)
    {
        objectKind = OBJECT_KIND_CONTAINER;
        GC_RegisterObject(this);
        GC_AddPermanentRoot(this);
    }
    ~Camera_GCProxy() override
    {
        if (camera && camera->gcProxy == this) camera->gcProxy = nullptr;
        camera = nullptr;
    }
    bool Mark(uint32_t* markBits, int32_t bitCount) override
    {
        if (!KZObjectBase::Mark(markBits, bitCount)) return false;
        if (camera)
            for (RValue* v : {&camera->beginScript, &camera->endScript, &camera->updateScript})
                RValue_QueueForMark(v, this);
        return true;
    }
    void Free(bool recycleMap) override
    {
        PreFree();
        FreeMembers(recycleMap, nullptr);
        delete this;
    }
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override
    {
        FreeMembers(recycleMap, list);
        delete this;
    }
    void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override
    {
        KZObjectBase::ForEachReference(fn, ctx);
        if (!camera) return;
        for (const RValue* v : {&camera->beginScript, &camera->endScript, &camera->updateScript})
            if (RValue_Kind(v) == VALUE_OBJECT && v->obj) fn(v->obj, ctx);
    }
    // Called from ReleaseScripts. The proxy is not deleted here: with the root removed and the
    // pointer cleared it is left to the collector, and its destructor then has no camera to touch.
    void Detach()
    {
        camera = nullptr;
        GC_RemovePermanentRoot(this);
    }
};

namespace {

struct Registry {
    // Starts with one empty slot because the table grows by doubling; doubling an empty table
    // would leave it empty and the new slot out of range.
    std::vector<CCamera*> slots = std::vector<CCamera*>(1, nullptr);
    // Borrowed pointers for GetCamera's fast path: slot 0 is the default camera, slots 1 to 8 are
    // the current room's views. RefreshViewCameras fills them.
    CCamera* viewSlots[9] = {};
    CCamera* active = nullptr;
    CCamera* fallback = nullptr;
    // First slot that AddCamera may reuse and that CleanUpRoomCameras looks at; FixSearchStart
    // raises it so that the slots below are left alone.
    int32_t searchStart = 0;
    // A slot index, or -1. GetCamera compares the id found there before using it, and
    // FixSearchStart reads it as the new search start.
    int32_t lastHit = -1;
    int32_t defaultId = -1;
};
// Never destroyed, as the room table (Room_Main.cpp): the cameras of the stored rooms' views stay
// registered when a game ends without its shutdown.
Registry& CameraRegistry()
{
    static Registry& r = *new Registry();
    return r;
}

// The view-rectangle cache of plain 2-D cameras; `followObject` holds the frame last used, -1 empty.
CCamera* Cache()
{
    // The sixteen entries are full cameras that are not in the registry, so they have no slot and
    // cannot be found by id.
    static CCamera* cache = [] {
        auto* c = new CCamera[16];
        return c;
    }();
    return cache;
}

bool IsMethod(const RValue* v)
{
    return RValue_Kind(v) == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_METHOD;
}

// The script index a value stands for, with -1 meaning no script. NaN, infinities and values that
// are not numbers or references give -1; a reference gives its low 32 bits without its tag.
int64_t ScriptNumber(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return std::isfinite(v->val) ? Real_TruncToInt64(v->val) : -1;
    case VALUE_INT32: return v->v32;
    case VALUE_INT64: return v->v64;
    case VALUE_REF: return (int32_t)(uint32_t)(uint64_t)v->v64;
    default: return -1;
    }
}

// A number read back from a buffer (reals and integers; anything else 0).
double NumberOf(const RValue& v)
{
    switch (RValue_Kind(&v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return std::isfinite(v.val) ? v.val : 0.0;
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return double(v.v64);
    default: return 0.0;
    }
}

// Up direction for a view turned by an angle in degrees: 0 gives (0, 1, 0) and 90 gives about (-1,
// 0, 0). It has no z part, so turning the view keeps the camera flat.
void UpVector(float angle, float up[3])
{
    const float a = -angle * kDegToRad;
    up[0] = std::sin(a);
    up[1] = std::cos(a);
    up[2] = 0;
}

void ReleaseScripts(CCamera* c)
{
    // The proxy is detached before the values are freed, so it can no longer reach them through
    // the camera.
    if (c->gcProxy) c->gcProxy->Detach();
    c->gcProxy = nullptr;
    for (RValue* v : {&c->beginScript, &c->endScript, &c->updateScript}) {
        RValue_Free(v);
        RValue_SetReal(v, -1);
    }
}

void StoreScript(CCamera* c, RValue* slot, const RValue* value, const char* name)
{
    Camera_CheckScriptRef(value, name);
    // The proxy is made when the first method is stored, before the assignment, so that this write
    // already runs in its write scope. It stays until the camera is destroyed, even when a number
    // later replaces the method.
    if (IsMethod(value) && !c->gcProxy) c->gcProxy = new Camera_GCProxy(c);
    if (c->gcProxy) {
        GCWriteScope scope(c->gcProxy);
        RValue_Assign(slot, value);
    } else {
        RValue_Assign(slot, value);
    }
}

// The target a camera follows: the first live instance of an object, or an instance by id.
CInstance* FollowTarget(int32_t target)
{
    if (target < 0) return nullptr;
    // Numbers below 100000 are object indices and larger ones instance ids. For an object,
    // inactive instances are skipped and the first remaining one in list order is taken.
    if (target < 100000) {
        CObject* o = Object_Find(target);
        if (!o) return nullptr;
        for (auto* n = o->allInstances.head; n; n = n->next) {
            CInstance* i = n->value;
            if (!i) return nullptr;
            if (!(i->instFlags & kInstInactive)) return i;
        }
        return nullptr;
    }
    CInstance* i = Instance_FindById(target);
    return (i && !(i->instFlags & kInstInactive)) ? i : nullptr;
}

// Moves the view along one axis just far enough to keep the target a border away from both edges.
// With position 0, size 640, border 100 and target 600, 640 is below 700, so the result is 600 +
// 100 - 640 = 60. When the two borders fill the view, the target is centred instead.
float FollowAxis(float pos, float size, float border, float t)
{
    if (size > 2 * border) {
        if (pos > t - border) return t - border;
        if (pos + size < t + border) return t + border - size;
        return pos;
    }
    return t - size / 2;
}

// One step from the old position towards the new one. A negative speed means no limit; a speed of
// 4 turns a move from 0 to 60 into 4, and a speed of 0 keeps the view where it is.
float LimitSpeed(float from, float to, float speed)
{
    if (speed < 0) return to;
    if (to < from - speed) return from - speed;
    if (to > from + speed) return from + speed;
    return to;
}

}  // namespace

// ---- the camera ------------------------------------------------------------------------------------

CCamera::CCamera()
{
    for (Matrix4x4* m : {&projection, &view, &viewProjection, &invProjection, &invView, &invViewProjection})
        Matrix_Identity(m);
    RValue_SetReal(&beginScript, -1);
    RValue_SetReal(&endScript, -1);
    RValue_SetReal(&updateScript, -1);
}

CCamera::~CCamera() { ReleaseScripts(this); }

// Refreshes just the combined matrix, its inverse and the 2-D flag. The separate inverses of view
// and projection stay as they were.
void CCamera::Recompute()
{
    Matrix_Multiply(&viewProjection, &view, &projection);
    invViewProjection = viewProjection;
    Matrix_Invert(&invViewProjection);
    UpdateIs2D();
}

bool CCamera::SetViewMat(const Matrix4x4& m)
{
    view = m;
    // The inversion works on a copy, and the stored inverse is replaced only on success, so a
    // singular matrix leaves the last usable inverse in place. The return value reports on the
    // combined matrix, not on the view alone.
    Matrix4x4 inv = m;
    const bool ok = Matrix_Invert(&inv);
    if (ok) invView = inv;
    Matrix_Multiply(&viewProjection, &view, &projection);
    Matrix4x4 ivp = viewProjection;
    const bool ok2 = Matrix_Invert(&ivp);
    if (ok2) invViewProjection = ivp;
    UpdateIs2D();
    return ok2;
}

bool CCamera::SetProjMat(const Matrix4x4& m)
{
    projection = m;
    Matrix4x4 inv = m;
    if (Matrix_Invert(&inv)) invProjection = inv;
    // The combined matrix is formed from the stored view, so after a SetViewMat this call
    // completes the pair. Until then the product mixes the new view with the old projection.
    Matrix_Multiply(&viewProjection, &view, &projection);
    Matrix4x4 ivp = viewProjection;
    const bool ok = Matrix_Invert(&ivp);
    if (ok) invViewProjection = ivp;
    UpdateIs2D();
    return ok;
}

// Flat means that depth has no influence on screen x, y or w, and x and y none on depth. The
// comparison with zero is exact, so even a tiny tilt makes the camera 3-D, while rotation about z
// and plain offsets do not.
void CCamera::UpdateIs2D()
{
    const float* p = projection.m;
    const float* v = view.m;
    is2D = p[11] == 0 && p[4] == 0 && p[8] == 0 && p[1] == 0 && p[9] == 0 && p[2] == 0 && p[6] == 0 && v[2] == 0 &&
           v[6] == 0;
}

void CCamera::BuildOrthographic(float cx, float cy)
{
    float up[3];
    UpVector(angle, up);
    // The eye stands at z -16000 and the depth range is 0 to 32000, so depths from -16000 to 16000
    // are covered.
    const float from[3] = {cx, cy, -16000.0f}, to[3] = {cx, cy, 0.0f};
    Matrix4x4 v, p;
    Matrix_BuildLookAt(&v, from, to, up);
    Matrix_BuildOrtho(&p, viewWidth, viewHeight, 0.0f, 32000.0f);
    SetViewMat(v);
    SetProjMat(p);
    dirty = false;
}

void CCamera::BuildPerspective(float cx, float cy)
{
    float up[3];
    UpVector(angle, up);
    // The eye stands as far from the z = 0 plane as the view is wide. The projection takes the
    // height relative to a width of 1: 640 by 360 gives -0.5625. A zero width uses -1 to avoid the
    // division.
    const float from[3] = {cx, cy, -viewWidth}, to[3] = {cx, cy, 0.0f};
    Matrix4x4 v, p;
    Matrix_BuildLookAt(&v, from, to, up);
    Matrix_BuildPerspective(&p, 1.0f, viewWidth != 0 ? -(viewHeight / viewWidth) : -1.0f, 1.0f, 32000.0f);
    SetViewMat(v);
    SetProjMat(p);
    dirty = false;
}

void CCamera::Rebuild()
{
    const float cx = viewX + viewWidth * 0.5f, cy = viewY + viewHeight * 0.5f;
    // Entry 11 is zero for an orthographic projection, so a rebuild keeps the kind of projection
    // last set. The matrices themselves are replaced by ones made from position, size and angle.
    if (projection.m[11] == 0.0f)
        BuildOrthographic(cx, cy);
    else
        BuildPerspective(cx, cy);
}

void CCamera::ApplyMatrices()
{
    // Pending changes must reach the matrices before they are handed over. The view area takes the
    // stored projection, while the renderer gets the copy with y flipped.
    if (dirty) Rebuild();
    Graphics_SetViewAreaFromMatrices(view, projection, &invView, &invViewProjection);
    const Matrix4x4 flipped = Camera_RendererProjection(projection);
    Graphics_SetMatrices(nullptr, &view, &flipped);
}

Matrix4x4 Camera_RendererProjection(const Matrix4x4& projection)
{
    Matrix4x4 flipped = projection;
    // Negates entries 1, 5, 9 and 13, which produce the output y. The camera's own projection
    // stays unflipped.
    for (int r = 0; r < 4; ++r) flipped.m[r * 4 + 1] = -flipped.m[r * 4 + 1];
    return flipped;
}

void CCamera::Update()
{
    // Taken before the script runs, since the object may be gone afterwards. The lookup by this
    // id, compared with this object, decides whether members may still be read. A camera with an
    // update script does not follow its target.
    const int32_t self = id;
    if (RunScript(updateScript)) {
        // The update script may have destroyed this camera.
        if (CCamera* c = CameraManager::GetCamera(self); c == this && dirty) Rebuild();
        return;
    }
    if (CInstance* t = FollowTarget(followObject)) {
        const float tx = std::floor(t->x), ty = std::floor(t->y);
        float nx = FollowAxis(viewX, viewWidth, borderX, tx);
        float ny = FollowAxis(viewY, viewHeight, borderY, ty);
        // The near edge is clamped first and the far edge last, so the far edge wins. In a room
        // 1000 wide a view of 640 is held at 360 at most; in a room 320 wide it ends at -320.
        nx = std::max(nx, 0.0f);
        ny = std::max(ny, 0.0f);
        if (CRoom* room = g_RunRoom) {
            if (nx + viewWidth > float(room->width)) nx = float(room->width) - viewWidth;
            if (ny + viewHeight > float(room->height)) ny = float(room->height) - viewHeight;
        }
        // The speed limit applies to the clamped goal, so the view approaches the room's edge at
        // the same limited pace.
        viewX = LimitSpeed(viewX, nx, speedX);
        viewY = LimitSpeed(viewY, ny, speedY);
        const float cx = viewX + viewWidth * 0.5f, cy = viewY + viewHeight * 0.5f;
        if (projection.m[11] == 0.0f)
            BuildOrthographic(cx, cy);
        else
            BuildPerspective(cx, cy);
    }
    // Both builders clear the flag, so this serves cameras that have no live target.
    if (dirty) Rebuild();
}

// Answers whether a script is set, not whether it ran: without a host instance the result is still
// true, which keeps Update from following. The camera's id is in g_EventObject during the call.
// After the call no member is used, because the script may have destroyed the camera.
bool CCamera::RunScript(const RValue& value)
{
    const int32_t savedObject = g_EventObject;
    g_EventObject = id;
    bool ran = false;
    CInstance* host = CameraManager::GetScriptInstance();
    if (IsMethod(&value)) {
        if (host) {
            RValue result;
            RValue method = value;
            JS_CallMethodOnSelf(host, &result, &method, 0, nullptr);
            RValue_Free(&result);
        }
        ran = true;
    } else {
        int64_t index = ScriptNumber(&value);
        if (index != -1) {
            ran = true;
            if (host && index >= 0) {
                // Small numbers are moved into the range that Script_Perform is given here, so 7
                // becomes 100007; numbers from 100000 up pass unchanged.
                if (index < 100000) index += 100000;
                RValue result;
                Script_Perform((int32_t)index, host, host, 0, &result, nullptr);
                RValue_Free(&result);
            }
        }
    }
    g_EventObject = savedObject;
    return ran;
}

void CCamera::SetBeginScript(const RValue* v) { StoreScript(this, &beginScript, v, "camera_set_begin_script"); }
void CCamera::SetEndScript(const RValue* v) { StoreScript(this, &endScript, v, "camera_set_end_script"); }
void CCamera::SetUpdateScript(const RValue* v) { StoreScript(this, &updateScript, v, "camera_set_update_script"); }

// Accepts numbers of any value, including -1 for none, objects that are methods, and references
// whose upper 32 bits hold the script tag. Other kinds, such as undefined, raise an error naming
// the calling function.
bool Camera_CheckScriptRef(const RValue* v, const char* function)
{
    bool ok = false;
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: ok = true; break;
    case VALUE_OBJECT: ok = IsMethod(v); break;
    case VALUE_REF: ok = (uint64_t)v->v64 >> 32 == (uint64_t)kRefTagScript; break;
    default: break;
    }
    if (!ok) VM_Error("%s :: invalid script reference", function);
    return ok;
}

// Copies the matrices, rectangle, angle and flags, but not id, scripts, borders, speeds or
// followObject. SetViewRect depends on that: cache entries keep a frame number in followObject,
// which must not reach a real camera as its target.
void CCamera::CopyView(const CCamera& from)
{
    projection = from.projection;
    view = from.view;
    viewProjection = from.viewProjection;
    invProjection = from.invProjection;
    invView = from.invView;
    invViewProjection = from.invViewProjection;
    viewX = from.viewX;
    viewY = from.viewY;
    viewWidth = from.viewWidth;
    viewHeight = from.viewHeight;
    angle = from.angle;
    is2D = from.is2D;
    dirty = from.dirty;
}

void CCamera::SetViewRect(float x, float y, float w, float h, float angle, CCamera* camera)
{
    if (!camera) return;
    // A 3-D camera bypasses the cache. It gets fresh perspective matrices, and its stored
    // position, size and angle are left as they were.
    if (!camera->Is2D()) {
        float up[3];
        UpVector(angle, up);
        const float from[3] = {x + w / 2, y + h / 2, -w}, to[3] = {x + w / 2, y + h / 2, 0};
        Matrix4x4 v, p;
        Matrix_BuildLookAt(&v, from, to, up);
        camera->SetViewMat(v);
        Matrix_BuildPerspective(&p, 1.0f, w != 0 ? -(h / w) : -1.0f, 1.0f, 32000.0f);
        camera->SetProjMat(p);
        camera->ApplyMatrices();
        Graphics_SetCullRect(x, y, w, h, angle);
        return;
    }
    const double eps = Math_Epsilon;
    const int32_t frame = (int32_t)Run_GetFrameCount();
    CCamera* cache = Cache();
    for (int k = 0; k < 16; ++k) {
        CCamera& e = cache[k];
        if (e.followObject < 0) continue;
        // A hit needs position, size and angle to agree within the epsilon, and the camera then
        // takes the cached rectangle along with the matrices.
        if (std::fabs(double(e.viewHeight) - h) <= eps && std::fabs(double(e.viewWidth) - w) <= eps &&
            std::fabs(double(e.viewX) - x) <= eps && std::fabs(double(e.viewY) - y) <= eps &&
            std::fabs(double(e.angle) - angle) <= eps) {
            // Renewing the frame number marks the entry as recently used and protects it from
            // eviction below.
            e.followObject = frame;
            camera->CopyView(e);
            camera->ApplyMatrices();
            return;
        }
    }
    camera->viewX = x;
    camera->viewY = y;
    camera->viewWidth = w;
    camera->viewHeight = h;
    camera->angle = angle;
    camera->BuildOrthographic(x + w * 0.5f, y + h * 0.5f);
    camera->ApplyMatrices();
    int slot = -1;
    for (int k = 0; k < 16 && slot < 0; ++k)
        if (cache[k].followObject < 0) slot = k;
    // With no empty entry left, the one with the smallest frame number is evicted, the lowest
    // index winning a tie: frames 12, 9, 9 choose entry 1.
    if (slot < 0) {
        slot = 0;
        for (int k = 1; k < 16; ++k)
            if (cache[k].followObject < cache[slot].followObject) slot = k;
    }
    cache[slot].CopyView(*camera);
    cache[slot].followObject = frame;
}

// Writes 112 four-byte values: the id, six matrices of 16, nine floats, the target, three scripts
// and two flags. Load reads them in the same order, so the two must change together.
void CCamera::Save(IBuffer* b) const
{
    RValue v;
    auto s32 = [&](int32_t n) {
        RValue_SetReal(&v, n);
        b->Write(eBuffer_S32, &v);
    };
    auto f32 = [&](float f) {
        RValue_SetReal(&v, f);
        b->Write(eBuffer_F32, &v);
    };
    s32(id);
    for (const Matrix4x4* m : {&projection, &view, &viewProjection, &invProjection, &invView, &invViewProjection})
        for (float f : m->m) f32(f);
    for (float f : {viewX, viewY, viewWidth, viewHeight, speedX, speedY, borderX, borderY, angle}) f32(f);
    s32(followObject);
    for (const RValue* s : {&beginScript, &endScript, &updateScript})
        s32(IsMethod(s) ? -1 : (int32_t)ScriptNumber(s));
    s32(is2D ? 1 : 0);
    s32(dirty ? 1 : 0);
}

// Meant for a newly made camera. Scripts go straight into their fields without StoreScript, which
// suffices because the block holds numbers and so no proxy is needed.
void CCamera::Load(IBuffer* b)
{
    RValue v;
    auto num = [&](int type) {
        // Starting from 0 makes a read that stores nothing count as 0.
        RValue_SetReal(&v, 0);
        b->Read(type, &v);
        const double d = NumberOf(v);
        RValue_Free(&v);
        return d;
    };
    id = (int32_t)num(eBuffer_S32);
    for (Matrix4x4* m : {&projection, &view, &viewProjection, &invProjection, &invView, &invViewProjection})
        for (float& f : m->m) f = (float)num(eBuffer_F32);
    for (float* f : {&viewX, &viewY, &viewWidth, &viewHeight, &speedX, &speedY, &borderX, &borderY, &angle})
        *f = (float)num(eBuffer_F32);
    followObject = (int32_t)num(eBuffer_S32);
    for (RValue* s : {&beginScript, &endScript, &updateScript}) {
        RValue_Free(s);
        RValue_SetReal(s, num(eBuffer_S32));
    }
    is2D = num(eBuffer_S32) != 0;
    dirty = num(eBuffer_S32) != 0;
}

// ---- the registry ----------------------------------------------------------------------------------

CCamera* CameraManager::AddCamera()
{
    auto* c = new CCamera();
    Registry& r = CameraRegistry();
    int32_t slot = -1;
    for (int32_t k = r.searchStart; k < (int32_t)r.slots.size(); ++k)
        if (!r.slots[k]) {
            slot = k;
            break;
        }
    // When no slot is free, the old size becomes the new slot and the table doubles: 4 full slots
    // give slot 4 and a size of 8.
    if (slot < 0) {
        slot = (int32_t)r.slots.size();
        r.slots.resize(r.slots.size() * 2, nullptr);
    }
    r.slots[slot] = c;
    c->id = slot;
    r.lastHit = slot;
    return c;
}

// Takes ownership of the camera. Index -1 picks a free slot as AddCamera does. A negative index
// otherwise, or one too large for the table, deletes the camera, so the caller must not use the
// pointer after that.
void CameraManager::AddCameraAt(CCamera* camera, int32_t index)
{
    if (!camera) return;
    Registry& r = CameraRegistry();
    if (index == -1) {
        int32_t slot = -1;
        for (int32_t k = r.searchStart; k < (int32_t)r.slots.size() && slot < 0; ++k)
            if (!r.slots[k]) slot = k;
        if (slot < 0) {
            slot = (int32_t)r.slots.size();
            r.slots.resize(r.slots.size() * 2, nullptr);
        }
        r.slots[slot] = camera;
        camera->id = slot;
        r.lastHit = slot;
        return;
    }
    if (index >= (int32_t)r.slots.size() && index < (1 << 24)) {
        size_t cap = r.slots.size() * 2;
        // Doubling is used when it reaches the index, else the index plus 16: from 4 slots, index
        // 5 gives 8 and index 100 gives 116. Growth stops at 2^24 so that a bad index cannot
        // demand a huge table.
        if ((int64_t)cap <= index) cap = size_t(index) + 16;
        r.slots.resize(cap, nullptr);
    }
    if (index < 0 || index >= (int32_t)r.slots.size()) {
        delete camera;
        return;
    }
    // DestroyCamera expects an id; the index serves because a registered camera's id equals its
    // slot.
    if (r.slots[index]) DestroyCamera(index);
    r.slots[index] = camera;
    camera->id = index;
}

// Tries the last slot found, then the view slots, then scans the table. A scan hit moves lastHit
// but a view-slot hit does not, which matters to FixSearchStart.
CCamera* CameraManager::GetCamera(int32_t id)
{
    Registry& r = CameraRegistry();
    if (r.lastHit >= 0 && r.lastHit < (int32_t)r.slots.size() && r.slots[r.lastHit] && r.slots[r.lastHit]->id == id)
        return r.slots[r.lastHit];
    for (CCamera* c : r.viewSlots)
        if (c && c->id == id) return c;
    if (id == -1) return nullptr;
    for (int32_t k = 0; k < (int32_t)r.slots.size(); ++k)
        if (r.slots[k] && r.slots[k]->id == id) {
            r.lastHit = k;
            return r.slots[k];
        }
    return nullptr;
}

// Unlike GetCamera this leaves lastHit alone.
int32_t CameraManager::FindIndex(int32_t id)
{
    if (id == -1) return -1;
    Registry& r = CameraRegistry();
    for (int32_t k = 0; k < (int32_t)r.slots.size(); ++k)
        if (r.slots[k] && r.slots[k]->id == id) return k;
    return -1;
}

void CameraManager::DestroyCamera(int32_t id)
{
    const int32_t slot = FindIndex(id);
    if (slot < 0) return;
    Registry& r = CameraRegistry();
    CCamera* c = r.slots[slot];
    // Borrowed pointers to the camera must be dropped along with it. The default id is kept, and
    // SetDefaultView copes when it no longer finds a camera.
    if (r.active == c) r.active = nullptr;
    if (r.fallback == c) r.fallback = nullptr;
    Surface_ForgetCamera(id);
    delete c;
    r.slots[slot] = nullptr;
    if (r.lastHit == slot) r.lastHit = -1;
    // Cleared here as well because RefreshViewCameras returns early when there is no current room.
    for (CCamera*& v : r.viewSlots)
        if (v == c) v = nullptr;
    RefreshViewCameras();
}

CCamera* CameraManager::GetActiveCamera() { return CameraRegistry().active; }
void CameraManager::SetActiveCamera(int32_t id) { CameraRegistry().active = id == -1 ? nullptr : GetCamera(id); }

// Created on first need and owned by the registry. After it is destroyed, the next request makes
// another.
CCamera* CameraManager::GetFallbackCamera()
{
    if (!CameraRegistry().fallback) CameraRegistry().fallback = AddCamera();
    return CameraRegistry().fallback;
}

void CameraManager::CreateDefaultCamera() { CameraRegistry().defaultId = AddCamera()->id; }
int32_t CameraManager::GetDefaultCameraId() { return CameraRegistry().defaultId; }
void CameraManager::SetDefaultCameraId(int32_t id) { CameraRegistry().defaultId = id; }

// Returns the camera that was active before, so the caller can restore it.
CCamera* CameraManager::SetDefaultView(float x, float y, float width, float height, float angle)
{
    CCamera* before = CameraRegistry().active;
    CCamera* c = GetCamera(CameraRegistry().defaultId);
    if (!c) c = GetFallbackCamera();
    CCamera::SetViewRect(x, y, width, height, angle, c);
    CameraRegistry().active = c;
    return before;
}

void CameraManager::RefreshViewCameras()
{
    CRoom* room = g_RunRoom;
    if (!room) return;
    Registry& r = CameraRegistry();
    // Scans the slots directly instead of using GetCamera, so it neither consults the view slots
    // being rebuilt nor moves lastHit.
    auto find = [&](int32_t id) -> CCamera* {
        if (id == -1) return nullptr;
        for (CCamera* c : r.slots)
            if (c && c->id == id) return c;
        return nullptr;
    };
    r.viewSlots[0] = find(r.defaultId);
    for (int k = 0; k < 8; ++k) r.viewSlots[k + 1] = room->views[k] ? find(room->views[k]->cameraId) : nullptr;
}

namespace {
CInstance* s_scriptHost = nullptr;
// The collector lifetime in which the host was made. Once it differs, GetScriptInstance forgets
// the pointer without following it.
uint32_t s_scriptHostLifetime = 0;
}  // namespace

// Makes the instance that camera scripts run on if there is none yet, and roots it so that the
// collector keeps it between calls.
void CameraManager::InitForRoom()
{
    if (!GetScriptInstance() && Object_GetInternalIndex() >= 0) {
        s_scriptHost = new CInstance(0, 0, 0, Object_GetInternalIndex(), false);
        s_scriptHostLifetime = GC_GetLifetimeId();
        GC_AddPermanentRoot(s_scriptHost);
    }
    RefreshViewCameras();
}

void CameraManager::CleanUpRoomCameras()
{
    if (CInstance* host = GetScriptInstance()) {
        GC_RemovePermanentRoot(host);
        // Freed at once only while the collector is in phase 0; in other phases removing the root
        // leaves the host to the collector.
        if (g_GC.phase == 0) GC_FreeObject(host, false);
    }
    s_scriptHost = nullptr;
    Registry& r = CameraRegistry();
    for (int32_t k = r.searchStart; k < (int32_t)r.slots.size(); ++k)
        if (r.slots[k] && r.slots[k]->temporary && !r.slots[k]->kept) DestroyCamera(r.slots[k]->id);
    // Must come after the loop, because each DestroyCamera refreshes the view slots and can fill
    // them again.
    for (CCamera*& v : r.viewSlots) v = nullptr;
}

CInstance* CameraManager::GetScriptInstance()
{
    if (s_scriptHost && s_scriptHostLifetime != GC_GetLifetimeId()) s_scriptHost = nullptr;
    return s_scriptHost;
}

// The reset empties the table and sets the search start to 0, so the new default camera gets id 0.
void CameraManager::Clear()
{
    CameraManager_Reset();
    CreateDefaultCamera();
}

CCamera* CameraManager::CreateFromRoomView(float x, float y, float width, float height, int32_t borderX,
                                           int32_t borderY, int32_t speedX, int32_t speedY, int32_t follow)
{
    CCamera* c = AddCamera();
    c->viewX = x;
    c->viewY = y;
    c->viewWidth = width;
    c->viewHeight = height;
    c->speedX = (float)speedX;
    c->speedY = (float)speedY;
    c->borderX = (float)borderX;
    c->borderY = (float)borderY;
    c->followObject = follow;
    c->angle = 0;
    // Built at once, so the camera has valid matrices before its first Update.
    c->BuildOrthographic(x + width / 2, y + height / 2);
    return c;
}

CCamera* CameraManager::CloneCamera(int32_t id)
{
    CCamera* from = GetCamera(id);
    if (!from) return nullptr;
    CCamera* c = AddCamera();
    c->viewX = from->viewX;
    c->viewY = from->viewY;
    c->viewWidth = from->viewWidth;
    c->viewHeight = from->viewHeight;
    c->speedX = from->speedX;
    c->speedY = from->speedY;
    c->borderX = from->borderX;
    c->borderY = from->borderY;
    c->angle = from->angle;
    c->followObject = from->followObject;
    // Scripts are copied through the setters so that a method gets a proxy belonging to the clone,
    // not to the source.
    c->SetBeginScript(&from->beginScript);
    c->SetEndScript(&from->endScript);
    c->SetUpdateScript(&from->updateScript);
    c->SetViewMat(from->view);
    c->SetProjMat(from->projection);
    c->dirty = from->dirty;
    // Marks the clone for destruction by CleanUpRoomCameras, unless the kept flag copied from the
    // source spares it.
    c->temporary = true;
    c->kept = from->kept;
    return c;
}

// Depends on lastHit being the last camera added, so a GetCamera scan in between can change the
// result. With lastHit -1 nothing changes.
void CameraManager::FixSearchStart()
{
    if (CameraRegistry().lastHit >= 0) CameraRegistry().searchStart = CameraRegistry().lastHit;
}

int32_t CameraManager::Count()
{
    int32_t n = 0;
    for (CCamera* c : CameraRegistry().slots) n += c != nullptr;
    return n;
}

int32_t CameraManager::Capacity() { return (int32_t)CameraRegistry().slots.size(); }

// Writes the table size, then for each slot a flag and, when it is 1, the camera. The active
// camera and the default id are not part of the block.
void CameraManager::Save(IBuffer* b)
{
    RValue v;
    auto s32 = [&](int32_t n) {
        RValue_SetReal(&v, n);
        b->Write(eBuffer_S32, &v);
    };
    const auto& slots = CameraRegistry().slots;
    s32((int32_t)slots.size());
    for (CCamera* c : slots) {
        s32(c ? 1 : 0);
        if (c) c->Save(b);
    }
}

bool CameraManager::Load(IBuffer* b)
{
    Registry& r = CameraRegistry();
    // Existing cameras go first, so that loaded ones can take their ids. The default id survives
    // this and finds a loaded camera with the same id again.
    for (int32_t k = 0; k < (int32_t)r.slots.size(); ++k)
        if (r.slots[k]) DestroyCamera(r.slots[k]->id);
    RValue v;
    auto s32 = [&]() {
        RValue_SetReal(&v, 0);
        b->Read(eBuffer_S32, &v);
        const int32_t n = (int32_t)NumberOf(v);
        RValue_Free(&v);
        return n;
    };
    const int32_t count = s32();
    for (int32_t k = 0; k < count && k < (1 << 24); ++k) {
        if (s32() != 1) continue;
        auto* c = new CCamera();
        c->Load(b);
        // The slot comes from the saved id, not from the position in the block. AddCameraAt owns
        // the camera from here on and may delete it.
        AddCameraAt(c, c->id);
    }
    return true;
}

void CameraManager_Reset()
{
    Registry& r = CameraRegistry();
    for (CCamera*& c : r.slots) {
        // Must precede the delete, since it reads the id. Cameras are deleted directly rather than
        // through DestroyCamera, as the shared pointers are cleared together below.
        if (c) Surface_ForgetCamera(c->id);
        delete c;
        c = nullptr;
    }
    for (CCamera*& v : r.viewSlots) v = nullptr;
    r.active = r.fallback = nullptr;
    r.lastHit = -1;
    r.defaultId = -1;
    // Reading the rooms again fixes the first reusable slot again.
    r.searchStart = 0;
}

void Camera_SetViewForTarget(float x, float y, float width, float height, float angle)
{
    CameraManager::SetDefaultView(x, y, width, height, angle);
}
