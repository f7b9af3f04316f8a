// Layer effects on the null device: effect descriptions (JSON, FEDS, "_info" globals, the naming
// rule), effect instances and their defaults, the layer effects of rooms (through a stand-in for the
// layer module), the per-frame step, the temporary-surface pool and the values a filter uploads.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "runner/effect/EffectLayers.h"
#include "runner/effect/Effects.h"
#include "runner/effect/FilterHost.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/graphics/Surface.h"
#include "runner/instance/Instance.h"
#include "runner/graphics/Texture.h"
#include "runner/run/EventDispatch.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "shader/ShaderFixture.h"

namespace {

using namespace shadertest;

// A stand-in for the layer module: rooms of named layers holding effect values.
struct FakeLayer {
  std::string name;
  bool visible = true, enabled = true, pending = true;
  RValue effect;
  const EffectLayerDescription* description = nullptr;
};
struct FakeRoom {
  std::vector<std::unique_ptr<FakeLayer>> layers;
  std::vector<void*> effectLayers;
};
class FakeLayers final : public IEffectLayers {
 public:
  std::vector<std::unique_ptr<FakeRoom>> rooms;
  FakeRoom* current = nullptr;

  FakeLayer* Add(FakeRoom* room, const char* name) {
    room->layers.push_back(std::make_unique<FakeLayer>());
    room->layers.back()->name = name;
    return room->layers.back().get();
  }
  void ForEachRoom(const std::function<void(void*)>& fn) override {
    for (auto& r : rooms) fn(r.get());
  }
  void* CurrentRoom() override { return current; }
  void ForEachLayer(void* room, const std::function<void(const EffectLayerView&)>& fn) override {
    for (auto& l : static_cast<FakeRoom*>(room)->layers) {
      EffectLayerView v;
      v.layer = l.get();
      v.name = l->name.c_str();
      v.visible = l->visible;
      v.description = l->description;
      fn(v);
    }
  }
  const RValue* GetEffect(void* layer) override { return &static_cast<FakeLayer*>(layer)->effect; }
  void SetEffect(void* layer, const RValue* value) override { static_cast<FakeLayer*>(layer)->effect = *value; }
  bool UpdateEffectEnabled(void* layer) override {
    auto* l = static_cast<FakeLayer*>(layer);
    l->enabled = l->pending;
    return l->enabled;
  }
  void AddEffectLayer(void* room, void* layer) override { static_cast<FakeRoom*>(room)->effectLayers.push_back(layer); }
  void ClearEffectLayers(void* room) override { static_cast<FakeRoom*>(room)->effectLayers.clear(); }
};

const char* kFilterPS = R"(
uniform float amount;
uniform float wave;
uniform float arr[4];
uniform int flags[2];
uniform float vx_pTime;
uniform vec2 vx_pSurfaceDimensions;
uniform vec2 vx_pSurfaceTexelSize;
uniform float vx_pPreMultiplyAlpha;
uniform vec2 noiseDimensions;
uniform sampler2D vx_BaseTexture;
uniform sampler2D noise;
in vec4 v_colour;
out vec4 o_colour;
void main() {
  o_colour = v_colour * amount * wave * arr[0] * float(flags[0]) * vx_pTime * vx_pSurfaceDimensions.x
           * vx_pSurfaceTexelSize.x * vx_pPreMultiplyAlpha * noiseDimensions.x * texture(vx_BaseTexture, vec2(0.0))
           * texture(noise, vec2(0.0));
}
)";

const char* kDescription = R"({
  "name": "filter_test", "displayname": "Test filter", "type": "filter",
  "parameters": [
    {"name": "amount", "type": "float", "elements": 1, "defaults": 0.5},
    {"name": "wave", "type": "float", "elements": 1, "convertValueToTimeModulated": 2, "defaults": [1]},
    {"name": "arr", "type": "float", "elements": 1, "arraysize": 4, "defaults": [1, 2, 3, 4, 5, 6]},
    {"name": "flags", "type": "int", "elements": 1, "arraysize": 2, "defaults": [7]},
    {"name": "on", "type": "bool", "elements": 1, "defaults": true},
    {"name": "noise", "type": "sampler", "elements": 1, "defaults": "spr_missing", "options": "repeat|filter"},
    {"name": "none", "type": "float", "elements": 0, "defaults": [1, 2]},
    {"name": "bad", "type": "float", "elements": -1},
    "not an object"
  ]
})";

