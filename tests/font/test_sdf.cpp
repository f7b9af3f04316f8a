// SDF text: the effect settings a struct gives a font (clamps, colour spellings, defaults), and the
// passes a line of an SDF font is drawn in: which of the three shaders each pass uses, the drop
// shadow first and moved, and a user shader overriding all of it.
#include <gtest/gtest.h>

#include <cmath>

#include "font/FontFixture.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/shader/Shader.h"
#include "runner/shader/ShaderProgram.h"
#include "runner/value/ValueConvert.h"
#include "tools/datawin/SdfShaders.h"

namespace {

class Sdf : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    kztools::SFont f = LetterFont();
    f.sdfSpread = 4;
    ASSERT_TRUE(Load(GameWithFonts({f})));
    font = Font_GetByIndex(0);
    ASSERT_TRUE(font->sdf);
    GR_Text_SetFont(0);
  }
  void TearDown() override {
    Shader_SetPending(nullptr);
    Shader_Flush();
    FontTest::TearDown();
  }
  static IGpuPixelShader* PixelShaderOf(const char* name) {
    const ShaderProgram* p = Shader_GetProgram(Shader_Get(Shader_Find(name)));
    return p ? p->ps : nullptr;
  }
  // The pixel shader and the first quad's x of each draw since Mark().
  std::vector<std::pair<IGpuPixelShader*, float>> Passes() {
    std::vector<std::pair<IGpuPixelShader*, float>> out;
    for (const auto& d : Flushed()) {
      const auto v = DrawVertices<TV24>(d);
      if (!v.empty()) out.emplace_back(d.ps, v[0].x);
    }
    return out;
  }
  KZObjectBase* Struct() {
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_MakePlain(s);
    return s;
  }
  ROzovAV* font = nullptr;
};

TEST_F(Sdf, EffectValuesAreClampedAndKept) {
  FontEffectParams& e = font->effects;
  KZObjectBase* s = Struct();
  s->AddReal("thickness", 40, 7);
  s->AddReal("glowEnd", 100, 7);
  s->AddReal("coreAlpha", 2, 7);
  s->AddReal("glowStart", -3, 7);
  s->AddReal("outlineDistance", std::nan(""), 7);
  s->AddReal("coreColour", 0x112233, 7);
  s->AddReal("coreColor", 0x445566, 7);
  s->AddReal("outlineColor", 0x778899, 7);
  s->AddReal("dropShadowOffsetX", -500, 7);
  s->AddBool("dropShadowEnable", 1, 7);
  font->SetEffects(s);
  EXPECT_FLOAT_EQ(e.thickness, 32);
  EXPECT_FLOAT_EQ(e.glowEnd, 64);
  EXPECT_FLOAT_EQ(e.coreAlpha, 1);
  EXPECT_FLOAT_EQ(e.glowStart, 0);
  EXPECT_FLOAT_EQ(e.outlineDistance, 64);  // NaN takes the upper bound
  EXPECT_EQ(e.coreColour, 0x112233u);      // the Colour spelling wins
  EXPECT_EQ(e.outlineColour, 0x778899u);
  EXPECT_FLOAT_EQ(e.dropShadowOffsetX, -500);
  EXPECT_TRUE(e.dropShadowEnable);
  // Absent keys keep their values.
  KZObjectBase* only = Struct();
  only->AddReal("glowAlpha", 3, 7);
  font->SetEffects(only);
  EXPECT_FLOAT_EQ(e.glowAlpha, 1);
  EXPECT_FLOAT_EQ(e.thickness, 32);
}

