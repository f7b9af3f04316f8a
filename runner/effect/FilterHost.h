// The shader filter host: the script object (kind 21, class "FilterHost") behind a filter effect,
// with the native methods the room drawer calls around each layer it draws.
//
// A single-layer filter ("vxAffectsSingleLayerOnly" true) redirects its layer's drawing into a
// cleared temporary surface in "layer_begin" and composites that surface through the filter's
// shader onto the target in "layer_end", with premultiplied alpha. A full-screen filter does
// nothing in "layer_begin"; its "layer_end" runs the shader over everything drawn so far into the
// bound surface, through a temporary surface. Both act only during the normal Draw event (8, 0)
// and only with a surface bound at stage 0 when the layer ends.
//
// Temporary surfaces come from the effects manager's pool (EffectsManager::TempSurface_Acquire).
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Matrix.h"

struct ShaderRecord;
struct EffectInfo;

class FilterHost : public KZObjectBase {
 public:
  ShaderRecord* shader = nullptr;
  const EffectInfo* info = nullptr;
  int32_t layerSurface = -1;
  int64_t startTime = -1, elapsed = 0;  // microseconds
  // Uniform handles of the effect uniforms (-1 when the shader lacks one).
  int32_t uVTime = -1, uPTime = -1, uDimensions = -1, uTexelSize = -1, uCamOffset = -1, uPreMultiply = -1;
  // Per parameter: its uniform handle (a sampler's stage), and for samplers the "Dimensions" and
  // "TexelSize" uniforms.
  std::vector<int32_t> paramHandles, dimensionHandles, texelHandles;
  Matrix4x4 savedWorld, savedView, savedProjection;

  FilterHost(ShaderRecord* shader, const EffectInfo* info);
  ~FilterHost() override;
  void Free(bool recycleMap) override;
  void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;

  // The native methods' bodies.
  void Step();
  void Cleanup();
  void RoomEnd();
  void LayerBegin();
  void LayerEnd();
  bool SingleLayer();

  // The value a float parameter is uploaded with at `seconds`: with a period above 0 and v not 0,
  // sign(v) x fmod(t, P / |v|) / (P / |v|).
  static float TimeModulated(float v, float period, double seconds);
};

// What filters need of the room drawer and cameras. Each member may be null: the render target's
// vertical sign is then 1, matrices go straight to the transform block (no camera applies them),
// the camera offset is (0, 0) and the room uses no views.
struct FilterDrawServices {
  float (*verticalSign)() = nullptr;
  // Gives the active camera (with `fallback`, the camera manager's fallback camera) the matrices and
  // applies them.
  void (*applyCamera)(bool fallback, const Matrix4x4& view, const Matrix4x4& projection) = nullptr;
  // The active camera's view x and y; false without an active camera.
  bool (*cameraOffset)(float* x, float* y) = nullptr;
  // With views: the current view's port scaled by the view-port scale (x, y, width, height) and the
  // surface it draws into (-1 none); false when the room uses no views.
  bool (*currentViewPort)(int32_t port[4], int32_t* surface) = nullptr;
};
void FilterHost_SetDrawServices(const FilterDrawServices* services);
// Whether an effect host is a single-layer filter between its "layer_begin" and "layer_end": it
// holds its layer surface, bound as the target until the end resets it.
bool FilterHost_HoldsLayerSurface(const KZObjectBase* host);
