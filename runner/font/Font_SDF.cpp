// SDF text: the three shaders the data file carries under fixed names, the pass set-up that picks
// one and feeds its uniforms, the effect settings of a font and the switches of run-time fonts
// between plain and distance-field rasterising.
//
// Kinds: 0 plain SDF ("__kz_sdf_shader"), 1 effects ("__kz_sdf_effect_shader"), 2 the blurred
// drop shadow ("__kz_sdf_blur_shader"). A kind stays active from Font_BeginSDF to Font_EndSDF;
// while one is active further Font_BeginSDF calls change nothing. A user shader always wins.
#include <cmath>
#include <cstring>

#include "runner/font/Font.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/run/Console.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/shader/Shader.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace {

// The order must match kUniformNames entry for entry, because Font_InitShaders uses the same
// number to look up a name and to store its handle.
enum Uniform : int {
  U_DIST_UV, U_DRAW_GLOW, U_GLOW_MINMAX, U_GLOW_COL, U_DRAW_OUTLINE, U_OUTLINE_THRESH, U_OUTLINE_COL,
  U_CORE_THRESH, U_CORE_COL, U_BLUR_MINMAX, U_BLUR_COL, U_COUNT
};
const char* const kUniformNames[U_COUNT] = {
    "vx_SDF_Dist_UV",        "vx_SDF_DrawGlow",    "vx_SDF_Glow_MinMax", "vx_SDF_Glow_Col",
    "vx_SDF_DrawOutline",    "vx_SDF_Outline_Thresh", "vx_SDF_Outline_Col", "vx_SDF_Core_Thresh",
    "vx_SDF_Core_Col",       "vx_SDF_Blur_MinMax", "vx_SDF_Blur_Col"};
// Indexed by kind, so the order is tied to the kind numbers chosen in Font_BeginSDF.
const char* const kShaderNames[3] = {"__kz_sdf_shader", "__kz_sdf_effect_shader", "__kz_sdf_blur_shader"};

// The handles hold nothing usable until Font_InitShaders has run. Until then shader is -1, which
// makes KindShader return null before a handle is read.
struct Kind {
  int32_t shader = -1;  // shader index, -1 when the data file has none
  int handles[U_COUNT];
};

// active is the running kind or -1. stage and saved mean something only while a kind is active,
// when they hold what Font_EndSDF must put back.
struct SdfState {
  Kind kinds[3];
  int32_t active = -1;
  int stage = -1;
  uint32_t saved[2] = {0, 0};
};

SdfState& State() {
  static SdfState s;
  return s;
}

// The kind's record, checked against its name (a reloaded data file may have renumbered it).
ShaderRecord* KindShader(int kind) {
  const int32_t index = State().kinds[kind].shader;
  if (index < 0 || std::strcmp(Shader_GetName(index), kShaderNames[kind]) != 0) return nullptr;
  return Shader_Get(index);
}

// The shader a script set (what the next flush makes current).
bool UserShaderSet() { return Shader_GetPending() != nullptr; }

// The comparisons are negated because NaN fails both of them. The upper one comes first, so
// Clamp(NaN, 0, 1) gives 1 and no NaN is stored or sent to a shader.
float Clamp(float v, float lo, float hi) {
  if (!(v < hi)) return hi;  // NaN included
  if (!(v > lo)) return lo;
  return v;
}

// Red is in the lowest byte: 0x0080FF becomes 1.0, 0.502, 0.0. The top byte is ignored, as alpha
// comes separately.
void SetColour(int handle, uint32_t colour, float alpha) {
  const float v[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                      float((colour >> 16) & 0xFF) / 255.0f, alpha};
  Shader_SetUniformF(handle, 4, v);
}

void SetFloats(int handle, float a, float b) {
  const float v[4] = {a, b, 0, 0};
  Shader_SetUniformF(handle, 2, v);
}

void SetFloat(int handle, float a) {
  const float v[4] = {a, 0, 0, 0};
  Shader_SetUniformF(handle, 1, v);
}