int64_t g_now = 0;
int g_clockReads = 0;
int64_t FakeClock() {
  ++g_clockReads;
  return g_now;
}

class Effects : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    Sprite_ResetTable();
    Effects_SetLayers(&layers);
    Effects_SetClock(FakeClock);
    g_now = 0;
    g_clockReads = 0;
    ASSERT_TRUE(LoadShaders({Plain("filter_test_shader", kPlainVS, kFilterPS), Plain("_filter_named_shader")}));
  }
  void TearDown() override {
    g_EffectsManager.Shutdown();
    g_EffectsManager.ClearInfos();
    Effects_SetLayers(nullptr);
    Effects_SetClock(nullptr);
    g_EventType = 0;
    g_EventNumber = 0;
    while (Surface_GetStackDepth() > 0) Surface_ResetTarget();
    Surface_FreeAll();
    Sprite_FreeAll();
    ShaderTest::TearDown();
    // The runtime's prototypes went with the collector.
    JS_ResetRuntimeObjects();
    Instance_ResetPrototype();
  }
  void Register(const char* name, const char* json) {
    std::string error;
    EffectInfo* info = EffectInfo_Parse(json, std::strlen(json), name, &error);
    ASSERT_NE(info, nullptr) << error;
    g_EffectsManager.AddEffectInfo(name, info);
  }
  static RValue Value(EffectInstance* fx) {
    RValue v;
    RValue_InitObject(&v, fx);
    return v;
  }
  static RValue* Member(KZObjectBase* o, const char* name) {
    bool found = false;
    return Effect_GetMember(o, name, &found);
  }
  FakeLayers layers;
};

