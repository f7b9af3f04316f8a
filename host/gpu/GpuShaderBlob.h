// The compiled shader blob: a small header with reflection tables (constant buffers, variables,
// samplers, vertex inputs) followed by the device code, which for this runner is GLSL 330 text.
// All fields are 32-bit little-endian; offsets count from the start of the blob, 0 means none;
// names are NUL-terminated strings at such offsets.
//
//   0 header word   4 cbuffer count   8 variable count   12 sampler count   16 unused list count
//   20 vertex input count   24 code size   28 cbuffer table   32 variable table   36 sampler table
//   40 unused list   44 vertex input table   48 code offset
//
// Records: cbuffer 20 bytes {name, register, -, -, size}; variable 32 bytes {name, cbuffer index,
// offset, size, class (5 matrix), columns, rows, elements}; sampler 12 bytes {name, register, -};
// vertex input 20 bytes {semantic name, semantic index, -, -, -}. The k-th vertex input of the
// table is read by the device code at attribute location k.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GpuBlobConstantBuffer {
  std::string name;
  uint32_t reg = 0;
  uint32_t size = 0;
};
struct GpuBlobVariable {
  std::string name;
  uint32_t buffer = 0, offset = 0, size = 0, cls = 0, columns = 0, rows = 0, elements = 0;
};
struct GpuBlobSampler {
  std::string name;
  uint32_t reg = 0;
};
struct GpuBlobInput {
  std::string semantic;
  uint32_t index = 0;
};

struct GpuShaderBlobInfo {
  std::vector<GpuBlobConstantBuffer> buffers;
  std::vector<GpuBlobVariable> variables;
  std::vector<GpuBlobSampler> samplers;
  std::vector<GpuBlobInput> inputs;
  std::string code;  // the device code (GLSL text)
};

constexpr size_t kGpuShaderBlobHeaderSize = 52;

// Reads a blob, checking every offset, count and string against the blob's size. On failure
// returns false and describes what was wrong and where in *error.
bool GpuShaderBlob_Parse(const void* blob, size_t size, GpuShaderBlobInfo* out, std::string* error);

// Writes a blob in the same layout (built-in shaders and test tooling).
std::vector<uint8_t> GpuShaderBlob_Build(const GpuShaderBlobInfo& info);
