/*
 * Loads the shader records of the data file, builds a program for each and keeps track of which
 * shader is in use. Loading fills one file-wide table whose slots are the shader indices.
 * Selecting a shader only marks it pending; Shader_Flush then draws the open batch, makes the
 * pending shader current, binds its program and writes the built-in uniforms. The uniform setters
 * act on the current shader, so a pending change has to be flushed before they are called. A
 * shader that fails to build stays in the table with its error text, which is raised when the
 * shader is made current.
 */
#include "runner/shader/Shader.h"

#include <cstring>

#include "runner/datafile/DataImage.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Light.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/run/Console.h"
#include "runner/run/ErrorReport.h"
#include "runner/shader/ShaderProgram.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

// Indexed by the SHB_ constants, so the order here must follow them. Prepare looks up each name in
// the program and stores its handle under the same index.
const char* const kShaderBuiltinNames[SHB_COUNT] = {
    "vx_BaseTexture",  "vx_Matrices",        "vx_Lights_Direction", "vx_Lights_PosRange", "vx_Lights_Colour",
    "vx_AmbientColour", "vx_LightingEnabled", "vx_VS_FogEnabled",    "vx_PS_FogEnabled",   "vx_FogStart",
    "vx_RcpFogRange",  "vx_FogColour",       "vx_AlphaTestEnabled", "vx_AlphaRefValue",
};

