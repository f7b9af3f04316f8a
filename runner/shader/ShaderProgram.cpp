#include "runner/shader/ShaderProgram.h"

#include <cstring>

#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"

namespace {

std::vector<ShaderProgram*> g_programs;

// What a device takes of one stage: 14 constant-buffer registers of at most 64 KiB each. A blob that
// asks for more cannot run on the device, whatever its tables say.
constexpr uint32_t kMaxBufferRegister = 13;
constexpr uint32_t kMaxBufferBytes = 65536;
bool g_hooksInstalled = false;

bool NameMatches(const std::string& entry, const char* name, const char* prefix) {
  if (entry == name) return true;
  const size_t n = strlen(prefix);
  return entry.size() > n && entry.compare(0, n, prefix) == 0 && entry.compare(n, std::string::npos, name) == 0;
}

}  // namespace

// ---- reflection ------------------------------------------------------------------------------

// The blob reader of the device layer checks every count, offset and name; the copy kept here is
// the blob written again from what was read, so it holds nothing the tables do not describe and
// does not depend on the data file staying loaded.
bool ShaderReflection_Parse(const void* blob, size_t size, ShaderReflection* out, std::string* error) {
  ShaderReflection_Free(out);
  if (!GpuShaderBlob_Parse(blob, size, &out->info, error)) {
    out->info = GpuShaderBlobInfo{};
    return false;
  }
  out->blob = GpuShaderBlob_Build(out->info);
  return true;
}

void ShaderReflection_Free(ShaderReflection* reflection) {
  reflection->info = GpuShaderBlobInfo{};
  reflection->blob.clear();
  reflection->blob.shrink_to_fit();
}

// ---- program ---------------------------------------------------------------------------------

ShaderProgram::~ShaderProgram() { ReleaseDevice(); }

int ShaderProgram::FindUniform(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < uniforms.size(); ++i)
    if (NameMatches(uniforms[i].name, name, "_")) return int(i);
  return -1;
}

int ShaderProgram::FindSamplerRegister(const char* name) const {
  if (!name) return -1;
  for (const ShaderSampler& s : samplers)
    if (NameMatches(s.name, name, "sampler__")) return int(s.reg);
  return -1;
}

