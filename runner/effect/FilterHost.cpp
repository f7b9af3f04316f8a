// The filter host object, its native methods and the two filter passes.
#include "runner/effect/FilterHost.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runner/code/ScriptRuntime.h"
#include "runner/effect/Effects.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/room/Room_View.h"
#include "runner/run/EventDispatch.h"
#include "runner/shader/Shader.h"
#include "runner/shader/ShaderProgram.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ValueConvert.h"

namespace {

// Runs one filter shader per host object, either over a single layer or over everything drawn to
// the bound surface so far. The constructor publishes the native methods as script members and
// looks up the shader's uniform handles once; Step then keeps the clock, while LayerBegin and
// LayerEnd bracket the drawing of a layer. The layerSurface field links those two: an id of 0 or
// more means a redirected layer is in progress, and LayerEnd picks its path from that id alone.
// The camera and view functions come in through g_draw, and a null member there selects a default.
FilterDrawServices g_draw;
KZObjectBase* g_prototype = nullptr;
// The collector lifetime in which g_prototype was made; the constructor compares it with the
// current one before reusing the pointer.
uint32_t g_prototypeLifetime = 0;

// The native methods are ordinary script members, so they can be called with another object as
// self. The kind check turns such a call, or one with a null self, into a no-op before the cast.
FilterHost* HostOf(CInstance* self) {
  auto* o = reinterpret_cast<KZObjectBase*>(self);
  return (o && o->objectKind == kObjectKindFilterHost) ? static_cast<FilterHost*>(o) : nullptr;
}

void F_Step(RValue&, CInstance* self, CInstance*, int32_t, RValue*) {
  if (FilterHost* h = HostOf(self)) h->Step();
}
void F_Cleanup(RValue&, CInstance* self, CInstance*, int32_t, RValue*) {
  if (FilterHost* h = HostOf(self)) h->Cleanup();
}
void F_RoomStart(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_RoomEnd(RValue&, CInstance* self, CInstance*, int32_t, RValue*) {
  if (FilterHost* h = HostOf(self)) h->RoomEnd();
}
void F_LayerBegin(RValue&, CInstance* self, CInstance*, int32_t, RValue*) {
  if (FilterHost* h = HostOf(self)) h->LayerBegin();
}
void F_LayerEnd(RValue&, CInstance* self, CInstance*, int32_t, RValue*) {
  if (FilterHost* h = HostOf(self)) h->LayerEnd();
}

void AddMethod(KZObjectBase* o, const char* name, BuiltinRoutine routine, int32_t argc) {
  CScriptRef* f = JS_CreateBuiltinFunction(routine, argc, false);
  RValue fn;
  RValue_InitObject(&fn, f);
  o->AddValue(name, &fn, kMemberConfigurable | kMemberWritable);
  // The object now refers to a newly created function, so the collector is told of the new edge.
  GC_WriteBarrier(o, f);
}

bool InNormalDraw() { return g_EventType == 8 && g_EventNumber == 0; }

float VerticalSign() { return g_draw.verticalSign ? g_draw.verticalSign() : 1.0f; }

// A camera's applied projection is flipped unless the target's vertical sign is -1, so the
// projection handed back to a camera is the transform's with that flip undone; without cameras the
// transform block takes the matrices as they are.
void ApplyView(bool fallback, const Matrix4x4& view, const Matrix4x4& projection) {
  // With a camera service the camera applies the matrices itself, and the transform block isn't
  // written here. The null world matrix in the other branch marks that only view and projection
  // are being supplied; callers set the world matrix separately.
  if (g_draw.applyCamera) {
    g_draw.applyCamera(fallback, view, projection);
    return;
  }
  Graphics_SetMatrices(nullptr, &view, &projection);
}

Matrix4x4 Identity() {
  Matrix4x4 m;
  Matrix_Identity(&m);
  return m;
}

// The most values a uniform takes (arrays are cut to it rather than written past it).
int32_t UniformCapacity(ShaderRecord* shader, int32_t handle) {
  const ShaderProgram* p = Shader_GetProgram(shader);
  if (!p || handle < 0 || size_t(handle) >= p->uniforms.size()) return 0;
  const ShaderUniform& u = p->uniforms[size_t(handle)];
  // The product is formed in 64 bits and capped before it narrows to int32_t. An element count of
  // 0 or 1 means a plain uniform, so 1 row by 4 columns with 3 elements gives 12, and with 0
  // elements gives 4.
  return int32_t(std::min<uint64_t>(uint64_t(u.rows) * u.columns * (u.elements > 1 ? u.elements : 1), INT32_MAX));
}

void SetVec2(int32_t handle, float x, float y) {
  // A handle of -1 marks a uniform the shader lacks, so callers can pass their handles without
  // testing them.
  if (handle < 0) return;
  const float v[4] = {x, y, 0, 0};
  Shader_SetUniformF(handle, 2, v);
}

// The texture of a bitmap sprite's first frame, or null (no such sprite, a vector or skeleton
// sprite, no frames).
GPUTexture* SpriteTexture(int32_t index, int32_t* w, int32_t* h) {
  CSprite* s = Sprite_Exists(index) ? Sprite_GetByIndex(index) : nullptr;
  if (!s || s->type != SPRITE_BITMAP || s->frameCount < 1) return nullptr;
  const TexturePageEntry* e = s->GetEntry(0);
  // A sprite with a texture page entry is resolved through the entry's page, and one without
  // through its own texture index. The size handed back is the sprite's, and it is written only on
  // success, so callers set both values beforehand.
  const int32_t page = e ? int32_t(e->page) : int32_t(s->GetTexture(0));
  TextureRecord* r = Texture_Resolve(page, false, false, false, true);
  if (!r || !r->texture) return nullptr;
  *w = s->width;
  *h = s->height;
  return r->texture;
}

}  // namespace

bool FilterHost_HoldsLayerSurface(const KZObjectBase* host) {
  return host && host->objectKind == kObjectKindFilterHost && static_cast<const FilterHost*>(host)->layerSurface >= 0;
}

void FilterHost_SetDrawServices(const FilterDrawServices* services) {
  // The struct is copied, so the caller's need not outlive the call. Null puts back the defaults,
  // where each function is null.
  g_draw = services ? *services : FilterDrawServices();
}

// Keeps the shader and info pointers without taking ownership: neither destruction path here
// deletes them, and LayerEnd reads both on each draw, so they must outlive the host.
FilterHost::FilterHost(ShaderRecord* s, const EffectInfo* i) : KZObjectBase(0, VALUE_UNSET), shader(s), info(i) {
  objectKind = kObjectKindFilterHost;
  GC_RegisterObject(this);
  // A prototype from an earlier collector lifetime no longer exists, so the cached pointer is
  // cleared before InitNativeClass sees it.
  if (g_prototypeLifetime != GC_GetLifetimeId()) g_prototype = nullptr;
  InitNativeClass(&g_prototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
  g_prototypeLifetime = GC_GetLifetimeId();
  AddMethod(this, "cleanup", F_Cleanup, 0);
  AddMethod(this, "step", F_Step, 0);
  AddMethod(this, "layer_begin", F_LayerBegin, 1);
  AddMethod(this, "layer_end", F_LayerEnd, 1);
  AddMethod(this, "room_start", F_RoomStart, 0);
  AddMethod(this, "room_end", F_RoomEnd, 0);
  AddMethod(this, "@@Dispose@@", F_Cleanup, 0);
  uVTime = Shader_GetUniform(shader, "vx_vTime");
  uPTime = Shader_GetUniform(shader, "vx_pTime");
  uDimensions = Shader_GetUniform(shader, "vx_pSurfaceDimensions");
  uTexelSize = Shader_GetUniform(shader, "vx_pSurfaceTexelSize");
  uCamOffset = Shader_GetUniform(shader, "vx_pCamOffset");
  uPreMultiply = Shader_GetUniform(shader, "vx_pPreMultiplyAlpha");
  const size_t n = info ? info->params.size() : 0;
  // The three handle lists run parallel to info->params and start at -1, which the upload code
  // skips. Only a sampler fills the other two: a parameter "noise" looks up "noiseDimensions" and
  // "noiseTexelSize".
  paramHandles.assign(n, -1);
  dimensionHandles.assign(n, -1);
  texelHandles.assign(n, -1);
  for (size_t k = 0; k < n; ++k) {
    const EffectParameterInfo& p = info->params[k];
    if (p.type == FXPARAM_SAMPLER) {
      paramHandles[k] = Shader_GetSamplerRegister(shader, p.name.c_str());
      dimensionHandles[k] = Shader_GetUniform(shader, (p.name + "Dimensions").c_str());
      texelHandles[k] = Shader_GetUniform(shader, (p.name + "TexelSize").c_str());
    } else {
      paramHandles[k] = Shader_GetUniform(shader, p.name.c_str());
    }
  }
}

FilterHost::~FilterHost() = default;

void FilterHost::Free(bool recycleMap) {
  // Only this path runs PreFree; FreeDeferred goes straight to releasing the members into the
  // given list. Both end in delete this, so the host must not be touched afterwards.
  PreFree();
  FreeMembers(recycleMap, nullptr);
  delete this;
}

void FilterHost::FreeDeferred(bool recycleMap, GCDeferredFreeList* list) {
  FreeMembers(recycleMap, list);
  delete this;
}

float FilterHost::TimeModulated(float v, float period, double seconds) {
  if (!(period > 0) || v == 0) return v;
  // The span is the time one cycle takes, so a larger |v| cycles faster. With v = 2, period = 10
  // and seconds = 7 the span is 5, fmod leaves 2 and the result is 0.4; v = -2 gives -0.4. A zero
  // v returns early, which also keeps the division defined.
  const double span = double(period) / std::fabs(double(v));
  return float((v < 0 ? -1.0 : 1.0) * std::fmod(seconds, span) / span);
}

void FilterHost::Step() {
  const int64_t now = Effects_Now();
  // The first step only records the start, so elapsed stays 0 until the second. A first reading of
  // 5000000 and a later one of 5016000 leave 16000, which LayerEnd uploads as 0.016 seconds.
  if (startTime < 0)
    startTime = now;
  else
    elapsed = now - startTime;
}

void FilterHost::Cleanup() { layerSurface = -1; }

void FilterHost::RoomEnd() {
  if (layerSurface >= 0) Surface_Free(layerSurface, false);
  // The id must go back to -1, since LayerEnd and FilterHost_HoldsLayerSurface both take 0 or more
  // as a layer still being redirected.
  layerSurface = -1;
}

bool FilterHost::SingleLayer() {
  bool found = false;
  RValue* v = Effect_GetMember(this, "vxAffectsSingleLayerOnly", &found);
  // A missing member counts as false, which makes the filter a full-screen one.
  return found && v && RValue_AsReal(v) != 0;
}

void FilterHost::LayerBegin() {
  if (!InNormalDraw() || !SingleLayer()) return;
  int32_t w = 0, h = 0;
  const int32_t bound = Surface_GetTarget();
  // The temporary surface takes the size of whatever the layer would have drawn to: the bound
  // surface if there is one, else the current target.
  if (bound >= 0 && Surface_Exists(bound)) {
    w = Surface_GetWidth(bound);
    h = Surface_GetHeight(bound);
  } else {
    Graphics_GetTargetSize(&w, &h);
  }
  if (w <= 0 || h <= 0) return;
  layerSurface = g_EffectsManager.TempSurface_Acquire(w, h);
  if (layerSurface < 0) return;
  Graphics_GetMatrix(MATRIX_WORLD, &savedWorld);
  Graphics_GetMatrix(MATRIX_VIEW, &savedView);
  Graphics_GetMatrix(MATRIX_PROJECTION, &savedProjection);
  // Undoes the camera's vertical flip by negating the Y scale, so that handing the saved
  // projection back through ApplyView, here and again in LayerEnd, doesn't flip it twice.
  if (g_draw.applyCamera && VerticalSign() != -1.0f) {
    Matrix4x4 flip = Identity();
    flip.m[5] = -1;
    Matrix_MultiplyInto(&savedProjection, &savedProjection, &flip);
  }
  // If the redirect fails, the surface goes back to the pool and the id is reset before any state
  // is pushed, so LayerEnd won't pop a state that was never saved.
  if (!Surface_SetTarget(0, layerSurface, -1)) {
    g_EffectsManager.TempSurface_Release(layerSurface);
    layerSurface = -1;
    return;
  }
  // Pixels the layer never touches must stay at alpha 0, because the composite in LayerEnd keeps
  // the target in proportion to one minus source alpha.
  GR_Draw_Clear_Alpha(0, 0.0);
  Graphics_SetMatrix(MATRIX_WORLD, savedWorld);
  ApplyView(false, savedView, savedProjection);
  RenderStateManager& rs = g_RenderStateManager;
  // Stays pushed while the layer draws; the matching pop is at the start of LayerEnd's
  // single-layer path.
  rs.PushState();
  // Only the plain blend pair is adjusted, leaving a custom blend alone. The alpha channel then
  // accumulates coverage as s * (1 - d) + d: 0.5 drawn over 0.5 gives 0.75, which the later
  // composite needs as its true opacity.
  if (rs.GetState(RS_SEPARATEALPHABLENDENABLE) == 0 && rs.GetState(RS_SRCBLEND) == 5 && rs.GetState(RS_DESTBLEND) == 6) {
    rs.SetState(RS_SEPARATEALPHABLENDENABLE, 1);
    rs.SetState(RS_SRCBLENDALPHA, 8);   // inverse destination alpha
    rs.SetState(RS_DESTBLENDALPHA, 2);  // one
  }
}

void FilterHost::LayerEnd() {
  if (!InNormalDraw()) return;
  const int32_t source = Surface_GetTarget();
  if (source < 0 || !Surface_Exists(source)) return;
  // For a redirected layer the bound target is still the temporary surface, so the size is read
  // before the target is reset.
  const int32_t w = Surface_GetWidth(source), h = Surface_GetHeight(source);
  RenderStateManager& rs = g_RenderStateManager;
  const bool single = layerSurface >= 0;
  int32_t temp = -1;
  if (single) {
    // Undoes LayerBegin in reverse order: state, target, then matrices. The captures below must
    // come after it, so that what is restored at the end belongs to the outer target.
    rs.PopState(true);
    Surface_ResetTarget();
    Graphics_SetMatrix(MATRIX_WORLD, savedWorld);
    ApplyView(true, savedView, savedProjection);
  } else {
    temp = g_EffectsManager.TempSurface_Acquire(w, h);
    if (temp < 0) return;
  }
  ShaderRecord* previousShader = Shader_GetCurrent();
  Matrix4x4 world, view, projection;
  Graphics_GetMatrix(MATRIX_WORLD, &world);
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  Graphics_GetMatrix(MATRIX_PROJECTION, &projection);
  const float depth = g_GraphicsDrawDepth;
  rs.PushState();
  float camX = 0, camY = 0;
  // A failed query may have left partial values behind, so both are set back to 0.
  if (g_draw.cameraOffset && !g_draw.cameraOffset(&camX, &camY)) camX = camY = 0;
  if (!single) Surface_SetTarget(0, temp, -1);

  Shader_SetPending(shader);
  Shader_Flush();
  rs.SetState(RS_ZENABLE, 0);
  rs.SetState(RS_ZWRITEENABLE, 0);
  rs.SetState(RS_ALPHABLENDENABLE, 0);
  rs.SetState(RS_COLORWRITEENABLE, 15);
  rs.SetState(RS_CULLMODE, 0);  // no culling
  const Matrix4x4 identity = Identity();
  // With identity matrices the quad's coordinates are clip-space positions, which run from -1 to 1
  // on both axes.
  Graphics_SetMatrices(&identity, &identity, &identity);

  const double seconds = double(elapsed) / 1000000.0;
  const float t = float(seconds);
  if (uVTime >= 0) Shader_SetUniformF(uVTime, 1, &t);
  if (uPTime >= 0) Shader_SetUniformF(uPTime, 1, &t);
  SetVec2(uDimensions, w > 0 ? float(w) : 0, h > 0 ? float(h) : 0);
  SetVec2(uTexelSize, w > 0 ? 1.0f / float(w) : 0, h > 0 ? 1.0f / float(h) : 0);
  SetVec2(uCamOffset, camX, camY);
  if (uPreMultiply >= 0) {
    // Matches the blend set further down: the single-layer composite uses a source factor of one,
    // so the shader has to output premultiplied colour, while the full-screen pass writes
    // unblended.
    const float pm = single ? 1.0f : 0.0f;
    Shader_SetUniformF(uPreMultiply, 1, &pm);
  }
  const size_t n = info ? info->params.size() : 0;
  for (size_t k = 0; k < n && k < paramHandles.size(); ++k) {
    const EffectParameterInfo& p = info->params[k];
    bool found = false;
    RValue* member = Effect_GetMember(this, p.name.c_str(), &found);
    if (!found || !member) continue;
    const int32_t handle = paramHandles[k];
    if (p.type == FXPARAM_FLOAT || p.type == FXPARAM_INT || p.type == FXPARAM_BOOL) {
      if (handle < 0) continue;
      const bool isArray = RValue_Kind(member) == VALUE_ARRAY && member->arr;
      // Gathered on the heap and cut to what the uniform holds: a long script array cannot write
      // past the uniform or the stack.
      const int32_t length = isArray ? member->arr->length : 1;
      // A 10-value array for a 4-value uniform uploads 4. The floor of 1 still lets a scalar
      // through when the capacity is unknown, and an empty array gives a count of 0 with a
      // one-element buffer behind it.
      const int32_t count = std::min(length, std::max(UniformCapacity(shader, handle), 1));
      if (p.type == FXPARAM_FLOAT) {
        std::vector<float> values(size_t(std::max(count, 1)));
        for (int32_t i = 0; i < count; ++i) {
          const RValue* e = isArray ? &member->arr->items[i] : member;
          values[size_t(i)] = TimeModulated(float(RValue_AsReal(e)), p.period, seconds);
        }
        if (isArray)
          Shader_SetUniformFArray(handle, count, values.data());
        else
          Shader_SetUniformF(handle, 1, values.data());
      } else {
        std::vector<int32_t> values(size_t(std::max(count, 1)));
        for (int32_t i = 0; i < count; ++i) values[size_t(i)] = RValue_AsInt32(isArray ? &member->arr->items[i] : member);
        if (isArray)
          Shader_SetUniformIArray(handle, count, values.data());
        else
          Shader_SetUniformI(handle, 1, values.data());
      }
    } else if (p.type == FXPARAM_SAMPLER) {
      int32_t sw = 0, sh = 0;
      GPUTexture* tex = SpriteTexture(RValue_AsInt32(member), &sw, &sh);
      if (!tex || handle < 0 || handle >= kSamplerStages) continue;
      // Vertices already batched belong to the earlier bindings, so they are drawn before the
      // stage's texture changes.
      VertexBuilder_Flush();
      Graphics_SetTexture(handle, tex);
      SetVec2(dimensionHandles[k], float(sw), float(sh));
      SetVec2(texelHandles[k], sw > 0 ? 1.0f / float(sw) : 0, sh > 0 ? 1.0f / float(sh) : 0);
      rs.SetSamplerState(handle, SS_ADDRESSU, p.repeat ? 0 : 1);
      rs.SetSamplerState(handle, SS_ADDRESSV, p.repeat ? 0 : 1);
      rs.SetSamplerState(handle, SS_MAGFILTER, p.filter ? 1 : 0);
      rs.SetSamplerState(handle, SS_MINFILTER, p.filter ? 1 : 0);
    }
  }
  // Composites premultiplied colour as source + target * (1 - source alpha). The full-screen path
  // keeps blending off, as it replaces the whole picture.
  if (single) {
    rs.SetState(RS_ALPHABLENDENABLE, 1);
    rs.SetState(RS_SEPARATEALPHABLENDENABLE, 0);
    rs.SetState(RS_SRCBLEND, 2);   // one
    rs.SetState(RS_DESTBLEND, 6);  // inverse source alpha
  }
  Graphics_SetDrawDepth(0);
  int32_t port[4];
  int32_t viewSurface = -1;
  // A view that draws to its own surface may use all of it; otherwise the scissor keeps the pass
  // inside the view's port on the shared target.
  if (g_draw.currentViewPort && g_draw.currentViewPort(port, &viewSurface)) {
    if (viewSurface >= 0 && Surface_Exists(viewSurface))
      Graphics_SetScissor(0, 0, w, h);
    else
      Graphics_SetScissor(port[0], port[1], port[2], port[3]);
  }
  // The quad covers clip space exactly. For 640 by 360 and sign 1 it starts at (-1, 1) with scales
  // 2/640 and -2/360, so it ends at (1, -1); sign -1 starts at the bottom and grows upwards.
  const float sign = VerticalSign();
  const int32_t drawn = single ? layerSurface : source;
  const int32_t dw = single ? Surface_GetWidth(drawn) : w, dh = single ? Surface_GetHeight(drawn) : h;
  if (dw > 0 && dh > 0)
    Surface_DrawExt(drawn, -1, sign, 2.0f / float(dw), sign * (-2.0f / float(dh)), 0, 0xFFFFFF, 1);
  // The batched quad has to be drawn while the filter shader, its uniforms and the surface are
  // still in place, before the release below.
  VertexBuilder_Flush();
  if (single) {
    g_EffectsManager.TempSurface_Release(layerSurface);
    layerSurface = -1;
  } else {
    Surface_ResetTarget();
    Graphics_SetViewport(0, 0, w, h);
    // The filtered picture goes back over the whole source unblended: a texel copy where nothing
    // of the draw's state (alpha test, fog, stencil) could change what lands, else the quad drawn.
    Shader_SetPending(nullptr);
    Shader_Flush();
    const bool copied = rs.GetState(RS_ALPHATESTENABLE) == 0 && rs.GetState(RS_FOGENABLE) == 0 &&
                        rs.GetState(RS_STENCILENABLE) == 0 && Surface_CopyTexels(source, temp);
    if (!copied) {
      Graphics_SetMatrices(&identity, &identity, &identity);
      Surface_DrawExt(temp, -1, sign, 2.0f / float(w), sign * (-2.0f / float(h)), 0, 0xFFFFFF, 1);
      VertexBuilder_Flush();
    }
    g_EffectsManager.TempSurface_Release(temp);
  }
  // Pairs with the push made before the shader was set; the shader, depth and matrices aren't part
  // of that push and are put back one by one.
  rs.PopState(true);
  Shader_SetPending(previousShader);
  Shader_Flush();
  Graphics_SetDrawDepth(depth);
  Graphics_SetMatrices(&world, &view, &projection);
}