namespace {

// The table owns its records, and a null slot is an index without a shader. `changed` holds
// exactly when `pending` differs from `current`; it is what the entry points test before they
// flush.
struct ShaderState {
  std::vector<ShaderRecord*> table;
  ShaderRecord* current = nullptr;
  ShaderRecord* pending = nullptr;
  bool changed = false;
  int baseStage = 0;
};
ShaderState g_shaders;

// Drops all shaders loaded so far, so a damaged chunk never leaves a half-filled table. The
// constant false lets Shader_Load return the call directly.
bool Corrupt(const CChunk& chunk, uint32_t offset, const char* what) {
  KZ_ERROR_PRINTF("SHDR chunk at %u: %s (body offset %u)\n", chunk.fileOffset, what, offset);
  Shader_FreeAll();
  return false;
}

// Bytes at a file offset that must lie inside the data file (0: none).
bool InImage(uint32_t offset, const uint8_t** out) {
  *out = nullptr;
  if (offset == 0) return true;
  *out = DataImage_At(offset, 1);
  return *out != nullptr;
}

// Looks at the current shader, not the pending one.
ShaderProgram* CurrentProgram() { return g_shaders.current ? Shader_GetProgram(g_shaders.current) : nullptr; }

float ByteUnit(uint32_t colour, int shift) { return float((colour >> shift) & 0xFF) * (1.0f / 255.0f); }

// Reads one entry at file offset `at` into a new record; null (after the console line) when a
// field lies outside the data file.
ShaderRecord* ReadEntry(const CChunk& chunk, uint32_t slotPos, uint32_t at, int32_t slot) {
  // The fixed part of an entry is 11 words, 44 bytes: name, type, six texts, the two blob offsets
  // and the attribute count. The attribute name offsets follow at `at` + 44.
  uint32_t w[11];
  if (!DataImage_ReadWords(at, w, 11)) {
    Corrupt(chunk, slotPos, "shader entry outside the data file");
    return nullptr;
  }
  auto* r = new ShaderRecord;
  // The record is not in the table yet, so Shader_FreeAll would not reach it; it has to be deleted
  // here.
  auto fail = [&](const char* what) -> ShaderRecord* {
    delete r;
    Corrupt(chunk, slotPos, what);
    return nullptr;
  };
  r->index = slot;
  if (!DataImage_NameChecked(w[0], &r->name)) return fail("shader name outside the data file");
  // The top bit of the type word says that extension data follows the attribute list; the other 31
  // bits are the type. 0x80000001 is type 1 with an extension.
  const bool extended = (w[1] & 0x80000000u) != 0;
  r->type = w[1] & 0x7FFFFFFFu;
  // The texts, like the blobs below, are pointers into the loaded data file and not copies, so
  // they are valid only as long as it stays in memory.
  for (int k = 0; k < 6; ++k)
    if (!InImage(w[2 + k], &r->texts[k])) return fail("shader text outside the data file");
  const uint32_t vertexAt = w[8], pixelAt = w[9], attributes = w[10];
  // Checked before the reserve, so a damaged count cannot ask for more memory than the file could
  // back.
  if (!DataImage_Has(at + 44, uint64_t(attributes) * 4)) return fail("attribute list outside the data file");
  r->attributes.reserve(attributes);
  for (uint32_t k = 0; k < attributes; ++k) {
    uint32_t nameAt = 0;
    const char* name = nullptr;
    DataImage_ReadU32(at + 44 + 4 * k, &nameAt);
    if (!DataImage_NameChecked(nameAt, &name)) return fail("attribute name outside the data file");
    r->attributes.push_back(name);
  }
  if (extended) {
    // The version word comes right after the attribute offsets: with 3 attributes it is at `at` +
    // 56 and the blocks start at `at` + 60. The sum is 64 bits wide so that a position past the
    // 32-bit range is rejected instead of wrapping.
    const uint64_t versionAt = uint64_t(at) + 44 + 4ull * attributes;
    uint32_t version = 0;
    if (versionAt > UINT32_MAX || !DataImage_ReadU32(uint32_t(versionAt), &version))
      return fail("extension version outside the data file");
    if (version >= 1) {
      // Four pairs of file offset and length. Offset 0 means no block: the range check is skipped
      // and the pointer stays null, though the length is still stored.
      uint32_t pairs[8];
      if (versionAt + 4 > UINT32_MAX || !DataImage_ReadWords(uint32_t(versionAt + 4), pairs, 8))
        return fail("extension blocks outside the data file");
      for (int k = 0; k < 4; ++k) {
        if (pairs[2 * k] != 0 && !DataImage_Has(pairs[2 * k], pairs[2 * k + 1]))
          return fail("extension block outside the data file");
        r->extension[k] = pairs[2 * k] ? DataImage_At(pairs[2 * k], 0) : nullptr;
        r->extensionLength[k] = pairs[2 * k + 1];
      }
    }
  }
  const uint8_t* v = nullptr;
  const uint8_t* p = nullptr;
  if (!InImage(vertexAt, &v) || !InImage(pixelAt, &p)) return fail("shader blob outside the data file");
  if (v && p) {
    r->vertexBlob = v;
    r->pixelBlob = p;
    // The entry gives no blob length, so the size is everything up to the end of the data file: an
    // upper bound, not the real length.
    r->vertexBlobSize = DataImage_Size() - vertexAt;
    r->pixelBlobSize = DataImage_Size() - pixelAt;
  } else if (v || p) {
    // One offset alone is the text of the stage's compile error.
    const char* text = nullptr;
    if (!DataImage_NameChecked(v ? vertexAt : pixelAt, &text)) return fail("compile error text outside the data file");
    r->error = text ? text : "";
    r->hasError = true;
    // Kind 0 is the vertex stage and 1 the pixel stage, the same coding Compile uses;
    // ShaderErrorContext turns it into shaderFragment.
    r->errorKind = v ? 0 : 1;
  }
  return r;
}

// Restores the error report's context after a compile error was raised (or the raise returned).
struct ShaderErrorContext {
  CExecContext saved;
  // The copy is taken in the initialiser, before the body overwrites the context. The destructor
  // puts it back also when the raise leaves by an exception.
  explicit ShaderErrorContext(const ShaderRecord* record) : saved(Run_ExecContext()) {
    CExecContext& c = Run_ExecContext();
    c.eventType = kExecEventShaderCompile;
    c.shaderName = record->name;
    c.shaderFragment = record->errorKind == 1;
  }
  ~ShaderErrorContext() { Run_ExecContext() = saved; }
};

}  // namespace

// ---- records ---------------------------------------------------------------------------------

bool ShaderRecord::Compile() {
  // Stays -1 on every failing path, so a record without a program can be told by it.
  program = -1;
  if (vertexBlob && pixelBlob) {
    const int r = ShaderProgram_Create(vertexBlob, vertexBlobSize, pixelBlob, pixelBlobSize);
    if (r >= 0) {
      program = r;
      return true;
    }
    // A result of -1 blames the vertex stage, any other negative result the pixel stage.
    error = r == -1 ? "Vertex shader not compatible with this device" : "Pixel shader not compatible with this device";
    hasError = true;
    errorKind = r == -1 ? 0 : 1;
    return false;
  }
  return false;  // the entry's own error text (one offset) or nothing (none)
}

