// The effects manager: effect instances, the layer effects of the rooms, their per-frame step and
// room hooks, the filters' temporary-surface pool, and the members the fx built-ins read and write.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "runner/code/Code_Function.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/effect/EffectLayers.h"
#include "runner/effect/Effects.h"
#include "runner/effect/FilterHost.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Surface.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/platform/Timing.h"
#include "runner/run/RunModules.h"
#include "runner/script/Script.h"
#include "runner/shader/Shader.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"

// Turns effect names into live effect instances, attaches them to room layers and runs their
// methods. A name resolves to a cached description, CreateEffect builds a filter or script host
// from it and writes the default values as members on that host, and the layer then holds the
// instance wrapping it. Step, room hooks and the fx built-ins all reach the effect through those
// host members, so a parameter has no second copy to keep in step. The layer interface must be set
// before Init, which otherwise creates no layer effects. The frame counter is shared by the
// once-per-frame step stamps and the ageing of pooled surfaces.
EffectsManager g_EffectsManager;

namespace {

IEffectLayers* g_layers = nullptr;
int64_t (*g_clock)() = nullptr;
// Shared prototype of the structs Effect_GetParameters returns, valid only while the lifetime id
// stored beside it matches the collector's current one.
KZObjectBase* g_paramPrototype = nullptr;
uint32_t g_paramPrototypeLifetime = 0;

RValue Int32Value(int32_t n) {
  RValue v;
  // Clears the whole 64-bit payload first, because the 32-bit store that follows covers only part
  // of it.
  v.v64 = 0;
  v.v32 = n;
  v.flags = 0;
  v.kind = VALUE_INT32;
  return v;
}

// Sets a member through the collector's write rules.
void SetMember(KZObjectBase* object, const char* name, const RValue* value) {
  // Opened before the slot is looked up, so that fetching the slot and assigning it both happen
  // inside the write scope.
  GCWriteScope scope(object);
  RValue_Assign(KZObjectBase_GetVarRefByName(object, name), value);
}

// Reads one value, padding past the end of the block: floats and ints give 0, bools 0, samplers
// -1. A parameter of four floats whose block holds 0.5 and 1 therefore reads as 0.5, 1, 0, 0.
// Sprite names are resolved here, at the moment the member is set, not when the description is
// parsed.
RValue ValueOf(int32_t type, const EffectValueBlock& b, size_t i) {
  switch (type) {
    case FXPARAM_FLOAT: {
      RValue v;
      RValue_SetReal(&v, i < b.floats.size() ? double(b.floats[i]) : 0.0);
      return v;
    }
    case FXPARAM_INT: return Int32Value(i < b.ints.size() ? b.ints[i] : 0);
    case FXPARAM_BOOL: return Int32Value(i < b.bools.size() && b.bools[i] ? 1 : 0);
    default: return Int32Value(i < b.names.size() ? Sprite_Find(b.names[i].c_str()) : -1);
  }
}

// The values of a room-data parameter as a value block of the given type.
EffectValueBlock BlockFromLayer(const EffectLayerParam& p) {
  EffectValueBlock b;
  b.present = true;
  const int32_t n = std::max(p.count, 0);
  // A negative count or a null value pointer leaves the block empty but still marked present.
  // ValueOf then supplies the padding, so a count of 3 with no values still sets three entries.
  for (int32_t i = 0; i < n && p.values; ++i) {
    switch (p.kind) {
      case FXPARAM_FLOAT: b.floats.push_back(static_cast<const float*>(p.values)[i]); break;
      case FXPARAM_INT: b.ints.push_back(static_cast<const int32_t*>(p.values)[i]); break;
      case FXPARAM_BOOL: b.bools.push_back(static_cast<const uint8_t*>(p.values)[i]); break;
      // Any kind other than 1 to 3 is read as an array of text pointers, so the room data must
      // really hold pointers there. A null text becomes an empty name to keep the indices aligned.
      default: {
        const char* t = static_cast<const char* const*>(p.values)[i];
        b.names.push_back(t ? t : "");
      }
    }
  }
  return b;
}

// Stored on script hosts as "@@Dispose@@" by CreateEffect. It forwards to the struct's own
// "cleanup" method, and does nothing when the struct has none.
void F_StructDispose(RValue&, CInstance* self, CInstance*, int32_t, RValue*) {
  Effect_CallMethod(reinterpret_cast<KZObjectBase*>(self), "cleanup", 0, nullptr);
}

// Gatekeeper of the fx built-ins: returns null for anything that is not an effect instance, and
// also for an instance whose host has been cleared by PreFree, so callers may use the host
// unchecked.
EffectInstance* InstanceOf(const RValue* value) {
  if (!EffectsManager::IsEffectInstance(value)) return nullptr;
  auto* fx = static_cast<EffectInstance*>(value->obj);
  return fx->host ? fx : nullptr;
}

// Searches the declared parameters, not the host's members. This keeps scripts from reading or
// writing other host members, such as "vxAffectsSingleLayerOnly" or the methods, through the
// parameter built-ins unless the description declares that name.
const EffectParameterInfo* FindParam(const EffectInstance* fx, const char* name) {
  if (!fx->info || !name) return nullptr;
  for (const EffectParameterInfo& p : fx->info->params)
    if (p.name == name) return &p;
  return nullptr;
}

KZObjectBase* ParameterPrototype() {
  // A pointer cached under an earlier collector lifetime must not be reused, so a changed id leads
  // to a new prototype being built and rooted.
  if (g_paramPrototype && g_paramPrototypeLifetime == GC_GetLifetimeId()) return g_paramPrototype;
  KZObjectBase* p = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
  p->className = "[[EffectParameterObject]]";
  p->flags |= kObjFlagExtensible;
  p->getHook = JS_StandardGetHook;
  p->prototype = JS_GetObjectPrototype();
  if (p->prototype) GC_WriteBarrier(p, p->prototype);
  // Rooted before the toString function is created, since nothing else refers to the new prototype
  // yet and that allocation comes next.
  GC_AddPermanentRoot(p);
  CScriptRef* toString = JS_CreateBuiltinFunction(Struct_DefaultToString, 0, false);
  RValue fn;
  RValue_InitObject(&fn, toString);
  p->AddValue("toString", &fn, kMemberConfigurable | kMemberWritable);
  GC_WriteBarrier(p, toString);
  g_paramPrototype = p;
  g_paramPrototypeLifetime = GC_GetLifetimeId();
  return p;
}

}  // namespace

