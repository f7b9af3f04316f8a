// The GPU state built-ins: getters and setters of the render and sampler states of the render-state
// manager, the GPU state stack, the state map of gpu_get_state / gpu_set_state, the scissor
// rectangle, the draw depth, sprite culling and the batch flushes. Each checks its argument count,
// converts its arguments and calls one manager function.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

// Registers the 102 GPU built-ins in their fixed order, from gpu_get_alphatestenable to
// draw_texture_flush (called by the 3-D registrar after the matrices).
void GPUState_RegisterBuiltins();

// What gpu_get_state and gpu_set_state need of the data-structure module, which installs it. Until
// then gpu_get_state answers -1 with a console line and gpu_set_state finds no map.
struct GpuStateMapServices {
  // The data-structure lock ("DsMutex"), held while a map is read or written.
  void (*lock)() = nullptr;
  void (*unlock)() = nullptr;
  // A new empty ds_map: its index, or -1.
  int32_t (*create)() = nullptr;
  bool (*exists)(int32_t map) = nullptr;
  void (*addReal)(int32_t map, const char* key, double value) = nullptr;
  // Calls visit for every entry, in the map's bucket order.
  void (*forEach)(int32_t map, void (*visit)(const RValue* key, const RValue* value, void* user), void* user) = nullptr;
};
// Installs the services (copied); null removes them.
void GPUState_SetMapServices(const GpuStateMapServices* services);

// The state map's keys: the 26 render states, in the order gpu_get_state adds them, and the ten
// sampler keys (each followed by the stage number 0 to 7).
struct GpuStateKey {
  const char* key;
  int state;
  bool isFloat;
};
extern const GpuStateKey kGpuRenderStateKeys[26];
extern const GpuStateKey kGpuSamplerStateKeys[10];