// Reads a member through the argument getters (which convert or report a value of the wrong kind).
RValue* Member(KZObjectBase* o, const char* name) { return KZObjectBase_FindVarByName(o, name); }
// The first spelling wins when the object has both.
RValue* Member(KZObjectBase* o, const char* name, const char* alternative) {
  RValue* v = Member(o, name);
  return v ? v : Member(o, alternative);
}

}  // namespace

// ---- shaders and passes ----

void Font_InitShaders() {
  // Indexes and handles belong to the loaded data file, so this has to run again after another one
  // is loaded. A missing shader gets -1 for all its handles.
  SdfState& s = State();
  s.active = -1;
  for (int k = 0; k < 3; ++k) {
    Kind& kind = s.kinds[k];
    kind.shader = Shader_Find(kShaderNames[k]);
    const ShaderRecord* r = kind.shader >= 0 ? Shader_Get(kind.shader) : nullptr;
    for (int u = 0; u < U_COUNT; ++u) kind.handles[u] = r ? Shader_GetUniform(r, kUniformNames[u]) : -1;
  }
}

int32_t Font_ActiveSDFKind() { return State().active; }

bool Font_ShadowPassNeeded(const ROzovAV* font, const FontEffectParams* effects) {
  // While a kind is active the pending shader is the one Font_BeginSDF set, so a pending shader
  // counts as the user's only when no kind is active.
  if (!font || !font->sdf || (State().active < 0 && UserShaderSet())) return false;
  const FontEffectParams& e = effects ? *effects : font->effects;
  return e.enabled && e.dropShadowEnable;
}

void Font_BeginSDF(ROzovAV* font, bool shadowPass, const FontEffectParams* effects) {
  if (!font) return;
  TextureRecord* r = font->pageEntry ? Texture_Resolve(font->pageEntry->page, false, false, false, true)
                                     : (font->textureIndex >= 0 ? Texture_GetRecord(font->textureIndex) : nullptr);
  // The uniforms below are scaled by the texture's size, so without a sized texture no pass is
  // started.
  if (!r || !r->texture || r->texture->width == 0 || r->texture->height == 0) return;
  // The spread is one setting shared by the whole library, so it is matched to this font before
  // glyphs are rasterised. This happens ahead of the early return below, so it also applies when a
  // kind is already active or a user shader is set. A failure is only logged.
  if (font->IsFreeTypeFont() && font->sdfSpread != Font_GetLibrarySpread() && !Font_SetLibrarySpread(font->sdfSpread))
    KZ_DEBUG_PRINTF("Could not set spread value of %d for SDF rendering of font %s\n", font->sdfSpread,
                    font->name ? font->name : "unknown");
  const FontEffectParams& e = effects ? *effects : font->effects;
  SdfState& st = State();
  if (st.active >= 0 || UserShaderSet()) return;
  // With effects off the kind is 0 even for a shadow pass. A shadow pass gets the blur shader only
  // if the drop shadow is on; otherwise it is drawn as kind 1.
  const int kind = !e.enabled ? 0 : (shadowPass && e.dropShadowEnable ? 2 : 1);
  ShaderRecord* shader = KindShader(kind);
  if (!shader) return;
  Shader_SetPending(shader);
  // The flush makes the pending shader current, so it must come before the uniforms are set.
  Shader_Flush();
  const int* h = st.kinds[kind].handles;
  // The lower limit of 1 keeps the two divisions below from dividing by zero.
  const float spread = float(font->sdfSpread > 0 ? font->sdfSpread : 1);
  // For spread 8, d is 0.05 and t is 0.0625, so a texture 512 wide gives 25.6 for the first value
  // of U_DIST_UV.
  const float d = 0.4f / spread, t = 1.0f / (2.0f * spread);
  // Turns a distance from the glyph's edge into a threshold on the field, where the edge is 0.5
  // and values fall going outwards. With spread 8, a distance of 4 gives 0.25, and 8 gives 0,
  // which is raised to 0.001.
  auto T = [t](float x) { return Clamp(1.0f - (x * t + 0.5f), 0.001f, 0.9999f); };
  const float th = e.thickness;
  if (kind == 0 || kind == 1) SetFloats(h[U_DIST_UV], float(r->texture->width) * d, float(r->texture->height) * d);
  if (kind == 1) {
    SetFloat(h[U_DRAW_GLOW], e.glowEnable ? 1.0f : 0.0f);
    // The end comes first because the farther distance has the lower threshold. With spread 8 and
    // thickness 0, a glow from 0 to 4 gives 0.25 and 0.5.
    SetFloats(h[U_GLOW_MINMAX], T(th + e.glowEnd), T(th + e.glowStart));
    SetColour(h[U_GLOW_COL], e.glowColour, e.glowAlpha);
    SetFloat(h[U_DRAW_OUTLINE], e.outlineEnable ? 1.0f : 0.0f);
    SetFloat(h[U_OUTLINE_THRESH], T(th + e.outlineDistance));
    SetColour(h[U_OUTLINE_COL], e.outlineColour, e.outlineAlpha);
    SetFloat(h[U_CORE_THRESH], T(th));
    SetColour(h[U_CORE_COL], e.coreColour, e.coreAlpha);
  } else if (kind == 2) {
    // The softness is split evenly about the thickened edge. With spread 8, thickness 0 and
    // softness 4, the range is 0.375 to 0.625. The upper end is not clamped, so a large softness
    // takes it above 1: 64 gives 2.5.
    const float half = e.dropShadowSoftness * 0.5f;
    SetFloats(h[U_BLUR_MINMAX], T(th + half), 1.0f - ((th - half) * t + 0.5f));
    SetColour(h[U_BLUR_COL], e.dropShadowColour, e.dropShadowAlpha);
  }
  st.stage = Shader_GetBaseTextureStage();
  // Without a base texture stage there are no filters to change, and the negative stage tells
  // Font_EndSDF to restore none.
  if (st.stage >= 0) {
    st.saved[0] = g_RenderStateManager.GetSamplerState(st.stage, SS_MAGFILTER);
    st.saved[1] = g_RenderStateManager.GetSamplerState(st.stage, SS_MINFILTER);
    g_RenderStateManager.SetSamplerState(st.stage, SS_MAGFILTER, 1);
    g_RenderStateManager.SetSamplerState(st.stage, SS_MINFILTER, 1);
  }
  // Set last, so after any of the early returns no kind has become active and Font_EndSDF has
  // nothing to undo.
  st.active = kind;
}

