// Shader assets: the SHDR chunk's records, each compiled into a shader program at load, the one
// current shader (or none) with the shader a script asked for, and the engine's built-in uniforms
// written into a shader the moment it becomes current.
//
// A shader is made current in two steps: Shader_SetPending records the wish, Shader_Flush applies
// it (flushing the batch, raising the shader's compile error, switching the base-texture stage and
// writing the matrices, lights, fog and alpha test). The pending shader differs from the current one
// only between those two calls.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CChunk;
class ShaderProgram;

// The fourteen built-in handles, in the order the records keep them: the base-texture sampler
// register, then thirteen uniform handles.
enum EShaderBuiltin : int {
  SHB_BASE_TEXTURE, SHB_MATRICES, SHB_LIGHTS_DIRECTION, SHB_LIGHTS_POS_RANGE, SHB_LIGHTS_COLOUR, SHB_AMBIENT_COLOUR,
  SHB_LIGHTING_ENABLED, SHB_VS_FOG_ENABLED, SHB_PS_FOG_ENABLED, SHB_FOG_START, SHB_RCP_FOG_RANGE, SHB_FOG_COLOUR,
  SHB_ALPHA_TEST_ENABLED, SHB_ALPHA_REF_VALUE, SHB_COUNT
};
// The names the handles are looked up by.
extern const char* const kShaderBuiltinNames[SHB_COUNT];

struct ShaderRecord {
  int32_t index = 0;
  const char* name = nullptr;  // in the data file
  uint32_t type = 0;           // bit 31 cleared; type 1 takes matrix uniforms transposed
  const uint8_t* texts[6] = {};
  const uint8_t* vertexBlob = nullptr;
  const uint8_t* pixelBlob = nullptr;
  size_t vertexBlobSize = 0, pixelBlobSize = 0;  // bytes available to the blob (to the data file's end)
  const uint8_t* extension[4] = {};
  uint32_t extensionLength[4] = {};
  std::vector<const char*> attributes;
  std::string error;  // empty when the shader compiled
  bool hasError = false;
  uint8_t errorKind = 0;  // 0 vertex shader, 1 pixel shader
  int32_t program = -1;
  int32_t builtins[SHB_COUNT];

  ShaderRecord() {
    for (int32_t& h : builtins) h = -1;
  }
  // Compiles the record; when that works, looks up the fourteen built-in handles.
  bool Prepare();
  bool Compile();
};

// ---- the table ----

// Reads the SHDR chunk (every count, offset and name checked against the chunk and the data file):
// frees the earlier records and builds one per entry. A malformed entry fails the load with a
// console line naming the chunk and offset; a malformed blob only makes its shader fail to compile.
bool Shader_Load(const CChunk& chunk);
void Shader_FreeAll();
ShaderRecord* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
const char* Shader_GetName(int32_t index);  // "<undefined>" when there is none
int32_t Shader_Find(const char* name);      // exact, case-sensitive; -1 when none
void Shader_ListIndices(std::vector<int32_t>& out);
int32_t Shader_Count();

// The program of a record, or null.
ShaderProgram* Shader_GetProgram(const ShaderRecord* record);
int Shader_GetUniform(const ShaderRecord* record, const char* name);
int Shader_GetSamplerRegister(const ShaderRecord* record, const char* name);

// ---- the current shader ----

void Shader_SetPending(ShaderRecord* record);
ShaderRecord* Shader_GetPending();
ShaderRecord* Shader_GetCurrent();
bool Shader_IsChangePending();
void Shader_Flush();
// Raises the record's error text as a script error, with the report titled by the shader's name
// and stage.
void Shader_ReportCompileError(const ShaderRecord* record);
// The sampler register the batcher binds each batch's texture on: the current shader's base
// texture register (-1: none), 0 without a shader.
int Shader_GetBaseTextureStage();
// Writes the built-in uniforms a shader has (matrices, lights, fog, alpha test).
void Shader_WriteBuiltins(ShaderRecord* record);

// ---- uniform setters on the current shader ----

// False for a negative or out-of-range handle or when no program is current.
bool Shader_SetUniformF(int handle, int count, const float values[4]);
bool Shader_SetUniformI(int handle, int count, const int32_t values[4]);
// Report "<builtin>: Array too large for shader" when count exceeds the uniform's components.
bool Shader_SetUniformFArray(int handle, int count, const float* values);
bool Shader_SetUniformIArray(int handle, int count, const int32_t* values);
bool Shader_SetUniformMatrices(int handle, int matrices, const float* values);

// ---- entry points of compiled game code ----

void Builtin_ShaderReset();
void Builtin_ShaderSet(int32_t index);
struct RValue;
void Shader_SetUniformFArgs(int32_t argc, const RValue* args);