// ---- effect instances ----

EffectInstance::EffectInstance(KZObjectBase* h, const EffectInfo* i, int32_t s)
    : KZObjectBase(0, VALUE_UNSET), host(h), info(i), serial(s) {
  objectKind = kObjectKindEffectInstance;
  className = "Effect";
  // Registration comes before the barrier, so the collector already knows this object when it is
  // told about the reference to the host.
  GC_RegisterObject(this);
  if (host) GC_WriteBarrier(this, host);
}

EffectInstance::~EffectInstance() = default;

bool EffectInstance::Mark(uint32_t* markBits, int32_t bitCount) {
  // The host is queued only when the base class reports that marking should go on. It must be
  // queued here because it is a plain C++ field, which the base class cannot know about; without
  // this the host could be collected while the effect is in use.
  if (!KZObjectBase::Mark(markBits, bitCount)) return false;
  if (host) GC_QueueForMark(host, false);
  return true;
}

void EffectInstance::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) {
  KZObjectBase::ForEachReference(fn, ctx);
  if (host) fn(host, ctx);
}

void EffectInstance::Free(bool recycleMap) {
  // Drops the host pointer without freeing the host, which is a collected object of its own. The
  // object is gone after the delete, so nothing may touch it afterwards.
  PreFree();
  FreeMembers(recycleMap, nullptr);
  delete this;
}

void EffectInstance::FreeDeferred(bool recycleMap, GCDeferredFreeList* list) {
  FreeMembers(recycleMap, list);
  delete this;
}

void EffectInstance::PreFree() {
  host = nullptr;
  KZObjectBase::PreFree();
}

// ---- members and methods ----

RValue* Effect_GetMember(KZObjectBase* object, const char* name, bool* found) {
  RValue* v = (object && name) ? KZObjectBase_FindVarByName(object, name) : nullptr;
  // An unset slot counts as absent, while a member holding undefined counts as found.
  if (found) *found = v != nullptr && RValue_Kind(v) != VALUE_UNSET;
  return (v && RValue_Kind(v) != VALUE_UNSET) ? v : nullptr;
}