TEST_F(Effects, DescriptionsFromJson) {
  CapturedDebug().clear();
  std::string error;
  std::unique_ptr<EffectInfo> info(EffectInfo_Parse(kDescription, std::strlen(kDescription), "x", &error));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "filter_test");
  EXPECT_EQ(info->displayName, "Test filter");
  EXPECT_EQ(info->kind, EFFECT_KIND_FILTER);
  EXPECT_EQ(info->target, "filter_test_shader");
  // The negative "elements" and the string entry are refused with their line; 7 kept.
  ASSERT_EQ(info->params.size(), 7u);
  int malformed = 0;
  for (const auto& l : CapturedDebug()) malformed += l == "Malformed parameter in filter/effect filter_test\n";
  EXPECT_EQ(malformed, 2);
  const EffectParameterInfo& amount = info->params[0];
  EXPECT_EQ(amount.type, FXPARAM_FLOAT);
  EXPECT_EQ(amount.defaults.floats, std::vector<float>{0.5f});  // a single value for one element
  EXPECT_FLOAT_EQ(info->params[1].period, 2);
  // Only as many values as the block holds (1 x 4), however many are given; missing ones are 0.
  EXPECT_EQ(info->params[2].defaults.floats, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(info->params[3].defaults.ints, (std::vector<int32_t>{7, 0}));
  EXPECT_EQ(info->params[4].defaults.bools, std::vector<uint8_t>{1});
  const EffectParameterInfo& noise = info->params[5];
  EXPECT_EQ(noise.defaults.names, std::vector<std::string>{"spr_missing"});
  EXPECT_EQ(noise.repeat, 1);
  EXPECT_EQ(noise.filter, 1);
  EXPECT_FALSE(info->params[6].defaults.present);  // elements 0: no values at all

  struct Case {
    const char* text;
    size_t params;
    int32_t kind;
  };
  const Case cases[] = {
      {"{\"type\": \"effect\", \"scriptname\": \"make\"}", 0, EFFECT_KIND_SCRIPT},
      {"{\"type\": \"other\"}", 0, EFFECT_KIND_UNKNOWN},
      {"{\"parameters\": [{\"name\": \"n\", \"type\": \"int\", \"elements\": 99999, \"arraysize\": 99999}]}", 1, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<EffectInfo> i(EffectInfo_Parse(c.text, std::strlen(c.text), "named", &error));
    ASSERT_NE(i, nullptr) << c.text;
    EXPECT_EQ(i->name, "named");
    EXPECT_EQ(i->kind, c.kind);
    ASSERT_EQ(i->params.size(), c.params);
  }
  std::unique_ptr<EffectInfo> big(EffectInfo_Parse(cases[2].text, std::strlen(cases[2].text), "n", &error));
  EXPECT_EQ(big->params[0].Count(), kEffectMaxElements * kEffectMaxArraySize);
  // NaN and Infinity parse as numbers but give no size: the defaults (0, not an array) stay.
  const char* nonFinite =
      "{\"parameters\": [{\"name\": \"a\", \"type\": \"float\", \"elements\": NaN, \"arraysize\": 4},"
      " {\"name\": \"b\", \"type\": \"float\", \"elements\": 2, \"arraysize\": Infinity,"
      " \"convertValueToTimeModulated\": NaN, \"defaults\": [1, 2, 3]}]}";
  std::unique_ptr<EffectInfo> odd(EffectInfo_Parse(nonFinite, std::strlen(nonFinite), "n", &error));
  ASSERT_NE(odd, nullptr);
  ASSERT_EQ(odd->params.size(), 2u);
  EXPECT_EQ(odd->params[0].elements, 0);
  EXPECT_EQ(odd->params[0].Count(), 0);
  EXPECT_FALSE(odd->params[0].defaults.present);
  EXPECT_EQ(odd->params[1].arraySize, 0);
  EXPECT_EQ(odd->params[1].period, 0.0f);
  EXPECT_EQ(odd->params[1].defaults.floats, (std::vector<float>{1, 2}));
  EXPECT_EQ(EffectInfo_Parse("{not json", 9, "x", &error), nullptr);
  EXPECT_EQ(error, "JSON parse error");
  EXPECT_EQ(EffectInfo_Parse("[1, 2]", 6, "x", &error), nullptr);
}

// Descriptions come from FEDS, from a "<name>_info" global, or from the naming rule.
TEST_F(Effects, DescriptionSources) {
  kztools::CGame g;
  g.effects.push_back({"filter_feds", "{\"type\": \"filter\", \"parameters\": [{\"name\": \"k\", \"type\": \"int\", "
                                      "\"elements\": 1, \"default\": 3}]}"});
  g.effects.push_back({"broken", "not json"});
  std::vector<uint8_t> image = kztools::DataWin_BuildOrThrow(g);
  DataImage_Set(image.data(), uint32_t(image.size()), false);
  CChunk feds;
  ASSERT_TRUE(FindChunk(image, "FEDS", &feds));
  {
    CConsoleCapture console;
    ASSERT_TRUE(FilterEffect_Load(feds));
    EXPECT_TRUE(console.Has("FEDS chunk: the description of effect \"broken\": JSON parse error\n"));
  }
  const EffectInfo* fromFeds = g_EffectsManager.GetEffectInfo("filter_feds");
  ASSERT_NE(fromFeds, nullptr);
  EXPECT_EQ(fromFeds->target, "filter_feds_shader");
  ASSERT_EQ(fromFeds->params.size(), 1u);
  EXPECT_EQ(fromFeds->params[0].defaults.ints, std::vector<int32_t>{3});

  RValue text;
  RValue_SetString(&text, "{\"name\": \"glow\", \"type\": \"filter\"}");
  RValue_Assign(KZObjectBase_GetVarRefByName(global, "glow_info"), &text);
  CapturedDebug().clear();
  const EffectInfo* fromGlobal = g_EffectsManager.GetEffectInfo("glow");
  ASSERT_NE(fromGlobal, nullptr);
  EXPECT_EQ(fromGlobal->kind, EFFECT_KIND_FILTER);
  EXPECT_TRUE(Logged("Info string found for filter/effect \"glow\":\n{\"name\": \"glow\", \"type\": \"filter\"}\n"));
  EXPECT_EQ(g_EffectsManager.GetEffectInfo("glow"), fromGlobal);  // made once

  struct Case {
    const char* name;
    int32_t kind;
    const char* target;
  };
  const Case rules[] = {{"effect_rain", EFFECT_KIND_SCRIPT, "effect_rain"},
                        {"_effect_rain", EFFECT_KIND_SCRIPT, "_effect_rain"},
                        {"filter_blur", EFFECT_KIND_FILTER, "filter_blur_shader"},
                        {"vignette", EFFECT_KIND_FILTER, "vignette_shader"}};
  for (const Case& c : rules) {
    const EffectInfo* i = g_EffectsManager.GetEffectInfo(c.name);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->kind, c.kind) << c.name;
    EXPECT_EQ(i->target, c.target) << c.name;
    EXPECT_TRUE(i->params.empty());
  }
  // Many names keep the table's lookups right through its growth.
  for (int i = 0; i < 100; ++i) g_EffectsManager.GetEffectInfo(("grown_" + std::to_string(i)).c_str());
  EXPECT_EQ(g_EffectsManager.GetEffectInfo("filter_feds"), fromFeds);
  EXPECT_EQ(g_EffectsManager.GetEffectInfo("grown_57")->target, "grown_57_shader");
}

