// The state-object cache between the render-state manager and the device. Each committed
// render or sampler state is written into the description it belongs to, which is marked dirty;
// just before each draw StateManager_Apply turns every dirty description into a new device
// object (the old one is released first; there is no lookup by key) and refreshes the built-in
// pipelines' constant buffers.
#pragma once
#include <cstdint>

enum : uint32_t {
  SM_DIRTY_MATRICES = 0x1,
  SM_DIRTY_BLEND = 0x2,
  SM_DIRTY_DEPTHSTENCIL = 0x4,
  SM_DIRTY_RASTER = 0x8,
  SM_DIRTY_SAMPLER0 = 0x10,  // << stage, stages 0-7
  SM_DIRTY_PS_CONSTANTS = 0x1000,
  SM_DIRTY_VS_CONSTANTS = 0x2000,
  SM_DIRTY_LIGHTS = 0x4000,
  SM_DIRTY_ALL_DESCRIPTIONS = 0x3FFE,  // every flag from 0x2 to 0x2000
  SM_DIRTY_CONSTANT_BUFFERS = 0x1 | 0x1000 | 0x2000 | 0x4000,
};

// One light as the lights buffer needs it (kind 0 directional, 1 point).
struct GraphicsLightRecord {
  bool enabled = false;
  int kind = 0;
  float vector[3] = {0, 0, 0};
  float range = 0;
  float colour[4] = {0, 0, 0, 0};
};

void StateManager_SetRenderState(int id, uint32_t value);
void StateManager_SetSamplerState(int stage, int state, uint32_t value);
void StateManager_ResetDescriptions();
void StateManager_TakeSnapshot();
void StateManager_RestoreSnapshot();
void StateManager_Apply(bool withConstantBuffers);
void StateManager_Release();
void StateManager_MarkDirty(uint32_t flags);
uint32_t StateManager_GetDirtyFlags();
// Lighting enable as last committed (the batcher picks the lit or unlit 3-D pipeline by it).
bool StateManager_GetLightingEnable();
// Fog or the alpha test is on: the built-in pixel shaders must finish each pixel with them.
bool StateManager_GetPixelFinishEnable();
// The lights module hands its lights and ambient colour here; each call marks the lights buffer.
void StateManager_SetLight(int index, const GraphicsLightRecord& light);
void StateManager_SetAmbient(const float rgba[4]);