bool Effect_CallMethod(KZObjectBase* object, const char* method, int32_t argc, RValue* args, RValue* result) {
  if (!object || !method) return false;
  // The object's own member first (hosts keep their methods there), then its prototype chain.
  RValue fn;
  if (RValue* own = KZObjectBase_FindVarByName(object, method); own && own->Kind() == VALUE_OBJECT)
    fn = *own;
  else
    JS_GetPropertyValue(object, &fn, method);
  // Anything that is not a method object ends the call here, which makes hooks such as "step" and
  // "cleanup" optional for a host. The result is also false when the method was found but its call
  // did not return JS_OK.
  if (fn.Kind() != VALUE_OBJECT || !fn.obj || fn.obj->objectKind != OBJECT_KIND_METHOD) return false;
  RValue scratch;
  CInstance* self = reinterpret_cast<CInstance*>(object);
  return JS_CallMethod(self, self, result ? result : &scratch, &fn, argc, args) == JS_OK;
}

void Effect_SetMemberFromValues(KZObjectBase* host, const char* name, int32_t type, int32_t count,
                                const EffectValueBlock& values) {
  if (!host || !name) return;
  // A count of 0 or 1 stores a bare value and not a one-entry array. With 0 the value is the
  // padding from ValueOf, for instance 0.0 for a float.
  if (count < 2) {
    RValue v = ValueOf(type, values, 0);
    SetMember(host, name, &v);
    return;
  }
  RValue array;
  Array_MakeValue(&array, host);
  {
    GCWriteScope scope(host);
    // Runs from the last index down, so the first store already reaches the array's full length.
    // The array becomes a member of the host only once it is filled.
    for (int32_t i = count - 1; i >= 0; --i) {
      RValue v = ValueOf(type, values, size_t(i));
      Array_SetElement(&array, &v, host, i);
    }
  }
  SetMember(host, name, &array);
}

// ---- the manager ----

bool EffectsManager::IsEffectInstance(const RValue* value) {
  return value && RValue_Kind(value) == VALUE_OBJECT && value->obj &&
         value->obj->objectKind == kObjectKindEffectInstance;
}

KZObjectBase* EffectsManager::GetEffectHost(const RValue* value) {
  return IsEffectInstance(value) ? static_cast<EffectInstance*>(value->obj)->host : nullptr;
}

const EffectInfo* EffectsManager::GetEffectInfo(const char* name) {
  if (!name) return nullptr;
  // A description is built once per name; later changes to the "_info" global have no effect while
  // the name stays registered.
  if (EffectInfo* known = Lookup(name)) return known;
  EffectInfo* info = nullptr;
  const std::string global = std::string(name) + "_info";
  KZObjectBase* g = GC_GetGlobalObject();
  RValue* text = g ? KZObjectBase_FindVarByName(g, global.c_str()) : nullptr;
  const char* json = text ? RValue_StringOrNull(text) : nullptr;
  if (json) {
    Graphics_DebugPrintf("Info string found for filter/effect \"%s\":\n%s\n", name, json);
    std::string error;
    info = EffectInfo_Parse(json, std::strlen(json), name, &error);
    // A text that fails to parse is reported and nothing is registered for the name, so it does
    // not fall back to the naming rule.
    if (!info) {
      VM_ErrorText(error.c_str());
      return nullptr;
    }
  } else {
    info = EffectInfo_MakeDefault(name);
  }
  AddEffectInfo(name, info);
  return info;
}