bool ShaderRecord::Prepare() {
  // Cleared before compiling, so a shader that fails to build has no handle left that looks valid.
  for (int32_t& h : builtins) h = -1;
  if (!Compile()) return false;
  ShaderProgram* p = ShaderProgram_Get(program);
  builtins[SHB_BASE_TEXTURE] = p->FindSamplerRegister(kShaderBuiltinNames[SHB_BASE_TEXTURE]);
  // The base texture is a sampler and was looked up by register above; the remaining names are
  // plain uniforms, so the loop starts at SHB_MATRICES.
  for (int k = SHB_MATRICES; k < SHB_COUNT; ++k) builtins[k] = p->FindUniform(kShaderBuiltinNames[k]);
  p->transposeMatrices = type == 1;
  p->baseTextureStage = builtins[SHB_BASE_TEXTURE];
  p->matricesHandle = builtins[SHB_MATRICES];
  return true;
}

// The chunk is a count followed by that many file offsets. Returns false only for damaged data; a
// shader that does not compile keeps its slot and loading goes on.
bool Shader_Load(const CChunk& chunk) {
  Shader_FreeAll();
  uint32_t count = 0;
  // The product is taken in 64 bits: a count of 0x40000000 would wrap to 0 in 32 bits and pass the
  // check.
  if (!chunk.U32(0, &count) || !chunk.Has(4, uint64_t(count) * 4)) return Corrupt(chunk, 0, "shader count does not fit the chunk");
  g_shaders.table.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadLE32(chunk.data + 4 + 4ull * i);
    // Offset 0 leaves the slot null, so the later shaders keep their indices.
    if (at == 0) continue;
    ShaderRecord* r = ReadEntry(chunk, 4 + 4 * i, at, int32_t(i));
    if (!r) return false;
    g_shaders.table[i] = r;
    // Prepare fails without an error text only when the entry has neither blob offset. It gets a
    // general one here, so that selecting the shader still reports something.
    if (!r->Prepare() && !r->hasError) {
      Graphics_DebugPrintf("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                           r->name ? r->name : "");
      r->error = "Invalid shader";
      r->hasError = true;
    }
  }
  return true;
}

void Shader_FreeAll() {
  // The device must let go of the program before the records and programs are deleted below.
  if (g_shaders.current || g_shaders.pending) Graphics_SetCurrentShader(nullptr);
  g_shaders.current = g_shaders.pending = nullptr;
  g_shaders.changed = false;
  g_shaders.baseStage = 0;
  for (ShaderRecord* r : g_shaders.table) delete r;
  g_shaders.table.clear();
  ShaderProgram_FreeAll();
}

ShaderRecord* Shader_Get(int32_t index) {
  return index >= 0 && size_t(index) < g_shaders.table.size() ? g_shaders.table[size_t(index)] : nullptr;
}
bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }
const char* Shader_GetName(int32_t index) {
  const ShaderRecord* r = Shader_Get(index);
  return r && r->name ? r->name : "<undefined>";
}
int32_t Shader_Find(const char* name) {
  if (!name) return -1;
  for (const ShaderRecord* r : g_shaders.table)
    if (r && r->name && strcmp(r->name, name) == 0) return r->index;
  return -1;
}
void Shader_ListIndices(std::vector<int32_t>& out) {
  // Appends to `out` without clearing it, and skips empty slots.
  for (const ShaderRecord* r : g_shaders.table)
    if (r) out.push_back(r->index);
}
// Counts empty slots too, so it is the bound for indices and not the number of usable shaders.
int32_t Shader_Count() { return int32_t(g_shaders.table.size()); }

ShaderProgram* Shader_GetProgram(const ShaderRecord* record) {
  return record ? ShaderProgram_Get(record->program) : nullptr;
}
int Shader_GetUniform(const ShaderRecord* record, const char* name) {
  const ShaderProgram* p = Shader_GetProgram(record);
  return p && name ? p->FindUniform(name) : -1;
}
int Shader_GetSamplerRegister(const ShaderRecord* record, const char* name) {
  const ShaderProgram* p = Shader_GetProgram(record);
  return p && name ? p->FindSamplerRegister(name) : -1;
}

// ---- current shader --------------------------------------------------------------------------

void Shader_SetPending(ShaderRecord* record) {
  if (record == g_shaders.pending) return;
  g_shaders.pending = record;
  // Compared with the current shader, so going back cancels a change: with A current, setting B
  // and then A leaves nothing to flush.
  g_shaders.changed = record != g_shaders.current;
}
ShaderRecord* Shader_GetPending() { return g_shaders.pending; }
ShaderRecord* Shader_GetCurrent() { return g_shaders.current; }
bool Shader_IsChangePending() { return g_shaders.changed; }
int Shader_GetBaseTextureStage() { return g_shaders.baseStage; }

void Shader_ReportCompileError(const ShaderRecord* record) {
  if (!record || !record->hasError) return;
  ShaderErrorContext context(record);
  Graphics_ScriptError(record->error.c_str());
}

