// Shader programs: a vertex and a pixel blob (host/gpu/GpuShaderBlob.h) turned into device
// shaders, one constant buffer per declared block with a CPU shadow, a uniform table and a sampler
// table that scripts address by handle, the vertex-input signature and a cache of input layouts,
// one per vertex format the program is drawn with.
//
// Uniform writes touch only the shadows and mark their buffer dirty; a draw with the program
// uploads each dirty buffer once and binds every buffer to its stage and register.
//
// Invariants:
// - the vertex stage's buffers, samplers and uniforms come first in their tables, then the pixel
//   stage's; a uniform handle is an index into the uniform table;
// - every uniform's bytes lie wholly inside its buffer's shadow (variables of a malformed blob that
//   reach outside are cut to the shadow, or dropped when they start outside it);
// - programs are appended to the table and never removed while a game runs.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/gpu/GpuDevice.h"
#include "host/gpu/GpuShaderBlob.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"

// One stage's parsed blob: the reflection tables and an owned compact copy of the blob that the
// device compiles from (again when the device is re-created).
struct ShaderReflection {
  GpuShaderBlobInfo info;
  std::vector<uint8_t> blob;
};
// Reads a blob of at most `size` bytes (every offset, count and name checked against it); false
// with the reason in *error when it is malformed.
bool ShaderReflection_Parse(const void* blob, size_t size, ShaderReflection* out, std::string* error);
void ShaderReflection_Free(ShaderReflection* reflection);

enum EShaderStage : int { SHADER_STAGE_VERTEX = 0, SHADER_STAGE_PIXEL = 1 };
constexpr uint32_t kShaderClassMatrix = 5;

struct ShaderConstantBuffer {
  uint32_t reg = 0;
  uint32_t size = 0;
  int stage = SHADER_STAGE_VERTEX;
  std::vector<uint8_t> shadow;  // size bytes, zeroed at creation
  IGpuBuffer* buffer = nullptr;
  bool dirty = true;
};
struct ShaderSampler {
  std::string name;
  uint32_t reg = 0;
  int stage = SHADER_STAGE_VERTEX;
};
struct ShaderUniform {
  std::string name;
  uint8_t* data = nullptr;  // into the owning buffer's shadow
  int buffer = 0;
  uint32_t offset = 0, size = 0, cls = 0, columns = 0, rows = 0, elements = 0;
};

class ShaderProgram final : public IUserShaderPipeline {
 public:
  ~ShaderProgram() override;

  IGpuVertexShader* vs = nullptr;
  IGpuPixelShader* ps = nullptr;
  ShaderReflection vsReflection, psReflection;
  std::vector<ShaderConstantBuffer> buffers;
  std::vector<ShaderSampler> samplers;
  std::vector<ShaderUniform> uniforms;
  std::vector<ShaderInput> inputs;
  InputLayoutCache layouts;
  // Set by the owning shader asset: type-1 assets take square matrices transposed.
  bool transposeMatrices = false;
  // The base-texture sampler register (-1: none) and the matrices uniform, set by the asset.
  int baseTextureStage = 0;
  int matricesHandle = -1;

  // The first uniform (table order) named `name` or "_" + name; -1 when there is none.
  int FindUniform(const char* name) const;
  // The register of the first sampler named `name` or "sampler__" + name; -1 when none.
  int FindSamplerRegister(const char* name) const;

  // Writes `bytes` bytes of `data` into a uniform by the rules of arrays, transposed matrices and
  // plain copies; a size mismatch prints a debug-console line and writes nothing. A bad handle
  // does nothing.
  void SetUniform(int handle, const void* data, uint32_t bytes);
  // Uploads the dirty shadows and binds every buffer to its stage and register.
  void BindConstantBuffers(IGpuContext* context);
  IGpuInputLayout* GetInputLayout(uint32_t format);

  // Device objects: made from the kept blobs, and released (tables kept) around device loss.
  // CreateDevice answers 0, -1 (vertex shader failed) or -2 (pixel shader or the pair failed).
  int CreateDevice();
  void CreateBuffers();
  void BuildTables();
  void ReleaseDevice();

  // IUserShaderPipeline
  int BaseTextureStage() const override { return baseTextureStage; }
  IGpuInputLayout* Bind(IGpuContext* context, uint32_t format) override;
  void SetMatrices(const Matrix4x4 block[5]) override;
};

// Makes a program from a vertex and a pixel blob: its index in the program table, -1 when the
// vertex shader cannot be made on this device (a malformed blob included), -2 when the pixel shader
// cannot or the two do not link. Without a device the tables are made and the device shaders come
// with ShaderProgram_RecreateAll.
int ShaderProgram_Create(const void* vertexBlob, size_t vertexSize, const void* pixelBlob, size_t pixelSize);
ShaderProgram* ShaderProgram_Get(int index);
int ShaderProgram_Count();
// Device loss and re-creation: release every program's device objects and tables (keeping the
// blobs), and make them again.
void ShaderProgram_ReleaseAll();
void ShaderProgram_RecreateAll();
// Frees every program (a new game's shaders replace them).
void ShaderProgram_FreeAll();
// Joins the graphics back end's device release and re-creation (once).
void ShaderProgram_InstallDeviceHooks();