EffectInstance* EffectsManager::CreateEffect(const char* name) {
  const EffectInfo* info = GetEffectInfo(name);
  if (!info) return nullptr;
  KZObjectBase* host = nullptr;
  if (info->kind == EFFECT_KIND_SCRIPT) {
    const int32_t script = Script_FindByName(info->target.c_str());
    int32_t newIndex = -1;
    // Script effects are built by running the constructor through this built-in, with the script
    // index passed as a real. An unknown script gives up before anything has been created.
    if (script < 0 || !Code_Function_Find("@@NewVXLObject@@", &newIndex)) return nullptr;
    RValue arg;
    RValue_SetReal(&arg, double(script));
    RValue* args[1] = {&arg};
    RValue made;
    // The constructor runs with the manager's own instance as self and other, which is why Init
    // creates that instance before it makes the layer effects.
    CInstance* self = reinterpret_cast<CInstance*>(m_instance);
    VM_CallBuiltin(self, self, &made, 1, newIndex, args);
    if (made.Kind() != VALUE_OBJECT || !made.obj) return nullptr;
    host = made.obj;
    CScriptRef* dispose = JS_CreateBuiltinFunction(F_StructDispose, 0, false);
    RValue fn;
    RValue_InitObject(&fn, dispose);
    host->AddValue("@@Dispose@@", &fn, kMemberConfigurable | kMemberWritable);
    GC_WriteBarrier(host, dispose);
  } else if (info->kind == EFFECT_KIND_FILTER) {
    const int32_t shader = Shader_Find(info->target.c_str());
    if (shader < 0 || !Shader_Get(shader)) return nullptr;
    host = new FilterHost(Shader_Get(shader), info);
  } else {
    return nullptr;
  }
  auto* fx = new EffectInstance(host, info, m_serial);
  m_serial = m_serial == INT32_MAX ? 0 : m_serial + 1;
  // Defaults go onto the host as ordinary members. Count() gives the length: 4 elements with array
  // size 3 store a flat array of 12 values, while 4 elements with array size 0 store 4. Parameters
  // without a default get no member and read as undefined until set.
  for (const EffectParameterInfo& p : info->params)
    if (!p.name.empty() && p.defaults.present)
      Effect_SetMemberFromValues(host, p.name.c_str(), p.type, p.Count(), p.defaults);
  // New effects start with the single-layer flag at 0; ApplyDescription overwrites it for effects
  // that the room data describes.
  RValue zero = Int32Value(0);
  SetMember(host, "vxAffectsSingleLayerOnly", &zero);
  return fx;
}

void EffectsManager::ApplyDescription(EffectInstance* fx, const void* d) {
  const auto* desc = static_cast<const EffectLayerDescription*>(d);
  for (int32_t i = 0; i < desc->paramCount && desc->params; ++i) {
    const EffectLayerParam& p = desc->params[i];
    if (!p.name) continue;
    // Runs after CreateEffect has stored the defaults, so values from the room data win and
    // parameters the room leaves out keep their default. The kind numbers of the layer data match
    // the FXPARAM values, so they pass straight through.
    Effect_SetMemberFromValues(fx->host, p.name, p.kind, p.count, BlockFromLayer(p));
  }
  RValue single = Int32Value(desc->singleLayer ? 1 : 0);
  SetMember(fx->host, "vxAffectsSingleLayerOnly", &single);
}

void EffectsManager::Init() {
  // The instance is made once and kept until Shutdown; it is skipped when the internal object does
  // not exist.
  if (!m_instance && Object_Find(Object_GetInternalIndex())) {
    m_instance = new CInstance(0, 0, 0, Object_GetInternalIndex(), false);
    GC_AddPermanentRoot(m_instance);
  }
  m_initialised = true;
  if (!g_layers) return;
  g_layers->ForEachRoom([this](void* room) {
    g_layers->ForEachLayer(room, [this, room](const EffectLayerView& layer) {
      const bool named = layer.name && (std::strncmp(layer.name, "effect_", 7) == 0 ||
                                        std::strncmp(layer.name, "filter_", 7) == 0);
      if (!layer.description && !named) return;
      // Gives the layer its effect value and adds the layer to the room's set. It is called before
      // the parameters are written, so the layer already refers to the instance while those writes
      // allocate.
      auto install = [&](EffectInstance* fx) {
        RValue v;
        RValue_InitObject(&v, fx);
        g_layers->SetEffect(layer.layer, &v);
        g_layers->AddEffectLayer(room, layer.layer);
      };
      if (layer.description && layer.description->effect) {
        if (EffectInstance* fx = CreateEffect(layer.description->effect)) {
          install(fx);
          ApplyDescription(fx, layer.description);
        }
      }
      // Read back after the description had its turn: the layer's name is used only if no effect
      // is in place by then, including when the described effect could not be created.
      const RValue* now = g_layers->GetEffect(layer.layer);
      const bool undefinedEffect = !now || now->Kind() == VALUE_UNDEFINED || now->Kind() == VALUE_UNSET;
      if (named && undefinedEffect) {
        // Layer names lack the leading underscore of the effect names they stand for:
        // "filter_blur" looks up "_filter_blur", whose default shader would be
        // "_filter_blur_shader".
        const std::string name = std::string("_") + layer.name;
        if (EffectInstance* fx = CreateEffect(name.c_str())) {
          install(fx);
          RValue zero = Int32Value(0);
          SetMember(fx->host, "vxAffectsSingleLayerOnly", &zero);
        }
      }
    });
  });
}

