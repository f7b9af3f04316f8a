// What the effects manager needs of room layers. The layer module implements it over its own room
// and layer records (Effects_SetLayers); rooms and layers travel as that module's pointers, which
// the manager only hands back.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>

struct RValue;

// One parameter value list of an effect authored on a layer in the room data: kind 1 floats,
// 2 int32s, 3 bool bytes, 4 sprite-name texts.
struct EffectLayerParam {
  const char* name = nullptr;
  int32_t kind = 1;
  int32_t count = 0;
  const void* values = nullptr;  // count floats, int32s, bytes or const char* pointers
};

// The effect the room data gives a layer (null when it gives none).
struct EffectLayerDescription {
  const char* effect = nullptr;  // the effect's name
  int32_t paramCount = 0;
  const EffectLayerParam* params = nullptr;
  bool singleLayer = true;
};

// One layer as the manager sees it.
struct EffectLayerView {
  void* layer = nullptr;  // the layer module's record
  const char* name = nullptr;
  bool visible = true;
  const EffectLayerDescription* description = nullptr;
};

class IEffectLayers {
 public:
  virtual ~IEffectLayers() = default;
  // Every room of the room table, in order (start-up and game end walk them all).
  virtual void ForEachRoom(const std::function<void(void* room)>& fn) = 0;
  // The current room, or null.
  virtual void* CurrentRoom() = 0;
  // The room's layers in layer order.
  virtual void ForEachLayer(void* room, const std::function<void(const EffectLayerView& layer)>& fn) = 0;
  // The layer's effect value (undefined, a number or an effect instance).
  virtual const RValue* GetEffect(void* layer) = 0;
  // Stores the layer's effect value (`Layer_SetFX`).
  virtual void SetEffect(void* layer, const RValue* value) = 0;
  // Copies the pending effect-enabled flag into the effect-enabled flag; returns the latter.
  virtual bool UpdateEffectEnabled(void* layer) = 0;
  // The room's set of effect layers.
  virtual void AddEffectLayer(void* room, void* layer) = 0;
  virtual void ClearEffectLayers(void* room) = 0;
};