void Font_EndSDF() {
  SdfState& st = State();
  if (st.active < 0) return;
  if (st.stage >= 0) {
    g_RenderStateManager.SetSamplerState(st.stage, SS_MAGFILTER, st.saved[0]);
    g_RenderStateManager.SetSamplerState(st.stage, SS_MINFILTER, st.saved[1]);
  }
  // Null is what was pending before the pass, since Font_BeginSDF starts one only when no user
  // shader is set.
  Shader_SetPending(nullptr);
  Shader_Flush();
  st.active = -1;
  st.stage = -1;
}

// ---- run-time fonts ----

void ROzovAV::SetSDF(bool on) {
  if (!IsFreeTypeFont()) return;
  sdf = on;
  // The cache is laid out again only when the mode really changes, and after the new flag is
  // stored, so repeating the same setting costs nothing.
  if (cache.sdf != on) {
    cache.sdf = on;
    cache.Layout();
  }
}

void ROzovAV::SetSDFSpread(int32_t spread) {
  if (!IsFreeTypeFont()) return;
  sdfSpread = spread;
  if (cache.spread != spread) {
    cache.spread = spread;
    // A plain cache only remembers the spread. If SDF is turned on later, SetSDF changes the flag
    // and calls Layout with the new spread already in place.
    if (cache.sdf) cache.Layout();
  }
}

// ---- effects ----