void EffectsManager::Step(void* room) {
  if (g_layers) {
    if (!room) room = g_layers->CurrentRoom();
    if (room)
      g_layers->ForEachLayer(room, [this](const EffectLayerView& layer) {
        // Called before the visibility test so that a pending enable or disable is taken over on
        // hidden layers too.
        const bool enabled = g_layers->UpdateEffectEnabled(layer.layer);
        if (!layer.visible || !enabled) return;
        const RValue* effect = g_layers->GetEffect(layer.layer);
        if (!IsEffectInstance(effect)) return;
        auto* fx = static_cast<EffectInstance*>(effect->obj);
        // An instance shared by several layers steps once per frame. The stamp starts at -1 and
        // the counter at 0, so a new instance is not mistaken for one already stepped.
        if (fx->stepStamp == m_frame) return;
        if (fx->host) Effect_CallMethod(fx->host, "step", 0, nullptr);
        fx->stepStamp = m_frame;
      });
  }
  for (size_t i = 0; i < m_pool.size();) {
    const TempSurfaceEntry& e = m_pool[i];
    // Entries in use stay, and released ones get a short grace period for reuse. A surface
    // released while the counter is 10 survives the clean-up at 10 and 11 and is freed at 12. An
    // entry whose surface no longer exists is dropped even if in use.
    const bool keep = (e.inUse || m_frame - e.releaseFrame <= 1) && Surface_Exists(e.surface);
    if (keep) {
      ++i;
      continue;
    }
    Surface_Free(e.surface, false);
    // The last entry moves into the gap, so the index stays put and the moved entry is examined
    // next. Pool order therefore carries no meaning.
    m_pool[i] = m_pool.back();
    m_pool.pop_back();
  }
  m_frame = m_frame == INT32_MAX ? 0 : m_frame + 1;
}

void EffectsManager::CallRoomHook(const char* hook, void* room, bool visibleOnly) {
  if (!g_layers) return;
  if (!room) room = g_layers->CurrentRoom();
  if (!room) return;
  g_layers->ForEachLayer(room, [&](const EffectLayerView& layer) {
    if (visibleOnly && !layer.visible) return;
    const RValue* effect = g_layers->GetEffect(layer.layer);
    // Layers without an effect instance yield a null host and are passed over, as are hosts that
    // do not define the hook.
    if (KZObjectBase* host = GetEffectHost(effect)) Effect_CallMethod(host, hook, 0, nullptr);
  });
}

void EffectsManager::Shutdown() {
  if (g_layers) {
    g_layers->ForEachRoom([](void* room) {
      g_layers->ForEachLayer(room, [](const EffectLayerView& layer) {
        // A default-constructed value clears the layer's effect, which removes that reference to
        // the instance. Descriptions are not touched here; ClearInfos is what forgets them.
        RValue undefined;
        g_layers->SetEffect(layer.layer, &undefined);
      });
      g_layers->ClearEffectLayers(room);
    });
  }
  if (m_instance) {
    GC_RemovePermanentRoot(m_instance);
    m_instance = nullptr;
  }
  for (const TempSurfaceEntry& e : m_pool) Surface_Free(e.surface, false);
  m_pool.clear();
  m_initialised = false;
}

int32_t EffectsManager::TempSurface_Acquire(int32_t width, int32_t height) {
  // Reuse needs an exact size match and a surface that still exists; a larger free surface is not
  // taken. The caller must hand the surface back through TempSurface_Release, or the entry stays
  // in use.
  for (TempSurfaceEntry& e : m_pool)
    if (!e.inUse && e.width == width && e.height == height && Surface_Exists(e.surface)) {
      e.inUse = true;
      return e.surface;
    }
  const int32_t s = Surface_Create(width, height, -1, 6);
  if (s < 0) return -1;
  // Capacity doubles from one: 1, 2, 4, 8. Growth moves the entries, so references into the pool
  // do not outlive an acquire.
  if (m_pool.size() == m_pool.capacity()) m_pool.reserve(std::max<size_t>(1, m_pool.capacity() * 2));
  m_pool.push_back({width, height, s, 0, true});
  return s;
}

void EffectsManager::TempSurface_Release(int32_t surface) {
  bool any = false;
  for (TempSurfaceEntry& e : m_pool)
    if (e.surface == surface && e.inUse) {
      e.inUse = false;
      e.releaseFrame = m_frame;
      any = true;
    }
  if (!any) Graphics_DebugPrintf("Releasing temporary surface %d that is not in use\n", surface);
}

