// The room layers as the effects manager sees them: rooms of the room table, their layers in layer
// order, each layer's authored effect and its effect value and flags.
#include <vector>

#include "runner/effect/Effects.h"
#include "runner/effect/EffectLayers.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"
#include "runner/room/RoomTable.h"

namespace {

// Rooms and layers cross the interface as void* and are cast back here unchecked, so a caller must
// hand back only pointers of the right sort, never a layer where a room is wanted.
class CRoomEffectLayers final : public IEffectLayers {
 public:
  void ForEachRoom(const std::function<void(void* room)>& fn) override {
    const int32_t count = Room_GetCount();
    for (int32_t i = 0; i < count; ++i)
      if (CRoom* room = Room_GetByIndex(i)) fn(room);
  }

  void* CurrentRoom() override { return g_RunRoom; }

  void ForEachLayer(void* room, const std::function<void(const EffectLayerView& layer)>& fn) override {
    if (!room) return;
    std::vector<EffectLayerParam> params;
    // next is read after fn returns, so fn must not destroy the layer it is given: CLayer::Reset
    // clears next when the record goes back to its pool.
    for (CLayer* layer = static_cast<CRoom*>(room)->layers.first; layer; layer = layer->next) {
      EffectLayerDescription description;
      EffectLayerView view;
      view.layer = layer;
      view.name = layer->name;
      view.visible = layer->visible;
      if (const LayerEffectInfo* info = layer->effectInfo) {
        // The vector is reused from layer to layer: assign resets its entries, and a negative
        // paramCount becomes 0 instead of a huge size_t.
        params.assign(size_t(info->paramCount > 0 ? info->paramCount : 0), EffectLayerParam{});
        for (size_t p = 0; p < params.size(); ++p) {
          const LayerEffectParam& from = info->params[p];
          params[p].name = from.name;
          params[p].kind = from.kind;
          params[p].count = from.count;
          params[p].values = from.values;
        }
        description.effect = info->type;
        description.paramCount = int32_t(params.size());
        // Taken after assign, which may move the storage. fn must not keep the description or this
        // array beyond its call.
        description.params = params.data();
        description.singleLayer = info->singleLayerOnly;
        view.description = &description;
      }
      fn(view);
    }
  }

  const RValue* GetEffect(void* layer) override { return &static_cast<CLayer*>(layer)->effect; }

  // Layer_SetFX gives the layer a collector proxy when the value is an object and stores it
  // through the write barrier; the proxy is what marks the effect.
  void SetEffect(void* layer, const RValue* value) override { Layer_SetFX(static_cast<CLayer*>(layer), value); }

  // Brings the requested state into force: a change to effectToBeEnabled reaches effectEnabled
  // when this runs.
  bool UpdateEffectEnabled(void* layer) override {
    CLayer* l = static_cast<CLayer*>(layer);
    l->effectEnabled = l->effectToBeEnabled;
    return l->effectEnabled;
  }

  void AddEffectLayer(void* room, void* layer) override {
    CRoom::AddFxLayer(static_cast<CRoom*>(room), static_cast<CLayer*>(layer)->id);
  }

  void ClearEffectLayers(void* room) override { CRoom::ClearFxLayers(static_cast<CRoom*>(room)); }
};

}  // namespace

IEffectLayers* Layer_EffectLayers() {
  static CRoomEffectLayers layers;
  return &layers;
}

void Layer_InstallEffectLayers() { Effects_SetLayers(Layer_EffectLayers()); }
