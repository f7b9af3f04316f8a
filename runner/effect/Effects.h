// Layer effects: effect descriptions, effect instances and the effects manager.
//
// A room layer can carry an effect: a filter (a shader run over what the layer drew, hosted by a
// FilterHost, FilterHost.h) or an effect (a script struct made by a constructor script, called back
// at the same points). Descriptions are kept by name: from the FEDS chunk, from a global variable
// named after the effect plus "_info" holding a JSON text, or made by the naming rule ("effect_" and
// "_effect_" names are script effects, others filters whose shader is the name plus "_shader").
//
// The manager (g_EffectsManager) makes effect instances (`fx_create`, and one per effect layer of
// every room at game start), steps them once a frame from the update pass, calls their room hooks,
// and frees the spare surfaces of the filters' temporary-surface pool.
//
// Room layers are reached through IEffectLayers (EffectLayers.h), which the layer module
// implements. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/gc/ScriptObject.h"
#include "runner/value/RValue.h"

struct CChunk;
class IEffectLayers;
class FilterHost;

// Script-object kinds of the two effect objects.
constexpr int32_t kObjectKindFilterHost = OBJECT_KIND_FILTER_HOST;
constexpr int32_t kObjectKindEffectInstance = OBJECT_KIND_EFFECT_INSTANCE;

enum EEffectKind : int32_t { EFFECT_KIND_UNKNOWN = 0, EFFECT_KIND_FILTER = 1, EFFECT_KIND_SCRIPT = 2 };
enum EEffectParamType : int32_t { FXPARAM_FLOAT = 1, FXPARAM_INT = 2, FXPARAM_BOOL = 3, FXPARAM_SAMPLER = 4 };

// Limits on a parameter's shape: a description cannot ask for more values than this.
constexpr int32_t kEffectMaxElements = 16;
constexpr int32_t kEffectMaxArraySize = 1024;

// One block of values of a parameter (defaults, min or max): count = elements x max(array size, 1)
// values; floats and ints 4 bytes each, bools 1 byte, samplers owned sprite-name texts.
struct EffectValueBlock {
  std::vector<float> floats;
  std::vector<int32_t> ints;
  std::vector<uint8_t> bools;
  std::vector<std::string> names;
  bool present = false;
};

struct EffectParameterInfo {
  std::string name, displayName;
  float period = 0;  // time-modulation period, 0 = none
  int32_t type = 0;
  int32_t elements = 0;
  int32_t arraySize = 0;  // 0: not an array
  EffectValueBlock defaults, min, max;
  uint8_t repeat = 0, filter = 0;  // sampler options
  int32_t Count() const { return elements * (arraySize > 1 ? arraySize : 1); }
};

struct EffectInfo {
  std::string name, displayName;
  std::string target;  // a filter's shader name, an effect's constructor script name
  int32_t kind = EFFECT_KIND_UNKNOWN;
  std::vector<EffectParameterInfo> params;
};

// Parses an effect description (JSON). Null with *error "JSON parse error" for text that is not a
// JSON object. `fallbackName` names the effect when the text does not. Malformed parameter entries
// print "Malformed parameter in filter/effect %s\n" and are skipped: entries that are not objects,
// negative "elements" or "arraysize"; larger sizes are cut to the limits above, and value lists
// longer than the block keep only what it holds.
EffectInfo* EffectInfo_Parse(const char* text, size_t length, const char* fallbackName, std::string* error);
// The description the naming rule makes for a name.
EffectInfo* EffectInfo_MakeDefault(const char* name);

// The script-visible fx value (object kind 22): its host (a FilterHost or a script struct, kept
// alive by the instance), its description (owned by the manager) and its step stamp.
class EffectInstance : public KZObjectBase {
 public:
  KZObjectBase* host = nullptr;
  const EffectInfo* info = nullptr;
  int32_t serial = 0;
  int32_t stepStamp = -1;

  EffectInstance(KZObjectBase* host, const EffectInfo* info, int32_t serial);
  ~EffectInstance() override;
  bool Mark(uint32_t* markBits, int32_t bitCount) override;
  void Free(bool recycleMap) override;
  void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
  void PreFree() override;
  void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override;
};

// One pooled temporary surface of the filters.
struct TempSurfaceEntry {
  int32_t width = 0, height = 0;
  int32_t surface = -1;
  int32_t releaseFrame = 0;
  bool inUse = false;
};