// The batch drawn so far belongs to the old shader; the new one is on the device (or, without a
// program, the built-in pipelines draw) before its error is raised, so a caught error leaves a
// consistent state behind.
void Shader_Flush() {
  VertexBuilder_Flush();
  g_shaders.current = g_shaders.pending;
  g_shaders.changed = false;
  ShaderRecord* s = g_shaders.current;
  ShaderProgram* p = Shader_GetProgram(s);
  Graphics_SetCurrentShader(p);
  // Without a program the built-in pipelines draw, and the base texture is at stage 0.
  g_shaders.baseStage = p ? p->baseTextureStage : 0;
  if (s && s->hasError) Shader_ReportCompileError(s);
  if (!s) return;
  Shader_WriteBuiltins(s);
}

void Shader_WriteBuiltins(ShaderRecord* s) {
  ShaderProgram* p = Shader_GetProgram(s);
  if (!p) return;
  const int32_t* h = s->builtins;
  if (h[SHB_MATRICES] >= 0) {
    Matrix4x4 block[5];
    for (int i = 0; i < 5; ++i) Graphics_GetMatrix(i, &block[i]);
    p->SetUniform(h[SHB_MATRICES], block, sizeof block);
  }
  if (h[SHB_LIGHTS_DIRECTION] >= 0 || h[SHB_LIGHTS_POS_RANGE] >= 0 || h[SHB_LIGHTS_COLOUR] >= 0) {
    float dir[32], pos[32], col[32];
    for (int i = 0; i < kLightCount; ++i) {
      const LightBuiltinCopy& l = *Light_GetCopy(i);
      // A disabled light keeps its direction, position and colour, but the fourth component of
      // both direction and posRange becomes 0.
      const float on = l.enabled ? 1.0f : 0.0f;
      for (int k = 0; k < 3; ++k) {
        dir[i * 4 + k] = l.direction[k];
        pos[i * 4 + k] = l.posRange[k];
      }
      dir[i * 4 + 3] = l.direction[3] * on;
      pos[i * 4 + 3] = l.posRange[3] * on;
      for (int k = 0; k < 4; ++k) col[i * 4 + k] = l.colour[k];
    }
    p->SetUniform(h[SHB_LIGHTS_DIRECTION], dir, sizeof dir);
    p->SetUniform(h[SHB_LIGHTS_POS_RANGE], pos, sizeof pos);
    p->SetUniform(h[SHB_LIGHTS_COLOUR], col, sizeof col);
  }
  if (h[SHB_AMBIENT_COLOUR] >= 0) {
    const uint32_t a = Light_GetAmbientColour();
    const float v[4] = {float(a & 0xFF) / 255.0f, float((a >> 8) & 0xFF) / 255.0f, float((a >> 16) & 0xFF) / 255.0f,
                        float((a >> 24) & 0xFF) / 255.0f};
    p->SetUniform(h[SHB_AMBIENT_COLOUR], v, sizeof v);
  }
  const RenderStateManager& rs = g_RenderStateManager;
  auto putInt = [p](int handle, int32_t value) { p->SetUniform(handle, &value, 4); };
  auto putFloat = [p](int handle, float value) { p->SetUniform(handle, &value, 4); };
  // The fog distances are stored in the render states as the bit pattern of a float, so they are
  // reinterpreted, not converted: 0x3F800000 is 1.0.
  auto asFloat = [](uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
  };
  putInt(h[SHB_LIGHTING_ENABLED], Light_GetLightingSwitch() ? 1 : 0);
  const int32_t fog = rs.GetState(RS_FOGENABLE) ? 1 : 0;
  putInt(h[SHB_VS_FOG_ENABLED], fog);
  putInt(h[SHB_PS_FOG_ENABLED], fog);
  const float start = asFloat(rs.GetState(RS_FOGSTART)), end = asFloat(rs.GetState(RS_FOGEND));
  putFloat(h[SHB_FOG_START], start);
  // A fog from 100 to 300 gives 0.005. An empty or reversed range gives 1, which avoids dividing
  // by zero.
  putFloat(h[SHB_RCP_FOG_RANGE], end - start > 0 ? 1.0f / (end - start) : 1.0f);
  if (h[SHB_FOG_COLOUR] >= 0) {
    const uint32_t c = rs.GetState(RS_FOGCOLOR);
    const float v[4] = {ByteUnit(c, 0), ByteUnit(c, 8), ByteUnit(c, 16), ByteUnit(c, 24)};
    p->SetUniform(h[SHB_FOG_COLOUR], v, sizeof v);
  }
  putInt(h[SHB_ALPHA_TEST_ENABLED], int32_t(rs.GetState(RS_ALPHATESTENABLE)));
  putFloat(h[SHB_ALPHA_REF_VALUE], float(rs.GetState(RS_ALPHAREF)) / 255.0f);
}