void ROzovAV::SetEffects(KZObjectBase* o) {
  // A member the object lacks leaves the current setting alone, so an object with only glowEnd
  // changes nothing else. The enabled flag is not among the members read, so setting effects does
  // not turn them on.
  if (!o) return;
  FontEffectParams& e = effects;
  // Thickness may be negative, down to -32, while the other distances start at 0. A value of 100
  // is stored as 32.
  if (RValue* v = Member(o, "thickness")) e.thickness = Clamp(KZGF(v, 0), -32, 32);
  if (RValue* v = Member(o, "coreColour", "coreColor")) e.coreColour = KZGU32(v, 0);
  if (RValue* v = Member(o, "coreAlpha")) e.coreAlpha = Clamp(KZGF(v, 0), 0, 1);
  if (RValue* v = Member(o, "glowEnable")) e.glowEnable = KZGB(v, 0);
  if (RValue* v = Member(o, "glowStart")) e.glowStart = Clamp(KZGF(v, 0), 0, 64);
  if (RValue* v = Member(o, "glowEnd")) e.glowEnd = Clamp(KZGF(v, 0), 0, 64);
  if (RValue* v = Member(o, "glowColour", "glowColor")) e.glowColour = KZGU32(v, 0);
  if (RValue* v = Member(o, "glowAlpha")) e.glowAlpha = Clamp(KZGF(v, 0), 0, 1);
  if (RValue* v = Member(o, "outlineEnable")) e.outlineEnable = KZGB(v, 0);
  if (RValue* v = Member(o, "outlineDistance")) e.outlineDistance = Clamp(KZGF(v, 0), 0, 64);
  if (RValue* v = Member(o, "outlineColour", "outlineColor")) e.outlineColour = KZGU32(v, 0);
  if (RValue* v = Member(o, "outlineAlpha")) e.outlineAlpha = Clamp(KZGF(v, 0), 0, 1);
  if (RValue* v = Member(o, "dropShadowEnable")) e.dropShadowEnable = KZGB(v, 0);
  if (RValue* v = Member(o, "dropShadowSoftness")) e.dropShadowSoftness = Clamp(KZGF(v, 0), 0, 64);
  // The offsets are taken as given, so the shadow can lie in any direction and at any distance.
  if (RValue* v = Member(o, "dropShadowOffsetX")) e.dropShadowOffsetX = KZGF(v, 0);
  if (RValue* v = Member(o, "dropShadowOffsetY")) e.dropShadowOffsetY = KZGF(v, 0);
  if (RValue* v = Member(o, "dropShadowColour", "dropShadowColor")) e.dropShadowColour = KZGU32(v, 0);
  if (RValue* v = Member(o, "dropShadowAlpha")) e.dropShadowAlpha = Clamp(KZGF(v, 0), 0, 1);
}

// Builds a new struct on each call, so changing its members does not alter the font until the
// struct is passed to SetEffects. Colours are written under the "Colour" spelling only, which
// SetEffects looks for first, so an edited copy reads back correctly.
void ROzovAV::GetEffects(RValue* out) const {
  KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Struct_MakePlain(s);
  // The old content of out is released before the object is put in, as initialising over it would
  // lose whatever it held.
  RValue_Free(out);
  RValue_InitObject(out, s);
  const FontEffectParams& e = effects;
  s->AddReal("thickness", e.thickness, 7);
  s->AddReal("coreColour", e.coreColour, 7);
  s->AddReal("coreAlpha", e.coreAlpha, 7);
  s->AddBool("glowEnable", e.glowEnable, 7);
  s->AddReal("glowStart", e.glowStart, 7);
  s->AddReal("glowEnd", e.glowEnd, 7);
  s->AddReal("glowColour", e.glowColour, 7);
  s->AddReal("glowAlpha", e.glowAlpha, 7);
  s->AddBool("outlineEnable", e.outlineEnable, 7);
  s->AddReal("outlineDistance", e.outlineDistance, 7);
  s->AddReal("outlineColour", e.outlineColour, 7);
  s->AddReal("outlineAlpha", e.outlineAlpha, 7);
  s->AddBool("dropShadowEnable", e.dropShadowEnable, 7);
  s->AddReal("dropShadowSoftness", e.dropShadowSoftness, 7);
  s->AddReal("dropShadowOffsetX", e.dropShadowOffsetX, 7);
  s->AddReal("dropShadowOffsetY", e.dropShadowOffsetY, 7);
  s->AddReal("dropShadowColour", e.dropShadowColour, 7);
  s->AddReal("dropShadowAlpha", e.dropShadowAlpha, 7);
}