TEST_F(Effects, CreatingEffectsAndTheirDefaults) {
  // No constructor script named "effect_x", no shader "filter_none_shader": nothing is made.
  EXPECT_EQ(g_EffectsManager.CreateEffect("effect_x"), nullptr);
  EXPECT_EQ(g_EffectsManager.CreateEffect("filter_none"), nullptr);
  Register("filter_test", kDescription);
  EffectInstance* a = g_EffectsManager.CreateEffect("filter_test");
  EffectInstance* b = g_EffectsManager.CreateEffect("filter_test");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b->serial, a->serial + 1);
  EXPECT_EQ(a->objectKind, 22);
  ASSERT_NE(a->host, nullptr);
  EXPECT_EQ(a->host->objectKind, 21);
  EXPECT_STREQ(a->host->className, "FilterHost");
  EXPECT_STREQ(a->host->prototype->className, "FilterHostPrototype");
  RValue fx = Value(a);
  EXPECT_TRUE(EffectsManager::IsEffectInstance(&fx));
  EXPECT_EQ(EffectsManager::GetEffectHost(&fx), a->host);
  // Defaults: reals, int32 arrays, bools as int32 0 / 1, a sampler as a sprite index (-1: none).
  EXPECT_EQ(RValue_AsReal(Member(a->host, "amount")), 0.5);
  EXPECT_EQ(Reals(*Member(a->host, "arr")), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(RValue_Kind(Member(a->host, "on")), VALUE_INT32);
  EXPECT_EQ(RValue_AsInt32(Member(a->host, "on")), 1);
  EXPECT_EQ(RValue_AsInt32(Member(a->host, "noise")), -1);
  EXPECT_EQ(Member(a->host, "none"), nullptr);
  EXPECT_EQ(RValue_AsInt32(Member(a->host, "vxAffectsSingleLayerOnly")), 0);
  for (const char* method : {"cleanup", "step", "layer_begin", "layer_end", "room_start", "room_end", "@@Dispose@@"})
    EXPECT_NE(Member(a->host, method), nullptr) << method;

  // What the fx built-ins call.
  RValue names;
  ASSERT_TRUE(Effect_GetParameterNames(&fx, &names));
  EXPECT_EQ(names.arr->length, 7);
  RValue got;
  EXPECT_FALSE(Effect_GetParameter(&fx, "vxAffectsSingleLayerOnly", &got));
  // A declared parameter without a value reads as undefined and is not added to the host.
  ASSERT_TRUE(Effect_GetParameter(&fx, "none", &got));
  EXPECT_EQ(RValue_Kind(&got), VALUE_UNDEFINED);
  EXPECT_EQ(Member(a->host, "none"), nullptr);
  RValue three = Real(3);
  ASSERT_TRUE(Effect_SetParameter(&fx, "amount", &three));
  ASSERT_TRUE(Effect_GetParameter(&fx, "amount", &got));
  EXPECT_EQ(RValue_AsReal(&got), 3);
  EXPECT_FALSE(Effect_SetParameter(&fx, "nothing", &three));
  RValue all;
  ASSERT_TRUE(Effect_GetParameters(&fx, &all));
  EXPECT_STREQ(all.obj->className, "EffectParameterObject");
  EXPECT_STREQ(all.obj->prototype->className, "[[EffectParameterObject]]");
  EXPECT_EQ(all.obj->prototype->objectKind, OBJECT_KIND_PROTOTYPE);
  EXPECT_EQ(RValue_AsReal(Member(all.obj, "amount")), 3);
  RValue_Assign(KZObjectBase_GetVarRefByName(all.obj, "amount"), &(three = Real(9)));
  ASSERT_TRUE(Effect_SetParameters(&fx, &all));
  EXPECT_EQ(RValue_AsReal(Member(a->host, "amount")), 9);
  ASSERT_TRUE(Effect_GetSingleLayer(&fx, &got));
  EXPECT_EQ(RValue_AsInt32(&got), 0);
}