// ---- setters ---------------------------------------------------------------------------------

namespace {
// Null when no program is current or the handle is out of range, including the -1 of a failed name
// lookup; the setters then return false without raising an error.
ShaderProgram* ProgramFor(int handle) {
  ShaderProgram* p = CurrentProgram();
  if (!p || handle < 0 || size_t(handle) >= p->uniforms.size()) return nullptr;
  return p;
}
bool ArrayFits(const ShaderProgram* p, int handle, int count) {
  const ShaderUniform& u = p->uniforms[size_t(handle)];
  // Capacity in single components: 4 columns, 1 row and 8 elements hold 32. An element count of 0
  // is taken as 1.
  const uint64_t capacity = uint64_t(u.rows) * u.columns * (u.elements > 1 ? u.elements : 1);
  return count >= 0 && uint64_t(count) <= capacity;
}
}  // namespace

bool Shader_SetUniformF(int handle, int count, const float values[4]) {
  ShaderProgram* p = ProgramFor(handle);
  if (!p) return false;
  // `values` has four entries, so the count is clamped to 0..4 before it becomes a byte size.
  count = count < 0 ? 0 : count > 4 ? 4 : count;
  p->SetUniform(handle, values, uint32_t(count) * 4);
  return true;
}

bool Shader_SetUniformI(int handle, int count, const int32_t values[4]) {
  ShaderProgram* p = ProgramFor(handle);
  if (!p) return false;
  count = count < 0 ? 0 : count > 4 ? 4 : count;
  p->SetUniform(handle, values, uint32_t(count) * 4);
  return true;
}

bool Shader_SetUniformFArray(int handle, int count, const float* values) {
  ShaderProgram* p = ProgramFor(handle);
  if (!p) return false;
  if (!ArrayFits(p, handle, count)) {
    Graphics_ScriptError("shader_set_uniform_f_array: Array too large for shader");
    return false;
  }
  p->SetUniform(handle, values, uint32_t(count) * 4);
  return true;
}

bool Shader_SetUniformIArray(int handle, int count, const int32_t* values) {
  ShaderProgram* p = ProgramFor(handle);
  if (!p) return false;
  if (!ArrayFits(p, handle, count)) {
    Graphics_ScriptError("shader_set_uniform_i_array: Array too large for shader");
    return false;
  }
  p->SetUniform(handle, values, uint32_t(count) * 4);
  return true;
}

bool Shader_SetUniformMatrices(int handle, int matrices, const float* values) {
  ShaderProgram* p = ProgramFor(handle);
  // A matrix is 64 bytes; the limit of 2^24 matrices gives 2^30 bytes, which still fits the 32-bit
  // size.
  if (!p || matrices < 0 || matrices > (1 << 24)) return false;
  p->SetUniform(handle, values, uint32_t(matrices) * 64);
  return true;
}

// ---- compiled-code entry points --------------------------------------------------------------

void Builtin_ShaderReset() {
  VertexBuilder_Flush();
  Shader_SetPending(nullptr);
  if (g_shaders.changed) Shader_Flush();
}

void Builtin_ShaderSet(int32_t index) {
  ShaderRecord* r = nullptr;
  // -1 selects no shader, and so does an index in range whose slot is empty. An index out of range
  // raises an error and leaves the selection as it was.
  if (index != -1) {
    if (index < 0 || index >= Shader_Count()) {
      Graphics_ScriptError("Illegal shader handle");
      return;
    }
    r = Shader_Get(index);
  }
  Shader_SetPending(r);
  if (g_shaders.changed) Shader_Flush();
}

void Shader_SetUniformFArgs(int32_t argc, const RValue* args) {
  // Geometry already batched must be drawn with the old uniform values. The pending shader is then
  // made current, so that the handle is applied to its program.
  VertexBuilder_Flush();
  if (g_shaders.changed) Shader_Flush();
  if (argc < 1) return;
  const int handle = int(RValue_AsReal(&args[0]));
  float v[4] = {0, 0, 0, 0};
  // The first argument is the handle; values after the fourth are ignored, so 6 arguments set 4
  // components.
  const int count = argc - 1 > 4 ? 4 : argc - 1;
  for (int i = 0; i < count; ++i) v[i] = float(RValue_AsReal(&args[1 + i]));
  Shader_SetUniformF(handle, count, v);
}