void ShaderProgram::SetUniform(int handle, const void* data, uint32_t bytes) {
  if (handle < 0 || size_t(handle) >= uniforms.size() || !data) return;
  ShaderUniform& u = uniforms[size_t(handle)];
  const uint8_t* src = static_cast<const uint8_t*>(data);
  if (u.columns != 4 && u.elements != 0 && u.rows == 1) {
    // Arrays of scalars and short vectors: one 16-byte register per element.
    const uint32_t element = u.columns * 4;
    const uint32_t k = element ? bytes / element : 0;
    if (k < 1) {
      Graphics_DebugPrintf("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
      return;
    }
    if (uint64_t(u.size) < uint64_t(k) * 16 + element - 16) {
      Graphics_DebugPrintf("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
      return;
    }
    for (uint32_t i = 0; i < k; ++i) memcpy(u.data + size_t(i) * 16, src + size_t(i) * element, element);
    // A part element after the last whole one goes to the next register, as far as the uniform
    // reaches.
    const uint32_t left = bytes - k * element;
    const uint64_t at = uint64_t(k) * 16;
    if (left && at < u.size) memcpy(u.data + at, src + size_t(k) * element, left < u.size - at ? left : size_t(u.size - at));
  } else if (transposeMatrices && u.cls == kShaderClassMatrix && u.rows == u.columns &&
             (u.rows == 4 || u.rows == 3 || u.rows == 2)) {
    // Whole row-major matrices, each written transposed one 16-byte register per row. The last
    // row of a packed 3x3 or 2x2 uniform takes only its own n floats (a 3x3 is 44 bytes, a 2x2 24),
    // so a matrix counts as fitting when all but that row's padding lies inside the uniform, and
    // the padding is never written past its end.
    const uint32_t n = u.rows;
    const uint32_t given = bytes / (n * n * 4);
    const uint32_t fit = (u.size + 16 - n * 4) / (n * 16);
    const uint32_t count = given < fit ? given : fit;
    for (uint32_t m = 0; m < count; ++m) {
      float in[16], out[16] = {};
      memcpy(in, src + size_t(m) * n * n * 4, size_t(n) * n * 4);
      for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c) out[r * 4 + c] = in[c * n + r];
      const size_t at = size_t(m) * n * 16;
      const size_t room = u.size - at;
      memcpy(u.data + at, out, size_t(n) * 16 < room ? size_t(n) * 16 : room);
    }
  } else {
    const uint32_t n = bytes < u.size ? bytes : u.size;
    if (n) memcpy(u.data, src, n);
  }
  buffers[size_t(u.buffer)].dirty = true;
}

void ShaderProgram::BindConstantBuffers(IGpuContext* context) {
  for (ShaderConstantBuffer& b : buffers) {
    if (!b.buffer) continue;
    if (b.dirty) {
      context->UpdateBuffer(b.buffer, b.shadow.data(), 0, b.size);
      b.dirty = false;
    }
    if (b.stage == SHADER_STAGE_VERTEX)
      context->SetVSConstantBuffer(b.reg, b.buffer);
    else
      context->SetPSConstantBuffer(b.reg, b.buffer);
  }
}

IGpuInputLayout* ShaderProgram::GetInputLayout(uint32_t format) {
  if (!vs) return nullptr;
  return InputLayout_Get(format, &layouts, inputs, vs);
}

IGpuInputLayout* ShaderProgram::Bind(IGpuContext* context, uint32_t format) {
  if (!vs || !ps) return nullptr;
  context->SetVertexShader(vs);
  context->SetPixelShader(ps);
  BindConstantBuffers(context);
  return GetInputLayout(format);
}

void ShaderProgram::SetMatrices(const Matrix4x4 block[5]) {
  if (matricesHandle >= 0) SetUniform(matricesHandle, block, 5 * sizeof(Matrix4x4));
}

int ShaderProgram::CreateDevice() {
  if (!GR_D3D_Device) return 0;
  if (Gpu_Failed(GR_D3D_Device->CreateVertexShader(vsReflection.blob.data(), vsReflection.blob.size(), &vs))) {
    vs = nullptr;
    return -1;
  }
  if (Gpu_Failed(GR_D3D_Device->CreatePixelShader(psReflection.blob.data(), psReflection.blob.size(), &ps))) {
    ps = nullptr;
    return -2;
  }
  if (Gpu_Failed(GR_D3D_Device->LinkShaders(vs, ps))) {
    Gpu_SafeRelease(ps);
    return -2;
  }
  return 0;
}

// Device buffers for the shadows (which keep their bytes across device loss); a buffer is sent
// whole at its next draw.
void ShaderProgram::CreateBuffers() {
  if (!GR_D3D_Device) return;
  for (ShaderConstantBuffer& b : buffers) {
    if (b.buffer || b.size == 0) continue;
    GpuBufferDesc d{(b.size + 15) / 16 * 16, EGpuUsage::Default, GPU_BIND_CONSTANT};
    GpuResult r = GR_D3D_Device->CreateBuffer(d, nullptr, &b.buffer);
    Graphics_CheckResult(r, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    if (Gpu_Failed(r)) b.buffer = nullptr;
    b.dirty = true;
  }
}

// Samplers, uniforms and the input signature from the two reflections.
void ShaderProgram::BuildTables() {
  samplers.clear();
  uniforms.clear();
  inputs.clear();
  const ShaderReflection* stages[2] = {&vsReflection, &psReflection};
  for (int s = 0; s < 2; ++s)
    for (const GpuBlobSampler& b : stages[s]->info.samplers) samplers.push_back({b.name, b.reg, s});
  const size_t vertexBuffers = vsReflection.info.buffers.size();
  for (int s = 0; s < 2; ++s) {
    for (const GpuBlobVariable& v : stages[s]->info.variables) {
      const size_t owner = (s == 0 ? 0 : vertexBuffers) + v.buffer;
      if (v.buffer >= stages[s]->info.buffers.size() || owner >= buffers.size()) continue;
      ShaderConstantBuffer& b = buffers[owner];
      if (v.offset >= b.size && !(v.offset == b.size && v.size == 0)) continue;
      ShaderUniform u;
      u.name = v.name;
      u.buffer = int(owner);
      u.offset = v.offset;
      u.size = v.size < b.size - v.offset ? v.size : b.size - v.offset;
      u.data = b.shadow.data() + v.offset;
      u.cls = v.cls;
      u.columns = v.columns;
      u.rows = v.rows;
      u.elements = v.elements;
      uniforms.push_back(std::move(u));
    }
  }
  for (const GpuBlobInput& in : vsReflection.info.inputs)
    inputs.push_back({VertexFormat_UsageFromSemantic(in.semantic.c_str()), in.index});
}

void ShaderProgram::ReleaseDevice() {
  Gpu_SafeRelease(vs);
  Gpu_SafeRelease(ps);
  for (ShaderConstantBuffer& b : buffers) Gpu_SafeRelease(b.buffer);
  layouts.Release();
}

// ---- table -----------------------------------------------------------------------------------

int ShaderProgram_Create(const void* vertexBlob, size_t vertexSize, const void* pixelBlob, size_t pixelSize) {
  ShaderProgram_InstallDeviceHooks();
  auto* p = new ShaderProgram;
  std::string error;
  if (!ShaderReflection_Parse(vertexBlob, vertexSize, &p->vsReflection, &error)) {
    Graphics_DebugPrintf("%s\n", error.c_str());
    delete p;
    return -1;
  }
  if (!ShaderReflection_Parse(pixelBlob, pixelSize, &p->psReflection, &error)) {
    Graphics_DebugPrintf("%s\n", error.c_str());
    delete p;
    return -2;
  }
  const ShaderReflection* stages[2] = {&p->vsReflection, &p->psReflection};
  for (int s = 0; s < 2; ++s)
    for (const GpuBlobConstantBuffer& b : stages[s]->info.buffers)
      if (b.reg > kMaxBufferRegister || b.size > kMaxBufferBytes) {
        Graphics_DebugPrintf("shader blob: constant buffer %s at register %u of %u bytes is beyond the device\n",
                             b.name.c_str(), b.reg, b.size);
        delete p;
        return s == 0 ? -1 : -2;
      }
  for (int s = 0; s < 2; ++s)
    for (const GpuBlobConstantBuffer& b : stages[s]->info.buffers) {
      ShaderConstantBuffer cb;
      cb.reg = b.reg;
      cb.size = b.size;
      cb.stage = s;
      cb.shadow.assign(b.size, 0);
      p->buffers.push_back(std::move(cb));
    }
  if (const int r = p->CreateDevice(); r < 0) {
    delete p;
    return r;
  }
  p->CreateBuffers();
  p->BuildTables();
  g_programs.push_back(p);
  return int(g_programs.size() - 1);
}

ShaderProgram* ShaderProgram_Get(int index) {
  return index >= 0 && size_t(index) < g_programs.size() ? g_programs[size_t(index)] : nullptr;
}

int ShaderProgram_Count() { return int(g_programs.size()); }

void ShaderProgram_ReleaseAll() {
  for (ShaderProgram* p : g_programs) {
    p->ReleaseDevice();
    p->samplers.clear();
    p->uniforms.clear();
    p->inputs.clear();
    p->layouts.entries.clear();
    p->layouts.lastHit = -1;
  }
}

// A program whose vertex shader cannot be made again is left without shaders (its draws are
// refused); one whose pixel shader fails keeps only its vertex shader.
void ShaderProgram_RecreateAll() {
  for (ShaderProgram* p : g_programs) {
    if (!p->vs && !p->ps && p->CreateDevice() == -1) continue;
    p->CreateBuffers();
    p->BuildTables();
  }
}

void ShaderProgram_FreeAll() {
  if (IUserShaderPipeline* current = Graphics_GetCurrentShader())
    for (ShaderProgram* p : g_programs)
      if (p == current) Graphics_SetCurrentShader(nullptr);
  for (ShaderProgram* p : g_programs) delete p;
  g_programs.clear();
}

void ShaderProgram_InstallDeviceHooks() {
  if (g_hooksInstalled) return;
  g_hooksInstalled = true;
  Graphics_AddDeviceHooks({ShaderProgram_ReleaseAll, ShaderProgram_RecreateAll});
}