void EffectsManager_StepRoom() { g_EffectsManager.Step(nullptr); }

bool EffectsManager_RoomHasEffects()
{
  void* room = g_layers ? g_layers->CurrentRoom() : nullptr;
  bool any = false;
  if (room)
    g_layers->ForEachLayer(room, [&any](const EffectLayerView& layer) {
      // The layer walk has no early exit, so the flag merely skips the lookup once an effect is
      // found. Visibility and the enabled flag are not consulted.
      if (!any && EffectsManager::IsEffectInstance(g_layers->GetEffect(layer.layer))) any = true;
    });
  return any;
}

void Effects_SetLayers(IEffectLayers* layers) { g_layers = layers; }
IEffectLayers* Effects_GetLayers() { return g_layers; }

void Effects_SetClock(int64_t (*now)()) { g_clock = now; }
int64_t Effects_Now() { return g_clock ? g_clock() : Timing_GetMicroseconds(); }

void Effects_InstallModule() {
  Run_ModuleHooks().effectsInit = [] { g_EffectsManager.Init(); };
  Run_ModuleHooks().effectsReset = [] { g_EffectsManager.Shutdown(); };
}

// ---- what the fx built-ins call ----

bool Effect_GetParameterNames(const RValue* value, RValue* out) {
  EffectInstance* fx = InstanceOf(value);
  if (!fx || !fx->info || fx->info->params.empty()) return false;
  Array_MakeValue(out, nullptr);
  const auto& params = fx->info->params;
  // Fills from the last index down, yet each name keeps its own index, so the result follows the
  // description's order.
  for (size_t i = params.size(); i-- > 0;) {
    RValue name;
    RValue_SetString(&name, params[i].name.c_str());
    Array_SetElement(out, &name, nullptr, int32_t(i));
  }
  return true;
}

bool Effect_GetParameter(const RValue* value, const char* name, RValue* out) {
  EffectInstance* fx = InstanceOf(value);
  if (!fx || !FindParam(fx, name)) return false;
  // A declared parameter without a value (no default, never set) reads as undefined; looking it up
  // must not add it to the host, where it would then count as set.
  RValue* member = Effect_GetMember(fx->host, name, nullptr);
  if (member)
    RValue_Assign(out, member);
  else
    RValue_SetUndefined(out);
  return true;
}

bool Effect_GetParameters(const RValue* value, RValue* out) {
  EffectInstance* fx = InstanceOf(value);
  if (!fx || !fx->info) return false;
  // An effect without parameters still succeeds and returns an empty struct, unlike
  // Effect_GetParameterNames, which returns false.
  KZObjectBase* params = JS_NewObject(out);
  params->className = "EffectParameterObject";
  params->prototype = ParameterPrototype();
  GC_WriteBarrier(params, params->prototype);
  for (const EffectParameterInfo& p : fx->info->params) {
    bool found = false;
    RValue* member = Effect_GetMember(fx->host, p.name.c_str(), &found);
    if (found) SetMember(params, p.name.c_str(), member);
  }
  return true;
}

bool Effect_GetSingleLayer(const RValue* value, RValue* out) {
  EffectInstance* fx = InstanceOf(value);
  if (!fx) return false;
  bool found = false;
  RValue* member = Effect_GetMember(fx->host, "vxAffectsSingleLayerOnly", &found);
  if (!found) return false;
  RValue_Assign(out, member);
  return true;
}

bool Effect_SetParameter(const RValue* value, const char* name, const RValue* v) {
  EffectInstance* fx = InstanceOf(value);
  if (!fx || !FindParam(fx, name)) return false;
  SetMember(fx->host, name, v);
  return true;
}

bool Effect_SetParameters(const RValue* value, const RValue* values) {
  EffectInstance* fx = InstanceOf(value);
  if (!fx || !fx->info || fx->info->params.empty() || !values || values->Kind() != VALUE_OBJECT || !values->obj)
    return false;
  // Walks the declared parameters and not the members of the passed struct: undeclared members are
  // ignored, and declared parameters missing from the struct keep their current value. The call
  // returns true even when nothing matched.
  for (const EffectParameterInfo& p : fx->info->params) {
    bool found = false;
    RValue* v = Effect_GetMember(values->obj, p.name.c_str(), &found);
    if (found) SetMember(fx->host, p.name.c_str(), v);
  }
  return true;
}