TEST_F(Sdf, EffectDefaultsAsAStruct) {
  RValue v;
  RValue_InitUndefined(&v);
  ROzovAV fresh;
  fresh.GetEffects(&v);
  ASSERT_EQ(RValue_Kind(&v), VALUE_OBJECT);
  auto num = [&](const char* k) { return RValue_AsReal(KZObjectBase_FindVarByName(v.obj, k)); };
  EXPECT_EQ(num("thickness"), 0);
  EXPECT_EQ(num("glowEnd"), 32);
  EXPECT_EQ(num("outlineDistance"), 1);
  for (const char* k : {"coreColour", "glowColour", "outlineColour"}) EXPECT_EQ(num(k), 0xFFFFFFFF) << k;
  EXPECT_EQ(num("dropShadowColour"), 0xFF000000);
  for (const char* k : {"coreAlpha", "glowAlpha", "outlineAlpha", "dropShadowAlpha"}) EXPECT_EQ(num(k), 1) << k;
  for (const char* k : {"glowEnable", "outlineEnable", "dropShadowEnable"}) {
    const RValue* m = KZObjectBase_FindVarByName(v.obj, k);
    ASSERT_NE(m, nullptr) << k;
    EXPECT_EQ(RValue_Kind(m), VALUE_BOOL) << k;
    EXPECT_EQ(RValue_AsReal(m), 0) << k;
  }
  RValue_Free(&v);
}

// Which shader each pass draws with; quads of an SDF font start the spread further up and left.
TEST_F(Sdf, PassesAndTheirShaders) {
  IGpuPixelShader* plain = PixelShaderOf("__kz_sdf_shader");
  IGpuPixelShader* effect = PixelShaderOf("__kz_sdf_effect_shader");
  IGpuPixelShader* blur = PixelShaderOf("__kz_sdf_blur_shader");
  ASSERT_TRUE(plain && effect && blur);
  FontEffectParams& e = font->effects;
  const struct {
    const char* what;
    bool enabled, shadow;
    std::vector<std::pair<IGpuPixelShader*, float>> passes;
  } cases[] = {
      {"no effects", false, true, {{plain, 100 - 4}}},
      {"effects, no drop shadow", true, false, {{effect, 100 - 4}}},
      {"drop shadow first", true, true, {{blur, 100 + 7 - 4}, {effect, 100 - 4}}},
  };
  e.dropShadowOffsetX = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e.enabled = c.enabled;
    e.dropShadowEnable = c.shadow;
    Mark();
    GR_Text_Draw(100, 0, "a", -1, -1);
    EXPECT_EQ(Passes(), c.passes);
    EXPECT_EQ(Font_ActiveSDFKind(), -1);
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
  }
  // Linear filtering while a kind is active; the previous filters come back after.
  const int stage = 0;
  g_RenderStateManager.SetSamplerState(stage, SS_MAGFILTER, 0);
  Font_BeginSDF(font, false, nullptr);
  EXPECT_EQ(Font_ActiveSDFKind(), 1);
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(Shader_GetBaseTextureStage(), SS_MAGFILTER), 1u);
  Font_BeginSDF(font, true, nullptr);  // a kind is active: nothing changes
  EXPECT_EQ(Font_ActiveSDFKind(), 1);
  Font_EndSDF();
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, SS_MAGFILTER), 0u);
}

// A user shader: no shader switch and no drop-shadow pass.
TEST_F(Sdf, UserShaderWins) {
  kztools::CGame g = GameWithFonts({LetterFont()});
  g.fonts[0].sdfSpread = 4;
  kztools::SShader mine = kztools::SdfShaders()[0];
  mine.name = "sh_mine";
  g.shaders.push_back(mine);
  ASSERT_TRUE(Load(g));
  font = Font_GetByIndex(0);
  GR_Text_SetFont(0);
  font->effects.enabled = true;
  font->effects.dropShadowEnable = true;
  ShaderRecord* user = Shader_Get(Shader_Find("sh_mine"));
  ASSERT_NE(user, nullptr);
  Shader_SetPending(user);
  Shader_Flush();
  EXPECT_FALSE(Font_ShadowPassNeeded(font, nullptr));
  Mark();
  GR_Text_Draw(100, 0, "a", -1, -1);
  const auto p = Passes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].first, Shader_GetProgram(user)->ps);
  EXPECT_EQ(Shader_GetCurrent(), user);
}

}  // namespace