// Start-up gives effect layers their effects: from the room data's description (its values and
// single-layer flag), or by the "effect_" / "filter_" naming rule; a script effect without its
// constructor is left out.
TEST_F(Effects, InitShutdownAndTheStep) {
  Register("filter_test", kDescription);
  auto room = std::make_unique<FakeRoom>();
  const float amount[1] = {0.25f};
  const int32_t flags[2] = {4, 5};
  const EffectLayerParam params[2] = {{"amount", FXPARAM_FLOAT, 1, amount}, {"flags", FXPARAM_INT, 2, flags}};
  EffectLayerDescription desc{"filter_test", 2, params, true};
  FakeLayer* described = layers.Add(room.get(), "Background");
  described->description = &desc;
  FakeLayer* named = layers.Add(room.get(), "filter_named");
  FakeLayer* script = layers.Add(room.get(), "effect_rain");
  FakeLayer* plain = layers.Add(room.get(), "Instances");
  layers.current = room.get();
  layers.rooms.push_back(std::move(room));
  g_EffectsManager.Init();
  FakeRoom* r = layers.current;
  EXPECT_EQ(r->effectLayers.size(), 2u);
  ASSERT_TRUE(EffectsManager::IsEffectInstance(&described->effect));
  KZObjectBase* host = EffectsManager::GetEffectHost(&described->effect);
  EXPECT_EQ(RValue_AsReal(Member(host, "amount")), 0.25);
  EXPECT_EQ(Reals(*Member(host, "flags")), (std::vector<double>{4, 5}));
  EXPECT_EQ(RValue_AsInt32(Member(host, "vxAffectsSingleLayerOnly")), 1);
  ASSERT_TRUE(EffectsManager::IsEffectInstance(&named->effect));
  EXPECT_EQ(static_cast<EffectInstance*>(named->effect.obj)->info->target, "_filter_named_shader");
  EXPECT_FALSE(EffectsManager::IsEffectInstance(&script->effect));
  EXPECT_FALSE(EffectsManager::IsEffectInstance(&plain->effect));

  // The same instance on two layers steps once a frame; a hidden or disabled layer does not step
  // its effect (the pending enabled flag is taken first).
  plain->effect = described->effect;
  named->visible = false;
  g_EffectsManager.Step(nullptr);
  EXPECT_EQ(g_clockReads, 1);
  g_EffectsManager.Step(nullptr);
  EXPECT_EQ(g_clockReads, 2);
  described->pending = false;
  plain->pending = false;
  g_EffectsManager.Step(nullptr);
  EXPECT_EQ(g_clockReads, 2);
  EXPECT_FALSE(described->enabled);

  g_EffectsManager.Shutdown();
  EXPECT_TRUE(r->effectLayers.empty());
  EXPECT_EQ(described->effect.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(named->effect.Kind(), VALUE_UNDEFINED);
}

// A surface released during frame n's draw can be taken again in frames n + 1 and n + 2; nobody
// taking it, the step of frame n + 3 frees it.
TEST_F(Effects, TemporarySurfacePool) {
  g_EffectsManager.Step(nullptr);  // frame n's step
  const int32_t s = g_EffectsManager.TempSurface_Acquire(32, 16);
  ASSERT_GE(s, 0);
  EXPECT_NE(g_EffectsManager.TempSurface_Acquire(32, 16), s);  // in use: a second one
  g_EffectsManager.TempSurface_Release(s);                        // frame n's draw
  g_EffectsManager.Step(nullptr);                                // n + 1
  EXPECT_EQ(g_EffectsManager.TempSurface_Acquire(32, 16), s);
  g_EffectsManager.TempSurface_Release(s);
  g_EffectsManager.Step(nullptr);  // n + 2 (the release in n + 1 counts from there)
  g_EffectsManager.Step(nullptr);  // n + 3
  EXPECT_TRUE(Surface_Exists(s));
  g_EffectsManager.Step(nullptr);  // n + 4: three steps after its last release
  EXPECT_FALSE(Surface_Exists(s));
  CapturedDebug().clear();
  g_EffectsManager.TempSurface_Release(s);
  EXPECT_TRUE(Logged("Releasing temporary surface " + std::to_string(s) + " that is not in use\n"));
}

// The values a full-screen filter uploads at its layer end: elapsed seconds, sizes, a period-2
// parameter, a long script array cut to the uniform, and no binding for a vector sprite.
TEST_F(Effects, FilterUploads) {
  Register("filter_test", kDescription);
  EffectInstance* fx = g_EffectsManager.CreateEffect("filter_test");
  ASSERT_NE(fx, nullptr);
  auto* host = static_cast<FilterHost*>(fx->host);
  ShaderProgram* p = Shader_GetProgram(host->shader);
  ASSERT_NE(p, nullptr);
  // A long array for a four-element uniform, and a vector sprite for the sampler.
  std::vector<double> many(5000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = double(i) + 0.5;
  RValue arr = Array(many);
  RValue_Assign(KZObjectBase_GetVarRefByName(host, "arr"), &arr);
  const int32_t vector = Sprite_AddEmpty();
  Sprite_GetByIndex(vector)->type = SPRITE_SWF;
  Sprite_GetByIndex(vector)->frameCount = 1;
  RValue spriteIndex = Real(vector);
  RValue_Assign(KZObjectBase_GetVarRefByName(host, "noise"), &spriteIndex);

  const int32_t app = Surface_Create(40, 20, -1, 6);
  ASSERT_TRUE(Surface_SetTarget(0, app, -1));
  g_EventType = 8;
  g_EventNumber = 0;
  struct Case {
    int64_t micros;
    double value;  // the period-2 parameter
    float want;
  };
  const Case cases[] = {{500000, 1, 0.25f}, {2000000, 1, 0.0f}, {500000, -1, -0.25f}, {1500000, 2, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.micros);
    host->startTime = -1;
    g_now = 0;
    host->Step();
    g_now = c.micros;
    host->Step();
    RValue v = Real(c.value);
    RValue_Assign(KZObjectBase_GetVarRefByName(host, "wave"), &v);
    host->LayerEnd();
    EXPECT_EQ(Surface_GetTarget(), app);  // back on the surface it found
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    const int wave = p->FindUniform("wave");
    EXPECT_NEAR(Floats(p, wave, 1)[0], c.want, 1e-6);
    EXPECT_NEAR(Floats(p, p->FindUniform("vx_pTime"), 1)[0], double(c.micros) / 1e6, 1e-6);
  }
  EXPECT_EQ(Floats(p, p->FindUniform("vx_pSurfaceDimensions"), 2), (std::vector<float>{40, 20}));
  EXPECT_EQ(Floats(p, p->FindUniform("vx_pSurfaceTexelSize"), 2), (std::vector<float>{1.0f / 40, 1.0f / 20}));
  EXPECT_EQ(Floats(p, p->FindUniform("vx_pPreMultiplyAlpha"), 1)[0], 0.0f);
  // Four registers of the array: elements 0-3 of the script's array, nothing past them.
  const ShaderUniform& u = p->uniforms[size_t(p->FindUniform("arr"))];
  float first[4];
  for (int i = 0; i < 4; ++i) memcpy(&first[i], u.data + 16 * i, 4);
  EXPECT_EQ(first[0], 0.5f);
  EXPECT_EQ(first[3], 3.5f);
  // The vector sprite bound nothing at the sampler's stage, so no "noiseDimensions" either.
  EXPECT_EQ(Floats(p, p->FindUniform("noiseDimensions"), 2), (std::vector<float>{0, 0}));
  // Outside the normal draw event nothing happens.
  g_EventType = 7;
  g_now = 9000000;
  host->Step();
  host->LayerEnd();
  EXPECT_NEAR(Floats(p, p->FindUniform("vx_pTime"), 1)[0], 1.5, 1e-6);
  EXPECT_NEAR(FilterHost::TimeModulated(3, 2, 0.5), 0.75, 1e-6);
}

}  // namespace