class EffectsManager {
 public:
  EffectsManager() = default;
  ~EffectsManager();
  EffectsManager(const EffectsManager&) = delete;
  EffectsManager& operator=(const EffectsManager&) = delete;

  // Once per run: the manager's own instance (a permanent root) and the effects of every effect
  // layer of every room.
  void Init();
  // The description for a name, made on first use (from "<name>_info" or by the naming rule).
  const EffectInfo* GetEffectInfo(const char* name);
  // Registers a description under a name (FEDS); an earlier one of that name is replaced.
  void AddEffectInfo(const char* name, EffectInfo* info);
  EffectInstance* CreateEffect(const char* name);
  // The per-frame step of a room's layer effects (null: the current room) and the pool clean-up.
  void Step(void* room);
  void CallRoomHook(const char* hook, void* room, bool visibleOnly);
  // Game end: every layer's effect removed, the instance unrooted, the pool emptied.
  void Shutdown();
  // Forgets every description (a new data file brings its own).
  void ClearInfos();

  static bool IsEffectInstance(const RValue* value);
  static KZObjectBase* GetEffectHost(const RValue* value);

  // The temporary surfaces (FilterHost.h uses them).
  int32_t TempSurface_Acquire(int32_t width, int32_t height);
  void TempSurface_Release(int32_t surface);
  const std::vector<TempSurfaceEntry>& TempSurfaces() const { return m_pool; }
  int32_t FrameCounter() const { return m_frame; }
  KZObjectBase* OwnInstance() const { return m_instance; }

 private:
  struct Slot {
    EffectInfo* info = nullptr;
    std::string name;
    uint32_t hash = 0;  // 0: free
  };
  Slot* FindSlot(const char* name, uint32_t hash);
  EffectInfo* Lookup(const char* name);
  void Insert(Slot entry);
  void ApplyDescription(EffectInstance* fx, const void* description);

  std::vector<Slot> m_table = std::vector<Slot>(8);
  size_t m_count = 0;
  std::vector<TempSurfaceEntry> m_pool;
  int32_t m_frame = 0;
  int32_t m_serial = 0;
  KZObjectBase* m_instance = nullptr;
  bool m_initialised = false;
};

extern EffectsManager g_EffectsManager;

// The FEDS chunk: each entry's name and description, registered with the manager. A record or text
// outside the data file refuses the chunk; a description that is not JSON is reported and skipped.
bool FilterEffect_Load(const CChunk& chunk);
// The update pass's call: the current room's effects step.
void EffectsManager_StepRoom();
// Whether a layer of the current room holds an effect (whose step the room's step would run).
bool EffectsManager_RoomHasEffects();
// Joins the runner's game start (Init), game end (Shutdown) and the layer module's services.
void Effects_InstallModule();
void Effects_SetLayers(IEffectLayers* layers);
IEffectLayers* Effects_GetLayers();
// The clock of the filters' time uniforms (microseconds); null restores the runner's clock.
void Effects_SetClock(int64_t (*now)());
int64_t Effects_Now();

// ---- members and methods of effect hosts ----

// Calls the struct's member of that name when it is a method; false when there is none.
bool Effect_CallMethod(KZObjectBase* object, const char* method, int32_t argc, RValue* args, RValue* result = nullptr);
// The member's value box, or null (found false).
RValue* Effect_GetMember(KZObjectBase* object, const char* name, bool* found);
// Sets a host member from a description's values of a parameter (one value below 2, else an
// array): floats as reals, ints as int32, bools as int32 0 / 1, samplers as the sprite index of the
// name (-1 when none).
void Effect_SetMemberFromValues(KZObjectBase* host, const char* name, int32_t type, int32_t count,
                                const EffectValueBlock& values);

// What the fx built-ins call (each on an effect instance whose host is set).
bool Effect_GetParameterNames(const RValue* fx, RValue* out);
bool Effect_GetParameter(const RValue* fx, const char* name, RValue* out);
bool Effect_GetParameters(const RValue* fx, RValue* out);
bool Effect_GetSingleLayer(const RValue* fx, RValue* out);
bool Effect_SetParameter(const RValue* fx, const char* name, const RValue* value);
bool Effect_SetParameters(const RValue* fx, const RValue* values);
